#pragma once
// The file a reader reads for a cache: dated and opened from the folder scans of its operation
// when the cache handle carries them, otherwise looked up by its full path. Either way the answers
// are those of FileDosDateTime and MstsTextReader::OpenPath for the path.

#include <cstdint>
#include <string>

namespace quenby {

struct CacheFileInfo;
class FolderScan;
class FolderScans;
struct ScannedFile;
class MstsTextReader;

class ReaderFile {
public:
    ReaderFile(const CacheFileInfo& cache, const std::string& windowsPath);
    ~ReaderFile();
    ReaderFile(const ReaderFile&) = delete;
    ReaderFile& operator=(const ReaderFile&) = delete;

    // The file's DOS date-time; -1 when there is no such file.
    int32_t Age() const { return m_age; }
    // Opens the file for the reader, which reads it until this object goes; false when it does
    // not open (nothing is read then).
    bool Open(MstsTextReader& reader);

private:
    const std::string& m_path;
    FolderScans* m_scans = nullptr;
    const FolderScan* m_scan = nullptr;
    const ScannedFile* m_file = nullptr;
    int32_t m_age = -1;
    bool m_hasBuffer = false;
    std::string m_buffer;
};

} // namespace quenby
