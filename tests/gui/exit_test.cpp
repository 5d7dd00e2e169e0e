// The program's exit on the real main window: closing it closes the open
// video editors, writes the settings, puts the compacted working copy over
// the collection, adds a backup and deletes the working copy.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "tests/support/test_support.h"

#include <wx/log.h>

#include <filesystem>

using namespace guitest;

namespace {

namespace fs = std::filesystem;

class ExitTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        wxLog::SetLogLevel(wxLOG_Max);
        PortableMode = false;
        ProgramFolder.clear();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        CollectionChanged = false;
    }
    testsupport::TempDir m_Dir;
};

TEST_F(ExitTest, closing_the_main_window_saves_backs_up_and_removes_the_working_copy)
{
    const std::string root = m_Dir.path() + "/";
    ProgramPaths::Init(root, root);
    ProgramFolder = root;
    PortableMode = true;
    SettingsText = "mine = kept\n";
    CollectionPath = root + "MyReelkeeping.reel";
    WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Created);
    AddCollectionItemRow(2);
    ASSERT_EQ(SaveCollection(), SaveResult::Saved);
    const int records = CollectionMovieCount;

    CFrameMain* main = MakeMain();
    main->m_WriteSettingsAtExit = true;
    OpenMediaFrame("Vertigo (1958)", 2, 5, 0);
    OpenMediaFrame("Rear Window (1954)", 2, 6, 0);
    ASSERT_EQ(OpenEditorLists[2].GetSize(), 2);
    Pump();

    main->Close(true);
    ASSERT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty() || MainFrame.load() == nullptr; }));
    Pump(3);

    EXPECT_EQ(MainFrame.load(), nullptr);
    EXPECT_EQ(OpenEditorLists[2].GetSize(), 0) << "both editors of the list were closed";
    EXPECT_FALSE(fs::exists(std::string(WorkingCopyPath.fn_str())));
    const std::string collection = testsupport::ReadFile(std::string(CollectionPath.fn_str()));
    EXPECT_EQ(collection, testsupport::ReadFile(root + "Tmp/ReelkeeperUpdater.exe"));
    EXPECT_EQ(collection, testsupport::ReadFile(root + "Backups/MyReelkeeping.reel"));
    const std::string settings = testsupport::ReadFile(root + "Portable.txt");
    EXPECT_NE(settings.find("mine = kept\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("movies.item = 2\n"), std::string::npos) << settings;

    // The next start opens what the exit wrote.
    wxLog::SetLogLevel(wxLOG_Max);
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    EXPECT_EQ(CollectionMovieCount, records);
    WorkingCopy = c4_Storage();
}

} // namespace
