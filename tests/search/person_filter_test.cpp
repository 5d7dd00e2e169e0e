// The person filter search on a small database and collection, and the
// person list as text.
#include "search/person_filter.h"

#include "tests/app/collection_fixture.h"
#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<int>;
// Person rows run from 1 to 8. Row 0 holds no person, so the person tables get kPersons + 1 rows
// and a 0 in a link can mean the end.
constexpr int kPersons = 8;

// Holds eight persons whose dates, ratings, profession lists and credits overlap on purpose.
// Changing one person can shift the expected rows of several tests at once.
class PersonFilterTest : public collectiontest::CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        m_Database = c4_Storage();
        // The person, credit and profession tables filled below are reached through this binding,
        // so it has to come before they are sized.
        BindMovieDatabase(m_Database);
        DatabasePersonCount = kPersons + 1;
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        PersonTable.SetSize(kPersons + 1);
        PersonOrderChains.SetSize(kPersons + 1);
        // Name order: 8, 7, ..., 1.
        for (int p = 1; p <= kPersons; ++p) {
            col::Text(PersonTable[p]) = ("Person " + std::to_string(p)).c_str();
            // Row 0 is the head of the chain: it leads to 8, row 8 to 7, and so on down to row 1,
            // whose link is 0. Name order is thus the reverse of row order, and a result in row
            // order would not pass for it.
            col::Next(PersonOrderChains[p == kPersons ? 0 : p + 1]) = p;
        }
        col::Next(PersonOrderChains[1]) = 0;
        // On 2026-06-15: 1 born 2020 (under ten), 2 born 2010 (ten to
        // twenty), 3 born the day after 30 years ago (twenty to thirty), 4
        // born exactly 30 years ago (in no band: the bounds are open), 5
        // died, 6 without dates.
        Dates(1, 20200101, 0);
        Dates(2, 20100501, 0);
        Dates(3, 19960616, 0);
        Dates(4, 19960615, 0);
        Dates(5, 19400101, 20000101);
        Dates(6, 0, 0);
        // Ratings: 7 excellent, 2 good, 6 awful, 3 very good.
        Rate(7, 1);
        Rate(2, 3);
        Rate(6, 7);
        // The ratings are entered for 7, 2, 6, 3, while the rated list is expected as 7, 3, 2, 6,
        // so the order of entry cannot produce it.
        Rate(3, 2);
        // Professions: row 0 actors (1, 2, 3), row 1 directors (4, 3).
        ProfessionPersonLists.SetSize(2);
        // Stored against the name order, so that a result of 1, 2, 3 shows the list's own order
        // was kept.
        List(0, {1, 2, 3});
        List(1, {4, 3});
        // Credits: 3 directs with detail 2, 4 directs with detail 1, 3 acts.
        CreditTable.SetSize(4);
        CreditChains.SetSize(4);
        Credit(1, 3, 1, 2);
        Credit(2, 4, 1, 1);
        Credit(3, 3, 0, 0);
        col::FirstCredit(PersonTable[3]) = 1;
        // Person 3 has two credits, row 1 leading to row 3. The acting credit is found only by
        // following the chain past the directing one.
        col::NextCreditOfPerson(CreditChains[1]) = 3;
        col::FirstCredit(PersonTable[4]) = 2;
        // Persons 1 and 2 are in the list of actors but have no credit, which tells a search by
        // list from a check by credits.
        col::FirstCredit(PersonTable[1]) = 0;
    }

    void TearDown() override
    {
        // The bound views are globals, while m_Database goes with the fixture. Emptying them here
        // keeps them from referring to its storage in the next test.
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        CollectionTest::TearDown();
    }

    void Dates(int p, int birth, int death)
    {
        col::BirthDate(PersonTable[p]) = birth;
        col::DeathDate(PersonTable[p]) = death;
    }
    void Rate(int p, int rating)
    {
        int record = col::RowId(PersonRecordIndex[p]);
        // A record index of 0 means the person has no collection record yet. A second rating of
        // the same person reuses the record and overwrites its whole flag word.
        if (record == 0)
            record = AddCollectionPersonRow(p);
        col::FlagWord(PersonRecord(record)) = rating;
    }
    void List(int profession, Rows persons)
    {
        // A Metakit view is a handle, so sizing and filling block changes the list nested in the
        // profession's row.
        c4_View block = col::Block(ProfessionPersonLists[profession]);
        block.SetSize(static_cast<int>(persons.size()));
        for (size_t i = 0; i < persons.size(); ++i)
            col::RowId(block[static_cast<int>(i)]) = persons[i];
    }
    void Credit(int row, int person, int profession, int detail)
    {
        col::PersonRef(CreditTable[row]) = person;
        // Stored from 0, as the rows of ProfessionPersonLists, while the filter's choice starts at
        // 1 and keeps 0 for no filter: directors are 1 here and 2 in m_Profession.
        col::Profession(CreditTable[row]) = profession;
        col::ProfessionDetail(CreditTable[row]) = detail;
    }

    PersonFilterValues Values() const
    {
        PersonFilterValues v;
        // A fixed day keeps the age bands from moving with the clock.
        v.m_Year = 2026;
        v.m_Month = 6;
        v.m_Day = 15;
        return v;
    }

    Rows Run(const PersonFilterValues& v, bool force = true)
    {
        m_Search.Run(v, force);
        return m_Search.m_Found;
    }

    c4_Storage m_Database;
    PersonFilterSearch m_Search;
};

TEST_F(PersonFilterTest, each_filter_finds_its_persons)
{
    // Rating choices 1 to 3 are groups; a single rating is its stored value plus 3, so awful,
    // stored as 7, is choice 10. The codes also show which filter supplies the candidates when
    // several are set: rating before profession, profession before age. Positively rated actors
    // start as 7, 3, 2, and 2 drops out for want of an acting credit.
    struct Row {
        const char* tag;
        int rating, age, profession, detail;
        int code;
        Rows found;
    } rows[] = {
        {"rated, best first, name order within", 1, 0, 0, 0, kPersonListRated, {7, 3, 2, 6}},
        {"positively rated", 2, 0, 0, 0, kPersonListRated, {7, 3, 2}},
        {"negatively rated", 3, 0, 0, 0, kPersonListRated, {6}},
        {"excellent", 4, 0, 0, 0, kPersonListRated, {7}},
        {"very good", 5, 0, 0, 0, kPersonListRated, {3}},
        {"good", 6, 0, 0, 0, kPersonListRated, {2}},
        {"neutral", 7, 0, 0, 0, kPersonListRated, {}},
        {"awful", 10, 0, 0, 0, kPersonListRated, {6}},
        {"deceased", 0, 1, 0, 0, kPersonListAge, {5}},
        {"under ten", 0, 2, 0, 0, kPersonListAge, {1}},
        {"ten to twenty", 0, 3, 0, 0, kPersonListAge, {2}},
        {"twenty to thirty: the edge day is out", 0, 4, 0, 0, kPersonListAge, {3}},
        {"actors, stored order", 0, 0, 1, 0, kPersonListProfession, {1, 2, 3}},
        {"directors with their detail", 0, 0, 2, 2, kPersonListProfession, {3}},
        {"actors under twenty", 0, 3, 1, 0, kPersonListProfession, {2}},
        {"positively rated actors by credit", 2, 0, 1, 0, kPersonListRated, {3}},
        {"positively rated under thirty", 2, 4, 0, 0, kPersonListRated, {3}},
    };
    for (const Row& r : rows) {
        PersonFilterValues v = Values();
        v.m_Rating = r.rating;
        v.m_Age = r.age;
        v.m_Profession = r.profession;
        v.m_Detail = r.detail;
        // A new search for each row, so no candidates kept from the row before can affect the
        // result.
        PersonFilterSearch search;
        search.Run(v, true);
        EXPECT_EQ(search.m_ListCode, r.code) << r.tag;
        EXPECT_EQ(search.m_Found, r.found) << r.tag;
    }
}

TEST_F(PersonFilterTest, no_filter_leaves_the_whole_list_to_the_grid)
{
    PersonFilterValues v = Values();
    m_Search.Run(v, true);
    EXPECT_EQ(m_Search.m_ListCode, kPersonListWhole);
    EXPECT_TRUE(m_Search.m_FoundIsWholeList);
    m_Search.Run(v, false);
    EXPECT_TRUE(m_Search.m_FoundIsWholeList) << "not a copy of a list still filling";
}

TEST_F(PersonFilterTest, candidates_and_narrowing_are_reused_until_something_changes)
{
    PersonFilterValues v = Values();
    v.m_Rating = 1;
    EXPECT_EQ(Run(v), (Rows{7, 3, 2, 6}));
    EXPECT_TRUE(m_Search.m_CandidatesRebuilt);
    v.m_Age = 3;
    EXPECT_EQ(Run(v), (Rows{2}));
    EXPECT_FALSE(m_Search.m_CandidatesRebuilt) << "the age changes, not the rating";

    Rate(1, 1); // rated on the person page
    EXPECT_EQ(Run(v), (Rows{2})) << "the kept candidates do not know it";
    m_Search.InvalidateCandidates();
    v.m_Age = 0;
    // Person 1 joins 7 in the excellent group and follows it, since 7 comes before 1 in name
    // order.
    EXPECT_EQ(Run(v), (Rows{7, 1, 3, 2, 6}));

    // A repeat of profession and detail reuses the narrowed result.
    v = Values();
    v.m_Profession = 2;
    v.m_Detail = 1;
    EXPECT_EQ(Run(v), (Rows{4}));
    EXPECT_EQ(Run(v), (Rows{4}));
    // The second run was forced too, so force alone does not discard a narrowing whose profession
    // and detail are unchanged.
    EXPECT_TRUE(m_Search.m_NarrowingReused);
    v.m_Detail = 2;
    EXPECT_EQ(Run(v), (Rows{3}));
    EXPECT_FALSE(m_Search.m_NarrowingReused);

    // Without force the last result stands.
    v.m_Detail = 0;
    // Detail 0 accepts any detail, so a forced run would give both directors, 4 and 3.
    EXPECT_EQ(Run(v, false), (Rows{3}));
}

TEST_F(PersonFilterTest, long_lists_are_checked_against_one_pass_over_the_credits)
{
    // In name order, which the result must keep: directors come out as 4, 3 although the credit
    // table has 3 first.
    const Rows everyone{8, 7, 6, 5, 4, 3, 2, 1};
    struct Row {
        int profession, detail;
        Rows found;
    } rows[] = {{1, 0, {4, 3}}, {1, 2, {3}}, {1, 1, {4}}, {0, 0, {3}}, {0, 5, {}}};
    for (const Row& r : rows) {
        // The last argument picks the method: 100 is above the eight persons given, so their
        // chains are walked, while 0 makes even this short list use the single pass. Both must
        // agree.
        EXPECT_EQ(PersonsWithCredit(everyone, r.profession, r.detail, 100), r.found) << "walked";
        EXPECT_EQ(PersonsWithCredit(everyone, r.profession, r.detail, 0), r.found) << "one pass";
    }
}

TEST_F(PersonFilterTest, the_age_bands_by_date)
{
    // Both ends of a band are open: on 2026-06-15 a birth on 20160616 passes choice 2, but
    // 20160615 passes neither 2 nor 3. An unknown birth date, 0, passes no band, and a death date
    // rules out a band the birth would fit.
    struct Row {
        int choice, birth, death;
        bool passes;
    } rows[] = {
        {1, 19400101, 20000101, true},  {1, 19400101, 0, false},
        {2, 20160616, 0, true},         {2, 20160615, 0, false}, // exactly ten years: the next band
        {3, 20160615, 0, false},        {3, 20060616, 0, true},
        {12, 19160616, 0, true},        {2, 0, 0, false}, {2, 20200101, 20210101, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PersonAgePasses(r.choice, r.birth, r.death, 2026, 6, 15), r.passes)
            << r.choice << " " << r.birth << " " << r.death;
}

TEST_F(PersonFilterTest, the_person_list_as_text)
{
    const std::vector<wxString> names{"Ann", "Bob", "Cy"};
    const std::vector<int> ratings{1, 1, 3};
    auto name = [&](int i) { return names[static_cast<size_t>(i)]; };
    auto rating = [&](int i) { return ratings[static_cast<size_t>(i)]; };
    EXPECT_EQ(BuildPersonListText("S", 3, name, rating, false), "S\n\nAnn\nBob\nCy");
    // A heading comes where the rating changes, so Ann and Bob share one, and very good, which
    // nobody has, gets none.
    EXPECT_EQ(BuildPersonListText("S", 3, name, rating, true), "S\n\nexcellent\n   Ann\n   Bob\n\ngood\n   Cy");
    // With no persons the blank line after the title goes as well.
    EXPECT_EQ(BuildPersonListText("S", 0, name, rating, false), "S");
}

} // namespace
