// The marks of a pop-down list's rows as a picture of the list shows them:
// the highlighted entry's filled box and the hovered entry's outline, shared
// by the combo boxes' lists and the search box's suggestions.
#pragma once

#include <wx/image.h>

#include <string>

namespace guitest {

// The rows of the list's picture (`rows` of `rowHeight` pixels from `top`)
// whose marks are wrong: the highlight's box (216,208,200) belongs on the
// row `highlight` alone, the hover's outline (193,181,168) on the row
// `hover` alone unless that row is the highlighted one (-1: none). Empty
// when every row shows its own marks.
inline std::string ListMarksOff(const wxImage& shot, int rowHeight, int rows, int highlight, int hover, int top = 0)
{
    std::string wrong;
    for (int row = 0; row < rows; ++row) {
        int box = 0, outline = 0;
        for (int y = std::max(0, top + row * rowHeight); y < top + (row + 1) * rowHeight && y < shot.GetHeight(); ++y)
            for (int x = 1; x < shot.GetWidth() - 1; ++x) {
                const unsigned char r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
                box += r == 216 && g == 208 && b == 200;
                outline += r == 193 && g == 181 && b == 168;
            }
        const bool boxed = row == highlight, outlined = row == hover && row != highlight;
        if ((box > 20) != boxed || (outline > 20) != outlined)
            wrong += " row " + std::to_string(row) + ": box " + std::to_string(box) + ", outline " +
                     std::to_string(outline);
    }
    return wrong;
}

} // namespace guitest
