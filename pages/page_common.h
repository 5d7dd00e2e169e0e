// Drawing shared by the two pages: the skin's title line over the page
// background.
#pragma once

#include <wx/string.h>

class wxDC;

// The title in the skin's font and colours, its shadow one pixel right of and
// below it.
void DrawPageTitle(wxDC& dc, const wxString& title, int x, int y);
