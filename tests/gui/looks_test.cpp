// Looks that only show after an earlier state or while the pointer rests:
// each judged on the screen against another state of the same window, so
// that no font rendering enters the comparison.
#include "grid_fixture.h"

#include "search/grid.h"

#include <wx/uiaction.h>

namespace {

using namespace guitest;

// The on-screen rectangle of a cell of the drawn page, in the grid's client
// coordinates as the screenshots of the grid hold them.
wxRect CellArea(CGrid* grid, int pageCell)
{
    grid->CellRect(pageCell);
    return wxRect(1 + grid->m_CellX, 1 + grid->m_CellY + grid->m_PixelOffset, grid->m_CellWidth, grid->m_RowHeight);
}

// A second cell clicked takes the frame from the first: at start no cell is
// framed, so only a click after a click shows that the old frame goes.
TEST_F(GridTest, a_second_cell_clicked_takes_the_selection_frame_from_the_first)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    ASSERT_GE(grid->m_Columns, 2);
    wxUIActionSimulator sim;
    for (int cell : {0, 1}) {
        sim.MouseMove(CellCentre(grid, cell));
        ASSERT_TRUE(RunUntil([grid, cell] { return grid->m_HoverRow == cell; })) << cell;
        sim.MouseClick();
        ASSERT_TRUE(RunUntil([grid, cell] { return grid->m_Selection == cell && Idle(); })) << cell;
    }
    // The pointer leaves, so that no cell is lit either.
    sim.MouseMove(grid->ClientToScreen(wxPoint(grid->m_ClientWidth / 2, -30)));
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; }));
    const wxRect first = CellArea(grid, 0), second = CellArea(grid, 1);
    // As the screen shows it now, and as a full repaint draws it.
    for (bool repaint : {false, true}) {
        const wxImage image = ScreenImage(grid, repaint);
        EXPECT_GE(CountColour(image, second, gridcolours::SelectedOuter), 2 * second.width) << repaint;
        EXPECT_EQ(CountColour(image, first, gridcolours::SelectedOuter), 0) << "the first cell keeps its frame";
        EXPECT_EQ(CountColour(image, first, gridcolours::SelectedInner), 0) << "the first cell keeps its frame";
    }
}

} // namespace
