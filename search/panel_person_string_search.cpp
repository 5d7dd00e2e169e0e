// CPanelPersonStringSearch, the person name-search panel.
#include "search/panel_person_string_search.h"

#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "app/settings.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_person_filtered_search.h"
#include "ui/globals.h"

#include <algorithm>

CPanelPersonStringSearch::CPanelPersonStringSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, false)
{
    PersonNameGrid = m_Grid;
    m_Heading = "Person Search";
    MakeResults(ControlsPersonSearch, false, true);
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
    ActiveResultSentence = m_Sentence;
    Layout(true);
    Show();
}

void CPanelPersonStringSearch::Layout(bool full)
{
    LayoutResults(157);
    Refresh(false);
}

void CPanelPersonStringSearch::StartSearch(int c)
{
    Freeze();
    LastPersonSearch = 0;
    CGrid* grid = PersonNameGrid;
    grid->m_FirstRow = 0;
    grid->TakeSettings(GridSettings[GridSettingsSet::PersonString]);
    grid->m_Selection = -1;
    grid->m_SelectedItem = -1;
    grid->ShowAll();
    if (IsShown()) {
        Layout(true);
    } else {
        if (ItemPanel && ItemPanel->IsShown())
            FilmographyGrid->m_Highlight = false;
        Activate();
    }
    if (m_Sentence)
        m_Sentence->Update();
    Thaw();
}
