#pragma once
// Scanners of the references an engine or wagon makes to files of other stock folders: the Sound
// and CabView entries of an .eng/.wag and the File entries of its .cvf and .sms files. They list
// the alias folders reached and report references that lead nowhere.

#include <string>

namespace quenby {

class StringList;
struct Collection;
class TextPane;

// Every scanner reads <root>\<relativePath> (relativePath starts with TRAINS\TRAINSET\) and looks
// for referenced files under root first, then otherRoot. Alias entries are folders relative to
// TRAINS\TRAINSET: the target's whole folder with fullFolders, else its first folder only. Missing
// targets are reported as errors to the pane (the main window's Information pane when null).
// The result carries no meaning: always true.

// An .eng or .wag; fileList receives the sound and cab-view files it names in its own folder, as
// TRAINS\TRAINSET\<stock folder>\Sound\<name> and ...\CabView\<name>.
bool ScanStockReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& fileList,
    StringList& aliasList, bool fullFolders, TextPane* pane = nullptr);
// A .cvf.
bool ScanCabViewReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& aliasList,
    bool fullFolders, TextPane* pane = nullptr);
// An .sms; strict is the setting "Strict SMS Checking".
bool ScanSoundReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& aliasList,
    bool strict, bool fullFolders, TextPane* pane = nullptr);

} // namespace quenby
