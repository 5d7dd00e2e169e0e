// The main window: its slots and tabs, the pages and searches that share the
// slots, painting, activation, resizing and a screenshot.
#include "tests/gui/gui_fixture.h"

#include "pages/header.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "ui/button.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_zoom.h"
#include "ui/globals.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>

#include <wx/eventfilter.h>

#include <map>
#include <set>

using namespace guitest;

namespace {

class MainWindowTest : public ShellTest {};

TEST_F(MainWindowTest, slots_tabs_and_panels_are_made_in_place)
{
    CFrameMain* main = MakeMain();
    wxSize client = main->GetClientSize();
    EXPECT_EQ(main->m_ClientWidth, client.GetWidth());
    EXPECT_EQ(main->m_PanelWidth, (client.GetWidth() - 30) / 2);
    EXPECT_EQ(main->m_PanelHeight, client.GetHeight() - 36);

    // Only the movie page is shown at first, in the right slot.
    EXPECT_TRUE(ItemPanel->IsShown());
    EXPECT_EQ(ItemPanel->GetPosition(), wxPoint(client.GetWidth() - main->m_PanelWidth - 10, 26));
    EXPECT_EQ(ItemPanel->GetSize(), wxSize(main->m_PanelWidth, main->m_PanelHeight));
    for (wxWindow* hidden : std::initializer_list<wxWindow*>{PersonPanel, ItemFilteredSearchPanel,
                                                              ItemStringSearchPanel, PersonFilteredSearchPanel,
                                                              PersonStringSearchPanel})
        EXPECT_FALSE(hidden->IsShown()) << hidden->GetClassInfo()->GetClassName();
    EXPECT_EQ(PersonPanel->GetPosition(), wxPoint(10, 26));

    const char* captions[] = {"Movie Encyclopedia", "Owned Videos", "Existing Videos", "Movie Search",
                              "Person Search", "Tools", "Help"};
    const int xs[] = {5, 161, 281, 420, 532, 652, 722};
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(main->m_TabButtons[i], nullptr);
        EXPECT_EQ(main->m_TabButtons[i]->m_Caption, captions[i]);
        EXPECT_EQ(main->m_TabButtons[i]->GetPosition().x, xs[i]) << captions[i];
        EXPECT_EQ(main->m_TabButtons[i]->GetId(), i);
    }
    EXPECT_EQ(PanelBackground.GetWidth(), main->m_PanelWidth);
    EXPECT_EQ(SearchPanelBackground.GetHeight(), main->m_PanelHeight);
}

TEST_F(MainWindowTest, shell_paints_the_tab_band_margins_and_separators)
{
    CFrameMain* main = MakeMain();
    wxBitmap bitmap(main->m_ClientWidth, main->m_ClientHeight);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        main->DrawShell(dc);
    }
    const wxColour grey(240, 240, 240);
    struct Probe {
        const char* tag;
        int x, y;
        wxColour colour;
    } probes[] = {
        {"tab band", 400, 24, grey},
        {"left margin", 5, 300, grey},
        {"gap between slots", main->m_PanelWidth + 12, 300, grey},
        {"right margin", main->m_ClientWidth - 3, 300, grey},
        {"bottom margin", 300, main->m_ClientHeight - 4, grey},
        {"first separator", 150, 10, *wxBLACK},
        {"second separator", 270, 19, *wxBLACK},
        {"separator ends above the band", 150, 23, grey},
        {"slot left untouched", 50, 100, *wxBLUE},
    };
    for (const Probe& p : probes) {
        wxColour c = PixelAt(bitmap, p.x, p.y);
        EXPECT_TRUE(SameColour(c, p.colour)) << p.tag << ": " << ColourText(c);
    }
}

TEST_F(MainWindowTest, filter_search_takes_the_left_slot_and_tabs_preset_it)
{
    CFrameMain* main = MakeMain();
    ItemFilteredSearchPanel->Search(true);
    Pump();
    EXPECT_TRUE(ItemFilteredSearchPanel->IsShown());
    EXPECT_EQ(MovieListMode, 0);
    EXPECT_EQ(CurrentList, MovieFilterGrid);
    EXPECT_EQ(MovieFilterGrid->m_SelectedItem, CurrentMovie);

    // "Owned Videos" acts on button down: the status filter alone, owned.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(main->m_TabButtons[1]);
    main->m_TabButtons[1]->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(MovieListMode, 1);
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusText, "owned");

    // Another filter holding a value is cleared by the encyclopedia tab.
    ItemFilteredSearchPanel->m_OtherFilterCount = 2;
    wxMouseEvent down0(wxEVT_LEFT_DOWN);
    down0.SetEventObject(main->m_TabButtons[0]);
    main->m_TabButtons[0]->GetEventHandler()->ProcessEvent(down0);
    EXPECT_EQ(ItemFilteredSearchPanel->m_OtherFilterCount, 0);
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, StatusAny);
    EXPECT_EQ(MovieListMode, 0);

    wxMouseEvent down2(wxEVT_LEFT_DOWN);
    down2.SetEventObject(main->m_TabButtons[2]);
    main->m_TabButtons[2]->GetEventHandler()->ProcessEvent(down2);
    EXPECT_EQ(MovieListMode, 2);
}

TEST_F(MainWindowTest, leaving_the_filter_panel_clears_the_list_tab_look)
{
    MakeMain();
    ItemFilteredSearchPanel->SetStatusFilter(StatusOwned, "owned", true);
    ItemFilteredSearchPanel->Search(true);
    ASSERT_EQ(MovieListMode, 1);
    // The person page comes back for the first time: it shows the
    // remembered person.
    ASSERT_FALSE(PersonPanel->HasTitle());
    RestorePersonPanel();
    EXPECT_EQ(MovieListMode, -1);
    EXPECT_TRUE(PersonPanel->IsShown());
    EXPECT_FALSE(ItemFilteredSearchPanel->IsShown());
    EXPECT_EQ(PersonPanel->m_TitleLine, "Stewart, James");
}

TEST_F(MainWindowTest, clicking_a_page_makes_its_grid_the_keyboard_list_once)
{
    MakeMain();
    ItemFilteredSearchPanel->Search(true);
    ASSERT_FALSE(CastGrid->m_Highlight);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(ItemPanel);
    ItemPanel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(CurrentList, CastGrid);
    EXPECT_TRUE(CastGrid->m_Highlight);
    EXPECT_EQ(CastGrid->m_SelectedItem, CurrentPerson);

    // A second click changes nothing.
    bool filmography = FilmographyGrid->m_Highlight;
    CastGrid->m_SelectedItem = -1;
    ItemPanel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(FilmographyGrid->m_Highlight, filmography);
    EXPECT_EQ(CastGrid->m_SelectedItem, -1);

    // Nor does a click while a scroll animation runs.
    CastGrid->m_Highlight = false;
    CurrentScrollRequest = 3;
    CurrentList = nullptr;
    ItemPanel->GetEventHandler()->ProcessEvent(click);
    CurrentScrollRequest = -1;
    EXPECT_EQ(CurrentList, nullptr);
}

TEST_F(MainWindowTest, a_person_search_covers_the_movie_page_and_gives_it_back)
{
    MakeMain();
    PersonPanel->ShowPerson(CurrentPerson);
    RestorePersonPanel();
    ASSERT_TRUE(PersonPanel->IsShown());
    PersonFilteredSearchPanel->Activate();
    EXPECT_TRUE(PersonFilteredSearchPanel->IsShown());
    EXPECT_FALSE(ItemPanel->IsShown());
    EXPECT_TRUE(PageCoveredBySearch);
    EXPECT_EQ(CurrentList, PersonFilterGrid);
    EXPECT_EQ(PersonFilteredSearchPanel->GetPosition(), ItemPanel->GetPosition());

    // A click on the person page restores the movie page first.
    FilmographyGrid->m_Highlight = false;
    FocusPersonPanel();
    EXPECT_TRUE(ItemPanel->IsShown());
    EXPECT_FALSE(PersonFilteredSearchPanel->IsShown());
    EXPECT_FALSE(PageCoveredBySearch);
    EXPECT_EQ(CurrentList, FilmographyGrid);
    EXPECT_EQ(FilmographyGrid->m_SelectedItem, CurrentMovie);
}

TEST_F(MainWindowTest, a_page_restored_by_a_click_gives_up_its_highlight)
{
    MakeMain();
    PersonPanel->ShowPerson(CurrentPerson);
    RestorePersonPanel();
    // The filmography is the keyboard's list when a movie search covers the
    // person page; the search clears only the cast grid beside it.
    CastGrid->m_Highlight = true;
    FilmographyGrid->m_Highlight = false;
    FocusPersonPanel();
    ASSERT_TRUE(FilmographyGrid->m_Highlight);
    ItemFilteredSearchPanel->Activate();
    ASSERT_TRUE(PageCoveredBySearch);
    ASSERT_FALSE(CastGrid->m_Highlight);

    auto click = [](wxWindow* page) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(down);
    };
    click(ItemPanel);
    EXPECT_TRUE(PersonPanel->IsShown());
    EXPECT_EQ(CurrentList, CastGrid);
    EXPECT_TRUE(CastGrid->m_Highlight);
    EXPECT_FALSE(FilmographyGrid->m_Highlight) << "both page grids highlighted";
    // So a click on the person page moves the keyboard's list back.
    click(PersonPanel);
    EXPECT_EQ(CurrentList, FilmographyGrid);
    EXPECT_TRUE(FilmographyGrid->m_Highlight);
    EXPECT_FALSE(CastGrid->m_Highlight);

    // The twin: the cast is the keyboard's list when a person search covers
    // the movie page.
    PersonFilteredSearchPanel->Activate();
    ASSERT_TRUE(PageCoveredBySearch);
    CastGrid->m_Highlight = true; // as it was when the cast held the keyboard
    click(PersonPanel);
    EXPECT_TRUE(ItemPanel->IsShown());
    EXPECT_EQ(CurrentList, FilmographyGrid);
    EXPECT_FALSE(CastGrid->m_Highlight);
    click(ItemPanel);
    EXPECT_EQ(CurrentList, CastGrid);
}

TEST_F(MainWindowTest, resizing_lays_out_the_shown_panels_only)
{
    CFrameMain* main = MakeMain(900, 650);
    ItemFilteredSearchPanel->Search(true);
    Pump();
    main->SetSize(1100, 800);
    ASSERT_TRUE(PumpUntil([main] { return main->GetSize() == wxSize(1100, 800); }));
    Pump();
    EXPECT_EQ(ItemPanel->GetSize(), wxSize(main->m_PanelWidth, main->m_PanelHeight));
    EXPECT_EQ(ItemPanel->GetPosition().x, main->m_ClientWidth - main->m_PanelWidth - 10);
    EXPECT_EQ(ItemFilteredSearchPanel->m_Width, main->m_PanelWidth);
    EXPECT_EQ(main->m_SavedWidth, 1100);
    EXPECT_EQ(main->m_SavedHeight, 800);
    // The hidden person page keeps its old size until it is shown again...
    EXPECT_NE(PersonPanel->m_Width, main->m_PanelWidth);
    // ...and then takes the slot's.
    RestorePersonPanel();
    EXPECT_EQ(PersonPanel->m_Width, main->m_PanelWidth);
    EXPECT_EQ(PersonPanel->GetSize(), ItemFilteredSearchPanel->GetSize());

    // A size event that does not change the size leaves the panels alone.
    ItemPanel->m_Width = 5;
    wxSizeEvent same(main->GetSize(), main->GetId());
    main->GetEventHandler()->ProcessEvent(same);
    EXPECT_EQ(ItemPanel->m_Width, 5);
}

// A hover zoom still shown when the main window goes would stand as a
// pop-up over a parent that is gone (GTK warns of it on Wayland): either
// zoom is hidden before the main window is.
TEST_F(MainWindowTest, the_hover_zooms_are_hidden_before_the_main_window_goes)
{
    CFrameMain* main = MakeMain();
    for (CPictureZoom* zoom : {PictureZoom, PictureZoomSecond}) {
        ASSERT_NE(zoom, nullptr);
        main->Show();
        ASSERT_TRUE(PumpUntil([main] { return main->IsShownOnScreen(); }));
        zoom->SetSize(main->GetScreenPosition().x + 200, main->GetScreenPosition().y + 200, 60, 80);
        zoom->Show();
        ASSERT_TRUE(PumpUntil([zoom] { return zoom->IsShownOnScreen(); }));
        int zoomShownAtHide = -1;
        auto seen = [&](wxShowEvent& event) {
            if (!event.IsShown())
                zoomShownAtHide = zoom->IsShown();
            event.Skip();
        };
        main->Bind(wxEVT_SHOW, seen);
        main->Hide();
        main->Unbind(wxEVT_SHOW, seen);
        EXPECT_EQ(zoomShownAtHide, 0) << (zoom == PictureZoom ? "the zoom" : "its twin");
        EXPECT_FALSE(zoom->IsShown());
    }
}

TEST_F(MainWindowTest, page_picture_size_follows_the_window_height)
{
    // (2 x window height - 1100) / 5 + 140, at most 202, and three
    // quarters of it wide, worked out by hand for windows of these heights.
    struct Case {
        int windowHeight, height, width;
    } cases[] = {{650, 180, 135}, {700, 200, 150}, {760, 202, 151}, {561, 144, 108}};
    for (const Case& c : cases) {
        CFrameMain* main = MakeMain(900, c.windowHeight);
        ASSERT_EQ(main->GetSize().GetHeight(), c.windowHeight) << "no window manager adds a frame";
        EXPECT_EQ(PagePictureHeight, c.height) << c.windowHeight;
        EXPECT_EQ(PagePictureWidth, c.width) << c.windowHeight;
        MainFrame = nullptr;
        main->Destroy();
        Pump(3);
    }
}

TEST_F(MainWindowTest, deactivating_removes_hover_looks)
{
    CFrameMain* main = MakeMain();
    ItemFilteredSearchPanel->Search(true);
    CastGrid->m_HoverCell = 4;
    MovieFilterGrid->m_HoverCell = 2;
    wxActivateEvent off(wxEVT_ACTIVATE, false, main->GetId());
    main->GetEventHandler()->ProcessEvent(off);
    EXPECT_FALSE(main->m_Active);
    EXPECT_EQ(CastGrid->m_HoverCell, -999);
    EXPECT_EQ(MovieFilterGrid->m_HoverCell, -999);
    EXPECT_FALSE(ItemPanel->IsEnabled());
    wxActivateEvent on(wxEVT_ACTIVATE, true, main->GetId());
    main->GetEventHandler()->ProcessEvent(on);
    EXPECT_TRUE(ItemPanel->IsEnabled());
    EXPECT_TRUE(main->m_Active);
}

TEST_F(MainWindowTest, moving_remembers_the_normal_position)
{
    CFrameMain* main = MakeMain();
    main->Move(40, 30);
    ASSERT_TRUE(PumpUntil([main] { return main->m_SavedX == 40; }));
    EXPECT_EQ(main->m_SavedY, 30);
}

TEST_F(MainWindowTest, pages_show_the_title_and_the_keyboard_border)
{
    CFrameMain* main = MakeMain();
    ItemPanel->ShowMovie(3);
    EXPECT_EQ(ItemPanel->m_TitleLine, "The Birds (1963)");
    EXPECT_EQ(CurrentMovie, 3);

    CurrentList = CastGrid; // the cast is the keyboard's list: red frame
    wxBitmap bitmap(ItemPanel->m_Width, ItemPanel->m_Height);
    {
        wxMemoryDC dc(bitmap);
        ItemPanel->Draw(dc);
    }
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 0, 50), wxColour(255, 121, 121)));
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 1, 50), wxColour(255, 85, 85)));
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 2, 50), wxColour(255, 0, 0)));
    EXPECT_TRUE(SameColour(PixelAt(bitmap, ItemPanel->m_Width - 3, 50), wxColour(255, 0, 0)));
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 50, ItemPanel->m_Height - 1), wxColour(255, 121, 121)));
    // Inside the frame: the page background, not red.
    EXPECT_FALSE(SameColour(PixelAt(bitmap, 3, 50), wxColour(255, 0, 0)));
    // The title is drawn in white by the page's header, beside the poster.
    CHeader* header = ItemPanel->m_Header;
    wxBitmap headerBitmap(header->m_Width, header->m_Height);
    {
        wxMemoryDC dc(headerBitmap);
        header->Draw(dc);
    }
    bool white = false;
    for (int x = 0; x < header->m_Width && !white; ++x)
        for (int y = 0; y < header->m_Height && !white; ++y)
            white = SameColour(PixelAt(headerBitmap, x, y), *wxWHITE);
    EXPECT_TRUE(white);

    CurrentList = MovieFilterGrid; // a movie list: no frame on the movie page
    {
        wxMemoryDC dc(bitmap);
        ItemPanel->Draw(dc);
    }
    EXPECT_FALSE(SameColour(PixelAt(bitmap, 2, 50), wxColour(255, 0, 0)));
    (void)main;
}

// A click that makes the other page's list the keyboard's list changes the
// red frames and the lists' selected cells only: the rest of the pages (the
// pictures, the headers) is not painted again, which would put a second
// paint of the whole window after the page a click on a list opens; and the
// window shows what a repaint of all of it shows.
TEST_F(MainWindowTest, moving_the_keyboard_list_repaints_the_frames_and_not_the_pages)
{
    CFrameMain* main = MakeMain();
    ItemPanel->ShowMovie(3);
    PersonPanel->ShowPerson(CurrentPerson);
    RestorePersonPanel();
    // The filmography holds the keyboard.
    CurrentList = FilmographyGrid;
    FilmographyGrid->m_Highlight = true;
    CastGrid->m_Highlight = false;
    {
        PaintsPerWindow painted;
        main->Refresh();
        ASSERT_TRUE(PumpUntil([&] { return painted.Of(ItemPanel) > 0 && painted.Of(PersonPanel) > 0; }));
        Settle();
    }
    ASSERT_FALSE(PageCoveredBySearch);
    ASSERT_TRUE(ItemPanel->IsShownOnScreen() && PersonPanel->IsShownOnScreen());
    for (auto focus : {FocusItemPanel, FocusPersonPanel, FocusItemPanel}) {
        PaintsPerWindow paints;
        focus();
        // Both frames drawn again, and whatever else the move asked for
        // painted (a loaded machine's toolkit paints late).
        PumpUntil([&] { return paints.Of(ItemPanel) > 0 && paints.Of(PersonPanel) > 0; });
        Settle();
        for (wxWindow* page : {static_cast<wxWindow*>(ItemPanel), static_cast<wxWindow*>(PersonPanel)})
            EXPECT_GT(paints.m_Paints[page], 0) << "the frame of each page is drawn again";
        for (wxWindow* part : {static_cast<wxWindow*>(ItemPanel->m_Poster), static_cast<wxWindow*>(ItemPanel->m_Header),
                               static_cast<wxWindow*>(PersonPanel->m_Picture)})
            EXPECT_EQ(paints.m_Paints[part], 0) << "a page's picture or header is painted again";
        const wxImage shown = ScreenImage(main, false);
        const wxImage repainted = ScreenImage(main);
        ASSERT_TRUE(shown.IsOk() && repainted.IsOk());
        ASSERT_EQ(shown.GetSize(), repainted.GetSize());
        int differ = 0;
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x)
                differ += shown.GetRed(x, y) != repainted.GetRed(x, y) ||
                          shown.GetGreen(x, y) != repainted.GetGreen(x, y) ||
                          shown.GetBlue(x, y) != repainted.GetBlue(x, y);
        EXPECT_EQ(differ, 0) << "pixels that differ from a full repaint";
    }
    EXPECT_EQ(CurrentList, CastGrid);
}

TEST_F(MainWindowTest, screenshot_of_the_main_window_is_not_blank)
{
    CFrameMain* main = MakeMain(900, 650);
    ItemFilteredSearchPanel->Search(true);
    ItemPanel->ShowMovie(2);
    main->Raise();
    main->Refresh();
    main->Update();
    Pump(20);
    wxRect rect = main->GetScreenRect();
    wxPoint clientOrigin = main->ClientToScreen(wxPoint(0, 0));
    wxBitmap shot(rect.GetWidth(), rect.GetHeight());
    {
        wxScreenDC screen;
        wxMemoryDC dc(shot);
        dc.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    }
    shot.SaveFile(TestOutputPath("reelkeeper-main-window.png"), wxBITMAP_TYPE_PNG);
    wxImage image = shot.ConvertToImage();
    std::set<long> colours;
    for (int y = 0; y < image.GetHeight(); y += 3)
        for (int x = 0; x < image.GetWidth(); x += 3)
            colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
    EXPECT_GT(colours.size(), 20u) << "the window looks blank";
    // The tab band is the shell's grey, the caption of the first tab blue.
    int bx = clientOrigin.x - rect.GetX(), by = clientOrigin.y - rect.GetY();
    EXPECT_TRUE(SameColour(PixelAt(shot, bx + 400, by + 24), wxColour(240, 240, 240)))
        << ColourText(PixelAt(shot, bx + 400, by + 24));
    // The current list tab's caption is red, the next one's blue; the movie
    // page shows its title in white.
    auto anyPixel = [&](int x0, int x1, int y0, int y1, const std::function<bool(const wxColour&)>& test) {
        for (int x = bx + x0; x < bx + x1; ++x)
            for (int y = by + y0; y < by + y1; ++y)
                if (test(PixelAt(shot, x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(anyPixel(5, 150, 2, 20, [](const wxColour& c) { return c.Red() > 150 && c.Blue() < 100; }));
    EXPECT_TRUE(anyPixel(161, 270, 2, 20, [](const wxColour& c) { return c.Blue() > 120 && c.Red() < 120; }));
    // The header beside the poster holds the title.
    const int header = ItemPanel->GetPosition().x + ItemPanel->m_Header->GetPosition().x;
    const int top = ItemPanel->GetPosition().y + ItemPanel->m_Header->GetPosition().y;
    EXPECT_TRUE(anyPixel(header, header + ItemPanel->m_Header->m_Width, top, top + ItemPanel->m_Header->m_Height,
                         [](const wxColour& c) { return SameColour(c, *wxWHITE); }));
}

} // namespace
