// The pop-up menu's geometry and rules, apart from its window: the initial
// selection, the scroll bar of a tall menu, the placement with its clamps,
// the pointer's hit test, what the menu's one timer does, the row moves of
// the keys and the frames of the hover picture. The window only applies
// what these return.
#pragma once

// Markers of m_Selection besides a row (0 or more).
constexpr int MenuOverOpener = -1;     // the pointer is over the tab that opened the menu
constexpr int MenuOverScrollbar = -555;
constexpr int MenuOutside = -999;

// The row preselected when the menu pops up.
int InitialMenuSelection(int kind, int rowCount);

// Where the menu goes and how tall it is.
struct MenuPlacement {
    int m_X = 0, m_Y = 0;          // relative to the main window's client area
    int m_Width = 0, m_Height = 0; // border and shadow included
    int m_Selection = 0;
    bool m_HasScrollbar = false;
    int m_ShadowWidth = 2;
};

// Sizes the menu (a bar for 17 rows or more, or for a menu taller than the
// window) and places it for a pop-up at (x, y) relative to the main window,
// whose client area is clientWidth x clientHeight.
MenuPlacement PlaceMenu(int kind, int x, int y, int width, int height, int rowHeight, int rowCount, int selection,
                        int clientWidth, int clientHeight);

// The scroll bar's extent for a menu with a bar: visible and total pixels.
struct MenuBarExtent {
    int m_Visible = 0;
    int m_Total = 0;
};
MenuBarExtent MenuScrollExtent(int height, int rowHeight, int rowCount);

// The selection for a pointer at (x, y) of the menu window (y already less
// one pixel): a row, MenuOverOpener, MenuOverScrollbar or MenuOutside.
int MenuHitTest(int x, int y, int width, int height, int shadowWidth, bool hasScrollbar, int scrollOffset,
                int rowHeight, bool overOpener);

// The menu's timer: closing (500 ms, repeating until its handler stops it)
// and the hover picture (200 ms).
enum class MenuTimerCommand { Keep, Stop, StartClosing, StartHover };
constexpr int MenuClosingDelay = 500;
constexpr int MenuHoverDelay = 200;
// When the selection changes from oldSelection to newSelection.
MenuTimerCommand TimerOnSelectionChange(int oldSelection, int newSelection);
// On every motion (after the change above) in kinds 12 and 13 over a row:
// by the row's picture state and the hover picture.
MenuTimerCommand TimerOnRowMotion(int kind, int selection, char pictureState, bool zoomShown, bool zoomShrinking);
// What the timer's tick does: close the menu (the pointer stayed outside)
// or show the hover picture.
inline bool TimerTickCloses(int selection) { return selection == MenuOutside; }

// A press over the menu (left or right): close it (over its opening tab),
// mark a row pressed, or nothing.
enum class MenuPress { Nothing, Close, PressRow };
MenuPress PressAt(int selection);
// Whether a release runs the selected row: a row was pressed since the
// pop-up, and the row is an item (not a heading, not past the end, not the
// current order of a sort menu).
bool ReleaseRunsRow(int kind, int selection, int rowCount, bool pressed, bool isHeading);
// Whether a release closes the menu without running a row: the current
// order of a sort menu, pressed, is the order kept. Left open, the menu
// would hold the mouse until its closing time and take the next click, on
// a tab or a box, for itself.
bool ReleaseKeepsOrder(int kind, int selection, int rowCount, bool pressed);
// The row that answers the pointer at the selection. The owned-videos menu
// shows each pack as its heading over the one row that opens it: both
// lines are the pack, so a pointer on the heading stands for that row.
int MenuAnsweringRow(int kind, int selection, int firstPackRow, int rowCount, bool isHeading);

// A row move by an arrow key while the menu is shown.
struct MenuKeyMove {
    bool m_Moves = false;
    int m_Row = 0;         // the row the pointer moves onto
    int m_ScrollStep = 0;  // -3 or +3 pixels a sub-step when the menu scrolls first, else 0
    int m_PointerY = 0;    // relative to the main window
};
struct MenuKeyState {
    int m_Kind = 0;
    int m_Selection = 0;
    int m_RowCount = 0;
    int m_RowHeight = 23;
    int m_MenuY = 0;
    int m_ScrollOffset = 0;
    bool m_HasScrollbar = false;
    int m_BarPosition = 0;
    int m_BarMax = 0;
    int m_PointerY = 0; // the pointer's present height, relative to the main window
};
// down: Down (else Up). Up stops at row 1 in the video-file menu (row 0
// links a new file) and at row 0 elsewhere.
MenuKeyMove KeyMove(const MenuKeyState& state, bool down);

// The frames of the hover picture's zoom, for a picture of width x height
// (at most 200 high) anchored at (anchorX, anchorY): the last frame is the
// picture's size; frame tops are kept on the work area. lastFrame is -1
// when the picture is not larger than its thumbnail (no zoom).
struct ZoomFrames {
    int m_LastFrame = -1;
    int m_X[100] = {}, m_Y[100] = {}, m_Width[100] = {}, m_Height[100] = {};
};
ZoomFrames MenuZoomFrames(int width, int height, int anchorX, int anchorY, int workAreaHeight);
// The size of the hover picture: at most 200 pixels high, the width in
// proportion.
void FitHoverPicture(int& width, int& height);
