// Choosing and moving the storage folder: the checks in their order, the questions, creating,
// moving on one drive and copying across drives, and what a failure leaves.

#include "engine/store_folder_setup.h"

#include "core/settings.h"
#include "core/shared_state.h"
#include "platform/file_system.h"
#include "tests/engine/engine_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace quenby::testing {
namespace {

    using ::testing::ElementsAre;
    using ::testing::HasSubstr;

    const std::string MSTS = TestEnvironment::Msts;

    class StoreFolderSetupTest : public EnvironmentTest {
    protected:
        void Register(const std::string& folder)
        {
            WriteRegistryString(SETTINGS_KEY, "Store Path", folder);
            Program().StoreFolder = folder;
        }
        std::string Registered() const { return ReadRegistryString(SETTINGS_KEY, "Store Path"); }
    };

    struct Refusal {
        const char* name;
        const char* folder;
        const char* text;
    };

    class RefusalTest : public StoreFolderSetupTest,
                        public ::testing::WithParamInterface<Refusal> { };

    TEST_P(RefusalTest, AFailedCheckShowsItsBoxAndKeepsTheDialogOpen)
    {
        Register("C:\\STORE");
        CreateFolders("C:\\BUSY\\SUB");
        const Refusal r = GetParam();
        EXPECT_FALSE(AcceptStoreFolder(r.folder, "C:\\STORE"));
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr(r.text));
        EXPECT_EQ(Registered(), "C:\\STORE");
        EXPECT_TRUE(FolderExists("C:\\STORE"));
    }

    INSTANTIATE_TEST_SUITE_P(Checks, RefusalTest,
        ::testing::Values(Refusal { "Invalid", "C:\\a|b", "folder/file name is invalid" },
            Refusal { "Same", "c:\\store", "same as the existing folder" },
            Refusal { "OtherDrive", "D:\\Q", "must be on the same drive" },
            Refusal { "BelowStore", "C:\\STORE\\Q", "cannot be a subfolder" },
            Refusal { "InMsts", "C:\\MSTS\\Q", "contained within the MSTS folder" },
            Refusal { "MstsPrefix", "C:\\MSTSX", "contained within the MSTS folder" },
            Refusal { "NotEmpty", "C:\\BUSY", "is NOT empty" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(StoreFolderSetupTest, AFirstRunSuggestsAFolderCreatesItOnYesAndRecordsIt)
    {
        Program().StoreFolder.clear();
        const StoreFolderShow show = PrepareStoreFolderShow();
        EXPECT_EQ(show.selectedPath, "C:\\Quenby");
        EXPECT_EQ(show.listFolder, "C:\\");
        EXPECT_TRUE(show.oldStoreFolder.empty());

        env.messages.answers = { IDNO };
        EXPECT_FALSE(AcceptStoreFolder("C:\\Quenby", ""));
        EXPECT_FALSE(FolderExists("C:\\Quenby"));
        env.messages.answers = { IDYES };
        EXPECT_TRUE(AcceptStoreFolder("C:\\Quenby", ""));
        EXPECT_TRUE(FolderExists("C:\\Quenby"));
        EXPECT_EQ(Registered(), "C:\\Quenby");
        EXPECT_EQ(Program().StoreFolder, "C:\\Quenby");
    }

    TEST_F(StoreFolderSetupTest, AFolderThatCannotBeMadeIsNeitherRecordedNorLetThrough)
    {
        Program().StoreFolder.clear();
        env.messages.answers = { IDYES };
        EXPECT_FALSE(AcceptStoreFolder("C:\\NOPARENT\\Quenby", ""));
        EXPECT_THAT(env.messages.Texts().back(), HasSubstr("could not be created"));
        EXPECT_EQ(Registered(), "");
        EXPECT_EQ(Program().StoreFolder, "");
    }

    TEST_F(StoreFolderSetupTest, AnEarlierDataFolderIsTakenOnlyOnAFirstRun)
    {
        CreateFolders("C:\\OLD\\QBDATA");
        Program().StoreFolder.clear();
        EXPECT_TRUE(AcceptStoreFolder("C:\\OLD", ""));
        EXPECT_THAT(env.messages.Texts()[0], HasSubstr("use the existing Quenby data"));
        EXPECT_EQ(Registered(), "C:\\OLD");

        CreateFolders("C:\\OTHER\\QBDATA");
        env.messages.shown.clear();
        EXPECT_FALSE(AcceptStoreFolder("C:\\OTHER", "C:\\OLD"));
        EXPECT_THAT(env.messages.Texts()[0], HasSubstr("is NOT empty"));
    }

    TEST_F(StoreFolderSetupTest, AMoveOnOneDriveRenamesEverythingAndAnAskedDuplicateComesBack)
    {
        PutFile("C:\\STORE\\ROUTES\\R\\R.trk", "trk", 1600000000);
        PutFile("C:\\STORE\\QBDATA\\CACHESTK.QBC", "cache", 1600000000);
        Register("C:\\STORE");
        MoveChoice.Choice = MOVE_KEEP_ALL; // left over from an earlier run
        env.messages.answers = { IDYES, IDYES };
        EXPECT_TRUE(AcceptStoreFolder("C:\\NEW", "C:\\STORE"));
        EXPECT_EQ(MoveChoice.Choice, MOVE_ASK);
        EXPECT_EQ(ReadBytes("C:\\NEW\\ROUTES\\R\\R.trk"), "trk");
        EXPECT_EQ(WriteTimeOf("C:\\NEW\\QBDATA\\CACHESTK.QBC"), 1600000000);
        EXPECT_FALSE(PathExists("C:\\STORE\\ROUTES\\R\\R.trk"));
        EXPECT_EQ(Registered(), "C:\\NEW");
        EXPECT_EQ(Program().StoreFolder, "C:\\NEW");
    }

    TEST_F(StoreFolderSetupTest, AnEmptyOldFolderStillLeavesTheNewFolderInPlace)
    {
        Register("C:\\STORE");
        env.messages.answers = { IDYES, IDYES };
        EXPECT_TRUE(AcceptStoreFolder("C:\\NEW", "C:\\STORE"));
        EXPECT_TRUE(FolderExists("C:\\NEW"));
        EXPECT_EQ(Registered(), "C:\\NEW");
    }

    TEST_F(StoreFolderSetupTest, AcrossDrivesTheWholeTreeIsCopiedBeforeTheOldGoes)
    {
        CreateFolders("D:\\OLD");
        PutFile("D:\\OLD\\TRAINS\\TRAINSET\\A\\a.eng", "engine", 1500000000);
        PutFile("D:\\OLD\\QBDATA\\ROUTE.QBC", "data", 1500000100);
        Register("D:\\OLD");
        env.messages.answers = { IDYES, IDYES };
        EXPECT_TRUE(AcceptStoreFolder("C:\\NEW", "D:\\OLD"));
        EXPECT_EQ(ReadBytes("C:\\NEW\\TRAINS\\TRAINSET\\A\\a.eng"), "engine");
        EXPECT_EQ(WriteTimeOf("C:\\NEW\\TRAINS\\TRAINSET\\A\\a.eng"), 1500000000);
        EXPECT_EQ(WriteTimeOf("C:\\NEW\\QBDATA\\ROUTE.QBC"), 1500000100);
        EXPECT_FALSE(PathExists("D:\\OLD"));
        EXPECT_EQ(Registered(), "C:\\NEW");
    }

    TEST_F(StoreFolderSetupTest, AFailedCopyTakesItsCopiesBackAndTheOldFolderStaysRegistered)
    {
        PutFile("D:\\OLD\\A\\1.eng", "one", 1500000000);
        PutFile("D:\\OLD\\B\\2.eng", "two", 1500000000);
        // A file already at the target of the second copy makes that copy fail.
        PutFile("C:\\NEW\\B\\2.eng", "theirs", 1400000000);
        bool oldLeft = false;
        EXPECT_FALSE(CopyTreeThenDelete("D:\\OLD", "C:\\NEW", oldLeft));
        EXPECT_TRUE(oldLeft);
        EXPECT_EQ(FilesBelow(env.HostPath("C:\\NEW")), std::vector<std::string> { "B/2.eng" });
        EXPECT_EQ(ReadBytes("C:\\NEW\\B\\2.eng"), "theirs");
        EXPECT_EQ(FilesBelow(env.HostPath("D:\\OLD")),
            (std::vector<std::string> { "A/1.eng", "B/2.eng" }));
    }

    TEST_F(StoreFolderSetupTest, ALinkInTheOldTreeStopsTheCopyBeforeAnything)
    {
        PutFile("D:\\OLD\\A\\1.eng", "one", 1500000000);
        std::filesystem::create_directory_symlink(
            env.HostPath("C:\\MSTS"), env.HostPath("D:\\OLD") + "/LINK");
        InvalidateListingCache();
        bool oldLeft = false;
        EXPECT_FALSE(CopyTreeThenDelete("D:\\OLD", "C:\\NEW", oldLeft));
        EXPECT_FALSE(PathExists("C:\\NEW"));
        EXPECT_TRUE(FileExists("D:\\OLD\\A\\1.eng"));
    }

    TEST_F(StoreFolderSetupTest, ARegisteredFolderThatVanishedStopsTheProgram)
    {
        WriteRegistryString(SETTINGS_KEY, "Store Path", "C:\\GONE");
        EXPECT_THROW(PrepareStoreFolderShow(), ProgramStopped);
        EXPECT_THAT(env.messages.Texts()[0], HasSubstr("'C:\\GONE' cannot be found"));
    }

    TEST(ExpandFolderPathTest, RelativeTextsAreTakenFromTheCurrentFolder)
    {
        EXPECT_EQ(ExpandFolderPath("C:\\A\\.\\B\\..\\C"), "C:\\A\\C");
        EXPECT_EQ(ExpandFolderPath("C:\\.."), "C:\\");
    }

} // namespace
} // namespace quenby::testing
