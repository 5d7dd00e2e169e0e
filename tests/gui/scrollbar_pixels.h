// The scroll bar as the screen shows it, for the tests of every window that
// has one (grids, the editor, menus): the track beside the thumb and the
// thumb itself, and a drag of the thumb by the real pointer.
#pragma once

#include "tests/gui/gui_fixture.h"
#include "ui/scroll_logic.h"
#include "ui/scrollbar.h"

#include <cstdlib>

namespace guitest {

// The pixels of the bar's track, as the screen shows the bar, that are not
// the track's colour beside the thumb, and those of the thumb that are not
// its image's: 0 once the bar shows its thumb where it stands and nothing
// where it stood.
inline int ScrollbarMisdrawn(CScrollbar* bar)
{
    const wxImage shot = ScreenImage(bar, false);
    const int top = bar->m_ThumbTop, length = bar->ThumbLength(), downTop = bar->m_Maths.DownButtonTop();
    int wrong = 0;
    for (int y = ScrollbarMaths::ButtonLength; y < downTop && y < shot.GetHeight(); ++y)
        for (int x = 0; x < ScrollbarMaths::Width && x < shot.GetWidth(); ++x)
            if (y < top || y >= top + length)
                wrong += !(shot.GetRed(x, y) == 207 && shot.GetGreen(x, y) == 210 && shot.GetBlue(x, y) == 221);
    if (top + length > shot.GetHeight())
        return wrong + length * ScrollbarMaths::Width;
    return wrong + DifferingPixels(shot.GetSubImage(wxRect(0, top, ScrollbarMaths::Width, length)),
                                   bar->m_ThumbBitmap.ConvertToImage());
}

// Presses the thumb with the real pointer and drags it by `dy` pixels in
// steps of 10, each waited for until the thumb has followed; the button
// stays held. False when the thumb did not follow.
inline bool HoldThumbDragged(CScrollbar* bar, int dy)
{
    const int thumbTop = bar->m_ThumbTop;
    MovePointer(OnScreen(bar, wxPoint(8, thumbTop + 3)));
    PressButton();
    if (!RunUntil([bar] { return bar->m_Action == ScrollThumbDrag; }))
        return false;
    const int dir = dy < 0 ? -1 : 1;
    for (int d = 10; d <= std::abs(dy); d += 10) {
        MovePointer(OnScreen(bar, wxPoint(8, thumbTop + 3 + dir * d)));
        if (!RunUntil([bar, thumbTop, d, dir] { return dir * (bar->m_ThumbTop - thumbTop) >= d - 2; }))
            return false;
    }
    return RunUntil([bar] { return !bar->m_DragLoopRunning; });
}

} // namespace guitest
