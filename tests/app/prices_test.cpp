// The price database on real files: its loading and age, a missing or short
// database, the offers' price changes, and the lowest-price text over both
// shops with the media filter.
#include "app/format.h"
#include "app/prices.h"
#include "tests/app/collection_fixture.h"

#include <cstdio>
#include <filesystem>

namespace collectiontest {
namespace {

// Tests the price database from the file on disk to the text shown for a movie. The file tests
// write a small database with WritePrices and read it with LoadPricesFile, which fills
// program-wide values such as PriceAge, the counts and the price views. Those outlive a test, so
// they are reset afterwards, along with the clock that the age is reckoned from. The decoding of
// price changes needs no database, and the FormatPrice tests build their tables in memory and pass
// them in, so they depend on neither file nor clock.
class FixedClock : public IClock {
public:
    FixedClock(int y, int m, int d) : m_Y(y), m_M(m), m_D(d) {}
    void Today(int& y, int& m, int& d) const override { y = m_Y; m = m_M; d = m_D; }
    int m_Y, m_M, m_D;
};

class PricesTest : public ::testing::Test {
protected:
    void SetUp() override { storage_rules::Install(); }
    void TearDown() override
    {
        // The loaded prices are let go while the storage rules are still installed. The dir member
        // is destroyed after TearDown, so no loaded price should still refer to its file by then.
        ResetPrices();
        SetClock(nullptr);
        storage_rules::Uninstall();
    }

    // A price database: prices of the day, two shops' video and pack lists.
    void WritePrices(int priceDay, const std::vector<int>& videos1, const std::vector<int>& videos2,
                     const std::vector<int>& packs1, const std::vector<int>& packs2, int changeRows = 2)
    {
        // Mode 1 opens the file for writing and creates it if it is missing. The storage closes
        // when the function returns, so the caller can then load or rename the file.
        c4_Storage s(path.c_str(), 1);
        ASSERT_TRUE(s.IsValid());
        c4_View info = s.GetAs(schema::PriceViewDescription(0));
        c4_View root = s.GetAs(schema::PriceViewDescription(1));
        info.SetSize(1);
        col::InfoValue(info[0]) = priceDay;
        // Row 0 carries the price changes, rows 1 and 2 the two shops.
        root.SetSize(3);
        // A c4_View passed by value still refers to the same rows, so sizing the copy fills the
        // nested list in the storage. The key repeats the row number: {0, 1500} gives row 1 the
        // price 1500 and the key K1.
        auto fill = [](c4_View list, const std::vector<int>& prices) {
            list.SetSize((int)prices.size());
            for (size_t i = 0; i < prices.size(); ++i) {
                col::PriceCents(list[(int)i]) = prices[i];
                col::PriceKey(list[(int)i]) = ("K" + std::to_string(i)).c_str();
            }
        };
        fill(col::VideoPriceList(root[1]), videos1);
        fill(col::VideoPriceList(root[2]), videos2);
        fill(col::PackPriceList(root[1]), packs1);
        fill(col::PackPriceList(root[2]), packs2);
        c4_View changes = col::PriceChangeList(root[0]);
        // The rows stay blank because the tests look at their number, not their content.
        changes.SetSize(changeRows);
        // Nothing reaches the file before the commit.
        ASSERT_TRUE(s.Commit());
    }

    testsupport::TempDir dir;
    std::string path = dir.file("english.movies.prices.dat");
};

TEST(PriceDay, days_without_leap_days)
{
    // 2010 is three years after 2007, the first year counted, so 3 * 365 = 1095. January to May
    // add 151 days and the day itself 10, which makes 1256.
    EXPECT_EQ(PriceDay(2010, 6, 10), 3 * 365 + 151 + 10);
    EXPECT_EQ(PriceDay(2010, 6, 10), 1256);
    // Five years give 1825, January and February 59 and the day 1. February counts 28 days
    // although 2012 is a leap year.
    EXPECT_EQ(PriceDay(2012, 3, 1), 1885);
    EXPECT_EQ(PriceDay(2007, 1, 1), 1);
    EXPECT_EQ(PriceDay(2007, 12, 31), 365);
}

TEST_F(PricesTest, age_of_the_prices_follows_the_clock)
{
    WritePrices(PriceDay(2010, 6, 10), {0, 1500}, {0, 1200}, {0}, {0}, 3);
    struct Row { const char* tag; int y, m, d; int age; };
    // The age is the clock's day less the stored day: 1266 - 1256 = 10, and 1885 - 1256 = 629,
    // where the calendar has 630.
    const Row rows[] = {
        {"ten days later", 2010, 6, 20, 10},
        {"over a leap day, which is not counted", 2012, 3, 1, 629},
        {"the same day", 2010, 6, 10, 0},
    };
    for (const auto& r : rows) {
        SetClock(std::unique_ptr<IClock>(new FixedClock(r.y, r.m, r.d)));
        ASSERT_TRUE(LoadPricesFile(path)) << r.tag;
        EXPECT_EQ(PriceAge, r.age) << r.tag;
    }
    EXPECT_EQ(PriceChangeCount, 3);
    // The count is the list's length including row 0, so {0, 1500} counts as 2.
    EXPECT_EQ(VideoPriceCount, 2);
    EXPECT_EQ(PackPriceCount, 1);
    EXPECT_EQ(col::PriceCents(VideoPrices2[1]), 1200);
    EXPECT_STREQ((const char*)col::PriceKey(VideoPrices1[1]), "K1");
}

TEST_F(PricesTest, missing_or_unreadable_database_gives_the_defaults)
{
    // Nothing has been written at this path yet. The age falls back to 99 rather than 0, so absent
    // prices do not pass for fresh ones.
    EXPECT_FALSE(LoadPricesFile(path));
    EXPECT_EQ(PriceAge, 99);
    EXPECT_EQ(PriceChangeCount, 0);
    EXPECT_EQ(VideoPriceCount, 0);
    EXPECT_EQ(PackPriceCount, 0);
    EXPECT_EQ(VideoPrices1.GetSize(), 0);

    testsupport::WriteFile(path, "garbage, not a storage");
    EXPECT_FALSE(LoadPricesFile(path));
    EXPECT_EQ(PriceAge, 99);
    EXPECT_EQ(PriceChangeCount, 0);
}

TEST_F(PricesTest, second_shop_shorter_than_the_first_bounds_the_readers)
{
    SetClock(std::unique_ptr<IClock>(new FixedClock(2010, 6, 10)));
    // The video lists have four and two rows. The shorter one sets the count, so an index below
    // VideoPriceCount is valid in both shops.
    WritePrices(PriceDay(2010, 6, 10), {0, 1, 2, 3}, {0, 1}, {0, 5, 6}, {0, 5, 6});
    ASSERT_TRUE(LoadPricesFile(path));
    EXPECT_EQ(VideoPriceCount, 2);
    EXPECT_EQ(PackPriceCount, 3);
}

// A price install cut by the program's end (a kill while the installer
// wrote) left the previous prices set aside: the start puts them back over
// whatever the installer left, and without a copy aside nothing changes.
TEST_F(PricesTest, the_prices_a_cut_install_set_aside_come_back_at_the_start)
{
    const std::string aside = path + ".previous";
    struct Case {
        const char* name;
        const char* left; // what the installer left; nullptr: nothing
        bool setAside;
        int version; // the version that loads after, 0 none
    };
    const Case cases[] = {
        {"half written", "half a datab", true, 5000},
        {"removed", nullptr, true, 5000},
        {"nothing set aside", "a user's own file", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prices of the round before are released before their file is deleted, and both names
        // are cleared so that no case inherits a file.
        ResetPrices();
        std::remove(path.c_str());
        std::remove(aside.c_str());
        if (c.setAside) {
            // The day stored here, 5000, is what InstalledPriceVersion is expected to return once
            // the copy is back.
            WritePrices(5000, {100}, {}, {}, {});
            ASSERT_EQ(std::rename(path.c_str(), aside.c_str()), 0);
        }
        if (c.left)
            testsupport::WriteFile(path, c.left);
        // Having nothing to put back also counts as success.
        EXPECT_TRUE(RecoverCutPriceInstall(path));
        EXPECT_FALSE(std::filesystem::exists(aside));
        EXPECT_EQ(LoadPricesFile(path), c.version != 0);
        EXPECT_EQ(InstalledPriceVersion(), c.version);
        if (!c.setAside) {
            EXPECT_EQ(testsupport::ReadFile(path), c.left);
        }
    }
}

TEST(PriceChange, encoding_of_days_amount_and_direction)
{
    struct Row { const char* tag; int v; bool shown, isNew, rise; int days, cents; };
    // The size of the value is 30 * cents + days and its sign tells rise from fall: 7503 / 30 =
    // 250 with 3 left over. An amount of 0 with days left marks a new offer. INT32_MIN has the
    // size 2147483648, which an int cannot hold; it splits into 71582788 cents and 8 days.
    const Row rows[] = {
        {"rise of $2.50 three days before", 30 * 250 + 3, true, false, true, 3, 250},
        {"fall of the same", -(30 * 250 + 3), true, false, false, 3, 250},
        {"new offer five days old", 5, true, true, true, 5, 0},
        {"nothing to show", 0, false, false, false, 0, 0},
        {"most negative value does not overflow", INT32_MIN, true, false, false, 8, 71582788},
    };
    for (const auto& r : rows) {
        const PriceChangeInfo info = DecodePriceChange(r.v);
        EXPECT_EQ(info.m_Shown, r.shown) << r.tag;
        EXPECT_EQ(info.m_New, r.isNew) << r.tag;
        // For a change that is not shown, the direction, days and amount are left unchecked.
        if (r.shown) {
            EXPECT_EQ(info.m_Rise, r.rise) << r.tag;
            EXPECT_EQ(info.m_DaysBefore, r.days) << r.tag;
            EXPECT_EQ(info.m_AmountCents, r.cents) << r.tag;
        }
    }
}

TEST(PriceChange, shown_only_while_recent_and_never_without_prices)
{
    ResetPrices();
    // One day before the price day plus an age of 99 is far past the limit of 10.
    EXPECT_FALSE(PriceChangeIsRecent(30 * 100 + 1, 10)) << "age 99 without prices";
    PriceAge = 2;
    EXPECT_TRUE(PriceChangeIsRecent(30 * 100 + 8, 10));   // 8 + 2 < 11
    EXPECT_FALSE(PriceChangeIsRecent(30 * 100 + 9, 10)) << "9 + 2 is not below 11";
    EXPECT_TRUE(PriceChangeIsRecent(-(30 * 100 + 8), 10)) << "falls count the same";
    EXPECT_FALSE(PriceChangeIsRecent(0, 10));
    // This test has no fixture to clean up, and PriceAge would otherwise stay 2 for the tests
    // after it.
    ResetPrices();
}

// The movie database of the lowest-price tests, in memory: movie 1 has the
// videos 1 and 2 and is in the packs 1 (size 3) and 2 (size 0).
struct SaleDatabase {
    PriceSources s;
    SaleDatabase()
    {
        // Row 0 of the tables stays blank because 0 ends a chain. Movie 1 leads to video 1, then
        // video 2, then 0.
        s.movies.SetSize(3);
        col::FirstVideo(s.movies[1]) = 1;
        col::FirstPackLink(s.movies[1]) = 1;
        s.videos.SetSize(3);
        s.videoChain.SetSize(3);
        // The stored type is one less than its vocabulary row, and the media filter names rows:
        // \x09 shuts out the video stored with 8.
        col::MediaType(s.videos[1]) = 1;   // row 2
        col::MediaType(s.videos[2]) = 8;   // row 9
        col::Next(s.videoChain[1]) = 2;
        s.packs.SetSize(3);
        col::PackSize(s.packs[1]) = 3;
        col::FirstVideo(s.packs[1]) = 1;
        col::PackSize(s.packs[2]) = 0;
        col::FirstVideo(s.packs[2]) = 2;
        s.packVideos.SetSize(3);
        s.packVideoChain.SetSize(3);
        col::MediaType(s.packVideos[1]) = 1;
        col::MediaType(s.packVideos[2]) = 1;
        s.packLinks.SetSize(3);
        col::PackRef(s.packLinks[1]) = 1;
        col::NextOfMovie(s.packLinks[1]) = 2;
        col::PackRef(s.packLinks[2]) = 2;
    }
    void Prices(std::vector<int> v1, std::vector<int> v2, std::vector<int> p1, std::vector<int> p2)
    {
        auto fill = [](c4_View& list, const std::vector<int>& prices) {
            // Assigning a c4_View shares its rows, so a fresh one is made rather than resizing
            // rows that another view may hold.
            list = c4_View();
            list.SetSize((int)prices.size());
            for (size_t i = 0; i < prices.size(); ++i)
                col::PriceCents(list[(int)i]) = prices[i];
        };
        fill(s.videoPrices1, v1);
        fill(s.videoPrices2, v2);
        fill(s.packPrices1, p1);
        fill(s.packPrices2, p2);
        s.videoPriceCount = (int)v1.size();
        s.packPriceCount = (int)p1.size();
    }
};

TEST(FormatPrice, lowest_over_videos_and_packs_of_both_shops)
{
    struct Row {
        const char* tag;
        std::vector<int> v1, v2, p1, p2;
        const char* filter;
        const char* price;
        const char* pack;
    };
    // A price of 0 means the shop has none, so 0 and 1500 give $15.00. Packs compete with videos:
    // 999 beats 1500 and names the size of pack 1, then 500 beats 999 and names pack 2, whose size
    // 0 shows as question marks. The backslash between them keeps the compiler from reading a
    // trigraph.
    const Row rows[] = {
        {"no prices at all", {}, {}, {}, {}, "", "", ""},
        {"first shop 0, second 1500", {0, 0, 0}, {0, 1500, 0}, {}, {}, "", "$15.00", ""},
        {"1500 and 1200 give 1200", {0, 1500, 0}, {0, 1200, 0}, {}, {}, "", "$12.00", ""},
        {"five cents", {0, 5, 0}, {0, 0, 0}, {}, {}, "", "$0.05", ""},
        {"cheaper pack names its size", {0, 1500, 0}, {0, 0, 0}, {0, 999, 0}, {0, 0, 0}, "", "$9.99", "3-pack"},
        {"later cheaper pack of size 0", {0, 1500, 0}, {0, 0, 0}, {0, 999, 500}, {0, 0, 0}, "", "$5.00", "?\?-pack"},
        {"video cheaper than the packs", {0, 100, 0}, {0, 0, 0}, {0, 999, 500}, {0, 0, 0}, "", "$1.00", ""},
        {"excluded media type", {0, 1500, 700}, {0, 0, 0}, {}, {}, "\x09", "$15.00", ""},
        {"only excluded media types", {0, 1500, 0}, {0, 0, 0}, {0, 999, 0}, {0, 0, 0}, "\x02", "", ""},
        {"video beyond the price list", {0}, {0}, {}, {}, "", "", ""},
    };
    for (const auto& r : rows) {
        SaleDatabase db;
        db.Prices(r.v1, r.v2, r.p1, r.p2);
        db.s.mediaFilter = r.filter;
        // The old text must be replaced even when no pack wins.
        wxString pack = "stale";
        EXPECT_EQ(FormatPrice(db.s, 1, pack), r.price) << r.tag;
        EXPECT_EQ(pack, r.pack) << r.tag;
    }
}

TEST(FormatPrice, damaged_chains_end_inside_their_views)
{
    SaleDatabase db;
    db.Prices({0, 800, 900}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    col::Next(db.s.videoChain[2]) = 1;          // a loop
    col::NextOfMovie(db.s.packLinks[2]) = 2;    // a loop
    col::FirstVideo(db.s.packs[1]) = 4000;      // outside
    col::PackRef(db.s.packLinks[1]) = -3;       // outside
    wxString pack;
    // The walk must end despite both loops, and the bad pack references must be skipped, leaving
    // 800 as the lower of the two videos.
    EXPECT_EQ(FormatPrice(db.s, 1, pack), "$8.00");
    EXPECT_EQ(FormatPrice(db.s, 7, pack), "") << "a movie outside the table";
    EXPECT_EQ(FormatPrice(db.s, -1, pack), "");
}

} // namespace
} // namespace collectiontest
