#pragma once
// Rebuilding the whole object tree: from what lies in the two folders, or from a scenario (a file
// or a list of items) merged with it.

#include "core/item_set.h"
#include "core/record_lists.h"
#include "shell/classic_tree.h"

#include <string>

namespace quenby {

class TextPane;

// scenario "0", no items and mode -1: the folders as they are. listMode is the Classic page's tab.
// A scenario that had to be changed to fit marks ScenarioModified and is reported once.
void LoadObjectTree(ClassicTree& tree, const std::string& scenario, RecordList<ItemSet>* items,
    int mode, int listMode, TextPane* pane);
// Rebuilds the tree from its own routes, activities and global settings, keeping their marks,
// with the list sections of the tab; nothing happens to an empty tree.
void CopyObjectTree(ClassicTree& tree, int mode, int listMode, TextPane* pane);

} // namespace quenby
