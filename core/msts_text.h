#pragma once
// The common reading pattern of the simulator's text files and the token helpers the readers
// share. A reader scans its file line by line, recognises its keywords by the start of the line,
// takes their values in one of two value forms and ignores everything else.

#include "platform/utf16_text.h"

#include <string>
#include <string_view>

namespace quenby {

class MstsTextReader {
public:
    // Lets pending messages run while busy, then opens root + "\" + relative path. False when the
    // file does not open (nothing is read then).
    bool Open(const std::string& root, const std::string& relativePath);
    bool OpenPath(const std::string& windowsPath);
    // The next piece of at most 255 characters, trimmed of codes 0 to 32 at both ends; false at end
    // of file.
    bool NextLine(std::string& line);
    // A bracketed value starting from the trimmed rest of a keyword's line, reading further lines
    // until one ends with ")"; the end of the file closes it.
    std::string BracketedValue(std::string rest);
    void Close() { m_reader.Close(); }
    bool AtEnd() const { return m_atEnd; }

private:
    Utf16LineReader m_reader;
    bool m_atEnd = false;
};

// True when the line begins with the keyword, ignoring case; rest is then the trimmed text after
// as many characters as the keyword has (so "Names (" matches "Name" with the rest "s (").
bool MatchKeyword(std::string_view line, std::string_view keyword, std::string& rest);
// The leading-token value of a keyword's trimmed rest of line.
std::string LeadingTokenValue(std::string_view rest, bool keepLeadingBlanks = false);

std::string StripQuotes(std::string_view text);
std::string JoinQuotedTokens(std::string_view first, std::string_view second);
std::string CollapseDoubleBackslashes(std::string_view path);
std::string ToBackslashes(std::string_view path);
std::string ResolveRelativePath(std::string_view reference, std::string_view baseFolder);
// Fraction of a day; 0 when the text is no time.
double ParseTimeText(std::string_view text);
// Metres; parts that do not read count as 0.
long double ParseLength(std::string_view text);

} // namespace quenby
