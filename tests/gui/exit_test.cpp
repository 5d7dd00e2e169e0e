// The program's exit on the real main window: closing it closes the open
// video editors, writes the settings, puts the compacted working copy over
// the collection, adds a backup and deletes the working copy. The install
// and restart exits start a program of their own (here a script that writes
// down its arguments) and leave the working copy.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/settings.h"
#include "app/shutdown.h"
#include "services/updater_logic.h"
#include "tests/support/test_key.h"
#include "tests/support/test_support.h"
#include "ui/message_panel.h"
#include "pages/media_frames.h"

#include <wx/log.h>

#include <filesystem>
#include <sys/stat.h>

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
        ExecutablePath = m_SavedExecutablePath;
    }

    // A collection in the temporary folder with one saved change, as after a
    // run in which the user edited it; its working copy stays open.
    void OpenChangedCollection()
    {
        m_Root = m_Dir.path() + "/";
        ProgramPaths::Init(m_Root, m_Root);
        ProgramFolder = m_Root;
        PortableMode = true;
        SettingsText = "mine = kept\n";
        CollectionPath = m_Root + "MyReelkeeping.reel";
        WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
        ASSERT_EQ(OpenCollection(), CollectionOpenResult::Created);
        AddCollectionItemRow(2);
        ASSERT_EQ(SaveCollection(), SaveResult::Saved);
        ASSERT_TRUE(CollectionChanged);
        m_Saved = testsupport::ReadFile(std::string(CollectionPath.fn_str()));
    }

    // An executable script that writes its own path and its arguments, one a
    // line, to started.txt beside it.
    std::string WriteStarter(const std::string& path)
    {
        const std::string record = m_Dir.path() + "/started.txt";
        testsupport::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + ".part'\nmv '" + record +
                                         ".part' '" + record + "'\n");
        ::chmod(path.c_str(), 0755);
        return record;
    }

    // The lines the started program wrote, once it wrote them.
    static std::vector<std::string> StartedWith(const std::string& record)
    {
        std::vector<std::string> lines;
        PumpUntil([&record] { return fs::exists(record); });
        if (!fs::exists(record))
            return lines;
        std::string text = testsupport::ReadFile(record), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }

    static bool MainWindowGone() { return MainFrame.load() == nullptr; }

    testsupport::TempDir m_Dir;
    std::string m_Root, m_Saved;
    wxString m_SavedExecutablePath = ExecutablePath;
};

TEST_F(ExitTest, closing_the_main_window_saves_backs_up_and_removes_the_working_copy)
{
    OpenChangedCollection();
    const std::string root = m_Root;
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
    EXPECT_FALSE(fs::exists(root + "Tmp/ReelkeeperUpdater.exe")) << "the compacted copy stayed in Tmp";
    EXPECT_FALSE(collection.empty());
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

TEST_F(ExitTest, the_restart_of_a_save_conflict_starts_the_program_on_the_collection_and_keeps_the_working_copy)
{
    OpenChangedCollection();
    const std::string program = m_Dir.path() + "/reelkeeper";
    const std::string record = WriteStarter(program);
    ExecutablePath = program;

    CFrameMain* main = MakeMain();
    main->m_WriteSettingsAtExit = true;
    // The save conflict's message: its OK asks for the restart, and closing
    // the message then closes the main window.
    CFrame* message = ShowMessage("Changes could not be saved", 11);
    Pump();
    auto* panel = dynamic_cast<CPanelMessage*>(message->m_Panel);
    ASSERT_NE(panel, nullptr);
    panel->OnChar(13);
    ASSERT_TRUE(PumpUntil(MainWindowGone)) << "the main window did not close";

    const std::vector<std::string> args = StartedWith(record);
    ASSERT_EQ(args.size(), 2u) << "the program was not started with one argument";
    EXPECT_EQ(args[0], program);
    EXPECT_EQ(args[1], std::string(CollectionPath.fn_str())) << "the same collection file";
    // Every change was saved already: the collection is as the last save
    // left it, no backup is made, and the next start takes a fresh copy.
    EXPECT_EQ(testsupport::ReadFile(std::string(CollectionPath.fn_str())), m_Saved);
    EXPECT_FALSE(fs::exists(m_Root + "Backups/MyReelkeeping.reel"));
    EXPECT_TRUE(fs::exists(std::string(WorkingCopyPath.fn_str())));
    EXPECT_FALSE(fs::exists(m_Root + "Tmp/ReelkeeperUpdater.exe")) << "no exit file is written";
    EXPECT_NE(testsupport::ReadFile(m_Root + "Portable.txt").find("mine = kept\n"), std::string::npos);

    wxLog::SetLogLevel(wxLOG_Max);
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    WorkingCopy = c4_Storage();
}

TEST_F(ExitTest, the_install_exit_backs_up_the_collection_and_starts_the_installer_into_the_program_folder)
{
    OpenChangedCollection();
    // The updater downloads the installer to this name; the exit must not
    // overwrite it with the collection.
    const std::string installer = std::string(GetUpdaterFilePath().fn_str());
    const std::string record = WriteStarter(installer);
    // As the update window leaves it: not executable, its verified copy
    // held for the exit.
    ::chmod(installer.c_str(), 0644);
    const std::string installerBytes = testsupport::ReadFile(installer);
    testsupport::TestKey key;
    UpdatePublicKey = key.PublicHex();
    testsupport::WriteFile(installer + ".sig", key.Sign("303", 127, installerBytes));
    wxString why;
    auto verified = VerifiedInstaller::Load(installer, installer + ".sig",
                                            testsupport::Purpose("303", 127, installerBytes.size()), UpdatePublicKey,
                                            &why);
    ASSERT_TRUE(verified) << why;
    fs::remove(installer + ".sig");
    LeaveInstallerForExit(verified);

    CFrameMain* main = MakeMain();
    main->m_WriteSettingsAtExit = true;
    // The updater's install button asks for the install, and its window,
    // closing, closes the main window.
    CFrame* update = new CFrame(main, "Checking for updates", FrameUpdate, 0, 0, 0);
    main->m_InstallOnExit = true;
    update->Show();
    update->Close(false);
    ASSERT_TRUE(PumpUntil(MainWindowGone)) << "the main window did not close";

    const std::vector<std::string> args = StartedWith(record);
    InstallerAtExit = nullptr;
    ASSERT_EQ(args.size(), 2u) << "the installer was not started with one argument";
    EXPECT_EQ(args[0].rfind("/dev/fd/", 0), 0u) << "it ran from its sealed copy, not from " << args[0];
    EXPECT_EQ(args[1], "/D=" + m_Root);
    EXPECT_EQ(testsupport::ReadFile(installer), installerBytes) << "the installer was overwritten";
    EXPECT_EQ(testsupport::ReadFile(m_Root + "Backups/MyReelkeeping.reel"), m_Saved) << "one backup of the saved collection";
    EXPECT_FALSE(fs::exists(m_Root + "Backups/MyReelkeeping2.reel"));
    EXPECT_EQ(testsupport::ReadFile(std::string(CollectionPath.fn_str())), m_Saved);
    EXPECT_TRUE(fs::exists(std::string(WorkingCopyPath.fn_str()))) << "the working copy stays";
    WorkingCopy = c4_Storage();
}

} // namespace
