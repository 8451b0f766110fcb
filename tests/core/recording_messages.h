#pragma once
// A message box that records what it was asked and gives prepared answers, installed for the
// life of a test.

#include "core/user_interface.h"

#include <deque>
#include <string>
#include <vector>

namespace quenby::testing {

struct RecordedMessage {
    std::string caption;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
};

class RecordingMessages : public MessageBoxService {
public:
    RecordingMessages()
        : m_previous(Ui().messages)
    {
        Ui().messages = this;
    }
    ~RecordingMessages() override { Ui().messages = m_previous; }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override
    {
        shown.push_back({ caption, text, icon, buttons });
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<RecordedMessage> shown;
    std::deque<int> answers;

private:
    MessageBoxService* m_previous;
};

// Thrown by the stop hook a test installs, so that StopProgram can be observed.
struct ProgramStopped {
    int exitCode;
};

class StopHookScope {
public:
    StopHookScope()
    {
        SetStopHook([](int code) { throw ProgramStopped { code }; });
    }
    ~StopHookScope() { SetStopHook({}); }
    StopHookScope(const StopHookScope&) = delete;
    StopHookScope& operator=(const StopHookScope&) = delete;
};

} // namespace quenby::testing
