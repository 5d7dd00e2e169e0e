// CPanelItemFilteredSearch, the movie filter panel of the left slot: the
// result sentence, the 6 fixed and 16 optional filter combos, the "More
// Filters", "Less Filters" and "Print List" buttons, and the grid with its
// control bar. The panel answers its combos: a changed value runs the search
// (search/movie_filter.h) and rebinds the grid and the sentence. Where its
// children go is plain code (search/filter_panel_layout.h).
#pragma once

#include "search/filter_panel_layout.h"
#include "search/movie_filter.h"
#include "search/result_sentence.h"
#include "search/search_panel_base.h"
#include "ui/combo.h"

#include <array>
#include <map>
#include <vector>

class CButton;
class wxCommandEvent;

// The status filter's codes.
enum StatusFilter { StatusAny = 0, StatusOwned = 1, StatusLoaned = 2, StatusWished = 3, StatusOrdered = 4,
                    StatusInStores = 5, StatusWishedInStores = 6 };

class CPanelItemFilteredSearch : public CSearchPanelBase, public CComboOwner {
public:
    CPanelItemFilteredSearch(CFrame* frame, int x, int y, int width, int height);

    // Shows the panel in the left slot in place of the panel shown there.
    void Activate();
    // Places every child for the panel's size; clearSelection also clears
    // the grid's selection.
    void Layout(bool clearSelection);
    // Runs the filter search with the combos' values and shows its results
    // (force: build the candidate list again). Sets LastMovieSearch and
    // MovieListMode.
    void Search(bool force);
    // Every filter back to its "any" entry, the status included; no search.
    void ResetFilters();
    // The status filter's value, text and highlight, set without a search.
    void SetStatusFilter(int value, const wxString& text, bool highlighted);
    // The filter combo of that ComboKind set as the menus set it: value 0
    // is its "any" entry, anything else the value with its text,
    // highlighted. No search. False when the panel has no such filter.
    bool SetFilter(int kind, int value, const wxString& text);

    // Shows or hides the optional filter of that label. Removing a filter
    // that held a value clears it and searches again. False for a label
    // that names no optional filter, or one already shown (added) or not
    // shown (removed).
    bool AddFilter(const wxString& label);
    bool RemoveFilter(const wxString& label);
    // The list mode the filters give (0, 1, 2 or -1, as MovieListMode).
    int FilterSummary() const;
    // The values the search reads: the fixed filters and the shown
    // optional ones, the sort order and the year.
    MovieFilterValues FilterValues() const;
    // The filter combo of that kind, shown or not; null for none.
    CCombo* FilterCombo(int kind) const;
    // The boxes the Tab key cycles through: the fixed ones, then the shown
    // optional ones in their display order.
    std::vector<CCombo*> CycleBoxes() const;
    // The filters holding a value, by ComboKind, as the sentence reads them.
    std::map<int, SentenceFilter> SentenceFilters() const;
    // The rating filter holds a value.
    bool RatingFilterSet() const;
    // The list the grid shows as text: the sentence, then the movies.
    void BuildPrintText(wxString& out) const;

    // CComboOwner: a filter's value changed.
    void ComboChanged(CCombo& combo) override;

    // The status combo's value, text and highlight, kept in step with it.
    int m_StatusValue = StatusAny;
    wxString m_StatusText;
    bool m_StatusHighlighted = false;
    int m_OtherFilterCount = 0; // filters other than the status holding a value
    // Videos mode: the videos among the offers listed (consecutive offers of
    // one video count once).
    int m_VideoCount = 0;
    // The search itself, with its kept candidate list and offers.
    MovieFilterSearch m_Filter;

    // Status, rating, genre, year, country, media type.
    std::array<CCombo*, kFixedFilterCount> m_FixedCombos{};
    // In label order (OptionalFilters); each is made when first needed
    // (OptionalCombo), and one not made yet holds its "any" entry.
    mutable std::array<CCombo*, kOptionalFilterCount> m_OptionalCombos{};
    ShownFilters m_Shown;
    CButton* m_MoreFilters = nullptr;
    CButton* m_LessFilters = nullptr;
    CButton* m_PrintList = nullptr;
    FilterPanelPlaces m_Places;
    int m_VideosWidth = 0;
    int m_MoviesWidth = 0;

private:
    // The optional filter combo at that place, made now if it was not: the
    // start of the program makes none, since most stay hidden for good.
    CCombo* OptionalCombo(size_t i) const;
    void SyncStatus();
    void OnPaint(wxPaintEvent& event);
    void OnMoreFilters(wxCommandEvent& event);
    void OnLessFilters(wxCommandEvent& event);
    void OnPrintList(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// Fills the pop-up menu's links into the movie filter panel (setting a
// filter, adding and removing optional filters, their labels); start-up
// calls it once.
void ConnectMovieFilterMenuLinks();
