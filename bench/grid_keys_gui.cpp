// An arrow key in the movie filter grid of the main window on the scale
// database, as a person feels it: the key is pressed and released through the
// X server's test extension (XTest), so it comes back as a real key event
// through the toolkit, the main window's key router and the scroll queue;
// the clock runs from the press to the end of the grid's last paint of that
// key (the event loop turn that painted it), and the GUI thread's CPU time
// over the same span is taken from its own clock. Figures per key:
// paints of the grid, milliseconds to the last paint, GUI CPU milliseconds,
// and the longest time between two paints of the grid while the key's
// scroll is served (longest_gap_ms).
// Targets for Down: under 100 ms and under 20 ms of GUI CPU; for End and
// Home an animation without a gap over 33 ms.
//
// Needs a display (Xvfb) and the scale database:
//   reelkeeper_build_db --scale --seed data --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat grid_keys_gui
#include "shell/app.h"
#include "bench/bench_short.h"
#include "app/collection.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "bench/scale_database.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "ui/frame.h"
#include "shell/frame_main.h"
#include "ui/globals.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"
#include "search/search_globals.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The main window of that size over the scale database, the encyclopedia in
// its movie filter grid, the keyboard on the window and the pointer over it
// (not over the grid, whose hover would add its own drawing).
struct KeysFixture {
    CFrameMain* main = nullptr;
    CGrid* grid = nullptr;
    int paints = 0;
    double lastPaintWall = 0, lastPaintCpu = 0;
    // The longest time between two paints while a key's scroll is served:
    // an animation stays smooth while none is over 33 ms.
    double longestGap = 0;
    bool servingAtLastPaint = false;

    bool Open(benchmark::State& state, int width, int height)
    {
        if (!OpenScaleCollection(state))
            return false;
        // The program's routing of every key to the frame's handler.
        CKeyRouter::Install();
        // A width of 0: maximized, as the program opens its main window.
        const bool maximized = width == 0;
        main = new CFrameMain("grid keys bench", 0, 0, maximized ? 1100 : width, maximized ? 800 : height, maximized);
        MainFrame = main;
        main->Show();
        SettleEventsUntil([this] { return main->IsShownOnScreen(); });
        if (maximized)
            WaitForMaximized(main);
        main->Raise();
        main->SetFocus();
        ItemFilteredSearchPanel->Search(true);
        grid = MovieFilterGrid;
        SettleEventsUntil([this] { return !grid->WaitingForRows(); });
        SettleEvents();
        grid->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
            // Stamped once the paint's turn of the loop is over.
            grid->CallAfter([this] {
                const double now = BenchWallMs();
                // Gaps while the key's scroll is served: its animation.
                const bool serving = CurrentScrollRequest != -1;
                if (serving && servingAtLastPaint)
                    longestGap = std::max(longestGap, now - lastPaintWall);
                servingAtLastPaint = serving;
                lastPaintWall = now;
                lastPaintCpu = GuiThreadCpuMs();
            });
        });
        wxUIActionSimulator sim;
        // Without a window manager the keyboard follows the pointer, and no
        // focus-in event gives a child the keyboard.
        SettleEventsUntil([this] { return testsupport::IsPlaced(grid); });
        sim.MouseMove(grid->ClientToScreen(wxPoint(grid->GetSize().GetWidth() / 2, -20)));
        ItemFilteredSearchPanel->SetFocus();
        SettleEvents();
        return true;
    }

    // Selects the first cell of the line, centred as a key move leaves it.
    void SelectLine(int line)
    {
        const int C = grid->m_Columns, P = grid->m_RowsPerPage;
        const int cell = line * C;
        grid->SelectItem(grid->ItemAt(cell));
        grid->m_Selection = cell;
        grid->ScrollToRow(std::max(0, line + 1 - P / 2 - P % 2));
        SettleEventsUntil([] { return CurrentScrollRequest == -1; });
    }

    struct Felt {
        int paints = 0;
        double wallMs = 0, cpuMs = 0, longestGapMs = 0;
    };

    // Presses and releases the key; returns what it cost up to its last
    // paint, once the queue is idle and no paint came for 200 ms, followed
    // in the toolkit's own event loop (RunEventLoopUntil).
    Felt Press(int key)
    {
        SettleEvents(5);
        const int paintsBefore = paints;
        wxUIActionSimulator sim;
        const double wall0 = BenchWallMs(), cpu0 = GuiThreadCpuMs();
        lastPaintWall = wall0;
        lastPaintCpu = cpu0;
        longestGap = 0;
        servingAtLastPaint = false;
        int seen = paintsBefore;
        sim.KeyDown(key);
        sim.KeyUp(key);
        double quietSince = BenchWallMs();
        RunEventLoopUntil([&] {
            const double now = BenchWallMs();
            if (paints != seen) {
                seen = paints;
                quietSince = now;
            }
            return (CurrentScrollRequest == -1 && now - quietSince > 200) || now - wall0 > 10000;
        });
        Felt felt;
        felt.paints = paints - paintsBefore;
        felt.wallMs = lastPaintWall - wall0;
        felt.cpuMs = lastPaintCpu - cpu0;
        felt.longestGapMs = longestGap;
        return felt;
    }

    ~KeysFixture()
    {
        if (main) {
            MainFrame = nullptr;
            main->Destroy();
        }
        SettleEvents();
        CloseScaleCollection();
    }
};

// One key from a centred selection in the first column, in a main window of
// that size; each run starts from the same line.
void KeyInGrid(benchmark::State& state, int key, int width, int height)
{
    KeysFixture f;
    if (!f.Open(state, width, height))
        return;
    std::vector<double> paints, walls, cpus;
    double longestGap = 0;
    const int line = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        f.SelectLine(line);
        state.ResumeTiming();
        const KeysFixture::Felt felt = f.Press(key);
        state.SetIterationTime(felt.wallMs / 1000);
        if (felt.paints == 0) {
            state.SkipWithError("the grid was not painted after the key");
            break;
        }
        paints.push_back(felt.paints);
        walls.push_back(felt.wallMs);
        cpus.push_back(felt.cpuMs);
        longestGap = std::max(longestGap, felt.longestGapMs);
    }
    if (walls.empty())
        return;
    // Medians: the machine's load disturbs single runs; the worst run (most
    // often the first, whose page and movie are read cold) beside them.
    state.counters["paints"] = MedianOf(paints);
    state.counters["ms_to_last_paint"] = MedianOf(walls);
    state.counters["gui_cpu_ms"] = MedianOf(cpus);
    state.counters["worst_ms"] = *std::max_element(walls.begin(), walls.end());
    state.counters["worst_cpu_ms"] = *std::max_element(cpus.begin(), cpus.end());
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["lines_a_page"] = f.grid->m_RowsPerPage;
    state.counters["movies"] = f.grid->m_RowCount;
}

// The program's first window (795 x 550) and a larger one.
BENCHMARK_CAPTURE(KeyInGrid, down_first_window, WXK_DOWN, 795, 550)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
BENCHMARK_CAPTURE(KeyInGrid, down_1100x800, WXK_DOWN, 1100, 800)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
BENCHMARK_CAPTURE(KeyInGrid, page_down_first_window, WXK_PAGEDOWN, 795, 550)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
BENCHMARK_CAPTURE(KeyInGrid, page_down_1100x800, WXK_PAGEDOWN, 1100, 800)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
BENCHMARK_CAPTURE(KeyInGrid, end_1100x800, WXK_END, 1100, 800)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
// Maximized by the window manager, as the program opens its main window.
BENCHMARK_CAPTURE(KeyInGrid, down_maximized, WXK_DOWN, 0, 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(7));
BENCHMARK_CAPTURE(KeyInGrid, end_maximized, WXK_END, 0, 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK_CAPTURE(KeyInGrid, home_maximized, WXK_HOME, 0, 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "grid keys", "grid-keys", [] {
        RegisterProgramFonts();
        return true;
    });
}
