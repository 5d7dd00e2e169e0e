// CPanelItemStringSearch, the movie title-search panel.
#include "search/panel_item_string_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "ui/globals.h"

#include <algorithm>

CPanelItemStringSearch::CPanelItemStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, true)
{
    TitleSearchGrid = m_Grid;
    m_Heading = "Movie Search";
    MakeResults(ControlsMovieSearch, false, true);
}

void CPanelItemStringSearch::Activate()
{
    m_CaretRunning = true;
    CPanel* shown = nullptr;
    if (PersonPanel && PersonPanel->IsShown())
        shown = PersonPanel;
    else if (ItemFilteredSearchPanel && ItemFilteredSearchPanel->IsShown())
        shown = ItemFilteredSearchPanel;
    TakePlaceOf(shown);
    CurrentList = TitleSearchGrid;
    ActiveResultSentence = m_Sentence;
    Layout(true);
    Show();
}

// The grid starts below the search box and its suggestions.
void CPanelItemStringSearch::Layout(bool full)
{
    LayoutResults(157);
    Refresh(false);
}

void CPanelItemStringSearch::StartSearch(int c)
{
    Freeze();
    LastMovieSearch = 0;
    CGrid* grid = TitleSearchGrid;
    grid->m_FirstRow = 0;
    grid->TakeSettings(GridSettings[GridSettingsSet::ItemString]);
    grid->m_Selection = -1;
    grid->m_SelectedItem = -1;
    grid->ShowAll();
    if (IsShown()) {
        Layout(true);
    } else {
        if (PersonPanel && PersonPanel->IsShown()) {
            CastGrid->m_Highlight = false;
        } else if (ItemPanel && !ItemPanel->IsShown()) {
            RestoreItemPanel(); // a person search covers the movie page
        }
        Activate();
    }
    if (m_Sentence)
        m_Sentence->Update();
    Thaw();
}
