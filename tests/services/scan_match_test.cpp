// The disk scan's matching of scanned names to movies: the normalisation of
// a name into its article and key, real-looking file and folder names on the
// sample database the build makes, and the tie-breaks on a small database
// written by the builder, whose titles are chosen to tell them apart.
#include "services/scan_match.h"

#include "app/schema.h"
#include "services/scan_walk.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "tests/support/small_database.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- Normalisation -------------------------------------------------------------

struct KeyCase {
    const char* name; // UTF-8, as a file name holds it
    const char* article;
    const char* key;
};

const KeyCase kKeys[] = {
    {"The Matrix (1999)", "the ", "matrix 1999"},
    {"The.Matrix.1999.1080p", "the ", "matrix 1999 1080p"},
    {"A_Beautiful_Mind", "a ", "beautiful mind"},
    {"L'Avventura", "l ", "avventura"},
    {"l'auberge espagnole", "l ", "auberge espagnole"},
    {"Los Olvidados", "los ", "olvidados"},
    // Too short to lose its article.
    {"The", "", "the"},
    {"Rocky II", "", "rocky 2"},
    {"Rocky 2", "", "rocky 2"},
    {"Rocky III", "", "rocky 3"},
    {"Rocky IV", "", "rocky 4"},
    {"Rocky V", "", "rocky 5"},
    {"Rocky VI", "", "rocky 6"},
    {"Rocky VII", "", "rocky 7"},
    {"Rocky VIII", "", "rocky 8"},
    {"Rocky IX", "", "rocky ix"},
    {"Part I", "", "part i"},
    // Only a numeral at the end, and only as a word of its own.
    {"II Cuori", "", "ii cuori"},
    {"Hawaii", "", "hawaii"},
    {"Tom & Jerry", "", "tom and jerry"},
    {"Tom&Jerry", "", "tom jerry"},
    {"8 \xc2\xbd", "", "8 1 2"},
    {"\xc3\x86on Flux", "", "aeon flux"},
    {"Spiderman 3", "", "spider man 3"},
    {"Complete Alien", "", "alien"},
    {"The Complete Alien", "the ", "alien"},
    {"Complete Guide to Everything", "", "complete guide to everything"},
    {"Best of Times", "", "best of times"},
    {"Best of Youth", "", "best of youth"},
    {"Best of the Best", "", "best of the best"},
    {"Best of Everything", "", "best of everything"},
    {"Best of The Who", "", "who"},
    {"Best of Benny Hill", "", "benny hill"},
    {"", "", ""},
    {"...", "", ""},
    {" & ", "", "and"},
    // A letter followed by its combining accent is the accented letter; the
    // typographic apostrophe is the plain one.
    {"Ame\xcc\x81lie", "", "am\xe9lie"},
    {"Man\xcc\x83" "ana Cafe\xcc\x81", "", "ma\xf1" "ana caf\xe9"},
    {"L\xe2\x80\x99" "Avventura", "l ", "avventura"},
    {"x\xcc\x81", "", "x"},
    // Characters outside ISO 8859-1 separate words.
    {"Rashomon \xe7\xbe\x85\xe7\x94\x9f\xe9\x96\x80 1950", "", "rashomon 1950"},
};

TEST(ScanMatchKey, names_give_their_article_and_key)
{
    for (const KeyCase& c : kKeys) {
        const ScannedNameKey k = NormaliseScannedName(wxString::FromUTF8(c.name));
        EXPECT_EQ(k.m_Article, c.article) << c.name;
        EXPECT_EQ(k.m_Key, c.key) << c.name;
    }
}

struct AlternativeCase {
    const char* name;
    std::vector<std::string> alternatives;
};

TEST(ScanMatchKey, a_trailing_number_and_an_ampersand_have_their_other_readings)
{
    const AlternativeCase cases[] = {
        {"Rocky II", {"rocky ii"}},
        {"Rocky 2", {"rocky ii"}},
        {"Rocky VIII", {"rocky viii"}},
        {"Rocky 9", {}},
        {"Rocky 1", {}},
        {"Rocky IX", {}},
        {"Matrix", {}},
        {"Fast & Furious", {"fast furious"}},
        {"Fast & Furious 6", {"fast and furious vi", "fast furious 6", "fast furious vi"}},
        {"Tom&Jerry", {}},
    };
    for (const AlternativeCase& c : cases)
        EXPECT_EQ(NormaliseScannedName(wxString::FromUTF8(c.name)).m_Alternatives, c.alternatives) << c.name;
}

// ---- The sample database ----------------------------------------------------------

// The sample database that the build makes beside the test programs.
std::string SampleDatabasePath()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../Databases/english.movies.dat";
}

// The movie row of a stored title and year, 0 when the database has none.
int MovieRow(const char* storedTitle, int year)
{
    for (int r = 1; r < MovieTable.GetSize(); ++r) {
        const char* t = col::Title(MovieTable[r]);
        if (t && std::string(t) == storedTitle && static_cast<int>(col::Year(MovieTable[r])) == year)
            return r;
    }
    return 0;
}

std::string Describe(int row)
{
    if (row <= 0 || row >= MovieTable.GetSize())
        return "no movie";
    return std::string(col::Title(MovieTable[row])) + " (" + std::to_string(col::Year(MovieTable[row])) + ")";
}

using testsupport::BoundDatabase;

class ScanMatchSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        struct stat st;
        ASSERT_EQ(stat(SampleDatabasePath().c_str(), &st), 0) << "the build makes " << SampleDatabasePath();
        ms_Database = new BoundDatabase(SampleDatabasePath());
    }
    static void TearDownTestSuite()
    {
        delete ms_Database;
        ms_Database = nullptr;
    }
    static BoundDatabase* ms_Database;
};
BoundDatabase* ScanMatchSample::ms_Database = nullptr;

struct NameCase {
    const char* name;  // as the scan passes it: a file name without its extension, or a disc folder's name
    const char* title; // the stored title of the movie it must give, nullptr for none
    int year;
};

// Each name gives the movie of its row (none for a row without a title),
// one matcher taking the names one after another as a scan does.
template <class Cases>
void ExpectEachGivesItsMovie(const Cases& cases)
{
    ScanMatcher matcher;
    for (const NameCase& c : cases) {
        const int expected = c.title ? MovieRow(c.title, c.year) : 0;
        if (c.title) {
            ASSERT_NE(expected, 0) << "the sample has no " << c.title << " (" << c.year << ")";
        }
        const int got = matcher.Match(wxString::FromUTF8(c.name));
        EXPECT_EQ(got, expected) << c.name << " gave " << Describe(got) << ", not " << Describe(expected);
    }
}

const NameCase kSampleNames[] = {
    // The article is found in front and matched against the title's.
    {"The.Matrix.1999.1080p", "Matrix, (The)", 1999},
    {"The Matrix (1999)", "Matrix, (The)", 1999},
    {"the_matrix", "Matrix, (The)", 1999},
    {"Matrix", "Matrix, (The)", 1999},
    {"The.Matrix.Reloaded.2003.DVDRip", "Matrix Reloaded, (The)", 2003},
    {"The Terminator", "Terminator, (The)", 1984},
    {"L'Auberge.Espagnole.2003", "auberge espagnole, (L')", 2003},
    {"Casablanca (1942)", "Casablanca", 1942},
    {"CASABLANCA", "Casablanca", 1942},
    {"alien", "Alien", 1979},
    {"Alien.3", "Alien 3", 1992},
    {"Complete Alien", "Alien", 1979},
    // A disc folder gives the name of the folder that holds it.
    {"Casablanca.1942.PAL.DVD9", "Casablanca", 1942},
    {"VIDEO_TS", nullptr, 0},
    // The year in the name tells titles apart.
    {"Rocky (1948)", "Rocky", 1948},
    {"Rocky.1976.Remastered", "Rocky", 1976},
    // Without one, the votes do ("edition" is no word of a Rocky title).
    {"Rocky.Uncut.Edition", "Rocky", 1976},
    // Roman numerals and digits stand for each other.
    {"Rocky II", "Rocky II", 1979},
    {"Rocky 2", "Rocky II", 1979},
    {"Rocky.III.1982", "Rocky III", 1982},
    {"Rocky IV", "Rocky IV", 1985},
    {"Rocky.V", "Rocky V", 1990},
    {"Back.to.the.Future.Part.III", "Back to the Future Part III", 1990},
    {"The Godfather Part 2", "Godfather Part II, (The)", 1974},
    {"Toy.Story.2", "Toy Story 2", 1999},
    {"Toy Story 3 (2010)", "Toy Story 3", 2010},
    {"Die.Hard.2.1990.BluRay", "Die Hard 2", 1990},
    {"Spiderman 3", "Spider-Man 3", 2007},
    {"Spider-Man.2.2004", "Spider-Man 2", 2004},
    // "&" read as "and", or as the title stores it.
    {"Fast and Furious 1939", "Fast and Furious", 1939},
    {"Fast & Furious (2009)", "Fast & Furious", 2009},
    {"Fast & Furious 6", "Fast & Furious 6", 2013},
    {"Tom & Jerry (2021)", "Tom & Jerry", 2021},
    // Further title words found in the name.
    {"Harry.Potter.Deathly.Hallows.Part.2", "Harry Potter and the Deathly Hallows - Part 2", 2011},
    {"Harry Potter Half Blood Prince 2009", "Harry Potter and the Half-Blood Prince", 2009},
    {"Harry.Potter.and.the.Goblet.of.Fire.720p", "Harry Potter and the Goblet of Fire", 2005},
    {"Terminator.Salvation.2009.720p", "Terminator Salvation", 2009},
    {"2001 A Space Odyssey", "2001: A Space Odyssey", 1968},
    {"1917", "1917", 2019},
    // A first word the index does not hold gives no movie.
    {"Xyzzy Plugh", nullptr, 0},
    {"DSC_0042", nullptr, 0},
    {"", nullptr, 0},
};

TEST_F(ScanMatchSample, real_looking_names_give_their_movie)
{
    ExpectEachGivesItsMovie(kSampleNames);
}

TEST_F(ScanMatchSample, one_matcher_for_many_names_agrees_with_a_matcher_per_name)
{
    ScanMatcher matcher;
    for (const NameCase& c : kSampleNames) {
        const wxString name = wxString::FromUTF8(c.name);
        const int first = matcher.Match(name);
        EXPECT_EQ(matcher.Match(name), first) << c.name;
        EXPECT_EQ(MatchScannedName(name), first) << c.name;
    }
}

// ---- The table of real-looking names ------------------------------------------

// One row of tests/data/scan/names.tsv.
struct TableRow {
    std::string path;  // below the scanned folder, UTF-8
    std::string title; // as the movie page shows it, "" for none; "A|B": the sample holds the film twice
    int year = 0;
    bool clip = false;          // a personal clip
    std::vector<int> expected;  // its movie rows (any is right), none for no movie
};

std::vector<TableRow> ReadTable(const char* file = "scan/names.tsv")
{
    std::vector<TableRow> rows;
    std::istringstream in(testsupport::ReadFile(testsupport::DataPath(file)));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, '\t'))
            cells.push_back(cell);
        cells.resize(3);
        TableRow row;
        row.path = cells[0];
        row.clip = cells[2] == "clip";
        if (cells[1] != "-") {
            row.title = cells[1];
            row.year = cells[2].empty() ? 0 : std::stoi(cells[2]);
        }
        rows.push_back(row);
    }
    return rows;
}

// The movie rows by the title the movie page shows (UTF-8) and the year.
std::map<std::pair<std::string, int>, std::vector<int>> RowsByShownTitle()
{
    std::map<std::pair<std::string, int>, std::vector<int>> rows;
    for (int r = 1; r < MovieTable.GetSize(); ++r) {
        const std::string shown = latin1::DisplayTitle(std::string(col::Title(MovieTable[r])));
        rows[{std::string(latin1::ToWx(shown).utf8_str()), static_cast<int>(col::Year(MovieTable[r]))}].push_back(r);
    }
    return rows;
}

// The name the scan matches for a table path: a disc folder's parent folder,
// else the file name without its extension.
wxString ScannedNameOf(const std::string& path)
{
    const wxString p = wxString::FromUTF8(path);
    if (!DiscTagOfFolder(p).empty())
        return DiscItemName(p);
    wxString file = p.AfterLast('/');
    return file.Find('.', true) == wxNOT_FOUND ? file : file.BeforeLast('.');
}

bool IsYearText(const std::string& w)
{
    if (w.size() != 4 || w.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int y = std::stoi(w);
    return y >= 1900 && y <= 2039;
}

// The plain cleanup that other programs do: the bracketed parts, the year
// and the picture, source and codec tags with all that follows them (the
// group's name) are cut, and what is left is looked up as a whole title,
// accents folded; of several titles, the one of the year, else the first.
class PeerCleanup {
public:
    PeerCleanup()
    {
        for (int r = 1; r < MovieTable.GetSize(); ++r) {
            const std::string shown = latin1::DisplayTitle(std::string(col::Title(MovieTable[r])));
            m_Titles[FoldedKey(shown)].push_back(r);
            const std::string second(col::SecondTitle(MovieTable[r]));
            if (!second.empty())
                m_Titles[FoldedKey(second)].push_back(r);
        }
    }

    int Match(const wxString& name) const
    {
        std::string n = latin1::FromWx(name);
        for (size_t open = n.find('['); open != std::string::npos; open = n.find('[', open)) {
            const size_t close = n.find(']', open);
            n.replace(open, close == std::string::npos ? std::string::npos : close - open + 1, " ");
        }
        std::istringstream words(latin1::MakeSortKey(n));
        std::string w, title;
        int year = 0;
        for (size_t i = 0; words >> w; ++i) {
            if (i > 0 && IsYearText(w)) {
                year = std::stoi(w);
                break;
            }
            if (i > 0 && IsTag(w))
                break;
            title += (title.empty() ? "" : " ") + w;
        }
        const auto it = m_Titles.find(FoldedKey(title));
        if (it == m_Titles.end())
            return 0;
        for (int r : it->second)
            if (year != 0 && static_cast<int>(col::Year(MovieTable[r])) == year)
                return r;
        return it->second.front();
    }

private:
    static std::string FoldedKey(const std::string& text)
    {
        std::string key = latin1::MakeSortKey(text);
        for (char& c : key)
            c = static_cast<char>(FoldAccent(static_cast<unsigned char>(c)));
        return key;
    }
    static bool IsTag(const std::string& w)
    {
        static const char* const kTags[] = {"480p", "576p", "720p", "1080p", "1080i", "2160p", "4k", "uhd",
                                            "bluray", "blu", "bdrip", "brrip", "dvdrip", "webrip", "web",
                                            "hdtv", "hdrip", "remux", "x264", "x265", "h264", "h265", "h",
                                            "hevc", "xvid", "divx", "avc", "10bit", "aac", "ac3", "dts"};
        for (const char* t : kTags)
            if (w == t)
                return true;
        return false;
    }

    std::map<std::string, std::vector<int>> m_Titles;
};

struct Totals {
    int right = 0, wrong = 0, notFound = 0, clipsRecorded = 0;
};

TEST_F(ScanMatchSample, a_scan_of_a_table_of_real_names_records_what_it_is_sure_of_and_no_personal_clip)
{
    std::vector<TableRow> table = ReadTable();
    const auto byTitle = RowsByShownTitle();
    int movies = 0, clips = 0;
    for (TableRow& row : table) {
        std::stringstream titles(row.title);
        std::string title;
        while (std::getline(titles, title, '|')) {
            const auto it = byTitle.find({title, row.year});
            ASSERT_TRUE(it != byTitle.end() && it->second.size() == 1)
                << row.path << ": the sample must hold " << title << " (" << row.year << ") once";
            row.expected.push_back(it->second.front());
        }
        (row.clip ? clips : movies) += 1;
    }
    ASSERT_GE(movies, 200);
    ASSERT_GE(clips, 40);

    // A real walk over empty files and disc folders, as the scan window's
    // worker runs it, in a preview (nothing is recorded).
    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path root = fs::u8path(dir.path()) / "videos";
    for (const TableRow& row : table) {
        const fs::path path = root / fs::u8path(row.path);
        if (!DiscTagOfFolder(wxString::FromUTF8(row.path)).empty()) {
            fs::create_directories(path);
            std::ofstream(path / "INDEX.BDM") << "x";
        } else {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
    }
    std::map<std::string, int> found; // path below the root: the movie row, 0 none
    const std::string prefix = root.u8string() + "/";
    CScanWalk walk(wxString::FromUTF8(root.u8string()), true, true, {}, [&](ScanOutcome&& outcome) {
        const std::string path(outcome.m_Item.m_Path.utf8_str());
        if (outcome.m_Kind == ScanOutcome::Matched)
            found[path.substr(prefix.size())] = outcome.m_Movie;
        else if (outcome.m_Kind == ScanOutcome::NoMovie)
            found[path.substr(prefix.size())] = 0;
    });
    walk.RunToEnd();

    const PeerCleanup peer;
    Totals scan, cleanup;
    std::string wrongs;
    auto right = [](const TableRow& row, int got) {
        return got == 0 ? row.expected.empty()
                        : std::find(row.expected.begin(), row.expected.end(), got) != row.expected.end();
    };
    auto count = [&right](Totals& t, const TableRow& row, int got) {
        if (row.clip)
            t.clipsRecorded += got != 0;
        else if (right(row, got))
            ++t.right;
        else if (got == 0)
            ++t.notFound;
        else
            ++t.wrong;
    };
    for (const TableRow& row : table) {
        const auto it = found.find(row.path);
        ASSERT_TRUE(it != found.end()) << row.path << " was not scanned";
        count(scan, row, it->second);
        count(cleanup, row, peer.Match(ScannedNameOf(row.path)));
        const std::string expected = row.expected.empty() ? "no movie" : Describe(row.expected.front());
        if (!right(row, it->second) && it->second != 0)
            wrongs += "\n  " + row.path + " gave " + Describe(it->second) + ", not " + expected;
        else if (!right(row, it->second))
            std::printf("not found: %s (%s)\n", row.path.c_str(), expected.c_str());
    }
    std::printf("%d names and %d personal clips\n"
                "scan matcher:  %d right, %d wrong, %d not found; clips recorded: %d\n"
                "peer cleanup:  %d right, %d wrong, %d not found; clips recorded: %d\n",
                movies, clips, scan.right, scan.wrong, scan.notFound, scan.clipsRecorded, cleanup.right,
                cleanup.wrong, cleanup.notFound, cleanup.clipsRecorded);
    EXPECT_EQ(scan.clipsRecorded, 0) << wrongs;
    EXPECT_LE(scan.wrong * 200, movies) << "at most one wrong in 200:" << wrongs;
    EXPECT_GE(scan.right * 100, movies * 95) << "at least 95% right";
}

// ---- Names of one word ---------------------------------------------------------

// Per name of the table, whether it gave its film (films) or a movie at all
// (clips); the misses are printed, and the rates held to: a clip's name is
// a film's only when nothing but the film's fame says it is that film.
TEST_F(ScanMatchSample, a_name_of_one_word_gives_a_film_only_when_the_film_is_well_known)
{
    std::vector<TableRow> table = ReadTable("scan/one_word_names.tsv");
    const auto byTitle = RowsByShownTitle();
    ScanMatcher matcher;
    int films = 0, clips = 0, right = 0, recorded = 0;
    for (TableRow& row : table) {
        const wxString name = ScannedNameOf(row.path);
        const int got = matcher.Match(name);
        if (row.clip) {
            ++clips;
            if (got != 0) {
                ++recorded;
                std::printf("clip recorded: %s gave %s\n", row.path.c_str(), Describe(got).c_str());
            }
            continue;
        }
        const auto it = byTitle.find({row.title, row.year});
        ASSERT_TRUE(it != byTitle.end() && it->second.size() == 1)
            << row.path << ": the sample must hold " << row.title << " (" << row.year << ") once";
        ++films;
        if (got == it->second.front())
            ++right;
        else
            std::printf("film missed: %s gave %s\n", row.path.c_str(), Describe(got).c_str());
    }
    std::printf("one word: %d of %d films right, %d of %d clips recorded\n", right, films, recorded, clips);
    ASSERT_GE(films, 60);
    ASSERT_GE(clips, 60);
    EXPECT_GE(right * 10, films * 9) << "at least 9 films in 10 right";
    EXPECT_LE(recorded * 10, clips) << "at most 1 clip in 10 recorded";
}

// Every name left unmatched says why: for want of anything that says a
// one-word name is the film, a series named without an episode, a box set,
// several titles that fit alike, a name no title fits, a name that begins
// with a dash, one that programs give their recordings, one with no word.
TEST_F(ScanMatchSample, a_name_left_unmatched_says_why)
{
    struct ReasonCase {
        const char* name;
        const char* reason; // nullptr: it gives a movie
    };
    const ReasonCase cases[] = {
        {"wedding", ScanEverydayWordReason},
        {"dog", ScanEverydayWordReason},
        {"party", ScanEverydayWordReason},
        {"test", ScanEverydayWordReason},
        {"friends", ScanSeriesReason},
        {"Matrix Trilogy (1999-2003)", ScanBoxSetReason},
        {"The Matrix Trilogy", ScanBoxSetReason},
        {"Indiana Jones Complete Collection", ScanBoxSetReason},
        {"Scary Movie 1-4 Collection", ScanBoxSetReason},
        // Three films of that title, none with votes.
        {"Heat", ScanTiedReason},
        {"Crash", ScanTiedReason},
        {"Xyzzy", ScanNoTitleReason},
        {"VID_20200101_120000", ScanNoTitleReason},
        {"family birthday 2019", ScanNoTitleReason},
        {"my wedding", ScanNoTitleReason},
        // An edit word in brackets reads as it does without them.
        {"beach [edit]", ScanNoTitleReason},
        {"beach (edit)", ScanNoTitleReason},
        {"wedding [copy]", ScanNoTitleReason},
        // One everyday word alone, several films of it: the year tells them apart.
        {"fireworks", ScanTiedReason},
        {"rec", ScanNoTitleReason},
        {"--help", ScanDashReason},
        {"-rf", ScanDashReason},
        {"- Titanic (1997)", ScanDashReason},
        {"output", ScanProgramNameReason},
        {"Untitled", ScanProgramNameReason},
        {"...", ScanNoWordReason},
        {"[www.site.org]", ScanNoWordReason},
        {"Inception", nullptr},
        {"wedding 1978", nullptr},
    };
    ScanMatcher matcher;
    for (const ReasonCase& c : cases) {
        ScanMatchNote note;
        const int got = matcher.Match(wxString::FromUTF8(c.name), &note);
        EXPECT_EQ(got != 0, c.reason == nullptr) << c.name << " gave " << Describe(got);
        EXPECT_EQ(std::string(note.m_Reason.utf8_str()), c.reason ? c.reason : "") << c.name;
    }
}

// Every line of the scan's files that cannot be added holds the file, shown
// with its invisible characters escaped, and why; the film's disc folder of
// the same one word as a clip is a bought disc, and added.
TEST_F(ScanMatchSample, a_scan_lists_every_file_it_cannot_add_with_its_reason)
{
    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path root = fs::u8path(dir.path()) / "videos";
    fs::create_directories(root / "Dog" / "VIDEO_TS");
    std::ofstream(root / "Dog" / "VIDEO_TS" / "VIDEO_TS.IFO") << "x";
    struct Refused {
        const char* file; // UTF-8, in the walk's order
        const char* reason;
        const char* shown = nullptr; // as the report shows it, when not as it is
    };
    const Refused refused[] = {
        {"- Titanic (1997).avi", ScanDashReason},
        {"--help.mkv", ScanDashReason},
        {"-rf.avi", ScanDashReason},
        {"Better Call Saul (2015).mkv", ScanSeriesReason},
        {"Twin Peaks.mkv", ScanSeriesReason},
        {"VID_20200101_120000.mp4", ScanNoTitleReason},
        {"Xyzzy.mp4", ScanNoTitleReason},
        // A Hangul filler and the empty Braille pattern draw as blanks.
        {"Xyzzy\xe2\xa0\x80.mp4", ScanNoTitleReason, "Xyzzy\\u2800.mp4"},
        {"Xyzzy\xe3\x85\xa4.mp4", ScanNoTitleReason, "Xyzzy\\u3164.mp4"},
        {"beach [edit].mp4", ScanNoTitleReason},
        {"dog.mp4", ScanEverydayWordReason},
        {"family birthday 2019.mp4", ScanNoTitleReason},
        {"family reunion HD.mp4", ScanSeriesReason},
        {"fireworks_4k.mp4", ScanEverydayWordReason},
        {"my wedding.mkv", ScanNoTitleReason},
        {"output.mp4", ScanProgramNameReason},
        {"party.mp4", ScanEverydayWordReason},
        {"rec.avi", ScanNoTitleReason},
        {"test.avi", ScanEverydayWordReason},
        {"wedding [HD].mp4", ScanEverydayWordReason},
        {"wedding.mp4", ScanEverydayWordReason},
    };
    for (const Refused& file : refused)
        std::ofstream(root / fs::u8path(file.file)) << "x";
    CScanWalk walk(wxString::FromUTF8(root.u8string()), true, true);
    walk.RunToEnd();
    const std::string prefix = root.u8string() + "/";
    std::string expected;
    for (const Refused& file : refused)
        expected += prefix + (file.shown ? file.shown : file.file) + "  (" + file.reason + ")\n";
    EXPECT_EQ(std::string(walk.NotAddedText().utf8_str()), expected);
    EXPECT_EQ(walk.Counts().m_Failed, std::size(refused));
    EXPECT_NE(std::string(walk.AddedText().utf8_str()).find(prefix + "Dog/VIDEO_TS\n=> Dog (2022)"), std::string::npos)
        << walk.AddedText();
}

// A quality or edit word beside one everyday word ("final", "HD", a
// picture size, a rip), in brackets or not, is no sign of a film: such names
// are clips of one's own as much as the word alone, and are told so even
// where several films of the word fit alike. A year, a release group, a
// site or a cut that only films have is one, in brackets or not; and a word
// that is not an everyday one needs none.
TEST_F(ScanMatchSample, a_quality_or_edit_word_beside_one_everyday_word_gives_no_film)
{
    const NameCase clips[] = {
        {"wedding_final", nullptr, 0},  {"wedding final", nullptr, 0},  {"wedding HD", nullptr, 0},
        {"wedding 1080p", nullptr, 0},  {"wedding_proper", nullptr, 0}, {"beach_final", nullptr, 0},
        {"vacation_final", nullptr, 0}, {"party_final", nullptr, 0},    {"party.720p", nullptr, 0},
        {"test.final", nullptr, 0},     {"dog_HD", nullptr, 0},         {"family.dvdrip", nullptr, 0},
        {"The Wedding HD", nullptr, 0}, {"dog.x264", nullptr, 0},       {"party.WEB-DL", nullptr, 0},
        {"beach 720p final", nullptr, 0},
        // In brackets.
        {"wedding [HD]", nullptr, 0},   {"party [1080p]", nullptr, 0},  {"dog {final}", nullptr, 0},
        {"[HD] wedding", nullptr, 0},   {"beach [720p] [proper]", nullptr, 0},
        {"wedding 1080p edit", nullptr, 0},
        // Several films of the word, none well known.
        {"fireworks_4k", nullptr, 0},   {"honeymoon_HD", nullptr, 0},   {"the storm final", nullptr, 0},
        {"holiday_final", nullptr, 0},  {"fireworks [HD]", nullptr, 0},
    };
    ExpectEachGivesItsMovie(clips);
    ScanMatcher matcher;
    for (const NameCase& c : clips) {
        ScanMatchNote note;
        matcher.Match(wxString::FromUTF8(c.name), &note);
        EXPECT_EQ(std::string(note.m_Reason.utf8_str()), ScanEverydayWordReason) << c.name;
    }
    const NameCase films[] = {
        {"Dog.2022.1080p", "Dog", 2022},
        {"Dog (2022) HD", "Dog", 2022},
        {"Dog.1080p.BluRay.x264-SPARKS", "Dog", 2022},
        {"[YTS] Dog", "Dog", 2022},
        {"[YTS] Dog 1080p", "Dog", 2022},
        {"Dog [x264-SPARKS]", "Dog", 2022},
        {"Dog [2022]", "Dog", 2022},
        {"Dog [1080p.BluRay.x264-SPARKS]", "Dog", 2022},
        {"Dog.Unrated", "Dog", 2022},
        {"wedding 1978 final", "Wedding, (A)", 1978},
        {"Inception.1080p", "Inception", 2010},
        {"Inception_final", "Inception", 2010},
        {"The Final Cut", "Final Cut, (The)", 2004},
    };
    ExpectEachGivesItsMovie(films);
}

// A one-word name that lacks the article of the title it is ("paper" for
// "The Paper") is a word of its own, even when the film's director is well
// known; with the article it is the film.
TEST_F(ScanMatchSample, an_everyday_word_without_the_titles_article_gives_no_film_of_no_votes)
{
    const char* const words[] = {"bay", "dead", "group", "hand", "paper", "toy", "walk", "wall", "whale"};
    const std::pair<const char*, int> films[] = {
        {"Bay, (The)", 2012},  {"Dead, (The)", 1987}, {"Group, (The)", 1966},
        {"Hand, (The)", 1981}, {"Paper, (The)", 1994}, {"Toy, (The)", 1982},
        {"Walk, (The)", 2015}, {"Wall, (The)", 2017}, {"Whale, (The)", 2022},
    };
    ScanMatcher matcher;
    for (size_t i = 0; i < std::size(words); ++i) {
        const int film = MovieRow(films[i].first, films[i].second);
        ASSERT_NE(film, 0) << films[i].first;
        ASSERT_EQ(col::Votes(MovieTable[film]), 0) << films[i].first;
        ScanMatchNote note;
        EXPECT_EQ(matcher.Match(words[i], &note), 0) << words[i];
        EXPECT_EQ(std::string(note.m_Reason.utf8_str()), ScanEverydayWordReason) << words[i];
        const std::string withArticle = std::string("The ") + words[i];
        EXPECT_EQ(matcher.Match(wxString::FromUTF8(withArticle)), film) << withArticle;
    }
}

// An episode spelled out gives the series as S01E04 and 1x04 do, unless a
// film's title holds the words ("Star Wars Ep. IV").
TEST_F(ScanMatchSample, a_series_episode_spelled_out_gives_its_series)
{
    const NameCase cases[] = {
        {"Breaking Bad Episode 5", "Breaking Bad", 0},
        {"Breaking Bad S01E05", "Breaking Bad", 0},
        {"Friends - Episode 12", "Friends", 0},
        {"Friends 1x12", "Friends", 0},
        {"Mad Men Season 1 Episode 4", "Mad Men", 0},
        // A season alone names no episode.
        {"Mad.Men.Season.1", nullptr, 0},
        {"Dexter.Season.2.Episode.3", "Dexter", 0},
        {"Sherlock Ep 2", "Sherlock", 0},
        {"Sherlock.Ep.02.720p", "Sherlock", 0},
        {"Star Wars Episode IV A New Hope", "Star Wars Ep. IV: A New Hope", 1977},
        {"Star Wars Episode VI", "Star Wars Ep. VI: Return of the Jedi", 1983},
        // No series of the name: no movie.
        {"Inception Episode 2", nullptr, 0},
        {"Xyzzy Season 1 Episode 4", nullptr, 0},
    };
    ExpectEachGivesItsMovie(cases);
}

// A series' own title names none of its episodes, whatever its number of
// words and whatever stands beside it (a year, a quality word, a season):
// neither the series is taken nor a film whose title begins with the
// series' and has words that the name lacks ("Twin Peaks: Fire Walk with
// Me"). With an episode named the name gives the series, with the film's
// words the film; a disc folder of the series' name is its bought disc.
TEST_F(ScanMatchSample, a_series_title_without_an_episode_gives_no_movie_whatever_its_words)
{
    struct SeriesCase {
        const char* name;
        const char* title; // nullptr: no movie, for the series' reason
        int year;
        ScannedNameSource source;
    };
    const ScannedNameSource file = ScannedNameSource::File;
    const SeriesCase cases[] = {
        // Not the film that begins with the series' title.
        {"Twin Peaks", nullptr, 0, file},
        {"Black Mirror", nullptr, 0, file},
        {"Cobra Kai", nullptr, 0, file},
        {"Twin Peaks S01E01", "Twin Peaks", 0, file},
        {"Black Mirror Ep 4", "Black Mirror", 0, file},
        {"Cobra Kai Episode 3", "Cobra Kai", 0, file},
        {"Twin Peaks Fire Walk with Me", "Twin Peaks: Fire Walk with Me", 1992, file},
        {"Black.Mirror.Bandersnatch.2018.1080p", "Black Mirror: Bandersnatch", 2018, file},
        // One word or several, with a year, a tag, a release group or a season.
        {"Dexter", nullptr, 0, file},
        {"Breaking Bad", nullptr, 0, file},
        {"Stranger Things", nullptr, 0, file},
        {"Peaky Blinders HD", nullptr, 0, file},
        {"Better Call Saul (2015)", nullptr, 0, file},
        {"Breaking.Bad.1080p.BluRay.x264-DEMAND", nullptr, 0, file},
        {"Breaking Bad Season 2", nullptr, 0, file},
        {"Breaking.Bad.S02.720p", nullptr, 0, file},
        {"family reunion HD", nullptr, 0, file},
        {"Breaking Bad Season 2 Episode 3", "Breaking Bad", 0, file},
        {"Breaking Bad S02 E03", "Breaking Bad", 0, file},
        {"Breaking Bad 2x03", "Breaking Bad", 0, file},
        {"Breaking Bad", "Breaking Bad", 0, ScannedNameSource::DiscFolder},
        {"Dexter", "Dexter", 0, ScannedNameSource::DiscFolder},
    };
    ScanMatcher matcher;
    for (const SeriesCase& c : cases) {
        const int expected = c.title ? MovieRow(c.title, c.year) : 0;
        if (c.title) {
            ASSERT_NE(expected, 0) << "the sample has no " << c.title << " (" << c.year << ")";
        }
        ScanMatchNote note;
        const int got = matcher.Match(wxString::FromUTF8(c.name), &note, c.source);
        EXPECT_EQ(got, expected) << c.name << " gave " << Describe(got) << ", not " << Describe(expected);
        EXPECT_EQ(std::string(note.m_Reason.utf8_str()), c.title ? "" : ScanSeriesReason) << c.name;
    }
}

// A title holding a word that the name lacks is not the name's movie, even
// when it is the only title holding the name's word; with that word the name
// gives it. Options on a command line are no titles.
TEST_F(ScanMatchSample, a_title_is_not_chosen_with_a_word_the_name_lacks)
{
    const NameCase cases[] = {
        {"rec", nullptr, 0},
        {"REC 2", "REC 2", 2010},
        {"District", nullptr, 0},
        {"District.9.2009.720p", "District 9", 2009},
        {"Malcolm", nullptr, 0},
        {"Malcolm X", "Malcolm X", 1992},
        {"John", nullptr, 0},
        {"John.Q.2002", "John Q", 2002},
        {"Henry V 1989", "Henry V", 1989},
        {"Triple", nullptr, 0},
        {"Delhi", nullptr, 0},
        {"Jason", nullptr, 0},
        {"Citizen", nullptr, 0},
        {"Furious", nullptr, 0},
        {"Saturn", nullptr, 0},
        {"Session", nullptr, 0},
        // The film without the sequel's number, not the sequel.
        {"Anchorman", "Anchorman: The Legend of Ron Burgundy", 2004},
        {"Love That Man", nullptr, 0},
        {"I Love That Man", "I Love That Man", 1933},
        {"--help", nullptr, 0},
        {"--inception", nullptr, 0},
        {"-Inception-2010", nullptr, 0},
        {"Inception - 2010", "Inception", 2010},
        // A title may hold another year as a word of its own.
        {"Death.Race.2000.1975.720p", "Death Race 2000", 1975},
        {"Class of 1984 (1982)", "Class of 1984", 1982},
        {"Cherry 2000", "Cherry 2000", 1988},
        {"Dilan 1990 2018", "Dilan 1990", 2018},
    };
    ExpectEachGivesItsMovie(cases);
}

// Names that write a title otherwise than the database, or carry what is
// no part of it: "Episode" for the titles' "Ep.", the disc of a set, the
// site a file came from in front. A title that holds a box-set word or a
// range is still its film.
TEST_F(ScanMatchSample, names_with_an_episode_a_disc_or_a_site_give_their_film)
{
    const NameCase cases[] = {
        {"Star Wars Episode IV A New Hope", "Star Wars Ep. IV: A New Hope", 1977},
        {"Star.Wars.Episode.V.The.Empire.Strikes.Back.1980.1080p", "Star Wars Ep. V: The Empire Strikes Back", 1980},
        {"Star Wars Episode VI", "Star Wars Ep. VI: Return of the Jedi", 1983},
        {"Star Wars Ep. VI", "Star Wars Ep. VI: Return of the Jedi", 1983},
        {"The Lake House (2006) Disc 1", "Lake House, (The)", 2006},
        {"The.Lake.House.2006.DVD2", "Lake House, (The)", 2006},
        {"www.torrent.com - Inception (2010)", "Inception", 2010},
        {"www.site.org_Inception.2010.720p", "Inception", 2010},
        {"[www.site.org] Inception 2010", "Inception", 2010},
        {"The Twilight Saga New Moon", "Twilight Saga: New Moon, (The)", 2009},
        {"Terrace House Tokyo 2019-2020 S01E03", "Terrace House: Tokyo 2019-2020", 0},
        {"Matrix Trilogy (1999-2003)", nullptr, 0},
        {"The Matrix Trilogy", nullptr, 0},
        {"Scary Movie 1-4 Collection", nullptr, 0},
    };
    ExpectEachGivesItsMovie(cases);
}

// ---- A large batch whose answers are pinned -----------------------------------

// Names made from every 13th movie of the sample, written in the ways files
// are named and miswritten (a word left out or added, the original title,
// accents dropped, an episode marker, two words glued), with the table's
// names and the cases above: the answers recorded in tests/data/scan/answers.tsv are what the
// matcher must keep giving, right or wrong, when its inner workings change.
std::string StringOf(const char* s) { return s ? std::string(s) : std::string(); }

std::vector<std::string> PinnedBatchNames()
{
    std::vector<std::string> names;
    auto add = [&names](const std::string& latin1Name) {
        names.push_back(std::string(latin1::ToWx(latin1Name).utf8_str()));
    };
    const int movies = MovieTable.GetSize();
    for (int row = 1, i = 0; row < movies; row += 13, ++i) {
        std::string title = latin1::DisplayTitle(StringOf(col::Title(MovieTable[row])));
        const std::string second = StringOf(col::SecondTitle(MovieTable[row]));
        const std::string year = std::to_string(col::Year(MovieTable[row]));
        auto replaced = [](std::string t, char from, char to) {
            std::replace(t.begin(), t.end(), from, to);
            return t;
        };
        switch (i % 10) {
        case 0:
            add(replaced(title, ' ', '.') + "." + year + ".1080p.BluRay.x264-GRP");
            break;
        case 1:
            add(title + " (" + year + ")");
            break;
        case 2:
            add(latin1::MakeSortKey(replaced(title, ' ', '_')));
            break;
        case 3:
            add(title + " & Friends II");
            break;
        case 4: // the last word left out
            add(title.substr(0, title.rfind(' ') == std::string::npos ? title.size() : title.rfind(' ')) + " " + year);
            break;
        case 5: // the first word left out
            add(title.find(' ') == std::string::npos ? title : title.substr(title.find(' ') + 1));
            break;
        case 6:
            add(second.empty() ? title + " Love" : second + "." + year);
            break;
        case 7: {
            std::string plain = title;
            for (char& c : plain)
                c = static_cast<char>(FoldAccent(static_cast<unsigned char>(c)));
            add(plain + " 1920x1080");
            break;
        }
        case 8:
            add(replaced(title, ' ', '.') + ".S01E02.HDTV");
            break;
        default:
            add("The " + title + " 3");
            break;
        }
    }
    // Two words written as one, as in "Spiderman" or "Toystory 2": the
    // first two, or the last two with a year.
    for (int row = 5, i = 0; row < movies; row += 29, ++i) {
        const std::string title = latin1::DisplayTitle(StringOf(col::Title(MovieTable[row])));
        const size_t first = title.find(' ');
        if (first == std::string::npos)
            continue;
        if (i % 2 == 0) {
            add(title.substr(0, first) + title.substr(first + 1));
        } else {
            const size_t last = title.rfind(' ');
            add(title.substr(0, last) + title.substr(last + 1) + " " + std::to_string(col::Year(MovieTable[row])));
        }
    }
    for (const TableRow& row : ReadTable())
        names.push_back(std::string(ScannedNameOf(row.path).utf8_str()));
    for (const NameCase& c : kSampleNames)
        names.push_back(c.name);
    return names;
}

TEST_F(ScanMatchSample, a_large_batch_of_names_gives_the_recorded_answers)
{
    const std::string fixture = testsupport::DataPath("scan/answers.tsv");
    ScanMatcher matcher;
    // REELKEEPER_RECORD_SCAN_ANSWERS=<file> writes the batch with today's
    // answers, to be looked through before it replaces the fixture.
    if (const char* record = std::getenv("REELKEEPER_RECORD_SCAN_ANSWERS")) {
        std::ofstream out(record);
        out << "# A scanned name (UTF-8), the movie row the matcher gives for it on the sample (0: none),\n"
               "# and that movie as the movie page shows it, for the reader.\n";
        for (const std::string& name : PinnedBatchNames()) {
            const int got = matcher.Match(wxString::FromUTF8(name));
            out << name << '\t' << got << '\t' << (got ? std::string(latin1::ToWx(Describe(got)).utf8_str()) : "-")
                << '\n';
        }
        GTEST_SKIP() << "recorded into " << record;
    }
    std::istringstream in(testsupport::ReadFile(fixture));
    std::string line;
    int count = 0, found = 0, changed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string name = line.substr(0, tab);
        const int expected = std::atoi(line.c_str() + tab + 1);
        const int got = matcher.Match(wxString::FromUTF8(name));
        ++count;
        found += expected != 0;
        if (got != expected && ++changed <= 20)
            ADD_FAILURE() << name << " gave " << Describe(got) << " (row " << got << "), not " << Describe(expected)
                          << " (row " << expected << ")";
    }
    EXPECT_EQ(changed, 0) << "answers changed";
    // The batch is large, and most of its names give a movie.
    EXPECT_GE(count, 5000);
    EXPECT_GE(found, 1500);
}

// ---- Tie-breaks on a database of their own ---------------------------------------

using Title = testsupport::SmallMovie;

// The stored forms: the article behind the title. Same titles come in the
// index in the order of their years.
const Title kTitles[] = {
    {"Heat", "", 1920, 0},
    {"Heat", "", 1995, 500},
    {"Crash", "", 1996, 0},
    {"Crash", "", 2004, 0},
    {"Summer Love Story", "", 2001, 10},
    {"Summer Night Story", "", 2002, 9000},
    {"New York, New York", "", 1977, 0},
    {"Noon Day, Noon Night", "", 1980, 40},
    {"Terminator Salvation", "", 2009, 20},
    {"Terminator Salvation", "", 2009, 300000},
    {"Terminator Salvation: The Machinima Series", "", 2009, 700},
    {"Wind Rises, (The)", "Kaze tachinu", 2013, 0},
    {"Wind Rises Again", "", 2015, 0},
    {"Am\xe9lie", "Le fabuleux destin d'Am\xe9lie Poulain", 2001, 0},
    {"Am\xe9lie Again", "", 2005, 0},
    {"Kin", "", 2018, 0},
    {"Kin Dza Dza", "", 1986, 0},
    {"Brave New World", "", 1932, 0},
    {"Wind Rises", "", 1990, 0},
    {"Voyage de Chihiro, (Le)", "Spirited Away", 2001, 0},
    {"Spirited Away Again", "", 2010, 0},
    // Two index words that fold alike, "&" and "½".
    {"I Spit on Your Grave: Deja Vu", "", 2019, 0},
    {"D\xe9j\xe0 Vu", "", 2006, 0},
    {"Tango", "", 1998, 0},
    {"Tango & Cash", "", 1989, 0},
    {"9\xbd Weeks", "", 1986, 0},
    {"Angels and Insects", "", 1995, 0},
    {"Angels & Demons", "", 2009, 0},
};

class ScanMatchTieBreaks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        storage_rules::Install();
        ms_Dir = new testsupport::TempDir();
        std::string error;
        ASSERT_TRUE(testsupport::WriteSmallMovieDatabase(ms_Dir->file("english.movies.dat"),
                                                         {std::begin(kTitles), std::end(kTitles)}, {}, &error))
            << error;
        storage_rules::Uninstall();
        ms_Database = new BoundDatabase(ms_Dir->file("english.movies.dat"));
    }
    static void TearDownTestSuite()
    {
        delete ms_Database;
        delete ms_Dir;
        ms_Database = nullptr;
        ms_Dir = nullptr;
    }

    // The row of kTitles[i] (the builder numbers the movies in their order).
    static int Row(int i) { return i + 1; }

    static testsupport::TempDir* ms_Dir;
    static BoundDatabase* ms_Database;
};
testsupport::TempDir* ScanMatchTieBreaks::ms_Dir = nullptr;
BoundDatabase* ScanMatchTieBreaks::ms_Database = nullptr;

TEST_F(ScanMatchTieBreaks, the_builder_numbers_the_movies_in_their_order)
{
    for (size_t i = 0; i < std::size(kTitles); ++i)
        EXPECT_EQ(std::string(col::Title(MovieTable[Row(static_cast<int>(i))])), kTitles[i].title) << i;
}

std::string WordAt(int bucket, int row)
{
    c4_View words = col::Block(TitleSuggestionWords[bucket]);
    return std::string(col::WordText(words[row]));
}

TEST_F(ScanMatchTieBreaks, a_word_stands_for_every_index_word_that_folds_to_it)
{
    ScanMatcher matcher;
    int bucket = -1;
    std::vector<int> rows;
    ASSERT_TRUE(matcher.FindWordRows("deja", bucket, rows));
    std::vector<std::string> words;
    for (int r : rows)
        words.push_back(WordAt(bucket, r));
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"deja", "d\xe9j\xe0"}));
    ASSERT_TRUE(matcher.FindWordRows("d\xe9j\xe0", bucket, rows));
    EXPECT_EQ(rows.size(), 2u);

    // Both titles hold "deja vu" for the word pass, whichever the index
    // word is.
    std::vector<int> both = matcher.WordPass("deja vu").m_Candidates;
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<int>{Row(21), Row(22)}));
}

TEST_F(ScanMatchTieBreaks, words_are_found_with_accents_folded)
{
    ScanMatcher matcher;
    int bucket = -1, row = 0;
    ASSERT_TRUE(matcher.FindWord("amelie", bucket, row));
    EXPECT_EQ(bucket, latin1::AlphabetIndex('a'));
    EXPECT_EQ(WordAt(bucket, row), "am\xe9lie");
    ASSERT_TRUE(matcher.FindWord("am\xe9lie", bucket, row));
    EXPECT_EQ(WordAt(bucket, row), "am\xe9lie");
    ASSERT_TRUE(matcher.FindWord("heat", bucket, row));
    EXPECT_EQ(WordAt(bucket, row), "heat");
    EXPECT_FALSE(matcher.FindWord("hea", bucket, row));
    EXPECT_FALSE(matcher.FindWord("heats", bucket, row));
    EXPECT_FALSE(matcher.FindWord("", bucket, row));
    EXPECT_FALSE(matcher.FindWord("-", bucket, row));
}

struct TieCase {
    const char* name;
    int title; // index in kTitles, -1 for no movie
};

TEST_F(ScanMatchTieBreaks, names_are_told_apart_by_year_words_and_votes)
{
    const TieCase cases[] = {
        // A year counts only as a whole word of the name: the picture size
        // holds the older film's year.
        {"Heat.1995.1920x1080", 1},
        {"Heat.1920", 0},
        {"Heat (1920) 1995kbps", 0},
        // No year: the title's further words are none, and an empty rest of
        // the title is no word hit, so the votes decide.
        {"Heat.Directors.Cut", 1},
        // The everyday word alone is no film of so few votes.
        {"Heat", -1},
        // No year, no further word and no votes: no movie.
        {"Crash", -1},
        {"Crash.Directors.Cut", -1},
        {"Crash 2004", 3},
        // The title's words in any order; the votes do not make up for a
        // title word the name lacks, nor for a name word the title lacks.
        {"Summer.Story.Love", 4},
        {"Summer.Story.Night", 5},
        {"Summer.Story", -1},
        {"Summer.Nowhere", -1},
        // A word counts whole: "night" is not found in "nightly".
        {"Summer.Story.Nightly", -1},
        // A title holding its first word twice, with votes or not, is no
        // movie of a name it does not account for.
        {"New.Nowhere", -1},
        {"Noon.Nowhere", -1},
        {"Noon.Day.Noon.Night", 7},
        {"New", -1},
        {"New York New York", 6},
        // The film, not the other entries of that title.
        {"Terminator.Salvation.2009", 9},
        {"Terminator Salvation", 9},
        {"Terminator.Salvation.The.Machinima.Series", 10},
        // A single candidate is the movie only when it accounts for the
        // name; edition words are let pass.
        {"Summer Night", -1},
        {"Spirited.Away.Again.Directors.Cut", 20},
        // A title equal to the name with its article beats one equal to
        // it without: the article in the name picks the title with one.
        {"The Wind Rises", 11},
        {"Wind Rises", 18},
        // The second title counts as a title of its own; accents are folded.
        {"Kaze.Tachinu", 11},
        {"Spirited.Away", 19},
        {"Amelie", 13},
        {"Le Fabuleux Destin d'Amelie Poulain", 13},
        {"Amelie.Again", 14},
        // The accent written after its letter, as some systems name files.
        {"Ame\xcc\x81lie.Again", 14},
        // An exact title beats a longer one; a repeated word still chains.
        {"Kin.Dza.Dza", 16},
        {"Kin 2018", 15},
        // Accents with and without, "and" for "&" and back, "½" glued to
        // its digit; a year more than one off rules a single title out.
        {"D\xc3\xa9j\xc3\xa0 Vu (2006)", 22},
        {"Deja.Vu.2006.720p", 22},
        {"I.Spit.on.Your.Grave.Deja.Vu.2019", 21},
        {"Tango and Cash", 24},
        {"Tango & Cash", 24},
        {"Tango", 23},
        {"Angels and Insects & More", -1},
        {"Angels and Demons (2009)", 27},
        {"Angels and Insects", 26},
        {"Angels and Insects (2009)", -1},
        {"9\xc2\xbd Weeks", 25},
    };
    ScanMatcher matcher;
    for (const TieCase& c : cases) {
        const int expected = c.title >= 0 ? Row(c.title) : 0;
        const int got = matcher.Match(wxString::FromUTF8(c.name));
        EXPECT_EQ(got, expected) << c.name << " gave " << Describe(got) << ", not " << Describe(expected);
    }
}

struct PassCase {
    const char* key;
    const char* matched;
    std::vector<int> candidates; // indexes in kTitles
};

TEST_F(ScanMatchTieBreaks, the_word_pass_keeps_the_titles_holding_the_words_in_sequence)
{
    const PassCase cases[] = {
        {"heat", "heat", {0, 1}},
        // The second word is in no title: every posting of the first.
        {"summer nowhere", "summer", {4, 5}},
        // The second word follows the first in no title: the same.
        {"summer story", "summer", {4, 5}},
        {"summer night story", "summer night story", {5}},
        // A third word not in the index keeps the list of the second.
        {"summer night zzz", "summer night", {5}},
        // A third word that breaks the chain does the same.
        {"terminator salvation series", "terminator salvation", {8, 9, 10}},
        {"new nowhere", "new", {17, 6, 6}},
        {"new", "new", {17, 6}},
        {"new york", "new york", {6}},
        {"zzz heat", "", {}},
        {"", "", {}},
    };
    ScanMatcher matcher;
    for (const PassCase& c : cases) {
        const ScannedWordPass pass = matcher.WordPass(c.key);
        EXPECT_EQ(pass.m_Matched, c.matched) << c.key;
        std::vector<int> expected;
        for (int i : c.candidates)
            expected.push_back(Row(i));
        EXPECT_EQ(pass.m_Candidates, expected) << c.key;
    }
}

} // namespace
