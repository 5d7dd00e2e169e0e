// CPanel, the base of every panel, and the slot helpers.
#include "ui/panel.h"

#include "app/startup.h"

#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/glyph_text.h"
#include "ui/globals.h"
#include "ui/mouse_capture.h"
#include "ui/shown_in_place.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/region.h>

wxBEGIN_EVENT_TABLE(CPanel, wxPanel)
    EVT_ERASE_BACKGROUND(CPanel::OnEraseEvent)
    EVT_LEFT_DOWN(CPanel::OnMouseDownEvent)
    EVT_RIGHT_DOWN(CPanel::OnMouseDownEvent)
wxEND_EVENT_TABLE()

CPanel::CPanel(CFrame* frame, int x, int y, int width, int height)
    : wxPanel(frame, wxID_ANY, wxPoint(x, y), wxSize(width, height), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Frame(frame), m_Width(width), m_Height(height)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CPanel::CPanel(wxWindow* parent, CFrame* frame, int id)
    : wxPanel(parent, id, wxPoint(-5000, -5000), wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Frame(frame), m_Parent(parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

bool CPanel::Show(bool show)
{
    return m_SwitchesInPlace ? ShowInPlace(this, show) : wxPanel::Show(show);
}

void CPanel::OnMouseDown(wxMouseEvent& event)
{
    event.Skip();
    EndActiveComboEdit();
}

void CPanel::FitFrameCentred()
{
    m_Frame->SetClientSize(m_Width, m_Height);
    SetSize(0, 0, m_Width, m_Height);
    const wxSize outer = m_Frame->GetSize();
    m_Frame->m_WindowWidth = outer.GetWidth();
    m_Frame->m_WindowHeight = outer.GetHeight();
    m_Frame->Move((WorkAreaWidth - outer.GetWidth()) / 2, (WorkAreaHeight - outer.GetHeight()) / 2);
}

void CPanel::DrawBorder(wxDC& dc)
{
    const int w = m_Width;
    const int h = m_Height;
    dc.SetPen(wxPen(wxColour(255, 121, 121), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.DrawLine(0, 0, 0, h);
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.SetPen(wxPen(wxColour(255, 85, 85), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(1, 1, w - 2, 1);
    dc.DrawLine(1, h - 2, w - 1, h - 2);
    dc.DrawLine(1, 1, 1, h - 1);
    dc.DrawLine(w - 2, 1, w - 2, h - 1);
    dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(2, 2, w - 2, 2);
    dc.DrawLine(2, h - 3, w - 2, h - 3);
    dc.DrawLine(2, 2, 2, h - 2);
    dc.DrawLine(w - 3, 2, w - 3, h - 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

namespace {

// Calls paint(rect) for each rectangle of what the paint under way repaints
// but for the areas of `opaque`; on a DC that is no paint's, once with no
// rectangle (the whole panel).
template <typename Paint>
void ForBackgroundParts(wxDC& dc, std::initializer_list<const wxWindow*> opaque, Paint paint)
{
    // Only a paint's clip is the region it repaints, and only there do the
    // children draw their own areas.
    const std::vector<wxRect> clip = dynamic_cast<wxPaintDC*>(&dc) ? ClipRectangles(dc) : std::vector<wxRect>();
    if (clip.empty() || !dc.GetGraphicsContext()) {
        paint(wxRect());
        return;
    }
    wxRegion area;
    for (const wxRect& r : clip)
        area.Union(r);
    for (const wxWindow* child : opaque)
        if (child && child->IsShown())
            area.Subtract(child->GetRect());
    for (wxRegionIterator it(area); it; ++it)
        paint(it.GetRect());
}

} // namespace

void CPanel::DrawBackground(wxDC& dc, const wxBitmap& background, std::initializer_list<const wxWindow*> opaque)
{
    if (!background.IsOk())
        return;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    ForBackgroundParts(dc, opaque, [&](const wxRect& r) {
        if (r.IsEmpty()) {
            dc.DrawBitmap(background, 0, 0, false);
            return;
        }
        gc->PushState();
        gc->Clip(r.x, r.y, r.width, r.height);
        dc.DrawBitmap(background, 0, 0, false);
        gc->PopState();
    });
}

void CPanel::DrawBackground(wxDC& dc, const CPanelBackground& background,
                            std::initializer_list<const wxWindow*> opaque)
{
    if (!background.IsOk())
        return;
    const wxRect whole(0, 0, background.GetWidth(), background.GetHeight());
    ForBackgroundParts(dc, opaque, [&](const wxRect& r) { background.Paint(dc, r.IsEmpty() ? whole : r.Intersect(whole)); });
}

void CPanel::RefreshBorder()
{
    const int w = m_Width, h = m_Height, deep = 3;
    if (w <= 0 || h <= 0) {
        Refresh(false);
        return;
    }
    RefreshRect(wxRect(0, 0, w, deep), false);
    RefreshRect(wxRect(0, h - deep, w, deep), false);
    RefreshRect(wxRect(0, 0, deep, h), false);
    RefreshRect(wxRect(w - deep, 0, deep, h), false);
}

void TileBackground(wxDC& dc, const wxBitmap& tile, int width, int height)
{
    if (!tile.IsOk() || BackgroundTileWidth <= 0 || BackgroundTileHeight <= 0)
        return;
    for (int x = 0; x < width; x += BackgroundTileWidth)
        for (int y = 0; y < height; y += BackgroundTileHeight)
            dc.DrawBitmap(tile, x, y, false);
}

bool TakeSlotSize(CPanel* page, const CPanel* replaced)
{
    // The slot may have moved (the right one follows the window's width)
    // while the page was hidden.
    page->Move(replaced->GetPosition());
    if (page->m_Width == replaced->m_Width && page->m_Height == replaced->m_Height)
        return false;
    page->m_Width = replaced->m_Width;
    page->m_Height = replaced->m_Height;
    page->SetSize(page->m_Width, page->m_Height);
    return true;
}

void HideContextMenu()
{
    if (!ContextMenu || !ContextMenu->IsShown())
        return;
    HidePictureZoom();
    GiveMouseBack(ContextMenu);
    // No yield for the area under it to be repainted: the callers are
    // handlers of keys, clicks and activation, and a yield would run the
    // events queued behind theirs (a second key, a worker's rows, a timer)
    // in the middle of them. The repaint comes when the handler returns.
    ContextMenu->Hide();
}

bool UpdateOnlyUnderChild(const wxWindow& window)
{
    const wxRect update = window.GetUpdateRegion().GetBox();
    if (update.IsEmpty())
        return false;
    for (const wxWindow* child : window.GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel() && child->GetBackgroundStyle() == wxBG_STYLE_PAINT &&
            child->GetRect().Contains(update))
            return true;
    }
    return false;
}
