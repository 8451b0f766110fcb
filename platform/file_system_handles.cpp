// Renames relative to folder handles: each folder opened once below its root by the kernel's
// own containment, its names taken from the listing already read, so that a file costs a
// rename and not a resolution of two full paths.

#include "platform/file_system_impl.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quenby {

int FileSystem::Impl::HostOpenBeneath(int rootFd, const std::string& relative)
{
    if (m_faults.Fail(FsOp::Open))
        return -1;
#ifdef SYS_openat2
    struct open_how how { };
    how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
#else
    errno = ENOSYS;
    return -1;
#endif
}

int FileSystem::Impl::HostRenameAt(
    int fromFd, const char* from, int toFd, const char* to, bool replace)
{
    if (m_faults.Fail(FsOp::Rename))
        return errno;
    if (replace)
        return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
#ifdef SYS_renameat2
    return ::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
    return ENOSYS;
#endif
}

int FileSystem::Impl::HostOpenAt(int dirFd, const char* name, int flags, mode_t mode)
{
    if (m_faults.Fail(FsOp::Open))
        return -1;
    return ::openat(dirFd, name, flags, mode);
}

void FileSystem::Impl::CloseFolderHandles()
{
    for (auto& [folder, handle] : m_handles)
        ::close(handle.fd);
    m_handles.clear();
}

int FileSystem::Impl::FolderHandle(const std::string& rootHost, const std::string& folderHost)
{
    const uint64_t generation = Cache().generation;
    if (const auto it = m_handles.find(folderHost); it != m_handles.end()) {
        if (it->second.generation == generation)
            return it->second.fd;
        ::close(it->second.fd);
        m_handles.erase(it);
    }
    int fd = -1;
    if (folderHost == rootHost) {
        // Links up to the root are the user's set-up and are followed.
        fd = HostOpen(rootHost, O_PATH | O_DIRECTORY | O_CLOEXEC);
    } else {
        if (folderHost.size() <= rootHost.size() + 1
            || folderHost.compare(0, rootHost.size(), rootHost) != 0
            || (rootHost != "/" && folderHost[rootHost.size()] != '/'))
            return -1;
        const int rootFd = FolderHandle(rootHost, rootHost);
        if (rootFd < 0)
            return -1;
        const size_t from = rootHost == "/" ? 1 : rootHost.size() + 1;
        fd = HostOpenBeneath(rootFd, folderHost.substr(from));
    }
    if (fd < 0)
        return -1;
    m_handles[folderHost] = { fd, generation };
    return fd;
}

int FileSystem::Impl::StatBeside(const std::string& native, struct stat& st, bool followLinks)
{
    const size_t slash = native.rfind('/');
    if (m_handleHolds > 0 && slash != std::string::npos && slash > 0 && slash + 1 < native.size()) {
        const auto it = m_handles.find(std::string_view(native.data(), slash));
        if (it != m_handles.end() && it->second.generation == Cache().generation) {
            ++m_hostCalls.stats;
            if (m_faults.Fail(FsOp::Stat))
                return -1;
            return ::fstatat(it->second.fd, native.c_str() + slash + 1, &st,
                followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
        }
    }
    return followLinks ? HostStat(native, st) : HostLstat(native, st);
}

bool FileSystem::Impl::CurrentByHandle(int fd, const Listing& listing, DirStamp& stamp)
{
    struct stat st;
    if (listing.racy || HostFstat(fd, st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    stamp.valid = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.mtime = st.st_mtim;
    return stamp == listing.stamp;
}

void FileSystem::Impl::OwnChangeByHandle(const std::string& dir, int fd, const DirStamp& before,
    const std::function<void(Listing&)>& change)
{
    auto it = Listings().find(dir);
    if (it == Listings().end())
        return;
    struct stat st;
    if (!(it->second.stamp == before) || HostFstat(fd, st) != 0) {
        DropListing(it);
        return;
    }
    change(it->second);
    it->second.stamp.mtime = st.st_mtim;
    it->second.racy = false;
}

namespace {
    // Where the name starts in a plain path, and whether the path lies strictly below a root
    // of rootLength characters of the same folded text.
    bool BelowRoot(const std::string& folded, const std::string& rootFolded)
    {
        const size_t parent = folded.rfind('\\');
        if (rootFolded.size() == 2)
            return folded.compare(0, 2, rootFolded) == 0;
        return parent != std::string::npos && parent >= rootFolded.size()
            && folded.compare(0, rootFolded.size(), rootFolded) == 0
            && folded[rootFolded.size()] == '\\';
    }
} // namespace

std::optional<RenameResult> FileSystem::Impl::RenameByHandles(const std::string& fromWindows,
    const std::string& toWindows, const std::string& fromRoot, const std::string& toRoot)
{
    std::string fromFolded, toFolded, fromRootFolded, toRootFolded;
    if (!FoldPlainPath(fromWindows, fromFolded) || !FoldPlainPath(toWindows, toFolded))
        return std::nullopt;
    const auto rootOf = [&](const std::string& root, const std::string& path, std::string& folded) {
        if (root.empty()) {
            folded = Fold(path.substr(0, 2));
            return true;
        }
        return FoldPlainPath(root, folded);
    };
    if (!rootOf(fromRoot, fromWindows, fromRootFolded) || !rootOf(toRoot, toWindows, toRootFolded)
        || !BelowRoot(fromFolded, fromRootFolded) || !BelowRoot(toFolded, toRootFolded))
        return std::nullopt;
    const size_t fromAt = fromFolded.rfind('\\');
    const size_t toAt = toFolded.rfind('\\');
    const std::string& fromRootText = fromRoot.empty() ? fromWindows : fromRoot;
    const std::string& toRootText = toRoot.empty() ? toWindows : toRoot;

    // Every folder of one host folder, resolved through the listings already read.
    const uint64_t generation = Cache().generation;
    MissAt miss;
    const ResolvedFolder* fromRootFolder
        = FolderFor(fromRootText, fromRootFolded, fromRootFolded.size(), miss);
    const ResolvedFolder* toRootFolder
        = FolderFor(toRootText, toRootFolded, toRootFolded.size(), miss);
    const ResolvedFolder* fromFolder = FolderFor(fromWindows, fromFolded, fromAt, miss);
    MissAt toMiss;
    const ResolvedFolder* toFolder = FolderFor(toWindows, toFolded, toAt, toMiss);
    if (!fromRootFolder || !toRootFolder || !fromFolder || (!toFolder && !toMiss.folder)
        || Cache().generation != generation || fromRootFolder->hosts.size() != 1
        || toRootFolder->hosts.size() != 1)
        return std::nullopt;

    // The source is one plain file of this name, in any letter case, in one variant of its
    // folder (the lists name files as the simulator's files spell them, not as the disk does);
    // the destination's name is free in every case in every variant, and a new name goes into
    // the first. Anything else is for the checks by path to decide.
    std::string fromName;
    const std::string toName = toWindows.substr(toAt + 1);
    const std::string_view fromKey = std::string_view(fromFolded).substr(fromAt + 1);
    const std::string_view toKey = std::string_view(toFolded).substr(toAt + 1);
    size_t from = fromFolder->hosts.size();
    for (size_t i = 0; i < fromFolder->hosts.size(); ++i) {
        const auto& names = fromFolder->listings[i]->byFolded;
        const auto source = names.find(fromKey);
        if (source == names.end())
            continue;
        if (from != fromFolder->hosts.size() || source->second.size() != 1
            || source->second.front().kind != EntryKind::File)
            return std::nullopt;
        from = i;
        fromName = source->second.front().name;
    }
    if (from == fromFolder->hosts.size())
        return std::nullopt;
    if (toFolder)
        for (const Listing* listing : toFolder->listings)
            if (listing->byFolded.count(toKey) != 0)
                return std::nullopt;

    // The listings stand for the folders the handles hold, as they are now: every variant of
    // both folders, since a name made in any of them behind the program's back counts.
    const auto handlesCurrent = [&](const std::string& rootHost, const ResolvedFolder& folder,
                                    size_t used, int& usedFd, DirStamp& usedStamp) {
        for (size_t i = 0; i < folder.hosts.size(); ++i) {
            const int fd = FolderHandle(rootHost, folder.hosts[i]);
            DirStamp stamp;
            if (fd < 0 || Cache().generation != generation
                || !CurrentByHandle(fd, *folder.listings[i], stamp))
                return false;
            if (i == used) {
                usedFd = fd;
                usedStamp = stamp;
            }
        }
        return true;
    };
    int fromFd = -1, toFd = -1;
    DirStamp fromBefore, toBefore;
    if (!handlesCurrent(fromRootFolder->hosts.front(), *fromFolder, from, fromFd, fromBefore))
        return std::nullopt;
    if (!toFolder) {
        // The destination's folder is missing: the deepest folder on its way that stands, below
        // the root and current by its handles, lacks the next part. Making it is the caller's.
        if (!handlesCurrent(toRootFolder->hosts.front(), *toMiss.folder, 0, toFd, toBefore))
            return std::nullopt;
        NoteError(ENOENT);
        return RenameResult::Failed;
    }
    if (!handlesCurrent(toRootFolder->hosts.front(), *toFolder, 0, toFd, toBefore))
        return std::nullopt;
    const std::string fromHost = fromFolder->hosts[from];
    const std::string toHost = toFolder->hosts.front();

    const int error = HostRenameAt(fromFd, fromName.c_str(), toFd, toName.c_str());
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return std::nullopt; // no renameat2 on this file system: the rename by path knows why
    if (error != 0) {
        NoteError(error);
        return RenameFailure(error, [&] {
            struct stat st;
            return ::fstatat(fromFd, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
        });
    }
    if (fromHost == toHost) {
        OwnChangeByHandle(fromHost, fromFd, fromBefore, [&](Listing& l) {
            l.Remove(fromName);
            l.Add(toName, EntryKind::File);
        });
    } else {
        OwnChangeByHandle(fromHost, fromFd, fromBefore, [&](Listing& l) { l.Remove(fromName); });
        OwnChangeByHandle(
            toHost, toFd, toBefore, [&](Listing& l) { l.Add(toName, EntryKind::File); });
    }
    return RenameResult::Ok;
}

bool FileSystem::Impl::HoldListedEntry(
    const std::string& windowsPath, const std::string& root, HeldEntry& held)
{
    std::string folded, rootFolded;
    if (!FoldPlainPath(windowsPath, folded))
        return false;
    if (root.empty())
        rootFolded = Fold(windowsPath.substr(0, 2));
    else if (!FoldPlainPath(root, rootFolded))
        return false;
    if (!BelowRoot(folded, rootFolded))
        return false;
    const size_t at = folded.rfind('\\');
    const std::string& rootText = root.empty() ? windowsPath : root;
    const uint64_t generation = Cache().generation;
    MissAt miss;
    const ResolvedFolder* rootFolder = FolderFor(rootText, rootFolded, rootFolded.size(), miss);
    const ResolvedFolder* folder = FolderFor(windowsPath, folded, at, miss);
    if (!rootFolder || !folder || Cache().generation != generation || rootFolder->hosts.size() != 1)
        return false;
    // At most one entry of the name in every variant of the folder, each listing current by its
    // handle; a free name is held in the first variant, spelt as asked.
    const std::string_view key = std::string_view(folded).substr(at + 1);
    size_t found = folder->hosts.size();
    for (size_t i = 0; i < folder->hosts.size(); ++i) {
        const auto& names = folder->listings[i]->byFolded;
        const auto entry = names.find(key);
        if (entry == names.end())
            continue;
        if (found != folder->hosts.size() || entry->second.size() != 1)
            return false;
        found = i;
        held.name = entry->second.front().name;
        held.kind = entry->second.front().kind;
    }
    held.listed = found != folder->hosts.size();
    if (!held.listed) {
        found = 0;
        held.name = windowsPath.substr(at + 1);
        held.kind = EntryKind::Unknown;
    }
    const std::string rootHost = rootFolder->hosts.front();
    for (size_t i = 0; i < folder->hosts.size(); ++i) {
        const int fd = FolderHandle(rootHost, folder->hosts[i]);
        DirStamp stamp;
        if (fd < 0 || Cache().generation != generation
            || !CurrentByHandle(fd, *folder->listings[i], stamp))
            return false;
        if (i == found) {
            held.fd = fd;
            held.before = stamp;
        }
    }
    held.host = folder->hosts[found];
    return true;
}

bool FileSystem::Impl::StatHeld(const HeldEntry& held, struct stat& st)
{
    ++m_hostCalls.stats;
    if (m_faults.Fail(FsOp::Stat)
        || ::fstatat(held.fd, held.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        NoteError();
        return false;
    }
    return true;
}

std::optional<bool> FileSystem::Impl::DeleteByHandle(
    const std::string& windowsPath, const std::string& root)
{
    HeldEntry held;
    if (!HoldListedEntry(windowsPath, root, held) || !held.listed
        || (held.kind != EntryKind::File && held.kind != EntryKind::Link))
        return std::nullopt;
    // The entry as it is now: a folder is refused as the path road refuses it, anything the
    // listing did not foresee is for that road to tell.
    struct stat st;
    if (!StatHeld(held, st))
        return false;
    if (S_ISDIR(st.st_mode)) {
        NoteError(EISDIR);
        return false;
    }
    if (m_faults.Fail(FsOp::Delete) || ::unlinkat(held.fd, held.name.c_str(), 0) != 0) {
        NoteError();
        return false;
    }
    OwnChangeByHandle(held.host, held.fd, held.before, [&](Listing& l) { l.Remove(held.name); });
    return true;
}

std::optional<bool> FileSystem::Impl::SetReadOnlyByHandle(
    const std::string& windowsPath, bool readOnly, const std::string& root)
{
    HeldEntry held;
    if (!HoldListedEntry(windowsPath, root, held) || !held.listed || held.kind != EntryKind::File)
        return std::nullopt;
    struct stat st;
    if (!StatHeld(held, st))
        return false;
    if (!S_ISREG(st.st_mode))
        return std::nullopt; // a link by now is refused by the change by path
    const mode_t mode
        = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
    if (m_faults.Fail(FsOp::SetAttributes)
        || ::fchmodat(held.fd, held.name.c_str(), mode & 07777, 0) != 0) {
        NoteError();
        return false;
    }
    return true;
}

std::optional<bool> FileSystem::Impl::RemoveFolderByHandle(
    const std::string& windowsPath, const std::string& root)
{
    HeldEntry held;
    if (!HoldListedEntry(windowsPath, root, held) || !held.listed || held.kind != EntryKind::Folder)
        return std::nullopt;
    if (m_faults.Fail(FsOp::Delete) || ::unlinkat(held.fd, held.name.c_str(), AT_REMOVEDIR) != 0) {
        NoteError();
        return false;
    }
    const std::string native = Join(held.host, held.name);
    OwnChangeByHandle(held.host, held.fd, held.before, [&](Listing& l) { l.Remove(held.name); });
    DropListingsUnder(native);
    return true;
}

} // namespace quenby
