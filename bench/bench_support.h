#pragma once
// What every benchmark here shares: a private world around a generated installation (drive C:
// over the folder that holds it, an empty storage folder, a registry file of its own, a main
// window that only keeps what it is told), the installation's files sorted by kind, the raw read
// they are compared with, and the figures printed.

#include "core/user_interface.h"
#include "shell/main_form_state.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace quenby::bench {

// One file of the installation.
struct InstalledFile {
    std::string native; // host path
    std::string folder; // Windows form relative to the MSTS folder, on-disk case
    std::string name; // on-disk case
    uint64_t size = 0;
};

enum class FileKind { Stock, Consist, Path, Activity, Route, Service, Traffic, Count };
const char* KindName(FileKind kind);

// The files the readers take, found by walking the host tree once.
struct Installation {
    std::vector<InstalledFile> files[static_cast<int>(FileKind::Count)];
    const std::vector<InstalledFile>& Of(FileKind kind) const
    {
        return files[static_cast<int>(kind)];
    }
    size_t FileCount() const;
    uint64_t ByteCount(FileKind kind) const;
};

// Walks <mstsNative>. Stock is TRAINS\TRAINSET\<folder>\*.eng|*.wag, consists
// TRAINS\CONSISTS\*.con, and a route's files lie in its .trk folder and in its PATHS, ACTIVITIES,
// SERVICES and TRAFFIC folders, whatever their letter case.
Installation FindInstallation(const std::string& mstsNative);
// TRAINS\TRAINSET\<folder> as the stock id's folder, i.e. "<folder>\<name>".
std::string StockId(const InstalledFile& file);

// A status bar and an Information pane that keep only what a report needs.
class QuietStatusBar : public StatusPanels {
public:
    std::string PanelText(int panel) const override;
    void SetPanelText(int panel, const std::string& text) override;
    void SetPanelWidth(int, int) override { }
    int Height() const override { return 19; }
    void Repaint() override { ++repaints; }

    std::string panels[2];
    long repaints = 0;
};

class QuietPane : public TextPane {
public:
    int LineCount() const override { return lineCount; }
    bool AppendLine(const std::string& line) override;
    void Clear() override { lineCount = 0; }
    std::string Text() const override { return {}; }
    void SetText(const std::string&) override { }
    int TextLength() const override { return 0; }
    void SetCaret(int) override { }
    void SetCentred(bool) override { }
    void SetBoldUnderline(bool) override { }
    void SetBold(bool) override { }
    void SetTabStops(const std::vector<int>&) override { }
    void SetFixedPitchText() override { }

    int lineCount = 0;
    std::vector<std::string> firstLines; // the first few, to show what went wrong
};

class QuietMainWindow : public MainWindowHost {
public:
    StatusPanels* StatusBar() override { return &bar; }
    TextPane* InformationPane() override { return &pane; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    int Width() const override { return 800; }
    int Height() const override { return 600; }
    void SetHeight(int) override { }
    bool IsMaximized() const override { return false; }
    void SetBusyControlsEnabled(bool) override { }
    void ProcessPendingEvents() override { }
    void SetHourglass(bool) override { }
    bool Hourglass() const override { return false; }
    std::string CurrentHint() const override { return {}; }
    std::vector<int> LanguageMenuTags() const override { return {}; }
    void SetLanguageMenuChecked(int, bool) override { }
    void ApplySettingsToMainForm() override { }

    QuietStatusBar bar;
    QuietPane pane;
};

// Message boxes are counted and the first few kept; every box answers with its first button.
class CountingMessages : public MessageBoxService {
public:
    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override;
    int count = 0;
    std::vector<std::string> first;
};

// Drive C: is the folder that holds the MSTS folder, which becomes MstsFolder; the storage
// folder C:\STORE beside it is made empty (with an empty QBDATA) and removed again at the end.
// A STORE there that the benchmark did not make is never touched: the world is then not ready.
class BenchWorld {
public:
    explicit BenchWorld(const std::string& mstsNative);
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Problem() const { return m_problem; }
    const std::string& MstsNative() const { return m_msts; }
    // The world's own temporary folder, removed at the end.
    const std::string& TempNative() const { return m_temp; }
    // Deletes the data folder's files, so that every cache starts empty.
    void EmptyCaches();
    // Folder listings are forgotten, as at a fresh start of the program.
    void FreshStart();

    QuietMainWindow window;
    CountingMessages messages;

private:
    std::string m_msts;
    std::string m_store;
    std::string m_temp;
    std::string m_problem;
    bool m_ready = false;
};

// Controls that take every setting and show nothing.
class NoControls : public FormControls {
public:
    void SetEnabled(std::string_view, bool) override { }
    bool IsEnabled(std::string_view) const override { return false; }
    void SetVisible(std::string_view, bool) override { }
    bool IsVisible(std::string_view) const override { return false; }
    void SetChecked(std::string_view, bool) override { }
    bool IsChecked(std::string_view) const override { return false; }
    void SetCaption(std::string_view, const std::string&) override { }
    std::string Caption(std::string_view) const override { return {}; }
    void SetHint(std::string_view, const std::string&) override { }
    std::string Hint(std::string_view) const override { return {}; }
    void SetPicture(std::string_view, int) override { }
    void DisableMenuItems(std::string_view) override { }
    int PageIndex(std::string_view name) const override
    {
        return name == "MainPageControl" ? MAIN_PAGE_CLASSIC : CLASSIC_TAB_SIMULATION;
    }
    void SetPageIndex(std::string_view, int) override { }
    void SetRows(std::string_view, const std::vector<std::string>&) override { }
    void SetRowIndex(std::string_view, int) override { }
    int RowIndex(std::string_view) const override { return -1; }
    void SetWindowCaption(const std::string&) override { }
    std::string WindowCaption() const override { return {}; }
};

// --- Measuring ---------------------------------------------------------------------------------
// How many times each build from empty caches and start with current caches is repeated; the
// figures are the best of them.
int Rounds();
void SetRounds(int rounds);
// Elapsed time. The builders parse stale files ahead on worker threads, so the time the user
// waits is the measure; a clock of the calling thread alone would leave the workers' share out.
// On a shared machine waiting for a processor blurs the figures: the best of the rounds counts.
struct Clock {
    static double now()
    {
        struct timespec t { };
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};
// Processor time of every thread of the process, user and system: the work a build costs,
// whichever threads did it.
inline double ProcessCpuNow()
{
    struct timespec t { };
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double SecondsSince(double start)
{
    return Clock::now() - start;
} // Reads every byte of the files through a plain buffer, parsing nothing. Seconds.
double RawRead(const std::vector<const InstalledFile*>& files, uint64_t* bytes = nullptr);
std::vector<const InstalledFile*> Pointers(const std::vector<InstalledFile>& files);
// The host folders that hold the files, each once in the order first met, and with them the
// folders that many levels above each (what a builder lists on its way to the files).
std::vector<std::string> FoldersOf(const std::vector<const InstalledFile*>& files, int parents = 0);
// The least work that can tell whether a cache is current: each folder opened once, listed
// once, and the date of every entry taken relative to the open folder. Seconds; entries gets the
// number of entries dated.
double DateFloor(const std::vector<std::string>& folders, size_t* entries = nullptr);
// Best of the rounds of the raw read and of the date floor, so that both limits are measured
// as the figures are.
double BestRawRead(const std::vector<const InstalledFile*>& files);
double BestDateFloor(const std::vector<std::string>& folders);
// Peak resident set of the process so far, in KiB.
long PeakKib();

// QUENBY_BENCH_PROFILE=1: only the work measured runs, not the limits beside it, so that a
// profiler sees the program's own work; the ratios are then not printed.
bool Profiling();

// --- Printing ----------------------------------------------------------------------------------
std::string Millis(double seconds);
std::string Ratio(double value, double reference);
std::string MiB(uint64_t bytes);
std::string Kib(long kib);
// The targets: with current caches within this many times the date floor, from empty caches
// within this many times the raw read.
constexpr double CURRENT_FLOOR_LIMIT = 1.2;
constexpr double EMPTY_RAW_LIMIT = 1.5;
// "met" or "MISSED" for a ratio against its limit.
const char* Verdict(double seconds, double raw, double limit);

} // namespace quenby::bench
