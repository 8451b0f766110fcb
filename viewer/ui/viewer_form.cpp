#include "viewer/ui/viewer_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quenby {

namespace {

    constexpr int DESIGN_WIDTH = 864;
    constexpr int DESIGN_HEIGHT = 127;

} // namespace

std::optional<ViewerKey> ViewerKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        return ViewerKey::Escape;
    case Qt::Key_S:
        return ViewerKey::S;
    case Qt::Key_P:
        return ViewerKey::P;
    case Qt::Key_Insert:
        return ViewerKey::Insert;
    case Qt::Key_Delete:
        return ViewerKey::Delete;
    case Qt::Key_Shift:
        return ViewerKey::Shift;
    case Qt::Key_F1:
        return ViewerKey::F1;
    case Qt::Key_F11:
        return ViewerKey::F11;
    case Qt::Key_Z:
        return ViewerKey::Z;
    case Qt::Key_F12:
        return ViewerKey::F12;
    case Qt::Key_A:
        return ViewerKey::A;
    case Qt::Key_F8:
        return ViewerKey::F8;
    case Qt::Key_F6:
        return ViewerKey::F6;
    case Qt::Key_R:
        return ViewerKey::R;
    case Qt::Key_Right:
        return ViewerKey::Right;
    case Qt::Key_Left:
        return ViewerKey::Left;
    case Qt::Key_Home:
        return ViewerKey::Home;
    case Qt::Key_Up:
        return ViewerKey::Up;
    case Qt::Key_Down:
        return ViewerKey::Down;
    // The help names the plus and minus keys; the keypad's and the main row's both serve.
    case Qt::Key_Plus:
        return ViewerKey::KeypadPlus;
    case Qt::Key_Minus:
        return ViewerKey::KeypadMinus;
    default:
        return std::nullopt;
    }
}

int ViewerModifiersOf(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= VIEWER_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= VIEWER_CTRL;
    if (modifiers & Qt::AltModifier)
        mask |= VIEWER_ALT;
    return mask;
}

TViewerForm::TViewerForm(ViewerWindowList*& list)
    : QWidget(nullptr,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_list(list)
    , m_canvas(new GlViewerCanvas(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    m_canvas->installEventFilter(this);
    resize(DESIGN_WIDTH, DESIGN_HEIGHT);
}

void TViewerForm::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

ViewerRect TViewerForm::Bounds()
{
    const QRect r = geometry();
    return { r.left(), r.top(), r.width(), r.height() };
}

void TViewerForm::SetBounds(const ViewerRect& bounds)
{
    setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TViewerForm::SetMaximumWidth(int width) { setMaximumWidth(width); }

void TViewerForm::Show()
{
    show();
    m_canvas->setFocus();
}

void TViewerForm::Hide() { hide(); }

bool TViewerForm::IsMinimised() { return isMinimized(); }

void TViewerForm::Minimise() { showMinimized(); }

void TViewerForm::BringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void TViewerForm::FocusCanvas() { m_canvas->setFocus(); }

void TViewerForm::Beep() { QApplication::beep(); }

bool TViewerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::KeyPress && m_list) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const std::optional<ViewerKey> viewerKey = ViewerKeyOf(key->key())) {
            m_list->KeyDown(*this, *viewerKey, ViewerModifiersOf(key->modifiers()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TViewerForm::keyPressEvent(QKeyEvent* event)
{
    if (m_list)
        if (const std::optional<ViewerKey> key = ViewerKeyOf(event->key()))
            m_list->FormKeyDown(*this, *key, ViewerModifiersOf(event->modifiers()));
    QWidget::keyPressEvent(event);
}

void TViewerForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_list)
        m_list->Resized(*this);
}

void TViewerForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_list)
        m_list->Resized(*this);
}

void TViewerForm::closeEvent(QCloseEvent* event)
{
    if (m_list && !m_list->FormClose(*this))
        event->ignore();
    else
        event->accept();
}

} // namespace quenby
