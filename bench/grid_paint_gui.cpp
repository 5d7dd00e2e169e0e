// The result grid's drawing on the sample and on the scale database: a full
// page of cells at the smallest cell size, one step of a smooth scroll, and
// the memory of the grid with its ordered lists. Needs a display (Xvfb):
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat grid_paint_gui
// Without a scale database only the sample figures are made.
#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/row_list.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/storage_rules.h"
#include "search/grid.h"
#include "services/list_passes.h"
#include "services/thread.h"
#include "ui/picture_queue.h"
#include "ui/scrollbar.h"

#include "bench/gui_bench_main.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string DatabasePath(bool scale)
{
    if (!scale)
        return ExeDir() + "/../Databases/english.movies.dat";
    const char* path = std::getenv("REELKEEPER_SCALE_DATABASE");
    return path ? path : "/tmp/reelkeeper-scale/english.movies.dat";
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// A frame as large as the screen allows, with one movie grid in it laid out
// at thumbnail size 25 in the given style (the smallest cells).
struct GridFixture {
    wxFrame* frame = nullptr;
    CGrid* grid = nullptr;
    long memoryKiB = 0;

    bool Open(bool scale, int style)
    {
        const std::string path = DatabasePath(scale);
        if (!Exists(path))
            return false;
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        MovieDatabase = c4_Storage(path.c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        const long before = ResidentKiB();
        // The title list of this database, as its list pass fills it.
        RunChainPass(MovieOrderChains, col::Next, MoviesByTitle,
                     MoviesByTitle.Restart(std::max(0, MovieOrderChains.GetSize() - 1)));
        frame = new wxFrame(nullptr, wxID_ANY, "grid bench", wxPoint(0, 0), wxSize(1280, 1000));
        frame->Show();
        grid = new CGrid(frame, true, true, false, false);
        grid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
        LastMovieSearch = 0;
        grid->ShowAll();
        while (!MoviesByTitle.IsFinished())
            wxMilliSleep(1);
        grid->m_Style = style;
        grid->m_ThumbHeight = 25;
        grid->m_Columns = 9;
        grid->m_ClientWidth = 1260;
        grid->m_MaxHeight = 960;
        grid->Move(5, 5);
        grid->UpdateLayout(true);
        wxTheApp->Yield(true);
        memoryKiB = ResidentKiB() - before;
        return true;
    }

    ~GridFixture()
    {
        if (frame)
            frame->Destroy();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
};

void PaintFullPage(benchmark::State& state, bool scale, int style)
{
    GridFixture f;
    if (!f.Open(scale, style)) {
        state.SkipWithError(("no database at " + DatabasePath(scale)).c_str());
        return;
    }
    CGrid* grid = f.grid;
    for (auto _ : state) {
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        grid->Update();
    }
    state.counters["cells"] = grid->m_BufferRows * grid->m_Columns;
    state.counters["movies"] = grid->m_RowCount;
}

// A full page never drawn before: each turn jumps a page further down the
// list, so every text of the page is laid out and stamped anew.
void PaintNewPage(benchmark::State& state, bool scale)
{
    GridFixture f;
    if (!f.Open(scale, 2)) {
        state.SkipWithError(("no database at " + DatabasePath(scale)).c_str());
        return;
    }
    CGrid* grid = f.grid;
    CScrollbar* bar = grid->m_Scrollbar;
    const int page = grid->m_RowsPerPage * grid->m_RowHeight;
    int position = 0;
    for (auto _ : state) {
        position += page;
        if (position > bar->MaxPosition())
            position = 0;
        bar->SetThumbPosition(position);
        grid->Update();
    }
    state.counters["cells"] = grid->m_BufferRows * grid->m_Columns;
}

void ScrollStep(benchmark::State& state, bool scale)
{
    GridFixture f;
    if (!f.Open(scale, 2)) {
        state.SkipWithError(("no database at " + DatabasePath(scale)).c_str());
        return;
    }
    CGrid* grid = f.grid;
    CScrollbar* bar = grid->m_Scrollbar;
    // Steps of a smooth scroll down, each crossing into the next line at
    // some step: the kept lines are copied, the new line drawn.
    const int stride = std::max(1, grid->m_RowHeight / 4);
    int position = bar->MaxPosition() / 2;
    for (auto _ : state) {
        position += stride;
        if (position > bar->MaxPosition())
            position = 0;
        bar->SetThumbPosition(position);
        grid->Update();
    }
    state.counters["line"] = grid->m_RowHeight;
}

// The picture state of every cell of a full page, as the page drawing works
// it out with the picture index loaded: the missing lists, the queue, the
// cache (half the page cached) and the index's days.
void ResolvePagePictures(benchmark::State& state, bool scale)
{
    GridFixture f;
    if (!f.Open(scale, 2)) {
        state.SkipWithError(("no database at " + DatabasePath(scale)).c_str());
        return;
    }
    CGrid* grid = f.grid;
    std::string folderName = BenchTempFolder() + "/reelkeeper-grid-bench-XXXXXX";
    char* folder = folderName.data();
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    ProgramPaths::Init(wxString(folder) + "/", wxString(folder) + "/");
    const int cells = grid->m_BufferRows * grid->m_Columns;
    for (int i = 0; i < cells; i += 2) {
        const wxString file = GetPictureFileName(wxString::Format("%07d", grid->ItemAt(i)), PictureTableMovies,
                                                 PictureSmall, wxString());
        MakeDirs(wxFileName(file).GetPath());
        std::ofstream(file.utf8_string()) << "x";
        AddMissingPicture('i', grid->ItemAt(i + 1) + 1); // the lists hold other ids too
    }
    PictureIndexReady = true;
    for (auto _ : state) {
        grid->m_PictureState.assign(static_cast<size_t>(cells), '?');
        for (int i = 0; i < cells; ++i)
            benchmark::DoNotOptimize(grid->ResolvePictures(i));
    }
    PictureIndexReady = false;
    ClearMissingPictures();
    std::filesystem::remove_all(folder);
    state.counters["cells"] = cells;
    state.counters["movies"] = grid->m_RowCount;
}

void GridMemory(benchmark::State& state, bool scale)
{
    GridFixture f;
    if (!f.Open(scale, 2)) {
        state.SkipWithError(("no database at " + DatabasePath(scale)).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.grid->RowIdAt(0));
    state.counters["grid_and_lists_MiB"] = f.memoryKiB / 1024.0;
    state.counters["movies"] = f.grid->m_RowCount;
}

BENCHMARK_CAPTURE(PaintFullPage, sample_size25_style2, false, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintFullPage, scale_size25_style2, true, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintFullPage, sample_size25_list, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintFullPage, scale_size25_list, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintNewPage, sample_size25_style2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintNewPage, scale_size25_style2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollStep, sample, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollStep, scale, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResolvePagePictures, sample, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResolvePagePictures, scale, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridMemory, sample, false)->Iterations(1);
BENCHMARK_CAPTURE(GridMemory, scale, true)->Iterations(1);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv, "grid"); }
