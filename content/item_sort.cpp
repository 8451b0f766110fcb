#include "content/item_sort.h"

#include "core/shared_state.h"
#include "core/text.h"

#include <algorithm>
#include <string_view>

namespace quenby {

namespace {

    std::string_view LastFolderPart(std::string_view folder)
    {
        const size_t slash = folder.find_last_of('\\');
        return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    }

    std::string_view FileNameKey(const ItemSet& item)
    {
        return (item.PType & PTYPE_ROUTE) ? LastFolderPart(item.Folder)
                                          : std::string_view(item.FileName);
    }

    template <typename Compare> void SortBy(RecordList<ItemSet>& items, Compare compare)
    {
        std::sort(items.begin(), items.end(),
            [&](const std::unique_ptr<ItemSet>& a, const std::unique_ptr<ItemSet>& b) {
                if (!a || !b)
                    return a && !b;
                return compare(*a, *b) < 0;
            });
    }

} // namespace

int CompareItemsByFileName(const ItemSet& a, const ItemSet& b)
{
    return CompareText(FileNameKey(a), FileNameKey(b));
}

int CompareItemsByName(const ItemSet& a, const ItemSet& b)
{
    return CompareText(a.Description, b.Description);
}

void SortItemList(RecordList<ItemSet>& items)
{
    if (Program().ViewByFileName)
        SortBy(items, CompareItemsByFileName);
    else
        SortBy(items, CompareItemsByName);
}

} // namespace quenby
