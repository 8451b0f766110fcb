#include "content/stock_scanners.h"

#include "core/messages.h"
#include "core/msts_text.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quenby {

namespace {

    const std::string TRAINSET_FOLDER = "TRAINS\\TRAINSET\\";

    TextPane* ReportPane(TextPane* pane)
    {
        if (pane)
            return pane;
        return MainInformationPane();
    }

    // Folds "." and "folder\.." parts the way Windows does before it looks a path up, so that a
    // ".." inside a reference cannot carry an existence check out of its root. Leading ".." parts
    // that have nothing left to remove are kept.
    std::string FoldDotParts(std::string_view path)
    {
        std::vector<std::string_view> parts;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('\\', start);
            if (end == std::string_view::npos)
                end = path.size();
            const std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else
                    parts.push_back(part);
            } else if (part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        std::string result;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i)
                result += '\\';
            result += parts[i];
        }
        return result;
    }

    int LeadingClimbs(std::string_view folded)
    {
        int climbs = 0;
        while (folded.substr(0, 3) == "..\\") {
            ++climbs;
            folded.remove_prefix(3);
        }
        return climbs;
    }

    // Quotes off, runs of backslashes as one, slashes as backslashes.
    std::string CleanReference(std::string_view value)
    {
        return ToBackslashes(CollapseDoubleBackslashes(StripQuotes(value)));
    }

    // Drops what follows a quoted name inside a bracket (numbers after a file name).
    std::string CutAfterQuotedName(std::string value)
    {
        while (value.size() > 1 && value.front() == '"' && value.back() != '"')
            value.pop_back();
        return value;
    }

    std::string_view TrimView(std::string_view text)
    {
        while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
            text.remove_prefix(1);
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
            text.remove_suffix(1);
        return text;
    }

    size_t FindTextFrom(std::string_view text, std::string_view word, size_t from)
    {
        for (size_t i = from; i + word.size() <= text.size(); ++i)
            if (StartsWithText(text.substr(i), word))
                return i;
        return std::string_view::npos;
    }

    // What a scan finds is held back until its file has been read whole: one cut short by a read
    // error counts as one that does not open, and adds and reports nothing.
    struct Scan {
        const Collection& roots;
        const std::string& root;
        const std::string& relativePath;
        const std::string& otherRoot;
        StringList& aliasList;
        bool fullFolders;
        TextPane* pane;
        std::vector<std::string> aliases {};
        std::vector<std::string> missing {};
        std::vector<std::string> files {};

        void Commit(StringList* fileList) const
        {
            for (const std::string& shown : missing)
                AddReportEntry(REPORT_LEVEL_ERROR, nullptr,
                    Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + shown + "'"
                        + Msg("GENERAL_NOT_FOUND5") + relativePath + "'",
                    ReportPane(pane));
            for (const std::string& alias : aliases)
                aliasList.Add(alias);
            if (fileList)
                for (const std::string& file : files)
                    fileList->Add(file);
        }

        bool ExistsInEither(const std::string& relativeToRoot) const
        {
            return FileExists(root + "\\" + relativeToRoot)
                || FileExists(otherRoot + "\\" + relativeToRoot);
        }

        void ReportMissing(const std::string& shownReference) { missing.push_back(shownReference); }

        // A "..\" reference. ownBase is the folder (relative to the roots) that the simulator
        // resolves the reference from. One that climbs two levels or more reaches another stock
        // folder and is resolved from the fixed alias base; one that climbs a single level stays in
        // the stock's own folder, where it is looked for. soundFallback: a missing target is
        // reported only when the MSTS folder's global SOUND folder lacks its file name as well.
        void Resolve(const std::string& reference, const std::string& ownBase, bool soundFallback)
        {
            const std::string trainset = roots.MstsFolder + "\\" + TRAINSET_FOLDER;
            const bool otherFolder = LeadingClimbs(FoldDotParts(reference)) >= 2;
            std::string target;
            if (otherFolder) {
                const std::string resolved
                    = FoldDotParts(ResolveRelativePath(reference, trainset + "DUMMY\\DUMMYCAB\\"));
                if (!StartsWithText(resolved, trainset))
                    return; // climbs out of TRAINSET
                target = resolved.substr(trainset.size());
            } else {
                const std::string resolved = FoldDotParts(ownBase + "\\" + reference);
                if (!StartsWithText(resolved, TRAINSET_FOLDER))
                    return;
                target = resolved.substr(TRAINSET_FOLDER.size());
            }
            const std::string shown = TRAINSET_FOLDER + reference;
            if (!IsSafeRelativePath(target)) {
                ReportMissing(shown);
                return;
            }
            if (ExistsInEither(TRAINSET_FOLDER + target)) {
                if (!otherFolder)
                    return; // the stock's own folder is no alias
                const size_t slash = fullFolders ? target.rfind('\\') : target.find('\\');
                if (slash != std::string::npos && slash > 0)
                    aliases.push_back(target.substr(0, slash));
                return;
            }
            if (soundFallback
                && FileExists(roots.MstsFolder + "\\SOUND\\" + ExtractFileName(target)))
                return;
            ReportMissing(shown);
        }
    };

} // namespace

bool ScanStockReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& fileList,
    StringList& aliasList, bool fullFolders, TextPane* pane)
{
    MstsTextReader reader;
    if (!reader.OpenPath(root + "\\" + relativePath))
        return true;
    Scan scan { roots, root, relativePath, otherRoot, aliasList, fullFolders, pane };
    const std::string stockFolder = ExtractFileDir(relativePath);

    std::string line;
    line.reserve(256);
    while (reader.NextLine(line)) {
        const char* subfolder = nullptr;
        size_t keywordLength = 0;
        if (StartsWithText(line, "Sound")) {
            subfolder = "Sound";
            keywordLength = 5;
        } else if (StartsWithText(line, "CabView")) {
            subfolder = "CabView";
            keywordLength = 7;
        } else {
            continue;
        }
        const std::string value = CleanReference(
            reader.BracketedValue(Trim(std::string_view(line).substr(keywordLength))));
        if (value.empty())
            continue;
        const std::string ownFolder = stockFolder + "\\" + subfolder;
        if (value.find("..\\") != std::string::npos) {
            scan.Resolve(value, ownFolder, false);
            continue;
        }
        // A name from the file must stay inside the stock's own folder.
        if (!IsSafeRelativePath(value)) {
            scan.ReportMissing(ownFolder + "\\" + value);
            continue;
        }
        const std::string file = ownFolder + "\\" + value;
        if (scan.ExistsInEither(file))
            scan.files.push_back(file);
    }
    if (reader.Failed())
        return true;
    reader.Close();
    scan.Commit(&fileList);
    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_STOCK") + " '" + relativePath + "'");
    return true;
}

bool ScanCabViewReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& aliasList,
    bool fullFolders, TextPane* pane)
{
    MstsTextReader reader;
    if (!reader.OpenPath(root + "\\" + relativePath))
        return true;
    Scan scan { roots, root, relativePath, otherRoot, aliasList, fullFolders, pane };
    const std::string ownFolder = ExtractFileDir(relativePath);
    static constexpr std::string_view KEYWORDS[] = { "File", "Graphic", "CabViewFile", "FuelCoal" };

    std::string line;
    line.reserve(256);
    while (reader.NextLine(line)) {
        size_t keywordLength = 0;
        for (std::string_view keyword : KEYWORDS)
            if (StartsWithText(line, keyword)) {
                keywordLength = keyword.size();
                break;
            }
        if (!keywordLength)
            continue;
        const std::string value = CleanReference(CutAfterQuotedName(
            reader.BracketedValue(Trim(std::string_view(line).substr(keywordLength)))));
        if (value.starts_with("..\\"))
            scan.Resolve(value, ownFolder, false);
    }
    if (reader.Failed())
        return true;
    reader.Close();
    scan.Commit(nullptr);
    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_CABVIEW") + " '" + relativePath + "'");
    return true;
}

bool ScanSoundReferences(const Collection& roots, const std::string& root,
    const std::string& relativePath, const std::string& otherRoot, StringList& aliasList,
    bool strict, bool fullFolders, TextPane* pane)
{
    MstsTextReader reader;
    if (!reader.OpenPath(root + "\\" + relativePath))
        return true;
    Scan scan { roots, root, relativePath, otherRoot, aliasList, fullFolders, pane };
    const std::string ownFolder = ExtractFileDir(relativePath);

    std::string line;
    std::string next;
    line.reserve(256);
    while (reader.NextLine(line)) {
        const size_t p = FindTextFrom(line, "file", 0);
        if (p == std::string::npos)
            continue;
        std::string joined = line;
        while (joined.empty() || joined.back() != ')') {
            if (!reader.NextLine(next)) {
                joined += ')';
                break;
            }
            JoinQuotedTokensInPlace(joined, next);
        }
        // Views into the joined line: a line full of brackets must not be copied for each one.
        std::string_view value
            = TrimView(std::string_view(joined).substr(std::min(joined.size(), p + 4)));
        while (!value.empty()) {
            const size_t close = value.find(')');
            const std::string_view rest
                = close == std::string_view::npos ? std::string_view() : value.substr(close + 1);
            const std::string_view content = TrimView(close == std::string_view::npos
                    ? value.substr(1)
                    : value.substr(1, close ? close - 1 : 0));
            const std::string reference = CleanReference(CutAfterQuotedName(std::string(content)));
            if (reference.starts_with("..\\"))
                scan.Resolve(reference, ownFolder, !strict);
            const size_t again = FindTextFrom(rest, "file", 0);
            value = again == std::string_view::npos ? std::string_view()
                                                    : TrimView(rest.substr(again + 4));
        }
    }
    if (reader.Failed())
        return true;
    reader.Close();
    scan.Commit(nullptr);
    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_SOUND") + " '" + relativePath + "'");
    return true;
}

} // namespace quenby
