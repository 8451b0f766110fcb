#include "content/statistics.h"

#include "content/item_lists.h"
#include "core/file_helpers.h"
#include "core/string_list.h"
#include "core/text.h"

namespace quenby {

void CountContentFiles(const Collection& roots, StatisticsInfo& info, const std::string& root)
{
    const std::string routes = root + "\\Routes";
    info.RouteCount = CountFiles(routes, ".TRK", 1);

    StringList routeFolders;
    routeFolders.SetSorted(true);
    routeFolders.SetDuplicates(StringList::Duplicates::Ignore);
    ListRouteFolders(roots, routeFolders, root, routes);
    info.ActivityCount = 0;
    info.ServiceCount = 0;
    info.PathCount = 0;
    for (const std::string& route : routeFolders) {
        info.ActivityCount += CountFiles(route + "\\Activities", ".ACT", 0);
        info.ServiceCount += CountFiles(route + "\\Services", ".SRV", 0);
        info.PathCount += CountFiles(route + "\\Paths", ".PAT", 0);
    }

    info.ConsistCount = CountFiles(root + "\\TRAINS\\CONSISTS", ".CON", 0);

    const std::string trainset = root + "\\TRAINS\\TRAINSET";
    StringList stockFolders;
    ListFolderEntries(stockFolders, trainset, true, "*.*", trainset);
    info.EngineCount = 0;
    info.WagonCount = 0;
    for (const std::string& folder : stockFolders) {
        info.WagonCount += CountFiles(folder, ".WAG", 0);
        info.EngineCount += CountFiles(folder, ".ENG", 0);
    }
}

std::string FormatCount(int count)
{
    std::string text = FormatThousands(count);
    if (text.size() < 11)
        text.insert(0, 11 - text.size(), ' ');
    return text;
}

} // namespace quenby
