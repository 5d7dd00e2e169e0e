// The movie page on the scale database as a person feels it: a click on the
// cell of the movie with the longest cast in the encyclopedia's grid of the
// main window, ordered by each order of the cast's sort box, from the press
// (through the X server's test extension) to the end of the last paint of
// any window that the click brought. The main window is opened as the
// program opens it at start, on another movie; the first click of each run
// is reported apart (first_click_ms: a process's first, when
// first_of_process is 1), the five later ones as ms_to_first_paint,
// ms_to_last_paint, paints, gui_cpu_ms; target: 20 ms to the last paint,
// the first click's too. Those later clicks show the same movie again, whose
// cast's texts the grid has drawn before; after them, clicks on five other
// movies of as long a cast, each shown for the first time (with a poster
// cached as the first one has), give a warm process's figures for a new
// movie as new_movie_ms (to the last paint) and new_movie_cpu_ms. A
// process's first click alone: --benchmark_filter=<one run>. Needs a display
// (Xvfb) and the scale database:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 movie_page_gui
// Without a scale database the sample's longest cast is measured instead.
// The movie has a poster in the picture cache, or, in the runs named
// uncached_poster, none (the picture index is not loaded: the empty box).
// TypeFirstLetter times the first letter typed into the same main window
// (the title search it opens) in the same way.
#include "shell/app.h"
#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"
#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "search/panel_item_string_search.h"
#include "shell/frame_main.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"
#include "bench/program_window.h"
#include "pages/page_globals.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

struct PageFixture {
    CFrameMain* main = nullptr;
    CGrid* grid = nullptr;
    PaintCounter paints;
    int place = -1;   // the movie's cell in the grid's list
    int movie = 0;
    int credits = 0;
    // Other movies with as many credits, and their cells.
    std::vector<int> others, otherPlaces;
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
        const std::string prices = database.substr(0, database.size() - 4) + ".prices.dat";
        if (Exists(prices)) {
            PricesFile = c4_Storage(prices.c_str(), 0);
            BindPriceViews(PricesFile);
        }
        DatabaseMovieCount = MovieTable.GetSize();
        DatabasePersonCount = PersonTable.GetSize();
        PriceChangeCount = PriceChanges.GetSize();
        PopularityScale = ComputePopularityScale(
            DatabaseInfoView.GetSize() > 3 ? static_cast<int>(col::InfoValue(DatabaseInfoView[3])) : 0);
        // The movie with the longest cast.
        const int creditRows = std::min(CreditTable.GetSize(), CreditChains.GetSize());
        std::vector<int> counts(static_cast<size_t>(std::max(0, MovieTable.GetSize())), 0);
        for (int m = 1; m < MovieTable.GetSize(); ++m) {
            int n = 0;
            for (int c = col::FirstCredit(MovieTable[m]); InRange(c, creditRows) && n < creditRows; ++n)
                c = col::NextCreditOfMovie(CreditChains[c]);
            counts[static_cast<size_t>(m)] = n;
            if (n > credits) {
                credits = n;
                movie = m;
            }
        }
        // Spread over the table, apart from the movie and from the two the
        // program starts on.
        const int movies = MovieTable.GetSize();
        for (int k = 1; k <= 5; ++k)
            for (int m = std::max(3, k * movies / 6); m < movies; ++m)
                if (m != movie && counts[static_cast<size_t>(m)] == credits) {
                    others.push_back(m);
                    break;
                }
        const wxRect area = wxGetClientDisplayRect();
        WorkAreaWidth = area.GetWidth();
        WorkAreaHeight = area.GetHeight();
        // The page shows a cached poster, decoded on each show.
        if (!CacheSmallPicture(PictureTableMovies, movie))
            return false;
        for (int m : others)
            if (!CacheSmallPicture(PictureTableMovies, m))
                return false;
        // The program starts on another movie, with the encyclopedia in
        // the movie filter grid; the grid's list is awaited whole.
        CurrentMovie = movie == 1 ? 2 : 1;
        CurrentPerson = 1;
        main = OpenProgramWindow(paints);
        if (!main)
            return false;
        grid = MovieFilterGrid;
        SettleEventsUntil(
            [this] { return !grid->WaitingForRows() && (!grid->m_BoundList || grid->m_BoundList->IsFinished()); });
        SettleEvents();
        otherPlaces.assign(others.size(), -1);
        for (int g = 0; g < grid->m_RowCount; ++g) {
            const int item = grid->ItemAt(g);
            if (item == movie)
                place = g;
            for (size_t i = 0; i < others.size(); ++i)
                if (item == others[i])
                    otherPlaces[i] = g;
        }
        return place >= 0;
    }

    FeltInput Click(int g, bool* aimed = nullptr) { return FollowGridClick(paints, grid, g, aimed); }

    ~PageFixture()
    {
        if (main) {
            MainFrame = nullptr;
            main->Destroy();
        }
        SettleEvents();
    }
};

void ShowLongestCast(benchmark::State& state, int order, bool cachedPoster)
{
    PageFixture f;
    if (!f.Open()) {
        state.SkipWithError("no database");
        return;
    }
    if (!cachedPoster) {
        wxRemoveFile(GetPictureFileName(wxString::Format("%07d", f.movie), PictureTableMovies, PictureSmall, wxString()));
        for (int m : f.others)
            wxRemoveFile(GetPictureFileName(wxString::Format("%07d", m), PictureTableMovies, PictureSmall, wxString()));
    }
    CGridControls* bar = ItemPanel->m_CastControls;
    bar->m_OrderBox->m_SortOrder = order;
    // Another movie between the runs, so that each run fills the page anew.
    const int other = f.place + 1 < f.grid->m_RowCount ? f.place + 1 : f.place - 1;
    const bool firstOfProcess = FollowedInputs() == 0;
    std::vector<FeltInput> runs;
    for (auto _ : state) {
        if (!runs.empty()) {
            state.PauseTiming();
            f.Click(other);
            state.ResumeTiming();
        }
        bool aimed = false;
        const FeltInput felt = f.Click(f.place, &aimed);
        state.SetIterationTime(felt.lastPaintMs / 1000);
        if (!aimed || CurrentMovie != f.movie) {
            state.SkipWithError(aimed ? "the click on the movie's cell did not show its page"
                                      : "the movie's cell never came into view to be clicked");
            break;
        }
        runs.push_back(felt);
    }
    if (!ReportFirstUse(state, runs, firstOfProcess))
        return;
    state.counters["credits"] = f.credits;
    state.counters["poster"] = ItemPanel->m_Poster->m_State == (cachedPoster ? CPicture::SmallShown : CPicture::Undecided);
    state.counters["shown"] = CurrentMovie == f.movie ? 1 : 0;
    state.counters["scale"] = f.database == ScaleDatabase() ? 1 : 0;
    // The movies shown for the first time in the warm process. A scrolled
    // cell comes to the same row, so each click lands in another column
    // than the one before it, where the toolkit would take it for the
    // second of a double click.
    std::vector<double> newMs, newCpu;
    std::vector<int> left;
    for (int g : f.otherPlaces)
        if (g >= 0 && g != f.place && g != other)
            left.push_back(g);
    const int columns = std::max(1, f.grid->m_Columns);
    int lastColumn = f.place % columns;
    while (!left.empty()) {
        const auto next = std::find_if(left.begin(), left.end(), [&](int g) { return g % columns != lastColumn; });
        if (next == left.end())
            break;
        const int g = *next;
        left.erase(next);
        lastColumn = g % columns;
        bool aimed = false;
        const FeltInput felt = f.Click(g, &aimed);
        if (!aimed || CurrentMovie != f.grid->ItemAt(g))
            continue;
        newMs.push_back(felt.lastPaintMs);
        newCpu.push_back(felt.cpuMs);
    }
    state.counters["new_movies"] = static_cast<double>(newMs.size());
    state.counters["new_movie_ms"] = MedianOf(newMs);
    state.counters["new_movie_cpu_ms"] = MedianOf(newCpu);
}

BENCHMARK_CAPTURE(ShowLongestCast, profession, static_cast<int>(SortProfession), true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowLongestCast, name, static_cast<int>(SortName), true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowLongestCast, personal_rating, static_cast<int>(SortPersonalRating), true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowLongestCast, profession_uncached_poster, static_cast<int>(SortProfession), false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));

// The first letter typed into the main window, which opens the title search
// panel with the words that begin so (target: 16 ms to its last paint), as
// a hand types it with the movie list current: the key pressed and released
// through the X server's test extension (FollowKey), followed from the press
// to the last paint of any window. The first run is reported apart (first_click_ms and
// first_click_cpu_ms: the first letter of the run, and of the process when
// first_of_process is 1); between runs the movie filter panel comes back.
void TypeFirstLetter(benchmark::State& state, int letter)
{
    // The keys of every window go to the main window's handlers, as the
    // program routes them from its start.
    CKeyRouter::Install();
    PageFixture f;
    if (!f.Open()) {
        state.SkipWithError("no database");
        return;
    }
    wxUIActionSimulator sim;
    // The keyboard's characters go to the main window, with the movie list
    // current as at start.
    sim.MouseMove(f.grid->ClientToScreen(wxPoint(f.grid->GetSize().GetWidth() / 2, -20)));
    f.main->SetFocus();
    SettleEvents();
    const bool firstOfProcess = FollowedInputs() == 0;
    std::vector<FeltInput> runs;
    for (auto _ : state) {
        if (!runs.empty()) {
            state.PauseTiming();
            // The filter panel back, as its tab brings it.
            ItemFilteredSearchPanel->Activate();
            SettleEventsUntil([] { return !ItemStringSearchPanel->IsShown() && !ActiveSearchInput; });
            SettleEvents();
            state.ResumeTiming();
        }
        const FeltInput felt = FollowKey(f.paints, letter);
        state.SetIterationTime(felt.lastPaintMs / 1000);
        if (!ItemStringSearchPanel->IsShown() || !ActiveSearchInput) {
            state.SkipWithError("the letter opened no title search");
            break;
        }
        runs.push_back(felt);
    }
    if (!ReportFirstUse(state, runs, firstOfProcess))
        return;
    state.counters["scale"] = f.database == ScaleDatabase() ? 1 : 0;
}

BENCHMARK_CAPTURE(TypeFirstLetter, c, static_cast<int>('c'))
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // The page looks its poster up in a picture cache of this run.
    std::string scratchName = BenchTempFolder() + "/reelkeeper-bench-XXXXXX";
    char* scratch = scratchName.data();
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
