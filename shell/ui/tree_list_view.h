#pragma once
// The object tree's view and its lists: a list heading or list node reads its whole list when it
// is first opened, and a left click on a list's state image switches the list on or off; one on
// a consist or stock entry's image shows the entry in the viewer.

#include <QObject>

class QTreeView;

namespace quenby {

class ClassicTree;
struct ItemSet;
class ObjectTreeModel;

class TreeListView : public QObject {
    Q_OBJECT
public:
    // Watches the view for the window's lifetime; the tree and the model outlive it.
    TreeListView(QTreeView& view, ObjectTreeModel& model, ClassicTree& tree);

    // What a click at that point of the view's viewport did to a list: true when one was toggled.
    bool ClickAt(const QPoint& point);

signals:
    void ListToggled();
    // A copy of the entry whose image was clicked, while a viewer is available.
    void ShowInViewer(const ItemSet& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeView& m_view;
    ObjectTreeModel& m_model;
    ClassicTree& m_tree;
};

} // namespace quenby
