// Row lists: what readers may rely on while one filler appends.
#include "tests/workers/worker_fixture.h"

#include <string>

using workertest::Rows;

TEST(RowList, published_rows_only_grow_and_never_change)
{
    RowList list;
    RowList::Ticket ticket = list.Restart(10);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsFilling());
    EXPECT_FALSE(list.IsFinished());

    const int first[] = {5, 3, 9};
    EXPECT_TRUE(list.Append(ticket, first, 3));
    EXPECT_EQ(Rows(list), (std::vector<int>{5, 3, 9}));
    EXPECT_TRUE(list.Append(ticket, 4));
    EXPECT_EQ(Rows(list), (std::vector<int>{5, 3, 9, 4}));

    list.Finish(ticket);
    EXPECT_TRUE(list.IsFinished());
    // A finished generation takes nothing more.
    EXPECT_FALSE(list.Append(ticket, 8));
    EXPECT_EQ(list.Count(), 4);
}

TEST(RowList, a_stale_ticket_appends_nothing_into_the_newer_list)
{
    RowList list;
    RowList::Ticket older = list.Restart(10);
    EXPECT_TRUE(list.Append(older, 1));
    RowList::Ticket newer = list.Restart(10);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_GT(list.Generation(), older.m_Generation);
    EXPECT_FALSE(list.IsCurrent(older));

    EXPECT_FALSE(list.Append(older, 2));
    list.Finish(older);                 // must not end the newer generation
    EXPECT_TRUE(list.IsFilling());
    EXPECT_TRUE(list.Append(newer, 7));
    EXPECT_EQ(Rows(list), std::vector<int>{7});
}

TEST(RowList, claim_hands_out_one_ticket_per_list_for_the_whole_run)
{
    RowList list;
    RowList::Ticket first = list.Claim(3);
    ASSERT_TRUE(first);
    EXPECT_FALSE(list.Claim(3)) << "a second pass while the first fills";
    list.Finish(first);
    EXPECT_FALSE(list.Claim(3)) << "a filled list is kept";
    // Restart still serves the lists that are rebuilt per search.
    EXPECT_TRUE(list.Restart(3));
}

TEST(RowList, a_full_list_keeps_what_fits_and_refuses_the_rest)
{
    RowList list;
    RowList::Ticket ticket = list.Restart(3);
    const int rows[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(list.Append(ticket, rows, 5));
    EXPECT_EQ(Rows(list), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(list.Append(ticket, 6));
}

TEST(RowList, ready_ends_every_wait)
{
    // Each row: the list's state, the rows a reader needs, and whether its
    // wait is over.
    struct Row {
        const char* tag;
        int published;
        int state;        // 0 untouched, 1 filling, 2 finished, 3 cleared
        int needed;
        bool ready;
    };
    const Row rows[] = {
        {"untouched list: nothing will come", 0, 0, 5, true},
        {"filling, page not yet published", 3, 1, 5, false},
        {"filling, page published", 5, 1, 5, true},
        {"finished short of the page", 3, 2, 5, true},
        {"cleared for a search without words", 0, 3, 1, true},
        {"filling, nothing needed", 0, 1, 0, true},
    };
    for (const Row& row : rows) {
        RowList list;
        if (row.state != 0) {
            RowList::Ticket ticket = list.Restart(10);
            for (int i = 0; i < row.published; ++i)
                list.Append(ticket, i + 1);
            if (row.state == 2)
                list.Finish(ticket);
            if (row.state == 3)
                list.Clear();
        }
        EXPECT_EQ(list.Ready(row.needed), row.ready) << row.tag;
    }
}

TEST(RowList, a_writer_publishes_in_batches_and_finishes_when_it_goes)
{
    RowList list;
    {
        RowList::Writer writer(list, list.Restart(2000));
        for (int i = 1; i <= 1500; ++i)
            ASSERT_TRUE(writer.Add(i));
        // Whole batches are out while the writer still works.
        EXPECT_GE(list.Count(), 1024);
        EXPECT_LT(list.Count(), 1500);
        EXPECT_TRUE(list.IsFilling());
    }
    EXPECT_EQ(list.Count(), 1500);
    EXPECT_TRUE(list.IsFinished());
    EXPECT_EQ(list.At(1499), 1500);

    // A writer of a stale generation stops at its next batch.
    RowList::Writer stale(list, list.Restart(2000));
    RowList::Ticket newer = list.Restart(2000);
    bool stopped = false;
    for (int i = 1; i <= 600 && !stopped; ++i)
        stopped = !stale.Add(i);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsCurrent(newer));
}

// A filler keeps rows in the slots past the published ones before it
// appends them in their order; a newer generation of the same size must get
// slots of its own, or the older filler would write into its rows.
TEST(RowList, lent_slots_stay_the_fillers_and_a_newer_generation_gets_its_own)
{
    RowList list;
    int room = 0;
    int* lent = nullptr;
    {
        RowList::Writer writer(list, list.Restart(1000));
        for (int i = 1; i <= 10; ++i)
            ASSERT_TRUE(writer.Add(i));
        lent = writer.Room(room);
        // The added rows are published first; the room is what is left.
        ASSERT_NE(lent, nullptr);
        EXPECT_EQ(list.Count(), 10);
        EXPECT_EQ(room, 990);
        for (int i = 0; i < room; ++i)
            lent[i] = 5000 + i;
        const int rows[] = {11, 12, 13};
        EXPECT_TRUE(writer.Add(rows, 3));
        EXPECT_EQ(list.Count(), 13);
        EXPECT_EQ(list.At(12), 13);

        // A newer generation of the same size while the filler still holds its
        // slots: what the older filler writes there stays out of the new rows.
        RowList::Writer newer(list, list.Restart(1000));
        for (int i = 1; i <= 40; ++i)
            ASSERT_TRUE(newer.Add(i));
        ASSERT_TRUE(newer.Flush());
        for (int i = 0; i < room; ++i)
            lent[i] = -1;
        ASSERT_EQ(list.Count(), 40);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(list.At(i), i + 1) << "row " << i;
        // The stale filler gets no more room and appends nothing.
        int staleRoom = -1;
        EXPECT_EQ(writer.Room(staleRoom), nullptr);
        EXPECT_EQ(staleRoom, 0);
        EXPECT_FALSE(writer.Add(rows, 3));
        EXPECT_EQ(list.Count(), 40);
    }
    EXPECT_TRUE(list.IsFinished());
    EXPECT_EQ(list.At(39), 40);
}

TEST(RowList, movie_list_follows_the_last_search_and_the_filter_order)
{
    struct Row {
        const char* tag;
        int lastMovieSearch;
        int sortOrder;
        RowList* expected;
    };
    const Row rows[] = {
        {"no search yet, popularity order", -1, 8, &MoviesByPopularity},
        {"after a title search the order does not matter", 0, 8, &MoviesByTitle},
        {"filter search in title order", 1, 0, &MoviesByTitle},
        {"filter search by popularity", 1, 8, &MoviesByPopularity},
        {"filter search by rating", 1, 9, &MoviesByRating},
        {"filter search by year walks the rating chain", 1, 1, &MoviesByRating},
        {"filter search by personal rating", 1, 10, &MoviesByRating},
    };
    for (const Row& row : rows)
        EXPECT_EQ(&MovieListFor(row.lastMovieSearch, row.sortOrder), row.expected) << row.tag;
}
