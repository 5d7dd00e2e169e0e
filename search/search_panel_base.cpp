// The search panels' shared base.
#include "search/search_panel_base.h"

#include "pages/page_common.h"
#include "search/grid.h"
#include "ui/globals.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/font.h>

wxBEGIN_EVENT_TABLE(CSearchPanelBase, CPanel)
    EVT_PAINT(CSearchPanelBase::OnPaint)
wxEND_EVENT_TABLE()

CSearchPanelBase::CSearchPanelBase(CFrame* frame, int x, int y, int width, int height, bool listsMovies)
    : CPanel(frame, x, y, width, height), m_Grid(new CGrid(listsMovies))
{
}

CSearchPanelBase::~CSearchPanelBase()
{
    if (CurrentList == m_Grid)
        CurrentList = nullptr;
    delete m_Grid;
}

void CSearchPanelBase::TakePlaceOf(CPanel* shown)
{
    if (!shown || shown == this)
        return;
    if (m_Width != shown->m_Width || m_Height != shown->m_Height) {
        m_Width = shown->m_Width;
        m_Height = shown->m_Height;
        SetSize(m_Width, m_Height);
    }
    SetPosition(shown->GetPosition());
    shown->Hide();
}

void CSearchPanelBase::Draw(wxDC& dc)
{
    if (SearchPanelBitmap.IsOk())
        dc.DrawBitmap(SearchPanelBitmap, 0, 0, false);
    dc.SetFont(ProgramFont(10, true));
    dc.SetTextForeground(wxColour(56, 104, 156));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_Heading, 12, 10);
    DrawBorder(dc);
}

void CSearchPanelBase::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
