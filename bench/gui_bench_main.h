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
#include "bench/scale_database.h"
#include "ui/scrollbar.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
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
