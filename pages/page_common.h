// Drawing shared by the two pages: the skin's title line over the page
// background.
#pragma once

#include <wx/string.h>

class wxDC;

// The title in the skin's font and colours, its shadow one pixel right of and
// below it.
void DrawPageTitle(wxDC& dc, const wxString& title, int x, int y);
// A stored text of the movie database (ISO 8859-1) as a wxString.
wxString StoredText(const char* text);
