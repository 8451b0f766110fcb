// The file-system object, its fault switch, and the changes the move engine builds on: the atomic
// commit, the copy that keeps times, identity and the rename of a name's letter case.

#include "platform/file_system.h"

#include "platform/clock.h"

#include "temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenby {
namespace {

    // Every name in a host folder (not below it).
    std::set<std::string> HostNames(const std::string& folder)
    {
        std::set<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.insert(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    int64_t HostWriteTime(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
    }

    void SetHostTimes(const std::string& path, int64_t seconds)
    {
        struct timespec ts[2] {};
        ts[0].tv_sec = static_cast<time_t>(seconds);
        ts[1].tv_sec = static_cast<time_t>(seconds);
        ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    }

    // Folders changed a moment ago are read again at each look (their time may not have moved
    // yet), which would make the count of operations of a batch vary from run to run.
    void SettleFolders(const std::string& root)
    {
        ::nftw(
            root.c_str(),
            [](const char* p, const struct stat* st, int, struct FTW*) {
                if (S_ISDIR(st->st_mode))
                    SetHostTimes(p, 1000000000);
                return 0;
            },
            16, FTW_PHYS);
    }

    // A file system of the test's own, installed as the program's, on a temporary C: drive.
    class FileChangesTest : public ::testing::Test {
    protected:
        FileChangesTest()
            : m_scope(m_fs)
        {
            m_fs.SetDriveMap("C=" + m_root.Path());
        }

        // Runs a batch once counting its operations, then once more for every n, with the nth
        // operation failing; check is called after each run with what the batch reported (a
        // failed look that only kept the cache right does not fail the batch).
        void ForEveryFailure(const std::function<void()>& reset, const std::function<bool()> batch,
            const std::function<void(bool)>& check, int error = ENOSPC)
        {
            auto settledReset = [&] {
                reset();
                SettleFolders(m_root.Path());
                m_fs.InvalidateListingCache();
            };
            settledReset();
            m_fs.Faults().Arm(FsOp::Any, 0, 0);
            ASSERT_TRUE(batch());
            const uint64_t count = m_fs.Faults().Seen(FsOp::Any);
            m_fs.Faults().Disarm();
            ASSERT_GT(count, 0u);
            for (uint64_t n = 1; n <= count; ++n) {
                settledReset();
                m_fs.Faults().Arm(FsOp::Any, n, error);
                const bool ok = batch();
                const bool fired = m_fs.Faults().Fired();
                m_fs.Faults().Disarm();
                SCOPED_TRACE(
                    "failing operation " + std::to_string(n) + " of " + std::to_string(count));
                EXPECT_TRUE(fired);
                check(ok);
            }
        }

        test::TempFolder m_root;
        FileSystem m_fs;
        ScopedFileSystem m_scope;
    };

    TEST(FileSystemObjectTest, InstancesKeepTheirOwnDrivesCachesAndErrors)
    {
        test::TempFolder a, b;
        a.Write("only-a.txt");
        b.Write("only-b.txt");
        FileSystem first, second;
        first.SetDriveMap("C=" + a.Path());
        second.SetDriveMap("C=" + b.Path());
        EXPECT_TRUE(first.FileExists("C:\\ONLY-A.TXT"));
        EXPECT_FALSE(second.FileExists("C:\\only-a.txt"));
        EXPECT_FALSE(second.DeleteFileAt("C:\\missing.txt"));
        EXPECT_EQ(second.LastError().error, FsError::NotFound);
        EXPECT_EQ(second.LastError().code, ENOENT);
        EXPECT_EQ(first.LastError().error, FsError::None);
        {
            ScopedFileSystem scope(second);
            EXPECT_EQ(&ProgramFileSystem(), &second);
            EXPECT_TRUE(FileExists("C:\\only-b.txt"));
            EXPECT_EQ(LastErrorCode(), ENOENT);
            {
                ScopedFileSystem inner(first);
                EXPECT_TRUE(FileExists("C:\\only-a.txt"));
            }
            EXPECT_EQ(&ProgramFileSystem(), &second);
        }
        EXPECT_NE(&ProgramFileSystem(), &second);
    }

    TEST_F(FileChangesTest, TheSwitchFailsTheNthOperationOfAKindOnceAndCountsTheRest)
    {
        m_root.Write("a/one.txt", "1");
        m_root.Write("a/two.txt", "2");
        m_fs.Faults().Arm(FsOp::Delete, 2, EACCES);
        EXPECT_TRUE(DeleteFileAt("C:\\a\\one.txt"));
        EXPECT_FALSE(m_fs.Faults().Fired());
        EXPECT_FALSE(DeleteFileAt("C:\\a\\two.txt"));
        EXPECT_TRUE(m_fs.Faults().Fired());
        EXPECT_EQ(LastFsError().error, FsError::AccessDenied);
        EXPECT_EQ(LastFsError().code, EACCES);
        EXPECT_TRUE(m_root.Exists("a/two.txt"));
        // Only once: the same call goes through now.
        EXPECT_TRUE(DeleteFileAt("C:\\a\\two.txt"));
        EXPECT_EQ(m_fs.Faults().Seen(FsOp::Delete), 3u);
        EXPECT_GT(m_fs.Faults().Seen(FsOp::Stat), 0u);
        EXPECT_GE(m_fs.Faults().Seen(FsOp::Any),
            m_fs.Faults().Seen(FsOp::Delete) + m_fs.Faults().Seen(FsOp::Stat));
        m_fs.Faults().Disarm();
        EXPECT_FALSE(m_fs.Faults().Armed());
    }

    TEST_F(FileChangesTest, EachKindOfOperationCanBeMadeToFail)
    {
        const struct {
            FsOp kind;
            int error;
            std::function<bool()> call;
        } cases[] = {
            { FsOp::Open, EACCES,
                [] {
                    std::string bytes;
                    return ReadWholeFile("C:\\f.txt", bytes);
                } },
            // Reads of a stream opened through the file system reach the switch too.
            { FsOp::Read, EIO,
                [] {
                    FILE* f = OpenFile("C:\\f.txt", "rb");
                    if (!f)
                        return false;
                    char buffer[8];
                    const bool ok = std::fread(buffer, 1, sizeof buffer, f) > 0 && !std::ferror(f);
                    std::fclose(f);
                    return ok;
                } },
            { FsOp::Write, ENOSPC, [] { return WriteFileAtomic("C:\\f.txt", "new"); } },
            { FsOp::Sync, EIO, [] { return WriteFileAtomic("C:\\f.txt", "new"); } },
            { FsOp::Rename, EXDEV,
                [] { return RenameNoReplace("C:\\f.txt", "C:\\g.txt") == RenameResult::Ok; } },
            { FsOp::Delete, EACCES, [] { return DeleteFileAt("C:\\f.txt"); } },
            { FsOp::CreateFolder, ENOSPC, [] { return CreateFolders("C:\\new\\sub"); } },
            { FsOp::Stat, EIO, [] { return GetFileTimes("C:\\f.txt").has_value(); } },
            { FsOp::SetTimes, EACCES,
                [] {
                    return SetFileTimes("C:\\f.txt", FileTimes { 0, 1000000, 1000000 });
                } },
            { FsOp::SetAttributes, EACCES, [] { return SetReadOnly("C:\\f.txt", true); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.kind));
            m_root.Write("f.txt", "old");
            SettleFolders(m_root.Path());
            InvalidateListingCache();
            ASSERT_TRUE(FileExists("C:\\f.txt")); // the listing is read before arming
            m_fs.Faults().Arm(c.kind, 1, c.error);
            EXPECT_FALSE(c.call());
            EXPECT_TRUE(m_fs.Faults().Fired());
            m_fs.Faults().Disarm();
            EXPECT_EQ(m_root.Read("f.txt"), "old");
            EXPECT_FALSE(m_root.Exists("g.txt"));
            EXPECT_FALSE(m_root.Exists("new"));
            EXPECT_EQ(HostNames(m_root.Path()), (std::set<std::string> { "f.txt" }));
            ::chmod((m_root / "f.txt").c_str(), 0644);
        }
    }

    TEST_F(FileChangesTest, ACommitThatFailsAtAnyStepLeavesTheOldFileAndNoTemporary)
    {
        const std::string big(300000, 'n');
        ForEveryFailure(
            [&] {
                m_root.Write("data/Quenby.dat", "old bytes");
                ::chmod((m_root / "data/Quenby.dat").c_str(), 0640);
                SetHostTimes(m_root / "data/Quenby.dat", 1000000000);
                InvalidateListingCache();
            },
            [&] { return WriteFileAtomic("C:\\DATA\\quenby.dat", big); },
            [&](bool ok) {
                const std::set<std::string> names = HostNames(m_root / "data");
                EXPECT_EQ(names, (std::set<std::string> { "Quenby.dat" }));
                const std::string bytes = m_root.Read("data/Quenby.dat");
                // Only a failed flush of the folder after the rename leaves the new file.
                if (ok)
                    EXPECT_EQ(bytes, big);
                if (bytes != big) {
                    EXPECT_EQ(bytes, "old bytes");
                    EXPECT_EQ(HostWriteTime(m_root / "data/Quenby.dat"), 1000000000);
                }
            });
        // And without a failure: the new bytes, the old permissions, one name.
        EXPECT_EQ(m_root.Read("data/Quenby.dat"), big);
        struct stat st;
        ASSERT_EQ(::stat((m_root / "data/Quenby.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }

    TEST_F(FileChangesTest, ACommitRefusesALinkAReadOnlyFileAndAFolder)
    {
        test::TempFolder outside;
        outside.Write("target.txt", "outside");
        m_root.Write("keep.txt", "kept");
        ASSERT_EQ(::symlink((outside / "target.txt").c_str(), (m_root / "link.txt").c_str()), 0);
        ::chmod((m_root / "keep.txt").c_str(), 0444);
        m_root.MakeFolders("folder");

        EXPECT_FALSE(WriteFileAtomic("C:\\link.txt", "new"));
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_EQ(outside.Read("target.txt"), "outside");
        struct stat st;
        ASSERT_EQ(::lstat((m_root / "link.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));

        EXPECT_FALSE(WriteFileAtomic("C:\\keep.txt", "new"));
        EXPECT_EQ(LastFsError().error, FsError::ReadOnly);
        EXPECT_EQ(m_root.Read("keep.txt"), "kept");

        EXPECT_FALSE(WriteFileAtomic("C:\\folder", "new"));
        EXPECT_EQ(LastFsError().error, FsError::IsFolder);
        EXPECT_FALSE(WriteFileAtomic("C:\\missing\\x.txt", "new"));
        EXPECT_EQ(LastFsError().error, FsError::NotFound);
        EXPECT_EQ(
            HostNames(m_root.Path()), (std::set<std::string> { "folder", "keep.txt", "link.txt" }));

        // The host form, for files outside the drive map, keeps the same promises.
        EXPECT_TRUE(WriteHostFileAtomic(outside / "new.reg", "values"));
        EXPECT_EQ(outside.Read("new.reg"), "values");
        EXPECT_FALSE(WriteHostFileAtomic(m_root / "link.txt", "new"));
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_FALSE(WriteHostFileAtomic("relative/x.reg", "new"));
        EXPECT_EQ(outside.Read("target.txt"), "outside");
    }

    TEST_F(FileChangesTest, ACopyKeepsBytesTimesAndPermissionsAndReplacesOnlyWhenAsked)
    {
        const std::string bytes(700000, 'b');
        m_root.Write("from/Dash9.eng", bytes);
        ::chmod((m_root / "from/Dash9.eng").c_str(), 0444);
        SetHostTimes(m_root / "from/Dash9.eng", 1100000000);
        m_root.MakeFolders("to");

        ASSERT_TRUE(CopyFileAtomic("C:\\from\\dash9.eng", "C:\\TO\\Dash9.eng", false));
        EXPECT_EQ(m_root.Read("to/Dash9.eng"), bytes);
        EXPECT_EQ(HostWriteTime(m_root / "to/Dash9.eng"), 1100000000);
        struct stat st;
        ASSERT_EQ(::stat((m_root / "to/Dash9.eng").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(FileExists("C:\\to\\dash9.eng")); // the listing knows it at once

        m_root.Write("to/Other.eng", "other");
        EXPECT_FALSE(CopyFileAtomic("C:\\from\\dash9.eng", "C:\\to\\OTHER.ENG", false));
        EXPECT_EQ(LastFsError().error, FsError::Exists);
        EXPECT_EQ(m_root.Read("to/Other.eng"), "other");
        ASSERT_TRUE(CopyFileAtomic("C:\\from\\dash9.eng", "C:\\to\\OTHER.ENG", true));
        EXPECT_EQ(m_root.Read("to/Other.eng"), bytes);
        EXPECT_EQ(HostNames(m_root / "to"), (std::set<std::string> { "Dash9.eng", "Other.eng" }));

        // A read-only target is not replaced; neither is the source by itself.
        EXPECT_FALSE(CopyFileAtomic("C:\\to\\other.eng", "C:\\to\\dash9.eng", true));
        EXPECT_EQ(LastFsError().error, FsError::ReadOnly);
        EXPECT_FALSE(CopyFileAtomic("C:\\from\\dash9.eng", "C:\\FROM\\DASH9.ENG", true));
        EXPECT_EQ(LastFsError().error, FsError::SameFile);
        EXPECT_FALSE(CopyFileAtomic("C:\\from\\missing.eng", "C:\\to\\x.eng", true));
        EXPECT_EQ(LastFsError().error, FsError::NotFound);
    }

    TEST_F(FileChangesTest, ACopyRefusesLinksAtEitherEnd)
    {
        test::TempFolder outside;
        outside.Write("victim.txt", "outside");
        m_root.Write("a.txt", "a");
        ASSERT_EQ(::symlink((outside / "victim.txt").c_str(), (m_root / "in.txt").c_str()), 0);
        EXPECT_FALSE(CopyFileAtomic("C:\\a.txt", "C:\\in.txt", true));
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_FALSE(CopyFileAtomic("C:\\in.txt", "C:\\b.txt", false));
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_EQ(outside.Read("victim.txt"), "outside");
        EXPECT_EQ(HostNames(m_root.Path()), (std::set<std::string> { "a.txt", "in.txt" }));
    }

    TEST_F(FileChangesTest, ACopyThatFailsAtAnyStepLeavesTheTargetExactlyAsItWas)
    {
        const std::string bytes(600000, 'c');
        for (const int error : { ENOSPC, EIO }) {
            for (const bool replace : { false, true }) {
                SCOPED_TRACE(replace ? "replacing" : "new target");
                ForEveryFailure(
                    [&] {
                        m_root.Write("s/Stock.wag", bytes);
                        SetHostTimes(m_root / "s/Stock.wag", 1200000000);
                        m_root.MakeFolders("t");
                        if (replace) {
                            m_root.Write("t/Stock.wag", "old target");
                            SetHostTimes(m_root / "t/Stock.wag", 900000000);
                        } else {
                            ::unlink((m_root / "t/Stock.wag").c_str());
                        }
                        ::unlink((m_root / "t/stock.wag").c_str());
                        InvalidateListingCache();
                    },
                    [&] { return CopyFileAtomic("C:\\s\\stock.wag", "C:\\t\\stock.wag", replace); },
                    [&](bool ok) {
                        EXPECT_EQ(m_root.Read("s/Stock.wag"), bytes);
                        EXPECT_EQ(HostWriteTime(m_root / "s/Stock.wag"), 1200000000);
                        const std::string target = replace ? "t/Stock.wag" : "t/stock.wag";
                        const std::string now = m_root.Read(target);
                        if (ok)
                            EXPECT_EQ(now, bytes);
                        if (now == bytes) { // done, or the folder's flush after the rename failed
                            EXPECT_EQ(HostWriteTime(m_root / target), 1200000000);
                            EXPECT_EQ(HostNames(m_root / "t").size(), 1u);
                            return;
                        }
                        if (replace) {
                            EXPECT_EQ(now, "old target");
                            EXPECT_EQ(HostWriteTime(m_root / "t/Stock.wag"), 900000000);
                            EXPECT_EQ(
                                HostNames(m_root / "t"), (std::set<std::string> { "Stock.wag" }));
                        } else {
                            EXPECT_EQ(HostNames(m_root / "t"), (std::set<std::string> {}));
                        }
                    },
                    error);
            }
        }
    }

    TEST_F(FileChangesTest, IdentityIsByDeviceAndInode)
    {
        m_root.Write("Trains/Consists/a.con", "a");
        m_root.Write("Trains/Consists/b.con", "a");
        ASSERT_EQ(::symlink("a.con", (m_root / "Trains/Consists/link.con").c_str()), 0);
        ASSERT_EQ(::link((m_root / "Trains/Consists/a.con").c_str(),
                      (m_root / "Trains/hard.con").c_str()),
            0);
        const struct {
            const char* a;
            const char* b;
            FileIdentity identity;
        } cases[] = {
            { "C:\\Trains\\Consists\\a.con", "C:\\TRAINS\\CONSISTS\\A.CON", FileIdentity::Same },
            { "C:\\Trains\\Consists\\a.con", "C:\\Trains\\x\\..\\Consists\\a.con",
                FileIdentity::Same },
            { "C:\\Trains\\Consists\\a.con", "C:\\Trains\\Consists\\link.con", FileIdentity::Same },
            { "C:\\Trains\\Consists\\a.con", "C:\\Trains\\hard.con", FileIdentity::Same },
            { "C:\\Trains\\Consists\\a.con", "C:\\Trains\\Consists\\b.con",
                FileIdentity::Different },
            { "C:\\Trains\\Consists\\a.con", "C:\\Trains\\Consists\\gone.con",
                FileIdentity::Unknown },
        };
        for (const auto& c : cases) {
            EXPECT_EQ(Identity(c.a, c.b), c.identity) << c.a << " " << c.b;
            EXPECT_EQ(SameFile(c.a, c.b), c.identity == FileIdentity::Same);
        }
        // A look that fails never makes two names of one file two files.
        m_fs.Faults().Arm(FsOp::Stat, 0, 0);
        Identity("C:\\Trains\\Consists\\A.con", "C:\\Trains\\hard.con");
        const uint64_t stats = m_fs.Faults().Seen(FsOp::Stat);
        bool sawUnknown = false;
        for (uint64_t n = 1; n <= stats; ++n) {
            m_fs.InvalidateListingCache();
            m_fs.Faults().Arm(FsOp::Stat, n, EIO);
            const FileIdentity identity
                = Identity("C:\\Trains\\Consists\\A.con", "C:\\Trains\\hard.con");
            EXPECT_NE(identity, FileIdentity::Different) << n;
            sawUnknown = sawUnknown || identity == FileIdentity::Unknown;
        }
        m_fs.Faults().Disarm();
        EXPECT_TRUE(sawUnknown);

        // The identity of one path: what a folder made again at the same place does not share.
        const std::optional<EntryIdentity> a = IdentityOf("C:\\TRAINS\\CONSISTS\\A.CON");
        ASSERT_TRUE(a);
        EXPECT_EQ(IdentityOf("C:\\Trains\\hard.con"), a);
        EXPECT_NE(IdentityOf("C:\\Trains\\Consists\\b.con"), a);
        const std::optional<EntryIdentity> folder = IdentityOf("C:\\Trains\\Consists");
        ASSERT_TRUE(folder);
        ASSERT_EQ(
            ::rename((m_root / "Trains/Consists").c_str(), (m_root / "Trains/Old").c_str()), 0);
        m_root.MakeFolders("Trains/Consists");
        EXPECT_NE(IdentityOf("C:\\Trains\\Consists"), folder);
        EXPECT_EQ(IdentityOf("C:\\Trains\\Old"), folder);
        EXPECT_FALSE(IdentityOf("C:\\Trains\\Gone"));
        EXPECT_EQ(LastFsError().error, FsError::NotFound);
        m_fs.Faults().Arm(FsOp::Stat, 1, EIO);
        EXPECT_FALSE(IdentityOf("C:\\Trains\\Old"));
        m_fs.Faults().Disarm();
        EXPECT_EQ(LastFsError().code, EIO);
    }

    TEST_F(FileChangesTest, AFolderIsMadeOnlyBelowARootThatStands)
    {
        // A storage folder that went (renamed, a drive not mounted) is not made again by what
        // was to go below it.
        const auto folderAt = [&](const std::string& relative) {
            struct stat st;
            return ::stat((m_root / relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        };
        m_root.MakeFolders("Msts");
        EXPECT_FALSE(CreateFolders("C:\\Store\\TRAINS\\CONSISTS", "C:\\Store"));
        EXPECT_EQ(LastFsError().error, FsError::NotFound);
        EXPECT_FALSE(CreateFolders("C:\\Store", "C:\\Store"));
        EXPECT_EQ(LastFsError().error, FsError::OutsideRoot);
        EXPECT_FALSE(folderAt("Store"));
        m_root.Write("File", "f");
        EXPECT_FALSE(CreateFolders("C:\\File\\Sub", "C:\\File"));
        EXPECT_EQ(m_root.Read("File"), "f");
        EXPECT_TRUE(CreateFolders("C:\\MSTS\\TRAINS\\CONSISTS", "C:\\Msts"));
        EXPECT_TRUE(folderAt("Msts/TRAINS/CONSISTS"));
    }

    TEST_F(FileChangesTest, ARenameThatOnlyChangesLetterCaseIsMade)
    {
        m_root.Write("Routes/usa1/usa1.trk", "t");
        m_root.Write("Routes/usa1/other.trk", "o");
        EXPECT_EQ(RenameNoReplace("C:\\Routes\\usa1\\usa1.trk", "C:\\Routes\\USA1\\USA1.trk"),
            RenameResult::Ok);
        EXPECT_EQ(
            HostNames(m_root / "Routes/usa1"), (std::set<std::string> { "USA1.trk", "other.trk" }));
        EXPECT_EQ(GetEntry("C:\\routes\\usa1\\usa1.trk")->name, "USA1.trk");
        EXPECT_EQ(RenameNoReplace("C:\\Routes\\usa1", "C:\\ROUTES\\Usa1"), RenameResult::Ok);
        EXPECT_EQ(HostNames(m_root / "Routes"), (std::set<std::string> { "Usa1" }));
        EXPECT_TRUE(FileExists("C:\\Routes\\Usa1\\other.trk"));
        // Another file, or the same name as it stands, is still taken.
        EXPECT_EQ(RenameNoReplace("C:\\Routes\\Usa1\\USA1.trk", "C:\\Routes\\Usa1\\OTHER.TRK"),
            RenameResult::DestinationExists);
        EXPECT_EQ(RenameNoReplace("C:\\Routes\\Usa1\\USA1.trk", "C:\\Routes\\Usa1\\USA1.trk"),
            RenameResult::DestinationExists);
        EXPECT_EQ(m_root.Read("Routes/Usa1/USA1.trk"), "t");
    }

    // Every host entry below a folder, with its bytes (or "<folder>", or "-> target" for a link).
    std::map<std::string, std::string> Snapshot(const std::string& folder)
    {
        std::map<std::string, std::string> all;
        std::function<void(const std::string&, const std::string&)> walk
            = [&](const std::string& host, const std::string& relative) {
                  for (const std::string& name : HostNames(host)) {
                      const std::string path = host + "/" + name;
                      const std::string key = relative + name;
                      struct stat st;
                      ::lstat(path.c_str(), &st);
                      if (S_ISLNK(st.st_mode)) {
                          char target[4096];
                          const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
                          all[key] = "-> " + std::string(target, n > 0 ? size_t(n) : 0);
                      } else if (S_ISDIR(st.st_mode)) {
                          all[key] = "<folder>";
                          walk(path, key + "/");
                      } else {
                          FILE* f = std::fopen(path.c_str(), "rb");
                          std::string bytes;
                          char buffer[4096];
                          size_t got;
                          while (f && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                              bytes.append(buffer, got);
                          if (f)
                              std::fclose(f);
                          all[key] = bytes + " mode " + std::to_string(st.st_mode & 07777)
                              + " time " + std::to_string(st.st_mtim.tv_sec);
                      }
                  }
              };
        walk(folder, "");
        return all;
    }

    // A batch of renames between two folders it has listed opens each folder once and then looks
    // at the disk a fixed few times a file, however deep the folders lie; where the folders
    // cannot be opened so (no openat2 here, or it fails), the checks by path move the file all
    // the same.
    TEST_F(FileChangesTest, RenamesInListedFoldersGoByTheirHandlesAndByPathWithout)
    {
        const std::string deep = "a/b/c/d/e/f/g";
        for (int i = 0; i < 4; ++i)
            m_root.Write("MSTS/" + deep + "/F" + std::to_string(i) + ".wag", "wagon");
        m_root.MakeFolders("Store/" + deep);
        SettleFolders(m_root.Path());
        const std::string from = "C:\\MSTS\\a\\b\\c\\d\\e\\f\\g\\";
        const std::string to = "C:\\Store\\a\\b\\c\\d\\e\\f\\g\\";
        ASSERT_EQ(FindEntries(from).size(), 4u);
        ASSERT_TRUE(FindEntries(to).empty());
        ScopedFolderHandles handles;
        ASSERT_EQ(RenameNoReplace(from + "F0.wag", to + "F0.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        const uint64_t stats = HostCalls().stats;
        ASSERT_EQ(RenameNoReplace(from + "F1.wag", to + "F1.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        EXPECT_LE(HostCalls().stats - stats, 4u);
        EXPECT_TRUE(m_root.Exists("Store/" + deep + "/F1.wag"));
        // The listings were kept right by the handles.
        EXPECT_TRUE(FileExists(to + "F1.wag"));
        EXPECT_FALSE(FileExists(from + "F1.wag"));
        // A source spelt in another letter case than the disk's is the same file.
        const uint64_t caseStats = HostCalls().stats;
        ASSERT_EQ(RenameNoReplace(from + "f3.WAG", to + "F3.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        EXPECT_LE(HostCalls().stats - caseStats, 4u);
        EXPECT_EQ(m_root.Read("Store/" + deep + "/F3.wag"), "wagon");
        EXPECT_FALSE(m_root.Exists("MSTS/" + deep + "/F3.wag"));
        // A destination folder that is missing is told at once, the source left where it is.
        const std::string made = "C:\\Store\\a\\New\\";
        const uint64_t missingStats = HostCalls().stats;
        EXPECT_EQ(RenameNoReplace(from + "F2.wag", made + "F2.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Failed);
        EXPECT_EQ(LastErrorCode(), ENOENT);
        EXPECT_LE(HostCalls().stats - missingStats, 4u);
        EXPECT_TRUE(m_root.Exists("MSTS/" + deep + "/F2.wag"));
        ASSERT_TRUE(CreateFolders(made, "C:\\Store"));
        ASSERT_EQ(RenameNoReplace(from + "F2.wag", made + "F2.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        ASSERT_EQ(RenameNoReplace(made + "F2.wag", from + "F2.wag", "C:\\Store", "C:\\MSTS"),
            RenameResult::Ok);
        // Looks into the folders held open go by their handles: a link is seen as a link, and
        // followed where a look follows links.
        ASSERT_EQ(::symlink("F3.wag", (m_root / ("Store/" + deep + "/L.wag")).c_str()), 0);
        const std::optional<FindEntry> moved = GetEntry(to + "f3.wag");
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->name, "F3.wag");
        EXPECT_EQ(moved->size, 5u);
        EXPECT_FALSE(moved->isSymlink);
        FindEntries(to);
        const std::optional<FindEntry> link = GetEntry(to + "L.wag");
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->isSymlink);
        EXPECT_TRUE(FileExists(to + "L.wag"));
        FaultSwitch& looks = ProgramFileSystem().Faults();
        looks.Arm(FsOp::Stat, 1, EIO);
        EXPECT_FALSE(FileExists(to + "F3.wag"));
        EXPECT_TRUE(looks.Fired());
        looks.Disarm();
        ASSERT_EQ(::unlink((m_root / ("Store/" + deep + "/L.wag")).c_str()), 0);

        // The open below the root fails as an old kernel's would.
        InvalidateListingCache();
        FindEntries(from);
        FindEntries(to);
        FaultSwitch& faults = ProgramFileSystem().Faults();
        faults.Arm(FsOp::Open, 1, ENOSYS);
        EXPECT_EQ(RenameNoReplace(from + "F2.wag", to + "F2.wag", "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        EXPECT_TRUE(faults.Fired());
        faults.Disarm();
        EXPECT_TRUE(m_root.Exists("Store/" + deep + "/F2.wag"));
        EXPECT_FALSE(m_root.Exists("MSTS/" + deep + "/F2.wag"));

        // Folders of several case variants too: the file is found in its variant, its name is
        // free in every variant of the destination, and it goes into the first one (the one
        // spelt as asked).
        m_root.Write("MSTS/r/Paths/P1.pat", "one");
        m_root.Write("MSTS/r/PATHS/P2.pat", "two");
        m_root.MakeFolders("Store/r/paths");
        m_root.MakeFolders("Store/r/PATHS");
        SettleFolders(m_root.Path());
        InvalidateListingCache();
        ASSERT_EQ(FindEntries("C:\\MSTS\\r\\paths").size(), 2u);
        ASSERT_TRUE(FindEntries("C:\\Store\\r\\paths").empty());
        ASSERT_EQ(RenameNoReplace("C:\\MSTS\\r\\paths\\P1.pat", "C:\\Store\\r\\paths\\P1.pat",
                      "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        const uint64_t variantStats = HostCalls().stats;
        ASSERT_EQ(RenameNoReplace("C:\\MSTS\\r\\paths\\P2.pat", "C:\\Store\\r\\paths\\P2.pat",
                      "C:\\MSTS", "C:\\Store"),
            RenameResult::Ok);
        EXPECT_LE(HostCalls().stats - variantStats, 6u);
        EXPECT_EQ(m_root.Read("Store/r/paths/P2.pat"), "two");
        EXPECT_EQ(m_root.Read("Store/r/paths/P1.pat"), "one");
        EXPECT_FALSE(m_root.Exists("MSTS/r/PATHS/P2.pat"));
    }

    // A copy into a free name, a delete, the removal of an empty folder and a file's write
    // permission in listed folders go by the folders' handles too, a fixed few looks whatever the
    // depth; the copy keeps bytes, mode and times, a link goes as itself; without the handles the
    // changes by path do the same.
    TEST_F(FileChangesTest, ChangesInListedFoldersGoByTheirHandles)
    {
        const std::string deep = "MSTS/a/b/c/d/e/f/g";
        const std::string copies = "Store/a/b/c/d/e/f/g";
        const std::string folder = "C:\\MSTS\\a\\b\\c\\d\\e\\f\\g\\";
        const std::string store = "C:\\Store\\a\\b\\c\\d\\e\\f\\g\\";
        for (const bool byPath : { false, true }) {
            SCOPED_TRACE(byPath ? "by path" : "by handle");
            m_root.Write(deep + "/F.wag", "wagon");
            ::chmod((m_root / (deep + "/F.wag")).c_str(), 0640);
            SetHostTimes(m_root / (deep + "/F.wag"), 1000000000);
            m_root.Write(deep + "/target.wag", "kept");
            m_root.MakeFolders(deep + "/Sub.wag");
            m_root.MakeFolders(copies);
            ::unlink((m_root / (copies + "/F.wag")).c_str());
            ::unlink((m_root / (deep + "/L.wag")).c_str());
            ASSERT_EQ(::symlink("target.wag", (m_root / (deep + "/L.wag")).c_str()), 0);
            SettleFolders(m_root.Path());
            InvalidateListingCache();
            ASSERT_EQ(FindEntries(folder).size(), 4u);
            ASSERT_TRUE(FindEntries(store).empty());
            FaultSwitch& faults = ProgramFileSystem().Faults();
            // Each change costs a few looks by the handles; by path it walks the whole way.
            const auto change = [&](const std::function<bool()>& step) {
                if (byPath)
                    faults.Arm(FsOp::Open, 1, ENOSYS);
                const uint64_t stats = HostCalls().stats;
                const bool ok = step();
                if (!byPath)
                    EXPECT_LE(HostCalls().stats - stats, 5u);
                faults.Disarm();
                return ok;
            };
            EXPECT_TRUE(change([&] {
                return CopyFileAtomic(
                    folder + "f.WAG", store + "F.wag", false, "C:\\MSTS", "C:\\Store");
            }));
            EXPECT_EQ(m_root.Read(copies + "/F.wag"), "wagon");
            struct stat st;
            ASSERT_EQ(::lstat((m_root / (copies + "/F.wag")).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
            EXPECT_EQ(HostNames(m_root / copies), (std::set<std::string> { "F.wag" }));
            EXPECT_TRUE(FileExists(store + "F.wag"));
            EXPECT_TRUE(change([&] { return DeleteFileAt(folder + "f.WAG", "C:\\MSTS"); }));
            EXPECT_FALSE(m_root.Exists(deep + "/F.wag"));
            EXPECT_FALSE(FileExists(folder + "F.wag"));
            EXPECT_TRUE(change([&] { return DeleteFileAt(folder + "L.wag", "C:\\MSTS"); }));
            EXPECT_EQ(m_root.Read(deep + "/target.wag"), "kept");
            // A folder is the delete by path's to refuse.
            EXPECT_FALSE(DeleteFileAt(folder + "Sub.wag", "C:\\MSTS"));
            EXPECT_EQ(LastErrorCode(), EISDIR);
            EXPECT_TRUE(m_root.Exists(deep + "/Sub.wag"));
            EXPECT_TRUE(change([&] { return RemoveEmptyFolder(folder + "sub.WAG", "C:\\MSTS"); }));
            EXPECT_EQ(HostNames(m_root / deep), (std::set<std::string> { "target.wag" }));
            EXPECT_FALSE(FolderExists(folder + "Sub.wag"));
            for (const bool readOnly : { true, false }) {
                EXPECT_TRUE(
                    change([&] { return SetReadOnly(store + "f.wag", readOnly, "C:\\Store"); }));
                ASSERT_EQ(::lstat((m_root / (copies + "/F.wag")).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, readOnly ? 0440u : 0640u);
            }
        }
    }

    // A folder on the way that became a link after its listing was read is refused in the call
    // that opens it, and the rename by path refuses it too: nothing moves.
    TEST_F(FileChangesTest, AFolderTurnedLinkBehindTheListingsIsRefused)
    {
        test::TempFolder outside;
        outside.Write("b/victim.txt", "outside");
        m_root.Write("MSTS/a/b/victim.txt", "inside");
        m_root.MakeFolders("Store/a/b");
        ASSERT_EQ(FindEntries("C:\\MSTS\\a\\b").size(), 1u);
        ASSERT_TRUE(FindEntries("C:\\Store\\a\\b").empty());
        ScopedFolderHandles handles;
        ASSERT_EQ(::rename((m_root / "MSTS/a").c_str(), (m_root / "MSTS/was-a").c_str()), 0);
        ASSERT_EQ(::symlink(outside.Path().c_str(), (m_root / "MSTS/a").c_str()), 0);
        EXPECT_EQ(RenameNoReplace("C:\\MSTS\\a\\b\\victim.txt", "C:\\Store\\a\\b\\victim.txt",
                      "C:\\MSTS", "C:\\Store"),
            RenameResult::Failed);
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_EQ(outside.Read("b/victim.txt"), "outside");
        EXPECT_FALSE(m_root.Exists("Store/a/b/victim.txt"));
    }

    TEST_F(FileChangesTest, NoChangeActsThroughALinkBelowItsRoot)
    {
        test::TempFolder outside;
        outside.Write("victim.txt", "outside");
        outside.Write("inner/b.txt", "inner");
        outside.MakeFolders("empty");
        m_root.Write("MSTS/ROUTES/real/a.txt", "a");
        ASSERT_EQ(::symlink(outside.Path().c_str(), (m_root / "MSTS/ROUTES/linked").c_str()), 0);
        ASSERT_EQ(
            ::symlink((outside / "victim.txt").c_str(), (m_root / "MSTS/direct.txt").c_str()), 0);
        const std::string in = "C:\\MSTS\\ROUTES\\linked\\";
        const struct {
            const char* what;
            std::function<bool()> change;
        } cases[] = {
            { "delete", [&] { return DeleteFileAt(in + "victim.txt"); } },
            { "rename in",
                [&] {
                    return RenameNoReplace(in + "inner", "C:\\MSTS\\pulled") == RenameResult::Ok;
                } },
            { "rename out",
                [&] {
                    return RenameNoReplace("C:\\MSTS\\ROUTES\\real\\a.txt", in + "a.txt")
                        == RenameResult::Ok;
                } },
            { "write", [&] { return WriteFileAtomic(in + "new.txt", "new"); } },
            { "create", [&] { return CreateFolders(in + "made\\deeper"); } },
            { "copy out",
                [&] {
                    return CopyFileAtomic("C:\\MSTS\\ROUTES\\real\\a.txt", in + "c.txt", true);
                } },
            { "copy in",
                [&] { return CopyFileAtomic(in + "victim.txt", "C:\\MSTS\\v.txt", true); } },
            { "read-only", [&] { return SetReadOnly(in + "victim.txt", true); } },
            { "times",
                [&] {
                    return SetFileTimes(in + "victim.txt", FileTimes { 0, 5000000, 5000000 });
                } },
            { "remove folder", [&] { return RemoveEmptyFolder(in + "empty"); } },
            { "open to write",
                [&] {
                    FILE* f = OpenFile(in + "w.txt", "wb");
                    if (f)
                        std::fclose(f);
                    return f != nullptr;
                } },
            // The entry itself a link: what would change its target is refused.
            { "read-only of a link", [&] { return SetReadOnly("C:\\MSTS\\direct.txt", true); } },
            { "times of a link",
                [&] {
                    return SetFileTimes("C:\\MSTS\\direct.txt", FileTimes { 0, 5000000, 5000000 });
                } },
            { "open a link to write",
                [&] {
                    FILE* f = OpenFile("C:\\MSTS\\direct.txt", "r+b");
                    if (f)
                        std::fclose(f);
                    return f != nullptr;
                } },
        };
        const auto outsideBefore = Snapshot(outside.Path());
        const auto insideBefore = Snapshot(m_root.Path());
        for (const auto& c : cases) {
            EXPECT_FALSE(c.change()) << c.what;
            EXPECT_EQ(LastFsError().error, FsError::Link) << c.what;
            EXPECT_EQ(Snapshot(outside.Path()), outsideBefore) << c.what;
            EXPECT_EQ(Snapshot(m_root.Path()), insideBefore) << c.what;
        }
        // A link is deleted or renamed as itself, leaving what it points to alone.
        EXPECT_EQ(RenameNoReplace("C:\\MSTS\\ROUTES\\linked", "C:\\MSTS\\ROUTES\\moved"),
            RenameResult::Ok);
        EXPECT_TRUE(DeleteFileAt("C:\\MSTS\\ROUTES\\moved"));
        EXPECT_TRUE(DeleteFileAt("C:\\MSTS\\direct.txt"));
        EXPECT_EQ(Snapshot(outside.Path()), outsideBefore);
    }

    // --- Leftovers of commits cut short ----------------------------------------------------------

    bool DataFile(std::string_view name)
    {
        return name.size() > 4 && name.substr(name.size() - 4) == ".QBC";
    }

    // A data folder after a killed run, with every near miss of the commit's spelling beside the
    // two real leftovers.
    const std::set<std::string> Leftovers
        = { ".CACHESCN.QBC.0123abcd.tmp", ".ERRORS.QBC.9e3779b1.tmp" };
    const std::set<std::string> NearMisses = { "CACHESCN.QBC", "CACHESCN.QBC.0123abcd.tmp",
        ".CACHESCN.QBC.0123ABCD.tmp", ".CACHESCN.QBC.0123abc.tmp", ".CACHESCN.QBC.0123abcde.tmp",
        ".CACHESCN.QBC.0123abcd.tmp.old", ".CACHESCN.QBC.0123abcg.tmp", "..0123abcd.tmp",
        ".notes.txt.0123abcd.tmp" };

    void WriteLeftovers(const test::TempFolder& root)
    {
        for (const std::string& name : Leftovers)
            root.Write("QBDATA/" + name, "half a cache");
        for (const std::string& name : NearMisses)
            root.Write("QBDATA/" + name, "keep");
    }

    TEST_F(FileChangesTest, LeftoversOfADeadCommitGoAndNothingElseDoes)
    {
        WriteLeftovers(m_root);
        // A folder, a link to a file elsewhere and a file a running commit holds, all spelt
        // as leftovers.
        m_root.MakeFolders("QBDATA/.FOLDER.QBC.00000000.tmp");
        m_root.Write("outside/user.QBC", "the user's");
        ASSERT_EQ(::symlink((m_root / "outside/user.QBC").c_str(),
                      (m_root / "QBDATA/.LINK.QBC.11111111.tmp").c_str()),
            0);
        m_root.Write("QBDATA/.HELD.QBC.22222222.tmp", "being written");
        const int held = ::open((m_root / "QBDATA/.HELD.QBC.22222222.tmp").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::set<std::string> before = HostNames(m_root / "QBDATA");
        EXPECT_TRUE(FileExists("C:\\QBDATA\\.ERRORS.QBC.9e3779b1.tmp")); // listed before

        // Just written: a commit may be between closing its file and renaming it.
        CommitLeftovers swept = RemoveCommitLeftovers(m_root / "QBDATA", DataFile, 300);
        EXPECT_TRUE(swept.removed.empty());
        EXPECT_TRUE(swept.failed.empty());
        EXPECT_EQ(HostNames(m_root / "QBDATA"), before);

        SetFakeNow(static_cast<int64_t>(::time(nullptr)) + 301);
        swept = RemoveCommitLeftovers(m_root / "QBDATA", DataFile, 300);
        SetFakeNow(0);
        EXPECT_TRUE(swept.failed.empty());
        std::set<std::string> removed;
        for (const std::string& path : swept.removed)
            removed.insert(path.substr(path.rfind('/') + 1));
        EXPECT_EQ(removed, Leftovers);
        for (const std::string& name : Leftovers)
            before.erase(name);
        EXPECT_EQ(HostNames(m_root / "QBDATA"), before);
        EXPECT_EQ(m_root.Read("outside/user.QBC"), "the user's");
        // The listing knows at once.
        EXPECT_FALSE(FileExists("C:\\QBDATA\\.ERRORS.QBC.9e3779b1.tmp"));
        ::close(held);
        // Run ahead of the files: their change times may read a second past time().
        SetFakeNow(static_cast<int64_t>(::time(nullptr)) + 2);
        swept = RemoveCommitLeftovers(m_root / "QBDATA", DataFile, 0);
        SetFakeNow(0);
        EXPECT_EQ(
            swept.removed, std::vector<std::string> { m_root / "QBDATA/.HELD.QBC.22222222.tmp" });

        // A folder that is missing, or is a link to one, is nothing to sweep.
        m_root.Write("elsewhere/.CACHESCN.QBC.0123abcd.tmp");
        ASSERT_EQ(::symlink((m_root / "elsewhere").c_str(), (m_root / "linked").c_str()), 0);
        for (const char* folder : { "gone", "linked" }) {
            swept = RemoveCommitLeftovers(m_root / folder, DataFile, 0);
            EXPECT_TRUE(swept.removed.empty() && swept.failed.empty()) << folder;
        }
        EXPECT_EQ(m_root.Read("elsewhere/.CACHESCN.QBC.0123abcd.tmp"), "x");
    }

    TEST_F(FileChangesTest, ASweepThatMeetsAFailureSaysSoAndRemovesNothingElse)
    {
        // The clock ahead of the files, so that leftovers just written are old enough: a file's
        // time is finer than the clock's seconds and may fall in the clock's next second.
        SetFakeNow(NowSeconds() + 60);
        CommitLeftovers swept;
        ForEveryFailure([&] { WriteLeftovers(m_root); },
            [&] {
                swept = RemoveCommitLeftovers(m_root / "QBDATA", DataFile, 0);
                return swept.failed.empty();
            },
            [&](bool) {
                const std::set<std::string> names = HostNames(m_root / "QBDATA");
                for (const std::string& name : NearMisses)
                    EXPECT_EQ(names.count(name), 1u) << name;
                for (const std::string& name : Leftovers) {
                    const std::string path = m_root / ("QBDATA/" + name);
                    const bool gone = names.count(name) == 0;
                    EXPECT_EQ(gone,
                        std::find(swept.removed.begin(), swept.removed.end(), path)
                            != swept.removed.end())
                        << name;
                    // What stays was said, for itself or for its folder.
                    const bool said
                        = std::any_of(swept.failed.begin(), swept.failed.end(), [&](const auto& f) {
                              return f.first == path || f.first == m_root / "QBDATA";
                          });
                    EXPECT_TRUE(gone || said) << name;
                }
                EXPECT_FALSE(swept.failed.empty());
                for (const auto& failure : swept.failed)
                    EXPECT_EQ(failure.second, EIO) << failure.first;
            },
            EIO);
    }

    TEST_F(FileChangesTest, AChangeStaysStrictlyBelowTheRootItIsGiven)
    {
        m_root.Write("Real/MSTS/ROUTES/a.txt", "a");
        m_root.Write("Real/other.txt", "o");
        // The simulator's folder reached through a link, as users set it up; a drive whose folder
        // is a link, as Wine's are.
        ASSERT_EQ(::symlink((m_root / "Real/MSTS").c_str(), (m_root / "Msts").c_str()), 0);
        ASSERT_EQ(::symlink((m_root / "Real").c_str(), (m_root / "drive_d").c_str()), 0);
        m_fs.SetDriveMap("C=" + m_root.Path() + ";D=" + (m_root / "drive_d"));

        EXPECT_FALSE(DeleteFileAt("C:\\Msts\\ROUTES\\a.txt"));
        EXPECT_EQ(LastFsError().error, FsError::Link);
        EXPECT_TRUE(CreateFolders("C:\\Msts\\ROUTES\\New", "C:\\MSTS"));
        EXPECT_TRUE(RenameNoReplace("C:\\Msts\\ROUTES\\a.txt", "C:\\msts\\ROUTES\\New\\b.txt",
                        "C:\\MSTS", "C:\\MSTS")
            == RenameResult::Ok);
        EXPECT_EQ(m_root.Read("Real/MSTS/ROUTES/New/b.txt"), "a");

        const struct {
            const char* path;
            const char* root;
        } outsideRoot[] = {
            { "C:\\MSTS\\..\\Real\\other.txt", "C:\\MSTS" },
            { "C:\\MSTS", "C:\\MSTS" },
            { "C:\\MSTSX\\a.txt", "C:\\MSTS" },
            { "D:\\MSTS\\ROUTES\\New\\b.txt", "C:\\MSTS" },
        };
        for (const auto& c : outsideRoot) {
            EXPECT_FALSE(DeleteFileAt(c.path, c.root)) << c.path;
            EXPECT_EQ(LastFsError().error, FsError::OutsideRoot) << c.path;
        }
        EXPECT_EQ(m_root.Read("Real/other.txt"), "o");
        EXPECT_TRUE(DeleteFileAt("D:\\MSTS\\ROUTES\\New\\b.txt"));
        EXPECT_TRUE(WriteFileAtomic("D:\\other.txt", "new"));
        EXPECT_EQ(m_root.Read("Real/other.txt"), "new");
    }

    TEST_F(FileChangesTest, MovesByRenameOrCopyThenDeleteLoseNoFileAtAnyFailure)
    {
        // The two ways the move engine carries a file between its two folders, failing at every
        // step: each file stays exactly once, in one of them, with its bytes and its date.
        const std::vector<std::string> names { "Dash9.eng", "Dash9.wag", "Gp38.eng" };
        const auto setUp = [&] {
            for (const char* folder : { "MSTS", "Store" }) {
                for (const std::string& name : names)
                    ::unlink((m_root / (std::string(folder) + "/TRAINS/" + name)).c_str());
            }
            for (size_t i = 0; i < names.size(); ++i) {
                m_root.Write("MSTS/TRAINS/" + names[i], std::string(70000 * (i + 1), 'a' + i));
                SetHostTimes(m_root / ("MSTS/TRAINS/" + names[i]), 1000000000 + i);
            }
            m_root.MakeFolders("Store/TRAINS");
        };
        for (const bool byCopy : { false, true }) {
            SCOPED_TRACE(byCopy ? "copy then delete" : "rename");
            ForEveryFailure(
                setUp,
                [&] {
                    bool ok = true;
                    for (const std::string& name : names) {
                        const std::string from = "C:\\MSTS\\TRAINS\\" + name;
                        const std::string to = "C:\\Store\\TRAINS\\" + name;
                        if (byCopy)
                            ok = CopyFileAtomic(from, to, false, "C:\\MSTS", "C:\\Store")
                                && DeleteFileAt(from, "C:\\MSTS") && ok;
                        else
                            ok = RenameNoReplace(from, to, "C:\\MSTS", "C:\\Store")
                                    == RenameResult::Ok
                                && ok;
                    }
                    return ok;
                },
                [&](bool ok) {
                    for (size_t i = 0; i < names.size(); ++i) {
                        const std::string bytes(70000 * (i + 1), 'a' + i);
                        const std::string in = "MSTS/TRAINS/" + names[i];
                        const std::string out = "Store/TRAINS/" + names[i];
                        const bool there = m_root.Exists(in), here = m_root.Exists(out);
                        // A failed delete after a whole copy leaves two whole copies; the
                        // caller sees the failure and keeps the source.
                        EXPECT_TRUE(there || here) << names[i] << " lost";
                        if (there && here)
                            EXPECT_FALSE(ok) << names[i];
                        for (const std::string& at : { in, out })
                            if (m_root.Exists(at)) {
                                EXPECT_EQ(m_root.Read(at), bytes) << at;
                                EXPECT_EQ(HostWriteTime(m_root / at), 1000000000 + int64_t(i))
                                    << at;
                            }
                    }
                    // No temporary file is left beside either.
                    for (const char* folder : { "MSTS/TRAINS", "Store/TRAINS" })
                        for (const std::string& name : HostNames(m_root / folder))
                            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
                                << folder << "/" << name;
                });
        }
    }

    TEST(RelativePathTest, IsMadeOnlyFromTextBelowItsRootAndJoinsThere)
    {
        const auto made = RelativePath::Make("TRAINS/TRAINSET\\DASH9\\dash9.eng");
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Text(), "TRAINS\\TRAINSET\\DASH9\\dash9.eng");
        EXPECT_EQ(JoinRoot("C:\\MSTS", *made), "C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\dash9.eng");
        EXPECT_EQ(JoinRoot("C:\\", *made), "C:\\TRAINS\\TRAINSET\\DASH9\\dash9.eng");
        for (const char* bad : { "", ".", "..", "x\\..", "CONSISTS\\..", "a\\.\\b", "C:x", "\\x",
                 "/x", "a\\\\b", "a\\" })
            EXPECT_FALSE(RelativePath::Make(bad)) << bad;
        EXPECT_FALSE(RelativePath::Make(std::string_view("a\0b", 3)));
    }

} // namespace
} // namespace quenby
