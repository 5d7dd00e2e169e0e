// The slot backgrounds, painted from their tile as a repeating cairo pattern
// straight into the DC's cairo context: the tile goes to the display server
// once per paint at its own size, whatever the area.
#include "ui/panel_background.h"

#include "ui/bitmaps.h"

#include <cairo.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cstdint>

namespace {

// Tiles with alpha are blended onto this colour, and Paint fills with it when there is no tile or
// no pattern, so both ways of painting share one ground.
const wxColour kPlainGrey(240, 240, 240);

} // namespace

// The tile as a cairo pattern, made again when the tile is loaded anew.
struct CPanelBackground::Pattern {
    // The tile's shared data pointer, kept only as an identity for Paint to compare; nothing reads
    // through it.
    const void* source = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_pattern_t* pattern = nullptr;

    ~Pattern() { Reset(); }
    void Reset()
    {
        if (pattern)
            cairo_pattern_destroy(pattern);
        if (surface)
            cairo_surface_destroy(surface);
        pattern = nullptr;
        surface = nullptr;
        source = nullptr;
    }
    // Builds the surface and pattern from the tile's pixels. On failure everything stays null, so
    // Paint draws tile by tile and tries again at its next call.
    bool Make(const wxBitmap& tile)
    {
        Reset();
        const wxImage image = tile.ConvertToImage();
        if (!image.IsOk())
            return false;
        const int w = image.GetWidth(), h = image.GetHeight();
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            Reset();
            return false;
        }
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // A tile with alpha stands on the plain grey, as it did when drawn
        // over it.
        const unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        const unsigned char grey[3] = {kPlainGrey.Red(), kPlainGrey.Green(), kPlainGrey.Blue()};
        for (int y = 0; y < h; ++y) {
            // Rows are found by cairo's stride, in bytes, which may be larger than w * 4.
            auto* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x, rgb += 3) {
                uint32_t c[3];
                for (int k = 0; k < 3; ++k) {
                    const unsigned a = alpha ? *alpha : 255;
                    // Adding 127 rounds to nearest: a value of 100 at alpha 128 gives (12800 +
                    // 30480 + 127) / 255 = 170, where plain division would give 169.
                    c[k] = (rgb[k] * a + grey[k] * (255 - a) + 127) / 255;
                }
                if (alpha)
                    ++alpha;
                line[x] = (c[0] << 16) | (c[1] << 8) | c[2];
            }
        }
        cairo_surface_mark_dirty(surface);
        pattern = cairo_pattern_create_for_surface(surface);
        // Without the repeat, cairo would paint the tile once and leave the rest of the area
        // untouched.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        source = tile.GetRefData();
        return true;
    }
};

// Only a reference is kept, so the bitmap must outlive this object; a tile loaded later is seen at
// the next Paint.
CPanelBackground::CPanelBackground(const wxBitmap& tile) : m_Tile(tile) {}

// Pattern is complete only in this file, so the destructor has to be defined here.
CPanelBackground::~CPanelBackground() { delete m_Pattern; }

void CPanelBackground::SetSize(int width, int height)
{
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
}

void CPanelBackground::Paint(wxDC& dc, const wxRect& area, const wxPoint& origin) const
{
    if (area.IsEmpty())
        return;
    const bool tiled = m_Tile.IsOk() && BackgroundTileWidth > 0 && BackgroundTileHeight > 0;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (tiled && cr) {
        if (!m_Pattern)
            m_Pattern = new Pattern;
        // A tile loaded anew has other shared data, which makes the cached pattern stale.
        if (m_Pattern->source != m_Tile.GetRefData() || !m_Pattern->pattern)
            m_Pattern->Make(m_Tile);
    }
    if (!tiled || !cr || !m_Pattern->pattern) {
        // Without cairo (or a tile) the tiles are drawn one by one.
        const wxBrush brush = dc.GetBrush();
        const wxPen pen = dc.GetPen();
        dc.SetBrush(wxBrush(kPlainGrey));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(area);
        dc.SetBrush(brush);
        dc.SetPen(pen);
        if (!tiled)
            return;
        // The first and last tiles can reach beyond the area, so they are clipped to it.
        dc.SetClippingRegion(area);
        const int tw = BackgroundTileWidth, th = BackgroundTileHeight;
        auto firstStep = [](int from, int at, int step) {
            const int d = from - at;
            // Rounds down to a tile edge at or before `from`, on either side of the origin. With
            // `at` 0 and step 64, 130 gives 128 and -5 gives -64; plain division would turn -5
            // into 0 and leave a gap.
            return at + (d >= 0 ? d / step : -((-d + step - 1) / step)) * step;
        };
        for (int x = firstStep(area.x, origin.x, tw); x < area.GetRight() + 1; x += tw)
            for (int y = firstStep(area.y, origin.y, th); y < area.GetBottom() + 1; y += th)
                dc.DrawBitmap(m_Tile, x, y, false);
        dc.DestroyClippingRegion();
        return;
    }
    cairo_save(cr);
    cairo_matrix_t m;
    // A pattern matrix maps DC coordinates to tile coordinates, hence the minus signs: with
    // origin.x 10, the pixel at x = 10 takes tile column 0.
    cairo_matrix_init_translate(&m, -origin.x, -origin.y);
    cairo_pattern_set_matrix(m_Pattern->pattern, &m);
    cairo_set_source(cr, m_Pattern->pattern);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_restore(cr);
}
