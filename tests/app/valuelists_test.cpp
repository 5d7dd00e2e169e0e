// Value lists in canonical order and vocabulary entries found or added.
#include "app/valuelists.h"

#include <gtest/gtest.h>

namespace {

// Value lists are written here with '|' for the 0xA4 separator.
wxString L(const char* s)
{
    // Because of this replacement no item in these tables can contain a '|' of its own.
    wxString out(s);
    out.Replace("|", wxString(wxUniChar(ValueListSeparator)));
    return out;
}

TEST(SortValueList, sorts_drops_repeats_and_blanks)
{
    struct Row { const char* tag; const char* in; const char* out; };
    // Items compare as if their separator, 0xA4, belonged to them. "French (Canada)" comes before
    // "French" because its space, 0x20, is below 0xA4, and an empty item, being a separator alone,
    // lands after "a". Only an item of exactly one space is dropped as blank; empty items and
    // items of two spaces stay.
    const Row rows[] = {
        {"repeat dropped", "b|a|b|", "a|b|"},
        {"blank dropped, last item terminated", "b| |a", "a|b|"},
        {"empty item kept after a lower character", "|a|", "a||"},
        {"empty text", "", ""},
        {"case sensitive", "a|Z|", "Z|a|"},
        {"prefix sorts by the following character", "French|French (Canada)|", "French (Canada)|French|"},
        {"two blanks are an item", "  |x|", "  |x|"},
        {"only blanks", " | |", ""},
    };
    for (const auto& r : rows) {
        wxString t = L(r.in);
        SortValueList(t);
        EXPECT_EQ(t, L(r.out)) << r.tag;
    }
    // A character above the separator sorts the longer item after.
    wxString t = wxString(L"ab\u00e9\u00a4ab\u00a4");
    SortValueList(t);
    EXPECT_EQ(t, wxString(L"ab\u00a4ab\u00e9\u00a4"));
}

// The second items run in descending order, while pairs with equal second items run by ascending
// first item. Both lists are rewritten together, so that the items at the same position still
// belong together.
TEST(SortPairedLists, pairs_ordered_by_second_item_then_first)
{
    struct Row { const char* tag; const char* a; const char* b; const char* ra; const char* rb; };
    // The first list decides how many pairs there are: a short second list is filled up with empty
    // items and a long one is cut. With a single first item both texts stay untouched, even "x"
    // without its separator. A blank first item is kept here, unlike in SortValueList, because
    // dropping it would lose its partner.
    const Row rows[] = {
        {"descending numbers", "x|y|", "1|10|", "y|x|", "10|1|"},
        {"one item unchanged", "x|", "1|", "x|", "1|"},
        {"one item unchanged even unsorted", "x", "b|a|", "x", "b|a|"},
        {"repeated pair dropped", "x|y|x|", "1|2|1|", "y|x|", "2|1|"},
        {"equal second items: first ascending", "b|a|c|", "mono|mono|mono|", "a|b|c|", "mono|mono|mono|"},
        {"missing second items are empty", "a|b|", "mono|", "a|b|", "mono||"},
        {"extra second items dropped", "a|b|", "1|2|3|", "b|a|", "2|1|"},
        {"same first, different second kept", "en|en|", "mono|dts|", "en|en|", "mono|dts|"},
        {"blank language pairs with a sound", " |en|", "mono|stereo|", "en| |", "stereo|mono|"},
    };
    for (const auto& r : rows) {
        wxString a = L(r.a), b = L(r.b);
        SortPairedLists(a, b);
        EXPECT_EQ(a, L(r.ra)) << r.tag;
        EXPECT_EQ(b, L(r.rb)) << r.tag;
    }
}

TEST(SplitValueList, items_without_separators)
{
    // The last item counts although no separator ends it, and the two separators in a row enclose
    // an empty item. An empty text gives no items at all, not one empty item.
    std::vector<wxString> items = SplitValueList(L("a|b c||d"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "a");
    EXPECT_EQ(items[1], "b c");
    EXPECT_EQ(items[2], "");
    EXPECT_EQ(items[3], "d");
    EXPECT_TRUE(SplitValueList("").empty());
}

} // namespace

#include "app/schema.h"

namespace {

// A vocabulary of rows 1.. with the texts given, chained alphabetically in
// the order listed in `chain`.
c4_View Vocabulary(const std::vector<const char*>& texts, const std::vector<int>& chain)
{
    c4_View v;
    // One row more than there are texts: row 0 is no entry but the head of the chain, whose link
    // names the first entry.
    v.SetSize((int)texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i)
        col::Text(v[(int)i + 1]) = texts[i];
    // Starting from row 0 makes the first pass write the head link. The chain {3} gives 0 -> 3 ->
    // 0, and an empty chain leaves the head pointing at 0, which marks the end.
    int prev = 0;
    for (int r : chain) {
        col::Next(v[prev]) = r;
        prev = r;
    }
    col::Next(v[prev]) = 0;
    return v;
}

std::vector<int> ChainOf(const c4_View& v)
{
    std::vector<int> rows;
    // The limit of 1000 rows turns a looping chain into a failed comparison instead of a hang.
    // Links are not compared with the size of the view, so they must lie inside it.
    for (int r = col::Next(v[0]); r != 0 && rows.size() < 1000; r = col::Next(v[r]))
        rows.push_back(r);
    return rows;
}

TEST(FindOrAddName, finds_by_key_ignoring_case_accents_and_separators)
{
    c4_View v = Vocabulary({"dolby surround", "mono", "stereo"}, {1, 2, 3});
    struct Row { const char* tag; wxString name; int row; };
    // The last argument of FindOrAddName is the number of reserved rows, here all three. An empty
    // name gives 0, the head row, which stands for no entry.
    const Row rows[] = {
        {"exact", "mono", 2},
        {"case", "MONO", 2},
        {"separators", "  dolby,, surround. ", 1},
        {"accent", wxString::FromUTF8("st\xc3\xa9reo"), 3},
        {"empty name", "", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FindOrAddName(v, r.name, 3), r.row) << r.tag;
    EXPECT_EQ(v.GetSize(), 4) << "nothing added";
}

TEST(FindOrAddName, new_name_is_appended_and_linked_between_its_neighbours)
{
    c4_View v = Vocabulary({"alpha", "gamma"}, {1, 2});
    EXPECT_EQ(FindOrAddName(v, "Beta", 2), 3);
    EXPECT_EQ(std::string((const char*)col::Text(v[3])), "Beta"); // the name itself, not its key
    EXPECT_EQ(ChainOf(v), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(FindOrAddName(v, "zeta", 2), 4);
    EXPECT_EQ(FindOrAddName(v, "aardvark", 2), 5);
    // Row numbers follow the order of adding and only the links follow the alphabet. "aardvark"
    // goes before the first entry, so the head link itself has to change from 1 to 5.
    EXPECT_EQ(ChainOf(v), (std::vector<int>{5, 1, 3, 2, 4}));
}

TEST(FindOrAddName, reuses_free_rows_after_the_reserved_ones_only)
{
    // Rows 1 and 2 are reserved and empty; row 4 is free.
    c4_View v = Vocabulary({"", "", "mono", ""}, {3});
    // Row 1 is empty too, but lies within the two reserved rows and is passed over. Once row 4 is
    // taken no free row is left, so the next name is appended as row 5.
    EXPECT_EQ(FindOrAddName(v, "stereo", 2), 4);
    EXPECT_EQ(ChainOf(v), (std::vector<int>{3, 4}));
    EXPECT_EQ(FindOrAddName(v, "dts", 2), 5);
    EXPECT_EQ(ChainOf(v), (std::vector<int>{5, 3, 4}));
}

TEST(FindOrAddName, damaged_chain_is_never_followed_out_of_the_view_or_round_a_loop)
{
    // 1 -> 2 -> 1 loops; a link to 99 leaves the view.
    c4_View loop = Vocabulary({"a", "b"}, {1, 2});
    col::Next(loop[2]) = 1;
    // "c" sorts after both entries, so the search for its place runs through the whole loop and
    // has to stop by itself.
    EXPECT_EQ(FindOrAddName(loop, "c", 0), 3);
    EXPECT_EQ(col::Next(loop[3]), 0);

    c4_View outside = Vocabulary({"a", "b"}, {1, 2});
    col::Next(outside[2]) = 99;
    EXPECT_EQ(FindOrAddName(outside, "c", 0), 3);
    // The link to 99 is replaced by one to the new row, which makes the chain whole again.
    EXPECT_EQ(ChainOf(outside), (std::vector<int>{1, 2, 3}));

    // An empty row that the chain passes through is not free.
    c4_View linkedEmpty = Vocabulary({"a", "", "c"}, {1, 2, 3});
    // Nothing is reserved here, so only its place in the chain protects row 2. Reusing it would
    // return 2 instead of 4.
    EXPECT_EQ(FindOrAddName(linkedEmpty, "b", 0), 4);
    EXPECT_EQ(ChainOf(linkedEmpty).size(), 4u);
}

} // namespace
