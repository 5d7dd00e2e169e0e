// The first paint that sends a picture about as large as a page to the
// display server makes cairo set up the shared memory it copies pictures
// through, and the server make room for a picture of that size: some
// milliseconds of that paint. WarmUpPictureUploads has the display server
// fill a surface of `size` of its own, with nothing drawn on the screen,
// and sends it one small picture, so that the first page a person opens
// finds both set up; no picture of `size` is made in the program, whose
// copy cairo would keep in its shared memory from then on. True when the
// picture went to the display server; false when the window is not shown,
// `size` is empty or no display server draws the window.
#pragma once

class wxSize;
class wxWindow;

bool WarmUpPictureUploads(wxWindow* window, const wxSize& size);
