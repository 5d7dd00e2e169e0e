// Whether a media badge stands whole where a row or a line drew it.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

// The pixels of the badge, where it is opaque, that the drawing shows
// otherwise: a badge not drawn there, or a text drawn over it.
inline int BadgePixelsSpoiled(const wxImage& drawn, const wxBitmap& badge, int x, int y)
{
    const wxImage b = badge.ConvertToImage();
    int spoiled = 0;
    for (int by = 0; by < b.GetHeight(); ++by)
        for (int bx = 0; bx < b.GetWidth(); ++bx) {
            if (b.HasAlpha() && b.GetAlpha(bx, by) < 255)
                continue;
            if (b.HasMask() && b.IsTransparent(bx, by))
                continue;
            const int dx = x + bx, dy = y + by;
            if (dx < 0 || dy < 0 || dx >= drawn.GetWidth() || dy >= drawn.GetHeight() ||
                drawn.GetRed(dx, dy) != b.GetRed(bx, by) || drawn.GetGreen(dx, dy) != b.GetGreen(bx, by) ||
                drawn.GetBlue(dx, dy) != b.GetBlue(bx, by))
                ++spoiled;
        }
    return spoiled;
}
