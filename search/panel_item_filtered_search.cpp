// CPanelItemFilteredSearch, the movie filter panel.
#include "search/panel_item_filtered_search.h"

#include "app/combo_values.h"
#include "app/schema.h"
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
    MovieFilterValues values;
    values.m_Status = m_StatusValue;
    values.m_CurrentYear = CurrentYear();
    if (grid->m_Controls && grid->m_Controls->m_OrderBox)
        values.m_SortOrder = grid->m_Controls->m_OrderBox->m_SortOrder;
    if (force)
        m_Filter.InvalidateCandidates();
    m_Filter.Run(values);
    if (m_Filter.VideosMode()) {
        // Offers: one column of rows with their prices.
        GridSettingsEntry offers;
        offers.m_Size = GridSettings.m_PriceSize;
        offers.m_Columns = 1;
        offers.m_Style = 1;
        grid->TakeSettings(offers);
        grid->m_VideosMode = true;
    } else {
        grid->TakeSettings(GridSettings[GridSettingsSet::ItemFiltered]);
        grid->m_VideosMode = false;
    }
    // The filters other than the status come with their combos: until then
    // a search with one of them set lists nothing rather than too much.
    if (m_OtherFilterCount > 0) {
        grid->BindRows(c4_View(), 0);
    } else if (!m_Filter.m_FoundIsWholeList) {
        const std::vector<int>& found = m_Filter.m_Found;
        c4_View rows;
        rows.SetSize(static_cast<int>(found.size()));
        for (size_t i = 0; i < found.size(); ++i)
            col::RowId(rows[static_cast<int>(i)]) = found[i];
        grid->BindRows(rows, rows.GetSize());
    }
    m_VideoCount = m_Filter.VideosMode() ? m_Filter.m_ShownVideoCount : 0;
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
