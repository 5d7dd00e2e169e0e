// The builder's two sources. The sample's films are real; their casts,
// crews, birth dates, countries and the videos and packs on sale are made up
// from fixed name lists and a seeded generator, so that every build of the
// same list gives the same database.
#include "tools/lib/sources.h"

#include "tools/lib/database_writer.h"

#include "app/textkeys.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace tools {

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

enum Profession { Director = 1, Actor, Writer, Producer, Composer, Cinematographer };

const char* const kFirstNames[] = {
    "James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William", "Elizabeth",
    "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah", "Charles", "Karen",
    "Daniel", "Nancy", "Matthew", "Lisa", "Anthony", "Margaret", "Mark", "Betty", "Paul", "Sandra",
    "Steven", "Ashley", "Andrew", "Dorothy", "Kenneth", "Kimberly", "Joshua", "Emily", "Kevin", "Donna",
    "Brian", "Michelle", "George", "Carol", "Edward", "Amanda", "Ronald", "Melissa", "Timothy", "Deborah",
    "Jason", "Stephanie", "Jeffrey", "Rebecca", "Ryan", "Laura", "Jacob", "Helen", "Gary", "Sharon",
    "Nicholas", "Cynthia", "Eric", "Kathleen", "Jonathan", "Amy", "Stephen", "Shirley", "Larry", "Angela",
    "Fran\xE7ois", "Ir\xE8ne", "J\xFCrgen", "Se\xE1n", "Zo\xEB", "Bj\xF6rn", "In\xE9s", "Ren\xE9", "Ana\xEFs",
    "\xC9milie"};
const char* const kLastNames[] = {
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
    "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson", "Martin",
    "Lee", "Perez", "Thompson", "White", "Harris", "Sanchez", "Clark", "Ramirez", "Lewis", "Robinson",
    "Walker", "Young", "Allen", "King", "Wright", "Scott", "Torres", "Nguyen", "Hill", "Flores",
    "Green", "Adams", "Nelson", "Baker", "Hall", "Rivera", "Campbell", "Mitchell", "Carter", "Roberts",
    "Gomez", "Phillips", "Evans", "Turner", "Diaz", "Parker", "Cruz", "Edwards", "Collins", "Reyes",
    "Stewart", "Morris", "Morales", "Murphy", "Cook", "Rogers", "Gutierrez", "Ortiz", "Morgan", "Cooper",
    "Peterson", "Bailey", "Reed", "Kelly", "Howard", "Ramos", "Kim", "Cox", "Ward", "Richardson",
    "M\xFCller", "Lef\xE8vre", "Gar\xE7on", "\xD8stergaard", "Ib\xE1\xF1ez", "Br\xE9mont", "Sj\xF6berg",
    "Nu\xF1ez", "\xC5berg", "\xDEorsson"};

const char* const kCountries[] = {"usa", "uk", "france", "canada", "germany", "italy", "spain", "australia",
                                  "japan", "mexico", "ireland", "new zealand", "denmark", "sweden", "czech republic"};

template <size_t N> const char* Pick(const char* const (&list)[N], Random& r) { return list[r.Below(N)]; }

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return out;
}

int ToInt(const std::string& s)
{
    int v = 0;
    bool any = false;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        any = true;
    }
    return any ? v : 0;
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return s;
}

int MpaaCode(const std::string& text)
{
    if (text == "G") return 1;
    if (text == "PG") return 2;
    if (text == "PG-13") return 3;
    if (text == "NC-17") return 4;
    if (text == "R") return 5;
    return 0;
}

// A person of a generated pool, made on first use.
class PersonPool {
public:
    PersonPool(Database& db, std::map<std::string, int>& byName, uint64_t seed, int size, int bornFrom, int bornTo)
        : m_Db(db), m_ByName(byName), m_Random(seed), m_Size(size), m_BornFrom(bornFrom), m_BornTo(bornTo)
    {
    }
    // Low indexes come up more often, as a few people work on many films.
    int PickOne(Random& r)
    {
        const int index = r.Below(r.Below(m_Size) + 1);
        auto it = m_Rows.find(index);
        if (it != m_Rows.end())
            return it->second;
        const int row = Make();
        m_Rows.emplace(index, row);
        return row;
    }

private:
    int Make()
    {
        for (;;) {
            std::string name = std::string(Pick(kFirstNames, m_Random)) + " ";
            if (m_Random.Chance(15))
                name += std::string(1, static_cast<char>('A' + m_Random.Below(26))) + ". ";
            name += Pick(kLastNames, m_Random);
            if (m_ByName.count(name))
                continue;
            PersonData p;
            p.name = name;
            const int year = m_BornFrom + m_Random.Below(m_BornTo - m_BornFrom + 1);
            p.birthDate = year * 10000 + (1 + m_Random.Below(12)) * 100 + 1 + m_Random.Below(28);
            if (year < 1945 && m_Random.Chance(40)) {
                const int death = std::min(2010, year + 55 + m_Random.Below(35));
                p.deathDate = death * 10000 + (1 + m_Random.Below(12)) * 100 + 1 + m_Random.Below(28);
            }
            m_Db.persons.push_back(p);
            const int row = static_cast<int>(m_Db.persons.size());
            m_ByName.emplace(name, row);
            return row;
        }
    }

    Database& m_Db;
    std::map<std::string, int>& m_ByName;
    Random m_Random;
    int m_Size;
    int m_BornFrom, m_BornTo;
    std::map<int, int> m_Rows;
};

std::vector<int> Rows(const Vocabulary& v, std::initializer_list<const char*> texts)
{
    std::vector<int> rows;
    for (const char* t : texts)
        rows.push_back(v.Find(t));
    return rows;
}

// An edition on sale of a movie made in `year`, with its two shop prices.
EditionData MakeEdition(const Database& db, Random& r, int year, int runningTime, int serial)
{
    EditionData e;
    static const char* const kMedia[] = {"DVD R1", "DVD R1", "DVD R1", "DVD R2", "DVD R4", "Blu-ray", "Blu-ray",
                                         "VHS NTSC", "DVD R0", "HD DVD"};
    e.mediaType = db.mediaTypes.Find(Pick(kMedia, r));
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
    std::sort(e.languages.begin(), e.languages.end());
    e.languages.erase(std::unique(e.languages.begin(), e.languages.end()), e.languages.end());
    std::sort(e.details.begin(), e.details.end());
    e.details.erase(std::unique(e.details.begin(), e.details.end()), e.details.end());
    const int released = std::min(2011, std::max(year, 1997) + r.Below(6));
    e.releaseMonth = released * 13 + 1 + r.Below(12);
    e.runningTime = runningTime;
    e.barcodeHigh = 10000 + r.Below(890000);
    e.barcodeLow = r.Below(1000000);
    e.shopCode = "S" + std::to_string(1000000 + serial);
    e.price1 = r.Chance(85) ? 499 + 50 * r.Below(50) : 0;
    e.price2 = r.Chance(70) ? 449 + 50 * r.Below(55) : 0;
    char key[16];
    std::snprintf(key, sizeof key, "B%09d", 100000000 + serial * 7);
    e.key1 = key;
    e.key2 = std::to_string(5000000 + serial * 13);
    return e;
}

} // namespace

void AddStandardVocabularies(Database& db)
{
    db.professions = {"director", "actor", "writer", "producer", "composer", "cinematographer"};
    db.professionDetails.assign(db.professions.size() + 1, Vocabulary());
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

    for (const char* t : {"action", "adventure", "comedy", "documentary", "drama", "family", "fantasy", "history",
                          "horror", "musical", "romance", "science fiction", "thriller", "western", "concert"})
        db.genres.Add(t);
    for (const char* t : kCountries)
        db.countries.Add(t);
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
    // The prices' date: fixed, so that builds are reproducible.
    db.priceDay = PriceDayOf(2026, 12, 1);
}

bool LoadSampleDatabase(const std::string& tsvPath, Database& db, std::string* error)
{
    std::ifstream in(tsvPath, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + tsvPath;
        return false;
    }
    AddStandardVocabularies(db);
    std::map<std::string, int> personByName;
    PersonPool actors(db, personByName, 11, 3000, 1920, 1990);
    PersonPool directors(db, personByName, 12, 300, 1915, 1975);
    PersonPool writers(db, personByName, 13, 900, 1910, 1980);
    PersonPool producers(db, personByName, 14, 700, 1920, 1975);
    PersonPool composers(db, personByName, 15, 150, 1910, 1975);
    PersonPool cameras(db, personByName, 16, 250, 1915, 1975);
    std::map<std::string, int> genreOf = {
        {"Action", 1}, {"Adventure", 2}, {"Comedy", 3}, {"Documentary", 4}, {"Drama", 5},
        {"Horror", 9}, {"Musical", 10}, {"Thriller/Suspense", 13}, {"Western", 14}, {"Black Comedy", 3},
        {"Romantic Comedy", 3}, {"Concert/Performance", 15}};
    std::map<std::string, std::vector<int>> moviesOfDirector;

    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!header) {
            header = true; // the column names
            continue;
        }
        const std::vector<std::string> f = SplitTabs(Utf8ToLatin1(line));
        if (f.size() < 13 || f[0].empty())
            continue;
        MovieData m;
        m.title = latin1::BracketTitleArticle(f[0]);
        m.year = ToInt(f[1]);
        m.mpaa = MpaaCode(f[4]);
        m.runningTime = ToInt(f[5]);
        m.rating = ToInt(f[9]);
        m.votes = ToInt(f[10]);
        const int row = static_cast<int>(db.movies.size()) + 1;
        Random r(0x5EED0000ull + static_cast<uint64_t>(row));
        if (m.runningTime == 0)
            m.runningTime = 85 + r.Below(50);

        auto genre = genreOf.find(f[6]);
        if (genre != genreOf.end())
            m.genres |= 1 << (genre->second - 1);
        if (f[6] == "Romantic Comedy")
            m.genres |= 1 << (11 - 1);
        const std::string& creative = f[12];
        if (creative == "Science Fiction")
            m.genres |= 1 << (12 - 1);
        if (creative == "Fantasy" || creative == "Super Hero")
            m.genres |= 1 << (7 - 1);
        if (creative == "Kids Fiction")
            m.genres |= 1 << (6 - 1);
        if (creative == "Historical Fiction")
            m.genres |= 1 << (8 - 1);
        if (m.year && m.year < 1930)
            m.silentBw = 3;
        else if (m.year && m.year < 1955)
            m.silentBw = 2;

        // Countries: the list has none; films with accented titles are
        // European, the rest mostly American.
        bool accented = false;
        for (unsigned char c : f[0])
            accented = accented || c >= 0xC0;
        if (accented)
            m.countries.push_back(db.countries.Find(r.Chance(70) ? "france" : "italy"));
        else
            m.countries.push_back(db.countries.Find(r.Chance(85) ? "usa" : Pick(kCountries, r)));
        if (r.Chance(15))
            m.countries.push_back(db.countries.Find(Pick(kCountries, r)));
        std::sort(m.countries.begin(), m.countries.end());
        m.countries.erase(std::unique(m.countries.begin(), m.countries.end()), m.countries.end());

        std::string what = f[6].empty() ? std::string("film") : Lower(f[6]) + " film";
        m.description = (what[0] == 'a' || what[0] == 'e' || what[0] == 'i' || what[0] == 'o' || what[0] == 'u' ? "An " : "A ") + what;
        if (!f[8].empty())
            m.description += " released by " + f[8];
        if (m.year)
            m.description += " in " + std::to_string(m.year);
        m.description += ".";
        if (!f[11].empty())
            m.description += " Source: " + Lower(f[11]) + ".";
        if (!creative.empty())
            m.description += " Kind: " + Lower(creative) + ".";
        db.movies.push_back(m);

        // Crew and cast.
        int director;
        if (!f[7].empty()) {
            auto it = personByName.find(f[7]);
            if (it == personByName.end()) {
                PersonData p;
                p.name = f[7];
                const int born = std::max(1890, (m.year ? m.year : 1980) - 35 - r.Below(25));
                p.birthDate = born * 10000 + (1 + r.Below(12)) * 100 + 1 + r.Below(28);
                db.persons.push_back(p);
                it = personByName.emplace(f[7], static_cast<int>(db.persons.size())).first;
            }
            director = it->second;
            moviesOfDirector[f[7]].push_back(row);
        } else {
            director = directors.PickOne(r);
        }
        db.credits.push_back({row, director, Director, r.Chance(5) ? 1 : 0});
        const int castSize = 4 + r.Below(5);
        std::vector<int> cast;
        while (static_cast<int>(cast.size()) < castSize) {
            const int p = actors.PickOne(r);
            if (std::find(cast.begin(), cast.end(), p) == cast.end())
                cast.push_back(p);
        }
        for (int p : cast)
            db.credits.push_back({row, p, Actor, r.Chance(8) ? 1 + r.Below(4) : 0});
        db.credits.push_back({row, writers.PickOne(r), Writer, r.Chance(60) ? 1 + r.Below(4) : 0});
        db.credits.push_back({row, producers.PickOne(r), Producer, r.Chance(40) ? 1 + r.Below(3) : 0});
        if (r.Chance(80))
            db.credits.push_back({row, composers.PickOne(r), Composer, r.Chance(30) ? 1 + r.Below(2) : 0});
        if (r.Chance(60))
            db.credits.push_back({row, cameras.PickOne(r), Cinematographer, r.Chance(50) ? 1 : 0});

        // Videos on sale: most films after 1970 have one to three editions.
        const int editions = (m.year >= 1970 || r.Chance(50)) ? 1 + r.Below(3) : r.Below(2);
        for (int k = 0; k < editions; ++k) {
            EditionData e = MakeEdition(db, r, m.year, m.runningTime, static_cast<int>(db.videos.size()) + 1);
            e.movie = row;
            db.videos.push_back(e);
        }
    }
    if (db.movies.empty()) {
        if (error)
            *error = tsvPath + " holds no film";
        return false;
    }

    // Packs: each director with three films or more has a collection of up
    // to four of them, in one or two editions.
    int serial = 0;
    for (const auto& entry : moviesOfDirector) {
        if (entry.second.size() < 3)
            continue;
        Random r(0xBACC0000ull + static_cast<uint64_t>(++serial));
        PackData pack;
        pack.name = entry.first + " Collection";
        std::vector<int> films = entry.second;
        std::sort(films.begin(), films.end(),
                  [&](int a, int b) { return db.movies[a - 1].year < db.movies[b - 1].year; });
        if (films.size() > 4)
            films.resize(4);
        pack.movies = films;
        pack.description = "A box set of " + std::to_string(films.size()) + " films directed by " + entry.first + ".";
        const int count = 1 + r.Below(2);
        for (int k = 0; k < count; ++k) {
            EditionData e = MakeEdition(db, r, db.movies[films.back() - 1].year, 0, 900000 + serial * 10 + k);
            e.discCount = static_cast<int>(films.size());
            e.details = Rows(db.details, {"packaging: box set"});
            pack.editions.push_back(e);
        }
        db.packs.push_back(pack);
    }
    return true;
}

void MakeScaleDatabase(const ScaleCounts& counts, Database& db)
{
    AddStandardVocabularies(db);
    Random r(0x5CA1Eull);
    // Made-up words from syllables: enough distinct words that the word
    // index has long and short chains alike.
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ra", "te", "su", "no", "vi", "da", "re",
                                             "an", "el", "or", "ul", "is", "be", "co", "fa", "gu", "ho",
                                             "ja", "pe", "qui", "sa", "to", "wa", "xe", "yo", "zu", "\xE9t"};
    auto word = [&](Random& g, int syllables) {
        std::string w;
        for (int i = 0; i < syllables; ++i)
            w += Pick(kSyllables, g);
        return w;
    };
    std::vector<std::string> titleWords(6000), firstNames(800), lastNames(12000);
    for (auto& w : titleWords)
        w = word(r, 1 + r.Below(3));
    for (auto& w : firstNames)
        w = word(r, 2 + r.Below(2));
    for (auto& w : lastNames)
        w = word(r, 2 + r.Below(3));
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
        d.birthDate = year * 10000 + (1 + r.Below(12)) * 100 + 1 + r.Below(28);
        d.imdbNumber = 1000000 + p;
    }
    db.movies.resize(counts.movies);
    static const char* const kArticles[] = {"The ", "A ", "Les ", "La ", "El "};
    for (int m = 0; m < counts.movies; ++m) {
        MovieData& d = db.movies[m];
        std::string title = r.Chance(25) ? Pick(kArticles, r) : "";
        const int words = 1 + r.Below(4);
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
            d.endYear = std::min(2011, d.year + r.Below(10));
        }
        d.countries.push_back(1 + r.Below(static_cast<int>(db.countries.texts.size()) - 1));
        d.genres = 1 << r.Below(15);
        if (r.Chance(30))
            d.genres |= 1 << r.Below(15);
        d.mpaa = r.Below(6);
        d.imdbNumber = 100000 + m;
        d.rating = 10 + r.Below(86);
        d.votes = r.Chance(10) ? 0 : static_cast<int>(r.Below(r.Below(400000) + 1)) + 5;
        d.runningTime = 70 + r.Below(80);
    }
    // Credits: each movie gets its share, the first a director.
    db.credits.reserve(counts.credits);
    const int perMovie = counts.movies ? counts.credits / counts.movies : 0;
    int extra = counts.movies ? counts.credits % counts.movies : 0;
    for (int m = 1; m <= counts.movies; ++m) {
        const int n = perMovie + (extra-- > 0 ? 1 : 0);
        for (int k = 0; k < n; ++k) {
            int profession = k == 0 ? Director : k == n - 1 ? Writer : k == n - 2 ? Producer : Actor;
            db.credits.push_back({m, 1 + r.Below(counts.persons), profession, r.Chance(5) ? 1 : 0});
        }
    }
    // Videos for one movie in four, packs of three for one in a hundred.
    for (int m = 1; m <= counts.movies; m += 4) {
        EditionData e = MakeEdition(db, r, db.movies[m - 1].year, db.movies[m - 1].runningTime,
                                    static_cast<int>(db.videos.size()) + 1);
        e.movie = m;
        db.videos.push_back(e);
    }
    for (int m = 1; m + 2 <= counts.movies; m += 100) {
        PackData pack;
        pack.name = "Box " + std::to_string(m);
        pack.movies = {m, m + 1, m + 2};
        pack.editions.push_back(MakeEdition(db, r, db.movies[m - 1].year, 0, 2000000 + m));
        db.packs.push_back(pack);
    }
}

} // namespace tools
