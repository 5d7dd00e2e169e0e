// The start and end of a benchmark program that drives the real windows: the
// toolkit, the built-in pictures, the program's storage rules and the
// scroll-bar pictures, then every benchmark that was asked for.
#pragma once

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
#include "ui/scrollbar.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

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
// the toolkit run until it was painted (at most 5 s).
inline bool ShowAndWaitForPaint(wxWindow* window)
{
    CPaintWatch watch(window);
    wxGetTopLevelParent(window)->Show();
    window->Update();
    for (int i = 0; i < 500 && watch.Paints() == 0; ++i)
        SettleEvents(1);
    return watch.Paints() > 0;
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

// Runs the benchmarks; `prepare` runs once the toolkit and the pictures are
// ready (false: the program ends with 1). `what` names the benchmark in the
// message given without a display.
inline int RunGuiBenchmarks(int argc, char** argv, const char* what, const std::function<bool()>& prepare = {})
{
    setenv("GDK_GL", "disable", 0);
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the %s benchmark needs a display (start Xvfb and set DISPLAY)\n", what);
        return 1;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (prepare && !prepare())
        return 1;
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
    std::string folder = std::string("/tmp/reelkeeper-") + name + "-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("no scratch folder in /tmp");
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
