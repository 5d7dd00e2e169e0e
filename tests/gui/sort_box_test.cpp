// The sort boxes of the cast, filmography and movie filter bars on the real
// main window over the sample database: each reads and stores its order
// under its own key, and the person page orders the filmography by its box.
#include "grid_fixture.h"
#include "tests/gui/busiest_person.h"

#include "app/settings.h"
#include "pages/filmography_logic.h"
#include "pages/panel_person.h"
#include "search/grid_controls.h"
#include "ui/globals.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "pages/page_globals.h"

#include <vector>

namespace {

using namespace guitest;

// Builds the real main window and compares each box's m_SortOrder with the text in SettingsText,
// which carries the orders from one window to the next. A test that wants other orders sets
// SettingsText before MakeMain. The helpers then reach a box through its grid and compare the
// person page's rows with an order worked out apart from the page.
class SortBoxTest : public GridTest {
protected:
    // A missing grid, controls or box records a failure but does not end the test, as gtest's
    // ASSERT macros need a function returning void; the result is then null.
    static COrderedBy* Box(CGrid* grid)
    {
        EXPECT_TRUE(grid && grid->m_Controls && grid->m_Controls->m_OrderBox);
        return grid && grid->m_Controls ? grid->m_Controls->m_OrderBox : nullptr;
    }

    static std::vector<int> ShownMovies()
    {
        std::vector<int> movies;
        for (int i = 0; i < PersonPanel->m_FilmographyView.GetSize(); ++i)
            movies.push_back(col::RowId(PersonPanel->m_FilmographyView[i]));
        return movies;
    }

    static std::vector<int> MoviesInOrder(const std::vector<FilmographyCredit>& credits, int order)
    {
        std::vector<int> movies;
        // FilmographyOrder gives positions in credits, not movie ids: positions 2, 0, 1 yield the
        // movies of credits[2], credits[0], credits[1].
        for (int i : FilmographyOrder(credits, ReadFilmographyKeys(credits, order), order))
            movies.push_back(credits[static_cast<size_t>(i)].m_Movie);
        return movies;
    }
};

TEST_F(SortBoxTest, a_first_start_adds_each_boxs_key_with_its_default)
{
    MakeMain(1000, 760);
    EXPECT_EQ(Box(CastGrid)->m_SortOrder, SortProfession);
    EXPECT_EQ(Box(FilmographyGrid)->m_SortOrder, SortYear);
    EXPECT_EQ(Box(FilmographyGrid)->m_Label, "Year");
    EXPECT_EQ(Box(MovieFilterGrid)->m_SortOrder, SortPopularity);
    // The closing newline keeps "order2 = 1" from matching a stored "order2 = 10".
    for (const char* line : {"order1 = 5\n", "order2 = 1\n", "order3 = 8\n"})
        EXPECT_NE(SettingsText.Find(line), wxNOT_FOUND) << line << " in " << SettingsText.utf8_string();
}

TEST_F(SortBoxTest, the_filmography_box_reads_order2_and_the_person_page_follows_it)
{
    // All three values differ from the defaults 5, 1 and 8, so a box that ignored its key would be
    // noticed.
    SettingsText = "order1 = 2\norder2 = 0\norder3 = 9\n";
    MakeMain(1000, 760);
    EXPECT_EQ(Box(CastGrid)->m_SortOrder, SortName);
    EXPECT_EQ(Box(MovieFilterGrid)->m_SortOrder, SortImdbRating);
    COrderedBy* box = Box(FilmographyGrid);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_SortOrder, SortTitle);
    EXPECT_EQ(box->m_Label, "Title");

    const int person = BusiestPerson();
    const std::vector<FilmographyCredit> credits = PersonCredits(person);
    ASSERT_GT(credits.size(), 10u);
    const std::vector<int> byTitle = MoviesInOrder(credits, SortTitle);
    // Were both orders equal, a page still sorting by year would pass the title check below.
    ASSERT_NE(byTitle, MoviesInOrder(credits, SortYear)) << "the two orders differ for this person";
    CurrentPerson = person;
    RestorePersonPanel();
    PersonPanel->ShowPerson(person);
    Pump(5);
    EXPECT_EQ(ShownMovies(), byTitle) << "the filmography in title order, as the box says";

    // A choice goes to "order2" alone, and a new window reads it back.
    box->SetOrder(SortPersonalRating);
    EXPECT_NE(SettingsText.Find("order2 = 10\n"), wxNOT_FOUND) << SettingsText.utf8_string();
    EXPECT_NE(SettingsText.Find("order1 = 2\n"), wxNOT_FOUND);
    EXPECT_NE(SettingsText.Find("order3 = 9\n"), wxNOT_FOUND);
    CFrameMain* first = TheFrameMain();
    MainFrame = nullptr;
    // wxWidgets defers the destruction of a top-level window, so events are pumped before the next
    // window is made. The boxes are then fetched again from the new grids.
    first->Destroy();
    Pump(3);
    MakeMain(1000, 760);
    EXPECT_EQ(Box(FilmographyGrid)->m_SortOrder, SortPersonalRating);
    EXPECT_EQ(Box(MovieFilterGrid)->m_SortOrder, SortImdbRating);
}

} // namespace
