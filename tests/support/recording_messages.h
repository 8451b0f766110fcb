#pragma once
// A message box that records what it was asked and gives prepared answers, and the stop hook that
// turns the program's orderly stop into an exception, both installed for the life of a test.

#include "core/user_interface.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace quenby {
struct ProgramState;
}

namespace quenby::testing {

struct RecordedMessage {
    std::string caption;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Installs itself as the message box service of the program state installed when it is made,
// and puts the previous one back when it goes. An
// empty answer queue gives the box's cancelling answer (OK for a box with only OK), as nobody
// at the screen would be the safe way out.
class RecordingMessages : public MessageBoxService {
public:
    RecordingMessages();
    ~RecordingMessages() override;
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    int Show(const std::string& caption, const std::string& text, MessageIcon icon,
        MessageButtons buttons) override;

    // The texts shown, in order.
    std::vector<std::string> Texts() const;

    std::vector<RecordedMessage> shown;
    std::deque<int> answers;
    // When set, it answers every box (the queue is not used): answers that depend on the text.
    std::function<int(const RecordedMessage&)> answer;

private:
    ProgramState& m_state;
    MessageBoxService* m_previous;
};

// Thrown by the stop hook a test installs, so that StopProgram can be observed.
struct ProgramStopped {
    int exitCode;
};

class StopHookScope {
public:
    StopHookScope();
    ~StopHookScope();
    StopHookScope(const StopHookScope&) = delete;
    StopHookScope& operator=(const StopHookScope&) = delete;

private:
    ProgramState& m_state;
    StopHook m_previous;
};

} // namespace quenby::testing
