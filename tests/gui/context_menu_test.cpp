// The pop-up menu in the main window on the sample database: every kind
// opened from its tab, its sort box or a test trigger, its rows drawn, the
// pointer and press and release rules, the closing timer, the scroll bar of
// a tall menu, the keys, the row pictures with their hover zoom, and what
// choosing a row does.
#include "badge_pixels.h"
#include "cut_ink.h"
#include "gui_fixture.h"
#include "picture_state.h"
#include "reference_picture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/textkeys.h"
#include "pages/panel_item.h"
#include "pages/icon.h"
#include "pages/page_switch.h"
#include "pages/panel_media.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "services/thread.h"
#include "test_clock.h"
#include "tests/support/test_support.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/menu_layout.h"
#include "ui/message_panel.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "ui/scrollbar.h"
#include "search/search_globals.h"
#include "shell/thread_events.h"

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace guitest;

std::string S(const wxString& s) { return std::string(s.utf8_str()); }

std::string BuildFolder()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    return dir.substr(0, dir.rfind('/')) + "/..";
}

// The movie of the sample database with the most videos on sale, counting
// the videos of its packs.
int MovieWithMostVideos()
{
    int best = 0, most = -1;
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        int count = 0;
        for (int v = col::FirstVideo(MovieTable[m]); InRange(v, ExistingVideoChain.GetSize()) && count < 10000;
             v = col::Next(ExistingVideoChain[v]))
            ++count;
        for (int l = col::FirstPackLink(MovieTable[m]); InRange(l, PackLinkTable.GetSize()) && count < 10000;
             l = col::NextOfMovie(PackLinkTable[l]))
            for (int pv = col::FirstVideo(ExistingPackTable[col::PackRef(PackLinkTable[l])]);
                 InRange(pv, ExistingPackVideoChain.GetSize()) && count < 10000; pv = col::Next(ExistingPackVideoChain[pv]))
                ++count;
        if (count > most) {
            most = count;
            best = m;
        }
    }
    return best;
}

// The application object owns the queue timer in the program; here a small
// handler forwards its ticks.
class MenuQueueSink : public wxEvtHandler {
public:
    MenuQueueSink() { Bind(wxEVT_TIMER, [](wxTimerEvent& e) { OnQueueTimerTick(e.GetTimer()); }); }
};

class MenuTest : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        PreparePictureDrawing();
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        // Portable mode: the settings the menus write (sort orders, the scan
        // folder) stay in memory and never reach the user's files.
        m_SavedPortable = PortableMode;
        m_SavedSettings = SettingsText;
        PortableMode = true;
        SettingsText.clear();
        MovieDatabase = c4_Storage((BuildFolder() + "/Databases/english.movies.dat").c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing";
        LoadPricesFile(wxString::FromUTF8(BuildFolder() + "/Databases/english.movies.prices.dat"));
        ProgramPaths::Init(wxString::FromUTF8(m_Dir.path() + "/shared/"), wxString::FromUTF8(m_Dir.path() + "/user/"));
        MakeDirs(GetPictureFolder());
        ClearMissingPictures();
        PictureQueue.Clear();
        PictureIndexReady = false;
        // A collection in memory with one record, for the owned videos.
        WorkingCopy = c4_Storage();
        BindCollectionViews(WorkingCopy);
        ResetCollectionState();
        for (c4_View* v : {&UserMediaTypeTable, &UserEditionTable, &UserLanguageTable}) {
            v->SetSize(4);
        }
        col::Text(UserMediaTypeTable[1]) = "DVD R1";
        col::Text(UserMediaTypeTable[2]) = "DVD R2";
        col::Text(UserMediaTypeTable[3]) = "BLU-RAY";
        col::Text(UserLanguageTable[1]) = "english";
        col::Text(UserEditionTable[1]) = "Director's Cut";
        OwnedVideoTable.SetSize(1);
        OwnedPackTable.SetSize(1);
        OwnedPackLinkTable.SetSize(1);
        OwnedPackElementTable.SetSize(1);
        MovieRecordBlocks.SetSize(1);
        c4_View(col::Block(MovieRecordBlocks[0])).SetSize(2);
        CollectionMovieCount = 2;
        m_Movie = MovieWithMostVideos();
        CurrentMovie = m_Movie;
        CurrentSeriesId = col::SeriesId(MovieTable[m_Movie]);
        col::DatabaseRow(MovieRecord(1)) = m_Movie;
        CurrentMovieRecord = 1;
        TheMenuLinks = MenuLinks();
        TheMenuLinks.m_OpenWebPage = [this](const wxString& a) { m_Log.push_back("web " + S(a)); };
        TheMenuLinks.m_PlayVideo = [this](const wxString& l, int m) { m_Log.push_back("play " + S(l) + " " + std::to_string(m)); };
        TheMenuLinks.m_AssociateVideoFile = [this] { m_Log.push_back("associate"); };
        TheMenuLinks.m_SetMovieFilter = [this](int k, int v, const wxString& t) {
            m_Log.push_back("movie filter " + std::to_string(k) + " " + std::to_string(v) + " " + S(t));
        };
        TheMenuLinks.m_SetPersonFilter = [this](int k, int v, const wxString& t) {
            m_Log.push_back("person filter " + std::to_string(k) + " " + std::to_string(v) + " " + S(t));
        };
        TheMenuLinks.m_AddFilter = [this](const wxString& l) { m_Log.push_back("add " + S(l)); };
        TheMenuLinks.m_RemoveFilter = [this](const wxString& l) { m_Log.push_back("remove " + S(l)); };
        TheMenuLinks.m_OptionalFilters = [](bool shown) {
            return shown ? std::vector<wxString>{"Director", "Studio"}
                         : std::vector<wxString>{"Language", "Subtitle", "Edition"};
        };
        m_Main = MakeMain(1000, 760);
        m_Main->m_QueueTimer.SetOwner(&m_Sink);
        m_Main->Raise();
        m_Menu = ContextMenu;
        ASSERT_NE(m_Menu, nullptr);
        // Without a window manager the keys follow the pointer.
        guitest::MovePointer(guitest::OnScreen(m_Main, wxPoint(500, 400)));
    }

    void TearDown() override
    {
        TheMenuLinks = MenuLinks();
        PictureIndexReady = false;
        PictureQueue.Clear();
        ShellTest::TearDown();
        ResetPrices();
        WorkingCopy = c4_Storage();
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        ResetCollectionState();
        CurrentSeriesId = 0;
        PortableMode = m_SavedPortable;
        SettingsText = m_SavedSettings;
    }

    // Clicks the tab button (the menu opens on the press).
    void PressTab(int id)
    {
        CButton* tab = m_Main->m_TabButtons[id];
        guitest::MovePointer(guitest::OnScreen(tab, wxPoint(10, 10)));
        guitest::PressButton();
        guitest::ReleaseButton();
        ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); })) << "the menu of tab " << id;
        guitest::Settle();
    }

    // Pops the menu of the kind up at a point of the main window.
    void Open(int kind, const wxPoint& at = wxPoint(500, 400))
    {
        const wxPoint screen = guitest::OnScreen(m_Main, at);
        guitest::MovePointer(screen);
        m_Menu->m_Kind = kind;
        m_Menu->Popup(screen.x, screen.y);
        ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); })) << "kind " << kind;
        guitest::Settle();
    }

    wxPoint RowPoint(int row, int x = 40) const
    {
        return guitest::OnScreen(m_Menu,
            wxPoint(x, 1 + m_Menu->m_ScrollOffset + row * m_Menu->m_RowHeight + m_Menu->m_RowHeight / 2));
    }

    void MoveTo(const wxPoint& p)
    {
        guitest::MovePointer(p);
    }

    void ClickRow(int row)
    {
        MoveTo(RowPoint(row));
        guitest::PressButton();
        guitest::ReleaseButton();
        guitest::Settle();
    }

    // The menu's pixels as the X server shows them.
    wxImage Screenshot()
    {
        m_Menu->Refresh();
        m_Menu->Update();
        Settle();
        AwaitDrawing();
        return ScreenArea(m_Menu->GetScreenRect());
    }

    static int CountColour(const wxImage& image, const wxRect& area, unsigned char r, unsigned char g,
                           unsigned char b)
    {
        int count = 0;
        if (!image.IsOk())
            return 0;
        for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y)
            for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x)
                if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b)
                    ++count;
        return count;
    }

    // Pixels much darker than the menu's background (lines drawn dotted are
    // smoothed by the toolkit).
    static int DarkCount(const wxImage& image, const wxRect& area)
    {
        int count = 0;
        for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y)
            for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x)
                if (image.GetRed(x, y) < 120)
                    ++count;
        return count;
    }

    // Pixels of the row in the back buffer that are drawn in the colour.
    int BufferCount(int row, unsigned char r, unsigned char g, unsigned char b)
    {
        const wxImage image = m_Menu->BackBuffer().ConvertToImage();
        return CountColour(image, wxRect(0, row * m_Menu->m_RowHeight, image.GetWidth(), m_Menu->m_RowHeight), r, g, b);
    }
    int BlueIn(int row) { return BufferCount(row, 0, 35, 255); }


    // Closes the secondary frames as their close boxes would.
    static void CloseFrames()
    {
        for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            if (w != MainFrame.load() && !w->IsBeingDeleted())
                w->Close(true);
        guitest::Settle();
    }

    static CPanelMedia* OpenEditor()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<CFrame*>(w))
                if (f->m_Kind == FrameMediaEditor && !f->IsBeingDeleted())
                    return static_cast<CPanelMedia*>(f->m_Panel);
        return nullptr;
    }

    int AddOwnedVideo(int mediaRow, int edition, const char* location)
    {
        const int v = OwnedVideoTable.GetSize();
        OwnedVideoTable.SetSize(v + 1);
        c4_RowRef r = OwnedVideoTable[v];
        col::Ref(r) = 1;
        col::MediaType(r) = mediaRow - 1;
        col::Edition(r) = edition;
        std::string languages;
        AppendIdListRow(languages, 1);
        col::Languages(r) = languages.c_str();
        col::Location(r) = location;
        col::Next(r) = col::FirstVideo(MovieRecord(1));
        col::FirstVideo(MovieRecord(1)) = v;
        return v;
    }

    static std::string JpegOfSize(int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
        testsupport::TempDir dir;
        image.SaveFile(wxString::FromUTF8(dir.file("p.jpg")), wxBITMAP_TYPE_JPEG);
        return testsupport::ReadFile(dir.file("p.jpg"));
    }

    void PutPicture(int table, int id, int size, const std::string& bytes)
    {
        const std::string path = S(GetPictureFileName(PictureId(id), table, size, wxString()));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteFile(path, bytes);
    }

    testsupport::TempDir m_Dir;
    MenuQueueSink m_Sink;
    CFrameMain* m_Main = nullptr;
    CContextMenu* m_Menu = nullptr;
    wxUIActionSimulator m_Sim;
    std::vector<std::string> m_Log;
    int m_Movie = 0;
    bool m_SavedPortable = false;
    wxString m_SavedSettings;
};

// ---- Tabs ----------------------------------------------------------------------

TEST_F(MenuTest, the_tools_tab_opens_its_menu_below_the_tab_and_settings_opens_its_frame)
{
    PressTab(ButtonTabTools);
    EXPECT_EQ(m_Menu->m_Kind, MenuTools);
    EXPECT_EQ(MenuOpener, m_Main->m_TabButtons[ButtonTabTools]);
    ASSERT_EQ(m_Menu->m_RowCount, 5);
    EXPECT_EQ(m_Menu->GetSize(), wxSize(150, 119));
    const wxPoint tab = m_Main->m_TabButtons[ButtonTabTools]->GetPosition();
    EXPECT_EQ(m_Menu->GetPosition(), wxPoint(tab.x, tab.y + 19));
    EXPECT_EQ(m_Menu->m_Selection, -1) << "no row preselected";
    EXPECT_EQ(BlueIn(0), 0);
    EXPECT_TRUE(m_Menu->HasCapture());

    const wxImage shot = Screenshot();
    EXPECT_GE(CountColour(shot, wxRect(0, 0, 148, 1), 102, 102, 126), 140) << "the top border";
    EXPECT_GT(CountColour(shot, wxRect(148, 2, 1, 115), 148, 148, 148), 100) << "the shadow";
    EXPECT_GT(CountColour(shot, wxRect(5, 1 + 3 * 23, 100, 23), 0, 0, 0), 20) << "the text of Settings";

    // The pointer over "Settings" draws it in blue; the row it leaves is
    // black again.
    MoveTo(RowPoint(2));
    EXPECT_EQ(m_Menu->m_Selection, 2);
    EXPECT_GT(BlueIn(2), 20);
    MoveTo(RowPoint(3));
    EXPECT_EQ(m_Menu->m_Selection, 3);
    EXPECT_EQ(BlueIn(2), 0);
    EXPECT_GT(BlueIn(3), 20);
    EXPECT_GT(CountColour(Screenshot(), wxRect(5, 1 + 3 * 23, 100, 23), 0, 35, 255), 20) << "on screen too";

    ClickRow(3);
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(MenuOpener, nullptr);
    EXPECT_EQ(m_Main->m_TabButtons[ButtonTabTools]->m_State, ButtonNormal) << "the tab is normal again";
    EXPECT_EQ(FramesTitled("Settings").size(), 1u);
    EXPECT_FALSE(m_Menu->HasCapture());
}

TEST_F(MenuTest, hiding_the_menu_runs_no_event_queued_behind_the_handler_that_hides_it)
{
    // A key or a click that hides the menu goes on with its own work: the
    // events queued behind it (a second key, a worker's rows) wait for it.
    PressTab(ButtonTabTools);
    ASSERT_TRUE(m_Menu->IsShown());
    bool ran = false;
    wxTimer due;
    due.Bind(wxEVT_TIMER, [&ran](wxTimerEvent&) { ran = true; });
    due.StartOnce(1);
    wxMilliSleep(20); // the timer's turn has come, as a worker's rows or a key would
    {
        // Inside the event loop, as the program's handlers are.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        HideContextMenu();
    }
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_FALSE(m_Menu->HasCapture());
    EXPECT_FALSE(ran) << "an event queued behind the hiding ran inside it";
    EXPECT_TRUE(PumpUntil([&ran] { return ran; }));
}

TEST_F(MenuTest, the_main_windows_arrow_keys_move_the_highlight_of_the_open_menu)
{
    PressTab(ButtonTabTools);
    ASSERT_TRUE(m_Menu->IsShown());
    EXPECT_EQ(m_Menu->m_Selection, -1);
    // The keys as the toolkit hands them to the main window (while the menu
    // holds the pointer, GTK under Xvfb without a window manager delivers no
    // key to the window): its key router moves the menu's highlight.
    auto press = [this](int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(m_Main);
        m_Main->GetEventHandler()->ProcessEvent(down);
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = code;
        up.SetEventObject(m_Main);
        m_Main->GetEventHandler()->ProcessEvent(up);
    };
    press(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([this] { return m_Menu->m_Selection >= 0; }));
    const int first = m_Menu->m_Selection;
    press(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([this, first] { return m_Menu->m_Selection == first + 1; }));
    EXPECT_TRUE(m_Menu->IsShown()) << "the keys move the highlight, they choose nothing";
}

// A quick hand's click: the pointer arrives and 100 ms later the button goes
// down and up at once, all before the program looks at its events, so the
// release is queued before the menu its press pops up takes the pointer.
TEST_F(MenuTest, a_quick_first_click_on_a_tab_opens_its_menu_and_the_menu_stays)
{
    ManualTimerClock clock;
    for (int id : {ButtonTabTools, ButtonTabPersonSearch, ButtonTabHelp, ButtonTabMovieSearch}) {
        CButton* tab = m_Main->m_TabButtons[id];
        m_Sim.MouseMove(guitest::OnScreen(tab, wxPoint(12, 10)));
        wxMilliSleep(100); // paces the input only: the pointer rests a moment
        guitest::InputCounter& input = guitest::InputCounter::Armed();
        const long releases = input.m_ButtonUps;
        m_Sim.MouseClick();
        ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); })) << "the menu of tab " << id;
        guitest::AwaitInput([&input, releases] { return input.m_ButtonUps > releases; });
        // Longer than the closing delay of a pointer outside the menu.
        clock.Advance(MenuClosingDelay + 300);
        EXPECT_TRUE(m_Menu->IsShown()) << "the menu of tab " << id << " closed by itself";
        EXPECT_EQ(MenuOpener, tab);
        // A click on the open menu's tab closes it.
        guitest::Click();
        ASSERT_TRUE(PumpUntil([this] { return !m_Menu->IsShown(); })) << "the menu of tab " << id << " stays";
    }
}

TEST_F(MenuTest, the_help_tab_separates_its_groups_and_opens_pages_and_messages)
{
    PressTab(ButtonTabHelp);
    ASSERT_EQ(m_Menu->m_RowCount, 9);
    EXPECT_EQ(m_Menu->GetSize(), wxSize(230, 211));
    // The dotted lines above rows 1, 6 and 8, none above row 2.
    for (int row : {1, 6, 8, 2}) {
        const wxImage buffer = m_Menu->BackBuffer().ConvertToImage();
        const int black = DarkCount(buffer, wxRect(0, row * 23, 226, 1));
        if (row == 2)
            EXPECT_EQ(black, 0) << "row " << row;
        else
            EXPECT_GT(black, 50) << "row " << row;
    }
    ClickRow(0);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"web https://reelkeeper.org/help.html"}));
    PressTab(ButtonTabHelp);
    ClickRow(8);
    EXPECT_EQ(m_Log.back(), "web https://reelkeeper.org/freeware.html#help");
    PressTab(ButtonTabHelp);
    ClickRow(6);
    EXPECT_EQ(FramesTitled("Reelkeeping Files").size(), 1u);
}

// The help that two rows open is read by every user: its window says it in
// plain words, without a slip of the keys.
TEST_F(MenuTest, the_help_messages_of_the_help_and_tools_rows_say_their_lines_as_written)
{
    struct Case {
        int tab;
        int row;
        const char* title;
        int line;
        const char* text;
    } const cases[] = {
        {ButtonTabHelp, 6, "Reelkeeping Files", 0, "A reelkeeping file is a .reel file that contains all your data."},
        {ButtonTabTools, 0, "Here's how to add an owned video", 1,
         "2) use the ADD button from the \"Owned Videos\" box"},
    };
    for (const Case& c : cases) {
        PressTab(c.tab);
        ClickRow(c.row);
        const std::vector<CFrame*> frames = FramesTitled(c.title);
        ASSERT_EQ(frames.size(), 1u) << c.title;
        ASSERT_TRUE(PumpUntil([&] { return frames[0]->IsShownOnScreen(); })) << c.title;
        const auto* panel = dynamic_cast<const CPanelMessage*>(frames[0]->m_Panel);
        ASSERT_NE(panel, nullptr) << c.title;
        EXPECT_EQ(S(panel->m_Lines[c.line]), c.text) << c.title;
        CloseFrames();
    }
}

TEST_F(MenuTest, scanning_stores_a_new_folder_even_without_its_line_and_opens_the_scan_frame)
{
    const wxString scan = LastScanFolder;
    SettingsText = "mode = 0\n"; // no "scan" line yet
    LastScanFolder = "/home/me";
    wxString answer = "/media/videos";
    std::vector<std::string> asked;
    TheMenuLinks.m_ChooseScanFolder = [&answer, &asked](const wxString& start) {
        asked.push_back(S(start));
        return answer;
    };
    PressTab(ButtonTabTools);
    ClickRow(1);
    EXPECT_EQ(asked, (std::vector<std::string>{"/home/me"})) << "the dialog starts in the last folder";
    EXPECT_EQ(S(LastScanFolder), "/media/videos");
    EXPECT_NE(SettingsText.Find("scan = /media/videos"), wxNOT_FOUND) << S(SettingsText);
    EXPECT_EQ(FramesTitled("Scan preview ? or real scan ?").size(), 1u);
    CloseFrames();

    // The same folder again writes nothing and still opens the frame; a
    // cancelled dialog opens nothing.
    SettingsText = "mode = 0\n";
    PressTab(ButtonTabTools);
    ClickRow(1);
    EXPECT_EQ(SettingsText.Find("scan"), wxNOT_FOUND);
    EXPECT_EQ(FramesTitled("Scan preview ? or real scan ?").size(), 1u);
    CloseFrames();
    answer.clear();
    PressTab(ButtonTabTools);
    ClickRow(1);
    EXPECT_TRUE(FramesTitled("Scan preview ? or real scan ?").empty());
    LastScanFolder = scan;
}

TEST_F(MenuTest, the_movie_search_menu_shows_its_counts_and_presets_the_filter_panel)
{
    OwnedMovieCount = 12;
    FileLinkedMovieCount = 3;
    RatedMovieCount = 0;
    PressTab(ButtonTabMovieSearch);
    ASSERT_EQ(m_Menu->m_RowCount, 7);
    EXPECT_EQ(m_Menu->GetSize(), wxSize(115, 165));
    EXPECT_EQ(m_Menu->m_Items[2].m_State, MenuItemCounted);
    EXPECT_EQ(m_Menu->m_Items[2].m_Code, 12);
    // "(12)" stands right of the text, at 90 - 4 x 4.
    const wxImage buffer = m_Menu->BackBuffer().ConvertToImage();
    EXPECT_GT(CountColour(buffer, wxRect(74, 2 * 23, 20, 23), 0, 0, 0), 5) << "the count";

    ClickRow(3); // "Playable"
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, StatusOwned);
    EXPECT_EQ(S(ItemFilteredSearchPanel->m_StatusText), "owned");
    EXPECT_TRUE(ItemFilteredSearchPanel->IsShown());
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_EQ(m_Log[0], "movie filter 56 4 { video file }") << "the media type takes the video-file entry";
    CloseFrames(); // the empty owned list says so in a message

    PressTab(ButtonTabMovieSearch);
    ClickRow(1); // "Rated"
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, StatusAny) << "rated clears the status";
    EXPECT_EQ(m_Log.back(), "movie filter 5 2 rated");
    CloseFrames();

    PressTab(ButtonTabMovieSearch);
    ClickRow(0);
    EXPECT_TRUE(ItemStringSearchPanel->IsShown()) << "search by title shows the title search";
}

TEST_F(MenuTest, the_person_search_menu_runs_the_rated_search)
{
    RatedPersonCount = 4;
    PressTab(ButtonTabPersonSearch);
    ASSERT_EQ(m_Menu->m_RowCount, 2);
    EXPECT_EQ(m_Menu->m_Items[1].m_Code, 4);
    ClickRow(1);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"person filter 4 1 rated", "person filter 1 0 ", "person filter 2 0 ",
                                               "person filter 3 0 "}));
    EXPECT_TRUE(PersonFilteredSearchPanel->IsShown());
}

// ---- Closing rules ---------------------------------------------------------------

TEST_F(MenuTest, the_menu_closes_after_half_a_second_outside_and_at_once_over_its_tab)
{
    // The closing delay on the test's clock: the input's own waits take no
    // time of it.
    ManualTimerClock clock;
    PressTab(ButtonTabTools);
    CButton* tab = m_Main->m_TabButtons[ButtonTabTools];
    // Out and back within 500 ms keeps it open.
    MoveTo(guitest::OnScreen(m_Main, wxPoint(700, 500)));
    EXPECT_EQ(m_Menu->m_Selection, MenuOutside);
    EXPECT_TRUE(m_Menu->m_Timer.IsRunning());
    clock.Advance(499);
    EXPECT_TRUE(m_Menu->IsShown());
    MoveTo(RowPoint(1));
    EXPECT_FALSE(m_Menu->m_Timer.IsRunning());
    clock.Advance(1000);
    EXPECT_TRUE(m_Menu->IsShown());

    // A press outside does not close it at once; 500 ms outside do.
    MoveTo(guitest::OnScreen(m_Main, wxPoint(700, 500)));
    guitest::PressButton();
    guitest::ReleaseButton();
    EXPECT_TRUE(m_Menu->IsShown());
    clock.Advance(499);
    EXPECT_TRUE(m_Menu->IsShown()) << "closed before half a second outside";
    clock.Advance(1);
    EXPECT_FALSE(m_Menu->IsShown()) << "open after half a second outside";
    EXPECT_EQ(MenuOpener, nullptr);
    EXPECT_EQ(tab->m_State, ButtonNormal);
    EXPECT_FALSE(m_Menu->HasCapture());

    // A press over the tab that opened it closes it at once.
    PressTab(ButtonTabTools);
    MoveTo(guitest::OnScreen(tab, wxPoint(10, 10)));
    EXPECT_EQ(m_Menu->m_Selection, MenuOverOpener);
    guitest::PressButton();
    EXPECT_FALSE(m_Menu->IsShown());
    guitest::ReleaseButton();
}

TEST_F(MenuTest, a_release_runs_the_row_under_the_pointer_and_never_a_heading)
{
    PressTab(ButtonTabHelp);
    MoveTo(RowPoint(2));
    guitest::PressButton();
    MoveTo(RowPoint(5));
    guitest::ReleaseButton();
    EXPECT_TRUE(PumpUntil([this] { return !m_Log.empty(); }));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"web https://reelkeeper.org/55.html"})) << "row 5, where it was released";

    // On the list of videos on sale a heading does nothing and the menu stays.
    Open(MenuExistingVideos);
    int heading = -1;
    for (int r = 0; r < m_Menu->m_RowCount && heading < 0; ++r)
        if (m_Menu->m_Items[r].m_State == MenuItemHeading && RowPoint(r).y < m_Menu->GetScreenRect().GetBottom() - 10)
            heading = r;
    ASSERT_GE(heading, 0);
    ClickRow(heading);
    EXPECT_TRUE(m_Menu->IsShown());
    EXPECT_EQ(OpenEditor(), nullptr);
}

// ---- Sort menus ----------------------------------------------------------------

TEST_F(MenuTest, the_sort_box_opens_its_menu_over_itself_and_a_choice_sorts_the_results)
{
    ItemFilteredSearchPanel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_Controls && MovieFilterGrid->m_Controls->m_OrderBox; }));
    guitest::Settle();
    COrderedBy* box = MovieFilterGrid->m_Controls->m_OrderBox;
    box->SetOrder(8);
    const wxPoint boxAt = box->ClientToScreen(wxPoint(0, 0));
    MoveTo(guitest::OnScreen(box, wxPoint(30, 8)));
    ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); }));
    EXPECT_EQ(m_Menu->m_Kind, MenuResultsOrder);
    ASSERT_EQ(m_Menu->m_RowCount, 3);
    EXPECT_EQ(S(m_Menu->m_Items[2].m_Text), "IMDb Popularity");
    EXPECT_EQ(m_Menu->m_Selection, 2);
    EXPECT_EQ(m_Menu->GetScreenPosition(), wxPoint(boxAt.x, boxAt.y - 56 + 19)) << "its last row over the box";
    EXPECT_GT(BlueIn(2), 10) << "the current order is highlighted";
    // No shadow: the columns right of the border are not shadow grey.
    EXPECT_EQ(CountColour(Screenshot(), wxRect(90, 2, 2, 50), 148, 148, 148), 0);

    // The current order clicked is the order kept: the menu closes and
    // holds the mouse no longer, and the box under the resting pointer
    // does not open it again until the pointer has left the box.
    ClickRow(2);
    EXPECT_FALSE(m_Menu->IsShown()) << "the current order clicked";
    EXPECT_FALSE(m_Menu->HasCapture());
    EXPECT_EQ(box->m_SortOrder, 8);
    MoveTo(guitest::OnScreen(box, wxPoint(34, 9)));
    EXPECT_FALSE(m_Menu->IsShown()) << "opened again under the resting pointer";
    MoveTo(guitest::OnScreen(box, wxPoint(30, -30)));
    MoveTo(guitest::OnScreen(box, wxPoint(30, 8)));
    ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); })) << "the box opens its menu again";
    ClickRow(0);
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(box->m_SortOrder, 0);
    EXPECT_EQ(S(box->m_Label), "Title");
    EXPECT_NE(SettingsText.Find("order3 = 0"), wxNOT_FOUND) << "the order is stored";
}

TEST_F(MenuTest, the_sort_box_draws_its_frame_on_white_with_its_label_centred)
{
    ItemFilteredSearchPanel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_Controls && MovieFilterGrid->m_Controls->m_OrderBox; }));
    guitest::Settle();
    COrderedBy* box = MovieFilterGrid->m_Controls->m_OrderBox;
    box->SetOrder(0);
    const wxImage shot = ScreenImage(box);
    ASSERT_TRUE(shot.IsOk());
    ASSERT_GE(shot.GetWidth(), 90);
    const auto at = [&shot](int x, int y) { return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)); };
    for (const wxPoint& p : {wxPoint(0, 8), wxPoint(89, 8), wxPoint(45, 0), wxPoint(45, 16)})
        EXPECT_TRUE(SameColour(at(p.x, p.y), wxColour(102, 102, 126))) << p.x << "," << p.y << " " << ColourText(at(p.x, p.y));
    EXPECT_TRUE(SameColour(at(2, 15), *wxWHITE)) << ColourText(at(2, 15));
    // The label's ink spans the middle of the box, one pixel right of it.
    int left = 90, right = -1;
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 89; ++x)
            if (!SameColour(at(x, y), *wxWHITE)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no label drawn";
    EXPECT_NEAR((left + right) / 2.0, 46.0, 2.5) << left << ".." << right;
}

TEST_F(MenuTest, a_main_window_that_goes_with_a_tab_menu_open_leaves_the_next_ones_menu_working)
{
    PressTab(ButtonTabTools);
    ASSERT_EQ(MenuOpener, m_Main->m_TabButtons[ButtonTabTools]);
    // The window goes with the menu open, its tab with it.
    MainFrame = nullptr;
    m_Main->Destroy();
    ASSERT_TRUE(PumpUntil([] { return ContextMenu == nullptr; }));
    EXPECT_EQ(MenuOpener, nullptr) << "a deleted tab left as the opener";
    m_Main = MakeMain(1000, 760);
    m_Main->m_QueueTimer.SetOwner(&m_Sink);
    m_Main->Raise();
    m_Menu = ContextMenu;
    ASSERT_NE(m_Menu, nullptr);
    // A row run in the fresh window's menu touches no tab of the old one.
    Open(MenuMoreFilters);
    ClickRow(2);
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(m_Log, (std::vector<std::string>{"add Edition"}));
}

// ---- Filter, add-video and video-file menus (test triggers) --------------------

TEST_F(MenuTest, the_filter_menus_list_hidden_or_shown_filters_and_choose_one)
{
    Open(MenuMoreFilters);
    ASSERT_EQ(m_Menu->m_RowCount, 3);
    EXPECT_EQ(m_Menu->GetSize(), wxSize(120, 3 * 23 + 4));
    EXPECT_EQ(m_Menu->m_Selection, 0);
    EXPECT_EQ(m_Menu->GetPosition().y, 400 - 11) << "the selected row under the pointer";
    ClickRow(2);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"add Edition"}));
    Open(MenuLessFilters);
    ASSERT_EQ(m_Menu->m_RowCount, 2);
    ClickRow(0);
    EXPECT_EQ(m_Log.back(), "remove Director");
}

TEST_F(MenuTest, adding_from_an_existing_video_refills_the_menu_or_takes_the_only_one_at_once)
{
    TheMenuLinks.m_ExistingVideoEntries = [] { return 3; };
    Open(MenuAddVideo);
    EXPECT_EQ(m_Menu->m_Selection, 0);
    ClickRow(1);
    ASSERT_TRUE(m_Menu->IsShown()) << "the existing videos to add from";
    EXPECT_EQ(m_Menu->m_Kind, MenuAddFromExisting);
    EXPECT_TRUE(m_Menu->HasCapture());
    int item = 0;
    while (item < m_Menu->m_RowCount && m_Menu->m_Items[item].m_State == MenuItemHeading)
        ++item;
    ASSERT_LT(item, m_Menu->m_FirstPackRow);
    ClickRow(item);
    CPanelMedia* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_Mode, 9);
    EXPECT_EQ(editor->m_Row, m_Menu->m_Items[item].m_RecordId);
    CloseFrames();

    // One video shown as "x 1": no menu, the last row is taken.
    TheMenuLinks.m_SingleExistingVideo = [] { return true; };
    Open(MenuAddVideo);
    ClickRow(1);
    EXPECT_FALSE(m_Menu->IsShown());
    editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const MenuItem& last = m_Menu->m_Items.back();
    EXPECT_EQ(editor->m_Row, last.m_RecordId);
    EXPECT_EQ(editor->m_Mode, m_Menu->m_RowCount - 1 < m_Menu->m_FirstPackRow ? 9 : 10);
}

TEST_F(MenuTest, the_video_file_menu_lists_files_and_follows_the_keys)
{
    AddOwnedVideo(1, 0, "/videos/b-movie.mkv");
    AddOwnedVideo(1, 0, "shelf 4");
    AddOwnedVideo(2, 0, "/videos/a-movie.mkv");
    Open(MenuVideoFiles);
    ASSERT_EQ(m_Menu->m_RowCount, 3);
    EXPECT_EQ(S(m_Menu->m_Items[1].m_Text), "/videos/a-movie.mkv");
    EXPECT_EQ(m_Menu->m_Selection, 1);
    EXPECT_GT(BlueIn(1), 10);
    const wxImage buffer = m_Menu->BackBuffer().ConvertToImage();
    EXPECT_GT(DarkCount(buffer, wxRect(0, 23, m_Menu->m_BufferWidth, 1)), 30) << "the line under row 0";

    // Down moves the pointer onto the next file; Up comes back but not onto
    // the first row.
    EXPECT_TRUE(m_Menu->OnNavigationKey(WXK_DOWN));
    guitest::AwaitPointer();
    EXPECT_EQ(m_Menu->m_Selection, 2);
    EXPECT_EQ(m_Main->ScreenToClient(wxGetMousePosition()).y, static_cast<int>(2.5 * 23) + m_Menu->m_Y);
    EXPECT_TRUE(m_Menu->OnNavigationKey(WXK_DOWN));
    EXPECT_EQ(m_Menu->m_Selection, 2) << "the last row";
    EXPECT_TRUE(m_Menu->OnNavigationKey(ScrollLineUp)) << "the scroll code of Up";
    guitest::AwaitPointer();
    EXPECT_EQ(m_Menu->m_Selection, 1);
    EXPECT_TRUE(m_Menu->OnNavigationKey(WXK_UP));
    EXPECT_EQ(m_Menu->m_Selection, 1);
    EXPECT_TRUE(m_Menu->OnNavigationKey(WXK_PAGEDOWN)) << "other navigation keys are taken and ignored";

    EXPECT_TRUE(m_Menu->OnMediaKey(WXK_MEDIA_PLAY_PAUSE));
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(m_Log, (std::vector<std::string>{"play /videos/a-movie.mkv 1"}));
    EXPECT_FALSE(m_Menu->OnMediaKey(WXK_MEDIA_STOP)) << "no menu shown";

    Open(MenuVideoFiles);
    EXPECT_TRUE(m_Menu->OnNavigationKey(WXK_DOWN));
    EXPECT_TRUE(m_Menu->OnEnterKey());
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(m_Log.back(), "play /videos/b-movie.mkv 0");
    Open(MenuVideoFiles);
    EXPECT_TRUE(m_Menu->OnMediaKey(WXK_MEDIA_STOP));
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(m_Log.size(), 2u) << "stop plays nothing";
    Open(MenuVideoFiles);
    ClickRow(0);
    EXPECT_EQ(m_Log.back(), "associate");
    Open(MenuTools);
    EXPECT_FALSE(m_Menu->OnEnterKey()) << "Enter is for the video-file menu";
    EXPECT_TRUE(m_Menu->OnEscapeKey());
    EXPECT_FALSE(m_Menu->IsShown());
}

TEST_F(MenuTest, the_media_keys_list_the_owned_movies_through_the_search_menu)
{
    m_Menu->RunRowAtOnce(MenuMovieSearch, 2);
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, StatusOwned);
    EXPECT_TRUE(ItemFilteredSearchPanel->IsShown());
    EXPECT_FALSE(m_Menu->IsShown());
}

// ---- The videos of a movie ---------------------------------------------------------

TEST_F(MenuTest, the_owned_videos_open_the_editor_on_the_chosen_video)
{
    const int first = AddOwnedVideo(3, 1, "");
    AddOwnedVideo(1, 0, "");
    Open(MenuOwnedVideos);
    ASSERT_EQ(m_Menu->m_RowCount, 3);
    EXPECT_EQ(m_Menu->m_Items[1].m_State, MenuItemHeading);
    EXPECT_EQ(S(m_Menu->m_Items[1].m_Text), "Director's Cut");
    EXPECT_GE(m_Menu->m_Width, 260);
    EXPECT_EQ(m_Menu->m_PictureStates, "???") << "owned videos show no pictures";
    ClickRow(2);
    CPanelMedia* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_Mode, 2);
    EXPECT_EQ(editor->m_Row, first);
}

// Every kind of menu, opened as a user opens it where there is a way (the
// sort boxes, the tabs, the best-price icon), the pointer on its selected
// row, judged against its reference picture.
TEST_F(MenuTest, every_menu_kind_is_drawn_as_its_reference_picture)
{
    AddOwnedVideo(3, 1, "/videos/first.mkv");
    AddOwnedVideo(1, 0, "/videos/second.avi");
    ItemPanel->ShowMovie(m_Movie);
    PersonPanel->ShowPerson(col::PersonRef(CreditTable[col::FirstCredit(MovieTable[m_Movie])]));
    RestorePersonPanel();
    guitest::Settle();
    // The collection in memory has no record index: the page found no
    // record of the movie, the menus read the fixture's.
    CurrentMovieRecord = 1;
    const auto picture = [this](const char* name, int kind) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PumpUntil([this] { return m_Menu->IsShownOnScreen(); }));
        EXPECT_EQ(m_Menu->m_Kind, kind);
        m_Menu->Refresh();
        const wxImage shot = WindowPicture(m_Menu, true);
        ExpectReferencePicture(shot, name);
        // The video menus show the Blu-ray badge: its letters stand clear
        // of its frame, as the menu shows it.
        if (kind == MenuOwnedVideos || kind == MenuAddFromExisting || kind == MenuExistingVideos) {
            const std::vector<wxPoint> badges = FindBadge(shot, BluRayBadgeBitmap);
            EXPECT_FALSE(badges.empty()) << "no Blu-ray badge shown whole";
            for (const wxPoint& at : badges) {
                std::string touching;
                for (const wxPoint& ink : InkTouchingFrame(shot, BluRayBadgeBitmap, at.x, at.y, {46, 21, 5}))
                    touching += " " + std::to_string(ink.x) + "," + std::to_string(ink.y);
                EXPECT_EQ(touching, "") << "ink touching the frame of the badge at " << at.x << "," << at.y;
            }
        }
        m_Menu->OnEscapeKey();
        guitest::Settle();
        ASSERT_FALSE(m_Menu->IsShown());
    };
    // The sort boxes of the cast, the filmography and the results open
    // their own menus when the pointer comes over them.
    for (auto [grid, name, kind] : {std::tuple<CGrid*, const char*, int>{CastGrid, "menu_cast_order", MenuCastOrder},
                                    {FilmographyGrid, "menu_filmography_order", MenuFilmographyOrder}}) {
        ASSERT_TRUE(grid->m_Controls && grid->m_Controls->m_OrderBox) << name;
        MoveTo(guitest::OnScreen(grid->m_Controls->m_OrderBox, wxPoint(30, 8)));
        picture(name, kind);
    }
    for (auto [id, name] : {std::pair<int, const char*>{3, "menu_movie_search"},
                            {4, "menu_person_search"},
                            {5, "menu_tools"},
                            {6, "menu_help"}}) {
        PressTab(id);
        picture(name, id);
    }
    for (auto [kind, name] : {std::pair<int, const char*>{MenuMoreFilters, "menu_more_filters"},
                              {MenuLessFilters, "menu_less_filters"},
                              {MenuAddVideo, "menu_add_video"},
                              {MenuVideoFiles, "menu_video_files"},
                              {MenuOwnedVideos, "menu_owned_videos"},
                              {MenuAddFromExisting, "menu_add_from_existing"}}) {
        Open(kind, wxPoint(500, 300));
        picture(name, kind);
    }
    // The best-price icon of the movie page opens the existing videos.
    CIcon* price = ItemPanel->Icon(IconKindBestPrice);
    ASSERT_TRUE(price && price->IsShownOnScreen());
    MoveTo(guitest::OnScreen(price, wxPoint(price->GetSize().x / 2, price->GetSize().y / 2)));
    m_Sim.MouseClick();
    picture("menu_existing_videos", MenuExistingVideos);
    // The results' sort box, over the movie filter panel.
    ItemFilteredSearchPanel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_Controls && MovieFilterGrid->m_Controls->m_OrderBox; }));
    MoveTo(guitest::OnScreen(MovieFilterGrid->m_Controls->m_OrderBox, wxPoint(30, 8)));
    picture("menu_results_order", MenuResultsOrder);
}

TEST_F(MenuTest, the_existing_videos_show_the_badge_of_a_media_name_as_the_stores_spell_it_and_the_region_beside_it)
{
    Open(MenuExistingVideos, wxPoint(500, 300));
    const wxImage drawn = m_Menu->BackBuffer().ConvertToImage();
    ASSERT_TRUE(drawn.IsOk());
    const int o = m_Menu->m_PictureColumnOffset;
    int bluRays = 0, dvds = 0;
    for (int i = 0; i < m_Menu->m_RowCount; ++i) {
        const MenuItem& item = m_Menu->m_Items[static_cast<size_t>(i)];
        if (item.m_State == MenuItemHeading)
            continue;
        const int top = i * m_Menu->m_RowHeight;
        const wxString& media = item.m_MediaText;
        if (MakeSortKey(media) == "blu ray") {
            ++bluRays;
            EXPECT_EQ(BadgePixelsSpoiled(drawn, BluRayBadgeBitmap, o + 31, top + 6), 0) << "row " << i << " " << media;
        } else if (media.StartsWith("DVD ")) {
            ++dvds;
            EXPECT_EQ(BadgePixelsSpoiled(drawn, DvdBadgeBitmap, o + 36, top + 6), 0) << "row " << i << " " << media;
        }
    }
    EXPECT_GT(bluRays, 0) << "the sample's stores sell the movie on Blu-ray";
    EXPECT_GT(dvds, 0) << "and on DVD";
}

TEST_F(MenuTest, a_click_on_either_line_of_an_owned_pack_opens_its_editor)
{
    AddOwnedVideo(1, 0, "");
    // One pack of the user holding the movie: its heading and its row.
    OwnedPackTable.SetSize(2);
    col::Text(OwnedPackTable[1]) = "Noir Box";
    col::PackSize(OwnedPackTable[1]) = 1;
    col::Ref(OwnedPackTable[1]) = 1;
    OwnedPackElementTable.SetSize(2);
    col::Ref(OwnedPackElementTable[1]) = 1;
    OwnedPackLinkTable.SetSize(2);
    col::PackRef(OwnedPackLinkTable[1]) = 1;
    col::FirstPackLink(MovieRecord(1)) = 1;
    for (const int line : {0, 1}) {
        SCOPED_TRACE(line == 0 ? "the title line" : "the second line");
        Open(MenuOwnedVideos);
        const int heading = m_Menu->m_FirstPackRow;
        ASSERT_EQ(m_Menu->m_RowCount, heading + 2);
        ASSERT_EQ(m_Menu->m_Items[heading].m_State, MenuItemHeading);
        EXPECT_EQ(S(m_Menu->m_Items[heading].m_Text), "1-pack   Noir Box");
        // As a quick hand clicks: the pointer warped there, a pause, a click.
        m_Sim.MouseMove(RowPoint(heading + line));
        wxMilliSleep(100); // paces the input only
        guitest::Click();
        PumpUntil([] { return OpenEditor() != nullptr; });
        guitest::Settle();
        CPanelMedia* editor = OpenEditor();
        ASSERT_NE(editor, nullptr) << "the click opened no editor";
        EXPECT_EQ(editor->m_Mode, ViewOwnedPack);
        EXPECT_EQ(editor->m_Pack, 1);
        EXPECT_EQ(editor->m_Row, 1) << "the link of the movie and the pack";
        CloseFrames();
    }
}

TEST_F(MenuTest, the_existing_videos_of_the_movie_with_most_videos_are_drawn_with_prices_badges_and_pictures)
{
    Open(MenuExistingVideos, wxPoint(500, 300));
    const int rows = m_Menu->m_RowCount;
    ASSERT_GE(rows, 3) << "movie " << m_Movie;
    EXPECT_EQ(m_Menu->m_Height, rows * 31 + 5);
    EXPECT_GE(m_Menu->m_Width, 260);
    EXPECT_LE(m_Menu->m_Selection, 5);
    EXPECT_EQ(m_Menu->m_BufferWidth, m_Menu->BackBuffer().GetWidth());
    EXPECT_EQ(m_Menu->BackBuffer().GetHeight(), rows * 31 + 1) << "every row is in the buffer";
    // A priced row shows its price in green, every item row its picture
    // cell, every heading bold black text.
    int priced = -1, item = -1, heading = -1;
    for (int r = 0; r < rows; ++r) {
        if (m_Menu->m_Items[r].m_State == MenuItemHeading) {
            if (heading < 0)
                heading = r;
            continue;
        }
        if (item < 0)
            item = r;
        if (priced < 0 && m_Menu->m_Items[r].m_Price > 0)
            priced = r;
    }
    ASSERT_GE(item, 0);
    ASSERT_GE(heading, 0);
    ASSERT_GE(priced, 0) << "the sample has prices";
    EXPECT_GT(BufferCount(priced, 0, 128, 0), 10) << "the price";
    {
        // The price, right of the languages, stands where Tahoma's stood.
        const wxImage buffer = m_Menu->BackBuffer().ConvertToImage();
        const int top = priced * m_Menu->m_RowHeight;
        const wxRect price(m_Menu->m_BufferWidth - 90, top + 1, 70, m_Menu->m_RowHeight - 2);
        EXPECT_EQ(guitest::TextBaseline(buffer, price), guitest::TahomaBaseline(top + m_Menu->m_TextOffset, 8));
    }
    EXPECT_GT(BufferCount(item, 137, 166, 224), 40) << "the picture frame";
    EXPECT_GT(BufferCount(item, 238, 243, 251), 400) << "an empty picture cell (no picture index)";
    EXPECT_EQ(m_Menu->m_PictureStates[item], '?');
    EXPECT_GT(BufferCount(heading, 0, 0, 0), 30) << "the heading's text";
    const MenuItem& it = m_Menu->m_Items[item];
    if (!it.m_Barcode.empty()) {
        EXPECT_GT(BufferCount(item, 0, 0, 0), 20) << "the barcode in black";
    }
    EXPECT_GT(BufferCount(item, 128, 128, 128), 10) << "the languages in grey";
    const wxImage shot = Screenshot();
    EXPECT_GT(CountColour(shot, wxRect(0, 0, m_Menu->m_Width, m_Menu->m_Height), 0, 128, 0), 10) << "on screen";

    // Choosing a video opens the editor on it, a single video in mode 0.
    ClickRow(item);
    CPanelMedia* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_Mode, item < m_Menu->m_FirstPackRow ? 0 : 1);
    EXPECT_EQ(editor->m_Row, it.m_RecordId);
}

TEST_F(MenuTest, a_tall_menu_scrolls_by_its_bar_the_wheel_and_the_keys)
{
    for (int i = 0; i < 24; ++i)
        AddOwnedVideo(1, 0, wxString::Format("/videos/part %02d.mkv", i).utf8_str());
    Open(MenuVideoFiles, wxPoint(500, 300));
    ASSERT_EQ(m_Menu->m_RowCount, 25);
    EXPECT_TRUE(m_Menu->m_HasScrollbar);
    EXPECT_TRUE(m_Menu->m_Scrollbar->IsShownOnScreen());
    EXPECT_EQ(m_Menu->m_Height, 384) << "sixteen and a half rows";
    EXPECT_EQ(m_Menu->m_Scrollbar->GetPosition(), wxPoint(m_Menu->m_Width - 20, 1));
    EXPECT_EQ(m_Menu->m_Scrollbar->MaxPosition(), 25 * 23 + 5 - 384);

    // The wheel scrolls the menu; the bar follows: a pixel a millisecond,
    // nine a notch, each sub-step on the test's clock.
    ManualTimerClock clock;
    MoveTo(RowPoint(m_Menu->m_Selection));
    const auto offset = [this] { return m_Menu->m_ScrollOffset; };
    const auto stepped = [this] { return !m_Menu->m_Scrollbar->m_Stepping.IsRunning(); };
    using Trace = std::vector<std::pair<int64_t, int>>;
    // The sub-steps from the one the action made at once, its time 0.
    const auto subSteps = [](int from, int step, int count) {
        Trace trace;
        for (int i = 1; i < count; ++i)
            trace.push_back({i, from - i * step});
        return trace;
    };
    // X buttons 4 and 5 are the wheel; button 5 rolls towards the user.
    for (int i = 0; i < 2; ++i) {
        guitest::InputCounter& input = guitest::InputCounter::Armed();
        const long wheels = input.m_Wheels;
        if (system("xdotool click 5 >/dev/null 2>&1") != 0)
            ADD_FAILURE() << "xdotool could not roll the wheel";
        guitest::AwaitInput([&input, wheels] { return input.m_Wheels > wheels; });
        EXPECT_EQ(offset(), -9 * i - 1) << "notch " << i << ": the first pixel at once";
        EXPECT_EQ(guitest::ClockTrace(clock, offset, stepped, 1000), subSteps(-9 * i - 1, 1, 9)) << "notch " << i;
    }
    EXPECT_EQ(m_Menu->m_ScrollOffset, -18) << "nine pixels a notch";
    EXPECT_EQ(m_Menu->m_Scrollbar->ThumbPosition(), 18);
    guitest::Settle();
    const wxPoint pointer = m_Menu->ScreenToClient(wxGetMousePosition());
    EXPECT_EQ(m_Menu->m_Selection, (pointer.y - 1 + 18) / 23) << "the highlight follows the rows under the pointer";
    const int first = m_Menu->m_Selection;

    // Down past the eighth row scrolls first, and the pointer stays on the
    // selected row.
    for (int i = 0; i < 10; ++i) {
        m_Menu->OnNavigationKey(WXK_DOWN);
        EXPECT_TRUE(guitest::TickUntil(clock, stepped));
        guitest::AwaitPointer();
    }
    EXPECT_EQ(m_Menu->m_Selection, first + 10);
    EXPECT_LT(m_Menu->m_ScrollOffset, -18);
    EXPECT_EQ(m_Menu->m_Scrollbar->ThumbPosition(), -m_Menu->m_ScrollOffset);
    const int hit = MenuHitTest(40, m_Menu->ScreenToClient(wxGetMousePosition()).y - 1, m_Menu->m_Width,
                                m_Menu->m_Height, 2, true, m_Menu->m_ScrollOffset, 23, false);
    EXPECT_EQ(hit, m_Menu->m_Selection) << "the pointer is on the selected row";

    // Over the bar the menu gives the mouse to it; its down arrow scrolls one
    // step of nine sub-steps of three pixels, a millisecond apart, and back
    // over the rows the menu has the mouse again.
    const int start = m_Menu->m_ScrollOffset;
    const int barBottom = m_Menu->m_Scrollbar->m_Maths.DownButtonTop() + 9;
    MoveTo(guitest::OnScreen(m_Menu->m_Scrollbar, wxPoint(8, barBottom)));
    EXPECT_EQ(m_Menu->m_Selection, MenuOverScrollbar);
    EXPECT_TRUE(m_Menu->m_Scrollbar->HasCapture());
    guitest::PressButton();
    EXPECT_EQ(offset(), start - 3);
    EXPECT_EQ(guitest::ClockTrace(clock, offset, stepped, 1000), subSteps(start - 3, 3, 9));
    guitest::ReleaseButton();
    EXPECT_EQ(m_Menu->m_ScrollOffset, start - 27);
    EXPECT_EQ(m_Menu->m_Scrollbar->ThumbPosition(), -m_Menu->m_ScrollOffset);
    MoveTo(RowPoint(12));
    EXPECT_TRUE(m_Menu->HasCapture());
    EXPECT_TRUE(m_Menu->IsShown());
    ClickRow(12);
    EXPECT_FALSE(m_Menu->IsShown());
    EXPECT_EQ(m_Log.back(), "play " + S(m_Menu->m_Items[12].m_Text) + " 0");
}

TEST_F(MenuTest, a_pack_video_opens_the_editor_on_the_pack_of_its_heading)
{
    Open(MenuExistingVideos, wxPoint(500, 300));
    ASSERT_LT(m_Menu->m_FirstPackRow, m_Menu->m_RowCount) << "the movie is in a pack on sale";
    // Scroll to the end so that the pack rows are in view.
    m_Menu->m_Scrollbar->MenuWheel(-1000);
    PumpUntil([] { return ScrollRequestQueue.IsIdle(); });
    guitest::Settle();
    int row = m_Menu->m_RowCount - 1;
    ASSERT_NE(m_Menu->m_Items[row].m_State, MenuItemHeading);
    int heading = row;
    while (m_Menu->m_Items[heading].m_State != MenuItemHeading)
        --heading;
    const int pack = m_Menu->m_Items[heading].m_RecordId;
    const int video = m_Menu->m_Items[row].m_RecordId;
    EXPECT_EQ(col::PackRef(ExistingPackVideoTable[video]), pack);
    ClickRow(row);
    CPanelMedia* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_Mode, 1);
    EXPECT_EQ(editor->m_Row, video);
    EXPECT_EQ(editor->m_Pack, pack);
}

TEST_F(MenuTest, row_pictures_come_from_the_cache_are_requested_once_and_grow_on_hover)
{
    // Find the first two item rows as the menu will list them.
    Open(MenuExistingVideos, wxPoint(500, 300));
    std::vector<int> items;
    for (int r = 0; r < m_Menu->m_RowCount && items.size() < 4; ++r)
        if (m_Menu->m_Items[r].m_State != MenuItemHeading)
            items.push_back(r);
    ASSERT_EQ(items.size(), 4u);
    auto table = [this](int row) { return row >= m_Menu->m_FirstPackRow ? PictureTablePacks : PictureTableVideos; };
    auto letter = [this](int row) { return row >= m_Menu->m_FirstPackRow ? 'k' : 'm'; };
    PutPicture(table(items[0]), m_Menu->m_Items[items[0]].m_RecordId, PictureSmall, JpegOfSize(120, 160));
    PutPicture(table(items[1]), m_Menu->m_Items[items[1]].m_RecordId, PictureBig, JpegOfSize(300, 400));
    AddMissingPicture(letter(items[2]), m_Menu->m_Items[items[2]].m_RecordId);
    PictureIndexReady = true;
    m_Menu->Popup(guitest::OnScreen(m_Main, wxPoint(500, 300)).x, guitest::OnScreen(m_Main, wxPoint(500, 300)).y);
    PumpUntil([this] { return m_Menu->IsShownOnScreen(); });
    guitest::Settle();
    EXPECT_EQ(m_Menu->m_PictureStates[items[0]], 's');
    EXPECT_EQ(m_Menu->m_PictureStates[items[1]], 'b');
    EXPECT_EQ(m_Menu->m_PictureStates[items[2]], 'n') << "a failed download is not asked for again";
    EXPECT_GT(BufferCount(items[0], 200, 40, 40) + BufferCount(items[0], 199, 40, 40) +
                  BufferCount(items[0], 201, 40, 40) + BufferCount(items[0], 200, 41, 40),
              100)
        << "the cached picture drawn 20 x 26";
    // The others are requested, once each.
    int requested = 0;
    for (int r = 0; r < m_Menu->m_RowCount; ++r)
        if (m_Menu->m_PictureStates[r] == 'd')
            ++requested;
    EXPECT_GT(requested, 0);
    const wxString queue = PictureQueue.Text();
    int waiting = -1;
    for (int r = 0; r < m_Menu->m_RowCount && waiting < 0; ++r)
        if (m_Menu->m_PictureStates[r] == 'd')
            waiting = r;
    ASSERT_GE(waiting, 0);
    const char kind = waiting >= m_Menu->m_FirstPackRow ? 'k' : 'm';
    const wxString id = PictureId(m_Menu->m_Items[waiting].m_RecordId);
    EXPECT_TRUE(queue.Contains(wxString("s") + kind + id + "|"));
    m_Menu->Popup(guitest::OnScreen(m_Main, wxPoint(500, 300)).x, guitest::OnScreen(m_Main, wxPoint(500, 300)).y);
    PumpUntil([this] { return m_Menu->IsShownOnScreen(); });
    guitest::Settle();
    EXPECT_EQ(PictureQueue.Text(), queue) << "a pending picture is not asked for twice";

    // The picture arrives while the pointer rests on its row: drawn, and the
    // hover picture shows at once.
    PutPicture(kind == 'k' ? PictureTablePacks : PictureTableVideos, m_Menu->m_Items[waiting].m_RecordId,
               PictureSmall, JpegOfSize(100, 150));
    if (RowPoint(waiting).y < m_Menu->GetScreenRect().GetBottom() - 5) {
        MoveTo(RowPoint(waiting, 150));
        EXPECT_EQ(m_Menu->m_Selection, waiting);
        m_Menu->OnPictureDownloaded(wxString("s") + kind + id + "|");
        PumpUntil([] { return PictureZoom && PictureZoom->IsShown(); });
        guitest::Settle();
        EXPECT_EQ(m_Menu->m_PictureStates[waiting], 's');
        EXPECT_TRUE(PictureZoom->IsShown());
        EXPECT_EQ(ZoomStepHeight[ZoomLastStep], 150);
        HidePictureZoom();
    }

    // Resting on the row with only the big picture grows it to 200 pixels
    // high, its width in proportion.
    MoveTo(RowPoint(items[1], 150));
    ASSERT_EQ(m_Menu->m_Selection, items[1]);
    EXPECT_TRUE(m_Menu->m_Timer.IsRunning());
    EXPECT_TRUE(PumpUntil([] { return PictureZoom->IsShown(); }));
    EXPECT_EQ(m_Menu->m_ZoomHeight, 200);
    EXPECT_EQ(m_Menu->m_ZoomWidth, 150);
    EXPECT_EQ(ZoomStepWidth[ZoomLastStep], 150);
    const wxPoint menuAt = m_Menu->GetScreenPosition();
    EXPECT_EQ(ZoomStepX[ZoomLastStep] + ZoomStepWidth[ZoomLastStep], menuAt.x + 24) << "grows leftwards from the row";
    // Moving to another row hides it.
    MoveTo(RowPoint(items[2], 150));
    EXPECT_FALSE(PictureZoom->IsShown());

    // A failed request draws the no-picture image in the rows that wait.
    m_Menu->OnPictureFailed(wxString("s") + kind + id + "|");
    guitest::Settle();
}

TEST_F(MenuTest, a_picture_for_another_movie_touches_only_rows_waiting_for_it)
{
    PictureIndexReady = true;
    Open(MenuExistingVideos, wxPoint(500, 300));
    const wxString states = m_Menu->m_PictureStates;
    m_Menu->OnPictureDownloaded("sm9999999|");
    m_Menu->OnPictureFailed("sk9999999|");
    EXPECT_EQ(m_Menu->m_PictureStates, states);
}

} // namespace
