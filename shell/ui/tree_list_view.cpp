#include "shell/ui/tree_list_view.h"

#include "content/content_scope.h"
#include "core/shared_state.h"
#include "shell/classic_tree.h"
#include "shell/list_nodes.h"
#include "shell/shell_state.h"
#include "shell/ui/tree_model.h"

#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

namespace quenby {

namespace {
    // The strip left of a node's text where its state image is drawn.
    constexpr int STATE_IMAGE_STRIP = 16;
} // namespace

TreeListView::TreeListView(QTreeView& view, ObjectTreeModel& model, ClassicTree& tree)
    : QObject(&view)
    , m_view(view)
    , m_model(model)
    , m_tree(tree)
{
    connect(&view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        TreeNode* node = m_model.NodeOf(index);
        if (!node)
            return;
        // The view may be walking the tree's nodes while it opens them: the list is read once
        // that walk is over, and only while the node still lives.
        const TreeNodeHandle handle = node->Handle();
        QTimer::singleShot(0, this, [this, handle] {
            TreeNode* open = m_tree.Resolve(handle);
            if (!open || Program().BusyMode)
                return;
            ContentScope scope { ProgramCollection(), Program().Lots };
            FillListNodeOnExpand(m_tree, open, scope);
        });
    });
    view.viewport()->installEventFilter(this);
}

bool TreeListView::ClickAt(const QPoint& point)
{
    const QModelIndex index = m_view.indexAt(point);
    TreeNode* node = m_model.NodeOf(index);
    if (!node || node->StateIndex() < 0)
        return false;
    const QRect row = m_view.visualRect(index);
    const int strip = std::max(STATE_IMAGE_STRIP, m_view.iconSize().width()) + 4;
    if (point.x() <= row.left() || point.x() >= row.left() + strip || point.y() <= row.top()
        || point.y() >= row.bottom())
        return false;
    const bool viewerAvailable
        = ShellProgram().ViewerControlRegistered || !ShellProgram().SviewExePath.empty();
    switch (ClickStateIcon(m_tree, node, ProgramCollection(), viewerAvailable)) {
    case StateIconClick::ListToggled:
        emit ListToggled();
        return true;
    case StateIconClick::ShowInViewer: {
        const ItemSet item = *node->Data();
        emit ShowInViewer(item);
        return false;
    }
    case StateIconClick::Nothing:
        break;
    }
    return false;
}

bool TreeListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.viewport() && event->type() == QEvent::MouseButtonPress
        && !Program().BusyMode) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton)
            ClickAt(mouse.position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quenby
