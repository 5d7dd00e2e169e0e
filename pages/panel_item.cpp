// CPanelItem, the movie page.
#include "pages/panel_item.h"

#include "app/format.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "pages/page_common.h"
#include "search/grid.h"
#include "ui/globals.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>

int CurrentSeriesId = 0;

wxBEGIN_EVENT_TABLE(CPanelItem, CPanel)
    EVT_PAINT(CPanelItem::OnPaint)
wxEND_EVENT_TABLE()

CPanelItem::CPanelItem(CFrame* frame, int x, int y, int width, int height)
    : CPanel(frame, x, y, width, height)
{
    CastGrid = new CGrid(this, false, false, false, false);
    CastGrid->Hide(); // laid out with the page's cast
    CastGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
    CastGrid->m_Highlight = false;
}

CPanelItem::~CPanelItem()
{
    if (CurrentList == CastGrid)
        CurrentList = nullptr;
    delete CastGrid;
    CastGrid = nullptr;
}

void CPanelItem::ShowMovie(int row)
{
    CurrentMovie = row;
    m_TitleLine.clear();
    CurrentSeriesId = 0;
    if (InRange(row, MovieTable.GetSize())) {
        m_TitleLine = DisplayTitle(latin1::ToWx(col::Title(MovieTable[row])));
        int year = col::Year(MovieTable[row]);
        m_TitleLine += " (" + FormatNumberOrUnknown(year) + ")";
        CurrentSeriesId = col::SeriesId(MovieTable[row]);
    }
    Refresh();
}

void CPanelItem::LayoutPicture() { Refresh(); }
void CPanelItem::LayoutMedias() { Refresh(); }
void CPanelItem::SetHeaderItem() { ShowMovie(CurrentMovie); }

void CPanelItem::Draw(wxDC& dc)
{
    if (PanelBitmap.IsOk())
        dc.DrawBitmap(PanelBitmap, 0, 0, false);
    DrawPageTitle(dc, m_TitleLine, 12, 10);
    if (CurrentList && !CurrentList->m_ListsMovies)
        DrawBorder(dc);
}

void CPanelItem::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
