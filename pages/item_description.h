// CItemDescription, the box of a long text (the movie page's description
// and awards, a pack's description in the video editor): the text wrapped
// in 12-pixel lines on a light blue ground, with a scroll bar when it is
// taller than the room the owner gives it. The wrapping is plain
// (pages/description_logic.h); the window draws the lines into the back
// buffer of CScrolledWindow, which scrolls them.
#pragma once

#include "pages/description_logic.h"
#include "ui/scrolled_window.h"

#include <wx/font.h>

#include <vector>

class wxDC;
class wxMouseEvent;
class wxPaintEvent;

class CItemDescription : public CScrolledWindow {
public:
    explicit CItemDescription(wxWindow* parent);

    // Wraps m_Text for the width within the maximum height and returns the
    // box height, 0 for an empty text (the box is then hidden, otherwise
    // shown); the owner sizes the box to (width, answer).
    int SetText(int width, int maxHeight);

    void Draw() override;

    wxString m_Text;
    std::vector<wxString> m_Lines;
    int m_BoxWidth = 0;
    int m_BoxHeight = 0;
    int m_TextWidth = 0;
    // Rows drawn into the back buffer since the last SetText (the tests read
    // it to see what a scroll redraws).
    int m_RowsDrawn = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    // Where a line's text is drawn, from the top of its band: measured once
    // in the box's font.
    int TextTop(wxDC& dc);

    wxFont m_Font;
    static constexpr int kUnmeasured = -999;
    int m_TextTop = kUnmeasured;

    wxDECLARE_EVENT_TABLE();
};
