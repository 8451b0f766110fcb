#pragma once
// The common reading pattern of the simulator's text files and the token helpers the readers
// share. A reader scans its file line by line, recognises its keywords by the start of the line,
// takes their values in one of two value forms and ignores everything else.

#include "platform/utf16_text.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace quenby {

class MstsTextReader {
public:
    // The longest full path the simulator's platform opens, in characters.
    static constexpr size_t MaxPathChars = 259;
    // A path's length as that limit counts it: characters, not bytes.
    static size_t PathChars(std::string_view utf8Path);

    // Lets pending messages run while busy, then opens root + "\" + relative path. False when the
    // file does not open (nothing is read then); a full path longer than MaxPathChars counts as
    // not opening.
    bool Open(const std::string& root, const std::string& relativePath);
    // Opens a full path as Open does, without letting messages run first.
    bool OpenPath(const std::string& windowsPath);
    // Reads from a copy of the bytes as if they were the file (tests, fuzzing).
    void OpenMemory(std::string bytes);
    // Reads the bytes of a file read whole, which must stay as they are while they are read.
    void OpenView(std::string_view bytes);
    // The next chunk of at most 255 characters, trimmed of codes 0 to 32 at both ends; false at end
    // of file.
    bool NextLine(std::string& line);
    // The next chunk that can begin one of a reader's keywords, as NextLine gives it: chunks
    // whose first character is none of the keywords' first letters are passed over unconverted
    // (read from a view; otherwise every chunk is converted and tested).
    bool NextLineStartingWith(std::string& line, const bool (&firstLetters)[128]);
    // A bracketed value starting from the trimmed rest of a keyword's line, reading further lines
    // until one ends with ")"; the end of the file closes it. The result is the text between the
    // first and the last character, trimmed, quotes kept.
    std::string BracketedValue(std::string rest);
    void Close() { m_reader.Close(); }
    bool AtEnd() const { return m_atEnd; }
    // True when reading stopped at a read error rather than at the end of the file: what was
    // read is then only part of the file.
    bool Failed() const { return m_reader.Failed(); }
    // Chunks read since the file was opened, those a bracketed value took included.
    size_t LinesRead() const { return m_linesRead; }

private:
    Utf16LineReader m_reader;
    std::string m_scratch;
    size_t m_linesRead = 0;
    bool m_atEnd = false;
};

// The first letters of a reader's keywords, in both cases, for NextLineStartingWith.
struct KeywordLetters {
    bool wanted[128] = {};
    explicit KeywordLetters(std::initializer_list<std::string_view> keywords)
    {
        for (std::string_view keyword : keywords) {
            const auto c = static_cast<unsigned char>(keyword.empty() ? 0 : keyword[0]);
            if (c >= 128 || c == 0)
                continue;
            wanted[c] = true;
            if (c >= 'a' && c <= 'z')
                wanted[c - 'a' + 'A'] = true;
            if (c >= 'A' && c <= 'Z')
                wanted[c - 'A' + 'a'] = true;
        }
    }
};

// True when the line begins with the keyword, ignoring case; rest is then the trimmed text after
// as many characters as the keyword has (so "Names (" matches "Name" with the rest "s (").
bool MatchKeyword(std::string_view line, std::string_view keyword, std::string& rest);
// The leading-token value of a keyword's trimmed rest of line: after the opening parenthesis, a
// quoted string without its quotes, or the text before the first blank. Leading blanks of a quoted
// string are removed unless keepLeadingBlanks is set.
std::string LeadingTokenValue(std::string_view rest, bool keepLeadingBlanks = false);

// A text of at least 2 characters that begins and ends with a double quote loses both.
std::string StripQuotes(std::string_view text);
// Joins a continuation line to a value: two quoted strings become one, whether the plus sign
// ends the first line, begins the second or is left out; anything else is glued on directly, with
// nothing between.
std::string JoinQuotedTokens(std::string_view first, std::string_view second);
// JoinQuotedTokens on the text itself: a value gathered over many lines (or one never closed
// before the end of a large file) then costs linear time.
void JoinQuotedTokensInPlace(std::string& text, std::string_view next);
// Every run of backslashes becomes one.
std::string CollapseDoubleBackslashes(std::string_view path);
// Every "/" becomes "\".
std::string ToBackslashes(std::string_view path);
// Resolves the leading "..\" parts of a reference against a base folder (a trailing backslash of
// the base is ignored; a drive root is never climbed above). Only leading parts count.
std::string ResolveRelativePath(std::string_view reference, std::string_view baseFolder);
// Fraction of a day of hours, minutes and seconds separated by blanks; 0 when the text is no time.
double ParseTimeText(std::string_view text);
// Metres of a length with a unit ("cm", "m", "ft", "in", any case; none is metres) or a sum of
// such lengths joined by "+"; parts that do not read count as 0.
long double ParseLength(std::string_view text);

} // namespace quenby
