#pragma once
// Value building shared by the stock reader and the stock scanners.

#include "core/msts_text.h"
#include "core/text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quenby::stock_text {

// Appends a continuation line the way JoinQuotedTokens joins it. Only the last two characters of
// the value take part in a join, so only they are handed over: a value that never closes must not
// cost the square of its length.
inline void AppendJoined(std::string& value, std::string_view next)
{
    const size_t tail = std::min<size_t>(value.size(), 2);
    const std::string joined
        = JoinQuotedTokens(std::string_view(value).substr(value.size() - tail), next);
    value.resize(value.size() - tail);
    value += joined;
}

} // namespace quenby::stock_text
