// Resolving Windows paths to host entries, ignoring case, through the cached listings.

#include "platform/file_system_impl.h"

#include "platform/case_fold.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenby {

// Turns Windows paths into host entries by two routes. The full walk goes part by part from the
// drive's folder, compares the listings on the way with the disk and carries all case variants of
// a folder along; changes use this one. The quicker walk starts from resolved folders kept under
// their case-folded path and falls back to the full walk where it cannot decide. What it keeps
// counts only while the cache's generation stays the same, and dropping a listing raises that.
// LookAt and OpenForReading take the quicker route; when the entry proves gone, they drop the
// listings along its path and try once more.
bool FileSystem::Impl::IsFolder(const Match& m)
{
    switch (m.kind) {
    case EntryKind::Folder:
        return true;
    case EntryKind::File:
    case EntryKind::Other:
        return false;
    default: {
        struct stat st;
        if (HostStat(m.native, st) == 0)
            return S_ISDIR(st.st_mode);
        if (!IsGone(errno))
            NoteReadFailure(m.native, errno);
        return false;
    }
    }
}

// The entries of one host folder that a part names, in their order.
void FileSystem::Impl::AddMatches(const std::string& dir, const std::vector<ListedName>& names,
    std::string_view part, std::vector<Match>& out)
{
    const size_t first = out.size();
    const size_t nameAt = dir == "/" ? 1 : dir.size() + 1;
    for (const ListedName& n : names)
        out.push_back({ Join(dir, n.name), nameAt, n.kind });
    if (out.size() - first > 1) {
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [&](const Match& x, const Match& y) {
                // The exact spelling comes first, so that the front entry, which becomes the
                // native path, is the one that was asked for. With "Docs", "DOCS" and "docs" on
                // the disk, the part "docs" gives docs, DOCS, Docs.
                const bool xExact = x.native.compare(x.nameAt, std::string::npos, part) == 0;
                const bool yExact = y.native.compare(y.nameAt, std::string::npos, part) == 0;
                if (xExact != yExact)
                    return xExact;
                return x.native < y.native;
            });
    }
}

// The entries that one path part names in every variant of a folder.
// unsure receives the error of a folder that could not be listed and so cannot tell that the
// part is missing; it is left alone otherwise.
void FileSystem::Impl::LookUpPart(const std::vector<std::string>& dirs, const std::string& part,
    std::vector<Match>& out, int& unsure)
{
    out.clear();
    int unlisted = 0;
    const std::string folded = Fold(part);
    for (const std::string& dir : dirs) {
        Listing* listing = nullptr;
        const DirState state = GetListing(dir, listing, Check::Always);
        if (state == DirState::NotFolder)
            continue;
        if (state == DirState::Unreadable) {
            // A folder we may pass through but not list: only the exact name can be tried.
            unlisted = errno;
            std::string native = Join(dir, part);
            struct stat st;
            if (HostLstat(native, st) == 0)
                out.push_back(
                    { std::move(native), dir == "/" ? 1 : dir.size() + 1, EntryKind::Unknown });
            else if (!IsGone(errno)) {
                unlisted = errno;
                NoteReadFailure(native, unlisted);
            }
            continue;
        }
        const auto it = listing->byFolded.find(folded);
        if (it != listing->byFolded.end())
            AddMatches(dir, it->second, part, out);
    }
    if (out.empty() && unlisted != 0)
        unsure = unlisted;
}

// dirs holds every host folder that the path so far stands for, and the next part is looked up in
// all of them. The walk ends early at a part that is missing or ambiguous; native is then still
// filled in, but exists is not set and hosts gets nothing.
FileSystem::Impl::Walk FileSystem::Impl::WalkParsed(const ParsedPath& parsed)
{
    Walk w;
    w.status = parsed.status;
    if (parsed.status != ResolveStatus::Ok)
        return w;
    std::vector<std::string> dirs { parsed.root };
    std::vector<Match> matches;
    w.kind = EntryKind::Folder;
    for (size_t i = 0; i < parsed.parts.size(); ++i) {
        LookUpPart(dirs, parsed.parts[i], matches, w.unsure);
        const bool missing = matches.empty();
        // Several matches are fine when all of them are folders, which are then read as one; a
        // file among them leaves no way to tell which entry is meant.
        if (!missing && matches.size() > 1)
            for (const Match& m : matches)
                if (!IsFolder(m)) {
                    w.status = ResolveStatus::Ambiguous;
                    w.ambiguousAtEnd = i + 1 == parsed.parts.size();
                    break;
                }
        if (missing || w.status != ResolveStatus::Ok) {
            // The part that failed and those after it are added as typed under the first variant:
            // with "/data/Docs" found and "new\a.txt" left over, native becomes
            // "/data/Docs/new/a.txt", where the entry would lie.
            w.native = dirs.front();
            for (size_t k = i; k < parsed.parts.size(); ++k)
                w.native = Join(w.native, parsed.parts[k]);
            w.kind = EntryKind::Unknown;
            return w;
        }
        w.kind = matches.size() > 1 ? EntryKind::Folder : matches.front().kind;
        // Only the first link before the last part is recorded, as an index that Contained
        // compares with the depth of the root. A link in the last part is left to the callers;
        // ResolveForChange tests for it with its own lstat.
        if (i + 1 < parsed.parts.size() && w.linkAt == std::string::npos)
            for (const Match& m : matches)
                if (IsLinkEntry(m)) {
                    w.linkAt = i;
                    break;
                }
        dirs.clear();
        for (Match& m : matches)
            dirs.push_back(std::move(m.native));
    }
    w.native = dirs.front();
    w.exists = !parsed.parts.empty() || StampOfDir(parsed.root).valid;
    if (w.exists)
        w.hosts = std::move(dirs);
    return w;
}

// The path resolved with every folder along it compared with the disk first.
FileSystem::Impl::Walk FileSystem::Impl::WalkPath(const std::string& windowsPath)
{
    return WalkParsed(ParseWindowsPath(windowsPath));
}

void FileSystem::Impl::ForgetResolvedFolders()
{
    ResolvedFolders().clear();
    ++Cache().generation; // nothing may point into them now
}

// The entries a name names in every variant of a resolved folder. When none of their
// listings holds it, each is compared with its folder first. False when a listing had to go,
// which leaves the resolved folders out of date.
bool FileSystem::Impl::MatchInFolder(const ResolvedFolder& folder, std::string_view name,
    std::string_view folded, std::vector<Match>& out)
{
    out.clear();
    for (size_t i = 0; i < folder.hosts.size(); ++i) {
        const auto& byFolded = folder.listings[i]->byFolded;
        const auto it = byFolded.find(folded);
        if (it != byFolded.end())
            AddMatches(folder.hosts[i], it->second, name, out);
    }
    // A hit is trusted without asking the disk; a miss is not, since the entry may have been made
    // after the listing was read.
    if (!out.empty())
        return true;
    // GetListing raises the generation when a folder read again has other subfolders than before.
    // Folders resolved from the old state are then stale, and what out holds so far must not be
    // used.
    const uint64_t generation = Cache().generation;
    for (size_t i = 0; i < folder.hosts.size(); ++i) {
        Listing* listing = nullptr;
        if (GetListing(folder.hosts[i], listing, Check::Always) != DirState::Listed
            || Cache().generation != generation)
            return false;
        const auto it = listing->byFolded.find(folded);
        if (it != listing->byFolded.end())
            AddMatches(folder.hosts[i], it->second, name, out);
    }
    return true;
}

// The resolved folder of the first length characters of a plain path (folded: the same path
// case-folded), resolving and keeping it and its parents when needed; nullptr when it does
// not exist as a folder, is ambiguous, or cannot be listed, which the full walk then tells.
const FileSystem::Impl::ResolvedFolder* FileSystem::Impl::FolderFor(
    const std::string& plain, const std::string& folded, size_t length, MissAt& miss)
{
    auto& folders = ResolvedFolders();
    // The generation is taken before any listing is read and compared again at the end, so that a
    // folder resolved while the cache changed is not kept.
    const uint64_t generation = Cache().generation;
    const std::string_view key(folded.data(), length);
    if (const auto it = folders.find(key);
        it != folders.end() && it->second.generation == generation)
        return &it->second;

    ResolvedFolder fresh;
    fresh.generation = generation;
    std::vector<Match> matches;
    // Two characters are just the drive, such as "C:", and end the recursion. For "C:\a\b" the
    // lengths asked for are 6, 4 and 2.
    if (length == 2) {
        auto root = DriveFolder(plain[0]);
        if (!root)
            return nullptr;
        matches.push_back({ std::move(*root), 0, EntryKind::Folder });
    } else {
        const size_t sep = folded.rfind('\\', length - 1);
        const ResolvedFolder* parent = FolderFor(plain, folded, sep, miss);
        if (!parent)
            return nullptr;
        if (!MatchInFolder(*parent, std::string_view(plain.data() + sep + 1, length - sep - 1),
                std::string_view(folded.data() + sep + 1, length - sep - 1), matches))
            return nullptr;
        if (matches.empty()) {
            // MatchInFolder has just compared the parent's listings with the disk, so the part is
            // really missing; passing this up saves the full walk.
            miss.folder = parent;
            return nullptr;
        }
        for (const Match& m : matches)
            if (!IsFolder(m))
                return nullptr;
    }
    for (Match& m : matches) {
        Listing* listing = nullptr;
        if (GetListing(m.native, listing, Check::OnMiss) != DirState::Listed)
            return nullptr;
        fresh.hosts.push_back(std::move(m.native));
        fresh.listings.push_back(listing);
    }
    if (Cache().generation != generation)
        return nullptr;
    return &folders.insert_or_assign(std::string(key), std::move(fresh)).first->second;
}

// False means that this route cannot decide and WalkTrusted must do the full walk; true means that
// w holds the answer, which may be that the entry is missing. w must come in reset, since only
// some fields are written. linkAt is not among them, so a result of this route is no basis for
// Contained.
bool FileSystem::Impl::WalkResolved(const std::string& plain, const std::string& folded, Walk& w)
{
    const ResolvedFolder*& lastFolder = m_lastFolder;
    uint64_t& lastGeneration = m_lastGeneration;
    std::string& lastKey = m_lastKey;
    std::vector<Match>& matches = m_lastMatches;
    // For "C:\a\b\f.txt" nameAt is 7: the key is the first 6 characters, "C:\a\b", and the name is
    // "f.txt".
    const size_t nameAt = folded.rfind('\\') + 1;
    const std::string_view key(folded.data(), nameAt - 1);
    const ResolvedFolder* folder = lastFolder;
    // Repeated lookups in one folder skip the map. The generation is compared before the pointer
    // is used, since the entry it points at may have been cleared.
    if (!folder || lastGeneration != Cache().generation || key != lastKey) {
        MissAt miss;
        folder = FolderFor(plain, folded, nameAt - 1, miss);
        if (!folder) {
            // A recorded miss means that a folder on the way does not exist, and so neither does
            // the entry. Without one the folder may be ambiguous or unlisted, which the full walk
            // has to tell.
            if (!miss.folder)
                return false;
            w.status = ResolveStatus::Ok;
            return true;
        }
        lastFolder = folder;
        lastGeneration = folder->generation;
        lastKey.assign(key);
    }
    const std::string_view name(plain.data() + nameAt, plain.size() - nameAt);
    const std::string_view foldedName(folded.data() + nameAt, folded.size() - nameAt);
    w.status = ResolveStatus::Ok;
    if (folder->hosts.size() == 1) {
        // The common case, one host folder with one entry of the name, built in place.
        const auto& byFolded = folder->listings.front()->byFolded;
        const auto it = byFolded.find(foldedName);
        if (it != byFolded.end() && it->second.size() == 1) {
            const ListedName& entry = it->second.front();
            const std::string& host = folder->hosts.front();
            w.native.assign(host);
            if (host != "/")
                w.native += '/';
            w.native += entry.name;
            w.exists = true;
            w.kind = entry.kind;
            // hosts stays empty only for what the listing knows to be a file; a link or an entry
            // of unknown type may still prove to be a folder.
            if (w.kind != EntryKind::File)
                w.hosts.push_back(w.native);
            return true;
        }
    }
    if (!MatchInFolder(*folder, name, foldedName, matches))
        return false;
    if (matches.size() == 1) {
        w.exists = true;
        w.kind = matches.front().kind;
        w.native = std::move(matches.front().native);
        if (w.kind != EntryKind::File)
            w.hosts.push_back(w.native);
        return true;
    }
    if (matches.empty())
        return true;
    if (folder->hosts.size() != 1)
        return false;
    for (const Match& m : matches)
        if (!IsFolder(m)) {
            w.status = ResolveStatus::Ambiguous;
            w.ambiguousAtEnd = true;
            w.native = Join(folder->hosts.front(), std::string(name));
            return true;
        }
    w.exists = true;
    w.kind = EntryKind::Folder;
    for (Match& m : matches)
        w.hosts.push_back(std::move(m.native));
    w.native = w.hosts.front();
    return true;
}

void FileSystem::Impl::WalkTrusted(const std::string& windowsPath, Walk& w)
{
    std::string& parsedPlain = m_parsedPlain;
    std::string& folded = m_folded;
    w.status = ResolveStatus::BadPath;
    w.exists = false;
    w.ambiguousAtEnd = false;
    w.unsure = 0;
    w.linkAt = std::string::npos;
    w.hosts.clear();
    w.native.clear();
    w.kind = EntryKind::Unknown;
    const std::string* plain = &windowsPath;
    if (!FoldPlainPath(windowsPath, folded)) {
        const ParsedPath parsed = ParseWindowsPath(windowsPath);
        if (parsed.status != ResolveStatus::Ok || parsed.parts.empty()) {
            w = WalkParsed(parsed);
            return;
        }
        // The cleaned parts are written back in plain form: "c:/x/../a.txt" becomes "C:\a.txt".
        // ParseWindowsPath has already taken out or refused what FoldPlainPath rejects, so the
        // second call fills folded.
        parsedPlain.assign(1, parsed.drive);
        parsedPlain += ':';
        for (const std::string& part : parsed.parts) {
            parsedPlain += '\\';
            parsedPlain += part;
        }
        plain = &parsedPlain;
        FoldPlainPath(parsedPlain, folded);
    }
    if (!WalkResolved(*plain, folded, w))
        w = WalkPath(windowsPath);
}

bool FileSystem::Impl::StatNative(const std::string& native, struct stat& st)
{
    if (HostStat(native, st) == 0)
        return true;
    NoteError();
    return false;
}

// Resolves a path that must exist, every folder along it compared with the disk: for
// changes, which must not act on a guess. False otherwise (errno noted).
bool FileSystem::Impl::IsLinkEntry(const Match& m)
{
    if (m.kind != EntryKind::Unknown)
        return m.kind == EntryKind::Link;
    struct stat st;
    return HostLstat(m.native, st) == 0 && S_ISLNK(st.st_mode);
}

// The result is the number of parts in root, or npos when the path is not below it (error noted).
// With root "C:\Data" the path "c:\data\x\f.txt" gives 1, while "C:\Data" itself is refused
// because it has no part more than the root.
size_t FileSystem::Impl::RootDepth(const std::string& windowsPath, const std::string& root)
{
    // Every caller has walked the path already: the drive's folder needs no second parse.
    if (root.empty())
        return 0;
    const ParsedPath path = ParseWindowsPath(windowsPath);
    if (path.status != ResolveStatus::Ok) {
        NoteStatus(path.status);
        return std::string::npos;
    }
    const ParsedPath base = ParseWindowsPath(root);
    if (base.status != ResolveStatus::Ok) {
        NoteStatus(base.status);
        return std::string::npos;
    }
    bool below = base.drive == path.drive && path.parts.size() > base.parts.size();
    for (size_t i = 0; below && i < base.parts.size(); ++i)
        below = SameNoCase(base.parts[i], path.parts[i]);
    if (!below) {
        NoteError(EXDEV, FsError::OutsideRoot);
        return std::string::npos;
    }
    return base.parts.size();
}

// w must come from the full walk, which fills linkAt. For root "C:\Data" the depth is 1: a link at
// index 0 is Data itself and passes, one at index 1 lies below it and is refused. An empty root
// has depth 0, so that any recorded link is refused.
bool FileSystem::Impl::Contained(
    const std::string& windowsPath, const std::string& root, const Walk& w)
{
    const size_t depth = RootDepth(windowsPath, root);
    if (depth == std::string::npos)
        return false;
    // Links up to the root are the user's set-up; below it they could lead anywhere.
    if (w.linkAt != std::string::npos && w.linkAt >= depth) {
        NoteError(ELOOP, FsError::Link);
        return false;
    }
    return true;
}

bool FileSystem::Impl::ResolveForChange(
    const std::string& windowsPath, const std::string& root, bool mustExist, Walk& w)
{
    w = WalkPath(windowsPath);
    if (w.status != ResolveStatus::Ok) {
        NoteStatus(w.status);
        return false;
    }
    if (!Contained(windowsPath, root, w))
        return false;
    // A folder that could not be listed cannot show that the name is free, so even a caller that
    // accepts a missing entry is stopped.
    if (!w.exists && w.unsure != 0) {
        NoteError(w.unsure);
        return false;
    }
    if (!mustExist)
        return true;
    if (!w.exists) {
        NoteError(ENOENT);
        return false;
    }
    struct stat st;
    if (HostLstat(w.native, st) != 0) {
        NoteError();
        return false;
    }
    // linkAt covers just the parts before the last, so the last entry is tested here, by a stat
    // that does not follow it.
    if (S_ISLNK(st.st_mode)) {
        NoteError(ELOOP, FsError::Link);
        return false;
    }
    return true;
}

bool FileSystem::Impl::ResolveExisting(const std::string& windowsPath, std::string& native)
{
    const Walk w = WalkPath(windowsPath);
    if (w.status != ResolveStatus::Ok || !w.exists) {
        NoteError(w.status == ResolveStatus::Ok ? ENOENT : EINVAL);
        return false;
    }
    native = w.native;
    return true;
}

// The pointer returned leads into m_lookWalk, which the next call overwrites; a caller that needs
// the path for longer must copy it, as GetEntry does.
const std::string* FileSystem::Impl::LookAt(
    const std::string& windowsPath, struct stat& st, bool followLinks)
{
    Walk& w = m_lookWalk;
    for (int attempt = 0;; ++attempt) {
        WalkTrusted(windowsPath, w);
        if (w.status != ResolveStatus::Ok || !w.exists) {
            // A folder on the way that could not be listed leaves the entry unknown, not missing.
            NoteError(w.status != ResolveStatus::Ok ? EINVAL : w.unsure != 0 ? w.unsure : ENOENT);
            return nullptr;
        }
        if (StatBeside(w.native, st, followLinks) == 0)
            return &w.native;
        const int error = errno;
        // When an entry the listings promised is gone, the listings along its path are dropped and
        // the path is resolved anew from the disk. A second failure, or any error other than
        // absence, is final, which also bounds the loop.
        if (attempt > 0 || !IsGone(error)) {
            NoteReadFailure(w.native, error);
            return nullptr;
        }
        NoteError(error);
        DropListingsAlong(w.native);
    }
}

// Opens an existing file for reading, trusting the listings as LookAt does. A folder is no
// file to open, as on Windows; only what the listing does not know for a file is looked at.
FILE* FileSystem::Impl::OpenForReading(const std::string& windowsPath, const char* mode)
{
    Walk& w = m_openWalk;
    for (int attempt = 0;; ++attempt) {
        WalkTrusted(windowsPath, w);
        if (w.status != ResolveStatus::Ok) {
            NoteError(EINVAL);
            return nullptr;
        }
        if (!w.exists) {
            NoteError(w.unsure != 0 ? w.unsure : ENOENT);
            return nullptr;
        }
        FILE* f = HostFopen(w.native, mode);
        if (!f) {
            const int error = errno;
            if (attempt > 0 || !IsGone(error)) {
                NoteReadFailure(w.native, error);
                return nullptr;
            }
            NoteError(error);
            DropListingsAlong(w.native);
            continue;
        }
        // On Linux fopen can open a folder for reading and only the first read fails, so whatever
        // is not listed as a plain file is checked once it is open.
        if (w.kind != EntryKind::File) {
            struct stat st;
            ++m_hostCalls.stats;
            const int fd = ::fileno(f);
            // The open descriptor describes the very file that was opened, even if the path has
            // been replaced since; the path is asked only when the stream has no descriptor.
            if ((fd >= 0 ? HostFstat(fd, st) : HostStat(w.native, st)) != 0) {
                const int error = errno;
                std::fclose(f);
                NoteReadFailure(w.native, error);
                return nullptr;
            }
            if (S_ISDIR(st.st_mode)) {
                std::fclose(f);
                NoteError(EISDIR);
                return nullptr;
            }
        }
        return f;
    }
}

ResolvedPath FileSystem::Impl::ResolvePath(const std::string& windowsPath)
{
    const Walk w = WalkPath(windowsPath);
    ResolvedPath result;
    result.status = w.status;
    if (w.status == ResolveStatus::BadPath || w.status == ResolveStatus::NoDrive)
        return result;
    result.native = w.native;
    result.exists = w.exists;
    return result;
}

std::string FileSystem::Impl::NativePath(const std::string& windowsPath)
{
    const ResolvedPath r = ResolvePath(windowsPath);
    // A missing entry still gives the path it would have; an empty string means that the path
    // could not be resolved.
    return r.status == ResolveStatus::Ok ? r.native : std::string();
}

bool FileSystem::Impl::FileExists(const std::string& windowsPath)
{
    struct stat st;
    return LookAt(windowsPath, st) && !S_ISDIR(st.st_mode);
}

bool FileSystem::Impl::FolderExists(const std::string& windowsPath)
{
    struct stat st;
    return LookAt(windowsPath, st) && S_ISDIR(st.st_mode);
}

bool FileSystem::Impl::PathExists(const std::string& windowsPath)
{
    struct stat st;
    return LookAt(windowsPath, st, false) != nullptr;
}

FileIdentity FileSystem::Impl::Identity(const std::string& aWindows, const std::string& bWindows)
{
    struct stat sa, sb;
    for (const auto& [path, st] :
        { std::pair<const std::string*, struct stat*> { &aWindows, &sa }, { &bWindows, &sb } }) {
        const Walk w = WalkPath(*path);
        if (w.status != ResolveStatus::Ok || !w.exists) {
            NoteStatus(w.status);
            return FileIdentity::Unknown;
        }
        if (HostStat(w.native, *st) != 0) {
            NoteReadFailure(w.native, errno);
            return FileIdentity::Unknown;
        }
    }
    // Device and inode number together name one file on the host, so two hard links to it are the
    // same, while two equal copies are different.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? FileIdentity::Same
                                                            : FileIdentity::Different;
}

// bytes is left alone when the file cannot be opened. After a failed read it holds what was read
// so far, so on false its contents are not the file's.
bool FileSystem::Impl::ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    FILE* f = OpenForReading(windowsPath, "rb");
    if (!f)
        return false;
    bytes.clear();
    // One read of the size the file has, and one more that finds its end (or what was added
    // since).
    std::setvbuf(f, nullptr, _IONBF, 0);
    struct stat st;
    size_t want = 65536;
    // The extra byte makes the end show in one pass: a file of 1000 bytes asks for 1001, gets 1000
    // and stops. A size of 0, which files under /proc report, keeps the step of 65536.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        want = static_cast<size_t>(st.st_size) + 1;
    for (;;) {
        const size_t had = bytes.size();
        bytes.resize(had + want);
        const size_t n = std::fread(bytes.data() + had, 1, want, f);
        bytes.resize(had + n);
        if (n < want)
            break;
        want = 65536;
    }
    const int error = errno;
    const bool ok = !std::ferror(f);
    if (!ok)
        NoteReadFailure(m_openWalk.native, error != 0 ? error : EIO);
    std::fclose(f);
    return ok;
}

} // namespace quenby
