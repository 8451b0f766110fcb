#pragma once
// One folder of the collection read in one pass, for the builders that look at every file of
// it: each host folder behind the Windows folder (its case variants) is opened once and listed
// once, the date of each wanted file is taken relative to the open folder, and the files are read
// relative to it. What it answers is what a lookup of each file by its full path would answer at
// the time of the scan (FileDosDateTime, FindEntries, opening the file): a scan is made for one
// operation and trusted for its length, as the folder listings are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

struct ScannedFile {
    std::string name; // on-disk case
    std::string folded; // letters folded, for lookups ignoring case
    int32_t dosDate = -1; // as FileDosDateTime gives it; -1 for what is no single file
    uint64_t size = 0;
    uint32_t variant = 0; // the host folder that holds it
    // The name stands for more than one entry (two files differing only in case, or a file
    // and a folder): a lookup by path refuses it, and so does Find.
    bool ambiguous = false;
};

class FolderScan {
public:
    FolderScan() = default;
    ~FolderScan();
    FolderScan(FolderScan&& other) noexcept;
    FolderScan& operator=(FolderScan&& other) noexcept;
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Lists the folder. Files (not folders) whose names match the mask (as FindEntries matches
    // it) are kept and dated. False, with nothing kept, when the folder does not exist or cannot
    // be listed.
    bool Scan(const std::string& windowsFolder, const std::string& mask);
    // The files in the order FindEntries lists them: by folded name, then by name.
    const std::vector<ScannedFile>& Files() const { return m_files; }
    // The file of that name, ignoring case, when it is exactly one file; null otherwise.
    const ScannedFile* Find(std::string_view name) const;
    // Reads the whole file into bytes, whose storage is reused; false when it cannot be opened
    // or read, or is a folder by now.
    bool Read(const ScannedFile& file, std::string& bytes) const;

private:
    void CloseFolders();

    std::vector<int> m_folders; // one open descriptor per host folder
    std::vector<ScannedFile> m_files;
    std::vector<uint32_t> m_slots; // open-addressing index into m_files by folded name, + 1
};

} // namespace quenby
