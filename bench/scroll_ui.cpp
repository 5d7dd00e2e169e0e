// The GUI thread's cost of one step of the smooth-scroll animation on a
// scrolled list of 500,000 rows (target: under 2 ms), on a real window of
// 800 x 600 (30 rows of text a page): moving the thumb, redrawing what came
// into view into the back buffer, and, for the step before a pause,
// painting the window at once. The worst step is one of an End, where each
// step crosses 2,500 rows and the whole page is drawn anew.
//
// Needs a display: DISPLAY=:N build/bench/scroll_ui
#include "bench/support/window_manager.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A list whose rows are a line of text each, as in the pop-down lists.
class CTextList : public CScrolledWindow {
public:
    CTextList(wxWindow* parent, int rows) : CScrolledWindow(parent)
    {
        SetBackgroundColour(*wxWHITE);
        m_RowCount = rows;
    }
    void LayOut(int width, int height)
    {
        SetSize(0, 0, width, height);
        LayoutRows(width, height, 20);
    }
    void Draw() override
    {
        DrawChangedRows([this](wxDC& dc, int row, int y) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(row % 2 ? wxBrush(wxColour(240, 244, 252)) : *wxWHITE_BRUSH);
            dc.DrawRectangle(0, y, m_ContentWidth, m_RowHeight);
            dc.SetTextForeground(*wxBLACK);
            DrawRowText(dc, wxString::Format("Movie number %d, (The) [%d]", row, 1900 + row % 120), 4, y + 2);
            ++m_RowsDrawn;
        });
    }
    // One animation step: the thumb to the position, and, when the step
    // ends a run of steps (a pause follows), the window painted now.
    void Step(int position, bool paint = true)
    {
        m_Scrollbar->SetThumbPosition(position);
        if (paint)
            Update();
    }
    long m_RowsDrawn = 0;
};

CTextList* List = nullptr;
constexpr int Rows = 500000;

void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// A step inside one row, in a run of steps: only the pixel offset changes.
void BM_StepInsideRow(benchmark::State& state)
{
    List->Step(250000 * 20);
    int i = 0;
    for (auto _ : state)
        List->Step(250000 * 20 + (++i % 19), false);
    Pump();
}
BENCHMARK(BM_StepInsideRow)->Unit(benchmark::kMillisecond);

// The longest run of steps of a one-row scroll: 199 steps inside the row,
// the step onto the next row and the paint before the 10 ms pause.
void BM_RunOfStepsOfALineDown(benchmark::State& state)
{
    int row = 1000;
    for (auto _ : state) {
        if (++row > Rows - 100)
            row = 1000;
        for (int i = 0; i < ScrollAnimation::StepCount; ++i)
            List->Step(ScrollAnimation::PositionAt((row - 1) * 20, row * 20, i), i == ScrollAnimation::StepCount - 1);
    }
    Pump();
}
BENCHMARK(BM_RunOfStepsOfALineDown)->Unit(benchmark::kMillisecond);

// A step onto the next row: the rows still valid are copied, one row is
// drawn, and the window painted.
void BM_StepOntoNextRow(benchmark::State& state)
{
    int row = 1000;
    List->Step(row * 20);
    long drawn = List->m_RowsDrawn;
    for (auto _ : state) {
        if (++row > Rows - 100)
            row = 1000;
        List->Step(row * 20 + 3);
    }
    state.counters["rows drawn per step"] =
        benchmark::Counter(static_cast<double>(List->m_RowsDrawn - drawn) / state.iterations());
    Pump();
}
BENCHMARK(BM_StepOntoNextRow)->Unit(benchmark::kMillisecond);

// The steps of an End from the top: each of the 200 steps crosses 2,500
// rows, so nothing in the buffer is reusable and the whole page is drawn.
void BM_StepOfAnEnd(benchmark::State& state)
{
    const int end = (Rows - List->m_RowsPerPage) * 20;
    int i = 0;
    for (auto _ : state) {
        List->Step(ScrollAnimation::PositionAt(0, end, i));
        i = (i + 1) % ScrollAnimation::StepCount;
    }
    Pump();
}
BENCHMARK(BM_StepOfAnEnd)->Unit(benchmark::kMillisecond);

// The share of a full-page step spent drawing the rows into the buffer
// (the rest of a step is the copy to the window).
void BM_DrawPageIntoBuffer(benchmark::State& state)
{
    for (auto _ : state) {
        List->m_DrawnFirstRow = -999;
        List->Draw();
    }
    Pump();
}
BENCHMARK(BM_DrawPageIntoBuffer)->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    setenv("GDK_GL", "disable", 0);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the scroll benchmark needs a display (set DISPLAY)\n");
        return 1;
    }
    // Measured as a user's desktop shows its windows: under a window manager.
    const char* bare = std::getenv("REELKEEPER_BENCH_BARE_X");
    if (!WindowManagerRuns() && !(bare && std::strcmp(bare, "1") == 0)) {
        std::fprintf(stderr, "the scroll benchmark measures its window under a window manager: start openbox on the "
                             "display, or set REELKEEPER_BENCH_BARE_X=1 to measure on a bare X server\n");
        return 1;
    }
    // A list window of 800 x 600 in a shown frame: 30 rows per page.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scroll benchmark", wxPoint(0, 0), wxSize(840, 660));
    auto* panel = new wxWindow(frame, wxID_ANY);
    List = new CTextList(panel, Rows);
    List->LayOut(800, 600);
    frame->Show();
    Pump();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
