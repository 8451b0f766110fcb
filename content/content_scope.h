#pragma once
// What one build of the item lists, one survey or one run of the readers shares, handed to every
// reader and builder it calls.

#include "core/collection.h"
#include "core/string_list.h"

namespace quenby {

struct ContentScope {
    ContentScope(Collection roots, LotNumbers& lots)
        : Roots(std::move(roots))
        , Lots(lots)
    {
        MissingStockNames.SetSorted(true);
        MissingStockNames.SetDuplicates(StringList::Duplicates::Ignore);
    }

    Collection Roots;
    LotNumbers& Lots; // the run's: they outlive the operation
    // "Rebuild Cache Files": every section is rewritten, and new ones get no lot number.
    bool CacheRebuildRunning = false;
    // Stock that the consists read named and the stock cache lacks; sorted, duplicates ignored.
    StringList MissingStockNames;
};

} // namespace quenby
