#include "core/reader_file.h"

#include "core/data_files.h"
#include "core/msts_text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"

namespace quenby {

namespace {

    size_t CharacterCount(std::string_view utf8)
    {
        size_t count = 0;
        for (char c : utf8)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++count;
        return count;
    }

} // namespace

ReaderFile::ReaderFile(const CacheFileInfo& cache, const std::string& windowsPath)
    : m_path(&windowsPath)
    , m_scans(cache.Scans)
{
    if (m_scans) {
        switch (m_scans->Find(windowsPath, m_scan, m_file)) {
        case FolderScans::Answer::Found:
            m_age = m_file->dosDate;
            return;
        case FolderScans::Answer::Missing:
            m_file = nullptr;
            m_age = -1;
            return;
        case FolderScans::Answer::NotScanned:
            break;
        }
    }
    m_file = nullptr;
    m_age = FileDosDateTime(windowsPath);
}

ReaderFile::ReaderFile(
    FolderScans& scans, const FolderScan& scan, const ScannedFile& file, size_t pathChars)
    : m_pathChars(pathChars)
    , m_scans(&scans)
    , m_scan(&scan)
    , m_file(&file)
    , m_age(file.dosDate)
{
}

size_t ReaderFile::JoinedPathChars(std::string_view root, std::string_view relative)
{
    const bool separated = !root.empty() && (root.back() == '\\' || root.back() == '/');
    return CharacterCount(root) + (separated ? 0 : 1) + CharacterCount(relative);
}

ReaderFile::~ReaderFile()
{
    if (m_hasBuffer)
        m_scans->GiveBack(std::move(m_buffer));
}

bool ReaderFile::WithinPathLimit() const
{
    // The limit of the simulator's platform, as OpenPath keeps it.
    return (m_path ? CharacterCount(*m_path) : m_pathChars) <= MstsTextReader::MaxPathChars;
}

bool ReaderFile::Open(MstsTextReader& reader)
{
    if (!m_file)
        return reader.OpenPath(*m_path);
    reader.Close();
    if (!WithinPathLimit())
        return false;
    if (!m_hasBuffer) {
        m_buffer = m_scans->TakeBuffer();
        m_hasBuffer = true;
    }
    if (!m_scan->Read(*m_file, m_buffer))
        return false;
    reader.OpenView(m_buffer);
    return true;
}

} // namespace quenby
