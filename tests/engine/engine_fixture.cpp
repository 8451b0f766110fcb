#include "tests/engine/engine_fixture.h"

#include "platform/file_system.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace quenby::testing {

void PutFile(const std::string& windowsPath, const std::string& bytes, int64_t writeTime)
{
    WriteBytes(windowsPath, bytes);
    const std::optional<FileTimes> times = GetFileTimes(windowsPath);
    if (!times || !SetFileTimes(windowsPath, { times->creation, writeTime, writeTime }))
        throw std::runtime_error("cannot date " + windowsPath);
}

int64_t WriteTimeOf(const std::string& windowsPath)
{
    const std::optional<FileTimes> times = GetFileTimes(windowsPath);
    return times ? times->write : -1;
}

std::map<std::string, FileState> SnapshotTree(const std::filesystem::path& hostFolder)
{
    namespace fs = std::filesystem;
    std::map<std::string, FileState> files;
    if (!fs::exists(hostFolder))
        return files;
    for (auto it = fs::recursive_directory_iterator(hostFolder);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink() || !it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        FileState state;
        state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        struct stat st;
        if (::stat(it->path().c_str(), &st) == 0)
            state.writeTime = st.st_mtim.tv_sec;
        files[fs::relative(it->path(), hostFolder).generic_string()] = std::move(state);
    }
    return files;
}

std::vector<std::string> FilesBelow(const std::filesystem::path& hostFolder)
{
    std::vector<std::string> names;
    for (const auto& [name, state] : SnapshotTree(hostFolder))
        names.push_back(name);
    return names;
}

} // namespace quenby::testing
