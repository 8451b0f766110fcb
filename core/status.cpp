#include "core/status.h"

#include "core/date_text.h"

#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/file_system.h"

#include <chrono>
#include <cstdio>

namespace quenby {

namespace {

    // The trace log's three boxes are English whatever the language: the log is for the developer.
    constexpr const char* LOG_OPEN_ERROR = "LogFile Open Error";
    constexpr const char* LOG_WRITE_ERROR = "LogFile Write Error - Logging Stopped";
    constexpr const char* LOG_CLOSE_ERROR = "LogFile Close Error";

    using ProgressClock = std::chrono::steady_clock;

    TraceLogState& Trace() { return Program().TraceLog; }

    StatusPanels* MainStatusBar()
    {
        StatusBarHost* window = MainWindow();
        return window ? window->StatusBar() : nullptr;
    }

    void RepaintMainStatusBar()
    {
        Program().LastStatusRepaint = ProgressClock::now();
        if (StatusPanels* bar = MainStatusBar())
            bar->Repaint();
    }

    void ShowLogBox(const char* text) { ShowMessage(text, MessageIcon::Warning); }

    // The log is written the way a text-mode stream on Windows writes: every line feed becomes
    // CR LF. Each write goes to the file at once, so the log survives a crash that follows it.
    bool WriteLogText(FILE* file, const std::string& text)
    {
        if (!file)
            return false;
        std::string bytes;
        bytes.reserve(text.size() + 16);
        for (char c : text) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            return false;
        return std::fflush(file) == 0 && !std::ferror(file);
    }

    // The log read back as the pane shows it: CR LF, a lone CR or a lone LF each end a line, and
    // the break after the last line opens no empty one.
    std::string LogTextForPane(const std::string& bytes)
    {
        std::string text;
        text.reserve(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    ++i;
                text += '\n';
            } else {
                text += bytes[i];
            }
        }
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // The item's lines of a report entry: the list kind with its route or the global settings
    // for a named list, the folder for anything else.
    std::string ItemPart(const ItemSet& item)
    {
        if (item.PType & PTYPE_LIST_KINDS) {
            std::string part = "\n" + GetItemTypeText(item.PType & PTYPE_LIST_KINDS) + ":\n";
            part += StartsWithText(item.Folder, "ROUTES") ? Msg("TYPE_ROUTE_LEG")
                                                          : Msg("TREE_HEADING_GLOBAL");
            return part + ": '" + item.Folder + "'";
        }
        return Msg("GENERAL_NOT_FOUND2") + item.Folder + "'";
    }

    std::string LevelHeader(int level)
    {
        if (level <= REPORT_LEVEL_REPORT)
            return Msg("REPORT_REPORT_HEADER");
        if (level == REPORT_LEVEL_WARNING)
            return Msg("REPORT_WARNING_HEADER");
        return Msg("REPORT_ERROR_HEADER");
    }

    void AppendPaneLines(TextPane* pane, const std::string& piece)
    {
        // CR LF counts as one break; a carriage return alone breaks the line as the pane shows it.
        size_t end = piece.size();
        if (end > 0 && piece[end - 1] == '\r')
            --end;
        size_t start = 0;
        while (true) {
            const size_t cr = piece.find('\r', start);
            if (cr == std::string::npos || cr >= end) {
                pane->AppendLine(piece.substr(start, end - start));
                return;
            }
            pane->AppendLine(piece.substr(start, cr - start));
            start = cr + 1;
        }
    }

    void StartTraceLog(TextPane* pane)
    {
        const std::string line = "Logging Started on " + FormatTraceDate(NowSeconds()) + "\n";
        TempFile temp = CreateTempFile("QB");
        if (temp.file && WriteLogText(temp.file, line)) {
            Trace().file = temp.file;
            Trace().fileName = temp.windowsPath;
            ++Trace().generation;
            MoveMemoCaret(pane, -1);
            pane->AppendLine(line.substr(0, line.size() - 1));
            Trace().active = true;
            return;
        }
        if (temp.file)
            std::fclose(temp.file);
        if (!temp.windowsPath.empty())
            DeleteFileAt(temp.windowsPath);
        ShowLogBox(LOG_OPEN_ERROR);
    }

    void StopTraceLog(TextPane* pane)
    {
        // Off first, so that nothing that runs while a box is up writes to the closing log, and a
        // log started meanwhile is a log of its own.
        Trace().active = false;
        FILE* file = Trace().file;
        Trace().file = nullptr;
        const std::string fileName = Trace().fileName;
        Trace().fileName.clear();

        if (!WriteLogText(file, "\nLogging Ended on " + FormatTraceDate(NowSeconds()) + "\n"))
            ShowLogBox(LOG_CLOSE_ERROR);
        if (file)
            std::fclose(file);
        std::string bytes;
        if (pane && ReadWholeFile(fileName, bytes))
            pane->SetText(LogTextForPane(bytes));
        DeleteFileAt(fileName);
    }

} // namespace

void PushStatusText(const std::string& code)
{
    Program().StatusStack.Insert(0, code);
    if (StatusPanels* bar = MainStatusBar())
        bar->SetPanelText(0, code);
    RefreshStatusBar(MainStatusBar(), MainInformationPane());
}

void PopStatusText()
{
    StatusPanels* bar = MainStatusBar();
    if (!Program().StatusStack.Empty()) {
        Program().StatusStack.Delete(0);
        if (bar)
            bar->SetPanelText(
                0, Program().StatusStack.Empty() ? std::string() : Program().StatusStack[0]);
    }
    if (bar)
        bar->SetPanelText(1, std::string());
    RepaintMainStatusBar();
}

void SetStatusDetail(const std::string& text)
{
    if (StatusPanels* bar = MainStatusBar())
        bar->SetPanelText(1, text);
}

std::string StatusDetail()
{
    StatusPanels* bar = MainStatusBar();
    return bar ? bar->PanelText(1) : std::string();
}

void RefreshStatusBar(StatusPanels* bar, TextPane* pane)
{
    if (!bar)
        bar = MainStatusBar();
    if (!pane)
        pane = MainInformationPane();
    if (Trace().active) {
        const std::string panel0 = bar ? bar->PanelText(0) : std::string();
        const std::string panel1 = bar ? bar->PanelText(1) : std::string();
        WriteTraceLine(panel0 + ": " + panel1, pane);
    }
    RepaintMainStatusBar();
}

void ShowProgressDetail(const std::string& text, bool force)
{
    SetStatusDetail(text);
    const ProgramState& program = Program();
    if (force || program.TraceLog.active
        || ProgressClock::now() - program.LastStatusRepaint >= program.ProgressInterval)
        RefreshStatusBar();
}

void ShowRunProgress(long long done, long long total)
{
    StatusPanels* bar = MainStatusBar();
    if (!bar)
        return;
    bar->SetProgress(done, total);
    const ProgramState& program = Program();
    if (done == 0 || done >= total
        || ProgressClock::now() - program.LastStatusRepaint >= program.ProgressInterval)
        RepaintMainStatusBar();
}

void SetProgressRefreshInterval(int milliseconds)
{
    Program().ProgressInterval = std::chrono::milliseconds(milliseconds);
}

std::string GetItemTypeText(uint32_t kindBit)
{
    switch (kindBit) {
    case PTYPE_GLOBAL:
        return Msg("TYPE_GLOBAL_LEG");
    case PTYPE_ROUTE:
        return Msg("TYPE_ROUTE_LEG");
    case PTYPE_ACTIVITY:
        return Msg("TYPE_ACTIVITY_LEG");
    case PTYPE_EXPLORE_MODE_CONSIST:
        return Msg("TYPE_EXPLORE_MODE_CONSIST_LEG");
    case PTYPE_HEADING:
        return Msg("TYPE_HEADING_LEG");
    case PTYPE_MAINTENANCE_CONSIST:
        return Msg("TYPE_MAINTENANCE_CONSIST_LEG");
    case PTYPE_MAINTENANCE_STOCK:
        return Msg("TYPE_MAINTENANCE_STOCK_LEG");
    case PTYPE_CONSIST:
        return Msg("TYPE_CONSIST_LEG");
    case PTYPE_PATH:
        return Msg("TYPE_PATH_LEG");
    case PTYPE_EXPLORE_MODE_PATH:
        return Msg("TYPE_EXPLORE_MODE_PATH_LEG");
    case PTYPE_MAINTENANCE_PATH:
        return Msg("TYPE_MAINTENANCE_PATH_LEG");
    case PTYPE_STOCK_ITEM:
        return Msg("TYPE_STOCK_ITEM_LEG");
    default:
        return Msg("TYPE_UNKNOWN_LEG");
    }
}

void AddReportEntry(int level, const ItemSet* item, const std::string& text, TextPane* pane)
{
    const std::string itemPart = item ? ItemPart(*item) : std::string();
    if (level < Program().ReportThreshold)
        return;
    if (level == REPORT_LEVEL_WARNING && ReadSettingBool("Suppress Warnings"))
        return;

    if (!pane) {
        std::string boxText = text;
        if (item)
            boxText += itemPart + Msg("GENERAL_NOT_FOUND3") + item->FileName + "'"
                + Msg("GENERAL_NOT_FOUND4") + item->Description + "'";
        ShowMessage(boxText, MessageIcon::Warning);
        return;
    }

    if (pane->LineCount() < 2) {
        Program().ReportEntryCount = 0;
        WriteMemoHeading(Msg("REPORT_HEADER"), pane);
    }
    ++Program().ReportEntryCount;
    std::string entry
        = LevelHeader(level) + " " + std::to_string(Program().ReportEntryCount) + "\n" + text;
    if (item)
        entry += itemPart + Msg("GENERAL_NOT_FOUND3") + item->FileName + "'"
            + Msg("GENERAL_NOT_FOUND4") + item->Description + "'\n";
    else
        entry += "\n";
    AppendMemoText(pane, entry, false);
}

void ClearReport(TextPane* pane)
{
    if (pane)
        pane->Clear();
    Program().ReportEntryCount = 0;
}

void AppendMemoText(TextPane* pane, const std::string& text, bool translate)
{
    std::string shown = text;
    if (translate) {
        shown = ReplaceAll(std::move(shown), "\\n", "\n");
        shown = ReplaceAll(std::move(shown), "\r", "\n");
        shown = ReplaceAll(std::move(shown), "\\t", "\t");
        shown = ReplaceAll(std::move(shown), "\\\"", "\"");
    }
    if (Trace().active)
        WriteTraceLine(shown, pane);
    if (shown.empty() || !pane)
        return;
    size_t start = 0;
    while (true) {
        const size_t lf = shown.find('\n', start);
        if (lf == std::string::npos) {
            AppendPaneLines(pane, shown.substr(start));
            return;
        }
        AppendPaneLines(pane, shown.substr(start, lf - start));
        start = lf + 1;
    }
}

void WriteMemoHeading(const std::string& heading, TextPane* pane)
{
    if (!pane)
        return;
    MoveMemoCaret(pane, -1);
    pane->AppendLine(std::string());
    pane->SetCentred(true);
    pane->SetBoldUnderline(true);
    pane->AppendLine(heading);
    pane->SetBoldUnderline(false);
    pane->SetCentred(false);
    pane->SetTabStops({ 20, 40, 130 });
    pane->AppendLine(std::string());
}

void MoveMemoCaret(TextPane* pane, int position)
{
    if (!pane)
        return;
    pane->SetCaret(position < 0 ? pane->TextLength() : position);
}

void ToggleTraceLog(TextPane* pane)
{
    if (Trace().active)
        StopTraceLog(pane);
    else if (pane)
        StartTraceLog(pane);
}

void WriteTraceLine(const std::string& text, TextPane* pane)
{
    // While the failure is shown the window keeps running; what it writes then is not logged,
    // and only one box is shown for a broken log.
    if (!Trace().active || Trace().reportingFailure)
        return;
    if (!WriteLogText(Trace().file, text + "\n")) {
        const unsigned failed = Trace().generation;
        Trace().reportingFailure = true;
        ShowLogBox(LOG_WRITE_ERROR);
        Trace().reportingFailure = false;
        // Stopped, never toggled, and only the log that failed: one stopped meanwhile must not
        // start again, one started meanwhile is sound.
        if (Trace().active && Trace().generation == failed)
            StopTraceLog(pane);
    }
}

bool TraceLogIsActive() { return Trace().active; }

std::string TraceLogPath() { return Trace().fileName; }

namespace {
    void SetBusyMode(bool flag)
    {
        Program().BusyMode = flag;
        if (BusyHost* window = BusyWindow())
            window->SetBusyControlsEnabled(!flag);
    }
} // namespace

ReportPhase::ReportPhase()
    : m_host(ReportPane())
{
    if (m_host)
        m_host->HoldReport(true);
}

ReportPhase::~ReportPhase()
{
    // A window that went meanwhile is not reached through the pointer kept.
    if (m_host && m_host == ReportPane())
        m_host->HoldReport(false);
}

BusyScope::BusyScope()
    : m_wasBusy(Program().BusyMode)
{
    SetBusyMode(true);
}

BusyScope::~BusyScope() { SetBusyMode(m_wasBusy); }

void ProcessMessagesIfBusy()
{
    if (!Program().BusyMode)
        return;
    if (BusyHost* window = BusyWindow())
        window->ProcessPendingEvents();
}

void ShowHintInStatusBar()
{
    const StatusBarHost* window = MainWindow();
    const std::string hint = window ? window->CurrentHint() : std::string();
    const size_t bar = hint.find('|');
    SetStatusDetail(bar == std::string::npos ? hint : hint.substr(bar + 1));
}

void ShowMemoryUsage(StatusPanels* bar)
{
    if (!bar)
        return;
    const HeapStats stats = CurrentHeapStats();
    bar->SetPanelText(1,
        "Dynamic Memory Usage- Allocated: " + std::to_string(stats.allocated)
            + " - Free: " + std::to_string(stats.free));
}

void GrowMainFormByStatusBar()
{
    MainWindowHost* window = MainWindow();
    if (!window || !window->StatusBar())
        return;
    const bool remembered = Program().WindowSizeSaveSuppressed;
    Program().WindowSizeSaveSuppressed = true;
    window->SetHeight(window->Height() + window->StatusBar()->Height());
    Program().WindowSizeSaveSuppressed = remembered;
}

} // namespace quenby
