#include "core/user_interface.h"

#include "core/program_identity.h"
#include "core/shared_state.h"

#include <cstdio>
#include <cstdlib>

namespace quenby {

int CancellingAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return IDOK;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoDefaultNo:
        return IDNO;
    case MessageButtons::AbortRetryIgnore:
        return IDABORT;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        break;
    }
    return IDCANCEL;
}

void TextPane::AppendText(const StyledLines& text)
{
    const auto take = [this](const PaneStyle& style) {
        SetCentred(style.centred);
        SetBoldUnderline(style.underline);
        SetBold(style.bold);
        SetTabStops(style.tabStops);
    };
    for (const StyledLines::Run& run : text.runs) {
        take(run.style);
        size_t start = 0;
        while (true) {
            const size_t end = run.text.find('\n', start);
            AppendLine(run.text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    take(text.style);
}

MainWindowHost* MainWindow() { return Program().MainWindow; }

ReportPaneHost* ReportPane() { return MainWindow(); }

BusyHost* BusyWindow() { return MainWindow(); }

TextPane* MainInformationPane()
{
    ReportPaneHost* host = ReportPane();
    return host ? host->InformationPane() : nullptr;
}

ScopedHourglass::ScopedHourglass()
    : m_window(BusyWindow())
{
    if (m_window) {
        m_previous = m_window->Hourglass();
        m_window->SetHourglass(true);
    }
}

ScopedHourglass::~ScopedHourglass()
{
    // The window installed now, should it have gone meanwhile.
    if (BusyHost* window = BusyWindow())
        window->SetHourglass(m_previous);
}

int StandardErrorMessages::Show(
    const std::string& caption, const std::string& text, MessageIcon, MessageButtons buttons)
{
    std::string shown = text;
    for (char& c : shown)
        if (c == '\r')
            c = '\n';
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), shown.c_str());
    std::fflush(stderr);
    return CancellingAnswer(buttons);
}

MessageBoxService& Messages()
{
    // A box is read beside the report that led to it.
    if (ReportPaneHost* host = ReportPane())
        host->ShowHeldReport();
    ProgramState& program = Program();
    if (MessageBoxService* installed = program.MessageBox)
        return *installed;
    return program.UnattendedMessages;
}

int ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    return Messages().Show(Program().ProductNameText, text, icon, buttons);
}

void StopProgram(int exitCode)
{
    if (const StopHook& hook = Program().Stop)
        hook(exitCode);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(exitCode);
}

} // namespace quenby
