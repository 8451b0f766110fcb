#pragma once
// A missing-entries question answered from a script, keeping every text it was asked.

#include "tools/list_editing.h"

#include <deque>
#include <string>
#include <vector>

namespace quenby::testing {

class ScriptedMissing : public MissingEntryQuestion {
public:
    MissingEntryAnswer Ask(const std::string&, const std::string& text) override
    {
        texts.push_back(text);
        if (answers.empty())
            return MissingEntryAnswer::Closed;
        const MissingEntryAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<MissingEntryAnswer> answers;
    std::vector<std::string> texts;
};

} // namespace quenby::testing
