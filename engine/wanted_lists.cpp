#include "engine/wanted_lists.h"

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

namespace quenby {

StringList SortedNameList()
{
    StringList list;
    list.SetSorted(true);
    list.SetDuplicates(StringList::Duplicates::Ignore);
    return list;
}

WantedLists::WantedLists()
    : activities(SortedNameList())
    , services(SortedNameList())
    , paths(SortedNameList())
    , consists(SortedNameList())
    , stockFolders(SortedNameList())
    , stockFiles(SortedNameList())
    , errorItems(SortedNameList())
{
}

TextPane* InformationPane()
{
    MainWindowHost* window = Ui().mainWindow;
    return window ? window->InformationPane() : nullptr;
}

bool IsContainedEntry(const std::string& entry)
{
    if (!IsSafeRelativePath(entry))
        return false;
    // Not even a step back that stays inside: the entry names its file as the folders hold it.
    for (const std::string& part : SplitText(entry, '\\'))
        if (part == "." || part == "..")
            return false;
    return true;
}

bool AddContainedEntry(
    StringList& list, const std::string& entry, WantedLists& lists, const ItemSet* item)
{
    if (IsContainedEntry(entry)) {
        list.Add(entry);
        return true;
    }
    AddReportEntry(REPORT_LEVEL_ERROR, item,
        Msg("OUTSIDE_ROOT_LEG") + Msg("GENERAL_NOT_FOUND3") + entry + "'", InformationPane());
    lists.errorItems.Add(entry);
    return false;
}

} // namespace quenby
