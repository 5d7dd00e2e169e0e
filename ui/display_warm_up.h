// The first paint that sends a picture about as large as a page to the
// display server makes cairo set up the shared memory it copies pictures
// through: a new segment, its pages touched for the first time, some
// milliseconds of that paint. WarmUpPictureUploads sends one picture of
// `size` to an off-screen surface of the window's display, with nothing
// drawn on the screen, so that the first page a person opens finds that
// memory in place. True when the picture went to the display server; false
// when the window is not shown, `size` is empty or no display server draws
// the window.
#pragma once

class wxSize;
class wxWindow;

bool WarmUpPictureUploads(wxWindow* window, const wxSize& size);
