#include "content/stock_reader.h"

#include "content/content_scope.h"
#include "content/stock_file.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/reader_file.h"
#include "core/status.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/relative_path.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace quenby {

namespace {

    std::string BaseName(std::string_view stockId)
    {
        return RemoveFileExt(ExtractFileName(stockId));
    }

    // What a parse of one file gave, for the check of a consist's first engine, which reads the
    // same few engines again for thousands of consists.
    struct ParsedStock {
        int32_t age = -1;
        int32_t pType = 0;
        std::string name;
        bool nameIsSeed = false; // the file named nothing: the name is the stock id parsed by
        std::string description;
        std::string engineName;
        std::string wagonShape;
        std::string freightAnim;
        long double size = 0;
    };

    struct ParsedStockMemo final : CacheReaderMemo {
        // A consist may spell its engine's id in other letter cases than the stock list does;
        // those name the same file, and its parse compares names ignoring case.
        std::unordered_map<std::string, ParsedStock, TextHash, TextEqual> byPath; // full path
    };

    // Whether the parse stands for one of the file at this age under this id: only the name a
    // file leaves unset follows the spelling of the id.
    bool Answers(const ParsedStock& parsed, int32_t age, const std::string& stockId)
    {
        return parsed.age == age && (!parsed.nameIsSeed || parsed.name == stockId);
    }

    ParsedStockMemo& MemoOf(CacheFileInfo& stockCache)
    {
        if (auto* memo = dynamic_cast<ParsedStockMemo*>(stockCache.ReaderMemo.get()))
            return *memo;
        auto memo = std::make_unique<ParsedStockMemo>();
        ParsedStockMemo& result = *memo;
        stockCache.ReaderMemo = std::move(memo);
        return result;
    }

    ParsedStock& ParsedOf(CacheFileInfo& stockCache, const std::string& path)
    {
        auto& byPath = MemoOf(stockCache).byPath;
        auto it = byPath.find(std::string_view(path));
        if (it == byPath.end())
            it = byPath.emplace(path, ParsedStock {}).first;
        return it->second;
    }

    void Remember(ParsedStock& parsed, int32_t age, const StockInfo& info)
    {
        parsed.age = age;
        parsed.pType = info.PType;
        parsed.name = info.Name;
        parsed.nameIsSeed = info.Name == info.FileName;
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

    const std::string TRAINSET_PREFIX = "TRAINS\\TRAINSET\\";

    // The fields a parse fills, from a parse of the same bytes.
    void TakeParsed(StockInfo& parsed, StockInfo& info)
    {
        info.PType = parsed.PType;
        info.Name = std::move(parsed.Name);
        info.Description = std::move(parsed.Description);
        info.EngineName = std::move(parsed.EngineName);
        info.WagonShape = std::move(parsed.WagonShape);
        info.FreightAnim = std::move(parsed.FreightAnim);
        info.Size = parsed.Size;
    }

    // With reuseParse, a file this way parsed before while the cache is open, and unchanged
    // since by its date, is taken from the memo instead of being parsed again; every other step
    // is the same, so the record and the cache end as a fresh parse leaves them. A listed file
    // is the one the builder's scans found for the item under root, so that no lookup is needed,
    // and parsedAhead, when given, is what a parse of its bytes gave.
    bool ReadStockFileAt(ContentScope& scope, const std::string& root, const ItemSet& item,
        StockInfo& info, CacheFileInfo& stockCache, bool reuseParse,
        const ListedFile* listed = nullptr, StockInfo* parsedAhead = nullptr)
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

        std::string path;
        std::optional<ReaderFile> source;
        if (listed) {
            // The builder's listing gave the id: it stays in TRAINSET.
            source.emplace(*listed->scans, *listed->scan, *listed->file,
                ReaderFile::JoinedPathChars(root, TRAINSET_PREFIX)
                    + ReaderFile::JoinedPathChars("", stockId) - 1);
        } else {
            // The stock id comes from outside (a consist, a list file): it must not leave
            // TRAINSET.
            const std::optional<RelativePath> relative
                = RelativePath::Make(TRAINSET_PREFIX + stockId);
            if (!relative)
                return false;
            path = JoinRoot(root, *relative);
            source.emplace(stockCache, path);
        }
        const int32_t age = source->Age();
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
            parsed = &ParsedOf(stockCache, path);
            if (Answers(*parsed, age, stockId))
                Recall(*parsed, info);
        }
        if (parsedAhead && source->WithinPathLimit()) {
            TakeParsed(*parsedAhead, info);
        } else if (!parsed || !Answers(*parsed, age, stockId)) {
            info.Name = stockId;
            MstsTextReader reader;
            if (!source->Open(reader))
                return false;
            StockInfo read = info;
            ParseStockFile(reader, BaseName(stockId), read);
            if (reader.Failed())
                return false; // what a read error left is not the stock item
            reader.Close();
            info = std::move(read);
            if (parsed)
                Remember(*parsed, age, info);
            else if (!path.empty() && EndsWithText(stockId, ".eng"))
                // Engines are kept for the consists read next, whose first engines are read again.
                Remember(ParsedOf(stockCache, path), age, info);
        }

        info.LotNumber.assign(ini.ReadStringView(entry, "LotNumber", ""));
        LotNumbers& lots = scope.Lots;
        if (cachedAge != age || scope.CacheRebuildRunning) {
            if (!ini.SectionExists(stockId)) {
                info.LotNumber = lots.Next;
                if (lots.Next != "0")
                    ini.WriteString(VERSION_SECTION, "LastLotNumber", lots.Next);
            }
            ini.WriteInteger(stockId, "PType", info.PType);
            ini.WriteString(stockId, "Name", info.Name);
            ini.WriteInteger(stockId, "FileDate", age);
            if (lots.Next != "0" && !scope.CacheRebuildRunning) {
                ini.WriteString(stockId, "LotNumber", info.LotNumber);
                lots.NewStockLotsAssigned = true;
            }
            stockCache.Modified = true;
        }

        ShowProgressDetail(Msg("STATUS_TEXT_LOADING_STOCK") + " '" + info.Name + "'");
        return true;
    }

} // namespace

bool ReadStockFile(ContentScope& scope, const std::string& root, const ItemSet& item,
    StockInfo& info, CacheFileInfo& stockCache)
{
    return ReadStockFileAt(scope, root, item, info, stockCache, false);
}

bool ReadListedStockFile(ContentScope& scope, const std::string& root, const ListedFile& listed,
    const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache, StockInfo* parsedAhead)
{
    return ReadStockFileAt(scope, root, item, info, stockCache, false, &listed, parsedAhead);
}

StockInfo StockParseSeed(const ItemSet& item)
{
    StockInfo seed;
    seed.Name = item.FileName;
    seed.Folder = item.Folder;
    seed.FileName = item.FileName;
    return seed;
}

bool ParseStockBytes(std::string_view bytes, StockInfo& info)
{
    MstsTextReader reader;
    reader.OpenView(bytes);
    ParseStockFile(reader, BaseName(info.FileName), info);
    return !reader.Failed();
}

bool ReadStock(ContentScope& scope, const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache)
{
    if (ReadStockFile(scope, scope.Roots.StoreFolder, item, info, stockCache))
        return true;
    return ReadStockFile(scope, scope.Roots.MstsFolder, item, info, stockCache);
}

void RememberStockParse(
    CacheFileInfo& stockCache, const std::string& path, int32_t age, const StockInfo& parsed)
{
    Remember(ParsedOf(stockCache, path), age, parsed);
}

bool ReadStockOncePerCache(
    ContentScope& scope, const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache)
{
    if (ReadStockFileAt(scope, scope.Roots.StoreFolder, item, info, stockCache, true))
        return true;
    return ReadStockFileAt(scope, scope.Roots.MstsFolder, item, info, stockCache, true);
}

} // namespace quenby
