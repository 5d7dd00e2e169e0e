// The routing of the thread events and the queue timer's ticks to every
// grid, page, editor and menu that shows a picture (see ui/picture_queue.h
// for who posts what).
#pragma once

#include <wx/string.h>

class wxTimer;

// The queue timer's tick (the application object forwards its timer event).
void OnQueueTimerTick(wxTimer& timer);
// The main window's handling of a thread event.
void HandleThreadEvent(int id, const wxString& text);

// Fills ThePictureControlLinks (ui/picture.h) with the picture index's dates
// and the pages' title lines; the main window's constructor calls it.
void ConnectPictureControlLinks();
