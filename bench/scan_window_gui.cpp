// The disk scan window over a local tree of 20,000 files in 2,000 folders,
// matched against the scale database (needs a display, e.g. Xvfb, and the
// scale database, see bench/scale_database.h). Each turn of the loop asks
// for a repaint of the window and lets the event loop run (the scan's timer
// steps and the paints); the figures are the whole scan's time, the longest
// time between two paints of the window while the scan runs, and the
// longest turn of the event loop. Targets: the scan under 5 s, a repaint
// at least every 50 ms.
#include "bench/gui_bench_main.h"
#include "app/textkeys.h"
#include "services/panel_scan_hdd.h"
#include "shell/frame_panels.h"
#include "services/scan_panel_logic.h"
#include "ui/frame.h"

#include <chrono>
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
                std::string title(latin1::DisplayTitle(std::string(col::Title(MovieTable[row]))));
                for (char& c : title)
                    if (c == '/' || static_cast<unsigned char>(c) >= 0x80)
                        c = '_';
                name = title + "." + std::to_string(static_cast<int>(col::Year(MovieTable[row]))) + ".720p.mkv";
            } else {
                name = "holiday clip " + std::to_string(f) + "-" + std::to_string(i) + ".avi";
            }
            std::ofstream(folder / name) << "x";
        }
    }
    return root;
}

void BM_ScanWindowOverTwentyThousandFiles(benchmark::State& state)
{
    if (!OpenScaleCollection(state))
        return;
    const bool preview = state.range(0) == 1;
    ConnectFrameLinks(); // the frame makes its panel as in the program
    LastScanFolder = wxString::FromUTF8(MakeTree());
    double slowest = 0, slowestPaintGap = 0, total = 0;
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
        std::chrono::steady_clock::time_point lastPaint{};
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
            event.Skip();
        });
        const auto start = std::chrono::steady_clock::now();
        scanning = true;
        panel->PressButton(preview ? 10 : 11);
        while (panel->State() != ScanPanelState::Finished) {
            const auto turn = std::chrono::steady_clock::now();
            // As if something on the window changed all the time.
            panel->Refresh(false);
            wxTheApp->Yield(true);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turn).count();
            if (ms > slowest)
                slowest = ms;
            if (ms > 40 && std::getenv("SCAN_BENCH_DEBUG"))
                std::fprintf(stderr, "slow turn %.1f ms at examined %u folder %s\n", ms, panel->m_ExaminedCount,
                             static_cast<const char*>(panel->m_Folder.utf8_str()));
        }
        scanning = false;
        const bool painted = ExpectPaints(state, paints, 2, "the scan window while it scanned");
        total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        added = panel->m_AddedCount;
        failed = panel->m_FailedCount;
        already = panel->m_AlreadyCount;
        frame->Destroy();
        SettleEvents();
        if (!painted)
            break;
    }
    state.counters["scan_s"] = total;
    state.counters["slowest_paint_gap_ms"] = slowestPaintGap;
    state.counters["slowest_event_turn_ms"] = slowest;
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
