// The word search on the scale database (2,000,000 persons; see
// bench/scale_database.h). Figures:
//  - first_letter: from the first typed character to its suggestions
//    computed (level 0 built, the first six words read, the pass started,
//    the character matched), for every first letter and digit of titles and
//    of names; worst_ms is the slowest letter (target: under 16 ms);
//  - choose_frequent: choosing the most frequent first word, "the" for
//    titles and the name word with the most names, until its results and
//    suggestions are built (target: under 100 ms to the first page);
//  - choose_second: narrowing that word by its first follower.
// The word index is read only by a search: binding the database reads no
// row of it, so it adds nothing to start-up.
#include "app/row_list.h"
#include "bench/bench_short.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "bench/scale_database.h"
#include "search/word_search.h"
#include "services/thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

void WaitForLevel0(WordSearch& s)
{
    while (!s.RowsReady(s.RowCount()))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void FirstLetter(benchmark::State& state, bool movies)
{
    if (!OpenScaleDatabaseOnce(state))
        return;
    WordSearch search(movies, movies ? TitleSuggestionLevel0 : NameSuggestionLevel0, StartSuggestions);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    double worst = 0, total = 0;
    int measured = 0, words = 0;
    char worstLetter = '?';
    for (auto _ : state) {
        for (char c : letters) {
            SearchBoxTexts box;
            const auto start = Clock::now();
            search.StartSearch(c);
            const MatchResult r = search.ShowSuggestions(wxString(c), box);
            const double ms = Ms(start);
            benchmark::DoNotOptimize(r);
            if (search.RowCount() == 0)
                continue; // no word begins with it
            words += search.RowCount();
            total += ms;
            ++measured;
            if (ms > worst) {
                worst = ms;
                worstLetter = c;
            }
            WaitForLevel0(search);
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = measured ? total / measured : 0;
    state.counters["worst_letter"] = worstLetter;
    state.counters["words"] = state.iterations() ? words / static_cast<double>(state.iterations()) : 0;
    WaitForWorkers(std::chrono::seconds(10));
}

// The word of the index with the most occurrences, by its bucket and row.
void MostFrequentWord(bool movies, int& bucket, int& row)
{
    const c4_View& index = movies ? TitleWordIndex : NameWordIndex;
    const c4_View& rowsView = movies ? TitleWordRows : NameWordRows;
    int best = -1;
    for (int b = 0; b < index.GetSize(); ++b) {
        c4_View words = col::Block(index[b]);
        c4_View rows = col::Block(rowsView[b]);
        for (int w = 1; w < words.GetSize(); ++w) {
            int n = 0;
            for (int r = col::ItemsHead(words[w]); r > 0 && r < rows.GetSize(); r = col::ItemNext(rows[r]))
                ++n;
            if (n > best) {
                best = n;
                bucket = b;
                row = w;
            }
        }
    }
}

void ChooseFrequent(benchmark::State& state, bool movies)
{
    if (!OpenScaleDatabaseOnce(state))
        return;
    WordSearch search(movies, movies ? TitleSuggestionLevel0 : NameSuggestionLevel0, StartSuggestions);
    int bucket = 0, row = 0;
    MostFrequentWord(movies, bucket, row);
    c4_View words = col::Block((movies ? TitleSuggestionWords : NameSuggestionWords)[bucket]);
    const wxString word = latin1::ToWx(static_cast<const char*>(col::WordText(words[row])));
    double firstMs = 0, secondMs = 0;
    int results = 0, second = 0, suggestions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SearchBoxTexts box;
        search.StartSearch(word[0]);
        WaitForLevel0(search);
        if (search.ShowSuggestions(word, box) != MatchResult::Matched) {
            state.SkipWithError("the word is not suggested");
            return;
        }
        state.ResumeTiming();
        auto start = Clock::now();
        ChooseResult r = search.Choose(search.m_Selected, box);
        firstMs = std::max(firstMs, Ms(start));
        benchmark::DoNotOptimize(r);
        results = search.ResultCount(1);
        suggestions = search.RowCount();
        state.PauseTiming();
        if (search.RowCount() > 0) {
            start = Clock::now();
            search.Choose(0, box);
            secondMs = std::max(secondMs, Ms(start));
            second = search.ResultCount(2);
        }
        state.ResumeTiming();
    }
    state.SetLabel(word.utf8_string());
    state.counters["choose_worst_ms"] = firstMs;
    state.counters["results"] = results;
    state.counters["followers"] = suggestions;
    state.counters["second_worst_ms"] = secondMs;
    state.counters["second_results"] = second;
    WaitForWorkers(std::chrono::seconds(10));
}

void BM_FirstLetterTitles(benchmark::State& state) { FirstLetter(state, true); }
void BM_FirstLetterNames(benchmark::State& state) { FirstLetter(state, false); }
void BM_ChooseFrequentTitleWord(benchmark::State& state) { ChooseFrequent(state, true); }
void BM_ChooseFrequentNameWord(benchmark::State& state) { ChooseFrequent(state, false); }

BENCHMARK(BM_FirstLetterTitles)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_FirstLetterNames)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_ChooseFrequentTitleWord)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(BM_ChooseFrequentNameWord)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

BENCHMARK_MAIN();
