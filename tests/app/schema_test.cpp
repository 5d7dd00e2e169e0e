// Tests of the schema: the name codes, the three layouts with their fixed
// character positions, and the binding of every view in stored order.
#include "app/schema.h"
#include "app/storage_rules.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Folds a code to lower case so that two codes that differ only by case collide in the sets of
// names below. The cast to unsigned char is needed because std::tolower is undefined for negative
// values other than EOF.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Cuts the first and last character without looking at them, so the argument must be a bracketed
// layout: "[abc]" gives substr(1, 3), "abc". The short collection layouts carry no outer brackets
// and are compared as they are; an empty string would make substr throw.
std::string Unbracketed(const std::string& layout) { return layout.substr(1, layout.size() - 2); }

// The view name at the start of a view description.
std::string NameOf(const std::string& description) { return description.substr(0, description.find('[')); }

class RulesInstalled : public ::testing::Test {
protected:
    void SetUp() override { storage_rules::Install(); }
    void TearDown() override { storage_rules::Uninstall(); }
};

// The exact lengths catch an unintended change of any column. Each earlier layout is 6 characters
// shorter than its present one (679 - 673 and 554 - 548), the length of one column text: a comma,
// a three-letter code and ":I".
TEST(Schema, layouts_have_their_fixed_lengths)
{
    EXPECT_EQ(schema::FullDatabaseLayout().size(), 1079u);
    EXPECT_EQ(schema::FullCollectionLayout().size(), 679u);
    EXPECT_EQ(schema::ShortCollectionLayout().size(), 554u);
    EXPECT_EQ(schema::EarlierFullCollectionLayout().size(), 673u);
    EXPECT_EQ(schema::EarlierShortCollectionLayout().size(), 548u);
    EXPECT_EQ(schema::FullDatabaseLayout().front(), '[');
    EXPECT_EQ(schema::FullDatabaseLayout().back(), ']');
    EXPECT_NE(schema::ShortCollectionLayout().front(), '[');
}

TEST(Schema, the_earlier_layouts_differ_only_by_the_owned_videos_seasons_column)
{
    const std::string column = std::string(",") + code::Seasons + ":I";
    struct Case { std::string now, earlier; };
    const Case cases[] = {{schema::FullCollectionLayout(), schema::EarlierFullCollectionLayout()},
                          {schema::ShortCollectionLayout(), schema::EarlierShortCollectionLayout()}};
    for (const Case& k : cases) {
        // The search text begins with the comma, so the cut on both sides of it leaves a
        // well-formed column list, which must equal the earlier layout character for character.
        const size_t at = k.now.find(column);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(k.now.find(column, at + 1), std::string::npos) << "one seasons column only";
        EXPECT_EQ(k.now.substr(0, at) + k.now.substr(at + column.size()), k.earlier);
        // It is a column of the owned videos' view, after their running time.
        const size_t view = k.now.rfind(std::string(code::ExistingVideoTable) + "[", at);
        ASSERT_NE(view, std::string::npos);
        // The first closing bracket after the view's name and the first one after the column must
        // be the same one. Had the view closed before the column, the search from its name would
        // stop at a smaller position.
        EXPECT_EQ(k.now.find(']', view), k.now.find(']', at)) << "inside that view";
        // A code of three letters and ":S" are five characters, so this text ends directly before
        // the column's comma.
        EXPECT_EQ(k.now.substr(at - 5, 5), std::string(code::RunningTime) + ":S");
    }
    EXPECT_NE(std::string(schema::CollectionViewDescription(4)).find(column), std::string::npos);
}

TEST(Schema, collection_layouts_hold_the_recognised_positions)
{
    // The full layouts lose their outer bracket first, so that one set of positions holds for all
    // four texts. The info view takes characters 0 to 9, the comma is 10, the next view's name 11
    // to 13 and its bracket 14; the second bracket at 18 opens a nested view.
    for (const std::string& d : {Unbracketed(schema::FullCollectionLayout()), schema::ShortCollectionLayout(),
                                 Unbracketed(schema::EarlierFullCollectionLayout()),
                                 schema::EarlierShortCollectionLayout()}) {
        EXPECT_EQ(d.substr(0, 10), std::string(code::InfoView) + "[" + code::InfoValue + ":S]");
        EXPECT_EQ(d[10], ',');
        EXPECT_EQ(d.substr(11, 3), code::PersonTable);
        EXPECT_EQ(d[14], '[');
        EXPECT_EQ(d.substr(15, 3), code::Block);
        EXPECT_EQ(d[18], '[');
        EXPECT_EQ(d.substr(19, 3), code::DatabaseRow);
        EXPECT_EQ(d.substr(22, 3), ":S,");
        EXPECT_EQ(d.substr(25, 3), code::Text);
    }
}

TEST(Schema, database_layout_holds_the_recognised_positions)
{
    // Up to the bracket at 14 this has the same shape as a collection. The two part at 18: a colon
    // here, as the first column is a plain integer, but a bracket in a collection, where that
    // column is a nested view.
    const std::string d = Unbracketed(schema::FullDatabaseLayout());
    EXPECT_EQ(d.substr(0, 10), std::string(code::InfoView) + "[" + code::InfoValue + ":S]");
    EXPECT_EQ(d.substr(11, 3), code::PersonTable);
    EXPECT_EQ(d.substr(15, 3), code::Text);
    EXPECT_EQ(d[18], ':');
    EXPECT_EQ(d[19], 'I');
    EXPECT_EQ(d[20], ',');
    EXPECT_EQ(d.substr(21, 3), code::BirthDate);
    // Character 19 is the type letter 'I' in a database and the first letter of this code in a
    // collection, so a code beginning with 'I' would make the two alike at that position.
    EXPECT_NE(code::DatabaseRow[0], 'I');
}

TEST(Schema, short_layout_is_the_full_one_without_chains)
{
    // Views 0 to 2 and 6 are the same in both layouts, views 3 to 5 lose their last column, the
    // chain, and from 7 on only the name with one integer column is left.
    for (int i = 0; i < 18; ++i) {
        const std::string full = schema::CollectionViewDescription(i);
        std::string expected = full;
        const std::string next = std::string(",") + code::Next + ":S]";
        if (i >= 3 && i <= 5) {
            ASSERT_EQ(full.substr(full.size() - next.size()), next) << "view " << i + 1;
            expected = full.substr(0, full.size() - next.size()) + "]";
        } else if (i >= 7) {
            expected = NameOf(full) + "[" + code::Text + ":I]";
        }
        // The short layout is the views joined, so each view appears in order.
        SCOPED_TRACE("view " + std::to_string(i + 1));
        EXPECT_NE(schema::ShortCollectionLayout().find(expected), std::string::npos);
    }
    // The search above shows only that each view occurs somewhere. Joining the shortened views and
    // comparing the whole text also fixes their order and rules out anything between or after
    // them.
    std::string joined;
    for (int i = 0; i < 18; ++i) {
        std::string v = schema::CollectionViewDescription(i);
        if (i >= 3 && i <= 5)
            v = v.substr(0, v.rfind(',')) + "]";
        else if (i >= 7)
            v = NameOf(v) + "[" + code::Text + ":I]";
        joined += (i ? "," : "") + v;
    }
    EXPECT_EQ(joined, schema::ShortCollectionLayout());
}

TEST(Schema, full_layouts_are_the_view_descriptions_in_order)
{
    std::string db = "[", coll = "[";
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        db += std::string(i ? "," : "") + schema::DatabaseViewDescription(i);
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        coll += std::string(i ? "," : "") + schema::CollectionViewDescription(i);
    EXPECT_EQ(db + "]", schema::FullDatabaseLayout());
    EXPECT_EQ(coll + "]", schema::FullCollectionLayout());
    // An index past the views must give an empty text; a null pointer would fail this comparison
    // as well.
    EXPECT_STREQ(schema::DatabaseViewDescription(36), "");
}

TEST(Schema, the_collection_reuses_the_database_view_names)
{
    // Collection view (1-based) -> database view of the same name.
    const std::map<int, int> same = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 17}, {9, 18},
                                     {10, 19}, {11, 20}, {12, 21}, {13, 22}, {14, 23}, {15, 24}, {16, 25},
                                     {19, 33}, {20, 32}};
    std::set<std::string> names;
    // The map counts from 1 and the descriptions from 0, hence the - 1 on both sides: collection
    // view 8 is compared with database view 17 at the indexes 7 and 16. Collection views 6, 17 and
    // 18 are not in the map, so they are checked only for a name used twice.
    for (int i = 1; i <= schema::kCollectionViewCount; ++i) {
        const std::string c = NameOf(schema::CollectionViewDescription(i - 1));
        EXPECT_TRUE(names.insert(Lower(c)).second) << "collection view " << i;
        auto it = same.find(i);
        if (it != same.end()) {
            EXPECT_EQ(c, NameOf(schema::DatabaseViewDescription(it->second - 1))) << "collection view " << i;
        }
    }
}

TEST(Schema, codes_are_three_bytes_and_apart)
{
    std::set<std::string> views, columns;
    for (int i = 0; i < schema::kDatabaseViewCount; ++i) {
        const std::string n = NameOf(schema::DatabaseViewDescription(i));
        EXPECT_EQ(n.size(), 3u) << n;
        EXPECT_TRUE(views.insert(Lower(n)).second) << "view code twice: " << n;
    }
    // These view codes are added by hand to the database's view names, and each insertion must
    // succeed, so none may repeat a code already in the set, whatever its case.
    for (const char* n : {code::OwnedPackElementTable, code::CollectionView17, code::CollectionView18, code::PriceRoot})
        EXPECT_TRUE(views.insert(Lower(n)).second) << n;
    // Every column name of every layout, gathered from the descriptions.
    const std::string all = schema::FullDatabaseLayout() + schema::FullCollectionLayout() + schema::PriceLayout();
    std::string token;
    for (char c : all) {
        if (c == '[' || c == ']' || c == ',' || c == ':') {
            // Punctuation ends a token, and a token of one character is a type letter: "abc:S,"
            // yields "abc" and then "S", which is dropped.
            if (token.size() > 1)
                columns.insert(Lower(token));
            token.clear();
        } else {
            token += c;
        }
    }
    for (const std::string& c : columns) {
        if (views.count(c))
            continue; // view names are gathered too
        EXPECT_EQ(c.size(), 3u) << c;
    }
    // The loop above passes over any name that is also a view's, so a column sharing a view's code
    // would go unnoticed there. These codes are therefore checked against the view names directly.
    const char* columnCodes[] = {code::InfoValue, code::Text, code::Next, code::RowId, code::Block,
                                 code::DatabaseRow, code::Profession, code::PackPriceList, code::Countries,
                                 code::Languages, code::Details, code::Edition, code::WordText, code::WordRef};
    for (const char* c : columnCodes)
        EXPECT_EQ(views.count(Lower(c)), 0u) << "column code equals a view code: " << c;
}

TEST(Schema, every_layout_matches_only_its_own_rule)
{
    using storage_rules::Recognize;
    using storage_rules::StoredKind;
    // Recognize is given the form a storage's description has, without outer brackets. The price
    // layout must fall to neither of the two kinds, or a price file would be taken for a
    // collection or a database.
    EXPECT_EQ(Recognize(Unbracketed(schema::FullCollectionLayout())), StoredKind::Collection);
    EXPECT_EQ(Recognize(schema::ShortCollectionLayout()), StoredKind::Collection);
    EXPECT_EQ(Recognize(Unbracketed(schema::FullDatabaseLayout())), StoredKind::Database);
    EXPECT_EQ(Recognize(Unbracketed(schema::PriceLayout())), StoredKind::Other);
}

TEST_F(RulesInstalled, binding_an_empty_storage_gives_the_full_layouts)
{
    c4_Storage db;
    BindMovieDatabase(db);
    EXPECT_EQ(std::string(db.Description()), Unbracketed(schema::FullDatabaseLayout()));
    EXPECT_EQ(DatabasePersonCount, 0);
    EXPECT_EQ(DatabaseMovieCount, 0);

    c4_Storage coll;
    BindCollectionViews(coll);
    EXPECT_EQ(std::string(coll.Description()), Unbracketed(schema::FullCollectionLayout()));
    // The handles are the storage's views, in stored order.
    CollectionInfoView.Add(col::InfoValue[7]);
    EXPECT_EQ(coll.View(code::InfoView).GetSize(), 1);
    // The addresses are compared, not the contents: access by index must return the named global
    // handle itself, so that assigning through one changes the other.
    EXPECT_EQ(&CollectionView(0), &CollectionInfoView);
    EXPECT_EQ(&DatabaseView(35), &ProfessionPersonLists);
    // The globals get empty storages while the local ones still exist, so that the next test does
    // not start with these.
    MovieDatabase = c4_Storage();
    WorkingCopy = c4_Storage();
}

TEST_F(RulesInstalled, binding_counts_persons_and_movies)
{
    c4_Storage db;
    // The sizes are set through handles of the test's own before the binding under test runs. Four
    // and nine differ, so persons and movies counted the wrong way round would show.
    c4_View views[schema::kDatabaseViewCount];
    BindDatabaseLayout(db, views);
    views[1].SetSize(4);
    views[2].SetSize(9);
    BindMovieDatabase(db);
    EXPECT_EQ(DatabasePersonCount, 4);
    EXPECT_EQ(DatabaseMovieCount, 9);
    PersonTable = c4_View();
    MovieTable = c4_View();
}

TEST_F(RulesInstalled, binding_an_older_collection_adds_the_missing_columns)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("old.reel");
    {
        c4_Storage s(path.c_str(), 1);
        // An older collection: the owned videos without their chain column.
        c4_View v = s.GetAs((std::string(code::ExistingVideoTable) + "[" + code::Ref + ":S]").c_str());
        v.Add(col::Ref[42]);
        // The commit puts the old layout on disk, and the end of this block closes the storage
        // before the same path is opened again.
        ASSERT_TRUE(s.Commit());
    }
    c4_Storage s(path.c_str(), 1);
    BindCollectionViews(s);
    ASSERT_EQ(OwnedVideoTable.GetSize(), 1);
    // The row written under the old layout keeps its value, while columns added by the binding
    // read as 0 or as an empty text in it.
    EXPECT_EQ(col::Ref(OwnedVideoTable[0]), 42);
    EXPECT_EQ(col::Next(OwnedVideoTable[0]), 0);
    EXPECT_EQ(std::string(col::Location(OwnedVideoTable[0])), "");
    // Every global handle is let go while the storage is still open and before the scratch folder
    // goes.
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        CollectionView(i) = c4_View();
}

TEST_F(RulesInstalled, price_views_come_from_the_root_rows)
{
    c4_Storage s;
    c4_View info = s.GetAs(schema::PriceViewDescription(0));
    c4_View root = s.GetAs(schema::PriceViewDescription(1));
    info.Add(col::InfoValue[1256]);
    root.SetSize(3);
    // Row 0 of the root holds the changes, row 1 the first pair of price lists and row 2 the
    // second. Only one list of each pair is filled, so PackPrices1 must come out empty and a
    // mix-up of rows or lists would show.
    c4_View changes = col::PriceChangeList(root[0]);
    changes.Add(col::CoverId[5] + col::PriceCents[1999]);
    c4_View first = col::VideoPriceList(root[1]);
    first.Add(col::PriceKey["B0001"] + col::PriceCents[1500]);
    c4_View second = col::PackPriceList(root[2]);
    second.Add(col::PriceKey["P9"] + col::PriceCents[2500]);
    BindPriceViews(s);
    EXPECT_EQ(col::InfoValue(PriceInfoView[0]), 1256);
    ASSERT_EQ(PriceChanges.GetSize(), 1);
    EXPECT_EQ(col::PriceCents(PriceChanges[0]), 1999);
    ASSERT_EQ(VideoPrices1.GetSize(), 1);
    EXPECT_STREQ(col::PriceKey(VideoPrices1[0]), "B0001");
    ASSERT_EQ(PackPrices2.GetSize(), 1);
    EXPECT_EQ(col::PriceCents(PackPrices2[0]), 2500);
    EXPECT_EQ(PackPrices1.GetSize(), 0);

    // A price file with too few rows leaves the missing lists empty.
    c4_Storage shortFile;
    shortFile.GetAs(schema::PriceViewDescription(1)).SetSize(1);
    BindPriceViews(shortFile);
    // VideoPrices1 held one row from the binding before, so a size of 0 also shows that binding
    // again replaces a handle whose root row is missing instead of leaving the old one.
    EXPECT_EQ(VideoPrices1.GetSize(), 0);
    EXPECT_EQ(PackPrices2.GetSize(), 0);
    PricesFile = c4_Storage();
}

} // namespace
