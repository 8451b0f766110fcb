#pragma once
// The Information view: what an item of the tree or of a list is, written into a text pane.

#include "core/item_set.h"

namespace quenby {

class TextPane;

// Replaces the pane's text with the view of the item; headings, global settings, services and
// traffic have none. Text read from the simulator's files is shown as plain text.
void ShowItemInformation(const ItemSet& item, TextPane* pane);
// The deferred view that the main timer shows on its next tick.
inline const ItemSet* PendingInfoItem = nullptr;
inline TextPane* PendingInfoPane = nullptr;
void ClearPendingItemInfo();

} // namespace quenby
