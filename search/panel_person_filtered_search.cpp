// CPanelPersonFilteredSearch, the person filter panel.
#include "search/panel_person_filtered_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_person_string_search.h"
#include "ui/globals.h"

CPanelPersonFilteredSearch::CPanelPersonFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, false)
{
    PersonFilterGrid = m_Grid;
    m_Heading = "Person Search";
    MakeResults(ControlsPersonSearch, false, false);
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
    ActiveResultSentence = m_Sentence;
    ActiveSearchInput = nullptr;
    Layout(true);
    Show();
}

void CPanelPersonFilteredSearch::Layout(bool full)
{
    LayoutResults(40);
    Refresh(false);
}

void CPanelPersonFilteredSearch::Search(bool force)
{
    LastPersonSearch = 1;
    PersonFilterGrid->ShowAll();
    if (!IsShown())
        Activate();
    else
        Layout(true);
    if (m_Sentence)
        m_Sentence->Update();
    Refresh(false);
}
