// The start of the program with current caches, up to a tree the user can work in: the start-up
// settings, the first tick's tree (items built, nodes filled, the first level open), the
// remembered selection and the window state refresh; beside the item builders' own time for the
// same tree.

#include "bench/benches.h"

#include "content/content_state.h"
#include "content/tree_items.h"
#include "core/file_helpers.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "shell/classic_tree.h"
#include "shell/main_form_state.h"
#include "shell/object_tree_load.h"
#include "shell/startup_settings.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace quenby::bench {

bool RunStartupBench(BenchWorld& world, const Installation& installation)
{
    auto& registry = RegistryStore::Instance();
    registry.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "Path", Program().MstsFolder);
    registry.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "EXE Path", Program().MstsFolder);
    WriteSetting("Store Path", Program().StoreFolder);
    WriteSetting("Everything Unstored", "true");
    const std::string msts = Program().MstsFolder;

    // The caches are brought up to date once, as the previous run of the program left them.
    NoControls form;
    // A normal start: no first set-up, only the Classic page.
    ProgramServices services;
    FillWindowlessHooks(services);
    ClassicTree tree;
    LoadObjectTree(tree, "0", nullptr, -1, LIST_MODE_SIMULATION, &world.window.pane);
    const int nodes = tree.Count();
    TreeSelectionInfo selection;
    tree.Select(tree.NodeAt(nodes / 2));
    SaveTreeSelection(tree, selection, false);

    double builders = std::numeric_limits<double>::max();
    double startup = std::numeric_limits<double>::max();
    for (int round = 0; round < Rounds(); ++round) {
        world.FreshStart();
        RecordList<ItemSet> items;
        const double start = Clock::now();
        ContentScope scope = ProgramContentScope();
        BuildTreeItems(scope, items, LIST_MODE_SIMULATION, true, true);
        builders = std::min(builders, SecondsSince(start));
    }
    for (int round = 0; round < Rounds(); ++round) {
        world.FreshStart();
        const double start = Clock::now();
        const bool settings = ProcessStartupSettings(services.links);
        if (settings && ReadSettingBool("Everything Unstored"))
            CountStoredFiles(Program().StoreFolder);
        LoadObjectTree(tree, "0", nullptr, -1, LIST_MODE_SIMULATION, &world.window.pane);
        RestoreTreeSelection(false, tree, selection);
        RefreshMainFormState(form, tree, services.easyRefresh);
        startup = std::min(startup, SecondsSince(start));
        if (!settings || Program().MstsFolder != msts) {
            std::printf("Start-up: the start-up settings refused the installation\n");
            return false;
        }
    }
    const bool underSecond = startup < 1.0;
    const bool withinBuilders = startup <= builders * 1.5;
    std::printf(
        "\nStart-up to a usable tree, current caches (%d nodes, %zu routes, %zu activities)\n",
        nodes, installation.Of(FileKind::Route).size(), installation.Of(FileKind::Activity).size());
    std::printf("  item builders alone   %10s ms\n", Millis(builders).c_str());
    std::printf(
        "  start-up to the tree  %10s ms  %s of the builders  (under 1 s: %s, within 1.5x: %s)\n",
        Millis(startup).c_str(), Ratio(startup, builders).c_str(), underSecond ? "met" : "MISSED",
        withinBuilders ? "met" : "MISSED");
    return underSecond && withinBuilders;
}

} // namespace quenby::bench
