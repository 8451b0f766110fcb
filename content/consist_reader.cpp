#include "content/consist_reader.h"

#include "content/consist_file.h"
#include "content/consist_missing_stock.h"
#include "content/content_scope.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/reader_file.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/relative_path.h"

#include <algorithm>
#include <optional>

namespace quenby {

namespace {

    constexpr int32_t Bit(uint32_t bit) { return static_cast<int32_t>(bit); }

    // The FileDate of a consist that names stock the stock cache lacks: no file has it.
    constexpr int32_t MISSING_STOCK_DATE = 1;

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
        std::vector<std::string> missingStock; // in file order, once each
    };

    int32_t StockTypeOrMissing(
        const IniFile& stockIni, const std::string& stockId, ConsistTally& tally)
    {
        int32_t stockType = CachedStockType(stockIni, stockId);
        if (stockType == -1) {
            if (std::find(tally.missingStock.begin(), tally.missingStock.end(), stockId)
                == tally.missingStock.end())
                tally.missingStock.push_back(stockId);
            stockType = 0;
        }
        return stockType;
    }

    void EngineEntry(StockReference& stock, bool inEngineBlock, ConsistInfo& info,
        const IniFile& stockIni, StringList* stockIds, ConsistTally& tally)
    {
        if (stockIds)
            stockIds->Add(stock.StockId);
        const int32_t stockType = StockTypeOrMissing(stockIni, stock.StockId, tally);
        tally.hasEngine = true;
        info.PType
            |= stockType & Bit(PTYPE_STEAM | PTYPE_DIESEL | PTYPE_ELECTRIC | PTYPE_DRIVEABLE);
        if (stockType & Bit(PTYPE_CARRIAGE))
            ++tally.passengerUnits;
        if (info.FirstEngine.empty()) {
            info.EngineName.assign(stockIni.ReadStringView(stock.StockId, "Name", ""));
            info.FirstEngine = std::move(stock.StockId);
            if (!(info.PType & Bit(PTYPE_DRIVEABLE)))
                info.PType |= Bit(PTYPE_AI_LOCO);
        }
        // An engine standing in a wagon block is hauled, not driven.
        if (!inEngineBlock)
            info.PType &= ~Bit(PTYPE_DRIVEABLE);
    }

    void WagonEntry(const StockReference& stock, const IniFile& stockIni, StringList* stockIds,
        ConsistTally& tally)
    {
        if (stockIds)
            stockIds->Add(stock.StockId);
        const int32_t stockType = StockTypeOrMissing(stockIni, stock.StockId, tally);
        if (!(stockType & Bit(PTYPE_TENDER)))
            tally.hasNonTenderWagon = true;
        if (stockType & Bit(PTYPE_FREIGHT))
            ++tally.freightWagons;
        if (stockType & Bit(PTYPE_CARRIAGE))
            ++tally.passengerUnits;
    }

    // The consist's bits, first engine and engine name from the vehicles the file names, as the
    // stock cache classes them; the ids are appended to stockIds in file order.
    void ClassifyConsist(ConsistFile& file, const IniFile& stockIni, ConsistInfo& info,
        StringList* stockIds, ConsistTally& tally)
    {
        if (file.HasName)
            info.Name = std::move(file.Name);
        info.TrainCfg = std::move(file.TrainCfg);
        if (file.TrainCfgDiffers)
            info.PType |= Bit(PTYPE_NAME_DIFFERS);
        for (ConsistFile::Entry& entry : file.Entries) {
            ShowFoundStock(entry.Stock);
            if (entry.IsEngine)
                EngineEntry(entry.Stock, entry.InEngineBlock, info, stockIni, stockIds, tally);
            else
                WagonEntry(entry.Stock, stockIni, stockIds, tally);
        }
        if (tally.hasEngine && !tally.hasNonTenderWagon && tally.passengerUnits == 0)
            info.PType |= Bit(PTYPE_LIGHT_ENGINE);
        if (tally.freightWagons > tally.passengerUnits)
            info.PType |= Bit(PTYPE_FREIGHT);
        else if (tally.passengerUnits > tally.freightWagons)
            info.PType |= Bit(PTYPE_CARRIAGE);
    }

    void TakeSection(const IniFile& ini, const IniFile::SectionRef& entry, ConsistInfo& info)
    {
        info.PType = ini.ReadInteger(entry, "PType", -1);
        info.Name.assign(ini.ReadStringView(entry, "Description", ""));
        info.EngineName.assign(ini.ReadStringView(entry, "EngineName", ""));
        info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));
    }

    ConsistMissingStock* KnownMissingStockOf(CacheFileInfo& consistCache)
    {
        return dynamic_cast<ConsistMissingStock*>(consistCache.ReaderMemo.get());
    }

    // The stock a consist that named missing stock named, when a parse of the file would give
    // what its section holds: the file and the section are those of a recorded parse, and that
    // stock is missing still. Null otherwise.
    const std::vector<std::string>* KnownMissingStock(const ContentScope& scope,
        CacheFileInfo& consistCache, const IniFile& stockIni, const IniFile::SectionRef& entry,
        const std::string& section, int32_t age, ConsistInfo& cached)
    {
        ConsistMissingStock* known = KnownMissingStockOf(consistCache);
        // A rebuild rewrites every section it parses.
        if (!known || scope.CacheRebuildRunning)
            return nullptr;
        TakeSection(consistCache.Ini, entry, cached);
        const std::vector<std::string>* missing = known->Find(section, age,
            ConsistMissingStock::Values(cached.PType, cached.Name, cached.EngineName));
        if (!missing)
            return nullptr;
        for (const std::string& id : *missing)
            if (CachedStockType(stockIni, id) != -1)
                return nullptr;
        return missing;
    }

    // The consist from its section (whose FileDate is cachedDate) when no parse is needed; its
    // missing stock is listed then, as the parse lists it.
    bool TakeCurrentSection(ContentScope& scope, CacheFileInfo& consistCache,
        const IniFile& stockIni, const IniFile::SectionRef& entry, int32_t cachedDate, int32_t age,
        ConsistInfo& info)
    {
        const IniFile& ini = consistCache.Ini;
        if (cachedDate == age) {
            TakeSection(ini, entry, info);
            return true;
        }
        if (cachedDate != MISSING_STOCK_DATE)
            return false;
        ConsistInfo cached;
        const std::vector<std::string>* missing
            = KnownMissingStock(scope, consistCache, stockIni, entry, info.FileName, age, cached);
        if (!missing)
            return false;
        for (const std::string& id : *missing)
            scope.MissingStockNames.Add(id);
        info.PType = cached.PType;
        info.Name = std::move(cached.Name);
        info.EngineName = std::move(cached.EngineName);
        info.LotNumber = std::move(cached.LotNumber);
        return true;
    }

    bool ReadConsistFileAt(ContentScope& scope, const std::string& root, const ItemSet& item,
        ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache,
        StringList* stockIds, const ListedFile* listed, ConsistFile* parsedAhead, bool* parsed);

    const std::string CONSISTS_PREFIX = "TRAINS\\CONSISTS\\";

} // namespace

bool ReadConsistFile(ContentScope& scope, const std::string& root, const ItemSet& item,
    ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache, StringList* stockIds)
{
    return ReadConsistFileAt(
        scope, root, item, info, consistCache, stockCache, stockIds, nullptr, nullptr, nullptr);
}

bool ReadConsistFileAhead(ContentScope& scope, const std::string& root, const ItemSet& item,
    ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache,
    const ListedFile* listed, ConsistFile* parsedAhead, bool& parsed)
{
    parsed = false;
    return ReadConsistFileAt(
        scope, root, item, info, consistCache, stockCache, nullptr, listed, parsedAhead, &parsed);
}

bool ParseConsistBytes(std::string_view bytes, const std::string& fileName, ConsistFile& file)
{
    MstsTextReader reader;
    reader.OpenView(bytes);
    ParseConsistFile(reader, RemoveFileExt(fileName), file);
    return !reader.Failed();
}

bool ConsistSectionAnswers(const ContentScope& scope, const ConsistInfo& info,
    const std::string& section, int32_t age, CacheFileInfo& consistCache, CacheFileInfo& stockCache)
{
    if (info.ForceRead)
        return false;
    const IniFile::SectionRef entry = consistCache.Ini.FindSection(section);
    const int32_t cachedDate = consistCache.Ini.ReadInteger(entry, "FileDate", -1);
    ConsistInfo cached;
    return cachedDate == age
        || (cachedDate == MISSING_STOCK_DATE
            && KnownMissingStock(scope, consistCache, stockCache.Ini, entry, section, age, cached));
}

namespace {

    bool ReadConsistFileAt(ContentScope& scope, const std::string& root, const ItemSet& item,
        ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache,
        StringList* stockIds, const ListedFile* listed, ConsistFile* parsedAhead, bool* parsed)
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

        std::string path;
        std::optional<ReaderFile> source;
        const size_t pathChars = ReaderFile::JoinedPathChars(root, CONSISTS_PREFIX)
            + ReaderFile::JoinedPathChars("", section) - 1;
        if (listed) {
            // The builder's listing gave the name: it stays in TRAINS\CONSISTS.
            source.emplace(*listed->scans, *listed->scan, *listed->file, pathChars);
        } else {
            // The name comes from outside (a service, a list file): it must not leave
            // TRAINS\CONSISTS.
            const std::optional<RelativePath> relative
                = RelativePath::Make(CONSISTS_PREFIX + section);
            if (!relative)
                return false;
            path = JoinRoot(root, *relative);
            source.emplace(consistCache, path);
        }
        const int32_t age = source->Age();
        if (age == -1)
            return false;

        IniFile& ini = consistCache.Ini;
        const IniFile& stockIni = stockCache.Ini;
        const IniFile::SectionRef entry = ini.FindSection(section);
        const int32_t cachedDate = ini.ReadInteger(entry, "FileDate", -1);
        if (!info.ForceRead && !stockIds
            && TakeCurrentSection(scope, consistCache, stockIni, entry, cachedDate, age, info))
            return true;

        ConsistFile file;
        // A path too long to open is not opened, whoever read the bytes.
        if (parsedAhead && source->WithinPathLimit()) {
            file = std::move(*parsedAhead);
        } else {
            MstsTextReader reader;
            if (!source->Open(reader))
                return false;
            ParseConsistFile(reader, RemoveFileExt(info.FileName), file);
            if (reader.Failed())
                return false; // what a read error left is not the consist
        }
        if (parsed)
            *parsed = true;
        ConsistTally tally;
        ClassifyConsist(file, stockIni, info, stockIds, tally);
        for (const std::string& id : tally.missingStock)
            scope.MissingStockNames.Add(id);

        info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));

        if (info.PType & Bit(PTYPE_DRIVEABLE)) {
            CheckConsistEngineName(scope, info, consistCache, stockCache);
            info.EngineName.assign(stockIni.ReadStringView(info.FirstEngine, "Name", ""));
        }

        // A consist that names missing stock gets a date no file has, so that it is parsed again;
        // what the parse found is kept where older versions do not look.
        const int32_t dateToStore = tally.missingStock.empty() ? age : MISSING_STOCK_DATE;
        LotNumbers& lots = scope.Lots;
        if (cachedDate != dateToStore || ini.ReadInteger(entry, "PType", -1) != info.PType
            || ini.ReadStringView(entry, "EngineName", "") != info.EngineName
            || scope.CacheRebuildRunning) {
            if (!ini.SectionExists(section)) {
                info.LotNumber = lots.Next;
                if (lots.Next != "0") {
                    stockCache.Ini.WriteString(VERSION_SECTION, "LastLotNumber", lots.Next);
                    stockCache.Modified = true;
                    lots.NewConsistLotsAssigned = true;
                }
            }
            ini.WriteInteger(section, "PType", info.PType);
            ini.WriteString(section, "Description", info.Name);
            if (info.EngineName.empty())
                ini.DeleteKey(section, "EngineName");
            else
                ini.WriteString(section, "EngineName", info.EngineName);
            ini.WriteInteger(section, "FileDate", dateToStore);
            if (lots.Next != "0" && !scope.CacheRebuildRunning)
                ini.WriteString(section, "LotNumber", info.LotNumber);
            consistCache.Modified = true;
        }
        if (ConsistMissingStock* known = KnownMissingStockOf(consistCache)) {
            if (tally.missingStock.empty())
                known->Forget(section);
            else
                known->Record(section, age,
                    ConsistMissingStock::Values(info.PType, info.Name, info.EngineName),
                    tally.missingStock);
        }

        ShowProgressDetail(Msg("STATUS_TEXT_LOADING_CONSIST") + " '" + info.Name + "'");
        return true;
    }

} // namespace

bool ReadConsist(ContentScope& scope, const ItemSet& item, ConsistInfo& info,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, StringList* stockIds)
{
    // A failed attempt stops before parsing, so it adds nothing to the stock ids.
    if (ReadConsistFile(
            scope, scope.Roots.StoreFolder, item, info, consistCache, stockCache, stockIds))
        return true;
    return ReadConsistFile(
        scope, scope.Roots.MstsFolder, item, info, consistCache, stockCache, stockIds);
}

void CheckConsistEngineName(
    ContentScope& scope, ConsistInfo& info, CacheFileInfo&, CacheFileInfo& stockCache)
{
    ItemSet engine;
    engine.Folder = "TRAINS\\TRAINSET";
    engine.FileName = info.FirstEngine;
    StockInfo stock;
    stock.ForceRead = true;
    // Thousands of consists share a few engines: each is parsed once while the cache is open.
    if (!ReadStockOncePerCache(scope, engine, stock, stockCache))
        return;
    if (RemoveFileExt(ExtractFileName(stock.FileName)) != stock.EngineName)
        info.PType |= Bit(PTYPE_ENGINE_NAME_DIFFERS);
    else
        info.PType &= ~Bit(PTYPE_ENGINE_NAME_DIFFERS);
}

} // namespace quenby
