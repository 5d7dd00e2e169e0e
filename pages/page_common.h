// Drawing shared by the two pages: the skin's title font and colours, and
// the title line over the page background.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class wxDC;

// Row 0 of the active skin: the page title's font, its text colour and its
// shadow colour (the built-in values while no skin is built). A "Tahoma"
// face is the program's typeface, with its fallback.
struct PageTitleStyle {
    wxFont m_Font;
    wxColour m_Text;
    wxColour m_Shadow;
};
PageTitleStyle SkinTitleStyle();

// The title in the skin's font and colours, its shadow one pixel right of and
// below it.
void DrawPageTitle(wxDC& dc, const wxString& title, int x, int y);
