// What the two pages share.
#include "pages/page_common.h"

#include "app/skin.h"
#include "app/textkeys.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "ui/globals.h"

// Turns the first row of the active skin into a ready font and two colours, and answers two
// questions about a grid, accepting a null one. The values set first are defaults that a skin row
// replaces whole.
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
    // A skin row can hold a size of zero or less; 16 replaces it before either font branch uses
    // it.
    if (size <= 0)
        size = 16;
    // The exact weight 92 gives bold; 90, or even 93, gives the normal face.
    const bool bold = weight == 92;
    if (face.empty() || face.CmpNoCase("Tahoma") == 0) {
        style.m_Font = ProgramFont(size, bold);
    } else {
        wxFontInfo info(size);
        info.FaceName(face);
        if (bold)
            info.Bold();
        style.m_Font = AtLayoutSize(wxFont(info));
    }
    return style;
}

bool GridShows(CGrid* grid, int item)
{
    if (!grid || grid->m_RowCount <= 0)
        return false;
    const int rows = grid->AvailableRows();
    for (int i = 0; i < rows; ++i)
        if (grid->ItemAt(i) == item)
            return true;
    return false;
}

int GridOrder(CGrid* grid)
{
    return grid && grid->m_Controls && grid->m_Controls->m_OrderBox ? grid->m_Controls->m_OrderBox->m_SortOrder : -1;
}
