#include "content/item_sort.h"

#include "core/shared_state.h"
#include "core/text.h"
#include "platform/case_fold.h"

#include <algorithm>
#include <cstdint>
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

    // An item with the first bytes of its key folded, so that most comparisons of a sort read no
    // further than the list itself. The order is CompareText's: the folded bytes as unsigned,
    // a shorter text first, so a difference in the prefixes (zero-padded) decides as the whole
    // key would, and equal prefixes leave it to the key.
    struct SortEntry {
        uint64_t prefix[2];
        std::string_view key;
        std::unique_ptr<ItemSet> item;
    };

    uint64_t FoldedPrefix(std::string_view key, size_t from)
    {
        uint64_t prefix = 0;
        for (size_t i = 0; i < 8; ++i) {
            const size_t at = from + i;
            const auto c = at < key.size() ? FoldCase(static_cast<unsigned char>(key[at])) : 0;
            prefix = (prefix << 8) | c;
        }
        return prefix;
    }

    template <typename Key> void SortBy(RecordList<ItemSet>& items, Key keyOf)
    {
        // The same comparisons as a sort of the items themselves make, in the same order, so
        // that items of equal keys end as they always have.
        std::vector<SortEntry> entries;
        entries.reserve(items.size());
        for (auto& item : items) {
            SortEntry entry { { 0, 0 }, {}, std::move(item) };
            if (entry.item) {
                entry.key = keyOf(*entry.item);
                entry.prefix[0] = FoldedPrefix(entry.key, 0);
                entry.prefix[1] = FoldedPrefix(entry.key, 8);
            }
            entries.push_back(std::move(entry));
        }
        std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
            if (!a.item || !b.item)
                return a.item && !b.item;
            if (a.prefix[0] != b.prefix[0])
                return a.prefix[0] < b.prefix[0];
            if (a.prefix[1] != b.prefix[1])
                return a.prefix[1] < b.prefix[1];
            return CompareText(a.key, b.key) < 0;
        });
        for (size_t i = 0; i < entries.size(); ++i)
            items[i] = std::move(entries[i].item);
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
        SortBy(items, FileNameKey);
    else
        SortBy(items, [](const ItemSet& item) { return std::string_view(item.Description); });
}

} // namespace quenby
