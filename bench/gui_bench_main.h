// The start and end of a benchmark program that drives the real windows: the
// toolkit, the built-in pictures, the program's storage rules and the
// scroll-bar pictures, then every benchmark that was asked for.
#pragma once

#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/storage_rules.h"
#include "bench/bench_short.h"
#include "bench/scale_database.h"
#include "bench/support/window_manager.h"
#include "search/grid.h"
#include "services/picture_probe.h"
#include "tests/support/window_place.h"
#include "ui/globals.h"
#include "ui/scrollbar.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Lets the toolkit deliver what is pending (events, idle work, paints) for
// that many short rounds.
inline void SettleEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
}

// What a person feels of one click or key: the paints of every window of
// the program that it brought, the milliseconds from the press to the start
// of the first of them and to the end of the event-loop turn that made the
// last, and the GUI thread's CPU time up to then.
struct FeltInput {
    int paints = 0;
    double firstPaintMs = 0, lastPaintMs = 0, cpuMs = 0;
};

inline double BenchWallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Lets the toolkit run until `done` holds or the seconds have passed; true
// when it held. A count of turns bounds nothing on a loaded machine, where
// each turn takes longer.
inline bool SettleEventsUntil(const std::function<bool()>& done, double seconds = 30)
{
    const double end = BenchWallMs() + seconds * 1000;
    while (!done()) {
        if (BenchWallMs() > end)
            return done();
        SettleEvents(1);
    }
    return true;
}

inline double GuiThreadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// When the event-loop turn of the last paint that a PaintCounter saw was
// over, by the wall clock and the GUI thread's CPU time. Process-wide: the
// call that stamps it may run after the counter is gone.
struct PaintTurnStamp {
    double wallMs = 0, cpuMs = 0;
};
inline PaintTurnStamp& LastPaintTurn()
{
    static PaintTurnStamp stamp;
    return stamp;
}

// Counts the paint events of all windows, those made by the input too, and
// stamps the end of each paint's turn of the loop (LastPaintTurn); counts
// the presses of buttons and keys that reached a window of the program.
class PaintCounter : public wxEventFilter {
public:
    PaintCounter() { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_KEY_DOWN)
            ++m_Presses;
        if (type == wxEVT_PAINT) {
            if (m_Paints++ == m_FirstOf)
                m_FirstAt = std::chrono::steady_clock::now();
            if (wxTheApp)
                wxTheApp->CallAfter([] { LastPaintTurn() = {BenchWallMs(), GuiThreadCpuMs()}; });
        }
        return Event_Skip;
    }
    int m_Paints = 0;
    int m_Presses = 0;
    int m_FirstOf = -1;   // the count before the paint whose start is stamped
    std::chrono::steady_clock::time_point m_FirstAt;
};


// The median of the runs: the machine's load disturbs single runs.
inline double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The figures of the runs of one click or key benchmark.
inline void ReportFelt(benchmark::State& state, const std::vector<FeltInput>& runs)
{
    std::vector<double> first, last, cpu, paints;
    for (const FeltInput& f : runs) {
        first.push_back(f.firstPaintMs);
        last.push_back(f.lastPaintMs);
        cpu.push_back(f.cpuMs);
        paints.push_back(f.paints);
    }
    state.counters["ms_to_first_paint"] = MedianOf(first);
    state.counters["ms_to_last_paint"] = MedianOf(last);
    state.counters["worst_ms"] = last.empty() ? 0 : *std::max_element(last.begin(), last.end());
    state.counters["gui_cpu_ms"] = MedianOf(cpu);
    state.counters["paints"] = MedianOf(paints);
}

// The inputs followed in this process so far (FollowInput).
inline int& FollowedInputs()
{
    static int count = 0;
    return count;
}

// The figures of the runs of a click benchmark whose first run is the first
// such click of its window (and maybe of the process), which pays for what
// the later ones find done: that run apart, as first_click_ms (to its last
// paint), first_click_cpu_ms and first_of_process (1 when no input was
// followed in the process before it), and the later runs as ReportFelt
// gives them.
inline void ReportFirstAndLater(benchmark::State& state, const std::vector<FeltInput>& runs, bool firstOfProcess)
{
    if (runs.empty())
        return;
    ReportFelt(state, runs.size() > 1 ? std::vector<FeltInput>(runs.begin() + 1, runs.end()) : runs);
    state.counters["first_click_ms"] = runs[0].lastPaintMs;
    state.counters["first_click_cpu_ms"] = runs[0].cpuMs;
    state.counters["first_of_process"] = firstOfProcess ? 1 : 0;
}

// Runs the toolkit's own event loop, as the program's main loop runs it,
// until `done` holds, looking every 20 ms. A loop polled every millisecond
// would add up to a millisecond to each step of the toolkit's work (the
// input, the layout, the paint) and do the window tree's idle work a
// thousand times a second, which the program never does.
inline void RunEventLoopUntil(const std::function<bool()>& done)
{
    wxGUIEventLoop loop;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done())
            loop.Exit();
    });
    check.Start(20);
    loop.Run();
    check.Stop();
}

// Gives the input (a press through the X server's test extension) at the
// moment the clock starts, then runs the event loop until the press has
// reached a window of the program, no window has painted for 200 ms since
// and `idle` holds (at most 10 s in all); `later`, when given, runs once
// `laterMs` after the input, from a timer of the loop. On a loaded machine
// the X server may hand the press over later than 200 ms: a quiet screen
// before it came tells nothing.
inline FeltInput FollowInput(PaintCounter& counter, const std::function<void()>& input,
                             const std::function<bool()>& idle = {}, double laterMs = 0,
                             const std::function<void()>& later = {})
{
    ++FollowedInputs();
    const int before = counter.m_Paints;
    const int pressesBefore = counter.m_Presses;
    counter.m_FirstOf = before;
    const auto start = std::chrono::steady_clock::now();
    const double wall0 = BenchWallMs(), cpu0 = GuiThreadCpuMs();
    LastPaintTurn() = {wall0, cpu0};
    input();
    wxTimer laterTimer;
    if (later) {
        laterTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { later(); });
        laterTimer.StartOnce(static_cast<int>(laterMs));
    }
    double quietSince = wall0;
    int seen = before;
    RunEventLoopUntil([&] {
        const double now = BenchWallMs();
        if (counter.m_Presses == pressesBefore)
            quietSince = now;
        if (counter.m_Paints != seen) {
            seen = counter.m_Paints;
            quietSince = now;
        }
        return (now - quietSince > 200 && (!idle || idle())) || now - wall0 > 10000;
    });
    laterTimer.Stop();
    FeltInput felt;
    felt.paints = counter.m_Paints - before;
    if (felt.paints > 0) {
        felt.firstPaintMs = std::chrono::duration<double, std::milli>(counter.m_FirstAt - start).count();
        felt.lastPaintMs = LastPaintTurn().wallMs - wall0;
        felt.cpuMs = LastPaintTurn().cpuMs - cpu0;
    }
    return felt;
}

// How long a quick hand holds the button down in a click.
constexpr double kClickHoldMs = 50;

// A click as a quick hand gives it: the pointer moved there, 100 ms, the
// press, and the release kClickHoldMs later, followed as above from the
// press on. The release is given from the loop: the toolkit's own click
// sleeps 20 ms between the two on this thread, and the press would wait
// that long in the queue, where the program's loop takes it at once.
inline FeltInput FollowClick(PaintCounter& counter, const wxPoint& screen, const std::function<bool()>& idle = {})
{
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    const double until = BenchWallMs() + 100;
    RunEventLoopUntil([&] { return BenchWallMs() >= until; });
    return FollowInput(
        counter, [&] { sim.MouseDown(); }, idle, kClickHoldMs, [&] { sim.MouseUp(); });
}

// A key as a quick hand types it: the press, and the release kClickHoldMs
// later from the loop, followed as FollowInput follows it from the press on.
// The toolkit's own Char sleeps 20 ms between the two on this thread, where
// the press waits in the queue that long before the program's loop takes it.
inline FeltInput FollowKey(PaintCounter& counter, int key, const std::function<bool()>& idle = {})
{
    wxUIActionSimulator sim;
    return FollowInput(
        counter, [&] { sim.KeyDown(key); }, idle, kClickHoldMs, [&] { sim.KeyUp(key); });
}

// Shows the line of the grid's cell `g` (a cell of its whole list) below
// the top line, and clicks the cell as FollowClick does, until the scroll
// requests are served too. The cell is aimed at once the scroll has been
// served, its line drawn whole inside the grid and the grid shown in its
// place on the screen: aimed sooner, the click reaches another cell or no
// window at all. `aimed` (when given) tells whether that came in time; the
// click is given either way.
inline FeltInput FollowGridClick(PaintCounter& counter, CGrid* grid, int g, bool* aimed = nullptr)
{
    const int C = grid->m_Columns;
    grid->ScrollToRow(std::max(0, g / C - 1));
    const bool ready = SettleEventsUntil([&] {
        if (CurrentScrollRequest != -1 || grid->m_DrawnBase == -999 || !testsupport::IsPlaced(grid))
            return false;
        const int line = grid->CellRect(g - grid->m_DrawnBase * C);
        const int top = grid->m_CellY + grid->m_PixelOffset;
        return line >= 0 && top >= 0 && top + grid->m_RowHeight <= grid->GetClientSize().GetHeight();
    });
    if (aimed)
        *aimed = ready;
    const wxPoint at = grid->ClientToScreen(
        wxPoint(1 + grid->m_CellX + grid->m_CellWidth / 2, 1 + grid->m_CellY + grid->m_PixelOffset + 12));
    return FollowClick(counter, at, [] { return CurrentScrollRequest == -1; });
}

// Puts a small picture (150 x 200) of the item into the picture cache, as a
// download would, so that a page shows it; false when it cannot be written.
inline bool CacheSmallPicture(int table, int id)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const wxString path = GetPictureFileName(wxString::Format("%07d", id), table, PictureSmall, wxString());
    if (!MakeDirs(wxFileName(path).GetPath()))
        return false;
    wxImage image(150, 200);
    for (int y = 0; y < 200; ++y)
        image.SetRGB(wxRect(0, y, 150, 1), 40, 60 + y / 2, 200 - y / 2);
    return image.SaveFile(path, wxBITMAP_TYPE_JPEG);
}

// Opens a new collection of that root folder with 10,000 rated and marked
// movies, as a user who rates a lot has; false when it cannot be created.
inline bool OpenRatedCollection(const wxString& root)
{
    CollectionPath = root + "MyReelkeeping.reel";
    WorkingCopyPath = root + "working.reel";
    if (OpenCollection() != CollectionOpenResult::Created)
        return false;
    for (int i = 0; i < 10000; ++i) {
        MovieFlagChange c;
        c.m_RatingValue = i % 7;
        c.m_MarkValue = i % 3 - 1;
        StoreMovieFlags(1 + i * 37, c);
    }
    return true;
}

// What a main window over the scale database needs: the database with its
// prices and its counts, a new collection of 10,000 rated movies in the user
// root, the display's work area, and the first movie and person current.
// False after marking the benchmark skipped (no scale database) or when the
// collection cannot be made.
inline bool OpenScaleCollection(benchmark::State& state)
{
    if (!OpenScaleDatabase(state, true))
        return false;
    DatabaseMovieCount = MovieTable.GetSize();
    DatabasePersonCount = PersonTable.GetSize();
    PriceChangeCount = PriceChanges.GetSize();
    // As start-up sets it: without it every popularity is a division by zero.
    PopularityScale = ComputePopularityScale(
        DatabaseInfoView.GetSize() > 3 ? static_cast<int>(col::InfoValue(DatabaseInfoView[3])) : 0);
    if (!OpenRatedCollection(ProgramPaths::GetUserData()))
        return false;
    const wxRect area = wxGetClientDisplayRect();
    WorkAreaWidth = area.GetWidth();
    WorkAreaHeight = area.GetHeight();
    CurrentMovie = 1;
    CurrentPerson = 1;
    return true;
}

// Releases what OpenScaleCollection opened, once its windows are gone; the
// next benchmark makes its collection afresh.
inline void CloseScaleCollection()
{
    WorkingCopy = c4_Storage();
    CloseScaleDatabase();
    std::error_code ignored;
    std::filesystem::remove(CollectionPath.utf8_string(), ignored);
    std::filesystem::remove(WorkingCopyPath.utf8_string(), ignored);
}

// The toolkit's assertions, counted and printed: under a window manager the
// toolkit's own dialog would wait for a click nobody gives.
inline int& GuiBenchAssertions()
{
    static int count = 0;
    return count;
}

inline void OnGuiBenchAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                             const wxString& msg)
{
    ++GuiBenchAssertions();
    std::fprintf(stderr, "toolkit assertion at %s:%d in %s: %s: %s\n", static_cast<const char*>(file.utf8_str()),
                 line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

// Counts the paints of a window and of the windows inside it while it
// lives: a benchmark whose figure ends with a paint checks with it that the
// paint came (under a window manager a window is painted only once the
// manager has mapped it).
class CPaintWatch : public wxEventFilter {
public:
    explicit CPaintWatch(wxWindow* window) : m_Window(window) { wxEvtHandler::AddFilter(this); }
    ~CPaintWatch() override { wxEvtHandler::RemoveFilter(this); }
    CPaintWatch(const CPaintWatch&) = delete;
    CPaintWatch& operator=(const CPaintWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT) {
            for (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow); w; w = w->GetParent()) {
                if (w == m_Window) {
                    ++m_Paints;
                    break;
                }
            }
        }
        return Event_Skip;
    }
    long Paints() const { return m_Paints; }

private:
    wxWindow* m_Window;
    long m_Paints = 0;
};

// Shows the window's frame and paints the window at once, or, when it is not
// on the screen yet (a window manager maps the frame a moment later), lets
// the toolkit run until it was painted (at most 30 s).
inline bool ShowAndWaitForPaint(wxWindow* window)
{
    CPaintWatch watch(window);
    wxGetTopLevelParent(window)->Show();
    window->Update();
    return SettleEventsUntil([&watch] { return watch.Paints() > 0; });
}

// Marks the benchmark failed when the window was painted fewer than
// `atLeast` times; true when it was painted enough.
inline bool ExpectPaints(benchmark::State& state, const CPaintWatch& watch, long atLeast, const char* what)
{
    if (watch.Paints() >= atLeast)
        return true;
    state.SkipWithError((std::string(what) + " was painted " + std::to_string(watch.Paints()) + " times, not " +
                         std::to_string(atLeast))
                            .c_str());
    return false;
}

// Lets the toolkit run until the window manager has maximized the window
// and its size has held for 200 ms (at most 30 s); false when it never was.
inline bool WaitForMaximized(wxTopLevelWindow* window)
{
    wxSize last;
    double since = BenchWallMs();
    const double start = since;
    while (BenchWallMs() - start < 30000) {
        SettleEvents(1);
        const wxSize now = window->GetSize();
        if (now != last || !window->IsMaximized()) {
            last = now;
            since = BenchWallMs();
        } else if (BenchWallMs() - since > 200) {
            return true;
        }
    }
    return window->IsMaximized();
}

// Runs the benchmarks; `prepare` runs once the toolkit and the pictures are
// ready (false: the program ends with 1). `what` names the benchmark in the
// message given without a display.
inline int RunGuiBenchmarks(int argc, char** argv, const char* what, const std::function<bool()>& prepare = {})
{
    setenv("GDK_GL", "disable", 0);
    // No benchmark reaches beyond 127.0.0.1: a picture-server probe that a
    // grid starts asks a port there where nothing listens.
    for (wxString& mirror : PictureMirrors)
        mirror = "http://127.0.0.1:9/RivuzoDev/";
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the %s benchmark needs a display (start Xvfb and set DISPLAY)\n", what);
        return 1;
    }
    // The windows are measured as a user's desktop shows them: framed and
    // placed by a window manager, the main window maximized. On a bare X
    // server the same window paints less and holds smaller buffers.
    const char* bare = std::getenv("REELKEEPER_BENCH_BARE_X");
    if (!WindowManagerRuns() && !(bare && std::strcmp(bare, "1") == 0)) {
        std::fprintf(stderr,
                     "the %s benchmark measures its windows under a window manager: start openbox on the display "
                     "(bash bench/short_run.sh --gui and bash bench/compare.sh --gui do), or set "
                     "REELKEEPER_BENCH_BARE_X=1 to measure on a bare X server\n",
                     what);
        return 1;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (prepare && !prepare())
        return 1;
    SendIdleEventsOnlyWhereAsked();
    LoadBuiltinBitmaps();
    storage_rules::Install();
    BuildScrollbarBitmaps();
    wxSetAssertHandler(OnGuiBenchAssert);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (GuiBenchAssertions() > 0) {
        std::fprintf(stderr, "error: %d toolkit assertion(s)\n", GuiBenchAssertions());
        return 1;
    }
    return 0;
}

// RunGuiBenchmarks with both program roots in a scratch folder of their own,
// /tmp/reelkeeper-<name>-bench-XXXXXX, removed at the end.
inline int RunGuiBenchmarksInScratchFolder(int argc, char** argv, const char* what, const char* name,
                                           const std::function<bool()>& prepare = {})
{
    std::string folder = BenchTempFolder() + "/reelkeeper-" + name + "-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("no scratch folder in the temporary folder");
        return 1;
    }
    const wxString root = wxString::FromUTF8(folder) + "/";
    const int rc = RunGuiBenchmarks(argc, argv, what, [&] {
        ProgramPaths::Init(root, root);
        return !prepare || prepare();
    });
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return rc;
}
