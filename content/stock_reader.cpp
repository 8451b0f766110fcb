#include "content/stock_reader.h"

#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "platform/file_system.h"

#include <memory>
#include <string_view>
#include <unordered_map>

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

    std::string BaseName(std::string_view stockId)
    {
        return RemoveFileExt(ExtractFileName(stockId));
    }

    void ParseStockFile(MstsTextReader& reader, StockInfo& info, const std::string& baseName)
    {
        std::string line;
        line.reserve(256);
        while (reader.NextLine(line)) {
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

    // What a parse of one file gave, for the check of a consist's first engine, which reads the
    // same few engines again for thousands of consists.
    struct ParsedStock {
        int32_t age = -1;
        int32_t pType = 0;
        std::string name;
        std::string description;
        std::string engineName;
        std::string wagonShape;
        std::string freightAnim;
        long double size = 0;
    };

    struct ParsedStockMemo final : CacheReaderMemo {
        std::unordered_map<std::string, ParsedStock> byPath; // full path as read
    };

    ParsedStockMemo& MemoOf(CacheFileInfo& stockCache)
    {
        if (auto* memo = dynamic_cast<ParsedStockMemo*>(stockCache.ReaderMemo.get()))
            return *memo;
        auto memo = std::make_unique<ParsedStockMemo>();
        ParsedStockMemo& result = *memo;
        stockCache.ReaderMemo = std::move(memo);
        return result;
    }

    void Remember(ParsedStock& parsed, int32_t age, const StockInfo& info)
    {
        parsed.age = age;
        parsed.pType = info.PType;
        parsed.name = info.Name;
        parsed.description = info.Description;
        parsed.engineName = info.EngineName;
        parsed.wagonShape = info.WagonShape;
        parsed.freightAnim = info.FreightAnim;
        parsed.size = info.Size;
    }

    void Recall(const ParsedStock& parsed, StockInfo& info)
    {
        info.PType = parsed.pType;
        info.Name = parsed.name;
        info.Description = parsed.description;
        info.EngineName = parsed.engineName;
        info.WagonShape = parsed.wagonShape;
        info.FreightAnim = parsed.freightAnim;
        info.Size = parsed.size;
    }

    // With reuseParse, a file this way parsed before while the cache is open, and unchanged
    // since by its date, is taken from the memo instead of being parsed again; every other step
    // is the same, so the record and the cache end as a fresh parse leaves them.
    bool ReadStockFileAt(const std::string& root, const ItemSet& item, StockInfo& info,
        CacheFileInfo& stockCache, bool reuseParse)
    {
        ProcessMessagesIfBusy();
        info.PType = 0;
        info.Name.clear();
        info.LotNumber.clear();
        info.Description.clear();
        info.EngineName.clear();
        info.WagonShape.clear();
        info.FreightAnim.clear();
        info.Size = 0;
        info.Folder = item.Folder;
        info.FileName = item.FileName;
        const std::string& stockId = info.FileName;

        // The stock id comes from outside (a consist, a list file): it must not leave TRAINSET.
        if (!IsSafeRelativePath(stockId))
            return false;
        const std::string path = root + "\\TRAINS\\TRAINSET\\" + stockId;
        const int32_t age = FileDosDateTime(path);
        if (age == -1)
            return false;

        IniFile& ini = stockCache.Ini;
        const IniFile::SectionRef entry = ini.FindSection(stockId);
        const int32_t cachedAge = ini.ReadInteger(entry, "FileDate", -1);
        if (!info.ForceRead && cachedAge == age) {
            info.PType = ini.ReadInteger(entry, "PType", -1);
            info.Name.assign(ini.ReadStringView(entry, "Name", ""));
            info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));
            return true;
        }

        ParsedStock* parsed = nullptr;
        if (reuseParse) {
            parsed = &MemoOf(stockCache).byPath[path];
            if (parsed->age == age)
                Recall(*parsed, info);
        }
        if (!parsed || parsed->age != age) {
            info.Name = stockId;
            MstsTextReader reader;
            if (!reader.OpenPath(path))
                return false;
            ParseStockFile(reader, info, BaseName(stockId));
            reader.Close();
            if (parsed)
                Remember(*parsed, age, info);
        }

        info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));
        if (cachedAge != age || CacheRebuildRunning) {
            if (!ini.SectionExists(stockId)) {
                info.LotNumber = NextLotNumber;
                if (NextLotNumber != "0")
                    ini.WriteString(VERSION_SECTION, "LastLotNumber", NextLotNumber);
            }
            ini.WriteInteger(stockId, "PType", info.PType);
            ini.WriteString(stockId, "Name", info.Name);
            ini.WriteInteger(stockId, "FileDate", age);
            if (NextLotNumber != "0" && !CacheRebuildRunning) {
                ini.WriteString(stockId, "LotNumber", info.LotNumber);
                NewStockLotsAssigned = true;
            }
            stockCache.Modified = true;
        }

        ShowProgressDetail(Msg("STATUS_TEXT_LOADING_STOCK") + " '" + info.Name + "'");
        return true;
    }

} // namespace

bool ReadStockFile(
    const std::string& root, const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache)
{
    return ReadStockFileAt(root, item, info, stockCache, false);
}

bool ReadStock(const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache)
{
    if (ReadStockFile(StoreFolder, item, info, stockCache))
        return true;
    return ReadStockFile(MstsFolder, item, info, stockCache);
}

bool ReadStockOncePerCache(const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache)
{
    if (ReadStockFileAt(StoreFolder, item, info, stockCache, true))
        return true;
    return ReadStockFileAt(MstsFolder, item, info, stockCache, true);
}

} // namespace quenby
