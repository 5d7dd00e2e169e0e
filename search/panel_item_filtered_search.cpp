// CPanelItemFilteredSearch, the movie filter panel.
#include "search/panel_item_filtered_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_item_string_search.h"
#include "ui/button.h"
#include "ui/globals.h"

CPanelItemFilteredSearch::CPanelItemFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, true)
{
    MovieFilterGrid = m_Grid;
    m_Heading = "Movie Encyclopedia";
}

int ListModeForFilters(int statusValue, int otherFilterCount)
{
    if (otherFilterCount > 0)
        return -1;
    if (statusValue == StatusAny)
        return 0;
    if (statusValue == StatusOwned)
        return 1;
    if (statusValue == StatusInStores)
        return 2;
    return -1;
}

void CPanelItemFilteredSearch::Activate()
{
    CPanel* shown = nullptr;
    if (PersonPanel && PersonPanel->IsShown())
        shown = PersonPanel;
    else if (ItemStringSearchPanel && ItemStringSearchPanel->IsShown())
        shown = ItemStringSearchPanel;
    if (shown == ItemStringSearchPanel && shown)
        ItemStringSearchPanel->StopCaretTimer();
    TakePlaceOf(shown);
    if (shown == PersonPanel && shown) {
        if (PageCoveredBySearch) {
            RestoreItemPanel();
        } else {
            PageCoveredBySearch = true;
            CastGrid->m_Highlight = false;
            CastGrid->SelectItem(-1);
            ItemPanel->Refresh();
        }
    }
    CurrentList = MovieFilterGrid;
    MovieFilterGrid->m_SelectedItem = CurrentMovie;
    ActiveSearchInput = nullptr;
    Layout(true);
    Show();
}

void CPanelItemFilteredSearch::Layout(bool full) { Refresh(); }

void CPanelItemFilteredSearch::Search(bool force)
{
    Freeze();
    LastMovieSearch = 1;
    int mode = ListModeForFilters(m_StatusValue, m_OtherFilterCount);
    static const char* const headings[] = {"Movie Encyclopedia", "Owned Videos", "Existing Videos"};
    m_Heading = mode >= 0 ? headings[mode] : "Movie Search";
    if (!IsShown())
        Activate();
    if (mode != MovieListMode) {
        MovieListMode = mode;
        RedrawListTabs();
    }
    Refresh();
    Thaw();
}

void CPanelItemFilteredSearch::ResetFilters()
{
    m_OtherFilterCount = 0;
    SetStatusFilter(StatusAny, wxString(), false);
}

void CPanelItemFilteredSearch::SetStatusFilter(int value, const wxString& text, bool highlighted)
{
    m_StatusValue = value;
    m_StatusText = text;
    m_StatusHighlighted = highlighted;
}
