// Whether a media badge stands whole where a row or a line drew it.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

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

// Where a picture shows the badge whole, its opaque pixels as they are (the
// top-left corner of each place).
inline std::vector<wxPoint> FindBadge(const wxImage& drawn, const wxBitmap& badge)
{
    const wxImage b = badge.ConvertToImage();
    std::vector<wxPoint> found;
    for (int y = 0; y + b.GetHeight() <= drawn.GetHeight(); ++y)
        for (int x = 0; x + b.GetWidth() <= drawn.GetWidth(); ++x) {
            bool same = true;
            for (int by = 0; same && by < b.GetHeight(); ++by)
                for (int bx = 0; same && bx < b.GetWidth(); ++bx) {
                    if ((b.HasAlpha() && b.GetAlpha(bx, by) < 255) || (b.HasMask() && b.IsTransparent(bx, by)))
                        continue;
                    same = drawn.GetRed(x + bx, y + by) == b.GetRed(bx, by) &&
                           drawn.GetGreen(x + bx, y + by) == b.GetGreen(bx, by) &&
                           drawn.GetBlue(x + bx, y + by) == b.GetBlue(bx, by);
                }
            if (same)
                found.emplace_back(x, y);
        }
    return found;
}

// A badge's frame: a rounded rectangle stroked one pixel wide, its line
// half a pixel inside the badge's top-left corner, `width` x `height` with
// corners of `radius` (as the badge's drawing gives it).
struct BadgeFrame {
    double m_Width, m_Height, m_Radius;
};

// The pixels of a badge drawn at (x, y) whose ink (a colour far from the
// ground of its row inside the frame) touches the frame: a letter needs a
// pixel of ground between it and the line around it, and one that runs
// into the line or past it touches it on the way.
inline std::vector<wxPoint> InkTouchingFrame(const wxImage& drawn, const wxBitmap& badge, int x, int y,
                                             const BadgeFrame& frame)
{
    const wxImage b = badge.ConvertToImage();
    const int w = b.GetWidth(), h = b.GetHeight();
    // How far a pixel's middle lies outside (+) or inside (-) the frame's line.
    auto along = [&frame](double px, double py) {
        const double cx = 0.5 + frame.m_Width / 2, cy = 0.5 + frame.m_Height / 2;
        const double qx = std::abs(px - cx) - (frame.m_Width / 2 - frame.m_Radius);
        const double qy = std::abs(py - cy) - (frame.m_Height / 2 - frame.m_Radius);
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - frame.m_Radius;
    };
    auto opaque = [&b](int bx, int by) {
        return !(b.HasAlpha() && b.GetAlpha(bx, by) < 128) && !(b.HasMask() && b.IsTransparent(bx, by));
    };
    auto colour = [&](int bx, int by) {
        return std::array<int, 3>{drawn.GetRed(x + bx, y + by), drawn.GetGreen(x + bx, y + by),
                                  drawn.GetBlue(x + bx, y + by)};
    };
    std::vector<std::vector<int>> kind(h, std::vector<int>(w, 0)); // 1 frame, 2 inside
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx) {
            if (!opaque(bx, by))
                continue;
            const double d = along(bx + 0.5, by + 0.5);
            kind[by][bx] = std::abs(d) < 1.0 ? 1 : d <= -1.0 ? 2 : 0;
        }
    std::vector<wxPoint> touching;
    for (int by = 0; by < h; ++by) {
        // The row's ground: the colour most of its inside has.
        std::map<std::array<int, 3>, int> counts;
        for (int bx = 0; bx < w; ++bx)
            if (kind[by][bx] == 2)
                ++counts[colour(bx, by)];
        if (counts.empty())
            continue;
        const std::array<int, 3> ground =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& c) { return a.second < c.second; })
                ->first;
        for (int bx = 0; bx < w; ++bx) {
            if (kind[by][bx] != 2)
                continue;
            const std::array<int, 3> c = colour(bx, by);
            if (std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]) <= 60)
                continue;
            bool nearFrame = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = bx + dx, ny = by + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && kind[ny][nx] == 1)
                        nearFrame = true;
                }
            if (nearFrame)
                touching.emplace_back(bx, by);
        }
    }
    return touching;
}
