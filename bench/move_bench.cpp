// The move engine over a whole TRAINS tree: into the storage folder and back with MoveThing,
// beside a bare loop of no-replace renames of the same files (with the folders they need made and
// the emptied ones removed) in the same run.

#include "bench/benches.h"

#include "core/shared_state.h"
#include "engine/move_engine.h"
#include "platform/clock.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace quenby::bench {

namespace {

    namespace fs = std::filesystem;

    constexpr double MOVE_RENAME_LIMIT = 1.3;
    int g_bareFailures = 0;

    struct TreeFiles {
        std::vector<std::string> files; // relative to the tree's parent, "/" separated
        std::vector<std::string> folders; // parents before children
    };

    TreeFiles ListTree(const fs::path& parent, const std::string& top)
    {
        TreeFiles tree;
        tree.folders.push_back(top);
        for (auto it = fs::recursive_directory_iterator(parent / top);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = fs::relative(it->path(), parent).string();
            if (it->is_directory())
                tree.folders.push_back(relative);
            else
                tree.files.push_back(relative);
        }
        return tree;
    }

    int RenameNoReplaceHost(const std::string& from, const std::string& to)
    {
        return static_cast<int>(::syscall(
            SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    }

    // What any mover must do at the least: make each folder once, rename each file without
    // replacing, and remove the emptied folders deepest first.
    double BareMove(const TreeFiles& tree, const std::string& from, const std::string& to)
    {
        const auto start = Clock::now();
        for (const std::string& folder : tree.folders)
            ::mkdir((to + "/" + folder).c_str(), 0777);
        for (const std::string& file : tree.files)
            if (RenameNoReplaceHost(from + "/" + file, to + "/" + file) != 0
                && ++g_bareFailures < 3)
                std::fprintf(stderr, "bare rename failed: %s (%d)\n", file.c_str(), errno);
        for (auto it = tree.folders.rbegin(); it != tree.folders.rend(); ++it)
            ::rmdir((from + "/" + *it).c_str());
        return SecondsSince(start);
    }

    // The same renames through the platform's own no-replace rename, on the Windows paths: what
    // the engine cannot do with less.
    double PlatformMove(const TreeFiles& tree, const std::string& from, const std::string& to)
    {
        const auto windows = [](const std::string& root, const std::string& relative) {
            std::string path = root + "\\" + relative;
            std::replace(path.begin(), path.end(), '/', '\\');
            return path;
        };
        const auto start = Clock::now();
        for (const std::string& folder : tree.folders)
            CreateFolders(windows(to, folder));
        for (const std::string& file : tree.files)
            if (RenameNoReplace(windows(from, file), windows(to, file)) != RenameResult::Ok
                && ++g_bareFailures < 3)
                std::fprintf(stderr, "platform rename failed: %s\n", file.c_str());
        for (auto it = tree.folders.rbegin(); it != tree.folders.rend(); ++it)
            RemoveEmptyFolder(windows(from, *it));
        return SecondsSince(start);
    }

    // The two trees hold no file in common: nothing is ever asked.
    class CancelledQuestion : public DuplicateFileQuestion {
    public:
        DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Cancel; }
    };

    double EngineMove(const std::string& from, const std::string& to, bool& ok)
    {
        CancelledQuestion question;
        MoveRun run(question);
        const auto start = Clock::now();
        ok = MoveThing(run, from, to, MOVE_MODE_RENAME) && ok;
        return SecondsSince(start);
    }

} // namespace

bool RunMoveBench(BenchWorld& world, const Installation&)
{
    const fs::path msts(world.MstsNative());
    const fs::path store = msts.parent_path() / "STORE";
    const std::string top = "TRAINS";
    if (!fs::is_directory(msts / top)) {
        std::printf("\nMoves: no TRAINS folder\n");
        return false;
    }
    TreeFiles tree = ListTree(msts, top);
    std::printf("\nMoves of TRAINS (%zu files, %zu folders), store and back\n", tree.files.size(),
        tree.folders.size());

    double bestBare = 1e9, bestEngine = 1e9, bestPlatform = 1e9;
    bool ok = true;
    long heapBefore = 0, heapAfter = 0;
    for (int round = 0; round < Rounds(); ++round) {
        // Folders whose names differ only in case come back as one: list what is there now.
        tree = ListTree(msts, top);
        const double bare = BareMove(tree, msts.string(), store.string())
            + BareMove(tree, store.string(), msts.string());
        world.FreshStart();
        tree = ListTree(msts, top);
        const double platform = PlatformMove(tree, Program().MstsFolder, Program().StoreFolder)
            + PlatformMove(tree, Program().StoreFolder, Program().MstsFolder);
        bestPlatform = std::min(bestPlatform, platform);
        world.FreshStart();
        const long before = static_cast<long>(CurrentHeapStats().allocated / 1024);
        const double engine
            = EngineMove(Program().MstsFolder + "\\TRAINS", Program().StoreFolder + "\\TRAINS", ok)
            + EngineMove(Program().StoreFolder + "\\TRAINS", Program().MstsFolder + "\\TRAINS", ok);
        world.FreshStart();
        const long after = static_cast<long>(CurrentHeapStats().allocated / 1024);
        if (round == 0) {
            heapBefore = before;
            heapAfter = after;
        }
        bestBare = std::min(bestBare, bare);
        bestEngine = std::min(bestEngine, engine);
    }
    ok = ok && g_bareFailures == 0 && !Program().MoveErrors && world.window.pane.lineCount == 0;
    const bool inPlace = fs::is_directory(msts / top) && !fs::exists(store / top)
        && ListTree(msts, top).files.size() == tree.files.size();
    std::printf("  bare renames %10s ms\n", Millis(bestBare).c_str());
    std::printf("  platform renames %6s ms  %s the bare renames\n", Millis(bestPlatform).c_str(),
        Ratio(bestPlatform, bestBare).c_str());
    std::printf("  MoveThing    %10s ms  %s the bare renames (target %.1f): %s\n",
        Millis(bestEngine).c_str(), Ratio(bestEngine, bestBare).c_str(), MOVE_RENAME_LIMIT,
        Verdict(bestEngine, bestBare, MOVE_RENAME_LIMIT));
    std::printf(
        "  heap before %ld KiB, after %ld KiB (listings forgotten)\n", heapBefore, heapAfter);
    if (!ok || !inPlace) {
        std::printf("  MOVE FAILED: %s\n", inPlace ? "errors reported" : "files not back in place");
        for (const std::string& line : world.window.pane.firstLines)
            std::printf("    %s\n", line.c_str());
        return false;
    }
    return bestEngine <= bestBare * MOVE_RENAME_LIMIT;
}

} // namespace quenby::bench
