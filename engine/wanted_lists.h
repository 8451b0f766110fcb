#pragma once
// The wanted state of one store and unstore run: eight lists of paths relative to the root of
// either folder, so that one entry names the same file in both. Filled by the survey, read by the
// moves.

#include "core/item_set.h"
#include "core/string_list.h"

#include <string>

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

// An entry that stays strictly below its root: no drive, no leading backslash, no empty, "." or
// ".." part.
bool IsContainedEntry(const std::string& entry);

// Adds an entry read from a file (an activity, a service, a consist, a data file, a setting) to a
// wanted list, unless it would reach outside its root (a drive, a leading backslash, an empty,
// "." or ".." part): such an entry is reported as an error, with the item when one is given, goes
// to the error items and is never wanted, so that nothing outside the two folders is ever moved.
// False for such an entry.
bool AddContainedEntry(
    StringList& list, const std::string& entry, WantedLists& lists, const ItemSet* item);

} // namespace quenby
