#include "core/reader_file.h"

#include "core/data_files.h"
#include "core/msts_text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"

namespace quenby {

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
    return MstsTextReader::PathChars(root) + (separated ? 0 : 1)
        + MstsTextReader::PathChars(relative);
}

ReaderFile::~ReaderFile()
{
    if (m_hasBuffer)
        m_scans->GiveBack(std::move(m_buffer));
}

bool ReaderFile::WithinPathLimit() const
{
    // The limit of the simulator's platform, as OpenPath keeps it.
    return (m_path ? MstsTextReader::PathChars(*m_path) : m_pathChars)
        <= MstsTextReader::MaxPathChars;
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
    if (!m_scans->Read(*m_scan, *m_file, m_buffer))
        return false;
    reader.OpenView(m_buffer);
    return true;
}

} // namespace quenby
