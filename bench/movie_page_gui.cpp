// The movie page on the scale database: showing the movie with the longest
// cast, ordered by each order of the cast's sort box, from the click (the
// page's ShowMovie) to the page and its children painted. Needs a display
// (Xvfb) and the scale database:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 movie_page_gui
// Without a scale database the sample's longest cast is measured instead.
// The movie has a poster in the picture cache.
#include "shell/app.h"
#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"
#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "shell/frame_main.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"
#include "pages/page_globals.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/init.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SamplePath()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    return dir.substr(0, dir.rfind('/')) + "/../Databases/english.movies.dat";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void PaintAll(wxWindow* window)
{
    window->Update();
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown())
            PaintAll(child);
}

struct PageFixture {
    CFrameMain* main = nullptr;
    int movie = 0;
    int credits = 0;
    std::string database;

    bool Open()
    {
        database = Exists(ScaleDatabase()) ? ScaleDatabase() : SamplePath();
        if (!Exists(database))
            return false;
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        MovieDatabase = c4_Storage(database.c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        DatabaseMovieCount = MovieTable.GetSize();
        DatabasePersonCount = PersonTable.GetSize();
        PopularityScale = ComputePopularityScale(
            DatabaseInfoView.GetSize() > 3 ? static_cast<int>(col::InfoValue(DatabaseInfoView[3])) : 0);
        // The movie with the longest cast.
        const int creditRows = std::min(CreditTable.GetSize(), CreditChains.GetSize());
        for (int m = 1; m < MovieTable.GetSize(); ++m) {
            int n = 0;
            for (int c = col::FirstCredit(MovieTable[m]); InRange(c, creditRows) && n < creditRows; ++n)
                c = col::NextCreditOfMovie(CreditChains[c]);
            if (n > credits) {
                credits = n;
                movie = m;
            }
        }
        const wxRect area = wxGetClientDisplayRect();
        WorkAreaWidth = area.GetWidth();
        WorkAreaHeight = area.GetHeight();
        CurrentMovie = movie;
        // The page shows a cached poster, decoded on each show.
        if (!CacheSmallPicture(PictureTableMovies, movie))
            return false;
        main = new CFrameMain("movie page bench", 0, 0, 1100, 800, false);
        MainFrame = main;
        main->Show();
        for (int i = 0; i < 50; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return true;
    }

    ~PageFixture()
    {
        if (main) {
            MainFrame = nullptr;
            main->Destroy();
        }
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
};

void ShowLongestCast(benchmark::State& state, int order)
{
    PageFixture f;
    if (!f.Open()) {
        state.SkipWithError("no database");
        return;
    }
    CGridControls* bar = ItemPanel->m_CastControls;
    bar->m_OrderBox->m_SortOrder = order;
    // Another movie between the runs, so that each run fills the page anew.
    const int other = f.movie == 1 ? 2 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        ItemPanel->ShowMovie(other);
        PaintAll(ItemPanel);
        state.ResumeTiming();
        ItemPanel->ShowMovie(f.movie);
        PaintAll(ItemPanel);
    }
    state.counters["credits"] = f.credits;
    state.counters["poster"] = ItemPanel->m_Poster->m_State == CPicture::SmallShown ? 1 : 0;
    state.counters["scale"] = f.database == ScaleDatabase() ? 1 : 0;
}

BENCHMARK_CAPTURE(ShowLongestCast, profession, static_cast<int>(SortProfession))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLongestCast, name, static_cast<int>(SortName))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowLongestCast, personal_rating, static_cast<int>(SortPersonalRating))
    ->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // The page looks its poster up in a picture cache of this run.
    char scratch[] = "/tmp/reelkeeper-bench-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    const int rc = RunGuiBenchmarks(argc, argv, "movie page", [&] {
        ProgramPaths::Init(wxString(scratch) + "/", wxString(scratch) + "/");
        RegisterProgramFonts();
        return true;
    });
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return rc;
}
