// What the two pages share: the skin's title font and colours, and the
// look at the other page's grid that a change of a mark needs.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class CGrid;

// Row 0 of the active skin: the page title's font, its text colour and its
// shadow colour (the built-in values while no skin is built). A "Tahoma"
// face is the program's typeface, with its fallback.
struct PageTitleStyle {
    wxFont m_Font;
    wxColour m_Text;
    wxColour m_Shadow;
};
PageTitleStyle SkinTitleStyle();

// Whether the grid holds rows and one of them shows the item (a movie row
// for a grid of movies, a person row for one of persons).
bool GridShows(CGrid* grid, int item);
// The order of the grid's sort box, -1 when it has none.
int GridOrder(CGrid* grid);
