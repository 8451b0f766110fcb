/*
 * Pulls vehicles and a few values out of consist text by matching keywords line by line.
 * ParseConsistFile fills a plain ConsistFile from a reader the caller has opened, while
 * ReadConsistContents opens a path itself and appends to the caller's lists. Both pass the bracket
 * content of each EngineData or WagonData entry through StockReferenceFromData, which builds the
 * stock id. Only the second route shows progress for each vehicle as it goes; after
 * ParseConsistFile that is left to whoever uses the entries.
 */
#include "content/consist_file.h"

#include "core/messages.h"
#include "core/msts_text.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"

#include <vector>

namespace quenby {

namespace {

    // Whether the line may begin with a consist keyword (Name, EngineData, WagonData, TrainCfg,
    // Engine, Wagon): most lines match none, and these are spared testing each one in turn.
    bool MayStartConsistKeyword(const std::string& line)
    {
        if (line.empty())
            return false;
        // Setting this bit turns an ASCII capital into its small letter ('N' 0x4E becomes 'n'
        // 0x6E), so one comparison covers both cases.
        const char c = static_cast<char>(line[0] | 0x20);
        return c == 'n' || c == 'e' || c == 'w' || c == 't';
    }

    // Without the unsigned cast, bytes from 0x80 up could be negative and would be trimmed as
    // blanks.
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
        // The length test keeps a lone quote, which is both first and last character, from being
        // cut as a pair.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    // The open value: the rest of the keyword's own line without its first character.
    std::string OpenValue(std::string_view rest) { return Trim(SubText(rest, 1)); }

} // namespace

// Does not ask reader.Failed(): the caller has to, or a file cut short by a read error passes for
// a shorter consist.
void ParseConsistFile(MstsTextReader& reader, std::string_view fileStem, ConsistFile& file)
{
    file.Name.clear();
    file.HasName = false;
    file.TrainCfg.clear();
    file.TrainCfgDiffers = false;
    file.Entries.clear();
    bool inEngineBlock = false;
    std::string line;
    std::string rest;
    line.reserve(256);
    auto entry = [&](bool isEngine) {
        ConsistFile::Entry& added = file.Entries.emplace_back();
        // rest is given away here; it is used again only after another keyword match has filled
        // it.
        added.Stock = StockReferenceFromData(reader.BracketedValue(std::move(rest)), isEngine);
        added.IsEngine = isEngine;
        added.InEngineBlock = inEngineBlock;
    };
    // Engine and Wagon need no place in this list because EngineData and WagonData bring the same
    // first letters. A keyword with a new initial must be added both here and in
    // MayStartConsistKeyword, or its lines are skipped.
    static const KeywordLetters letters({ "Name", "EngineData", "WagonData", "TrainCfg" });
    while (reader.NextLineStartingWith(line, letters.wanted)) {
        if (!MayStartConsistKeyword(line))
            continue;
        if (MatchKeyword(line, "Name", rest)) {
            file.Name = StripQuotes(reader.BracketedValue(std::move(rest)));
            file.HasName = true;
        } else if (MatchKeyword(line, "EngineData", rest)) {
            entry(true);
        } else if (MatchKeyword(line, "WagonData", rest)) {
            entry(false);
        } else if (MatchKeyword(line, "TrainCfg", rest)) {
            // Only the keyword's own line is used, not the bracketed value: a rest of ( "local"
            // gives local.
            file.TrainCfg = StripQuotes(OpenValue(rest));
            // Set but not reset within the loop, so one differing TrainCfg counts even when a
            // later one matches the stem.
            if (!SameText(file.TrainCfg, fileStem))
                file.TrainCfgDiffers = true;
        } else if (MatchKeyword(line, "Engine", rest)) {
            inEngineBlock = true;
        } else if (MatchKeyword(line, "Wagon", rest)) {
            inEngineBlock = false;
        }
    }
}

// The value holds the name first and the folder second, while the id puts the folder first. For an
// engine, "my loco" "my folder" with its quotes becomes my folder\my loco.ENG, with NameStart 10.
StockReference StockReferenceFromData(std::string_view value, bool isEngine)
{
    // Both are views into value until the id is built, so nothing is copied before the append
    // below.
    std::string_view name;
    std::string_view folder;
    if (value.empty() || value.front() != '"') {
        const size_t blank = value.find(' ');
        if (blank == std::string_view::npos) {
            // A single word is taken for the folder, as the simulator's own tools do.
            folder = StripQuotesView(TrimView(value));
        } else {
            name = StripQuotesView(value.substr(0, blank));
            // Only the first blank divides the two, so an unquoted folder may contain blanks: gp38
            // my set gives the name gp38 and the folder my set.
            folder = StripQuotesView(TrimView(value.substr(blank + 1)));
        }
    } else {
        size_t close = std::string_view::npos;
        // A quote closes the name only when a space follows it. The bound keeps value[i + 1] in
        // range, and leaves a quote at the very end unmatched, so "abc" alone falls through to the
        // folder case with an empty name.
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
    StockReference stock;
    stock.StockId.reserve(folder.size() + name.size() + extension.size() + 1);
    stock.StockId.append(folder).append("\\").append(name).append(extension);
    stock.NameStart = folder.size() + 1;
    return stock;
}

// NameStart must not lie beyond the end of StockId, or substr throws.
void ShowFoundStock(const StockReference& stock)
{
    // Every vehicle of every train passes here: the text is built in one piece.
    const std::string_view name = std::string_view(stock.StockId).substr(stock.NameStart);
    std::string detail = Msg("STATUS_TEXT_FOUND_STOCK");
    detail.reserve(detail.size() + name.size() + 3);
    detail.append(" '").append(name).append("'");
    ShowProgressDetail(detail);
}

std::string GetStockIdFromData(std::string_view value, bool isEngine)
{
    // The progress text reads the id, so it has to be shown before the id is moved out.
    StockReference stock = StockReferenceFromData(value, isEngine);
    ShowFoundStock(stock);
    return std::move(stock.StockId);
}

bool ReadConsistContents(
    const std::string& path, StringList* stockIds, RecordList<SVIEWModelInfo>* vehicles)
{
    ProcessMessagesIfBusy();
    MstsTextReader reader;
    if (!reader.OpenPath(path))
        return false;

    // Held back until the file has been read whole: one cut short by a read error counts as one
    // that does not open.
    std::vector<std::string> named;
    // Vehicles go straight into the caller's list, unlike the ids, so a failed read cuts the list
    // back to this size.
    const size_t vehiclesBefore = vehicles ? vehicles->size() : 0;
    bool found = false;
    // Borrowed from the list, which owns the vehicle: the entry a following Flip line applies to,
    // or null when the block has had none yet.
    SVIEWModelInfo* current = nullptr;
    bool flip = false;
    std::string line;
    std::string rest;
    line.reserve(256);
    auto entry = [&](bool isEngine) {
        const std::string stockId
            = GetStockIdFromData(reader.BracketedValue(std::move(rest)), isEngine);
        if (stockIds)
            named.push_back(stockId);
        if (vehicles) {
            auto vehicle = CreateSVIEWModelInfo();
            // Covers a Flip line standing before the data entry in its block; one standing after
            // it reaches the vehicle through current.
            vehicle->Flip = flip;
            current = vehicle.get();
            vehicles->push_back(std::move(vehicle));
        }
        found = true;
    };
    // The Data keywords must be tested first, since the prefix tests for Engine and Wagon would
    // also take EngineData and WagonData lines and reset the block instead of adding a vehicle.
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
    if (reader.Failed()) {
        if (vehicles)
            vehicles->resize(vehiclesBefore);
        return false;
    }
    reader.Close();
    if (stockIds)
        for (const std::string& stockId : named)
            stockIds->Add(stockId);
    // Depends on the entries alone, so a caller passing null for both lists can still ask whether
    // the file names a vehicle.
    return found;
}

} // namespace quenby
