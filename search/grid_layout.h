// The result grid's geometry, kept apart from the window so that tests reach
// it without a display: the automatic layout and its size limits, the page
// and scroll bar for a height, the cell rectangles and the hit test, the
// page plan that reuses the lines already in the back buffer, the state
// letters that travel with those lines, and the videos mode's offer groups.
#pragma once

#include <functional>
#include <string>
#include <vector>

// GridStyle: -1 automatic, 0 picture left, 1 picture right, 2 picture above.
constexpr int GridStyleAuto = -1;

// The picture buttons of the control bar, by window id.
enum GridButtonId {
    GridButtonBigger = 104,
    GridButtonMoreColumns = 105,
    GridButtonNextStyle = 106,
    GridButtonSmaller = 210,
    GridButtonFewerColumns = 211,
    GridButtonPreviousStyle = 212,
};

// What the automatic layout reads and changes.
struct GridShape {
    // GridMode
    bool m_ListsMovies = true;
    bool m_SearchGrid = false;
    bool m_VideosMode = false;
    bool m_Mini = false;
    int m_ClientWidth = 0;
    // settings, changed by the layout
    int m_Style = GridStyleAuto;
    int m_Columns = 5;
    int m_ThumbHeight = 52;
    int m_FirstRow = 0;
    // results
    int m_ThumbWidth = 0;
    int m_RowHeight = 0;
    int m_PriceColumnX = 0;           // videos mode only
    // the control bar's buttons (not for the mini grid)
    bool m_Bigger = false, m_Smaller = false;
    bool m_MoreColumns = false, m_FewerColumns = false;
    bool m_NextStyle = false, m_PreviousStyle = false;

    bool ButtonEnabled(int id) const;
};

// Whether a cell of width f is wide enough for its texts beside (styles 0
// and 1) or under (style 2) its picture.
bool GridCellWideEnough(bool listsMovies, int style, int cellWidth, int thumbWidth);

// The automatic layout, the size limits, the line height and the buttons.
// The column count never drops below 1, also when the grid is too narrow
// for a single cell (that cell is then simply narrower than its texts).
void ComputeGridShape(GridShape& shape);

// The page for a maximal height: lines, whether the scroll bar shows, the
// first line (re-centred on a selection that is not below the page).
struct GridPage {
    int m_Lines = 1;
    int m_RowsPerPage = 1;
    int m_ClientHeight = 0;
    int m_ContentWidth = 0;
    int m_FirstRow = 0;
    bool m_ScrollbarShown = false;
    int m_TrackLength = 0;
    // the scroll bar in pixels
    int m_Position = 0, m_Visible = 0, m_Total = 0;
};
GridPage ComputeGridPage(int rowCount, int columns, int rowHeight, int maxHeight, int clientWidth,
                         int selection, int firstRow);

// A cell's rectangle in the back buffer: the first (width mod columns)
// columns are one pixel wider so that the cells fill the width exactly.
struct GridCellRect {
    int x = 0, y = 0, width = 0, line = 0;
};
GridCellRect ComputeCellRect(int pageCell, int contentWidth, int columns, int rowHeight);

// The page cell under a point of the client area (not videos mode), or
// -999. overPicture tells whether the point lies on the cell's picture.
struct GridHit {
    int cell = -999;
    bool overPicture = false;
};
GridHit GridHitTest(int x, int y, int contentWidth, int clientHeight, int columns, int rowHeight, int pixelOffset,
                    int style, int thumbWidth, int thumbHeight);

// The lines a page drawing draws, and what it keeps of the back buffer.
struct GridPagePlan {
    int m_First = 0;        // the first line of the new page (m_DrawnBase)
    int m_BufferRows = 0;   // lines the buffer then holds
    int m_DrawFrom = 0;     // buffer lines to draw: [m_DrawFrom, m_DrawTo)
    int m_DrawTo = 0;
    bool m_Reset = true;    // every line drawn afresh, every state letter reset
    int m_Keep = 0;         // lines kept (when not reset)
    int m_Skip = 0;         // the first kept line in the old buffer
    int m_Fresh = 0;        // new lines
    bool m_Down = false;    // kept lines move up (scrolled down) or down
    // the in-buffer copy, in lines
    int m_CopyFrom = 0, m_CopyTo = 0;
};
// wholeList: the scroll bar is hidden and every line is drawn.
GridPagePlan PlanGridPage(bool wholeList, int firstRow, int rowsPerPage, int columns, int rowCount,
                          int drawnBase, int drawnFirstRow, int bufferRows);

// Moves a state string (perLine letters a line) along with the page plan:
// kept letters stay with their lines, fresh lines get `fill`.
void ShiftGridStates(std::string& states, const GridPagePlan& plan, int perLine, char fill);

// Videos mode: fills the '?' letters of the group shades ('y' shaded, 'n'
// plain) so that all offers of one group share a shade and the shade
// alternates between groups. isStart(line) and isEnd(line) are the page
// line's group tests.
void FillGroupShades(std::string& shades, const std::function<bool(int)>& isStart,
                     const std::function<bool(int)>& isEnd);

// The offer groups of the price database's offer list: consecutive offers
// of one video or pack, whose first row holds a non-zero CoverId. Built
// once over the whole list, so that each group test is two lookups instead
// of a scan of every offer between two bound rows.
class OfferGroups {
public:
    // coverOf(r) is the CoverId of offer row r, 0 <= r < rows.
    void Build(int rows, const std::function<int(int)>& coverOf);
    void Clear();
    int Rows() const { return static_cast<int>(m_CoversUpTo.size()); }
    // Whether the bound offer `current` starts a group after the bound
    // `previous`: an offer with a non-zero cover lies between them (in
    // (previous, current], or in (current, previous] for an earlier one).
    bool StartsGroup(int previous, int current) const;
    // The cover of the group of an offer row: its own, or that of the
    // nearest earlier row with one; 0 when none.
    int GroupCover(int offer) const;
    // The first row of the offer's group (0 when none is earlier).
    int GroupFirstRow(int offer) const;

private:
    int CoversUpTo(int row) const;
    std::vector<int> m_CoversUpTo;   // offers with a cover among rows 0..r
    std::vector<int> m_GroupFirst;   // the nearest row <= r with a cover, -1 none
    std::vector<int> m_Cover;        // that row's cover
};
