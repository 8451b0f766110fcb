// Counting the content of one root folder, and the counts' text.

#include "content/statistics.h"
#include "core/shared_state.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace quenby::testing {
namespace {

    std::vector<int> Counts(const StatisticsInfo& info)
    {
        return { info.RouteCount, info.ActivityCount, info.ServiceCount, info.PathCount,
            info.ConsistCount, info.EngineCount, info.WagonCount };
    }

    TEST(FormatCount, GroupsThousandsAndPadsToElevenCharacters)
    {
        const struct {
            int count;
            const char* text;
        } cases[] = {
            { 0, "          0" },
            { 999, "        999" },
            { 1000, "      1,000" },
            { 1234567, "  1,234,567" },
            { 123456789, "123,456,789" },
            { 1234567890, "1,234,567,890" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(FormatCount(c.count), c.text) << c.count;
    }

    class StatisticsTest : public EnvironmentTest { };

    TEST_F(StatisticsTest, CountsAGeneratedInstallationAsItsManifestSays)
    {
        const std::string tool = ToolsFolder() + "/make-msts-tree";
        if (!std::filesystem::exists(tool))
            GTEST_SKIP() << "no generator at " << tool;
        const std::string host = env.HostPath(TestEnvironment::Msts);
        const std::string command
            = "python3 '" + tool + "' --preset tiny --seed 5 '" + host + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        InvalidateListingCache();

        std::map<std::string, int> manifest;
        std::ifstream lines(host + "/MANIFEST.txt");
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string key;
            int count = 0;
            if (words >> key >> count)
                // "wagons 5 (plus DEFAULT\DEFAULT.WAG)"
                manifest[key] = count + (line.find("(plus") != std::string::npos ? 1 : 0);
        }
        ASSERT_GT(manifest["routes"], 0);

        StatisticsInfo info;
        CountContentFiles(ProgramCollection(), info, Program().MstsFolder);
        EXPECT_EQ(Counts(info),
            (std::vector<int> { manifest["routes"], manifest["activities"], manifest["services"],
                manifest["paths"], manifest["consists"], manifest["engines"],
                manifest["wagons"] }));
    }

    TEST_F(StatisticsTest, CountsOnlyTheFilesOfEachKindWhereTheyBelong)
    {
        WriteMstsFile("C:\\MSTS\\Routes\\USA1\\USA1.trk", "SIMISA@@@@@@@@@@JINX0r0t______", "");
        const std::vector<std::string> files = {
            // a route whose .trk lies in the MSTS folder: its stored activities count
            "C:\\STORE\\ROUTES\\usa1\\ACTIVITIES\\stored.act",
            "C:\\STORE\\ROUTES\\usa1\\ACTIVITIES\\sub\\deep.act",
            "C:\\STORE\\ROUTES\\usa1\\ACTIVITIES\\stored.asv",
            // no .trk in either folder: not a route
            "C:\\STORE\\ROUTES\\NOTRK\\Activities\\x.act",
            "C:\\STORE\\ROUTES\\NOTRK\\Paths\\x.pat",
            // a stored route
            "C:\\STORE\\ROUTES\\STORED\\stored.TRK",
            "C:\\STORE\\ROUTES\\STORED\\deeper\\two levels.trk",
            "C:\\STORE\\ROUTES\\STORED\\PATHS\\a.pat",
            "C:\\STORE\\ROUTES\\STORED\\Paths\\b.PAT",
            "C:\\STORE\\ROUTES\\STORED\\SERVICES\\s.srv",
            "C:\\STORE\\ROUTES\\STORED\\SERVICES\\s.pat",
            "C:\\STORE\\ROUTES\\top.trk",
            "C:\\STORE\\TRAINS\\CONSISTS\\a.con",
            "C:\\STORE\\TRAINS\\CONSISTS\\b.CON",
            "C:\\STORE\\TRAINS\\CONSISTS\\notes.txt",
            "C:\\STORE\\TRAINS\\CONSISTS\\old\\c.con",
            "C:\\STORE\\TRAINS\\TRAINSET\\A\\a.eng",
            "C:\\STORE\\TRAINS\\TRAINSET\\A\\a.WAG",
            "C:\\STORE\\TRAINS\\TRAINSET\\B\\b.wag",
            "C:\\STORE\\TRAINS\\TRAINSET\\A\\sub\\deep.eng",
            "C:\\STORE\\TRAINS\\TRAINSET\\loose.eng",
        };
        for (const std::string& file : files)
            WriteBytes(file, "x");
        InvalidateListingCache();

        StatisticsInfo info;
        CountContentFiles(ProgramCollection(), info, Program().StoreFolder);
        EXPECT_EQ(Counts(info), (std::vector<int> { 2, 1, 1, 2, 2, 1, 2 }));
    }

    TEST_F(StatisticsTest, ARootWithoutContentCountsNothing)
    {
        ASSERT_TRUE(CreateFolders("C:\\EMPTY\\TRAINS"));
        InvalidateListingCache();
        for (const char* root : { "C:\\EMPTY", "C:\\NOWHERE" }) {
            StatisticsInfo info { 1, 2, 3, 4, 5, 6, 7 };
            CountContentFiles(ProgramCollection(), info, root);
            EXPECT_EQ(Counts(info), std::vector<int>(7, 0)) << root;
        }
    }

} // namespace
} // namespace quenby::testing
