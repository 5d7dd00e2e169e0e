// CHeader, the page header.
#include "pages/header.h"

#include "pages/page_common.h"
#include "search/grid.h"
#include "ui/globals.h"
#include "ui/panel.h"
#include "ui/scrolled_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(CHeader, wxWindow)
    EVT_ERASE_BACKGROUND(CHeader::OnEraseBackground)
    EVT_PAINT(CHeader::OnPaint)
    EVT_ENTER_WINDOW(CHeader::OnEnter)
    EVT_LEAVE_WINDOW(CHeader::OnLeave)
    EVT_LEFT_DOWN(CHeader::OnMouseDown)
    EVT_RIGHT_DOWN(CHeader::OnMouseDown)
wxEND_EVENT_TABLE()

namespace {
wxFont AttributeFont() { return ProgramFont(8); }
} // namespace

CHeader::CHeader(wxWindow* page, bool personForm)
    : wxWindow(page, wxID_ANY, wxPoint(2, 2), wxDefaultSize, 0, "panel"), m_PersonForm(personForm)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CHeader::Place(int x, int y, int width, int height)
{
    m_PageX = x;
    m_Width = width;
    m_Height = height;
    SetSize(x, y, width, height);
}

void CHeader::SetItem()
{
    const PageTitleStyle style = SkinTitleStyle();
    m_TitleFont = style.m_Font;
    m_TextColour = style.m_Text;
    m_ShadowColour = style.m_Shadow;
    wxClientDC dc(this);
    dc.SetFont(m_TitleFont);
    HeaderInput in;
    in.m_PersonForm = m_PersonForm;
    in.m_Series = !m_PersonForm && m_SeriesTagWidth > 0;
    in.m_SeriesTagWidth = m_SeriesTagWidth;
    in.m_Width = m_Width;
    in.m_Height = m_Height;
    in.m_LineHeight = dc.GetTextExtent("gG").GetHeight();
    in.m_Title = m_TitleText;
    in.m_Attributes = m_AttributeText;
    const wxFont attributeFont = AttributeFont();
    m_Layout = ComputeHeaderLayout(
        in, [&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); },
        [&dc, &attributeFont](const wxString& s) {
            int w = 0, h = 0;
            dc.GetTextExtent(s, &w, &h, nullptr, nullptr, &attributeFont);
            return w;
        });
    m_LineHeights.clear();
    for (const wxString& line : m_Layout.m_TitleLines)
        m_LineHeights.push_back(dc.GetTextExtent(line.empty() ? wxString("gG") : line).GetHeight());
    Refresh(false);
}

// ---- Pointer ---------------------------------------------------------------

void CHeader::SetIconsDimmed(bool dimmed)
{
    m_IconsDimmed = dimmed;
    Refresh(false);
}

void CHeader::PointerEntered()
{
    if (m_IconsDimmed)
        SetIconsDimmed(false);
}

void CHeader::PointerLeft()
{
    if (!GetScreenRect().Contains(wxGetMousePosition()))
        SetIconsDimmed(true);
}

void CHeader::OnEnter(wxMouseEvent&) { PointerEntered(); }
void CHeader::OnLeave(wxMouseEvent&) { PointerLeft(); }

void CHeader::OnMouseDown(wxMouseEvent&)
{
    if (ScrollRequestQueue.InThumbDrag())
        return;
    if (!m_PersonForm) {
        if (CastGrid && !CastGrid->m_Highlight)
            FocusItemPanel();
    } else if (FilmographyGrid && !FilmographyGrid->m_Highlight) {
        FocusPersonPanel();
    }
}

// ---- Painting ----------------------------------------------------------------

void CHeader::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CHeader::Draw(wxDC& dc)
{
    if (PanelBitmap.IsOk())
        dc.DrawBitmap(PanelBitmap, -m_PageX, -3, false);
    const int W = m_Width;
    wxFont font = m_TitleFont.IsOk() ? m_TitleFont : ProgramFont(16);
    font.SetUnderlined(m_Owned);
    dc.SetFont(font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = m_Layout.m_TopY;
    for (size_t i = 0; i < m_Layout.m_TitleLines.size(); ++i) {
        const wxString& line = m_Layout.m_TitleLines[i];
        const int w = dc.GetTextExtent(line).GetWidth();
        dc.SetTextForeground(m_ShadowColour);
        dc.DrawText(line, (W - w) / 2 + 1, y - 1);
        dc.SetTextForeground(m_TextColour);
        dc.DrawText(line, (W - w) / 2, y - 2);
        y += i < m_LineHeights.size() ? m_LineHeights[i] : dc.GetTextExtent("gG").GetHeight();
    }
    if (m_PersonForm)
        y += 2;
    const std::vector<wxString>& attributes = m_Layout.m_AttributeLines;
    if (attributes.empty())
        return;
    const int tag = m_PersonForm ? 0 : m_SeriesTagWidth;
    dc.SetFont(AttributeFont());
    dc.SetTextForeground(*wxBLACK);
    int x;
    if (m_AttributeText.empty()) {
        x = (W + tag) / 2;
    } else {
        x = (tag + W - dc.GetTextExtent(attributes[0]).GetWidth()) / 2;
        dc.DrawText(attributes[0], x, y);
    }
    if (tag > 0) {
        dc.SetFont(ProgramFont(10, true));
        const wxString series = "series";
        dc.SetTextForeground(*wxWHITE);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    dc.DrawText(series, x - tag + dx, y - 2 + dy);
        dc.SetTextForeground(wxColour(207, 48, 48));
        dc.DrawText(series, x - tag, y - 2);
        dc.SetFont(AttributeFont());
        dc.SetTextForeground(*wxBLACK);
    }
    if (attributes.size() > 1)
        dc.DrawText(attributes[1], (W - dc.GetTextExtent(attributes[1]).GetWidth()) / 2 + 1, y + 12);
}
