// CItemDescription, the scrolled description box.
#include "pages/item_description.h"

#include "ui/globals.h"
#include "ui/scrollbar.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace {
const wxColour Ground(203, 221, 243);
const wxColour Frame(243, 243, 243);
} // namespace

wxBEGIN_EVENT_TABLE(CItemDescription, CScrolledWindow)
    EVT_PAINT(CItemDescription::OnPaint)
    EVT_LEFT_DOWN(CItemDescription::OnMouseDown)
    EVT_RIGHT_DOWN(CItemDescription::OnMouseDown)
wxEND_EVENT_TABLE()

CItemDescription::CItemDescription(wxWindow* parent)
    : CScrolledWindow(parent), m_Font(ProgramFont(8))
{
    m_RowHeight = kDescriptionLineHeight;
    m_BufferLeft = 1;
    m_BufferTop = 3;
    SetBackgroundColour(Ground);
    Hide();
}

int CItemDescription::SetText(int width, int maxHeight)
{
    wxClientDC measureDc(this);
    measureDc.SetFont(m_Font);
    const DescriptionLayout l = ComputeDescriptionLayout(
        m_Text, width, maxHeight, [&measureDc](const wxString& s) { return measureDc.GetTextExtent(s).GetWidth(); });
    m_RowsDrawn = 0;
    if (l.m_BoxHeight == 0) {
        m_Lines.clear();
        m_BoxHeight = 0;
        Hide();
        return 0;
    }
    Show();
    m_Lines = l.m_Lines;
    m_BoxWidth = width;
    m_BoxHeight = l.m_BoxHeight;
    m_TextWidth = l.m_TextWidth;
    m_ClientWidth = width;
    m_ClientHeight = l.m_BoxHeight;
    m_RowCount = static_cast<int>(m_Lines.size());
    m_RowsPerPage = l.m_ShownLines;
    m_BufferRows = l.m_BufferLines;
    m_FirstRow = 0;
    m_PixelOffset = 0;
    LayoutScrollbar();
    // The lines are wrapped 2 pixels narrower than the box (20 beside the
    // bar); the buffer is painted from x = 1.
    m_ContentWidth = std::max(1, m_TextWidth);
    ResizeBackBuffer();
    Draw();
    return m_BoxHeight;
}

void CItemDescription::Draw()
{
    DrawChangedRows([this](wxDC& dc, int row, int y) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Ground));
        dc.DrawRectangle(0, y, m_ContentWidth, kDescriptionLineHeight);
        if (row < 0 || row >= static_cast<int>(m_Lines.size()))
            return;
        dc.SetFont(m_Font);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_Lines[row], 3, y + TextTop(dc));
        ++m_RowsDrawn;
    });
}

int CItemDescription::TextTop(wxDC& dc)
{
    // The lines stand on a baseline 9 pixels into their 12-pixel band (where
    // Tahoma's 8 points put it when drawn 2 pixels above the band). Drawing
    // every font at that fixed 2 pixels would cut the capitals of a font with
    // a taller ascent at the buffer's top, on the first line.
    if (m_TextTop == kUnmeasured) {
        int width = 0, height = 0, descent = 0;
        dc.GetTextExtent("Hg", &width, &height, &descent);
        m_TextTop = 9 - (height - descent);
    }
    return m_TextTop;
}

void CItemDescription::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const int W = m_BoxWidth, H = m_BoxHeight;
    if (m_BackBuffer.IsOk())
        dc.DrawBitmap(m_BackBuffer, m_BufferLeft, m_BufferTop + m_PixelOffset);
    dc.SetPen(wxPen(Frame, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, W, 0);
    dc.DrawLine(0, H - 1, W, H - 1);
    dc.DrawLine(0, 0, 0, H);
    dc.DrawLine(W - 1, 0, W - 1, H);
    if (IsScrollbarShown())
        dc.DrawLine(W - 19, 0, W - 19, H);
    // The ground reaches the frame above and below the lines.
    dc.SetPen(wxPen(Ground, 1, wxPENSTYLE_SOLID));
    for (int y : {1, 2, H - 2})
        dc.DrawLine(1, y, m_TextWidth + 1, y);
}

void CItemDescription::OnMouseDown(wxMouseEvent& event)
{
    EndActiveComboEdit();
    event.Skip();
}
