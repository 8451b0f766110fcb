#pragma once
// Menu items and buttons that know whether anything handles them: a control shown enabled must do
// what it says, so the window keeps one that nothing handles disabled, whoever connects it.

#include <QAbstractButton>
#include <QAction>
#include <QMetaMethod>

namespace quenby {

class CommandProbe {
public:
    virtual ~CommandProbe() = default;
    // True while a handler is connected to the control's click (or its toggle).
    virtual bool Handled() const = 0;
};

// A click is a QAction's triggered or toggled, a button's clicked or toggled.
inline bool IsCommandSignal(const QMetaMethod& signal)
{
    return signal == QMetaMethod::fromSignal(&QAction::triggered)
        || signal == QMetaMethod::fromSignal(&QAction::toggled)
        || signal == QMetaMethod::fromSignal(&QAbstractButton::clicked)
        || signal == QMetaMethod::fromSignal(&QAbstractButton::toggled);
}

template <class Control> class Probed : public Control, public CommandProbe {
public:
    using Control::Control;
    bool Handled() const override { return m_handlers > 0; }

protected:
    void connectNotify(const QMetaMethod& signal) override
    {
        if (IsCommandSignal(signal))
            ++m_handlers;
        Control::connectNotify(signal);
    }
    void disconnectNotify(const QMetaMethod& signal) override
    {
        if (IsCommandSignal(signal) && m_handlers > 0)
            --m_handlers;
        Control::disconnectNotify(signal);
    }

private:
    int m_handlers = 0;
};

// False only for a probed control that nothing handles.
inline bool HasHandler(const QObject* control)
{
    const auto* probe = dynamic_cast<const CommandProbe*>(control);
    return !probe || probe->Handled();
}

} // namespace quenby
