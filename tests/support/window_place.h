// Whether the toolkit shows a window where the window itself says it is, for
// the window tests and the window benchmarks that aim the pointer at it.
#pragma once

#include <wx/window.h>

namespace testsupport {

// True once the toolkit shows the window where the window itself says it
// is. A window moved or shown a moment ago keeps its old place on screen
// until the toolkit's next layout pass, which a busy machine can hold back
// for long: a pointer aimed at the new place meanwhile reaches whatever was
// there before. Windows with a border of their own are not compared (their
// client area sits inside it).
inline bool IsPlaced(wxWindow* window)
{
    for (wxWindow* w = window; w && !w->IsTopLevel() && w->GetParent(); w = w->GetParent()) {
        if (w->GetSize() != w->GetClientSize())
            continue;
        if (w->ClientToScreen(wxPoint(0, 0)) != w->GetParent()->ClientToScreen(w->GetPosition()))
            return false;
    }
    return true;
}

} // namespace testsupport
