#include "content/path_reader.h"

#include "content/content_scope.h"
#include "content/path_file.h"
#include "core/data_files.h"
#include "core/item_set.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/reader_file.h"
#include "core/status.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/relative_path.h"

#include <optional>

namespace quenby {

namespace {

    // A listed file is the one the builder's scans found for the path under root, so that no
    // lookup is needed, and parsedAhead, when given, is what a parse of its bytes gave.
    bool ReadPathFileAt(ContentScope& scope, const std::string& root, PathInfo& info,
        CacheFileInfo& pathCache, const ListedFile* listed, PathInfo* parsedAhead)
    {
        ProcessMessagesIfBusy();
        info.PType = static_cast<int32_t>(PTYPE_DRIVEABLE);
        info.Name.clear();
        info.PathStart.clear();
        info.PathEnd.clear();
        const std::string section = info.Folder + "\\" + info.FileName;

        std::string path;
        std::optional<ReaderFile> source;
        if (listed) {
            source.emplace(*listed->scans, *listed->scan, *listed->file,
                ReaderFile::JoinedPathChars(root, section));
        } else {
            // The name may come from an activity or a service file.
            const std::optional<RelativePath> relative = RelativePath::Make(section);
            if (!relative)
                return false;
            path = JoinRoot(root, *relative);
            source.emplace(pathCache, path);
        }
        const int32_t age = source->Age();
        if (age == -1)
            return false;

        IniFile& ini = pathCache.Ini;
        const IniFile::SectionRef entry = ini.FindSection(section);
        const int32_t cachedAge = ini.ReadInteger(entry, "FileDate", -1);
        if (!info.ForceRead && cachedAge == age) {
            info.Name.assign(ini.ReadStringView(entry, "Name", ""));
            info.PathStart.assign(ini.ReadStringView(entry, "PathStart", ""));
            info.PathEnd.assign(ini.ReadStringView(entry, "PathEnd", ""));
            info.PType = ini.ReadInteger(entry, "PType", -1);
            return true;
        }

        if (parsedAhead && source->WithinPathLimit()) {
            info.PType = parsedAhead->PType;
            info.Name = std::move(parsedAhead->Name);
            info.PathStart = std::move(parsedAhead->PathStart);
            info.PathEnd = std::move(parsedAhead->PathEnd);
        } else {
            MstsTextReader reader;
            if (!source->Open(reader))
                return false;
            PathInfo parsed = info;
            ParsePathFile(reader, parsed);
            if (reader.Failed())
                return false; // what a read error left is not the path
            info = std::move(parsed);
        }

        if (cachedAge != age || scope.CacheRebuildRunning) {
            ini.WriteInteger(section, "PType", info.PType);
            ini.WriteString(section, "Name", info.Name);
            ini.WriteString(section, "PathStart", info.PathStart);
            ini.WriteString(section, "PathEnd", info.PathEnd);
            ini.WriteInteger(section, "FileDate", age);
            pathCache.Modified = true;
        }
        ShowProgressDetail(Msg("STATUS_TEXT_LOADING_PATH") + " '" + info.Name + "'");
        return true;
    }

} // namespace

bool ReadPathFile(
    ContentScope& scope, const std::string& root, PathInfo& info, CacheFileInfo& pathCache)
{
    return ReadPathFileAt(scope, root, info, pathCache, nullptr, nullptr);
}

bool ReadListedPathFile(ContentScope& scope, const std::string& root, const ListedFile& listed,
    PathInfo& info, CacheFileInfo& pathCache, PathInfo* parsedAhead)
{
    return ReadPathFileAt(scope, root, info, pathCache, &listed, parsedAhead);
}

PathInfo PathParseSeed(const std::string& folder, const std::string& fileName)
{
    PathInfo seed;
    seed.PType = static_cast<int32_t>(PTYPE_DRIVEABLE);
    seed.Folder = folder;
    seed.FileName = fileName;
    return seed;
}

bool ParsePathBytes(std::string_view bytes, PathInfo& info)
{
    MstsTextReader reader;
    reader.OpenView(bytes);
    ParsePathFile(reader, info);
    return !reader.Failed();
}

} // namespace quenby
