// Building the sample movie database from the data kept in the project
// (target: under 5 s, the file under 40 MB), and opening a movie database and
// binding its 36 views: the sample, built by the first benchmark, and the
// scale database that the builder makes on demand:
//   reelkeeper_build_db --scale --seed data --out /tmp/scale
//   REELKEEPER_SCALE_DATABASE=/tmp/scale/english.movies.dat database_open
#include "tools/lib/database_writer.h"
#include "bench/bench_short.h"
#include "tools/lib/sources.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the sample is built: a folder of its own under the temporary folder.
std::string SampleFolder()
{
    static const std::string folder = [] {
        std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/reelkeeper-bench-sample-" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        return dir;
    }();
    return folder;
}

long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void BuildSampleDatabase(benchmark::State& state)
{
    const char* data = std::getenv("REELKEEPER_SAMPLE_DATA");
    const std::string folder = data ? data : REELKEEPER_DATA_DIR;
    const std::string dbPath = SampleFolder() + "/english.movies.dat";
    const std::string pricesPath = SampleFolder() + "/english.movies.prices.dat";
    storage_rules::Install();
    size_t movies = 0, persons = 0, credits = 0;
    for (auto _ : state) {
        tools::Database db;
        std::string error;
        if (!tools::LoadSampleDatabase(folder, db, &error) || !tools::WriteMovieDatabase(db, dbPath, &error) ||
            !tools::WritePriceDatabase(db, pricesPath, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        movies = db.movies.size();
        persons = db.persons.size();
        credits = db.credits.size();
    }
    state.counters["movies"] = static_cast<double>(movies);
    state.counters["persons"] = static_cast<double>(persons);
    state.counters["credits"] = static_cast<double>(credits);
    state.counters["database_MB"] = static_cast<double>(FileSize(dbPath)) / 1e6;
    state.counters["prices_MB"] = static_cast<double>(FileSize(pricesPath)) / 1e6;
}
BENCHMARK(BuildSampleDatabase)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void OpenAndBind(benchmark::State& state, const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        state.SkipWithError(("no database at " + path + " (see the file's comment)").c_str());
        return;
    }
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

void OpenAndBindSampleDatabase(benchmark::State& state)
{
    OpenAndBind(state, SampleFolder() + "/english.movies.dat");
}
BENCHMARK(OpenAndBindSampleDatabase)->Unit(benchmark::kMillisecond);

void OpenAndBindMovieDatabase(benchmark::State& state) { OpenAndBind(state, ScaleDatabase()); }
BENCHMARK(OpenAndBindMovieDatabase)->Unit(benchmark::kMillisecond);

} // namespace

// Runs the benchmarks, then removes the sample they built.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((SampleFolder() + "/english.movies.dat").c_str());
    std::remove((SampleFolder() + "/english.movies.prices.dat").c_str());
    rmdir(SampleFolder().c_str());
    return 0;
}
