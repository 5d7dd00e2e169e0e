// What a CCheckBox shows on the screen, read back from the X server: the
// tests of the box, of the windows that hold boxes and of the built program
// judge it by this.
#pragma once

#include "tests/gui/road_steps.h"
#include "ui/check_box.h"

#include <cstdio>
#include <string>
#include <vector>

namespace checkboxpixels {

// "" when the 12 x 12 pixels (0xRRGGBB, row by row) are the box's frame, its
// white face and, exactly when it is ticked, every pixel of its tick;
// otherwise the first pixel that differs.
inline std::string Misdrawn(const std::vector<unsigned long>& pixels, bool ticked)
{
    using namespace checkboxrules;
    if (pixels.size() != static_cast<size_t>(Size * Size))
        return "the screen could not be read";
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int mx = x - MarkX, my = y - MarkY;
            const bool mark = ticked && mx >= 0 && mx < MarkWidth && my >= MarkTop(mx) &&
                              my < MarkTop(mx) + MarkThickness;
            const bool edge = x == 0 || y == 0 || x == Size - 1 || y == Size - 1;
            const unsigned long want = edge ? 0x1C5180 : mark ? 0x212121 : 0xFFFFFF;
            const unsigned long got = pixels[static_cast<size_t>(y * Size + x)];
            if (got != want) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d) of %s box is %06lx, not %06lx", x, y,
                              ticked ? "a ticked" : "a clear", got, want);
                return text;
            }
        }
    return "";
}

// The same for a box of this process, as the screen shows it now.
inline std::string Misdrawn(CCheckBox* box)
{
    const wxPoint at = box->ClientToScreen(wxPoint(0, 0));
    return Misdrawn(road::Grab(at.x, at.y, checkboxrules::Size, checkboxrules::Size), box->GetValue());
}

} // namespace checkboxpixels
