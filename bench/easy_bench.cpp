// The Easy page as the user meets it on a large installation with current caches: a route chosen
// on the Run tab and on the Explore tab, beside reading that route's items from the caches (its
// .trk, its paths, its first activity and that activity's player service and consist); and the
// page rebuilt after "Go!" beside the tree's own rebuild.

#include "bench/benches.h"

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/content_state.h"
#include "content/item_lists.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "content/tree_items.h"
#include "core/data_files.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "engine/shell_services.h"
#include "shell/classic_tree.h"
#include "shell/easy_page.h"
#include "shell/explore_services.h"
#include "shell/main_form_state.h"
#include "shell/object_tree_load.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

namespace quenby::bench {

namespace {
    // Controls that keep what the page puts into them, so that its choices hold.
    class KeptControls : public FormControls {
    public:
        // The initial values are also the answer for a control that was never set: enabled,
        // unchecked, page 0 and no row chosen.
        struct Control {
            bool enabled = true;
            bool checked = false;
            std::string caption;
            int page = 0;
            int row = -1;
            int rows = 0;
        };
        void SetEnabled(std::string_view name, bool on) override { At(name).enabled = on; }
        bool IsEnabled(std::string_view name) const override { return Get(name).enabled; }
        void SetVisible(std::string_view, bool) override { }
        bool IsVisible(std::string_view) const override { return true; }
        void SetChecked(std::string_view name, bool on) override { At(name).checked = on; }
        bool IsChecked(std::string_view name) const override { return Get(name).checked; }
        void SetCaption(std::string_view name, const std::string& text) override
        {
            At(name).caption = text;
        }
        std::string Caption(std::string_view name) const override { return Get(name).caption; }
        void SetHint(std::string_view, const std::string&) override { }
        std::string Hint(std::string_view) const override { return {}; }
        void SetPicture(std::string_view, int) override { }
        void DisableMenuItems(std::string_view) override { }
        int PageIndex(std::string_view name) const override { return Get(name).page; }
        void SetPageIndex(std::string_view name, int index) override { At(name).page = index; }
        void SetRows(std::string_view name, const std::vector<std::string>& rows) override
        {
            // Only the number of rows is kept, as the range for SetRowIndex. New rows drop the
            // selection, so a row has to be chosen again after each call.
            At(name).rows = static_cast<int>(rows.size());
            At(name).row = -1;
        }
        void SetRowIndex(std::string_view name, int index) override
        {
            // With 4 rows index 3 holds and index 4 becomes -1, meaning no row. A control whose
            // rows were never set has 0 of them and accepts no selection.
            At(name).row = index < At(name).rows ? index : -1;
        }
        int RowIndex(std::string_view name) const override { return Get(name).row; }
        void SetWindowCaption(const std::string&) override { }
        std::string WindowCaption() const override { return {}; }

        // Creates the control on first use, which is why the setters go through it and the const
        // getters through Get.
        Control& At(std::string_view name) { return m_controls[std::string(name)]; }

    private:
        // Returns a copy, so that an unknown name can be answered with a default Control without
        // adding it to the map.
        Control Get(std::string_view name) const
        {
            const auto it = m_controls.find(std::string(name));
            return it == m_controls.end() ? Control {} : it->second;
        }
        std::map<std::string, Control> m_controls;
    };

    // Gives the page a window that draws nothing: one pane stands for each pane name, no picture
    // is ever shown, and ApplyAndLaunch returns false without applying or starting anything.
    class QuietEasyWindow : public EasyPageWindow {
    public:
        TextPane* Pane(std::string_view) override { return &pane; }
        double StartTime() const override { return 0; }
        void SetStartTime(double) override { }
        void DropDown(std::string_view) override { }
        bool ShowRoutePicture(const std::string&) override { return false; }
        void ShowDefaultBackground() override { }
        void SetPanelsVisible(bool) override { }
        bool ApplyAndLaunch(bool, int) override { return false; }
        QuietPane pane;
    };

    // Directs the page's tree requests to the benchmark's own tree and pane. It holds references,
    // so both must outlive it.
    class TreeShell : public QuietShell {
    public:
        TreeShell(ClassicTree& tree, TextPane& pane)
            : m_tree(tree)
            , m_pane(pane)
        {
        }
        ObjectTree* QuenbyObjects() override { return &m_tree; }
        void LoadObjectTree(const std::string& scenario, int index) override
        {
            // The namespace has to be written out: inside the class the plain name finds the
            // member function, which hides the free one.
            quenby::LoadObjectTree(m_tree, scenario, nullptr, index, LIST_MODE_SIMULATION, &m_pane);
        }
        // The tree selects by what Find returns for a node, so the node pointer is translated
        // first.
        void SelectNode(ObjectTreeNode* node) override { m_tree.Select(m_tree.Find(node)); }
        int MainPage() const override { return MAIN_PAGE_EASY; }

    private:
        ClassicTree& m_tree;
        TextPane& m_pane;
    };

    // What a route's click must read at the least, straight from the caches: its .trk and its
    // paths, and for the Run tab its first activity with the player service and consist, for the
    // Explore tab the first consist offered with its lead engine.
    double ReadRouteItems(const ItemSet& route, const ItemSet* activity, const ItemSet* consist)
    {
        // The clock starts before the roots and scope are made and stops after the caches are
        // closed, so opening and closing the cache files counts as part of the least work.
        const double start = Clock::now();
        const Collection roots = ProgramCollection();
        RouteInfo info;
        ReadRoute(roots, route.Folder, route.FileName, info);
        RecordList<ItemSet> paths;
        ContentScope scope = ProgramContentScope();
        BuildRoutePathItems(scope, paths, route.Folder, false, nullptr);
        ItemSet consistItem;
        // For the Explore tab the consist is given. For the Run tab it stays empty here and is
        // filled from the activity's service below.
        if (consist)
            consistItem = *consist;
        if (activity) {
            auto activityCache = OpenCacheFile(roots, ACTIVITY_CACHE_FILE);
            ActivityInfo read;
            // The steps form a chain: the activity names the player service in PlayerSrv, and the
            // service names the consist in TrainConfig, so none of them can be read before the one
            // ahead of it.
            ReadActivity(roots, *activity, *activityCache, read, nullptr, nullptr);
            ServiceInfo service;
            ReadService(roots, read.PlayerSrv, service);
            CloseCacheFile(std::move(activityCache));
            consistItem.Folder = "TRAINS\\CONSISTS";
            consistItem.FileName = service.TrainConfig;
        }
        // The consist and the engine both need the stock cache, so it is opened once for the two
        // reads and closed last.
        auto stockCache = OpenCacheFile(roots, STOCK_CACHE_FILE);
        auto consistCache = OpenCacheFile(roots, CONSIST_CACHE_FILE);
        ConsistInfo consistInfo;
        consistInfo.ForceRead = true;
        ReadConsist(scope, consistItem, consistInfo, *consistCache, *stockCache, nullptr);
        // Only the Explore tab reads the lead engine. Its name comes from the consist just read,
        // so this has to follow ReadConsist.
        if (consist) {
            ItemSet engine;
            engine.FileName = consistInfo.FirstEngine;
            StockInfo stock;
            ReadStock(scope, engine, stock, *stockCache);
        }
        CloseCacheFile(std::move(consistCache));
        CloseCacheFile(std::move(stockCache));
        return SecondsSince(start);
    }
} // namespace

bool RunEasyBench(BenchWorld& world, const Installation& installation)
{
    // The objects are declared in the order they depend on each other; page comes last and is
    // therefore destroyed first, while the tree, shell and controls it was given still exist.
    ProgramServices services;
    FillWindowlessHooks(services);
    ClassicTree tree;
    TreeShell shell(tree, world.window.pane);
    KeptControls form;
    QuietEasyWindow window;
    EasyExploreServices explore(services);
    EasyPage page(form, tree, shell, window, explore, services);
    form.SetPageIndex("MainPageControl", MAIN_PAGE_EASY);
    form.SetRows("ExploreLoadCmbx", { "new", "reload" });
    form.SetRows("AllLocomotivesCmbx", { "All", "Explore", "Route", "Used" });
    // Must follow SetRows: with no rows yet, KeptControls would turn this 0 into -1.
    form.SetRowIndex("AllLocomotivesCmbx", 0);

    // The caches as a previous run left them, and the page once, as the first tick builds it.
    world.FreshStart();
    page.RefreshEasyPage(-1);
    const EasyRows routes = page.Routes();
    // Without a route there is nothing to click or time, so the benchmark counts as failed rather
    // than as met with no figures.
    if (routes.Count() == 0) {
        std::printf("Easy page: no route listed\n");
        return false;
    }
    // The route with the most activities, as the heaviest click.
    int chosen = 0;
    // Map turns a row of the list into a position in the tree. These positions are used only up to
    // the timed clicks, before the tree is built again further down.
    size_t mostActivities = 0;
    for (int row = 0; row < routes.Count(); ++row) {
        const ItemSet& route = *tree.NodeAt(routes.Map[row])->Data();
        size_t count = 0;
        for (const TreeNode* node : tree.Nodes())
            if ((node->Data()->PType & PTYPE_ACTIVITY) && !(node->Data()->PType & PTYPE_HEADING)
                && SameText(ExtractFileDir(node->Data()->Folder), route.Folder))
                ++count;
        // Strictly greater, so the first of several equal routes wins, and row 0 stays chosen when
        // no route has an activity.
        if (count > mostActivities) {
            mostActivities = count;
            chosen = row;
        }
    }
    // Tab 0 is Run and tab 1 is Explore. The tab, the forgotten last route and the row are set
    // before the clock starts, so the time is that of the click handler alone.
    const auto click = [&](int tab) {
        form.SetPageIndex("ActivityExplorePageCntrl", tab);
        ShellProgram().EasyLastRouteIndex = -1; // a route newly chosen
        form.SetRowIndex("RoutesLstbx", chosen);
        const double start = Clock::now();
        page.RoutesLstbxClick();
        return SecondsSince(start);
    };
    // Both tabs once, so that the consist list is built and its indicators are current.
    click(1);
    click(0);
    // Copied out of the tree, as are the activity and consist below, so that the timed reads do
    // not depend on nodes or list entries staying in place.
    const ItemSet route = *tree.NodeAt(routes.Map[chosen])->Data();
    std::optional<ItemSet> activity;
    // Taken while the Run tab's click is the latest. A route without activities leaves this empty,
    // and ReadRouteItems then gets a null pointer and skips the activity and its service.
    if (page.Activities().Count() > 0)
        activity = *tree.NodeAt(page.Activities().Map[0])->Data();
    click(1);
    std::optional<ItemSet> consist;
    // Consists are mapped into ConsistCacheList and not into the tree, unlike the routes and
    // activities. The click on the Explore tab comes first so that its list is the one read.
    if (page.Consists().Count() > 0)
        consist = *Program().ConsistCacheList[page.Consists().Map[0]];

    // Starts at the largest double, so the first round always replaces it; SetRounds keeps the
    // number of rounds at 1 or more.
    double runFloor = std::numeric_limits<double>::max();
    double exploreFloor = runFloor;
    double run = runFloor;
    double exploreTab = runFloor;
    for (int round = 0; round < Rounds(); ++round) {
        // Reads and clicks take turns within a round, so a slow spell of the machine falls on both
        // sides of the ratio rather than on one.
        runFloor
            = std::min(runFloor, ReadRouteItems(route, activity ? &*activity : nullptr, nullptr));
        run = std::min(run, click(0));
        exploreFloor
            = std::min(exploreFloor, ReadRouteItems(route, nullptr, consist ? &*consist : nullptr));
        exploreTab = std::min(exploreTab, click(1));
    }

    // After "Go!" the tree is built again and the page with it.
    double rebuild = std::numeric_limits<double>::max();
    double refresh = rebuild;
    for (int round = 0; round < Rounds(); ++round) {
        // Each round forgets the folder listings first; otherwise later rounds could reuse those
        // of the round before and the best time would be too short.
        world.FreshStart();
        double start = Clock::now();
        shell.LoadObjectTree("0", -1);
        rebuild = std::min(rebuild, SecondsSince(start));
        start = Clock::now();
        // Timed apart from the tree and after it, because the page is rebuilt from the nodes just
        // loaded.
        page.MainPageControlChange();
        refresh = std::min(refresh, SecondsSince(start));
    }

    // Both conditions must hold. With reads of 10 ms a click of 15 ms is met and one of 16 ms
    // missed; with reads of 80 ms the ratio would allow 120 ms, but the fixed 100 ms still
    // applies.
    const bool runMet = run <= runFloor * 1.5 && run < 0.1;
    const bool exploreMet = exploreTab <= exploreFloor * 1.5 && exploreTab < 0.1;
    // No fixed time here: the tree's own rebuild grows with the installation, so the page is held
    // only to 1.5 times that.
    const bool refreshMet = refresh <= rebuild * 1.5;
    std::printf("\nEasy page, current caches (%d routes, %zu activities; route with %zu "
                "activities, %zu consists listed)\n",
        routes.Count(), installation.Of(FileKind::Activity).size(), mostActivities,
        Program().ConsistCacheList.size());
    std::printf("  Run tab's reads from the caches      %10s ms\n", Millis(runFloor).c_str());
    std::printf("  route click, Run tab                 %10s ms  %s of the reads  (under 100 ms "
                "and within 1.5x: %s)\n",
        Millis(run).c_str(), Ratio(run, runFloor).c_str(), runMet ? "met" : "MISSED");
    std::printf("  Explore tab's reads from the caches  %10s ms\n", Millis(exploreFloor).c_str());
    std::printf("  route click, Explore tab             %10s ms  %s of the reads  (under 100 ms "
                "and within 1.5x: %s)\n",
        Millis(exploreTab).c_str(), Ratio(exploreTab, exploreFloor).c_str(),
        exploreMet ? "met" : "MISSED");
    std::printf("  tree rebuilt after Go!               %10s ms\n", Millis(rebuild).c_str());
    std::printf("  Easy page rebuilt with it            %10s ms  %s of the tree's  (within 1.5x: "
                "%s)\n",
        Millis(refresh).c_str(), Ratio(refresh, rebuild).c_str(), refreshMet ? "met" : "MISSED");
    // The figures are printed whether or not a target was missed; one miss is enough to make the
    // result false.
    return runMet && exploreMet && refreshMet;
}

} // namespace quenby::bench
