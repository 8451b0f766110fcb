#include "content/consist_reader.h"

#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace quenby {

namespace {

    constexpr int32_t Bit(uint32_t bit) { return static_cast<int32_t>(bit); }

    // Whether the line may begin with a consist keyword (Name, EngineData, WagonData, TrainCfg,
    // Engine, Wagon): most lines match none, and these are spared testing each one in turn.
    bool MayStartConsistKeyword(const std::string& line)
    {
        if (line.empty())
            return false;
        const char c = static_cast<char>(line[0] | 0x20);
        return c == 'n' || c == 'e' || c == 'w' || c == 't';
    }

    bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 32; }
    // Trim, TrimLeft and StripQuotes without copies.
    std::string_view TrimLeftView(std::string_view text)
    {
        size_t b = 0;
        while (b < text.size() && IsBlankChar(text[b]))
            ++b;
        return text.substr(b);
    }
    std::string_view TrimView(std::string_view text)
    {
        text = TrimLeftView(text);
        size_t e = text.size();
        while (e > 0 && IsBlankChar(text[e - 1]))
            --e;
        return text.substr(0, e);
    }
    std::string_view StripQuotesView(std::string_view text)
    {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    // The open value: the rest of the keyword's own line without its first character.
    std::string OpenValue(std::string_view rest) { return Trim(SubText(rest, 1)); }

    // The stock cache's PType of a stock id, or -1 when the cache lacks it. An id that would
    // leave TRAINSET counts as lacking, so that it is reported as missing and never opened.
    int32_t CachedStockType(const IniFile& stockIni, const std::string& stockId)
    {
        if (!IsSafeRelativePath(stockId))
            return -1;
        return stockIni.ReadInteger(stockId, "PType", -1);
    }

    struct ConsistTally {
        int freightWagons = 0;
        int passengerUnits = 0;
        bool hasEngine = false;
        bool hasNonTenderWagon = false;
        bool inEngineBlock = false;
        bool missingStock = false;
    };

    int32_t StockTypeOrMissing(
        const IniFile& stockIni, const std::string& stockId, ConsistTally& tally)
    {
        int32_t stockType = CachedStockType(stockIni, stockId);
        if (stockType == -1) {
            MissingStockNames.Add(stockId);
            tally.missingStock = true;
            stockType = 0;
        }
        return stockType;
    }

    void EngineEntry(const std::string& value, ConsistInfo& info, const IniFile& stockIni,
        StringList* stockIds, ConsistTally& tally)
    {
        std::string stockId = GetStockIdFromData(value, true);
        if (stockIds)
            stockIds->Add(stockId);
        const int32_t stockType = StockTypeOrMissing(stockIni, stockId, tally);
        tally.hasEngine = true;
        info.PType
            |= stockType & Bit(PTYPE_STEAM | PTYPE_DIESEL | PTYPE_ELECTRIC | PTYPE_DRIVEABLE);
        if (stockType & Bit(PTYPE_CARRIAGE))
            ++tally.passengerUnits;
        if (info.FirstEngine.empty()) {
            info.EngineName.assign(stockIni.ReadStringView(stockId, "Name", ""));
            info.FirstEngine = std::move(stockId);
            if (!(info.PType & Bit(PTYPE_DRIVEABLE)))
                info.PType |= Bit(PTYPE_AI_LOCO);
        }
        // An engine standing in a wagon block is hauled, not driven.
        if (!tally.inEngineBlock)
            info.PType &= ~Bit(PTYPE_DRIVEABLE);
    }

    void WagonEntry(const std::string& value, const IniFile& stockIni, StringList* stockIds,
        ConsistTally& tally)
    {
        const std::string stockId = GetStockIdFromData(value, false);
        if (stockIds)
            stockIds->Add(stockId);
        const int32_t stockType = StockTypeOrMissing(stockIni, stockId, tally);
        if (!(stockType & Bit(PTYPE_TENDER)))
            tally.hasNonTenderWagon = true;
        if (stockType & Bit(PTYPE_FREIGHT))
            ++tally.freightWagons;
        if (stockType & Bit(PTYPE_CARRIAGE))
            ++tally.passengerUnits;
    }

} // namespace

bool ReadConsistFile(const std::string& root, const ItemSet& item, ConsistInfo& info,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, StringList* stockIds)
{
    ProcessMessagesIfBusy();
    info.Name = item.FileName;
    info.Folder = item.Folder;
    info.FileName = item.FileName;
    info.TrainCfg.clear();
    info.FirstEngine.clear();
    info.PType = 0;
    info.EngineName.clear();
    info.LotNumber.clear();
    const std::string& section = info.FileName;

    // The name comes from outside (a service, a list file): it must not leave TRAINS\CONSISTS.
    if (!IsSafeRelativePath(section))
        return false;
    const std::string path = root + "\\TRAINS\\CONSISTS\\" + section;
    const int32_t age = FileDosDateTime(path);
    if (age == -1)
        return false;

    IniFile& ini = consistCache.Ini;
    const IniFile& stockIni = stockCache.Ini;
    const IniFile::SectionRef entry = ini.FindSection(section);
    if (!info.ForceRead && !stockIds && ini.ReadInteger(entry, "FileDate", -1) == age) {
        info.PType = ini.ReadInteger(entry, "PType", -1);
        info.Name.assign(ini.ReadStringView(entry, "Description", ""));
        info.EngineName.assign(ini.ReadStringView(entry, "EngineName", ""));
        info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));
        return true;
    }

    MstsTextReader reader;
    if (!reader.OpenPath(path))
        return false;

    ConsistTally tally;
    const std::string fileStem = RemoveFileExt(info.FileName);
    std::string line;
    std::string rest;
    line.reserve(256);
    while (reader.NextLine(line)) {
        if (!MayStartConsistKeyword(line))
            continue;
        if (MatchKeyword(line, "Name", rest)) {
            info.Name = StripQuotes(reader.BracketedValue(std::move(rest)));
        } else if (MatchKeyword(line, "EngineData", rest)) {
            EngineEntry(reader.BracketedValue(std::move(rest)), info, stockIni, stockIds, tally);
        } else if (MatchKeyword(line, "WagonData", rest)) {
            WagonEntry(reader.BracketedValue(std::move(rest)), stockIni, stockIds, tally);
        } else if (MatchKeyword(line, "TrainCfg", rest)) {
            info.TrainCfg = StripQuotes(OpenValue(rest));
            if (!SameText(info.TrainCfg, fileStem))
                info.PType |= Bit(PTYPE_NAME_DIFFERS);
        } else if (MatchKeyword(line, "Engine", rest)) {
            tally.inEngineBlock = true;
        } else if (MatchKeyword(line, "Wagon", rest)) {
            tally.inEngineBlock = false;
        }
    }

    if (tally.hasEngine && !tally.hasNonTenderWagon && tally.passengerUnits == 0)
        info.PType |= Bit(PTYPE_LIGHT_ENGINE);
    if (tally.freightWagons > tally.passengerUnits)
        info.PType |= Bit(PTYPE_FREIGHT);
    else if (tally.passengerUnits > tally.freightWagons)
        info.PType |= Bit(PTYPE_CARRIAGE);

    info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));

    if (info.PType & Bit(PTYPE_DRIVEABLE)) {
        CheckConsistEngineName(info, consistCache, stockCache);
        info.EngineName.assign(stockIni.ReadStringView(info.FirstEngine, "Name", ""));
    }

    // A consist that names missing stock gets a date no file has, so that it is parsed again.
    const int32_t dateToStore = tally.missingStock ? 1 : age;
    if (ini.ReadInteger(entry, "FileDate", -1) != dateToStore
        || ini.ReadInteger(entry, "PType", -1) != info.PType
        || ini.ReadStringView(entry, "EngineName", "") != info.EngineName || CacheRebuildRunning) {
        if (!ini.SectionExists(section)) {
            info.LotNumber = NextLotNumber;
            if (NextLotNumber != "0") {
                stockCache.Ini.WriteString(VERSION_SECTION, "LastLotNumber", NextLotNumber);
                stockCache.Modified = true;
                NewConsistLotsAssigned = true;
            }
        }
        ini.WriteInteger(section, "PType", info.PType);
        ini.WriteString(section, "Description", info.Name);
        if (info.EngineName.empty())
            ini.DeleteKey(section, "EngineName");
        else
            ini.WriteString(section, "EngineName", info.EngineName);
        ini.WriteInteger(section, "FileDate", dateToStore);
        if (NextLotNumber != "0" && !CacheRebuildRunning)
            ini.WriteString(section, "LotNumber", info.LotNumber);
        consistCache.Modified = true;
    }

    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_CONSIST") + " '" + info.Name + "'");
    reader.Close();
    return true;
}

bool ReadConsist(const ItemSet& item, ConsistInfo& info, CacheFileInfo& consistCache,
    CacheFileInfo& stockCache, StringList* stockIds)
{
    // A failed attempt stops before parsing, so it adds nothing to the stock ids.
    if (ReadConsistFile(StoreFolder, item, info, consistCache, stockCache, stockIds))
        return true;
    return ReadConsistFile(MstsFolder, item, info, consistCache, stockCache, stockIds);
}

void CheckConsistEngineName(ConsistInfo& info, CacheFileInfo&, CacheFileInfo& stockCache)
{
    ItemSet engine;
    engine.Folder = "TRAINS\\TRAINSET";
    engine.FileName = info.FirstEngine;
    StockInfo stock;
    stock.ForceRead = true;
    // Thousands of consists share a few engines: each is parsed once while the cache is open.
    if (!ReadStockOncePerCache(engine, stock, stockCache))
        return;
    if (RemoveFileExt(ExtractFileName(stock.FileName)) != stock.EngineName)
        info.PType |= Bit(PTYPE_ENGINE_NAME_DIFFERS);
    else
        info.PType &= ~Bit(PTYPE_ENGINE_NAME_DIFFERS);
}

std::string GetStockIdFromData(std::string_view value, bool isEngine)
{
    std::string_view name;
    std::string_view folder;
    if (value.empty() || value.front() != '"') {
        const size_t blank = value.find(' ');
        if (blank == std::string_view::npos) {
            // A single word is taken for the folder, as the simulator's own tools do.
            folder = StripQuotesView(TrimView(value));
        } else {
            name = StripQuotesView(value.substr(0, blank));
            folder = StripQuotesView(TrimView(value.substr(blank + 1)));
        }
    } else {
        size_t close = std::string_view::npos;
        for (size_t i = 1; i + 1 < value.size(); ++i)
            if (value[i] == '"' && value[i + 1] == ' ') {
                close = i;
                break;
            }
        if (close == std::string_view::npos) {
            folder = TrimLeftView(StripQuotesView(TrimLeftView(value)));
        } else {
            name = TrimLeftView(value.substr(1, close - 1));
            folder = TrimLeftView(StripQuotesView(TrimLeftView(value.substr(close + 2))));
        }
    }
    const std::string_view extension = isEngine ? ".ENG" : ".WAG";
    // Every vehicle of every train passes here: each text is built in one piece.
    std::string detail = Msg("STATUS_TEXT_FOUND_STOCK");
    detail.reserve(detail.size() + name.size() + extension.size() + 3);
    detail.append(" '").append(name).append(extension).append("'");
    ShowProgressDetail(detail);
    std::string stockId;
    stockId.reserve(folder.size() + name.size() + extension.size() + 1);
    stockId.append(folder).append("\\").append(name).append(extension);
    return stockId;
}

bool ReadConsistContents(
    const std::string& path, StringList* stockIds, RecordList<SVIEWModelInfo>* vehicles)
{
    ProcessMessagesIfBusy();
    MstsTextReader reader;
    if (!reader.OpenPath(path))
        return false;

    bool found = false;
    SVIEWModelInfo* current = nullptr;
    bool flip = false;
    std::string line;
    std::string rest;
    line.reserve(256);
    auto entry = [&](bool isEngine) {
        const std::string stockId
            = GetStockIdFromData(reader.BracketedValue(std::move(rest)), isEngine);
        if (stockIds)
            stockIds->Add(stockId);
        if (vehicles) {
            auto vehicle = CreateSVIEWModelInfo();
            vehicle->Flip = flip;
            current = vehicle.get();
            vehicles->push_back(std::move(vehicle));
        }
        found = true;
    };
    while (reader.NextLine(line)) {
        if (MatchKeyword(line, "WagonData", rest)) {
            entry(false);
        } else if (MatchKeyword(line, "EngineData", rest)) {
            entry(true);
        } else if (StartsWithText(line, "Engine") || StartsWithText(line, "Wagon")) {
            current = nullptr;
            flip = false;
        } else if (StartsWithText(line, "Flip")) {
            flip = true;
            if (current)
                current->Flip = true;
        }
    }
    reader.Close();
    return found;
}

} // namespace quenby
