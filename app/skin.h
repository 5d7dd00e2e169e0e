// The page-header skin: the font and colours the movie and person page
// headers draw their titles with. Only the built-in default skin exists.
#pragma once

#include "app/schema.h"

#include <wx/string.h>

// Columns of the skin views (DefaultSkin, ActiveSkin in app/schema.h), in the
// order they are filled: face (col::Text), size in points, weight (toolkit
// codes, 90 normal, 92 bold), text colour, shadow colour (0 to 255 each).
namespace col {
extern c4_IntProp SkinFontSize;
extern c4_IntProp SkinFontWeight;
extern c4_IntProp SkinTextRed;
extern c4_IntProp SkinTextGreen;
extern c4_IntProp SkinTextBlue;
extern c4_IntProp SkinShadowRed;
extern c4_IntProp SkinShadowGreen;
extern c4_IntProp SkinShadowBlue;
} // namespace col

inline constexpr int SkinRowCount = 100;

// "- default skin -" once built.
extern wxString CurrentSkinName;

// Gives DefaultSkin its 100 rows with only row 0 set ("Tahoma", 16, 90, text
// (255, 255, 255), shadow (60, 60, 60)), makes ActiveSkin a handle on that
// very view (not a copy) and names it. Start-up calls it once, after the
// databases are open and before the main window; it needs no display.
void BuildDefaultSkin();
