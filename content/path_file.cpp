#include "content/path_file.h"

#include "core/item_set.h"
#include "core/msts_text.h"
#include "core/text.h"

namespace quenby {

void ParsePathFile(MstsTextReader& reader, PathInfo& info)
{
    const std::string fileStem = RemoveFileExt(info.FileName);
    std::string line;
    std::string rest;
    static const KeywordLetters letters(
        { "Name", "TrPathStart", "TrPathEnd", "TrPathFlags", "TrPathName" });
    while (reader.NextLineStartingWith(line, letters.wanted)) {
        if (MatchKeyword(line, "Name", rest)) {
            info.Name = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "TrPathStart", rest)) {
            info.PathStart = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "TrPathEnd", rest)) {
            info.PathEnd = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "TrPathFlags", rest)) {
            // A value that is no hexadecimal number counts as no flags.
            const long long flags
                = StrToInt64Def("0x" + StripQuotes(reader.BracketedValue(rest)), 0);
            if (flags & 0x20)
                info.PType &= ~static_cast<int32_t>(PTYPE_DRIVEABLE);
        } else if (MatchKeyword(line, "TrPathName", rest)) {
            if (!SameText(StripQuotes(reader.BracketedValue(rest)), fileStem))
                info.PType |= static_cast<int32_t>(PTYPE_NAME_DIFFERS);
        } else {
            continue;
        }
        // The node list that follows is long and holds nothing wanted.
        if (!info.Name.empty() && !info.PathStart.empty() && !info.PathEnd.empty())
            break;
    }
}

} // namespace quenby
