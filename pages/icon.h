// CIcon, the small custom-drawn window of every page action (rating, wish or
// order mark, best price, loan, video file, episode guide, IMDb, video
// searches) and of the grid bars' picture-wall button. One class serves all
// kinds; its IconKind (pages/icon_logic.h) decides its size, pictures, hover
// parts, tool tip and click. The rules are plain (icon_logic.h); the window
// forwards its events there and paints.
#pragma once

#include "pages/icon_logic.h"

#include <wx/window.h>

class CIcon;
class wxMouseEvent;
class wxPaintEvent;

// What a window that holds icons (the page headers) hears from them. The
// icon finds its owner by a dynamic cast of its parent; a parent that is no
// CIconOwner hears nothing.
class CIconOwner {
public:
    virtual ~CIconOwner() = default;
    // The pointer entered an icon: a header whose icons are dimmed lights
    // them (its rating icon's m_Dimmed tells).
    virtual void OnIconEnter(CIcon& icon) {}
    // The pointer left an icon: a header checks whether it also left the
    // header's own rectangle and dims its icons again.
    virtual void OnIconLeave(CIcon& icon) {}
};

class CIcon : public wxWindow {
public:
    // A window of that kind (its window id), name "panel", the hand cursor,
    // at the default position with that size (IconWidth/IconHeight give
    // each kind's own). m_Value and m_Hover -1, dimmed, not pressed.
    CIcon(wxWindow* parent, int kind, int width, int height);
    CIcon(wxWindow* parent, int kind) : CIcon(parent, kind, IconWidth(kind), IconHeight(kind)) {}

    // Moves the icon to (x, y) in its parent and remembers (x + dx, y + dy)
    // as its place inside the background bitmap it copies (a page header
    // passes its own x and 3, a grid bar 0 and 0); repaints.
    void Place(int x, int y, int dx, int dy);
    // Rebuilds the tool tip of kinds 0, 1, 2, 4 and 5 from kind, value and
    // hover; the other kinds keep the one their creator set.
    void UpdateToolTip();
    // Takes the tool tip away until the pointer leaves the icon (a click
    // that opens a window under the resting pointer).
    void HoldToolTip();
    // Changes the size (the best-price icon follows its texts).
    void Resize(int width, int height);

    IconState State() const;

    wxWindow* m_Owner;
    int m_x = 0, m_y = 0;
    int m_Width, m_Height;
    int m_Kind;
    int m_Value = IconNone;
    int m_Hover = IconNone;
    bool m_Dimmed = true;
    bool m_Pressed = false;
    // The tooltip is held back until the pointer leaves the icon.
    bool m_ToolTipHeld = false;

    // What the movie page hands its best-price and IMDb icons to draw.
    wxString m_PriceText;     // kind 3: BestPriceText
    wxString m_PricePackText; // kind 3: BestPricePackText
    bool m_ShowsScores = false; // kind 7 on the movie page
    int m_Popularity = 0;     // percent
    int m_ImdbRating = 0;     // times ten, 0 none

    // Paints the icon into dc as OnPaint does (tests and the owner's
    // back buffers use it).
    void Draw(wxDC& dc);

    // The event handlers, public so that tests can drive them without a
    // pointer.
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    // The part-under-pointer step of OnMotion for x inside the icon; true
    // when the part changed (and the icon repainted).
    bool HoverAt(int x);
    // The click of OnLeftUp; (x, y) is the pointer inside the icon.
    void Click(int x, int y);

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The first CIcon of that kind among the window's descendants, null when none.
CIcon* FindIcon(wxWindow* root, int kind);
