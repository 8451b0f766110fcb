#pragma once
// Named-list files: one 8-bit INI file per list in its owner's data folder, one section per entry
// (named by the entry's FileName) with its PType and Description, and the version section last.
// The loaders read a list file and look each entry up in the storage folder, then in the MSTS
// folder, through the item caches.
//
// The helpers at the end are shared with the scenario files, which are made of item sets too.

#include "core/item_set.h"
#include "core/record_lists.h"

#include <cstdint>
#include <string>

namespace quenby {

struct CacheFileInfo;
struct Collection;
struct ContentScope;
class IniFile;
class StringList;

// Copies all eight fields.
void CopyItemSet(const ItemSet& source, ItemSet& destination);

// Appends one entry per section of the file at the full path (the version section aside): PLevel
// = level, PType from the file (-1 when missing), StoreInd STORE_IND_FROM_LIST, Folder = the owner
// folder, FileName = the section name, Extra1 and Extra2 "0". With first entry only, just the first
// entry, marked PTYPE_FIRST_ENTRY_ONLY. False, adding nothing, when the file does not exist
// (silently), cannot be read or has a refused version (both shown in an error box). Entries are
// taken as they stand; the loaders check their names before they look anything up.
bool ReadListFile(RecordList<ItemSet>& items, const std::string& filePath, int32_t level,
    const std::string& ownerFolder, bool firstEntryOnly);

// Writes the entries to GetRouteDataFolder(owner folder) + list file name, creating the folder
// when the file is new; no entries delete the file. True when the file was written or deleted (or
// there was nothing to delete). False, with the file on disk as it was, when its name would leave
// the data folder, the existing file cannot be read or has a refused version, or it cannot be
// written or deleted (a read-only file, a full disk); each is shown in an error box.
bool WriteListFile(const Collection& roots, const std::string& ownerFolder,
    const std::string& listFile, const RecordList<ItemSet>& entries);

// The three loaders read the list file of the owner folder and look up its entries from the start
// index (the number of entries already in the list when keep is set, else 0): an entry whose
// PType lacks the list kind bit is dropped; a found one gets StoreInd 2 (storage folder) or 1
// (MSTS folder) and its name from the reader; one found in neither, or whose file name would
// leave its folder (never opened then), stays with StoreInd -1, makes the result false and, only
// when a missing list is given, is reported in the Information pane and named in that list. The
// whole list is sorted at the end (SortItemList). An empty list file name is an internal fault:
// the program stops with exit code 1. A list file name that would leave the data folder is shown
// in an error box and reads as nothing (false).
//
// Consist lists: caches CACHECON.QBC and CACHESTK.QBC; a found entry gets the consist's Name,
// EngineName (Extra1) and LotNumber (Extra2). Missing list: FileName.
bool LoadConsistListFile(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& ownerFolder, const std::string& listFile, uint32_t listKind,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, bool firstEntryOnly, bool keep,
    StringList* missing);
// Stock lists: cache CACHESTK.QBC; a found entry gets the stock item's Name and its PType bits
// ORed in. Missing list: FileName.
bool LoadStockListFile(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& ownerFolder, const std::string& listFile, uint32_t listKind,
    CacheFileInfo& stockCache, bool firstEntryOnly, bool keep, StringList* missing);
// Path lists: cache CACHEPAT.QBC; the file is <owner folder>\Paths\<FileName>, and a found entry's
// Folder becomes <owner folder>\Paths. Missing list: <owner folder>\<FileName>.
bool LoadPathListFile(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& ownerFolder, const std::string& listFile, uint32_t listKind,
    CacheFileInfo& pathCache, bool firstEntryOnly, bool keep, StringList* missing);

// --- Shared by the list and scenario files ------------------------------------------------------

enum class ItemSetFileOpen { Missing, Opened, Refused };
// Loads the file into ini (which then names the path, also when the file is missing). Refused,
// after an error box, when it cannot be read (DATA_FILE_READ_ERROR) or its version is not accepted
// (INVALID_QBS_FILE).
ItemSetFileOpen OpenItemSetFile(IniFile& ini, const std::string& path);
// Writes the file back. A read-only file is left alone, as the system it was made for would leave
// it; that and a failed write show DATA_FILE_WRITE_ERROR and give false, the old file whole.
bool SaveItemSetFile(IniFile& ini);

} // namespace quenby
