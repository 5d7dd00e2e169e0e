// TakeMouse and GiveMouseBack.
#include "ui/mouse_capture.h"

#include <wx/window.h>

bool TakeMouse(wxWindow* window)
{
    if (!window)
        return false;
    if (window->HasCapture())
        return true;
    // The X window exists once the toolkit has realized the window, which a
    // hidden window or one of a frame still waiting for its window manager
    // is not.
    if (!window->IsShownOnScreen() || !window->GTKGetDrawingWindow())
        return false;
    window->CaptureMouse();
    return true;
}

void GiveMouseBack(wxWindow* window)
{
    if (window && window->HasCapture())
        window->ReleaseMouse();
}
