#include "core/shared_state.h"

namespace quenby {

namespace {
    void MakeSortedWithoutDuplicates(StringList& list)
    {
        list.Clear();
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
    }
} // namespace

void ResetSharedState()
{
    ProgramLotNumbers = LotNumbers();
    // So that the list editors compute every store indicator once.
    ConsistsMoved = true;
    StockMoved = true;
    PathsMoved = true;
    ReportThreshold = 0;
    ReportEntryCount = 0;
    MakeSortedWithoutDuplicates(ErrorItemList);
    StatusStack.Clear();
}

} // namespace quenby
