/*
 * Checks that route, service and traffic files yield the right values, and that a route's explore
 * mode activity can be recorded and read back. A test writes a file under the MSTS or the storage
 * root, calls a reader on an info record, and compares the fields and the return value.
 * ReadRouteFile, ReadServiceFile and ReadTrafficFile work on the one root they are given, while
 * ReadRoute and ReadService try the storage folder first and then MSTS. Some records are filled or
 * reused on purpose, to see what a reader resets.
 */
#include "content/route_readers.h"

#include "core/data_files.h"
#include "platform/clock.h"
#include "tests/content/route_reader_fixture.h"

namespace quenby::testing {
namespace {

    const std::string TRK = "Routes\\USA1\\USA1.trk";

    // A .trk as route editors leave it: quoted and bare values, a description continued with
    // "+", keywords in other letter cases, blocks the reader must pass over.
    const std::string FULL_TRACK = "Tr_RouteFile (\n"
                                   "\trouteid ( USA1 )\n"
                                   "\tNAME ( \"Marias Pass\" )\n"
                                   "\tFileName ( USA1 )\n"
                                   "\tDescription ( \"Over the Rockies \"+\n"
                                   "\t\t\"on the Great Northern\" )\n"
                                   "\tComment ( Version ( 2.1 ) )\n"
                                   "\tElectrified ( 1 )\n"
                                   "\tGraphic ( usa1.ace )\n"
                                   "\tLoadingScreen ( \"load screen.ace\" )\n"
                                   "\tRouteStart ( -5893 14879 -104.1 -139.6 )\n"
                                   ")\n";

    class RouteFileTest : public RouteReaderTest { };

    TEST_F(RouteFileTest, TakesEveryWantedValue)
    {
        Write(Msts(), TRK, TRK_HEADER, FULL_TRACK);
        RouteInfo info;
        // The track file sets neither of these fields, so they show that the reader resets the
        // record: they must come back empty and 0.
        info.TSectionFileName = "left over";
        info.TSectionSimulation = 3;
        ASSERT_TRUE(ReadRouteFile(Msts(), "Routes\\USA1", "USA1.trk", info));
        // Type 2 is a route, and Electrified ( 1 ) adds the bit 0x8000: 0x8000 + 2 = 0x8002.
        EXPECT_EQ(info.PType, 0x8002);
        EXPECT_EQ(info.Name, "Marias Pass");
        // The "+" joins the quoted pieces with nothing between them; the space before "on" is the
        // one that ends the first piece.
        EXPECT_EQ(info.Description, "Over the Rockies on the Great Northern");
        EXPECT_EQ(info.RouteID, "USA1");
        EXPECT_EQ(info.Graphic, "usa1.ace");
        EXPECT_EQ(info.LoadingScreen, "load screen.ace");
        EXPECT_EQ(info.Version, "2.1");
        EXPECT_EQ(info.Folder, "Routes\\USA1");
        EXPECT_EQ(info.FileName, "USA1.trk");
        EXPECT_EQ(info.TSectionFileName, "");
        EXPECT_EQ(info.TSectionSimulation, 0);
        EXPECT_EQ(StatusDetail(), "Loading Route 'Marias Pass'");
    }

    TEST_F(RouteFileTest, ElectrifiedCountsOnlyAsANonZeroDecimalNumber)
    {
        // "000" is zero, and "yes" and "0x10" are no decimal numbers, so all three leave the type
        // at 2. The long row of nines does not fit in a signed 64-bit integer and must still count
        // as non-zero.
        const struct {
            const char* value;
            int32_t pType;
        } cases[] = { { "0", 2 }, { "1", 0x8002 }, { "-3", 0x8002 }, { "000", 2 }, { "yes", 2 },
            { "0x10", 2 }, { "", 2 }, { "99999999999999999999", 0x8002 } };
        for (const auto& c : cases) {
            Write(Msts(), TRK, TRK_HEADER,
                std::string("Tr_RouteFile (\n\tElectrified ( ") + c.value + " )\n)\n");
            RouteInfo info;
            ASSERT_TRUE(ReadRouteFile(Msts(), "Routes\\USA1", "USA1.trk", info)) << c.value;
            EXPECT_EQ(info.PType, c.pType) << c.value;
        }
    }

    TEST_F(RouteFileTest, LastValueWinsAndOnlyVersionCommentsCount)
    {
        // The two comments after Version ( 2.0 ) must leave the version alone: one has no keyword
        // with a value, the other has a different keyword.
        Write(Msts(), TRK, TRK_HEADER,
            "Tr_RouteFile (\n\tName ( First )\n\tComment ( Version ( 1.0 ) )\n"
            "\tName ( Second )\n\tComment ( Version ( 2.0 ) )\n"
            "\tComment ( Built by hand )\n\tComment ( LanguageID ( 9 ) )\n)\n");
        RouteInfo info;
        ASSERT_TRUE(ReadRouteFile(Msts(), "Routes\\USA1", "USA1.trk", info));
        EXPECT_EQ(info.Name, "Second");
        EXPECT_EQ(info.Version, "2.0");
    }

    TEST_F(RouteFileTest, WithoutANameTheFolderNamesTheRoute)
    {
        Write(Msts(), TRK, TRK_HEADER, "Tr_RouteFile (\n\tRouteID ( USA1 )\n)\n");
        RouteInfo info;
        ASSERT_TRUE(ReadRouteFile(Msts(), "Routes\\USA1", "USA1.trk", info));
        EXPECT_EQ(info.Name, "USA1");
        EXPECT_EQ(info.PType, 2);

        // Neither root holds this route. The call fails, but the record still gets its name from
        // the last part of the folder and the plain route type.
        RouteInfo missing;
        EXPECT_FALSE(ReadRoute(ProgramCollection(), "Routes\\USA2", "USA2.trk", missing));
        EXPECT_EQ(missing.Name, "USA2");
        EXPECT_EQ(missing.PType, 2);
    }

    TEST_F(RouteFileTest, StorageFolderAnswersFirst)
    {
        Write(Msts(), TRK, TRK_HEADER, "Tr_RouteFile (\n\tName ( \"In use\" )\n)\n");
        RouteInfo info;
        ASSERT_TRUE(ReadRoute(ProgramCollection(), "Routes\\USA1", "USA1.trk", info));
        EXPECT_EQ(info.Name, "In use");

        // The stored copy is spelled in other letter cases than the request and must still be
        // found. The MSTS file stays in place, so the change from "In use" to "Stored" proves
        // which root is asked first.
        Write(Store(), "ROUTES\\usa1\\usa1.TRK", TRK_HEADER,
            "Tr_RouteFile (\n\tName ( \"Stored\" )\n)\n");
        ASSERT_TRUE(ReadRoute(ProgramCollection(), "Routes\\USA1", "USA1.trk", info));
        EXPECT_EQ(info.Name, "Stored");
    }

    TEST(CommentKeywordValue, ValueOfTheRequestedKeywordOnly)
    {
        // Letter case does not matter in the keyword, quotes are removed, and a missing closing
        // bracket is tolerated. Without an opening bracket, as in "Version 2.1", there is no
        // value.
        const struct {
            const char* keyword;
            const char* comment;
            const char* value;
        } cases[] = {
            { "Version", "Version ( 2.1 )", "2.1" },
            { "version", "VERSION ( 3 )", "3" },
            { "Version", "Version ( \"1.2 beta\" )", "1.2 beta" },
            { "Version", "Version (2.1)", "2.1" },
            { "Version", "Version ( 2.1", "2.1" },
            { "LanguageID", "LanguageID ( 7 )", "7" },
            { "LanguageID", "Version ( 2 )", "" },
            { "Version", "LanguageID ( 7 )", "" },
            { "Version", "Built ( 2 )", "" },
            { "Version", "Version 2.1", "" },
            { "Version", "", "" },
            { "Other", "Version ( 2 )", "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(GetCommentKeywordValue(c.keyword, c.comment), c.value)
                << c.keyword << " / " << c.comment;
    }

    class ServiceFileTest : public RouteReaderTest { };

    const std::string SRV = "Routes\\USA1\\SERVICES\\Local Freight.srv";

    TEST_F(ServiceFileTest, StopsOnceNameConsistAndPathAreFound)
    {
        // Values after the third would overwrite what was found if reading went on.
        Write(Msts(), SRV, SRV_HEADER,
            "Service_Definition (\n\tSerial ( 1 )\n\tname ( \"Local Freight\" )\n"
            "\tTrain_Config ( \"GP38 mixed\" )\n\tPathID ( Yard_East )\n"
            "\tName ( \"Later\" )\n\tTrain_Config ( Later )\n)\n");
        ServiceInfo info;
        ASSERT_TRUE(ReadServiceFile(Msts(), SRV, info));
        EXPECT_EQ(info.Name, "Local Freight");
        // The file names the consist and the path without an extension; the reader adds .con and
        // .pat.
        EXPECT_EQ(info.TrainConfig, "GP38 mixed.con");
        EXPECT_EQ(info.PathID, "Yard_East.pat");
        EXPECT_EQ(info.Folder, "Routes\\USA1\\SERVICES");
        EXPECT_EQ(info.FileName, "Local Freight.srv");
        EXPECT_EQ(StatusDetail(), "Loading Service 'USA1\\SERVICES\\Local Freight.srv'");
    }

    TEST_F(ServiceFileTest, AServiceWithoutAPathIsNotRead)
    {
        Write(Store(), SRV, SRV_HEADER,
            "Service_Definition (\n\tName ( Local )\n\tTrain_Config ( GP38 )\n)\n");
        ServiceInfo info;
        // Without a PathID the read fails. What was found stays in the record, and "0" marks the
        // value that was not.
        EXPECT_FALSE(ReadServiceFile(Store(), SRV, info));
        EXPECT_EQ(info.Name, "Local");
        EXPECT_EQ(info.TrainConfig, "GP38.con");
        EXPECT_EQ(info.PathID, "0");
        EXPECT_EQ(StatusDetail(), "Loading Service 'USA1\\SERVICES\\Local Freight.srv'");

        // The MSTS folder has none: its attempt starts afresh and keeps nothing of the first.
        EXPECT_FALSE(ReadService(ProgramCollection(), SRV, info));
        EXPECT_EQ(info.Name, "0");
        EXPECT_EQ(info.TrainConfig, "0");
        EXPECT_EQ(info.PathID, "0");
        EXPECT_EQ(info.FileName, "Local Freight.srv");

        // The storage file is still there and still has no path. It must not hide the whole one:
        // ReadService goes on to the MSTS folder after an incomplete file too, not just after a
        // missing one.
        Write(Msts(), SRV, SRV_HEADER,
            "Service_Definition (\n\tName ( Whole )\n\tTrain_Config ( SD40 )\n"
            "\tPathID ( Main )\n)\n");
        ASSERT_TRUE(ReadService(ProgramCollection(), SRV, info));
        EXPECT_EQ(info.Name, "Whole");
        EXPECT_EQ(info.TrainConfig, "SD40.con");
    }

    class TrafficFileTest : public RouteReaderTest { };

    const std::string TRF = "Routes\\USA1\\TRAFFIC\\USA1Traffic.trf";
    // The inner Traffic_Definition ( Other ) is a marker: it replaces the name only if the reader
    // gets that far. The number after a service name must not become part of the name.
    const std::string TRAFFIC_BODY = "Traffic_Definition ( \"USA1Traffic\"\n\tSerial ( 1 )\n"
                                     "\tService_Definition ( \"Coal Drag East\" 43200\n"
                                     "\t\tArrivalTime ( 0 )\n\t)\n"
                                     "\tservice_definition ( Local 44000\n\t)\n"
                                     "\tTraffic_Definition ( Other )\n)\n";

    TEST_F(TrafficFileTest, WithoutAListOnlyTheNameIsRead)
    {
        Write(Msts(), TRF, TRF_HEADER, TRAFFIC_BODY);
        TrafficInfo info;
        // With a null list the reader stops at the first name, so Other is never reached.
        ASSERT_TRUE(ReadTrafficFile(Msts(), TRF, info, nullptr));
        EXPECT_EQ(info.Name, "USA1Traffic");
        EXPECT_EQ(info.Folder, "Routes\\USA1\\TRAFFIC");
        EXPECT_EQ(info.FileName, "USA1Traffic.trf");
    }

    TEST_F(TrafficFileTest, WithAListEveryServiceIsCollected)
    {
        Write(Msts(), TRF, TRF_HEADER, TRAFFIC_BODY);
        TrafficInfo info;
        StringList services;
        ASSERT_TRUE(ReadTrafficFile(Msts(), TRF, info, &services));
        EXPECT_EQ(info.Name, "Other"); // read to its end
        // Each name becomes a path below the root, in the SERVICES folder of the route, and the
        // order is that of the file.
        EXPECT_EQ(Items(services),
            (std::vector<std::string> { "Routes\\USA1\\SERVICES\\Coal Drag East.srv",
                "Routes\\USA1\\SERVICES\\Local.srv" }));

        TrafficInfo missing;
        missing.Name = "left over";
        EXPECT_FALSE(ReadTrafficFile(Msts(), "Routes\\USA1\\TRAFFIC\\None.trf", missing, nullptr));
        EXPECT_EQ(missing.Name, "");
    }

    // Names from the simulator's files that would leave the root are never opened, even when
    // a file lies where they point.
    TEST_F(RouteReaderTest, NamesLeavingTheRootAreNotFound)
    {
        // These files are complete and lie one level above the MSTS root, so a reader that
        // followed the names would succeed and return X.
        Write("C:", "outside.srv", SRV_HEADER,
            "Service_Definition (\n\tName ( X )\n\tTrain_Config ( X )\n\tPathID ( X )\n)\n");
        Write("C:", "outside.trf", TRF_HEADER, "Traffic_Definition ( X\n)\n");
        Write("C:", "outside.trk", TRK_HEADER, "Tr_RouteFile (\n\tName ( X )\n)\n");
        // Routes, USA1 and SERVICES are undone by the first three "..", and the fourth leaves the
        // root, which ends next to the files written above.
        const std::string climbs = "Routes\\USA1\\SERVICES\\..\\..\\..\\..\\";
        for (const std::string& name : { climbs + "outside.srv", std::string("\\outside.srv"),
                 std::string("C:\\outside.srv"), std::string("Routes\\\\outside.srv") }) {
            ServiceInfo service;
            EXPECT_FALSE(ReadService(ProgramCollection(), name, service)) << name;
            EXPECT_EQ(service.Name, "0") << name;
        }
        TrafficInfo traffic;
        EXPECT_FALSE(ReadTrafficFile(Msts(), climbs + "outside.trf", traffic, nullptr));
        EXPECT_EQ(traffic.Name, "");
        RouteInfo route;
        EXPECT_FALSE(ReadRoute(ProgramCollection(), "Routes\\..\\..", "outside.trk", route));
        // A failed ReadRoute still fills in a name, as it does for USA2, so the check rules out
        // just the name from the outside file.
        EXPECT_NE(route.Name, "X");
    }

    class ExploreActivityTest : public RouteReaderTest { };

    TEST_F(ExploreActivityTest, RecordedAndReadBackInTheRouteDataFile)
    {
        RouteInfo info;
        info.Folder = "Routes\\USA1";
        // Nothing is recorded yet: the activity is empty, the date is -1, and reading must not
        // create the data folder.
        ReadRouteExploreActivity(ProgramCollection(), info);
        EXPECT_EQ(info.ExploreActivity, "");
        EXPECT_EQ(info.SetupDate, -1);
        EXPECT_FALSE(FolderExists(Store() + "\\QBDATA\\USA1"));

        const int64_t now = 1700000000;
        SetFakeNow(now);
        info.ExploreActivity = "Long Haul.act";
        WriteRouteExploreActivity(ProgramCollection(), info);
        // The data file goes to the storage folder, under the last part of the route's folder:
        // Routes\USA1 gives QBDATA\USA1. The date in it is the fixed clock time in DOS form.
        const IniFile written(Store() + "\\QBDATA\\USA1\\ROUTE.QBC");
        ASSERT_TRUE(written.Loaded());
        EXPECT_EQ(SectionLines(written, "Explore Mode Activity"),
            (std::vector<std::string> {
                "FileName=Long Haul.act", "SetupDate=" + std::to_string(ToDosDateTime(now)) }));

        RouteInfo back;
        back.Folder = "ROUTES\\USA1";
        ReadRouteExploreActivity(ProgramCollection(), back);
        EXPECT_EQ(back.ExploreActivity, "Long Haul.act");
        EXPECT_EQ(back.SetupDate, ToDosDateTime(now));
        EXPECT_TRUE(env.messages.shown.empty());
    }

} // namespace
} // namespace quenby::testing
