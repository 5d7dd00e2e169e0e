// The text of a result list of every movie of the scale database, and its
// export as one text file:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat export_bench
// Figures: list_text (the text built from the movie table) and
// text_file (the text built and written whole, synced, into a scratch
// Export folder); target for 500,000 movies: under 1 s. movies= the rows
// listed, bytes= the size of the text in UTF-8. grid_list_text reads the
// movies as the export panel reads the movie filter grid bound to the whole
// title list: the published count, then row by row from the ordered list.
#include "app/schema.h"
#include "bench/bench_short.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"
#include "app/row_list.h"
#include "search/print_text.h"
#include "services/list_passes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

wxString WholeListText()
{
    const int movies = DatabaseMovieCount - 1;
    return BuildMovieListText("The encyclopedia has every movie", movies,
                              [](int i) { return ReadPrintMovie(i + 1); }, PrintGrouping::Plain);
}

void BM_list_text(benchmark::State& state)
{
    if (!OpenScaleDatabase(state))
        return;
    size_t length = 0;
    for (auto _ : state) {
        wxString text = WholeListText();
        length = text.length();
        benchmark::DoNotOptimize(text);
    }
    state.counters["movies"] = DatabaseMovieCount - 1;
    state.counters["chars"] = static_cast<double>(length);
    CloseScaleDatabase();
}
BENCHMARK(BM_list_text)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_text_file(benchmark::State& state)
{
    if (!OpenScaleDatabase(state))
        return;
    char name[] = "/tmp/reelkeeper-export-bench-XXXXXX";
    const std::string folder = mkdtemp(name);
    size_t bytes = 0;
    for (auto _ : state) {
        ExportOutcome out = ExportListText(wxString::FromUTF8(folder + "/Export"), "list", WholeListText(),
                                           ExportKind::TextFile);
        if (!out.m_Written) {
            state.SkipWithError(out.m_Error.utf8_str().data());
            break;
        }
        state.PauseTiming();
        struct stat st;
        if (stat((folder + "/Export/list.txt").c_str(), &st) == 0)
            bytes = static_cast<size_t>(st.st_size);
        state.ResumeTiming();
    }
    state.counters["movies"] = DatabaseMovieCount - 1;
    state.counters["bytes"] = static_cast<double>(bytes);
    std::system(("rm -rf '" + folder + "'").c_str());
    CloseScaleDatabase();
}
BENCHMARK(BM_text_file)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_grid_list_text(benchmark::State& state)
{
    if (!OpenScaleDatabase(state))
        return;
    RowList::Ticket ticket = MoviesByTitle.Restart(std::max(0, MovieOrderChains.GetSize() - 1));
    RunChainPass(MovieOrderChains, col::Next, MoviesByTitle, ticket);
    size_t length = 0;
    for (auto _ : state) {
        const RowList& list = MoviesByTitle;
        const int count = list.Count();
        wxString text = BuildMovieListText("The encyclopedia has every movie", count,
                                           [&list](int i) { return ReadPrintMovie(list.At(i)); },
                                           PrintGrouping::Plain);
        length = text.length();
        benchmark::DoNotOptimize(text);
    }
    state.counters["movies"] = MoviesByTitle.Count();
    state.counters["chars"] = static_cast<double>(length);
    CloseScaleDatabase();
}
BENCHMARK(BM_grid_list_text)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace

BENCHMARK_MAIN();
