// The pop-up menu without windows: the rows of every kind with their texts,
// counts, groups, barcodes and prices over a small movie database and
// collection in memory; the placement with its clamps; the hit test; the
// timer's rules; the key moves; the season labels; the hover zoom's frames.
#include "ui/menu_layout.h"
#include "ui/menu_rows.h"

#include "app/collection.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// 6 pixels a character, 7 in bold: enough to check the cuts and widths.
int FakeWidth(const wxString& text, bool bold) { return static_cast<int>(text.length()) * (bold ? 7 : 6); }

std::vector<std::string> Texts(const MenuRows& rows)
{
    std::vector<std::string> out;
    for (const MenuItem& i : rows.m_Items)
        out.push_back((i.m_State == MenuItemHeading ? "# " : "") + S(i.m_Text));
    return out;
}

std::string LanguageIds(std::initializer_list<int> rows)
{
    std::string list;
    for (int r : rows)
        AppendIdListRow(list, r);
    return list;
}

// A movie database and a collection in memory: vocabularies, one film with
// videos and packs on sale, one series, and a collection record with owned
// videos and a pack.
class MenuDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage_rules::Install(); // the program's own type letters
        MovieDatabase = c4_Storage();
        BindMovieDatabase(MovieDatabase);
        WorkingCopy = c4_Storage();
        BindCollectionViews(WorkingCopy);
        ResetCollectionState();
        Vocabulary(MediaTypeTable, {"DVD R1", "DVD R2", "BLU-RAY", "HD-DVD", "VHS NTSC"});
        Vocabulary(EditionTable, {"Special Edition", "Collector's Edition"});
        Vocabulary(LanguageTable, {"english", "french", "german"});
        Vocabulary(UserMediaTypeTable, {"DVD R1", "DVD R2", "BLU-RAY"});
        Vocabulary(UserEditionTable, {"Director's Cut"});
        Vocabulary(UserLanguageTable, {"english", "italian"});
        MovieTable.SetSize(3);
        col::Title(MovieTable[1]) = "Vertigo";
        col::Title(MovieTable[2]) = "Office, (The)";
        col::SeriesId(MovieTable[2]) = 7;
        ExistingVideoTable.SetSize(1);
        ExistingVideoChain.SetSize(1);
        ExistingPackTable.SetSize(1);
        ExistingPackVideoTable.SetSize(1);
        ExistingPackVideoChain.SetSize(1);
        PackLinkTable.SetSize(1);
        VideoPrices1 = c4_View();
        VideoPrices2 = c4_View();
        PackPrices1 = c4_View();
        PackPrices2 = c4_View();
        VideoPriceCount = PackPriceCount = 0;
    }

    void TearDown() override
    {
        for (int i = 0; i < schema::kDatabaseViewCount; ++i)
            DatabaseView(i) = c4_View();
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        MovieDatabase = c4_Storage();
        WorkingCopy = c4_Storage();
        ResetCollectionState();
        VideoPriceCount = PackPriceCount = 0;
        storage_rules::Uninstall();
    }

    static void Vocabulary(c4_View& view, std::initializer_list<const char*> texts)
    {
        view.SetSize(1);
        for (const char* t : texts) {
            const int r = view.GetSize();
            view.SetSize(r + 1);
            col::Text(view[r]) = t;
        }
    }

    static void SetPrice(c4_View& list1, c4_View& list2, int& count, int row, int price1, int price2)
    {
        if (list1.GetSize() <= row) {
            list1.SetSize(row + 1);
            list2.SetSize(row + 1);
        }
        col::PriceCents(list1[row]) = price1;
        col::PriceCents(list2[row]) = price2;
        count = std::max(count, row + 1);
    }

    // A video on sale of the movie, put first in its chain; returns its row.
    int AddVideo(int movie, int mediaRow, int edition, std::initializer_list<int> languages, int price = 0,
                 const char* seasons = "", int high = 0, int low = 0)
    {
        const int v = ExistingVideoTable.GetSize();
        ExistingVideoTable.SetSize(v + 1);
        ExistingVideoChain.SetSize(v + 1);
        c4_RowRef r = ExistingVideoTable[v];
        col::MediaType(r) = mediaRow - 1;
        col::Edition(r) = edition;
        col::Languages(r) = LanguageIds(languages).c_str();
        col::ShopCode(r) = seasons;
        col::BarcodeHigh(r) = high;
        col::BarcodeLow(r) = low;
        col::Ref(r) = movie;
        col::Next(ExistingVideoChain[v]) = col::FirstVideo(MovieTable[movie]);
        col::FirstVideo(MovieTable[movie]) = v;
        if (price)
            SetPrice(VideoPrices1, VideoPrices2, VideoPriceCount, v, price, 0);
        return v;
    }

    // A pack on sale holding the movie, with its videos (media row, price).
    int AddPack(int movie, int size, const char* name, std::vector<std::pair<int, int>> videos)
    {
        const int p = ExistingPackTable.GetSize();
        ExistingPackTable.SetSize(p + 1);
        col::PackSize(ExistingPackTable[p]) = size;
        col::Text(ExistingPackTable[p]) = name;
        for (const auto& [media, price] : videos) {
            const int pv = ExistingPackVideoTable.GetSize();
            ExistingPackVideoTable.SetSize(pv + 1);
            ExistingPackVideoChain.SetSize(pv + 1);
            col::MediaType(ExistingPackVideoTable[pv]) = media - 1;
            col::Languages(ExistingPackVideoTable[pv]) = LanguageIds({1}).c_str();
            col::PackRef(ExistingPackVideoTable[pv]) = p;
            col::Next(ExistingPackVideoChain[pv]) = col::FirstVideo(ExistingPackTable[p]);
            col::FirstVideo(ExistingPackTable[p]) = pv;
            if (price)
                SetPrice(PackPrices1, PackPrices2, PackPriceCount, pv, 0, price);
        }
        const int link = PackLinkTable.GetSize();
        PackLinkTable.SetSize(link + 1);
        col::PackRef(PackLinkTable[link]) = p;
        col::Ref(PackLinkTable[link]) = movie;
        col::NextOfMovie(PackLinkTable[link]) = col::FirstPackLink(MovieTable[movie]);
        col::FirstPackLink(MovieTable[movie]) = link;
        return p;
    }

    MenuRows OnSale(int movie, bool series = false, const wxString& filter = wxString(), int kind = 12)
    {
        VideoMenuSource source;
        source.m_Kind = kind;
        source.m_MovieRow = movie;
        source.m_Series = series;
        source.m_MediaFilter = filter;
        return VideoRows(source, FakeWidth);
    }

    // One collection record (record 1) for movie 1.
    void MakeRecord()
    {
        MovieRecordBlocks.SetSize(1);
        c4_View block = col::Block(MovieRecordBlocks[0]);
        block.SetSize(2);
        col::DatabaseRow(block[1]) = 1;
        CollectionMovieCount = 2;
        OwnedVideoTable.SetSize(1);
        OwnedPackTable.SetSize(1);
        OwnedPackElementTable.SetSize(1);
        OwnedPackLinkTable.SetSize(1);
    }

    int AddOwnedVideo(int mediaRow, int edition, std::initializer_list<int> languages, const char* location)
    {
        const int v = OwnedVideoTable.GetSize();
        OwnedVideoTable.SetSize(v + 1);
        c4_RowRef r = OwnedVideoTable[v];
        col::Ref(r) = 1;
        col::MediaType(r) = mediaRow - 1;
        col::Edition(r) = edition;
        col::Languages(r) = LanguageIds(languages).c_str();
        col::Location(r) = location;
        c4_RowRef record = MovieRecord(1);
        col::Next(r) = col::FirstVideo(record);
        col::FirstVideo(record) = v;
        return v;
    }
};

// ---- Kinds 0 to 9 ------------------------------------------------------------

TEST(MenuRowsTest, sort_menus_end_with_the_current_order_and_never_list_it_twice)
{
    struct Row {
        int kind, current;
        const char* shown;
        std::vector<std::string> texts;
    } rows[] = {
        {0, 5, "Profession", {"Name", "Personal Rating", "Profession"}},
        {1, 1, "Year", {"Title", "Profession", "Personal Rating", "IMDb Rating", "IMDb Popularity", "Year"}},
        {2, 8, "IMDb Popularity", {"Title", "IMDb Rating", "IMDb Popularity"}},
        {2, 0, "Title", {"IMDb Rating", "IMDb Popularity", "Title"}},
    };
    for (const Row& r : rows) {
        const MenuRows m = SortMenuRows(r.kind, r.current, r.shown);
        EXPECT_EQ(Texts(m), r.texts) << "kind " << r.kind << " current " << r.current;
        EXPECT_EQ(m.m_Items.back().m_Code, r.current);
        EXPECT_EQ(m.m_RowHeight, 18);
        EXPECT_EQ(m.m_Width, 92);
        EXPECT_EQ(m.m_Height, m.RowCount() * 18 + 2);
        EXPECT_EQ(InitialMenuSelection(r.kind, m.RowCount()), m.RowCount() - 1) << "the current order is selected";
    }
    EXPECT_EQ(SortMenuRows(1, 9, "IMDb Rating").m_Items[4].m_Code, 8) << "each row carries its code";
}

TEST(MenuRowsTest, fixed_menus_have_their_texts_counts_and_sizes)
{
    MenuCounts counts;
    counts.m_Rated = 3;
    counts.m_Owned = 12;
    counts.m_Playable = 2;
    counts.m_Loaned = 1;
    counts.m_Wished = 0;
    counts.m_Ordered = 4;
    counts.m_RatedPersons = 9;
    struct Row {
        const char* tag;
        MenuRows rows;
        int count, width, height;
        std::vector<int> counted; // the counts of the rows showing one, -1 for the others
    } rows[] = {
        {"movie search", MovieSearchRows(counts), 7, 115, 165, {-1, 3, 12, 2, 1, 0, 4}},
        {"person search", PersonSearchRows(counts), 2, 115, 50, {-1, 9}},
        {"tools", ToolRows(), 5, 150, 119, {-1, -1, -1, -1, -1}},
        {"help", HelpRows(), 9, 230, 211, std::vector<int>(9, -1)},
        {"add a video", AddVideoRows(), 2, 190, 50, {-1, -1}},
        {"more filters", FilterRows({"Director", "Studio", "Language"}), 3, 120, 3 * 23 + 4, {-1, -1, -1}},
    };
    for (const Row& r : rows) {
        ASSERT_EQ(r.rows.RowCount(), r.count) << r.tag;
        EXPECT_EQ(r.rows.m_RowHeight, 23) << r.tag;
        EXPECT_EQ(r.rows.m_Width, r.width) << r.tag;
        EXPECT_EQ(r.rows.m_Height, r.height) << r.tag;
        for (int i = 0; i < r.count; ++i) {
            const MenuItem& item = r.rows.m_Items[i];
            EXPECT_EQ(item.m_State == MenuItemCounted ? item.m_Code : -1, r.counted[i]) << r.tag << " row " << i;
        }
    }
    EXPECT_EQ(Texts(MovieSearchRows(counts)),
              (std::vector<std::string>{"Search by title", "Rated", "Owned", "Playable", "Loaned", "Wished", "Ordered"}));
    EXPECT_EQ(Texts(ToolRows()),
              (std::vector<std::string>{"Add an owned video", "Scan my video files", "Update", "Settings", "Exit"}));
    EXPECT_EQ(S(HelpRows().m_Items[7].m_Text), "Locate the automatic backups");
    EXPECT_EQ(Texts(AddVideoRows()), (std::vector<std::string>{"add from scratch", "add from an existing video"}));
}

TEST(MenuRowsTest, help_rows_are_separated_into_groups_and_open_their_pages)
{
    std::vector<int> separated;
    for (int r = 0; r < 9; ++r)
        if (HelpRowHasSeparator(r))
            separated.push_back(r);
    EXPECT_EQ(separated, (std::vector<int>{1, 6, 8}));
    const char* pages[] = {"/help.html", "", "/116.html", "/forum4.html", "/forum2.html", "/55.html", "", "",
                           "/freeware.html#help"};
    for (int r = 0; r < 9; ++r)
        EXPECT_STREQ(HelpPage(r), pages[r]) << "row " << r;
}

// ---- Kinds 10 to 13 ----------------------------------------------------------

TEST(MenuRowsTest, season_labels_name_single_seasons_of_any_length_and_read_ranges_only_at_a_dash)
{
    struct Row {
        const char* seasons;
        const char* label;
    } rows[] = {
        {"S3", "Season 3"},
        {"S10", "Season 10"}, // not a range of one
        {"S1-3", "Seasons 1 to 3"},
        {"S10-12", "Seasons 10 to 12"},
        {"all", "Complete Series"},
        {"1.8", "Various Episodes"},
        {"", "Various Episodes"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(SeasonGroupLabel(r.seasons)), r.label) << r.seasons;
}

TEST(MenuRowsTest, groups_of_a_series_sort_seasons_then_ranges_then_the_others)
{
    struct Row {
        const char* label;
        const char* heading;
        bool before;
    } rows[] = {
        {"Season 2", "Season 10", true},        // numbers, not texts
        {"Season 10", "Season 2", false},
        {"Season 10", "Seasons 1 to 3", true},  // every single season before the ranges
        {"Seasons 1 to 3", "Season 10", false},
        {"Seasons 1 to 3", "Seasons 2 to 4", true},
        {"Seasons 1 to 3", "Seasons 1 to 5", true},
        {"Seasons 1 to 5", "Seasons 1 to 3", false},
        {"Season 4", "Complete Series", true},
        {"Complete Series", "Seasons 1 to 3", false},
        {"Complete Series", "Various Episodes", true},
        {"Various Episodes", "Complete Series", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GroupLabelSortsBefore(r.label, r.heading, true), r.before) << r.label << " / " << r.heading;
    EXPECT_TRUE(GroupLabelSortsBefore("Collector's Edition", "Special Edition", false));
    EXPECT_FALSE(GroupLabelSortsBefore("Special Edition", "Collector's Edition", false));
}

TEST(MenuRowsTest, barcodes_get_their_check_digit_and_a_leading_zero_in_parentheses)
{
    struct Row {
        int high, low;
        const char* shown;
    } rows[] = {
        {12345, 678901, "(0)123456789012"}, // 012345678901 + check digit 2
        {400638, 133393, "4006381333931"},
        {0, 0, ""},                          // no barcode
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(MenuBarcodeText(r.high, r.low)), r.shown) << r.high << " " << r.low;
    const int widths[][2] = {{0, 0}, {999, 40}, {1000, 45}, {9999, 45}, {10000, 50}, {250000, 50}};
    for (const auto& w : widths)
        EXPECT_EQ(PriceColumnWidth(w[0]), w[1]) << w[0];
}

TEST_F(MenuDataTest, languages_text_drops_repeats_and_says_silent_for_row_zero)
{
    std::string list = LanguageIds({1, 2, 1, 3});
    EXPECT_EQ(S(BuildLanguagesText(list, false)), "english, french, german");
    EXPECT_EQ(list, LanguageIds({1, 2, 3})) << "the list itself loses the repeat";
    std::string silent = LanguageIds({0, 1});
    EXPECT_EQ(S(BuildLanguagesText(silent, false)), "silent");
    std::string owned = LanguageIds({2});
    EXPECT_EQ(S(BuildLanguagesText(owned, true)), "italian") << "owned videos read the user's languages";
    EXPECT_EQ(S(CutToWidth("abcdefghijklmnopqrstuvwxy", 151, false, FakeWidth)), "abcdefghijklmnopqrstuvwxy")
        << "150 pixels stay whole";
    const wxString cut = CutToWidth(wxString('x', 40), 151, false, FakeWidth);
    EXPECT_LT(FakeWidth(cut, false), 151);
    EXPECT_TRUE(cut.EndsWith("..."));
}

TEST_F(MenuDataTest, videos_without_edition_come_first_then_each_edition_by_rising_price)
{
    // Added in reverse chain order: the chain reads $9.99, none, $5.00.
    AddVideo(1, 2, 1, {1}, 500);
    AddVideo(1, 2, 0, {2});
    AddVideo(1, 2, 1, {1, 2}, 999);
    const MenuRows rows = OnSale(1);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"french", "# Special Edition", "english", "english, french"}));
    EXPECT_EQ(rows.m_Items[2].m_Price, 500);
    EXPECT_EQ(rows.m_Items[3].m_Price, 999);
    EXPECT_EQ(S(rows.m_Items[0].m_MediaText), "DVD R2");
    EXPECT_EQ(rows.m_FirstPackRow, 4);
    EXPECT_EQ(rows.m_RowHeight, 31);
    EXPECT_EQ(rows.m_Height, 4 * 31 + 5);
    EXPECT_EQ(rows.m_Width, 260) << "never below 160 + 100";
}

TEST_F(MenuDataTest, editions_sort_by_title_and_unpriced_videos_follow_the_priced)
{
    AddVideo(1, 1, 1, {1});        // Special, no price
    AddVideo(1, 1, 2, {2}, 1500);  // Collector's
    AddVideo(1, 1, 1, {3}, 1200);  // Special
    const MenuRows rows = OnSale(1);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"# Collector's Edition", "french", "# Special Edition", "german",
                                                     "english"}));
}

TEST_F(MenuDataTest, packs_follow_by_size_then_name_and_filtered_media_leave_them_out)
{
    AddVideo(1, 2, 0, {1}, 800);
    AddPack(1, 3, "Hitchcock Box", {{2, 3000}});
    AddPack(1, 2, "Thrillers", {{2, 0}, {3, 2500}});
    AddPack(1, 2, "Classics", {{2, 1999}});
    AddPack(1, 4, "Blu-rays only", {{3, 4000}});
    MenuRows rows = OnSale(1);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"english", "# 2-pack   Classics", "english", "# 2-pack   Thrillers",
                                                     "english", "english", "# 3-pack   Hitchcock Box", "english",
                                                     "# 4-pack   Blu-rays only", "english"}));
    EXPECT_EQ(rows.m_FirstPackRow, 1);
    EXPECT_EQ(rows.m_Items[4].m_Price, 2500) << "a pack's priced video before its unpriced one";
    EXPECT_EQ(rows.m_Items[5].m_Price, 0);
    EXPECT_EQ(S(rows.m_Items[4].m_MediaText), "BLU-RAY");

    // Blu-ray (row 3) left out of the lists on sale: the pack of Blu-rays
    // only goes with its heading.
    rows = OnSale(1, false, wxString(wxUniChar(3)));
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"english", "# 2-pack   Classics", "english", "# 2-pack   Thrillers",
                                                     "english", "# 3-pack   Hitchcock Box", "english"}));
    EXPECT_EQ(rows.m_Items[2].m_RecordId, ExistingPackVideoTable.GetSize() - 2) << "rows carry their pack video";
}

TEST_F(MenuDataTest, a_series_groups_its_videos_by_seasons)
{
    for (const char* seasons : {"1.8", "all", "S1-3", "S10", "S2", "S1-2"})
        AddVideo(2, 1, 0, {1}, 0, seasons);
    const MenuRows rows = OnSale(2, true);
    std::vector<std::string> headings;
    for (const MenuItem& i : rows.m_Items)
        if (i.m_State == MenuItemHeading)
            headings.push_back(S(i.m_Text));
    EXPECT_EQ(headings, (std::vector<std::string>{"Season 2", "Season 10", "Seasons 1 to 2", "Seasons 1 to 3",
                                                  "Complete Series", "Various Episodes"}));
}

TEST_F(MenuDataTest, on_sale_rows_carry_barcodes_and_prices_and_long_texts_are_cut)
{
    SetPrice(VideoPrices1, VideoPrices2, VideoPriceCount, 1, 0, 0);
    const int v = AddVideo(1, 4, 0, {1, 2, 3, 1}, 0, "", 12345, 678901);
    SetPrice(VideoPrices1, VideoPrices2, VideoPriceCount, v, 1899, 1499);
    Vocabulary(LanguageTable, {"english", "french", "german", "a language with a name long enough to be cut"});
    AddVideo(1, 4, 0, {4});
    const MenuRows rows = OnSale(1, false, wxString(), 13);
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(S(rows.m_Items[0].m_Barcode), "(0)123456789012");
    EXPECT_EQ(rows.m_Items[0].m_Price, 1499) << "the lower of the two shops";
    EXPECT_EQ(S(rows.m_Items[0].m_MediaText), "HD-DVD");
    EXPECT_EQ(S(rows.m_Items[0].m_Text), "english, french, german");
    EXPECT_TRUE(rows.m_Items[1].m_Text.EndsWith("...")) << S(rows.m_Items[1].m_Text);
    EXPECT_LT(FakeWidth(rows.m_Items[1].m_Text, false), 151);
    EXPECT_EQ(rows.m_Items[1].m_Barcode, "");
}

TEST_F(MenuDataTest, video_files_list_the_linked_paths_in_key_order_after_the_first_row)
{
    MakeRecord();
    AddOwnedVideo(1, 0, {1}, "/home/me/videos/vertigo.mkv");
    AddOwnedVideo(1, 0, {1}, "shelf 3");
    AddOwnedVideo(2, 0, {1}, "/home/me/videos/alpha.mkv");
    AddOwnedVideo(2, 0, {1}, "C:\\Videos\\Vertigo.avi");
    const MenuRows rows = VideoFileRows(1, FakeWidth);
    // The keys skip the punctuation: "cvideos..." comes before "homeme...".
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Associate a new video file to this movie",
                                                     "C:\\Videos\\Vertigo.avi", "/home/me/videos/alpha.mkv",
                                                     "/home/me/videos/vertigo.mkv"}));
    EXPECT_EQ(rows.m_Items[1].m_MediaType, 1);
    EXPECT_EQ(rows.m_Items[3].m_MediaType, 0);
    EXPECT_EQ(rows.m_Height, 4 * 23 + 4);
    EXPECT_EQ(rows.m_Width, FakeWidth("Associate a new video file to this movie", false) + 20);
    EXPECT_EQ(InitialMenuSelection(MenuVideoFiles, rows.RowCount()), 1);
    EXPECT_EQ(InitialMenuSelection(MenuVideoFiles, 1), 0) << "no file row to select";
}

TEST_F(MenuDataTest, owned_videos_and_packs_come_from_the_collection)
{
    MakeRecord();
    AddOwnedVideo(3, 1, {1}, "");
    AddOwnedVideo(1, 0, {2, 1}, "");
    // A 2-pack of the user holding the movie, its elements in two languages.
    OwnedPackTable.SetSize(2);
    col::Text(OwnedPackTable[1]) = "My box";
    col::PackSize(OwnedPackTable[1]) = 2;
    col::MediaType(OwnedPackTable[1]) = 1; // "DVD R2"
    col::Ref(OwnedPackTable[1]) = 1;
    OwnedPackElementTable.SetSize(3);
    col::Languages(OwnedPackElementTable[1]) = LanguageIds({1}).c_str();
    col::Next(OwnedPackElementTable[1]) = 2;
    col::Languages(OwnedPackElementTable[2]) = LanguageIds({2, 1}).c_str();
    OwnedPackLinkTable.SetSize(2);
    col::PackRef(OwnedPackLinkTable[1]) = 1;
    col::FirstPackLink(MovieRecord(1)) = 1;
    VideoMenuSource source;
    source.m_Kind = MenuOwnedVideos;
    source.m_MovieRecord = 1;
    const MenuRows rows = VideoRows(source, FakeWidth);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"italian, english", "# Director's Cut", "english", "# 2-pack   My box",
                                                     "english, italian"}));
    EXPECT_EQ(rows.m_FirstPackRow, 3);
    EXPECT_EQ(S(rows.m_Items[2].m_MediaText), "BLU-RAY");
    EXPECT_EQ(S(rows.m_Items[4].m_MediaText), "DVD R2");
    EXPECT_EQ(rows.m_Items[4].m_RecordId, 1) << "the pack row stands for the link";
    EXPECT_EQ(rows.m_Items[3].m_RecordId, 1) << "the heading for the pack";
    EXPECT_EQ(rows.m_Items[0].m_Barcode, "");
    EXPECT_EQ(rows.m_Items[0].m_Price, 0);
}

TEST_F(MenuDataTest, owned_videos_of_a_series_are_grouped_by_the_seasons_the_editor_stored)
{
    MakeRecord();
    col::Seasons(OwnedVideoTable[AddOwnedVideo(1, 0, {1}, "")]) = "S2-4";
    const int barcoded = AddOwnedVideo(1, 0, {2}, "");
    col::Seasons(OwnedVideoTable[barcoded]) = "all";
    col::BarcodeText(OwnedVideoTable[barcoded]) = "0123456789012"; // a barcode is no seasons text
    VideoMenuSource source;
    source.m_Kind = MenuOwnedVideos;
    source.m_MovieRecord = 1;
    source.m_Series = true;
    std::vector<std::string> headings;
    for (const MenuItem& i : VideoRows(source, FakeWidth).m_Items)
        if (i.m_State == MenuItemHeading)
            headings.push_back(S(i.m_Text));
    EXPECT_EQ(headings, (std::vector<std::string>{"Seasons 2 to 4", "Complete Series"}));
}

TEST_F(MenuDataTest, damaged_chains_and_rows_outside_the_tables_end_the_lists)
{
    AddVideo(1, 1, 0, {1});
    col::Next(ExistingVideoChain[1]) = 1; // a loop
    col::FirstPackLink(MovieTable[1]) = 99;
    const MenuRows rows = OnSale(1);
    EXPECT_LE(rows.RowCount(), ExistingVideoTable.GetSize());
    EXPECT_EQ(OnSale(77).RowCount(), 0) << "a movie outside the table has no rows";
    VideoMenuSource owned;
    owned.m_Kind = MenuOwnedVideos;
    owned.m_MovieRecord = 5;
    EXPECT_EQ(VideoRows(owned, FakeWidth).RowCount(), 0);
    EXPECT_EQ(VideoFileRows(5, FakeWidth).RowCount(), 1);
}

// ---- Geometry and rules --------------------------------------------------------

TEST(MenuLayoutTest, initial_selection_by_kind)
{
    struct Row {
        int kind, rows, selection;
    } rows[] = {
        {0, 3, 2}, {1, 6, 5}, {3, 7, -1}, {6, 9, -1}, {9, 2, 0}, {10, 4, 1},
        {7, 1, 0}, {7, 5, 1}, {8, 8, 3}, {12, 1, 0}, {12, 9, 3}, {13, 40, 5}, {11, 13, 5},
    };
    for (const Row& r : rows)
        EXPECT_EQ(InitialMenuSelection(r.kind, r.rows), r.selection) << "kind " << r.kind << ", " << r.rows << " rows";
}

TEST(MenuLayoutTest, placement_by_kind_with_its_clamps)
{
    struct Row {
        const char* tag;
        int kind, x, y, width, height, rowHeight, rows, selection;
        int placedX, placedY, placedSelection;
    } rows[] = {
        {"sort menu: its last row over the box", 0, 100, 300, 92, 56, 18, 3, 2, 100, 263, 2},
        {"tab menu below the tab", 5, 310, 45, 150, 119, 23, 5, -1, 310, 45, -1},
        {"centred on the pointer", 12, 400, 400, 260, 5 * 31 + 5, 31, 5, 1, 270, 400 - 15 - 31, 1},
        {"kept 3 pixels from the left", 7, 20, 300, 120, 96, 23, 4, 1, 3, 300 - 11 - 23, 1},
        {"kept 5 pixels from the right", 7, 880, 300, 120, 96, 23, 4, 1, 900 - 120 - 5, 266, 1},
        {"near the top: y 3 and the row under the pointer", 8, 300, 40, 120, 8 * 23 + 4, 23, 8, 3, 240, 3, 2},
        {"pointer above the window: the first row, not above it", 12, 300, -500, 260, 9 * 31 + 5, 31, 9, 3, 170, 3, 0},
        {"past the bottom: y 0", 12, 300, 600, 260, 9 * 31 + 5, 31, 9, 3, 170, 0, 3},
    };
    for (const Row& r : rows) {
        const MenuPlacement p = PlaceMenu(r.kind, r.x, r.y, r.width, r.height, r.rowHeight, r.rows, r.selection, 900, 650);
        EXPECT_EQ(p.m_X, r.placedX) << r.tag;
        EXPECT_EQ(p.m_Y, r.placedY) << r.tag;
        EXPECT_EQ(p.m_Selection, r.placedSelection) << r.tag;
        EXPECT_FALSE(p.m_HasScrollbar) << r.tag;
        EXPECT_EQ(p.m_ShadowWidth, r.kind <= 2 ? 0 : 2) << r.tag;
    }
}

TEST(MenuLayoutTest, seventeen_rows_or_a_window_too_short_give_the_bar)
{
    MenuPlacement p = PlaceMenu(12, 400, 300, 260, 16 * 31 + 5, 31, 16, 5, 1200, 900);
    EXPECT_FALSE(p.m_HasScrollbar) << "16 rows fit";
    EXPECT_EQ(p.m_Height, 16 * 31 + 5);
    p = PlaceMenu(12, 400, 300, 260, 17 * 31 + 5, 31, 17, 5, 1200, 900);
    EXPECT_TRUE(p.m_HasScrollbar);
    EXPECT_EQ(p.m_Height, 516) << "sixteen and a half rows and 5 pixels";
    EXPECT_EQ(p.m_Width, 278) << "18 pixels wider";
    p = PlaceMenu(10, 400, 300, 300, 17 * 23 + 4, 23, 17, 1, 1200, 900);
    EXPECT_EQ(p.m_Height, 384);
    // Ten rows of 31 in a window 250 pixels high: the menu takes the window's
    // height less the top margin and scrolls.
    p = PlaceMenu(12, 400, 100, 260, 10 * 31 + 5, 31, 10, 3, 900, 250);
    EXPECT_TRUE(p.m_HasScrollbar);
    EXPECT_EQ(p.m_Height, 247);
    EXPECT_EQ(p.m_Width, 278);
    EXPECT_GE(p.m_Y, 0);
    EXPECT_LE(p.m_Y + p.m_Height, 250);
    const MenuBarExtent e = MenuScrollExtent(516, 31, 17);
    EXPECT_EQ(e.m_Visible, 516);
    EXPECT_EQ(e.m_Total, 17 * 31 + 5);
}

TEST(MenuLayoutTest, hit_test_finds_rows_the_bar_the_opener_and_outside)
{
    struct Row {
        const char* tag;
        int x, y, width, height, shadow;
        bool bar;
        int offset;
        bool overOpener;
        int result;
    } rows[] = {
        {"first row", 10, 5, 200, 100, 2, false, 0, false, 0},
        {"third row", 10, 50, 200, 100, 2, false, 0, false, 2},
        {"scrolled by 46", 10, 5, 200, 100, 2, false, -46, false, 2},
        {"left of the menu", -1, 5, 200, 100, 2, false, 0, false, MenuOutside},
        {"on the shadow", 196, 5, 200, 100, 2, false, 0, false, MenuOutside},
        {"sort menu reaches its edge less 3", 197, 5, 200, 100, 0, false, 0, false, 0},
        {"over the opening tab", 10, -10, 200, 100, 2, false, 0, true, MenuOverOpener},
        {"over the bar's column", 185, 40, 200, 100, 2, true, 0, false, MenuOverScrollbar},
        {"below the last pixel", 10, 95, 200, 100, 2, false, 0, false, MenuOutside},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MenuHitTest(r.x, r.y, r.width, r.height, r.shadow, r.bar, r.offset, 23, r.overOpener), r.result)
            << r.tag;
}

TEST(MenuLayoutTest, the_timer_closes_after_500_ms_outside_and_shows_the_picture_after_200_ms_rest)
{
    using C = MenuTimerCommand;
    struct Row {
        const char* tag;
        int from, to;
        C command;
    } changes[] = {
        {"leaving the menu starts the closing wait", 2, MenuOutside, C::StartClosing},
        {"coming back stops it", MenuOutside, 2, C::Stop},
        {"over the bar stops it", MenuOutside, MenuOverScrollbar, C::Stop},
        {"row to row keeps it", 1, 2, C::Keep},
        {"still outside keeps it running", MenuOutside, MenuOutside, C::Keep},
    };
    for (const Row& r : changes)
        EXPECT_EQ(TimerOnSelectionChange(r.from, r.to), r.command) << r.tag;
    EXPECT_EQ(TimerOnRowMotion(12, 2, 's', false, false), C::StartHover);
    EXPECT_EQ(TimerOnRowMotion(13, 2, 'b', false, false), C::StartHover);
    EXPECT_EQ(TimerOnRowMotion(12, 2, 'b', true, false), C::Keep) << "the picture is already growing";
    EXPECT_EQ(TimerOnRowMotion(12, 2, 's', true, true), C::StartHover) << "a shrinking picture grows again";
    EXPECT_EQ(TimerOnRowMotion(12, 2, 'd', false, false), C::Stop);
    EXPECT_EQ(TimerOnRowMotion(11, 2, 's', false, false), C::Keep) << "owned videos show no pictures";
    EXPECT_TRUE(TimerTickCloses(MenuOutside));
    EXPECT_FALSE(TimerTickCloses(3));
}

TEST(MenuLayoutTest, presses_and_releases)
{
    EXPECT_EQ(PressAt(MenuOverOpener), MenuPress::Close);
    EXPECT_EQ(PressAt(0), MenuPress::PressRow);
    EXPECT_EQ(PressAt(MenuOutside), MenuPress::Nothing) << "a press outside does not close at once";
    EXPECT_EQ(PressAt(MenuOverScrollbar), MenuPress::Nothing);
    struct Row {
        const char* tag;
        int kind, selection, rows;
        bool pressed, heading, runs;
    } rows[] = {
        {"an item after a press", 5, 2, 5, true, false, true},
        {"no press since the pop-up", 5, 2, 5, false, false, false},
        {"a heading", 12, 0, 5, true, true, false},
        {"past the last row", 12, 5, 5, true, false, false},
        {"the current sort order", 1, 5, 6, true, false, false},
        {"another sort order", 1, 4, 6, true, false, true},
        {"outside", 5, MenuOutside, 5, true, false, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReleaseRunsRow(r.kind, r.selection, r.rows, r.pressed, r.heading), r.runs) << r.tag;
    // The current order released closes the sort menu, the order kept.
    struct Keep {
        const char* tag;
        int kind, selection, rows;
        bool pressed, keeps;
    } keeps[] = {
        {"the current order of each sort menu", 0, 2, 3, true, true},
        {"the current order, results", 2, 2, 3, true, true},
        {"another order", 1, 4, 6, true, false},
        {"no press since the pop-up", 1, 5, 6, false, false},
        {"the last row of a tab menu", 5, 4, 5, true, false},
        {"outside", 0, MenuOutside, 3, true, false},
    };
    for (const Keep& k : keeps)
        EXPECT_EQ(ReleaseKeepsOrder(k.kind, k.selection, k.rows, k.pressed), k.keeps) << k.tag;
}

TEST(MenuLayoutTest, arrow_keys_move_the_pointer_row_by_row_and_scroll_a_tall_menu_first)
{
    MenuKeyState s;
    s.m_Kind = 10;
    s.m_Selection = 1;
    s.m_RowCount = 4;
    s.m_RowHeight = 23;
    s.m_MenuY = 100;
    s.m_PointerY = 300;
    MenuKeyMove m = KeyMove(s, true);
    EXPECT_TRUE(m.m_Moves);
    EXPECT_EQ(m.m_Row, 2);
    EXPECT_EQ(m.m_PointerY, 100 + 57);
    EXPECT_EQ(m.m_ScrollStep, 0);
    EXPECT_FALSE(KeyMove(s, false).m_Moves) << "Up stops at the first file row";
    s.m_Selection = 3;
    EXPECT_FALSE(KeyMove(s, true).m_Moves) << "Down stops at the last row";
    s.m_Kind = 3;
    s.m_Selection = -1;
    m = KeyMove(s, true);
    EXPECT_EQ(m.m_Row, 0) << "from no row Down goes to the first";
    s.m_Selection = 1;
    m = KeyMove(s, false);
    EXPECT_EQ(m.m_Row, 0);
    s.m_PointerY = 100 + 11;
    EXPECT_EQ(KeyMove(s, false).m_PointerY, 110) << "a pointer already there moves a pixel";

    // A tall menu of 30 rows, shown from row 0: Down past row 8 scrolls first
    // and the pointer goes where the row will be after the step.
    MenuKeyState t;
    t.m_Kind = 12;
    t.m_RowCount = 30;
    t.m_RowHeight = 31;
    t.m_MenuY = 3;
    t.m_HasScrollbar = true;
    t.m_BarMax = 30 * 31 + 5 - 516;
    t.m_Selection = 9;
    m = KeyMove(t, true);
    EXPECT_EQ(m.m_ScrollStep, 3);
    EXPECT_EQ(m.m_PointerY, static_cast<int>(10.5 * 31) + 3 - 27);
    t.m_Selection = 5;
    EXPECT_EQ(KeyMove(t, true).m_ScrollStep, 0);
    t.m_BarPosition = 100;
    t.m_ScrollOffset = -100;
    t.m_Selection = 10; // shown as row 7
    m = KeyMove(t, false);
    EXPECT_EQ(m.m_ScrollStep, -3);
    EXPECT_EQ(m.m_PointerY, static_cast<int>(9.5 * 31) + 3 - 73);
}

TEST(MenuLayoutTest, hover_frames_grow_leftwards_to_the_picture_and_small_pictures_do_not_zoom)
{
    int w = 300, h = 400;
    FitHoverPicture(w, h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 200);
    ZoomFrames z = MenuZoomFrames(150, 200, 500, 300, 1000);
    ASSERT_EQ(z.m_LastFrame, 17);
    EXPECT_EQ(z.m_Width[17], 150);
    EXPECT_EQ(z.m_Height[17], 200);
    EXPECT_EQ(z.m_Height[0], 30);
    EXPECT_EQ(z.m_Width[0], 150 - 17 * ((150 - 19) / 18));
    EXPECT_EQ(z.m_Y[0], 300 - 15);
    EXPECT_EQ(z.m_Y[17], 200);
    for (int k = 0; k <= 17; ++k)
        EXPECT_EQ(z.m_X[k] + z.m_Width[k], 500) << "frame " << k << " ends at the anchor";
    z = MenuZoomFrames(150, 200, 500, 20, 1000);
    EXPECT_EQ(z.m_Y[17], 0) << "the full picture stays on the work area";
    z = MenuZoomFrames(150, 200, 500, 990, 1000);
    EXPECT_EQ(z.m_Y[17], 1000 - 200 - 5);
    // Pictures no larger than the 20 x 26 thumbnail (the frame count would be
    // negative): no zoom.
    for (int height : {1, 10, 17, 26})
        EXPECT_EQ(MenuZoomFrames(20, height, 500, 300, 1000).m_LastFrame, -1) << height;
    z = MenuZoomFrames(60, 12, 500, 300, 1000);
    EXPECT_EQ(z.m_LastFrame, 0) << "a wide flat picture shows at once, without steps";
    EXPECT_EQ(z.m_Width[0], 60);
}

} // namespace
