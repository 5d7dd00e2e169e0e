// The process-wide picture state the picture tests start from and leave:
// an empty queue, no missing pictures, no index, no refreshed ids, no links
// and no scroll request being served.
#pragma once

#include "services/picture_index.h"
#include "services/thread.h"
#include "ui/globals.h"
#include "ui/picture_queue.h"

#include <wx/event.h>
#include <wx/timer.h>

namespace guitest {

// The application object owns the queue timer in the program; in the tests
// a small handler forwards its ticks.
class QueueTimerSink : public wxEvtHandler {
public:
    QueueTimerSink() { Bind(wxEVT_TIMER, [](wxTimerEvent& e) { OnQueueTimerTick(e.GetTimer()); }); }
};

inline void ResetPictureState()
{
    PictureQueue.Clear();
    ClearMissingPictures();
    ClearPictureIndex();
    PictureIndexReady = false;
    QueueTimerRunning = false;
    DownloadMarkPhase = 0;
    RefreshedMoviePictures.clear();
    RefreshedPersonPictures.clear();
    RefreshedRolePictures.clear();
    ThePictureLinks = PictureLinks();
    CurrentScrollRequest = -1;
}

} // namespace guitest
