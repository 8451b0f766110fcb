#include "platform/folder_scan.h"

#include "platform/case_fold.h"
#include "platform/file_system.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quenby {

namespace {

    // The program's one fold, as the listings sort by it.
    void FoldInto(std::string_view name, std::string& folded)
    {
        folded.assign(name);
        for (char& c : folded)
            c = FoldCase(c);
    }

    FaultSwitch& Faults() { return ProgramFileSystem().Faults(); }

    // Host folders of a Windows folder, or none with failed set when one on the way could not
    // be read: that is no missing folder.
    std::vector<std::string> HostFoldersOf(const std::string& windowsFolder, bool& failed)
    {
        const uint64_t before = ProgramFileSystem().ReadFailures();
        std::vector<std::string> hosts = HostFolders(windowsFolder);
        failed = hosts.empty() && ProgramFileSystem().ReadFailures() != before;
        return hosts;
    }

    size_t HashFolded(std::string_view folded) { return std::hash<std::string_view> {}(folded); }

    struct ListedEntry {
        std::string name;
        std::string folded;
        uint32_t variant;
        bool isFolder;
    };

    // What an entry is when the listing does not say: a link is what it points to, a dangling
    // one counts as no folder, as FindEntries describes it.
    bool IsFolderEntry(int folder, const char* name, unsigned char type)
    {
        if (type == DT_DIR)
            return true;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return false;
        struct stat st;
        return ::fstatat(folder, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }

    // Every entry of an open folder but "." and ".."; false when it cannot be read to its end.
    // The switch's List fails it at the end, once the entries have been read.
    template <typename Each> bool ListOpenFolder(int folder, Each each)
    {
        alignas(8) char buffer[32 * 1024];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (got == 0)
                return !Faults().Fail(FsOp::List);
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* n = entry->d_name;
                if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                    continue;
                each(n, entry->d_type);
            }
        }
    }

} // namespace

FolderScan::~FolderScan() { CloseFolders(); }

FolderScan::FolderScan(FolderScan&& other) noexcept
    : m_masks(std::move(other.m_masks))
    , m_coversAll(other.m_coversAll)
    , m_endings(std::move(other.m_endings))
    , m_otherMasks(std::move(other.m_otherMasks))
    , m_missing(other.m_missing)
    , m_listed(other.m_listed)
    , m_folders(std::move(other.m_folders))
    , m_hosts(std::move(other.m_hosts))
    , m_files(std::move(other.m_files))
    , m_slots(std::move(other.m_slots))
{
    other.m_folders.clear();
}

FolderScan& FolderScan::operator=(FolderScan&& other) noexcept
{
    if (this != &other) {
        CloseFolders();
        m_masks = std::move(other.m_masks);
        m_coversAll = other.m_coversAll;
        m_endings = std::move(other.m_endings);
        m_otherMasks = std::move(other.m_otherMasks);
        m_missing = other.m_missing;
        m_listed = other.m_listed;
        m_folders = std::move(other.m_folders);
        m_hosts = std::move(other.m_hosts);
        m_files = std::move(other.m_files);
        m_slots = std::move(other.m_slots);
        other.m_folders.clear();
    }
    return *this;
}

void FolderScan::CloseFolders()
{
    for (int fd : m_folders)
        if (fd >= 0)
            ::close(fd);
    m_folders.clear();
}

bool FolderScan::Covers(std::string_view name) const
{
    if (m_coversAll)
        return true;
    for (const std::string& ending : m_endings) {
        if (name.size() < ending.size())
            continue;
        const std::string_view tail = name.substr(name.size() - ending.size());
        bool same = true;
        for (size_t i = 0; i < ending.size() && same; ++i)
            same = FoldCase(tail[i]) == ending[i];
        if (same)
            return true;
    }
    for (const std::string& mask : m_otherMasks)
        if (MatchesMask(std::string(name), mask))
            return true;
    return false;
}

namespace {

    // How Covers tests a mask: MatchesMask, without building a text, for the masks the builders
    // use ("*.CON"): a star and a plain ending, which a name matches when it ends so, ignoring
    // case.
    void SortMask(const std::string& mask, bool& coversAll, std::vector<std::string>& endings,
        std::vector<std::string>& otherMasks)
    {
        if (mask == "*.*") {
            coversAll = true;
        } else if (!mask.empty() && mask[0] == '*'
            && mask.find_first_of("*?[", 1) == std::string::npos) {
            std::string ending;
            FoldInto(std::string_view(mask).substr(1), ending);
            endings.push_back(std::move(ending));
        } else {
            otherMasks.push_back(mask);
        }
    }

} // namespace

void FolderScan::Clear()
{
    CloseFolders();
    m_hosts.clear();
    m_files.clear();
    m_slots.clear();
    m_masks.clear();
    m_coversAll = false;
    m_endings.clear();
    m_otherMasks.clear();
    m_missing = false;
    m_listed = false;
}

bool FolderScan::Scan(const std::string& windowsFolder, const std::vector<std::string>& masks)
{
    // A bad mask is refused before the folder is looked for.
    Clear();
    for (const std::string& mask : masks)
        if (!IsValidMask(mask))
            return false;
    bool failed = false;
    std::vector<std::string> hosts = HostFoldersOf(windowsFolder, failed);
    if (failed)
        return false;
    return ScanHosts(hosts, masks);
}

bool FolderScan::ScanHosts(
    const std::vector<std::string>& hosts, const std::vector<std::string>& masks)
{
    Clear();
    for (const std::string& mask : masks)
        if (!IsValidMask(mask))
            return false;
    m_masks = masks;
    for (const std::string& mask : masks)
        SortMask(mask, m_coversAll, m_endings, m_otherMasks);
    m_missing = hosts.empty();
    std::vector<ListedEntry> listed;
    // A variant that cannot be read to its end fails the whole scan: what it holds would pass
    // for missing. A folder gone since it was found is no failure, and holds nothing.
    bool whole = true;
    bool anyListed = false;
    for (const std::string& host : hosts) {
        const auto variant = static_cast<uint32_t>(m_folders.size());
        const int fd = Faults().Fail(FsOp::Open)
            ? -1
            : ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_folders.push_back(fd);
        m_hosts.push_back(fd < 0 ? std::string() : host);
        if (fd < 0) {
            if (!IsAbsenceError(errno)) {
                NoteReadFailure(host, errno);
                whole = false;
                break;
            }
            continue;
        }
        const bool listedWhole = ListOpenFolder(fd, [&](const char* name, unsigned char type) {
            if (!Covers(name))
                return;
            ListedEntry entry { name, {}, variant, IsFolderEntry(fd, name, type) };
            FoldInto(entry.name, entry.folded);
            listed.push_back(std::move(entry));
        });
        if (!listedWhole) {
            NoteReadFailure(host, errno);
            whole = false;
            break;
        }
        anyListed = true;
    }
    if (!whole || !anyListed) {
        CloseFolders();
        m_hosts.clear();
        listed.clear();
        return false;
    }

    // The order of a Windows folder search, as FindEntries gives it. The entries stay where
    // they were listed; only their places are sorted, which moves no names.
    std::vector<uint32_t> order(listed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), [&listed](uint32_t left, uint32_t right) {
        const ListedEntry& a = listed[left];
        const ListedEntry& b = listed[right];
        if (const int byFold = a.folded.compare(b.folded); byFold != 0)
            return byFold < 0;
        if (const int byName = a.name.compare(b.name); byName != 0)
            return byName < 0;
        return a.variant < b.variant;
    });
    // The files of a folder mostly share their times (a collection is unpacked at once), and
    // the time zone's rules make local time dear: each time is taken to a date once.
    bool dated = false;
    int64_t datedSeconds = 0;
    int32_t datedAs = -1;
    m_files.reserve(listed.size());
    for (size_t first = 0; first < order.size();) {
        size_t end = first + 1;
        while (end < order.size() && listed[order[end]].folded == listed[order[first]].folded)
            ++end;
        // Several entries of one name are one folder when all are folders, else no single file.
        const bool several = end - first > 1;
        for (size_t i = first; i < end; ++i) {
            ListedEntry& entry = listed[order[i]];
            if (entry.isFolder)
                continue;
            ScannedFile file;
            file.name = std::move(entry.name);
            file.folded = std::move(entry.folded);
            file.variant = entry.variant;
            file.ambiguous = several;
            struct stat st;
            bool looked = false;
            if (!several) {
                looked = !Faults().Fail(FsOp::Stat)
                    && ::fstatat(m_folders[entry.variant], file.name.c_str(), &st, 0) == 0;
                if (!looked && !IsAbsenceError(errno)) {
                    // A file that cannot be looked at is no missing file.
                    NoteReadFailure(m_hosts[entry.variant] + "/" + file.name, errno);
                    CloseFolders();
                    m_hosts.clear();
                    m_files.clear();
                    return false;
                }
            }
            if (looked && !S_ISDIR(st.st_mode)) {
                const auto seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
                if (!dated || seconds != datedSeconds) {
                    dated = true;
                    datedSeconds = seconds;
                    datedAs = ToDosDateTime(seconds);
                }
                file.dosDate = datedAs;
                file.size = static_cast<uint64_t>(st.st_size);
            }
            m_files.push_back(std::move(file));
        }
        first = end;
    }
    // Not kept open: an operation scans thousands of folders, more than a process may hold.
    CloseFolders();

    size_t slots = 16;
    while (slots < m_files.size() * 2)
        slots *= 2;
    m_slots.assign(slots, 0);
    for (size_t i = 0; i < m_files.size(); ++i) {
        // The first of a name's entries stands for all of them.
        if (i > 0 && m_files[i].folded == m_files[i - 1].folded)
            continue;
        size_t s = HashFolded(m_files[i].folded) & (slots - 1);
        while (m_slots[s] != 0)
            s = (s + 1) & (slots - 1);
        m_slots[s] = static_cast<uint32_t>(i + 1);
    }
    m_listed = true;
    return true;
}

const ScannedFile* FolderScan::Find(std::string_view name) const
{
    if (m_slots.empty())
        return nullptr;
    // Folded on the stack: a lookup allocates nothing for a name that fits.
    char buffer[256];
    std::string longer;
    std::string_view folded;
    if (name.size() <= sizeof buffer) {
        for (size_t i = 0; i < name.size(); ++i)
            buffer[i] = FoldCase(name[i]);
        folded = std::string_view(buffer, name.size());
    } else {
        FoldInto(name, longer);
        folded = longer;
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t s = HashFolded(folded) & mask;; s = (s + 1) & mask) {
        const uint32_t slot = m_slots[s];
        if (slot == 0)
            return nullptr;
        const ScannedFile& file = m_files[slot - 1];
        if (file.folded == folded)
            return file.ambiguous || file.dosDate == -1 ? nullptr : &file;
    }
}

bool FolderScan::Read(const ScannedFile& file, std::string& bytes) const
{
    return ReadBytes(file, bytes, true, -1);
}

bool FolderScan::ReadIn(int folder, const ScannedFile& file, std::string& bytes) const
{
    return ReadBytes(file, bytes, true, folder);
}

bool FolderScan::ReadWithoutFaults(const ScannedFile& file, std::string& bytes) const
{
    return ReadBytes(file, bytes, false, -1);
}

const std::string& FolderScan::HostOf(const ScannedFile& file) const
{
    static const std::string none;
    return file.variant < m_hosts.size() ? m_hosts[file.variant] : none;
}

namespace {

    std::string HostPathOf(const std::string& host, const std::string& name)
    {
        return host == "/" ? host + name : host + "/" + name;
    }

} // namespace

bool FolderScan::ReadBytes(
    const ScannedFile& file, std::string& bytes, bool withFaults, int folder) const
{
    bytes.clear();
    if (file.variant >= m_hosts.size() || m_hosts[file.variant].empty())
        return false;
    const std::string& host = m_hosts[file.variant];
    // The name is one entry of the listing, never a path: relative to the folder's handle it
    // reaches the file the full path reaches.
    const int fd = withFaults && Faults().Fail(FsOp::Open) ? -1
        : folder >= 0 ? ::openat(folder, file.name.c_str(), O_RDONLY | O_CLOEXEC)
                      : ::open(HostPathOf(host, file.name).c_str(), O_RDONLY | O_CLOEXEC);
    // Only the interface thread (withFaults) notes failures; workers' reads are made again there.
    if (fd < 0) {
        if (withFaults)
            NoteReadFailure(HostPathOf(host, file.name), errno);
        return false;
    }
    // One read for the whole file as it was listed; a file grown since is read on.
    size_t have = 0;
    bytes.resize(static_cast<size_t>(file.size) + 1);
    bool ok = true;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = withFaults && Faults().Fail(FsOp::Read)
            ? -1
            : ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false; // a folder by now gives EISDIR
            if (withFaults)
                NoteReadFailure(HostPathOf(host, file.name), errno);
            break;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(ok ? have : 0);
    return ok;
}

namespace {

    // What Windows forbids in a name, by byte: one look for each of a name's bytes, as every
    // lookup in a scan asks this.
    constexpr std::array<bool, 256> FORBIDDEN_IN_NAMES = [] {
        std::array<bool, 256> forbidden {};
        for (int c = 0; c < 0x20; ++c)
            forbidden[static_cast<size_t>(c)] = true;
        for (const char c : std::string_view("<>\"|?*:/"))
            forbidden[static_cast<unsigned char>(c)] = true;
        return forbidden;
    }();

    // A name as a lookup by path takes it without parsing: no "." or "..", nothing Windows
    // forbids in a name. Anything else is left to the file system.
    bool IsPlainName(std::string_view name)
    {
        if (name.empty() || name == "." || name == "..")
            return false;
        for (const char c : name)
            if (FORBIDDEN_IN_NAMES[static_cast<unsigned char>(c)])
                return false;
        return true;
    }

} // namespace

const FolderScan& FolderScans::Add(
    const std::string& windowsFolder, const std::vector<std::string>& masks)
{
    std::string key;
    FoldInto(windowsFolder, key);
    const auto [at, isNew] = m_byFolder.emplace(std::move(key), m_scans.size());
    if (isNew)
        m_scans.emplace_back();
    FolderScan& scan = m_scans[at->second];
    Forget(scan);
    scan.Scan(windowsFolder, masks);
    return scan;
}

bool FolderScans::Holds(const std::string& windowsFolder) const
{
    std::string key;
    FoldInto(windowsFolder, key);
    return m_byFolder.count(key) != 0;
}

std::vector<FolderScans::Subfolder> FolderScans::AddSubfolders(
    const std::string& windowsFolder, const std::vector<std::string>& masks, bool* whole)
{
    if (whole)
        *whole = true;
    struct Found {
        std::string name;
        std::string folded;
        size_t variant; // of the parent
        std::string host;
        bool isFolder;
    };
    std::vector<Found> found;
    bool failed = false;
    const std::vector<std::string> parents = HostFoldersOf(windowsFolder, failed);
    if (failed && whole)
        *whole = false;
    for (size_t v = 0; v < parents.size(); ++v) {
        const std::string& parent = parents[v];
        const int fd = Faults().Fail(FsOp::Open)
            ? -1
            : ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (!IsAbsenceError(errno)) {
                NoteReadFailure(parent, errno);
                if (whole)
                    *whole = false;
            }
            continue;
        }
        const size_t before = found.size();
        const bool listed = ListOpenFolder(fd, [&](const char* name, unsigned char type) {
            Found entry { name, {}, v,
                parent == "/" ? "/" + std::string(name) : parent + "/" + name,
                IsFolderEntry(fd, name, type) };
            FoldInto(entry.name, entry.folded);
            found.push_back(std::move(entry));
        });
        if (!listed)
            NoteReadFailure(parent, errno);
        ::close(fd);
        if (!listed) {
            found.resize(before);
            if (whole)
                *whole = false;
        }
    }
    // Each folder's variants in the order a walk gives them: by the parent's variants, then the
    // name as listed first, then the host paths.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.folded != b.folded)
            return a.folded < b.folded;
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        if (a.variant != b.variant)
            return a.variant < b.variant;
        return a.name < b.name;
    });
    std::vector<Subfolder> subfolders;
    for (size_t first = 0; first < found.size();) {
        size_t end = first + 1;
        while (end < found.size() && found[end].folded == found[first].folded)
            ++end;
        if (!found[first].isFolder) {
            first = end; // files only: no subfolder
            continue;
        }
        // A file of the folder's name makes the name stand for no folder, as a walk finds.
        bool withFile = false;
        for (size_t i = first; i < end; ++i)
            withFile = withFile || !found[i].isFolder;
        // The name FindEntries lists: of the first variant that holds the folder, the byte-wise
        // smallest spelling there.
        const std::string& name = found[first].name;
        std::vector<const Found*> order;
        for (size_t i = first; i < end; ++i)
            order.push_back(&found[i]);
        std::stable_sort(order.begin(), order.end(), [&](const Found* a, const Found* b) {
            if (a->variant != b->variant)
                return a->variant < b->variant;
            const bool aExact = a->name == name;
            const bool bExact = b->name == name;
            if (aExact != bExact)
                return aExact;
            return a->host < b->host;
        });
        std::vector<std::string> hosts;
        // A name a lookup by path refuses finds nothing there, as Add would find.
        if (IsPlainName(name) && !withFile)
            for (const Found* f : order)
                hosts.push_back(f->host);
        std::string key;
        FoldInto(windowsFolder + "\\" + name, key);
        const auto [at, isNew] = m_byFolder.emplace(std::move(key), m_scans.size());
        if (isNew)
            m_scans.emplace_back();
        FolderScan& scan = m_scans[at->second];
        Forget(scan);
        scan.ScanHosts(hosts, masks);
        subfolders.push_back({ name, &scan });
        first = end;
    }
    // The order of FindEntries: by the fold, then by name.
    std::stable_sort(subfolders.begin(), subfolders.end(),
        [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });
    std::stable_sort(subfolders.begin(), subfolders.end(),
        [](const Subfolder& a, const Subfolder& b) { return CompareNoCase(a.name, b.name) < 0; });
    return subfolders;
}

void FolderScans::ScanSubfoldersOnDemand(
    const std::string& windowsFolder, const std::vector<std::string>& masks)
{
    OnDemand onDemand;
    onDemand.folder = windowsFolder;
    FoldInto(windowsFolder, onDemand.folded);
    onDemand.masks = masks;
    m_onDemand.push_back(std::move(onDemand));
}

FolderScans::Answer FolderScans::Find(
    std::string_view windowsPath, const FolderScan*& scan, const ScannedFile*& file)
{
    const size_t slash = windowsPath.rfind('\\');
    if (slash == std::string_view::npos)
        return Answer::NotScanned;
    const std::string_view name = windowsPath.substr(slash + 1);
    if (!IsPlainName(name))
        return Answer::NotScanned;
    // A reader asks for the files of one folder in turn: the folder found last, spelt the same
    // to the byte, is the same scan, without a fold and a hash of its path.
    const std::string_view folder = windowsPath.substr(0, slash);
    size_t at = m_lastFound;
    if (at == NONE_FOUND || folder != m_lastFolder) {
        std::string& key = m_findKey;
        FoldInto(folder, key);
        const auto it = m_byFolder.find(key);
        at = it == m_byFolder.end() ? NONE_FOUND : it->second;
        if (at != NONE_FOUND) {
            m_lastFolder.assign(folder);
            m_lastFound = at;
        }
    }
    if (at != NONE_FOUND) {
        const FolderScan& found = m_scans[at];
        const Answer answer = FindIn(found, name, file);
        if (answer == Answer::Found)
            scan = &found;
        return answer;
    }
    std::string& key = m_findKey;
    const size_t parentEnd = key.rfind('\\');
    if (parentEnd != std::string::npos && parentEnd + 1 < key.size()) {
        const std::string_view parent(key.data(), parentEnd);
        const std::string_view folderName(key.data() + parentEnd + 1, key.size() - parentEnd - 1);
        for (OnDemand& onDemand : m_onDemand)
            if (onDemand.folded == parent && IsPlainName(folderName)) {
                if (onDemand.parent == OnDemand::Parent::Unknown) {
                    // A parent that cannot be looked at is no missing one: its folders are
                    // then scanned each, as they come.
                    bool failed = false;
                    const bool missing = HostFoldersOf(onDemand.folder, failed).empty();
                    onDemand.parent = missing && !failed ? OnDemand::Parent::Missing
                                                         : OnDemand::Parent::Present;
                }
                if (onDemand.parent == OnDemand::Parent::Missing)
                    return Answer::Missing;
                Add(std::string(windowsPath.substr(0, slash)), onDemand.masks);
                return Find(windowsPath, scan, file);
            }
    }
    return Answer::NotScanned;
}

FolderScans::Answer FolderScans::FindIn(
    const FolderScan& scan, std::string_view name, const ScannedFile*& file)
{
    if (!IsPlainName(name))
        return Answer::NotScanned;
    if (scan.Missing())
        return Answer::Missing;
    if (!scan.Listed() || !scan.Covers(name))
        return Answer::NotScanned;
    file = scan.Find(name);
    return file ? Answer::Found : Answer::Missing;
}

bool FolderScans::FileExists(const std::string& windowsPath)
{
    const FolderScan* scan = nullptr;
    const ScannedFile* file = nullptr;
    switch (Find(windowsPath, scan, file)) {
    case Answer::Found:
        return true;
    case Answer::Missing:
        return false;
    case Answer::NotScanned:
        break;
    }
    return quenby::FileExists(windowsPath);
}

FolderScans::~FolderScans()
{
    for (const OpenFolder& open : m_open)
        if (open.fd >= 0)
            ::close(open.fd);
}

void FolderScans::Forget(const FolderScan& scan)
{
    for (size_t i = m_open.size(); i-- > 0;)
        if (std::find(scan.Hosts().begin(), scan.Hosts().end(), m_open[i].host)
            != scan.Hosts().end()) {
            if (m_open[i].fd >= 0)
                ::close(m_open[i].fd);
            m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

bool FolderScans::Read(const FolderScan& scan, const ScannedFile& file, std::string& bytes)
{
    // Enough for a read inside a read (a consist's first engine) to keep both folders.
    constexpr size_t KEPT_OPEN = 4;
    const std::string& host = scan.HostOf(file);
    if (host.empty())
        return scan.Read(file, bytes);
    size_t at = m_open.size();
    for (size_t i = m_open.size(); i-- > 0;)
        if (m_open[i].host == host) {
            at = i;
            break;
        }
    if (at == m_open.size()) {
        if (m_open.size() == KEPT_OPEN) {
            if (m_open.front().fd >= 0)
                ::close(m_open.front().fd);
            m_open.erase(m_open.begin());
        }
        // A folder that does not open now is read from by path, which fails as a read fails.
        m_open.push_back({ host, ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) });
        at = m_open.size() - 1;
    } else if (at + 1 != m_open.size()) {
        std::rotate(m_open.begin() + static_cast<std::ptrdiff_t>(at),
            m_open.begin() + static_cast<std::ptrdiff_t>(at) + 1, m_open.end());
        at = m_open.size() - 1;
    }
    return scan.ReadIn(m_open[at].fd, file, bytes);
}

std::string FolderScans::TakeBuffer()
{
    if (m_buffers.empty())
        return {};
    std::string buffer = std::move(m_buffers.back());
    m_buffers.pop_back();
    return buffer;
}

void FolderScans::GiveBack(std::string buffer) { m_buffers.push_back(std::move(buffer)); }

} // namespace quenby
