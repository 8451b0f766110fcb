#pragma once
// The inside of the file-system object, shared by the files that implement it: the drive map, the
// listing cache, the resolver, the changes, times and temporary files, and the host calls that
// pass the fault switch. Nothing outside platform/file_system*.cpp includes this.

#include "platform/case_fold.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace quenby {

// What a failed rename's errno means; sourceGone is asked only when the kernel says ENOENT,
// which either side of the rename may have caused.
RenameResult RenameFailure(int error, const std::function<bool()>& sourceGone);

struct FileSystem::Impl {
    static char FoldChar(char c) { return FoldCase(c); }
    static std::string Fold(std::string_view text) { return FoldCase(text); }

    FsErrorInfo m_lastError;
    FaultSwitch m_faults;
    SystemState m_system;

    void NoteError(int error = errno, FsError kind = FsError::None);

    // Reads that failed for another reason than absence: all counted, the latest few kept, the
    // nth at n modulo their number.
    static constexpr size_t kKeptReadFailures = 64;
    uint64_t m_readFailureCount = 0;
    std::vector<ReadFailure> m_readFailures;
    // Notes the error as the last one too; absence errors are no read failure.
    void NoteReadFailure(const std::string& native, int error);

    bool IsSeparator(char c) { return c == '\\' || c == '/'; }

    std::string Join(const std::string& folder, const std::string& name);
    void SplitNative(const std::string& native, std::string& parent, std::string& name);

    // --- Drive map -----------------------------------------------------------------------------

    struct DriveMap {
        bool loaded = false;
        std::array<std::optional<std::string>, 26> folders;
    };

    DriveMap m_drives;
    DriveMap& Drives() { return m_drives; }

    std::string TrimFolder(std::string folder);
    std::string TrimBlanks(const std::string& text);
    void ParseDriveMapText(const std::string& mapText, DriveMap& map);

    // Wine keeps a link per drive in dosdevices ("c:" -> "../drive_c").
    void ReadWineDrives(DriveMap& map);
    const DriveMap& LoadedDrives();

    // --- Host calls ----------------------------------------------------------------------------
    // Every call that reads or changes something passes the fault switch. The stat family and
    // folder reads are also counted, so that tests can hold lookups in current listings to what
    // they must cost.

    HostCallCounts m_hostCalls;

    int HostStat(const std::string& path, struct stat& st);
    int HostLstat(const std::string& path, struct stat& st);
    int HostFstat(int fd, struct stat& st);
    int HostOpen(const std::string& path, int flags, mode_t mode = 0);
    ssize_t HostRead(int fd, void* buffer, size_t size);
    ssize_t HostWrite(int fd, const void* buffer, size_t size);
    int HostFsync(int fd);
    int HostRename(const std::string& from, const std::string& to);
    int HostUnlink(const std::string& path);
    int HostRmdir(const std::string& path);
    int HostMkdir(const std::string& path);
    int HostChmod(const std::string& path, mode_t mode);
    int HostFchmod(int fd, mode_t mode);
    int HostSetTimes(int dirFd, const char* path, const struct timespec times[2], int flags);
    int HostFutimens(int fd, const struct timespec times[2]);
    DIR* HostOpendir(const std::string& path);
    // readdir with errno cleared first, so that its end tells a failure (errno set) from the
    // last entry; the switch's List fails the listing there, once its entries have been read.
    dirent* HostReaddir(DIR* folder);

    // fopen through the switch. While it is armed the stream's reads and writes pass it too.
    FILE* HostFopen(const std::string& path, const char* mode, bool noFollow = false);

    // --- Folder listings -----------------------------------------------------------------------
    // A listing is read once and then trusted for the names it holds: a name found is used, and
    // when the host entry turns out to be gone, the listings along its path are dropped and the
    // path is resolved once more. A listing that lacks a name is compared with its folder
    // (device, inode and modification time) and read again if it changed before the name is
    // called missing, so that an entry made behind the program's back is found at once. A folder
    // changed shortly before it was read may change again within the same tick of the file
    // system's clock without a new time; such a listing ("racy") is read again whenever it is
    // compared. Changes, which must not act on a guess, listings the caller sees and the public
    // resolver compare every folder along their paths first; so a case variant of a folder made
    // behind the program's back, which only its parent's listing shows, is found by lookups once
    // one of those has passed that way.

    struct DirStamp {
        bool valid = false;
        dev_t dev = 0;
        ino_t ino = 0;
        struct timespec mtime { };

        bool operator==(const DirStamp& o) const
        {
            return valid == o.valid && dev == o.dev && ino == o.ino
                && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };

    DirStamp StampOfDir(const std::string& dir);
    bool ReadAfterTimeSettled(const struct timespec& mtime, const struct timespec& readStart);

    // What the listing knows of an entry without asking again: the directory read tells folders,
    // plain files, links and other kinds apart; what a link points to, and entries of file
    // systems that do not say, are looked at when needed.
    enum class EntryKind : unsigned char { Unknown, Folder, File, Link, Other };

    EntryKind KindOfType(unsigned char type);

    // Maps looked up by a part of a longer text without copying it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view> {}(text);
        }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    struct ListedName {
        std::string name;
        EntryKind kind = EntryKind::Unknown;
    };

    struct Listing {
        DirStamp stamp;
        bool racy = false;
        // folded name -> on-disk names; several are case variants of one name
        TextMap<std::vector<ListedName>> byFolded;

        void Add(const std::string& name, EntryKind kind = EntryKind::Unknown)
        {
            auto& names = byFolded[Fold(name)];
            for (ListedName& n : names)
                if (n.name == name) {
                    n.kind = kind;
                    return;
                }
            names.push_back({ name, kind });
        }

        void Remove(const std::string& name)
        {
            auto it = byFolded.find(Fold(name));
            if (it == byFolded.end())
                return;
            auto& names = it->second;
            names.erase(std::remove_if(names.begin(), names.end(),
                            [&](const ListedName& n) { return n.name == name; }),
                names.end());
            if (names.empty())
                byFolded.erase(it);
        }
    };

    struct ListingCache {
        TextMap<Listing> listings; // by host folder
        // Counts the listings dropped: the resolved folders below point into the listings and
        // are good only while none has gone since they were made.
        uint64_t generation = 1;
    };

    ListingCache m_cache;
    ListingCache& Cache() { return m_cache; }

    TextMap<Listing>& Listings() { return Cache().listings; }

    void DropListing(TextMap<Listing>::iterator it);
    void DropListing(const std::string& dir);

    // The listing of a folder that moved or went, and those of every folder below it.
    void DropListingsUnder(const std::string& dir);

    // Every listing along a host path, from the root down: one of them no longer agrees with the
    // host.
    void DropListingsAlong(const std::string& native);
    static bool MayBeFolder(EntryKind kind);

    // Whether two readings of a folder agree on every name that is or may be a folder: the
    // resolved folders below rest on those.
    static bool SameFolders(const Listing& a, const Listing& b);

    enum class DirState { Listed, NotFolder, Unreadable };
    // When a cached listing is compared with its folder: before every use, or only when it lacks
    // a name (see above).
    enum class Check { Always, OnMiss };

    // The listing of a host folder, read when there is none or (when compared) it is out of date.
    DirState GetListing(const std::string& dir, Listing*& out, Check check);

    // Keeps a cached listing right after a change the program made itself. The listing must have
    // been current just before the change; otherwise it is dropped and read again when needed.
    template <class Change>
    void OwnChange(const std::string& dir, const DirStamp& before, Change change)
    {
        auto& listings = Listings();
        auto it = listings.find(dir);
        if (it == listings.end())
            return;
        const DirStamp after = StampOfDir(dir);
        if (!before.valid || !(it->second.stamp == before) || !after.valid) {
            DropListing(it);
            return;
        }
        change(it->second);
        it->second.stamp = after;
        it->second.racy = false;
    }

    void AddEmptyListing(const std::string& dir);

    // --- Windows paths ------------------------------------------------------------------------

    struct ParsedPath {
        ResolveStatus status = ResolveStatus::BadPath;
        char drive = 0; // upper case
        std::string root; // host folder of the drive
        std::vector<std::string> parts; // "." and ".." already applied
    };

    static bool IsGone(int error) { return IsAbsenceError(error); }

    bool IsForbidden(unsigned char c);
    bool HasForbiddenCharacters(const std::string& text, size_t from);
    ParsedPath ParseWindowsPath(const std::string& path);

    // A path in the form the program itself writes, "X:\part\...\name": no "." or ".." part, no
    // doubled, forward or trailing separator, nothing Windows forbids in a name. Such a path
    // needs no parsing; folded receives it case-folded in the same pass.
    bool FoldPlainPath(const std::string& path, std::string& folded);

    // Folders whose names differ only in case are one folder to the simulator's system, so a
    // logical folder is the set of its host variants. Variants are kept in one fixed order: that
    // of the parent's variants first, then, within one host folder, the name spelt as asked,
    // then the byte-wise smallest. New entries go into the first variant.
    struct Match {
        std::string native;
        size_t nameAt = 0; // where the entry's name starts in native
        EntryKind kind = EntryKind::Unknown;
    };

    bool IsFolder(const Match& m);

    // The entries of one host folder that a part names, in their order.
    void AddMatches(const std::string& dir, const std::vector<ListedName>& names,
        std::string_view part, std::vector<Match>& out);

    // The entries that one path part names in every variant of a folder.
    // unsure receives the error of a folder that could not be listed and so cannot tell that the
    // part is missing; it is left alone otherwise.
    void LookUpPart(const std::vector<std::string>& dirs, const std::string& part,
        std::vector<Match>& out, int& unsure);

    struct Walk {
        ResolveStatus status = ResolveStatus::BadPath;
        bool exists = false;
        bool ambiguousAtEnd = false; // the last part names several entries, not all of them folders
        // a missing path met a folder that could not be listed (its error): it may exist in
        // another case, so no change may act on it as missing
        int unsure = 0;
        // the first part on the way to the entry (not the entry itself) that is a symbolic link
        size_t linkAt = std::string::npos;
        // every host path of an existing path, first variant first; may be left empty for a file
        std::vector<std::string> hosts;
        std::string native; // the first host path, or the path under the first variant
        EntryKind kind = EntryKind::Unknown; // of an existing entry, as its listing tells
    };

    Walk WalkParsed(const ParsedPath& parsed);

    // The path resolved with every folder along it compared with the disk first.
    Walk WalkPath(const std::string& windowsPath);

    // --- Resolved folders ----------------------------------------------------------------------
    // A folder's Windows path, case-folded ("C:\TRAINS\TRAINSET"), with the host folders it stands
    // for and their listings, so that a file costs one lookup for its folder and one for its
    // name. Only folders that exist are kept, each good while no listing has been dropped since.

    struct ResolvedFolder {
        uint64_t generation = 0;
        std::vector<std::string> hosts; // case variants, first first
        std::vector<Listing*> listings; // one for each host
    };

    TextMap<ResolvedFolder> m_resolvedFolders;
    TextMap<ResolvedFolder>& ResolvedFolders() { return m_resolvedFolders; }

    void ForgetResolvedFolders();

    // The entries a name names in every variant of a resolved folder. When none of their
    // listings holds it, each is compared with its folder first. False when a listing had to go,
    // which leaves the resolved folders out of date.
    bool MatchInFolder(const ResolvedFolder& folder, std::string_view name, std::string_view folded,
        std::vector<Match>& out);

    struct MissAt {
        const ResolvedFolder* folder
            = nullptr; // the deepest folder of the path, which lacks the rest
    };

    // The resolved folder of the first length characters of a plain path (folded: the same path
    // case-folded), resolving and keeping it and its parents when needed; nullptr when it does
    // not exist as a folder, is ambiguous, or cannot be listed, which the full walk then tells.
    const ResolvedFolder* FolderFor(
        const std::string& plain, const std::string& folded, size_t length, MissAt& miss);

    // A plain path resolved through the resolved folders; a missing one gets no host path, which
    // no caller of this needs. False when the answer depends on more than they hold (a folder
    // entry below a folder of several variants, whose order follows the spelling), when a folder
    // cannot be listed or when they are out of date: the walk that compares every folder on the
    // way answers then.
    // Files are mostly looked at folder by folder: the last folder is kept at hand.
    const ResolvedFolder* m_lastFolder = nullptr;
    uint64_t m_lastGeneration = 0;
    std::string m_lastKey;
    std::vector<Match> m_lastMatches;

    bool WalkResolved(const std::string& plain, const std::string& folded, Walk& w);

    // The path resolved trusting what the listings hold (see Folder listings), into a walk
    // whose strings may be reused.
    std::string m_parsedPlain;
    std::string m_folded;

    void WalkTrusted(const std::string& windowsPath, Walk& w);

    // A drive's own folder is never renamed or removed: on Windows it is no folder of its own.
    bool IsDriveRoot(const std::string& windowsPath);
    bool StatNative(const std::string& native, struct stat& st);

    // Resolves a path that must exist, every folder along it compared with the disk: for
    // changes, which must not act on a guess. False otherwise (errno noted).
    bool ResolveExisting(const std::string& windowsPath, std::string& native);
    // Whether a change may act on a walked path: it lies strictly below root (the drive's folder
    // when root is empty) and no folder between the root and the entry is a symbolic link.
    bool Contained(const std::string& windowsPath, const std::string& root, const Walk& w);
    // How many parts of a path name the root a change is confined to (0 for the drive's folder);
    // npos, with the error noted, when the path does not lie strictly below it.
    size_t RootDepth(const std::string& windowsPath, const std::string& root);
    // A path for a change: resolved, contained, and not hidden by a folder that could not be
    // read; when mustExist, existing and no symbolic link itself either.
    bool ResolveForChange(
        const std::string& windowsPath, const std::string& root, bool mustExist, Walk& w);
    bool IsLinkEntry(const Match& m);

    // Looks at the host entry of a path that must exist, trusting the listings. When the host
    // has lost what a listing still holds, the listings along the path go and the path is
    // resolved once more. The host path, good until the next call; nullptr when there is none.
    Walk m_lookWalk;
    Walk m_openWalk;

    const std::string* LookAt(
        const std::string& windowsPath, struct stat& st, bool followLinks = true);

    // Opens an existing file for reading, trusting the listings as LookAt does. A folder is no
    // file to open, as on Windows; only what the listing does not know for a file is looked at.
    FILE* OpenForReading(const std::string& windowsPath, const char* mode);
    FindEntry EntryOf(const std::string& native, const std::string& name, const struct stat& link);

    // --- Folder handles -------------------------------------------------------------------
    // A rename of a plain file between two folders (each of any number of case variants), a
    // copy into a free name, a delete, a file's write permission and the removal of an empty
    // folder are made relative to the folders' handles (O_PATH, no link followed): a folder below
    // its root is opened with openat2 and RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS |
    // RESOLVE_NO_MAGICLINKS, so that a link or ".." anywhere on the way is refused in the call
    // that opens it, and its names come from the listings already read, each compared with its
    // folder by the handle. A handle stays open while no listing has been dropped and a
    // ScopedFolderHandles holds them, so that a batch of moves opens each folder once, and a look
    // into a folder held open is made by its handle too. Whatever the handles cannot settle (no
    // openat2 or renameat2 here, a link, a name taken, a listing out of date) is left to the
    // change by path, with today's checks.
    struct OpenFolder {
        int fd = -1;
        uint64_t generation = 0;
    };
    TextMap<OpenFolder> m_handles; // by host folder
    int m_handleHolds = 0;

    int HostOpenBeneath(int rootFd, const std::string& relative);
    // renameat2 with RENAME_NOREPLACE relative to two folders; 0 or the error number.
    int HostRenameAt(int fromFd, const char* from, int toFd, const char* to, bool replace = false);
    void CloseFolderHandles();
    // The handle of a host folder at or below a root's host folder; -1 when it cannot be had.
    int FolderHandle(const std::string& rootHost, const std::string& folderHost);
    // stat (or lstat) of a host path, relative to its folder's handle while the batch holds one
    // open: the same entry, without the whole path resolved again.
    int StatBeside(const std::string& native, struct stat& st, bool followLinks);
    // Whether the listing stands for the folder the handle holds, as it is now.
    bool CurrentByHandle(int fd, const Listing& listing, DirStamp& stamp);
    void OwnChangeByHandle(const std::string& dir, int fd, const DirStamp& before,
        const std::function<void(Listing&)>& change);
    // The entry of a plain path strictly below its root (the drive's folder when root is empty),
    // from the listings: one name in one variant of its folder, or a name free in every variant
    // (held in the first), every variant's listing current by its handle. False when the
    // handles cannot settle it.
    struct HeldEntry {
        int fd = -1; // the folder's handle
        std::string host; // the host folder
        std::string name; // on disk, or as asked when free
        bool listed = false;
        EntryKind kind = EntryKind::Unknown;
        DirStamp before;
    };
    bool HoldListedEntry(const std::string& windowsPath, const std::string& root, HeldEntry& held);
    // A change made by handles outside a batch keeps none of them open.
    template <class Result> Result ClosingUnheld(Result result)
    {
        if (m_handleHolds == 0)
            CloseFolderHandles();
        return result;
    }
    // The held entry as it is now, not followed if it is a link; false with the error noted.
    bool StatHeld(const HeldEntry& held, struct stat& st);
    // The copy made by the two folders' handles into a free name, or none when the copy by path
    // must decide.
    std::optional<bool> CopyByHandles(const std::string& fromWindows, const std::string& toWindows,
        bool replace, const std::string& fromRoot, const std::string& toRoot);
    int HostOpenAt(int dirFd, const char* name, int flags, mode_t mode = 0);
    // The copy's bytes, mode and times from in to out, flushed; false (errno set) at a failure.
    bool CopyContents(int in, int out, const struct stat& source);
    // The bytes, mode and times of the open file in (closed here) in a new temporary file beside
    // name. False, with the error noted, when none was made; otherwise temp names it, for the
    // caller to commit or remove, and error says why the copy failed, 0 when it did not.
    bool CopyIntoTemp(int in, const std::string& parent, const std::string& name, int dirFd,
        std::string& temp, int& error);
    // The same for a file's write permission and for removing an empty folder of one variant.
    std::optional<bool> SetReadOnlyByHandle(
        const std::string& windowsPath, bool readOnly, const std::string& root);
    std::optional<bool> RemoveFolderByHandle(
        const std::string& windowsPath, const std::string& root);
    // The delete made by the folder's handle, or none when the delete by path must decide.
    std::optional<bool> DeleteByHandle(const std::string& windowsPath, const std::string& root);
    // The rename made by handles, or none when the rename by path must decide.
    std::optional<RenameResult> RenameByHandles(const std::string& fromWindows,
        const std::string& toWindows, const std::string& fromRoot, const std::string& toRoot);

    // renameat2 with RENAME_NOREPLACE, through the system call when the C library lacks the
    // wrapper. File systems without it get a hard link and an unlink (the link refuses an
    // existing name just as well); folders, and file systems without hard links, a check and a
    // rename, which are two steps. Returns 0 or the error number.
    int RenameNoReplaceNative(const std::string& from, const std::string& to);
    std::string TempFolderNative();
    bool WriteAll(int fd, const char* bytes, size_t size);

    // Flushes a folder's entries to disk; false (errno set) when it cannot.
    bool SyncFolder(const std::string& dir);

    unsigned m_nextTemp = 0;
    uint64_t m_tempCount = 0;

    // A walk that did not resolve, as an error.
    void NoteStatus(ResolveStatus status);
    int CreateTempBeside(
        const std::string& parent, const std::string& name, std::string& temp, int dirFd = -1);
    bool CheckReplaceable(const std::string& target, bool& existed, struct stat& old);
    bool CommitAtomic(const std::string& target, const std::string& bytes);
    bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes);
    CommitLeftovers RemoveCommitLeftovers(const std::string& folder,
        const std::function<bool(std::string_view name)>& ours, int64_t minimumAge);
    bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace,
        const std::string& fromRoot, const std::string& toRoot);
    FileIdentity Identity(const std::string& aWindows, const std::string& bWindows);
    std::optional<EntryIdentity> IdentityOf(const std::string& windowsPath);

    // The public operations.
    void ResetDriveMap();
    void SetDriveMap(const std::string& mapText);
    std::optional<std::string> DriveFolder(char letter);
    std::string ToWindowsPath(const std::string& nativePath);
    ResolvedPath ResolvePath(const std::string& windowsPath);
    std::string NativePath(const std::string& windowsPath);
    bool FileExists(const std::string& windowsPath);
    bool FolderExists(const std::string& windowsPath);
    bool PathExists(const std::string& windowsPath);
    std::optional<std::vector<FindEntry>> ListEntries(
        const std::string& windowsFolder, const std::string& mask, EntryDetail detail);
    bool ListInto(const std::string& windowsFolder, const std::string& mask, EntryDetail detail,
        bool strict, std::vector<FindEntry>& entries);
    std::vector<FindEntry> FindEntries(
        const std::string& windowsFolder, const std::string& mask, EntryDetail detail);
    std::optional<FindEntry> GetEntry(const std::string& windowsPath);
    std::vector<std::string> HostFolders(const std::string& windowsFolder);
    bool CreateFolders(const std::string& windowsPath, const std::string& root);
    RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows,
        const std::string& fromRoot, const std::string& toRoot);
    bool DeleteFileAt(const std::string& windowsPath, const std::string& root);
    bool SetReadOnly(const std::string& windowsPath, bool readOnly, const std::string& root);
    bool RemoveEmptyFolder(const std::string& windowsPath, const std::string& root);
    bool WriteFileAtomic(
        const std::string& windowsPath, const std::string& bytes, const std::string& root);
    bool ReadWholeFile(const std::string& windowsPath, std::string& bytes);
    FILE* OpenFile(const std::string& windowsPath, const char* mode);
    void InvalidateListingCache();
    std::optional<FileTimes> GetFileTimes(const std::string& windowsPath);
    bool SetFileTimes(
        const std::string& windowsPath, const FileTimes& times, const std::string& root);
    int32_t FileDosDateTime(const std::string& windowsPath);
    TempFile CreateTempFile(const std::string& prefix);
    std::string TempFolder();
    std::string CurrentFolder();
    bool SetCurrentFolder(const std::string& windowsPath);
};

} // namespace quenby
