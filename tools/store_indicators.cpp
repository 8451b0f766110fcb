#include "tools/store_indicators.h"

#include "content/item_sort.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "tools/where_used.h"

#include <algorithm>

namespace quenby {

namespace {

    const char* const ERROR_LIST_FILE = "ERRORS.QBC";

    std::string ErrorListPath(const Collection& roots)
    {
        return DataFolderPath(roots) + "\\" + ERROR_LIST_FILE;
    }

    bool ErrorsHighlighted() { return !ReadSettingBool("Suppress Error Highlighting"); }

    void ReadErrorLines(const std::string& path, StringList& list)
    {
        std::string bytes;
        if (!ReadWholeFile(path, bytes))
            return;
        for (std::string& line : SplitText(bytes, '\n')) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                list.Add(line);
        }
    }

    bool IsStockFile(const std::string& line)
    {
        return EndsWithText(line, ".WAG") || EndsWithText(line, ".ENG");
    }

} // namespace

bool LoadErrorList(const Collection& roots, ProgramState& state, StringList& errorList)
{
    errorList.Clear();
    errorList.SetSorted(true);
    errorList.SetDuplicates(StringList::Duplicates::Ignore);
    const std::string path = ErrorListPath(roots);
    if (ErrorsHighlighted() && FileExists(path))
        ReadErrorLines(path, errorList);
    if (!state.ErrorsChanged)
        return true;
    state.ConsistsMoved = true;
    state.StockMoved = true;
    state.PathsMoved = true;
    if (errorList.Empty())
        return true;
    RecordList<UsedInInfo> queries;
    for (const std::string& line : errorList) {
        if (!IsStockFile(line))
            continue;
        auto query = std::make_unique<UsedInInfo>();
        query->FromItem = line;
        query->AnalysedItem = line;
        queries.push_back(std::move(query));
    }
    if (!queries.empty()) {
        RecordList<UsedInInfo> users;
        FindConsistUsers(queries, nullptr, users);
        for (const auto& user : users)
            if (user && !user->UserFile.empty())
                errorList.Add(user->UserFile);
    }
    std::string text;
    for (const std::string& line : errorList)
        text += line + "\r\n";
    return WriteFileAtomic(path, text);
}

namespace {

    // The names of a folder's files that match the mask, prefixed. Only names and kinds are read:
    // the recompute needs no file's date, and a date is one more system call per file.
    void AddFileNames(
        StringList& names, const std::string& folder, const char* mask, const std::string& prefix)
    {
        ProcessMessagesIfBusy();
        for (const FindEntry& entry : FindEntries(folder, mask, EntryDetail::NamesAndKinds))
            if (!entry.isFolder)
                names.Add(prefix + entry.name);
    }

} // namespace

int SetStoreLocation(int storeInd, int location) { return (storeInd & ~3) | location; }

void UpdateStoreIndicators(const Collection& roots, ProgramState& state, RecordList<ItemSet>& items,
    uint32_t kind, StringList& errorList, MessageBoxService& box)
{
    PushStatusText("STRIND");
    LoadErrorList(roots, state, errorList);
    if (!state.ConsistsMoved && !state.StockMoved && !state.PathsMoved) {
        PopStatusText();
        return;
    }
    StringList names;
    names.SetSorted(true);
    names.SetDuplicates(StringList::Duplicates::Ignore);
    switch (kind) {
    case PTYPE_CONSIST:
        AddFileNames(names, roots.MstsFolder + "\\TRAINS\\CONSISTS", "*.CON", "");
        state.ConsistsMoved = false;
        break;
    case PTYPE_STOCK_ITEM: {
        const std::string trainset = roots.MstsFolder + "\\TRAINS\\TRAINSET";
        StringList folders;
        ListFolderEntries(folders, trainset, true, "*.*", "0");
        for (const std::string& folder : folders) {
            AddFileNames(names, trainset + "\\" + folder, "*.WAG", folder + "\\");
            AddFileNames(names, trainset + "\\" + folder, "*.ENG", folder + "\\");
        }
        state.StockMoved = false;
        break;
    }
    case PTYPE_PATH:
        if (!items.empty() && items.front()) {
            AddFileNames(names, roots.MstsFolder + "\\" + items.front()->Folder, "*.PAT", "");
            state.PathsMoved = false;
        }
        break;
    default:
        box.Show(Program().ProductNameText,
            InternalErrorText("ListEditorCommon", 945, IntToStr(kind)), MessageIcon::Error,
            MessageButtons::Ok);
        PopStatusText();
        return;
    }
    state.ErrorsChanged = false;
    // A name of the MSTS folder is looked up in the sorted listing, by the comparison that
    // sorted it: one binary search per item, with no sorting of the items by file name first.
    for (const auto& item : items) {
        if (!item)
            continue;
        item->StoreInd = names.Contains(item->FileName) ? STORE_IND_IN_USE : STORE_IND_IN_STORE;
        if (errorList.Contains(item->FileName))
            item->StoreInd += STORE_IND_ERROR;
    }
    SortItemList(items);
    PopStatusText();
}

std::string GetStoreIndFilterItems()
{
    std::string text = Msg("TREE_HEADING_IN_USE") + "\n" + Msg("TREE_HEADING_IN_STORE") + "\n";
    if (ErrorsHighlighted())
        text += Msg("IN_ERROR_LEG") + "\n";
    return text + "\n";
}

int GetStoreIndFilterMask(int index)
{
    int mask = index < 0 ? 0 : (index > 30 ? 0 : 1 << index);
    if (!ErrorsHighlighted() && mask == STORE_IND_ERROR)
        mask = STORE_IND_FILTER_NONE;
    return mask == 0 ? STORE_IND_FILTER_NONE : mask;
}

} // namespace quenby
