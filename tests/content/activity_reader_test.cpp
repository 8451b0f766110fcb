#include "content/activity_reader.h"

#include "content/route_readers.h"
#include "tests/content/route_reader_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace quenby::testing {
namespace {

    using ::testing::HasSubstr;

    const std::string ACTIVITIES = "Routes\\USA1\\ACTIVITIES";
    const std::string SECTION = "Routes\\USA1\\ACTIVITIES\\Demo.act";
    const std::string TRF = "Routes\\USA1\\TRAFFIC\\USA1Traffic.trf";

    // One line of the briefing is longer than the 255 characters a read delivers.
    const std::string LONG_BRIEFING = [] {
        std::string text;
        while (text.size() < 300)
            text += "haul the empties up the grade ";
        return text;
    }();

    struct ActivityParts {
        std::string name = "\t\tName ( \"Demo Run\" )\n";
        std::string pathId = "\t\tPathID ( \"Main Line\" )\n";
        std::string player = "\t\tPlayer_Service_Definition ( \"Express\"\n"
                             "\t\t\tPlayer_Traffic_Definition ( 43200\n\t\t\t)\n\t\t)\n";
        std::string traffic = "\t\tTraffic_Definition ( \"USA1Traffic\"\n"
                              "\t\t\tService_Definition ( \"Coal Drag\" 43200\n\t\t\t)\n"
                              "\t\t\tService_Definition ( Local 44000\n\t\t\t)\n"
                              "\t\t\tservice_definition ( \"local\" 45000\n\t\t\t)\n\t\t)\n";
        // The same wagon stands twice.
        std::string looseStock
            = "\t\tActivityObjects (\n\t\t\tActivityObject (\n"
              "\t\t\t\tTrain_Config (\n\t\t\t\t\tTrainCfg ( \"Loose\"\n"
              "\t\t\t\t\t\tName ( \"Loose\" )\n"
              "\t\t\t\t\t\tEngine (\n\t\t\t\t\t\t\tEngineData ( GP38 \"US Locos\" )\n"
              "\t\t\t\t\t\t)\n"
              "\t\t\t\t\t\tWagon (\n\t\t\t\t\t\t\tWagonData ( \"Box Car\" Freight )\n"
              "\t\t\t\t\t\t)\n"
              "\t\t\t\t\t\tWagon (\n\t\t\t\t\t\t\tWagonData ( \"Box Car\" Freight )\n"
              "\t\t\t\t\t\t)\n\t\t\t\t\t)\n\t\t\t\t)\n\t\t\t)\n\t\t)\n";

        std::string Body() const
        {
            return "Tr_Activity (\n\tSerial ( 1 )\n\tTr_Activity_Header (\n"
                   "\t\tRouteID ( USA1 )\n"
                + name
                + "\t\tDescription ( \"First part \"+\n\t\t\t\"second part\" )\n"
                  "\t\tBriefing ( \""
                + LONG_BRIEFING
                + "\" )\n"
                  "\t\tMode ( 2 )\n\t\tStartTime ( 12 30 0 )\n\t\tSeason ( 2 )\n"
                  "\t\tWeather ( 1 )\n"
                + pathId
                + "\t\tStartingSpeed ( 0 )\n\t\tDuration ( 1 30 )\n\t\tDifficulty ( 2 )\n\t)\n"
                  "\tTr_Activity_File (\n"
                + player + "\t\tNextServiceUID ( 1 )\n" + traffic + looseStock + "\t)\n)\n";
        }
    };

    std::string TrafficBody(const std::vector<std::string>& services)
    {
        std::string body = "Traffic_Definition ( \"USA1Traffic\"\n\tSerial ( 1 )\n";
        for (const std::string& service : services)
            body
                += "\tService_Definition ( \"" + service + "\" 43200\n\t\tArrivalTime ( 0 )\n\t)\n";
        return body + ")\n";
    }

    StringList SortedOnce()
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        return list;
    }

    class ActivityReaderTest : public RouteReaderTest {
    protected:
        void WriteActivity(const ActivityParts& parts = {}, const std::string& root = Msts())
        {
            Write(root, SECTION, ACT_HEADER, parts.Body());
        }
        void WriteTraffic(const std::vector<std::string>& services = { "Coal Drag", "Local" })
        {
            Write(Msts(), TRF, TRF_HEADER, TrafficBody(services));
        }
        bool Read(ActivityInfo& info, bool force, StringList* services = nullptr,
            StringList* stock = nullptr)
        {
            info.ForceParse = force;
            return ReadActivity(ProgramCollection(), item, cache, info, services, stock);
        }
        int32_t ActDate() const { return FileDosDateTime(Msts() + "\\" + SECTION); }
        int32_t TrafficDate() const { return FileDosDateTime(Msts() + "\\" + TRF); }

        ItemSet item = [] {
            ItemSet set;
            set.Folder = ACTIVITIES;
            set.FileName = "Demo.act";
            return set;
        }();
    };

    TEST_F(ActivityReaderTest, ANewActivityIsParsedCachedAndAnsweredFromItsSection)
    {
        WriteActivity();
        WriteTraffic();
        ActivityInfo info;
        StringList services = SortedOnce();
        StringList stock;
        ASSERT_TRUE(Read(info, false, &services, &stock));
        EXPECT_EQ(info.Name, "Demo Run");
        EXPECT_EQ(info.Folder, ACTIVITIES);
        EXPECT_EQ(info.FileName, "Demo.act");
        EXPECT_EQ(info.Traffic, "USA1Traffic");
        EXPECT_TRUE(info.LooseStock);
        EXPECT_EQ(info.TrafficDate, TrafficDate());
        EXPECT_EQ(Items(services),
            (std::vector<std::string> {
                "Routes\\USA1\\SERVICES\\Coal Drag.srv", "Routes\\USA1\\SERVICES\\Local.srv" }));
        // The caller's list takes every entry as it is met.
        EXPECT_EQ(Items(stock),
            (std::vector<std::string> {
                "US Locos\\GP38.ENG", "Freight\\Box Car.WAG", "Freight\\Box Car.WAG" }));
        EXPECT_TRUE(cache.Modified);
        EXPECT_EQ(SectionLines(cache.Ini, SECTION),
            (std::vector<std::string> { "Name=Demo Run", "Traffic=USA1Traffic",
                "TrafficDate=" + std::to_string(TrafficDate()), "LooseStock=1",
                "FileDate=" + std::to_string(ActDate()) }));
        EXPECT_EQ(StatusDetail(), "Loading Activity 'USA1\\ACTIVITIES\\Demo.act'");
    }

    TEST_F(ActivityReaderTest, AForcedReadGivesTheFilesValuesAndMakesItsTests)
    {
        WriteActivity();
        WriteTraffic();
        Write(Store(), "ROUTES\\usa1\\paths\\MAIN LINE.PAT", PAT_HEADER, "Serial ( 1 )\n");
        Write(Msts(), "Routes\\USA1\\ACTIVITIES\\Demo.ASV", ACT_HEADER, "");
        Touch(Msts() + "\\" + SECTION, 10);
        ActivityInfo info;
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.Name, "Demo Run");
        EXPECT_EQ(info.RouteID, "USA1");
        EXPECT_EQ(info.Description, "First part second part");
        EXPECT_EQ(info.Briefing, LONG_BRIEFING);
        EXPECT_DOUBLE_EQ(info.StartTime, (12 * 3600 + 30 * 60) / 86400.0);
        EXPECT_DOUBLE_EQ(info.Duration, 5400 / 86400.0);
        EXPECT_EQ(info.Season, 2);
        EXPECT_EQ(info.Weather, 1);
        EXPECT_EQ(info.Difficulty, 2);
        EXPECT_EQ(info.PlayerSrv, "Routes\\USA1\\SERVICES\\Express.srv");
        EXPECT_EQ(info.PathID, "Main Line.pat");
        EXPECT_TRUE(info.PathExists);
        EXPECT_TRUE(info.AsvOutdated);
        EXPECT_EQ(info.TrafficDate, TrafficDate());

        Touch(Msts() + "\\Routes\\USA1\\ACTIVITIES\\Demo.ASV", 20);
        ASSERT_TRUE(Read(info, true));
        EXPECT_FALSE(info.AsvOutdated);
        // An unforced read makes neither test.
        Touch(Msts() + "\\" + SECTION, 30);
        ASSERT_TRUE(Read(info, false));
        EXPECT_FALSE(info.AsvOutdated);
        EXPECT_FALSE(info.PathExists);
    }

    TEST_F(ActivityReaderTest, ACurrentSectionAnswersUntilTheFileChanges)
    {
        WriteActivity();
        WriteTraffic();
        ActivityInfo info;
        ASSERT_TRUE(Read(info, false));
        cache.Ini.WriteString(SECTION, "Name", "Cached");
        cache.Modified = false;

        StringList services;
        ASSERT_TRUE(Read(info, false, &services));
        EXPECT_EQ(info.Name, "Cached");
        EXPECT_EQ(info.Description, ""); // never cached
        EXPECT_TRUE(services.Empty()); // kept only by the extended cache
        EXPECT_FALSE(cache.Modified);

        Touch(Msts() + "\\" + SECTION, 10);
        ASSERT_TRUE(Read(info, false));
        EXPECT_EQ(info.Name, "Demo Run");
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "FileDate", -1), ActDate());
        EXPECT_TRUE(cache.Modified);
    }

    TEST_F(ActivityReaderTest, OnlyAParseForTheCallerFallsBackToTheFileName)
    {
        ActivityParts parts;
        parts.name.clear();
        parts.looseStock.clear(); // its consist's Name would name the activity
        WriteActivity(parts);
        ActivityInfo info;
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.Name, "Demo.act");
        EXPECT_FALSE(info.LooseStock);
        ASSERT_TRUE(Read(info, false));
        EXPECT_EQ(info.Name, "");
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "Name", "absent"), "");
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "LooseStock", ""), "0");
    }

    TEST_F(ActivityReaderTest, TheExtendedCacheKeepsWhatTheSurveyNeeds)
    {
        WriteActivity();
        WriteTraffic();
        ActivityInfo info;
        ASSERT_TRUE(Read(info, false));
        EXPECT_FALSE(cache.Ini.ValueExists(SECTION, "SvcCount"));

        // A section without the extended keys is stale once the extended cache is on.
        Program().ExtendedActivityCache = true;
        cache.Modified = false;
        ASSERT_TRUE(Read(info, false));
        EXPECT_TRUE(cache.Modified);
        EXPECT_EQ(SectionLines(cache.Ini, SECTION),
            (std::vector<std::string> { "Name=Demo Run", "Traffic=USA1Traffic",
                "TrafficDate=" + std::to_string(TrafficDate()), "LooseStock=1",
                "PlayerSrv=Express.srv", "PathID=Main Line.pat", "SvcCount=2", "Svc0=Coal Drag.srv",
                "Svc1=Local.srv", "StkCount=2", "Stk0=Freight\\Box Car.WAG",
                "Stk1=US Locos\\GP38.ENG", "FileDate=" + std::to_string(ActDate()) }));

        // Now the cache alone answers the survey.
        cache.Modified = false;
        StringList services = SortedOnce();
        StringList stock = SortedOnce();
        ASSERT_TRUE(Read(info, false, &services, &stock));
        EXPECT_FALSE(cache.Modified);
        EXPECT_EQ(info.PlayerSrv, "Routes\\USA1\\SERVICES\\Express.srv");
        EXPECT_EQ(info.PathID, "Main Line.pat");
        EXPECT_EQ(Items(services),
            (std::vector<std::string> {
                "Routes\\USA1\\SERVICES\\Coal Drag.srv", "Routes\\USA1\\SERVICES\\Local.srv" }));
        EXPECT_EQ(Items(stock),
            (std::vector<std::string> { "Freight\\Box Car.WAG", "US Locos\\GP38.ENG" }));
    }

    TEST_F(ActivityReaderTest, ExtendedSectionWithoutPlayerServiceOrStockCount)
    {
        Program().ExtendedActivityCache = true;
        ActivityParts parts;
        parts.player.clear();
        WriteActivity(parts);
        ActivityInfo info;
        ASSERT_TRUE(Read(info, false));
        EXPECT_EQ(cache.Ini.ReadString(SECTION, "PlayerSrv", "absent"), "");
        EXPECT_EQ(info.PlayerSrv, "Routes\\USA1\\SERVICES\\");

        // A damaged section: the count of the stock is gone.
        cache.Ini.DeleteKey(SECTION, "StkCount");
        StringList services;
        StringList stock;
        ASSERT_TRUE(Read(info, false, &services, &stock));
        EXPECT_EQ(services.Count(), 2);
        EXPECT_TRUE(stock.Empty());
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("Error: Unexpected result at"));
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("ListProcess"));
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("390"));
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr(" - -1"));
    }

    TEST_F(ActivityReaderTest, TrafficThatDisagreesIsComparedAgainOnEveryForcedRead)
    {
        WriteActivity();
        WriteTraffic({ "Coal Drag", "Local", "Night Mail" });
        ActivityInfo info;
        ASSERT_TRUE(Read(info, false));
        EXPECT_EQ(info.TrafficDate, -1);
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "TrafficDate", 0), -1);

        // The traffic file is put right; the activity file is not touched.
        WriteTraffic({ "Coal Drag", "Local" });
        Touch(Msts() + "\\" + TRF, 10);
        ASSERT_TRUE(Read(info, false));
        EXPECT_EQ(info.TrafficDate, -1); // a current section answers unforced reads
        cache.Modified = false;
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.TrafficDate, TrafficDate());
        EXPECT_EQ(cache.Ini.ReadInteger(SECTION, "TrafficDate", 0), TrafficDate());
        EXPECT_TRUE(cache.Modified);

        // A traffic file that went missing.
        std::filesystem::remove(env.HostPath(Msts() + "\\" + TRF));
        InvalidateListingCache();
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.TrafficDate, -1);
    }

    // The activities of a route share their traffic file, which is read once while the cache is
    // open. Whatever happens to it between two activities, the second must come out as it would
    // after a fresh read.
    TEST_F(ActivityReaderTest, SharedTrafficFileReadsAsFreshAfterAnyChange)
    {
        struct Case {
            const char* what;
            std::function<void()> change;
            bool agree; // the second activity's TrafficDate is the traffic file's
        };
        const std::vector<Case> cases = {
            { "nothing changes", [] {}, true },
            { "the traffic file gains a service and a new date",
                [&] {
                    WriteTraffic({ "Coal Drag", "Local", "Night Mail" });
                    Touch(Msts() + "\\" + TRF, 10);
                },
                false },
            { "the traffic file goes",
                [&] {
                    std::filesystem::remove(env.HostPath(Msts() + "\\" + TRF));
                    InvalidateListingCache();
                },
                false },
        };
        ActivityParts parts;
        Write(Msts(), ACTIVITIES + "\\Other.act", ACT_HEADER, parts.Body());
        WriteTraffic();
        // Each run starts from the same dates, so that the two runs' sections compare whole.
        const std::string trafficHost = env.HostPath(Msts() + "\\" + TRF);
        const auto stamp = std::filesystem::last_write_time(trafficHost);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ActivityInfo outcomes[2];
            std::string sections[2];
            for (const bool forget : { false, true }) {
                WriteActivity(parts);
                WriteTraffic();
                std::filesystem::last_write_time(trafficHost, stamp);
                std::filesystem::last_write_time(env.HostPath(Msts() + "\\" + SECTION), stamp);
                InvalidateListingCache();
                CacheFileInfo activities;
                ActivityInfo info;
                ASSERT_TRUE(
                    ReadActivity(ProgramCollection(), item, activities, info, nullptr, nullptr));
                ASSERT_EQ(info.TrafficDate, TrafficDate());
                c.change();
                if (forget)
                    activities.ReaderMemo.reset();
                ItemSet other = item;
                other.FileName = "Other.act";
                ASSERT_TRUE(ReadActivity(
                    ProgramCollection(), other, activities, outcomes[forget], nullptr, nullptr));
                sections[forget] = activities.Ini.Text();
            }
            EXPECT_EQ(outcomes[0].TrafficDate, c.agree ? TrafficDate() : -1);
            EXPECT_EQ(outcomes[0].TrafficDate, outcomes[1].TrafficDate);
            EXPECT_EQ(sections[0], sections[1]);
        }
    }

    TEST_F(ActivityReaderTest, TrafficServicesAgreeAsSetsIgnoringCase)
    {
        const std::string prefix = "Routes\\USA1\\SERVICES\\";
        ActivityInfo info;
        info.Folder = ACTIVITIES;
        info.Traffic = "USA1Traffic";
        info.PlayerSrv = prefix + "Express.srv";
        const struct {
            std::vector<std::string> traffic;
            std::vector<std::string> activity;
            bool agree;
        } cases[] = {
            { { "Coal Drag", "Local" }, { "local", "COAL DRAG" }, true },
            { { "Coal Drag", "Local" }, { "Coal Drag", "Local", "Local" }, true },
            { { "Coal Drag" }, { "Coal Drag", "express" }, true },
            { { "Coal Drag" }, { "Coal Drag", "Local" }, false },
            { { "Coal Drag", "Local" }, { "Coal Drag" }, false },
            { { "Express" }, {}, false },
            { {}, {}, true },
        };
        for (const auto& c : cases) {
            WriteTraffic(c.traffic);
            StringList services;
            for (const std::string& name : c.activity)
                services.Add(prefix + name + ".srv");
            EXPECT_EQ(CheckTrafficServices(ProgramCollection(), info, services), c.agree)
                << ::testing::PrintToString(c.traffic) << " / "
                << ::testing::PrintToString(c.activity);
        }
        info.Traffic = "Absent";
        StringList some { prefix + "Anything.srv" };
        EXPECT_TRUE(CheckTrafficServices(ProgramCollection(), info, some));
    }

    TEST_F(ActivityReaderTest, APathNameWithALeadingBlankIsNoPath)
    {
        ActivityParts parts;
        parts.pathId = "\t\tPathID ( \" Main Line\" )\n";
        WriteActivity(parts);
        Write(Msts(), "Routes\\USA1\\PATHS\\Main Line.pat", PAT_HEADER, "Serial ( 1 )\n");
        ActivityInfo info;
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.PathID, " Main Line.pat");
        EXPECT_FALSE(info.PathExists);
    }

    TEST_F(ActivityReaderTest, TheStorageFolderAnswersFirst)
    {
        ActivityParts stored;
        stored.name = "\t\tName ( Stored )\n";
        WriteActivity();
        ActivityInfo info;
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.Name, "Demo Run");
        WriteActivity(stored, Store());
        ASSERT_TRUE(Read(info, true));
        EXPECT_EQ(info.Name, "Stored");

        ItemSet absent = item;
        absent.FileName = "Absent.act";
        info.ForceParse = false;
        EXPECT_FALSE(ReadActivity(ProgramCollection(), absent, cache, info, nullptr, nullptr));
        EXPECT_EQ(info.Name, "");
        EXPECT_EQ(info.FileName, "Absent.act");
    }

    TEST_F(ActivityReaderTest, AnUnreadableFileCountsAsReadOnlyWithACurrentSection)
    {
        WriteActivity();
        const std::string path = Msts() + "\\" + SECTION;
        StringList services;
        StringList stock;
        ActivityInfo info;
        for (bool force : { false, true }) {
            info.ForceParse = force;
            EXPECT_FALSE(WithNoFreeFileHandle(path, [&] {
                return ReadActivityFile(
                    ProgramCollection(), Msts(), item, cache, info, &services, &stock);
            })) << force;
        }
        EXPECT_FALSE(cache.Ini.SectionExists(SECTION));
        EXPECT_FALSE(cache.Modified);
        EXPECT_TRUE(services.Empty());
        EXPECT_TRUE(stock.Empty());

        ASSERT_TRUE(Read(info, false));
        for (bool force : { false, true }) {
            info.ForceParse = force;
            EXPECT_TRUE(WithNoFreeFileHandle(path, [&] {
                return ReadActivityFile(
                    ProgramCollection(), Msts(), item, cache, info, nullptr, nullptr);
            })) << force;
            EXPECT_EQ(info.Name, "Demo Run");
            EXPECT_TRUE(info.LooseStock);
        }
    }

    // A lone carriage return reaches the value (only a line feed ends a line); written into the
    // cache as it stands it would start lines of its own there.
    TEST_F(ActivityReaderTest, ALineBreakInAValueCannotForgeACacheEntry)
    {
        ActivityParts parts;
        parts.name = "\t\tName ( \"Demo\r[Routes\\USA1\\ACTIVITIES\\Other.act]\rLooseStock=1\" )\n";
        WriteActivity(parts);
        ActivityInfo info;
        ASSERT_TRUE(Read(info, false));
        IniFile reloaded;
        reloaded.SetText(cache.Ini.Text());
        EXPECT_EQ(reloaded.SectionNames(), std::vector<std::string> { SECTION });
        EXPECT_EQ(reloaded.ReadString(SECTION, "Name", ""),
            "Demo [Routes\\USA1\\ACTIVITIES\\Other.act] LooseStock=1");
    }

    // Names the activity gives that would leave the root are never looked at, even when a file
    // lies where they point; the survey finds them missing and reports them.
    TEST_F(ActivityReaderTest, NamesLeavingTheRootAreNotFound)
    {
        Write("C:", "outside.pat", PAT_HEADER, "Serial ( 1 )\n");
        // Opened, this traffic file would agree with the activity and give its date.
        Write("C:", "outside.trf", TRF_HEADER, "Traffic_Definition ( outside\n)\n");
        Write("C:", "outside.srv", SRV_HEADER,
            "Service_Definition (\n\tName ( X )\n\tTrain_Config ( X )\n\tPathID ( X )\n)\n");
        ActivityParts parts;
        parts.pathId = "\t\tPathID ( \"..\\..\\..\\..\\outside\" )\n";
        parts.traffic = "\t\tTraffic_Definition ( \"..\\..\\..\\..\\outside\"\n\t\t)\n";
        parts.looseStock = "\t\tWagonData ( outside \"..\\..\\..\" )\n";
        WriteActivity(parts);
        ActivityInfo info;
        StringList stock;
        ASSERT_TRUE(Read(info, true, nullptr, &stock));
        EXPECT_EQ(info.PathID, "..\\..\\..\\..\\outside.pat");
        EXPECT_FALSE(info.PathExists);
        EXPECT_EQ(info.Traffic, "..\\..\\..\\..\\outside");
        EXPECT_EQ(info.TrafficDate, -1);
        // Handed on as read, so that the caller looks them up and reports them.
        EXPECT_EQ(Items(stock), (std::vector<std::string> { "..\\..\\..\\outside.WAG" }));

        parts.traffic = "\t\tService_Definition ( \"..\\..\\..\\..\\outside\" 43200\n\t\t)\n";
        WriteActivity(parts);
        Touch(Msts() + "\\" + SECTION, 10);
        StringList services;
        ASSERT_TRUE(Read(info, true, &services));
        ASSERT_EQ(Items(services),
            (std::vector<std::string> { "Routes\\USA1\\SERVICES\\..\\..\\..\\..\\outside.srv" }));
        ServiceInfo service;
        EXPECT_FALSE(ReadService(ProgramCollection(), services[0], service));
        EXPECT_EQ(service.Name, "0");

        ItemSet escaping = item;
        escaping.Folder = "Routes\\USA1\\ACTIVITIES\\..\\..\\..\\..";
        escaping.FileName = "outside.pat";
        EXPECT_FALSE(ReadActivity(ProgramCollection(), escaping, cache, info, nullptr, nullptr));
        EXPECT_EQ(cache.Ini.SectionCount(), 1);
    }

} // namespace
} // namespace quenby::testing
