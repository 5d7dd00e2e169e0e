// CPanelItemStringSearch, the movie title-search panel.
#include "search/panel_item_string_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "ui/globals.h"

CPanelItemStringSearch::CPanelItemStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, true)
{
    TitleSearchGrid = m_Grid;
    m_Heading = "Movie Search";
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
    Layout(true);
    Show();
}

void CPanelItemStringSearch::Layout(bool full) { Refresh(); }

void CPanelItemStringSearch::StartSearch(int c)
{
    Freeze();
    LastMovieSearch = 0;
    TitleSearchGrid->m_SelectedItem = -1;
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
    Thaw();
}
