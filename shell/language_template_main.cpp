// Writes the English texts of the program, the message catalogue and the captions and hints of
// its windows' controls, as a language module: the template from which the build makes the
// modules it ships. Run at build time under Qt's offscreen platform; nothing is shown or saved.
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/shared_state.h"
#include "shell/item_information.h"
#include "shell/languages.h"
#include "shell/shell_state.h"
#include "shell/ui/language_texts.h"
#include "shell/ui/launch_settings_dialog.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_setup.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template file>\n", argv[0]);
        return 2;
    }
    quenby::ProgramState state;
    quenby::ScopedProgramState installedState(state);
    quenby::ShellState shellState;
    quenby::ScopedShellState installedShellState(shellState);
    quenby::StandardErrorMessages messages;
    state.MessageBox = &messages;
    QApplication app(argc, argv);
    quenby::LoadVersionInfo();

    quenby::LanguageModule module;
    for (const auto& [key, text] : quenby::EnglishMessages())
        module.messages[key] = text;
    quenby::ProgramWiring wiring;
    int result = 0;
    {
        quenby::TMainForm form(wiring.Services());
        quenby::CollectControlTexts(&form, module.controls);
        // The Easy page's labels whose captions the Information view uses.
        for (const auto& caption : quenby::INFORMATION_CAPTIONS)
            module.controls.try_emplace("MainForm." + std::string(caption.control) + ".Caption",
                std::string(caption.english));
        quenby::TGenericProgParamsBoxDlg launchSettings("", "", true, "", "", "", &form);
        quenby::CollectControlTexts(&launchSettings, module.controls);

        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << quenby::LanguageModuleText(
            module, quenby::LCID_ENGLISH_UK, state.ProductNameText, state.ProductVersionText);
        out.close();
        result = out ? 0 : 1;
    }
    state.MessageBox = nullptr;
    return result;
}
