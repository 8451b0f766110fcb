#pragma once
// The launcher's view of the application: minimising and restoring all of Quenby's windows around
// a launch, and the main window's identity on the desktop.

#include "core/launch.h"

#include <QPointer>

class QWidget;

namespace quenby {

class QtLaunchHost : public LaunchHost {
public:
    // The window is not owned; nullptr: no window of our own on the desktop.
    explicit QtLaunchHost(QWidget* mainWindow);

    void MinimiseApplication() override;
    // Windows come back in the state they had before (a maximised one maximised).
    void RestoreApplication() override;
    // The main window's X window; 0 on a platform other than X or before the window exists.
    WindowHandle ApplicationWindow() override;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace quenby
