// The main window's states on the sample database, each judged against its
// reviewed reference picture (tests/data/screens): the window at start with
// the movie page of Casablanca (cast and videos), the person page, both
// filter panels with a value chosen and a list open, the title and the name
// search with their suggestions, and the result-list export panel.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/reference_picture.h"

#include "app/combo_values.h"
#include "app/paths.h"
#include "app/textkeys.h"
#include "app/prices.h"
#include "app/settings.h"
#include "pages/page_globals.h"
#include "pages/page_switch.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/panel_print_results.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "search/search_globals.h"
#include "search/string_search_panel.h"
#include "services/list_passes.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/frame.h"

#include <wx/uiaction.h>

#include <dlfcn.h>
#include <memory>

using namespace guitest;

namespace {

int PictureYear() { return 2026; }

class ScreenPicturesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Settings = std::make_unique<InMemorySettings>();
        BindSampleDatabaseWithLists();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        LoadPricesFile(wxString::FromUTF8(SampleDatabasePath().substr(0, SampleDatabasePath().rfind('/')) +
                                          "/english.movies.prices.dat"));
        GridSettings = GridSettingsValues();
        LastMovieSearch = -1;
        LastPersonSearch = -1;
        CCombo::ms_CurrentYear = PictureYear;
        ForgetYearListBase();
        m_Casablanca = FindMovie([](c4_RowRef m) {
            return std::string(static_cast<const char*>(col::Title(m))) == "Casablanca" && col::Year(m) == 1942;
        });
        ASSERT_GT(m_Casablanca, 0);
        CurrentMovie = m_Casablanca;
        CurrentPerson = 1;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        CCombo::ms_CurrentYear = CurrentYear;
        ForgetYearListBase();
        m_Settings.reset();
    }

    // The main window as start-up opens it, 1000 x 760 at the screen's
    // corner, its first movie list drawn.
    CFrameMain* Start()
    {
        StartWindowGeometry.m_Maximized = false;
        StartWindowGeometry.m_X = 0;
        StartWindowGeometry.m_Y = 0;
        StartWindowGeometry.m_Width = 1000;
        StartWindowGeometry.m_Height = 760;
        // The pointer away from where the window opens: no pointer over a
        // header lights its icons as the window comes. Moved by xdotool: the
        // toolkit's simulator reads the scale of a top-level window, and
        // none is open yet.
        Xdotool("mousemove " + std::to_string(wxGetDisplaySize().GetWidth() - 1) + " " +
                std::to_string(wxGetDisplaySize().GetHeight() - 1));
        EXPECT_TRUE(RunUntil([] {
            return wxGetMousePosition() == wxPoint(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
        }));
        CFrameMain* main = OpenMainWindow();
        main->Raise();
        EXPECT_TRUE(RunUntil([] { return MovieFilterGrid->IsShownOnScreen() && MovieFilterGrid->m_PagesDrawn > 0; }));
        Pump(10);
        return main;
    }

    // Opens a combo box's list by a click and waits until it is shown.
    static CComboPopDown* OpenList(CCombo* combo)
    {
        ClickAt(combo, 20, 10);
        CComboPopDown* list = combo->m_PopDown;
        EXPECT_TRUE(PumpUntil([list] { return list && list->IsShownOnScreen(); }));
        return list;
    }
    // Chooses the list's visible row `row` by a click on it.
    static void Choose(CCombo* combo, int row)
    {
        CComboPopDown* list = OpenList(combo);
        ASSERT_NE(list, nullptr);
        ClickAt(list, 30, PopDownRowHeight * row + 8);
        Pump(10);
        EXPECT_FALSE(list->IsShown());
    }

    std::unique_ptr<InMemorySettings> m_Settings;
    int m_Casablanca = 0;
};

TEST_F(ScreenPicturesTest, the_main_window_at_start_shows_the_encyclopedia_and_the_movie_page)
{
    CFrameMain* main = Start();
    ExpectReferencePicture(WindowPicture(main), "main_window_start");
    // The grid's bar labels stand where Tahoma's stood, level with its buttons.
    CGridControls* bar = MovieFilterGrid->m_Controls;
    ASSERT_TRUE(bar && bar->IsShown());
    ExpectTahomaBaselines(bar, {{"the order label", wxRect(0, 0, 34, bar->GetSize().GetHeight()), 7, 8}});
    // So does the result-count sentence, on one line or two.
    CNbResults* sentence = ItemFilteredSearchPanel->m_Sentence;
    ASSERT_TRUE(sentence && sentence->IsShown());
    if (sentence->m_Points == 10 || sentence->m_Line2.empty())
        ExpectTahomaBaselines(sentence, {{"the sentence", wxRect(4, 0, 60, 27), 4, sentence->m_Points}});
    else
        ExpectTahomaBaselines(sentence, {{"the sentence's first line", wxRect(4, 0, 60, 13), 0, 8},
                                         {"its second line", wxRect(4, 13, 60, 14), 11, 8}});

    // A click on a cell opens that cell's movie, and the selection frame
    // leaves the cell it was on: the grid and the page as they show it.
    CGrid* grid = MovieFilterGrid;
    const int cell = grid->m_Columns + 1;
    const int movie = grid->ItemAt(grid->m_FirstRow * grid->m_Columns + cell);
    ASSERT_GT(movie, 0);
    ASSERT_NE(movie, m_Casablanca);
    grid->CellRect(cell);
    ClickAt(grid, 1 + grid->m_CellX + grid->m_CellWidth / 2, 1 + grid->m_CellY + grid->m_PixelOffset + 12);
    ASSERT_TRUE(RunUntil([movie] { return CurrentMovie == movie && CurrentScrollRequest == -1; }));
    const std::string title = latin1::DisplayTitle(std::string(static_cast<const char*>(col::Title(MovieTable[movie]))));
    EXPECT_TRUE(ItemPanel->m_TitleLine.StartsWith(wxString(title.c_str(), wxConvISO8859_1)))
        << ItemPanel->m_TitleLine << " for " << title;
    ExpectReferencePicture(WindowPicture(main), "main_window_cell_opened");
}

TEST_F(ScreenPicturesTest, a_cast_cell_opens_the_person_page)
{
    CFrameMain* main = Start();
    PersonPanel->ShowPerson(col::PersonRef(CreditTable[col::FirstCredit(MovieTable[m_Casablanca])]));
    RestorePersonPanel();
    Pump(10);
    ExpectReferencePicture(WindowPicture(main), "person_page");

    // The filmography's control bar stands under its grid, also once
    // "fewer columns" made the grid of a person of five credits taller.
    const int person = [] {
        for (int p = 1; p < PersonTable.GetSize(); ++p) {
            int credits = 0;
            for (int c = col::FirstCredit(PersonTable[p]); c > 0 && c < CreditChains.GetSize() && credits < 6;
                 c = col::NextCreditOfPerson(CreditChains[c]))
                ++credits;
            if (credits == 5)
                return p;
        }
        return 0;
    }();
    ASSERT_GT(person, 0);
    PersonPanel->ShowPerson(person);
    Pump(10);
    CGrid* grid = FilmographyGrid;
    CGridControls* bar = grid->m_Controls;
    ASSERT_TRUE(bar && bar->IsShown());
    EXPECT_EQ(bar->GetPosition().y, grid->GetRect().GetBottom() + 1);
    const int columns = grid->m_Columns, height = grid->GetSize().GetHeight();
    CButton* fewer = bar->Button(GridButtonFewerColumns);
    ClickAt(fewer, 8, 8);
    ASSERT_EQ(grid->m_Columns, columns - 1);
    ASSERT_GT(grid->GetSize().GetHeight(), height) << "five credits take more lines in fewer columns";
    EXPECT_EQ(bar->GetPosition().y, grid->GetRect().GetBottom() + 1);
}

TEST_F(ScreenPicturesTest, the_movie_filter_panel_with_a_genre_chosen_and_the_year_list_open)
{
    CFrameMain* main = Start();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    Choose(panel->FilterCombo(53), 3);
    // The pointer passes over the chosen genre and leaves it for the year:
    // the box with its value stays white.
    wxUIActionSimulator().MouseMove(panel->FilterCombo(53)->GetScreenPosition() + wxPoint(20, 10));
    Pump(5);
    CComboPopDown* years = OpenList(panel->FilterCombo(7));
    ASSERT_NE(years, nullptr);
    ExpectReferencePicture(ScreenPicture(panel->GetScreenRect()), "movie_filter_panel");
    // The rows stand where Tahoma's stood: a row's text is placed one above
    // the top of its mark, the pinned first row's as the others.
    std::vector<PlacedText> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back({"row " + std::to_string(i), wxRect(3, i * PopDownRowHeight, 60, PopDownRowHeight),
                        i * PopDownRowHeight + 1, 8});
    ExpectTahomaBaselines(years, rows);
    (void)main;
}

// The display's text resolution as a desktop's larger text sets it: GTK
// takes Xft.dpi (from the display's resources or a settings daemon) into
// its "gtk-xft-dpi" setting, which the test sets as the application's own
// and gives back to the 96 dots an inch the test program pins.
class ScopedTextDpi {
public:
    explicit ScopedTextDpi(int dpi) { Set(dpi); }
    ~ScopedTextDpi() { Set(96); }

private:
    static void Set(int dpi)
    {
        using DefaultSettings = void* (*)();
        using SetProperties = void (*)(void*, const char*, ...);
        const auto settings = reinterpret_cast<DefaultSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
        const auto set = reinterpret_cast<SetProperties>(dlsym(RTLD_DEFAULT, "g_object_set"));
        ASSERT_TRUE(settings && set && settings());
        using DefaultScreen = void* (*)();
        using ScreenResolution = double (*)(void*);
        const auto screen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
        const auto resolution = reinterpret_cast<ScreenResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
        ASSERT_TRUE(screen && resolution && screen());
        set(settings(), "gtk-xft-dpi", dpi * 1024, static_cast<const char*>(nullptr));
        EXPECT_TRUE(PumpUntil([&] { return resolution(screen()) == dpi; })) << resolution(screen()) << " for " << dpi;
    }
};

class TextScalePictures : public ScreenPicturesTest, public ::testing::WithParamInterface<int> {};

// With the larger text of a desktop (Xft.dpi 120, GNOME's "Large Text", or
// 144), the program's own texts keep the size their fixed layouts were made
// for: the main window and the movie filter panel with a list open are
// drawn as their reviewed pictures at 96 dots an inch, no glyph cut at the
// edge of its box, no text grown into the one beside it.
TEST_P(TextScalePictures, the_main_window_and_a_filter_list_are_drawn_as_at_96_dpi)
{
    // Fonts of every size made at 96 dots an inch, before the desktop's text
    // grows (as a user changes the scale while the program runs): none of
    // them is taken for the larger text.
    for (int points = 6; points <= 14; ++points)
        for (bool bold : {false, true})
            ProgramFont(points, bold);
    ScopedTextDpi scale(GetParam());
    CFrameMain* main = Start();
    ExpectReferencePicture(WindowPicture(main), "main_window_start");
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    Choose(panel->FilterCombo(53), 3);
    wxUIActionSimulator().MouseMove(panel->FilterCombo(53)->GetScreenPosition() + wxPoint(20, 10));
    Pump(5);
    ASSERT_NE(OpenList(panel->FilterCombo(7)), nullptr);
    ExpectReferencePicture(ScreenPicture(panel->GetScreenRect()), "movie_filter_panel");
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextScalePictures, ::testing::Values(120, 144));

TEST_F(ScreenPicturesTest, the_person_filter_panel_with_a_profession_chosen_and_the_age_list_open)
{
    Start();
    CPanelPersonFilteredSearch* panel = PersonFilteredSearchPanel;
    panel->Search(true);
    Pump(10);
    ASSERT_TRUE(panel->IsShownOnScreen());
    Choose(panel->m_ProfessionCombo, 2);
    ASSERT_NE(OpenList(panel->m_AgeCombo), nullptr);
    ExpectReferencePicture(ScreenPicture(panel->GetScreenRect()), "person_filter_panel");
}

} // namespace

namespace {

// The caret of a search box shown, its timer stopped: the box looks the same
// at every run.
void HoldCaret(CInput* box)
{
    box->m_CaretTimer.Stop();
    box->m_CaretShown = true;
    box->Refresh(false);
    Pump(3);
}

TEST_F(ScreenPicturesTest, typed_words_show_their_suggestions_in_the_title_and_the_name_search)
{
    CFrameMain* main = Start();
    struct Case {
        const char* name;
        CStringSearchPanel* panel;
        const char* typed;
    } cases[] = {
        {"title_search", ItemStringSearchPanel, "casab"},
        {"name_search", PersonStringSearchPanel, "bogar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.panel->StartSearch(c.typed[0]);
        Pump(5);
        for (const char* p = c.typed + 1; *p; ++p) {
            c.panel->m_Popdown->ShowSuggestions(c.panel->m_Input->m_Typed + wxUniChar(*p));
            ASSERT_TRUE(RunUntil([&c] { return !c.panel->m_Popdown->IsWaiting(); }));
        }
        ASSERT_EQ(c.panel->m_Input->m_Typed, c.typed);
        ASSERT_TRUE(PumpUntil([&c] { return c.panel->m_Popdown->IsShownOnScreen(); }));
        HoldCaret(c.panel->m_Input);
        ExpectReferencePicture(ScreenPicture(c.panel->GetScreenRect()), c.name);
        // The typed text stands where Tahoma's stood, in the box's white field.
        ExpectTahomaBaselines(c.panel->m_Input, {{"the typed text", wxRect(4, 1, 20, 20), 2, 10}});
        CInputPopdown* list = c.panel->m_Popdown;
        std::vector<PlacedText> rows;
        for (int i = 0; i < 4; ++i) {
            const int top = list->m_BufferTop + i * list->m_RowHeight;
            rows.push_back({"row " + std::to_string(i), wxRect(3, top, 60, list->m_RowHeight), top + 1, 10});
        }
        ExpectTahomaBaselines(list, rows);
        RestoreItemPanel();
        RestorePersonPanel();
        Pump(5);
    }
    (void)main;
}

TEST_F(ScreenPicturesTest, print_list_opens_the_export_panel)
{
    // The panel names the export folder from the home folder on, "~", so
    // that the picture is the same at any place of the build; a folder this
    // long widens the panel until the whole path shows.
    const std::string home = TestOutputPath("export-panel-home");
    const char* const savedHome = getenv("HOME");
    const std::string restoredHome = savedHome ? savedHome : "";
    struct HomeBack {
        const std::string& home;
        bool had;
        ~HomeBack() { had ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME"); }
    } homeBack{restoredHome, savedHome != nullptr};
    setenv("HOME", home.c_str(), 1);
    const std::string root = home + "/a-user-folder-whose-name-is-far-too-long-to-be-shown-whole-in-the-export-panel/";
    ProgramPaths::Init(wxString::FromUTF8(root), wxString::FromUTF8(root));
    Start();
    ItemFilteredSearchPanel->Search(true);
    Pump(10);
    ClickAt(ItemFilteredSearchPanel->m_PrintList, 10, 10);
    ASSERT_TRUE(PumpUntil([] { return FramesTitled("Choose file name and type").size() == 1; }));
    CFrame* frame = FramesTitled("Choose file name and type")[0];
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    frame->Raise();
    Pump(10);
    ExpectWindowPicture(frame, "export_panel");
    auto* exporter = dynamic_cast<CPanelPrintResults*>(frame->m_Panel);
    ASSERT_NE(exporter, nullptr);
    ExpectTahomaBaselines(exporter, {{"the folder", wxRect(10, 18, 300, 22), 22, 10},
                                     {"txt file", wxRect(87, 47, 60, 22), 52, 10},
                                     {"iPod notes", wxRect(204, 47, 80, 22), 52, 10}});
    EXPECT_GT(exporter->m_FileNameX, ExportNameBoxLeast) << "the panel did not widen for the folder's name";
}

} // namespace
