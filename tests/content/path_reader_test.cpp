#include "content/path_reader.h"

#include "core/item_set.h"
#include "tests/content/route_reader_fixture.h"

namespace quenby::testing {
namespace {

    const std::string FOLDER = "Routes\\USA1\\PATHS";
    const std::string SECTION = "Routes\\USA1\\PATHS\\Yard_East.pat";

    // A path as the route editor writes it, with the node list that follows the names.
    std::string PathBody(const std::string& headLines, const std::string& tailLines = "")
    {
        return "Serial ( 1 )\nTrackPDPs (\n\tTrackPDP ( -5893 14879 -104.117 3.0 -139.680 1 1 )\n"
               ")\nTrackPath (\n"
            + headLines + tailLines
            + "\tTrPathNodes ( 1\n\t\tTrPathNode ( 00000000 4294967295 4294967295 0 )\n\t)\n)\n";
    }

    const std::string NAMES = "\tName ( \"East to \"+\n\t\t\"West\" )\n"
                              "\tTrPathStart ( \"East Yard\" )\n\ttrpathend ( West )\n";

    class PathReaderTest : public RouteReaderTest {
    protected:
        PathInfo Info(bool forceRead = false) const
        {
            PathInfo info;
            info.Folder = FOLDER;
            info.FileName = "Yard_East.pat";
            info.ForceRead = forceRead;
            return info;
        }
        std::string File() const { return Msts() + "\\" + SECTION; }
    };

    TEST_F(PathReaderTest, ParsesANewPathAndCachesIt)
    {
        Write(Msts(), "ROUTES\\usa1\\paths\\YARD_EAST.PAT", PAT_HEADER,
            PathBody("\tTrPathName ( \"yard_east\" )\n" + NAMES));
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "East to West");
        EXPECT_EQ(info.PathStart, "East Yard");
        EXPECT_EQ(info.PathEnd, "West");
        EXPECT_EQ(info.PType, static_cast<int32_t>(PTYPE_DRIVEABLE));
        EXPECT_TRUE(cache.Modified);
        EXPECT_EQ(SectionLines(cache.Ini, SECTION),
            (std::vector<std::string> { "PType=16384", "Name=East to West", "PathStart=East Yard",
                "PathEnd=West", "FileDate=" + std::to_string(FileDosDateTime(File())) }));
        EXPECT_EQ(StatusDetail(), "Loading Path 'East to West'");
    }

    TEST_F(PathReaderTest, FlagsAndInternalNameSetTheProperties)
    {
        const struct {
            const char* lines;
            int32_t pType;
        } cases[] = {
            { "", 0x4000 },
            { "\tTrPathFlags ( 00000020 )\n", 0 },
            { "\tTrPathFlags ( 00000010 )\n", 0x4000 },
            { "\tTrPathFlags ( FFFFFFFF )\n", 0 },
            { "\tTrPathFlags ( 2G )\n", 0x4000 },
            { "\tTrPathFlags ( )\n", 0x4000 },
            { "\tTrPathName ( YARD_EAST )\n", 0x4000 },
            { "\tTrPathName ( \"Yard East\" )\n", 0x14000 },
            { "\tTrPathFlags ( 20 )\n\tTrPathName ( Other )\n", 0x10000 },
        };
        for (const auto& c : cases) {
            Write(Msts(), SECTION, PAT_HEADER, PathBody(c.lines + NAMES));
            PathInfo info = Info(true);
            ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache)) << c.lines;
            EXPECT_EQ(info.PType, c.pType) << c.lines;
        }
    }

    TEST_F(PathReaderTest, ReadingStopsOnceTheThreeNamesAreKnown)
    {
        // The flag and the internal name stand after the names, among the nodes: never seen.
        Write(Msts(), SECTION, PAT_HEADER,
            PathBody(NAMES, "\tTrPathFlags ( 20 )\n\tTrPathName ( Other )\n\tName ( Later )\n"));
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "East to West");
        EXPECT_EQ(info.PType, static_cast<int32_t>(PTYPE_DRIVEABLE));
    }

    TEST_F(PathReaderTest, MissingNamesAreCachedEmpty)
    {
        Write(Msts(), SECTION, PAT_HEADER, PathBody("\tTrPathStart ( East )\n"));
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "");
        EXPECT_EQ(info.PathStart, "East");
        EXPECT_EQ(info.PathEnd, "");
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "PathEnd", "absent"), "");
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "Name", "absent"), "");
    }

    TEST_F(PathReaderTest, ACurrentSectionAnswersWithoutReadingTheFile)
    {
        Write(Msts(), SECTION, PAT_HEADER, PathBody(NAMES));
        const int32_t age = FileDosDateTime(File());
        cache.Ini.WriteString(SECTION, "Name", "Cached");
        cache.Ini.WriteString(SECTION, "PathStart", "A");
        cache.Ini.WriteString(SECTION, "PathEnd", "B");
        cache.Ini.WriteInteger(SECTION, "FileDate", age);
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "Cached");
        EXPECT_EQ(info.PathStart, "A");
        EXPECT_EQ(info.PathEnd, "B");
        EXPECT_EQ(info.PType, -1); // no PType key
        EXPECT_FALSE(cache.Modified);

        // A forced read parses, but an unchanged file's section stays as it is...
        info = Info(true);
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "East to West");
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "Name", ""), "Cached");
        EXPECT_FALSE(cache.Modified);

        // ...unless the caches are being rebuilt.
        scope.CacheRebuildRunning = true;
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "Name", ""), "East to West");
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "PType", 0), 0x4000);
        EXPECT_TRUE(cache.Modified);
    }

    TEST_F(PathReaderTest, AChangedFileIsReadAgain)
    {
        Write(Msts(), SECTION, PAT_HEADER, PathBody(NAMES));
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        Write(Msts(), SECTION, PAT_HEADER,
            PathBody("\tTrPathFlags ( 20 )\n\tName ( Renamed )\n\tTrPathStart ( A )\n"
                     "\tTrPathEnd ( B )\n"));
        Touch(File(), 10);
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        EXPECT_EQ(info.Name, "Renamed");
        EXPECT_EQ(info.PType, 0);
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "FileDate", -1), FileDosDateTime(File()));
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "PType", -1), 0);
    }

    TEST_F(PathReaderTest, ALineBreakInAValueCannotForgeACacheEntry)
    {
        Write(Msts(), SECTION, PAT_HEADER,
            PathBody("\tName ( \"East\r[Routes\\USA1\\PATHS\\Other.pat]\rFileDate=1\" )\n"
                     "\tTrPathStart ( A )\n\tTrPathEnd ( B )\n"));
        PathInfo info = Info();
        ASSERT_TRUE(ReadPathFile(scope, Msts(), info, cache));
        IniFile reloaded;
        reloaded.SetText(cache.Ini.Text());
        EXPECT_EQ(reloaded.SectionNames(), std::vector<std::string> { SECTION });
        EXPECT_EQ(reloaded.ReadInteger(SECTION, "FileDate", -1), FileDosDateTime(File()));
    }

    TEST_F(PathReaderTest, AbsentOrEscapingPathsAreNotFoundAndLeaveTheCache)
    {
        // A file lies where the escaping name points; it must not be read.
        Write("C:", "outside.pat", PAT_HEADER, PathBody(NAMES));
        const struct {
            const char* folder;
            const char* file;
        } cases[] = {
            { "Routes\\USA1\\PATHS", "Absent.pat" },
            { "Routes\\USA1\\PATHS", "..\\..\\..\\..\\outside.pat" },
            { "Routes\\USA1\\PATHS", "C:\\outside.pat" },
            { "Routes\\USA1\\PATHS\\", "outside.pat" },
        };
        for (const auto& c : cases) {
            PathInfo info;
            info.Folder = c.folder;
            info.FileName = c.file;
            info.Name = "left over";
            EXPECT_FALSE(ReadPathFile(scope, Msts(), info, cache)) << c.file;
            EXPECT_EQ(info.Name, "") << c.file;
            EXPECT_EQ(info.PType, 0x4000) << c.file;
        }
        EXPECT_EQ(cache.Ini.SectionCount(), 0);
        EXPECT_FALSE(cache.Modified);
    }

} // namespace
} // namespace quenby::testing
