// CPanelItemStringSearch, the movie title-search panel.
#include "search/panel_item_string_search.h"

#include "search/grid.h"
#include "search/grid_controls.h"
#include "ui/globals.h"

#include <wx/font.h>

// Adapts the shared string-search panel to movies: it publishes the grid through TitleSearchGrid,
// sets the heading and bold font, then has the base class make the result controls.
CPanelItemStringSearch::CPanelItemStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CStringSearchPanel(frame, x, y, width, height, true)
{
    TitleSearchGrid = m_Grid;
    m_Heading = "Movie Search";
    SetFont(AtLayoutSize(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).FaceName(ProgramFontFace()).Bold())));
    MakeResults(ControlsMovieSearch, false, true);
}
