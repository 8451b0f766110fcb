// Changes: folders made, renames, deletes, the atomic commit and the copy.

#include "platform/file_system_impl.h"

#include "platform/case_fold.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// The same bit as in the Linux headers. It is needed here because the raw system call below passes
// it, and an older C library may not define it.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quenby {

// Goes down the path one part at a time, with dirs holding the host folders that the path so far
// stands for; there can be several when names differ only in case. Parts that are there are
// entered and missing ones are made, so a path that is already complete succeeds without a change.
// A failure halfway leaves the folders made up to then in place.
bool FileSystem::Impl::CreateFolders(const std::string& windowsPath, const std::string& root)
{
    const size_t depth = RootDepth(windowsPath, root);
    if (depth == std::string::npos)
        return false;
    // A root that is gone (a folder renamed, a drive not mounted) is never made again here:
    // whatever was to go below it would fill a folder nobody chose.
    if (!root.empty()) {
        struct stat st;
        if (!LookAt(root, st))
            return false;
        if (!S_ISDIR(st.st_mode)) {
            NoteError(ENOTDIR);
            return false;
        }
    }
    const ParsedPath parsed = ParseWindowsPath(windowsPath);
    if (parsed.status != ResolveStatus::Ok) {
        NoteError(EINVAL);
        return false;
    }
    if (!StampOfDir(parsed.root).valid) {
        NoteError(ENOENT);
        return false;
    }
    std::vector<std::string> dirs { parsed.root };
    std::vector<Match> matches;
    for (size_t i = 0; i < parsed.parts.size(); ++i) {
        const std::string& part = parsed.parts[i];
        int unsure = 0;
        LookUpPart(dirs, part, matches, unsure);
        // An empty result with an error is no proof that the part is missing. Making it now could
        // put a second spelling beside a folder that could not be read.
        if (matches.empty() && unsure != 0) {
            NoteError(unsure);
            return false;
        }
        if (!matches.empty()) {
            // Several spellings can be merged only if each is a folder. With a file among them,
            // the part has no single meaning.
            if (matches.size() > 1)
                for (const Match& m : matches)
                    if (!IsFolder(m)) {
                        NoteError(EINVAL);
                        return false;
                    }
            // Links are accepted in the parts before depth, but from there on one would lead out
            // of the tree that the caller named.
            if (i >= depth)
                for (const Match& m : matches)
                    if (IsLinkEntry(m)) {
                        NoteError(ELOOP, FsError::Link);
                        return false;
                    }
            dirs.clear();
            for (Match& m : matches)
                dirs.push_back(std::move(m.native));
            continue;
        }
        // Missing in every variant: made once, in the first.
        const std::string parent = dirs.front();
        const std::string next = Join(parent, part);
        // Taken before the mkdir, so that it describes the parent without the new entry. OwnChange
        // below gets this stamp together with the matching edit of the listing.
        const DirStamp before = StampOfDir(parent);
        if (HostMkdir(next) != 0) {
            // Another thread or program may have made the folder since the lookup. That serves as
            // well, as long as the name really is a folder.
            if (errno == EEXIST && StampOfDir(next).valid) {
                dirs.assign(1, next);
                continue;
            }
            NoteError();
            return false;
        }
        OwnChange(parent, before, [&](Listing& l) { l.Add(part, EntryKind::Folder); });
        AddEmptyListing(next);
        dirs.assign(1, next);
    }
    // The loop does not test a single match for being a folder, so a plain file as the last part
    // is caught here.
    if (!StampOfDir(dirs.front()).valid) {
        NoteError(ENOTDIR);
        return false;
    }
    return true;
}

// Turns an error number into the result that callers act on. The callback costs a look at the
// disk, so it is run for ENOENT alone.
RenameResult RenameFailure(int error, const std::function<bool()>& sourceGone)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return RenameResult::DestinationExists;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
    case ETXTBSY:
        return RenameResult::AccessDenied;
    case EXDEV:
        return RenameResult::CrossDevice;
    case ENOENT:
        // rename reports ENOENT for a missing source and for a missing destination folder alike,
        // so the source has to be looked at to tell them apart.
        return sourceGone() ? RenameResult::SourceMissing : RenameResult::Failed;
    default:
        return RenameResult::Failed;
    }
}

RenameResult FileSystem::Impl::RenameNoReplace(const std::string& fromWindows,
    const std::string& toWindows, const std::string& fromRoot, const std::string& toRoot)
{
    // The route by handles answers first. An empty optional means that it did not decide, and the
    // same rename is then worked out by path.
    const std::optional<RenameResult> byHandles
        = ClosingUnheld(RenameByHandles(fromWindows, toWindows, fromRoot, toRoot));
    if (byHandles)
        return *byHandles;
    const Walk from = WalkPath(fromWindows);
    if (from.status != ResolveStatus::Ok || IsDriveRoot(fromWindows) || IsDriveRoot(toWindows)) {
        NoteError(EINVAL);
        return RenameResult::Failed;
    }
    if (!Contained(fromWindows, fromRoot, from))
        return RenameResult::Failed;
    if (!from.exists) {
        NoteError(ENOENT);
        return RenameResult::SourceMissing;
    }
    // A folder made of several case variants would be moved only in part, leaving the rest of
    // its entries behind: such a folder is moved entry by entry.
    if (from.hosts.size() > 1) {
        NoteError(EINVAL);
        return RenameResult::Failed;
    }
    const Walk to = WalkPath(toWindows);
    // A destination that is ambiguous in its last part passes here, because it means that the name
    // is taken: it is reported further down as DestinationExists and not as an invalid path.
    if (to.status != ResolveStatus::Ok && !to.ambiguousAtEnd) {
        NoteError(EINVAL);
        return RenameResult::Failed;
    }
    if (!Contained(toWindows, toRoot, to))
        return RenameResult::Failed;
    // Without a full look at the folder, the name might exist in another case, so "not found" is
    // not enough to go on.
    if (!to.exists && to.unsure != 0) {
        NoteError(to.unsure);
        return RenameResult::Failed;
    }
    std::string fromParent, fromName, toParent, toName;
    SplitNative(from.native, fromParent, fromName);
    // The entry itself under another case of its name: renamed to that case, as on Windows.
    if (to.exists && to.native == from.native) {
        // With "readme.txt" on disk and "README.txt" asked for, both walks end at the same native
        // path, and the wanted spelling survives only in the parsed request. If the spelling asked
        // for is already the one on disk, nothing is renamed and the check below answers
        // DestinationExists.
        const ParsedPath target = ParseWindowsPath(toWindows);
        if (!target.parts.empty() && target.parts.back() != fromName) {
            toName = target.parts.back();
            const std::string native = Join(fromParent, toName);
            const DirStamp before = StampOfDir(fromParent);
            const int error = RenameNoReplaceNative(from.native, native);
            if (error != 0) {
                NoteError(error);
                return error == EEXIST ? RenameResult::DestinationExists : RenameResult::Failed;
            }
            OwnChange(fromParent, before, [&](Listing& l) {
                l.Remove(fromName);
                l.Add(toName, from.kind);
            });
            // The listings are kept by native path, so those under the old spelling of a folder no
            // longer fit anything.
            if (from.kind != EntryKind::File)
                DropListingsUnder(from.native);
            return RenameResult::Ok;
        }
    }
    // The destination in any letter case, in any variant of its folder, is taken: on Windows it
    // would be the same name.
    if (to.exists || to.ambiguousAtEnd) {
        NoteError(EEXIST);
        return RenameResult::DestinationExists;
    }
    if (to.status != ResolveStatus::Ok) {
        NoteError(EINVAL);
        return RenameResult::Failed;
    }
    SplitNative(to.native, toParent, toName);
    // Both stamps must be read before the rename, which changes the folders. A rename within one
    // folder uses a single stamp for both ends.
    const DirStamp fromBefore = StampOfDir(fromParent);
    const DirStamp toBefore = fromParent == toParent ? fromBefore : StampOfDir(toParent);

    // The walk has already ruled out the name in other cases. The rename itself still refuses this
    // exact name if it has appeared since.
    const int error = RenameNoReplaceNative(from.native, to.native);
    if (error != 0) {
        NoteError(error);
        return RenameFailure(error, [&] {
            struct stat st;
            // lstat looks at the entry itself, so a link whose target is gone still counts as a
            // source that exists.
            return ::lstat(from.native.c_str(), &st) != 0;
        });
    }
    // Within one folder, the removal and the addition go into a single OwnChange, because the one
    // stamp describes the folder before both of them.
    if (fromParent == toParent) {
        OwnChange(fromParent, fromBefore, [&](Listing& l) {
            l.Remove(fromName);
            l.Add(toName, from.kind);
        });
    } else {
        OwnChange(fromParent, fromBefore, [&](Listing& l) { l.Remove(fromName); });
        OwnChange(toParent, toBefore, [&](Listing& l) { l.Add(toName, from.kind); });
    }
    // What was known below a folder under its old name is no longer there.
    if (from.kind != EntryKind::File)
        DropListingsUnder(from.native);
    return RenameResult::Ok;
}

// renameat2 with RENAME_NOREPLACE, through the system call when the C library lacks the
// wrapper. File systems without it get a hard link and an unlink (the link refuses an
// existing name just as well); folders, and file systems without hard links, a check and a
// rename, which are two steps. Returns 0 or the error number.
int FileSystem::Impl::RenameNoReplaceNative(const std::string& from, const std::string& to)
{
    // A planted fault ends the call before the disk is touched, with errno as its error.
    if (m_faults.Fail(FsOp::Rename))
        return errno;
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)
        == 0)
        return 0;
    // Only errors that can mean "not supported here" go on to the other ways; the rest, such as
    // EEXIST, are final. EINVAL also stands for a folder moved below itself, and the plain rename
    // at the end gives that same error again.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // For a moment the file has both names, so a crash in between leaves an extra name and not
        // a lost file.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) != 0) {
                // Kept before the new name is taken back, since that unlink may overwrite errno.
                const int error = errno;
                ::unlink(to.c_str());
                return error;
            }
            return 0;
        }
        // EPERM is how link reports a file system without hard links. An existing destination
        // gives EEXIST and is returned from here.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
    }
    // lstat again, so that a link pointing nowhere counts as a taken name.
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool FileSystem::Impl::DeleteFileAt(const std::string& windowsPath, const std::string& root)
{
    // A link itself may go: unlinking it leaves what it points to alone.
    const std::optional<bool> byHandle = ClosingUnheld(DeleteByHandle(windowsPath, root));
    if (byHandle)
        return *byHandle;
    Walk w;
    if (!ResolveForChange(windowsPath, root, false, w))
        return false;
    if (!w.exists) {
        NoteError(ENOENT);
        return false;
    }
    const std::string& native = w.native;
    struct stat st;
    if (HostLstat(native, st) != 0) {
        NoteError();
        return false;
    }
    // Refused before the unlink, because systems differ in the error they give for unlinking a
    // folder: Linux says EISDIR, POSIX says EPERM.
    if (S_ISDIR(st.st_mode)) {
        NoteError(EISDIR);
        return false;
    }
    std::string parent, name;
    SplitNative(native, parent, name);
    // The stamp has to come before the unlink, as the removal itself changes the folder.
    const DirStamp before = StampOfDir(parent);
    if (HostUnlink(native) != 0) {
        NoteError();
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Remove(name); });
    return true;
}

// Read-only is expressed through the write bits of the mode. No listing is touched, because a
// chmod changes no name in the folder.
bool FileSystem::Impl::SetReadOnly(
    const std::string& windowsPath, bool readOnly, const std::string& root)
{
    const std::optional<bool> byHandle
        = ClosingUnheld(SetReadOnlyByHandle(windowsPath, readOnly, root));
    if (byHandle)
        return *byHandle;
    Walk w;
    struct stat st;
    if (!ResolveForChange(windowsPath, root, true, w) || !StatNative(w.native, st))
        return false;
    const std::string& native = w.native;
    // Setting takes the write bit from everyone, while clearing gives it back to the owner alone.
    // A file of mode 0666 thus becomes 0444 and then 0644, not 0666 again.
    const mode_t mode
        = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
    // st_mode also carries the file type; the mask leaves the permission, set-id and sticky bits.
    if (HostChmod(native, mode & 07777) != 0) {
        NoteError();
        return false;
    }
    return true;
}

bool FileSystem::Impl::RemoveEmptyFolder(const std::string& windowsPath, const std::string& root)
{
    // Tested ahead of the handle route, so that neither route can be asked to remove a drive's
    // root.
    if (IsDriveRoot(windowsPath)) {
        NoteError(EBUSY);
        return false;
    }
    const std::optional<bool> byHandle = ClosingUnheld(RemoveFolderByHandle(windowsPath, root));
    if (byHandle)
        return *byHandle;
    Walk w;
    if (!ResolveForChange(windowsPath, root, false, w))
        return false;
    if (!w.exists) {
        NoteError(ENOENT);
        return false;
    }
    // Every variant of the folder goes, so that none of them is left standing for it.
    bool removed = true;
    int error = 0;
    // A variant that cannot be removed, for instance because it is not empty, does not stop the
    // others. The result is then false although some variants may be gone, and the error noted is
    // that of the last failure.
    for (const std::string& native : w.hosts) {
        std::string parent, name;
        SplitNative(native, parent, name);
        const DirStamp before = StampOfDir(parent);
        if (HostRmdir(native) != 0) {
            // Saved at once, since the calls for the remaining variants can change errno before it
            // is noted.
            error = errno;
            removed = false;
            continue;
        }
        OwnChange(parent, before, [&](Listing& l) { l.Remove(name); });
        DropListingsUnder(native);
    }
    if (!removed)
        NoteError(error);
    return removed;
}

namespace {

    // The one spelling of a commit's temporary file: "." + target + "." + 8 hex digits + ".tmp".
    constexpr size_t TEMP_DIGITS = 8;
    constexpr std::string_view TEMP_END = ".tmp";

    // For "save.dat" and 0x1a2b this gives ".save.dat.00001a2b.tmp". The digits are padded to a
    // fixed width, which lets IsCommitTempName find the parts by counting from the end. The two
    // functions must be changed together.
    std::string CommitTempName(const std::string& target, uint32_t number)
    {
        static constexpr char hex[] = "0123456789abcdef";
        std::string name = "." + target + ".";
        for (int shift = 28; shift >= 0; shift -= 4)
            name += hex[(number >> shift) & 0xF];
        return name.append(TEMP_END);
    }

    // The target's name when entry is spelt as CommitTempName spells it.
    bool IsCommitTempName(std::string_view entry, std::string& target)
    {
        // The tail is 1 + 8 + 4 = 13 characters, so the shortest name accepted has 15: the leading
        // dot, one character of target and the tail.
        const size_t tail = 1 + TEMP_DIGITS + TEMP_END.size();
        if (entry.size() < 1 + 1 + tail || entry[0] != '.'
            || entry.substr(entry.size() - TEMP_END.size()) != TEMP_END)
            return false;
        // Counting from the end allows dots within the target. ".save.dat.00001a2b.tmp" has 22
        // characters, so the dot is at 9 and characters 1 to 8 give "save.dat". Capital hex digits
        // are refused below, because CommitTempName does not write them.
        const size_t dot = entry.size() - tail;
        if (entry[dot] != '.')
            return false;
        for (size_t i = dot + 1; i < dot + 1 + TEMP_DIGITS; ++i)
            if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f')))
                return false;
        target.assign(entry.substr(1, dot - 1));
        return true;
    }

} // namespace

// A temporary file beside the target, created exclusively and never through a link; -1 (errno
// set) when none could be made. It is locked until the commit closes it, so that a start-up's
// sweep can tell a running commit's file from one that a killed run left.
// Relative to the folder's handle when dirFd is one (temp is then the bare name).
int FileSystem::Impl::CreateTempBeside(
    const std::string& parent, const std::string& name, std::string& temp, int dirFd)
{
    // O_EXCL makes the open fail on any existing name, a link included, so a file that is already
    // there is not written over.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // The process id, a running count and the attempt are mixed to make clashes between
        // processes and calls unlikely. Uniqueness does not rest on this number: O_EXCL decides,
        // and a name already taken leads to another attempt.
        const auto number = static_cast<uint32_t>(
            ((static_cast<unsigned long>(::getpid()) << 8)
                ^ static_cast<unsigned long>(++m_tempCount) * 2654435761UL ^ attempt)
            & 0xFFFFFFFFUL);
        temp = CommitTempName(name, number);
        // What temp holds depends on the route: a full path without a folder handle, a bare name
        // with one. The caller has to rename or unlink it in the matching way.
        if (dirFd < 0)
            temp = Join(parent, temp);
        const int fd = dirFd < 0 ? HostOpen(temp, flags, 0666)
                                 : HostOpenAt(dirFd, temp.c_str(), flags, 0666);
        if (fd >= 0) {
            // Only the sweep takes this lock, and it never waits: a failure here costs nothing
            // but the protection.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        // Only a taken name is worth another number; a full disk or a missing permission would
        // fail each time.
        if (errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Works in two passes: the names are gathered and the folder closed first, then each file is
// opened, locked, checked and removed, so the folder is not changed while it is being read. The
// callback is given the decoded target name, not the temporary one. One file's failure is recorded
// and the rest go on.
CommitLeftovers FileSystem::Impl::RemoveCommitLeftovers(const std::string& folder,
    const std::function<bool(std::string_view name)>& ours, int64_t minimumAge)
{
    CommitLeftovers result;
    struct stat st;
    if (HostLstat(folder, st) != 0) {
        // A folder that does not exist holds no leftovers, so this is not counted as a failure.
        if (errno != ENOENT && errno != ENOTDIR)
            result.failed.emplace_back(folder, errno);
        return result;
    }
    if (!S_ISDIR(st.st_mode))
        return result; // a link leads out of the program's folders
    DIR* d = HostOpendir(folder);
    if (!d) {
        result.failed.emplace_back(folder, errno);
        return result;
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on an error. Only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            // The names read so far are still checked one by one.
            if (errno != 0)
                result.failed.emplace_back(folder, errno);
            break;
        }
        std::string target;
        if (IsCommitTempName(e->d_name, target) && ours(target))
            names.emplace_back(e->d_name);
    }
    ::closedir(d);

    // With minimumAge 3600 at second 10000 the limit is 6400: a file changed at 6400 may go, one
    // changed at 6401 stays. The age also covers a new file that is not locked yet, or whose lock
    // failed.
    const int64_t newest = NowSeconds() - minimumAge;
    for (const std::string& name : names) {
        const std::string path = Join(folder, name);
        // Opened without following a link and without waiting on a pipe of that name.
        const int fd = HostOpen(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A link under such a name is left alone, and a file that has vanished needs no
            // removal; neither is reported.
            if (errno != ELOOP && errno != ENOENT)
                result.failed.emplace_back(path, errno);
            continue;
        }
        struct stat held, named;
        // A lock held elsewhere means that the file is still in use, so it stays and is not a
        // failure. When the lock is won, it is kept until the close below, past the removal.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                result.failed.emplace_back(path, errno);
        } else if (HostFstat(fd, held) != 0) {
            result.failed.emplace_back(path, errno);
        } else if (S_ISREG(held.st_mode) && held.st_ctim.tv_sec <= newest) {
            // Removed by name only while the name is still this file.
            if (HostLstat(path, named) != 0) {
                if (errno != ENOENT)
                    result.failed.emplace_back(path, errno);
            } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                if (HostUnlink(path) == 0)
                    result.removed.push_back(path);
                else
                    result.failed.emplace_back(path, errno);
            }
        }
        ::close(fd);
    }
    if (!result.removed.empty())
        DropListing(folder);
    return result;
}

// What may be replaced by a commit or a copy: a file that is no link, no folder and not
// read-only, or nothing. existed and old tell which.
bool FileSystem::Impl::CheckReplaceable(const std::string& target, bool& existed, struct stat& old)
{
    existed = HostLstat(target, old) == 0;
    if (!existed) {
        // Only ENOENT proves that nothing is there. After any other error the target may exist
        // unseen, so it is not treated as free.
        if (errno != ENOENT) {
            NoteError();
            return false;
        }
        return true;
    }
    if (S_ISLNK(old.st_mode)) {
        NoteError(ELOOP, FsError::Link);
        return false;
    }
    if (S_ISDIR(old.st_mode)) {
        NoteError(EISDIR);
        return false;
    }
    // This is the bit that SetReadOnly clears. It has to be tested here, because a rename over a
    // file asks for rights on the folder and pays no heed to the file's own mode.
    if ((old.st_mode & S_IWUSR) == 0) {
        NoteError(EACCES, FsError::ReadOnly);
        return false;
    }
    return true;
}

// Writes everything to a temporary file in the same folder and renames it over the target, so that
// readers find either the old contents or the new ones whole. Being in one folder also keeps the
// rename within one file system.
bool FileSystem::Impl::CommitAtomic(const std::string& target, const std::string& bytes)
{
    std::string parent, name;
    SplitNative(target, parent, name);
    bool existed = false;
    struct stat old;
    if (!CheckReplaceable(target, existed, old))
        return false;
    if (!existed && !StampOfDir(parent).valid) {
        NoteError(ENOENT);
        return false;
    }
    std::string temp;
    const int fd = CreateTempBeside(parent, name, temp);
    if (fd < 0) {
        NoteError();
        return false;
    }
    // The data must be flushed before the rename, or a power cut could leave the target's name on
    // a file without its contents. The temporary file takes over the old file's mode; a new file
    // keeps the mode it was created with. The chain stops at the first failure, so errno belongs
    // to that step.
    bool ok = WriteAll(fd, bytes.data(), bytes.size())
        && (!existed || HostFchmod(fd, old.st_mode & 07777) == 0) && HostFsync(fd) == 0;
    int error = ok ? 0 : errno;
    // close can still report a write that failed late. An earlier error is kept in preference to
    // this one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && HostRename(temp, target) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        NoteError(error);
        return false;
    }
    // The rename lasts through a power cut only once the folder is flushed too. A failure here
    // returns false although the target already has the new contents.
    if (!SyncFolder(parent)) {
        NoteError();
        return false;
    }
    return true;
}

bool FileSystem::Impl::WriteFileAtomic(
    const std::string& windowsPath, const std::string& bytes, const std::string& root)
{
    const Walk w = WalkPath(windowsPath);
    if (w.status == ResolveStatus::Ok && !Contained(windowsPath, root, w))
        return false;
    // An unfinished lookup might have missed the file under another case, and writing would then
    // create a second one beside it.
    if (!w.exists && w.unsure != 0) {
        NoteError(w.unsure);
        return false;
    }
    if (w.status != ResolveStatus::Ok || IsDriveRoot(windowsPath)) {
        if (w.status == ResolveStatus::Ok)
            NoteError(EISDIR);
        else
            NoteStatus(w.status);
        return false;
    }
    std::string parent, name;
    SplitNative(w.native, parent, name);
    const DirStamp before = StampOfDir(parent);
    if (!CommitAtomic(w.native, bytes)) {
        // CommitAtomic can fail after its rename, so a false does not tell whether the folder
        // changed. The listing is dropped instead of edited.
        DropListing(parent);
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return true;
}

bool FileSystem::Impl::WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
    // The path must be absolute and end in a name, since the commit needs a folder for its
    // temporary file and a name to replace.
    if (hostPath.empty() || hostPath[0] != '/' || hostPath.back() == '/') {
        NoteError(EINVAL);
        return false;
    }
    std::string parent, name;
    SplitNative(hostPath, parent, name);
    const bool ok = CommitAtomic(hostPath, bytes);
    // The file may lie on a mapped drive whose listing is cached.
    DropListing(parent);
    return ok;
}

bool FileSystem::Impl::CopyContents(int in, int out, const struct stat& source)
{
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = HostRead(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n)))
            return false;
    }
    // Mode and times are set after the last write, because writing would renew the modification
    // time. The flush comes last so that it covers them as well.
    const struct timespec times[2] = { source.st_atim, source.st_mtim };
    return HostFchmod(out, source.st_mode & 07777) == 0 && HostFutimens(out, times) == 0
        && HostFsync(out) == 0;
}

// Takes over the descriptor in and closes it on every path. False means that no temporary file was
// made and the error is already noted. True means that one exists, even when error is not 0, and
// the caller must then rename or unlink it.
bool FileSystem::Impl::CopyIntoTemp(int in, const std::string& parent, const std::string& name,
    int dirFd, std::string& temp, int& error)
{
    struct stat st;
    if (HostFstat(in, st) != 0) {
        NoteError();
        ::close(in);
        return false;
    }
    const int out = CreateTempBeside(parent, name, temp, dirFd);
    if (out < 0) {
        NoteError();
        ::close(in);
        return false;
    }
    const bool ok = CopyContents(in, out, st);
    // Read before the closes can disturb errno. EIO stands in for a zero, so that a failed copy
    // cannot pass for a success.
    error = ok ? 0 : (errno != 0 ? errno : EIO);
    ::close(in);
    if (::close(out) != 0 && ok)
        error = errno != 0 ? errno : EIO;
    return true;
}

// Handles only the plain case of a listed file copied to a name that is not listed. An empty
// optional leaves the copy to CopyFileAtomic by path; false is a final failure with its error
// noted.
std::optional<bool> FileSystem::Impl::CopyByHandles(const std::string& fromWindows,
    const std::string& toWindows, bool replace, const std::string& fromRoot,
    const std::string& toRoot)
{
    // Taken before either entry is held. If the cache has moved on by the time both are, the two
    // may not belong to the same state, and the copy by path starts afresh.
    const uint64_t generation = Cache().generation;
    HeldEntry from, to;
    if (!HoldListedEntry(fromWindows, fromRoot, from) || !from.listed
        || from.kind != EntryKind::File || !HoldListedEntry(toWindows, toRoot, to) || to.listed
        || Cache().generation != generation)
        return std::nullopt;
    struct stat source;
    if (!StatHeld(from, source))
        return false;
    if (!S_ISREG(source.st_mode))
        return std::nullopt; // no longer a plain file: the copy by path says what it is
    // The entry could have become a link since it was examined; O_NOFOLLOW makes the open fail
    // then.
    const int in = HostOpenAt(from.fd, from.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        NoteError();
        return false;
    }
    std::string temp;
    int error = 0;
    if (!CopyIntoTemp(in, to.host, to.name, to.fd, temp, error))
        return false;
    bool ok = error == 0;
    if (ok) {
        error = HostRenameAt(to.fd, temp.c_str(), to.fd, to.name.c_str(), replace);
        ok = error == 0;
    }
    if (!ok) {
        ::unlinkat(to.fd, temp.c_str(), 0);
        DropListing(to.host);
        NoteError(error);
        return false;
    }
    // The folder's entries flushed through the handle: "." opened for reading.
    const int folder = HostOpenAt(to.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = folder >= 0 && HostFsync(folder) == 0;
    // Saved before the close, which may change errno. It is used only when the open or the flush
    // failed.
    error = errno;
    if (folder >= 0)
        ::close(folder);
    if (!ok) {
        NoteError(error);
        DropListing(to.host);
        return false;
    }
    OwnChangeByHandle(
        to.host, to.fd, to.before, [&](Listing& l) { l.Add(to.name, EntryKind::File); });
    return true;
}

bool FileSystem::Impl::CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows,
    bool replace, const std::string& fromRoot, const std::string& toRoot)
{
    const std::optional<bool> byHandles
        = ClosingUnheld(CopyByHandles(fromWindows, toWindows, replace, fromRoot, toRoot));
    if (byHandles)
        return *byHandles;
    const Walk from = WalkPath(fromWindows);
    if (from.status != ResolveStatus::Ok) {
        NoteStatus(from.status);
        return false;
    }
    if (!Contained(fromWindows, fromRoot, from))
        return false;
    if (!from.exists) {
        NoteError(ENOENT);
        return false;
    }
    struct stat source;
    if (HostLstat(from.native, source) != 0) {
        NoteError();
        return false;
    }
    if (S_ISLNK(source.st_mode)) {
        NoteError(ELOOP, FsError::Link);
        return false;
    }
    if (!S_ISREG(source.st_mode)) {
        NoteError(S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    const Walk to = WalkPath(toWindows);
    // An ambiguous destination is held to its root as well, so that a path outside is refused
    // before anything is said about what exists there.
    if ((to.status == ResolveStatus::Ok || to.ambiguousAtEnd) && !Contained(toWindows, toRoot, to))
        return false;
    if (!to.exists && to.unsure != 0) {
        NoteError(to.unsure);
        return false;
    }
    // Ambiguity in the last part means that the name is taken in several spellings, which settles
    // a copy that may not replace. With replace set, there is no telling which one to overwrite,
    // and the status check below refuses it.
    if (to.ambiguousAtEnd && !replace) {
        NoteError(EEXIST);
        return false;
    }
    if (to.status != ResolveStatus::Ok || IsDriveRoot(toWindows)) {
        NoteStatus(to.status);
        return false;
    }
    bool existed = false;
    struct stat old;
    if (to.exists) {
        if (HostLstat(to.native, old) != 0) {
            NoteError();
            return false;
        }
        // Device and inode also match for another hard link or another spelling of the source.
        // This comes before the replace test, so a copy onto itself is reported as SameFile in
        // either case.
        if (old.st_dev == source.st_dev && old.st_ino == source.st_ino) {
            NoteError(EINVAL, FsError::SameFile);
            return false;
        }
        if (!replace) {
            NoteError(EEXIST);
            return false;
        }
        if (!CheckReplaceable(to.native, existed, old))
            return false;
    }
    std::string parent, name;
    SplitNative(to.native, parent, name);
    const DirStamp before = StampOfDir(parent);
    if (!before.valid) {
        NoteError(ENOENT);
        return false;
    }
    const int in = HostOpen(from.native, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        NoteError();
        return false;
    }
    std::string temp;
    int error = 0;
    if (!CopyIntoTemp(in, parent, name, -1, temp, error))
        return false;
    bool ok = error == 0;
    if (ok) {
        // Without replace, the name is refused again at the last step, in case another program
        // created it while the contents were being copied.
        error = replace ? (HostRename(temp, to.native) == 0 ? 0 : errno)
                        : RenameNoReplaceNative(temp, to.native);
        ok = error == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        DropListing(parent);
        NoteError(error);
        return false;
    }
    // The copy already stands under its final name here, so the listing is dropped even though the
    // call reports failure.
    if (!SyncFolder(parent)) {
        NoteError();
        DropListing(parent);
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return true;
}

// Modes such as "rb" go to OpenForReading. Those that can write, "r+" included, are resolved
// strictly here, and a file that may be created is entered in its folder's listing.
FILE* FileSystem::Impl::OpenFile(const std::string& windowsPath, const char* mode)
{
    if (mode && mode[0] == 'r' && !std::strchr(mode, '+'))
        return OpenForReading(windowsPath, mode);
    // Writing must not guess which file is meant.
    const Walk r = WalkPath(windowsPath);
    if (r.status != ResolveStatus::Ok || !mode) {
        NoteError(EINVAL);
        return nullptr;
    }
    if (!Contained(windowsPath, {}, r))
        return nullptr;
    if (!r.exists && r.unsure != 0) {
        NoteError(r.unsure);
        return nullptr;
    }
    // An existing file adds no name to the folder, and "r+" does not create one, so there is no
    // listing to change. A mode such as "wb" on a new name goes on below.
    if (r.exists || mode[0] == 'r') {
        FILE* f = HostFopen(r.native, mode, true);
        if (!f)
            NoteError();
        return f;
    }
    std::string parent, name;
    SplitNative(r.native, parent, name);
    // Read before the open, since the open itself creates the file and changes the folder.
    const DirStamp before = StampOfDir(parent);
    FILE* f = HostFopen(r.native, mode, true);
    if (!f) {
        NoteError();
        return nullptr;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return f;
}

} // namespace quenby
