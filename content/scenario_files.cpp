/*
 * Carries the wanted state of tree items between memory and an INI text. Saving walks the tree,
 * copies the marked nodes and writes one section for each; reading scans the sections in file
 * order and builds new records, all of them or just those of one folder. Both sides rely on the
 * section name beginning with the item's Folder, so a change to the naming must be matched in the
 * filter. Items can also come from a list in memory, in which case no file is opened.
 */
#include "content/scenario_files.h"

#include "content/list_files.h"
#include "content/object_tree.h"
#include "core/data_files.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

namespace quenby {

namespace {

    // A mask of -1 turns its test off, so even a PType of 0 passes. Otherwise one shared bit
    // decides: PType 6 passes include mask 2 but fails when the exclude mask is 4. An include mask
    // of 0 lets nothing through, an exclude mask of 0 shuts nothing out.
    bool MasksPass(uint32_t pType, int32_t includeMask, int32_t excludeMask)
    {
        return (includeMask == -1 || (pType & static_cast<uint32_t>(includeMask)) != 0)
            && (excludeMask == -1 || (pType & static_cast<uint32_t>(excludeMask)) == 0);
    }

    bool StartsWith(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    // A folder or file name that would climb out of its root; an empty one names the root itself.
    bool LeavesRoot(const std::string& relative)
    {
        return !relative.empty() && !IsSafeRelativePath(relative);
    }

    // Folder + position names a section, but Routes\R1 at 2 and Routes\R at 12 give the same name.
    // A later item that meets a name already written takes Folder + "|" + position, with "#" and a
    // number if even that is taken: "|" stands in no Windows folder name, and the name still begins
    // with the Folder that the reader's filter looks for.
    std::string ScenarioSectionName(const IniFile& ini, const std::string& folder, size_t position)
    {
        std::string name = folder + std::to_string(position);
        // The writer empties the INI data first, so a name found here comes from an item of the
        // same save.
        if (!ini.SectionExists(name))
            return name;
        const std::string base = folder + "|" + std::to_string(position);
        name = base;
        for (int n = 1; ini.SectionExists(name); ++n)
            name = base + "#" + std::to_string(n);
        return name;
    }

} // namespace

bool ReadScenarioItems(RecordList<ItemSet>& items, const std::string& filePath,
    const RecordList<ItemSet>* source, const std::string& folderFilter, int32_t includeMask,
    int32_t excludeMask, bool firstEntryOnly)
{
    // The masks count only together with a folder filter; without one they are not looked at.
    const bool filtered = folderFilter != "0";
    if (source) {
        for (const auto& item : *source) {
            if (!item)
                continue;
            if (!filtered
                || (item->Folder == folderFilter
                    && MasksPass(item->PType, includeMask, excludeMask))) {
                // Copies are made so that the source list keeps its own records and the caller can
                // change the new ones freely.
                auto copy = std::make_unique<ItemSet>();
                CopyItemSet(*item, *copy);
                items.push_back(std::move(copy));
            }
        }
        return true;
    }

    IniFile ini;
    if (OpenItemSetFile(ini, filePath) != ItemSetFileOpen::Opened)
        return false;
    StatusScope status("ITEMSET");
    const std::vector<std::string> sections = ini.SectionNames();
    size_t first = 0;
    // Only a shortcut past leading sections, since the loop below tests each one again. When no
    // name matches, the scan starts at 0, takes nothing and the result is still true.
    if (filtered) {
        while (first < sections.size() && !StartsWith(sections[first], folderFilter))
            ++first;
        if (first == sections.size())
            first = 0;
    }
    TextPane* pane = MainInformationPane();
    for (size_t i = first; i < sections.size(); ++i) {
        const std::string& section = sections[i];
        // A missing PType becomes -1, which has every bit set: it passes any include mask but 0
        // and fails any exclude mask but 0 and -1.
        const auto pType = static_cast<uint32_t>(ini.ReadInteger(section, "PType", -1));
        if (filtered) {
            // The name alone is not enough: the filter Routes\R also fits "Routes\R12", which may
            // be Routes\R1 at position 2. The stored Folder settles it.
            if (!StartsWith(section, folderFilter)
                || ini.ReadString(section, "Folder", "") != folderFilter
                || !MasksPass(pType, includeMask, excludeMask))
                continue;
        } else if (section == VERSION_SECTION) {
            continue;
        }
        auto item = std::make_unique<ItemSet>();
        item->PLevel = ini.ReadInteger(section, "PLevel", -1);
        item->PType = pType;
        item->StoreInd = ini.ReadInteger(section, "StoreInd", -1);
        item->Description = ini.ReadString(section, "Description", "");
        item->Folder = ini.ReadString(section, "Folder", "");
        item->FileName = ini.ReadString(section, "FileName", "");
        item->Extra1 = "0";
        item->Extra2 = "0";
        // Tested before the item joins the list. With first entry only, a refused item does not
        // count as the first, and the search goes on.
        if (LeavesRoot(item->Folder) || LeavesRoot(item->FileName)) {
            AddReportEntry(REPORT_LEVEL_ERROR, item.get(),
                Msg("INVALID_FILENAME") + ": '" + filePath + "'", pane);
            continue;
        }
        ShowProgressDetail(Msg("STATUS_TEXT_LOADING") + " " + item->Description);
        if (firstEntryOnly)
            item->PType |= PTYPE_FIRST_ENTRY_ONLY;
        // The move leaves the pointer empty, so the progress text and the flag have to come before
        // it.
        items.push_back(std::move(item));
        if (firstEntryOnly)
            break;
    }
    return true;
}

bool WriteScenarioItems(const RecordList<ItemSet>& items, const std::string& filePath)
{
    // The file is replaced whole, so what it held (even an unreadable file) does not matter.
    IniFile ini(filePath);
    ini.Clear();
    {
        StatusScope status("ITEMSET");
        size_t position = 0;
        for (const auto& item : items) {
            if (!item)
                continue;
            // Null entries do not use up a position. The third real item, with Folder Routes\USA1,
            // gets the section "Routes\USA12".
            const std::string section = ScenarioSectionName(ini, item->Folder, position++);
            ini.WriteInteger(section, "PLevel", item->PLevel);
            // A PType with its top bit set is written as a negative number; the reader's cast back
            // to unsigned restores the same bits.
            ini.WriteInteger(section, "PType", static_cast<int32_t>(item->PType));
            ini.WriteInteger(section, "StoreInd", item->StoreInd);
            ini.WriteString(section, "Description", item->Description);
            ini.WriteString(section, "Folder", item->Folder);
            ini.WriteString(section, "FileName", item->FileName);
            ShowProgressDetail(Msg("STATUS_TEXT_SAVING") + " " + item->Description);
        }
    }
    // Written after the items so that it stands last, and also for an empty list, whose file then
    // holds this section alone.
    ini.WriteString(VERSION_SECTION, "Version", CacheFileVersion);
    return SaveItemSetFile(ini);
}

bool SaveTreeScenario(
    const ObjectTree& tree, const std::string& filePath, RecordList<ItemSet>* copyList)
{
    SetStatusDetail("");
    StatusScope status("SCEN");
    const bool toFile = filePath != "0";
    RecordList<ItemSet> collected;
    // Display order becomes the order of the sections, and so decides which item a
    // first-entry-only read takes.
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree)) {
        const ItemSet* item = node->Data();
        if (!item || !(item->PType & (PTYPE_GLOBAL | PTYPE_ROUTE | PTYPE_ACTIVITY)))
            continue;
        if (copyList) {
            auto copy = std::make_unique<ItemSet>();
            CopyItemSet(*item, *copy);
            copyList->push_back(std::move(copy));
        }
        // A second copy is needed because the copy list owns the first, while this one lasts only
        // until the file has been written.
        if (toFile) {
            auto copy = std::make_unique<ItemSet>();
            CopyItemSet(*item, *copy);
            collected.push_back(std::move(copy));
        }
        ShowProgressDetail(
            Msg("STATUS_TEXT_SAVING_GLOBAL_SETTING") + "'" + item->Description + "'");
    }
    return toFile ? WriteScenarioItems(collected, filePath) : true;
}

} // namespace quenby
