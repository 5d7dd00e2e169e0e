// Drawing shared by the two pages.
#include "pages/page_common.h"

#include "app/skin.h"
#include "app/textkeys.h"
#include "ui/globals.h"

#include <wx/dc.h>

PageTitleStyle SkinTitleStyle()
{
    wxString face = "Tahoma";
    int size = 16, weight = 90;
    PageTitleStyle style;
    style.m_Text = wxColour(255, 255, 255);
    style.m_Shadow = wxColour(60, 60, 60);
    if (ActiveSkin.GetSize() > 0) {
        c4_RowRef row = ActiveSkin[0];
        face = latin1::ToWx(col::Text(row));
        size = col::SkinFontSize(row);
        weight = col::SkinFontWeight(row);
        style.m_Text = wxColour(col::SkinTextRed(row), col::SkinTextGreen(row), col::SkinTextBlue(row));
        style.m_Shadow = wxColour(col::SkinShadowRed(row), col::SkinShadowGreen(row), col::SkinShadowBlue(row));
    }
    if (size <= 0)
        size = 16;
    const bool bold = weight == 92;
    if (face.empty() || face.CmpNoCase("Tahoma") == 0) {
        style.m_Font = ProgramFont(size, bold);
    } else {
        wxFontInfo info(size);
        info.FaceName(face);
        if (bold)
            info.Bold();
        style.m_Font = wxFont(info);
    }
    return style;
}

void DrawPageTitle(wxDC& dc, const wxString& title, int x, int y)
{
    const PageTitleStyle style = SkinTitleStyle();
    dc.SetFont(style.m_Font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(style.m_Shadow);
    dc.DrawText(title, x + 1, y + 1);
    dc.SetTextForeground(style.m_Text);
    dc.DrawText(title, x, y);
}
