// The backgrounds of the main window's two slots: the tile "BGD" (pages) or
// "BGD2" (searches) repeated from the slot's top-left corner over the slot's
// size, which the main window's layout sets. A background is painted from
// the tile where a window needs it rather than kept as a picture of the
// whole slot: in a maximized window two slot-sized pictures cost five
// megabytes, and each paint of one went to the display server through a
// shared-memory copy as large as the part it spanned.
#pragma once

#include <wx/gdicmn.h>

class wxBitmap;
class wxDC;

class CPanelBackground {
public:
    // `tile` is the built-in tile the background repeats (it may be loaded
    // later than this is made).
    explicit CPanelBackground(const wxBitmap& tile);
    ~CPanelBackground();
    CPanelBackground(const CPanelBackground&) = delete;
    CPanelBackground& operator=(const CPanelBackground&) = delete;

    // The slot's size; 0 x 0 until the main window's first layout.
    void SetSize(int width, int height);
    bool IsOk() const { return m_Width > 0 && m_Height > 0; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    // Paints `area` of the DC (in its own coordinates) with the background
    // as it lies there when the slot's top-left corner is at `origin` of the
    // DC; the whole area, inside the slot's size or not. Without the tile
    // the area is the plain grey the tile stands on.
    void Paint(wxDC& dc, const wxRect& area, const wxPoint& origin = wxPoint(0, 0)) const;

private:
    struct Pattern;
    const wxBitmap& m_Tile;
    int m_Width = 0;
    int m_Height = 0;
    mutable Pattern* m_Pattern = nullptr;
};
