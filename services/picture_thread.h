// The picture download thread and the probe's job, as the program runs
// them: the thread wraps the picture transfers and reports to the main
// window; the probe's job publishes what the probe found.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>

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

// The probe worker's work: probes the mirrors, and when an index loaded,
// installs it and sets PictureBaseUrl; ProxyInUse tells how it was reached.
// The worker then sets PictureIndexReady and posts the index-loaded event.
bool RunPictureServerProbeJob(const std::atomic<bool>& stop);

// Gives the workers the probe's work and the main window's event queue
// (start-up, before the first probe).
void ConnectPictureServices();
