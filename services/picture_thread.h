// The picture download thread and the probe's job, as the program runs
// them: the thread wraps the picture transfers and reports to the main
// window; the probe's job publishes what the probe found.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

// The mirror that answered the probe; every picture address is built from
// it. Written by the probe before it posts the index-loaded event, read on
// the GUI thread after that event, so the event queue orders the two.
extern wxString PictureBaseUrl;

// The picture download thread: detached, it runs while MainFrame is set and
// clears PictureThread as its last step.
class CThreadPictures : public wxThread {
public:
    CThreadPictures();

protected:
    ExitCode Entry() override;

private:
    wxString m_BaseUrl;
    wxString m_Proxy;
    wxString m_CacheRoot;
};

// Makes, remembers (PictureThread) and runs the picture thread (GUI thread,
// on the index-loaded event).
void StartPictureThread();

// The job of the probe worker: probes the mirrors, installs the index, sets
// PictureIndexReady and posts the index-loaded event when the main window
// is still there; clears PictureProbeRunning whatever the outcome.
void RunPictureServerProbeJob();
