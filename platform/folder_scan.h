#pragma once
// One folder of the collection read in one pass, for the builders that look at every file of
// it: each host folder behind the Windows folder (its case variants) is opened once and listed
// once, the date of each wanted file is taken relative to the open folder, and the folder is closed
// again (an operation scans more folders than a process may hold open); files are read by their
// host paths, or through FolderScans relative to a handle of their folder, opened again when it is
// read from and kept for the few folders read from last. What it answers is what a lookup of each
// file by its full path would answer at the time of the scan (FileDosDateTime, FindEntries, opening
// the file): a scan is made for one operation and trusted for its length, as the folder listings
// are.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

    // Lists the folder. Files (not folders) whose names match one of the masks (as FindEntries
    // matches a mask) are kept and dated. False, with nothing kept, when the folder does not
    // exist or cannot be listed, or a file in it cannot be looked at; Missing() then tells
    // whether a lookup by path finds no folder. A failure is kept as a read failure (see
    // ReadFailureWatch), and a scan it cut short never calls a file missing.
    bool Scan(const std::string& windowsFolder, const std::vector<std::string>& masks);
    // The same for the host folders of a Windows folder, known already (its case variants,
    // first first); none gives a scan that finds the folder missing.
    bool ScanHosts(const std::vector<std::string>& hosts, const std::vector<std::string>& masks);
    bool Scan(const std::string& windowsFolder, const std::string& mask)
    {
        return Scan(windowsFolder, std::vector<std::string> { mask });
    }
    bool Missing() const { return m_missing; }
    bool Listed() const { return m_listed; }
    // Whether the scan looked at names like this one (one of its masks matches it).
    bool Covers(std::string_view name) const;
    // The files in the order FindEntries lists them: by folded name, then by name.
    const std::vector<ScannedFile>& Files() const { return m_files; }
    // The file of that name, ignoring case, when it is exactly one file; null otherwise.
    const ScannedFile* Find(std::string_view name) const;
    // Reads the whole file into bytes, whose storage is reused; false when it cannot be opened
    // or read, or is a folder by now.
    bool Read(const ScannedFile& file, std::string& bytes) const;
    // The same, the file opened relative to folder, a handle of the host folder that holds it
    // (see FolderScans::Read); a negative handle reads by the file's host path.
    bool ReadIn(int folder, const ScannedFile& file, std::string& bytes) const;
    // The host folder that holds the file; empty when the scan has none for it.
    const std::string& HostOf(const ScannedFile& file) const;
    // The host folders the files are read from, by variant; an empty one holds none.
    const std::vector<std::string>& Hosts() const { return m_hosts; }
    // Read for a worker thread, which must not step the program's fault switch: the same answer
    // as Read while the switch is not armed. The scan must not change meanwhile.
    bool ReadWithoutFaults(const ScannedFile& file, std::string& bytes) const;

private:
    void CloseFolders();
    void Clear(); // back to a scan of nothing, its folders closed
    bool ReadBytes(const ScannedFile& file, std::string& bytes, bool withFaults, int folder) const;

    std::vector<std::string> m_masks;
    // The masks as Covers tests them: any name, or the folded endings of "*<ending>" masks;
    // other masks are matched as they stand.
    bool m_coversAll = false;
    std::vector<std::string> m_endings;
    std::vector<std::string> m_otherMasks;
    bool m_missing = false;
    bool m_listed = false;
    std::vector<int> m_folders; // one open descriptor per host folder, while it is scanned
    std::vector<std::string> m_hosts; // the host folders the files are read from; empty: none
    std::vector<ScannedFile> m_files;
    std::vector<uint32_t> m_slots; // open-addressing index into m_files by folded name, + 1
};

// The folders one operation scanned, each looked up by the full Windows path of a file in it.
class FolderScans {
public:
    // Scans the folder and keeps the scan under the folder's path (ignoring case).
    const FolderScan& Add(const std::string& windowsFolder, const std::vector<std::string>& masks);
    const FolderScan& Add(const std::string& windowsFolder, const std::string& mask)
    {
        return Add(windowsFolder, std::vector<std::string> { mask });
    }

    // Whether the folder was scanned.
    bool Holds(const std::string& windowsFolder) const;

    // Scans every subfolder of the folder, with the folder itself listed once: what Add of each
    // subfolder gives. The subfolders come in the order, and under the names, that FindEntries
    // lists them: case variants once, under the first variant's name.
    struct Subfolder {
        std::string name;
        const FolderScan* scan;
    };
    // whole, when given, tells whether the folder was listed to the end in every host folder
    // (or has none): then a subfolder it did not give is one a lookup by path does not find.
    std::vector<Subfolder> AddSubfolders(const std::string& windowsFolder,
        const std::vector<std::string>& masks, bool* whole = nullptr);

    // Folders right below this one are scanned when a file in one of them is first asked for,
    // for names that match the masks.
    void ScanSubfoldersOnDemand(
        const std::string& windowsFolder, const std::vector<std::string>& masks);

    enum class Answer {
        NotScanned, // ask the file system: the folder was not scanned, or not for such names
        Missing, // a lookup by path finds no file there
        Found,
    };
    // What the scans know of a file given by full path; scan and file are set when Found.
    Answer Find(std::string_view windowsPath, const FolderScan*& scan, const ScannedFile*& file);
    // The same for a file of a scanned folder, given by its name in it.
    static Answer FindIn(const FolderScan& scan, std::string_view name, const ScannedFile*& file);
    // FileExists of the path, from the scans where they know the file's folder.
    bool FileExists(const std::string& windowsPath);

    // Buffers for reading whole files, lent one at a time so that a read inside a read gets
    // its own.
    std::string TakeBuffer();
    void GiveBack(std::string buffer);

    // FolderScan::Read of a file of one of these scans, the file opened relative to a handle of
    // its host folder: a reader goes through a folder's files one after the other, and a handle
    // spares it the walk of the whole path for each. The last few folders read from stay open.
    bool Read(const FolderScan& scan, const ScannedFile& file, std::string& bytes);

    FolderScans() = default;
    ~FolderScans();
    FolderScans(const FolderScans&) = delete;
    FolderScans& operator=(const FolderScans&) = delete;

private:
    void Forget(const FolderScan& scan); // closes the handles of a scan's folders
    // A deque, so that what Add gave stays where it is; found by folded folder path.
    std::deque<FolderScan> m_scans;
    std::unordered_map<std::string, size_t> m_byFolder;
    std::vector<std::string> m_buffers;
    struct OnDemand {
        std::string folder; // the parent folder, as given
        std::string folded;
        std::vector<std::string> masks;
        // Whether the parent was found missing at its first use: every folder below it is then
        // missing too, with no lookup of each. Unknown until then.
        enum class Parent { Unknown, Missing, Present } parent = Parent::Unknown;
    };
    std::vector<OnDemand> m_onDemand;
    std::string m_findKey; // Find's folded folder, kept so that a lookup allocates nothing
    // The folder Find found last, as it was spelt, and its scan; scans are never dropped.
    static constexpr size_t NONE_FOUND = static_cast<size_t>(-1);
    std::string m_lastFolder;
    size_t m_lastFound = NONE_FOUND;
    // By the host path, so that a handle stands for that folder whichever scan asks.
    struct OpenFolder {
        std::string host;
        int fd; // -1: the folder could not be opened, and its files are read by path
    };
    std::vector<OpenFolder> m_open; // the most recently used last
};

// Where a builder's own scans found a file, so that a reader needs no lookup by its path.
struct ListedFile {
    FolderScans* scans = nullptr;
    const FolderScan* scan = nullptr;
    const ScannedFile* file = nullptr;
};

} // namespace quenby
