/*
 * The tests build small content trees in the test environment, run the statistics report or the
 * folder attribute check, and compare what ends up in the fake information pane. Both follow the
 * same order: files are created or removed through host paths, the listing cache is invalidated,
 * and only then does the command run.
 */
#include "shell/report_commands.h"

#include "content/statistics.h"
#include "core/messages.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    class ReportCommandsTest : public EnvironmentTest {
    protected:
        // An empty file is enough: the statistics count files, they do not read them.
        void Touch(const std::string& windowsFolder, const std::string& name)
        {
            // The tests name folders in Windows form, while the standard library needs the host
            // path that stands for them.
            const std::filesystem::path folder = env.HostPath(windowsFolder);
            // An output stream creates no folders, and its failure would go unnoticed here.
            // Repeated calls for one folder are fine, since existing folders are left alone.
            std::filesystem::create_directories(folder);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything lists the folder.
            std::ofstream(folder / name).put(' ');
        }
    };

    TEST_F(ReportCommandsTest, StatisticsLineUpThreeBlocksOfGroupedCounts)
    {
        Touch("C:\\MSTS\\ROUTES\\R1", "r1.trk");
        Touch("C:\\MSTS\\ROUTES\\R2", "r2.trk");
        for (const char* name : { "a.act", "b.act", "c.act" })
            Touch("C:\\MSTS\\ROUTES\\R1\\ACTIVITIES", name);
        Touch("C:\\MSTS\\ROUTES\\R2\\SERVICES", "s.srv");
        Touch("C:\\MSTS\\ROUTES\\R2\\PATHS", "p1.pat");
        Touch("C:\\MSTS\\ROUTES\\R2\\PATHS", "p2.pat");
        // More than 999 files are needed to show the thousands separator: 1234 must come out as
        // 1,234.
        for (int i = 0; i < 1234; ++i)
            Touch("C:\\MSTS\\TRAINS\\CONSISTS", "c" + std::to_string(i) + ".con");
        Touch("C:\\MSTS\\TRAINS\\TRAINSET\\LOCO", "e1.eng");
        Touch("C:\\MSTS\\TRAINS\\TRAINSET\\LOCO", "e2.eng");
        for (const char* name : { "w1.wag", "w2.wag", "w3.wag", "w4.wag", "w5.wag" })
            Touch("C:\\MSTS\\TRAINS\\TRAINSET\\CARS", name);
        InvalidateListingCache();

        // The line put in beforehand shows that the report replaces the pane's text instead of
        // adding to it.
        FakeTextPane& pane = env.window.informationPane;
        pane.AppendLine("an earlier report");
        ReportStatistics(&pane);
        const std::vector<std::string> lines = pane.LineTexts();
        // Builds the ten lines of one block. The counts are indexed without a check, so exactly
        // eight are needed, in the order routes, activities, services, paths, consists, engines,
        // wagons, total.
        const auto block = [](const std::string& title, const std::vector<const char*>& counts) {
            std::vector<std::string> b = { "\t" + title };
            const char* labels[] = { "\t\tRoutes:\t", "\t\tActivities:\t", "\t\tServices:\t",
                "\t\tPaths:\t", "\t\tConsists:\t" };
            for (int i = 0; i < 5; ++i)
                b.push_back(labels[i] + std::string(counts[i]));
            b.push_back("\t\tStock Items:");
            b.push_back("\t\t    Engines:\t" + std::string(counts[5]));
            b.push_back("\t\t    Wagons:\t" + std::string(counts[6]));
            b.push_back("\t\t    Total:\t" + std::string(counts[7]));
            return b;
        };
        // Each count is padded on the left to eleven characters, so 2 takes ten spaces and 1,234
        // takes six. The total is engines plus wagons, 2 + 5 = 7.
        std::vector<std::string> expected = block("In Use",
            { "          2", "          3", "          1", "          2", "      1,234",
                "          2", "          5", "          7" });
        expected.push_back("");
        const char* zero = "          0";
        for (const std::string& line :
            block("In Store", { zero, zero, zero, zero, zero, zero, zero, zero }))
            expected.push_back(line);
        expected.push_back("");
        for (const std::string& line : block("Totals",
                 { "          2", "          3", "          1", "          2", "      1,234",
                     "          2", "          5", "          7" }))
            expected.push_back(line);
        // This has to stop the test on failure: with fewer lines than expected, the subtraction
        // from the end below would step before the start of the vector.
        ASSERT_GE(lines.size(), expected.size());
        // The heading comes first; the earlier report is gone.
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), Msg("TREE_HEADING_STATISTICS")), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "an earlier report"), lines.end());
        EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
        // Each block's title is bold and nothing else is; the whole report is in a fixed pitch,
        // and what comes after it is not.
        for (const FakeTextPane::Line& line : pane.lines) {
            // A title has one leading tab and no colon, as in "\tIn Use", while count lines start
            // with two tabs. The size test guards the look at the second character on empty lines.
            EXPECT_EQ(line.bold,
                line.text.size() > 1 && line.text[0] == '\t' && line.text[1] != '\t'
                    && line.text.find(':') == std::string::npos)
                << line.text;
            EXPECT_TRUE(line.fixedPitch) << line.text;
        }
        pane.AppendLine("later");
        EXPECT_FALSE(pane.lines.back().fixedPitch);
        EXPECT_FALSE(pane.lines.back().bold);
    }

    // The storage folder is looked at only when the MSTS folder is clean; either finding ends
    // with the warning of what such files would do.
    TEST_F(ReportCommandsTest, TheAttributeCheckStopsAtTheMstsFolderAndWarns)
    {
        Touch("C:\\STORE\\TRAINS", ".stored");
        InvalidateListingCache();
        FakeTextPane& pane = env.window.informationPane;
        // The pane's text is fetched anew on each call, so the answer reflects the latest check.
        const auto reported = [&pane](const std::string& path) {
            return pane.Text().find(path) != std::string::npos;
        };
        const std::string warning = Msg("CHECKATTR_ERROR3");
        // Only the storage folder holds a dot file now, so the check has to get past the MSTS
        // folder to report it.
        EXPECT_FALSE(CheckAttributesOfFolders(&pane));
        EXPECT_TRUE(reported("C:\\STORE\\TRAINS\\.stored"));

        Touch("C:\\MSTS\\GLOBAL", ".hidden");
        InvalidateListingCache();
        EXPECT_FALSE(CheckAttributesOfFolders(&pane));
        EXPECT_TRUE(reported("C:\\MSTS\\GLOBAL\\.hidden"));
        // Both folders now hold such a file. The missing storage path shows that the check stopped
        // early and that the previous report was cleared.
        EXPECT_FALSE(reported("C:\\STORE\\TRAINS\\.stored"));
        // Only the warning's text before its first carriage return is searched for; without one,
        // find gives npos and substr keeps the whole message.
        EXPECT_NE(pane.Text().find(warning.substr(0, warning.find('\r'))), std::string::npos);

        // Both files have to go, because a clean MSTS folder sends the check on to the storage
        // folder.
        std::filesystem::remove(env.HostPath("C:\\MSTS\\GLOBAL\\.hidden"));
        std::filesystem::remove(env.HostPath("C:\\STORE\\TRAINS\\.stored"));
        InvalidateListingCache();
        EXPECT_TRUE(CheckAttributesOfFolders(&pane));
        EXPECT_EQ(pane.Text().find(warning.substr(0, warning.find('\r'))), std::string::npos);
    }

} // namespace
} // namespace quenby::testing
