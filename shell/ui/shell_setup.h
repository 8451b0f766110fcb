#pragma once
// The program's services as main makes them: the real searches, questions and dialogs of the
// folders that provide them, and the main window's own part once it exists.

#include "shell/program_services.h"

#include <memory>
#include <optional>
#include <string>

namespace quenby {

class ScriptedMessageBox;
class TMainForm;

// Owns the services' real objects for the program's lifetime and fills the services from them:
// the where-used searches, the duplicate-file dialog (the script's answers in scripted mode), the
// folder picker, the storage-folder set-up, the TSECTION.DAT choice, the scenario file dialogs
// (answered from the script when one is given) and the hooks before a window fills them. The main
// window's part, and the splash work that the window owns, are filled by ConnectMainForm.
class ProgramWiring {
public:
    explicit ProgramWiring(ScriptedMessageBox* script = nullptr);
    ~ProgramWiring();
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

    ProgramServices& Services() { return m_services; }

private:
    std::unique_ptr<WhereUsedSearch> m_whereUsed;
    std::unique_ptr<DuplicateFileQuestion> m_duplicateQuestion;
    ProgramServices m_services;
};

// The main window becomes the program's (ProgramState::MainWindow: the status bar, Information
// pane and busy state every floor reports to) and the engine's shell, launches programs, raises
// their windows and owns the splash that runs the start-up work; the services must not be used
// after the window is gone.
// firstArgument: the program's first command-line argument, acted on by the splash's work.
void ConnectMainForm(
    ProgramServices& services, TMainForm& form, std::optional<std::string> firstArgument = {});

} // namespace quenby
