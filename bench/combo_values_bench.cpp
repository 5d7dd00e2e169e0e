// Building the value list of a combo box on the scale database: the largest
// vocabulary of the movie filters (target: under 5 ms), walked along its
// alphabetical chain as every opening does, and the largest fixed list.
//   REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat combo_values_bench
#include "app/combo_values.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool Open(benchmark::State& state)
{
    static bool open = false;
    if (open)
        return true;
    const std::string path = ScaleDatabaseOrSkip(state);
    if (path.empty())
        return false;
    storage_rules::Install();
    MovieDatabase = c4_Storage(path.c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    open = true;
    return true;
}

// The filter kind whose database vocabulary has the most rows.
int LargestVocabularyKind(int* rows)
{
    int best = 53, bestRows = -1;
    for (int kind = 51; kind <= 61; ++kind) {
        const int n = BuildComboValues(kind, ComboContext()).EntryCount();
        if (n > bestRows) {
            best = kind;
            bestRows = n;
        }
    }
    *rows = bestRows;
    return best;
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
