// CPanelPersonStringSearch, the person name-search panel.
#include "search/panel_person_string_search.h"

#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_person_filtered_search.h"
#include "ui/globals.h"

CPanelPersonStringSearch::CPanelPersonStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, false)
{
    PersonNameGrid = m_Grid;
    m_Heading = "Person Search";
}

void CPanelPersonStringSearch::Activate()
{
    m_CaretRunning = true;
    CPanel* shown = nullptr;
    if (ItemPanel && ItemPanel->IsShown())
        shown = ItemPanel;
    else if (PersonFilteredSearchPanel && PersonFilteredSearchPanel->IsShown())
        shown = PersonFilteredSearchPanel;
    TakePlaceOf(shown);
    CurrentList = PersonNameGrid;
    Layout(true);
    Show();
}

void CPanelPersonStringSearch::Layout(bool full) { Refresh(); }

void CPanelPersonStringSearch::StartSearch(int c)
{
    Freeze();
    LastPersonSearch = 0;
    PersonNameGrid->m_SelectedItem = -1;
    if (IsShown()) {
        Layout(true);
    } else {
        if (ItemPanel && ItemPanel->IsShown())
            FilmographyGrid->m_Highlight = false;
        Activate();
    }
    Thaw();
}
