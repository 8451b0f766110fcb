#pragma once
// The viewer's key help: a small borderless window in the tooltip's colour, at the mouse pointer,
// as large as its text wrapped at the width given; dragged by its body, closed by F1 or Esc.
// Closing frees it.

#include <QWidget>

#include <functional>

class QLabel;

namespace quenby {

class TMyHintWindow : public QWidget {
public:
    // closed: called once as the window goes, whoever closed it.
    TMyHintWindow(const QString& text, QWidget* owner, int width, std::function<void()> closed);
    ~TMyHintWindow() override;

    QString Text() const;
    // The window goes without telling its opener (who has stopped waiting for it).
    void ForgetCloser() { m_closed = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* m_text;
    QPoint m_grab; // where the body was pressed, from the window's corner
    std::function<void()> m_closed;
};

} // namespace quenby
