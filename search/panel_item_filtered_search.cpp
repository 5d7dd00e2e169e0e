// CPanelItemFilteredSearch, the movie filter panel.
#include "search/panel_item_filtered_search.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_item_string_search.h"
#include "ui/button.h"
#include "ui/globals.h"

#include <algorithm>

CPanelItemFilteredSearch::CPanelItemFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, true)
{
    MovieFilterGrid = m_Grid;
    m_Heading = "Movie Encyclopedia";
    MakeResults(ControlsMovieSearch, true, false);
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
    ActiveResultSentence = m_Sentence;
    ActiveSearchInput = nullptr;
    Layout(true);
    Show();
}

// The filters above the grid come with the filtered search; until then the
// grid starts under the sentence.
void CPanelItemFilteredSearch::Layout(bool full)
{
    LayoutResults(kFilteredGridTop);
    Refresh(false);
}

void CPanelItemFilteredSearch::Search(bool force)
{
    Freeze();
    LastMovieSearch = 1;
    int mode = ListModeForFilters(m_StatusValue, m_OtherFilterCount);
    static const char* const headings[] = {"Movie Encyclopedia", "Owned Videos", "Existing Videos"};
    m_Heading = mode >= 0 ? headings[mode] : "Movie Search";
    CGrid* grid = MovieFilterGrid;
    grid->ShowAll();
    grid->TakeSettings(GridSettings[GridSettingsSet::ItemFiltered]);
    grid->m_VideosMode = false;
    // The filters that narrow the list come with the filtered search: until
    // then only the whole encyclopedia is listed, and any other status lists
    // nothing rather than every movie.
    if (m_StatusValue != StatusAny || m_OtherFilterCount > 0)
        grid->BindRows(c4_View(), 0);
    if (mode != MovieListMode)
        grid->m_Selection = -1;
    if (!IsShown())
        Activate();
    else
        Layout(true);
    if (m_Sentence)
        m_Sentence->Update();
    if (mode != MovieListMode) {
        MovieListMode = mode;
        RedrawListTabs();
    }
    Refresh(false);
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
