// The update window while its check waits on a mirror that never answers
// (needs a display, e.g. Xvfb): each iteration lets the event loop run and
// repaints the window at once; the slowest repaint is the figure. Target:
// every repaint within 50 ms for the whole check.
#include "bench/gui_bench_main.h"
#include "bench/bench_short.h"
#include "app/settings.h"
#include "services/panel_update.h"
#include "services/thread.h"
#include "shell/frame_panels.h"
#include "tests/support/http_test_server.h"
#include "ui/frame.h"
#include "ui/globals.h"

#include <chrono>

namespace {

void BM_UpdateWindowRepaintDuringStalledCheck(benchmark::State& state)
{
    testsupport::HttpTestServer server;
    testsupport::HttpResponse stall;
    stall.stallBeforeHeaders = true;
    server.Serve("/m1/up.txt", stall);
    for (int i = 0; i < 3; ++i)
        UpdateMirrors[i] = server.Url("/m1/");
    UpdatePublicPage = server.Url("/page");
    ConnectFrameLinks(); // the frame makes its panel as in the program
    CFrame* frame = new CFrame(nullptr, "Checking for updates", FrameUpdate, 0, 0, 0);
    ShowAndWaitForPaint(frame);
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    CPanelUpdate* panel = UpdatePanel;
    if (!panel) {
        state.SkipWithError("the update window made no panel");
        frame->Destroy();
        return;
    }
    // Every repaint asked for must come.
    CPaintWatch paints(panel);
    panel->Step(); // the check starts now rather than a second later
    server.WaitForRequests(1, std::chrono::seconds(10));
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        wxTheApp->Yield(true);
        panel->Refresh(false);
        panel->Update();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > slowest)
            slowest = ms;
        wxMilliSleep(5);
    }
    ExpectPaints(state, paints, static_cast<long>(state.iterations()), "the update window");
    state.counters["slowest_ms"] = slowest;
    state.counters["still_checking"] = panel->m_Checking ? 1 : 0;
    panel->PressCloseButton();
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    server.ReleaseStalls();
    // The closed window's stopper joins the check, which ends once its
    // mirror answers: it must be done before the server goes, and before
    // the process ends under it (the toolkit's text conversions it still
    // uses are gone at exit).
    if (!WaitForWorkers(std::chrono::seconds(10)))
        state.SkipWithError("the update check did not end after its window closed");
}
BENCHMARK(BM_UpdateWindowRepaintDuringStalledCheck)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(400));

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "update window", "update-window");
}
