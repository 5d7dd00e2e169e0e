// The movie filter search on the scale database, each filter alone and the
// slowest pairs, every run building its candidate list afresh (the genre
// also with the title list filled first, as start-up's pass fills it before
// a user filters: FilterOrdered); and the person
// filter by profession and detail, afresh and repeated:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat filter_bench
// Targets: every single movie filter and the slowest two-filter combination
// under 150 ms; the person filter by profession and detail under 300 ms on
// 2,000,000 persons, cached for a repeat. found= the rows of the result.
#include "app/combo_values.h"
#include "bench/bench_short.h"
#include "app/prices.h"
#include "app/row_list.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"
#include "search/movie_filter.h"
#include "search/person_filter.h"
#include "services/list_passes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Setter = void (*)(MovieFilterValues&);

// With `ordered`, the title list is filled first, as start-up's list pass
// fills it before a user filters; without, the search walks the chain itself.
void FilterWith(benchmark::State& state, Setter set, bool ordered)
{
    if (!OpenScaleDatabase(state, true))
        return;
    if (ordered)
        RunChainPass(MovieOrderChains, col::Next, MoviesByTitle, MoviesByTitle.Claim(MovieOrderChains.GetSize()));
    MovieFilterValues v;
    v.m_CurrentYear = CurrentYear();
    set(v);
    size_t found = 0;
    for (auto _ : state) {
        MovieFilterSearch search;
        search.Run(v);
        found = search.m_Found.size();
        benchmark::DoNotOptimize(search.m_Found.data());
    }
    state.counters["found"] = static_cast<double>(found);
    MoviesByTitle.Forget();
    CloseScaleDatabase();
}

void Filter(benchmark::State& state, Setter set) { FilterWith(state, set, false); }
void FilterOrdered(benchmark::State& state, Setter set) { FilterWith(state, set, true); }

#define FILTER(name, body) \
    BENCHMARK_CAPTURE(Filter, name, [](MovieFilterValues& v) { body; })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))
// The genre with the title list filled, as the program meets it.
BENCHMARK_CAPTURE(FilterOrdered, genre, [](MovieFilterValues& v) { v.m_Genre = 1; })
    ->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

FILTER(year_2000, v.m_Year = v.m_CurrentYear - 2000 + 1);
FILTER(genre, v.m_Genre = 1);
FILTER(genre2, v.m_Genre2 = 2);
FILTER(country, v.m_Country = 1);
FILTER(mpaa, v.m_Mpaa = 6);
FILTER(series, v.m_MovieOrSeries = 2);
FILTER(black_and_white, v.m_BwOrColor = 1);
FILTER(silent, v.m_SilentOrTalkie = 1);
FILTER(store_media_type, v.m_MediaType = 1);
FILTER(store_packed, v.m_Packed = 1);
FILTER(not_rated, v.m_Rating = 1);
FILTER(running_time, v.m_RunningTime = 7);
FILTER(release_date, v.m_ReleaseDate = 10);
FILTER(edition, v.m_Edition = 1);
FILTER(image, v.m_Image = 1);
FILTER(studio, v.m_Studio = 1);
FILTER(sound, v.m_Sound = 1);
FILTER(language, v.m_Language = 1);
FILTER(subtitle, v.m_Subtitle = 1);
FILTER(detail, v.m_Detail = 1);
FILTER(offers, v.m_Status = 5);
FILTER(offers_running_time, v.m_Status = 5; v.m_RunningTime = 7);
FILTER(not_rated_and_language, v.m_Rating = 1; v.m_Language = 1);
FILTER(media_type_and_running_time, v.m_MediaType = 1; v.m_RunningTime = 7);
FILTER(running_time_and_sound, v.m_RunningTime = 7; v.m_Sound = 1);
FILTER(genre_and_country, v.m_Genre = 1; v.m_Country = 1);

// The profession with the most persons and its most frequent detail.
void BusiestProfession(int& profession, int& detail)
{
    profession = 1;
    int most = -1;
    for (int r = 0; r < ProfessionPersonLists.GetSize(); ++r) {
        const int n = c4_View(col::Block(ProfessionPersonLists[r])).GetSize();
        if (n > most) {
            most = n;
            profession = r + 1;
        }
    }
    std::vector<int> counts(256, 0);
    for (int c = 1; c < CreditTable.GetSize(); ++c)
        if (col::Profession(CreditTable[c]) == profession - 1) {
            const int d = col::ProfessionDetail(CreditTable[c]);
            if (d > 0 && d < 256)
                ++counts[static_cast<size_t>(d)];
        }
    detail = 0;
    for (int d = 1; d < 256; ++d)
        if (counts[static_cast<size_t>(d)] > counts[static_cast<size_t>(detail)])
            detail = d;
}

void BM_person_profession_and_detail(benchmark::State& state)
{
    if (!OpenScaleDatabase(state, true))
        return;
    PersonFilterValues v;
    BusiestProfession(v.m_Profession, v.m_Detail);
    const bool repeat = state.range(0) != 0;
    PersonFilterSearch kept;
    if (repeat)
        kept.Run(v, true);
    size_t found = 0;
    for (auto _ : state) {
        PersonFilterSearch fresh;
        PersonFilterSearch& search = repeat ? kept : fresh;
        search.Run(v, true);
        found = search.m_Found.size();
        benchmark::DoNotOptimize(search.m_Found.data());
    }
    state.counters["persons"] = DatabasePersonCount;
    state.counters["found"] = static_cast<double>(found);
    state.counters["profession"] = v.m_Profession;
    state.counters["detail"] = v.m_Detail;
    CloseScaleDatabase();
}
BENCHMARK(BM_person_profession_and_detail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

BENCHMARK_MAIN();
