#pragma once
// What a QMainWindow needs to be the logic's main window: its status bar as the two panels, its
// Information pane, the controls that are disabled while busy, the event pump and the hourglass.
// The shell's window derives from QMainWindow and from this, and fills in its own parts.

#include "core/held_text_pane.h"
#include "core/ui/qt_panes.h"
#include "core/user_interface.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QMainWindow;
class QMenu;
class QTextEdit;
class QWidget;

namespace quenby {

class QtMainWindowHost : public MainWindowHost {
public:
    // The window is not owned; its status bar is made when it has none.
    explicit QtMainWindowHost(QMainWindow* window);
    ~QtMainWindowHost() override;
    QtMainWindowHost(const QtMainWindowHost&) = delete;
    QtMainWindowHost& operator=(const QtMainWindowHost&) = delete;

    void SetInformationPane(QTextEdit* edit); // nullptr: none
    // The tool bar, page control and the like, disabled while busy.
    void AddBusyControl(QWidget* control);
    // The language menu: each item's tag is its QAction::data().
    void SetLanguageMenu(QMenu* menu);
    // The application's current hint, as the hint handler last saw it.
    void SetCurrentHint(const QString& hint) { m_hint = hint; }

    QMainWindow* Window() const { return m_window; }
    QtStatusPanels* Panels() { return m_panels.get(); }
    QtTextPane* Pane() { return m_pane.get(); }

    StatusPanels* StatusBar() override { return m_panels.get(); }
    // The pane in front of the edit's, so that a phase of long work can hold its report.
    TextPane* InformationPane() override { return m_pane ? &m_report : nullptr; }
    void HoldReport(bool hold) override;
    void ShowHeldReport() override { m_report.HandOver(); }
    // The frame's position and the window's size, as move() and resize() take them.
    int Top() const override;
    int Left() const override;
    int Width() const override;
    int Height() const override;
    void SetHeight(int height) override;
    bool IsMaximized() const override;
    // Enabled again, it shows what the work left in the pane and the panels.
    void SetBusyControlsEnabled(bool enabled) override;
    // At most once an interval; the calls in between return at once.
    void ProcessPendingEvents() override;
    static constexpr std::chrono::milliseconds EventInterval { 40 };
    void SetHourglass(bool on) override;
    bool Hourglass() const override { return m_hourglass; }
    std::string CurrentHint() const override { return m_hint.toStdString(); }
    std::vector<int> LanguageMenuTags() const override;
    void SetLanguageMenuChecked(int index, bool checked) override;
    // The shell's part; nothing here.
    void ApplySettingsToMainForm() override { }

private:
    QMainWindow* m_window;
    std::unique_ptr<QtStatusPanels> m_panels;
    std::unique_ptr<QtTextPane> m_pane;
    HeldTextPane m_report;
    std::vector<QPointer<QWidget>> m_busyControls;
    QPointer<QMenu> m_languageMenu;
    QString m_hint;
    bool m_hourglass = false;
    std::chrono::steady_clock::time_point m_lastEvents {};
};

} // namespace quenby
