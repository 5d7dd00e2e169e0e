// What a scroll request does to a result grid, worked out without a window:
// the selection a key, the wheel, the scroll bar or a click leads to, the
// skip over consecutive rows of one item, the first line that centres the
// selection, and the pixel steps of the smooth scroll.
#pragma once

#include <functional>

// Scroll request codes (the queue's codes; 0 and above: a clicked cell).
enum GridScrollCode {
    GridLeft = -1,
    GridRight = -2,
    GridLineUp = -3,
    GridLineDown = -4,
    GridPageUp = -5,
    GridPageDown = -6,
    GridHome = -7,
    GridEnd = -8,
    GridWheel = -10,
};

struct GridMoveInput {
    int m_Code = 0;
    bool m_ByPointer = false;
    int m_Columns = 1;
    int m_RowCount = 0;
    int m_FirstRow = 0;
    int m_RowsPerPage = 1;
    int m_Selection = -1;
    int m_ScrollPosition = 0;     // the scroll bar, in pixels
    int m_ScrollMaximum = 0;
};

struct GridMove {
    bool m_Done = false;          // nothing to do: the request ends
    bool m_SelectionMoved = false;
    int m_Selection = -1;         // the new selection (when moved)
    bool m_HasTarget = false;     // a first line to scroll to
    int m_TargetLine = 0;
    bool m_PageMove = false;      // the target is not the centring one
    bool m_Pause = false;         // pause 400 ms before moving (held arrows in a wide grid)
};

// Step 1 of serving a request, and the centring target of step 5.
GridMove PlanGridMove(const GridMoveInput& in);

// A held arrow key in a grid of several columns waits this long before each
// further move while the selection is not in the first column (the press
// itself moves at once).
constexpr int HeldMovePause = 400;
bool HeldMovePauses(int code, bool byPointer, int columns, int selection);

// The first line that centres a selection on a page of that many lines.
int CentringFirstLine(int selection, int columns, int rowsPerPage);

// The skip over rows of the item just left: from s, in the direction of the
// move, while itemAt(s) is the old item. Returns the new s, or -1 when the
// skip runs off the list (the request then ends with the selection restored).
int SkipSameItem(int s, int previousSelection, int rowCount, int oldItem, const std::function<int(int)>& itemAt);

// The run of one item around a cell: the consecutive cells holding the same
// item, not before `lowest` and not beyond the list.
struct GridRun {
    int m_First = 0, m_Last = -1;
};
GridRun ItemRun(int cell, int lowest, int rowCount, const std::function<int(int)>& itemAt);

// The scroll position at animation step i (0 .. 199) of a scroll by delta
// pixels from start.
inline int SmoothScrollPosition(int start, int delta, int step)
{
    return step >= 199 ? start + delta : start + step * delta / 200;
}
constexpr int SmoothScrollSteps = 200;
// A wheel notch scrolls this many pixels.
constexpr int WheelNotchPixels = 27;
