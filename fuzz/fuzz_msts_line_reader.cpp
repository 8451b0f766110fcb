// libFuzzer target: any bytes, read as a simulator text file through the reading pattern and the
// token helpers, must neither crash nor hang, and must keep the reader's promises.

#include "core/msts_text.h"
#include "platform/utf16_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void UseValue(const std::string& value)
{
    using namespace quenby;
    const double time = ParseTimeText(value);
    Require(time >= 0 && time < 1);
    const long double length = ParseLength(value);
    Require(!std::isnan(length));
    const std::string path = ToBackslashes(CollapseDoubleBackslashes(StripQuotes(value)));
    Require(path.find("\\\\") == std::string::npos || value.find('/') != std::string::npos);
    ResolveRelativePath(path, "C:\\MSTS\\TRAINS\\TRAINSET\\LOCO\\");
    LeadingTokenValue(value, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quenby;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    MstsTextReader reader;
    reader.OpenMemory(bytes);
    std::string line, rest;
    while (reader.NextLine(line)) {
        Require(line.size() <= 255 * 3);
        if (MatchKeyword(line, "Wagon", rest) || MatchKeyword(line, "Engine", rest)) {
            UseValue(LeadingTokenValue(rest));
        } else if (MatchKeyword(line, "Name", rest) || MatchKeyword(line, "Description", rest)) {
            UseValue(StripQuotes(reader.BracketedValue(rest)));
        } else if (MatchKeyword(line, "StartTime", rest) || MatchKeyword(line, "Length", rest)) {
            UseValue(reader.BracketedValue(rest));
        }
    }
    Require(reader.AtEnd());
    Require(reader.LinesRead() <= size / 2);

    // Whatever came in, the UTF-8 that comes out converts back and forth unchanged.
    const std::string utf8 = Utf16LeBytesToUtf8(bytes);
    Require(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(utf8)) == utf8);
    return 0;
}
