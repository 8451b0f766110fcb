#pragma once
// The file a reader reads for a cache: dated and opened from the folder scans of its operation
// when the cache handle carries them, otherwise looked up by its full path. Either way the answers
// are those of FileDosDateTime and MstsTextReader::OpenPath for the path.

#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

struct CacheFileInfo;
class FolderScan;
class FolderScans;
struct ScannedFile;
class MstsTextReader;

class ReaderFile {
public:
    ReaderFile(const CacheFileInfo& cache, const std::string& windowsPath);
    // A file that the caller found in a scan of the cache's operation, with no lookup;
    // pathChars is the length of its full path in characters.
    ReaderFile(
        FolderScans& scans, const FolderScan& scan, const ScannedFile& file, size_t pathChars);
    ~ReaderFile();
    ReaderFile(const ReaderFile&) = delete;
    ReaderFile& operator=(const ReaderFile&) = delete;

    // The file's DOS date-time; -1 when there is no such file.
    int32_t Age() const { return m_age; }
    // Opens the file for the reader, which reads it until this object goes; false when it does
    // not open (nothing is read then).
    bool Open(MstsTextReader& reader);
    // Whether the full path is short enough for the simulator's system to open: a parse of the
    // bytes made elsewhere stands for the file only when Open could have read them.
    bool WithinPathLimit() const;

    // The length in characters of root + "\" + relative, as JoinRoot joins them.
    static size_t JoinedPathChars(std::string_view root, std::string_view relative);

private:
    const std::string* m_path = nullptr;
    size_t m_pathChars = 0;
    FolderScans* m_scans = nullptr;
    const FolderScan* m_scan = nullptr;
    const ScannedFile* m_file = nullptr;
    int32_t m_age = -1;
    bool m_hasBuffer = false;
    std::string m_buffer;
};

} // namespace quenby
