/*
 * Sets up and tears down the private world a benchmark runs in, lists an installation's files by
 * kind, and times the bare reads and listings that the benchmarks' figures are set against.
 * FindInstallation walks the host folders into one list per kind; Pointers and FoldersOf turn such
 * lists into the input of RawRead and DateFloor. BenchWorld changes state of the whole process
 * (environment, drive map, registry store, Program()), so two worlds must not overlap. Its storage
 * folder is known by a marker file, and both constructor and destructor move stored files back
 * into the installation before they delete that folder.
 */
#include "bench/bench_support.h"

#include "core/shared_state.h"
#include "core/status.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenby::bench {

namespace fs = std::filesystem;

namespace {

    // The file whose presence permits the storage folder to be deleted. The constructor writes it,
    // the destructor looks for it again, and PutBackStored leaves it out of what goes back.
    const char* const STORE_MARK = ".quenby-bench-store";

    std::string Lower(std::string text)
    {
        // The cast matters for names with bytes above 127: tolower is undefined for a negative
        // char.
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    // Entries of a host folder in name order, so that every run walks the same order.
    std::vector<fs::directory_entry> Entries(const fs::path& dir)
    {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        // With the error code a missing or unreadable folder gives an empty list instead of an
        // exception, so callers need no check of their own.
        for (const auto& entry : fs::directory_iterator(dir, error))
            entries.push_back(entry);
        std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path() < b.path(); });
        return entries;
    }

    // is_directory follows links, so the second test is what keeps a linked folder out; the walk
    // thus stays inside the installation and lists no folder twice through a link.
    bool IsFolder(const fs::directory_entry& entry)
    {
        std::error_code error;
        return entry.is_directory(error) && !entry.is_symlink(error);
    }

    bool IsFile(const fs::directory_entry& entry)
    {
        std::error_code error;
        return entry.is_regular_file(error) && !entry.is_symlink(error);
    }

    // extension must be given in lower case with its dot, since only the path's side is lowered:
    // "Engine.ENG" matches ".eng".
    bool HasExtension(const fs::path& path, const char* extension)
    {
        return Lower(path.extension().string()) == extension;
    }

    // Every subfolder of dir whose name is the given one, ignoring case (the generator may
    // spell one folder in several ways).
    std::vector<fs::path> Subfolders(const fs::path& dir, const std::string& name)
    {
        // name must be in lower case already. Two folders "Paths" and "PATHS" in one parent are
        // both returned, in name order.
        std::vector<fs::path> found;
        for (const auto& entry : Entries(dir))
            if (IsFolder(entry) && Lower(entry.path().filename().string()) == name)
                found.push_back(entry.path());
        return found;
    }

    // Appends, so that several folders, or several extensions of one folder, can fill the same
    // list. Subfolders are not entered.
    void AddFiles(std::vector<InstalledFile>& list, const fs::path& dir,
        const std::string& windowsFolder, const char* extension)
    {
        for (const auto& entry : Entries(dir)) {
            if (!IsFile(entry) || !HasExtension(entry.path(), extension))
                continue;
            std::error_code error;
            list.push_back({ entry.path().string(), windowsFolder, entry.path().filename().string(),
                entry.file_size(error) });
        }
    }

    // Takes only the last component of b, so callers can pass a whole host path: "TRAINS" and
    // /data/msts/TRAINS/TRAINSET give "TRAINS\TRAINSET".
    std::string Windows(const std::string& a, const fs::path& b)
    {
        return a + "\\" + b.filename().string();
    }

} // namespace

const char* KindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Stock:
        return "stock";
    case FileKind::Consist:
        return "consists";
    case FileKind::Path:
        return "paths";
    case FileKind::Activity:
        return "activities";
    case FileKind::Route:
        return "routes";
    case FileKind::Service:
        return "services";
    case FileKind::Traffic:
        return "traffic";
    // Count is the size of the per-kind array and not a kind; it has a case so that the switch
    // names each enumerator, and ends at "?".
    case FileKind::Count:
        break;
    }
    return "?";
}

size_t Installation::FileCount() const
{
    size_t count = 0;
    for (const auto& list : files)
        count += list.size();
    return count;
}

uint64_t Installation::ByteCount(FileKind kind) const
{
    uint64_t bytes = 0;
    for (const auto& file : Of(kind))
        bytes += file.size;
    return bytes;
}

Installation FindInstallation(const std::string& mstsNative)
{
    Installation found;
    // The reference stays valid while the other lists grow, because files is a fixed array inside
    // found.
    auto& stock = found.files[static_cast<int>(FileKind::Stock)];
    const fs::path root(mstsNative);
    for (const auto& trains : Subfolders(root, "trains")) {
        const std::string trainsName = trains.filename().string();
        for (const auto& trainset : Subfolders(trains, "trainset"))
            for (const auto& entry : Entries(trainset)) {
                if (!IsFolder(entry))
                    continue;
                // Built from the names as they are on disk, so a tree spelled
                // "Trains/trainset/Dash9" gives "Trains\trainset\Dash9".
                const std::string folder
                    = Windows(Windows(trainsName, trainset), entry.path().filename());
                // Two passes per folder: the engines of a stock folder come before its wagons in
                // the list.
                AddFiles(stock, entry.path(), folder, ".eng");
                AddFiles(stock, entry.path(), folder, ".wag");
            }
        for (const auto& consists : Subfolders(trains, "consists"))
            AddFiles(found.files[static_cast<int>(FileKind::Consist)], consists,
                Windows(trainsName, consists), ".con");
    }

    struct RouteSubfolder {
        const char* name;
        FileKind kind;
        const char* extension;
    };
    // Names and extensions are in lower case because Subfolders and HasExtension lower only what
    // they find on disk.
    const RouteSubfolder subfolders[] = {
        { "paths", FileKind::Path, ".pat" },
        { "activities", FileKind::Activity, ".act" },
        { "services", FileKind::Service, ".srv" },
        { "traffic", FileKind::Traffic, ".trf" },
    };
    for (const auto& routes : Subfolders(root, "routes"))
        for (const auto& route : Entries(routes)) {
            if (!IsFolder(route))
                continue;
            const std::string routeFolder = Windows(routes.filename().string(), route.path());
            // The .trk lies in the route's own folder, so it is taken here and not through the
            // table of subfolders.
            AddFiles(
                found.files[static_cast<int>(FileKind::Route)], route.path(), routeFolder, ".trk");
            for (const auto& sub : subfolders)
                for (const auto& dir : Subfolders(route.path(), sub.name))
                    AddFiles(found.files[static_cast<int>(sub.kind)], dir,
                        Windows(routeFolder, dir), sub.extension);
        }
    return found;
}

std::string StockId(const InstalledFile& file)
{
    // folder is TRAINS\TRAINSET\<stock folder>
    const size_t last = file.folder.rfind('\\');
    // "TRAINS\TRAINSET\Dash9" with "dash9.eng" gives "Dash9\dash9.eng". Without a backslash rfind
    // returns npos, and npos + 1 wraps to 0, so the whole folder text is kept.
    return file.folder.substr(last + 1) + "\\" + file.name;
}

// --- Quiet user interface ----------------------------------------------------------------------

std::string QuietStatusBar::PanelText(int panel) const
{
    return panel >= 0 && panel < 2 ? panels[panel] : std::string();
}

void QuietStatusBar::SetPanelText(int panel, const std::string& text)
{
    // There are two panels; text for another index is dropped, and PanelText answers such an index
    // with an empty string.
    if (panel >= 0 && panel < 2)
        panels[panel] = text;
}

bool QuietPane::AppendLine(const std::string& line)
{
    // Lines past the fifth are counted but not kept. Clear() resets only the count, so the first
    // lines survive it for the report.
    if (firstLines.size() < 5)
        firstLines.push_back(line);
    ++lineCount;
    return true;
}

int CountingMessages::Show(
    const std::string& caption, const std::string& text, MessageIcon, MessageButtons buttons)
{
    if (first.size() < 5)
        first.push_back(caption + ": " + text);
    ++count;
    // Answers at once, so code that asks a question goes on without a user. A question with a Yes
    // button is answered Yes, which lets the work asked about proceed.
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return IDYES;
    case MessageButtons::RetryCancel:
        return IDRETRY;
    case MessageButtons::AbortRetryIgnore:
        return IDABORT;
    default:
        return IDOK;
    }
}

// --- World -------------------------------------------------------------------------------------

namespace {
    bool SameLetters(const std::string& a, const std::string& b)
    {
        // The sizes are compared first because std::equal reads as many characters of b as a has.
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
                   return std::toupper(x) == std::toupper(y);
               });
    }

    // Where relative goes back under root: into the folders root has in any letter case, as the
    // program would put it. None when root has the file in some letter case already.
    std::optional<fs::path> FreeSpelling(const fs::path& root, const fs::path& relative)
    {
        fs::path at = root;
        for (auto part = relative.begin(); part != relative.end(); ++part) {
            const bool last = std::next(part) == relative.end();
            std::error_code error;
            std::optional<fs::path> found;
            // The exact spelling is tried before the search in any letter case. With "trains" in
            // root, "TRAINS/a.eng" finds no exact match, takes the existing "trains" and ends as
            // root/trains/a.eng.
            if (fs::exists(at / *part, error))
                found = at / *part;
            else if (fs::is_directory(at, error))
                for (const auto& entry : fs::directory_iterator(at, error))
                    if (SameLetters(entry.path().filename().string(), part->string())) {
                        found = entry.path();
                        break;
                    }
            // For the file itself a match means the place is taken, so nothing is returned and the
            // caller does not overwrite it.
            if (last)
                return found ? std::nullopt : std::optional<fs::path>(at / *part);
            // A folder that root lacks keeps its own spelling; the parts below it then find
            // nothing either and are appended as they stand.
            at = found ? *found : at / *part;
        }
        // Reached only when relative has no parts, as the last part returns from inside the loop.
        return std::nullopt;
    }

    // What a run left stored belongs to the installation: it goes back before the storage folder
    // is removed, so that the next run finds the installation whole.
    void PutBackStored(const fs::path& store, const fs::path& msts)
    {
        std::error_code error;
        // The files are collected first and moved afterwards, because renaming during the walk
        // would change the folders the iterator is reading.
        std::vector<fs::path> left;
        for (auto it = fs::recursive_directory_iterator(store, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            const fs::path relative = it->path().lexically_relative(store);
            // QBDATA and the marker are the benchmark's own and must not reach the installation.
            // Stopping the recursion at QBDATA spares the walk through the cache files.
            if (*relative.begin() == "QBDATA" || relative == STORE_MARK) {
                if (it->is_directory(error))
                    it.disable_recursion_pending();
                continue;
            }
            // Only files are noted. Their folders are created again as needed below, so a folder
            // left empty in the store is not carried over.
            if (!it->is_directory(error))
                left.push_back(relative);
        }
        for (const fs::path& relative : left) {
            const std::optional<fs::path> target = FreeSpelling(msts, relative);
            // The installation has this file already; the stored one stays behind and goes when
            // the caller deletes the storage folder.
            if (!target)
                continue;
            fs::create_directories(target->parent_path(), error);
            fs::rename(store / relative, *target, error);
        }
    }
} // namespace

BenchWorld::BenchWorld(const std::string& mstsNative)
{
    std::error_code error;
    // Made absolute first, since the parent of this path becomes drive C: and the storage folder
    // is placed in it; a relative path or one with ".." would give the wrong parent.
    const fs::path msts = fs::weakly_canonical(fs::path(mstsNative), error);
    if (error || !fs::is_directory(msts)) {
        m_problem = "no MSTS folder at " + mstsNative;
        return;
    }
    m_msts = msts.string();
    const fs::path parent = msts.parent_path();
    const fs::path store = parent / "STORE";
    m_store = store.string();
    if (fs::exists(store) && !fs::exists(store / STORE_MARK)) {
        m_problem = m_store + " exists and was not made by the benchmark; it is left alone";
        // Cleared after the message has used it: the destructor still runs on a world that is not
        // ready, and an empty m_store tells it that there is no storage folder to delete.
        m_store.clear();
        return;
    }
    // A run that was stopped left its storage folder: what it holds goes back first.
    if (fs::exists(store))
        PutBackStored(store, msts);
    // Deleted only now that the marker has been seen and the stored files have gone back. The new
    // marker follows at once, so that a run stopped later is recognised by the next one.
    fs::remove_all(store, error);
    fs::create_directories(store / "QBDATA", error);
    std::ofstream(store / STORE_MARK) << "made by quenby_bench; removed when it ends\n";

    std::string pattern = (fs::temp_directory_path() / "quenby-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern itself, so pattern is the real path
    // afterwards. On failure m_temp stays empty, but the storage folder exists and the destructor
    // still removes it.
    if (!::mkdtemp(pattern.data())) {
        m_problem = "cannot make a temporary folder";
        return;
    }
    m_temp = pattern;
    fs::create_directories(fs::path(m_temp) / "wine", error);

    // The storage folder lies beside the MSTS folder on C:; D: holds the temporary folder.
    const std::string drives = "C=" + parent.string() + ";D=" + m_temp;
    ::setenv("QUENBY_DRIVES", drives.c_str(), 1);
    ::setenv("TMPDIR", m_temp.c_str(), 1);
    ::setenv("WINEPREFIX", (m_temp + "/wine").c_str(), 1);
    // The environment names the same drives and registry file as the calls below set in this
    // process; child processes inherit it.
    const std::string registry = m_temp + "/registry.reg";
    ::setenv("QUENBY_REGISTRY", registry.c_str(), 1);
    SetDriveMap(drives);
    // After the new drive map, so that no folder listing made under the former one is used again.
    InvalidateListingCache();
    RegistryStore::UseFile(registry);
    RegistryStore::Instance().SetWinePrefix(m_temp + "/wine");

    // Drive C: is the parent of the MSTS folder, so its last component is the whole Windows path:
    // /data/msts becomes C:\msts.
    Program().MstsFolder = "C:\\" + msts.filename().string();
    Program().StoreFolder = "C:\\STORE";
    Program().ResetStartValues();
    Program().BusyMode = false;
    // Program() now points at members of this object, so the world must outlive whatever uses
    // them; the destructor sets both pointers back to null.
    Program().MainWindow = &window;
    Program().MessageBox = &messages;
    // Set last, past the early returns, each of which leaves a text in m_problem instead.
    m_ready = true;
}

BenchWorld::~BenchWorld()
{
    Program().MainWindow = nullptr;
    Program().MessageBox = nullptr;
    std::error_code error;
    // The marker is looked for again before anything is deleted. The stored files must go back
    // first, because remove_all would take them along.
    if (!m_store.empty() && fs::exists(fs::path(m_store) / STORE_MARK)) {
        PutBackStored(m_store, m_msts);
        fs::remove_all(m_store, error);
    }
    if (!m_temp.empty())
        fs::remove_all(m_temp, error);
}

void BenchWorld::EmptyCaches()
{
    std::error_code error;
    // Call this only on a world that is Ready(), as the path is built from m_store. The folder is
    // made again empty, and the listings are dropped because they could still name the deleted
    // files.
    const fs::path data = fs::path(m_store) / "QBDATA";
    fs::remove_all(data, error);
    fs::create_directories(data, error);
    InvalidateListingCache();
}

// Leaves the cache files in QBDATA as they are, which is what separates a start with current
// caches from EmptyCaches.
void BenchWorld::FreshStart() { InvalidateListingCache(); }

// --- Measuring ---------------------------------------------------------------------------------

namespace {
    int g_rounds = 3;
}

int Rounds() { return g_rounds; }

// At least one round, since callers take the minimum over the rounds and would otherwise report
// their start value.
void SetRounds(int rounds) { g_rounds = rounds < 1 ? 1 : rounds; }

double RawRead(const std::vector<const InstalledFile*>& files, uint64_t* bytes)
{
    // Static, which keeps 64 KiB off the stack; two threads must therefore not run this at once.
    static char buffer[1 << 16];
    uint64_t total = 0;
    const auto start = Clock::now();
    for (const InstalledFile* file : files) {
        const int fd = ::open(file->native.c_str(), O_RDONLY | O_CLOEXEC);
        // A file that cannot be opened is passed over and adds nothing to the total, so the byte
        // count shows what was really read.
        if (fd < 0)
            continue;
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            total += static_cast<uint64_t>(n);
        ::close(fd);
    }
    const double seconds = SecondsSince(start);
    if (bytes)
        *bytes = total;
    return seconds;
}

// The pointers refer to the elements of files, so that vector must outlive them and must not grow
// or be reordered meanwhile.
std::vector<const InstalledFile*> Pointers(const std::vector<InstalledFile>& files)
{
    std::vector<const InstalledFile*> pointers;
    pointers.reserve(files.size());
    for (const auto& file : files)
        pointers.push_back(&file);
    return pointers;
}

std::vector<std::string> FoldersOf(const std::vector<const InstalledFile*>& files, int parents)
{
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const InstalledFile* file : files) {
        fs::path folder = fs::path(file->native).parent_path();
        for (int level = 0; level <= parents; ++level) {
            // insert reports true only for a folder not seen before. With parents = 1,
            // /m/TRAINSET/A/a.eng adds /m/TRAINSET/A and then /m/TRAINSET; a second file in A adds
            // nothing.
            if (seen.insert(folder.string()).second)
                folders.push_back(folder.string());
            folder = folder.parent_path();
        }
    }
    return folders;
}

double DateFloor(const std::vector<std::string>& folders, size_t* entries)
{
    size_t dated = 0;
    const auto start = Clock::now();
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // On success the stream owns fd and closedir closes it; only when fdopendir fails must fd
        // be closed by hand.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            // Skips "." and "..", but not other names that begin with a dot.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            struct stat st;
            // fd stays usable here until closedir, so each name is looked up in the open folder
            // without walking its full path again. A link is dated itself, not its target, and an
            // entry that fails is not counted.
            dated += ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
        ::closedir(dir);
    }
    const double seconds = SecondsSince(start);
    if (entries)
        *entries = dated;
    return seconds;
}

bool Profiling()
{
    const char* profile = std::getenv("QUENBY_BENCH_PROFILE");
    // Only the exact text "1" turns it on; unset, empty or "yes" leave it off.
    return profile && std::string(profile) == "1";
}

double BestRawRead(const std::vector<const InstalledFile*>& files)
{
    // The 0 is no time: Ratio and Verdict both turn a reference of 0 into "-".
    if (Profiling())
        return 0;
    double best = RawRead(files);
    // With the first read this makes Rounds() + 2 in all, so 5 for the default of 3. The minimum
    // drops the first one if it had to wait for the disk.
    for (int round = 1; round < Rounds() + 2; ++round)
        best = std::min(best, RawRead(files));
    return best;
}

double BestDateFloor(const std::vector<std::string>& folders)
{
    if (Profiling())
        return 0;
    double best = DateFloor(folders);
    for (int round = 1; round < Rounds() + 2; ++round)
        best = std::min(best, DateFloor(folders));
    return best;
}

long PeakKib()
{
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB. It is a high-water mark and does not fall when memory is freed, so
    // a later figure includes the earlier peaks.
    return usage.ru_maxrss;
}

// --- Printing ----------------------------------------------------------------------------------

std::string Millis(double seconds)
{
    char text[32];
    // 0.01234 seconds gives "12.3".
    std::snprintf(text, sizeof text, "%.1f", seconds * 1000.0);
    return text;
}

std::string Ratio(double value, double reference)
{
    // Covers a limit that was not measured as well as a division by zero; otherwise 0.03 against
    // 0.02 gives "1.50".
    if (reference <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value / reference);
    return text;
}

std::string MiB(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Takes KiB but prints MiB: 2048 gives "2.0 MiB".
std::string Kib(long kib)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
    return text;
}

const char* Verdict(double seconds, double raw, double limit)
{
    if (raw <= 0)
        return "-";
    // The limit itself still counts as met: with raw 2.0 and limit 1.5, 3.0 seconds is met and 3.1
    // is missed.
    return seconds <= raw * limit ? "met" : "MISSED";
}

} // namespace quenby::bench
