#pragma once
// How logic talks to the user. Logic never touches a widget: it calls these interfaces, which the
// Qt layer (core/ui and the other ui folders) implements, and tests implement with recorders.

#include <functional>
#include <string>
#include <vector>

namespace quenby {

enum class MessageIcon { None, Error, Warning, Information, Question };
// YesNoDefaultNo: Yes and No with No as the default button, for questions whose Yes is the risky
// answer.
enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore,
    YesNoDefaultNo
};
// Return codes of a message box, as the Windows program knew them.
enum MessageResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// The answer of a box that nobody answers: its safe way out (Cancel, No, Abort; OK when it has
// only OK).
int CancellingAnswer(MessageButtons buttons);

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows a modal box and gives the button pressed; closing the box gives the cancelling answer.
    virtual int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons)
        = 0;
};

// The paragraph and typing attributes of a pane's lines.
struct PaneStyle {
    bool centred = false;
    bool bold = false;
    bool underline = false;
    std::vector<int> tabStops; // in points
    bool operator==(const PaneStyle&) const = default;
};

// Lines built as text, to be handed to a pane in one piece: each run is lines of one style
// joined by line feeds, and `style` is what the pane appends with after them.
struct StyledLines {
    struct Run {
        PaneStyle style;
        std::string text;
    };
    std::vector<Run> runs;
    PaneStyle style;
};

// A rich-text pane (the Information pane and the list editors' panes).
class TextPane {
public:
    virtual ~TextPane() = default;
    virtual int LineCount() const = 0;
    // Appends one line at the end; false when the pane refuses it.
    virtual bool AppendLine(const std::string& line) = 0;
    virtual void Clear() = 0;
    virtual std::string Text() const = 0; // lines joined by "\n"
    virtual void SetText(const std::string& text) = 0;
    virtual int TextLength() const = 0; // in characters
    virtual void SetCaret(int position) = 0; // an empty selection, scrolled into view
    // Paragraph and typing attributes for what is appended next.
    virtual void SetCentred(bool centred) = 0;
    virtual void SetBoldUnderline(bool on) = 0;
    virtual void SetBold(bool on) = 0;
    virtual void SetTabStops(const std::vector<int>& points) = 0;
    // What the pane holds now is shown in a fixed-pitch font, so that columns of figures line
    // up; what is appended later has the pane's normal font.
    virtual void SetFixedPitchText() = 0;
    // Appends the lines as if each had been appended with its style, then takes the text's
    // style; a pane that can lays them out once.
    virtual void AppendText(const StyledLines& text);
};

class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual std::string PanelText(int panel) const = 0;
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    virtual void SetPanelWidth(int panel, int width) = 0;
    virtual int Height() const = 0;
    // Repaints at once (long work runs on the interface thread); may throttle to a few ms.
    virtual void Repaint() = 0;
    // How far a run of known length is ("1,234 of 31,800" and a bar); a total of 0 hides it.
    // Shown with the panels' next repaint. Bars that show no progress keep the default.
    virtual void SetProgress(long long done, long long total) { }
};

// The main window, in the few small parts that one caller or another needs of it. A caller holds
// the part it uses; the window implements them all as MainWindowHost.

// Where report lines go (the Information pane).
class ReportPaneHost {
public:
    virtual ~ReportPaneHost() = default;
    virtual TextPane* InformationPane() = 0;
    // While held (holds nest), what is written to the pane is kept as text; each end of a hold
    // hands what was kept to the pane in one piece, and so does ShowHeldReport. A host whose
    // pane costs nothing need not hold.
    virtual void HoldReport(bool hold) { }
    virtual void ShowHeldReport() { }
};

// The status bar and the hint it shows.
class StatusBarHost {
public:
    virtual ~StatusBarHost() = default;
    virtual StatusPanels* StatusBar() = 0;
    virtual std::string CurrentHint() const = 0;
};

// The busy state: controls that are disabled, pending events, the hourglass.
class BusyHost {
public:
    virtual ~BusyHost() = default;
    // The tool bar and page control, disabled while busy.
    virtual void SetBusyControlsEnabled(bool enabled) = 0;
    // Lets the application handle all pending window messages.
    virtual void ProcessPendingEvents() = 0;
    virtual void SetHourglass(bool on) = 0;
    virtual bool Hourglass() const = 0;
};

// Where the window stands, for placing dialogs and saving its position.
class WindowPlacementHost {
public:
    virtual ~WindowPlacementHost() = default;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool IsMaximized() const = 0;
};

// The language menu and the shell's own part of applying the settings.
class SettingsMenuHost {
public:
    virtual ~SettingsMenuHost() = default;
    // Language menu: item tags in menu order, and their check marks.
    virtual std::vector<int> LanguageMenuTags() const = 0;
    virtual void SetLanguageMenuChecked(int index, bool checked) = 0;
    // Menu check marks, check boxes, pages.
    virtual void ApplySettingsToMainForm() = 0;
};

class MainWindowHost : public ReportPaneHost,
                       public StatusBarHost,
                       public BusyHost,
                       public WindowPlacementHost,
                       public SettingsMenuHost { };

// Boxes nobody sees: written to standard error, answered with the box's cancelling answer
// (Cancel, No, Abort, or OK for a box with only OK).
class StandardErrorMessages : public MessageBoxService {
public:
    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override;
};

// The implementations in use are the program state's (ProgramState::MessageBox and MainWindow).
// Until main or a test installs its own, message boxes go to standard error (its
// UnattendedMessages), and there is no main window.
MessageBoxService& Messages();
// The installed main window and its parts; null without one.
MainWindowHost* MainWindow();
ReportPaneHost* ReportPane();
BusyHost* BusyWindow();
// The Information pane of the main window; null without a window or a pane.
TextPane* MainInformationPane();

// Shows the hourglass for its lifetime and gives back the cursor it found; nothing without a
// main window.
class ScopedHourglass {
public:
    ScopedHourglass();
    ~ScopedHourglass();
    ScopedHourglass(const ScopedHourglass&) = delete;
    ScopedHourglass& operator=(const ScopedHourglass&) = delete;

private:
    BusyHost* m_window = nullptr;
    bool m_previous = false;
};

// A message box captioned with the product name.
int ShowMessage(
    const std::string& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);
inline void ShowError(const std::string& text) { ShowMessage(text, MessageIcon::Error); }

// The orderly stop: the message has been shown, the program ends with the exit code. Tests
// install a hook that throws instead (ProgramState::Stop), so that the stop can be observed.
using StopHook = std::function<void(int exitCode)>;
[[noreturn]] void StopProgram(int exitCode);

} // namespace quenby
