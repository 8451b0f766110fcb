#pragma once
// The list editors as the main window opens them: over the tree's selected node, with the main
// window as their host, and the window refreshed after an OK or when a refresh is pending.

#include "tools/available_filter.h"

namespace quenby {

class TMainForm;
struct ListEditorQuestions;
struct ProgramServices;

// The editor of the family in a LIST_EDITOR_MODE; the dialog's result (QDialog::Accepted for OK).
// Questions left null are asked with the program's own dialogs.
int OpenListEditor(TMainForm& form, ProgramServices& services, FilterEditor family, int mode,
    const ListEditorQuestions& questions);

} // namespace quenby
