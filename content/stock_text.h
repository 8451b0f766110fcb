#pragma once
// Value building shared by the stock and consist readers and the stock scanners.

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

// The bracketed value from the trimmed rest of a keyword's line: further lines are joined until one
// ends the value with ")", the end of the file closes it; the outer characters go and the rest is
// trimmed. line is the caller's line buffer, reused.
inline std::string BracketedValue(MstsTextReader& reader, std::string value, std::string& line)
{
    while (value.empty() || value.back() != ')') {
        if (!reader.NextLine(line)) {
            value += ')';
            break;
        }
        AppendJoined(value, line);
    }
    if (value.size() < 2)
        return {};
    return Trim(std::string_view(value).substr(1, value.size() - 2));
}

// True when the line begins with the keyword, ignoring case; rest is then the trimmed text after
// it.
inline bool MatchLine(const std::string& line, std::string_view keyword, std::string& rest)
{
    if (!StartsWithText(line, keyword))
        return false;
    rest = Trim(std::string_view(line).substr(keyword.size()));
    return true;
}

} // namespace quenby::stock_text
