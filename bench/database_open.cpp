// Opening the movie database and binding its 36 views, on the scale database
// that the builder makes on demand:
//   reelkeeper_build_db --scale --out /tmp/scale
//   REELKEEPER_SCALE_DATABASE=/tmp/scale/english.movies.dat database_open
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"

#include <benchmark/benchmark.h>

namespace {

void OpenAndBindMovieDatabase(benchmark::State& state)
{
    const std::string path = ScaleDatabaseOrSkip(state);
    if (path.empty())
        return;
    storage_rules::Install();
    for (auto _ : state) {
        MovieDatabase = c4_Storage(path.c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        benchmark::DoNotOptimize(DatabaseMovieCount);
        state.PauseTiming();
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        MovieDatabase = c4_Storage();
        state.ResumeTiming();
    }
    state.counters["movies"] = DatabaseMovieCount;
}
BENCHMARK(OpenAndBindMovieDatabase)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
