// CPlaceholderPanel: a dialog frame's panel until its own exists.
#include "ui/placeholder_panel.h"

#include "ui/bitmaps.h"
#include "app/startup.h"
#include "ui/button.h"
#include "ui/frame.h"
#include "ui/globals.h"

#include <wx/dcclient.h>
#include <wx/font.h>

// Shows a tiled background with one centred line of text and a Close button. The button, Escape
// and Enter all end in closing the owning frame, and Draw is kept apart from the paint handler so
// that it can paint on another device context too.
wxBEGIN_EVENT_TABLE(CPlaceholderPanel, CPanel)
    EVT_PAINT(CPlaceholderPanel::OnPaint)
    EVT_BUTTON(wxID_ANY, CPlaceholderPanel::OnButton)
wxEND_EVENT_TABLE()

CPlaceholderPanel::CPlaceholderPanel(CFrame* frame, const wxString& text, int width, int height)
    : CPanel(frame, 0, 0, 0, 0), m_Text(text)
{
    m_Width = width;
    m_Height = height;
    m_Close = new CButton(this, 11, "Close", true);
    // The button must exist first, as its own width is part of the sum: 80 pixels wide in a panel
    // of 300, it starts at 110.
    m_Close->Move((width - m_Close->m_Width) / 2, height - 30);
    FitFrameCentred();
}

void CPlaceholderPanel::OnChar(int keyCode)
{
    if (keyCode == 27 || keyCode == 13)
        m_Frame->Close(false);
}

void CPlaceholderPanel::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    dc.SetFont(ProgramFont(10));
    dc.SetTextForeground(*wxBLACK);
    // Measured after SetFont, because the extent depends on the font. A text of 240 pixels in a
    // panel of 200 starts at -20 and loses both ends.
    wxSize size = dc.GetTextExtent(m_Text);
    // On the baseline Tahoma gave it, whatever this face's ascent.
    dc.DrawText(m_Text, (m_Width - size.GetWidth()) / 2, 10 + TextTopShift(dc));
}

void CPlaceholderPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void CPlaceholderPanel::OnButton(wxCommandEvent&) { m_Frame->Close(false); }
