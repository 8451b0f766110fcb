#include "content/stock_file.h"

#include "core/item_set.h"
#include "core/msts_text.h"
#include "core/text.h"

#include <string_view>

namespace quenby {

namespace {

    enum class StockKey {
        Name,
        Description,
        CabView,
        PassengerCapacity,
        WagonShape,
        Wagon,
        Type,
        Engine,
        Size,
        FreightAnim
    };

    struct StockKeyword {
        std::string_view word;
        StockKey key;
        char closingMark;
    };

    // Test order matters: WagonShape before Wagon, and "Engine " keeps its blank so that only a
    // block opener matches.
    constexpr StockKeyword STOCK_KEYWORDS[] = {
        { "Name", StockKey::Name, ')' },
        { "Description", StockKey::Description, ')' },
        { "CabView", StockKey::CabView, ')' },
        { "PassengerCapacity", StockKey::PassengerCapacity, ')' },
        { "WagonShape", StockKey::WagonShape, ')' },
        { "Wagon", StockKey::Wagon, '(' },
        { "Type", StockKey::Type, ')' },
        { "Engine ", StockKey::Engine, '(' },
        { "Size", StockKey::Size, ')' },
        { "FreightAnim", StockKey::FreightAnim, ')' },
    };

    struct TypeBit {
        std::string_view word;
        int32_t bit;
    };
    constexpr TypeBit TYPE_BITS[] = {
        { "Engine", static_cast<int32_t>(PTYPE_ENGINE) },
        { "Tender", static_cast<int32_t>(PTYPE_TENDER) },
        { "Carriage", static_cast<int32_t>(PTYPE_CARRIAGE) },
        { "Freight", static_cast<int32_t>(PTYPE_FREIGHT) },
        { "Steam", static_cast<int32_t>(PTYPE_STEAM) },
        { "Diesel", static_cast<int32_t>(PTYPE_DIESEL) },
        { "Electric", static_cast<int32_t>(PTYPE_ELECTRIC) },
    };

    // A cheap first-letter filter: most lines of an engine file are physics blocks that match no
    // keyword, and there are tens of thousands of such files.
    bool MayStartKeyword(char c)
    {
        switch (c | 0x20) {
        case 'n':
        case 'd':
        case 'c':
        case 'p':
        case 'w':
        case 't':
        case 'e':
        case 's':
        case 'f':
            return true;
        default:
            return false;
        }
    }

    const StockKeyword* MatchStockKeyword(const std::string& line)
    {
        if (line.empty() || !MayStartKeyword(line[0]))
            return nullptr;
        for (const auto& keyword : STOCK_KEYWORDS)
            if (StartsWithText(line, keyword.word))
                return &keyword;
        return nullptr;
    }

    // The value of a matched line, from the trimmed rest of it; may read further lines.
    std::string StockValue(
        MstsTextReader& reader, const StockKeyword& keyword, std::string value, std::string& line)
    {
        const bool untilEnd = keyword.key == StockKey::Description;
        auto closed = [&] {
            if (untilEnd)
                return !value.empty() && value.back() == ')';
            return value.find(keyword.closingMark) != std::string::npos;
        };
        while (!closed()) {
            if (!reader.NextLine(line)) {
                // The end of the file closes a bracket; a value waiting for "(" ends as it is, or
                // the file's last ")" would stay in it.
                if (keyword.closingMark == ')')
                    value += ')';
                break;
            }
            JoinQuotedTokensInPlace(value, line);
        }
        if (!value.empty() && value.front() == '(')
            value = Trim(std::string_view(value).substr(1));
        if (!value.empty() && value.back() == ')') {
            value.pop_back();
            value = Trim(value);
        }
        if (keyword.key == StockKey::FreightAnim) {
            if (!value.empty() && value.front() == '"') {
                for (size_t i = 1; i + 1 < value.size(); ++i)
                    if (value[i] == '"' && value[i + 1] == ' ') {
                        value = value.substr(1, i - 1);
                        break;
                    }
            } else {
                const size_t blank = value.find(' ');
                if (blank != std::string::npos)
                    value.resize(blank);
            }
        }
        return StripQuotes(Trim(value));
    }

} // namespace

void ParseStockFile(MstsTextReader& reader, const std::string& baseName, StockInfo& info)
{
    std::string line;
    line.reserve(256);
    static const KeywordLetters letters({ "Name", "Description", "CabView", "PassengerCapacity",
        "WagonShape", "Wagon", "Type", "Engine ", "Size", "FreightAnim" });
    while (reader.NextLineStartingWith(line, letters.wanted)) {
        const StockKeyword* keyword = MatchStockKeyword(line);
        if (!keyword)
            continue;
        std::string rest = Trim(std::string_view(line).substr(keyword->word.size()));
        std::string value = StockValue(reader, *keyword, std::move(rest), line);
        switch (keyword->key) {
        case StockKey::Name:
            info.Name = std::move(value);
            break;
        case StockKey::Description:
            info.Description = std::move(value);
            break;
        case StockKey::CabView:
            info.PType |= static_cast<int32_t>(PTYPE_DRIVEABLE);
            break;
        case StockKey::PassengerCapacity:
            info.PType |= static_cast<int32_t>(PTYPE_CARRIAGE);
            break;
        case StockKey::WagonShape:
            info.WagonShape = std::move(value);
            break;
        case StockKey::Wagon:
            if (!SameText(value, baseName))
                info.PType |= static_cast<int32_t>(PTYPE_NAME_DIFFERS);
            info.Name = std::move(value);
            break;
        case StockKey::Type:
            for (const auto& type : TYPE_BITS)
                if (SameText(value, type.word)) {
                    info.PType |= type.bit;
                    break;
                }
            break;
        case StockKey::Engine:
            if (!SameText(value, baseName))
                info.PType |= static_cast<int32_t>(PTYPE_ENGINE_NAME_DIFFERS);
            info.EngineName = std::move(value);
            break;
        case StockKey::Size: {
            const size_t blank = value.rfind(' ');
            info.Size = ParseLength(blank == std::string::npos
                    ? std::string_view(value)
                    : std::string_view(value).substr(blank + 1));
            break;
        }
        case StockKey::FreightAnim:
            info.FreightAnim = std::move(value);
            break;
        }
    }
}

} // namespace quenby
