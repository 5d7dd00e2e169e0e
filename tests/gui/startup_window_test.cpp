// The last steps of start-up on the real main window: the default skin, the
// remembered geometry clamped to the work area, the remembered rows with
// their fallback, and the movie list preset by the remembered mode.
#include "tests/gui/gui_fixture.h"

#include "app/paths.h"
#include "app/skin.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

using namespace guitest;

namespace {

class StartupWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Saved = StartWindowGeometry;
        DefaultSkin = c4_View();
        ActiveSkin = c4_View();
        StartWindowGeometry.m_Maximized = false;
        StartWindowGeometry.m_X = 20;
        StartWindowGeometry.m_Y = 20;
        StartWindowGeometry.m_Width = 900;
        StartWindowGeometry.m_Height = 650;
    }
    void TearDown() override
    {
        StartWindowGeometry = m_Saved;
        ShellTest::TearDown();
    }
    WindowGeometry m_Saved;
};

TEST_F(StartupWindowTest, opens_the_main_window_with_the_default_skin_and_the_remembered_rows)
{
    CurrentMovie = 3;
    CurrentPerson = 2;
    CFrameMain* main = OpenMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(MainFrame.load(), main);
    EXPECT_TRUE(main->IsShown());
    EXPECT_FALSE(main->IsFrozen());
    EXPECT_EQ(main->GetTitle(), MainWindowTitle(PortableMode));
    EXPECT_EQ(ActiveSkin.GetSize(), SkinRowCount);
    EXPECT_EQ(CurrentSkinName, "- default skin -");
    EXPECT_EQ(ItemPanel->m_TitleLine, "The Birds (1963)");
    EXPECT_EQ(PersonPanel->m_TitleLine, "Kelly, Grace");
    EXPECT_GT(PopularityScale, 0.0);
}

TEST_F(StartupWindowTest, rows_beyond_the_database_show_its_first_movie_and_person)
{
    CurrentMovie = 17191;
    CurrentPerson = 453;
    OpenMainWindow();
    EXPECT_EQ(CurrentMovie, 1);
    EXPECT_EQ(CurrentPerson, 1);
    EXPECT_EQ(ItemPanel->m_TitleLine, "Rear Window (1954)");
    EXPECT_EQ(PersonPanel->m_TitleLine, "Hitchcock, Alfred");
    // Row 0 is no person: the person page refuses it as it refuses a row
    // past the end, and shows the first person.
    PersonPanel->ShowPerson(2);
    PersonPanel->ShowPerson(0);
    EXPECT_EQ(CurrentPerson, 1);
    EXPECT_EQ(PersonPanel->m_TitleLine, "Hitchcock, Alfred");
}

TEST_F(StartupWindowTest, the_remembered_geometry_is_clamped_to_the_work_area)
{
    struct Case {
        const char* tag;
        int x, y, width, height;
        wxRect expected;
    } cases[] = {
        {"too small, left of the screen", -40, 10, 300, 200, wxRect(0, 10, 795, 550)},
        {"past the right edge", WorkAreaWidth - 100, 0, 900, 600, wxRect(WorkAreaWidth - 900, 0, 900, 600)},
        {"past the bottom edge", 0, WorkAreaHeight - 50, 800, 560, wxRect(0, WorkAreaHeight - 560, 800, 560)},
    };
    for (const Case& c : cases) {
        StartWindowGeometry.m_X = c.x;
        StartWindowGeometry.m_Y = c.y;
        StartWindowGeometry.m_Width = c.width;
        StartWindowGeometry.m_Height = c.height;
        CFrameMain* main = OpenMainWindow();
        Pump(3);
        EXPECT_EQ(main->GetSize(), c.expected.GetSize()) << c.tag;
        EXPECT_EQ(main->GetPosition(), c.expected.GetPosition()) << c.tag;
        TearDown();
        SetUp();
    }
}

TEST_F(StartupWindowTest, the_remembered_mode_presets_the_first_movie_list)
{
    struct Case {
        int mode;
        int status;
        const char* text;
    } cases[] = {
        {0, StatusAny, ""},
        {1, StatusOwned, "owned"},
        {2, StatusInStores, "existing video is available in stores"},
    };
    for (const Case& c : cases) {
        MovieListMode = c.mode;
        OpenMainWindow();
        EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, c.status) << c.mode;
        EXPECT_EQ(ItemFilteredSearchPanel->m_StatusText, c.text) << c.mode;
        EXPECT_EQ(ItemFilteredSearchPanel->m_StatusHighlighted, c.mode != 0) << c.mode;
        // The search ran: the filter panel holds the left slot with the
        // preset's list, and the tabs show it as the current list.
        EXPECT_TRUE(ItemFilteredSearchPanel->IsShown()) << c.mode;
        EXPECT_EQ(MovieListMode, c.mode);
        EXPECT_EQ(CurrentList, MovieFilterGrid);
        TearDown();
        SetUp();
    }
}

} // namespace
