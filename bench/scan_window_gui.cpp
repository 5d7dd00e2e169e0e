// The disk scan window over a local tree of 20,000 files in 2,000 folders,
// matched against the scale database (needs a display, e.g. Xvfb, and the
// scale database, see bench/scale_database.h). The toolkit's own event loop
// runs the scan (its timer steps and the paints), as in the program, and a
// timer asks for a repaint of the window at a display's rate, as if
// something on it changed all the time. The figures are the whole scan's
// time (scan_s) and the processor time the program took for it, every
// thread's (scan_cpu_s), the longest time between two paints of the window while the scan
// runs, and the longest time between two ticks of that timer (16 ms when no
// turn of the loop holds it up). Targets: the scan under 5 s, a repaint at
// least every 50 ms.
//
// The loop waits for its events, as the program's does: a loop that asked
// for paints without end would keep a core busy on the GUI thread, and the
// scan's worker, which runs below the GUI thread, would get only what is
// left of it, which no user's window takes from it.
#include "bench/gui_bench_main.h"
#include "app/textkeys.h"
#include "bench/support/title_file_name.h"
#include "services/panel_scan_hdd.h"
#include "shell/frame_panels.h"
#include "services/scan_panel_logic.h"
#include "ui/frame.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 2000;
// The short run's tree: a tenth, enough to scan for a while and repaint.
const int kTreeFolders = ShortBenchRun() ? kFolders / 10 : kFolders;
constexpr int kFilesPerFolder = 10;

// The tree: half of the names are a movie's title with its year as people
// write them, the others names of no movie; a tenth are no video at all.
std::string MakeTree()
{
    const std::string root = std::string(ProgramPaths::GetUserData().utf8_str()) + "scan tree";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::mt19937 random(7);
    const int movies = MovieTable.GetSize();
    for (int f = 0; f < kTreeFolders; ++f) {
        const fs::path folder = fs::path(root) / ("Shelf " + std::to_string(f / 100)) / ("Box " + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            std::string name;
            if (i == 9) {
                name = "cover " + std::to_string(i) + ".jpg";
            } else if (i % 2 == 0) {
                const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(movies - 1));
                const int year = static_cast<int>(col::Year(MovieTable[row]));
                name = TitleAsFileName(row) + "." + std::to_string(year) + ".720p.mkv";
            } else {
                name = "holiday clip " + std::to_string(f) + "-" + std::to_string(i) + ".avi";
            }
            std::ofstream(folder / name) << "x";
        }
    }
    return root;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ScanWindowOverTwentyThousandFiles(benchmark::State& state)
{
    if (!OpenScaleCollection(state))
        return;
    const bool preview = state.range(0) == 1;
    ConnectFrameLinks(); // the frame makes its panel as in the program
    LastScanFolder = wxString::FromUTF8(MakeTree());
    double slowest = 0, slowestPaintGap = 0, total = 0, cpu = 0;
    unsigned added = 0, failed = 0, already = 0;
    for (auto _ : state) {
        CFrame* frame = new CFrame(nullptr, ScanWindowTitle, FrameScanHDD, 0, 0, 0);
        ShowAndWaitForPaint(frame);
        SettleEvents();
        auto* panel = dynamic_cast<CPanelScanHDD*>(frame->m_Panel);
        // The gaps are measured only if the scan's window is painted at all.
        CPaintWatch paints(panel);
        // Every paint of the panel is timed (a handler bound before the
        // panel's own, which then paints as usual).
        std::chrono::steady_clock::time_point lastPaint{}, end{};
        bool scanning = false;
        panel->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            const auto now = std::chrono::steady_clock::now();
            if (scanning && lastPaint.time_since_epoch().count() != 0) {
                const double gap = std::chrono::duration<double, std::milli>(now - lastPaint).count();
                if (gap > slowestPaintGap)
                    slowestPaintGap = gap;
                if (gap > 40 && std::getenv("SCAN_BENCH_DEBUG"))
                    std::fprintf(stderr, "paint gap %.1f ms at added %u\n", gap, panel->m_AddedCount);
            }
            lastPaint = now;
            // The scan ends for the user when the window shows it finished.
            if (scanning && end.time_since_epoch().count() == 0 && panel->State() == ScanPanelState::Finished)
                end = now;
            event.Skip();
        });
        constexpr int kRepaintMs = 16;
        wxGUIEventLoop loop;
        wxTimer repaint;
        auto lastTick = std::chrono::steady_clock::now();
        repaint.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - lastTick).count();
            lastTick = now;
            if (ms > slowest)
                slowest = ms;
            if (ms > 40 && std::getenv("SCAN_BENCH_DEBUG"))
                std::fprintf(stderr, "slow tick %.1f ms at examined %u folder %s\n", ms, panel->m_ExaminedCount,
                             static_cast<const char*>(panel->m_Folder.utf8_str()));
            if (panel->State() == ScanPanelState::Finished)
                loop.Exit();
            else
                panel->Refresh(false);
        });
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds();
        scanning = true;
        panel->PressButton(preview ? 10 : 11);
        lastTick = std::chrono::steady_clock::now();
        repaint.Start(kRepaintMs);
        loop.Run();
        repaint.Stop();
        scanning = false;
        const bool painted = ExpectPaints(state, paints, 2, "the scan window while it scanned");
        if (end.time_since_epoch().count() == 0)
            end = std::chrono::steady_clock::now();
        total = std::chrono::duration<double>(end - start).count();
        cpu = ProcessCpuSeconds() - cpu0;
        added = panel->m_AddedCount;
        failed = panel->m_FailedCount;
        already = panel->m_AlreadyCount;
        frame->Destroy();
        SettleEvents();
        if (!painted)
            break;
    }
    state.counters["scan_s"] = total;
    state.counters["scan_cpu_s"] = cpu;
    state.counters["slowest_paint_gap_ms"] = slowestPaintGap;
    state.counters["slowest_tick_gap_ms"] = slowest;
    state.counters["added"] = added;
    state.counters["failed"] = failed;
    state.counters["already"] = already;
    CloseScaleCollection();
}
BENCHMARK(BM_ScanWindowOverTwentyThousandFiles)->Arg(1)->Arg(0)->ArgNames({"preview"})->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "scan window", "scan-window");
}
