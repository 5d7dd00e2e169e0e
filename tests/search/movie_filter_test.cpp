// The movie filter search on a small database and collection: every
// candidate list, the movie-level and video-level filters, the offers of the
// videos mode, and the reuse of a candidate list.
#include "search/movie_filter.h"

#include "app/combo_values.h"
#include "app/prices.h"
#include "app/row_list.h"
#include "services/list_passes.h"
#include "tests/app/collection_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<int>;
constexpr int kMovies = 12;

class MovieFilterTest : public collectiontest::CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        m_Year = CurrentYear();
        m_Database = c4_Storage();
        BindMovieDatabase(m_Database);
        DatabaseMovieCount = kMovies + 1;
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        MediaTypeTable.SetSize(3); // rows 1 "DVD R1", 2 "VHS PAL"
        col::Text(MediaTypeTable[1]) = "DVD R1";
        col::Text(MediaTypeTable[2]) = "VHS PAL";

        MovieTable.SetSize(kMovies + 1);
        MovieOrderChains.SetSize(kMovies + 1);
        for (int m = 1; m <= kMovies; ++m) {
            c4_RowRef row = MovieTable[m];
            col::Title(row) = ("Movie " + std::to_string(m)).c_str();
            col::Year(row) = 1950 + m;
            col::SilentBw(row) = 0; // colour talkie
            // Title order 1..12, popularity 12..1, rating: even movies first.
            col::Next(MovieOrderChains[m - 1]) = m;
            col::PopularityNext(MovieOrderChains[m == kMovies ? 0 : m + 1]) = m;
        }
        col::Next(MovieOrderChains[kMovies]) = 0;
        col::PopularityNext(MovieOrderChains[1]) = 0;
        Rows ratingOrder{2, 4, 6, 8, 10, 12, 1, 3, 5, 7, 9, 11};
        int previous = 0;
        for (int m : ratingOrder) {
            col::RatingNext(MovieOrderChains[previous]) = m;
            previous = m;
        }
        col::RatingNext(MovieOrderChains[previous]) = 0;

        col::Year(MovieTable[1]) = m_Year;
        col::Year(MovieTable[2]) = 1894;
        col::Genres(MovieTable[3]) = 1 << 4;       // genre row 5
        col::Genres(MovieTable[4]) = (1 << 4) | 1; // rows 5 and 1
        SetCountries(5, {7});
        SetCountries(6, {300, 7}); // a row of two characters' worth
        col::Mpaa(MovieTable[7]) = 3;
        col::SeriesId(MovieTable[8]) = 81;
        col::SilentBw(MovieTable[9]) = 3;  // silent, black and white
        col::SilentBw(MovieTable[10]) = 2; // black and white talkie

        // Collection: ratings, a wish, an order, a loan and owned videos.
        SetFlags(4, 1);  // excellent
        SetFlags(5, 7);  // awful
        SetFlags(6, 3);  // good
        SetFlags(7, 8);  // wished
        SetFlags(8, 16); // ordered
        AddVideo(9, "DVD R1", "/films/nine.mkv");
        AddVideo(10, "VHS PAL", "Shelf A");
        SetFlags(9, col::FlagWord(MovieRecord(RecordOf(9))) | 64); // loaned
        CEditedRecord pack = NewPackRecord("Two", {10, 11}, "DVD R1");
        ASSERT_TRUE(SaveVideoRecord(pack));
        m_UserDvd = UserRow("DVD R1");
        m_UserVhs = UserRow("VHS PAL");

        // Stores: movie 1 on DVD (100 minutes, released this January),
        // movie 2 in a 3-pack on VHS with movie 3.
        ExistingVideoTable.SetSize(2);
        ExistingVideoChain.SetSize(2);
        c4_RowRef v = ExistingVideoTable[1];
        col::MediaType(v) = 0; // DVD R1, stored as row - 1
        col::RunningTime(v) = 100;
        col::ReleaseMonth(v) = m_Year * 13 + 1;
        col::Ref(v) = 1;
        col::FirstVideo(MovieTable[1]) = 1;
        col::VideoMediaCounts(MovieTable[1]) = "\x01\x01";
        ExistingPackTable.SetSize(2);
        col::PackSize(ExistingPackTable[1]) = 3;
        col::FirstVideo(ExistingPackTable[1]) = 1;
        ExistingPackVideoTable.SetSize(2);
        ExistingPackVideoChain.SetSize(2);
        col::MediaType(ExistingPackVideoTable[1]) = 1; // VHS PAL
        col::RunningTime(ExistingPackVideoTable[1]) = 300;
        PackLinkTable.SetSize(3);
        for (int k = 1; k <= 2; ++k) {
            col::PackRef(PackLinkTable[k]) = 1;
            col::Ref(PackLinkTable[k]) = k + 1;
            col::FirstPackLink(MovieTable[k + 1]) = k;
            col::PackMediaCounts(MovieTable[k + 1]) = "\x02\x01";
        }

        // Offers: the DVD of movie 1, then the pack (movies 2 and 3).
        PriceChanges.SetSize(3);
        SetOffer(0, 1, 0, 1, 1);
        SetOffer(1, 1, 1, 2, 2);
        SetOffer(2, 0, 1, 3, 2);
        PriceMediaFilter = wxString();
    }

    void TearDown() override
    {
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        PriceChanges = c4_View();
        CollectionTest::TearDown();
    }

    void SetCountries(int movie, std::vector<int> rows)
    {
        std::string list;
        for (int r : rows)
            AppendIdListRow(list, r);
        col::Countries(MovieTable[movie]) = list.c_str();
    }

    void SetFlags(int movie, int flags)
    {
        int record = RecordOf(movie);
        if (record == 0)
            record = AddCollectionItemRow(movie);
        col::FlagWord(MovieRecord(record)) = flags;
    }

    void SetOffer(int row, int cover, int pack, int movie, int mediaType)
    {
        c4_RowRef r = PriceChanges[row];
        col::CoverId(r) = cover;
        col::PackRef(r) = pack;
        col::RowId(r) = movie;
        col::MediaType(r) = mediaType;
    }

    int UserRow(const char* text)
    {
        for (int r = 1; r < UserMediaTypeTable.GetSize(); ++r)
            if (std::string(col::Text(UserMediaTypeTable[r])) == text)
                return r;
        ADD_FAILURE() << "no user media type " << text;
        return 0;
    }

    MovieFilterValues Values() const
    {
        MovieFilterValues v;
        v.m_CurrentYear = m_Year;
        return v;
    }

    Rows Run(const MovieFilterValues& v)
    {
        m_Search.Run(v);
        return m_Search.m_Found;
    }

    c4_Storage m_Database;
    MovieFilterSearch m_Search;
    int m_Year = 2026;
    int m_UserDvd = 0, m_UserVhs = 0;
};

TEST_F(MovieFilterTest, each_filter_alone_chooses_its_list_and_finds_its_movies)
{
    struct Row {
        const char* tag;
        void (*set)(MovieFilterValues&, int lastYear);
        int code;
        Rows found;
    } rows[] = {
        {"owned", [](MovieFilterValues& v, int) { v.m_Status = 1; }, kListOwned, {9, 10, 11}},
        {"loaned", [](MovieFilterValues& v, int) { v.m_Status = 2; }, kListLoaned, {9}},
        {"wished", [](MovieFilterValues& v, int) { v.m_Status = 3; }, kListWished, {7}},
        {"ordered", [](MovieFilterValues& v, int) { v.m_Status = 4; }, kListOrdered, {8}},
        {"rated: best first", [](MovieFilterValues& v, int) { v.m_Rating = 2; }, kListRated, {4, 6, 5}},
        {"positively rated", [](MovieFilterValues& v, int) { v.m_Rating = 3; }, kListRated, {4, 6}},
        {"negatively rated", [](MovieFilterValues& v, int) { v.m_Rating = 4; }, kListRated, {5}},
        {"excellent", [](MovieFilterValues& v, int) { v.m_Rating = 5; }, kListRated, {4}},
        {"good", [](MovieFilterValues& v, int) { v.m_Rating = 7; }, kListRated, {6}},
        {"awful", [](MovieFilterValues& v, int) { v.m_Rating = 11; }, kListRated, {5}},
        {"the first year is this year", [](MovieFilterValues& v, int) { v.m_Year = 1; }, kListYear, {1}},
        {"the last year is 1894", [](MovieFilterValues& v, int last) { v.m_Year = last; }, kListYear, {2}},
        {"genre", [](MovieFilterValues& v, int) { v.m_Genre = 5; }, kListGenre, {3, 4}},
        {"genre2", [](MovieFilterValues& v, int) { v.m_Genre2 = 1; }, kListGenre2, {4}},
        {"country, two characters an id", [](MovieFilterValues& v, int) { v.m_Country = 7; }, kListCountry, {5, 6}},
        {"country of a high row", [](MovieFilterValues& v, int) { v.m_Country = 300; }, kListCountry, {6}},
        {"MPAA", [](MovieFilterValues& v, int) { v.m_Mpaa = 4; }, kListMpaa, {7}},
        {"series", [](MovieFilterValues& v, int) { v.m_MovieOrSeries = 2; }, kListMovieOrSeries, {8}},
        {"black and white", [](MovieFilterValues& v, int) { v.m_BwOrColor = 1; }, kListBwOrColor, {9, 10}},
        {"silent", [](MovieFilterValues& v, int) { v.m_SilentOrTalkie = 1; }, kListSilentOrTalkie, {9}},
        {"store media type", [](MovieFilterValues& v, int) { v.m_MediaType = 2; }, kListStoreMediaType, {2, 3}},
        {"store packed 3-packed", [](MovieFilterValues& v, int) { v.m_Packed = 3; }, kListStorePacked, {2, 3}},
        {"store packed 4-packed", [](MovieFilterValues& v, int) { v.m_Packed = 4; }, kListStorePacked, {}},
        {"store packed, any size", [](MovieFilterValues& v, int) { v.m_Packed = 1; }, kListStorePacked, {2, 3}},
    };
    const int lastYear = m_Year - kFirstFilterYear + 1;
    for (const Row& r : rows) {
        MovieFilterValues v = Values();
        r.set(v, lastYear);
        MovieFilterSearch search;
        search.Run(v);
        EXPECT_EQ(search.m_ListCode, r.code) << r.tag;
        EXPECT_FALSE(search.m_FoundIsWholeList) << r.tag;
        EXPECT_EQ(search.m_Found, r.found) << r.tag;
    }
    EXPECT_EQ(FilterYear(lastYear + 1, m_Year), 0) << "no year below 1894";
}

TEST_F(MovieFilterTest, owned_media_types_and_packs_are_the_users_own)
{
    MovieFilterValues v = Values();
    v.m_Status = 1;
    v.m_MediaType = m_UserDvd;
    EXPECT_EQ(Run(v), (Rows{9, 10, 11})) << "the video of 9 and the pack of 10 and 11";
    EXPECT_EQ(m_Search.m_ListCode, kListOwnedMediaType);
    v.m_MediaType = m_UserVhs;
    EXPECT_EQ(Run(v), (Rows{10}));
    v.m_MediaType = 0;
    v.m_Packed = 2; // 2-packed
    EXPECT_EQ(Run(v), (Rows{10, 11}));
    EXPECT_EQ(m_Search.m_ListCode, kListOwnedPacked);
    v.m_Packed = 9; // more than 40
    EXPECT_EQ(Run(v), (Rows{}));
}

TEST_F(MovieFilterTest, no_filter_leaves_the_whole_list_to_the_grid)
{
    MovieFilterValues v = Values();
    m_Search.Run(v);
    EXPECT_EQ(m_Search.m_ListCode, kListWhole);
    EXPECT_TRUE(m_Search.m_FoundIsWholeList);
    // "Not rated" narrows the whole list, walked in the sort order rather
    // than read from a list its pass may still be filling.
    v.m_Rating = 1;
    v.m_SortOrder = 8;
    EXPECT_EQ(Run(v), (Rows{12, 11, 10, 9, 8, 7, 3, 2, 1}));
    EXPECT_FALSE(m_Search.m_FoundIsWholeList);
}

TEST_F(MovieFilterTest, lists_follow_the_sort_order)
{
    MovieFilterValues v = Values();
    v.m_Status = 1;
    EXPECT_EQ(Run(v), (Rows{9, 10, 11}));
    v.m_SortOrder = 8;
    EXPECT_EQ(Run(v), (Rows{11, 10, 9})) << "a new order builds the list again";
    v.m_SortOrder = 9;
    v.m_Status = 0;
    v.m_Rating = 2;
    EXPECT_EQ(Run(v), (Rows{4, 6, 5})) << "rating groups first, each in the sort order";
}

TEST_F(MovieFilterTest, a_candidate_list_is_reused_until_its_choice_changes_or_it_is_invalidated)
{
    MovieFilterValues v = Values();
    v.m_Status = 3;
    EXPECT_EQ(Run(v), (Rows{7}));
    EXPECT_TRUE(m_Search.m_CandidatesRebuilt);
    SetFlags(6, 3 + 8); // wished as well, unseen by the kept list
    EXPECT_EQ(Run(v), (Rows{7}));
    EXPECT_FALSE(m_Search.m_CandidatesRebuilt);
    m_Search.InvalidateCandidates();
    EXPECT_EQ(Run(v), (Rows{6, 7}));
    EXPECT_TRUE(m_Search.m_CandidatesRebuilt);

    v.m_Status = 0;
    v.m_Genre = 5;
    Run(v);
    EXPECT_TRUE(m_Search.m_CandidatesRebuilt);
    Run(v);
    EXPECT_FALSE(m_Search.m_CandidatesRebuilt) << "same code and value";
    v.m_Genre = 1;
    EXPECT_EQ(Run(v), (Rows{4}));
    EXPECT_TRUE(m_Search.m_CandidatesRebuilt) << "same code, another value";
}

TEST_F(MovieFilterTest, movie_level_filters_narrow_the_candidates)
{
    MovieFilterValues v = Values();
    v.m_Status = 1;
    v.m_BwOrColor = 1;
    EXPECT_EQ(Run(v), (Rows{9, 10}));
    v.m_SilentOrTalkie = 2;
    EXPECT_EQ(Run(v), (Rows{10}));
    v = Values();
    v.m_Rating = 2;
    v.m_Genre = 5;
    EXPECT_EQ(Run(v), (Rows{4})) << "rated list, then the genre";
    v = Values();
    v.m_Genre = 5;
    v.m_Rating = 1;
    EXPECT_EQ(Run(v), (Rows{3})) << "genre list, then not rated";
}

TEST_F(MovieFilterTest, video_criteria_test_owned_videos_for_owned_and_loaned_and_store_videos_otherwise)
{
    MovieFilterValues v = Values();
    // Playable: owned with a video file.
    v.m_Status = 1;
    v.m_VideoFile = true;
    v.m_Location = "Shelf A"; // ignored beside the video file
    EXPECT_EQ(Run(v), (Rows{9}));
    EXPECT_EQ(m_Search.m_ListCode, kListOwned);
    v.m_VideoFile = false;
    EXPECT_EQ(Run(v), (Rows{10})) << "the location exactly";
    v.m_Location = "Shelf";
    EXPECT_EQ(Run(v), (Rows{}));

    // Loaned with a media type: the loaned movie's own videos, whose
    // types are the user's.
    v = Values();
    v.m_Status = 2;
    v.m_MediaType = m_UserDvd;
    EXPECT_EQ(Run(v), (Rows{9}));

    // Any status: the stores' videos and packs.
    v = Values();
    v.m_RunningTime = 7; // 91 to 105 minutes
    EXPECT_EQ(Run(v), (Rows{1}));
    v.m_RunningTime = 17; // more than 4 hours: the pack's element
    EXPECT_EQ(Run(v), (Rows{2, 3}));
    v = Values();
    v.m_ReleaseDate = 1;
    EXPECT_EQ(Run(v), (Rows{1})) << "the first release choice is this year";
    v.m_ReleaseDate = 2;
    EXPECT_EQ(Run(v), (Rows{}));
    v = Values();
    v.m_Edition = 1;
    col::Edition(ExistingVideoTable[1]) = 1;
    EXPECT_EQ(Run(v), (Rows{1})) << "store packs are skipped when an edition is asked for";
}

TEST_F(MovieFilterTest, an_owned_pack_without_the_movies_element_passes_on_its_own_tests)
{
    // The pack of 10 and 11 loses the element of 11 from its chain.
    const int pack = col::PackRef(OwnedPackLinkTable[col::FirstPackLink(MovieRecord(RecordOf(11)))]);
    c4_RowRef packRow = OwnedPackTable[pack];
    int before = 0, element = col::Ref(packRow), mine = 0;
    for (; element != 0; before = element, element = col::Next(OwnedPackElementTable[element]))
        if (col::Ref(OwnedPackElementTable[element]) == RecordOf(11)) {
            mine = element;
            break;
        }
    ASSERT_NE(mine, 0) << "the pack lists 11 before it is cut";
    const int after = col::Next(OwnedPackElementTable[mine]);
    if (before == 0)
        col::Ref(packRow) = after;
    else
        col::Next(OwnedPackElementTable[before]) = after;
    col::Studio(packRow) = 4;

    MovieFilterValues v = Values();
    v.m_Status = 1;
    v.m_Studio = 4; // a pack-level test, which the pack passes
    EXPECT_EQ(Run(v), (Rows{10, 11}));
    v.m_Studio = 5;
    EXPECT_EQ(Run(v), (Rows{})) << "the pack's own tests still apply";
    v.m_Studio = 0;
    // An element-level test: 10's element fails it, 11 has none to fail.
    v.m_Edition = 3;
    EXPECT_EQ(Run(v), (Rows{11}));
    for (int e = col::Ref(packRow); e != 0; e = col::Next(OwnedPackElementTable[e]))
        col::Edition(OwnedPackElementTable[e]) = 3;
    EXPECT_EQ(Run(v), (Rows{10, 11})) << "10's element passes it now";
}

TEST_F(MovieFilterTest, wished_and_in_stores_keeps_the_offers_of_wished_movies_only)
{
    struct Case {
        const char* tag;
        int flags; // of movie 2, whose pack offer's first row is row 1
        bool kept;
    } cases[] = {
        {"no record", -1, false},
        {"wished", 8, true},
        {"wished and rated", 8 + 3, true},
        {"ordered", 16, false},
        {"ordered and rated", 16 + 1, false},
        {"rated only", 2, false},
    };
    SetFlags(1, 8);  // the single video's movie is wished
    SetFlags(3, 16); // ordered: the pack's second row never stays
    for (const Case& c : cases) {
        if (c.flags >= 0)
            SetFlags(2, c.flags);
        MovieFilterValues v = Values();
        v.m_Status = 6;
        MovieFilterSearch search;
        search.Run(v);
        EXPECT_EQ(search.m_Found, c.kept ? (Rows{0, 1}) : (Rows{0})) << c.tag;
        EXPECT_EQ(search.m_ShownVideoCount, c.kept ? 2 : 1) << c.tag;
    }
}

TEST_F(MovieFilterTest, a_rating_in_videos_mode_puts_the_best_rated_offers_first_and_splits_none)
{
    // Offers: row 0 the DVD of movie 1 ("bad"), rows 1 and 2 the pack of
    // movies 2 ("awful") and 3 ("excellent"), row 3 a video of movie 6
    // ("good"), row 4 one of movie 12 (not rated).
    PriceChanges.SetSize(5);
    SetOffer(3, 1, 0, 6, 1);
    SetOffer(4, 1, 0, 12, 1);
    SetFlags(1, 5);
    SetFlags(2, 7);
    SetFlags(3, 1);
    struct Case {
        const char* tag;
        int rating;
        Rows found;
        int offers;
    } cases[] = {
        {"rated: the pack by its excellent movie, its rows in order", 2, {1, 2, 3, 0}, 3},
        {"positively rated: the awful movie's row goes", 3, {2, 3}, 2},
        {"negatively rated: bad before awful", 4, {0, 1}, 2},
        {"bad", 9, {0}, 1},
        {"not rated", 1, {4}, 1},
    };
    for (const Case& c : cases) {
        MovieFilterValues v = Values();
        v.m_Status = 5;
        v.m_Rating = c.rating;
        MovieFilterSearch search;
        search.Run(v);
        EXPECT_EQ(search.m_Found, c.found) << c.tag;
        EXPECT_EQ(search.m_ShownVideoCount, c.offers) << c.tag;
    }
}

TEST_F(MovieFilterTest, the_criteria_tests)
{
    struct Row {
        int choice, minutes;
        bool match;
    } times[] = {{1, 1, true}, {1, 15, true}, {1, 16, false}, {16, 226, true}, {16, 240, true},
                 {16, 241, false}, {17, 241, true}, {17, 240, false}, {1, 0, false}};
    for (const Row& r : times)
        EXPECT_EQ(RunningTimeMatches(r.choice, r.minutes), r.match) << r.choice << " " << r.minutes;
    const int year = 2026;
    const int before = year - kFirstReleaseListYear + 2;
    struct Date {
        int choice, releaseYear;
        bool match;
    } dates[] = {{1, 2026, true}, {2, 2025, true}, {2, 2026, false}, {before - 1, 1990, true},
                 {before, 1989, true}, {before, 1900, true}, {before, 1990, false}};
    for (const Date& d : dates)
        EXPECT_EQ(ReleaseDateMatches(d.choice, d.releaseYear * 13 + 5, year), d.match) << d.choice << " " << d.releaseYear;
    EXPECT_FALSE(ReleaseDateMatches(before, 0, year)) << "an unknown date never matches";
    int low, high;
    struct Pack {
        int choice, low, high;
    } packs[] = {{1, 0, 88888}, {2, 1, 3}, {5, 4, 6}, {6, 5, 11}, {7, 10, 21}, {8, 20, 41}, {9, 40, 88888}};
    for (const Pack& p : packs) {
        PackRange(p.choice, low, high);
        EXPECT_EQ(low, p.low) << p.choice;
        EXPECT_EQ(high, p.high) << p.choice;
    }
}

TEST_F(MovieFilterTest, videos_mode_lists_offers_group_by_group)
{
    MovieFilterValues v = Values();
    v.m_Status = 5;
    EXPECT_EQ(Run(v), (Rows{0, 1, 2}));
    EXPECT_TRUE(m_Search.VideosMode());
    EXPECT_EQ(m_Search.m_OfferGroupCount, 2);
    EXPECT_EQ(m_Search.m_ShownVideoCount, 2);

    // A criterion keeps or drops a whole group.
    v.m_MediaType = 2; // the offers hold the vocabulary row itself
    EXPECT_EQ(Run(v), (Rows{1, 2}));
    EXPECT_EQ(m_Search.m_ShownVideoCount, 1);
    v.m_MediaType = 0;
    v.m_RunningTime = 7;
    EXPECT_EQ(Run(v), (Rows{0}));
    v.m_RunningTime = 0;
    v.m_Packed = 3; // 3-packed
    EXPECT_EQ(Run(v), (Rows{1, 2})) << "a single video fails a packed filter";

    // Status 6: offers of wished movies.
    SetFlags(3, 8);
    v = Values();
    v.m_Status = 6;
    EXPECT_EQ(Run(v), (Rows{2}));
    EXPECT_EQ(m_Search.m_ShownVideoCount, 1);

    // Hidden media types leave their offers out, once the offers are built
    // again.
    PriceMediaFilter = wxString(wxUniChar(2));
    v.m_Status = 5;
    EXPECT_EQ(Run(v), (Rows{0, 1, 2})) << "kept for the run until invalidated";
    m_Search.InvalidateOffers();
    EXPECT_EQ(Run(v), (Rows{0}));
    EXPECT_EQ(m_Search.m_OfferGroupCount, 1);
}

TEST_F(MovieFilterTest, a_damaged_chain_ends_the_walk)
{
    col::Next(MovieOrderChains[3]) = 2; // a loop 2 -> 3 -> 2
    col::Next(MovieOrderChains[5]) = 999;
    MovieFilterValues v = Values();
    v.m_Rating = 1;
    const Rows found = Run(v);
    EXPECT_LE(found.size(), static_cast<size_t>(MovieOrderChains.GetSize()));
}

// A chain long enough to be walked in stretches: a genre's list comes in
// the chain's order whether the program's ordered list of that order is
// filled or the search walks the chain itself, and a damage in the chain
// ends the list where a walk link by link ends it. A movie of the genre off
// the chain, whose link leads into it from a row id where a stretch starts,
// is not listed.
TEST_F(MovieFilterTest, a_long_chain_gives_the_same_list_walked_or_read_from_the_ordered_list)
{
    constexpr int kMany = 70000;
    constexpr int kOffChain = 70016; // a multiple of 64
    MovieTable.SetSize(kOffChain + 1);
    MovieOrderChains.SetSize(kOffChain + 1);
    std::vector<int> order(kMany);
    for (int m = 1; m <= kMany; ++m)
        order[static_cast<size_t>(m - 1)] = m;
    std::mt19937 random(52);
    std::shuffle(order.begin(), order.end(), random);
    int previous = 0;
    for (int m : order) {
        col::Next(MovieOrderChains[previous]) = m;
        previous = m;
    }
    col::Next(MovieOrderChains[previous]) = 0;
    for (int m = 1; m <= kMany; ++m)
        col::Genres(MovieTable[m]) = m % 3 == 0 ? (1 << 6) : 0;
    col::Genres(MovieTable[kOffChain]) = 1 << 6;
    col::Next(MovieOrderChains[kOffChain]) = order[100];
    auto expected = [&](size_t upTo) {
        Rows rows;
        for (size_t i = 0; i < upTo; ++i)
            if (order[i] % 3 == 0)
                rows.push_back(order[i]);
        return rows;
    };
    MovieFilterValues v = Values();
    v.m_Genre = 7;
    ASSERT_EQ(MoviesByTitle.Generation(), 0u) << "the ordered list is untouched before the test";
    EXPECT_EQ(Run(v), expected(order.size())) << "walked by the search";

    RunChainPass(MovieOrderChains, col::Next, MoviesByTitle, MoviesByTitle.Claim(MovieOrderChains.GetSize()));
    ASSERT_TRUE(MoviesByTitle.IsFinished());
    m_Search.InvalidateCandidates();
    EXPECT_EQ(Run(v), expected(order.size())) << "read from the ordered list";
    MoviesByTitle.Forget();

    // A link out of the chain two thirds down.
    const size_t cut = order.size() * 2 / 3;
    col::Next(MovieOrderChains[order[cut]]) = kMany + 5;
    m_Search.InvalidateCandidates();
    EXPECT_EQ(Run(v), expected(cut + 1)) << "a damaged chain";
}

} // namespace
