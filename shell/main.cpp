// The program: the application object, the main window and the message loop.
#include "core/program_identity.h"
#include "core/scripted_ui.h"
#include "core/shared_state.h"
#include "core/ui/qt_user_interface.h"
#include "shell/shell_state.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_setup.h"

#include <QApplication>

#include <optional>
#include <string>

int main(int argc, char** argv)
{
    // The program's state, and the shell's part of it, live as long as the program.
    quenby::ProgramState state;
    quenby::ScopedProgramState installedState(state);
    quenby::ShellState shellState;
    quenby::ScopedShellState installedShellState(shellState);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quenby"));
    // Message boxes for every floor, shown over the main window once it exists, or answered from
    // the script in scripted mode.
    quenby::QtMessageBox messages;
    const std::unique_ptr<quenby::ScriptedMessageBox> scripted = quenby::MakeScriptedMessages();
    state.MessageBox
        = scripted ? static_cast<quenby::MessageBoxService*>(scripted.get()) : &messages;
    // The services every operation is handed, with the real searches, questions and dialogs.
    quenby::ProgramWiring wiring(scripted.get());
    int result = 0;
    {
        quenby::TMainForm form(wiring.Services());
        // Only the first argument is acted on.
        std::optional<std::string> firstArgument;
        if (argc > 1)
            firstArgument = argv[1];
        quenby::ConnectMainForm(wiring.Services(), form, firstArgument);
        if (form.FormShow()) {
            form.show();
            result = app.exec();
        }
    }
    if (result == 0)
        result = shellState.ExitStatus;
    state.MessageBox = nullptr;
    return result;
}
