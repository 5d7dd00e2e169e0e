// The movie filter panel's filters, shown set, layout and list mode.
#include "search/filter_panel_layout.h"

#include <algorithm>

// Drives the movie filter panel from two fixed tables, a list of the optional filters on show, and
// pure arithmetic for places and list mode. An optional filter is known by its position in
// OptionalFilters: ShownFilters turns labels into these indices and keeps them in the order added.
// LayOutFilterPanel walks that order to give out cells but stores each rectangle under the table
// index, and FilterSummary reads the values by the same index. The first fixed entry must stay the
// status, which FilterSummary reads at index 0.
const std::array<FilterSpec, kFixedFilterCount> FixedFilters = {{
    {6, "", "- any status -"},
    {5, "", "- rated or not -"},
    {53, "", "- any genre -"},
    {7, "", "- any year -"},
    {55, "", "- any country -"},
    {56, "", "- any media type -"},
}};

const std::array<FilterSpec, kOptionalFilterCount> OptionalFilters = {{
    {9, "b&w or color", "- b&w or color -"},
    {59, "detail", "- any detail -"},
    {61, "edition", "- any edition -"},
    {51, "image", "- any image -"},
    {54, "genre2", "- any genre -"},
    {57, "language", "- any language -"},
    {62, "location", "- any location -"},
    {8, "movie and series", "- movie and series -"},
    {12, "MPAA rating", "- any MPAA rating -"},
    {11, "packed", "- packed or not -"},
    {14, "release date", "- any release date -"},
    {13, "running time", "- any running time -"},
    {10, "silent or talkie", "- silent or talkie -"},
    {52, "sound", "- any sound -"},
    {60, "studio", "- any studio -"},
    {58, "subtitle", "- any subtitle -"},
}};

// Compares the whole label, case included, so callers must pass the table's own spelling.
int OptionalFilterIndex(const wxString& label)
{
    for (int i = 0; i < kOptionalFilterCount; ++i)
        if (label == OptionalFilters[static_cast<size_t>(i)].m_Label)
            return i;
    return -1;
}

bool ShownFilters::IsShown(int index) const
{
    return std::find(m_Order.begin(), m_Order.end(), index) != m_Order.end();
}

bool ShownFilters::Add(const wxString& label)
{
    const int i = OptionalFilterIndex(label);
    // Keeps unknown labels and duplicates out, so each index in m_Order is valid and occurs once;
    // Count and the layout rely on that.
    if (i < 0 || IsShown(i))
        return false;
    m_Order.push_back(i);
    return true;
}

bool ShownFilters::Remove(const wxString& label)
{
    const int i = OptionalFilterIndex(label);
    auto it = std::find(m_Order.begin(), m_Order.end(), i);
    if (i < 0 || it == m_Order.end())
        return false;
    // Filters added later each move up one cell at the next layout.
    m_Order.erase(it);
    return true;
}

std::vector<wxString> ShownFilters::HiddenLabels() const
{
    std::vector<wxString> labels;
    for (int i = 0; i < kOptionalFilterCount; ++i)
        if (!IsShown(i))
            labels.push_back(OptionalFilters[static_cast<size_t>(i)].m_Label);
    return labels;
}

std::vector<wxString> ShownFilters::ShownLabels() const
{
    std::vector<wxString> labels;
    for (int i = 0; i < kOptionalFilterCount; ++i)
        if (IsShown(i))
            labels.push_back(OptionalFilters[static_cast<size_t>(i)].m_Label);
    return labels;
}

FilterPanelPlaces LayOutFilterPanel(int w, int h, const ShownFilters& shown, const FilterButtonWidths& buttons)
{
    FilterPanelPlaces p;
    constexpr int kRow = 32, kComboHeight = 22;
    p.m_Sentence = wxRect(10, 5, w - 20, 27);
    const int cw = (w - 30) / 2;
    // The right column takes the odd pixel: for w = 401, cw is 185 and rightW 186, so it ends at
    // 391, 10 short of the edge.
    const int leftX = 10, rightX = cw + 20, rightW = w - cw - 30;
    for (int i = 0; i < kFixedFilterCount; ++i) {
        const int row = i / 2;
        const bool right = i % 2 == 1;
        p.m_Fixed[static_cast<size_t>(i)] =
            wxRect(right ? rightX : leftX, 32 + row * kRow, right ? rightW : cw, kComboHeight);
    }
    // The last fixed row's y; the first optional filter adds a row and lands at 128.
    int y = 96;
    const std::vector<int>& order = shown.Order();
    for (size_t k = 0; k < order.size(); ++k) {
        const bool right = k % 2 == 1;
        if (!right)
            y += kRow;
        // The cell follows the order added, the slot the table index; slots of hidden filters keep
        // their default rectangle.
        p.m_Optional[static_cast<size_t>(order[k])] =
            wxRect(right ? rightX : leftX, y, right ? rightW : cw, kComboHeight);
    }
    y += 52;
    const int n = shown.Count();
    if (n == 0) {
        p.m_PrintList = wxPoint(w / 2 + 5, y);
        p.m_MoreFilters = wxPoint(w / 2 - buttons.m_More - 5, y);
    } else if (n == kOptionalFilterCount) {
        p.m_PrintList = wxPoint(w / 2 + 5, y);
        p.m_LessFilters = wxPoint(w / 2 - buttons.m_Less - 5, y);
    } else {
        p.m_LessFilters = wxPoint((w - buttons.m_Less) / 2, y);
        p.m_MoreFilters = wxPoint((w - buttons.m_Less) / 2 - buttons.m_More - 5, y);
        p.m_PrintList = wxPoint((w + buttons.m_Less) / 2 + 5, y);
    }
    p.m_BarWidth = w - 17;
    const int top = y + 63;
    p.m_Grid = wxRect(10, top, w - 20, h - top - 32);
    // Stays 21 above the grid: with no optional filter 190 against 211, with one or two 222
    // against 243.
    p.m_HeadingY = 190 + kRow * ((n + 1) / 2);
    return p;
}

int FilterSummary(const std::array<int, kFixedFilterCount>& fixedValues,
                  const std::array<int, kOptionalFilterCount>& optionalValues, const ShownFilters& shown)
{
    bool others = false;
    // Starts at 1 because the status is judged by the switch below.
    for (int i = 1; i < kFixedFilterCount; ++i)
        others = others || fixedValues[static_cast<size_t>(i)] != 0;
    // A hidden filter's leftover value is ignored.
    for (int i : shown.Order())
        others = others || optionalValues[static_cast<size_t>(i)] != 0;
    if (others)
        return -1;
    switch (fixedValues[0]) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}
