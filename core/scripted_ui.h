#pragma once
// The scripted mode for checks from outside: with QUENBY_SCRIPT=<file> every message box and
// question is answered from that file in order and recorded with its caption and text to
// QUENBY_SCRIPT_LOG instead of being shown.
//
// Script file: one answer a line ("OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", or a
// number; the duplicate-file question also takes "Replace", "ReplaceAll", "Keep" and "KeepAll",
// logged as "Yes", "Retry", "No" and "Ignore"; a file dialog takes "File <path>", the path it
// gives as chosen); blank lines and lines starting with "#" are skipped. When the answers run out,
// and for a word that is no answer of that box or dialog, the box's cancelling answer is given
// (Cancel, No, Abort, or OK for a box with only OK; a dialog is cancelled). Log: per box or dialog
// "caption: <caption or title>", "text: <text with line breaks as \n, or the dialog's start>",
// "answer: <answer>".

#include "core/user_interface.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quenby {

class ScriptedMessageBox : public MessageBoxService {
public:
    ScriptedMessageBox(const std::string& scriptNativePath, const std::string& logNativePath);
    ~ScriptedMessageBox() override;
    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override;

    // A file dialog's answer: the chosen path, empty when cancelled.
    std::string ChooseFile(const std::string& title, const std::string& start);

    // Parses one answer word; 0 when unknown.
    static int ParseAnswer(const std::string& word);
    static std::string AnswerName(int answer);

private:
    struct Answer {
        int code = 0; // 0: no answer of a box
        std::string file; // a file dialog's answer
    };
    std::vector<Answer> m_answers;
    size_t m_next = 0;
    FILE* m_log = nullptr;
};

// Whether QUENBY_SCRIPT names a script: then no dialog may wait for a person, and main installs
// the scripted answerer as the program's message boxes.
bool ScriptedModeRequested();
// A scripted answerer over QUENBY_SCRIPT and QUENBY_SCRIPT_LOG, else nullptr. The program has
// one, made by main.
std::unique_ptr<ScriptedMessageBox> MakeScriptedMessages();

} // namespace quenby
