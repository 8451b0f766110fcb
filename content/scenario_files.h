#pragma once
// Scenario files (*.QBS): the routes and activities of the object tree with the state the user
// wants for each, as 8-bit INI text with one section per item and the version section last.
// Each section name begins with the item's Folder (usually Folder + position), so that reading
// one route's items can find them by name.

#include "core/item_set.h"
#include "core/record_lists.h"

#include <cstdint>
#include <string>

namespace quenby {

class ObjectTree;

// Appends copies of the chosen items. "0" as folder filter means none; a mask of -1 passes
// everything, otherwise the include mask must share a bit with PType and the exclude mask none.
//
// From a source list (not null): the items whose Folder equals the filter and whose PType passes
// the masks, or every item without a filter; the file is not touched, first entry only is not
// applied, and the result is true.
//
// From the file: without a filter every item section; with one, the sections whose name begins
// with the filter and whose Folder equals it (both exactly) and whose PType passes the masks.
// Extra1 and Extra2 read "0". With first entry only, just the first item taken, marked
// PTYPE_FIRST_ENTRY_ONLY. An item whose Folder or FileName would leave its root is not taken but
// reported as an error entry. False, adding nothing, when the file does not exist (silently),
// cannot be read or has a refused version (both shown in an error box).
bool ReadScenarioItems(RecordList<ItemSet>& items, const std::string& filePath,
    const RecordList<ItemSet>* source, const std::string& folderFilter, int32_t includeMask,
    int32_t excludeMask, bool firstEntryOnly);

// Replaces the file whole, whatever it held, with the items in order. False, after an error box,
// when it cannot be written (a read-only file, a missing folder, a full disk); the old file stays.
bool WriteScenarioItems(const RecordList<ItemSet>& items, const std::string& filePath);

// Walks the tree in display order and saves every node whose PType has PTYPE_GLOBAL, PTYPE_ROUTE
// or PTYPE_ACTIVITY (the two top headings, routes, Activities headings, activities): a copy goes
// into the copy list when one is given, and the items are written to the file unless the path is
// "0". The tree keeps its items; the copy list owns its copies. The result of WriteScenarioItems,
// or true when no file is written.
bool SaveTreeScenario(
    const ObjectTree& tree, const std::string& filePath, RecordList<ItemSet>* copyList);

} // namespace quenby
