#include "core/ui/qt_launch_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace quenby {

QtLaunchHost::QtLaunchHost(QWidget* mainWindow)
    : m_mainWindow(mainWindow)
{
}

void QtLaunchHost::MinimiseApplication()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->isMinimized())
            widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
}

void QtLaunchHost::RestoreApplication()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isMinimized()) {
            widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
            widget->show();
        }
    }
    if (m_mainWindow) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

WindowHandle QtLaunchHost::ApplicationWindow()
{
    // Only under X is the native id a window that the desktop search can read.
    if (!m_mainWindow || QGuiApplication::platformName() != QLatin1String("xcb")
        || !m_mainWindow->testAttribute(Qt::WA_WState_Created))
        return 0;
    return static_cast<WindowHandle>(m_mainWindow->winId());
}

} // namespace quenby
