// Tests of the movie-database builder and checker: the sample database
// passes every check and reads the way the program's searches read it; each
// kind of damage is reported; builds are reproducible.
#include "tests/tools/sample_fixture.h"

#include "app/textkeys.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using sampletest::BoundDatabase;
using sampletest::Joined;
using sampletest::SampleDatabase;

TEST_F(SampleDatabase, the_sample_passes_every_check)
{
    // The movie file and the price file are checked in one call. Joined puts the report's text
    // into the failure message, so a failing build names the check that broke.
    const tools::CheckReport report = tools::CheckDatabaseFiles(Path(), PricesPath());
    EXPECT_TRUE(report.ok()) << Joined(report);
}

TEST_F(SampleDatabase, the_sample_holds_the_real_films)
{
    c4_Storage s(Path().c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    BindMovieDatabase(s);
    // Row 0 of the table stands for no movie, so the table has one row more than the movies it was
    // built from. References between tables can then use 0 for "none".
    EXPECT_EQ(DatabaseMovieCount, static_cast<int>(ms_Db->movies.size()) + 1);
    EXPECT_GT(DatabaseMovieCount, 40000);
    EXPECT_GT(DatabasePersonCount, 50000);
    int matrix = 0, highest = 0;
    for (int m = 1; m < DatabaseMovieCount; ++m) {
        // The property gives a reference object, not an int; the cast lets std::max see two
        // arguments of one type. The maximum is kept for the comparison with row 3 of the info
        // view below.
        highest = std::max(highest, static_cast<int>(col::Votes(MovieTable[m])));
        if (std::string(col::Title(MovieTable[m])) == "Matrix, (The)")
            matrix = m;
    }
    // A search that found nothing leaves 0, and row 0 is no movie. Stopping here keeps the checks
    // below from reading that row as if it were the film.
    ASSERT_NE(matrix, 0);
    EXPECT_EQ(col::Year(MovieTable[matrix]), 1999);
    EXPECT_EQ(col::Rating(MovieTable[matrix]), 87);
    // Code 5 is the rating R.
    EXPECT_EQ(col::Mpaa(MovieTable[matrix]), 5);
    // Row 3 of the info view holds the highest vote count of the whole table, so it has to equal
    // the maximum gathered in the loop above.
    EXPECT_EQ(col::InfoValue(DatabaseInfoView[3]), highest);
    // Its director is a real person with a credit of profession 0.
    bool directed = false;
    // CreditChains runs parallel to CreditTable: row r of one holds the links for credit r of the
    // other. The walk starts at the movie's first credit and goes on through NextCreditOfMovie.
    for (int r = col::FirstCredit(MovieTable[matrix]); InRange(r, CreditTable.GetSize());
         r = col::NextCreditOfMovie(CreditChains[r])) {
        // A film can have several directors, so the result is gathered over the chain instead of
        // being taken from the first credit of profession 0.
        if (col::Profession(CreditTable[r]) == 0)
            directed = directed || std::string(col::Text(PersonTable[col::PersonRef(CreditTable[r])])) == "Andy Wachowski";
    }
    EXPECT_TRUE(directed);
    // Accents mended by the extraction arrive as ISO 8859-1.
    bool leon = false;
    // The comparison is on stored bytes: E9 is the accented e of ISO 8859-1. The escape ends
    // before "on" because o is no hex digit.
    for (int m = 1; m < DatabaseMovieCount; ++m)
        leon = leon || std::string(col::Title(MovieTable[m])) == "L\xE9on: The Professional";
    EXPECT_TRUE(leon);
    // The global views still refer to the storage s, which is local to this test. Setting them to
    // empty views lets go of it before s is destroyed, so nothing later reads through views of a
    // closed file.
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
}

// Reads the word index the way the title search does: the word list of the
// bucket, the item chain and the follower chain of a word.
TEST_F(SampleDatabase, the_title_search_finds_the_matrix_films)
{
    c4_Storage s(Path().c_str(), 0);
    BindMovieDatabase(s);
    // Words are divided into buckets by their first letter. Within a bucket, row r of words and
    // row r of index describe the same word, while rows holds the links of the item chains and the
    // follower chains.
    const int bucket = AlphabetIndex('m');
    c4_View words = col::Block(TitleSuggestionWords[bucket]);
    c4_View index = col::Block(TitleWordIndex[bucket]);
    c4_View rows = col::Block(TitleWordRows[bucket]);
    int word = 0;
    // Row 0 of the index is the head of the chain, not a word: its Next gives the first word, and
    // a link of 0 ends the walk.
    for (int r = col::Next(index[0]); r != 0; r = col::Next(index[r])) {
        if (std::string(col::WordText(words[r])) == "matrix")
            word = r;
    }
    ASSERT_NE(word, 0);
    std::vector<std::string> titles;
    // Starts at -1, which equals no movie row, so the first item is taken. Item rows of the same
    // movie that follow one another then add its title once.
    int last = -1;
    for (int r = col::ItemsHead(index[word]); r != 0; r = col::ItemNext(rows[r])) {
        const int m = col::Ref(rows[r]);
        if (m != last)
            titles.push_back(latin1::DisplayTitle(std::string(col::Title(MovieTable[m]))));
        last = m;
    }
    // The order counts as well as the content: the item chain has to deliver the films in the
    // order of their titles, with nothing sorted here.
    EXPECT_EQ(titles, (std::vector<std::string>{"The Matrix", "The Matrix Reloaded", "The Matrix Resurrections",
                                                "The Matrix Revolutions"}));
    std::vector<std::string> followers;
    int lastId = -1;
    // The follower chain starts in the word list and not in the index, but its links lie in the
    // same rows view as the item links.
    for (int r = col::FollowersHead(words[word]); r != 0; r = col::FollowerNext(rows[r])) {
        const int id = col::FollowerId(rows[r]);
        if (id != lastId) {
            // A follower may begin with another letter, so its id carries both bucket and row: id
            // = 36 * row + bucket. An id of 197 is row 5 of bucket 17, since 197 / 36 = 5 and 197
            // % 36 = 17.
            c4_View list = col::Block(TitleSuggestionWords[id % 36]);
            followers.push_back(std::string(col::WordText(list[id / 36])));
        }
        lastId = id;
    }
    EXPECT_EQ(followers, (std::vector<std::string>{"reloaded", "resurrections", "revolutions"}));
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
}

// In a name the last word is followed by the first again, so typing a surname can suggest the
// given name. Here "wachowski", the end of the name, must have "andy" as a follower.
TEST_F(SampleDatabase, names_are_chained_across_their_end)
{
    c4_Storage s(Path().c_str(), 0);
    BindMovieDatabase(s);
    const int bucket = AlphabetIndex('w');
    c4_View words = col::Block(NameSuggestionWords[bucket]);
    c4_View index = col::Block(NameWordIndex[bucket]);
    c4_View rows = col::Block(NameWordRows[bucket]);
    int word = 0;
    for (int r = col::Next(index[0]); r != 0; r = col::Next(index[r])) {
        if (std::string(col::WordText(words[r])) == "wachowski")
            word = r;
    }
    ASSERT_NE(word, 0);
    // Other persons may share the surname and add followers of their own, so the test asks whether
    // "andy" is among them and not whether it stands alone.
    bool andy = false;
    for (int r = col::FollowersHead(words[word]); r != 0; r = col::FollowerNext(rows[r])) {
        const int id = col::FollowerId(rows[r]);
        c4_View list = col::Block(NameSuggestionWords[id % 36]);
        andy = andy || std::string(col::WordText(list[id / 36])) == "andy";
    }
    EXPECT_TRUE(andy);
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
}

TEST_F(SampleDatabase, builds_are_reproducible)
{
    testsupport::TempDir dir;
    // The data is loaded a second time instead of writing ms_Db again, so a loader that gave its
    // rows in a changing order would be noticed too.
    tools::Database again;
    std::string error;
    ASSERT_TRUE(tools::LoadSampleDatabase(sampletest::SampleData(), again, &error));
    ASSERT_TRUE(tools::WriteMovieDatabase(again, dir.file("a.dat"), &error));
    ASSERT_TRUE(tools::WritePriceDatabase(again, dir.file("p.dat"), &error));
    // Compared inside EXPECT_TRUE, so a difference is reported as a plain failure; EXPECT_EQ would
    // print the binary content of both files.
    EXPECT_TRUE(testsupport::ReadFile(dir.file("a.dat")) == testsupport::ReadFile(Path()));
    EXPECT_TRUE(testsupport::ReadFile(dir.file("p.dat")) == testsupport::ReadFile(PricesPath()));
}

// Each kind of damage, made on a fresh copy of the sample in memory, and the
// words its report must hold.
TEST_F(SampleDatabase, every_kind_of_damage_is_reported)
{
    // One kind of damage: the function changes the bound views, and expected is a piece of text
    // that the checker's joined report must contain.
    struct Case {
        const char* tag;
        std::function<void(c4_View*)> damage;
        const char* expected;
    };
    // Exchanges the first two rows of a chain and leaves the rest linked: 0 -> 5 -> 8 -> 3 becomes
    // 0 -> 8 -> 5 -> 3. The three links are read before one is written, since the writes replace
    // them. The chain needs at least two rows.
    auto swapFirstTwo = [](c4_View chain, const c4_IntProp& link) {
        const int a = link(chain[0]), b = link(chain[a]), c = link(chain[b]);
        link(chain[0]) = b;
        link(chain[b]) = a;
        link(chain[a]) = c;
    };
    // The damage functions address views by their place in the database layout: 0 is the info
    // view, 1 the persons, 2 the movies, 6 the credits, 15 the genres and 31 the credit chains.
    const Case cases[] = {
        {"credit chain loops", [](c4_View* v) {
             // The first credit is linked to itself, so a walk that merely waits for a link of 0
             // would not end. The checker has to notice the loop.
             const int first = col::FirstCredit(v[2][1]);
             col::NextCreditOfMovie(v[31][first]) = first;
         }, "loops"},
        {"video chain leaves its view", [](c4_View* v) {
             col::Next(v[29][1]) = v[29].GetSize() + 7;
         }, "outside"},
        {"credit names a missing person", [](c4_View* v) {
             col::PersonRef(v[6][3]) = v[1].GetSize() + 100;
         }, "CreditTable PersonRef"},
        {"title order swapped", [&](c4_View* v) { swapFirstTwo(v[28], col::Next); }, "title order"},
        {"rating order swapped", [&](c4_View* v) { swapFirstTwo(v[28], col::RatingNext); }, "rating order"},
        {"name order swapped", [&](c4_View* v) { swapFirstTwo(v[27], col::Next); }, "name order"},
        {"word text changed", [](c4_View* v) {
             // The word changes in the word list while its item chain stays. The chain then leads
             // to titles that do not contain "matrjx", which is the disagreement the report must
             // name.
             c4_View words = col::Block(v[8][AlphabetIndex('m')]);
             for (int r = 1; r < words.GetSize(); ++r) {
                 if (std::string(col::WordText(words[r])) == "matrix")
                     col::WordText(words[r]) = "matrjx";
             }
         }, "not so in item"},
        {"follower id names no word", [](c4_View* v) {
             c4_View rows = col::Block(v[34][AlphabetIndex('t')]);
             for (int r = 1; r < rows.GetSize(); ++r)
                 if (col::FollowerId(rows[r]) != 0) {
                     // Decodes to row 99999 of bucket 20, far past the end of that word list. One
                     // such id is enough, so the loop stops after it.
                     col::FollowerId(rows[r]) = 36 * 99999 + 20;
                     break;
                 }
         }, "names no word"},
        {"word chain out of order", [&](c4_View* v) {
             // The first two words of a bucket change places in its chain.
             swapFirstTwo(col::Block(v[26][AlphabetIndex('s')]), col::Next);
         }, "chained before"},
        {"vocabulary out of order", [](c4_View* v) {
             // The first text is copied into a string of its own before its row is overwritten; a
             // bare pointer could refer to the replaced value by the time it is written to row 2.
             const std::string a = static_cast<const char*>(col::Text(v[15][1]));
             col::Text(v[15][1]) = std::string(col::Text(v[15][2])).c_str();
             col::Text(v[15][2]) = a.c_str();
         }, "GenreTable"},
        {"media counts disagree", [](c4_View* v) {
             // Emptying counts that are empty already would damage nothing, so the loop looks for
             // the first movie that has some.
             for (int m = 1; m < v[2].GetSize(); ++m)
                 if (std::string(col::VideoMediaCounts(v[2][m])).size()) {
                     col::VideoMediaCounts(v[2][m]) = "";
                     break;
                 }
         }, "VideoMediaCounts"},
        {"highest vote count wrong", [](c4_View* v) { col::InfoValue(v[0][3]) = 1; }, "InfoView row 3"},
        {"country list broken", [](c4_View* v) { col::Countries(v[2][1]) = "\x01\x02\x03"; }, "odd length"},
        {"pack size wrong", [](c4_View* v) { col::PackSize(v[3][1]) = 99; }, "PackSize"},
        {"profession list short", [](c4_View* v) {
             // The block refers to the nested view inside the storage, so removing a row here
             // shortens the stored list of persons. The actors' credits are unchanged and no
             // longer agree with it.
             c4_View block = col::Block(v[35][1]);
             block.RemoveAt(0);
         }, "persons of profession 1"},
        {"profession without a text", [](c4_View* v) { col::Text(v[9][0]) = ""; }, "profession 0 has no text"},
        {"chain view too short", [](c4_View* v) { v[31].SetSize(v[31].GetSize() - 1); }, "CreditChains has"},
        // A hex escape that swallowed the letters after it left a C0 byte.
        {"control character in a name", [](c4_View* v) { col::Text(v[1][5]) = "Ib\xE1\x0E" "z"; },
         "PersonTable Text of row 5 holds a control character"},
        {"C1 control in a title", [](c4_View* v) { col::Title(v[2][7]) = "Sj\x9B" "rg"; },
         "MovieTable Title of row 7 holds a control character"},
        {"movie without a title", [](c4_View* v) { col::Title(v[2][9]) = ""; }, "movie 9 has no title"},
        {"MPAA code out of range", [](c4_View* v) { col::Mpaa(v[2][2]) = 9; }, "Mpaa of movie 2"},
        {"person credited twice in one role", [](c4_View* v) {
             // Two actors of one movie become the same person.
             for (int m = 1; m < v[2].GetSize(); ++m) {
                 // Holds the credit row of the movie's first actor, 0 while none is found. The
                 // second actor's credit is then given the same person, and the return leaves the
                 // whole function after this one pair.
                 int first = 0;
                 for (int r = col::FirstCredit(v[2][m]); r != 0; r = col::NextCreditOfMovie(v[31][r])) {
                     if (col::Profession(v[6][r]) != 1)
                         continue;
                     if (first == 0) {
                         first = r;
                     } else {
                         col::PersonRef(v[6][r]) = static_cast<int>(col::PersonRef(v[6][first]));
                         return;
                     }
                 }
             }
         }, "credited twice as profession 1"},
    };
    for (const Case& c : cases) {
        // Opened for writing because the views are changed, but the changes are not committed and
        // so do not reach the file. The next case opens the sample undamaged again.
        c4_Storage s(Path().c_str(), 1);
        c4_View v[schema::kDatabaseViewCount];
        BindDatabaseLayout(s, v);
        c.damage(v);
        const tools::CheckReport report = tools::CheckMovieDatabase(s);
        // Both checks are needed: the report has to fail, and it has to fail for the reason this
        // case causes.
        EXPECT_FALSE(report.ok()) << c.tag;
        EXPECT_NE(Joined(report).find(c.expected), std::string::npos) << c.tag << ":\n" << Joined(report);
    }
}

TEST_F(SampleDatabase, a_damaged_file_is_reported_not_crashed_on)
{
    testsupport::TempDir dir;
    const std::string bytes = testsupport::ReadFile(Path());
    // Half of the file is written, so the beginning is real data and the rest is cut off; the
    // second name is a file that was not made. Both must end in a report that is not ok.
    testsupport::WriteFile(dir.file("cut.dat"), bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(tools::CheckDatabaseFiles(dir.file("cut.dat"), "").ok());
    EXPECT_FALSE(tools::CheckDatabaseFiles(dir.file("missing.dat"), "").ok());
}

TEST_F(SampleDatabase, prices_follow_the_videos)
{
    c4_Storage db(Path().c_str(), 0);
    c4_Storage prices(PricesPath().c_str(), 0);
    BindPriceViews(prices);
    c4_View v[schema::kDatabaseViewCount];
    BindDatabaseLayout(db, v);
    // Price rows are found by the row number of their video or pack, so the price tables must be
    // exactly as long as the tables they belong to, row 0 included.
    EXPECT_EQ(VideoPrices1.GetSize(), v[4].GetSize());
    EXPECT_EQ(VideoPrices2.GetSize(), v[4].GetSize());
    EXPECT_EQ(PackPrices1.GetSize(), v[5].GetSize());
    EXPECT_GT(PriceChanges.GetSize(), 1000);
    EXPECT_EQ(col::InfoValue(PriceInfoView[0]), ms_Db->priceDay);
    // A damaged offer is reported.
    c4_Storage writable(PricesPath().c_str(), 1);
    // A second storage on the same price file takes the damage, made in its first row's list of
    // changes. It is not committed, so the file shared by the fixture's tests stays as it was
    // built.
    c4_View root = writable.GetAs(schema::PriceViewDescription(1));
    c4_View changes = col::PriceChangeList(root[0]);
    col::RowId(changes[0]) = 0;
    EXPECT_NE(Joined(tools::CheckPriceDatabase(writable, db)).find("RowId"), std::string::npos);
    // The global price views were bound to the local storage above. Binding them to an emptied
    // PricesFile detaches them before that storage is destroyed.
    PricesFile = c4_Storage();
    BindPriceViews(PricesFile);
}

TEST(ScaleDatabase, a_small_scale_database_passes_and_is_reproducible)
{
    // This test does not use the SampleDatabase fixture, so it installs the storage rules itself
    // before the first database is written, and removes them at the end.
    storage_rules::Install();
    testsupport::TempDir dir;
    tools::ScaleCounts counts;
    counts.movies = 3000;
    counts.persons = 12000;
    counts.credits = 48000;
    std::string error;
    // Two rounds with the same counts and a new Database object give a.dat with pa.dat and b.dat
    // with pb.dat. The movie files of both rounds are compared byte for byte below.
    for (const char* name : {"a.dat", "b.dat"}) {
        tools::Database db;
        tools::MakeScaleDatabase(counts, db);
        ASSERT_TRUE(tools::WriteMovieDatabase(db, dir.file(name), &error)) << error;
        ASSERT_TRUE(tools::WritePriceDatabase(db, dir.file(std::string("p") + name), &error)) << error;
    }
    const tools::CheckReport report = tools::CheckDatabaseFiles(dir.file("a.dat"), dir.file("pa.dat"));
    EXPECT_TRUE(report.ok()) << Joined(report);
    EXPECT_TRUE(testsupport::ReadFile(dir.file("a.dat")) == testsupport::ReadFile(dir.file("b.dat")));
    c4_Storage s(dir.file("a.dat").c_str(), 0);
    c4_View v[schema::kDatabaseViewCount];
    BindDatabaseLayout(s, v);
    // 3000 movies and the row 0 that stands for none; the persons and credits are counted the same
    // way.
    EXPECT_EQ(v[2].GetSize(), 3001);
    EXPECT_EQ(v[1].GetSize(), 12001);
    EXPECT_EQ(v[6].GetSize(), 48001);
    storage_rules::Uninstall();
}

TEST(ScaleDatabase, a_seeded_scale_database_is_made_of_the_samples_words)
{
    storage_rules::Install();
    tools::Database seed;
    std::string error;
    ASSERT_TRUE(tools::LoadSampleDatabase(sampletest::SampleData(), seed, &error)) << error;
    std::set<std::string> titleWords, nameWords;
    for (const tools::MovieData& m : seed.movies) {
        // Titles are split in their display form, "The Matrix" and not "Matrix, (The)". The made
        // titles below go through the same steps, so the words of both sides can be compared.
        for (const std::string& w : tools::SplitWords(latin1::DisplayTitle(m.title)))
            titleWords.insert(w);
    }
    for (const tools::PersonData& p : seed.persons) {
        for (const std::string& w : tools::SplitWords(p.name))
            nameWords.insert(w);
    }
    tools::ScaleCounts counts;
    counts.movies = 2000;
    counts.persons = 8000;
    counts.credits = 32000;
    tools::Database db;
    tools::MakeScaleDatabase(counts, db, &seed);
    ASSERT_EQ(db.movies.size(), 2000u);
    ASSERT_EQ(db.persons.size(), 8000u);
    ASSERT_EQ(db.credits.size(), 32000u);
    int real = 0, all = 0;
    for (const tools::MovieData& m : db.movies) {
        for (const std::string& w : tools::SplitWords(latin1::DisplayTitle(m.title))) {
            ++all;
            real += titleWords.count(w) ? 1 : 0;
        }
    }
    // Titles may hold some words that are not the sample's, but more than eight tenths must be.
    // The product is formed before the division: for 4001 words the bound is 32008 / 10 = 3200, so
    // 3201 are needed.
    EXPECT_GT(real, all * 8 / 10) << real << " of " << all;
    for (const tools::PersonData& p : db.persons) {
        // Names are held to a stricter rule than titles: a single word that is not in the sample's
        // names fails the test.
        for (const std::string& w : tools::SplitWords(p.name))
            EXPECT_TRUE(nameWords.count(w)) << p.name;
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(tools::WriteMovieDatabase(db, dir.file("s.dat"), &error)) << error;
    ASSERT_TRUE(tools::WritePriceDatabase(db, dir.file("p.dat"), &error)) << error;
    const tools::CheckReport report = tools::CheckDatabaseFiles(dir.file("s.dat"), dir.file("p.dat"));
    EXPECT_TRUE(report.ok()) << Joined(report);
    storage_rules::Uninstall();
}

TEST(SampleText, utf8_becomes_latin1)
{
    // The two bytes C3 A9 are one character, U+00E9, and become the single byte E9.
    EXPECT_EQ(tools::Utf8ToLatin1("L\xC3\xA9on"), "L\xE9on");
    // The three bytes E2 80 A6 encode U+2026, which lies beyond the 256 characters of ISO 8859-1.
    // The whole character becomes one question mark, not one for each byte.
    EXPECT_EQ(tools::Utf8ToLatin1("a\xE2\x80\xA6z"), "a?z");
    EXPECT_EQ(tools::Utf8ToLatin1("plain"), "plain");
    // An id takes two bytes, its digits in base 255 with 1 added to both: 254 is 0, 254 and gives
    // 01 FF; 255 is 1, 0 and gives 02 01. No byte is zero, so a list can be stored as a text, and
    // a list of odd length is broken.
    EXPECT_EQ(tools::EncodeIdList({0, 254, 255, 256}), std::string("\x01\x01\x01\xFF\x02\x01\x02\x02", 8));
    EXPECT_EQ(tools::DecodeIdList(std::string("\x01\x01\x01\xFF\x02\x01\x02\x02", 8)),
              (std::vector<int>{0, 254, 255, 256}));
}

} // namespace
