#pragma once
// Content lists shared by the whole program. They start empty and are filled by the cache builds;
// the shell frees them when the main window closes.

#include "core/item_set.h"
#include "core/record_lists.h"

namespace quenby {

extern RecordList<ItemSet> StockCacheList; // every stock item of both folders
extern RecordList<ItemSet> ConsistCacheList; // every consist of both folders
extern RecordList<ItemSet> PathCacheList; // all paths, or the paths of the chosen Easy route

} // namespace quenby
