// The disk scan's name matching on the scale database (500,000 movies; see
// bench/scale_database.h). Figures:
//  - match_10000: 10,000 file names matched by one matcher made for them, as
//    one scan does, its reading of the index words included (target: under
//    2 s). The names are movies' titles spread over the whole database,
//    written as files are named (dots, years, picture sizes, an article in
//    front, a numeral, an "&"), and one name in ten that is no title;
//  - match_10000_warm: the same names again on a matcher that has read the
//    words already;
//  - found: how many names gave the movie they were made from.
// SCAN_MATCH_ANSWERS=<file> writes every name with the movie row it gave,
// to tell that a faster matcher gives the same answers.
#include "app/schema.h"
#include "bench/bench_short.h"
#include "app/textkeys.h"
#include "bench/scale_database.h"
#include "services/scan_match.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Name {
    wxString text;
    int movie; // the movie it was made from, 0 none
};

std::vector<Name> MakeNames(int count)
{
    std::vector<Name> names;
    const int movies = MovieTable.GetSize() - 1;
    if (movies <= 0)
        return names;
    const int step = std::max(1, movies / count);
    for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
        if (i % 10 == 9) {
            names.push_back({wxString::Format("DSC_%04d", i), 0});
            continue;
        }
        const int row = 1 + (i * step) % movies;
        const char* stored = col::Title(MovieTable[row]);
        std::string title = latin1::DisplayTitle(stored ? stored : "");
        const int year = static_cast<int>(col::Year(MovieTable[row]));
        switch (i % 5) {
        case 0:
            for (char& c : title)
                if (c == ' ')
                    c = '.';
            title += "." + std::to_string(year) + ".1080p.x264";
            break;
        case 1:
            title += " (" + std::to_string(year) + ")";
            break;
        case 2:
            title += " 1920x1080";
            break;
        case 3:
            for (char& c : title)
                if (c == ' ')
                    c = '_';
            break;
        default:
            title += " & Friends II";
            break;
        }
        names.push_back({latin1::ToWx(title), row});
    }
    return names;
}

void Run(benchmark::State& state, bool warm)
{
    if (!OpenScaleDatabaseOnce(state))
        return;
    const std::vector<Name> names = MakeNames(10000);
    ScanMatcher reused;
    if (warm)
        for (const Name& n : names)
            benchmark::DoNotOptimize(reused.Match(n.text));
    int found = 0;
    double worstMs = 0;
    for (auto _ : state) {
        ScanMatcher fresh;
        ScanMatcher& matcher = warm ? reused : fresh;
        found = 0;
        const auto start = Clock::now();
        for (const Name& n : names) {
            const int movie = matcher.Match(n.text);
            if (n.movie != 0 && movie == n.movie)
                ++found;
        }
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (const char* answers = std::getenv("SCAN_MATCH_ANSWERS")) {
        ScanMatcher matcher;
        std::ofstream out(answers);
        for (const Name& n : names)
            out << n.text.utf8_str() << '\t' << matcher.Match(n.text) << '\n';
    }
    state.counters["names"] = static_cast<double>(names.size());
    state.counters["found"] = found;
    state.counters["worst_ms"] = worstMs;
}

void BM_Match10000(benchmark::State& state) { Run(state, false); }
void BM_Match10000Warm(benchmark::State& state) { Run(state, true); }

} // namespace

BENCHMARK(BM_Match10000)->Name("match_10000")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_Match10000Warm)->Name("match_10000_warm")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

BENCHMARK_MAIN();
