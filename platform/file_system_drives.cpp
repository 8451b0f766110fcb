// The drive map: drive letters to host folders.

#include "platform/file_system_impl.h"

#include "platform/case_fold.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenby {

std::string FileSystem::Impl::TrimFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string FileSystem::Impl::TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void FileSystem::Impl::ParseDriveMapText(const std::string& mapText, DriveMap& map)
{
    map.folders = {};
    size_t pos = 0;
    while (pos <= mapText.size()) {
        size_t semi = mapText.find(';', pos);
        if (semi == std::string::npos)
            semi = mapText.size();
        const std::string item = mapText.substr(pos, semi - pos);
        pos = semi + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string letter = TrimBlanks(item.substr(0, eq));
        if (letter.size() == 2 && letter[1] == ':')
            letter.pop_back();
        const std::string folder = TrimFolder(TrimBlanks(item.substr(eq + 1)));
        if (letter.size() != 1 || folder.empty())
            continue;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        if (c < 'A' || c > 'Z')
            continue;
        map.folders[static_cast<size_t>(c - 'A')] = folder;
    }
}

// Wine keeps a link per drive in dosdevices ("c:" -> "../drive_c").
void FileSystem::Impl::ReadWineDrives(DriveMap& map)
{
    map.folders = {};
    std::string prefix = Environment("WINEPREFIX");
    if (prefix.empty())
        prefix = Environment("HOME") + "/.wine";
    const std::string devices = prefix + "/dosdevices";
    if (DIR* dir = ::opendir(devices.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() != 2 || name[1] != ':')
                continue;
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            if (c < 'A' || c > 'Z')
                continue;
            char target[PATH_MAX];
            const ssize_t n = ::readlink((devices + "/" + name).c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            std::string folder(target, static_cast<size_t>(n));
            if (folder[0] != '/')
                folder = devices + "/" + folder;
            char real[PATH_MAX];
            if (::realpath(folder.c_str(), real))
                folder = real;
            map.folders[static_cast<size_t>(c - 'A')] = TrimFolder(folder);
        }
        ::closedir(dir);
    }
    if (!map.folders['Z' - 'A'])
        map.folders['Z' - 'A'] = "/";
}

const FileSystem::Impl::DriveMap& FileSystem::Impl::LoadedDrives()
{
    DriveMap& map = Drives();
    if (!map.loaded)
        ResetDriveMap();
    return map;
}

void FileSystem::Impl::ResetDriveMap()
{
    DriveMap& map = Drives();
    const std::string mapText = Environment("QUENBY_DRIVES");
    if (!mapText.empty())
        ParseDriveMapText(mapText, map);
    else
        ReadWineDrives(map);
    map.loaded = true;
    ForgetResolvedFolders();
}

void FileSystem::Impl::SetDriveMap(const std::string& mapText)
{
    DriveMap& map = Drives();
    ParseDriveMapText(mapText, map);
    map.loaded = true;
    ForgetResolvedFolders();
}

std::optional<std::string> FileSystem::Impl::DriveFolder(char letter)
{
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (c < 'A' || c > 'Z')
        return std::nullopt;
    return LoadedDrives().folders[static_cast<size_t>(c - 'A')];
}

std::string FileSystem::Impl::ToWindowsPath(const std::string& nativePath)
{
    if (nativePath.empty())
        return {};
    std::string path = nativePath;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return {};
        path = std::string(cwd) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string normal;
    for (const auto& part : parts)
        normal += "/" + part;
    if (normal.empty())
        normal = "/";

    const DriveMap& map = LoadedDrives();
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& folder = map.folders[static_cast<size_t>(i)];
        if (!folder)
            continue;
        size_t length;
        if (*folder == "/")
            length = 0;
        else if (normal == *folder
            || (normal.size() > folder->size() && normal.compare(0, folder->size(), *folder) == 0
                && normal[folder->size()] == '/'))
            length = folder->size();
        else
            continue;
        if (best < 0 || length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    if (best < 0)
        return {};
    std::string rest = normal.substr(bestLength);
    if (rest.empty() || rest == "/")
        rest = "\\";
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, static_cast<char>('A' + best)) + ":" + rest;
}

} // namespace quenby
