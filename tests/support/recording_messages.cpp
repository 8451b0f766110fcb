#include "tests/support/recording_messages.h"

namespace quenby::testing {

RecordingMessages::RecordingMessages()
    : m_previous(Ui().messages)
{
    Ui().messages = this;
}

RecordingMessages::~RecordingMessages() { Ui().messages = m_previous; }

int RecordingMessages::Show(
    const std::string& caption, const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    shown.push_back({ caption, text, icon, buttons });
    if (answers.empty())
        return CancellingAnswer(buttons);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> RecordingMessages::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& message : shown)
        texts.push_back(message.text);
    return texts;
}

StopHookScope::StopHookScope()
{
    SetStopHook([](int code) { throw ProgramStopped { code }; });
}

StopHookScope::~StopHookScope() { SetStopHook({}); }

} // namespace quenby::testing
