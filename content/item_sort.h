#pragma once
// The order of item lists: by shown name, or by file name when "View by File Name" is set. The
// tree, the list editors and every walk over sorted item lists rely on one order, so they all
// sort here.

#include "core/item_set.h"
#include "core/record_lists.h"

namespace quenby {

// Sorts in place, by CompareItemsByFileName when ViewByFileName is set, else by
// CompareItemsByName. Equal keys end in no particular order. Null entries go to the end.
void SortItemList(RecordList<ItemSet>& items);

// Below, equal to or above 0, ignoring case. A route (PType has PTYPE_ROUTE) is keyed by the last
// part of its Folder, any other item by its FileName. Each item is keyed by its own kind, so the
// order is a true ordering even over a list of mixed kinds.
int CompareItemsByFileName(const ItemSet& a, const ItemSet& b);
// By Description, ignoring case.
int CompareItemsByName(const ItemSet& a, const ItemSet& b);

} // namespace quenby
