// CContextMenu, the program's one owner-drawn pop-up menu: the sort menus,
// the menus of the tabs, the filter and add-video menus and the video lists
// of a movie are all this window, refilled for its MenuKind at each pop-up.
//
// A caller sets m_Kind and calls Popup with a screen position. The menu
// fills its rows (ui/menu_rows.h), draws them once into its back buffer,
// places itself (ui/menu_layout.h), shows itself and takes the mouse. The
// row under the pointer at a release that follows a press over a row is run
// (shell/menu_actions.cpp, through TheMenuActions); the menu closes when a row runs, when the pointer
// stayed outside for 500 ms, on a press over the tab that opened it, or when
// the capture is lost. Painting only copies the buffer and draws the border;
// a change of the row under the pointer redraws just the two rows.
//
// The keys reach the menu through the main window's key handling, which
// calls the key methods below with the key code.
#pragma once

#include "ui/menu_rows.h"

#include <wx/bitmap.h>
#include "ui/timer.h"
#include <wx/window.h>

#include <functional>
#include <vector>

class CGrid;
class CScrollbar;
class wxDC;
class wxMemoryDC;
class wxEraseEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxShowEvent;
class wxTimerEvent;

class CContextMenu : public wxWindow {
public:
    // A hidden child of the main window (any window in the tests).
    explicit CContextMenu(wxWindow* parent);
    ~CContextMenu() override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Fills, draws, places and shows the menu for m_Kind at the screen
    // position (x, y). runWithoutShowing: filled and placed only, m_Pressed
    // set; the caller then sets m_Selection and calls RunSelectedRow (a movie
    // with exactly one video to choose from).
    void Popup(int x, int y, bool runWithoutShowing = false);
    // What a release over the menu does: runs the selected row when a row was
    // pressed since the pop-up and it is an item; the menu closes first.
    void RunSelectedRow();
    // Fills the menu with the kind and rows without showing it and runs
    // row `row`, as the release over it would (the media keys use it to
    // list the owned movies).
    void RunRowAtOnce(int kind, int row);

    // ---- Keys (called by the main window's key handling) ----
    // Up and Down (the key codes, or the scroll codes -3 and -4) move the
    // pointer, and so the highlight, to the next row, scrolling a tall menu
    // first. True when the menu is shown: the other navigation keys are then
    // ignored rather than passed on.
    bool OnNavigationKey(int keyCode);
    // Play/pause and stop on the video-file menu: closes it, and play/pause
    // plays the highlighted file. False when the menu is not that menu.
    bool OnMediaKey(int keyCode);
    // Enter on the video-file menu runs the highlighted row (plays its file).
    bool OnEnterKey();
    // Escape closes a shown menu.
    bool OnEscapeKey();

    // ---- Row pictures of kinds 12 and 13 ----
    // The download mark over every row whose picture is requested.
    void DrawPendingMarks();
    // A picture request ended: the rows still waiting for that id take the
    // picture (or the no-picture image) and are repainted.
    void OnPictureFailed(const wxString& request);
    void OnPictureDownloaded(const wxString& request);
    // The hovered row's picture grows from the row (the zoom pop-up).
    void ShowHoverPicture();

    // Paints the window's content (buffer, border, shadow) on any DC.
    void DrawFrame(wxDC& dc);
    const std::vector<MenuItem>& Items() const { return m_Items; }
    const wxBitmap& BackBuffer() const { return m_BackBuffer; }

    CScrollbar* m_Scrollbar = nullptr;
    wxBitmap m_PictureBitmap;
    wxBitmap m_BackBuffer;
    int m_ScrollOffset = 0;
    int m_Kind = 0; // MenuKind
    wxString m_PicturePath;
    std::vector<MenuItem> m_Items;
    int m_X = 0, m_Y = 0;
    int m_Width = 0, m_Height = 0;
    int m_ThumbWidth = 19;
    int m_ZoomWidth = 0, m_ZoomHeight = 0;
    int m_Selection = -999;
    int m_BufferWidth = 0;
    int m_RowHeight = 23;
    int m_RowCount = 0;
    int m_FirstPackRow = 0;
    bool m_HandCursor = false;
    bool m_HasScrollbar = false;
    wxString m_PictureStates;
    char m_HoverPictureState = '?';
    int m_PictureColumnOffset = 0;
    int m_TextOffset = 0;
    CTimer m_Timer;
    bool m_Pressed = false;
    // The menu closed under the pointer on its current sort order: the sort
    // box beneath opens it again only once the pointer has left the box.
    bool m_SortBoxAtRest = false;
    int m_ShadowWidth = 2;

private:
    void FillRows();
    void DrawRows();
    void DrawRow(wxDC& dc, int row, bool highlighted, bool background);
    void DrawVideoRow(wxDC& dc, int row, bool highlighted, bool background);
    void DrawBadge(wxDC& dc, const MenuItem& item, int top);
    void DrawRowPicture(wxDC& dc, int row);
    char DecideRowPicture(int row);
    bool LoadRowPicture(int row, char state, wxBitmap& bitmap);
    void DrawThumbnail(wxDC& dc, int row, const wxBitmap& bitmap);
    void PlaceScrollbar();
    void SelectAt(int selection);
    void FollowPointer();
    void CloseMenu();
    void ApplyTimer(int command);
    bool IsItem(int row) const;
    void ScrollStep(int step);
    void MovePointerTo(int y);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnMotion(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnShowEvent(wxShowEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// What the menu's rows reach in the windows built above the menu (the
// pages, the searches, the editors): each owner fills its entries; an empty
// entry does nothing (or gives the default noted). The menu itself runs the
// rows through TheMenuActions.
struct MenuLinks {
    // Kinds 0 to 2: the sort box's current order and the text it shows.
    std::function<void(int kind, int& code, wxString& text)> m_CurrentOrder;
    // Kinds 7 and 8: the labels of the optional filters hidden or shown.
    std::function<std::vector<wxString>(bool shown)> m_OptionalFilters;
    // Kinds 11 to 13: the extra width of the picture and badge column of the
    // movie page's owned (11) or existing (12, 13) videos box; the default is
    // 11 when a row's media is "HD-DVD", else 0.
    std::function<int(int kind)> m_PictureColumnOffset;
    // Kind 9: the entries of the movie page's existing-videos box and
    // whether its only entry reads "x 1".
    std::function<int()> m_ExistingVideoEntries;
    std::function<bool()> m_SingleExistingVideo;
    // Kinds 3 and 4: a filter combo box of the movie or person filter panel
    // (by its ComboKind) set to a value with its text; value 0 is its "any"
    // entry (for the profession detail also hidden).
    std::function<void(int comboKind, int value, const wxString& text)> m_SetMovieFilter;
    std::function<void(int comboKind, int value, const wxString& text)> m_SetPersonFilter;
    // Kinds 7 and 8: the movie filter panel shows or hides an optional filter.
    std::function<void(const wxString& label)> m_AddFilter;
    std::function<void(const wxString& label)> m_RemoveFilter;
    // The row runs that reach pages built elsewhere.
    std::function<void()> m_OrderCast;        // the movie page re-sorts its cast
    std::function<void()> m_FillPersonPage;   // the person page refills its filmography
    std::function<void()> m_AssociateVideoFile;
    std::function<void(const wxString& location, int mediaType)> m_PlayVideo;
    // The folder dialog of "Scan my video files": the folder chosen, or ""
    // when cancelled. Empty: the toolkit's dialog.
    std::function<wxString(const wxString& start)> m_ChooseScanFolder;
    // Opens a web page of the program's site (path from "/"). Empty: the
    // browser.
    std::function<void(const wxString& address)> m_OpenWebPage;
};
extern MenuLinks TheMenuLinks;

// What running a row does, kind by kind: the shell's menu actions
// (shell/menu_actions.cpp), connected when the main window is made. Apart
// from TheMenuLinks, which each owner and test fills and clears at will.
struct MenuActions {
    // Runs row `row` of the menu kind (the rows are those the menu shows).
    std::function<void(CContextMenu& menu, int kind, int row)> m_RunRow;
    // Kinds 0 to 2 without m_CurrentOrder: the order shown by the sort box
    // of the sorted grid; false when that grid has none.
    std::function<bool(int kind, int& code, wxString& text)> m_SortBoxOrder;
};
extern MenuActions TheMenuActions;

// The inputs the menu reads from the windows above it.
void CurrentSortOrder(int kind, int& code, wxString& text);
std::vector<wxString> OptionalFilterLabels(bool shown);
