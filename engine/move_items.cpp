#include "engine/move_items.h"

#include "content/item_lists.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "engine/move_engine.h"
#include "engine/shell_services.h"
#include "engine/survey_collectors.h"
#include "engine/tsection.h"
#include "platform/file_system.h"

#include <string>
#include <vector>

namespace quenby {

namespace {

    // A read that fails, in the listings of candidates or inside a move, leaves unknown what is
    // where: no move of the run follows it, and the run says why.
    class ReadStop {
    public:
        bool Stopped()
        {
            if (!m_stopped && m_watch.Failed()) {
                m_stopped = true;
                AddReportEntry(REPORT_LEVEL_ERROR, nullptr,
                    Msg("READ_FAILURE_MOVES_STOPPED") + ReadFailureText(m_watch.First()),
                    InformationPane());
                Program().MoveErrors = true;
            }
            return m_stopped;
        }

    private:
        ReadFailureWatch m_watch;
        bool m_stopped = false;
    };

    // The moves of the run, in their order, found before any of them is made: the run can then
    // say how far it is. No move of one kind changes what another kind finds (only files move;
    // their folders stay, and a route's folder is known by its .trk in either folder).
    struct MovePlan {
        struct Step {
            std::string from;
            std::string to;
        };
        std::vector<Step> steps;
    };

    // Whether a folder exists, looked at once for a run of entries in it: the lists are sorted,
    // and nothing moves while the plan is made.
    class FolderLook {
    public:
        bool Exists(const std::string& folder)
        {
            if (!m_known || folder != m_folder) {
                m_folder = folder;
                m_exists = FolderExists(folder);
                m_known = true;
            }
            return m_exists;
        }

    private:
        std::string m_folder;
        bool m_exists = false;
        bool m_known = false;
    };

    // One kind's two folders, and the plan every kind adds to.
    struct Roots {
        std::string msts;
        std::string store;
        MovePlan& plan;
        FolderLook& folders;

        void Move(const std::string& from, const std::string& to) const
        {
            plan.steps.push_back({ from, to });
        }
    };

    // MoveThing reports its own failures and raises MoveErrors; a failed read stops the rest.
    void MoveAll(const MovePlan& plan, MoveRun& run, ReadStop& stop)
    {
        const auto total = static_cast<long long>(plan.steps.size());
        long long done = 0;
        ShowRunProgress(0, total);
        for (const MovePlan::Step& step : plan.steps) {
            if (stop.Stopped())
                break;
            MoveThing(run, step.from, step.to, MOVE_MODE_RENAME);
            ShowRunProgress(++done, total);
        }
        ShowRunProgress(0, 0);
    }

    // Stores each candidate the wanted list lacks.
    void StoreUnwanted(const StringList& candidates, const StringList& wanted, const Roots& roots)
    {
        for (const std::string& candidate : candidates)
            if (!wanted.Contains(candidate))
                roots.Move(roots.msts + candidate, roots.store + candidate);
    }

    // Unstores each wanted entry that lies in the storage folder; with a folder test, only into
    // a folder the MSTS folder has. An entry that is no relative path names nothing to move.
    void UnstoreWanted(const StringList& wanted, const Roots& roots, bool needsMstsFolder)
    {
        for (const std::string& entry : wanted) {
            const std::optional<RelativePath> relative = RelativePath::Make(entry);
            if (!relative)
                continue;
            const std::string stored = JoinRoot(roots.store, *relative);
            if (!FileExists(stored))
                continue;
            const std::string unstored = JoinRoot(roots.msts, *relative);
            if (needsMstsFolder && !roots.folders.Exists(ExtractFileDir(unstored)))
                continue;
            roots.Move(stored, unstored);
        }
    }

    void MoveRouteFileKind(uint32_t kind, const StringList& wanted, const Roots& roots)
    {
        StringList candidates = SortedNameList();
        ListRouteFilesByType(ProgramCollection(), kind, candidates, Program().MstsFolder);
        StoreUnwanted(candidates, wanted, roots);
        UnstoreWanted(wanted, roots, true);
    }

    void MoveRoutes(const StringList& routes, const Roots& roots)
    {
        StringList folders = SortedNameList();
        ListRouteFolders(ProgramCollection(), folders, Program().MstsFolder, "Routes");
        StringList candidates = SortedNameList();
        for (const std::string& folder : folders)
            ListFolderNames(
                candidates, Program().MstsFolder + "\\" + folder, false, "*.trk", folder);
        StoreUnwanted(candidates, routes, roots);
        for (const std::string& entry : routes) {
            const std::optional<RelativePath> relative = RelativePath::Make(entry);
            if (relative && FileExists(JoinRoot(roots.store, *relative)))
                roots.Move(JoinRoot(roots.store, *relative), JoinRoot(roots.msts, *relative));
        }
    }

    std::string AsvOf(const std::string& activity) { return ChangeFileExt(activity, ".ASV"); }

    void MoveActivities(const StringList& activities, const Roots& roots)
    {
        StringList candidates = SortedNameList();
        ListRouteFilesByType(ProgramCollection(), PTYPE_ACTIVITY, candidates, Program().MstsFolder);
        for (const std::string& candidate : candidates) {
            if (activities.Contains(candidate))
                continue;
            roots.Move(roots.msts + candidate, roots.store + candidate);
            if (FileExists(roots.msts + AsvOf(candidate)))
                roots.Move(roots.msts + AsvOf(candidate), roots.store + AsvOf(candidate));
        }
        for (const std::string& entry : activities) {
            const std::optional<RelativePath> relative = RelativePath::Make(entry);
            if (!relative)
                continue;
            const std::string stored = JoinRoot(roots.store, *relative);
            const std::string unstored = JoinRoot(roots.msts, *relative);
            if (!FileExists(stored) || !roots.folders.Exists(ExtractFileDir(unstored)))
                continue;
            const auto actTimes = GetFileTimes(stored);
            roots.Move(stored, unstored);
            // A saved state older than its activity would not load: it stays stored.
            const auto asvTimes = GetFileTimes(AsvOf(stored));
            if (actTimes && asvTimes && actTimes->write <= asvTimes->write)
                roots.Move(AsvOf(stored), AsvOf(unstored));
        }
    }

} // namespace

bool MoveItems(bool maintenance, bool allConsists, bool allStock, const WantedLists& lists,
    const std::string& tsectionFile, const EngineServices& services)
{
    if (!ServiceWired(services.duplicateQuestion, "duplicateQuestion")
        || !ServiceWired(services.shell, "shell"))
        return false;
    MoveRun run(*services.duplicateQuestion);
    BusyScope busy;
    ReadStop stop;
    MovePlan plan;
    FolderLook folders;
    const Roots items { Program().MstsFolder + "\\", Program().StoreFolder + "\\", plan, folders };
    const Roots stock { Program().MstsFolder + "\\TRAINS\\TRAINSET\\",
        Program().StoreFolder + "\\TRAINS\\TRAINSET\\", plan, folders };
    const Roots consists { Program().MstsFolder + "\\TRAINS\\CONSISTS\\",
        Program().StoreFolder + "\\TRAINS\\CONSISTS\\", plan, folders };
    Program().MoveErrors = false;
    StatusScope status("MOVE");

    MoveRoutes(lists.routes, items);
    MoveActivities(lists.activities, items);
    MoveRouteFileKind(PTYPE_SERVICE, lists.services, items);
    MoveRouteFileKind(PTYPE_PATH, lists.paths, items);

    StringList candidates = SortedNameList();
    ListFolderNames(candidates, Program().MstsFolder + "\\Trains\\Consists", false, "*.CON", "0");
    StoreUnwanted(candidates, lists.consists, consists);
    UnstoreWanted(lists.consists, consists, false);

    if (!(maintenance && allStock)) {
        candidates.Clear();
        ListStockFiles(Program().MstsFolder, candidates);
        StoreUnwanted(candidates, lists.stockFiles, stock);
    }
    UnstoreWanted(lists.stockFiles, stock, false);
    MoveAll(plan, run, stop);

    // Whatever has moved, the MSTS folder no longer holds everything. A run that was stopped
    // holds no configuration, and gets no variant.
    WriteSetting("Everything Unstored", "false");
    if (!stop.Stopped()) {
        std::string selected = UNSTORED_NONE;
        if (maintenance)
            selected = allStock ? UNSTORED_ALL_STOCK
                                : (allConsists ? UNSTORED_ALL_CONSISTS : UNSTORED_MAINTENANCE);
        WriteSetting("Selected Unstored", selected);

        if (!tsectionFile.empty() && !InstallTSectionFile(tsectionFile))
            Program().MoveErrors = true;
    }

    Program().TreeSynchronised = true;
    services.shell->RefreshMainFormState();
    return true;
}

} // namespace quenby
