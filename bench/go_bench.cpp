// "Go!" on a whole installation: the survey and the moves for one route wanted and everything
// else stored, with current caches, then the reverse, beside a bare loop of no-replace renames of
// the same files and a raw read of the wanted ones, in the same run.

#include "bench/benches.h"
#include "bench/go_world.h"

#include "content/content_state.h"
#include "content/object_tree.h"
#include "content/tree_items.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "engine/move_engine.h"
#include "engine/shell_services.h"
#include "engine/survey.h"
#include "engine/where_used_search.h"
#include "tools/where_used.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace quenby::bench {

namespace {

    namespace fs = std::filesystem;

    // Limit on the best forward plus reverse time as a multiple of the best bare time: against 400
    // ms of bare work the two runs together may take 600 ms, and GO_SECONDS must hold as well.
    constexpr double GO_BARE_LIMIT = 1.5;
    constexpr double GO_SECONDS = 1.0;

    // Starts far above any real time, so the first round's figure replaces it. It is not reset
    // between calls of RunGoBench.
    double g_surveySeconds = 1e9; // the best of the rounds
    double g_reverseSurveySeconds = 1e9;

    // The run stands to the left of &&, so it is carried out even after an earlier failure, and
    // one false result keeps ran false to the end of the bench.
    double TimedRun(bool& ran, const EngineServices& services)
    {
        const auto start = Clock::now();
        ran = RunStoreUnstore(SurveyOptions(), false, "", services) && ran;
        return SecondsSince(start);
    }

    // The survey alone, for the split of the figures.
    double TimedSurvey(const EngineServices& services)
    {
        const auto start = Clock::now();
        WantedLists lists;
        SurveyItems(SurveyOptions(), lists, services);
        return SecondsSince(start);
    }

} // namespace

bool RunGoBench(BenchWorld& world, const Installation& installation)
{
    const fs::path msts(world.MstsNative());
    const fs::path store = msts.parent_path() / "STORE";
    BenchShell shell;
    ToolsWhereUsedSearch search;
    CancelledQuestion question;
    const EngineServices services { &shell, nullptr, &search, &question };
    // The analysis of the generated faults is a report of its own, not the work of "Go!".
    WriteSetting("Suppress Where Used Analysis", "true");

    shell.Load();
    ObjectTreeNode* route = shell.FirstRoute();
    if (!route) {
        std::printf("\nGo!: no route\n");
        return false;
    }
    // Current caches: one whole survey reads everything once.
    bool ran = true;
    // A first run with everything in use, its time thrown away. A failure still counts, through
    // ran.
    shell.Mark(STORE_IND_IN_USE, route, STORE_IND_IN_USE);
    TimedRun(ran, services);

    // Taken after that first run, so this is the state each reverse run has to restore and the
    // list that moved files are worked out from.
    const std::set<std::string> before = DefinitionFiles(msts);
    double best = 1e9, bestBare = 1e9, bestForward = 0, bestReverse = 0;
    size_t movedCount = 0, wantedCount = 0;
    for (int round = 0; round < Rounds(); ++round) {
        world.FreshStart();
        shell.Mark(STORE_IND_IN_STORE, route, STORE_IND_IN_USE);
        world.FreshStart();
        // The survey has to be timed before the run: afterwards the files have moved and it would
        // look at another state.
        g_surveySeconds = std::min(g_surveySeconds, TimedSurvey(services));
        world.FreshStart();
        const double forward = TimedRun(ran, services);
        const std::set<std::string> kept = DefinitionFiles(msts);
        std::vector<std::string> moved;
        for (const std::string& file : before)
            if (!kept.count(file))
                moved.push_back(file);
        world.FreshStart();
        shell.Mark(STORE_IND_IN_USE, route, STORE_IND_IN_USE);
        g_reverseSurveySeconds = std::min(g_reverseSurveySeconds, TimedSurvey(services));
        world.FreshStart();
        const double reverse = TimedRun(ran, services);

        // The files that stayed, of whatever kind. The + 1 skips the separator: below "/w/MSTS",
        // "/w/MSTS/TRAINS/a.eng" becomes "TRAINS/a.eng" and then the key "TRAINS/A.ENG".
        std::vector<const InstalledFile*> wanted;
        for (int k = 0; k < static_cast<int>(FileKind::Count); ++k)
            for (const InstalledFile& file : installation.Of(static_cast<FileKind>(k)))
                if (kept.count(DefinitionKey(file.native.substr(msts.string().size() + 1))))
                    wanted.push_back(&file);
        const double bare
            = BareRenames(moved, msts, store) + BareRenames(moved, store, msts) + RawRead(wanted);
        // Rounds are compared by their sum, and both parts come from the same round so that the
        // printed figures add up: 300 + 280 ms beats 290 + 300 ms, though 290 was the quicker
        // forward run. The bare time has its own best, perhaps from another round.
        if (forward + reverse < best) {
            best = forward + reverse;
            bestForward = forward;
            bestReverse = reverse;
        }
        bestBare = std::min(bestBare, bare);
        movedCount = moved.size();
        wantedCount = wanted.size();
    }
    // Compares names only, in capitals: a file that came back under another spelling of its folder
    // still counts as back, and contents are not looked at.
    const bool whole = DefinitionFiles(msts) == before;
    const size_t routes = shell.RouteCount();
    std::printf("\nGo! with current caches: one route of %zu wanted (%zu files), %zu files stored "
                "and unstored\n",
        routes, wantedCount, movedCount);
    std::printf("  the survey alone: one route %s ms, every route %s ms\n",
        Millis(g_surveySeconds).c_str(), Millis(g_reverseSurveySeconds).c_str());
    std::printf("  go %s ms + reverse %s ms = %s ms; bare renames and raw read %s ms; %s\n",
        Millis(bestForward).c_str(), Millis(bestReverse).c_str(), Millis(best).c_str(),
        Millis(bestBare).c_str(), Ratio(best, bestBare).c_str());
    // With no rounds best is still 1e9, so the target is missed.
    const bool met = ran && whole && best <= GO_BARE_LIMIT * bestBare && best < GO_SECONDS;
    std::printf("  target: within %.1f times the bare work and under %.0f s: %s%s\n", GO_BARE_LIMIT,
        GO_SECONDS, met ? "met" : "MISSED",
        whole ? "" : " (the MSTS folder did not come back whole)");
    return met;
}

} // namespace quenby::bench
