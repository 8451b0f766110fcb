#pragma once
// The wanted state of one store and unstore run: eight lists of paths relative to the root of
// either folder, so that one entry names the same file in both. Filled by the survey, read by the
// moves. An entry read from a file is the text of the RelativePath made of it; the others are
// names listed from a folder of the two.

#include "core/item_set.h"
#include "core/string_list.h"
#include "platform/relative_path.h"

#include <optional>
#include <string>
#include <string_view>

namespace quenby {

class TextPane;

struct WantedLists {
    WantedLists();
    StringList routes; // <route folder>\<file>.trk, in the order found, duplicates kept
    // The others are sorted ignoring case and take no second entry that equals one present.
    StringList activities; // <route folder>\ACTIVITIES\<file>.act
    StringList services; // <route folder>\SERVICES\<file>.srv
    StringList paths; // <route folder>\PATHS\<file>.pat
    StringList consists; // bare .con file names
    StringList stockFolders; // folders relative to TRAINS\TRAINSET
    StringList stockFiles; // stock ids
    StringList errorItems; // any of these forms but a route or an activity
};

// A sorted list without duplicates (ignoring case).
StringList SortedNameList();

// The Information pane of the main window; null when there is none.
TextPane* InformationPane();

// Makes an entry read from a file (an activity, a service, a consist, a data file, a setting)
// into a relative path. None when RelativePath::Make refuses it: such an entry is reported as an
// error, with the item when one is given, goes to the error items as it was read and is never
// wanted, so that nothing outside the two folders is ever moved.
std::optional<RelativePath> ContainedEntry(
    std::string_view entry, WantedLists& lists, const ItemSet* item);

// ContainedEntry, then the path's text added to the list. False for an entry it refuses.
bool AddContainedEntry(
    StringList& list, std::string_view entry, WantedLists& lists, const ItemSet* item);

} // namespace quenby
