#include "engine/wanted_lists.h"

#include "core/messages.h"
#include "core/status.h"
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

bool AddContainedEntry(
    StringList& list, const std::string& entry, WantedLists& lists, const ItemSet* item)
{
    if (IsSafeRelativePath(entry)) {
        list.Add(entry);
        return true;
    }
    AddReportEntry(REPORT_LEVEL_ERROR, item,
        Msg("OUTSIDE_ROOT_LEG") + Msg("GENERAL_NOT_FOUND3") + entry + "'", InformationPane());
    lists.errorItems.Add(entry);
    return false;
}

} // namespace quenby
