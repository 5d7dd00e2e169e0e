// The queue timer's tick on the GUI thread with real windows (needs a
// display, e.g. Xvfb): a page picture waiting for its download and a zoom
// waiting for a big picture are repainted every tick; each iteration is one
// tick plus the paints it causes. Target: under 1 ms per tick.
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "ui/globals.h"
#include "shell/thread_events.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdlib>

namespace {

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void BM_QueueTimerTickWithWaitingPictures(benchmark::State& state)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tick", wxPoint(0, 0), wxSize(600, 400));
    CPicture* picture = new CPicture(frame, 2);
    picture->SetPictureSize(20, 20, 149, 200);
    picture->m_State = CPicture::Downloading;
    MoviePagePicture = picture;
    PictureZoom = new CPictureZoom(frame);
    PictureZoomSecond = nullptr;
    for (int s = 0; s < 3; ++s) {
        ZoomStepX[s] = 200;
        ZoomStepY[s] = 50;
        ZoomStepWidth[s] = 300;
        ZoomStepHeight[s] = 400;
    }
    ZoomLastStep = 2;
    ZoomCurrentStep = 2;
    ZoomWaitingForBig = true;
    PictureZoom->m_Bitmap = wxBitmap(300, 400);
    PictureZoom->SetSize(200, 50, 304, 404);
    PictureZoom->Show();
    frame->Show();
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    for (int i = 1; i <= 1000; ++i)
        PictureQueue.Append(wxString::Format("si%07d|", i));
    wxTimer timer;
    for (auto _ : state) {
        OnQueueTimerTick(timer);
        picture->Update();
        PictureZoom->Update();
    }
    PictureZoom->Hide();
    PictureZoom = nullptr;
    MoviePagePicture = nullptr;
    frame->Destroy();
    wxTheApp->Yield(true);
}
BENCHMARK(BM_QueueTimerTickWithWaitingPictures)->Unit(benchmark::kMicrosecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    setenv("GDK_GL", "disable", 0);
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "picture_tick_bench needs a display (DISPLAY), e.g. Xvfb\n");
        return 1;
    }
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    BuildDownloadMarkFrames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
