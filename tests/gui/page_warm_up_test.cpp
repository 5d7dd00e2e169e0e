// The first person page on the real main window: the person page's warm-up,
// which the main window's first paint begins, lays the hidden page out
// once, has the display server set up a window-sized picture (and keeps no
// copy of it), changes nothing that is shown or remembered, leaves a page
// shown before it alone and goes with the window; the cast person under the pointer is read ahead; and a
// click on a cast person beside the movie list paints the window in one
// pass, the slot it changes and not the page beside it. The grids' fonts
// learn in the warm-up what drawing their texts from kept glyphs needs.
#include "tests/gui/gui_fixture.h"

#include "app/schema.h"
#include "pages/header.h"
#include "pages/item_description.h"
#include "pages/item_medias.h"
#include "pages/page_globals.h"
#include "pages/page_switch.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "shell/app.h"
#include "ui/button.h"
#include "ui/display_warm_up.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace guitest;

namespace {

class PageWarmUpTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Saved = StartWindowGeometry;
        StartWindowGeometry.m_Maximized = false;
        StartWindowGeometry.m_X = StartWindowGeometry.m_Y = 0;
        StartWindowGeometry.m_Width = 900;
        StartWindowGeometry.m_Height = 650;
        // The sample's Casablanca, whose cast a click opens, and a person
        // with a filmography on the hidden person page.
        BindSampleDatabaseWithLists();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        CurrentMovie = FindMovie([](c4_RowRef m) {
            return std::string(static_cast<const char*>(col::Title(m))) == "Casablanca" && col::Year(m) == 1942;
        });
        ASSERT_GT(CurrentMovie, 0);
        CurrentPerson = 1;
    }
    void TearDown() override
    {
        StartWindowGeometry = m_Saved;
        ShellTest::TearDown();
    }

    // What the warm-up must leave as it found it.
    struct Pages {
        int movie, person, firstRow, rows, selection, hover;
        bool personShown;
        wxString personTitle, movieTitle;
        CGrid* list;
        bool operator==(const Pages& o) const
        {
            return movie == o.movie && person == o.person && firstRow == o.firstRow && rows == o.rows &&
                   selection == o.selection && hover == o.hover && personShown == o.personShown &&
                   personTitle == o.personTitle && movieTitle == o.movieTitle && list == o.list;
        }
    };
    static Pages Now()
    {
        return {CurrentMovie,
                CurrentPerson,
                FilmographyGrid->m_FirstRow,
                FilmographyGrid->m_RowCount,
                FilmographyGrid->m_Selection,
                FilmographyGrid->m_HoverRow,
                PersonPanel->IsShown(),
                PersonPanel->m_TitleLine,
                ItemPanel->m_TitleLine,
                CurrentList};
    }

    // The main window opened with its warm-up under way. On a loaded
    // machine one slow turn of the loop (the first paint) can also let the
    // warm-up's 100 ms pass, so that it is never seen running: the window is
    // then opened again, a few times at most.
    static CFrameMain* OpenWarmingUp()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            CFrameMain* main = OpenMainWindow();
            if (RunUntil([] { return PersonPanel->WarmingUp() || PersonPanel->WarmedUp(); }, 5) &&
                PersonPanel->WarmingUp())
                return main;
            MainFrame = nullptr;
            main->Destroy();
            Pump(20);
        }
        return nullptr;
    }

    WindowGeometry m_Saved;
};

// The resident kilobytes of the shared memory segments the process has
// mapped: where cairo copies pictures to the display server.
long SharedSegmentKb()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool segment = false;
    long kb = 0;
    while (std::getline(smaps, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (!first.empty() && first.back() != ':') {
            std::string perms, offset, dev, inode, name;
            words >> perms >> offset >> dev >> inode >> name;
            segment = name.rfind("/SYSV", 0) == 0;
        } else if (segment && first == "Rss:") {
            long value = 0;
            words >> value;
            kb += value;
        }
    }
    return kb;
}

TEST_F(PageWarmUpTest, begins_with_the_first_paint_lays_the_hidden_page_out_once_and_changes_nothing)
{
    CFrameMain* main = OpenMainWindow();
    ASSERT_GT(CastGrid->m_RowCount, 0);
    ASSERT_GT(FilmographyGrid->m_RowCount, 0);
    // Nothing before the window is painted.
    EXPECT_FALSE(PersonPanel->WarmingUp());
    EXPECT_FALSE(PersonPanel->WarmedUp());
    EXPECT_FALSE(PersonPanel->SearchBoxWarmedUp());
    const Pages before = Now();
    const int drawn = FilmographyGrid->m_PagesDrawn;
    // Begun once the window is painted; a slow turn of the loop (the first
    // paint on a loaded machine) may also see its 100 ms pass, so that the
    // timer is never seen running.
    ASSERT_TRUE(RunUntil([] { return PersonPanel->WarmingUp() || PersonPanel->WarmedUp(); }, 5));
    ASSERT_TRUE(RunUntil([] { return PersonPanel->WarmedUp(); }, 5));
    EXPECT_EQ(FilmographyGrid->m_PagesDrawn, drawn + 1);
    EXPECT_TRUE(Now() == before);
    // The window-sized picture reached the display server (not a picture in
    // memory, which would set nothing up).
    EXPECT_TRUE(PersonPanel->PicturesWarmedUp());
    // The title search box's fonts were measured on the shown window.
    EXPECT_TRUE(PersonPanel->SearchBoxWarmedUp());

    // Once: a later paint begins nothing.
    main->Refresh();
    main->Update();
    Pump(10);
    EXPECT_FALSE(PersonPanel->WarmingUp());
    EXPECT_EQ(FilmographyGrid->m_PagesDrawn, drawn + 1);
}

// The grids' fonts learn their common pairs in the warm-up, not before it
// (nor in the first click that shows a cast); the movie list and the cast
// drawn from the glyphs then kept come out with the pixels of their texts
// laid out by the toolkit, wraps and all.
TEST_F(PageWarmUpTest, has_the_grids_fonts_learn_their_texts_and_the_pages_drawn_from_them_look_the_same)
{
    const bool learntBefore = GridTextsLearnt();
    ForgetGridTexts();
    CFrameMain* main = OpenMainWindow();
    ASSERT_GT(CastGrid->m_RowCount, 0);
    EXPECT_FALSE(GridTextsLearnt());
    ASSERT_TRUE(RunUntil([] { return PersonPanel->WarmedUp(); }, 5));
    EXPECT_TRUE(GridTextsLearnt());
    Pump(10);

    // Both grids drawn anew from stamps: the toolkit's way, then by glyphs.
    auto drawn = [](CGrid* grid) {
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        return grid->m_BackBuffer.ConvertToImage();
    };
    ForgetGridTexts();
    const wxImage castByToolkit = drawn(CastGrid), listByToolkit = drawn(MovieFilterGrid);
    EXPECT_FALSE(GridTextsLearnt());
    ForgetGridTexts();
    LearnGridTexts();
    ASSERT_TRUE(GridTextsLearnt());
    const wxImage castByGlyphs = drawn(CastGrid), listByGlyphs = drawn(MovieFilterGrid);
    ASSERT_EQ(castByGlyphs.GetSize(), castByToolkit.GetSize());
    ASSERT_EQ(listByGlyphs.GetSize(), listByToolkit.GetSize());
    EXPECT_EQ(DifferingPixels(castByGlyphs, castByToolkit), 0);
    EXPECT_EQ(DifferingPixels(listByGlyphs, listByToolkit), 0);
    if (!learntBefore)
        ForgetGridTexts();
    MainFrame = nullptr;
    main->Destroy();
    Pump(20);
}

TEST_F(PageWarmUpTest, a_person_page_shown_before_its_warm_up_ends_is_left_as_it_is)
{
    ASSERT_NE(OpenWarmingUp(), nullptr);
    // The person opens the page at once, and points at a line of it.
    ItemFilteredSearchPanel->Search(true);
    Pump(3);
    RestorePersonPanel();
    Pump(3);
    ASSERT_TRUE(PersonPanel->IsShown());
    FilmographyGrid->m_HoverRow = 0;
    const Pages shown = Now();
    const int drawn = FilmographyGrid->m_PagesDrawn;
    ASSERT_TRUE(RunUntil([] { return !PersonPanel->WarmingUp(); }, 5));
    Pump(5);
    EXPECT_EQ(FilmographyGrid->m_PagesDrawn, drawn);
    EXPECT_TRUE(Now() == shown);
}

TEST_F(PageWarmUpTest, goes_with_its_window)
{
    CFrameMain* main = OpenWarmingUp();
    ASSERT_NE(main, nullptr);
    MainFrame = nullptr;
    main->Destroy();
    Pump(20);
    EXPECT_EQ(PersonPanel, nullptr);
}

TEST_F(PageWarmUpTest, the_cast_person_under_the_pointer_is_read_ahead_from_the_database_bound_then)
{
    // The sample's longest cast, which scrolls.
    int longest = 0;
    const int creditRows = std::min(CreditTable.GetSize(), CreditChains.GetSize());
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        int n = 0;
        for (int c = col::FirstCredit(MovieTable[m]); InRange(c, creditRows) && n < creditRows; ++n)
            c = col::NextCreditOfMovie(CreditChains[c]);
        if (n > longest) {
            longest = n;
            CurrentMovie = m;
        }
    }
    CFrameMain* main = OpenMainWindow();
    ASSERT_TRUE(RunUntil([] { return PersonPanel->WarmedUp(); }, 5));
    ASSERT_GT(CastGrid->m_RowCount, (CastGrid->m_RowsPerPage + 1) * CastGrid->m_Columns);
    wxUIActionSimulator sim;
    auto pointAt = [&](int pageCell) {
        CastGrid->CellRect(pageCell);
        sim.MouseMove(guitest::OnScreen(CastGrid,
            wxPoint(1 + CastGrid->m_CellX + CastGrid->m_CellWidth / 2, 1 + CastGrid->m_CellY + 12)));
    };
    // The person of the cell under the pointer, on the cast's first line
    // and, the cast scrolled by a line, on the line shown first.
    pointAt(1);
    ASSERT_TRUE(RunUntil([] { return PersonPanel->ReadAheadPerson() == CastGrid->ItemAt(1); }, 5));
    EXPECT_EQ(CastGrid->m_HoverRow, 1);
    CastGrid->ScrollToRow(1);
    ASSERT_TRUE(RunUntil([] { return CurrentScrollRequest == -1 && CastGrid->m_DrawnBase >= 0; }, 5));
    const int base = CastGrid->m_DrawnBase * CastGrid->m_Columns;
    const int shown = CastGrid->m_FirstRow * CastGrid->m_Columns - base;
    ASSERT_GT(base + shown, 0) << "the cast did not scroll";
    pointAt(shown);
    EXPECT_TRUE(RunUntil([&] { return PersonPanel->ReadAheadPerson() == CastGrid->ItemAt(base + shown); }, 5))
        << "read ahead: " << PersonPanel->ReadAheadPerson() << ", under the pointer: " << CastGrid->ItemAt(base + shown);

    // The updater closes the database: a person pointed at then reads the
    // empty tables, and nothing is read ahead.
    const int last = PersonPanel->ReadAheadPerson();
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
    pointAt(shown + 1);
    Pump(10);
    EXPECT_EQ(PersonPanel->ReadAheadPerson(), last);
    main->Destroy();
    MainFrame = nullptr;
    Pump(5);
    BindSampleDatabaseWithLists();
}

TEST_F(PageWarmUpTest, a_click_on_a_cast_person_beside_the_movie_list_paints_the_window_in_one_pass)
{
    CFrameMain* main = OpenMainWindow();
    ASSERT_TRUE(RunUntil([] { return PersonPanel->WarmedUp(); }, 5));
    ASSERT_TRUE(ItemFilteredSearchPanel->IsShown());
    ASSERT_EQ(MovieListMode, 0);
    // Nothing of the opening is left to paint when the count begins: the
    // pictures the pages asked for have come or failed, and what they or
    // the warm-up invalidated is painted now rather than among the click's.
    ASSERT_TRUE(RunUntil([] { return !QueueTimerRunning; }));
    // Nor of the pointer's last place, which a test before this one chose:
    // leaving a part of the page that it lit (the header's links) paints
    // that part again, and the grid lights the cell at the pointer's next
    // motion, a frame later; coming from off the window gives the window
    // the keyboard, which paints both pages. It waits in the page's margin
    // beside the cast, where nothing lights.
    const wxPoint cast = ItemPanel->ScreenToClient(CastGrid->GetScreenPosition());
    ASSERT_GE(cast.x, 4);
    MovePointer(OnScreen(ItemPanel, wxPoint(cast.x - 3, cast.y + 12)));
    ASSERT_EQ(wxFindWindowAtPoint(wxGetMousePosition()), ItemPanel);
    CButton* tab = main->m_TabButtons[0];
    const wxImage tabBefore = ScreenImage(tab, false);
    main->Update();

    PaintsPerWindow paints;
    const int drawn = FilmographyGrid->m_PagesDrawn;
    CastGrid->CellRect(0);
    // Clicked as a quick hand clicks, the press right behind the pointer's
    // coming (not after turns of the loop, which a loaded machine makes
    // long), so that the paints counted are the click's.
    const wxPoint cell = OnScreen(CastGrid, wxPoint(1 + CastGrid->m_CellX + CastGrid->m_CellWidth / 2, 1 + CastGrid->m_CellY + 12));
    InputCounter& input = InputCounter::Armed();
    const long ups = input.m_ButtonUps;
    wxUIActionSimulator sim;
    sim.MouseMove(cell);
    sim.MouseClick();
    AwaitInput([&input, ups] { return input.m_ButtonUps > ups; });
    ASSERT_TRUE(RunUntil([] { return PersonPanel->IsShown(); }, 10));
    // The switch painted, and whatever it asked for after.
    ASSERT_TRUE(RunUntil([&paints] { return paints.Of(PersonPanel) > 0; }, 10));
    Settle();
    EXPECT_FALSE(ItemFilteredSearchPanel->IsShown());
    // Laid out once, at the size of the slot it takes.
    EXPECT_EQ(FilmographyGrid->m_PagesDrawn, drawn + 1);
    EXPECT_EQ(PersonPanel->GetSize(), ItemFilteredSearchPanel->GetSize());
    EXPECT_EQ(PersonPanel->GetPosition(), ItemFilteredSearchPanel->GetPosition());
    // The movie page beside it stays as it was drawn: its border changes
    // (the cast is the keyboard's list now) and the clicked cell; nothing
    // else of it is painted again.
    EXPECT_EQ(paints.Of(ItemPanel->m_Poster), 0);
    EXPECT_EQ(paints.Of(ItemPanel->m_Header), 0);
    EXPECT_EQ(paints.Of(ItemPanel->m_Description), 0);
    EXPECT_EQ(paints.Of(ItemPanel->m_OwnedBox), 0);
    EXPECT_EQ(MovieListMode, -1);
    EXPECT_EQ(CurrentPerson, CastGrid->ItemAt(0));
    // The page switch invalidates the whole window: it is painted in one
    // pass, the list tabs in their new look, not once more for each tab.
    // (With the press and the release apart, twice at most; each list tab
    // painted at once was painting it three to five times.)
    EXPECT_LE(paints.Of(main), 2);
    EXPECT_LE(paints.Of(ItemPanel), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(paints.Of(main->m_TabButtons[i]), 1) << "list tab " << i;
    EXPECT_EQ(paints.Of(PersonPanel), 1);
    const wxImage tabAfter = ScreenImage(tab, false);
    ASSERT_TRUE(tabBefore.IsOk() && tabAfter.IsOk());
    ASSERT_EQ(tabBefore.GetSize(), tabAfter.GetSize());
    EXPECT_NE(0, memcmp(tabBefore.GetData(), tabAfter.GetData(), tabBefore.GetWidth() * tabBefore.GetHeight() * 3))
        << "the encyclopedia tab kept the look of the current list";
}

} // namespace

TEST(DisplayWarmUp, sets_the_display_up_for_a_large_picture_without_keeping_its_copy)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "warm-up", wxPoint(0, 0), wxSize(200, 150));
    frame->Show();
    ASSERT_TRUE(RunUntil([frame] { return IsPlaced(frame); }));
    frame->Update();
    const long before = SharedSegmentKb();
    // A picture as large as a maximized main window.
    EXPECT_TRUE(WarmUpPictureUploads(frame, wxSize(1280, 1000)));
    const long grown = SharedSegmentKb() - before;
    // A copy of the picture kept for the next copies would be 5,000 KB.
    EXPECT_LT(grown, 1280 * 1000 * 4 / 1024 / 4) << "KB more in shared memory: " << grown;
    // Nothing shown or not on a display server: nothing sent.
    EXPECT_FALSE(WarmUpPictureUploads(frame, wxSize(0, 0)));
    frame->Hide();
    EXPECT_FALSE(WarmUpPictureUploads(frame, wxSize(100, 100)));
    frame->Destroy();
    Pump(5);
}
