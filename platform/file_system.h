#pragma once
// The Windows-form file system. Every path the program handles is in Windows form
// (C:\Program Files\...), mapped onto the host through a drive map, and looked up without regard
// to letter case while the on-disk case is kept.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

// --- Drive map -------------------------------------------------------------------------------
// By default the Wine prefix's drive links ($WINEPREFIX, else ~/.wine) with Z: standing for "/";
// QUENBY_DRIVES ("C=/some/folder;D=/other") overrides it.
void ResetDriveMap(); // reads the environment again
void SetDriveMap(const std::string& mapText); // same form as QUENBY_DRIVES; replaces the whole map
std::optional<std::string> DriveFolder(char letter); // host folder of a drive letter
// The Windows form of a host path (the drive whose folder is the longest prefix); empty if none.
std::string ToWindowsPath(const std::string& nativePath);

// --- Resolution --------------------------------------------------------------------------------
enum class ResolveStatus { Ok, NoDrive, Ambiguous, BadPath };
struct ResolvedPath {
    ResolveStatus status = ResolveStatus::BadPath;
    std::string native; // host path: existing parts in their on-disk case, the rest as given
    bool exists = false;
};
// Resolves a Windows path part by part, ignoring case. Folders whose names differ only in case are
// one folder, as on Windows: a part is looked up in every one of them. The path resolves when it
// names exactly one host entry, or folders only (native: the first of them). Two host entries
// for one name that are not all folders (two files differing only in case, in one folder or in two
// variants of one, or a file and a folder) give Ambiguous, never a guess. A missing path is
// placed under the first variant: at each part, of the parent's variants in their order, the name
// spelt as given, else the byte-wise smallest. Every folder along the path is compared with the
// disk first, as FindEntries and every change do. The functions below that only look at one
// entry (existence, times, reading) trust the names the cached listings hold instead: they look
// again when the host has lost the entry, and compare the folder that lacks a name before they
// call it missing. What only a folder higher up shows (a second entry of a known name in another
// case, a case variant of a folder) they see once one of the others has passed that way.
ResolvedPath ResolvePath(const std::string& windowsPath);
// The host path, or empty when the path cannot be resolved.
std::string NativePath(const std::string& windowsPath);

bool FileExists(const std::string& windowsPath); // a file (not a folder)
bool FolderExists(const std::string& windowsPath);
bool PathExists(const std::string& windowsPath);

// A relative path taken from outside (a simulator file, a data file, a setting) may be used only
// when it stays inside its root: no drive, no leading backslash, no empty part, no ".." climbing
// out.
bool IsSafeRelativePath(const std::string& relativePath);

// --- Listing -----------------------------------------------------------------------------------
struct FindEntry {
    std::string name; // on-disk case
    bool isFolder = false; // for a symbolic link: what it points to
    bool isHidden = false; // leading dot on the host
    bool isReadOnly = false; // this, size and writeTime from FindEntries only with Full detail
    uint64_t size = 0;
    int64_t writeTime = 0; // seconds since the epoch
    bool isSymlink = false; // walks that must not follow links (recursive moves) check this
};
// What FindEntries fills in: names and kinds come from the folder's listing, while read-only,
// size and write time need a look at each entry.
enum class EntryDetail { NamesAndKinds, Full };
// Entries of a folder that match a mask (Windows wildcards: "*", "?", "[set]"; "*.*" matches
// every name), ignoring case, without "." and "..". Empty for a missing folder. A folder made of
// case variants lists the entries of all of them; subfolders whose names differ only in case are
// listed once, under the name of the first variant (byte-wise smallest within a host folder); files
// are listed as they are. The folder and every folder on the way are compared with the disk, so
// what was made or removed behind the program's back is seen at once.
std::vector<FindEntry> FindEntries(const std::string& windowsFolder, const std::string& mask = "*",
    EntryDetail detail = EntryDetail::NamesAndKinds);
// The wildcard match used by FindEntries (case-insensitive). A mask with an unclosed "[" is
// invalid.
bool MatchesMask(const std::string& name, const std::string& mask);
bool IsValidMask(const std::string& mask);
// The entry a path names, with its on-disk name; none when it does not exist or cannot be resolved.
std::optional<FindEntry> GetEntry(const std::string& windowsPath);

// --- Changes -----------------------------------------------------------------------------------
// Creates the folder and every missing parent; parts that exist in another case are reused (the
// first variant), never made again in another case.
bool CreateFolders(const std::string& windowsPath);

enum class RenameResult { Ok, DestinationExists, AccessDenied, CrossDevice, SourceMissing, Failed };
// Never replaces an existing destination (renameat2 with RENAME_NOREPLACE); a destination that
// exists in any case, in any variant of its folder, is DestinationExists. A new name goes into the
// first variant of the destination folder. A folder made of several case variants is not moved
// as a whole (Failed): its entries are moved one by one.
RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows);
bool DeleteFileAt(const std::string& windowsPath);
// Sets or clears the read-only attribute (the owner's write permission); false on failure.
bool SetReadOnly(const std::string& windowsPath, bool readOnly);
// Removes every case variant of the folder; false when any of them is not empty or cannot go.
bool RemoveEmptyFolder(const std::string& windowsPath);
// Writes the bytes to a temporary file beside the target and renames it into place.
bool WriteFileAtomic(const std::string& windowsPath, const std::string& bytes);
// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes);
// Opens a file with fopen's mode after resolving the path; nullptr on failure.
FILE* OpenFile(const std::string& windowsPath, const char* mode);

// Whether two paths name the same file (device and inode).
bool SameFile(const std::string& aWindows, const std::string& bWindows);

// The system's error number (errno) of the last call here that failed.
int LastErrorCode();

// Forgets cached folder listings (after changes made behind the program's back in tests).
void InvalidateListingCache();

// How often the host was asked about an entry (the stat family) and how many folders were read,
// since the start: tests hold lookups in current listings to what they must cost.
struct HostCallCounts {
    uint64_t stats = 0;
    uint64_t folderReads = 0;
};
HostCallCounts HostCalls();

// --- Times -------------------------------------------------------------------------------------
struct FileTimes {
    // seconds since the epoch; the host's change time stands in for the creation time, which
    // SetFileTimes therefore cannot set
    int64_t creation = 0;
    int64_t access = 0;
    int64_t write = 0;
};
std::optional<FileTimes> GetFileTimes(const std::string& windowsPath);
bool SetFileTimes(const std::string& windowsPath, const FileTimes& times);
// The local last-write time packed as a DOS date-time (date high 16 bits, time low 16 bits,
// two-second steps); -1 when there is no file. Dates before 1980 are clamped to 1 January 1980.
int32_t FileDosDateTime(const std::string& windowsPath);
int32_t ToDosDateTime(int64_t secondsSinceEpoch);

// --- Temporary files ---------------------------------------------------------------------------
struct TempFile {
    std::string windowsPath; // empty when none could be made
    FILE* file = nullptr; // open for writing ("w+b"), created exclusively; the caller closes it
};
// A new, empty file in the system's temporary folder ($TMPDIR, else /tmp) named prefix (first
// three characters), four hexadecimal digits and ".TMP", created exclusively. The temporary folder
// must lie on a mapped drive, or no file is made.
TempFile CreateTempFile(const std::string& prefix);
std::string TempFolder(); // Windows form

// The process's current folder, Windows form, and changing it.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& windowsPath);

} // namespace quenby
