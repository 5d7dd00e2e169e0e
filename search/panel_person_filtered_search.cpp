// CPanelPersonFilteredSearch, the person filter panel.
#include "search/panel_person_filtered_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_person_string_search.h"
#include "ui/globals.h"

CPanelPersonFilteredSearch::CPanelPersonFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, false)
{
    PersonFilterGrid = m_Grid;
    m_Heading = "Person Search";
}

void CPanelPersonFilteredSearch::Activate()
{
    CPanel* shown = nullptr;
    if (ItemPanel && ItemPanel->IsShown())
        shown = ItemPanel;
    else if (PersonStringSearchPanel && PersonStringSearchPanel->IsShown())
        shown = PersonStringSearchPanel;
    if (shown && shown == PersonStringSearchPanel)
        PersonStringSearchPanel->StopCaretTimer();
    TakePlaceOf(shown);
    if (shown && shown == ItemPanel) {
        if (PageCoveredBySearch) {
            RestorePersonPanel();
        } else {
            PageCoveredBySearch = true;
            FilmographyGrid->m_Highlight = false;
            FilmographyGrid->SelectItem(-1);
            PersonPanel->Refresh();
        }
    }
    CurrentList = PersonFilterGrid;
    PersonFilterGrid->m_SelectedItem = CurrentPerson;
    ActiveSearchInput = nullptr;
    Layout(true);
    Show();
}

void CPanelPersonFilteredSearch::Layout(bool full) { Refresh(); }

void CPanelPersonFilteredSearch::Search(bool force)
{
    LastPersonSearch = 1;
    if (!IsShown())
        Activate();
    Refresh();
}
