// The grid control bar's layout and commands without a window: the labels'
// four compaction levels, where each button and label goes, and what each
// picture button does to the grid's size, columns and style.
#pragma once

#include <wx/string.h>

// GridControlsKind: the bar of the cast (10), the filmography (11), the
// movie searches (12) and the person searches (13).
enum GridControlsKind { ControlsCast = 10, ControlsFilmography = 11, ControlsMovieSearch = 12,
                        ControlsPersonSearch = 13 };

// The measured widths of the seven labels.
struct GridLabelWidths {
    int m_OrderedBy = 0;  // "Ordered by:"
    int m_Order = 0;      // "Order:"
    int m_ThumbSize = 0;  // "Thumb size:"
    int m_Size = 0;       // "Size:"
    int m_NbColumns = 0;  // "Nb columns:"
    int m_Nb = 0;         // "Nb:"
    int m_Style = 0;      // "Style:"
};

struct GridControlsLayout {
    int m_Compaction = 0;     // 0 to 3
    int m_Gap = 0;
    int m_OrderBoxX = 0;      // the sort box at (x, 6)
    int m_ButtonX[6] = {};    // 210, 104, 211, 105, 212, 106, each at y 6
    int m_IconX = 0;          // the 3D-wall icon at (x, 3)
    // the labels, at y 7
    wxString m_Labels[4];
    int m_LabelX[4] = {};
};

// The label of the first group: the sort box's, or the fixed order of a
// grid without one.
wxString GridOrderSuffix(bool hasOrderBox, bool titleSearchGrid, bool videosMode);
// Whether the bar shows its first group at all: the offers of videos mode
// come as the price list holds them, in no order the bar could name, and
// their grid hides its sort box.
bool GridOrderLabelShown(bool hasOrderBox, bool videosMode);

GridControlsLayout ComputeGridControlsLayout(int width, const GridLabelWidths& w, const wxString& orderSuffix);

// A picture button's command on the grid's settings: size by 27, columns by
// one keeping the first visible cell in view, style cyclically.
struct GridSettingsChange {
    int m_ThumbHeight = 52;
    int m_Columns = 5;
    int m_Style = 0;
    int m_FirstRow = 0;
};
void ApplyGridButton(int buttonId, GridSettingsChange& s);
