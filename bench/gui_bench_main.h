// The start and end of a benchmark program that drives the real windows: the
// toolkit, the built-in pictures, the program's storage rules and the
// scroll-bar pictures, then every benchmark that was asked for.
#pragma once

#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/storage_rules.h"
#include "ui/scrollbar.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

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
