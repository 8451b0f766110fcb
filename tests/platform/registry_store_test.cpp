/*
 * Tests a registry kept in a text file: typed values are written under a root and key path, saved,
 * and read back, mostly through a second store object so that the answer comes from the disk. One
 * fixture gives the store a temporary folder and a Wine prefix to fall back on; a second, derived
 * from it, puts a symbolic link where the store file would be. Some tests fork processes that
 * write at once. Others arm the fault switch of the program's shared file system to make a chosen
 * operation fail, and must disarm it before the store is used for the checks that follow.
 */
#include "platform/registry_store.h"

#include "platform/file_system.h"
#include "platform/registry_file.h"

#include "scoped_env.h"
#include "temp_folder.h"

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenby {
namespace {

    using test::ScopedEnv;

    const char* const kSettings = "SOFTWARE\\Holvane\\Quenby";
    constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

    // Leaves out only the two dot entries, so hidden temporary files are listed too. The order is
    // whatever the file system gives, so callers that expect several names sort them first. A
    // folder that cannot be opened gives an empty list, just as an empty one does.
    std::vector<std::string> FolderNames(const std::string& folder)
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            }
            ::closedir(d);
        }
        return names;
    }

    class RegistryStoreTest : public ::testing::Test {
    protected:
        // The folder has to be there first, because the store does not create one for a file it is
        // given by name.
        void SetUp() override { m_dir.MakeFolders("config/Holvane"); }
        // Builds a new store with nothing loaded, so what it reads must have reached the file. The
        // wine folder does not exist unless a test writes into it, which leaves the fallback empty
        // for the other tests.
        RegistryStore Store() const
        {
            RegistryStore store(m_dir / "config/Holvane/Quenby.reg");
            store.SetWinePrefix(m_dir / "wine");
            return store;
        }
        std::string FileText() const { return m_dir.Read("config/Holvane/Quenby.reg"); }

        test::TempFolder m_dir;
    };

    TEST_F(RegistryStoreTest, ValuesOfEveryTypeSurviveSavingAndReading)
    {
        RegistryStore store = Store();
        // Ends in a quote followed by a backslash, the hardest case for escaping: if that last
        // backslash were saved alone, it would escape the closing quote.
        const std::string tricky = "C:\\Program Files\\\"Quoted\"\\";
        const std::string lines = "first\r\nsecond\ttab";
        const std::string accented = "Z\xC3\xBCrich \xE2\x82\xAC";
        // The byte E9 followed by a line break is not valid UTF-8; it has to come back byte for
        // byte rather than be replaced or dropped.
        const std::string notUtf8 = "caf\xE9\r\n";
        store.WriteString(kMachine, kSettings, "Path", tricky);
        store.WriteString(kMachine, kSettings, "", "default");
        store.WriteString(kMachine, kSettings, "Lines", lines);
        store.WriteString(kMachine, kSettings, "Accented", accented);
        store.WriteString(kMachine, kSettings, "Latin1", notUtf8);
        store.WriteString(kMachine, kSettings, "Empty", "");
        // Neither Fonts nor Tree exists yet, so the write has to create the whole path.
        store.WriteInteger(kMachine, std::string(kSettings) + "\\Fonts\\Tree", "Colour", 42);
        store.WriteBinary(
            kMachine, std::string(kSettings) + "\\Fonts\\Tree", "Data", { 1, 2, 0xff });
        // A binary value without bytes is still a value: it is saved as a bare hex: and must not
        // read back as absent.
        store.WriteBinary(kMachine, kSettings, "Nothing", {});

        const std::string text = FileText();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the header comes first.
        EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
        // Names and texts get a backslash before each quote and backslash, the unnamed value is
        // written as @, and a number takes eight hex digits, so 42 becomes 0000002a. Lines end in
        // CR LF.
        for (const char* line : { "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Holvane\\Quenby]\r\n",
                 "\"Path\"=\"C:\\\\Program Files\\\\\\\"Quoted\\\"\\\\\"\r\n", "@=\"default\"\r\n",
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Holvane\\Quenby\\Fonts\\Tree]\r\n",
                 "\"Colour\"=dword:0000002a\r\n", "\"Data\"=hex:01,02,ff\r\n",
                 "\"Nothing\"=hex:\r\n" })
            EXPECT_NE(text.find(line), std::string::npos) << line;

        RegistryStore reread = Store();
        struct Expected {
            const char* name;
            std::string text;
        };
        for (const Expected& e :
            std::vector<Expected> { { "Path", tricky }, { "", "default" }, { "Lines", lines },
                { "Accented", accented }, { "Latin1", notUtf8 }, { "Empty", "" } }) {
            // The type is compared as well as the text: whatever form a string takes in the file,
            // it must come back as a string.
            const auto value = reread.ReadValue(kMachine, kSettings, e.name);
            ASSERT_TRUE(value) << e.name;
            EXPECT_EQ(value->type, RegistryValue::Type::String) << e.name;
            EXPECT_EQ(value->text, e.text) << e.name;
        }
        const auto colour
            = reread.ReadValue(kMachine, std::string(kSettings) + "\\Fonts\\Tree", "Colour");
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->type, RegistryValue::Type::Integer);
        EXPECT_EQ(colour->integer, 42u);
        const auto data
            = reread.ReadValue(kMachine, std::string(kSettings) + "\\Fonts\\Tree", "Data");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->type, RegistryValue::Type::Binary);
        EXPECT_EQ(data->bytes, (std::vector<uint8_t> { 1, 2, 0xff }));
        const auto nothing = reread.ReadValue(kMachine, kSettings, "Nothing");
        ASSERT_TRUE(nothing);
        EXPECT_EQ(nothing->type, RegistryValue::Type::Binary);
        EXPECT_TRUE(nothing->bytes.empty());
    }

    TEST_F(RegistryStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpellingAndCreationOrder)
    {
        RegistryStore store = Store();
        store.WriteString(kMachine, kSettings, "Zeta", "1");
        store.WriteString(kMachine, kSettings, "alpha", "2");
        store.WriteString(kMachine, kSettings, "Mid", "3");
        // Both the key and the value are spelled differently here, yet the write changes the
        // existing alpha in place: its name, its position and the key's spelling stay as first
        // written.
        store.WriteString(kMachine, "software\\HOLVANE\\quenby", "ALPHA", "changed");
        store.CreateKey(kMachine, std::string(kSettings) + "\\MRUs");
        // Creates Filters on the way to Stock, so the later call for FILTERS finds it and adds
        // nothing.
        store.CreateKey(kMachine, std::string(kSettings) + "\\Filters\\Stock");
        store.CreateKey(kMachine, std::string(kSettings) + "\\Editor");
        store.CreateKey(kMachine, std::string(kSettings) + "\\FILTERS");

        RegistryStore reread = Store();
        // The same checks run on the store that made the changes and on one that read the file, so
        // the order and spelling in memory and on disk have to agree.
        for (RegistryStore* s : { &store, &reread }) {
            EXPECT_EQ(s->ValueNames(kMachine, kSettings),
                (std::vector<std::string> { "Zeta", "alpha", "Mid" }));
            EXPECT_EQ(s->ReadValue(kMachine, kSettings, "aLpHa")->text, "changed");
            EXPECT_EQ(s->ReadValue(kMachine, kSettings, "aLpHa")->name, "alpha");
            EXPECT_EQ(s->SubkeyNames(kMachine, kSettings),
                (std::vector<std::string> { "MRUs", "Filters", "Editor" }));
            EXPECT_TRUE(s->KeyExists(kMachine, "SOFTWARE\\holvane\\QUENBY\\filters\\STOCK"));
            EXPECT_FALSE(s->KeyExists(kMachine, "SOFTWARE\\Holvane\\Quenby\\Missing"));
            // The roots are separate trees: the same path under another root is another key.
            EXPECT_FALSE(s->KeyExists(RegistryRoot::CurrentUser, kSettings));
            EXPECT_FALSE(s->ReadValue(kMachine, kSettings, "Missing"));
        }
    }

    TEST_F(RegistryStoreTest, DeletesRemoveOnlyWhatTheyNameAndMissingOnesPassSilently)
    {
        RegistryStore store = Store();
        const std::string mrus = std::string(kSettings) + "\\MRUs";
        store.WriteString(kMachine, mrus, "0", "a.qbs");
        store.WriteString(kMachine, mrus, "1", "b.qbs");
        store.WriteString(kMachine, mrus + "\\Deeper", "x", "y");

        // The second call finds the value gone, and the two after it name a key that never
        // existed; none of them may throw.
        store.DeleteValue(kMachine, mrus, "0");
        store.DeleteValue(kMachine, mrus, "0");
        store.DeleteValue(kMachine, "SOFTWARE\\Nowhere", "0");
        store.DeleteKey(kMachine, "SOFTWARE\\Nowhere");
        EXPECT_THROW(store.DeleteKey(kMachine, mrus), RegistryError); // it still has a subkey
        // Found in spite of its lower-case spelling. With this subkey gone, the parent can be
        // deleted further down.
        store.DeleteKey(kMachine, mrus + "\\deeper");

        RegistryStore reread = Store();
        EXPECT_EQ(reread.ValueNames(kMachine, mrus), (std::vector<std::string> { "1" }));
        EXPECT_TRUE(reread.SubkeyNames(kMachine, mrus).empty());
        // Only subkeys stand in the way of deleting a key: MRUs still holds the value 1 and goes
        // all the same. Its parent stays, though it was created merely as part of the path to
        // MRUs.
        reread.DeleteKey(kMachine, mrus);
        EXPECT_FALSE(Store().KeyExists(kMachine, mrus));
        EXPECT_TRUE(Store().KeyExists(kMachine, kSettings));
    }

    TEST_F(RegistryStoreTest, SavesLeaveOnlyTheStoreFileBehind)
    {
        RegistryStore store = Store();
        // Twenty saves in a row, so a temporary or lock file left by one of them would show up in
        // the folder.
        for (int i = 0; i < 20; ++i)
            store.WriteString(kMachine, kSettings, "Value" + std::to_string(i), std::to_string(i));
        EXPECT_EQ(
            FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }));
    }

    TEST_F(RegistryStoreTest, FailSwitchesThrowAndLeaveFileAndValuesAsTheyWere)
    {
        RegistryStore store = Store();
        store.WriteString(kMachine, kSettings, "Kept", "old");
        const std::string before = FileText();

        // The calls cover changing a value, adding one of each type and creating a key, since each
        // of these has to stop before the store changes.
        store.SetFailWrites(true);
        EXPECT_THROW(store.WriteString(kMachine, kSettings, "Kept", "new"), RegistryError);
        EXPECT_THROW(store.WriteString(kMachine, kSettings, "Added", "new"), RegistryError);
        EXPECT_THROW(store.WriteInteger(kMachine, kSettings, "Number", 1), RegistryError);
        EXPECT_THROW(store.WriteBinary(kMachine, kSettings, "Bytes", { 1 }), RegistryError);
        EXPECT_THROW(store.CreateKey(kMachine, std::string(kSettings) + "\\New"), RegistryError);
        store.SetFailWrites(false);

        // Deletes have a switch of their own, so they are tested apart from writes.
        store.SetFailDeletes(true);
        EXPECT_THROW(store.DeleteValue(kMachine, kSettings, "Kept"), RegistryError);
        EXPECT_THROW(store.DeleteKey(kMachine, kSettings), RegistryError);
        store.SetFailDeletes(false);

        // The file and the memory are checked separately: a change made in memory before the
        // refused save would leave the file correct and still show up in the reads below.
        EXPECT_EQ(FileText(), before);
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Kept")->text, "old");
        EXPECT_EQ(store.ValueNames(kMachine, kSettings), (std::vector<std::string> { "Kept" }));
        EXPECT_FALSE(store.KeyExists(kMachine, std::string(kSettings) + "\\New"));
    }

    TEST_F(RegistryStoreTest, AFailedSaveThrowsAndTheChangeIsNotKept)
    {
        // Two ways for the folder to be unusable: blocked is a plain file, and missing does not
        // exist at all.
        m_dir.Write("blocked", "a file where the folder should be");
        for (const char* file : { "blocked/Quenby.reg", "missing/Quenby.reg" }) {
            RegistryStore store(m_dir / file);
            EXPECT_THROW(store.WriteString(kMachine, kSettings, "Value", "x"), RegistryError)
                << file;
            // The failed write would also have created the key, so both the value and the key must
            // be absent afterwards.
            EXPECT_FALSE(store.ReadValue(kMachine, kSettings, "Value")) << file;
            EXPECT_FALSE(store.KeyExists(kMachine, kSettings)) << file;
        }
        // A store given a file by name reports the absent folder instead of creating it.
        EXPECT_FALSE(m_dir.Exists("missing"));
    }

    TEST_F(RegistryStoreTest, TheProgramsStoreLivesInTheUsersConfigurationUnlessNamed)
    {
        {
            ScopedEnv named("QUENBY_REGISTRY", nullptr);
            ScopedEnv config("XDG_CONFIG_HOME", (m_dir / "xdg").c_str());
            // The file is chosen from the environment as it stands, so this call has to follow the
            // changes to the variables and come before the path is asked for.
            RegistryStore::UseFile("");
            EXPECT_EQ(RegistryStore::Instance().FilePath(), m_dir / "xdg/Holvane/Quenby.reg");
            // Nothing has created xdg/Holvane, yet the save succeeds: the folders of the default
            // place are made when needed, unlike those of a file given by name.
            RegistryStore::Instance().WriteString(kMachine, kSettings, "First", "run");
            EXPECT_TRUE(m_dir.Exists("xdg/Holvane/Quenby.reg"));

            // Takes precedence over XDG_CONFIG_HOME, which is still set. Declared last, it is
            // undone first, so the variable goes back through the state that the outer object set.
            ScopedEnv own("QUENBY_REGISTRY", (m_dir / "named.reg").c_str());
            RegistryStore::UseFile("");
            EXPECT_EQ(RegistryStore::Instance().FilePath(), m_dir / "named.reg");
        }
        // The shared instance outlives this test. It is left on a file in a folder that does not
        // exist, where a later write would fail instead of landing in the user's own
        // configuration.
        RegistryStore::UseFile(m_dir / "gone/Quenby.reg");
    }

    TEST_F(RegistryStoreTest, ReadsTheFileAgainOnlyWhenItChanged)
    {
        RegistryStore store = Store();
        EXPECT_FALSE(store.ReadValue(kMachine, kSettings, "Value")); // a missing file is empty
        EXPECT_FALSE(m_dir.Exists("config/Holvane/Quenby.reg"));
        store.WriteString(kMachine, kSettings, "Value", "1");
        // Repeated reads of an unchanged file must not load it again; the count below stays at 0
        // in spite of fifty of them.
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Value")->text, "1");
        EXPECT_EQ(store.LoadCount(), 0); // its own saves are known without reading

        RegistryStore other = Store(); // another instance of the program
        other.WriteString(kMachine, kSettings, "Value", "2");
        // The first read notices the other store's save and loads the file; the second finds
        // nothing new. Together they raise the count to exactly 1.
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Value")->text, "2");
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Value")->text, "2");
        EXPECT_EQ(store.LoadCount(), 1);

        // A change made by the other instance is not lost by this one's next write.
        other.WriteString(kMachine, kSettings, "Other", "o");
        // This store has not seen Other yet. Its write must take in the current file before
        // saving, or it would put back an older set of values. Mine therefore comes after Other in
        // the order checked below.
        store.WriteString(kMachine, kSettings, "Mine", "m");
        RegistryStore third = Store();
        EXPECT_EQ(third.ValueNames(kMachine, kSettings),
            (std::vector<std::string> { "Value", "Other", "Mine" }));
    }

    TEST_F(RegistryStoreTest, DamagedLinesAreSkippedAndTheRestIsRead)
    {
        // A damaged value line costs only itself, while a damaged or unknown key header also costs
        // the values below it, up to the next good header. Lost and AlsoLost must therefore not
        // end up in the key read before them. LongDword has nine digits where eight is the limit,
        // and the last line breaks off before its closing quote.
        m_dir.Write("config/Holvane/Quenby.reg",
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Holvane\\Quenby]\r\n"
            "\"Good\"=\"1\"\r\n"
            "\"Unclosed=\"2\r\n"
            "\"NoValue\"\r\n"
            "\"BadDword\"=dword:xyz\r\n"
            "\"LongDword\"=dword:123456789\r\n"
            "\"BadHex\"=hex:01,zz\r\n"
            "\"Unknown\"=weird:1\r\n"
            "garbage without quotes\r\n"
            "[HKEY_NOWHERE\\Key]\r\n"
            "\"Lost\"=\"x\"\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Holvane\\Quenby\\Tools\r\n"
            "\"AlsoLost\"=\"x\"\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Holvane\\Quenby]\r\n"
            "\"Continued\"=hex:01,\\\r\n"
            "  02,03\r\n"
            "\"Good2\"=\"2\"\r\n"
            "\"Truncated\"=\"no end");
        RegistryStore store = Store();
        EXPECT_EQ(store.ValueNames(kMachine, kSettings),
            (std::vector<std::string> { "Good", "Continued", "Good2" }));
        // The backslash at the end of the hex line joins it to the next one, so 01 and 02,03 make
        // a single value.
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Continued")->bytes,
            (std::vector<uint8_t> { 1, 2, 3 }));
        // The header for Tools lacks its closing bracket, so it must not create a key either.
        EXPECT_TRUE(store.SubkeyNames(kMachine, kSettings).empty());

        // The length is given because a plain C string would end at the leading zero byte; nine
        // covers the eight bytes written and the terminator. A file of pure rubbish reads as an
        // empty store, not as an error.
        m_dir.Write("config/Holvane/Quenby.reg", std::string("\0\xff\xfe[[[\"\\", 9));
        EXPECT_TRUE(Store().ValueNames(kMachine, kSettings).empty());
    }

    TEST_F(RegistryStoreTest, KeysTheStoreLacksAreReadFromTheWinePrefix)
    {
        // Wine leaves the root out of its key paths, doubles their backslashes, puts a time after
        // the bracket and adds lines starting with #. The values cover an expandable string marked
        // str(2), a character written as \x00e9, a number, and bytes continued on a second line.
        m_dir.Write("wine/system.reg",
            "WINE REGISTRY Version 2\n"
            ";; All keys relative to \\\\Machine\n"
            "\n"
            "#arch=win32\n"
            "\n"
            "[Software\\\\Microsoft\\\\Microsoft Games\\\\Train Simulator\\\\1.0] 1700000000\n"
            "#time=1da0e1b2c3d4e5f\n"
            "\"EXE Path\"=str(2):\"C:\\\\Program Files\\\\Microsoft Games\\\\Train "
            "Simulator\\\\train.exe\"\n"
            "\"Path\"=\"C:\\\\Program Files\\\\Microsoft Games\\\\Train Simulator\\\\\"\n"
            "\"Name\"=\"Caf\\x00e9 \\\"Z\\\"\"\n"
            "\"Flags\"=dword:00000003\n"
            "\"Blob\"=hex:01,02,\\\n"
            "  03\n"
            "\n"
            "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App "
            "Paths\\\\ConBuilder.exe] 1700000003\n"
            "@=\"C:\\\\Tools\\\\ConBuilder.exe\"\n"
            "[Software\\\\Classes\\\\.pdf] 1700000001\n"
            "@=\"AcroExch.Document\"\n");
        // The current user's keys come from this file, while those of the machine and the classes
        // come from system.reg.
        m_dir.Write("wine/user.reg",
            "WINE REGISTRY Version 2\n"
            ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
            "\n"
            "[Software\\\\Shape Viewer] 1700000002\n"
            "\"screenshotLocation\"=\"D:\\\\Shots\"\n");
        RegistryStore store = Store();
        const std::string msts = "SOFTWARE\\Microsoft\\Microsoft Games\\Train Simulator\\1.0";
        EXPECT_TRUE(store.KeyExists(kMachine, msts));
        EXPECT_EQ(store.ReadValue(kMachine, msts, "path")->text,
            "C:\\Program Files\\Microsoft Games\\Train Simulator\\");
        EXPECT_EQ(store.ReadValue(kMachine, msts, "EXE Path")->text,
            "C:\\Program Files\\Microsoft Games\\Train Simulator\\train.exe");
        // The escape \x00e9 has to arrive as the two UTF-8 bytes C3 A9, and the escaped quotes as
        // plain ones.
        EXPECT_EQ(store.ReadValue(kMachine, msts, "Name")->text, "Caf\xC3\xA9 \"Z\"");
        EXPECT_EQ(store.ReadValue(kMachine, msts, "Flags")->integer, 3u);
        EXPECT_EQ(
            store.ReadValue(kMachine, msts, "Blob")->bytes, (std::vector<uint8_t> { 1, 2, 3 }));
        // The values keep the order of the prefix file, and the #time line among them does not
        // count as one.
        EXPECT_EQ(store.ValueNames(kMachine, msts),
            (std::vector<std::string> { "EXE Path", "Path", "Name", "Flags", "Blob" }));
        // The classes root is looked up under Software\Classes of the machine file, again without
        // regard to case.
        EXPECT_EQ(
            store.ReadValue(RegistryRoot::ClassesRoot, ".PDF", "")->text, "AcroExch.Document");
        // The path asked for has no Wow6432Node in it, although the prefix holds the key only
        // below that name.
        const std::string appPath
            = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ConBuilder.exe";
        // a 32-bit program's key in a 64-bit prefix
        EXPECT_EQ(store.ReadValue(kMachine, appPath, "")->text, "C:\\Tools\\ConBuilder.exe");
        EXPECT_EQ(store
                      .ReadValue(
                          RegistryRoot::CurrentUser, "Software\\Shape Viewer", "screenshotLocation")
                      ->text,
            "D:\\Shots");
        EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, msts));

        // The store's own key comes first; the prefix is only read, never written.
        store.WriteString(kMachine, msts, "Path", "E:\\MSTS");
        EXPECT_EQ(store.ReadValue(kMachine, msts, "Path")->text, "E:\\MSTS");
        EXPECT_FALSE(store.ReadValue(kMachine, msts, "EXE Path"));
        // The prefix holds a Classes key that was read above; finding it in the store file would
        // mean that prefix data had been copied along with the save.
        EXPECT_EQ(FileText().find("Classes"), std::string::npos);
    }

    // Another instance of the program, started while this one runs, writes its own values at the
    // same time: no save may drop what another process saved (the single-instance rule's
    // "Waiting Semaphore" is written that way).
    TEST_F(RegistryStoreTest, ProcessesWritingAtOnceKeepEveryValue)
    {
        constexpr int kProcesses = 4;
        constexpr int kValues = 50;
        // Written before the fork, so the file exists for all the processes and this value counts
        // once in the total below.
        Store().WriteString(kMachine, kSettings, "Waiting Semaphore", "0");
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child has a copy of the fixture and of the test runner, so it must leave through
            // _exit: returning would run the remaining tests twice and destroy the fixture a
            // second time. An exception becomes exit code 1, the only result the parent can see.
            if (pid == 0) {
                int code = 0;
                try {
                    RegistryStore store = Store();
                    for (int i = 0; i < kValues; ++i)
                        store.WriteString(kMachine, kSettings,
                            "P" + std::to_string(p) + "-" + std::to_string(i), std::to_string(i));
                } catch (...) {
                    code = 1;
                }
                ::_exit(code);
            }
            children.push_back(pid);
        }
        // The parent writes while the children do, setting one value over and over, so changes to
        // an existing value compete with added ones.
        RegistryStore mine = Store();
        for (int i = 0; i < kValues; ++i)
            mine.WriteString(kMachine, kSettings, "Waiting Semaphore", std::to_string(i % 3));
        // Each child has to be finished before the file is read again, or values still on their
        // way would look lost.
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        RegistryStore reread = Store();
        // Four processes with fifty values each, plus the semaphore, make 201.
        EXPECT_EQ(reread.ValueNames(kMachine, kSettings).size(), size_t(kProcesses * kValues + 1));
        for (int p = 0; p < kProcesses; ++p) {
            for (int i = 0; i < kValues; ++i) {
                const auto value = reread.ReadValue(
                    kMachine, kSettings, "P" + std::to_string(p) + "-" + std::to_string(i));
                ASSERT_TRUE(value) << p << "-" << i;
                EXPECT_EQ(value->text, std::to_string(i));
            }
        }
        // The last round has i = 49, and 49 % 3 is 1. An older number here would mean that a child
        // had saved a stale copy over the parent's last write.
        EXPECT_EQ(reread.ReadValue(kMachine, kSettings, "Waiting Semaphore")->text,
            std::to_string((kValues - 1) % 3));
        // This store was opened while the children were running, so it has to notice their later
        // saves by itself.
        EXPECT_EQ(mine.ReadValue(kMachine, kSettings, "P3-49")->text, "49");
        EXPECT_EQ(
            FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }));
    }

    // A store file that is there but cannot be read is no empty store: every call that needs it
    // fails, and nothing is ever saved over it.
    TEST_F(RegistryStoreTest, AFileThatCannotBeReadIsAnErrorAndIsNeverOverwritten)
    {
        // A folder takes the place of the file: the path exists but cannot be read as a file.
        // Unlike permission bits, this holds for a privileged user too.
        m_dir.MakeFolders("config/Holvane/Quenby.reg/inside");
        RegistryStore store = Store();
        EXPECT_THROW(store.ReadValue(kMachine, kSettings, "Value"), RegistryError);
        EXPECT_THROW(store.KeyExists(kMachine, kSettings), RegistryError);
        EXPECT_THROW(store.ValueNames(kMachine, kSettings), RegistryError);
        // A write needs the present content before it can save, so it fails at the same point as a
        // read and does not start from an empty store.
        EXPECT_THROW(store.WriteString(kMachine, kSettings, "Value", "x"), RegistryError);
        EXPECT_THROW(store.CreateKey(kMachine, std::string(kSettings) + "\\New"), RegistryError);
        EXPECT_THROW(store.DeleteValue(kMachine, kSettings, "Value"), RegistryError);
        // Had a save replaced the folder, its content would be gone.
        EXPECT_TRUE(m_dir.Exists("config/Holvane/Quenby.reg/inside"));
        EXPECT_EQ(
            FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }));
    }

    // The fault switch reaches the store's own file: a failed open, look or read is an error for
    // reads and writes alike, the file is left as it was, and once it reads again nothing is lost.
    TEST_F(RegistryStoreTest, AFileThatFailsToReadIsAnErrorThroughTheFaultSwitch)
    {
        Store().WriteString(kMachine, kSettings, "Kept", "old");
        Store().WriteString(kMachine, kSettings, "Other", "x");
        const std::string before = FileText();
        // The switch belongs to the file system object that the whole program shares, so a fault
        // left armed would hit the next store call, whoever makes it.
        FaultSwitch& faults = ProgramFileSystem().Faults();
        for (const FsOp kind : { FsOp::Open, FsOp::Stat, FsOp::Read }) {
            for (const bool write : { false, true }) {
                // A new store for each of the six combinations has nothing in memory, so its first
                // call has to go to the file and meet the fault.
                RegistryStore store = Store();
                faults.Arm(kind, 1, kind == FsOp::Open ? EACCES : EIO);
                if (write)
                    EXPECT_THROW(
                        store.WriteString(kMachine, kSettings, "Kept", "new"), RegistryError)
                        << static_cast<int>(kind);
                else
                    EXPECT_THROW(store.ReadValue(kMachine, kSettings, "Kept"), RegistryError)
                        << static_cast<int>(kind);
                // Shows that the error came from the armed operation; without this check the test
                // would also pass if the call had thrown for some other reason.
                EXPECT_TRUE(faults.Fired());
                faults.Disarm();
                EXPECT_EQ(FileText(), before);
                // The same store object is asked again after its failure: it must neither remember
                // the error nor treat the file as empty.
                EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Kept")->text, "old");
                EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Other")->text, "x");
            }
        }
    }

    // Whichever step of a save fails, the file is the old one or the new one, whole, and no
    // temporary file is left beside it.
    TEST_F(RegistryStoreTest, ASaveThatFailsAtAnyStepLeavesOneWholeFile)
    {
        Store().WriteString(kMachine, kSettings, "Kept", "old");
        Store().WriteString(kMachine, kSettings, "Other", "x");
        const std::string before = FileText();
        FaultSwitch& faults = ProgramFileSystem().Faults();
        auto change
            = [](RegistryStore& store) { store.WriteString(kMachine, kSettings, "Kept", "new"); };
        uint64_t steps = 0;
        {
            RegistryStore store = Store();
            // A trial run: armed with 0, the switch makes nothing fail but still counts the
            // operations of one whole save, and that count sets the range of the loop below.
            faults.Arm(FsOp::Any, 0, 0);
            change(store);
            steps = faults.Seen(FsOp::Any);
            faults.Disarm();
        }
        const std::string after = FileText();
        // If both texts were equal, the check for the old or the new file would prove nothing.
        ASSERT_NE(after, before);
        ASSERT_GE(steps, 5u) << "open, look, read, lock and the commit's own steps";
        // Fails the first operation, then the second, and so on up to the last. The file is put
        // back and the store made anew each time, so that a round goes through the same operations
        // as the trial run and the nth one is sure to be reached.
        for (uint64_t n = 1; n <= steps; ++n) {
            m_dir.Write("config/Holvane/Quenby.reg", before);
            RegistryStore store = Store();
            faults.Arm(FsOp::Any, n, EIO);
            // Not every failed step has to make the save fail, so throwing is recorded rather than
            // demanded. A call that returns normally has claimed success, though, and then only
            // the new file will do.
            bool threw = false;
            try {
                change(store);
            } catch (const RegistryError&) {
                threw = true;
            }
            EXPECT_TRUE(faults.Fired()) << n;
            faults.Disarm();
            const std::string text = FileText();
            EXPECT_TRUE(text == before || text == after) << n;
            if (!threw)
                EXPECT_EQ(text, after) << n;
            EXPECT_EQ(
                FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }))
                << n;
            // Other takes no part in the change, so losing it would mean that the file was rebuilt
            // from an incomplete reading.
            RegistryStore reread = Store();
            EXPECT_EQ(reread.ReadValue(kMachine, kSettings, "Other")->text, "x") << n;
        }
    }

    // --- A settings file that is a symbolic link (users keep dotfiles linked into a folder of
    // their own) ------------------------------------------------------------------------------

    std::string LinkText(const std::string& link)
    {
        // readlink does not end its text with a zero byte, so the returned length sets the
        // string's size. A path that is not a link gives a marker text, which makes a link
        // replaced by a plain file show up as a mismatch in the comparisons.
        char text[4096];
        const ssize_t n = ::readlink(link.c_str(), text, sizeof text);
        return n < 0 ? std::string("<no link>") : std::string(text, static_cast<size_t>(n));
    }

    // Keeps the real file in a dotfiles folder and leaves the usual store path empty, so that each
    // test can place the link it needs there.
    class RegistryLinkTest : public RegistryStoreTest {
    protected:
        void SetUp() override
        {
            RegistryStoreTest::SetUp();
            m_dir.MakeFolders("dotfiles");
            // Saved by its own path, before a link exists. The two values written here are counted
            // in the totals of later tests.
            RegistryStore target(m_dir / "dotfiles/Quenby.reg");
            target.WriteString(kMachine, kSettings, "Kept", "old");
            target.WriteString(kMachine, kSettings, "Other", "x");
        }
        // The text goes into the link unchanged. A relative one is followed from the folder the
        // link is in, so from config/Holvane it takes ../../ to get back to the temporary folder.
        void Link(const std::string& link, const std::string& text) const
        {
            ASSERT_EQ(::symlink(text.c_str(), (m_dir / link).c_str()), 0) << link;
        }
        std::string Target() const { return m_dir.Read("dotfiles/Quenby.reg"); }
        // Hides the function of the same name in the base class: this one returns the link's path
        // within the temporary folder, and the tests build their own store from it.
        static const char* Store() { return "config/Holvane/Quenby.reg"; }
    };

    // The save lands on the link's end, beside it and atomically; the link stays a link, and
    // neither folder keeps a temporary or lock file.
    TEST_F(RegistryLinkTest, ASaveThroughALinkUpdatesItsEndAndKeepsTheLink)
    {
        // The chain passes through a second link inside dotfiles, so the store has to follow links
        // to the last one and must not save over the middle one.
        const struct {
            const char* name;
            std::vector<std::pair<std::string, std::string>> links; // made in this order
        } cases[] = {
            { "relative", { { Store(), "../../dotfiles/Quenby.reg" } } },
            { "absolute", { { Store(), m_dir / "dotfiles/Quenby.reg" } } },
            { "chain",
                { { "dotfiles/middle.reg", "Quenby.reg" },
                    { Store(), "../../dotfiles/middle.reg" } } },
        };
        const std::string original = Target();
        for (const auto& c : cases) {
            // Puts the original content back and removes the links of the previous case; for a
            // link that was never made, unlink just fails and changes nothing.
            m_dir.Write("dotfiles/Quenby.reg", original);
            ::unlink((m_dir / Store()).c_str());
            ::unlink((m_dir / "dotfiles/middle.reg").c_str());
            for (const auto& [link, text] : c.links)
                Link(link, text);
            RegistryStore store(m_dir / Store());
            EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Kept")->text, "old") << c.name;
            store.WriteString(kMachine, kSettings, "Kept", std::string("new ") + c.name);
            // A second save through the same store has to find the end of the link again after the
            // first has put a new file there.
            store.WriteInteger(kMachine, kSettings, "Number", 7);

            // Compares the text of each link, so one rewritten to lead to the same file by another
            // path would fail too.
            for (const auto& [link, text] : c.links)
                EXPECT_EQ(LinkText(m_dir / link), text) << c.name;
            // Read by the file's own path, which shows that the save reached the end of the link
            // and not a file in the link's place.
            RegistryStore reread(m_dir / "dotfiles/Quenby.reg");
            EXPECT_EQ(
                reread.ReadValue(kMachine, kSettings, "Kept")->text, std::string("new ") + c.name);
            EXPECT_EQ(reread.ReadValue(kMachine, kSettings, "Other")->text, "x") << c.name;
            EXPECT_EQ(reread.ReadValue(kMachine, kSettings, "Number")->integer, 7u) << c.name;
            EXPECT_EQ(
                FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }))
                << c.name;
            std::vector<std::string> names = FolderNames(m_dir / "dotfiles");
            std::sort(names.begin(), names.end());
            std::vector<std::string> expected { "Quenby.reg" };
            // Only the chain has a second link, and that link must still be in the folder beside
            // the file.
            if (c.links.size() > 1)
                expected.push_back("middle.reg");
            EXPECT_EQ(names, expected) << c.name;
        }
    }

    // Two processes name one file by two links in different folders: they take one lock, beside
    // the file, and no save drops what the other saved.
    TEST_F(RegistryLinkTest, TwoLinksToOneFileFromTwoWritersKeepEveryValue)
    {
        // One link is relative and the other absolute, so the two paths have no text in common
        // that could make them look like one file.
        Link(Store(), "../../dotfiles/Quenby.reg");
        m_dir.MakeFolders("other");
        Link("other/Quenby.reg", m_dir / "dotfiles/Quenby.reg");
        constexpr int kProcesses = 4;
        constexpr int kValues = 50;
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int code = 0;
                try {
                    // Processes 0 and 2 use the first link, 1 and 3 the other. A lock placed
                    // beside the link instead of the file would let the two groups save over each
                    // other.
                    RegistryStore store(m_dir / (p % 2 ? "other/Quenby.reg" : Store()));
                    for (int i = 0; i < kValues; ++i)
                        store.WriteString(kMachine, kSettings,
                            "P" + std::to_string(p) + "-" + std::to_string(i), std::to_string(i));
                } catch (...) {
                    code = 1;
                }
                ::_exit(code);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        RegistryStore reread(m_dir / "dotfiles/Quenby.reg");
        // The 200 values of the four processes, plus Kept and Other from the fixture, make 202.
        EXPECT_EQ(reread.ValueNames(kMachine, kSettings).size(), size_t(kProcesses * kValues + 2));
        for (int p = 0; p < kProcesses; ++p)
            for (int i = 0; i < kValues; ++i)
                EXPECT_TRUE(reread.ReadValue(
                    kMachine, kSettings, "P" + std::to_string(p) + "-" + std::to_string(i)))
                    << p << "-" << i;
        EXPECT_EQ(FolderNames(m_dir / "dotfiles"), (std::vector<std::string> { "Quenby.reg" }));
        EXPECT_EQ(LinkText(m_dir / Store()), "../../dotfiles/Quenby.reg");
        EXPECT_EQ(LinkText(m_dir / "other/Quenby.reg"), m_dir / "dotfiles/Quenby.reg");
    }

    // A link that leads to no file the store can be kept in is an error for reads and writes
    // alike, says where the link leads, and nothing is written anywhere.
    TEST_F(RegistryLinkTest, ALinkToNoFileIsRefusedAndNothingIsWritten)
    {
        // Sets up ends that cannot hold a store: a folder with a file's name, and two links that
        // lead to each other.
        m_dir.MakeFolders("dotfiles/folder.reg");
        m_dir.MakeFolders("loop");
        Link("loop/a.reg", "b.reg");
        Link("loop/b.reg", "a.reg");
        using Problem = RegistryLinkError::Problem;
        // A folder that does not exist at the end counts as dangling, just like an absent file.
        // The last case is a link that names itself, the shortest possible loop.
        const struct {
            const char* name;
            std::string link;
            Problem problem;
            std::string end; // where the error says the chain ends; empty for a loop
        } cases[] = {
            { "dangling", m_dir / "dotfiles/gone.reg", Problem::Dangling,
                m_dir / "dotfiles/gone.reg" },
            { "missing folder", m_dir / "nowhere/Quenby.reg", Problem::Dangling,
                m_dir / "nowhere/Quenby.reg" },
            { "folder", m_dir / "dotfiles/folder.reg", Problem::NotFile,
                m_dir / "dotfiles/folder.reg" },
            { "loop", m_dir / "loop/a.reg", Problem::Loop, "" },
            { "itself", "Quenby.reg", Problem::Loop, "" },
        };
        for (const auto& c : cases) {
            ::unlink((m_dir / Store()).c_str());
            Link(Store(), c.link);
            RegistryStore store(m_dir / Store());
            // Passes only if the call throws the link error. Another exception would leave the
            // lambda and fail the test. The error must name the link as the store was given it,
            // and also the end of the chain, except in a loop, where there is none to check.
            const auto expectRefused = [&](const std::function<void()>& call, const char* what) {
                try {
                    call();
                    ADD_FAILURE() << c.name << " " << what << ": not refused";
                } catch (const RegistryLinkError& error) {
                    EXPECT_EQ(error.Kind(), c.problem) << c.name << " " << what;
                    EXPECT_EQ(error.FilePath(), m_dir / Store()) << c.name;
                    if (!c.end.empty())
                        EXPECT_EQ(error.Target(), c.end) << c.name;
                    EXPECT_NE(std::string(error.what()).find(m_dir / Store()), std::string::npos)
                        << error.what();
                }
            };
            // Three calls on the same store: an earlier refusal must not let a later read, write
            // or delete through.
            expectRefused([&] { store.ReadValue(kMachine, kSettings, "Kept"); }, "read");
            expectRefused([&] { store.WriteString(kMachine, kSettings, "Kept", "new"); }, "write");
            expectRefused([&] { store.DeleteValue(kMachine, kSettings, "Other"); }, "delete");
            // The refused calls must leave the link itself alone and must not put a file in its
            // place.
            EXPECT_EQ(LinkText(m_dir / Store()), c.link) << c.name;
            EXPECT_EQ(
                FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }))
                << c.name;
            std::vector<std::string> names = FolderNames(m_dir / "dotfiles");
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string> { "Quenby.reg", "folder.reg" })) << c.name;
            EXPECT_EQ(FolderNames(m_dir / "dotfiles/folder.reg"), std::vector<std::string> {});
            // The folder that the link points into must not be created on the way, nor may a file
            // appear in the loop folder beside its two links.
            EXPECT_FALSE(m_dir.Exists("nowhere")) << c.name;
            EXPECT_EQ(FolderNames(m_dir / "loop").size(), 2u) << c.name;
        }
        RegistryStore target(m_dir / "dotfiles/Quenby.reg");
        EXPECT_EQ(target.ReadValue(kMachine, kSettings, "Kept")->text, "old");
        // Both fixture values are still there, so the refused delete of Other did not reach the
        // real file either.
        EXPECT_EQ(target.ValueNames(kMachine, kSettings).size(), 2u);
    }

    // A link that breaks while the store is in use is seen at the next read, not taken for a
    // missing file, and one that comes back is read again.
    TEST_F(RegistryLinkTest, ALinkThatBreaksWhileInUseIsAnErrorUntilItLeadsToAFileAgain)
    {
        Link(Store(), "../../dotfiles/Quenby.reg");
        RegistryStore store(m_dir / Store());
        // Loads the content first, so the store has something in memory to answer from when the
        // link breaks.
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Kept")->text, "old");
        // Moves the file away and leaves the link as it is, so that it now leads nowhere.
        ASSERT_EQ(::rename((m_dir / "dotfiles/Quenby.reg").c_str(),
                      (m_dir / "dotfiles/away.reg").c_str()),
            0);
        // An answer from memory would hide the broken link, and the write below could then create
        // a new file at its end with nothing but this store's copy.
        EXPECT_THROW(store.ReadValue(kMachine, kSettings, "Kept"), RegistryLinkError);
        EXPECT_THROW(store.WriteString(kMachine, kSettings, "Kept", "new"), RegistryLinkError);
        EXPECT_FALSE(m_dir.Exists("dotfiles/Quenby.reg"));
        ASSERT_EQ(::rename((m_dir / "dotfiles/away.reg").c_str(),
                      (m_dir / "dotfiles/Quenby.reg").c_str()),
            0);
        // The same store object has to recover once the file is back under its old name, without
        // being opened again.
        EXPECT_EQ(store.ReadValue(kMachine, kSettings, "Kept")->text, "old");
    }

    // Whichever step of a save through a link fails (the look at the link and its reading
    // included), the link stays, its end is the old file or the new one, whole, and no temporary
    // or lock file is left in either folder.
    TEST_F(RegistryLinkTest, ASaveThroughALinkThatFailsAtAnyStepLeavesTheLinkAndOneWholeFile)
    {
        Link(Store(), "../../dotfiles/Quenby.reg");
        const std::string before = Target();
        FaultSwitch& faults = ProgramFileSystem().Faults();
        auto change
            = [](RegistryStore& store) { store.WriteString(kMachine, kSettings, "Kept", "new"); };
        uint64_t steps = 0;
        {
            RegistryStore store(m_dir / Store());
            // Counts the operations without failing one. Looking at the link and reading it are
            // among them, so the loop below makes those fail as well.
            faults.Arm(FsOp::Any, 0, 0);
            change(store);
            steps = faults.Seen(FsOp::Any);
            faults.Disarm();
        }
        const std::string after = Target();
        ASSERT_NE(after, before);
        // Starts each round from the old content and a new store, as the count was taken from a
        // store that had loaded nothing. The link is made only once, because no round may disturb
        // it.
        for (uint64_t n = 1; n <= steps; ++n) {
            m_dir.Write("dotfiles/Quenby.reg", before);
            RegistryStore store(m_dir / Store());
            faults.Arm(FsOp::Any, n, EIO);
            bool threw = false;
            try {
                change(store);
            } catch (const RegistryError&) {
                threw = true;
            }
            EXPECT_TRUE(faults.Fired()) << n;
            faults.Disarm();
            EXPECT_EQ(LinkText(m_dir / Store()), "../../dotfiles/Quenby.reg") << n;
            const std::string text = Target();
            EXPECT_TRUE(text == before || text == after) << n;
            // After an error either file is accepted, since the failure may have come before or
            // after the new one was in place; without an error it has to be the new one.
            if (!threw)
                EXPECT_EQ(text, after) << n;
            EXPECT_EQ(FolderNames(m_dir / "dotfiles"), (std::vector<std::string> { "Quenby.reg" }))
                << n;
            // The link's own folder is checked too, as a temporary or lock file could have been
            // put beside the link instead of beside its end.
            EXPECT_EQ(
                FolderNames(m_dir / "config/Holvane"), (std::vector<std::string> { "Quenby.reg" }))
                << n;
            // Read through the link this time, which shows that the whole path from link to file
            // still works after the failed step.
            RegistryStore reread(m_dir / Store());
            EXPECT_EQ(reread.ReadValue(kMachine, kSettings, "Other")->text, "x") << n;
        }
    }

} // namespace
} // namespace quenby
