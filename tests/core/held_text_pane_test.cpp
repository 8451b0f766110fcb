#include "core/held_text_pane.h"

#include "core/status.h"
#include "tests/support/test_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quenby {
namespace {

    using ::testing::ElementsAre;
    using testing::EnvironmentTest;
    using testing::FakeTextPane;

    // Counts the lines given one by one apart from those handed over in one piece.
    class CountingPane : public FakeTextPane {
    public:
        bool AppendLine(const std::string& line) override
        {
            if (!m_inText)
                ++singleLines;
            return FakeTextPane::AppendLine(line);
        }
        void AppendText(const StyledLines& text) override
        {
            ++texts;
            m_inText = true;
            TextPane::AppendText(text);
            m_inText = false;
        }

        int singleLines = 0;
        int texts = 0;

    private:
        bool m_inText = false;
    };

    // A run's report with errors, a warning of two lines, a second heading and an item.
    void WriteRun(TextPane* pane)
    {
        ItemSet item;
        item.Folder = "TRAINS\\TRAINSET\\DASH9";
        item.FileName = "dash9.eng";
        item.Description = "Dash 9";
        ClearReport(pane);
        AddReportEntry(REPORT_LEVEL_ERROR, &item, "File not found", pane);
        AddReportEntry(REPORT_LEVEL_WARNING, nullptr, "Odd entry\r\nsecond line", pane);
        WriteMemoHeading("Error Analysis", pane);
        pane->SetBold(true);
        pane->AppendLine("\tused by");
        pane->SetBold(false);
        AppendMemoText(pane, "one\\ntwo\\tend", true);
        AddReportEntry(REPORT_LEVEL_ERROR, nullptr, "last", pane);
    }

    class HeldTextPaneTest : public EnvironmentTest { };

    TEST_F(HeldTextPaneTest, AHeldReportReachesThePaneInOnePieceAsIfWrittenLineByLine)
    {
        FakeTextPane direct;
        WriteRun(&direct);

        CountingPane behind;
        behind.AppendLine("earlier");
        behind.singleLines = 0;
        HeldTextPane held(&behind);
        held.Hold();
        WriteRun(&held);
        // Cleared at once; the rest is kept, counted as the pane would count it.
        EXPECT_TRUE(behind.lines.empty());
        EXPECT_EQ(held.LineCount(), direct.LineCount());
        EXPECT_EQ(held.TextLength(), direct.TextLength());
        EXPECT_EQ(held.Text(), direct.Text());

        held.Release();
        EXPECT_EQ(behind.texts, 1);
        EXPECT_EQ(behind.singleLines, 0);
        EXPECT_EQ(behind.LineTexts(), direct.LineTexts());
        EXPECT_THAT(behind.LineTexts(),
            ::testing::IsSupersetOf({ "Error: - Item No. 1", "Warning: - Item No. 2", "Odd entry",
                "second line", "Error Analysis", "\tused by", "two\tend", "Error: - Item No. 3" }));
        // The last heading put the caret at the end, where the window's caret stays as lines
        // follow; the heading's tab stops hold for what follows.
        EXPECT_EQ(behind.caret, behind.TextLength());
        EXPECT_EQ(behind.tabStops, direct.tabStops);
        EXPECT_FALSE(held.Holding());
    }

    TEST_F(HeldTextPaneTest, WhatActsAtOnceAndWhatWaitsForTheHandOver)
    {
        CountingPane behind;
        HeldTextPane held(&behind);

        // Not held, everything goes straight through.
        held.AppendLine("a");
        EXPECT_EQ(behind.singleLines, 1);
        held.SetCaret(1);
        EXPECT_EQ(behind.caret, 1);

        // Holds nest, and each end hands over what was kept.
        held.Hold();
        held.Hold();
        held.AppendLine("b");
        held.SetCaret(3);
        EXPECT_EQ(behind.caret, 1);
        held.Release();
        EXPECT_THAT(behind.LineTexts(), ElementsAre("a", "b"));
        EXPECT_EQ(behind.caret, 3);
        held.AppendLine("c");
        held.HandOver();
        EXPECT_THAT(behind.LineTexts(), ElementsAre("a", "b", "c"));

        // A fixed-pitch mark covers the kept lines too.
        held.AppendLine("d");
        held.SetFixedPitchText();
        ASSERT_EQ(behind.lines.size(), 4u);
        EXPECT_TRUE(behind.lines.back().fixedPitch);

        // Clearing and replacing act at once and drop what was kept.
        held.AppendLine("dropped");
        held.Clear();
        EXPECT_TRUE(behind.lines.empty());
        EXPECT_EQ(held.LineCount(), 0);
        held.AppendLine("dropped too");
        held.SetText("p\nq");
        EXPECT_THAT(behind.LineTexts(), ElementsAre("p", "q"));
        EXPECT_EQ(held.Text(), "p\nq");

        held.Release();
        EXPECT_FALSE(held.Holding());
        held.Release(); // one too many does nothing
        held.AppendLine("e");
        EXPECT_THAT(behind.LineTexts(), ElementsAre("p", "q", "e"));
        EXPECT_EQ(behind.texts, 3);

        // Without a pane behind, nothing is kept.
        HeldTextPane none;
        none.Hold();
        EXPECT_FALSE(none.AppendLine("x"));
        EXPECT_EQ(none.LineCount(), 0);
    }

} // namespace
} // namespace quenby
