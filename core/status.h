#pragma once
// Feedback of long work: the status-code stack (panel 0), the detail panel (panel 1), report
// entries in a text pane, the trace log and the busy state.

#include "core/item_set.h"
#include "core/shared_state.h"
#include "core/user_interface.h"

#include <cstdint>
#include <string>

namespace quenby {

inline constexpr int REPORT_LEVEL_REPORT = 0;
inline constexpr int REPORT_LEVEL_WARNING = 1;
inline constexpr int REPORT_LEVEL_ERROR = 2;

void PushStatusText(const std::string& code);
void PopStatusText();
// Pushes a code for the life of a scope and pops it on every way out.
class StatusScope {
public:
    explicit StatusScope(const std::string& code) { PushStatusText(code); }
    ~StatusScope() { PopStatusText(); }
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;
};

// Panel 1 of the main window's status bar; empty when there is no main window.
void SetStatusDetail(const std::string& text);
std::string StatusDetail();
// A trace line while tracing, then a repaint of the main window's status bar. The bar and pane
// default to the main window's.
void RefreshStatusBar(StatusPanels* bar = nullptr, TextPane* pane = nullptr);
// Sets panel 1 and refreshes, at most every few milliseconds unless forced: for readers that
// report every file of a large collection.
void ShowProgressDetail(const std::string& text, bool force = false);
// How far a run of known length is, in the main window's status bar beside the panels; a total of
// 0 hides it. Refreshes as ShowProgressDetail does.
void ShowRunProgress(long long done, long long total);
// The shortest time between two refreshes of ShowProgressDetail (20 ms unless a test sets it).
// While the trace log runs every call refreshes, so that the log misses no file.
void SetProgressRefreshInterval(int milliseconds);

// The message text of one item-kind bit of PType; any other value, a combination of bits
// included, gives the text of "Unknown".
std::string GetItemTypeText(uint32_t kindBit);

// Numbered entries under the report heading; without a pane a warning box. Levels below
// ReportThreshold and, when "Suppress Warnings" is set, warnings are not shown.
void AddReportEntry(int level, const ItemSet* item, const std::string& text, TextPane* pane);
void ClearReport(TextPane* pane);
// Appends the text split at line feeds (a carriage return also breaks the line, as the pane shows
// it); the translate flag first turns the escapes of simulator texts into the characters. A line
// the pane refuses is skipped.
void AppendMemoText(TextPane* pane, const std::string& text, bool translate);
void WriteMemoHeading(const std::string& heading, TextPane* pane);
void MoveMemoCaret(TextPane* pane, int position);

// Starts the trace log (a pane is needed, and shows the start line) or stops it: the end line is
// written, the pane (when given) is given the log's whole content, and the file is deleted.
// Failures show one of three fixed English boxes.
void ToggleTraceLog(TextPane* pane);
// A failed write stops the log.
void WriteTraceLine(const std::string& text, TextPane* pane);
bool TraceLogIsActive();
std::string TraceLogPath(); // Windows form; empty while logging is off

// A phase of long work whose report reaches the Information pane in one piece: what the work
// writes to the pane is built as text and handed over when the phase ends, or before a box is
// shown. Phases nest; each end hands over what the inner one wrote.
class ReportPhase {
public:
    ReportPhase();
    ~ReportPhase();
    ReportPhase(const ReportPhase&) = delete;
    ReportPhase& operator=(const ReportPhase&) = delete;

private:
    ReportPaneHost* m_host;
};

void ProcessMessagesIfBusy();
// The one way to be busy: sets the busy state for a scope and gives back the state it found on
// every way out, so that a step that runs inside another long operation does not end the outer
// one's busy state. An operation that shows a box before it ends ends its scope first. Busy work
// is a report phase.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ReportPhase m_phase;
    bool m_wasBusy;
};

void ShowHintInStatusBar();
void ShowMemoryUsage(StatusPanels* bar);
void GrowMainFormByStatusBar();

} // namespace quenby
