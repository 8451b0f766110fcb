#pragma once
// The Windows-form file system. Every path the program handles is in Windows form
// (C:\Program Files\...), mapped onto the host through a drive map, and looked up without regard
// to letter case while the on-disk case is kept.
//
// One FileSystem object holds the drive map, the listing cache, the last error and the fault
// switch. The free functions below act on the program's instance (ProgramFileSystem()); a test
// makes its own and installs it for a scope with ScopedFileSystem.

#include "platform/relative_path.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenby {

// --- Errors ------------------------------------------------------------------------------------
// What the last failed call met. code is the system's error number (errno) behind it.
enum class FsError {
    None,
    NotFound, // the path, or a folder on the way, does not exist
    Exists, // the destination is taken
    NotEmpty,
    AccessDenied,
    ReadOnly, // the target carries the read-only attribute and is not replaced
    Link, // a symbolic link where the change must not follow one
    OutsideRoot, // the entry does not lie below the root the change was given
    CrossDevice,
    NoSpace,
    IoError,
    IsFolder,
    NotFolder,
    SameFile, // two names of one file where two files are needed
    BadPath, // not a path the simulator's system could name
    NoDrive, // the drive letter is not mapped
    Ambiguous, // names several host entries, not all of them folders
    Other,
};
struct FsErrorInfo {
    FsError error = FsError::None;
    int code = 0;
};

// Only these errors mean that an entry is not there; any other failure of a listing, a look at an
// entry, an open or a read leaves it unknown.
inline bool IsAbsenceError(int code) { return code == ENOENT || code == ENOTDIR; }

// A read that failed for another reason than the entry's absence: a folder that could not be
// listed (or only in part), an entry that could not be looked at, a file that could not be opened
// or read. The file system keeps them, whichever call met them, so that an operation can tell "not
// there" from "could not tell" even where a caller only hears false or nothing.
struct ReadFailure {
    std::string path; // Windows form where the drive map names it, else the host path
    FsErrorInfo error;
};

// --- Fault switch --------------------------------------------------------------------------------
// The kinds of host operation that read or change something. Listing a folder is an Open and a
// List (reading its entries, which fails once they are read: a listing cut short); chmod is
// SetAttributes.
enum class FsOp : unsigned char {
    Open,
    Read,
    List,
    Write,
    Sync,
    Rename,
    Delete,
    CreateFolder,
    Stat,
    SetTimes,
    SetAttributes,
    Any,
};
inline constexpr size_t kFsOpKinds = static_cast<size_t>(FsOp::Any);

// Makes the nth host operation of a kind (or of any kind) after arming fail with a chosen error
// number, once. While armed it counts every operation it sees, so that a test can run a batch once
// with nth 0 (count only), read the counts, then rerun the batch for every n up to them. Streams
// from OpenFile pass their reads and writes through it only when it was armed before they were
// opened. Disarmed it costs one test of a flag per operation. Clean-up of the file system's own
// temporary files after a failure is not counted and never fails by it. A batch counts the same
// operations from run to run only when its folders were not changed in the last moments: such a
// folder is read again at each look, since its time may not have moved yet, so a test dates the
// folders it sets up back before it counts.
class FaultSwitch {
public:
    void Arm(FsOp kind, uint64_t nth, int error);
    void Disarm() { m_armed = false; }
    bool Armed() const { return m_armed; }
    bool Fired() const { return m_fired; }
    uint64_t Seen(FsOp kind) const
    {
        return kind == FsOp::Any ? m_total : m_seen[static_cast<size_t>(kind)];
    }

    // True when this operation is the one to fail; errno is set to the chosen error then.
    bool Fail(FsOp kind) { return m_armed && Step(kind); }

private:
    bool Step(FsOp kind);

    bool m_armed = false;
    bool m_fired = false;
    FsOp m_kind = FsOp::Any;
    uint64_t m_nth = 0;
    int m_error = 0;
    uint64_t m_total = 0;
    std::array<uint64_t, kFsOpKinds> m_seen {};
};

// --- Values ----------------------------------------------------------------------------------
enum class ResolveStatus { Ok, NoDrive, Ambiguous, BadPath };
struct ResolvedPath {
    ResolveStatus status = ResolveStatus::BadPath;
    std::string native; // host path: existing parts in their on-disk case, the rest as given
    bool exists = false;
};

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

enum class RenameResult { Ok, DestinationExists, AccessDenied, CrossDevice, SourceMissing, Failed };

enum class FileIdentity { Same, Different, Unknown };

// Which entry of which file system a path names now: what tells a folder from another one later
// put at its place (a folder made again, an empty mount point of a drive not mounted).
struct EntryIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const EntryIdentity&) const = default;
};

// How often the host was asked about an entry (the stat family) and how many folders were read,
// since the start: tests hold lookups in current listings to what they must cost.
struct HostCallCounts {
    uint64_t stats = 0;
    uint64_t folderReads = 0;
};

struct FileTimes {
    // seconds since the epoch; the host's change time stands in for the creation time, which
    // SetFileTimes therefore cannot set
    int64_t creation = 0;
    int64_t access = 0;
    int64_t write = 0;
};

// What a sweep of one folder for the atomic commit's leftovers did (host paths).
struct CommitLeftovers {
    std::vector<std::string> removed;
    // Each file that could not be looked at or removed, and the folder itself when it could not
    // be looked at or listed, with the error number; nothing else was touched for them.
    std::vector<std::pair<std::string, int>> failed;
};

struct TempFile {
    std::string windowsPath; // empty when none could be made
    FILE* file = nullptr; // open for writing ("w+b"), created exclusively; the caller closes it
};

// --- The file system -------------------------------------------------------------------------
class RegistryStore;

// What the program keeps of the rest of the system it runs on, beside its files: the registry
// store in use, the clock's stand-ins that tests set, and the children it started and no longer
// waits for. It belongs to the file system object so that the platform has one installed object.
struct SystemState {
    SystemState();
    ~SystemState();
    SystemState(const SystemState&) = delete;
    SystemState& operator=(const SystemState&) = delete;

    std::unique_ptr<RegistryStore> registry; // made on first use
    int64_t fakeNow = 0; // 0: the real clock
    std::function<void(int milliseconds)> fakeSleep; // empty: real pauses
    std::vector<int> detachedChildren; // process ids, reaped once they end
};

class FileSystem {
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FaultSwitch& Faults();
    // The error of the last call that failed (calls that succeed leave it as it was).
    FsErrorInfo LastError() const;

    // Drive map. By default the Wine prefix's drive links ($WINEPREFIX, else ~/.wine) with Z:
    // standing for "/"; QUENBY_DRIVES ("C=/some/folder;D=/other") overrides it.
    void ResetDriveMap(); // reads the environment again
    void SetDriveMap(const std::string& mapText); // same form as QUENBY_DRIVES; replaces the map
    std::optional<std::string> DriveFolder(char letter); // host folder of a drive letter
    // The Windows form of a host path (the drive whose folder is the longest prefix); empty if
    // none.
    std::string ToWindowsPath(const std::string& nativePath);

    // Resolution: see ResolvePath below.
    ResolvedPath ResolvePath(const std::string& windowsPath);
    std::string NativePath(const std::string& windowsPath);
    bool FileExists(const std::string& windowsPath);
    bool FolderExists(const std::string& windowsPath);
    bool PathExists(const std::string& windowsPath);

    std::vector<FindEntry> FindEntries(const std::string& windowsFolder,
        const std::string& mask = "*", EntryDetail detail = EntryDetail::NamesAndKinds);
    std::optional<std::vector<FindEntry>> ListEntries(const std::string& windowsFolder,
        const std::string& mask = "*", EntryDetail detail = EntryDetail::NamesAndKinds);
    std::vector<std::string> HostFolders(const std::string& windowsFolder);
    std::optional<FindEntry> GetEntry(const std::string& windowsPath);

    bool CreateFolders(const std::string& windowsPath, const std::string& root = {});
    RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows,
        const std::string& fromRoot = {}, const std::string& toRoot = {});
    bool DeleteFileAt(const std::string& windowsPath, const std::string& root = {});
    bool SetReadOnly(const std::string& windowsPath, bool readOnly, const std::string& root = {});
    bool RemoveEmptyFolder(const std::string& windowsPath, const std::string& root = {});
    bool WriteFileAtomic(
        const std::string& windowsPath, const std::string& bytes, const std::string& root = {});
    bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes);
    CommitLeftovers RemoveCommitLeftovers(const std::string& hostFolder,
        const std::function<bool(std::string_view name)>& ours, int64_t minimumAge);
    bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace,
        const std::string& fromRoot = {}, const std::string& toRoot = {});
    bool ReadWholeFile(const std::string& windowsPath, std::string& bytes);
    FILE* OpenFile(const std::string& windowsPath, const char* mode);
    FileIdentity Identity(const std::string& aWindows, const std::string& bWindows);
    std::optional<EntryIdentity> IdentityOf(const std::string& windowsPath);

    void InvalidateListingCache();
    HostCallCounts HostCalls() const;
    // See ScopedFolderHandles.
    void HoldFolderHandles(bool hold);

    // How many reads failed since the start, and the failure of a given count (the oldest one
    // kept when that one is not any more: the latest few are kept, all are counted).
    uint64_t ReadFailures() const;
    ReadFailure ReadFailureAt(uint64_t index) const;
    // For the readers of platform/ that read the host themselves (FolderScan): a read of a host
    // path failed with the error. Absence errors are no failure and are not kept.
    void NoteReadFailure(const std::string& hostPath, int error);

    std::optional<FileTimes> GetFileTimes(const std::string& windowsPath);
    bool SetFileTimes(
        const std::string& windowsPath, const FileTimes& times, const std::string& root = {});
    int32_t FileDosDateTime(const std::string& windowsPath);

    TempFile CreateTempFile(const std::string& prefix);
    std::string TempFolder();
    std::string CurrentFolder();
    bool SetCurrentFolder(const std::string& windowsPath);

    SystemState& System();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The instance the free functions act on: the one installed by the innermost ScopedFileSystem,
// else the program's own.
FileSystem& ProgramFileSystem();

// Keeps the folders that renames open for the lifetime of this object, so that a batch of moves
// opens each folder once; without one, each rename closes what it opened. A folder that another
// program moves away meanwhile is still the one its handle holds.
class ScopedFolderHandles {
public:
    ScopedFolderHandles();
    ~ScopedFolderHandles();
    ScopedFolderHandles(const ScopedFolderHandles&) = delete;
    ScopedFolderHandles& operator=(const ScopedFolderHandles&) = delete;

private:
    FileSystem* m_fileSystem;
};

// Installs a file system as the program's for the lifetime of this object (tests).
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fileSystem);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* m_previous;
};

// --- Drive map -------------------------------------------------------------------------------
void ResetDriveMap();
void SetDriveMap(const std::string& mapText);
std::optional<std::string> DriveFolder(char letter);
std::string ToWindowsPath(const std::string& nativePath);

// --- Resolution --------------------------------------------------------------------------------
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

// False when the entry is not there, and also when it cannot be looked at: LastFsError() then
// tells NotFound from the failure, which is kept as a read failure too (ReadFailureWatch).
bool FileExists(const std::string& windowsPath); // a file (not a folder)
bool FolderExists(const std::string& windowsPath);
bool PathExists(const std::string& windowsPath);

// --- Listing -----------------------------------------------------------------------------------
// Entries of a folder that match a mask (Windows wildcards: "*", "?", "[set]"; "*.*" matches
// every name), ignoring case, without "." and "..". Empty for a missing folder, and for one that
// cannot be read (kept as a read failure; no part of it is taken for the whole). A folder made of
// case variants lists the entries of all of them; subfolders whose names differ only in case are
// listed once, under the name of the first variant (byte-wise smallest within a host folder); files
// are listed as they are. The folder and every folder on the way are compared with the disk, so
// what was made or removed behind the program's back is seen at once. A symbolic link is listed
// with isSymlink set.
std::vector<FindEntry> FindEntries(const std::string& windowsFolder, const std::string& mask = "*",
    EntryDetail detail = EntryDetail::NamesAndKinds);
// The same listing, for callers that must tell "nothing there" from a failure: none, with
// LastFsError() set, when the folder is missing, is no folder, or it or one of its case variants
// cannot be read, or an entry cannot be looked at (FindEntries passes over those).
std::optional<std::vector<FindEntry>> ListEntries(const std::string& windowsFolder,
    const std::string& mask = "*", EntryDetail detail = EntryDetail::NamesAndKinds);
// The wildcard match used by FindEntries (case-insensitive). A mask with an unclosed "[" is
// invalid.
bool MatchesMask(const std::string& name, const std::string& mask);
bool IsValidMask(const std::string& mask);
// The host folders a Windows folder stands for (its case variants, first first), with every
// folder on the way compared with the disk as FindEntries does; empty when it names no folder or
// a folder on the way cannot be read (kept as a read failure).
std::vector<std::string> HostFolders(const std::string& windowsFolder);
// The entry a path names, with its on-disk name; none when it does not exist or cannot be resolved.
std::optional<FindEntry> GetEntry(const std::string& windowsPath);

// --- Changes -----------------------------------------------------------------------------------
// Every change (create, rename, delete, write, copy, attributes, times) acts only on entries that
// lie strictly below the root it is given, a Windows folder such as the simulator's or the storage
// folder (empty: the drive's own folder). A path that names nothing below the root is refused
// (OutsideRoot), and so is one that passes through a symbolic link below the root (Link): what
// lies past a link may be anywhere. Links up to the root, such as a drive folder that is itself a
// link, are the user's set-up and are followed. An entry that is itself a link is renamed or
// deleted as the link; what changes the entry's contents, attributes or times refuses it (Link).
// Nothing is changed when a change is refused.

// Creates the folder and every missing parent; parts that exist in another case are reused (the
// first variant), never made again in another case. The root itself is never made: when it is
// not an existing folder nothing is (NotFound).
bool CreateFolders(const std::string& windowsPath, const std::string& root = {});

// Never replaces an existing destination (renameat2 with RENAME_NOREPLACE); a destination that
// exists in any case, in any variant of its folder, is DestinationExists, except the source itself
// under a name that differs only in letter case, which is renamed to that case. A new name goes
// into the first variant of the destination folder. A folder made of several case variants is not
// moved as a whole (Failed): its entries are moved one by one.
RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows,
    const std::string& fromRoot = {}, const std::string& toRoot = {});
bool DeleteFileAt(const std::string& windowsPath, const std::string& root = {});
// Sets or clears the read-only attribute (the owner's write permission); false on failure.
bool SetReadOnly(const std::string& windowsPath, bool readOnly, const std::string& root = {});
// Removes every case variant of the folder; false when any of them is not empty or cannot go.
bool RemoveEmptyFolder(const std::string& windowsPath, const std::string& root = {});

// The one atomic commit of a file's new bytes: a temporary file beside the target is written,
// flushed to disk, given the old file's permissions and renamed over the target, and the folder is
// flushed. A target that is a symbolic link (Link), read-only (ReadOnly) or a folder (IsFolder) is
// refused and nothing is written. On a failure before the rename the temporary file is gone and
// the old file is untouched; only when flushing the folder after the rename fails is the new file
// in place while the call reports the failure (it may not survive a crash).
bool WriteFileAtomic(
    const std::string& windowsPath, const std::string& bytes, const std::string& root = {});
// The same for a host path (the program's own files outside the drive map).
bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes);
// Removes from one host folder what the atomic commits above (and CopyFileAtomic) left when their
// process died in the middle: files named exactly as a commit names its temporary file ("." +
// the target's name + "." + eight hex digits + ".tmp") whose target name ours() accepts, that are
// regular files, that no running commit holds (a commit keeps its file locked while it writes)
// and whose status has not changed for minimumAge seconds (a commit that closed its file and is
// about to rename it). Links, folders and every other name are left alone; so is a folder that
// is missing or is itself a link, without a failure.
CommitLeftovers RemoveCommitLeftovers(const std::string& hostFolder,
    const std::function<bool(std::string_view name)>& ours, int64_t minimumAge);

// Copies a file into a temporary file beside the target, flushes it to disk, gives it the source's
// access and write times and permissions, then renames it into place: without replacing (an
// existing target is Exists, decided at the rename, so one that appears meanwhile is not
// replaced), or replacing an existing file when replace is set. A source or target that is a
// symbolic link is refused (Link), as are two names of one file (SameFile). On any failure the
// temporary file is deleted and the target is exactly as it was, times included (apart from a
// failed flush of the folder after the rename, as for WriteFileAtomic).
bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace,
    const std::string& fromRoot = {}, const std::string& toRoot = {});

// Reads a whole file; false when it cannot be opened or a read fails.
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes);
// Opens a file with fopen's mode after resolving the path; nullptr on failure. Opening to write
// is a change below the drive's folder, and refuses a link as the file itself.
FILE* OpenFile(const std::string& windowsPath, const char* mode);

// Whether two paths name one file, by device and inode (a link names what it points to).
// Unknown when either cannot be looked at; LastError() tells why.
FileIdentity Identity(const std::string& aWindows, const std::string& bWindows);
// Same only; false also when either cannot be looked at.
bool SameFile(const std::string& aWindows, const std::string& bWindows);
// The device and inode of what the path names (a link: what it points to); none when it cannot
// be looked at, LastError() telling why (NotFound when it does not exist).
std::optional<EntryIdentity> IdentityOf(const std::string& windowsPath);

// The system's error number (errno) of the last call here that failed.
int LastErrorCode();
FsErrorInfo LastFsError();

// Forgets cached folder listings (after changes made behind the program's back in tests).
void InvalidateListingCache();

HostCallCounts HostCalls();

// The reads of the program's file system that failed from its construction on (see ReadFailure):
// an operation made one at its start and asks it before it acts on what it read. Only the
// interface thread reads through the program's file system's switch, so only it notes failures.
class ReadFailureWatch {
public:
    ReadFailureWatch();
    bool Failed() const;
    // The first failure since the start; empty when none.
    ReadFailure First() const;

private:
    FileSystem* m_fileSystem;
    uint64_t m_start;
};
void NoteReadFailure(const std::string& hostPath, int error);

// --- Times -------------------------------------------------------------------------------------
std::optional<FileTimes> GetFileTimes(const std::string& windowsPath);
bool SetFileTimes(
    const std::string& windowsPath, const FileTimes& times, const std::string& root = {});
// The local last-write time packed as a DOS date-time (date high 16 bits, time low 16 bits,
// two-second steps); -1 when there is no file. Dates before 1980 are clamped to 1 January 1980.
int32_t FileDosDateTime(const std::string& windowsPath);
int32_t ToDosDateTime(int64_t secondsSinceEpoch);

// --- Temporary files ---------------------------------------------------------------------------
// A new, empty file in the system's temporary folder ($TMPDIR, else /tmp) named prefix (first
// three characters), four hexadecimal digits and ".TMP", created exclusively. The temporary folder
// must lie on a mapped drive, or no file is made.
TempFile CreateTempFile(const std::string& prefix);
std::string TempFolder(); // Windows form

// The process's current folder, Windows form, and changing it.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& windowsPath);

} // namespace quenby
