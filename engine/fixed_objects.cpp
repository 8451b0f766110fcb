/*
 * Gathers, extends and stores the list of stock folders and files that stay fixed.
 * LoadExclusionList fills one list from two stored lists, AddFixedFolders and AddFixedFiles append
 * to it in memory, and the additions are stored only when SaveExclusionList is called. Entries
 * hold paths without a root, so one entry covers the same place under the MSTS folder and the
 * store folder. FindAliasFolders works apart from that list: it scans the stock of both roots
 * first, then the sound and cab-view files this stock named.
 */
#include "engine/fixed_objects.h"

#include "content/stock_scanners.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/wanted_lists.h"
#include "platform/file_system.h"

#include <algorithm>

namespace quenby {

namespace {

    const std::string TRAINSET = "TRAINS\\TRAINSET";

    // Folder and file entries are compared alike, and null entries are passed over.
    bool Listed(const RecordList<ExclusionInfo>& list, const std::string& path)
    {
        return std::any_of(list.begin(), list.end(),
            [&](const auto& entry) { return entry && SameText(entry->Path, path); });
    }

    // One pass over the stock of a root: each engine and wagon scanned for the folders it reaches
    // and the sound and cab-view files it names.
    void ScanRoot(const std::string& root, const std::string& otherRoot, StringList& referenced,
        StringList& aliases)
    {
        StringList folders = SortedNameList();
        ListFolderEntries(folders, root + "\\" + TRAINSET, true, "*.*", TRAINSET);
        StringList stock = SortedNameList();
        // The listed folder names must already start with TRAINSET, because only the root is put
        // in front of them here.
        for (const std::string& folder : folders) {
            ListFolderEntries(stock, root + "\\" + folder, false, "*.WAG", folder);
            ListFolderEntries(stock, root + "\\" + folder, false, "*.ENG", folder);
        }
        for (const std::string& file : stock)
            ScanStockReferences(ProgramCollection(), root, file, otherRoot, referenced, aliases,
                false, InformationPane());
    }

} // namespace

StringList ListTrainsetFolders()
{
    StringList names = SortedNameList();
    ListFolderEntries(names, Program().MstsFolder + "\\Trains\\Trainset\\", true, "*.*", "0");
    ListFolderEntries(names, Program().StoreFolder + "\\Trains\\Trainset\\", true, "*.*", "0");
    return names;
}

void FindAliasFolders(StringList& folders)
{
    ClearReport(InformationPane());
    SetStatusDetail(Msg("STATUS_TEXT_BUILDING_FILE_LIST"));
    // Both root scans fill this one list, which the loop below works through only after they are
    // done.
    StringList referenced = SortedNameList();
    {
        // The inner block ends this status scope before the one for the second root begins.
        StatusScope status("ALIASI");
        ScanRoot(Program().MstsFolder, Program().StoreFolder, referenced, folders);
    }
    SetStatusDetail(Msg("STATUS_TEXT_BUILDING_FILE_LIST"));
    StatusScope status("ALIASS");
    // The roots swap roles here, so references are followed from each root towards the other.
    ScanRoot(Program().StoreFolder, Program().MstsFolder, referenced, folders);
    const bool strict = ReadSettingBool("Strict SMS Checking");
    for (const std::string& file : referenced) {
        std::string root;
        std::string other;
        const std::optional<RelativePath> relative = RelativePath::Make(file);
        // The MSTS folder is tried first and wins when both roots hold the file. A name that
        // RelativePath rejects fails both tests and is reported as not found.
        if (relative && FileExists(JoinRoot(Program().MstsFolder, *relative))) {
            root = Program().MstsFolder;
            other = Program().StoreFolder;
        } else if (relative && FileExists(JoinRoot(Program().StoreFolder, *relative))) {
            root = Program().StoreFolder;
            other = Program().MstsFolder;
        } else {
            AddReportEntry(REPORT_LEVEL_ERROR, nullptr,
                Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + file + "'",
                InformationPane());
            // Without this skip, the code below would dereference a possibly empty relative path
            // and scan with an empty root.
            continue;
        }
        // Whatever is not an .SMS file is scanned as a cab view.
        if (SameText(ExtractFileExt(file), ".SMS"))
            ScanSoundReferences(ProgramCollection(), root, relative->Text(), other, folders, strict,
                false, InformationPane());
        else
            ScanCabViewReferences(ProgramCollection(), root, relative->Text(), other, folders,
                false, InformationPane());
    }
}

int CompareExclusionPaths(const ExclusionInfo& a, const ExclusionInfo& b)
{
    // IsFolder plays no part, so a folder and a file with the same path compare as equal.
    return CompareText(a.Path, b.Path);
}

std::string ExclusionDisplayLine(const ExclusionInfo& entry)
{
    return (entry.IsFolder ? Msg("FOLDER_TAG") : Msg("FILE_TAG")) + " " + entry.Path;
}

void LoadExclusionList(RecordList<ExclusionInfo>& list)
{
    ReadExclusionList(EXCLUSION_FOLDERS_KEY, list, true);
    ReadExclusionList(EXCLUSION_FILES_KEY, list, false);
    // The comparison dereferences both entries, so the list must hold no null entry here. Entries
    // with equal paths keep their order.
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return CompareExclusionPaths(*a, *b) < 0; });
}

std::vector<size_t> AddFixedFolders(RecordList<ExclusionInfo>& list, const StringList& names)
{
    std::vector<size_t> added;
    for (const std::string& name : names) {
        const std::string path = TRAINSET + "\\" + name;
        // The list grows inside the loop, so a name given twice is added once.
        if (Listed(list, path))
            continue;
        auto entry = std::make_unique<ExclusionInfo>();
        entry->IsFolder = true;
        entry->Path = path;
        // The size before the append is the new entry's position: with 5 entries present, two new
        // names give 5 and 6. Sorting or removing entries afterwards makes these positions stale.
        added.push_back(list.size());
        list.push_back(std::move(entry));
    }
    return added;
}

std::vector<size_t> AddFixedFiles(
    RecordList<ExclusionInfo>& list, const std::vector<std::string>& chosenFiles)
{
    std::vector<size_t> added;
    // The closing backslash keeps a sibling folder such as TRAINSET2 from matching the prefix.
    const std::string mstsStock = Program().MstsFolder + "\\" + TRAINSET + "\\";
    const std::string storeStock = Program().StoreFolder + "\\" + TRAINSET + "\\";
    for (const std::string& file : chosenFiles) {
        const bool inStore = StartsWithText(file, storeStock);
        if (!inStore && !StartsWithText(file, mstsStock)) {
            ShowError(Msg("NOT_ALLOWED_PATH_LEG1") + mstsStock + Msg("NOT_ALLOWED_PATH_LEG2")
                + storeStock + "'");
            break;
        }
        if (!FileExists(file))
            continue;
        // Cuts off the matched root and its backslash: for a root "C:\MSTS" of 7 characters the
        // text from offset 8 remains, starting with "TRAINS\TRAINSET\".
        const std::optional<RelativePath> path = RelativePath::Make(
            SubText(file, (inStore ? Program().StoreFolder : Program().MstsFolder).size() + 1));
        if (!path || Listed(list, path->Text()))
            continue;
        auto entry = std::make_unique<ExclusionInfo>();
        entry->IsFolder = false;
        entry->Path = path->Text();
        added.push_back(list.size());
        list.push_back(std::move(entry));
    }
    return added;
}

bool SaveExclusionList(const RecordList<ExclusionInfo>& list)
{
    // Both writes run before their results are combined; joining the calls directly with && would
    // skip the files list whenever the folders list failed.
    const bool folders = WriteExclusionList(EXCLUSION_FOLDERS_KEY, list, true);
    const bool files = WriteExclusionList(EXCLUSION_FILES_KEY, list, false);
    return folders && files;
}

} // namespace quenby
