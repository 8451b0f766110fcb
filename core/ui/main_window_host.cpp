#include "core/ui/main_window_host.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>

namespace quenby {

QtMainWindowHost::QtMainWindowHost(QMainWindow* window)
    : m_window(window)
    , m_panels(std::make_unique<QtStatusPanels>(window->statusBar()))
{
}

QtMainWindowHost::~QtMainWindowHost()
{
    // An hourglass left on would outlive the window.
    SetHourglass(false);
}

void QtMainWindowHost::SetInformationPane(QTextEdit* edit)
{
    m_report.SetTarget(nullptr);
    m_pane = edit ? std::make_unique<QtTextPane>(edit) : nullptr;
    m_report.SetTarget(m_pane.get());
}

void QtMainWindowHost::HoldReport(bool hold)
{
    if (hold)
        m_report.Hold();
    else
        m_report.Release();
}

void QtMainWindowHost::SetLanguageMenu(QMenu* menu) { m_languageMenu = menu; }

void QtMainWindowHost::AddBusyControl(QWidget* control) { m_busyControls.emplace_back(control); }

int QtMainWindowHost::Top() const { return m_window->pos().y(); }

int QtMainWindowHost::Left() const { return m_window->pos().x(); }

int QtMainWindowHost::Width() const { return m_window->width(); }

int QtMainWindowHost::Height() const { return m_window->height(); }

void QtMainWindowHost::SetHeight(int height) { m_window->resize(m_window->width(), height); }

bool QtMainWindowHost::IsMaximized() const { return m_window->isMaximized(); }

void QtMainWindowHost::SetBusyControlsEnabled(bool enabled)
{
    for (const auto& control : m_busyControls)
        if (control)
            control->setEnabled(enabled);
    // The work is over: what it reported shows now, not at the next tick.
    if (enabled) {
        if (m_pane)
            m_pane->Flush();
        m_panels->Show();
    }
}

void QtMainWindowHost::ProcessPendingEvents()
{
    // Work that asks once a file still lets the window answer many times a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastEvents < EventInterval)
        return;
    QApplication::processEvents();
    m_lastEvents = std::chrono::steady_clock::now();
}

void QtMainWindowHost::SetHourglass(bool on)
{
    // The override cursor is a stack; keep exactly one entry of ours on it.
    if (on == m_hourglass)
        return;
    m_hourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::vector<int> QtMainWindowHost::LanguageMenuTags() const
{
    std::vector<int> tags;
    if (m_languageMenu)
        for (const QAction* item : m_languageMenu->actions())
            if (!item->isSeparator())
                tags.push_back(item->data().toInt());
    return tags;
}

void QtMainWindowHost::SetLanguageMenuChecked(int index, bool checked)
{
    if (!m_languageMenu || index < 0)
        return;
    int at = 0;
    for (QAction* item : m_languageMenu->actions()) {
        if (item->isSeparator())
            continue;
        if (at++ == index) {
            item->setCheckable(true);
            item->setChecked(checked);
            return;
        }
    }
}

} // namespace quenby
