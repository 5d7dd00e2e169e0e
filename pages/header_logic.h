// The page header's text layout, apart from its window: the greedy wrap of
// the title with its "..." cut, the balancing that moves words down so the
// block ends wider at the top, the attribute text in one or two lines, the
// vertical layout and the places of the action icons in both forms. Text is
// measured through a function, so the tests run without a display.
#pragma once

#include "pages/icon_logic.h"

#include <wx/string.h>

#include <functional>
#include <vector>

using HeaderMeasure = std::function<int(const wxString&)>;

// The greedy wrap of the title to the width (maxLines below 1: no limit).
// A title cut at maxLines ends one character short of the break, then "...".
std::vector<wxString> WrapHeaderTitle(const wxString& title, int width, int maxLines, const HeaderMeasure& measure);

// Moves words from upper lines to the start of lower ones while the lower
// line stays narrower than the upper one. Nothing happens to one line or to
// a block that ends with "...".
void BalanceHeaderTitle(std::vector<wxString>& lines, const HeaderMeasure& measure);

// The attribute text as zero, one or two lines. An empty text gives no line,
// except beside the series tag in the movie form (one empty line: the tag
// alone). A text too wide beside the tag splits before its first " (", else
// after the first "," at or after its middle; a text with neither splits at
// the comma or blank nearest before the middle, and one without any stays a
// single line.
std::vector<wxString> SplitAttributeText(const wxString& text, int width, int seriesTagWidth, bool movieForm,
                                         const HeaderMeasure& measure);

struct HeaderIconSpot {
    int m_Kind = 0;
    int m_X = 0;
    int m_Y = 0;
};

// Everything SetItem computes, for a header of width x height whose title
// font has the line height lineHeight.
struct HeaderLayout {
    int m_MaxLines = 0;
    std::vector<wxString> m_TitleLines;
    std::vector<wxString> m_AttributeLines;
    int m_TopY = 0;
    int m_IconRowY = 0;
    int m_CentreX = 0;
    std::vector<HeaderIconSpot> m_Icons; // in the table's order
};

struct HeaderInput {
    bool m_PersonForm = false;
    bool m_Series = false;        // CurrentSeriesId above 0 (movie form)
    int m_SeriesTagWidth = 0;     // 46 for a series, else 0
    int m_Width = 0;
    int m_Height = 0;
    int m_LineHeight = 0;         // height of "gG" in the title font
    int m_BestPriceWidth = 60;
    wxString m_Title;
    wxString m_Attributes;
};

// titleMeasure measures in the title font, attributeMeasure in Tahoma 8.
HeaderLayout ComputeHeaderLayout(const HeaderInput& in, const HeaderMeasure& titleMeasure,
                                 const HeaderMeasure& attributeMeasure);
