// Files parsed on worker threads come back to the builder in the order it added them, each the
// parse of its own file; a file that cannot be read, an armed fault switch or one thread leave
// the parse to the builder.

#include "content/parse_ahead.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace quenby::testing {
namespace {

    namespace fs = std::filesystem;

    class ParseAheadTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            fs::create_directories(env.HostPath(std::string(TestEnvironment::Msts) + "\\F"));
            for (int i = 0; i < FILES; ++i)
                std::ofstream(env.HostPath(std::string(TestEnvironment::Msts) + "\\F\\file"
                                  + std::to_string(1000 + i) + ".txt"),
                    std::ios::binary)
                    << "bytes of " << i;
            ASSERT_TRUE(m_scan.Scan(std::string(TestEnvironment::Msts) + "\\F", "*.txt"));
            ASSERT_EQ(m_scan.Files().size(), static_cast<size_t>(FILES));
        }
        void TearDown() override { SetParseThreads(0); }

        // Each file's parse is its bytes behind the seed.
        ParseAhead<std::string> Parser()
        {
            ParseAhead<std::string> ahead([](std::string_view bytes, size_t, std::string& result) {
                result.append(bytes);
                return bytes.find("13") == std::string_view::npos;
            });
            for (const ScannedFile& file : m_scan.Files())
                ahead.Add(m_scan, file, file.name + ":");
            return ahead;
        }

        static constexpr int FILES = 100;
        FolderScan m_scan;
    };

    TEST_F(ParseAheadTest, ResultsComeInTheOrderTheFilesWereAdded)
    {
        SetParseThreads(4);
        ParseAhead<std::string> ahead = Parser();
        ahead.Start();
        ASSERT_TRUE(ahead.Running());
        for (int i = 0; i < FILES; ++i) {
            std::string* result = ahead.Take(static_cast<size_t>(i));
            const std::string name = "file" + std::to_string(1000 + i) + ".txt";
            if (i == 13) {
                EXPECT_EQ(result, nullptr) << "a parse that gives nothing is the caller's";
                continue;
            }
            ASSERT_NE(result, nullptr) << i;
            EXPECT_EQ(*result, name + ":bytes of " + std::to_string(i));
        }
    }

    TEST_F(ParseAheadTest, NothingRunsAheadOnOneThreadOrWithTheFaultSwitchArmed)
    {
        SetParseThreads(1);
        ParseAhead<std::string> one = Parser();
        one.Start();
        EXPECT_FALSE(one.Running());
        EXPECT_EQ(one.Take(0), nullptr);

        SetParseThreads(4);
        ProgramFileSystem().Faults().Arm(FsOp::Open, 1000, EIO);
        ParseAhead<std::string> armed = Parser();
        armed.Start();
        ProgramFileSystem().Faults().Disarm();
        EXPECT_FALSE(armed.Running());
        EXPECT_EQ(armed.Take(0), nullptr);
    }

    TEST_F(ParseAheadTest, AFileGoneSinceTheScanIsLeftToTheCaller)
    {
        SetParseThreads(4);
        fs::remove(env.HostPath(std::string(TestEnvironment::Msts) + "\\F\\file1050.txt"));
        ParseAhead<std::string> ahead = Parser();
        ahead.Start();
        EXPECT_EQ(ahead.Take(50), nullptr);
        ASSERT_NE(ahead.Take(51), nullptr);
        // Leaving before every result was taken stops the workers.
    }

} // namespace
} // namespace quenby::testing
