// The route, service, traffic, path and activity readers over a whole generated installation, and
// over broken copies of their files.

#include "content/activity_reader.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "core/text.h"
#include "tests/content/route_reader_fixture.h"
#include "tests/support/msts_files.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace quenby::testing {
namespace {

    // Gives the folder's name as the listing spells it, so that paths built from it match the
    // disk. If there is no such folder the given name comes back unchanged; the caller is not
    // told.
    std::string FolderNamed(const std::string& folder, const std::string& name)
    {
        for (const FindEntry& entry : FindEntries(folder))
            if (entry.isFolder && SameText(entry.name, name))
                return entry.name;
        return name;
    }

    // The mask also matches folders, so these are left out here. The names come without their path
    // and in the order of the listing.
    std::vector<std::string> FileNames(const std::string& folder, const std::string& mask)
    {
        std::vector<std::string> names;
        for (const FindEntry& entry : FindEntries(folder, mask))
            if (!entry.isFolder)
                names.push_back(entry.name);
        return names;
    }

    // Has an external generator fill the installation folder and keeps the totals from its
    // manifest, against which the test checks how many files it found and read.
    class GeneratedRouteTree : public RouteReaderTest {
    protected:
        void SetUp() override
        {
            // The base class goes first, since env and Msts() are used right after it.
            RouteReaderTest::SetUp();
            const std::string tool = ToolsFolder() + "/make-msts-tree";
            // Without the generator the test counts as skipped, not failed. The macro also returns
            // from SetUp, so the lines below are not reached.
            if (!std::filesystem::exists(tool))
                GTEST_SKIP() << "no generator at " << tool;
            const std::string host = env.HostPath(Msts());
            // Preset and seed are fixed, so that runs ask for the same tree. The single quotes
            // keep a path with spaces in one piece for the shell.
            const std::string command
                = "python3 '" + tool + "' --preset small --seed 3 '" + host + "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0);
            // The generator is a separate process that writes to the disk directly, so listings
            // cached by this program know nothing of its files.
            InvalidateListingCache();
            std::ifstream manifest(host + "/MANIFEST.txt");
            for (std::string line; std::getline(manifest, line);) {
                std::istringstream words(line);
                std::string key;
                int count = 0;
                // Only lines with a word followed by a number count: "routes 2" sets routes to 2,
                // while a line whose second word is not a number fails to parse and is passed
                // over.
                if (words >> key >> count)
                    counts[key] = count;
            }
        }

        // What reading one activity file itself gave. The cache has to give the same later.
        struct ActivityNeeds {
            std::vector<std::string> services;
            std::vector<std::string> stock;
            std::string playerSrv;
            std::string pathId;
        };

        // Keyed by the first word of the manifest line. Asking for a word that is not there gives
        // 0, so a missing entry fails the comparison as soon as one such file was found.
        std::map<std::string, int> counts;
    };

    // The first part reads every file and checks the records against the disk and each other. The
    // second reads the activities three times more and the paths once more through the caches
    // filled on the way, and checks both the answers and whether the caches changed.
    TEST_F(GeneratedRouteTree, EveryFileReadsAndTheExtendedCacheAnswersAsTheFilesDo)
    {
        CacheFileInfo pathCache;
        // The key is folder, backslash and file name, relative to the installation. The later
        // passes split it again to get the two parts of the item.
        std::map<std::string, ActivityNeeds> forced;
        std::vector<PathInfo> pathsRead;
        int routes = 0;
        int paths = 0;
        int services = 0;
        const std::string routesFolder = FolderNamed(Msts(), "ROUTES");
        for (const FindEntry& route : FindEntries(Msts() + "\\" + routesFolder)) {
            SCOPED_TRACE(route.name);
            const std::string folder = routesFolder + "\\" + route.name;
            const std::string full = Msts() + "\\" + folder;
            const std::vector<std::string> tracks = FileNames(full, "*.trk");
            // Must stop the test when it fails, because tracks[0] is used next.
            ASSERT_EQ(tracks.size(), 1u);
            RouteInfo routeInfo;
            ASSERT_TRUE(ReadRoute(ProgramCollection(), folder, tracks[0], routeInfo));
            EXPECT_EQ(routeInfo.RouteID, route.name);
            EXPECT_THAT(routeInfo.Name, ::testing::EndsWith(" Line"));
            EXPECT_FALSE(routeInfo.Description.empty());
            ++routes;

            const std::string pathsFolder = folder + "\\" + FolderNamed(full, "PATHS");
            for (const std::string& name : FileNames(Msts() + "\\" + pathsFolder, "*.pat")) {
                SCOPED_TRACE(name);
                PathInfo path;
                path.Folder = pathsFolder;
                path.FileName = name;
                ASSERT_TRUE(ReadPathFile(scope, Msts(), path, pathCache));
                EXPECT_FALSE(path.Name.empty());
                EXPECT_FALSE(path.PathStart.empty());
                EXPECT_FALSE(path.PathEnd.empty());
                // Looks for the flag in the raw bytes, encoded as UTF-16, so the expected type
                // does not depend on the reader under test. A file with this exact text must give
                // 0, any other 0x4000.
                const bool flagged = ReadBytes(Msts() + "\\" + pathsFolder + "\\" + name)
                                         .find(EncodeUtf16Le("TrPathFlags ( 00000020 )"))
                    != std::string::npos;
                EXPECT_EQ(path.PType, flagged ? 0 : 0x4000);
                pathsRead.push_back(path);
                ++paths;
            }

            const std::string servicesFolder = folder + "\\" + FolderNamed(full, "SERVICES");
            for (const std::string& name : FileNames(Msts() + "\\" + servicesFolder, "*.srv")) {
                SCOPED_TRACE(name);
                ServiceInfo service;
                ASSERT_TRUE(
                    ReadService(ProgramCollection(), servicesFolder + "\\" + name, service));
                // Nothing is appended to TrainConfig or PathID here, so both must come from the
                // reader as full file names with their extension.
                EXPECT_TRUE(FileExists(Msts() + "\\TRAINS\\CONSISTS\\" + service.TrainConfig));
                EXPECT_TRUE(FileExists(Msts() + "\\" + folder + "\\PATHS\\" + service.PathID));
                ++services;
            }

            const std::string activities = folder + "\\" + FolderNamed(full, "ACTIVITIES");
            for (const std::string& name : FileNames(Msts() + "\\" + activities, "*.act")) {
                SCOPED_TRACE(name);
                ItemSet item;
                item.Folder = activities;
                item.FileName = name;
                ActivityInfo info;
                // Asks for the file to be parsed instead of answered from the cache, which makes
                // these results the measure for the later passes.
                info.ForceParse = true;
                StringList serviceList;
                StringList stockList;
                // Sorted and without repeats, since the later comparison goes item by item. A
                // wagon used twice in an activity appears once.
                serviceList.SetSorted(true);
                serviceList.SetDuplicates(StringList::Duplicates::Ignore);
                stockList.SetSorted(true);
                stockList.SetDuplicates(StringList::Duplicates::Ignore);
                ASSERT_TRUE(
                    ReadActivity(ProgramCollection(), item, cache, info, &serviceList, &stockList));
                EXPECT_THAT(info.Name, ::testing::StartsWith(route.name + " "));
                EXPECT_TRUE(info.PathExists);
                // A briefing cut off at 255 characters would fail here.
                EXPECT_GT(info.Briefing.size(), 255u);
                ServiceInfo player;
                // PlayerSrv goes to ReadService as it is, so it must be a path below the
                // installation like the one built for the services above, and not a bare name.
                EXPECT_TRUE(ReadService(ProgramCollection(), info.PlayerSrv, player))
                    << info.PlayerSrv;
                for (const std::string& service : serviceList) {
                    ServiceInfo traffic;
                    EXPECT_TRUE(ReadService(ProgramCollection(), service, traffic)) << service;
                }
                for (const std::string& stock : stockList)
                    EXPECT_TRUE(FileExists(Msts() + "\\TRAINS\\TRAINSET\\" + stock)) << stock;
                // The flag and the list must agree in both directions: set without stock is as
                // wrong as stock without the flag.
                EXPECT_EQ(info.LooseStock, !stockList.Empty());
                // An activity may have no traffic. If it has, Traffic is the bare name, so folder
                // and extension are added here, and the date kept must be that of the file itself.
                if (!info.Traffic.empty()) {
                    const std::string trf
                        = Msts() + "\\" + folder + "\\TRAFFIC\\" + info.Traffic + ".trf";
                    EXPECT_EQ(info.TrafficDate, FileDosDateTime(trf));
                }
                forced[activities + "\\" + name]
                    = { serviceList.Items(), stockList.Items(), info.PlayerSrv, info.PathID };
            }
        }
        EXPECT_EQ(routes, counts["routes"]);
        EXPECT_EQ(paths, counts["paths"]);
        EXPECT_EQ(services, counts["services"]);
        // Each activity has its own key, so the size of the map is the number of activities read.
        EXPECT_EQ(static_cast<int>(forced.size()), counts["activities"]);

        // A second pass over current caches changes nothing; with the extended cache on, one
        // pass brings the sections up to date and the next answers as the files did.
        pathCache.Modified = false;
        // The reads above filled the caches. From here on the mark can only come from the passes
        // below.
        cache.Modified = false;
        for (int pass = 0; pass < 3; ++pass) {
            // Off in pass 0, on in passes 1 and 2. The setting is global to the program, so it
            // applies to every read that follows.
            Program().ExtendedActivityCache = pass > 0;
            for (const auto& [section, needs] : forced) {
                SCOPED_TRACE(section);
                ItemSet item;
                item.Folder = ExtractFileDir(section);
                item.FileName = ExtractFileName(section);
                // ForceParse is left at its default here, unlike in the first reading, so that the
                // cache may answer.
                ActivityInfo info;
                StringList serviceList;
                StringList stockList;
                serviceList.SetSorted(true);
                stockList.SetSorted(true);
                ASSERT_TRUE(
                    ReadActivity(ProgramCollection(), item, cache, info, &serviceList, &stockList));
                // Only pass 2 is compared: it runs with the extended cache on and must leave the
                // cache unmodified, so it shows what the sections written in pass 1 give back.
                if (pass == 2) {
                    EXPECT_EQ(serviceList.Items(), needs.services);
                    EXPECT_EQ(stockList.Items(), needs.stock);
                    EXPECT_EQ(info.PlayerSrv, needs.playerSrv);
                    EXPECT_EQ(info.PathID, needs.pathId);
                }
            }
            // Expected values are false, true, false for passes 0, 1 and 2. A change in pass 2
            // would mean that the sections are rewritten each time and never become current.
            EXPECT_EQ(cache.Modified, pass == 1) << pass;
            cache.Modified = false;
        }
        for (const PathInfo& read : pathsRead) {
            // Only folder and file name are handed over, so the name and type compared below come
            // from this read and not from the record of the first.
            PathInfo path;
            path.Folder = read.Folder;
            path.FileName = read.FileName;
            ASSERT_TRUE(ReadPathFile(scope, Msts(), path, pathCache));
            EXPECT_EQ(path.Name, read.Name);
            EXPECT_EQ(path.PType, read.PType);
        }
        EXPECT_FALSE(pathCache.Modified);
    }

    // --- Broken input ------------------------------------------------------------------------

    struct Sample {
        // A well-formed file of one kind, from which the broken ones are made. The header is kept
        // apart from the body so that changes to the body leave it intact.
        const char* kind;
        const std::string* header;
        std::string body;
    };

    const std::vector<Sample>& Samples()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const std::vector<Sample> samples = {
            { "trk", &TRK_HEADER,
                "Tr_RouteFile (\n\tRouteID ( USA1 )\n\tName ( \"Marias\" +\n\t\"Pass\" )\n"
                "\tDescription ( \"A\" )\n\tElectrified ( 1 )\n\tGraphic ( g.ace )\n"
                "\tLoadingScreen ( l.ace )\n\tComment ( Version ( 2.1 ) )\n)\n" },
            { "srv", &SRV_HEADER,
                "Service_Definition (\n\tName ( \"Local\" )\n\tTrain_Config ( \"GP38 mixed\" )\n"
                "\tPathID ( Main )\n)\n" },
            { "trf", &TRF_HEADER,
                "Traffic_Definition ( \"USA1Traffic\"\n\tService_Definition ( \"Coal\" 43200\n\t)\n"
                "\tService_Definition ( Local 44000\n\t)\n)\n" },
            { "pat", &PAT_HEADER,
                "TrackPath (\n\tTrPathName ( \"Main\" )\n\tTrPathFlags ( 00000020 )\n"
                "\tName ( \"East\" )\n\tTrPathStart ( \"A\" )\n\tTrPathEnd ( \"B\" )\n"
                "\tTrPathNodes ( 1\n\t\tTrPathNode ( 00000000 4294967295 4294967295 0 "
                ")\n\t)\n)\n" },
            { "act", &ACT_HEADER,
                "Tr_Activity (\n\tTr_Activity_Header (\n\t\tRouteID ( USA1 )\n"
                "\t\tName ( \"Demo\" )\n\t\tDescription ( \"x\" +\n\t\t\"y\" )\n"
                "\t\tBriefing ( \"b\" )\n\t\tStartTime ( 12 30 0 )\n\t\tSeason ( 2 )\n"
                "\t\tWeather ( 1 )\n\t\tPathID ( \"Main\" )\n\t\tDuration ( 1 30 )\n"
                "\t\tDifficulty ( 2 )\n\t)\n\tTr_Activity_File (\n"
                "\t\tPlayer_Service_Definition ( \"Local\"\n\t\t)\n"
                "\t\tTraffic_Definition ( \"USA1Traffic\"\n"
                "\t\t\tService_Definition ( \"Coal\" 43200\n\t\t\t)\n\t\t)\n"
                "\t\tEngineData ( GP38 \"US Locos\" )\n\t\tWagonData ( \"Box\" Freight )\n"
                "\t)\n)\n" },
        };
        return samples;
    }

    // Each keyword is added to samples of every kind, also where it does not belong. With 24
    // keywords, three endings and five samples this makes 360 files.
    const char* const KEYWORDS[] = { "Name", "Description", "RouteID", "Briefing",
        "Player_Service_Definition", "Service_Definition", "Traffic_Definition", "EngineData",
        "WagonData", "PathID", "StartTime", "Season", "Weather", "Difficulty", "Duration",
        "Electrified", "Graphic", "LoadingScreen", "Comment", "Train_Config", "TrPathStart",
        "TrPathEnd", "TrPathFlags", "TrPathName" };

    // Every number becomes the given text.
    std::string ReplaceNumbers(const std::string& body, const std::string& with)
    {
        // A run of digits is replaced as one number, wherever it stands. With x, "12 30 0" becomes
        // "x x x", 2.1 becomes x.x, and the name GP38 becomes GPx.
        std::string out;
        for (size_t i = 0; i < body.size();) {
            if (body[i] >= '0' && body[i] <= '9') {
                while (i < body.size() && body[i] >= '0' && body[i] <= '9')
                    ++i;
                out += with;
            } else {
                out += body[i++];
            }
        }
        return out;
    }

    // Byte images of broken files made from the samples.
    std::vector<std::pair<std::string, std::string>> BrokenFiles()
    {
        std::vector<std::pair<std::string, std::string>> files;
        files.emplace_back("empty", "");
        files.emplace_back("only a byte-order mark", "\xFF\xFE");
        // The mark and then a single byte, which is only half a UTF-16 unit.
        files.emplace_back("odd byte", "\xFF\xFE\x4E");
        // The same bytes in every run: the first is 13 and the second 7932 % 251 = 151. Values
        // stay between 0 and 250, so neither byte of a byte-order mark occurs.
        std::string noise;
        for (int i = 0; i < 3000; ++i)
            noise += static_cast<char>((i * 7919 + 13) % 251);
        files.emplace_back("noise", noise);
        files.emplace_back("unpaired surrogates", "\xFF\xFE\x00\xD8N\x00\x00\xDC(\x00");
        for (const Sample& sample : Samples()) {
            const std::string whole = MstsFileBytes(*sample.header, sample.body);
            const std::string kind = sample.kind;
            files.emplace_back(kind + " whole", whole);
            // Cuts at 1, 6, 11 and so on. The step is odd, so odd and even offsets take turns, and
            // in two-byte text every other cut falls inside a character.
            for (size_t cut = 1; cut < whole.size(); cut += 5)
                files.emplace_back(kind + " cut at " + std::to_string(cut), whole.substr(0, cut));
            for (const char* keyword : KEYWORDS) {
                // Three ways to stop too early, all after the complete body: the parenthesis open
                // with no value, the bare keyword, and a quote that is never closed.
                files.emplace_back(kind + " ends in " + std::string(keyword) + " (",
                    MstsFileBytes(*sample.header, sample.body + keyword + " ("));
                files.emplace_back(kind + " ends in " + std::string(keyword),
                    MstsFileBytes(*sample.header, sample.body + "\t" + keyword));
                files.emplace_back(kind + " ends in " + std::string(keyword) + " ( \"",
                    MstsFileBytes(*sample.header, sample.body + keyword + " ( \""));
            }
            // Far above what a 64-bit integer can hold, so conversions have to cope with overflow.
            files.emplace_back(kind + " huge numbers",
                MstsFileBytes(
                    *sample.header, ReplaceNumbers(sample.body, "999999999999999999999999999999")));
            files.emplace_back(kind + " words for numbers",
                MstsFileBytes(*sample.header, ReplaceNumbers(sample.body, "x")));
            files.emplace_back(kind + " negative numbers",
                MstsFileBytes(*sample.header, ReplaceNumbers(sample.body, "-1")));
            // Every line end of the body becomes a carriage return. A reader that splits at line
            // feeds alone gets the body as one long line.
            std::string carriageReturns = sample.body;
            for (char& c : carriageReturns)
                if (c == '\n')
                    c = '\r';
            files.emplace_back(
                kind + " carriage returns only", MstsFileBytes(*sample.header, carriageReturns));
            std::string longLine(4000, 'x');
            files.emplace_back(kind + " long value",
                MstsFileBytes(*sample.header, "Name ( \"" + longLine + "\" )\n" + sample.body));
            // Every part ends in a plus sign that promises another, and no parenthesis closes:
            // 2000 parts of 16 characters, 32000 in all. Only the header comes from the sample.
            std::string open;
            for (int i = 0; i < 2000; ++i)
                open += "Name ( \"part\" +\n";
            files.emplace_back(kind + " value never closed", MstsFileBytes(*sample.header, open));
        }
        return files;
    }

    // A cache that reads back as it was written: no value has split a line of it.
    void ExpectCacheIntact(const CacheFileInfo& cache, const std::string& what)
    {
        // Parsing the text again reveals a value with a line break in it: the rest of such a value
        // would come back as a line of its own, and one that starts with a bracket as a new
        // section.
        IniFile copy;
        copy.SetText(cache.Ini.Text());
        EXPECT_EQ(copy.SectionNames(), cache.Ini.SectionNames()) << what;
        EXPECT_EQ(copy.Text(), cache.Ini.Text()) << what;
    }

    class BrokenRouteFiles : public RouteReaderTest { };

    // Each image is written to all five files at once, so a reader also meets the kinds meant for
    // the others, and an activity finds its service, path and traffic broken as well.
    TEST_F(BrokenRouteFiles, EveryReaderReturnsAndTheCachesStayWhole)
    {
        const std::string route = "Routes\\USA1";
        const std::string traffic = route + "\\TRAFFIC\\USA1Traffic.trf";
        const std::string service = route + "\\SERVICES\\Local.srv";
        // This path and the activity below also serve as section names when the caches are cleared
        // at the end of each round.
        const std::string path = route + "\\PATHS\\Main.pat";
        const std::string activity = route + "\\ACTIVITIES\\Demo.act";
        CacheFileInfo pathCache;
        ItemSet item;
        item.Folder = route + "\\ACTIVITIES";
        item.FileName = "Demo.act";
        for (const auto& [what, bytes] : BrokenFiles()) {
            SCOPED_TRACE(what);
            for (const std::string& file :
                { route + "\\USA1.trk", traffic, service, path, activity })
                WriteBytes(Msts() + "\\" + file, bytes);
            // The files were replaced under the same names, so a listing from the round before
            // would describe the old ones.
            InvalidateListingCache();

            RouteInfo routeInfo;
            // For route, service and traffic files the result is not checked, since an image may
            // be refused. What counts is that the call returns.
            ReadRouteFile(Msts(), route, "USA1.trk", routeInfo);
            ServiceInfo serviceInfo;
            ReadServiceFile(Msts(), service, serviceInfo);
            TrafficInfo trafficInfo;
            StringList trafficServices;
            // The list of services is optional, so the reader is run without one and with one.
            ReadTrafficFile(Msts(), traffic, trafficInfo, nullptr);
            ReadTrafficFile(Msts(), traffic, trafficInfo, &trafficServices);
            // Gives two path reads and four activity reads for each image: unforced first, while
            // the caches have no section for the file, then forced over what the first reads left.
            for (bool force : { false, true }) {
                PathInfo pathInfo;
                pathInfo.Folder = ExtractFileDir(path);
                pathInfo.FileName = ExtractFileName(path);
                pathInfo.ForceRead = force;
                // Path and activity reads must succeed for every image, the empty file included:
                // the file is there and opens, whatever it holds.
                EXPECT_TRUE(ReadPathFile(scope, Msts(), pathInfo, pathCache));
                for (bool extended : { false, true }) {
                    Program().ExtendedActivityCache = extended;
                    ActivityInfo info;
                    info.ForceParse = force;
                    StringList services;
                    StringList stock;
                    EXPECT_TRUE(ReadActivityFile(
                        ProgramCollection(), Msts(), item, cache, info, &services, &stock));
                }
            }
            ExpectCacheIntact(pathCache, what);
            ExpectCacheIntact(cache, what);
            // Each broken file is a new one to the caches.
            pathCache.Ini.EraseSection(path);
            cache.Ini.EraseSection(activity);
        }
        // Broken files may not pass values that forge entries into a cache.
        EXPECT_EQ(pathCache.Ini.SectionCount(), 0);
        // Each round erased the one section that belongs to its file. Whatever is left would be a
        // section under another name, made from the content of a file.
        EXPECT_EQ(cache.Ini.SectionCount(), 0);
    }

} // namespace
} // namespace quenby::testing
