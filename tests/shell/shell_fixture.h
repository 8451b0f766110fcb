#pragma once
// A generated MSTS installation with its registry entries, and the main window started on it.

#include "core/settings.h"
#include "engine/move_engine.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "shell/startup_settings.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_setup.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"
#include "tools/where_used.h"

#include <QApplication>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quenby::testing {

// Writes the generated installation into C:\MSTS (once per call) and the settings of a normal
// start: MSTS's key and a storage folder that exists.
inline bool GenerateInstallation(TestEnvironment& env, const std::string& preset = "small")
{
    const std::string tool = ToolsFolder() + "/make-msts-tree";
    if (!std::filesystem::exists(tool))
        return false;
    const std::string host = env.HostPath(TestEnvironment::Msts);
    std::filesystem::remove_all(host);
    const std::string command
        = "python3 '" + tool + "' --preset " + preset + " --seed 5 '" + host + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    InvalidateListingCache();
    auto& store = RegistryStore::Instance();
    store.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "Path", TestEnvironment::Msts);
    store.WriteString(RegistryRoot::LocalMachine, MSTS_KEY, "EXE Path", TestEnvironment::Msts);
    WriteSetting("Store Path", TestEnvironment::Store);
    WriteSetting("MSTS EXE Path", std::string(TestEnvironment::Msts) + "\\TRAIN.EXE");
    return true;
}

// Lets the window's queued work (the tree's change delay) run.
inline void Settle(int milliseconds = 80)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The services a test's main window is given: the real where-used searches, a duplicate question
// and dialogs that cancel (the scenario file dialogs too), and the program's own stand-ins for the
// parts not built.
class WindowServices {
public:
    WindowServices()
    {
        services.engine.whereUsed = &whereUsed;
        services.engine.duplicateQuestion = &question;
        services.links.SelectFolder
            = [](const std::string&, const std::string&, const std::string&) { return ""; };
        services.links.SetUpStorageFolder = [] { return false; };
        services.links.ShowTSectionChoice = [](RecordList<ConflictInfo>&) { return false; };
        services.links.ChooseScenarioFile
            = [](const std::string&, const std::string&) { return std::string(); };
        services.links.ChooseOpenScenarioFile
            = [](const std::string&, const std::string&) { return std::string(); };
        FillWindowlessHooks(services);
    }
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

    class CancelledQuestion : public DuplicateFileQuestion {
    public:
        DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Cancel; }
    };
    ToolsWhereUsedSearch whereUsed;
    CancelledQuestion question;
    ProgramServices services;
};

// The main window through start-up and its first tick; the services outlive it.
inline std::unique_ptr<TMainForm> StartMainForm(WindowServices& services)
{
    auto form = std::make_unique<TMainForm>(services.services);
    ConnectMainForm(services.services, *form);
    if (!form->FormShow())
        return form;
    form->show();
    form->Timer1Timer();
    Settle();
    return form;
}

} // namespace quenby::testing
