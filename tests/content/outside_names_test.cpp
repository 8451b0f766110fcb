// A name read from outside (a consist, a service, a list, a scenario, a cache) is checked when it
// is made into a relative path: one that does not name something strictly below its root is never
// opened, even when a file lies where it would lead, and changes no cache.

#include "content/consist_reader.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "route_reader_fixture.h"

namespace quenby::testing {
namespace {

    class OutsideNamesTest : public RouteReaderTest {
    protected:
        void SetUp() override
        {
            RouteReaderTest::SetUp();
            const std::string header = "SIMISA@@@@@@@@@@JINX0D0t______";
            Write(Msts(), "TRAINS\\TRAINSET\\LOCO\\loco.eng", header, "Wagon ( loco\n)");
            Write(Msts(), "TRAINS\\CONSISTS\\train.con", header, "TrainCfg ( train\n)");
            Write(Msts(), "ROUTES\\R\\PATHS\\p.pat", PAT_HEADER, "TrPathName ( p )");
            Write(Msts(), "ROUTES\\R\\SERVICES\\s.srv", SRV_HEADER,
                "Name ( s )\nTrain_Config ( train )\nPathID ( p )");
        }
        bool Stock(const std::string& id)
        {
            ItemSet item;
            item.Folder = "TRAINS\\TRAINSET";
            item.FileName = id;
            StockInfo info;
            return ReadStock(scope, item, info, stockCache);
        }
        bool Consist(const std::string& name)
        {
            ItemSet item;
            item.Folder = "TRAINS\\CONSISTS";
            item.FileName = name;
            ConsistInfo info;
            return ReadConsist(scope, item, info, consistCache, stockCache, nullptr);
        }
        bool Path(const std::string& folder)
        {
            PathInfo info;
            info.Folder = folder;
            info.FileName = "p.pat";
            return ReadPathFile(scope, Msts(), info, pathCache);
        }
        bool Service(const std::string& path)
        {
            ServiceInfo info;
            return ReadService(scope.Roots, path, info);
        }

        CacheFileInfo stockCache;
        CacheFileInfo consistCache;
        CacheFileInfo pathCache;
    };

    TEST_F(OutsideNamesTest, NamesThatAreNotStrictlyBelowTheirRootAreNeverOpened)
    {
        // Each would lead to a file that exists.
        const struct {
            const char* what;
            const char* stock;
            const char* consist;
            const char* folder; // of the path and, with \SERVICES, of the service
        } cases[] = {
            { "a dot part", "LOCO\\.\\loco.eng", ".\\train.con", "ROUTES\\R\\.\\PATHS" },
            { "a part that climbs back", "LOCO\\x\\..\\loco.eng", "x\\..\\train.con",
                "ROUTES\\R\\x\\..\\PATHS" },
            { "an empty part", "LOCO\\\\loco.eng", "\\train.con", "ROUTES\\\\R\\PATHS" },
            { "a drive", "C:LOCO\\loco.eng", "C:train.con", "C:\\MSTS\\ROUTES\\R\\PATHS" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_FALSE(Stock(c.stock));
            EXPECT_FALSE(Consist(c.consist));
            EXPECT_FALSE(Path(c.folder));
            std::string services = c.folder;
            services.replace(services.size() - 5, 5, "SERVICES");
            EXPECT_FALSE(Service(services + "\\s.srv"));
        }
        EXPECT_FALSE(stockCache.Modified || consistCache.Modified || pathCache.Modified);

        // The same files, named below their roots.
        EXPECT_TRUE(Stock("LOCO\\loco.eng"));
        EXPECT_TRUE(Consist("train.con"));
        EXPECT_TRUE(Path("ROUTES\\R\\PATHS"));
        EXPECT_TRUE(Service("ROUTES\\R\\SERVICES\\s.srv"));
    }

} // namespace
} // namespace quenby::testing
