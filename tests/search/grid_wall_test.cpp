// The picture wall's rows, items, pages and viewer address.
#include "search/grid_wall.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows of movies 1 to n, one a row.
std::function<WallRow(int)> Movies()
{
    // Row 0 is "Movie 1 (2001)" with picture id 0000001, so a caption is always one ahead of its
    // row number. Keys differ from row to row, so no two rows here could pass for a run of one
    // item.
    return [](int r) {
        WallRow row;
        row.m_Key = r + 1;
        row.m_Caption = wxString::Format("Movie %d (2001)", r + 1);
        row.m_Folder = "Items/";
        row.m_PictureId = wxString::Format("%07d", r + 1);
        return row;
    };
}

// The search resumes one character after each hit, so overlapping hits would count too. The tags
// counted here cannot overlap themselves, which makes the result the number of tags.
int Count(const wxString& text, const wxString& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Ends with a slash, as each folder name in these tests does: the expected picture addresses are
// the base, the folder, three digits and the file name put together with no separator added after
// the base.
const wxString kBase = "https://pictures1.example.org/RivuzoDev/";

// Runs the whole chain: rows to export, then items, then page texts. The current value is a grid
// row in both calls, not an index into the items.
WallPages Export(int kind, int count, int current)
{
    const WallRange range = WallExportRange(kind, current, count);
    return BuildWallPages(WallItems(kind, range, Movies()), current, kBase);
}

TEST(GridWallTest, the_filter_lists_go_out_two_thousand_rows_around_the_current_row)
{
    // Both ends of a range are inclusive and cut to the grid: row 100 gives 100 - 2000, cut to 0,
    // up to 2100, and row 9990 stops at 9999. An empty grid gives 0 to -1, which a loop from first
    // to last runs zero times.
    struct Case {
        const char* tag;
        int kind, current, count, first, last;
    } cases[] = {
        {"10000 rows, current 5000", WallMovies, 5000, 10000, 3000, 7000},
        {"near the start", WallPersons, 100, 10000, 0, 2100},
        {"near the end", WallMovies, 9990, 10000, 7990, 9999},
        {"the cast goes out whole", WallCast, 5000, 10000, 0, 9999},
        {"the filmography too", WallFilmography, 0, 4500, 0, 4499},
        {"a current row past the end", WallMovies, 50, 10, 0, 9},
        {"no selection", WallMovies, -1, 10, 0, 9},
        {"an empty grid", WallMovies, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const WallRange r = WallExportRange(c.kind, c.current, c.count);
        EXPECT_EQ(r.m_First, c.first) << c.tag;
        EXPECT_EQ(r.m_Last, c.last) << c.tag;
    }
}

TEST(GridWallTest, pages_hold_fifteen_items_and_the_current_row_begins_a_page)
{
    // 15 rows, current 0: one page, no links.
    WallPages p = Export(WallMovies, 15, 0);
    ASSERT_EQ(p.m_Texts.size(), 1u);
    EXPECT_EQ(Count(p.m_Texts[0], "<item>"), 15);
    EXPECT_EQ(Count(p.m_Texts[0], "<atom:link"), 0);
    EXPECT_EQ(p.m_Current, 0);

    // Current 5: rows 0 to 4, then 5 to 14; linked both ways; the viewer on page 2.
    p = Export(WallMovies, 15, 5);
    ASSERT_EQ(p.m_Texts.size(), 2u);
    EXPECT_EQ(Count(p.m_Texts[0], "<item>"), 5);
    EXPECT_EQ(Count(p.m_Texts[1], "<item>"), 10);
    // The links are bare file names, so a reader resolves them against the page's own folder and
    // the pages have to lie side by side.
    EXPECT_NE(p.m_Texts[0].find("<atom:link rel=\"next\" href=\"cooliris2.rss\" />"), wxString::npos);
    EXPECT_EQ(p.m_Texts[0].find("rel=\"previous\""), wxString::npos);
    EXPECT_NE(p.m_Texts[1].find("<atom:link rel=\"previous\" href=\"cooliris1.rss\" />"), wxString::npos);
    EXPECT_EQ(p.m_Texts[1].find("rel=\"next\""), wxString::npos);
    // The index counts from 0 but the file names count from 1: index 1 is the page that its
    // neighbour links to as cooliris2.rss.
    EXPECT_EQ(p.m_Current, 1);
    EXPECT_TRUE(p.m_Texts[1].StartsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><rss version=\"2.0\" "
        "xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel>"
        "<atom:link rel=\"previous\" href=\"cooliris1.rss\" /><item><title>Movie 6 (2001)</title>"));
    EXPECT_TRUE(p.m_Texts[1].EndsWith("</item></channel></rss>"));
    EXPECT_EQ(p.m_Texts[1].find('\n'), wxString::npos);

    // 31 rows: 15, 15 and 1.
    p = Export(WallMovies, 31, 0);
    ASSERT_EQ(p.m_Texts.size(), 3u);
    EXPECT_EQ(Count(p.m_Texts[0], "<item>"), 15);
    EXPECT_EQ(Count(p.m_Texts[1], "<item>"), 15);
    EXPECT_EQ(Count(p.m_Texts[2], "<item>"), 1);
    EXPECT_NE(p.m_Texts[1].find("cooliris1.rss"), wxString::npos);
    EXPECT_NE(p.m_Texts[1].find("cooliris3.rss"), wxString::npos);

    // 10000 rows around 5000: 4001 items; the current row first on its page.
    p = Export(WallMovies, 10000, 5000);
    // Rows 3000 to 7000 inclusive make 4001 items. The 2000 before the current row do not divide
    // by 15 (133 pages hold 1995), so a page before it has to be short for row 5000 to begin one.
    int items = 0;
    for (const wxString& t : p.m_Texts)
        items += Count(t, "<item>");
    EXPECT_EQ(items, 4001);
    EXPECT_TRUE(p.m_Texts[static_cast<size_t>(p.m_Current)].Contains("<item><title>Movie 5001 (2001)"));
    // Subtracting 1 is valid because 2000 items come before the current one, so its page cannot be
    // the first.
    EXPECT_NE(p.m_Texts[static_cast<size_t>(p.m_Current) - 1].find("Movie 5000 (2001)"), wxString::npos);

    // The range 0 to -1 yields no items, and no items yield no page at all rather than an empty
    // feed.
    EXPECT_TRUE(Export(WallMovies, 0, 0).m_Texts.empty());
}

TEST(GridWallTest, an_item_names_the_small_and_the_big_picture_under_its_folder)
{
    WallItem item;
    item.m_Caption = "Vertigo (1958)";
    item.m_Folder = "Items/";
    item.m_PictureId = "0012345";
    EXPECT_EQ(WallItemText(item, kBase),
              "<item><title>Vertigo (1958)</title><guid></guid><media:thumbnail url=\""
              "https://pictures1.example.org/RivuzoDev/Items/345/0012345.jpg\" /><media:content url=\""
              "https://pictures1.example.org/RivuzoDev/Items/345/0012345_b.jpg\" type=\"\" /></item>");
    // A role picture lies under the person's 5th to 7th digit.
    item.m_Folder = "Persons/";
    // The last three digits would give 234, so this longer id tells counting from the front apart
    // from counting from the end; with the seven digits above both give 345.
    item.m_PictureId = "00004560001234";
    EXPECT_NE(WallItemText(item, kBase).find("RivuzoDev/Persons/456/00004560001234.jpg"), wxString::npos);
}

TEST(GridWallTest, a_run_of_one_person_is_one_item_with_every_profession)
{
    // Person 7 returns in row 4 after person 9, which shows that only neighbouring rows join, not
    // all rows with the same key.
    struct Credit {
        int person;
        const char* name;
        const char* profession;
    } credits[] = {{7, "Welles, Orson", "Director"}, {7, "Welles, Orson", "Writer"}, {7, "Welles, Orson", "Actor"},
                   {9, "Cotten, Joseph", "Actor"},   {7, "Welles, Orson", "Producer"}};
    auto rowAt = [&](int r) {
        WallRow row;
        row.m_Key = credits[r].person;
        row.m_Caption = credits[r].name;
        row.m_Profession = credits[r].profession;
        row.m_Folder = "Persons/";
        row.m_PictureId = wxString::Format("%07d", credits[r].person);
        return row;
    };
    const std::vector<WallItem> items = WallItems(WallCast, WallExportRange(WallCast, 0, 5), rowAt);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].m_Caption, "Welles, Orson - Director, Writer, Actor");
    EXPECT_EQ(items[0].m_FirstRow, 0);
    EXPECT_EQ(items[0].m_LastRow, 2);
    EXPECT_EQ(items[1].m_Caption, "Cotten, Joseph - Actor");
    EXPECT_EQ(items[2].m_Caption, "Welles, Orson - Producer"); // not next to the first run

    // A current row inside a run: the viewer opens the page of that run.
    const WallPages pages = BuildWallPages(items, 1, kBase);
    EXPECT_EQ(pages.m_Current, 0);
    // The filter list of persons joins nothing.
    EXPECT_EQ(WallItems(WallPersons, WallExportRange(WallPersons, 0, 5), rowAt).size(), 5u);
}

TEST(GridWallTest, offers_without_a_price_give_no_item)
{
    // Rows 0, 2 and 4 are exported. Items keep their grid rows, so item 1 reports row 2, and a
    // current row must be matched against those rows, not against item indexes.
    auto rowAt = [](int r) {
        WallRow row;
        row.m_Exported = r % 2 == 0;
        row.m_Caption = wxString::Format("$%d.99    DVD", r);
        row.m_Folder = "Medias/";
        row.m_PictureId = wxString::Format("%07d", r);
        return row;
    };
    const std::vector<WallItem> items = WallItems(WallMovies, WallExportRange(WallMovies, 0, 6), rowAt);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].m_FirstRow, 2);
    // The current row has no price: its page begins with the next offer.
    const WallPages pages = BuildWallPages(items, 3, kBase);
    // Rows 0 and 2 fill the first page and row 4, the first exported row after 3, opens the
    // second.
    ASSERT_EQ(pages.m_Texts.size(), 2u);
    EXPECT_EQ(pages.m_Current, 1);
    EXPECT_TRUE(pages.m_Texts[1].Contains("<title>$4.99    DVD</title>"));
}

TEST(GridWallTest, captions_are_escaped_for_the_feed)
{
    // The ampersand has to be replaced before the brackets, or "&lt;" would turn into "&amp;lt;";
    // the second case would catch that. Quotes can stay because a caption is written as element
    // text, not inside an attribute.
    struct Case {
        const char* tag;
        const char* text;
        const char* escaped;
    } cases[] = {
        {"an ampersand", "Tom & Jerry", "Tom &amp; Jerry"},
        {"angle brackets would break the page", "<Untitled> 2", "&lt;Untitled&gt; 2"},
        {"quotes stay", "\"Crocodile\" Dundee", "\"Crocodile\" Dundee"},
        {"letters beyond ASCII stay", "Am\xc3\xa9lie", "Am\xc3\xa9lie"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeWallText(wxString::FromUTF8(c.text)), wxString::FromUTF8(c.escaped)) << c.tag;
}

TEST(GridWallTest, the_viewer_address_carries_the_page_path_encoded)
{
    EXPECT_EQ(WallViewerAddress("https://wall.example.org", "/home/ann/Reelkeeper/Tmp/cooliris2.rss"),
              "https://wall.example.org/tab/#cs=11&url=file:///home/ann/Reelkeeper/Tmp/cooliris2.rss");
    // A raw "&" in the path would read as the start of another parameter after url, so it is
    // encoded along with the space and "#". The accented letter becomes its two UTF-8 bytes,
    // %C3%A9, while the slashes stay as separators.
    EXPECT_EQ(WallViewerAddress("https://w.example", wxString::FromUTF8("/home/a b/R&D #1/\xc3\xa9/cooliris1.rss")),
              "https://w.example/tab/#cs=11&url=file:///home/a%20b/R%26D%20%231/%C3%A9/cooliris1.rss");
    EXPECT_EQ(WallViewerAddress("https://w.example", "C:\\Tmp\\cooliris1.rss"),
              "https://w.example/tab/#cs=11&url=file:///C:/Tmp/cooliris1.rss");
    EXPECT_EQ(WallPageFileName(12), "cooliris12.rss");
}

} // namespace
