// The list passes over the order chains, on small in-memory chains, and on
// their workers with a reader on another thread.
#include "services/list_passes.h"
#include "tests/workers/worker_fixture.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <string>
#include <thread>

using namespace workertest;
using namespace std::chrono_literals;

namespace {

class ListPass : public WorkerTest {};

} // namespace

TEST_F(ListPass, walks_each_chain_in_its_order_and_ends_at_zero)
{
    const std::vector<int> title = {3, 1, 4, 2, 5};
    const std::vector<int> rating = {5, 4, 3, 2, 1};
    c4_View chain = MakeChain(5, title);
    // The same view carries the rating chain beside the title chain.
    int previous = 0;
    for (int id : rating) {
        col::RatingNext(chain[previous]) = id;
        previous = id;
    }
    RowList byTitle, byRating;
    PassResult t = RunChainPass(chain, col::Next, byTitle, byTitle.Restart(5));
    PassResult r = RunChainPass(chain, col::RatingNext, byRating, byRating.Restart(5));
    EXPECT_EQ(t.m_End, PassEnd::Done);
    EXPECT_EQ(Rows(byTitle), title);
    EXPECT_EQ(r.m_End, PassEnd::Done);
    EXPECT_EQ(Rows(byRating), rating);
    EXPECT_TRUE(byTitle.IsFinished());
    EXPECT_TRUE(byRating.IsFinished());
}

TEST_F(ListPass, damaged_chains_end_the_pass_with_the_rows_met_so_far)
{
    struct Row {
        const char* tag;
        std::vector<std::pair<int, int>> links;   // (row, value)
        int rows;
        PassEnd end;
        std::vector<int> listed;
    };
    const Row rows[] = {
        {"a head of 0 gives an empty list at once", {{0, 0}}, 4, PassEnd::Done, {}},
        {"a link past the view", {{0, 2}, {2, 9}}, 4, PassEnd::Damaged, {2}},
        {"a negative link", {{0, 1}, {1, -3}}, 4, PassEnd::Damaged, {1}},
        {"a loop back to an earlier row", {{0, 1}, {1, 2}, {2, 3}, {3, 1}}, 4, PassEnd::Damaged, {1, 2, 3}},
        {"a row linking to itself", {{0, 4}, {4, 4}}, 4, PassEnd::Damaged, {4}},
        {"an empty view", {}, -1, PassEnd::Done, {}},
    };
    for (const Row& row : rows) {
        c4_View chain;
        if (row.rows >= 0)
            chain.SetSize(row.rows + 1);
        for (auto [id, value] : row.links)
            col::Next(chain[id]) = value;
        RowList list;
        PassResult result = RunChainPass(chain, col::Next, list, list.Restart(std::max(row.rows, 0)));
        EXPECT_EQ(result.m_End, row.end) << row.tag;
        EXPECT_EQ(Rows(list), row.listed) << row.tag;
        EXPECT_TRUE(list.IsFinished()) << row.tag;
        // The same walk with its head of a row or two taken first, as a
        // pass's starter takes it, and the rest after it.
        for (int limit : {1, 2}) {
            RowList split;
            {
                RowList::Writer writer(split, split.Restart(std::max(row.rows, 0)));
                const int first = chain.GetSize() > 0 ? static_cast<int>(col::Next(chain[0])) : 0;
                const PassHead head = WalkHead(chain, col::Next, first, limit, writer);
                if (head.m_Next != 0)
                    WalkChain(chain, col::Next, head.m_Next, writer, nullptr, head.m_Walked);
            }
            EXPECT_EQ(Rows(split), row.listed) << row.tag << ", a head of " << limit;
            EXPECT_TRUE(split.IsFinished()) << row.tag << ", a head of " << limit;
        }
    }
}

// A long chain is walked in stretches side by side; whatever its links, the
// list must hold what a walk link by link meets, and end the same way.
TEST_F(ListPass, a_long_chain_lists_what_a_walk_link_by_link_meets_sound_or_damaged)
{
    const int n = 120000;
    const std::vector<int> order = ShuffledRows(n, 5);
    struct Case {
        const char* tag;
        std::vector<std::pair<int, int>> links;   // (index in the order, new link), after the sound chain
    };
    const auto at = [&](int i) { return order[static_cast<size_t>(i)]; };
    // The first place from `i` on whose row starts a stretch (a multiple of
    // the spacing of 64), or does not.
    const auto place = [&](int i, bool start) {
        while ((at(i) % 64 == 0) != start)
            ++i;
        return i;
    };
    // The first place from `i` on whose row is no start's, while the start's
    // place just below that row id comes later in the chain: a link read as
    // a start's mark there must not be taken for that start's.
    std::vector<int> placeOf(static_cast<size_t>(n) + 1);
    for (int k = 0; k < n; ++k)
        placeOf[static_cast<size_t>(at(k))] = k;
    const auto beforeItsStart = [&](int i) {
        while (at(i) % 64 == 0 || at(i) < 64 || placeOf[static_cast<size_t>(at(i) / 64 * 64)] <= i)
            ++i;
        return i;
    };
    // Negative links whose other bits name a row of the view.
    const int hidden = INT_MIN + at(n / 2);
    const Case cases[] = {
        {"a sound chain", {}},
        {"a chain in row order", {}},
        // Every row id that starts a stretch comes last: the stretch the walk
        // goes on from holds nearly the whole chain, many times what a
        // walker keeps before it logs its rows.
        {"a chain that meets the stretches' starts only at its end", {}},
        {"a loop back to the head's part", {{n - 1, at(100)}}},
        {"a loop back to the row the stretches start from", {{n - 1, at(8192)}}},
        // The last link walked one by one leads to the row the stretches
        // would start from: that row is damage, not a start.
        {"a link past the view where the stretches start", {{8191, n + 7}}},
        {"a link far past the view where the stretches start", {{8191, 1 << 30}}},
        {"a negative link where the stretches start", {{8191, -1}}},
        {"a loop back to the head where the stretches start", {{8191, at(100)}}},
        {"a loop back to the middle", {{n - 1, at(n / 2)}}},
        {"a link past the view far along", {{n - 5000, n + 7}}},
        {"a negative link far along", {{n / 3, -1}}},
        {"a negative link naming a row far along", {{place(n / 3, false), hidden}}},
        {"a negative link at a stretch's start", {{place(n / 3, true), -1}}},
        {"a negative link before the start's place below its row", {{beforeItsStart(n / 3), -1}}},
        {"a negative link naming a row at a stretch's start", {{place(n / 3, true), hidden}}},
        {"a row linking to itself far along", {{n / 2, at(n / 2)}}},
        {"an early end leaves rows off the chain", {{n / 4, 0}}},
        {"an early end, and the rows off the chain loop", {{n / 4, 0}, {n - 1, at(n / 4 + 1)}}},
        {"a row off the chain leading into it", {{n / 4, 0}, {n / 4 + 1, at(n / 2)}}},
        {"two rows leading to one", {{n / 3, at(2 * n / 3)}}},
    };
    for (const Case& c : cases) {
        std::vector<int> rows = order;
        if (std::string(c.tag) == "a chain in row order")
            std::sort(rows.begin(), rows.end());
        if (std::string(c.tag) == "a chain that meets the stretches' starts only at its end")
            std::stable_partition(rows.begin(), rows.end(), [](int r) { return r % 64 != 0; });
        c4_View chain = MakeChain(n, rows);
        for (auto [index, link] : c.links)
            col::Next(chain[rows[static_cast<size_t>(index)]]) = link;
        // What the walk link by link meets.
        std::vector<int> expected;
        std::vector<bool> met(static_cast<size_t>(n) + 1, false);
        PassEnd end = PassEnd::Done;
        for (int id = col::Next(chain[0]); id != 0; id = col::Next(chain[id])) {
            if (id <= 0 || id > n || met[static_cast<size_t>(id)]) {
                end = PassEnd::Damaged;
                break;
            }
            met[static_cast<size_t>(id)] = true;
            expected.push_back(id);
        }
        RowList list;
        const PassResult result = RunChainPass(chain, col::Next, list, list.Restart(n));
        EXPECT_EQ(result.m_End, end) << c.tag;
        EXPECT_EQ(result.m_Rows, static_cast<int>(expected.size())) << c.tag;
        EXPECT_TRUE(Rows(list) == expected) << c.tag << ": " << list.Count() << " rows, " << expected.size()
                                            << " expected";
        EXPECT_TRUE(list.IsFinished()) << c.tag;
        // With the head a pass's starter walks taken first, and the rest
        // after it: a link back into the head is damage all the same.
        RowList split;
        {
            RowList::Writer writer(split, split.Restart(n));
            const PassHead head = WalkHead(chain, col::Next, col::Next(chain[0]), 512, writer);
            EXPECT_EQ(split.Count(), std::min<int>(512, static_cast<int>(expected.size()))) << c.tag;
            if (head.m_Next != 0)
                WalkChain(chain, col::Next, head.m_Next, writer, nullptr, head.m_Walked);
        }
        EXPECT_TRUE(Rows(split) == expected) << c.tag << " (head first): " << split.Count() << " rows, "
                                             << expected.size() << " expected";
    }
}

// A sound long chain is walked in stretches after its first rows, also when
// a pass's starter walked a head of it before and published those rows: the
// list's room left for the stretches is then smaller by the head, and so are
// the rows still to meet. Falling back to the walk link by link there lists
// the same rows, only several times slower on a large chain.
TEST_F(ListPass, a_sound_long_chain_is_walked_in_stretches_after_a_head_or_none)
{
    const int n = 120000;
    const std::vector<int> order = ShuffledRows(n, 13);
    c4_View chain = MakeChain(n, order);
    for (int headRows : {0, 1, 512, 5000}) {
        RowList list;
        PassResult result;
        {
            RowList::Writer writer(list, list.Restart(n));
            std::vector<int> walked;
            int first = col::Next(chain[0]);
            if (headRows > 0) {
                const PassHead head = WalkHead(chain, col::Next, first, headRows, writer);
                ASSERT_EQ(list.Count(), headRows);
                first = head.m_Next;
                walked = head.m_Walked;
            }
            result = WalkChain(chain, col::Next, first, writer, nullptr, walked);
        }
        EXPECT_EQ(result.m_End, PassEnd::Done) << "a head of " << headRows;
        EXPECT_EQ(result.m_Rows, n - headRows) << "a head of " << headRows;
        EXPECT_GT(result.m_Stretched, n / 2) << "a head of " << headRows;
        EXPECT_TRUE(Rows(list) == order) << "a head of " << headRows << ": " << list.Count() << " rows";
    }
}

TEST_F(ListPass, a_long_pass_into_a_list_made_stale_or_too_short_stops)
{
    const int n = 100000;
    c4_View chain = MakeChain(n, ShuffledRows(n, 9));
    RowList full;
    PassResult result = RunChainPass(chain, col::Next, full, full.Restart(n / 2));
    EXPECT_EQ(result.m_End, PassEnd::Stale);
    EXPECT_EQ(full.Count(), n / 2);
}

TEST_F(ListPass, the_stop_request_ends_a_long_pass)
{
    const int n = 100000;
    c4_View chain = MakeChain(n, ShuffledRows(n));
    RowList list;
    std::atomic<bool> stop{true};
    PassResult result = RunChainPass(chain, col::Next, list, list.Restart(n), &stop);
    EXPECT_EQ(result.m_End, PassEnd::Stopped);
    EXPECT_LT(list.Count(), n);
    EXPECT_TRUE(list.IsFinished());
}

TEST_F(ListPass, each_ordered_list_gets_one_pass_on_a_worker)
{
    const int movies = 3000, persons = 5000;
    const std::vector<int> title = ShuffledRows(movies, 1), rating = ShuffledRows(movies, 2),
                           popularity = ShuffledRows(movies, 3), names = ShuffledRows(persons, 4);
    MovieOrderChains = MakeChain(movies, title);
    int previous = 0;
    for (int id : rating)
        col::RatingNext(MovieOrderChains[previous]) = id, previous = id;
    previous = 0;
    for (int id : popularity)
        col::PopularityNext(MovieOrderChains[previous]) = id, previous = id;
    PersonOrderChains = MakeChain(persons, names);

    RowList* lists[] = {&MoviesByTitle, &MoviesByRating, &MoviesByPopularity, &PersonsByName};
    const std::vector<int>* orders[] = {&title, &rating, &popularity, &names};
    for (RowList* list : lists)
        EXPECT_TRUE(StartListPass(*list));
    // While (or after) the first passes run, a second start of any list is refused.
    for (RowList* list : lists)
        EXPECT_FALSE(StartListPass(*list));
    ASSERT_TRUE(WaitForWorkers(10s));
    EXPECT_EQ(RunningWorkers.load(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lists[i]->IsFinished()) << i;
        EXPECT_EQ(Rows(*lists[i]), *orders[i]) << i;
    }
    RowList notOrdered;
    EXPECT_FALSE(StartListPass(notOrdered));
}

// A pass's starter walks its head itself: the first page's rows are there
// when the start returns, before its worker has run; a chain no longer than
// the head needs no worker at all.
TEST_F(ListPass, a_started_pass_has_its_first_rows_published_at_once)
{
    const int n = 3000;
    const std::vector<int> order = ShuffledRows(n, 6);
    c4_View chain = MakeChain(n, order);
    RowList list;
    ASSERT_TRUE(StartChainPass(chain, col::Next, list));
    ASSERT_GE(list.Count(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(list.At(i), order[static_cast<size_t>(i)]) << i;
    ASSERT_TRUE(WaitForWorkers(10s));
    EXPECT_TRUE(list.IsFinished());
    EXPECT_EQ(Rows(list), order);

    const std::vector<int> few = ShuffledRows(100, 7);
    c4_View shortChain = MakeChain(100, few);
    RowList small;
    ASSERT_TRUE(StartChainPass(shortChain, col::Next, small));
    EXPECT_TRUE(small.IsFinished());
    EXPECT_EQ(RunningWorkers.load(), 0);
    EXPECT_EQ(Rows(small), few);
}

// Under ThreadSanitizer this is the check of the publishing rules: a reader
// on another thread reads the count and every published row while the pass
// appends, and sees the count only grow and each row as the chain has it.
TEST_F(ListPass, a_concurrent_reader_sees_a_growing_prefix_of_the_chain)
{
    const int n = 200000;
    const std::vector<int> order = ShuffledRows(n, 11);
    c4_View chain = MakeChain(n, order);
    RowList list;
    RowList::Ticket ticket = list.Restart(n);

    std::atomic<bool> readerFailed{false};
    int readerLooks = 0;
    std::thread reader([&] {
        int seen = 0;
        while (!readerFailed) {
            const bool finished = list.IsFinished();
            const int count = list.Count();
            if (count < seen)
                readerFailed = true;
            for (int i = seen; i < count; ++i)
                if (list.At(i) != order[static_cast<size_t>(i)])
                    readerFailed = true;
            seen = count;
            ++readerLooks;
            if (finished)
                break;
            std::this_thread::yield();
        }
        if (seen != n)
            readerFailed = true;
    });
    std::thread pass([&] { RunChainPass(chain, col::Next, list, ticket); });
    pass.join();
    reader.join();
    EXPECT_FALSE(readerFailed);
    EXPECT_GT(readerLooks, 0);
    EXPECT_EQ(list.Count(), n);
}
