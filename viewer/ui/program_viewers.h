#pragma once
// The program's viewer windows with their Qt host: the windows, the main window they centre on,
// the busy state, the colour dialog and the key help. The shell makes one for the program's
// lifetime; the list behind it is made at the first request, when start-up has found what the
// viewer may use.

#include "viewer/viewer_windows.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quenby {

class BusyScope;
class Launcher;
class TMyHintWindow;
class TViewerForm;

// Whether this display can give the viewer an OpenGL context; without one no viewer window is
// made (the window system would fail at its first paint).
bool ViewerCanDraw();

class QtViewerHost : public ViewerHost {
public:
    QtViewerHost(QWidget* mainWindow, ViewerWindowList*& list);
    ~QtViewerHost() override;

    std::unique_ptr<ViewerWindow> CreateViewerWindow() override;
    ViewerScreen Screen() override;
    ViewerRect MainWindowBounds() override;
    bool Busy() override;
    void SetBusy(bool busy) override;
    void SetHourglass(bool on) override;
    void ProcessPendingEvents() override;
    void ShowError(const std::string& text) override;
    std::optional<uint32_t> ChooseColour(uint32_t colour) override;
    bool HelpWindowOpen() override { return m_help != nullptr; }
    void OpenHelpWindow(const std::string& text, int width) override;
    void CloseHelpWindow() override;

    TMyHintWindow* HelpWindow() const { return m_help; }

private:
    QPointer<QWidget> m_mainWindow;
    ViewerWindowList*& m_list;
    std::unique_ptr<BusyScope> m_busy;
    bool m_hourglass = false;
    TMyHintWindow* m_help = nullptr; // MyHintWindow: frees itself when closed
};

class ProgramViewers {
public:
    // config: what start-up found, asked once at the first request.
    ProgramViewers(QWidget* mainWindow, Launcher& launcher, std::function<ViewerConfig()> config);
    ~ProgramViewers();
    ProgramViewers(const ProgramViewers&) = delete;
    ProgramViewers& operator=(const ProgramViewers&) = delete;

    void ShowItemInViewer(const ItemSet& item);
    // The main timer's pass, and the close of every window when the main window closes.
    bool ServiceViewerWindows(bool closeAll);

    // None before the first request.
    ViewerWindowList* List() { return m_list.get(); }
    QtViewerHost& Host() { return m_host; }

private:
    ViewerWindowList* m_listView = nullptr; // what the windows report to
    QtViewerHost m_host;
    Launcher& m_launcher;
    std::function<ViewerConfig()> m_config;
    std::unique_ptr<ViewerWindowList> m_list;
};

} // namespace quenby
