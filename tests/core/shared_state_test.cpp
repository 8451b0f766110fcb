#include "core/shared_state.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

    TEST(SharedState, ResetGivesTheStartValuesAndSortedNameLists)
    {
        ProgramLotNumbers.Next = "17";
        ProgramLotNumbers.NewConsistLotsAssigned = ProgramLotNumbers.NewStockLotsAssigned = true;
        ConsistsMoved = StockMoved = PathsMoved = false;
        ReportThreshold = 5;
        ReportEntryCount = 9;
        ErrorItemList.Add("old");
        StatusStack.Add("CONS");
        BatchMode = true;
        MstsFolder = "C:\\MSTS";

        ResetSharedState();

        EXPECT_EQ(ProgramLotNumbers.Next, "0");
        EXPECT_FALSE(
            ProgramLotNumbers.NewConsistLotsAssigned || ProgramLotNumbers.NewStockLotsAssigned);
        EXPECT_TRUE(ConsistsMoved && StockMoved && PathsMoved);
        EXPECT_EQ(ReportThreshold, 0);
        EXPECT_EQ(ReportEntryCount, 0);
        EXPECT_TRUE(StatusStack.Empty());
        // Set before the first showing, so left alone.
        EXPECT_TRUE(BatchMode);
        EXPECT_EQ(MstsFolder, "C:\\MSTS");
        for (StringList* list : { &ErrorItemList }) {
            EXPECT_TRUE(list->Empty());
            list->Add("b.wag");
            list->Add("A.eng");
            list->Add("B.WAG");
            EXPECT_EQ(list->Items(), (std::vector<std::string> { "A.eng", "b.wag" }));
            list->Clear();
        }
        BatchMode = false;
        MstsFolder.clear();
    }

} // namespace
} // namespace quenby
