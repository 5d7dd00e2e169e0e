// Opening the pop-up menu on the scale database: the existing videos of the
// movie with the most videos on sale (kind 12: its rows, groups, packs,
// barcodes and prices built, drawn into the back buffer, placed and shown)
// and the counted movie search menu (kind 3). Needs a display (Xvfb):
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat menu_open_gui
// The sample database's movie with most videos is measured too (its menu is
// the larger: the scale database gives every movie few videos).
#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/storage_rules.h"
#include "scale_database.h"
#include "ui/context_menu.h"
#include "ui/menu_rows.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ExeDir()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    return dir.substr(0, dir.rfind('/'));
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The videos of a movie on sale, those of its packs included.
int VideosOnSale(int movie)
{
    int count = 0;
    const int chain = ExistingVideoChain.GetSize();
    for (int v = col::FirstVideo(MovieTable[movie]); InRange(v, chain) && count < 100000; v = col::Next(ExistingVideoChain[v]))
        ++count;
    const int links = PackLinkTable.GetSize(), packChain = ExistingPackVideoChain.GetSize();
    for (int l = col::FirstPackLink(MovieTable[movie]); InRange(l, links) && count < 100000;
         l = col::NextOfMovie(PackLinkTable[l])) {
        const int pack = col::PackRef(PackLinkTable[l]);
        if (!InRange(pack, ExistingPackTable.GetSize()))
            continue;
        for (int pv = col::FirstVideo(ExistingPackTable[pack]); InRange(pv, packChain) && count < 100000;
             pv = col::Next(ExistingPackVideoChain[pv]))
            ++count;
    }
    return count;
}

struct MenuFixture {
    c4_Storage database;
    wxFrame* frame = nullptr;
    CContextMenu* menu = nullptr;
    int movie = 0;
    int videos = 0;
    std::string source;

    bool Open(bool scale)
    {
        std::string path = scale ? ScaleDatabase() : ExeDir() + "/../Databases/english.movies.dat";
        source = scale ? "scale" : "sample";
        if (!Exists(path))
            return false;
        database = c4_Storage(path.c_str(), 0);
        BindMovieDatabase(database);
        const std::string prices = path.substr(0, path.rfind('/')) + "/english.movies.prices.dat";
        if (Exists(prices))
            LoadPricesFile(wxString::FromUTF8(prices));
        int most = -1;
        for (int m = 1; m < MovieTable.GetSize(); ++m) {
            const int n = VideosOnSale(m);
            if (n > most) {
                most = n;
                movie = m;
            }
        }
        videos = most;
        CurrentMovie = movie;
        frame = new wxFrame(nullptr, wxID_ANY, "menu", wxPoint(0, 0), wxSize(1000, 760));
        // The menu pops up over a frame on the screen (mapped by the window
        // manager, when one runs, a moment after it is shown).
        ShowAndWaitForPaint(frame);
        menu = new CContextMenu(frame);
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        return true;
    }
    ~MenuFixture()
    {
        if (frame)
            frame->Destroy();
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
    }

    void PopupAndHide(int kind)
    {
        menu->m_Kind = kind;
        const wxPoint at = frame->ClientToScreen(wxPoint(500, 300));
        menu->Popup(at.x, at.y);
        menu->Hide();
    }
};

// Pops the menu of the kind up and hides it again, over and over.
void OpenMenu(benchmark::State& state, int kind, bool scale)
{
    MenuFixture f;
    if (!f.Open(scale)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state)
        f.PopupAndHide(kind);
    state.counters["rows"] = f.menu->m_RowCount;
    if (kind == MenuExistingVideos)
        state.counters["videos"] = f.videos;
    state.SetLabel(f.source);
}

BENCHMARK_CAPTURE(OpenMenu, existing_videos_scale, MenuExistingVideos, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenMenu, existing_videos_sample, MenuExistingVideos, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenMenu, movie_search_scale, MenuMovieSearch, true)->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // The row pictures are looked for in an empty picture cache.
    const std::string cache = BenchTempFolder() + "/reelkeeper-menu-bench-" + std::to_string(getpid());
    const int rc = RunGuiBenchmarks(argc, argv, "menu", [&] {
        ProgramPaths::Init(wxString::FromUTF8(cache + "/"), wxString::FromUTF8(cache + "/"));
        return true;
    });
    std::system(("rm -rf " + cache).c_str());
    return rc;
}
