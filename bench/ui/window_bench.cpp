// quenby_window_bench <MSTS folder> [rounds]
// "Go!" as the user waits for it: the real main window, offscreen, with scripted answers, on a
// generated installation. Every route is marked to the store and the first one In Use, "Go!" is
// clicked, then every route In Use and "Go!" again. Beside the window's time it prints the
// engine's own time for the same marks (RunStoreUnstore with a window that shows nothing) and
// the bare work (no-replace renames of the files moved, both ways, and a raw read of the files
// the survey reads). Best of the rounds: the machine is shared, and waiting for a processor only
// ever adds. What a run leaves stored goes back when the benchmark ends.
// The start is timed too, with current caches and from empty ones: a new window from its making
// to the first tick's tree, beside the same work without a window (the start-up settings and
// work, the tree, the remembered selection, the state of the controls). The making of the window
// and the splash's stay after a rebuild are printed apart and left out of the ratio.
// QUENBY_BENCH_PROFILE=1 runs the window's part alone, for a profiler; QUENBY_BENCH_PICTURE=<png>
// keeps a picture of the window during the first run.
// Exit code 1 when a target was missed, 2 when the world could not be set up.

#include "bench/bench_support.h"
#include "bench/go_world.h"

#include "core/scripted_ui.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/stale_temps.h"
#include "engine/survey.h"
#include "platform/registry_store.h"
#include "shell/classic_tree.h"
#include "shell/main_form_state.h"
#include "shell/object_tree_load.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"
#include "shell/startup_settings.h"
#include "shell/startup_work.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_setup.h"
#include "shell/ui/splash_form.h"
#include "tools/where_used.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace quenby;
using namespace quenby::bench;

namespace {

constexpr double ENGINE_LIMIT = 1.3;
constexpr double BARE_LIMIT = 1.5;

// The window's queued work (the tree's change delay) runs before the next step.
void Settle(int milliseconds = 80)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TreeNode* RoutesHeading(ClassicTree& tree)
{
    for (int i = 0; i < tree.TopLevelCount(); ++i)
        if (tree.Root(i)->Data()->PType == (PTYPE_ROUTE | PTYPE_HEADING))
            return tree.Root(i);
    return nullptr;
}

// The marks as the user gives them: every route to the store, then the first route In Use
// (forward), or every route In Use (reverse).
bool MarkInWindow(TMainForm& form, bool forward)
{
    ClassicTree& tree = form.Tree();
    TreeNode* routes = RoutesHeading(tree);
    if (!routes || routes->ChildCount() == 0)
        return false;
    tree.Select(routes);
    Settle(20);
    form.StoreBtnClick(forward ? STORE_IND_IN_STORE : STORE_IND_IN_USE);
    if (forward) {
        tree.Select(routes->ChildNode(0));
        Settle(20);
        form.StoreBtnClick(STORE_IND_IN_USE);
    }
    return true;
}

using MarkKey = std::tuple<uint32_t, std::string, std::string>;
MarkKey KeyOf(const ItemSet& item) { return { item.PType, item.Folder, item.FileName }; }

std::map<MarkKey, int> MarksOf(ObjectTree& tree)
{
    std::map<MarkKey, int> marks;
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
        marks[KeyOf(*node->Data())] = node->Data()->StoreInd;
    return marks;
}

// The window's marks given to the engine's own tree; false when the trees differ.
bool CopyMarks(const std::map<MarkKey, int>& marks, ObjectTree& tree)
{
    for (ObjectTreeNode* node : NodesInDisplayOrder(tree)) {
        const auto it = marks.find(KeyOf(*node->Data()));
        if (it == marks.end())
            return false;
        node->Data()->StoreInd = it->second;
    }
    return true;
}

double TimedGo(TMainForm& form)
{
    const double start = Clock::now();
    form.GoBtnClick();
    QApplication::processEvents();
    return SecondsSince(start);
}

double TimedEngineRun(BenchWorld& world, BenchShell& shell, const std::map<MarkKey, int>& marks,
    const EngineServices& services, bool& ok)
{
    MainWindowHost* window = Program().MainWindow;
    Program().MainWindow = &world.window;
    world.FreshStart();
    shell.Load();
    ok = CopyMarks(marks, shell.tree) && ok;
    const double start = Clock::now();
    ok = RunStoreUnstore(SurveyOptions(), false, "", services) && ok;
    const double seconds = SecondsSince(start);
    Program().MainWindow = window;
    return seconds;
}

// The splash's work shown nowhere.
class QuietStartupReport : public StartupReport {
public:
    void ShowText(const std::string&) override { }
    void SetProgress(int position) override { m_progress = position; }
    int Progress() const override { return m_progress; }
    void HideProgress() override { }
    void StayAtEnd() override { }

private:
    int m_progress = 0;
};

// The window's start, and the parts of it that no installation changes: making the window, and
// the while the splash stays up after a rebuild so that it can be read.
struct WindowStart {
    double seconds = 0, making = 0, splashStay = 0;
};

WindowStart TimedWindowStart(BenchWorld& world, bool emptyCaches, bool& ok)
{
    world.FreshStart();
    if (emptyCaches)
        world.EmptyCaches();
    WindowStart timed;
    double workDone = -1;
    const double start = Clock::now();
    // The splash's work ends in its first tick; a few milliseconds later it is seen done.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&workDone, start] {
        const auto* splash = dynamic_cast<const TSplashForm*>(QApplication::activeModalWidget());
        if (workDone < 0 && splash && splash->SplashWorkDone())
            workDone = SecondsSince(start);
    });
    watch.start(2);
    ProgramWiring wiring;
    TMainForm form(wiring.Services());
    ConnectMainForm(wiring.Services(), form);
    timed.making = SecondsSince(start);
    ok = form.FormShow() && ok;
    if (workDone >= 0)
        timed.splashStay = SecondsSince(start) - workDone;
    watch.stop();
    form.show();
    form.Timer1Timer();
    QApplication::processEvents();
    timed.seconds = SecondsSince(start);
    ok = form.Tree().Count() > 0 && ok;
    return timed;
}

double TimedEngineStart(BenchWorld& world, bool emptyCaches, bool& ok)
{
    MainWindowHost* window = Program().MainWindow;
    Program().MainWindow = &world.window;
    world.FreshStart();
    if (emptyCaches)
        world.EmptyCaches();
    const double start = Clock::now();
    ProgramServices services;
    FillWindowlessHooks(services);
    ok = ProcessStartupSettings(services.links) && ok;
    RemoveStaleTemporaryFiles(ProgramCollection(), &world.window.pane);
    QuietStartupReport report;
    RunStartupWork(report, false, std::nullopt, {});
    ClassicTree tree;
    LoadObjectTree(tree, "0", nullptr, -1, LIST_MODE_SIMULATION, &world.window.pane);
    RestoreTreeSelection(false, tree, ReadTreeSelectionSettings());
    NoControls controls;
    RefreshMainFormState(controls, tree, services.easyRefresh);
    const double seconds = SecondsSince(start);
    ok = tree.Count() > 0 && ok;
    Program().MainWindow = window;
    return seconds;
}

struct StartFigures {
    WindowStart window { 1e9, 0, 0 };
    double engine = 1e9;
};

// Best of the rounds, each start from the folders as the last one left them.
StartFigures TimeStarts(BenchWorld& world, bool emptyCaches, bool& ok)
{
    StartFigures best;
    for (int round = 0; round < Rounds(); ++round) {
        const WindowStart window = TimedWindowStart(world, emptyCaches, ok);
        if (window.seconds < best.window.seconds)
            best.window = window;
        if (!Profiling())
            best.engine = std::min(best.engine, TimedEngineStart(world, emptyCaches, ok));
    }
    return best;
}

// The target holds for the window's part of the work: the making of the window and the splash's
// stay are the same for any installation, and the engine has neither.
bool PrintStart(const char* caches, const StartFigures& start)
{
    const WindowStart& window = start.window;
    const double work = window.seconds - window.making - window.splashStay;
    std::printf("  start, %-14s window %8s ms (making it %s ms, splash stays %s ms)\n", caches,
        Millis(window.seconds).c_str(), Millis(window.making).c_str(),
        Millis(window.splashStay).c_str());
    if (Profiling())
        return true;
    const bool met = work <= ENGINE_LIMIT * start.engine;
    std::printf("    the rest %8s ms  engine %8s ms  window / engine %s (target %.1f): %s\n",
        Millis(work).c_str(), Millis(start.engine).c_str(), Ratio(work, start.engine).c_str(),
        ENGINE_LIMIT, met ? "met" : "MISSED");
    return met;
}

struct Figures {
    double forward = 1e9, reverse = 1e9, engineForward = 1e9, engineReverse = 1e9, bare = 1e9;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <MSTS folder> [rounds]\n", argv[0]);
        return 2;
    }
    if (argc == 3)
        SetRounds(std::atoi(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramState state;
    ScopedProgramState installedState(state);
    ShellState shellState;
    ScopedShellState installedShellState(shellState);
    QApplication app(argc, argv);

    BenchWorld world(argv[1]);
    if (!world.Ready()) {
        std::fprintf(stderr, "quenby_window_bench: %s\n", world.Problem().c_str());
        return 2;
    }
    const fs::path msts(world.MstsNative());
    const fs::path store = msts.parent_path() / "STORE";
    const Installation installation = FindInstallation(world.MstsNative());

    auto& registry = RegistryStore::Instance();
    registry.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "Path", Program().MstsFolder);
    registry.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "EXE Path", Program().MstsFolder);
    WriteSetting("Store Path", Program().StoreFolder);
    WriteSetting("MSTS EXE Path", Program().MstsFolder + "\\TRAIN.EXE");
    // The analysis of the generated faults is a report of its own, not the work of "Go!".
    WriteSetting("Suppress Where Used Analysis", "true");

    // Every box is answered Yes, as a person who goes on would; the log shows what was asked.
    const std::string script = (fs::path(world.TempNative()) / "answers").string();
    {
        std::ofstream out(script);
        for (int i = 0; i < 1000; ++i)
            out << "Yes\n";
    }
    ScriptedMessageBox scripted(script, script + ".log");
    Program().MessageBox = &scripted;

    // The starts first: the window of "Go!" below must be the only one then.
    bool startOk = true;
    TimedWindowStart(world, false, startOk); // the caches as a previous run left them
    const StartFigures currentStart = TimeStarts(world, false, startOk);
    const StartFigures emptyStart = TimeStarts(world, true, startOk);

    ProgramWiring wiring;
    TMainForm form(wiring.Services());
    ConnectMainForm(wiring.Services(), form);
    if (!form.FormShow()) {
        std::fprintf(stderr, "quenby_window_bench: the window did not start\n");
        return 2;
    }
    form.show();
    form.Timer1Timer();
    Settle();
    form.SetChecked("LaunchMSTSCbx", false);

    BenchShell shell;
    ToolsWhereUsedSearch search;
    CancelledQuestion question;
    const EngineServices services { &shell, nullptr, &search, &question };

    // One run first, as the go benchmark makes: what no route needs goes to the store then and
    // stays there, so that every round starts from the same folders.
    if (!MarkInWindow(form, true)) {
        std::fprintf(stderr, "quenby_window_bench: no route in the tree\n");
        return 2;
    }
    TimedGo(form);
    MarkInWindow(form, false);
    TimedGo(form);
    const std::set<std::string> before = DefinitionFiles(msts);
    Figures best;
    bool ok = true;
    size_t movedCount = 0, wantedCount = 0;
    for (int round = 0; round < Rounds(); ++round) {
        world.FreshStart();
        MarkInWindow(form, true);
        const std::map<MarkKey, int> forwardMarks = MarksOf(form.Tree());
        // QUENBY_BENCH_PICTURE=<file.png>: the window as the user sees it half a second into
        // the first run.
        if (round == 0 && !qEnvironmentVariableIsEmpty("QUENBY_BENCH_PICTURE"))
            QTimer::singleShot(500, &form,
                [&form] { form.grab().save(qEnvironmentVariable("QUENBY_BENCH_PICTURE")); });
        const double forward = TimedGo(form);
        ok = ok && !Program().MoveErrors;
        const std::set<std::string> kept = DefinitionFiles(msts);
        std::vector<std::string> moved;
        for (const std::string& file : before)
            if (!kept.count(file))
                moved.push_back(file);
        world.FreshStart();
        MarkInWindow(form, false);
        const std::map<MarkKey, int> reverseMarks = MarksOf(form.Tree());
        const double reverse = TimedGo(form);
        ok = ok && !Program().MoveErrors && DefinitionFiles(msts) == before;
        best.forward = std::min(best.forward, forward);
        best.reverse = std::min(best.reverse, reverse);
        movedCount = moved.size();
        if (Profiling())
            continue;

        best.engineForward = std::min(
            best.engineForward, TimedEngineRun(world, shell, forwardMarks, services, ok));
        best.engineReverse = std::min(
            best.engineReverse, TimedEngineRun(world, shell, reverseMarks, services, ok));
        ok = ok && DefinitionFiles(msts) == before;

        std::vector<const InstalledFile*> wanted;
        for (int k = 0; k < static_cast<int>(FileKind::Count); ++k)
            for (const InstalledFile& file : installation.Of(static_cast<FileKind>(k)))
                if (kept.count(DefinitionKey(file.native.substr(msts.string().size() + 1))))
                    wanted.push_back(&file);
        wantedCount = wanted.size();
        best.bare = std::min(best.bare,
            BareRenames(moved, msts, store) + BareRenames(moved, store, msts) + RawRead(wanted));
    }

    std::printf("\"Go!\" in the window, one route of %zu In Use (%zu files wanted), %zu files "
                "stored and unstored; best of %d rounds\n",
        shell.RouteCount(), wantedCount, movedCount, Rounds());
    const double program = best.forward + best.reverse;
    std::printf("  window   go %9s ms  reverse %9s ms  together %9s ms\n",
        Millis(best.forward).c_str(), Millis(best.reverse).c_str(), Millis(program).c_str());
    bool met = ok;
    if (!Profiling()) {
        const double engine = best.engineForward + best.engineReverse;
        std::printf("  engine   go %9s ms  reverse %9s ms  together %9s ms\n",
            Millis(best.engineForward).c_str(), Millis(best.engineReverse).c_str(),
            Millis(engine).c_str());
        std::printf(
            "  bare renames both ways and raw read          %9s ms\n", Millis(best.bare).c_str());
        const bool nearEngine = best.forward <= ENGINE_LIMIT * best.engineForward
            && best.reverse <= ENGINE_LIMIT * best.engineReverse;
        const bool nearBare = program <= BARE_LIMIT * best.bare;
        std::printf("  window / engine: go %s, reverse %s (target %.1f): %s\n",
            Ratio(best.forward, best.engineForward).c_str(),
            Ratio(best.reverse, best.engineReverse).c_str(), ENGINE_LIMIT,
            nearEngine ? "met" : "MISSED");
        std::printf("  window / bare work: %s (target %.1f): %s\n",
            Ratio(program, best.bare).c_str(), BARE_LIMIT, nearBare ? "met" : "MISSED");
        met = met && nearEngine && nearBare;
    }
    met = PrintStart("current caches", currentStart) && met;
    met = PrintStart("empty caches", emptyStart) && met;
    if (!startOk) {
        std::printf("  START FAILED: the start-up refused the installation or built no tree\n");
        met = false;
    }
    if (!ok)
        std::printf("  RUN FAILED: move errors, or the MSTS folder did not come back whole\n");
    // What was asked, so that a run that stopped at a question says so.
    std::ifstream log(script + ".log");
    int boxes = 0;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("text: ", 0) == 0 && ++boxes <= 3)
            std::printf("  asked: %.150s\n", line.c_str() + 6);
    std::printf("  %d message boxes answered\n", boxes);
    std::fflush(stdout);
    Program().MessageBox = nullptr;
    return met ? 0 : 1;
}
