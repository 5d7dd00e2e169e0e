// Drawing shared by the two pages.
#include "pages/page_common.h"

#include "app/skin.h"
#include "app/textkeys.h"

#include <wx/dc.h>
#include <wx/font.h>

void DrawPageTitle(wxDC& dc, const wxString& title, int x, int y)
{
    // Row 0 of the skin; the built-in values when no skin was built.
    wxString face = "Tahoma";
    int size = 16, weight = 90;
    wxColour text(255, 255, 255), shadow(60, 60, 60);
    if (ActiveSkin.GetSize() > 0) {
        c4_RowRef row = ActiveSkin[0];
        face = latin1::ToWx(col::Text(row));
        size = col::SkinFontSize(row);
        weight = col::SkinFontWeight(row);
        text = wxColour(col::SkinTextRed(row), col::SkinTextGreen(row), col::SkinTextBlue(row));
        shadow = wxColour(col::SkinShadowRed(row), col::SkinShadowGreen(row), col::SkinShadowBlue(row));
    }
    wxFontInfo info(size > 0 ? size : 16);
    info.FaceName(face);
    if (weight == 92)
        info.Bold();
    dc.SetFont(wxFont(info));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(shadow);
    dc.DrawText(title, x + 1, y + 1);
    dc.SetTextForeground(text);
    dc.DrawText(title, x, y);
}
