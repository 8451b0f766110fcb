#pragma once
// One viewer window: its canvas fills it, and what the user does to it (keys, resizing,
// minimising, closing) goes to the viewer's logic, which holds the window in its list.

#include "viewer/ui/gl_viewer_canvas.h"
#include "viewer/viewer_windows.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quenby {

// The viewer's key for a Qt key, with its modifier mask (1 Shift, 2 Ctrl, 4 Alt); none for a key
// the viewer does not know.
std::optional<ViewerKey> ViewerKeyOf(int qtKey);
int ViewerModifiersOf(Qt::KeyboardModifiers modifiers);

class TViewerForm : public QWidget, public ViewerWindow {
public:
    // list: the logic the window reports to; it outlives the window.
    explicit TViewerForm(ViewerWindowList*& list);

    GlViewerCanvas& GlCanvas() { return *m_canvas; }

    // ViewerWindow
    ViewerCanvas& Canvas() override { return *m_canvas; }
    void SetCaption(const std::string& caption) override;
    ViewerRect Bounds() override;
    void SetBounds(const ViewerRect& bounds) override;
    void SetMaximumWidth(int width) override;
    void Show() override;
    void Hide() override;
    bool IsMinimised() override;
    void Minimise() override;
    void BringToFront() override;
    void FocusCanvas() override;
    void Beep() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ViewerWindowList*& m_list;
    GlViewerCanvas* m_canvas;
};

} // namespace quenby
