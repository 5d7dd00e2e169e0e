// The builder's two sources. The sample's films, series, casts, directors and
// countries are real (data/, derived by tools/derive_sample.py); only the
// videos and packs on sale and their prices are made up, by a seeded
// generator, so that every build of the same data gives the same database.
#include "tools/lib/sources.h"

#include "tools/lib/database_writer.h"

#include "app/textkeys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>

namespace tools {

// Fills a Database with primary rows in one of two ways: from the sample's text files, or from row
// counts alone. Both ways start with AddStandardVocabularies, which fixes the row numbers that
// later steps refer to and the price day whose year caps the editions' release years. Persons come
// before movies, because credits name them by row, and packs come last, because they read the
// years of finished movies. MakeEdition draws from a Random that its caller hands in, so the
// number and order of draws belong to the result: one draw more shifts the later values of that
// generator. Rows count from 1, so row r is element r - 1.
std::string Utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow. A continuation byte met on its
        // own (0x80 to 0xBF) has extra 0, so it becomes one '?' and the loop moves on by one byte.
        // Example: C3 A9 gives extra 1 and code 3, then (3 << 6) | 0x29 = 0xE9. A code above 0xFF
        // has no Latin-1 byte and also becomes a single '?', however many bytes it took.
        int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
        unsigned code = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
        size_t j = i + 1;
        for (int k = 0; k < extra && j < utf8.size(); ++k, ++j)
            code = (code << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        out += (extra > 0 && code <= 0xFF) ? static_cast<char>(code) : '?';
        i = j;
    }
    return out;
}

namespace {

// The rows of the profession table. The program reads a code whose last
// decimal digit is 1 as an acting role (role pictures, the role label, the
// role contribution), and draws row 0 in its own colour and names it bare in
// the person filter's sentence: so the actors are row 1, the directors row 0.
enum Profession { Director = 0, Actor = 1, Writer, Producer, Composer, Cinematographer };

// The genre vocabulary, in row order: bit b of a movie's genres is row b + 1.
// Rows 3 and 4 are the two audiences that the movie page names together.
const char* const kGenres[] = {"action",  "adventure", "children", "family",    "animation",       "comedy",
                               "crime",   "documentary", "drama",  "fantasy",   "history",         "horror",
                               "musical", "romance",   "science fiction", "thriller", "war",      "western"};

// The countries of the scale database (the sample takes its own from its data).
const char* const kCountries[] = {"usa", "uk", "france", "canada", "germany", "italy", "spain", "australia",
                                  "japan", "mexico", "ireland", "new zealand", "denmark", "sweden", "czech republic"};

// N is deduced from the array, so adding an entry to a list changes both the range and the choices
// that follow from a given seed. A text repeated in a list is a weight.
template <size_t N> const char* Pick(const char* const (&list)[N], Random& r) { return list[r.Below(N)]; }

// Keeps empty fields, so the number of parts is the number of separators plus one: "a;;b" gives
// three parts and an empty line gives one empty part. LoadSampleDatabase relies on this when it
// checks the column count, and Items has to treat the empty text apart for the same reason.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(separator, start);
        out.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return out;
}

// The items of a ";" list; an empty text is an empty list.
std::vector<std::string> Items(const std::string& text)
{
    return text.empty() ? std::vector<std::string>() : Split(text, ';');
}

// A decimal number of the data files: empty is 0; false on anything else.
bool ReadNumber(const std::string& s, int& out)
{
    out = 0;
    // Nine digits are at most 999999999, which fits an int, so the loop below cannot overflow. A
    // sign or a blank is refused like a letter.
    if (s.size() > 9)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// A text that is not in the list gives 0 as well, so a misspelt rating loads as unrated and raises
// no error.
int MpaaCode(const std::string& text)
{
    // 0 is the schema's "no rating" (the filter's "unrated"); 6 is X.
    static const char* const kCodes[] = {"", "G", "PG", "PG-13", "NC-17", "R", "X"};
    for (int code = 1; code < 7; ++code) {
        if (text == kCodes[code])
            return code;
    }
    return 0;
}

// Reads the lines of a data file that are neither empty nor comments.
bool ReadDataLines(const std::string& path, std::vector<std::string>& lines, std::string* error)
{
    // Binary mode hands over the bytes as they are on every platform; the carriage return of a
    // CRLF line is then removed by hand below. That must happen before the test for an empty line,
    // or a blank CRLF line would count as data.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return true;
}

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// A country of the vocabulary as prose: "usa" is "the United States".
std::string CountryInProse(const std::string& country)
{
    if (country == "usa")
        return "the United States";
    if (country == "uk")
        return "the United Kingdom";
    std::string out = country;
    // Capitalises the first letter and those after a blank or hyphen: "new zealand" becomes "New
    // Zealand". Subtracting 32 is right for a to z only, hence the range test; accented bytes stay
    // as they are.
    for (size_t i = 0; i < out.size(); ++i) {
        if ((i == 0 || out[i - 1] == ' ' || out[i - 1] == '-') && out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 32);
    }
    return out;
}

// A sentence closed by its full stop, unless its last word already ends in
// one: "Released by Warner Bros." and "With Alan Hale Jr." take no second.
std::string Sentence(const std::string& text) { return !text.empty() && text.back() == '.' ? text : text + "."; }

// The movie page's description, written from the facts of the data files.
std::string Describe(const MovieData& m, int seasons, const std::vector<std::string>& genres,
                     const std::vector<std::string>& countries, const std::vector<std::string>& directors,
                     const std::vector<std::string>& stars, const std::string& distributor)
{
    const bool series = m.seriesId != 0;
    // `what` ends in "series" or "film", so it is not empty when its first letter picks the
    // article. Genres action and drama of a 1999 film from "usa" give "An action and drama film
    // from the United States, 1999", and the parts after that are added only where there are facts
    // for them.
    std::string what = genres.empty() ? std::string() : JoinedList(genres) + " ";
    what += series ? "series" : "film";
    std::string text = (std::string("aeiou").find(what[0]) != std::string::npos ? "An " : "A ") + what;
    if (series && seasons > 0)
        text += seasons == 1 ? " of one season" : " of " + std::to_string(seasons) + " seasons";
    if (!countries.empty()) {
        std::vector<std::string> prose;
        for (const std::string& c : countries)
            prose.push_back(CountryInProse(c));
        text += " from " + JoinedList(prose);
    }
    if (series && m.endYear)
        text += (seasons == 1 ? ", shown in " : ", the latest shown in ") + std::to_string(m.endYear);
    else if (!series && m.year)
        text += ", " + std::to_string(m.year);
    if (!directors.empty())
        text += ", directed by " + JoinedList(directors);
    text = Sentence(text);
    if (!stars.empty())
        text += " " + Sentence("With " + JoinedList(stars));
    if (!distributor.empty())
        text += " " + Sentence("Released by " + distributor);
    if (m.silentBw & 1)
        text += " A silent film.";
    return text;
}

// The result has one row per text, in the order given, not sorted.
std::vector<int> Rows(const Vocabulary& v, std::initializer_list<const char*> texts)
{
    std::vector<int> rows;
    for (const char* t : texts)
        rows.push_back(v.Find(t));
    return rows;
}

// An edition on sale of a movie made in `year`, with its two shop prices.
// Media types follow the years in which they were sold.
EditionData MakeEdition(const Database& db, Random& r, int year, int runningTime, int serial, int lastYear)
{
    EditionData e;
    // Releases start in 1997 at the earliest, up to five years after the later of that and the
    // movie's year, and end at lastYear. A film of 1950 with draw 3 is released in 2000; a film of
    // 2006 with draw 4 and lastYear 2008 is cut to 2008. A year of 0 counts as 1997.
    const int released = std::min(lastYear, std::max(year, 1997) + r.Below(6));
    static const char* const kEarly[] = {"DVD R1", "DVD R1", "DVD R1", "DVD R2", "DVD R4", "VHS NTSC", "DVD R0"};
    static const char* const kMiddle[] = {"DVD R1", "DVD R1", "DVD R2", "DVD R4", "Blu-ray", "HD DVD"};
    static const char* const kLate[] = {"DVD R1", "DVD R1", "DVD R2", "Blu-ray", "Blu-ray", "Blu-ray"};
    // Only the chosen branch of the conditional runs, so this takes one draw in all three periods.
    // The names must match the texts added in AddStandardVocabularies, since Find looks them up by
    // text.
    e.mediaType = db.mediaTypes.Find(released < 2006 ? Pick(kEarly, r) : released < 2009 ? Pick(kMiddle, r)
                                                                                         : Pick(kLate, r));
    // Row 0 is the empty head of a vocabulary, so the draw covers the rows after it: ten editions
    // make a size of 11, Below(10) gives 0 to 9, and the row is 1 to 10. The same form is used for
    // the vocabularies below, which therefore must be filled before this is called.
    if (r.Chance(40))
        e.edition = 1 + r.Below(static_cast<int>(db.editions.texts.size()) - 1);
    e.pictureFormat = 1 + r.Below(static_cast<int>(db.pictureFormats.texts.size()) - 1);
    e.discCount = r.Chance(80) ? 1 : 2 + r.Below(3);
    e.studio = 1 + r.Below(static_cast<int>(db.studios.texts.size()) - 1);
    e.languages.push_back(db.languages.Find("english"));
    if (r.Chance(30))
        e.languages.push_back(1 + r.Below(static_cast<int>(db.languages.texts.size()) - 1));
    e.soundFormats.push_back(1 + r.Below(static_cast<int>(db.soundFormats.texts.size()) - 1));
    if (r.Chance(60))
        e.subtitles.push_back(1 + r.Below(static_cast<int>(db.subtitles.texts.size()) - 1));
    if (r.Chance(70))
        e.details.push_back(1 + r.Below(static_cast<int>(db.details.texts.size()) - 1));
    if (r.Chance(40))
        e.details.push_back(1 + r.Below(static_cast<int>(db.details.texts.size()) - 1));
    // The second language can be English again, and the two detail draws can agree. std::unique
    // drops only neighbours that are equal, so the sort has to come first.
    std::sort(e.languages.begin(), e.languages.end());
    e.languages.erase(std::unique(e.languages.begin(), e.languages.end()), e.languages.end());
    std::sort(e.details.begin(), e.details.end());
    e.details.erase(std::unique(e.details.begin(), e.details.end()), e.details.end());
    // Months run from 1 to 12, so they stay below the factor 13 and the year can be had back by
    // division: May 2005 is 2005 * 13 + 5 = 26070, and 26070 / 13 is 2005 with remainder 5.
    e.releaseMonth = released * 13 + 1 + r.Below(12);
    e.runningTime = runningTime;
    e.barcodeHigh = 10000 + r.Below(890000);
    e.barcodeLow = r.Below(1000000);
    e.shopCode = "S" + std::to_string(1000000 + serial);
    // Prices are in cents and end in 99 or 49: 499 to 2949 at the first shop, 449 to 3149 at the
    // second. A price of 0 means that the shop does not offer the edition, in about 15 and 30
    // percent of the cases.
    e.price1 = r.Chance(85) ? 499 + 50 * r.Below(50) : 0;
    e.price2 = r.Chance(70) ? 449 + 50 * r.Below(55) : 0;
    char key[16];
    // Letter, nine digits and the closing zero take 11 of the 16 bytes. Both product codes are
    // computed from the serial alone, so two editions with different serials get different codes:
    // serial 1 gives "B100000007" and "5000013". Callers must keep their serial ranges apart.
    std::snprintf(key, sizeof key, "B%09d", 100000000 + serial * 7);
    e.key1 = key;
    e.key2 = std::to_string(5000000 + serial * 13);
    return e;
}

// The year of a PriceDay (leap days are not counted, so the year is exact).
int YearOfPriceDay(int day) { return 2007 + (day - 1) / 365; }

// Puts the words that `wordsOf` picks from the texts into `words`, the most
// frequent first (ties in the order first seen), as far as there are words
// of letters enough; the rest of `words` stays.
template <class Pick>
void ReplaceByFrequentWords(const std::vector<std::vector<std::string>>& texts, Pick wordsOf,
                            std::vector<std::string>& words)
{
    std::map<std::string, std::pair<int, int>> seen; // word: (count, first seen)
    for (const std::vector<std::string>& text : texts) {
        for (const std::string& w : wordsOf(text)) {
            // Words of one character and words with a digit, a full stop or an apostrophe are
            // passed over, so "Jr." does not become a last name. Bytes from 0xC0 up are let
            // through for the accented letters of Latin-1. Capitals count: "The" and "the" are two
            // words here.
            if (w.size() < 2 || !std::all_of(w.begin(), w.end(), [](char c) {
                    const unsigned char u = static_cast<unsigned char>(c);
                    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0xC0;
                }))
                continue;
            // The size is read before the insertion, so each new word gets the next free number:
            // 0, 1, 2 and so on. A word already present keeps its entry and only its count grows.
            auto it = seen.emplace(w, std::make_pair(0, static_cast<int>(seen.size()))).first;
            ++it->second.first;
        }
    }
    std::vector<std::pair<std::string, std::pair<int, int>>> ranked(seen.begin(), seen.end());
    // First-seen numbers are distinct, so no two entries compare equal and the result does not
    // depend on how std::sort treats ties.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.first != b.second.first ? a.second.first > b.second.first
                                                : a.second.second < b.second.second;
    });
    // The order matters to the title words: MakeScaleDatabase draws low indexes more often, so the
    // most frequent real words stay the most frequent ones in the made-up titles.
    for (size_t i = 0; i < ranked.size() && i < words.size(); ++i)
        words[i] = ranked[i].first;
}

} // namespace

// Gives the day that both databases take as their price day, either from the environment or from
// the clock.
int BuildPriceDay()
{
    std::time_t now = std::time(nullptr);
    std::tm date{};
    // Reproducible builds name their day in SOURCE_DATE_EPOCH (seconds, UTC).
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    char* end = nullptr;
    const long long seconds = epoch ? std::strtoll(epoch, &end, 10) : 0;
    // The variable counts only if it is a whole number of zero or more: `end` must have reached
    // the closing zero, so "123x" and an empty value fall back to the clock. The first branch
    // converts in UTC, so the result does not vary with the time zone; the second takes the local
    // date.
    if (epoch && *epoch && end && !*end && seconds >= 0) {
        now = static_cast<std::time_t>(seconds);
        gmtime_r(&now, &date);
    } else {
        localtime_r(&now, &date);
    }
    // tm_year counts from 1900 and tm_mon from 0, while PriceDayOf takes the full year and months
    // 1 to 12.
    return PriceDayOf(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

bool ParsePriceDay(const std::string& text, int& day)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // Exactly three conversions must succeed. The fourth, %c, is there to catch a rest:
    // "2008-05-01x" converts four and is refused, as is "2008-05", which converts two. `day` is
    // left untouched on failure. Years before 2007 are out because the day numbers start there.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 2007 || y > 2099 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return false;
    day = PriceDayOf(y, m, d);
    return true;
}

void AddStandardVocabularies(Database& db)
{
    // The order must match enum Profession, whose values index both this list and
    // professionDetails. The assign in the next line gives each profession its own vocabulary and
    // has to precede the Add calls.
    db.professions = {"director", "actor", "writer", "producer", "composer", "cinematographer"};
    db.professionDetails.assign(db.professions.size(), Vocabulary());
    for (const char* t : {"co-director", "second unit"})
        db.professionDetails[Director].Add(t);
    for (const char* t : {"uncredited", "voice", "cameo", "archive footage"})
        db.professionDetails[Actor].Add(t);
    for (const char* t : {"screenplay", "novel", "story", "characters"})
        db.professionDetails[Writer].Add(t);
    for (const char* t : {"executive producer", "co-producer", "associate producer"})
        db.professionDetails[Producer].Add(t);
    for (const char* t : {"original music", "songs"})
        db.professionDetails[Composer].Add(t);
    for (const char* t : {"director of photography"})
        db.professionDetails[Cinematographer].Add(t);

    // The position in kGenres fixes the row and with it the bit in MovieData::genres, so a new
    // genre belongs at the end of the list. Countries are not added here; each caller brings its
    // own.
    for (const char* t : kGenres)
        db.genres.Add(t);
    for (const char* t : {"DVD R0", "DVD R1", "DVD R2", "DVD R3", "DVD R4", "DVD R5", "DVD R6", "VHS NTSC",
                          "VHS PAL", "VHS SECAM", "Blu-ray", "HD DVD"})
        db.mediaTypes.Add(t);
    for (const char* t : {"anniversary edition", "collector's edition", "deluxe edition", "director's cut",
                          "extended edition", "limited edition", "rated version", "special edition", "superbit",
                          "unrated version"})
        db.editions.Add(t);
    for (const char* t : {"full frame", "widescreen", "widescreen anamorphic", "pan & scan", "widescreen 1.78",
                          "widescreen anamorphic 1.78", "widescreen 1.85", "widescreen anamorphic 1.85",
                          "widescreen 2.35", "widescreen anamorphic 2.35"})
        db.pictureFormats.Add(t);
    for (const char* t : {"mono", "stereo", "surround", "dolby", "dolby surround", "dts surround",
                          "dolby surround 5.1", "dts surround 5.1", "dts surround 6.1"})
        db.soundFormats.Add(t);
    for (const char* t : {"english", "french", "german", "spanish", "italian", "japanese"})
        db.languages.Add(t);
    for (const char* t : {"english", "english (closed captioned)", "english (sdh)", "french", "spanish"})
        db.subtitles.Add(t);
    for (const char* t : {"bonus: commentaries", "bonus: documentaries", "bonus: interviews", "bonus: making of",
                          "bonus: trailers", "packaging: box set", "packaging: keep case", "packaging: digipak",
                          "thx certified"})
        db.details.Add(t);
    for (const char* t : {"20th century fox", "anchor bay", "buena vista", "columbia tristar", "criterion",
                          "dreamworks", "lions gate", "mgm", "miramax", "new line", "paramount", "sony",
                          "universal", "warner"})
        db.studios.Add(t);
    // Set here because both callers derive the last release year from it straight after this call.
    db.priceDay = BuildPriceDay();
}

bool LoadSampleDatabase(const std::string& dataFolder, Database& db, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::vector<std::string> names, lines;
    const std::string personsPath = dataFolder + "/persons.txt", titlesPath = dataFolder + "/titles.tsv";
    if (!ReadDataLines(personsPath, names, error) || !ReadDataLines(titlesPath, lines, error))
        return false;
    AddStandardVocabularies(db);
    for (const std::string& n : names) {
        PersonData p;
        p.name = Utf8ToLatin1(n);
        db.persons.push_back(p);
    }
    const int personCount = static_cast<int>(db.persons.size());
    static const char* const kColumns[] = {"kind",   "title",  "year",   "end_year",  "seasons", "series_id",
                                           "mpaa",   "minutes", "rating", "votes",    "silent",  "genres",
                                           "countries", "directors", "cast", "distributor"};
    const size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
    // The columns are read by position, f[0] to f[15], further down. Comparing the whole header
    // line first stops a file with moved or renamed columns from being loaded into the wrong
    // fields.
    if (lines.empty() || Split(lines[0], '\t') != std::vector<std::string>(kColumns, kColumns + kColumnCount))
        return fail(titlesPath + " does not start with the column names");
    const int voice = db.professionDetails[Actor].Find("voice");
    const int uncredited = db.professionDetails[Actor].Find("uncredited");
    const int lastYear = YearOfPriceDay(db.priceDay);
    // Ordered by person row, which fixes the order of the packs and the serials and seeds made
    // from it.
    std::map<int, std::vector<int>> filmsOfDirector;
    db.movies.reserve(lines.size());
    db.videos.reserve(lines.size() * 2);
    db.credits.reserve(lines.size() * 6);

    for (size_t n = 1; n < lines.size(); ++n) {
        const std::string where = titlesPath + " line " + std::to_string(n + 2) + ": ";
        const std::vector<std::string> f = Split(Utf8ToLatin1(lines[n]), '\t');
        if (f.size() != kColumnCount)
            return fail(where + "holds " + std::to_string(f.size()) + " columns");
        MovieData m;
        int seasons = 0;
        if ((f[0] != "M" && f[0] != "S") || f[1].empty())
            return fail(where + "has no kind or no title");
        if (!ReadNumber(f[2], m.year) || !ReadNumber(f[3], m.endYear) || !ReadNumber(f[4], seasons) ||
            !ReadNumber(f[5], m.seriesId) || !ReadNumber(f[7], m.runningTime) || !ReadNumber(f[8], m.rating) ||
            !ReadNumber(f[9], m.votes))
            return fail(where + "holds a number that is none");
        // Both mismatches are refused, because from here on a seriesId other than 0 is the only
        // mark of a series.
        if ((f[0] == "S") != (m.seriesId != 0))
            return fail(where + "a series needs its number, a film has none");
        m.title = latin1::BracketTitleArticle(f[1]);
        m.mpaa = MpaaCode(f[6]);
        if (f[10] == "1")
            m.silentBw = 1;
        const std::vector<std::string> genres = Items(f[11]);
        for (const std::string& g : genres) {
            const int row = db.genres.Find(g);
            if (row == 0)
                return fail(where + "names the unknown genre \"" + g + "\"");
            // Row r is bit r - 1: action is row 1 and drama row 9, so a movie with both holds 1 +
            // 256 = 257. An unknown genre is an error since the list is fixed, whereas an unknown
            // country simply gets a new row.
            m.genres |= 1 << (row - 1);
        }
        const std::vector<std::string> countries = Items(f[12]);
        for (const std::string& c : countries)
            m.countries.push_back(db.countries.Add(c));
        // The row that the movie will have once it is pushed at the end of this pass. Credits and
        // videos refer to it before then, so nothing may be added to db.movies in between.
        const int row = static_cast<int>(db.movies.size()) + 1;

        // Credits: the directors, then the cast in billing order.
        std::vector<std::string> directorNames, stars;
        std::vector<std::pair<int, int>> credited; // (person, profession), each once
        // Repeats of a person in the same profession are dropped and the first one keeps its
        // detail. Someone who directs and acts has two different keys and so gets two credits.
        auto credit = [&](int person, int profession, int detail) {
            const std::pair<int, int> key(person, profession);
            if (std::find(credited.begin(), credited.end(), key) != credited.end())
                return;
            credited.push_back(key);
            db.credits.push_back({row, person, profession, detail});
        };
        for (const std::string& item : Items(f[13])) {
            int person = 0;
            if (!ReadNumber(item, person) || person < 1 || person > personCount)
                return fail(where + "names the unknown director " + item);
            credit(person, Director, 0);
            directorNames.push_back(db.persons[person - 1].name);
            if (!m.seriesId)
                filmsOfDirector[person].push_back(row);
        }
        // A copy, because the suffix is cut off: "17v" becomes person 17 with the detail "voice",
        // "17u" is uncredited, and plain "17" has detail 0. An empty item reads as 0 and is
        // refused by the range test, which also guards the index person - 1.
        for (std::string item : Items(f[14])) {
            int detail = 0;
            if (!item.empty() && (item.back() == 'v' || item.back() == 'u')) {
                detail = item.back() == 'v' ? voice : uncredited;
                item.pop_back();
            }
            int person = 0;
            if (!ReadNumber(item, person) || person < 1 || person > personCount)
                return fail(where + "names the unknown actor " + item);
            credit(person, Actor, detail);
            if (stars.size() < 3)
                stars.push_back(db.persons[person - 1].name);
        }
        m.description = Describe(m, seasons, genres, countries, directorNames, stars, f[15]);

        // Videos on sale: a film in one to three editions (older films less
        // often), a series by its seasons and, with two or more, complete.
        Random r(0x5EED0000ull + static_cast<uint64_t>(row));
        // A series may have only its end year. If both are 0, MakeEdition falls back to its
        // earliest release year.
        const int madeIn = m.year ? m.year : m.endYear;
        if (m.seriesId) {
            std::vector<std::string> texts;
            // With three seasons this gives "S1", perhaps "S2" and "S3", and then "all" or "S1-3".
            // Single seasons stop at the fourth, but the complete set names the true number, such
            // as "S1-6". Without a season count there is no video.
            for (int s = 1; s <= std::min(seasons, 4); ++s) {
                if (s == 1 || r.Chance(60))
                    texts.push_back("S" + std::to_string(s));
            }
            if (seasons >= 2)
                texts.push_back(r.Chance(50) ? "all" : "S1-" + std::to_string(seasons));
            for (const std::string& t : texts) {
                EditionData e = MakeEdition(db, r, madeIn, 0, static_cast<int>(db.videos.size()) + 1, lastYear);
                e.movie = row;
                // Replaces what MakeEdition drew; the product codes it made from the serial stay.
                e.edition = 0;
                e.shopCode = t; // a series' video names its seasons here
                db.videos.push_back(std::move(e));
            }
        } else {
            // Films from 1970 on have one to three editions. Older ones have the same in half of
            // the cases and otherwise none or one, so about a quarter of them are not on sale.
            const int editions = (m.year >= 1970 || r.Chance(50)) ? 1 + r.Below(3) : r.Below(2);
            for (int k = 0; k < editions; ++k) {
                EditionData e = MakeEdition(db, r, madeIn, m.runningTime, static_cast<int>(db.videos.size()) + 1,
                                            lastYear);
                e.movie = row;
                db.videos.push_back(std::move(e));
            }
        }
        db.movies.push_back(std::move(m));
    }
    if (db.movies.empty())
        return fail(titlesPath + " holds no film");

    // Packs: each director with three films or more has a collection of up
    // to four of them, in one or two editions.
    int serial = 0;
    for (const auto& entry : filmsOfDirector) {
        if (entry.second.size() < 3)
            continue;
        Random r(0xBACC0000ull + static_cast<uint64_t>(++serial));
        PackData pack;
        const std::string& director = db.persons[entry.first - 1].name;
        pack.name = director + " Collection";
        std::vector<int> films = entry.second;
        // The stable sort leaves films of the same year in file order. Cutting to four afterwards
        // keeps the earliest: 1999, 1994, 2003, 1997 and 2008 become 1994, 1997, 1999 and 2003.
        std::stable_sort(films.begin(), films.end(),
                         [&](int a, int b) { return db.movies[a - 1].year < db.movies[b - 1].year; });
        if (films.size() > 4)
            films.resize(4);
        pack.movies = films;
        pack.description = Sentence("A box set of " + std::to_string(films.size()) + " films directed by " + director);
        const int count = 1 + r.Below(2);
        for (int k = 0; k < count; ++k) {
            // The year of the last film kept is used, so that the box is not dated before a film
            // it contains, up to the cap at lastYear. Serials start far above those of the single
            // videos, and the factor 10 leaves room for k: the second pack has 900020 and 900021.
            EditionData e = MakeEdition(db, r, db.movies[films.back() - 1].year, 0, 900000 + serial * 10 + k,
                                        lastYear);
            // One disc per film, and the drawn details give way to the box set alone.
            e.discCount = static_cast<int>(films.size());
            e.details = Rows(db.details, {"packaging: box set"});
            pack.editions.push_back(e);
        }
        db.packs.push_back(pack);
    }
    return true;
}

// Makes a database of the requested size. `seed` may be null; it lends only its title words and
// name parts, and its rows are not copied. One generator serves the whole function, so changing a
// count or the order of the steps changes what is drawn afterwards.
void MakeScaleDatabase(const ScaleCounts& counts, Database& db, const Database* seed)
{
    AddStandardVocabularies(db);
    for (const char* t : kCountries)
        db.countries.Add(t);
    const int lastYear = YearOfPriceDay(db.priceDay);
    Random r(0x5CA1Eull);
    // Made-up words from syllables: enough distinct words that the word
    // index has long and short chains alike.
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ra", "te", "su", "no", "vi", "da", "re",
                                             "an", "el", "or", "ul", "is", "be", "co", "fa", "gu", "ho",
                                             "ja", "pe", "qui", "sa", "to", "wa", "xe", "yo", "zu", "\xE9" "t"};
    auto word = [&](Random& g, int syllables) {
        std::string w;
        for (int i = 0; i < syllables; ++i)
            w += Pick(kSyllables, g);
        return w;
    };
    // Repeats are intended to occur: about a third of the 6000 title words have one syllable, and
    // there are only 30 syllables, so those words come up many times while three-syllable words
    // are mostly rare.
    std::vector<std::string> titleWords(6000), firstNames(800), lastNames(12000);
    for (auto& w : titleWords)
        w = word(r, 1 + r.Below(3));
    for (auto& w : firstNames)
        w = word(r, 2 + r.Below(2));
    for (auto& w : lastNames)
        w = word(r, 2 + r.Below(3));
    // The made-up words are drawn before this, and the replacement draws nothing, so the generator
    // stands at the same point with and without a seed.
    if (seed) {
        // The real words and name parts, the most frequent first, in place of
        // made-up ones as far as there are enough.
        std::vector<std::vector<std::string>> titles, names;
        for (const MovieData& m : seed->movies)
            titles.push_back(Split(latin1::DisplayTitle(m.title), ' '));
        for (const PersonData& p : seed->persons)
            names.push_back(Split(p.name, ' '));
        ReplaceByFrequentWords(titles, [](const std::vector<std::string>& w) { return w; }, titleWords);
        // Names of a single part are left out, as it could not be told whether that part is a
        // first or a last name.
        ReplaceByFrequentWords(names, [](const std::vector<std::string>& w) {
            return w.size() >= 2 ? std::vector<std::string>{w.front()} : std::vector<std::string>();
        }, firstNames);
        ReplaceByFrequentWords(names, [](const std::vector<std::string>& w) {
            return w.size() >= 2 ? std::vector<std::string>{w.back()} : std::vector<std::string>();
        }, lastNames);
    }
    auto capital = [](std::string w) {
        if (!w.empty() && w[0] >= 'a' && w[0] <= 'z')
            w[0] = static_cast<char>(w[0] - 32);
        return w;
    };

    db.persons.resize(counts.persons);
    for (int p = 0; p < counts.persons; ++p) {
        PersonData& d = db.persons[p];
        d.name = capital(firstNames[r.Below(static_cast<int>(firstNames.size()))]) + " " +
                 capital(lastNames[r.Below(static_cast<int>(lastNames.size()))]);
        const int year = 1900 + r.Below(95);
        // Written as yyyymmdd: 7 March 1950 is 19500307. Days stop at 28, which exists in every
        // month.
        d.birthDate = year * 10000 + (1 + r.Below(12)) * 100 + 1 + r.Below(28);
        d.imdbNumber = 1000000 + p;
    }
    db.movies.resize(counts.movies);
    static const char* const kArticles[] = {"The ", "A ", "Les ", "La ", "El "};
    for (int m = 0; m < counts.movies; ++m) {
        MovieData& d = db.movies[m];
        std::string title = r.Chance(25) ? Pick(kArticles, r) : "";
        const int words = 1 + r.Below(4);
        // The inner draw picks an upper limit and the outer one an index up to it, so index 0 can
        // follow from all 6000 limits but index 5999 from only one. The first word comes up about
        // nine times as often as in an even draw.
        for (int k = 0; k < words; ++k) {
            // Skewed: the first words of the list are common.
            const std::string& w = titleWords[r.Below(r.Below(static_cast<int>(titleWords.size())) + 1)];
            title += (k ? " " : "") + capital(w);
        }
        if (r.Chance(5))
            title += " " + std::to_string(2 + r.Below(4));
        d.title = latin1::BracketTitleArticle(title);
        d.year = 1920 + r.Below(92);
        if (r.Chance(4)) {
            d.seriesId = 70000 + m;
            // The start year is at most 2011, so the cap does not put the end before the start.
            d.endYear = std::min(2011, d.year + r.Below(10));
        }
        d.countries.push_back(1 + r.Below(static_cast<int>(db.countries.texts.size()) - 1));
        // 18 is the number of entries in kGenres and must follow it. The second draw may hit the
        // same bit, which leaves the movie with one genre.
        d.genres = 1 << r.Below(18);
        if (r.Chance(30))
            d.genres |= 1 << r.Below(18);
        d.mpaa = r.Below(6);
        d.imdbNumber = 100000 + m;
        d.rating = 10 + r.Below(86);
        // The 5 is added only in the second case, so votes are either 0 or between 5 and 400004,
        // with small numbers more frequent because of the nested draw.
        d.votes = r.Chance(10) ? 0 : static_cast<int>(r.Below(r.Below(400000) + 1)) + 5;
        d.runningTime = 70 + r.Below(80);
    }
    // Credits: each movie gets its share, the first a director.
    db.credits.reserve(counts.credits);
    // The remainder goes to the first movies, one credit each, so that the total is exact: 10
    // credits for 3 movies are 4, 3 and 3. The test for zero movies avoids a division by zero.
    const int perMovie = counts.movies ? counts.credits / counts.movies : 0;
    int extra = counts.movies ? counts.credits % counts.movies : 0;
    std::vector<int> cast;
    for (int m = 1; m <= counts.movies; ++m) {
        const int n = perMovie + (extra-- > 0 ? 1 : 0);
        cast.clear();
        for (int k = 0; k < n; ++k) {
            // The order of the tests decides for short lists: one credit is a director, two are
            // director and writer, three are director, producer and writer. Actors appear from
            // four on.
            int profession = k == 0 ? Director : k == n - 1 ? Writer : k == n - 2 ? Producer : Actor;
            // An actor already in `cast` is drawn again. This is done only if there are more
            // persons than credits in the movie, which guarantees a free person and so an end to
            // the loop; otherwise repeats are accepted.
            int person = 1 + r.Below(counts.persons);
            // A person plays one part of a movie.
            while (profession == Actor && counts.persons > n &&
                   std::find(cast.begin(), cast.end(), person) != cast.end())
                person = 1 + r.Below(counts.persons);
            if (profession == Actor)
                cast.push_back(person);
            // Detail 1 is the first text of the profession's list, and all six lists have one.
            db.credits.push_back({m, person, profession, r.Chance(5) ? 1 : 0});
        }
    }
    // Videos for one movie in four, packs of three for one in a hundred.
    for (int m = 1; m <= counts.movies; m += 4) {
        EditionData e = MakeEdition(db, r, db.movies[m - 1].year, db.movies[m - 1].runningTime,
                                    static_cast<int>(db.videos.size()) + 1, lastYear);
        e.movie = m;
        db.videos.push_back(e);
    }
    for (int m = 1; m + 2 <= counts.movies; m += 100) {
        PackData pack;
        pack.name = "Box " + std::to_string(m);
        pack.movies = {m, m + 1, m + 2};
        // The pack is dated by its first movie. Serials from 2000001 up keep its product codes
        // apart from those of the videos, which count from 1.
        pack.editions.push_back(MakeEdition(db, r, db.movies[m - 1].year, 0, 2000000 + m, lastYear));
        db.packs.push_back(pack);
    }
}

} // namespace tools
