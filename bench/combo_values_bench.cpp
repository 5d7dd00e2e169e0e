// Building the value list of a combo box (target: under 5 ms for the largest
// vocabulary), walked along its alphabetical chain as every opening does:
// the largest vocabulary of the movie filters on the scale database (whose
// vocabularies are the standard ones, a few dozen rows), a studio
// vocabulary of 20,000 names, and the largest fixed list.
//   REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat combo_values_bench
#include "app/combo_values.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/combo_bench_data.h"
#include "bench/scale_database.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool Open(benchmark::State& state)
{
    const std::string path = ScaleDatabaseOrSkip(state);
    if (path.empty())
        return false;
    storage_rules::Install();
    MovieDatabase = c4_Storage(path.c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    return true;
}

void BM_BuildLargestVocabularyList(benchmark::State& state)
{
    if (!Open(state))
        return;
    int rows = 0;
    const int kind = LargestVocabularyKind(&rows);
    for (auto _ : state) {
        ComboValueList list = BuildComboValues(kind, ComboContext());
        benchmark::DoNotOptimize(list.m_Rows.data());
    }
    state.counters["kind"] = kind;
    state.counters["entries"] = rows;
}
BENCHMARK(BM_BuildLargestVocabularyList)->Unit(benchmark::kMillisecond);

// The 20,000 studios of combo_bench_data.h.
void BM_BuildStudioListOf20000(benchmark::State& state)
{
    BindLargeStudioDatabase();
    for (auto _ : state) {
        ComboValueList list = BuildComboValues(60, ComboContext());
        benchmark::DoNotOptimize(list.m_Rows.data());
    }
    state.counters["entries"] = BuildComboValues(60, ComboContext()).EntryCount();
}
BENCHMARK(BM_BuildStudioListOf20000)->Unit(benchmark::kMillisecond);

// The year list, the longest fixed list (built once per combo).
void BM_BuildYearList(benchmark::State& state)
{
    for (auto _ : state) {
        ComboValueList list = BuildComboValues(7, ComboContext());
        benchmark::DoNotOptimize(list.m_Built.data());
    }
}
BENCHMARK(BM_BuildYearList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
