// The search panels' shared base.
#include "search/search_panel_base.h"

#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "ui/globals.h"
#include "search/search_globals.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/font.h>

#include <algorithm>

// Builds and places the result sentence, grid and control bar of a search panel, puts the panel in
// another's place and paints its background. The constructor makes the grid; MakeResults adds the
// sentence and the bar, and LayoutResults places whichever of them exist. Until there is a
// sentence, Draw writes the heading instead.
wxBEGIN_EVENT_TABLE(CSearchPanelBase, CPanel)
    EVT_PAINT(CSearchPanelBase::OnPaint)
wxEND_EVENT_TABLE()

CSearchPanelBase::CSearchPanelBase(CFrame* frame, int x, int y, int width, int height, bool listsMovies)
    : CPanel(frame, x, y, width, height), m_Grid(new CGrid(this, listsMovies, true, false, false))
{
    m_Grid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
}

// The process-wide pointers do not own their targets, so those still naming this panel's grid or
// sentence are cleared here. Pointers that another panel has taken over since are left alone.
CSearchPanelBase::~CSearchPanelBase()
{
    if (CurrentList == m_Grid)
        CurrentList = nullptr;
    if (ActiveResultSentence == m_Sentence)
        ActiveResultSentence = nullptr;
    for (CGrid** global : {&MovieFilterGrid, &TitleSearchGrid, &PersonFilterGrid, &PersonNameGrid})
        if (*global == m_Grid)
            *global = nullptr;
}

void CSearchPanelBase::MakeResults(int controlsKind, bool withOrderBox, bool textSearch)
{
    m_Sentence = new CNbResults(this);
    m_Sentence->m_OnTextSearchPanel = textSearch;
    m_Sentence->Move(10, 5);
    m_Sentence->m_Height = 27;
    m_Controls = new CGridControls(this, m_Grid, controlsKind, std::max(1, m_Width - 17), withOrderBox, true);
    m_Grid->m_Controls = m_Controls;
}

void CSearchPanelBase::LayoutResults(int gridTop)
{
    const int w = m_Width;
    if (m_Sentence) {
        m_Sentence->m_Width = w - 20;
        m_Sentence->SetSize(10, 5, std::max(1, w - 20), m_Sentence->m_Height);
        m_Sentence->Layout();
    }
    if (m_Controls)
        m_Controls->Layout(std::max(1, w - 17));
    m_Grid->Move(10, gridTop);
    // The width is set before UpdateLayout, which lays the grid out anew. A panel 600 high with
    // gridTop 157 leaves the grid 600 - 157 - 33 = 410 pixels; a very low panel still gives it 40.
    m_Grid->m_ClientWidth = w - 20;
    // room for the control bar below the grid and the frame
    m_Grid->m_MaxHeight = std::max(40, m_Height - gridTop - 33);
    m_Grid->UpdateLayout(true);
}

void CSearchPanelBase::TakePlaceOf(CPanel* shown)
{
    // Without the test for itself, a panel already in place would be hidden by the last line.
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
    DrawBackground(dc, SearchPanelBackground);
    if (!m_Sentence) {
        dc.SetFont(ProgramFont(10, true));
        dc.SetTextForeground(wxColour(56, 104, 156));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_Heading, 12, 10 + TextTopShift(dc)); // on Tahoma's baseline (see TextTopShift)
    }
    DrawBorder(dc);
}

void CSearchPanelBase::OnPaint(wxPaintEvent&)
{
    // The search box's caret blinks by repainting its rectangle, which GTK
    // hands to the panel below it as well.
    if (UpdateOnlyUnderChild(*this))
        return;
    ++m_PanelPaints;
    wxPaintDC dc(this);
    Draw(dc);
}
