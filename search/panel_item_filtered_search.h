// CPanelItemFilteredSearch, the movie filter panel of the left slot. Until
// the filters are built it keeps the status filter's value and runs a
// search that records which list the first three tabs show.
#pragma once

#include "search/movie_filter.h"
#include "search/search_panel_base.h"

// Where the movie filter grid starts in its panel.
constexpr int kFilteredGridTop = 40;

// The status filter's codes.
enum StatusFilter { StatusAny = 0, StatusOwned = 1, StatusLoaned = 2, StatusWished = 3, StatusOrdered = 4,
                    StatusInStores = 5, StatusWishedInStores = 6 };

class CPanelItemFilteredSearch : public CSearchPanelBase {
public:
    CPanelItemFilteredSearch(CFrame* frame, int x, int y, int width, int height);

    // Shows the panel in the left slot in place of the panel shown there.
    void Activate();
    void Layout(bool full);
    // Runs the filter search and shows its results (force: build the
    // candidate list again). Sets LastMovieSearch and MovieListMode.
    void Search(bool force);
    // Every filter back to its default entry, the status filter included.
    void ResetFilters();
    // The status filter's value, text and highlight, set without a search.
    void SetStatusFilter(int value, const wxString& text, bool highlighted);

    int m_StatusValue = StatusAny;
    wxString m_StatusText;
    bool m_StatusHighlighted = false;
    int m_OtherFilterCount = 0; // filters other than the status holding a value
    // Videos mode: the videos among the offers listed (consecutive offers of
    // one video count once).
    int m_VideoCount = 0;
    // The search itself, with its kept candidate list and offers.
    MovieFilterSearch m_Filter;
};

// The MovieListMode a filter search gives: 0 no filter, 1 the status "owned"
// alone, 2 the status "existing video is available in stores" alone, else -1.
int ListModeForFilters(int statusValue, int otherFilterCount);
