#include "core/shared_state.h"

namespace quenby {

namespace {
    void MakeSortedWithoutDuplicates(StringList& list)
    {
        list.Clear();
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
    }

    ProgramState* g_installed = nullptr;
} // namespace

ProgramState::ProgramState() { MakeSortedWithoutDuplicates(ErrorItemList); }

void ProgramState::ResetStartValues()
{
    Lots = LotNumbers();
    // So that the list editors compute every store indicator once.
    ConsistsMoved = true;
    StockMoved = true;
    PathsMoved = true;
    ReportThreshold = 0;
    ReportEntryCount = 0;
    MakeSortedWithoutDuplicates(ErrorItemList);
    StatusStack.Clear();
}

ProgramState& Program()
{
    if (g_installed)
        return *g_installed;
    static ProgramState unowned;
    return unowned;
}

ScopedProgramState::ScopedProgramState(ProgramState& state)
    : m_previous(g_installed)
{
    g_installed = &state;
}

ScopedProgramState::~ScopedProgramState() { g_installed = m_previous; }

} // namespace quenby
