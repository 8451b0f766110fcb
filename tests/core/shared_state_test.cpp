#include "core/shared_state.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

    TEST(SharedState, ResetGivesTheStartValuesAndSortedNameLists)
    {
        ProgramState state;
        state.Lots.Next = "17";
        state.Lots.NewConsistLotsAssigned = state.Lots.NewStockLotsAssigned = true;
        state.ConsistsMoved = state.StockMoved = state.PathsMoved = false;
        state.ReportThreshold = 5;
        state.ReportEntryCount = 9;
        state.ErrorItemList.Add("old");
        state.StatusStack.Add("CONS");
        state.BatchMode = true;
        state.MstsFolder = "C:\\MSTS";

        state.ResetStartValues();

        EXPECT_EQ(state.Lots.Next, "0");
        EXPECT_FALSE(state.Lots.NewConsistLotsAssigned || state.Lots.NewStockLotsAssigned);
        EXPECT_TRUE(state.ConsistsMoved && state.StockMoved && state.PathsMoved);
        EXPECT_EQ(state.ReportThreshold, 0);
        EXPECT_EQ(state.ReportEntryCount, 0);
        EXPECT_TRUE(state.StatusStack.Empty());
        // Set before the first showing, so left alone.
        EXPECT_TRUE(state.BatchMode);
        EXPECT_EQ(state.MstsFolder, "C:\\MSTS");
        // A new state and a reset one sort their name lists alike.
        ProgramState fresh;
        for (StringList* list : { &state.ErrorItemList, &fresh.ErrorItemList }) {
            EXPECT_TRUE(list->Empty());
            list->Add("b.wag");
            list->Add("A.eng");
            list->Add("B.WAG");
            EXPECT_EQ(list->Items(), (std::vector<std::string> { "A.eng", "b.wag" }));
        }
    }

    TEST(SharedState, AnInstalledStateIsTheProgramsUntilItsScopeEnds)
    {
        ProgramState& before = Program();
        ProgramState outer;
        ProgramState inner;
        {
            ScopedProgramState installOuter(outer);
            EXPECT_EQ(&Program(), &outer);
            {
                ScopedProgramState installInner(inner);
                Program().MstsFolder = "C:\\Inner";
                EXPECT_EQ(ProgramCollection().MstsFolder, "C:\\Inner");
            }
            EXPECT_EQ(&Program(), &outer);
            EXPECT_TRUE(ProgramCollection().MstsFolder.empty());
        }
        EXPECT_EQ(&Program(), &before);
        EXPECT_EQ(inner.MstsFolder, "C:\\Inner");
    }

} // namespace
} // namespace quenby
