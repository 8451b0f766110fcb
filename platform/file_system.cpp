#include "platform/file_system.h"

#include "platform/case_fold.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quenby {

namespace {

    char FoldChar(char c) { return FoldCase(c); }
    std::string Fold(std::string_view text) { return FoldCase(text); }
    // The first n characters of a UTF-8 text.
    std::string FirstCharacters(const std::string& text, size_t n)
    {
        size_t i = 0;
        size_t count = 0;
        while (i < text.size() && count < n) {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
            ++count;
        }
        return text.substr(0, i);
    }
    // A set at mask[pos] == '['; pos moves past its "]". Sets take ranges ("a-z") and "!" first
    // for "none of".
    bool MatchSet(const std::string& mask, size_t& pos, char c)
    {
        const size_t close = mask.find(']', pos + 1);
        size_t j = pos + 1;
        bool negate = false;
        if (j < close && mask[j] == '!') {
            negate = true;
            ++j;
        }
        const unsigned char ch = static_cast<unsigned char>(FoldChar(c));
        bool hit = false;
        for (; j < close; ++j) {
            const unsigned char lo = static_cast<unsigned char>(FoldChar(mask[j]));
            if (j + 2 < close && mask[j + 1] == '-') {
                const unsigned char hi = static_cast<unsigned char>(FoldChar(mask[j + 2]));
                if (ch >= lo && ch <= hi)
                    hit = true;
                j += 2;
            } else if (ch == lo) {
                hit = true;
            }
        }
        pos = close + 1;
        return hit != negate;
    }
    size_t NextCharacter(const std::string& text, size_t i)
    {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    }

    FsError ErrorOfCode(int code)
    {
        switch (code) {
        case 0:
            return FsError::None;
        case ENOENT:
            return FsError::NotFound;
        case EEXIST:
            return FsError::Exists;
        case ENOTEMPTY:
            return FsError::NotEmpty;
        case EACCES:
        case EPERM:
        case EBUSY:
        case EROFS:
        case ETXTBSY:
            return FsError::AccessDenied;
        case ELOOP:
            return FsError::Link;
        case EXDEV:
            return FsError::CrossDevice;
        case ENOSPC:
        case EDQUOT:
            return FsError::NoSpace;
        case EIO:
            return FsError::IoError;
        case EISDIR:
            return FsError::IsFolder;
        case ENOTDIR:
            return FsError::NotFolder;
        case EINVAL:
        case ENAMETOOLONG:
            return FsError::BadPath;
        default:
            return FsError::Other;
        }
    }

    // A stream whose reads and writes pass the fault switch: what a test arms reaches the
    // callers that read through OpenFile.
    struct WatchedStream {
        int fd = -1;
        FaultSwitch* faults = nullptr;
    };

    ssize_t WatchedRead(void* cookie, char* buffer, size_t size)
    {
        auto* s = static_cast<WatchedStream*>(cookie);
        if (s->faults->Fail(FsOp::Read))
            return -1;
        return ::read(s->fd, buffer, size);
    }

    ssize_t WatchedWrite(void* cookie, const char* buffer, size_t size)
    {
        auto* s = static_cast<WatchedStream*>(cookie);
        if (s->faults->Fail(FsOp::Write))
            return 0; // the stream's error
        const ssize_t n = ::write(s->fd, buffer, size);
        return n < 0 ? 0 : n;
    }

    int WatchedSeek(void* cookie, off64_t* position, int whence)
    {
        auto* s = static_cast<WatchedStream*>(cookie);
        const off64_t at = ::lseek64(s->fd, *position, whence);
        if (at < 0)
            return -1;
        *position = at;
        return 0;
    }

    int WatchedClose(void* cookie)
    {
        auto* s = static_cast<WatchedStream*>(cookie);
        const int result = ::close(s->fd);
        delete s;
        return result;
    }

    FILE* OpenWatchedStream(const std::string& path, const char* mode, FaultSwitch& faults)
    {
        const bool plus = std::strchr(mode, '+') != nullptr;
        int flags = O_CLOEXEC;
        switch (mode[0]) {
        case 'r':
            flags |= plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
        }
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0)
            return nullptr;
        auto* s = new WatchedStream { fd, &faults };
        FILE* f = ::fopencookie(s, mode,
            cookie_io_functions_t { &WatchedRead, &WatchedWrite, &WatchedSeek, &WatchedClose });
        if (!f) {
            const int error = errno;
            ::close(fd);
            delete s;
            errno = error;
        }
        return f;
    }

} // namespace

// --- Fault switch ------------------------------------------------------------------------------

void FaultSwitch::Arm(FsOp kind, uint64_t nth, int error)
{
    m_armed = true;
    m_fired = false;
    m_kind = kind;
    m_nth = nth;
    m_error = error;
    m_total = 0;
    m_seen.fill(0);
}

bool FaultSwitch::Step(FsOp kind)
{
    const uint64_t seen = ++m_seen[static_cast<size_t>(kind)];
    ++m_total;
    if (m_fired || m_nth == 0)
        return false;
    if ((m_kind == FsOp::Any ? m_total : (m_kind == kind ? seen : 0)) != m_nth)
        return false;
    m_fired = true;
    errno = m_error;
    return true;
}

struct FileSystem::Impl {

    FsErrorInfo m_lastError;
    FaultSwitch m_faults;

    void NoteError(int error = errno, FsError kind = FsError::None)
    {
        m_lastError.code = error;
        m_lastError.error = kind != FsError::None ? kind : ErrorOfCode(error);
    }

    bool IsSeparator(char c) { return c == '\\' || c == '/'; }

    std::string Join(const std::string& folder, const std::string& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }

    void SplitNative(const std::string& native, std::string& parent, std::string& name)
    {
        const size_t slash = native.rfind('/');
        if (slash == std::string::npos) {
            parent = ".";
            name = native;
        } else {
            parent = slash == 0 ? "/" : native.substr(0, slash);
            name = native.substr(slash + 1);
        }
    }

    // --- Drive map -----------------------------------------------------------------------------

    struct DriveMap {
        bool loaded = false;
        std::array<std::optional<std::string>, 26> folders;
    };

    DriveMap m_drives;
    DriveMap& Drives() { return m_drives; }

    std::string TrimFolder(std::string folder)
    {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }

    std::string TrimBlanks(const std::string& text)
    {
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }

    void ParseDriveMapText(const std::string& mapText, DriveMap& map)
    {
        map.folders = {};
        size_t pos = 0;
        while (pos <= mapText.size()) {
            size_t semi = mapText.find(';', pos);
            if (semi == std::string::npos)
                semi = mapText.size();
            const std::string item = mapText.substr(pos, semi - pos);
            pos = semi + 1;
            const size_t eq = item.find('=');
            if (eq == std::string::npos)
                continue;
            std::string letter = TrimBlanks(item.substr(0, eq));
            if (letter.size() == 2 && letter[1] == ':')
                letter.pop_back();
            const std::string folder = TrimFolder(TrimBlanks(item.substr(eq + 1)));
            if (letter.size() != 1 || folder.empty())
                continue;
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
            if (c < 'A' || c > 'Z')
                continue;
            map.folders[static_cast<size_t>(c - 'A')] = folder;
        }
    }

    // Wine keeps a link per drive in dosdevices ("c:" -> "../drive_c").
    void ReadWineDrives(DriveMap& map)
    {
        map.folders = {};
        std::string prefix = Environment("WINEPREFIX");
        if (prefix.empty())
            prefix = Environment("HOME") + "/.wine";
        const std::string devices = prefix + "/dosdevices";
        if (DIR* dir = ::opendir(devices.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name.size() != 2 || name[1] != ':')
                    continue;
                const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                if (c < 'A' || c > 'Z')
                    continue;
                char target[PATH_MAX];
                const ssize_t n
                    = ::readlink((devices + "/" + name).c_str(), target, sizeof target - 1);
                if (n <= 0)
                    continue;
                std::string folder(target, static_cast<size_t>(n));
                if (folder[0] != '/')
                    folder = devices + "/" + folder;
                char real[PATH_MAX];
                if (::realpath(folder.c_str(), real))
                    folder = real;
                map.folders[static_cast<size_t>(c - 'A')] = TrimFolder(folder);
            }
            ::closedir(dir);
        }
        if (!map.folders['Z' - 'A'])
            map.folders['Z' - 'A'] = "/";
    }

    const DriveMap& LoadedDrives()
    {
        DriveMap& map = Drives();
        if (!map.loaded)
            ResetDriveMap();
        return map;
    }

    // --- Host calls ----------------------------------------------------------------------------
    // Every call that reads or changes something passes the fault switch. The stat family and
    // folder reads are also counted, so that tests can hold lookups in current listings to what
    // they must cost.

    HostCallCounts m_hostCalls;

    int HostStat(const std::string& path, struct stat& st)
    {
        ++m_hostCalls.stats;
        if (m_faults.Fail(FsOp::Stat))
            return -1;
        return ::stat(path.c_str(), &st);
    }

    int HostLstat(const std::string& path, struct stat& st)
    {
        ++m_hostCalls.stats;
        if (m_faults.Fail(FsOp::Stat))
            return -1;
        return ::lstat(path.c_str(), &st);
    }

    int HostFstat(int fd, struct stat& st)
    {
        ++m_hostCalls.stats;
        if (m_faults.Fail(FsOp::Stat))
            return -1;
        return ::fstat(fd, &st);
    }

    int HostOpen(const std::string& path, int flags, mode_t mode = 0)
    {
        if (m_faults.Fail(FsOp::Open))
            return -1;
        return ::open(path.c_str(), flags, mode);
    }

    ssize_t HostRead(int fd, void* buffer, size_t size)
    {
        if (m_faults.Fail(FsOp::Read))
            return -1;
        return ::read(fd, buffer, size);
    }

    ssize_t HostWrite(int fd, const void* buffer, size_t size)
    {
        if (m_faults.Fail(FsOp::Write))
            return -1;
        return ::write(fd, buffer, size);
    }

    int HostFsync(int fd)
    {
        if (m_faults.Fail(FsOp::Sync))
            return -1;
        return ::fsync(fd);
    }

    int HostRename(const std::string& from, const std::string& to)
    {
        if (m_faults.Fail(FsOp::Rename))
            return -1;
        return ::rename(from.c_str(), to.c_str());
    }

    int HostUnlink(const std::string& path)
    {
        if (m_faults.Fail(FsOp::Delete))
            return -1;
        return ::unlink(path.c_str());
    }

    int HostRmdir(const std::string& path)
    {
        if (m_faults.Fail(FsOp::Delete))
            return -1;
        return ::rmdir(path.c_str());
    }

    int HostMkdir(const std::string& path)
    {
        if (m_faults.Fail(FsOp::CreateFolder))
            return -1;
        return ::mkdir(path.c_str(), 0777);
    }

    int HostChmod(const std::string& path, mode_t mode)
    {
        if (m_faults.Fail(FsOp::SetAttributes))
            return -1;
        return ::chmod(path.c_str(), mode);
    }

    int HostFchmod(int fd, mode_t mode)
    {
        if (m_faults.Fail(FsOp::SetAttributes))
            return -1;
        return ::fchmod(fd, mode);
    }

    int HostSetTimes(int dirFd, const char* path, const struct timespec times[2], int flags)
    {
        if (m_faults.Fail(FsOp::SetTimes))
            return -1;
        return ::utimensat(dirFd, path, times, flags);
    }

    int HostFutimens(int fd, const struct timespec times[2])
    {
        if (m_faults.Fail(FsOp::SetTimes))
            return -1;
        return ::futimens(fd, times);
    }

    DIR* HostOpendir(const std::string& path)
    {
        if (m_faults.Fail(FsOp::Open))
            return nullptr;
        return ::opendir(path.c_str());
    }

    // fopen through the switch. While it is armed the stream's reads and writes pass it too.
    FILE* HostFopen(const std::string& path, const char* mode)
    {
        if (m_faults.Fail(FsOp::Open))
            return nullptr;
        if (!m_faults.Armed())
            return std::fopen(path.c_str(), mode);
        return OpenWatchedStream(path, mode, m_faults);
    }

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

    DirStamp StampOfDir(const std::string& dir)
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

    bool ReadAfterTimeSettled(const struct timespec& mtime, const struct timespec& readStart)
    {
        // Whole-second times suggest a file system with coarse (up to two-second) stamps.
        const int64_t slackNs = mtime.tv_nsec == 0 ? 2'000'000'000LL : 50'000'000LL;
        const int64_t m = static_cast<int64_t>(mtime.tv_sec) * 1'000'000'000LL + mtime.tv_nsec;
        const int64_t r
            = static_cast<int64_t>(readStart.tv_sec) * 1'000'000'000LL + readStart.tv_nsec;
        // A time well in the future (copied from another machine) is no change of this moment.
        return m + slackNs < r || m > r + slackNs;
    }

    // What the listing knows of an entry without asking again: the directory read tells folders,
    // plain files, links and other kinds apart; what a link points to, and entries of file
    // systems that do not say, are looked at when needed.
    enum class EntryKind : unsigned char { Unknown, Folder, File, Link, Other };

    EntryKind KindOfType(unsigned char type)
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

    void DropListing(TextMap<Listing>::iterator it)
    {
        Listings().erase(it);
        ++Cache().generation;
    }

    void DropListing(const std::string& dir)
    {
        const auto it = Listings().find(dir);
        if (it != Listings().end())
            DropListing(it);
    }

    // The listing of a folder that moved or went, and those of every folder below it.
    void DropListingsUnder(const std::string& dir)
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
    void DropListingsAlong(const std::string& native)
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

    static bool MayBeFolder(EntryKind kind)
    {
        return kind != EntryKind::File && kind != EntryKind::Other;
    }

    // Whether two readings of a folder agree on every name that is or may be a folder: the
    // resolved folders below rest on those.
    static bool SameFolders(const Listing& a, const Listing& b)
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
                    if (std::none_of(
                            it->second.begin(), it->second.end(), [&](const ListedName& m) {
                                return m.name == n.name && m.kind == n.kind;
                            }))
                        return false;
            }
            return true;
        };
        return covered(a, b) && covered(b, a);
    }

    enum class DirState { Listed, NotFolder, Unreadable };
    // When a cached listing is compared with its folder: before every use, or only when it lacks
    // a name (see above).
    enum class Check { Always, OnMiss };

    // The listing of a host folder, read when there is none or (when compared) it is out of date.
    DirState GetListing(const std::string& dir, Listing*& out, Check check)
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
                NoteError(error);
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
        if (d && m_faults.Fail(FsOp::Read)) {
            const int error = errno;
            ::closedir(d);
            d = nullptr;
            errno = error;
        }
        if (!d) {
            NoteError();
            if (it != listings.end())
                DropListing(it);
            return DirState::Unreadable;
        }
        Listing listing;
        listing.stamp = now;
        while (const dirent* e = ::readdir(d)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                continue;
            listing.byFolded[Fold(n)].push_back({ n, KindOfType(e->d_type) });
        }
        ::closedir(d);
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

    void AddEmptyListing(const std::string& dir)
    {
        Listing listing;
        listing.stamp = StampOfDir(dir);
        if (listing.stamp.valid)
            Listings()[dir] = std::move(listing);
    }

    // --- Windows paths ------------------------------------------------------------------------

    struct ParsedPath {
        ResolveStatus status = ResolveStatus::BadPath;
        char drive = 0; // upper case
        std::string root; // host folder of the drive
        std::vector<std::string> parts; // "." and ".." already applied
    };

    static bool IsGone(int error) { return error == ENOENT || error == ENOTDIR; }

    bool IsForbidden(unsigned char c)
    {
        return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*'
            || c == ':';
    }

    bool HasForbiddenCharacters(const std::string& text, size_t from)
    {
        for (size_t i = from; i < text.size(); ++i)
            if (IsForbidden(static_cast<unsigned char>(text[i])))
                return true;
        return false;
    }

    ParsedPath ParseWindowsPath(const std::string& path)
    {
        ParsedPath p;
        if (path.empty())
            return p;
        char drive = 0;
        std::string rest;
        if (path.size() >= 2 && path[1] == ':') {
            drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
            if (drive < 'A' || drive > 'Z' || HasForbiddenCharacters(path, 2))
                return p;
            rest = path.substr(2);
        } else {
            // Relative to the current folder, as on Windows. Network paths name no drive here.
            if (HasForbiddenCharacters(path, 0)
                || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])))
                return p;
            const std::string current = CurrentFolder();
            if (current.size() < 2) {
                p.status = ResolveStatus::NoDrive;
                return p;
            }
            drive = current[0];
            rest = IsSeparator(path[0]) ? path : current.substr(2) + "\\" + path;
        }
        const auto folder = DriveFolder(drive);
        if (!folder) {
            p.status = ResolveStatus::NoDrive;
            return p;
        }
        p.drive = drive;
        p.root = *folder;
        size_t pos = 0;
        while (pos <= rest.size()) {
            size_t sep = pos;
            while (sep < rest.size() && !IsSeparator(rest[sep]))
                ++sep;
            const std::string part = rest.substr(pos, sep - pos);
            pos = sep + 1;
            if (part.empty() || part == ".")
                continue;
            if (part == "..") {
                if (!p.parts.empty())
                    p.parts.pop_back();
                continue;
            }
            p.parts.push_back(part);
        }
        p.status = ResolveStatus::Ok;
        return p;
    }

    // A path in the form the program itself writes, "X:\part\...\name": no "." or ".." part, no
    // doubled, forward or trailing separator, nothing Windows forbids in a name. Such a path
    // needs no parsing; folded receives it case-folded in the same pass.
    bool FoldPlainPath(const std::string& path, std::string& folded)
    {
        if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
            return false;
        const char drive = static_cast<char>(path[0] & ~0x20);
        if (drive < 'A' || drive > 'Z')
            return false;
        folded.resize(path.size());
        folded[0] = drive;
        folded[1] = ':';
        folded[2] = '\\';
        size_t partStart = 3;
        for (size_t i = 3; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '\\') {
                const size_t length = i - partStart;
                if (length == 0
                    || (length <= 2 && path[partStart] == '.'
                        && (length == 1 || path[partStart + 1] == '.')))
                    return false;
                if (i < path.size())
                    folded[i] = '\\';
                partStart = i + 1;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(path[i]);
            if (c == '/' || IsForbidden(c))
                return false;
            folded[i] = FoldChar(static_cast<char>(c));
        }
        return true;
    }

    // Folders whose names differ only in case are one folder to the simulator's system, so a
    // logical folder is the set of its host variants. Variants are kept in one fixed order: that
    // of the parent's variants first, then, within one host folder, the name spelt as asked,
    // then the byte-wise smallest. New entries go into the first variant.
    struct Match {
        std::string native;
        size_t nameAt = 0; // where the entry's name starts in native
        EntryKind kind = EntryKind::Unknown;
    };

    bool IsFolder(const Match& m)
    {
        switch (m.kind) {
        case EntryKind::Folder:
            return true;
        case EntryKind::File:
        case EntryKind::Other:
            return false;
        default: {
            struct stat st;
            return HostStat(m.native, st) == 0 && S_ISDIR(st.st_mode);
        }
        }
    }

    // The entries of one host folder that a part names, in their order.
    void AddMatches(const std::string& dir, const std::vector<ListedName>& names,
        std::string_view part, std::vector<Match>& out)
    {
        const size_t first = out.size();
        const size_t nameAt = dir == "/" ? 1 : dir.size() + 1;
        for (const ListedName& n : names)
            out.push_back({ Join(dir, n.name), nameAt, n.kind });
        if (out.size() - first > 1) {
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                [&](const Match& x, const Match& y) {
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
    void LookUpPart(const std::vector<std::string>& dirs, const std::string& part,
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
                else if (!IsGone(errno))
                    unlisted = errno;
                continue;
            }
            const auto it = listing->byFolded.find(folded);
            if (it != listing->byFolded.end())
                AddMatches(dir, it->second, part, out);
        }
        if (out.empty() && unlisted != 0)
            unsure = unlisted;
    }

    struct Walk {
        ResolveStatus status = ResolveStatus::BadPath;
        bool exists = false;
        bool ambiguousAtEnd = false; // the last part names several entries, not all of them folders
        // a missing path met a folder that could not be listed (its error): it may exist in
        // another case, so no change may act on it as missing
        int unsure = 0;
        // every host path of an existing path, first variant first; may be left empty for a file
        std::vector<std::string> hosts;
        std::string native; // the first host path, or the path under the first variant
        EntryKind kind = EntryKind::Unknown; // of an existing entry, as its listing tells
    };

    Walk WalkParsed(const ParsedPath& parsed)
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
            if (!missing && matches.size() > 1)
                for (const Match& m : matches)
                    if (!IsFolder(m)) {
                        w.status = ResolveStatus::Ambiguous;
                        w.ambiguousAtEnd = i + 1 == parsed.parts.size();
                        break;
                    }
            if (missing || w.status != ResolveStatus::Ok) {
                w.native = dirs.front();
                for (size_t k = i; k < parsed.parts.size(); ++k)
                    w.native = Join(w.native, parsed.parts[k]);
                w.kind = EntryKind::Unknown;
                return w;
            }
            w.kind = matches.size() > 1 ? EntryKind::Folder : matches.front().kind;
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
    Walk WalkPath(const std::string& windowsPath)
    {
        return WalkParsed(ParseWindowsPath(windowsPath));
    }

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

    void ForgetResolvedFolders()
    {
        ResolvedFolders().clear();
        ++Cache().generation; // nothing may point into them now
    }

    // The entries a name names in every variant of a resolved folder. When none of their
    // listings holds it, each is compared with its folder first. False when a listing had to go,
    // which leaves the resolved folders out of date.
    bool MatchInFolder(const ResolvedFolder& folder, std::string_view name, std::string_view folded,
        std::vector<Match>& out)
    {
        out.clear();
        for (size_t i = 0; i < folder.hosts.size(); ++i) {
            const auto& byFolded = folder.listings[i]->byFolded;
            const auto it = byFolded.find(folded);
            if (it != byFolded.end())
                AddMatches(folder.hosts[i], it->second, name, out);
        }
        if (!out.empty())
            return true;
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

    struct MissAt {
        const ResolvedFolder* folder
            = nullptr; // the deepest folder of the path, which lacks the rest
    };

    // The resolved folder of the first length characters of a plain path (folded: the same path
    // case-folded), resolving and keeping it and its parents when needed; nullptr when it does
    // not exist as a folder, is ambiguous, or cannot be listed, which the full walk then tells.
    const ResolvedFolder* FolderFor(
        const std::string& plain, const std::string& folded, size_t length, MissAt& miss)
    {
        auto& folders = ResolvedFolders();
        const uint64_t generation = Cache().generation;
        const std::string_view key(folded.data(), length);
        if (const auto it = folders.find(key);
            it != folders.end() && it->second.generation == generation)
            return &it->second;

        ResolvedFolder fresh;
        fresh.generation = generation;
        std::vector<Match> matches;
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

    bool WalkResolved(const std::string& plain, const std::string& folded, Walk& w)
    {
        const ResolvedFolder*& lastFolder = m_lastFolder;
        uint64_t& lastGeneration = m_lastGeneration;
        std::string& lastKey = m_lastKey;
        std::vector<Match>& matches = m_lastMatches;
        const size_t nameAt = folded.rfind('\\') + 1;
        const std::string_view key(folded.data(), nameAt - 1);
        const ResolvedFolder* folder = lastFolder;
        if (!folder || lastGeneration != Cache().generation || key != lastKey) {
            MissAt miss;
            folder = FolderFor(plain, folded, nameAt - 1, miss);
            if (!folder) {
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

    // The path resolved trusting what the listings hold (see Folder listings), into a walk
    // whose strings may be reused.
    std::string m_parsedPlain;
    std::string m_folded;

    void WalkTrusted(const std::string& windowsPath, Walk& w)
    {
        std::string& parsedPlain = m_parsedPlain;
        std::string& folded = m_folded;
        w.status = ResolveStatus::BadPath;
        w.exists = false;
        w.ambiguousAtEnd = false;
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

    // A drive's own folder is never renamed or removed: on Windows it is no folder of its own.
    bool IsDriveRoot(const std::string& windowsPath)
    {
        const ParsedPath parsed = ParseWindowsPath(windowsPath);
        return parsed.status == ResolveStatus::Ok && parsed.parts.empty();
    }

    bool StatNative(const std::string& native, struct stat& st)
    {
        if (HostStat(native, st) == 0)
            return true;
        NoteError();
        return false;
    }

    // Resolves a path that must exist, every folder along it compared with the disk: for
    // changes, which must not act on a guess. False otherwise (errno noted).
    bool ResolveExisting(const std::string& windowsPath, std::string& native)
    {
        const Walk w = WalkPath(windowsPath);
        if (w.status != ResolveStatus::Ok || !w.exists) {
            NoteError(w.status == ResolveStatus::Ok ? ENOENT : EINVAL);
            return false;
        }
        native = w.native;
        return true;
    }

    // Looks at the host entry of a path that must exist, trusting the listings. When the host
    // has lost what a listing still holds, the listings along the path go and the path is
    // resolved once more. The host path, good until the next call; nullptr when there is none.
    Walk m_lookWalk;
    Walk m_openWalk;

    const std::string* LookAt(
        const std::string& windowsPath, struct stat& st, bool followLinks = true)
    {
        Walk& w = m_lookWalk;
        for (int attempt = 0;; ++attempt) {
            WalkTrusted(windowsPath, w);
            if (w.status != ResolveStatus::Ok || !w.exists) {
                NoteError(w.status == ResolveStatus::Ok ? ENOENT : EINVAL);
                return nullptr;
            }
            if ((followLinks ? HostStat(w.native, st) : HostLstat(w.native, st)) == 0)
                return &w.native;
            NoteError();
            if (attempt > 0 || !IsGone(errno))
                return nullptr;
            DropListingsAlong(w.native);
        }
    }

    // Opens an existing file for reading, trusting the listings as LookAt does. A folder is no
    // file to open, as on Windows; only what the listing does not know for a file is looked at.
    FILE* OpenForReading(const std::string& windowsPath, const char* mode)
    {
        Walk& w = m_openWalk;
        for (int attempt = 0;; ++attempt) {
            WalkTrusted(windowsPath, w);
            if (w.status != ResolveStatus::Ok) {
                NoteError(EINVAL);
                return nullptr;
            }
            if (!w.exists) {
                NoteError(ENOENT);
                return nullptr;
            }
            FILE* f = HostFopen(w.native, mode);
            if (!f) {
                NoteError();
                if (attempt > 0 || !IsGone(errno))
                    return nullptr;
                DropListingsAlong(w.native);
                continue;
            }
            if (w.kind != EntryKind::File) {
                struct stat st;
                ++m_hostCalls.stats;
                const int fd = ::fileno(f);
                if ((fd >= 0 ? HostFstat(fd, st) : HostStat(w.native, st)) != 0
                    || S_ISDIR(st.st_mode)) {
                    std::fclose(f);
                    NoteError(EISDIR);
                    return nullptr;
                }
            }
            return f;
        }
    }

    FindEntry EntryOf(const std::string& native, const std::string& name, const struct stat& link)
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

    // renameat2 with RENAME_NOREPLACE, through the system call when the C library lacks the
    // wrapper. File systems without it get a hard link and an unlink (the link refuses an
    // existing name just as well); folders, and file systems without hard links, a check and a
    // rename, which are two steps. Returns 0 or the error number.
    int RenameNoReplaceNative(const std::string& from, const std::string& to)
    {
        if (m_faults.Fail(FsOp::Rename))
            return errno;
#ifdef SYS_renameat2
        if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)
            == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
#endif
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            return errno;
        if (!S_ISDIR(st.st_mode)) {
            if (::link(from.c_str(), to.c_str()) == 0) {
                if (::unlink(from.c_str()) != 0) {
                    const int error = errno;
                    ::unlink(to.c_str());
                    return error;
                }
                return 0;
            }
            if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
                return errno;
        }
        if (::lstat(to.c_str(), &st) == 0)
            return EEXIST;
        if (errno != ENOENT)
            return errno;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    std::string TempFolderNative()
    {
        std::string dir = Environment("TMPDIR");
        struct stat st;
        if (dir.empty() || HostStat(dir, st) != 0 || !S_ISDIR(st.st_mode))
            dir = "/tmp";
        return TrimFolder(dir);
    }

    bool WriteAll(int fd, const char* bytes, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = HostWrite(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                errno = EIO;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Flushes a folder's entries to disk; false (errno set) when it cannot.
    bool SyncFolder(const std::string& dir)
    {
        const int fd = HostOpen(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = HostFsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return ok;
    }

    unsigned m_nextTemp = 0;
    uint64_t m_tempCount = 0;

    // A walk that did not resolve, as an error.
    void NoteStatus(ResolveStatus status)
    {
        switch (status) {
        case ResolveStatus::Ok:
            NoteError(ENOENT);
            break;
        case ResolveStatus::NoDrive:
            NoteError(ENOENT, FsError::NoDrive);
            break;
        case ResolveStatus::Ambiguous:
            NoteError(EINVAL, FsError::Ambiguous);
            break;
        case ResolveStatus::BadPath:
            NoteError(EINVAL, FsError::BadPath);
            break;
        }
    }

    int CreateTempBeside(const std::string& parent, const std::string& name, std::string& temp);
    bool CheckReplaceable(const std::string& target, bool& existed, struct stat& old);
    bool CommitAtomic(const std::string& target, const std::string& bytes);
    bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes);
    bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace);
    FileIdentity Identity(const std::string& aWindows, const std::string& bWindows);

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
    std::vector<std::string> HostFolders(const std::string& windowsFolder);
    std::vector<FindEntry> FindEntries(
        const std::string& windowsFolder, const std::string& mask, EntryDetail detail);
    std::optional<FindEntry> GetEntry(const std::string& windowsPath);
    bool CreateFolders(const std::string& windowsPath);
    RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows);
    bool DeleteFileAt(const std::string& windowsPath);
    bool SetReadOnly(const std::string& windowsPath, bool readOnly);
    bool RemoveEmptyFolder(const std::string& windowsPath);
    bool WriteFileAtomic(const std::string& windowsPath, const std::string& bytes);
    bool ReadWholeFile(const std::string& windowsPath, std::string& bytes);
    FILE* OpenFile(const std::string& windowsPath, const char* mode);
    void InvalidateListingCache();
    std::optional<FileTimes> GetFileTimes(const std::string& windowsPath);
    bool SetFileTimes(const std::string& windowsPath, const FileTimes& times);
    int32_t FileDosDateTime(const std::string& windowsPath);
    TempFile CreateTempFile(const std::string& prefix);
    std::string TempFolder();
    std::string CurrentFolder();
    bool SetCurrentFolder(const std::string& windowsPath);
};

// --- Drive map -------------------------------------------------------------------------------

void FileSystem::Impl::ResetDriveMap()
{
    DriveMap& map = Drives();
    const std::string mapText = Environment("QUENBY_DRIVES");
    if (!mapText.empty())
        ParseDriveMapText(mapText, map);
    else
        ReadWineDrives(map);
    map.loaded = true;
    ForgetResolvedFolders();
}

void FileSystem::Impl::SetDriveMap(const std::string& mapText)
{
    DriveMap& map = Drives();
    ParseDriveMapText(mapText, map);
    map.loaded = true;
    ForgetResolvedFolders();
}

std::optional<std::string> FileSystem::Impl::DriveFolder(char letter)
{
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (c < 'A' || c > 'Z')
        return std::nullopt;
    return LoadedDrives().folders[static_cast<size_t>(c - 'A')];
}

std::string FileSystem::Impl::ToWindowsPath(const std::string& nativePath)
{
    if (nativePath.empty())
        return {};
    std::string path = nativePath;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return {};
        path = std::string(cwd) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string normal;
    for (const auto& part : parts)
        normal += "/" + part;
    if (normal.empty())
        normal = "/";

    const DriveMap& map = LoadedDrives();
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& folder = map.folders[static_cast<size_t>(i)];
        if (!folder)
            continue;
        size_t length;
        if (*folder == "/")
            length = 0;
        else if (normal == *folder
            || (normal.size() > folder->size() && normal.compare(0, folder->size(), *folder) == 0
                && normal[folder->size()] == '/'))
            length = folder->size();
        else
            continue;
        if (best < 0 || length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    if (best < 0)
        return {};
    std::string rest = normal.substr(bestLength);
    if (rest.empty() || rest == "/")
        rest = "\\";
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, static_cast<char>('A' + best)) + ":" + rest;
}

// --- Resolution ------------------------------------------------------------------------------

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

// --- Listing ---------------------------------------------------------------------------------

std::vector<FindEntry> FileSystem::Impl::FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    std::vector<FindEntry> entries;
    if (!IsValidMask(mask))
        return entries;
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
    if (w.status != ResolveStatus::Ok || !w.exists)
        return entries;
    for (size_t v = 0; v < w.hosts.size(); ++v) {
        const std::string& host = w.hosts[v];
        Listing* listing = nullptr;
        if (GetListing(host, listing, Check::Always) != DirState::Listed)
            continue;
        for (const auto& [folded, names] : listing->byFolded) {
            for (const ListedName& listed : names) {
                if (!MatchesMask(listed.name, mask))
                    continue;
                FindEntry entry;
                if (detail == EntryDetail::Full || listed.kind == EntryKind::Link
                    || listed.kind == EntryKind::Unknown) {
                    const std::string native = Join(host, listed.name);
                    struct stat st;
                    if (HostLstat(native, st) != 0)
                        continue; // gone since the listing was read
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
    return entries;
}

std::vector<std::string> FileSystem::Impl::HostFolders(const std::string& windowsFolder)
{
    Walk w = WalkPath(windowsFolder);
    if (w.status != ResolveStatus::Ok || !w.exists)
        return {};
    // What is no folder fails to open as one, which the callers see.
    return std::move(w.hosts);
}

bool IsValidMask(const std::string& mask)
{
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '[')
            continue;
        const size_t close = mask.find(']', i + 1);
        if (close == std::string::npos)
            return false;
        const size_t first = (i + 1 < close && mask[i + 1] == '!') ? i + 2 : i + 1;
        if (first >= close)
            return false; // an empty set
        i = close;
    }
    return true;
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    if (!IsValidMask(mask))
        return false;
    if (mask == "*.*")
        return true;
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const char mc = mask[m];
            if (mc == '*') {
                starMask = ++m;
                starName = n;
                continue;
            }
            if (mc == '?') {
                ++m;
                n = NextCharacter(name, n);
                continue;
            }
            if (mc == '[') {
                size_t after = m;
                if (MatchSet(mask, after, name[n])) {
                    m = after;
                    ++n;
                    continue;
                }
            } else if (FoldChar(mc) == FoldChar(name[n])) {
                ++m;
                ++n;
                continue;
            }
        }
        if (starMask == std::string::npos)
            return false;
        m = starMask;
        n = ++starName;
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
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

// --- Changes ---------------------------------------------------------------------------------

bool FileSystem::Impl::CreateFolders(const std::string& windowsPath)
{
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
    for (const auto& part : parsed.parts) {
        int unsure = 0;
        LookUpPart(dirs, part, matches, unsure);
        if (matches.empty() && unsure != 0) {
            NoteError(unsure);
            return false;
        }
        if (!matches.empty()) {
            if (matches.size() > 1)
                for (const Match& m : matches)
                    if (!IsFolder(m)) {
                        NoteError(EINVAL);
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
        const DirStamp before = StampOfDir(parent);
        if (HostMkdir(next) != 0) {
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
    if (!StampOfDir(dirs.front()).valid) {
        NoteError(ENOTDIR);
        return false;
    }
    return true;
}

RenameResult FileSystem::Impl::RenameNoReplace(
    const std::string& fromWindows, const std::string& toWindows)
{
    const Walk from = WalkPath(fromWindows);
    if (from.status != ResolveStatus::Ok || IsDriveRoot(fromWindows) || IsDriveRoot(toWindows)) {
        NoteError(EINVAL);
        return RenameResult::Failed;
    }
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
    if (!to.exists && to.unsure != 0) {
        NoteError(to.unsure);
        return RenameResult::Failed;
    }
    std::string fromParent, fromName, toParent, toName;
    SplitNative(from.native, fromParent, fromName);
    // The entry itself under another case of its name: renamed to that case, as on Windows.
    if (to.exists && to.native == from.native) {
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
    const DirStamp fromBefore = StampOfDir(fromParent);
    const DirStamp toBefore = fromParent == toParent ? fromBefore : StampOfDir(toParent);

    const int error = RenameNoReplaceNative(from.native, to.native);
    if (error != 0) {
        NoteError(error);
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
        case ENOENT: {
            struct stat st;
            return ::lstat(from.native.c_str(), &st) != 0 ? RenameResult::SourceMissing
                                                          : RenameResult::Failed;
        }
        default:
            return RenameResult::Failed;
        }
    }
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

bool FileSystem::Impl::DeleteFileAt(const std::string& windowsPath)
{
    std::string native;
    if (!ResolveExisting(windowsPath, native))
        return false;
    struct stat st;
    if (HostLstat(native, st) != 0) {
        NoteError();
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        NoteError(EISDIR);
        return false;
    }
    std::string parent, name;
    SplitNative(native, parent, name);
    const DirStamp before = StampOfDir(parent);
    if (HostUnlink(native) != 0) {
        NoteError();
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Remove(name); });
    return true;
}

bool FileSystem::Impl::SetReadOnly(const std::string& windowsPath, bool readOnly)
{
    std::string native;
    struct stat st;
    if (!ResolveExisting(windowsPath, native) || !StatNative(native, st))
        return false;
    const mode_t mode
        = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
    if (HostChmod(native, mode & 07777) != 0) {
        NoteError();
        return false;
    }
    return true;
}

bool FileSystem::Impl::RemoveEmptyFolder(const std::string& windowsPath)
{
    if (IsDriveRoot(windowsPath)) {
        NoteError(EBUSY);
        return false;
    }
    const Walk w = WalkPath(windowsPath);
    if (w.status != ResolveStatus::Ok || !w.exists) {
        NoteError(w.status == ResolveStatus::Ok ? ENOENT : EINVAL);
        return false;
    }
    // Every variant of the folder goes, so that none of them is left standing for it.
    bool removed = true;
    int error = 0;
    for (const std::string& native : w.hosts) {
        std::string parent, name;
        SplitNative(native, parent, name);
        const DirStamp before = StampOfDir(parent);
        if (HostRmdir(native) != 0) {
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

// A temporary file beside the target, created exclusively and never through a link; -1 (errno
// set) when none could be made.
int FileSystem::Impl::CreateTempBeside(
    const std::string& parent, const std::string& name, std::string& temp)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08lx.tmp",
            static_cast<unsigned long>(
                ((static_cast<unsigned long>(::getpid()) << 8)
                    ^ static_cast<unsigned long>(++m_tempCount) * 2654435761UL ^ attempt)
                & 0xFFFFFFFFUL));
        temp = Join(parent, "." + name + suffix);
        const int fd = HostOpen(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// What may be replaced by a commit or a copy: a file that is no link, no folder and not
// read-only, or nothing. existed and old tell which.
bool FileSystem::Impl::CheckReplaceable(const std::string& target, bool& existed, struct stat& old)
{
    existed = HostLstat(target, old) == 0;
    if (!existed) {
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
    if ((old.st_mode & S_IWUSR) == 0) {
        NoteError(EACCES, FsError::ReadOnly);
        return false;
    }
    return true;
}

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
    bool ok = WriteAll(fd, bytes.data(), bytes.size())
        && (!existed || HostFchmod(fd, old.st_mode & 07777) == 0) && HostFsync(fd) == 0;
    int error = ok ? 0 : errno;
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
    if (!SyncFolder(parent)) {
        NoteError();
        return false;
    }
    return true;
}

bool FileSystem::Impl::WriteFileAtomic(const std::string& windowsPath, const std::string& bytes)
{
    const Walk w = WalkPath(windowsPath);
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
        DropListing(parent);
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return true;
}

bool FileSystem::Impl::WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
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

bool FileSystem::Impl::CopyFileAtomic(
    const std::string& fromWindows, const std::string& toWindows, bool replace)
{
    const Walk from = WalkPath(fromWindows);
    if (from.status != ResolveStatus::Ok) {
        NoteStatus(from.status);
        return false;
    }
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
    if (!to.exists && to.unsure != 0) {
        NoteError(to.unsure);
        return false;
    }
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
    struct stat st;
    if (HostFstat(in, st) != 0) {
        NoteError();
        ::close(in);
        return false;
    }
    std::string temp;
    const int out = CreateTempBeside(parent, name, temp);
    if (out < 0) {
        NoteError();
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = HostRead(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ok = ok && HostFchmod(out, st.st_mode & 07777) == 0 && HostFutimens(out, times) == 0
        && HostFsync(out) == 0;
    int error = ok ? 0 : errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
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
    if (!SyncFolder(parent)) {
        NoteError();
        DropListing(parent);
        return false;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return true;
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
            NoteError();
            return FileIdentity::Unknown;
        }
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? FileIdentity::Same
                                                            : FileIdentity::Different;
}

bool FileSystem::Impl::ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    FILE* f = OpenForReading(windowsPath, "rb");
    if (!f)
        return false;
    bytes.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    const bool ok = !std::ferror(f);
    if (!ok)
        NoteError(EIO);
    std::fclose(f);
    return ok;
}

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
    if (!r.exists && r.unsure != 0) {
        NoteError(r.unsure);
        return nullptr;
    }
    if (r.exists || mode[0] == 'r') {
        FILE* f = HostFopen(r.native, mode);
        if (!f)
            NoteError();
        return f;
    }
    std::string parent, name;
    SplitNative(r.native, parent, name);
    const DirStamp before = StampOfDir(parent);
    FILE* f = HostFopen(r.native, mode);
    if (!f) {
        NoteError();
        return nullptr;
    }
    OwnChange(parent, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    return f;
}

void FileSystem::Impl::InvalidateListingCache()
{
    Listings().clear();
    ForgetResolvedFolders();
}

// --- Times -----------------------------------------------------------------------------------

std::optional<FileTimes> FileSystem::Impl::GetFileTimes(const std::string& windowsPath)
{
    struct stat st;
    if (!LookAt(windowsPath, st))
        return std::nullopt;
    FileTimes times;
    times.creation = static_cast<int64_t>(st.st_ctim.tv_sec);
    times.access = static_cast<int64_t>(st.st_atim.tv_sec);
    times.write = static_cast<int64_t>(st.st_mtim.tv_sec);
    return times;
}

bool FileSystem::Impl::SetFileTimes(const std::string& windowsPath, const FileTimes& times)
{
    std::string native;
    if (!ResolveExisting(windowsPath, native))
        return false;
    struct timespec ts[2] {};
    ts[0].tv_sec = static_cast<time_t>(times.access);
    ts[1].tv_sec = static_cast<time_t>(times.write);
    if (HostSetTimes(AT_FDCWD, native.c_str(), ts, 0) != 0) {
        NoteError();
        return false;
    }
    return true;
}

int32_t FileSystem::Impl::FileDosDateTime(const std::string& windowsPath)
{
    struct stat st;
    if (!LookAt(windowsPath, st) || S_ISDIR(st.st_mode))
        return -1;
    return ToDosDateTime(static_cast<int64_t>(st.st_mtim.tv_sec));
}

int32_t ToDosDateTime(int64_t secondsSinceEpoch)
{
    const std::tm t = LocalTime(secondsSinceEpoch);
    int year = t.tm_year + 1900;
    int month = t.tm_mon + 1;
    int day = t.tm_mday;
    int hour = t.tm_hour;
    int minute = t.tm_min;
    int second = std::min(t.tm_sec, 59);
    if (year < 1980) {
        year = 1980;
        month = 1;
        day = 1;
        hour = minute = second = 0;
    } else if (year > 2107) {
        year = 2107;
        month = 12;
        day = 31;
        hour = 23;
        minute = 59;
        second = 58;
    }
    const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9)
        | (static_cast<uint32_t>(month) << 5) | static_cast<uint32_t>(day);
    const uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5)
        | static_cast<uint32_t>(second / 2);
    return static_cast<int32_t>((date << 16) | time);
}

// --- Temporary files -------------------------------------------------------------------------

TempFile FileSystem::Impl::CreateTempFile(const std::string& prefix)
{
    TempFile result;
    const std::string start = FirstCharacters(prefix, 3);
    if (start.find_first_of("/\\") != std::string::npos || start.find('\0') != std::string::npos) {
        NoteError(EINVAL);
        return result;
    }
    const std::string dir = TempFolderNative();
    // Like the system's own: a number from the clock, counted on past names already taken.
    unsigned& next = m_nextTemp;
    if (next == 0) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        next = static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(::getpid()) << 4);
    }
    const DirStamp before = StampOfDir(dir);
    int fd = -1;
    std::string native, name;
    for (unsigned attempt = 0; attempt < 0x10000 && fd < 0; ++attempt) {
        const unsigned number = (next++ & 0xFFFF);
        if (number == 0)
            continue; // the system never uses 0
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", number);
        name = start + digits + ".TMP";
        native = Join(dir, name);
        fd = HostOpen(native, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            NoteError();
            return result;
        }
    }
    if (fd < 0) {
        NoteError(EEXIST);
        return result;
    }
    const std::string windows = ToWindowsPath(native);
    FILE* file = windows.empty() ? nullptr : ::fdopen(fd, "w+b");
    if (!file) {
        NoteError(windows.empty() ? ENOENT : errno);
        ::close(fd);
        ::unlink(native.c_str());
        return result;
    }
    OwnChange(dir, before, [&](Listing& l) { l.Add(name, EntryKind::File); });
    result.windowsPath = windows;
    result.file = file;
    return result;
}

std::string FileSystem::Impl::TempFolder() { return ToWindowsPath(TempFolderNative()); }

std::string FileSystem::Impl::CurrentFolder()
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        NoteError();
        return {};
    }
    return ToWindowsPath(cwd);
}

bool FileSystem::Impl::SetCurrentFolder(const std::string& windowsPath)
{
    std::string native;
    if (!ResolveExisting(windowsPath, native))
        return false;
    if (::chdir(native.c_str()) != 0) {
        NoteError();
        return false;
    }
    return true;
}

// --- The object and the program's instance ---------------------------------------------------

FileSystem::FileSystem()
    : m_impl(std::make_unique<Impl>())
{
}

FileSystem::~FileSystem() = default;

FaultSwitch& FileSystem::Faults() { return m_impl->m_faults; }
FsErrorInfo FileSystem::LastError() const { return m_impl->m_lastError; }
void FileSystem::ResetDriveMap() { m_impl->ResetDriveMap(); }
void FileSystem::SetDriveMap(const std::string& mapText) { m_impl->SetDriveMap(mapText); }
std::optional<std::string> FileSystem::DriveFolder(char letter)
{
    return m_impl->DriveFolder(letter);
}
std::string FileSystem::ToWindowsPath(const std::string& nativePath)
{
    return m_impl->ToWindowsPath(nativePath);
}
ResolvedPath FileSystem::ResolvePath(const std::string& windowsPath)
{
    return m_impl->ResolvePath(windowsPath);
}
std::string FileSystem::NativePath(const std::string& windowsPath)
{
    return m_impl->NativePath(windowsPath);
}
bool FileSystem::FileExists(const std::string& windowsPath)
{
    return m_impl->FileExists(windowsPath);
}
bool FileSystem::FolderExists(const std::string& windowsPath)
{
    return m_impl->FolderExists(windowsPath);
}
bool FileSystem::PathExists(const std::string& windowsPath)
{
    return m_impl->PathExists(windowsPath);
}
std::vector<FindEntry> FileSystem::FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return m_impl->FindEntries(windowsFolder, mask, detail);
}
std::vector<std::string> FileSystem::HostFolders(const std::string& windowsFolder)
{
    return m_impl->HostFolders(windowsFolder);
}
std::optional<FindEntry> FileSystem::GetEntry(const std::string& windowsPath)
{
    return m_impl->GetEntry(windowsPath);
}
bool FileSystem::CreateFolders(const std::string& windowsPath)
{
    return m_impl->CreateFolders(windowsPath);
}
RenameResult FileSystem::RenameNoReplace(
    const std::string& fromWindows, const std::string& toWindows)
{
    return m_impl->RenameNoReplace(fromWindows, toWindows);
}
bool FileSystem::DeleteFileAt(const std::string& windowsPath)
{
    return m_impl->DeleteFileAt(windowsPath);
}
bool FileSystem::SetReadOnly(const std::string& windowsPath, bool readOnly)
{
    return m_impl->SetReadOnly(windowsPath, readOnly);
}
bool FileSystem::RemoveEmptyFolder(const std::string& windowsPath)
{
    return m_impl->RemoveEmptyFolder(windowsPath);
}
bool FileSystem::WriteFileAtomic(const std::string& windowsPath, const std::string& bytes)
{
    return m_impl->WriteFileAtomic(windowsPath, bytes);
}
bool FileSystem::WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
    return m_impl->WriteHostFileAtomic(hostPath, bytes);
}
bool FileSystem::CopyFileAtomic(
    const std::string& fromWindows, const std::string& toWindows, bool replace)
{
    return m_impl->CopyFileAtomic(fromWindows, toWindows, replace);
}
bool FileSystem::ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    return m_impl->ReadWholeFile(windowsPath, bytes);
}
FILE* FileSystem::OpenFile(const std::string& windowsPath, const char* mode)
{
    return m_impl->OpenFile(windowsPath, mode);
}
FileIdentity FileSystem::Identity(const std::string& aWindows, const std::string& bWindows)
{
    return m_impl->Identity(aWindows, bWindows);
}
void FileSystem::InvalidateListingCache() { m_impl->InvalidateListingCache(); }
HostCallCounts FileSystem::HostCalls() const { return m_impl->m_hostCalls; }
std::optional<FileTimes> FileSystem::GetFileTimes(const std::string& windowsPath)
{
    return m_impl->GetFileTimes(windowsPath);
}
bool FileSystem::SetFileTimes(const std::string& windowsPath, const FileTimes& times)
{
    return m_impl->SetFileTimes(windowsPath, times);
}
int32_t FileSystem::FileDosDateTime(const std::string& windowsPath)
{
    return m_impl->FileDosDateTime(windowsPath);
}
TempFile FileSystem::CreateTempFile(const std::string& prefix)
{
    return m_impl->CreateTempFile(prefix);
}
std::string FileSystem::TempFolder() { return m_impl->TempFolder(); }
std::string FileSystem::CurrentFolder() { return m_impl->CurrentFolder(); }
bool FileSystem::SetCurrentFolder(const std::string& windowsPath)
{
    return m_impl->SetCurrentFolder(windowsPath);
}

namespace {
    FileSystem* g_installed = nullptr;
}

FileSystem& ProgramFileSystem()
{
    if (g_installed)
        return *g_installed;
    static FileSystem program;
    return program;
}

ScopedFileSystem::ScopedFileSystem(FileSystem& fileSystem)
    : m_previous(g_installed)
{
    g_installed = &fileSystem;
}

ScopedFileSystem::~ScopedFileSystem() { g_installed = m_previous; }

// --- The free functions: the program's instance ---------------------------------------------

void ResetDriveMap() { ProgramFileSystem().ResetDriveMap(); }
void SetDriveMap(const std::string& mapText) { ProgramFileSystem().SetDriveMap(mapText); }
std::optional<std::string> DriveFolder(char letter)
{
    return ProgramFileSystem().DriveFolder(letter);
}
std::string ToWindowsPath(const std::string& nativePath)
{
    return ProgramFileSystem().ToWindowsPath(nativePath);
}
ResolvedPath ResolvePath(const std::string& windowsPath)
{
    return ProgramFileSystem().ResolvePath(windowsPath);
}
std::string NativePath(const std::string& windowsPath)
{
    return ProgramFileSystem().NativePath(windowsPath);
}
bool FileExists(const std::string& windowsPath)
{
    return ProgramFileSystem().FileExists(windowsPath);
}
bool FolderExists(const std::string& windowsPath)
{
    return ProgramFileSystem().FolderExists(windowsPath);
}
bool PathExists(const std::string& windowsPath)
{
    return ProgramFileSystem().PathExists(windowsPath);
}
std::vector<FindEntry> FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return ProgramFileSystem().FindEntries(windowsFolder, mask, detail);
}
std::vector<std::string> HostFolders(const std::string& windowsFolder)
{
    return ProgramFileSystem().HostFolders(windowsFolder);
}
std::optional<FindEntry> GetEntry(const std::string& windowsPath)
{
    return ProgramFileSystem().GetEntry(windowsPath);
}
bool CreateFolders(const std::string& windowsPath)
{
    return ProgramFileSystem().CreateFolders(windowsPath);
}
RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows)
{
    return ProgramFileSystem().RenameNoReplace(fromWindows, toWindows);
}
bool DeleteFileAt(const std::string& windowsPath)
{
    return ProgramFileSystem().DeleteFileAt(windowsPath);
}
bool SetReadOnly(const std::string& windowsPath, bool readOnly)
{
    return ProgramFileSystem().SetReadOnly(windowsPath, readOnly);
}
bool RemoveEmptyFolder(const std::string& windowsPath)
{
    return ProgramFileSystem().RemoveEmptyFolder(windowsPath);
}
bool WriteFileAtomic(const std::string& windowsPath, const std::string& bytes)
{
    return ProgramFileSystem().WriteFileAtomic(windowsPath, bytes);
}
bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
    return ProgramFileSystem().WriteHostFileAtomic(hostPath, bytes);
}
bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace)
{
    return ProgramFileSystem().CopyFileAtomic(fromWindows, toWindows, replace);
}
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    return ProgramFileSystem().ReadWholeFile(windowsPath, bytes);
}
FILE* OpenFile(const std::string& windowsPath, const char* mode)
{
    return ProgramFileSystem().OpenFile(windowsPath, mode);
}
FileIdentity Identity(const std::string& aWindows, const std::string& bWindows)
{
    return ProgramFileSystem().Identity(aWindows, bWindows);
}
bool SameFile(const std::string& aWindows, const std::string& bWindows)
{
    return Identity(aWindows, bWindows) == FileIdentity::Same;
}
int LastErrorCode() { return ProgramFileSystem().LastError().code; }
FsErrorInfo LastFsError() { return ProgramFileSystem().LastError(); }
void InvalidateListingCache() { ProgramFileSystem().InvalidateListingCache(); }
HostCallCounts HostCalls() { return ProgramFileSystem().HostCalls(); }
std::optional<FileTimes> GetFileTimes(const std::string& windowsPath)
{
    return ProgramFileSystem().GetFileTimes(windowsPath);
}
bool SetFileTimes(const std::string& windowsPath, const FileTimes& times)
{
    return ProgramFileSystem().SetFileTimes(windowsPath, times);
}
int32_t FileDosDateTime(const std::string& windowsPath)
{
    return ProgramFileSystem().FileDosDateTime(windowsPath);
}
TempFile CreateTempFile(const std::string& prefix)
{
    return ProgramFileSystem().CreateTempFile(prefix);
}
std::string TempFolder() { return ProgramFileSystem().TempFolder(); }
std::string CurrentFolder() { return ProgramFileSystem().CurrentFolder(); }
bool SetCurrentFolder(const std::string& windowsPath)
{
    return ProgramFileSystem().SetCurrentFolder(windowsPath);
}

} // namespace quenby
