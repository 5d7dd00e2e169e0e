// CPanelPerson, the person page.
#include "pages/panel_person.h"

#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "pages/page_common.h"
#include "search/grid.h"
#include "ui/globals.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(CPanelPerson, CPanel)
    EVT_PAINT(CPanelPerson::OnPaint)
wxEND_EVENT_TABLE()

CPanelPerson::CPanelPerson(CFrame* frame, int x, int y, int width, int height)
    : CPanel(frame, x, y, width, height)
{
    FilmographyGrid = new CGrid(this, true, false, false, false);
    FilmographyGrid->Hide(); // laid out with the page's filmography
    FilmographyGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
    FilmographyGrid->m_Highlight = false;
}

CPanelPerson::~CPanelPerson()
{
    if (CurrentList == FilmographyGrid)
        CurrentList = nullptr;
    delete FilmographyGrid;
    FilmographyGrid = nullptr;
}

void CPanelPerson::ShowPerson(int row)
{
    CurrentPerson = row;
    m_TitleLine.clear();
    if (InRange(row, PersonTable.GetSize()))
        m_TitleLine = latin1::ToWx(col::Text(PersonTable[row]));
    Refresh();
}

void CPanelPerson::UpdateLayout() { Refresh(); }
void CPanelPerson::LayoutGrid() { Refresh(); }
void CPanelPerson::SetHeaderItem() { ShowPerson(CurrentPerson); }
void CPanelPerson::Fill() {}
void CPanelPerson::UpdatePersonRating() {}

void CPanelPerson::Draw(wxDC& dc)
{
    if (PanelBitmap.IsOk())
        dc.DrawBitmap(PanelBitmap, 0, 0, false);
    DrawPageTitle(dc, m_TitleLine, 12, 10);
    if (CurrentList && CurrentList->m_ListsMovies)
        DrawBorder(dc);
}

void CPanelPerson::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
