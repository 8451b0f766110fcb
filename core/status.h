#pragma once
// Feedback of long work: the status-code stack (panel 0), the detail panel (panel 1), report
// entries in a text pane, the trace log and the busy state.

#include "core/item_set.h"
#include "core/user_interface.h"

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

void AddReportEntry(int level, const ItemSet* item, const std::string& text, TextPane* pane);
void ClearReport(TextPane* pane);
void AppendMemoText(TextPane* pane, const std::string& text, bool translate);
void WriteMemoHeading(const std::string& heading, TextPane* pane);
void MoveMemoCaret(TextPane* pane, int position);

void ToggleTraceLog(TextPane* pane);
void WriteTraceLine(const std::string& text, TextPane* pane);
bool TraceLogIsActive();
std::string TraceLogPath(); // Windows form; empty while logging is off
// "ddd, dd, mmm yyyy ' at ' hh:mm AM/PM"
std::string FormatTraceDate(int64_t secondsSinceEpoch);

void SetBusyMode(bool flag);
void ProcessMessagesIfBusy();
// Sets the busy state for a scope and clears it on every way out.
class BusyScope {
public:
    BusyScope() { SetBusyMode(true); }
    ~BusyScope() { SetBusyMode(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void ShowHintInStatusBar();
void ShowMemoryUsage(StatusPanels* bar);
void GrowMainFormByStatusBar();

} // namespace quenby
