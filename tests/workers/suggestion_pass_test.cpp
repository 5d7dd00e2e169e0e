// Level 0 of the word search: the first six words at once, the rest of the
// bucket from a suggestion pass, and a newer search that makes the older
// pass stale.
#include "services/list_passes.h"
#include "tests/workers/worker_fixture.h"

#include <thread>

using namespace workertest;
using namespace std::chrono_literals;

namespace {

class SuggestionPass : public WorkerTest {};

} // namespace

TEST_F(SuggestionPass, bucket_sizes_decide_whether_a_pass_runs)
{
    // Bucket b holds the number of words of its row.
    const std::vector<int> sizes = {0, 1, 5, 6, 7, 8, 2500};
    std::vector<std::vector<int>> orders = MakeWordIndex(TitleWordIndex, sizes);
    struct Row {
        const char* tag;
        int bucket;
        bool pass;
    };
    const Row rows[] = {
        {"an empty bucket", 0, false},
        {"one word", 1, false},
        {"five words", 2, false},
        {"exactly six words: no pass", 3, false},
        {"seven words: a pass that appends one", 4, true},
        {"eight words", 5, true},
        {"a large bucket", 6, true},
    };
    for (const Row& row : rows) {
        const int before = RunningWorkers.load();
        const int count = StartSuggestions(true, row.bucket);
        const std::vector<int>& order = orders[static_cast<size_t>(row.bucket)];
        EXPECT_EQ(count, static_cast<int>(order.size())) << row.tag;
        if (!row.pass) {
            EXPECT_EQ(RunningWorkers.load(), before) << row.tag;
            EXPECT_TRUE(TitleSuggestionLevel0.IsFinished()) << row.tag;
        }
        // The first six are there at once, whatever the pass does.
        EXPECT_GE(TitleSuggestionLevel0.Count(), std::min<int>(6, count)) << row.tag;
        ASSERT_TRUE(WaitForWorkers(10s)) << row.tag;
        EXPECT_TRUE(TitleSuggestionLevel0.IsFinished()) << row.tag;
        EXPECT_EQ(Rows(TitleSuggestionLevel0), order) << row.tag;
    }
}

TEST_F(SuggestionPass, names_fill_their_own_list_and_bad_buckets_give_none)
{
    std::vector<std::vector<int>> names = MakeWordIndex(NameWordIndex, {0, 40});
    EXPECT_EQ(StartSuggestions(false, 1), 40);
    ASSERT_TRUE(WaitForWorkers(10s));
    EXPECT_EQ(Rows(NameSuggestionLevel0), names[1]);

    for (int bucket : {-1, 36, 1000}) {
        EXPECT_EQ(StartSuggestions(false, bucket), 0) << bucket;
        EXPECT_EQ(NameSuggestionLevel0.Count(), 0) << bucket;
        EXPECT_TRUE(NameSuggestionLevel0.Ready(1)) << bucket;
    }
}

TEST_F(SuggestionPass, a_newer_search_makes_the_older_pass_stop)
{
    // A bucket big enough that its pass is still running when the next
    // character starts a new search.
    std::vector<std::vector<int>> orders = MakeWordIndex(TitleWordIndex, {400000, 9});
    StartSuggestions(true, 0);
    const uint64_t older = TitleSuggestionLevel0.Generation();
    StartSuggestions(true, 1);
    EXPECT_GT(TitleSuggestionLevel0.Generation(), older);
    ASSERT_TRUE(WaitForWorkers(10s));
    // Only the newer search's words: nothing of the older bucket got in.
    EXPECT_EQ(Rows(TitleSuggestionLevel0), orders[1]);
    EXPECT_TRUE(TitleSuggestionLevel0.IsFinished());
}

TEST_F(SuggestionPass, a_damaged_bucket_ends_short_and_the_wait_still_ends)
{
    // A link back to a word met before ends the bucket's words there, each
    // word listed once, whether the loop goes back into the first six (shown
    // at once, before the pass) or to a word the pass met itself; a bucket
    // large enough is walked in stretches.
    struct Row {
        const char* tag;
        int words;
        int from;   // the word (by its place in the bucket's order) whose link is damaged
        int to;     // the word it links back to
    };
    const Row rows[] = {
        {"a loop among the first six", 10, 4, 1},
        {"a loop after the first six back into them", 10, 7, 2},
        {"a loop after the first six back to the seventh", 10, 8, 6},
        {"a long bucket looping back into the first six", 70000, 69990, 3},
        {"a long bucket looping back to a word of its own", 70000, 69990, 50000},
    };
    for (const Row& row : rows) {
        std::vector<int> order = ShuffledRows(row.words, 11);
        c4_View words = MakeChain(row.words, order);
        col::Next(words[order[static_cast<size_t>(row.from)]]) = order[static_cast<size_t>(row.to)];
        TitleWordIndex = c4_View();
        TitleWordIndex.SetSize(36);
        col::Block(TitleWordIndex[0]) = words;
        EXPECT_EQ(StartSuggestions(true, 0), row.words) << row.tag;
        ASSERT_TRUE(WaitForWorkers(10s)) << row.tag;
        // The reader waiting for all the words is released: the list is finished.
        EXPECT_TRUE(TitleSuggestionLevel0.Ready(row.words)) << row.tag;
        order.resize(static_cast<size_t>(row.from) + 1);
        EXPECT_EQ(Rows(TitleSuggestionLevel0), order) << row.tag;
    }
}
