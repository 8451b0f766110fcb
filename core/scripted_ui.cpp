#include "core/scripted_ui.h"

#include "core/text.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace quenby {

namespace {

    struct AnswerWord {
        const char* word;
        int answer;
    };
    constexpr AnswerWord AnswerWords[]
        = { { "OK", IDOK }, { "Cancel", IDCANCEL }, { "Abort", IDABORT }, { "Retry", IDRETRY },
              { "Ignore", IDIGNORE }, { "Yes", IDYES }, { "No", IDNO },
              // The duplicate-file question's answers, on the codes it is asked with.
              { "Replace", IDYES }, { "Keep", IDNO }, { "ReplaceAll", IDRETRY },
              { "KeepAll", IDIGNORE } };

    // One log line per field: line breaks of any form become the two characters "\n".
    std::string OneLine(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                out += "\\n";
            } else {
                out.push_back(c);
            }
        }
        return out;
    }

} // namespace

ScriptedMessageBox::ScriptedMessageBox(
    const std::string& scriptNativePath, const std::string& logNativePath)
{
    std::ifstream script(scriptNativePath, std::ios::binary);
    std::string line;
    while (std::getline(script, line)) {
        const std::string word = Trim(line);
        if (word.empty() || word[0] == '#')
            continue;
        // An unknown word still takes its turn, so that the answers after it stay in place.
        Answer answer;
        if (word.size() > 5 && SameText(word.substr(0, 5), "File "))
            answer.file = Trim(word.substr(5));
        else
            answer.code = ParseAnswer(word);
        m_answers.push_back(std::move(answer));
    }
    if (!logNativePath.empty())
        m_log = std::fopen(logNativePath.c_str(), "w");
}

ScriptedMessageBox::~ScriptedMessageBox()
{
    if (m_log)
        std::fclose(m_log);
}

int ScriptedMessageBox::Show(
    const std::string& caption, const std::string& text, MessageIcon, MessageButtons buttons)
{
    int answer = 0;
    if (m_next < m_answers.size())
        answer = m_answers[m_next++].code;
    if (answer == 0)
        answer = CancellingAnswer(buttons);
    if (m_log) {
        std::fprintf(m_log, "caption: %s\ntext: %s\nanswer: %s\n", OneLine(caption).c_str(),
            OneLine(text).c_str(), AnswerName(answer).c_str());
        // The program may stop right after a box; the log must already hold it.
        std::fflush(m_log);
    }
    return answer;
}

std::string ScriptedMessageBox::ChooseFile(const std::string& title, const std::string& start)
{
    std::string file;
    if (m_next < m_answers.size())
        file = m_answers[m_next++].file;
    if (m_log) {
        std::fprintf(m_log, "caption: %s\ntext: %s\nanswer: %s\n", OneLine(title).c_str(),
            OneLine(start).c_str(), file.empty() ? "Cancel" : ("File " + file).c_str());
        std::fflush(m_log);
    }
    return file;
}

int ScriptedMessageBox::ParseAnswer(const std::string& word)
{
    const std::string w = Trim(word);
    for (const auto& entry : AnswerWords)
        if (SameText(w, entry.word))
            return entry.answer;
    const int number = StrToIntDef(w, 0);
    return number > 0 ? number : 0;
}

std::string ScriptedMessageBox::AnswerName(int answer)
{
    for (const auto& entry : AnswerWords)
        if (entry.answer == answer)
            return entry.word;
    return IntToStr(answer);
}

bool ScriptedModeRequested()
{
    const char* script = std::getenv("QUENBY_SCRIPT");
    return script && *script;
}

std::unique_ptr<ScriptedMessageBox> MakeScriptedMessages()
{
    if (!ScriptedModeRequested())
        return nullptr;
    const char* log = std::getenv("QUENBY_SCRIPT_LOG");
    return std::make_unique<ScriptedMessageBox>(std::getenv("QUENBY_SCRIPT"), log ? log : "");
}

} // namespace quenby
