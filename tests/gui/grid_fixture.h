// The result-grid tests' fixture: the main window over the sample database
// with its ordered lists filled, screenshots as the X server shows them, and
// helpers that find cells and run the event loop.
#pragma once

#include "gui_fixture.h"

#include "app/paths.h"
#include "app/row_list.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "services/list_passes.h"
#include "search/search_globals.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace guitest {
inline double ScaleForSample() { return ComputePopularityScale(col::InfoValue(DatabaseInfoView[3])); }

class GridTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Settings in memory, so that no test reads what another one (or
        // another run) left in the user's configuration file.
        PortableMode = true;
        SettingsText.clear();
        BindSampleDatabase();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        // The ordered lists of this database, filled as a list pass would.
        FillList(MoviesByTitle, MovieOrderChains, col::Next);
        FillList(MoviesByRating, MovieOrderChains, col::RatingNext);
        FillList(MoviesByPopularity, MovieOrderChains, col::PopularityNext);
        FillList(PersonsByName, PersonOrderChains, col::Next);
        GridSettings = GridSettingsValues();
        CurrentMovie = 2;
        LastMovieSearch = -1;
        PopularityScale = ScaleForSample();
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        PortableMode = false;
        SettingsText.clear();
    }

    // The main window with the whole encyclopedia in the movie filter grid.
    CGrid* ShowEncyclopedia(int width = 1000, int height = 760)
    {
        CFrameMain* main = MakeMain(width, height);
        main->Raise();
        main->SetFocus(); // the keys go to the main window
        ItemFilteredSearchPanel->Search(true);
        CGrid* grid = MovieFilterGrid;
        EXPECT_TRUE(RunUntil([grid] { return grid->IsShownOnScreen() && grid->m_PagesDrawn > 0; }));
        Pump(10);
        return grid;
    }

    // The encyclopedia in a main window of that size, with the keyboard on
    // the movie filter grid and nothing selected.
    CGrid* ShowEncyclopediaWithKeys(int width = 1000, int height = 760)
    {
        CurrentMovie = 0;
        CGrid* grid = ShowEncyclopedia(width, height);
        // Without a window manager the keyboard follows the pointer, and no
        // focus-in event comes to give a child the keyboard.
        MovePointer(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -20)));
        ItemFilteredSearchPanel->SetFocus();
        Settle();
        return grid;
    }

    // The window's pixels as the X server shows them (read with ImageMagick's
    // import, which takes them from the root window as a user would see them).
    static wxBitmap Screenshot(wxWindow* window)
    {
        const wxImage image = ScreenImage(window);
        EXPECT_TRUE(image.IsOk()) << "no screenshot";
        return image.IsOk() ? wxBitmap(image) : wxBitmap(window->GetScreenRect().width, window->GetScreenRect().height);
    }

    static int CountColour(const wxImage& image, const wxRect& area, const GridRgb& c)
    {
        int count = 0;
        for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y)
            for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x)
                if (image.GetRed(x, y) == c.r && image.GetGreen(x, y) == c.g && image.GetBlue(x, y) == c.b)
                    ++count;
        return count;
    }

    // The centre of a cell of the drawn page, in screen coordinates.
    static wxPoint CellCentre(CGrid* grid, int pageCell)
    {
        grid->CellRect(pageCell);
        return guitest::OnScreen(grid,
            wxPoint(1 + grid->m_CellX + grid->m_CellWidth / 2, 1 + grid->m_CellY + grid->m_PixelOffset + 12));
    }

    static bool Idle() { return CurrentScrollRequest == -1; }

};

} // namespace guitest
