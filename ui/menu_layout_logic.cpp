// The pop-up menu's geometry, pointer, timer and key rules.
#include "ui/menu_layout.h"

#include "ui/menu_rows.h"

#include <algorithm>

// Turns numbers about a menu (its kind, size, rows, selection and pointer) into decisions, without
// keeping state between calls. A starting selection goes into PlaceMenu, which may widen, shorten
// or shift the menu and return a changed selection. Pointer positions then become a row or a
// special code in MenuHitTest, and that result feeds the timer, press and release rules. Acting on
// the answers is left to the caller.
int InitialMenuSelection(int kind, int rowCount)
{
    // SortMenuRows puts the current order last, so a sort menu opens with that row selected.
    if (kind <= MenuResultsOrder)
        return rowCount - 1;
    if (kind <= MenuHelp)
        return -1;
    if (kind == MenuAddVideo)
        return 0;
    // Row 1 is the first file path; with no paths the choice falls back to row 0.
    if (kind == MenuVideoFiles)
        return std::min(1, std::max(rowCount - 1, 0));
    if (rowCount == 1)
        return 0;
    // Starts just above the middle: 8 rows give row 3. A single row would give -1, hence the check
    // before this. For kinds from MenuOwnedVideos on, 20 rows give 9, capped to 5.
    int selection = rowCount / 2 - 1;
    if (kind >= MenuOwnedVideos)
        selection = std::min(selection, 5);
    return selection;
}

MenuPlacement PlaceMenu(int kind, int x, int y, int width, int height, int rowHeight, int rowCount, int selection,
                        int clientWidth, int clientHeight)
{
    MenuPlacement p;
    p.m_Width = width;
    p.m_Height = height;
    p.m_Selection = selection;
    rowHeight = std::max(rowHeight, 1);
    // From 17 rows on, the height is fixed at sixteen and a half rows: 23-pixel rows give 384. The
    // scrollbar takes 18 pixels of extra width, which must be added before the horizontal
    // placement below uses the width.
    if (rowCount >= 17) {
        p.m_Width += 18;
        p.m_HasScrollbar = true;
        p.m_Height = static_cast<int>(rowHeight * 16.5 + 5);
    }
    // A menu taller than the window it lies in scrolls too.
    const bool belowTab = kind >= MenuMovieSearch && kind <= MenuHelp;
    // At least three rows stay visible however little room is left.
    const int room = std::max(belowTab ? clientHeight - y - 3 : clientHeight - 3, 3 * rowHeight + 5);
    if (kind > MenuResultsOrder && p.m_Height > room) {
        if (!p.m_HasScrollbar) {
            p.m_Width += 18;
            p.m_HasScrollbar = true;
        }
        p.m_Height = room;
    }
    p.m_ShadowWidth = kind <= MenuResultsOrder ? 0 : 2;
    if (kind <= MenuResultsOrder) {
        p.m_X = x;
        // The bottom edge is tied to y, so the menu grows upward and its last row lies at the
        // opener. With three 18-pixel rows and a height of 56, y = 100 gives a top of 63.
        p.m_Y = y - p.m_Height + 19;
    } else if (belowTab) {
        p.m_X = x;
        p.m_Y = y;
    } else {
        p.m_X = x - p.m_Width / 2;
        if (p.m_X < 3)
            p.m_X = 3;
        else if (p.m_X + p.m_Width + 5 > clientWidth)
            p.m_X = clientWidth - p.m_Width - 5;
        // Centres the selected row on y: y = 300, 31-pixel rows and selection 5 give a top of 130,
        // so that row spans 285 to 315.
        p.m_Y = y - rowHeight / 2 - rowHeight * p.m_Selection;
        if (p.m_Y < 3) {
            // Moving the menu down to 3 puts an earlier row under the pointer, so the selection
            // drops by the whole rows moved. With y = 80, 31-pixel rows and selection 5, the top
            // is -90, the shift is 3 rows and the selection becomes 2.
            p.m_Selection -= (3 - p.m_Y) / rowHeight;
            // A pointer above the window (a menu opened by a key) would put
            // the selection above the first row.
            p.m_Selection = std::max(p.m_Selection, 0);
            p.m_Y = 3;
        } else if (p.m_Y + p.m_Height > clientHeight) {
            p.m_Y = 0;
        }
    }
    return p;
}

MenuBarExtent MenuScrollExtent(int height, int rowHeight, int rowCount)
{
    MenuBarExtent e;
    e.m_Visible = height;
    e.m_Total = rowHeight * rowCount + 5;
    return e;
}

int MenuHitTest(int x, int y, int width, int height, int shadowWidth, bool hasScrollbar, int scrollOffset,
                int rowHeight, bool overOpener)
{
    // The edge test comes first, so a point on the right border or shadow is not taken for the
    // scrollbar.
    if (x < 0 || x > width - shadowWidth - 3 || y < 0 || y > height - shadowWidth - 4)
        return overOpener ? MenuOverOpener : MenuOutside;
    if (hasScrollbar && x > width - 21)
        return MenuOverScrollbar;
    // The offset is zero or negative once scrolled: y = 50 with offset -46 and 23-pixel rows gives
    // row 4. There is no upper limit here, so the result can lie past the last row; ReleaseRunsRow
    // checks for that.
    return (y - scrollOffset) / std::max(rowHeight, 1);
}

MenuTimerCommand TimerOnSelectionChange(int oldSelection, int newSelection)
{
    if (newSelection == oldSelection)
        return MenuTimerCommand::Keep;
    if (newSelection == MenuOutside)
        return MenuTimerCommand::StartClosing;
    // Coming back into the menu, or reaching its scrollbar, cancels a closing that is under way.
    if (oldSelection == MenuOutside || newSelection == MenuOverScrollbar)
        return MenuTimerCommand::Stop;
    return MenuTimerCommand::Keep;
}

MenuTimerCommand TimerOnRowMotion(int kind, int selection, char pictureState, bool zoomShown, bool zoomShrinking)
{
    if (kind < MenuExistingVideos || selection < 0)
        return MenuTimerCommand::Keep;
    // A zoom that is shrinking counts as not shown, so the hover wait starts again.
    if (pictureState == 's' || pictureState == 'b')
        return zoomShown && !zoomShrinking ? MenuTimerCommand::Keep : MenuTimerCommand::StartHover;
    return MenuTimerCommand::Stop;
}

MenuPress PressAt(int selection)
{
    if (selection == MenuOverOpener)
        return MenuPress::Close;
    return selection >= 0 ? MenuPress::PressRow : MenuPress::Nothing;
}

bool ReleaseRunsRow(int kind, int selection, int rowCount, bool pressed, bool isHeading)
{
    if (!pressed || selection < 0 || selection >= rowCount || isHeading)
        return false;
    // The last row of a sort menu is the order already in force; ReleaseKeepsOrder answers for
    // that row instead.
    return !(kind <= MenuResultsOrder && selection == rowCount - 1);
}

bool ReleaseKeepsOrder(int kind, int selection, int rowCount, bool pressed)
{
    return pressed && kind >= 0 && kind <= MenuResultsOrder && rowCount > 0 && selection == rowCount - 1;
}

int MenuAnsweringRow(int kind, int selection, int firstPackRow, int rowCount, bool isHeading)
{
    // An owned pack's heading is followed directly by its link row, which answers for it. Group
    // headings of single videos lie before firstPackRow and keep their own row.
    if (kind == MenuOwnedVideos && isHeading && selection >= firstPackRow && selection + 1 < rowCount)
        return selection + 1;
    return selection;
}

MenuKeyMove KeyMove(const MenuKeyState& s, bool down)
{
    MenuKeyMove move;
    const int rowHeight = std::max(s.m_RowHeight, 1);
    // Keys treat row 1 as the top of the video-file menu; moving down with nothing selected
    // reaches row 0 only when it is the sole row.
    const int firstRow = s.m_Kind == MenuVideoFiles ? 1 : 0;
    int row;
    if (down) {
        if (s.m_Selection >= s.m_RowCount - 1)
            return move;
        row = s.m_Selection < 0 ? std::min(firstRow, s.m_RowCount - 1) : s.m_Selection + 1;
    } else {
        if (s.m_Selection <= firstRow)
            return move;
        row = s.m_Selection - 1;
    }
    int offset = s.m_ScrollOffset;
    const int shown = s.m_ScrollOffset / rowHeight + s.m_Selection;
    if (s.m_HasScrollbar) {
        if (down && s.m_BarPosition != s.m_BarMax && shown > 8)
            move.m_ScrollStep = 3;
        else if (!down && s.m_BarPosition != 0 && shown < 8)
            move.m_ScrollStep = -3;
        // The bar steps nine sub-steps, stopping at its ends: the pointer
        // goes where the row will be once the step is done.
        if (move.m_ScrollStep != 0)
            offset = -std::clamp(s.m_BarPosition + 9 * move.m_ScrollStep, 0, std::max(s.m_BarMax, 0));
    }
    move.m_Moves = true;
    move.m_Row = row;
    move.m_PointerY = static_cast<int>((row + 0.5) * rowHeight + s.m_MenuY + offset);
    // Placing the pointer where it already is would be no movement, so the target is shifted by
    // one pixel.
    if (move.m_PointerY == s.m_PointerY)
        --move.m_PointerY;
    return move;
}

void FitHoverPicture(int& width, int& height)
{
    // Width is scaled first because it needs the old height: 300 x 400 becomes 150 x 200.
    if (height > 200) {
        width = width * 200 / height;
        height = 200;
    }
}

ZoomFrames MenuZoomFrames(int width, int height, int anchorX, int anchorY, int workAreaHeight)
{
    ZoomFrames z;
    // Row pictures are drawn 20 x 26: a picture no larger has nothing to
    // grow to.
    if (width <= 20 && height <= 26)
        return z;
    // Frames grow by 10 pixels of height, and the limit keeps indexes within 0 to 99. A 150 x 200
    // picture gets last frame 17 and a width step of 7, so frame 0 is 31 x 30.
    const int n = std::clamp((height - 27) / 10, 0, 99);
    z.m_LastFrame = n;
    const int widthStep = (width - 19) / (n + 1);
    z.m_Width[n] = width;
    z.m_Height[n] = height;
    for (int k = 1; k <= n; ++k) {
        z.m_Height[n - k] = height - 10 * k;
        z.m_Width[n - k] = width - k * widthStep;
    }
    const int top0 = anchorY - z.m_Height[0] / 2;
    int topN = anchorY - height / 2;
    if (topN < 0)
        topN = 0;
    else if (topN > workAreaHeight - height - 5)
        topN = workAreaHeight - height - 5;
    z.m_Y[0] = top0;
    // Written after frame 0 so that with a single frame (n = 0) the top kept inside the work area
    // wins.
    z.m_Y[n] = topN;
    for (int k = 1; k < n; ++k)
        z.m_Y[k] = top0 + k * (topN - top0) / n;
    // Right edges all stay at anchorX, so the picture grows to the left.
    for (int k = 0; k <= n; ++k)
        z.m_X[k] = anchorX - z.m_Width[k];
    return z;
}
