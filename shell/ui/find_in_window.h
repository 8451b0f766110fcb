#pragma once
// Find and Find Next in a control of the main window or of a list editor: the object tree's
// captions, or a rich text pane; any other control is not searched.

class QWidget;

namespace quenby {

class ClassicTree;

// The tree the object view shows, for a search that lands in it.
struct FindTarget {
    ClassicTree* tree = nullptr;
    QWidget* treeView = nullptr;
};

// One search in the control; a miss is told in an information box.
void FindTextInControl(QWidget* control, const FindTarget& target);
// Find (the dialog, then the search) or Find Next (the search again when it would continue in
// this control, else as Find), with the dialog over owner.
void FindCommand(QWidget* control, bool findNext, const FindTarget& target, QWidget* owner);

} // namespace quenby
