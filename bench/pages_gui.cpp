// The pages' figures on the scale database, with real windows: the person
// page of the person with the longest filmography in each order, opened as a
// person opens it, by a click on the person in the cast of the movie page of
// the main window, opened as the program opens it at start, from the press
// (through the X server's test extension) to the end of the last paint of
// any window that the click brought (target: 20 ms), the first click of
// each run apart (first_click_ms: a process's first, the first person page
// the window shows, when first_of_process is 1); and a
// rating click on the movie page with the save of a collection of 10,000
// records. Needs a display (Xvfb):
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat pages_gui
#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/storage_rules.h"
#include "pages/icon.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"
#include "bench/program_window.h"
#include "pages/page_globals.h"
#include "pages/page_switch.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string ScalePath()
{
    const char* path = std::getenv("REELKEEPER_SCALE_DATABASE");
    return path ? path : "/tmp/reelkeeper-scale/english.movies.dat";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The scale database with a collection of 10,000 rated movies in a scratch
// folder, and the two pages in a window of the main window's size, or, with
// `mainWindow`, the main window as the program opens it at start, on the
// movie page of `castMovie` (the person page hidden, showing another).
struct PagesFixture {
    CFrameMain* main = nullptr;
    CFrame* frame = nullptr;
    CPanelPerson* person = nullptr;
    CPanelItem* movie = nullptr;
    int busiest = 0;
    int castMovie = 0;   // a movie whose cast holds the busiest person
    size_t credits = 0;
    PaintCounter paints;
    wxString folder;

    bool Open(bool mainWindow = false)
    {
        if (!Exists(ScalePath()))
            return false;
        MovieDatabase = c4_Storage(ScalePath().c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        DatabaseMovieCount = MovieTable.GetSize();
        DatabasePersonCount = PersonTable.GetSize();

        // The person with the most credits.
        std::vector<int> counts(PersonTable.GetSize(), 0);
        for (int r = 1, n = CreditTable.GetSize(); r < n; ++r) {
            const int p = col::PersonRef(CreditTable[r]);
            if (p > 0 && p < (int)counts.size() && ++counts[p] > counts[busiest])
                busiest = p;
        }
        credits = counts[busiest];
        for (int r = 1, n = CreditTable.GetSize(); r < n && castMovie == 0; ++r)
            if (col::PersonRef(CreditTable[r]) == busiest)
                castMovie = col::Ref(CreditTable[r]);

        folder = wxFileName::CreateTempFileName("reelkeeper-pages-bench");
        wxRemoveFile(folder);
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        const wxString root = folder + "/";
        ProgramPaths::Init(root, root);
        if (!OpenRatedCollection(root))
            return false;
        if (SaveCollection() != SaveResult::Saved)
            return false;

        // The person has a portrait in the picture cache, decoded on each show.
        if (!CacheSmallPicture(PictureTablePersons, busiest))
            return false;
        if (mainWindow) {
            const wxRect area = wxGetClientDisplayRect();
            WorkAreaWidth = area.GetWidth();
            WorkAreaHeight = area.GetHeight();
            CurrentMovie = castMovie;
            CurrentPerson = busiest == 1 ? 2 : 1;
            main = OpenProgramWindow(paints);
            person = PersonPanel;
            movie = ItemPanel;
            return main != nullptr;
        }
        PagePictureWidth = 149;
        PagePictureHeight = 200;
#if __has_include("ui/panel_background.h")
        PanelBackground.SetSize(620, 900);
#else
        // A tree from before the slot backgrounds were painted from their
        // tile (bench/compare.sh --bench-here builds this file against it).
        PanelBitmap = wxBitmap(620, 900);
#endif
        frame = new CFrame(nullptr, "pages bench", wxPoint(0, 0), wxSize(1280, 940));
        person = new CPanelPerson(frame, 10, 26, 620, 900);
        movie = new CPanelItem(frame, 640, 26, 620, 900);
        PersonPanel = person;
        ItemPanel = movie;
        ConnectSearchPageLinks();
        frame->Show();
        wxTheApp->Yield(true);
        return true;
    }

    ~PagesFixture()
    {
        if (main) {
            MainFrame = nullptr;
            main->Destroy();
        } else {
            PersonPanel = nullptr;
            ItemPanel = nullptr;
        }
        if (frame)
            frame->Destroy();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        WorkingCopy = c4_Storage();
        if (!folder.empty())
            wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
};

void ShowBusiestPerson(benchmark::State& state, int order)
{
    PagesFixture f;
    if (!f.Open(true)) {
        state.SkipWithError(("no scale database at " + ScalePath() + ", or no main window").c_str());
        return;
    }
    f.person->m_Controls->m_OrderBox->SetOrder(order);
    int place = -1;
    for (int g = 0; g < CastGrid->m_RowCount && place < 0; ++g)
        if (CastGrid->ItemAt(g) == f.busiest)
            place = g;
    if (place < 0) {
        state.SkipWithError("the busiest person is not in the cast");
        return;
    }
    const bool firstOfProcess = FollowedInputs() == 0;
    std::vector<FeltInput> runs;
    for (auto _ : state) {
        if (!runs.empty()) {
            state.PauseTiming();
            // Another person between the runs, so that each run fills the page anew.
            f.person->ShowPerson(f.busiest == 1 ? 2 : 1);
            SettleEvents();
            state.ResumeTiming();
        }
        bool aimed = false;
        const FeltInput felt = FollowGridClick(f.paints, CastGrid, place, &aimed);
        state.SetIterationTime(felt.lastPaintMs / 1000);
        if (!aimed || CurrentPerson != f.busiest) {
            state.SkipWithError(aimed ? "the click on the person's cell did not show the person's page"
                                      : "the person's cell never came into view to be clicked");
            break;
        }
        runs.push_back(felt);
    }
    if (!ReportFirstUse(state, runs, firstOfProcess))
        return;
    state.counters["credits"] = (double)f.credits;
    state.counters["shown"] = CurrentPerson == f.busiest ? 1 : 0;
    state.counters["portrait"] = f.person->m_Picture->m_State == CPicture::SmallShown ? 1 : 0;
}

void RatingClickWithSave(benchmark::State& state)
{
    PagesFixture f;
    if (!f.Open()) {
        state.SkipWithError(("no scale database at " + ScalePath()).c_str());
        return;
    }
    CurrentMovie = 123457;
    CIcon* rating = FindIcon(f.movie, IconKindMovieRating);
    if (!rating)
        rating = new CIcon(f.movie, IconKindMovieRating);
    int part = 0;
    for (auto _ : state) {
        part = (part + 1) % 7;
        rating->m_Hover = part;
        rating->Click(part * 21 + 5, 10);
        rating->Update();
    }
    state.counters["records"] = CollectionMovieCount - 1;
}

BENCHMARK_CAPTURE(ShowBusiestPerson, title, SortTitle)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowBusiestPerson, year, SortYear)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowBusiestPerson, profession, SortProfession)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowBusiestPerson, popularity, SortPopularity)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowBusiestPerson, imdb_rating, SortImdbRating)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK_CAPTURE(ShowBusiestPerson, personal_rating, SortPersonalRating)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
BENCHMARK(RatingClickWithSave)->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    setenv("REELKEEPER_MESSAGES", "stderr", 1);
    return RunGuiBenchmarks(argc, argv, "pages");
}
