// The grid control bar's layout and commands.
#include "search/grid_controls_layout.h"

#include "search/grid_layout.h"

#include <algorithm>

// Computes where the bar's labels, sort box and buttons go and what each button does to the grid's
// settings, on plain values without a window. ComputeGridControlsLayout takes the longest label
// set that leaves a gap of 5 and places the groups from left to right. ApplyGridButton changes
// just the struct it is given and, apart from keeping one column and wrapping the style, sets no
// limits.
wxString GridOrderSuffix(bool hasOrderBox, bool titleSearchGrid, bool /*videosMode*/)
{
    if (hasOrderBox)
        return "";
    return titleSearchGrid ? "   Title" : "   Name";
}

bool GridOrderLabelShown(bool hasOrderBox, bool videosMode) { return !(hasOrderBox && videosMode); }

GridControlsLayout ComputeGridControlsLayout(int W, const GridLabelWidths& w, const wxString& suffix)
{
    GridControlsLayout l;
    const int gaps[4] = {
        (W - w.m_Style - w.m_NbColumns - w.m_ThumbSize - w.m_OrderedBy - 249) / 4,
        (W - w.m_Style - w.m_NbColumns - w.m_ThumbSize - w.m_Order - 249) / 4,
        (W - w.m_Style - w.m_NbColumns - w.m_Size - w.m_Order - 249) / 4,
        (W - w.m_Style - w.m_Nb - w.m_Size - w.m_Order - 249) / 4,
    };
    // Level 3 is the fallback and is not tested, so on a very narrow bar its gap can be below 5 or
    // negative.
    l.m_Compaction = 3;
    for (int level = 0; level < 3; ++level)
        if (gaps[level] >= 5) {
            l.m_Compaction = level;
            break;
        }
    const int level = l.m_Compaction;
    l.m_Gap = gaps[level];
    const int first = level >= 1 ? w.m_Order : w.m_OrderedBy;
    const int size = level >= 2 ? w.m_Size : w.m_ThumbSize;
    const int columns = level >= 3 ? w.m_Nb : w.m_NbColumns;

    int x = first + 5;
    l.m_OrderBoxX = x;
    x += size + l.m_Gap + 97;
    l.m_ButtonX[0] = x;
    l.m_ButtonX[1] = x + 20;
    x += columns + l.m_Gap + 43;
    l.m_ButtonX[2] = x;
    l.m_ButtonX[3] = x + 20;
    x += w.m_Style + l.m_Gap + 43;
    l.m_ButtonX[4] = x;
    l.m_ButtonX[5] = x + 20;
    l.m_IconX = W - 23;

    l.m_Labels[0] = (level >= 1 ? "Order:" : "Ordered by:") + suffix;
    l.m_LabelX[0] = 2;
    l.m_Labels[1] = level >= 2 ? "Size:" : "Thumb size:";
    // The label ends 3 pixels before its button: with first 60, gap 10 and size 70 it runs from
    // 169 to 239, and m_ButtonX[0] is 65 + 70 + 10 + 97 = 242.
    l.m_LabelX[1] = first + l.m_Gap + 99;
    l.m_Labels[2] = level >= 3 ? "Nb:" : "Nb columns:";
    l.m_LabelX[2] = l.m_LabelX[1] + size + l.m_Gap + 43;
    l.m_Labels[3] = "Style:";
    l.m_LabelX[3] = l.m_LabelX[2] + columns + l.m_Gap + 43;
    return l;
}

void ApplyGridButton(int id, GridSettingsChange& s)
{
    switch (id) {
    case GridButtonBigger: s.m_ThumbHeight += 27; break;
    case GridButtonSmaller: s.m_ThumbHeight -= 27; break;
    case GridButtonNextStyle: s.m_Style = s.m_Style == 2 ? 0 : s.m_Style + 1; break;
    case GridButtonPreviousStyle: s.m_Style = s.m_Style == 0 ? 2 : s.m_Style - 1; break;
    case GridButtonMoreColumns:
    case GridButtonFewerColumns: {
        // Taken before the column count changes. Row 4 of 5 columns starts at cell 20; with 6
        // columns that cell lies in row 20 / 6 = 3.
        const int firstCell = s.m_Columns * s.m_FirstRow;
        if (id == GridButtonMoreColumns) {
            ++s.m_Columns;
            // ComputeGridShape holds height 25 to one column in these styles, so the thumbnails
            // must grow for a second column to last.
            if (s.m_ThumbHeight == 25 && s.m_Style != 2)
                s.m_ThumbHeight = 52;
        } else {
            s.m_Columns = std::max(1, s.m_Columns - 1);
        }
        s.m_FirstRow = firstCell / s.m_Columns;
        break;
    }
    default: break;
    }
}
