// CCheckBox: drawing and toggling of the program's check box.
#include "ui/check_box.h"

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcbuffer.h>
#include <wx/event.h>
#include <wx/pen.h>

namespace {
const wxColour Frame(28, 81, 128);
const wxColour Face(255, 255, 255);
const wxColour Mark(33, 33, 33);

// Filled rectangles, not toolkit lines: cairo strokes a line through pixel
// centres and blurs it, and the box is a pixel pattern.
void Fill(wxDC& dc, const wxColour& colour, int x, int y, int w, int h)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}
} // namespace

namespace checkboxrules {
int MarkTop(int column)
{
    // Down two steps, then up four: the classic tick.
    return column <= 2 ? 2 + column : 4 - (column - 2);
}
} // namespace checkboxrules

wxBEGIN_EVENT_TABLE(CCheckBox, wxWindow)
    EVT_ERASE_BACKGROUND(CCheckBox::OnEraseBackground)
    EVT_PAINT(CCheckBox::OnPaint)
    EVT_LEFT_DOWN(CCheckBox::OnLeftDown)
    // The second press of a quick double click arrives as a double click.
    EVT_LEFT_DCLICK(CCheckBox::OnLeftDown)
wxEND_EVENT_TABLE()

CCheckBox::CCheckBox(wxWindow* parent, int id, const wxPoint& position, bool checked) : m_Checked(checked)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, position, wxSize(checkboxrules::Size, checkboxrules::Size), 0, "check");
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void CCheckBox::SetValue(bool checked)
{
    if (checked == m_Checked)
        return;
    m_Checked = checked;
    Refresh();
}

void CCheckBox::Draw(wxDC& dc) const
{
    using namespace checkboxrules;
    Fill(dc, Frame, 0, 0, Size, Size);
    Fill(dc, Face, 1, 1, Size - 2, Size - 2);
    if (!m_Checked)
        return;
    for (int x = 0; x < MarkWidth; ++x)
        Fill(dc, Mark, MarkX + x, MarkY + MarkTop(x), 1, MarkThickness);
}

void CCheckBox::OnEraseBackground(wxEraseEvent&) {}

void CCheckBox::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CCheckBox::OnLeftDown(wxMouseEvent&)
{
    m_Checked = !m_Checked;
    Refresh();
    Update();
    wxCommandEvent changed(wxEVT_CHECKBOX, GetId());
    changed.SetEventObject(this);
    changed.SetInt(m_Checked ? 1 : 0);
    // Synchronously, as the toolkit's box does; the command climbs to the
    // panel, whose handler reads the box's new state.
    HandleWindowEvent(changed);
}
