// CPanelPersonStringSearch, the person name-search panel.
#include "search/panel_person_string_search.h"

#include "search/grid.h"
#include "search/grid_controls.h"

// Adapts the shared string-search panel to persons, publishing its grid through PersonNameGrid;
// behaviour after construction comes from the base class.
CPanelPersonStringSearch::CPanelPersonStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CStringSearchPanel(frame, x, y, width, height, false)
{
    PersonNameGrid = m_Grid;
    m_Heading = "Person Search";
    MakeResults(ControlsPersonSearch, false, true);
}
