#include "viewer/ui/program_viewers.h"

#include "content/content_state.h"
#include "core/status.h"
#include "core/user_interface.h"
#include "viewer/ui/viewer_form.h"
#include "viewer/ui/viewer_help_window.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>

namespace quenby {

bool ViewerCanDraw()
{
    // These platforms may hand out a context (through an X server) and yet cannot show an
    // OpenGL widget: its first paint fails inside Qt.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

QtViewerHost::QtViewerHost(QWidget* mainWindow, ViewerWindowList*& list)
    : m_mainWindow(mainWindow)
    , m_list(list)
{
}

QtViewerHost::~QtViewerHost()
{
    CloseHelpWindow();
    SetHourglass(false);
}

std::unique_ptr<ViewerWindow> QtViewerHost::CreateViewerWindow()
{
    return std::make_unique<TViewerForm>(m_list);
}

ViewerScreen QtViewerHost::Screen()
{
    QScreen* screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->geometry();
    return { area.width(), area.height(), std::max(1, qRound(screen->logicalDotsPerInchX())) };
}

ViewerRect QtViewerHost::MainWindowBounds()
{
    if (!m_mainWindow)
        return {};
    const QRect r = m_mainWindow->geometry();
    return { r.left(), r.top(), r.width(), r.height() };
}

bool QtViewerHost::Busy() { return Program().BusyMode; }

void QtViewerHost::SetBusy(bool busy)
{
    if (busy && !m_busy)
        m_busy = std::make_unique<BusyScope>();
    else if (!busy)
        m_busy.reset();
}

void QtViewerHost::SetHourglass(bool on)
{
    if (on == m_hourglass)
        return;
    m_hourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtViewerHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtViewerHost::ShowError(const std::string& text) { quenby::ShowError(text); }

std::optional<uint32_t> QtViewerHost::ChooseColour(uint32_t colour)
{
    const QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8
        | static_cast<uint32_t>(chosen.blue()) << 16;
}

void QtViewerHost::OpenHelpWindow(const std::string& text, int width)
{
    if (m_help)
        return;
    m_help = new TMyHintWindow(
        QString::fromStdString(text), m_mainWindow, width, [this] { m_help = nullptr; });
    m_help->show();
    m_help->raise();
}

void QtViewerHost::CloseHelpWindow()
{
    // Closed at once for the viewer's logic; the window itself is freed when events next run.
    TMyHintWindow* help = m_help;
    m_help = nullptr;
    if (help) {
        help->ForgetCloser();
        help->close();
    }
}

ProgramViewers::ProgramViewers(
    QWidget* mainWindow, Launcher& launcher, std::function<ViewerConfig()> config)
    : m_host(mainWindow, m_listView)
    , m_launcher(launcher)
    , m_config(std::move(config))
{
}

ProgramViewers::~ProgramViewers()
{
    if (m_list)
        m_list->ServiceViewerWindows(true);
    m_listView = nullptr;
}

void ProgramViewers::ShowItemInViewer(const ItemSet& item)
{
    if (!m_list) {
        m_list = std::make_unique<ViewerWindowList>(m_host, m_config());
        m_listView = m_list.get();
    }
    ContentScope scope = ProgramContentScope();
    m_list->ShowItemInViewer(item, scope, m_launcher);
}

bool ProgramViewers::ServiceViewerWindows(bool closeAll)
{
    return m_list ? m_list->ServiceViewerWindows(closeAll) : true;
}

} // namespace quenby
