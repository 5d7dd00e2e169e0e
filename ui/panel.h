// CPanel, the base of every panel, and the page switching of the main
// window's two slots.
#pragma once

#include <wx/panel.h>

#include <initializer_list>

class CPanelBackground;
class CFrame;
class wxDC;

// True when all that a paint of the window is to update lies within one of
// its shown children that paints its whole area itself (a background style
// of wxBG_STYLE_PAINT). GTK draws a window's parents under every area of it
// that it repaints, so without this look each frame of a scrolling grid
// would also paint the panel and the frame around it, for nothing.
bool UpdateOnlyUnderChild(const wxWindow& window);

// The base of the six main panels and of the panel each secondary frame
// hosts. It takes no focus and is never erased (every panel paints its whole
// area); its frame hands it the key codes (OnChar, OnKeyUp); a click on a
// page makes that page's list the keyboard's list.
class CPanel : public wxPanel {
public:
    // A panel of the frame at (x, y), width x height; the dialog panels pass
    // zeros and size themselves.
    CPanel(CFrame* frame, int x, int y, int width, int height);
    // A panel of another parent with that id, off screen until its owner
    // places it (the video editor).
    CPanel(wxWindow* parent, CFrame* frame, int id);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // A panel of one of the main window's slots is shown and hidden in
    // place (ShowInPlace): a switch of pages repaints the slot, not the
    // window.
    bool Show(bool show = true) override;
    void SwitchInPlace() { m_SwitchesInPlace = true; }

    virtual void OnEraseBackground(wxEraseEvent& event) {}
    virtual void OnMouseDown(wxMouseEvent& event);
    virtual void OnChar(int keyCode) {}
    virtual void OnKeyUp(int keyCode) {}

    // The red frame of the panel that holds the keyboard's list, and of the
    // search panels, three lines deep.
    void DrawBorder(wxDC& dc);
    // Draws the panel's background picture at (0, 0) over what the paint
    // under way repaints, but for the areas of `opaque` (shown children that
    // paint every pixel of their own: grids, headers), one rectangle at a
    // time: a window's picture goes to the display server as the box that
    // one drawing spans, and the four thin strips of a frame's repaint span
    // the whole panel (1.5 MB for twelve thousand pixels). On a DC that is
    // no paint's (a picture of the panel), over the whole panel.
    void DrawBackground(wxDC& dc, const wxBitmap& background, std::initializer_list<const wxWindow*> opaque = {});
    // The same with a slot background, painted from its tile.
    void DrawBackground(wxDC& dc, const CPanelBackground& background,
                        std::initializer_list<const wxWindow*> opaque = {});
    // Repaints the three lines of that frame only: a change of the
    // keyboard's list changes nothing else of a page, and a repaint of the
    // whole panel would redraw every child of it (the poster, the header,
    // the lists) in the same paint as the page that a click opens.
    void RefreshBorder();
    // A secondary frame's panel: the frame's client area takes the panel's
    // m_Width x m_Height, and the frame stands centred in the work area.
    void FitFrameCentred();

    CFrame* m_Frame = nullptr;
    wxWindow* m_Parent = nullptr;
    int m_Width = 0;
    int m_Height = 0;

private:
    bool m_SwitchesInPlace = false;

    void OnEraseEvent(wxEraseEvent& event) { OnEraseBackground(event); }
    void OnMouseDownEvent(wxMouseEvent& event) { OnMouseDown(event); }

    wxDECLARE_EVENT_TABLE();
};

// Tiles the area (0, 0, width, height) of dc with the bitmap from the
// top-left corner, in steps of BackgroundTileWidth x BackgroundTileHeight.
void TileBackground(wxDC& dc, const class wxBitmap& tile, int width, int height);

// Hides the pop-up menu, when shown.
void HideContextMenu();

// Resizes a page to the size of the panel it replaces, when it differs, and
// reports whether it changed (the page then lays itself out).
bool TakeSlotSize(CPanel* page, const CPanel* replaced);
