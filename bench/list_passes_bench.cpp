// The four list passes (movies by title, rating and popularity, persons by
// name) on the scale database that the builder makes on demand:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat list_passes_bench
// Each iteration opens the database afresh, so the passes pay for decoding
// the chain columns as they do at the program's first ShowAll. Figures:
//  - four_passes_ms: the four passes on their workers, at once (or one
//    after another), from their start until every list is finished, in
//    real time (target: under 0.5 s at once);
//  - first_page_ms: from the start of the passes until the first page (200
//    rows) of the title list is readable, with all four running (target:
//    under 20 ms);
//  - title_ms ... persons_ms: when each list was finished (at once), or how
//    long each pass took (one after another).
#include "app/row_list.h"
#include "bench/bench_short.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"
#include "services/thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFirstPage = 200;

// The four passes at once, each on its worker, into fresh lists.
void FourListPasses(benchmark::State& state, bool concurrent)
{
    double firstPageTotal = 0, firstPageWorst = 0;
    double passMs[4] = {0, 0, 0, 0};
    double allMs = 0;
    long long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenScaleDatabase(state))
            return;
        auto lists = std::make_unique<RowList[]>(4);
        const c4_View chains[4] = {MovieOrderChains, MovieOrderChains, MovieOrderChains, PersonOrderChains};
        const c4_IntProp* links[4] = {&col::Next, &col::RatingNext, &col::PopularityNext, &col::Next};
        state.ResumeTiming();

        const auto start = Clock::now();
        double firstPage = -1;
        // The GUI thread's part: look at the title list until its first page
        // is there, then wait for the passes.
        double finished[4] = {-1, -1, -1, -1};
        auto watch = [&](int upTo) {
            for (;;) {
                const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (firstPage < 0 && lists[0].Ready(kFirstPage))
                    firstPage = now;
                bool done = true;
                for (int i = 0; i < upTo; ++i) {
                    if (finished[i] < 0 && lists[i].IsFinished())
                        finished[i] = now;
                    done = done && finished[i] >= 0;
                }
                if (done)
                    return;
                // A look now and then, as the program's thread looks between
                // its events: a thread spinning here would take a core from
                // the passes it waits for.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        };
        for (int i = 0; i < 4; ++i) {
            StartChainPass(chains[i], *links[i], lists[i], i == 3 ? PersonListPass : MovieListPass);
            if (!concurrent)
                watch(i + 1);
        }
        watch(4);
        for (int i = 0; i < 4; ++i)
            passMs[i] += finished[i] - (concurrent || i == 0 ? 0 : finished[i - 1]);
        allMs += *std::max_element(finished, finished + 4);
        if (firstPage < 0)
            firstPage = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

        state.PauseTiming();
        WaitForWorkers(std::chrono::seconds(10));
        firstPageTotal += firstPage;
        firstPageWorst = std::max(firstPageWorst, firstPage);
        rows = 0;
        for (int i = 0; i < 4; ++i)
            rows += lists[i].Count();
        lists.reset();
        CloseScaleDatabase();
        state.ResumeTiming();
    }
    if (state.iterations() > 0) {
        state.counters["four_passes_ms"] = allMs / static_cast<double>(state.iterations());
        state.counters["first_page_ms"] = firstPageTotal / static_cast<double>(state.iterations());
        state.counters["first_page_worst_ms"] = firstPageWorst;
        state.counters["rows"] = static_cast<double>(rows);
        const char* names[4] = {"title_ms", "rating_ms", "popularity_ms", "persons_ms"};
        for (int i = 0; i < 4; ++i)
            state.counters[names[i]] = passMs[i] / static_cast<double>(state.iterations());
    }
}

void FourListPassesAtOnce(benchmark::State& state) { FourListPasses(state, true); }
void FourListPassesOneAfterAnother(benchmark::State& state) { FourListPasses(state, false); }

BENCHMARK(FourListPassesAtOnce)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(FourListPassesOneAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

} // namespace

BENCHMARK_MAIN();
