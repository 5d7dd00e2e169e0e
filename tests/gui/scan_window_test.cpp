// The disk scan window on a real frame under Xvfb: its look while choosing,
// the keys that start a preview or a real scan, the counters painted during
// the scan, "Abort" and the close box in the middle of a scan of a large
// tree (the window stays responsive, ends after the folder in hand or the
// item in hand, and a real scan keeps and saves what it recorded), and the
// report written and opened when "Finished" is pressed.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/reference_picture.h"

#include "app/collection.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/textkeys.h"
#include "pages/header.h"
#include "pages/item_medias.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "shell/collection_links.h"
#include "platform/fake_platform.h"
#include "services/panel_scan_hdd.h"
#include "services/scan_match.h"
#include "services/scan_report.h"
#include "tests/gui/check_box_pixels.h"
#include "ui/button.h"
#include "ui/check_box.h"

#include <wx/filefn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace guitest;

namespace {

constexpr int kRearWindow = 1, kVertigo = 2;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string U(const wxString& s) { return std::string(s.utf8_str()); }

class ScanWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        m_Tree = fs::path(m_Dir.path()) / "My Videos";
        fs::create_directories(m_Tree);
        m_LastFolder = LastScanFolder;
        LastScanFolder = wxString::FromUTF8(m_Tree.string());
        m_StepMs = ScanStepMilliseconds;
        // The small database's two movies that a name can stand for.
        ScanWindowLinks.m_Match = [](const wxString& name) {
            const wxString lower = name.Lower();
            return lower.Contains("vertigo") ? kVertigo : lower.Contains("window") ? kRearWindow : 0;
        };
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        ScanWindowLinks = ScanWalkLinks();
        ScanStepMilliseconds = m_StepMs;
        LastScanFolder = m_LastFolder;
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        wxLog::SetLogLevel(wxLOG_Max);
    }

    // `folders` folders of `files` matched videos each.
    void MakeLargeTree(int folders, int files)
    {
        for (int f = 0; f < folders; ++f)
            for (int i = 0; i < files; ++i)
                Touch(m_Tree / ("folder " + std::to_string(1000 + f)) / ("Vertigo CD" + std::to_string(i) + ".avi"));
    }

    // The window as the Tools menu opens it, raised with the pointer on it
    // (a window manager would give it the keyboard so).
    CPanelScanHDD* Open()
    {
        CFrameMain* main = MakeMain(900, 650);
        (new CFrame(main, ScanWindowTitle, FrameScanHDD, 0, 0, 0))->Show();
        if (!PumpUntil([] { return Panel() && Panel()->IsShownOnScreen(); }))
            return nullptr;
        CPanelScanHDD* panel = Panel();
        panel->m_Frame->Raise();
        guitest::MovePointer(guitest::OnScreen(panel, wxPoint(kScanPanelWidth / 2, 40)));
        return panel;
    }
    static CPanelScanHDD* Panel()
    {
        for (const char* title : {ScanWindowTitle, "Scan preview", "Real scan"}) {
            std::vector<CFrame*> frames = FramesTitled(title);
            if (frames.size() == 1)
                return dynamic_cast<CPanelScanHDD*>(frames[0]->m_Panel);
        }
        return nullptr;
    }
    void Click(CButton* button)
    {
        guitest::MovePointer(guitest::OnScreen(button, wxPoint(button->m_Width / 2, 10)));
        guitest::Click();
    }
    static bool Finished() { return Panel() && Panel()->State() == ScanPanelState::Finished; }

    testsupport::TempDir m_Dir;
    fs::path m_Tree;
    wxString m_LastFolder;
    int m_StepMs = 15;
    wxUIActionSimulator m_Sim;
};

TEST_F(ScanWindowTest, the_window_offers_a_preview_first_and_tab_then_enter_starts_a_real_scan)
{
    Touch(m_Tree / "Vertigo (1958).avi");
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClientSize(), wxSize(520, 190));
    EXPECT_EQ(panel->m_Frame->GetClientSize(), wxSize(520, 190));
    ASSERT_NE(panel->m_RealScanButton, nullptr);
    EXPECT_EQ(panel->m_FirstButton->m_Caption, "Scan preview");
    EXPECT_TRUE(panel->m_FirstButton->m_Bold);
    EXPECT_EQ(panel->m_RealScanButton->m_Caption, "Real scan");
    EXPECT_FALSE(panel->m_RealScanButton->m_Bold);
    EXPECT_EQ(panel->m_FirstButton->GetPosition().y, 105);
    EXPECT_EQ(panel->m_RealScanButton->GetPosition().x,
              panel->m_FirstButton->GetPosition().x + panel->m_FirstButton->m_Width + 10);
    EXPECT_TRUE(panel->m_SubfoldersBox->GetValue());
    EXPECT_EQ(panel->m_SubfoldersBox->GetPosition().y, 152);
    EXPECT_EQ(panel->m_SubfoldersBox->GetSize(), wxSize(12, 12));
    EXPECT_EQ(checkboxpixels::Misdrawn(panel->m_SubfoldersBox), "");
    ScreenImage(panel).SaveFile(TestOutputPath("scan_window_choosing.png"), wxBITMAP_TYPE_PNG);

    // Each button as drawn with its highlight before Tab.
    CButton* const buttons[] = {panel->m_FirstButton, panel->m_RealScanButton};
    std::vector<wxImage> before;
    for (CButton* button : buttons)
        before.push_back(ScreenImage(button));
    m_Sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([panel] { return panel->m_RealScanButton && panel->m_RealScanButton->m_Bold; }))
        << "Tab moves the highlight";
    EXPECT_FALSE(panel->m_FirstButton->m_Bold);
    // Both buttons repaint: the screen, as Tab left it, shows each in the
    // look a fresh paint gives it now.
    for (size_t i = 0; i < std::size(buttons); ++i) {
        CButton* button = buttons[i];
        EXPECT_TRUE(RunUntil([&] { return DifferingPixels(ScreenImage(button, false), before[i]) > 0; }))
            << U(button->m_Caption) << " still shows its old highlight";
        const wxImage shown = ScreenImage(button, false);
        EXPECT_EQ(DifferingPixels(shown, ScreenImage(button)), 0) << U(button->m_Caption);
    }
    m_Sim.Char(WXK_RETURN);
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    EXPECT_EQ(Panel()->m_Frame->GetTitle(), "Real scan");
    EXPECT_FALSE(Panel()->m_SubfoldersBox->IsShown());
    EXPECT_EQ(Panel()->m_FirstButton->m_Caption, "Finished");
    EXPECT_EQ(Panel()->m_AddedCount, 1u);
    EXPECT_EQ(OwnedVideoTable.GetSize(), 2) << "one video recorded";
    EXPECT_TRUE(CollectionChanged) << "a real scan saves once at its end";
}

// The folder to be scanned is named while choosing; a path too long for the
// window loses its middle, its start and its end shown, none of it cut at
// the window's edges.
// The folder to be scanned is named while choosing; a path too long for the
// window loses its middle, its line centred and cut at neither edge.
TEST_F(ScanWindowTest, a_folder_too_long_for_the_window_is_named_before_the_scan_without_its_middle)
{
    const fs::path folder = m_Tree / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c') / "The Films";
    fs::create_directories(folder);
    LastScanFolder = wxString::FromUTF8(folder.string());
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    const wxImage screen = ScreenImage(panel);
    ASSERT_EQ(screen.GetWidth(), kScanPanelWidth);
    // The dark glyphs of the folder's line, by column.
    std::vector<int> ink(kScanPanelWidth, 0);
    for (int y = kScanFolderLineY - 4; y < kScanFolderLineY + 18; ++y)
        for (int x = 0; x < kScanPanelWidth; ++x)
            ink[x] += screen.GetRed(x, y) < 90 && screen.GetGreen(x, y) < 90 && screen.GetBlue(x, y) < 90;
    const auto first = std::find_if(ink.begin(), ink.end(), [](int n) { return n > 0; });
    ASSERT_NE(first, ink.end()) << "no folder line";
    const int left = static_cast<int>(first - ink.begin());
    const int right =
        kScanPanelWidth - 1 - static_cast<int>(std::find_if(ink.rbegin(), ink.rend(), [](int n) { return n > 0; }) - ink.rbegin());
    EXPECT_GE(left, 8) << "the line runs into the left edge";
    EXPECT_LE(right, kScanPanelWidth - 9) << "the line runs into the right edge";
    EXPECT_LE(std::abs((left + right) / 2 - kScanPanelWidth / 2), 3) << "not centred: " << left << " to " << right;
}

TEST_F(ScanWindowTest, a_click_on_the_box_leaves_the_subfolders_out_and_escape_does_nothing)
{
    Touch(m_Tree / "Vertigo.avi");
    Touch(m_Tree / "deeper" / "Rear Window.avi");
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    CCheckBox* box = panel->m_SubfoldersBox;
    guitest::MovePointer(guitest::OnScreen(box, wxPoint(6, 6)));
    m_Sim.MouseClick();
    ASSERT_TRUE(PumpUntil([box] { return !box->GetValue(); })) << "the click clears the box";
    guitest::MovePointer(guitest::OnScreen(panel, wxPoint(kScanPanelWidth / 2, 40)));
    guitest::PressKey(WXK_ESCAPE);
    ASSERT_EQ(Panel(), panel) << "Escape leaves the window open";
    EXPECT_EQ(panel->State(), ScanPanelState::Choosing);
    m_Sim.Char(WXK_RETURN);
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    EXPECT_FALSE(Panel()->m_IncludeSubfolders);
    EXPECT_EQ(Panel()->m_AddedCount, 1u) << "only the chosen folder's own file";
    EXPECT_EQ(Panel()->m_Frame->GetTitle(), "Scan preview");
}

TEST_F(ScanWindowTest, abort_during_a_large_scan_ends_after_the_folder_in_hand_and_paints_the_counters)
{
    MakeLargeTree(80, 50);
    ScanStepMilliseconds = 0; // one piece of work per step: the scan lasts
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    Click(panel->m_FirstButton); // "Scan preview"
    ASSERT_TRUE(RunUntil([] { return Panel() && Panel()->m_AddedCount >= 60; }));
    panel = Panel();
    ASSERT_EQ(panel->State(), ScanPanelState::Scanning);
    EXPECT_EQ(panel->m_Frame->GetTitle(), "Scan preview");
    ASSERT_EQ(panel->m_FirstButton->m_Caption, "Abort");

    // The counters are painted as the scan goes: the line of the added
    // count holds dark text pixels that the background lacks.
    const wxImage shot = ScreenImage(panel);
    shot.SaveFile(TestOutputPath("scan_window_scanning.png"), wxBITMAP_TYPE_PNG);
    int dark = 0;
    for (int y = 67; y < 82; ++y)
        for (int x = 100; x < 420; ++x)
            if (shot.GetRed(x, y) < 60 && shot.GetGreen(x, y) < 60 && shot.GetBlue(x, y) < 60)
                ++dark;
    EXPECT_GT(dark, 40) << "the added count is drawn";

    Click(panel->m_FirstButton); // "Abort"
    ASSERT_TRUE(RunUntil([] { return Finished(); }, 60));
    panel = Panel();
    EXPECT_EQ(panel->m_FirstButton->m_Caption, "Finished");
    EXPECT_LT(panel->m_AddedCount, 4000u) << "the scan stopped early";
    EXPECT_EQ(panel->m_AddedCount % 50, 0u) << "only whole folders: the one in hand was finished";
    EXPECT_EQ(OwnedVideoTable.GetSize(), 1) << "a preview records nothing";
}

TEST_F(ScanWindowTest, the_close_box_during_a_real_scan_stops_it_keeps_what_it_recorded_and_closes)
{
    MakeLargeTree(80, 50);
    ScanStepMilliseconds = 0;
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->OnChar(9);
    panel->OnChar(13); // a real scan
    ASSERT_TRUE(RunUntil([] { return Panel() && Panel()->m_AddedCount >= 30; }));
    ASSERT_EQ(Panel()->State(), ScanPanelState::Scanning);
    CollectionChanged = false;

    // What the window manager's close box sends: a close that may be vetoed.
    CFrame* frame = Panel()->m_Frame;
    frame->Close(false);
    EXPECT_FALSE(frame->IsBeingDeleted()) << "the window waits for its scan";
    ASSERT_TRUE(RunUntil([] { return FramesTitled("Real scan").empty(); }, 30)) << "and closes once it has stopped";
    const int recorded = OwnedVideoTable.GetSize() - 1;
    EXPECT_GE(recorded, 30);
    EXPECT_LT(recorded, 4000);
    EXPECT_TRUE(CollectionChanged) << "what the scan recorded is saved";
    EXPECT_FALSE(CollectionSaveFailed);
    EXPECT_TRUE(MainFrame.load()->IsEnabled()) << "the other windows are free again";
}

TEST_F(ScanWindowTest, finished_writes_the_report_opens_it_and_closes_and_an_empty_scan_writes_none)
{
    CFakePlatformScope platform;
    Touch(m_Tree / "Rear.Window.1954.mkv");
    Touch(m_Tree / "sub" / "holiday.avi");
    Touch(m_Tree / "sub" / "notes.txt");
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    m_Sim.Char(WXK_RETURN); // the highlighted "Scan preview"
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    EXPECT_EQ(Panel()->m_AddedCount, 1u);
    EXPECT_EQ(Panel()->m_FailedCount, 1u);
    m_Sim.Char(WXK_RETURN); // "Finished"
    ASSERT_TRUE(PumpUntil([] { return Panel() == nullptr; }));
    const wxString path = ScanReportPath();
    ASSERT_EQ(platform->m_Opened.size(), 1u);
    EXPECT_EQ(platform->m_Opened[0], path);
    std::ifstream in(U(path));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("***************************************************\n* WARNING", 0), 0u) << text;
    EXPECT_NE(text.find((m_Tree / "sub" / "holiday.avi").string() + "  (" + ScanNoTitleReason + ")\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find((m_Tree / "Rear.Window.1954.mkv").string() + "\n=> Rear Window (1954)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("notes.txt"), std::string::npos);

    // Nothing matched and nothing failed: no report, the window just closes.
    fs::remove_all(m_Tree);
    fs::create_directories(m_Tree);
    (new CFrame(MainFrame.load(), ScanWindowTitle, FrameScanHDD, 0, 0, 0))->Show();
    ASSERT_TRUE(PumpUntil([] { return Panel() != nullptr; }));
    Panel()->PressButton(10);
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    Panel()->PressButton(10);
    ASSERT_TRUE(PumpUntil([] { return Panel() == nullptr; }));
    EXPECT_EQ(platform->m_Opened.size(), 1u) << "nothing more was opened";
}

// While the scan runs, each change of a counter is painted at once: the
// counters' lines on the screen differ after each video counted, before the
// scan ends.
TEST_F(ScanWindowTest, the_counters_on_the_screen_change_with_each_video_counted_while_the_scan_runs)
{
    // The unmatched one first (by name): only the failed count changes then,
    // and the end's repaint comes two videos later.
    Touch(m_Tree / "Holiday.avi");
    Touch(m_Tree / "Rear.Window.1954.mkv");
    Touch(m_Tree / "Vertigo.1958.avi");
    // Each name is matched only once the test lets it through.
    auto allowed = std::make_shared<std::atomic<int>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    const auto match = ScanWindowLinks.m_Match;
    ScanWindowLinks.m_Match = [allowed, calls, match](const wxString& name) {
        const int n = (*calls)++;
        for (int i = 0; i < 30000 && *allowed <= n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return match(name);
    };
    // A failed check lets the rest through, so that the worker ends.
    struct LetThrough {
        std::shared_ptr<std::atomic<int>> m_Allowed;
        ~LetThrough() { *m_Allowed = 1000; }
    } letThrough{allowed};
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->PressButton(10); // "Scan preview"
    ASSERT_TRUE(RunUntil([] { return Panel() && Panel()->State() == ScanPanelState::Scanning; }));
    panel = Panel();
    // The three counters' lines, as the screen shows them.
    auto counters = [] { return ScreenImage(Panel(), false).GetSubImage(wxRect(0, 64, kScanPanelWidth, 70)); };
    auto counted = [] { return Panel()->m_AddedCount + Panel()->m_AlreadyCount + Panel()->m_FailedCount; };
    ASSERT_TRUE(RunUntil([&] { return *calls >= 1 && DifferingPixels(counters(), ScreenImage(Panel()).GetSubImage(
                                                             wxRect(0, 64, kScanPanelWidth, 70))) == 0; }));
    wxImage before = counters();
    for (unsigned n = 1; n <= 3; ++n) {
        *allowed = static_cast<int>(n);
        ASSERT_TRUE(RunUntil([&] { return counted() == n; }, 30)) << n;
        if (n == 1) {
            EXPECT_EQ(Panel()->m_FailedCount, 1u) << "the first name is the unmatched one";
        }
        if (n < 3) {
            ASSERT_EQ(Panel()->State(), ScanPanelState::Scanning) << n;
        }
        EXPECT_TRUE(RunUntil([&] { return DifferingPixels(counters(), before) > 0; }, 5))
            << "the counters on the screen stay as they were after video " << n;
        before = counters();
    }
    *allowed = 1000;
    ASSERT_TRUE(RunUntil([] { return Finished(); }, 30));
    EXPECT_EQ(Panel()->m_AddedCount, 2u);
    EXPECT_EQ(Panel()->m_FailedCount, 1u);
}

TEST_F(ScanWindowTest, the_window_is_drawn_as_its_pictures_while_choosing_scanning_and_finished)
{
    CFakePlatformScope platform;
    // The folder named relative to the working folder: the first line shows
    // the same text wherever the build lies.
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(m_Dir.path())));
    LastScanFolder = "My Videos";
    // The matching waits until the scanning state's picture is taken: the
    // counters stay at nought meanwhile.
    // A video in a subfolder too: the first line keeps the chosen folder
    // while the walk goes below it.
    Touch(m_Tree / "Rear.Window.1954.mkv");
    Touch(m_Tree / "sub" / "holiday.avi");
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto match = ScanWindowLinks.m_Match;
    ScanWindowLinks.m_Match = [release, match](const wxString& name) {
        for (int i = 0; i < 3000 && !*release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return match(name);
    };
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    ExpectWindowPicture(panel->m_Frame, "scan_choosing");
    {
        std::vector<PlacedText> texts;
        for (const ScanTextLine& line : ScanChoosingLines())
            texts.push_back({line.m_Text.utf8_string(), wxRect(0, line.m_Y - 5, kScanPanelWidth, 22), line.m_Y, 10});
        // Right of the box, which stands level with it.
        const int boxRight = panel->m_SubfoldersBox->GetRect().GetRight();
        texts.push_back({ScanBoxText, wxRect(boxRight + 2, kScanBoxTextY - 5, kScanPanelWidth - boxRight - 2, 22),
                         kScanBoxTextY, 10});
        // The folder to be scanned, named before the scan starts.
        texts.push_back({std::string(ScanFolderPrefix) + "My Videos", wxRect(0, kScanFolderLineY - 5, kScanPanelWidth, 22),
                         kScanFolderLineY, 10});
        ExpectTahomaBaselines(panel, texts);
    }
    panel->PressButton(10); // "Scan preview"
    Pump(5);
    ASSERT_EQ(Panel()->State(), ScanPanelState::Scanning);
    ExpectWindowPicture(Panel()->m_Frame, "scan_scanning");
    EXPECT_EQ(Panel()->State(), ScanPanelState::Scanning) << "the scan ended before its picture";
    *release = true;
    ASSERT_TRUE(RunUntil([] { return Finished(); }, 30));
    EXPECT_EQ(Panel()->m_AddedCount, 1u);
    EXPECT_EQ(Panel()->m_FailedCount, 1u);
    ExpectWindowPicture(Panel()->m_Frame, "scan_finished");
    wxSetWorkingDirectory(before);
}

TEST_F(ScanWindowTest, a_report_that_cannot_be_written_is_named_with_its_reason_and_the_records_stay)
{
    CFakePlatformScope platform;
    Touch(m_Tree / "Vertigo.avi");
    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->PressButton(11);
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    ASSERT_EQ(OwnedVideoTable.GetSize(), 2);
    // A folder stands where the report goes: it cannot be written.
    const wxString report = ScanReportPath();
    fs::remove(U(report));
    fs::create_directories(U(report) + "/in the way");
    Panel()->PressButton(10);
    ASSERT_TRUE(PumpUntil([] { return FramesTitled("Message").size() == 1; })) << "the failure is shown";
    EXPECT_TRUE(platform->m_Opened.empty()) << "nothing is opened";
    EXPECT_EQ(OwnedVideoTable.GetSize(), 2) << "the scan's records are kept";
    EXPECT_FALSE(CollectionSaveFailed);
    fs::remove_all(U(report));
}

// The main road over the sample database with the real matcher: a real scan
// of a folder tree puts its videos in the owned list and on the movie pages.
class ScanMainRoadTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        ScanWindowTest::SetUp();
        ScanWindowLinks = ScanWalkLinks(); // the real matcher
        m_Database = c4_Storage(SampleDatabasePath().c_str(), 0);
        BindMovieDatabase(m_Database);
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        DatabaseMovieCount = MovieTable.GetSize();
        // The collection again, for the movies of this database.
        WorkingCopy = c4_Storage();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path() + "/road"), CollectionOpenResult::Created);
    }
    static int MovieRow(const char* title, int year)
    {
        for (int r = 1; r < MovieTable.GetSize(); ++r)
            if (std::string(col::Title(MovieTable[r])) == title && col::Year(MovieTable[r]) == year)
                return r;
        return -1;
    }
    c4_Storage m_Database;
};

TEST_F(ScanMainRoadTest, a_real_scan_shows_its_videos_in_the_owned_list_and_on_the_movie_pages)
{
    CFakePlatformScope platform;
    const int casablanca = MovieRow("Casablanca", 1942);
    ASSERT_GT(casablanca, 0);
    Touch(m_Tree / "Classics" / "Casablanca (1942).avi");
    Touch(m_Tree / "Classics" / "Casablanca (1942).srt");
    Touch(m_Tree / "Classics" / "xqzvw kjqpf.mkv");

    CPanelScanHDD* panel = Open();
    ASSERT_NE(panel, nullptr);
    ConnectCollectionSeams();
    // The movie's page is open while the scan runs.
    ItemPanel->ShowMovie(casablanca);
    ASSERT_FALSE(ItemPanel->m_Header->m_Owned);
    guitest::PressKey(WXK_TAB);
    m_Sim.Char(WXK_RETURN); // "Real scan"
    ASSERT_TRUE(RunUntil([] { return Finished(); }));
    EXPECT_EQ(Panel()->m_AddedCount, 1u);
    EXPECT_EQ(Panel()->m_FailedCount, 1u);
    // At the scan's end the open page shows the video, as after a store of
    // the video editor.
    EXPECT_TRUE(ItemPanel->m_Header->m_Owned) << "the page still shows the movie as not owned";
    ASSERT_EQ(ItemPanel->m_OwnedBox->m_Lines.size(), 1u) << "the page's owned videos did not follow the scan";
    EXPECT_EQ(U(ItemPanel->m_OwnedBox->m_Lines[0].m_Name), "avi");
    m_Sim.Char(WXK_RETURN); // "Finished": the report, then the window closes
    ASSERT_TRUE(PumpUntil([] { return Panel() == nullptr; }));
    ASSERT_EQ(platform->m_Opened.size(), 1u);

    // The owned list holds the movie, and its page lists the video.
    TheButtonLinks.m_PresetMovieList(1);
    Pump(10);
    std::vector<int> rows;
    for (int i = 0; i < MovieFilterGrid->AvailableRows(); ++i)
        rows.push_back(MovieFilterGrid->RowIdAt(i));
    EXPECT_EQ(rows, (std::vector<int>{casablanca}));
    ItemPanel->ShowMovie(casablanca);
    Pump(5);
    EXPECT_TRUE(ItemPanel->m_Header->m_Owned);
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_EQ(owned->m_Lines.size(), 1u);
    EXPECT_EQ(U(owned->m_Lines[0].m_Name), "avi");
    const int record = col::RowId(MovieRecordIndex[casablanca]);
    const int video = col::FirstVideo(MovieRecord(record));
    ASSERT_GT(video, 0);
    EXPECT_EQ(U(latin1::ToWx(static_cast<const char*>(col::Location(OwnedVideoTable[video])))),
              (m_Tree / "Classics" / "Casablanca (1942).avi").string());
    DisconnectCollectionSeams();
}

} // namespace

