// Known facts of the sample movie database, read the way the program reads
// them (through its bound views and chains), and the proof that every person
// and credit in it comes from the data kept in the project.
#include "tests/tools/sample_fixture.h"

#include "app/textkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using sampletest::BoundDatabase;
using sampletest::SampleDatabase;

// Reads a text property into a string of its own, so the result can be kept and compared without
// depending on the view's buffer.
std::string Text(const c4_StringProp& p, const c4_RowRef& row) { return static_cast<const char*>(p(row)); }

// The row of the movie stored under `title` (the stored form) in `year`.
int FindMovie(const std::string& title, int year)
{
    // Goes through the table from row 1, as row 0 is no movie, and gives the first match. Title
    // and year are both compared because remakes share a title.
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        if (Text(col::Title, MovieTable[m]) == title && col::Year(MovieTable[m]) == year)
            return m;
    }
    // Not found. Callers have to check for 0 before they use the row, or they would read the empty
    // row as a movie.
    return 0;
}

// Gives the first person with exactly this name, or 0 when there is none; accents must be given as
// ISO 8859-1 bytes, as they are stored.
int FindPerson(const std::string& name)
{
    for (int p = 1; p < PersonTable.GetSize(); ++p) {
        if (Text(col::Text, PersonTable[p]) == name)
            return p;
    }
    return 0;
}

// The sample's profession rows: the acting one is a code whose last digit is
// 1, as the program reads roles.
const int kDirector = 0;
// Also used as a row number: the names of this profession's details and the list of its persons
// are found under it in their tables.
const int kActor = 1;

// A credit with its person already looked up. The detail stays a row number in the detail list of
// its profession, with 0 for a credit that has none.
struct Credit {
    std::string name;
    int profession;
    int detail;
};

// A movie's credits in the order of its chain.
std::vector<Credit> CreditsOf(int movie)
{
    std::vector<Credit> out;
    // A link of 0 ends the chain. The limit of 10000 credits ends the walk too if a broken chain
    // loops, so the test fails instead of hanging.
    for (int r = col::FirstCredit(MovieTable[movie]); r != 0 && out.size() < 10000;
         r = col::NextCreditOfMovie(CreditChains[r])) {
        c4_RowRef c = CreditTable[r];
        out.push_back({Text(col::Text, PersonTable[col::PersonRef(c)]), static_cast<int>(col::Profession(c)),
                       static_cast<int>(col::ProfessionDetail(c))});
    }
    return out;
}

// Keeps the order of the credit chain, so the first name returned for the actors is the one billed
// first.
std::vector<std::string> NamesOf(int movie, int profession)
{
    std::vector<std::string> names;
    for (const Credit& c : CreditsOf(movie)) {
        if (c.profession == profession)
            names.push_back(c.name);
    }
    return names;
}

std::vector<std::string> CountriesOf(int movie)
{
    std::vector<std::string> out;
    // The countries are stored as an encoded list of rows in CountryTable; decoding gives them in
    // the order in which they were stored.
    for (int row : tools::DecodeIdList(Text(col::Countries, MovieTable[movie])))
        out.push_back(Text(col::Text, CountryTable[row]));
    return out;
}

std::vector<std::string> GenresOf(int movie)
{
    std::vector<std::string> out;
    const int bits = col::Genres(MovieTable[movie]);
    // Genres are a set of bits, and bit b stands for row b + 1 of GenreTable because row 0 is no
    // genre. Bits of 5, binary 101, give rows 1 and 3.
    for (int b = 0; b < 32; ++b) {
        if (bits >> b & 1)
            out.push_back(Text(col::Text, GenreTable[b + 1]));
    }
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The program takes a cast row whose profession code ends in 1 for an acting
// role (role pictures, the role label, a role's contribution), draws
// profession 0 in its own colour and lists every row, row 0 first, in the
// person filter: the actors must be the roles, the directors not, and no row
// may be blank.
TEST_F(SampleDatabase, the_actors_are_the_acting_roles_and_every_profession_has_a_name)
{
    // Makes the global tables read below refer to the sample. It has to be created before the
    // first lookup and to live as long as the tables are used.
    BoundDatabase db(Path());
    ASSERT_TRUE(db.valid());
    // Rows 0 and 1 are read next, so there must be at least two.
    ASSERT_GT(ProfessionTable.GetSize(), kActor);
    EXPECT_EQ(Text(col::Text, ProfessionTable[kDirector]), "director");
    EXPECT_EQ(Text(col::Text, ProfessionTable[kActor]), "actor");
    for (int p = 0; p < ProfessionTable.GetSize(); ++p) {
        EXPECT_FALSE(Text(col::Text, ProfessionTable[p]).empty()) << "profession " << p;
        // The two conditions must agree in each row: the last digit is 1 exactly for the actors.
        // Row 1 passes; a row 11 would fail, since 11 % 10 is 1 as well, so the table cannot grow
        // past row 10 without breaking the rule.
        EXPECT_EQ(p % 10 == 1, p == kActor) << "profession " << p << " is read as a role";
    }
    const int m = FindMovie("Casablanca", 1942);
    ASSERT_NE(m, 0);
    // In this film one person is credited for something other than acting, the director, so his
    // name alone decides what each code must say.
    for (const Credit& c : CreditsOf(m))
        EXPECT_EQ(c.profession % 10 == 1, c.name != "Michael Curtiz") << c.name;
    // The persons of each profession are listed under its own row.
    ASSERT_EQ(ProfessionPersonLists.GetSize(), ProfessionTable.GetSize());
    // The list is a nested view; the property's reference is turned into a c4_View before its size
    // can be asked. Lower bounds are used so that the sample can grow.
    EXPECT_GT(c4_View(col::Block(ProfessionPersonLists[kDirector])).GetSize(), 1000);
    EXPECT_GT(c4_View(col::Block(ProfessionPersonLists[kActor])).GetSize(), 10000);
}

TEST_F(SampleDatabase, casablanca_has_bogart_first_and_curtiz_directing)
{
    BoundDatabase db(Path());
    ASSERT_TRUE(db.valid());
    const int m = FindMovie("Casablanca", 1942);
    ASSERT_NE(m, 0);
    // Follows the order of the credit chain, so the three names below also prove the billing, not
    // just that these actors are in the film.
    const std::vector<std::string> cast = NamesOf(m, kActor);
    ASSERT_GE(cast.size(), 3u);
    EXPECT_EQ(cast[0], "Humphrey Bogart");
    EXPECT_EQ(cast[1], "Ingrid Bergman");
    EXPECT_EQ(cast[2], "Claude Rains");
    // Compared as a whole list: a second director or country would fail, where the genres are only
    // asked to contain the two named.
    EXPECT_EQ(NamesOf(m, kDirector), std::vector<std::string>{"Michael Curtiz"});
    EXPECT_EQ(CountriesOf(m), std::vector<std::string>{"usa"});
    EXPECT_TRUE(Has(GenresOf(m), "drama") && Has(GenresOf(m), "romance"));
    // A series id of 0 marks a film.
    EXPECT_EQ(col::SeriesId(MovieTable[m]), 0);
    const std::string description = Text(col::Description, MovieTable[m]);
    EXPECT_NE(description.find("directed by Michael Curtiz"), std::string::npos) << description;
    EXPECT_NE(description.find("Humphrey Bogart"), std::string::npos) << description;
}

TEST_F(SampleDatabase, a_name_that_ends_in_a_full_stop_ends_its_sentence_with_no_second_one)
{
    BoundDatabase db(Path());
    ASSERT_TRUE(db.valid());
    // Casablanca is released by "Warner Bros.".
    const int casablanca = FindMovie("Casablanca", 1942);
    ASSERT_NE(casablanca, 0);
    const std::string description = Text(col::Description, MovieTable[casablanca]);
    const std::string released = " Released by Warner Bros.";
    // The sizes are unsigned, so a description shorter than the ending would make the subtraction
    // below wrap to a huge position. The test stops here instead.
    ASSERT_GE(description.size(), released.size());
    EXPECT_EQ(description.substr(description.size() - released.size()), released) << description;

    // No description of a film, a series or a box set holds "..", though
    // hundreds of names end in a full stop ("Alan Hale Jr.", "Weinstein Co.").
    int names = 0;
    // Counts the names that could cause the doubled full stop. Without enough of them the search
    // for ".." would pass while proving nothing.
    for (const tools::PersonData& p : ms_Db->persons)
        names += !p.name.empty() && p.name.back() == '.';
    EXPECT_GT(names, 100);
    int described = 0;
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        const std::string text = Text(col::Description, MovieTable[m]);
        described += !text.empty();
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
        // A movie may have no description; one that is there must end its last sentence. The
        // number described is checked after the loop, so empty texts cannot make the test pass.
        EXPECT_TRUE(text.empty() || text.back() == '.') << text;
    }
    EXPECT_GT(described, 40000);
    ASSERT_GT(ExistingPackTable.GetSize(), 1);
    for (int p = 1; p < ExistingPackTable.GetSize(); ++p) {
        const std::string text = Text(col::Description, ExistingPackTable[p]);
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
        // An empty text is treated as if it ended in a full stop, which also avoids calling back()
        // on an empty string.
        EXPECT_EQ(text.empty() ? '.' : text.back(), '.') << text;
    }
}

TEST_F(SampleDatabase, a_series_carries_its_seasons)
{
    BoundDatabase db(Path());
    // Five seasons, the latest shown in 2013: the first year is not known.
    const int m = FindMovie("Breaking Bad", 0);
    ASSERT_NE(m, 0);
    c4_RowRef row = MovieTable[m];
    EXPECT_NE(col::SeriesId(row), 0);
    EXPECT_EQ(col::EndYear(row), 2013);
    // at() throws when the cast is empty, so the test fails cleanly where [] would read past the
    // end.
    EXPECT_EQ(NamesOf(m, kActor).at(0), "Bryan Cranston");
    EXPECT_NE(Text(col::Description, row).find("of 5 seasons"), std::string::npos) << Text(col::Description, row);
    // Its videos on sale name seasons of the series.
    std::vector<std::string> seasons;
    // Videos are chained like credits: the movie row holds the first one, ExistingVideoChain the
    // next, and 0 ends the walk. The shop code tells which seasons a video holds.
    for (int v = col::FirstVideo(row); v != 0; v = col::Next(ExistingVideoChain[v]))
        seasons.push_back(Text(col::ShopCode, ExistingVideoTable[v]));
    ASSERT_FALSE(seasons.empty());
    EXPECT_TRUE(Has(seasons, "S1"));
    // Accepted are "all", "S1-5" and the single seasons "S1" to "S4". The length is tested before
    // the characters are read, and a longer code such as "S1-3" is refused.
    for (const std::string& s : seasons)
        EXPECT_TRUE(s == "all" || s == "S1-5" || (s.size() == 2 && s[0] == 'S' && s[1] >= '1' && s[1] <= '4')) << s;
    // A series of one season has its year as first and last year.
    int single = 0;
    // Stops at the first series of one season; single stays 0 when there is none and the check
    // after the loop reports it.
    for (int r = 1; r < MovieTable.GetSize() && !single; ++r) {
        if (col::SeriesId(MovieTable[r]) != 0 && Text(col::Description, MovieTable[r]).find("of one season") !=
                                                     std::string::npos)
            single = r;
    }
    ASSERT_NE(single, 0);
    EXPECT_NE(col::Year(MovieTable[single]), 0);
    // The year was checked not to be 0 first, as two unknown years would be equal too.
    EXPECT_EQ(col::Year(MovieTable[single]), col::EndYear(MovieTable[single]));
}

TEST_F(SampleDatabase, films_from_outside_the_united_states_name_their_countries)
{
    BoundDatabase db(Path());
    const int dangal = FindMovie("Dangal", 2016);
    ASSERT_NE(dangal, 0);
    EXPECT_EQ(CountriesOf(dangal), std::vector<std::string>{"india"});
    EXPECT_EQ(NamesOf(dangal, kDirector), std::vector<std::string>{"Nitesh Tiwari"});
    EXPECT_EQ(NamesOf(dangal, kActor).at(0), "Aamir Khan");
    const int labyrinth = FindMovie("Pan's Labyrinth", 2006);
    ASSERT_NE(labyrinth, 0);
    // The whole list is compared, so both countries must be there in this order and no third one
    // beside them.
    EXPECT_EQ(CountriesOf(labyrinth), (std::vector<std::string>{"mexico", "spain"}));
    EXPECT_EQ(NamesOf(labyrinth, kDirector), std::vector<std::string>{"Guillermo del Toro"});
    EXPECT_EQ(col::Mpaa(MovieTable[labyrinth]), 5); // R
}

TEST_F(SampleDatabase, a_filmography_runs_from_the_newest_film_to_the_oldest)
{
    BoundDatabase db(Path());
    const int bogart = FindPerson("Humphrey Bogart");
    ASSERT_NE(bogart, 0);
    std::vector<std::pair<int, std::string>> films;
    // CreditChains links a credit in two ways: NextCreditOfMovie leads through a film,
    // NextCreditOfPerson through a filmography. The size limit ends the walk if the second chain
    // loops.
    for (int r = col::FirstCredit(PersonTable[bogart]); r != 0 && films.size() < 1000;
         r = col::NextCreditOfPerson(CreditChains[r])) {
        // A link into another person's credits would mix two filmographies, so each credit reached
        // must name the person the walk began with.
        EXPECT_EQ(col::PersonRef(CreditTable[r]), bogart);
        const int m = col::Ref(CreditTable[r]);
        films.emplace_back(static_cast<int>(col::Year(MovieTable[m])), Text(col::Title, MovieTable[m]));
    }
    EXPECT_GE(films.size(), 40u);
    // Compares each film with the one before it. Films of the same year may stand in either order,
    // and a year of 0, not known, belongs at the end.
    for (size_t i = 1; i < films.size(); ++i)
        EXPECT_GE(films[i - 1].first, films[i].first) << films[i - 1].second << " before " << films[i].second;
    EXPECT_NE(std::find(films.begin(), films.end(), std::make_pair(1942, std::string("Casablanca"))), films.end());
    EXPECT_NE(std::find(films.begin(), films.end(), std::make_pair(1951, std::string("African Queen, (The)"))),
              films.end());
}

// Every person and credit of the database against the data files: the same
// names, the same credits of each film, no dates, no other professions.
TEST_F(SampleDatabase, no_person_or_credit_is_invented)
{
    // The order of this list matters: the data files name a person by the position in persons.txt,
    // counted from 1 without comments and empty lines.
    std::vector<std::string> names;
    {
        std::ifstream in(sampletest::SampleData() + "/persons.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != '#')
                names.push_back(tools::Utf8ToLatin1(line));
        }
    }
    // (title, year, name, profession, detail letter) of every credit of the data.
    using Key = std::tuple<std::string, int, std::string, int, char>;
    // A multiset keeps equal entries apart, so a credit stored twice or lost once shows up even
    // when another one has the same values.
    std::multiset<Key> expected;
    // The flag is part of the key because a film and a series can share title and year; without it
    // one would overwrite the other's rating.
    std::map<std::tuple<std::string, int, bool>, std::string> mpaaOf; // by title, year, series
    {
        std::ifstream in(sampletest::SampleData() + "/titles.tsv");
        std::string line;
        bool header = true;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            if (header) {
                header = false;
                continue;
            }
            std::vector<std::string> f;
            size_t start = 0;
            // Cuts the line at its tabs. The loop adds the fields that are followed by a tab and
            // the push after it adds the rest, even an empty one: a line ending in a tab still
            // gets its last column.
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                f.push_back(line.substr(start, tab - start));
            f.push_back(line.substr(start));
            ASSERT_EQ(f.size(), 16u) << line;
            // Brought to the form the database stores, with the article moved behind the name, so
            // "A Film" becomes "Film, (A)". Otherwise no title with an article would match.
            const std::string title = latin1::BracketTitleArticle(tools::Utf8ToLatin1(f[1]));
            // An empty year column gives 0, the same value the database holds for a year that is
            // not known.
            const int year = std::atoi(f[2].c_str());
            mpaaOf[{title, year, f[0] == "S"}] = f[6];
            // Counted from 0, column 13 holds the directors and column 14 the cast. Both are lists
            // of person numbers separated by semicolons, so one loop reads them.
            for (int column : {13, 14}) {
                size_t from = 0;
                while (from < f[column].size()) {
                    size_t end = f[column].find(';', from);
                    if (end == std::string::npos)
                        end = f[column].size();
                    std::string item = f[column].substr(from, end - from);
                    char detail = 0;
                    // A letter behind the number marks a voice or an uncredited part. "2;3v" gives
                    // person 2 with no detail and person 3 with v; the letter is removed before
                    // the number is read.
                    if (item.back() == 'v' || item.back() == 'u') {
                        detail = item.back();
                        item.pop_back();
                    }
                    // Person numbers start at 1 and the list at 0, so number 3 is names[2]. at()
                    // throws on a number outside the list instead of reading past it.
                    expected.insert({title, year, names.at(std::atoi(item.c_str()) - 1), column == 13 ? kDirector : kActor, detail});
                    // Goes past the semicolon. After the last item this lies behind the end of the
                    // column, which ends the loop.
                    from = end + 1;
                }
            }
        }
    }
    BoundDatabase db(Path());
    ASSERT_EQ(PersonTable.GetSize(), static_cast<int>(names.size()) + 1);
    // The equal sizes checked above do not prove equal names, so each stored name is also looked
    // up in this set.
    std::set<std::string> known(names.begin(), names.end());
    for (int p = 1; p < PersonTable.GetSize(); ++p) {
        c4_RowRef row = PersonTable[p];
        EXPECT_TRUE(known.count(Text(col::Text, row))) << Text(col::Text, row);
        EXPECT_EQ(col::BirthDate(row), 0) << Text(col::Text, row);
        EXPECT_EQ(col::DeathDate(row), 0) << Text(col::Text, row);
        // A person without a credit could not be reached from any film and would have no reason to
        // be in the database.
        EXPECT_NE(col::FirstCredit(row), 0) << Text(col::Text, row) << " has no film";
    }
    c4_View actorDetails = col::Block(ProfessionDetailTable[kActor]);
    std::multiset<Key> stored;
    for (int r = 1; r < CreditTable.GetSize(); ++r) {
        c4_RowRef c = CreditTable[r];
        c4_RowRef movie = MovieTable[col::Ref(c)];
        const int detail = col::ProfessionDetail(c);
        const std::string detailText = detail ? Text(col::Text, actorDetails[detail]) : "";
        // Turns the stored detail back into the letter of the data file, so stored and expected
        // credits have the same form.
        char letter = detailText == "voice" ? 'v' : detailText == "uncredited" ? 'u' : 0;
        // A detail that is neither of the two known ones gets a letter the expected credits never
        // hold, so it makes the comparison fail instead of passing as "no detail".
        if (detail && !letter)
            letter = '?';
        stored.insert({Text(col::Title, movie), static_cast<int>(col::Year(movie)),
                       Text(col::Text, PersonTable[col::PersonRef(c)]), static_cast<int>(col::Profession(c)),
                       letter});
    }
    // The sizes are compared first because they give readable numbers; the comparison of the sets
    // reports just that they differ.
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_TRUE(stored == expected);
    // A film the data gives no MPAA rating has the code for none.
    static const std::map<std::string, int> kMpaa = {{"", 0}, {"G", 1}, {"PG", 2}, {"PG-13", 3}, {"NC-17", 4}, {"R", 5}};
    int unrated = 0;
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        c4_RowRef row = MovieTable[m];
        // The key is rebuilt from the stored row, with a series id other than 0 standing for the S
        // of the data file. It must match the key made from the file in all three parts.
        auto it = mpaaOf.find({Text(col::Title, row), static_cast<int>(col::Year(row)), col::SeriesId(row) != 0});
        ASSERT_NE(it, mpaaOf.end());
        EXPECT_EQ(col::Mpaa(row), kMpaa.at(it->second)) << Text(col::Title, row);
        unrated += it->second.empty() ? 1 : 0;
    }
    // Makes sure that the code for "no rating" was really put to the test by many films.
    EXPECT_GT(unrated, 1000);
}

// Cast strings of the lists that are no person: markers of voices and
// uncredited parts mark the names beside them; award notes, qualifiers and
// joining words are gone.
TEST_F(SampleDatabase, cast_strings_that_are_no_person_are_cleaned)
{
    BoundDatabase db(Path());
    c4_View details = col::Block(ProfessionDetailTable[kActor]);
    // Tells three outcomes apart: the text of the detail, "none" for an actor without one, and
    // "not credited" when the name is not in the cast. A lost name is thus not mistaken for a
    // plain credit.
    auto detailOf = [&](int movie, const std::string& name) {
        for (const Credit& c : CreditsOf(movie)) {
            if (c.name == name && c.profession == kActor)
                return c.detail ? Text(col::Text, details[c.detail]) : std::string("none");
        }
        return std::string("not credited");
    };
    const int snowWhite = FindMovie("Snow White and the Seven Dwarfs", 1937);
    ASSERT_NE(snowWhite, 0);
    // The whole cast is compared, so a marker left behind as a person of its own would make the
    // list too long.
    EXPECT_EQ(NamesOf(snowWhite, kActor), (std::vector<std::string>{"Adriana Caselotti", "Billy Gilbert"}));
    EXPECT_EQ(detailOf(snowWhite, "Adriana Caselotti"), "voice");
    EXPECT_EQ(detailOf(snowWhite, "Billy Gilbert"), "voice");
    const int hulda = FindMovie("Hulda of Holland", 1913);
    ASSERT_NE(hulda, 0);
    EXPECT_EQ(detailOf(hulda, "Harold Lloyd"), "uncredited");
    EXPECT_EQ(detailOf(hulda, "Laura Sawyer"), "none");
    const int dodsworth = FindMovie("Dodsworth", 1936);
    ASSERT_NE(dodsworth, 0);
    const std::vector<std::string> cast = NamesOf(dodsworth, kActor);
    EXPECT_EQ(cast.at(0), "Walter Huston");
    EXPECT_EQ(cast.at(1), "Ruth Chatterton");
    const int cinderella = FindMovie("Kentucky Cinderella, (A)", 1917);
    ASSERT_NE(cinderella, 0);
    EXPECT_EQ(NamesOf(cinderella, kActor), (std::vector<std::string>{"Ruth Clifford", "Harry Carter"}));
    // No name of the database is such a string.
    for (int p = 1; p < PersonTable.GetSize(); ++p) {
        const std::string name = Text(col::Text, PersonTable[p]);
        std::string lower = name;
        // The markers are searched in a lower-case copy, so "Voices of" is found as well. The cast
        // to unsigned char is needed because accented bytes may be negative as char, which tolower
        // does not accept.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const char* marker : {"voices of", "(actor)", "(actress)", "(narrator)", "nominee", "best actor",
                                   "best supporting", "academy award", "cast:"})
            EXPECT_EQ(lower.find(marker), std::string::npos) << name;
        // The joining words are compared with the whole name, as the letters of "and" occur inside
        // many real names; an opening bracket is looked for at the start.
        EXPECT_FALSE(name == "and" || name == "with" || name[0] == '(') << name;
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(name[0]))) << name;
    }
}

TEST_F(SampleDatabase, the_prices_are_dated_the_build_day_so_recent_changes_show)
{
    c4_Storage prices(PricesPath().c_str(), 0);
    BindPriceViews(prices);
    EXPECT_EQ(col::InfoValue(PriceInfoView[0]), tools::BuildPriceDay());
    // Offers whose change is within the default ten days of the price date.
    int recent = 0;
    for (int r = 0; r < PriceChanges.GetSize(); ++r) {
        const int v = col::PriceChange(PriceChanges[r]);
        // The remainder by 30 is the age of the change in days, and the sign is dropped before it
        // is taken. A value of 65 gives 5 and counts; -44 gives 14 and does not; 0 means no
        // change.
        recent += v != 0 && std::abs(v) % 30 < 10 ? 1 : 0;
    }
    EXPECT_GT(recent, 100);
    // Detaches the global price views from the local storage before it is destroyed.
    PricesFile = c4_Storage();
    BindPriceViews(PricesFile);
}

TEST(SamplePriceDay, the_day_is_today_or_the_reproducible_builds_day)
{
    // A value set by the environment the tests run in would replace today's date, so it is removed
    // before the first half of the test.
    unsetenv("SOURCE_DATE_EPOCH");
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // std::tm counts years from 1900 and months from 0, while PriceDayOf is given the calendar's
    // own numbers.
    const int expected = tools::PriceDayOf(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    const int built = tools::BuildPriceDay();
    EXPECT_TRUE(built == expected || built == expected + 1) << built; // a build across midnight
    setenv("SOURCE_DATE_EPOCH", "1797292800", 1); // 2026-12-15 00:00 UTC
    EXPECT_EQ(tools::BuildPriceDay(), tools::PriceDayOf(2026, 12, 15));
    // A value that cannot be read as a number is passed over, and the day falls back to today's.
    setenv("SOURCE_DATE_EPOCH", "not a number", 1);
    EXPECT_TRUE(tools::BuildPriceDay() == expected || tools::BuildPriceDay() == expected + 1);
    // The environment belongs to the whole process, so the variable is removed again for the tests
    // that follow.
    unsetenv("SOURCE_DATE_EPOCH");

    int day = 0;
    EXPECT_TRUE(tools::ParsePriceDay("2026-12-15", day));
    EXPECT_EQ(day, tools::PriceDayOf(2026, 12, 15));
    // Refused are a month 13, a day 32, a letter after the date, another notation, an empty text,
    // and a well-formed date in 1999.
    for (const char* bad : {"2026-13-01", "2026-12-32", "2026-12-15x", "15.12.2026", "", "1999-01-01"})
        EXPECT_FALSE(tools::ParsePriceDay(bad, day)) << bad;
}

// Data files that hold what they must not are refused with the file and line.
TEST(SampleData, bad_data_files_are_refused_naming_the_line)
{
    const std::string header = "# a comment\nkind\ttitle\tyear\tend_year\tseasons\tseries_id\tmpaa\tminutes\trating\t"
                               "votes\tsilent\tgenres\tcountries\tdirectors\tcast\tdistributor\n";
    // Uses the three persons written below: number 1 directs, number 2 acts and number 3 has a
    // voice part. The empty columns keep their tabs, as the loader wants all 16.
    const std::string good = "M\tA Film\t1950\t\t\t\t\t\t\t\t\tdrama\tusa\t1\t2;3v\t\n";
    struct Case {
        const char* tag;
        std::string titles;
        const char* expected;
    };
    // The rows differ from the good line in one respect each, so the message can be traced to that
    // fault. The last but one has the good line without column names, the last has the column
    // names without a film.
    const Case cases[] = {
        {"unknown person", header + "M\tA Film\t1950\t\t\t\t\t\t\t\t\tdrama\tusa\t1\t2;9\t\n", "line 3: names the unknown actor 9"},
        {"unknown genre", header + "M\tA Film\t1950\t\t\t\t\t\t\t\t\tpoetry\tusa\t1\t2\t\n", "unknown genre \"poetry\""},
        {"number that is none", header + "M\tA Film\t19x0\t\t\t\t\t\t\t\t\tdrama\tusa\t1\t2\t\n", "line 3: holds a number"},
        {"series without its number", header + "S\tA Show\t\t2001\t3\t\t\t\t\t\t\t\t\t\t1\t\n", "needs its number"},
        {"missing column", header + "M\tA Film\t1950\n", "holds 3 columns"},
        {"no header", good, "column names"},
        {"no film", header, "holds no film"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so that no file of the case before can be read by mistake.
        testsupport::TempDir dir;
        testsupport::WriteFile(dir.file("persons.txt"), "# names\nAnn Actor\nBob Actor\nCy Voice\n");
        testsupport::WriteFile(dir.file("titles.tsv"), c.titles);
        tools::Database db;
        std::string error;
        EXPECT_FALSE(tools::LoadSampleDatabase(dir.path(), db, &error)) << c.tag;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.tag << ": " << error;
    }
    // The good line loads, with its voice part.
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("persons.txt"), "# names\nAnn Director\nBob Actor\nCy Voice\n");
    testsupport::WriteFile(dir.file("titles.tsv"), header + good);
    tools::Database db;
    std::string error;
    ASSERT_TRUE(tools::LoadSampleDatabase(dir.path(), db, &error)) << error;
    // One director and two actors, with the director stored before the cast; the voice part is
    // therefore the last of the three.
    ASSERT_EQ(db.credits.size(), 3u);
    // The detail is stored as a row of the acting profession's vocabulary, so it is compared with
    // the row found for the word and not with a fixed number.
    EXPECT_EQ(db.credits[2].detail, db.professionDetails[kActor].Find("voice"));
    EXPECT_EQ(db.movies[0].mpaa, 0);
    EXPECT_EQ(db.movies[0].title, "Film, (A)");
    tools::Database missing;
    // A folder that does not exist must give an error the caller can show, not an empty database.
    EXPECT_FALSE(tools::LoadSampleDatabase(dir.file("nowhere"), missing, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

} // namespace
