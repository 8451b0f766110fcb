#include "tests/support/recording_messages.h"

#include "core/shared_state.h"

namespace quenby::testing {

RecordingMessages::RecordingMessages()
    : m_state(Program())
    , m_previous(m_state.MessageBox)
{
    m_state.MessageBox = this;
}

RecordingMessages::~RecordingMessages() { m_state.MessageBox = m_previous; }

int RecordingMessages::Show(
    const std::string& caption, const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    shown.push_back({ caption, text, icon, buttons });
    if (answer)
        return answer(shown.back());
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
    : m_state(Program())
    , m_previous(m_state.Stop)
{
    m_state.Stop = [](int code) { throw ProgramStopped { code }; };
}

StopHookScope::~StopHookScope() { m_state.Stop = m_previous; }

} // namespace quenby::testing
