// Draws a video editor's paint plan on a device context.
#include "pages/media_editor_paint.h"

#include "ui/globals.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

namespace {

wxColour ToColour(const EditorColour& c)
{
    return wxColour(c.r, c.g, c.b);
}

}  // namespace

void PaintMediaEditorPlan(wxDC& dc, const std::vector<EditorPaintPrimitive>& plan, const wxBitmap& panelTile,
                          const wxBitmap& bandTile, const wxFont& bold, const wxFont& normal)
{
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const EditorPaintPrimitive& p : plan) {
        switch (p.m_Kind) {
        case EditorPaintKind::Tile: {
            const wxBitmap& tile = p.m_Bitmap == 1 ? bandTile : panelTile;
            if (tile.IsOk()) {
                dc.DrawBitmap(tile, p.m_X, p.m_Y, false);
            } else {
                // A band tile that did not load while the panel's did.
                const wxColour c = ToColour(kEditorMissingTileColour);
                dc.SetPen(wxPen(c));
                dc.SetBrush(wxBrush(c));
                const int w = panelTile.IsOk() ? panelTile.GetWidth() : kEditorPanelWidth;
                const int h = panelTile.IsOk() ? panelTile.GetHeight() : 1;
                dc.DrawRectangle(p.m_X, p.m_Y, w, h);
            }
            break;
        }
        case EditorPaintKind::Fill: {
            const wxColour c = ToColour(p.m_Colour);
            dc.SetPen(wxPen(c));
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(p.m_X, p.m_Y, p.m_X2 - p.m_X, p.m_Y2 - p.m_Y);
            break;
        }
        case EditorPaintKind::Line:
            dc.SetPen(wxPen(ToColour(p.m_Colour), p.m_PenWidth, wxPENSTYLE_SOLID));
            dc.DrawLine(p.m_X, p.m_Y, p.m_X2, p.m_Y2);
            break;
        case EditorPaintKind::Text:
            dc.SetFont(p.m_Bold ? bold : normal);
            dc.SetTextForeground(ToColour(p.m_Colour));
            // The plan's places are Tahoma's: a face of a smaller ascent would
            // stand its labels above the frame lines' middles and its values
            // high in their frames.
            dc.DrawText(p.m_Text, p.m_X, p.m_Y + TextTopShift(dc));
            break;
        }
    }
}
