// The picture download thread and the probe's job.
#include "services/picture_thread.h"

#include "app/paths.h"
#include "app/settings.h"
#include "services/picture_probe.h"
#include "services/picture_transfers.h"
#include "services/thread.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/picture_queue.h"

#include <random>

// Runs the two background jobs for pictures: the probe that picks a mirror and the thread that
// downloads pictures from it. A successful probe sets PictureBaseUrl, and a CThreadPictures made
// later copies it, so a running thread keeps the mirror it started with.
wxString PictureBaseUrl;

namespace {

// The picture folder's path, made on the GUI thread before any worker runs.
wxString PictureFolderPath()
{
    Path folder = GetDirPath(FolderKind::Images);
    folder / "RivuzoDev";
    return folder;
}

} // namespace

// Clone gives the thread strings of its own, so it shares no text buffer with the thread that made
// it. The proxy is taken only if the last installed probe outcome used it.
CThreadPictures::CThreadPictures()
    : wxThread(wxTHREAD_DETACHED), m_BaseUrl(PictureBaseUrl.Clone()),
      m_Proxy(ProxyInUse ? ProxyAddress.Clone() : wxString()), m_CacheRoot(PictureFolderPath().Clone())
{
}

wxThread::ExitCode CThreadPictures::Entry()
{
    {
        // The inner block destroys the transfers before PictureThread is cleared below, so a null
        // pointer means that they are gone.
        PictureTransferSettings settings;
        settings.m_BaseUrl = m_BaseUrl;
        settings.m_Proxy = m_Proxy;
        settings.m_CacheRoot = m_CacheRoot;
        settings.m_Limits = DefaultTransferLimits;
        PictureTransfers transfers(settings, PictureQueue, &PostThreadEvent);
        transfers.Run([] { return MainFrame.load() != nullptr; });
    }
    PictureThread = nullptr;
    return 0;
}

void StartPictureThread()
{
    CThreadPictures* thread = new CThreadPictures;
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
        return;
    }
    // Set before Run, because Entry clears it at its end; a quick thread could otherwise finish
    // first and leave a stale pointer here.
    PictureThread = thread;
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        PictureThread = nullptr;
        // A detached wxThread deletes itself once it has run, so it is deleted by hand only where
        // it never started.
        delete thread;
    }
}

bool RunPictureServerProbeJob(const std::atomic<bool>& stop)
{
    if (stop)
        return false;
    ProbeSettings settings;
    for (int i = 0; i < 3; ++i)
        settings.m_Mirrors[i] = PictureMirrors[i].Clone();
    settings.m_Proxy = ProxyAddress.Clone();
    Path index(PictureFolderPath());
    index / "0";
    settings.m_IndexFile = index;
    settings.m_Limits = DefaultTransferLimits;
    // Only the address is kept, so the flag must outlive the probe.
    settings.m_Stop = &stop;
    std::mt19937 random{std::random_device{}()};
    // A probe stopped because the program is closing installs nothing.
    return InstallProbeOutcome(ProbePictureServers(settings, random), stop, PictureBaseUrl);
}

void ConnectPictureServices()
{
    SetPictureProbeWork(&RunPictureServerProbeJob);
    SetWorkerEventPoster([](int id, const wxString& text) { PostThreadEvent(id, text); });
}
