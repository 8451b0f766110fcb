// The cache of folder listings and what is read from it.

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

FileSystem::Impl::DirStamp FileSystem::Impl::StampOfDir(const std::string& dir)
{
    DirStamp s;
    struct stat st;
    if (HostStat(dir, st) != 0)
        return s;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return s;
    }
    s.valid = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtime = st.st_mtim;
    return s;
}

bool FileSystem::Impl::ReadAfterTimeSettled(
    const struct timespec& mtime, const struct timespec& readStart)
{
    // Whole-second times suggest a file system with coarse (up to two-second) stamps.
    const int64_t slackNs = mtime.tv_nsec == 0 ? 2'000'000'000LL : 50'000'000LL;
    const int64_t m = static_cast<int64_t>(mtime.tv_sec) * 1'000'000'000LL + mtime.tv_nsec;
    const int64_t r = static_cast<int64_t>(readStart.tv_sec) * 1'000'000'000LL + readStart.tv_nsec;
    // A time well in the future (copied from another machine) is no change of this moment.
    return m + slackNs < r || m > r + slackNs;
}

FileSystem::Impl::EntryKind FileSystem::Impl::KindOfType(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN:
        return EntryKind::Unknown;
    default:
        return EntryKind::Other;
    }
}

void FileSystem::Impl::DropListing(TextMap<Listing>::iterator it)
{
    Listings().erase(it);
    ++Cache().generation;
}

void FileSystem::Impl::DropListing(const std::string& dir)
{
    const auto it = Listings().find(dir);
    if (it != Listings().end())
        DropListing(it);
}

// The listing of a folder that moved or went, and those of every folder below it.
void FileSystem::Impl::DropListingsUnder(const std::string& dir)
{
    auto& listings = Listings();
    for (auto it = listings.begin(); it != listings.end();) {
        const std::string& key = it->first;
        if (dir == "/"
            || (key.compare(0, dir.size(), dir) == 0
                && (key.size() == dir.size() || key[dir.size()] == '/')))
            it = listings.erase(it);
        else
            ++it;
    }
    ++Cache().generation;
}

// Every listing along a host path, from the root down: one of them no longer agrees with the
// host.
void FileSystem::Impl::DropListingsAlong(const std::string& native)
{
    auto& listings = Listings();
    auto drop = [&](std::string_view dir) {
        const auto it = listings.find(dir);
        if (it != listings.end())
            listings.erase(it);
    };
    drop("/");
    for (size_t slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1))
        drop(std::string_view(native.data(), slash));
    drop(native);
    ++Cache().generation;
}

bool FileSystem::Impl::MayBeFolder(EntryKind kind)
{
    return kind != EntryKind::File && kind != EntryKind::Other;
}

// Whether two readings of a folder agree on every name that is or may be a folder: the
// resolved folders below rest on those.
bool FileSystem::Impl::SameFolders(const Listing& a, const Listing& b)
{
    auto covered = [](const Listing& x, const Listing& y) {
        for (const auto& [folded, names] : x.byFolded) {
            if (std::none_of(names.begin(), names.end(),
                    [](const ListedName& n) { return MayBeFolder(n.kind); }))
                continue;
            const auto it = y.byFolded.find(folded);
            if (it == y.byFolded.end() || it->second.size() != names.size())
                return false;
            for (const ListedName& n : names)
                if (std::none_of(it->second.begin(), it->second.end(),
                        [&](const ListedName& m) { return m.name == n.name && m.kind == n.kind; }))
                    return false;
        }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

// The listing of a host folder, read when there is none or (when compared) it is out of date.
FileSystem::Impl::DirState FileSystem::Impl::GetListing(
    const std::string& dir, Listing*& out, Check check)
{
    auto& listings = Listings();
    auto it = listings.find(dir);
    if (check == Check::OnMiss && it != listings.end()) {
        out = &it->second;
        return DirState::Listed;
    }
    const DirStamp now = StampOfDir(dir);
    if (!now.valid) {
        const int error = errno;
        if (it != listings.end())
            DropListing(it);
        // Only what is surely not there is no folder; anything else may hide one.
        if (!IsGone(error)) {
            NoteReadFailure(dir, error);
            errno = error;
            return DirState::Unreadable;
        }
        return DirState::NotFolder;
    }
    if (it != listings.end() && it->second.stamp == now && !it->second.racy) {
        out = &it->second;
        return DirState::Listed;
    }
    struct timespec readStart;
    ::clock_gettime(CLOCK_REALTIME, &readStart);
    ++m_hostCalls.folderReads;
    DIR* d = HostOpendir(dir);
    int error = d ? 0 : errno;
    Listing listing;
    listing.stamp = now;
    while (d) {
        const dirent* e = HostReaddir(d);
        if (!e) {
            error = errno;
            break;
        }
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        listing.byFolded[Fold(n)].push_back({ n, KindOfType(e->d_type) });
    }
    if (d)
        ::closedir(d);
    if (error != 0) {
        // Part of a listing would pass for the folder's whole contents: none is kept.
        NoteReadFailure(dir, error);
        if (it != listings.end())
            DropListing(it);
        errno = error;
        return DirState::Unreadable;
    }
    listing.racy = !ReadAfterTimeSettled(now.mtime, readStart);
    // Read again into the same place, so that what points at it stays good.
    if (it != listings.end()) {
        if (!SameFolders(it->second, listing))
            ++Cache().generation;
        it->second = std::move(listing);
        out = &it->second;
    } else {
        out = &listings.emplace(dir, std::move(listing)).first->second;
    }
    return DirState::Listed;
}

void FileSystem::Impl::AddEmptyListing(const std::string& dir)
{
    Listing listing;
    listing.stamp = StampOfDir(dir);
    if (listing.stamp.valid)
        Listings()[dir] = std::move(listing);
}

FindEntry FileSystem::Impl::EntryOf(
    const std::string& native, const std::string& name, const struct stat& link)
{
    FindEntry entry;
    entry.name = name;
    entry.isHidden = !name.empty() && name[0] == '.';
    entry.isSymlink = S_ISLNK(link.st_mode);
    struct stat st = link;
    if (entry.isSymlink && HostStat(native, st) != 0)
        st = link; // a dangling link: describe the link itself
    entry.isFolder = S_ISDIR(st.st_mode);
    entry.isReadOnly = (st.st_mode & S_IWUSR) == 0;
    entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
    entry.writeTime = static_cast<int64_t>(st.st_mtim.tv_sec);
    return entry;
}

std::vector<FindEntry> FileSystem::Impl::FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    std::vector<FindEntry> entries;
    ListInto(windowsFolder, mask, detail, false, entries);
    return entries;
}

std::optional<std::vector<FindEntry>> FileSystem::Impl::ListEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    std::vector<FindEntry> entries;
    if (!ListInto(windowsFolder, mask, detail, true, entries))
        return std::nullopt;
    return entries;
}

bool FileSystem::Impl::ListInto(const std::string& windowsFolder, const std::string& mask,
    EntryDetail detail, bool strict, std::vector<FindEntry>& entries)
{
    entries.clear();
    if (!IsValidMask(mask)) {
        NoteError(EINVAL, FsError::BadPath);
        return false;
    }
    struct Found {
        std::string folded;
        size_t variant;
        FindEntry entry;
    };
    std::vector<Found> found;
    // Subfolders of one name in several cases are one folder: listed once, under the name of its
    // first variant. Files are listed as they are.
    std::unordered_map<std::string, size_t> folderAt;
    // What the caller sees is what the disk holds now: every folder on the way is compared, so
    // that a variant of the folder made since is listed too, and so is each variant itself.
    const Walk w = WalkPath(windowsFolder);
    if (w.status != ResolveStatus::Ok || !w.exists) {
        if (w.status == ResolveStatus::Ok)
            NoteError(w.unsure != 0 ? w.unsure : ENOENT);
        else
            NoteStatus(w.status);
        return false;
    }
    if (w.hosts.empty()) {
        NoteError(ENOTDIR);
        return false;
    }
    for (size_t v = 0; v < w.hosts.size(); ++v) {
        const std::string& host = w.hosts[v];
        Listing* listing = nullptr;
        const DirState state = GetListing(host, listing, Check::Always);
        if (state != DirState::Listed) {
            // An unreadable variant is noted as a read failure by GetListing.
            if (!strict)
                continue;
            if (state == DirState::NotFolder)
                NoteError(ENOTDIR);
            return false;
        }
        for (const auto& [folded, names] : listing->byFolded) {
            for (const ListedName& listed : names) {
                if (!MatchesMask(listed.name, mask))
                    continue;
                FindEntry entry;
                if (detail == EntryDetail::Full || listed.kind == EntryKind::Link
                    || listed.kind == EntryKind::Unknown) {
                    const std::string native = Join(host, listed.name);
                    struct stat st;
                    if (HostLstat(native, st) != 0) {
                        if (!IsGone(errno)) {
                            NoteReadFailure(native, errno);
                            if (strict)
                                return false;
                        }
                        continue; // gone since the listing was read
                    }
                    entry = EntryOf(native, listed.name, st);
                } else {
                    entry.name = listed.name;
                    entry.isHidden = listed.name[0] == '.';
                    entry.isFolder = listed.kind == EntryKind::Folder;
                }
                if (entry.isFolder) {
                    const auto [at, isNew] = folderAt.emplace(folded, found.size());
                    if (!isNew) {
                        Found& kept = found[at->second];
                        if (kept.variant == v && entry.name < kept.entry.name)
                            kept.entry = std::move(entry);
                        continue;
                    }
                }
                found.push_back({ folded, v, std::move(entry) });
            }
        }
    }
    // The order of a Windows folder search: by name, ignoring case, in the program's one order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (const int order = CompareNoCase(a.entry.name, b.entry.name); order != 0)
            return order < 0;
        if (a.entry.name != b.entry.name)
            return a.entry.name < b.entry.name;
        return a.variant < b.variant;
    });
    entries.reserve(found.size());
    for (Found& f : found)
        entries.push_back(std::move(f.entry));
    return true;
}

std::vector<std::string> FileSystem::Impl::HostFolders(const std::string& windowsFolder)
{
    Walk w = WalkPath(windowsFolder);
    if (w.status != ResolveStatus::Ok || !w.exists)
        return {};
    // What is no folder fails to open as one, which the callers see.
    return std::move(w.hosts);
}

std::optional<FindEntry> FileSystem::Impl::GetEntry(const std::string& windowsPath)
{
    struct stat st;
    const std::string* found = LookAt(windowsPath, st, false);
    if (!found)
        return std::nullopt;
    const std::string native = *found;
    std::string parent, name;
    SplitNative(native, parent, name);
    return EntryOf(native, name, st);
}

void FileSystem::Impl::InvalidateListingCache()
{
    Listings().clear();
    ForgetResolvedFolders();
    CloseFolderHandles();
}

} // namespace quenby
