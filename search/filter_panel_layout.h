// The movie filter panel without its windows: its filters with their kinds,
// labels and "any" captions, the optional filters the user shows and hides,
// where every child goes, and which list mode the filters give.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <vector>

// One filter combo of the panel.
struct FilterSpec {
    int m_Kind;            // the combo's kind and window id
    const char* m_Label;   // the optional filters' label; empty for the fixed ones
    const char* m_AnyText; // the caption while the value is 0
};

constexpr int kFixedFilterCount = 6;
constexpr int kOptionalFilterCount = 16;

// Status, rating, genre, year, country, media type.
extern const std::array<FilterSpec, kFixedFilterCount> FixedFilters;
// In label order.
extern const std::array<FilterSpec, kOptionalFilterCount> OptionalFilters;

// The optional filter of a label, -1 for none.
int OptionalFilterIndex(const wxString& label);

// Which optional filters are shown, in the order they were added, and which
// of the two filter buttons that leaves.
class ShownFilters {
public:
    // False when the label is no optional filter or is shown already.
    bool Add(const wxString& label);
    // False when the label is no optional filter or is not shown.
    bool Remove(const wxString& label);

    const std::vector<int>& Order() const { return m_Order; }
    int Count() const { return static_cast<int>(m_Order.size()); }
    bool IsShown(int index) const;
    bool MoreFiltersShown() const { return Count() < kOptionalFilterCount; }
    bool LessFiltersShown() const { return Count() > 0; }

    // The labels the "More Filters" menu offers (not shown) and the "Less
    // Filters" menu offers (shown), both in label order.
    std::vector<wxString> HiddenLabels() const;
    std::vector<wxString> ShownLabels() const;

private:
    std::vector<int> m_Order;
};

// Where the children go for a panel of width w and height h.
struct FilterPanelPlaces {
    wxRect m_Sentence;
    std::array<wxRect, kFixedFilterCount> m_Fixed;
    std::array<wxRect, kOptionalFilterCount> m_Optional; // meaningful for the shown ones
    wxPoint m_MoreFilters, m_LessFilters, m_PrintList;
    int m_BarWidth = 0;
    wxRect m_Grid;
    int m_HeadingY = 0; // the "videos" and "movies" headings of the videos mode
};

// Button widths as measured in their font.
struct FilterButtonWidths {
    int m_More = 0, m_Less = 0, m_Print = 0;
};

FilterPanelPlaces LayOutFilterPanel(int w, int h, const ShownFilters& shown, const FilterButtonWidths& buttons);

// The list mode the filters give: 0 no filter set and status any, 1 only the
// status "owned", 2 only the status "existing video is available in stores",
// -1 otherwise. `optionalValues` by optional index; only the shown ones
// count.
int FilterSummary(const std::array<int, kFixedFilterCount>& fixedValues,
                  const std::array<int, kOptionalFilterCount>& optionalValues, const ShownFilters& shown);
