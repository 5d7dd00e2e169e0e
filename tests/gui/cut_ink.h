// Glyphs cut at the edge of the control that draws them. A text placed for
// Tahoma's metrics and drawn in a face of another ascent, or one too long
// for its box, loses the part of its letters past the box's edge: its ink
// then runs on into the box's first or last row or column, where a whole
// glyph always leaves a row of the background. The boxes are the shown
// windows on the screen and the parts the self-drawn ones lay out (rows of
// the menus and lists, cells of the grids), so a cut is found at the edge
// of whichever box the text stands in. The reference pictures are judged
// so as they are taken (tests/gui/reference_picture.cpp).
//
// And where a text's letters stand: the tests of the texts a window draws
// at fixed places check that their baseline is where Tahoma's stood.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace guitest {

// A box a text must stand inside, in screen coordinates, with what it is
// (named in the failure).
struct TextBox {
    wxRect m_Rect;
    std::string m_What;
    bool m_Edges[4] = {true, true, true, true}; // top, bottom, left, right judged
};

// The boxes of every shown window of the program inside the part of the
// screen: the windows themselves, their children, and the rows and cells
// the self-drawn lists lay out.
std::vector<TextBox> TextBoxesOn(const wxRect& screenRect);

// The places where the picture of that part of the screen shows a glyph
// cut at a box's edge ("" when there is none).
std::string CutGlyphs(const wxImage& shot, const wxRect& screenRect, const std::vector<TextBox>& boxes);

// The row the letters of the one line of text inside the area stand on: one
// below the lowest row where its ink (far from the area's ground colour)
// is heavy, as the foot of every letter is and the descenders are not; -1
// where the area holds no ink.
int TextBaseline(const wxImage& picture, const wxRect& area);

// Where Tahoma's letters stood, on the system the fixed places were made
// for, below a text placed at y: its ascent there was its size in pixels at
// 96 dots an inch.
int TahomaBaseline(int y, int points);

// A text a window draws at a fixed place: what it is, the area of the
// window where it stands alone, the y it is placed at and its size.
struct PlacedText {
    std::string m_What;
    wxRect m_Area;
    int m_Y;
    int m_Points;
};
// Fails for each text of the window's picture on the screen whose letters
// do not stand on Tahoma's baseline.
void ExpectTahomaBaselines(wxWindow* window, const std::vector<PlacedText>& texts);

} // namespace guitest
