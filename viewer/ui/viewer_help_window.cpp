#include "viewer/ui/viewer_help_window.h"

#include "core/ui/control_helpers.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace quenby {

TMyHintWindow::TMyHintWindow(
    const QString& text, QWidget* owner, int width, std::function<void()> closed)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_text(new QLabel(this))
    , m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 1);
    m_text->setFont(QToolTip::font());
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Presses on the text reach the window, which moves.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_text);
    const QRect size = MeasureHintText(m_text->text(), width);
    setFixedSize(size.width(), size.height());
    move(QCursor::pos());
    setFocusPolicy(Qt::StrongFocus);
}

TMyHintWindow::~TMyHintWindow()
{
    if (m_closed)
        m_closed();
}

QString TMyHintWindow::Text() const { return m_text->text(); }

void TMyHintWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMyHintWindow::mousePressEvent(QMouseEvent* event)
{
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void TMyHintWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_grab);
    event->accept();
}

} // namespace quenby
