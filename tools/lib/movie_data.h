// The movie database in plain memory, as the builder assembles it before it
// writes the storage: the primary rows (persons, movies, credits, videos,
// packs) and the vocabularies. Everything derived from them (chains, order
// chains, media counts, word indexes) is computed by the writer.
//
// Texts are ISO 8859-1 bytes, as stored. Row 0 of every table is the
// placeholder and is not held here: element i of a vector is row i + 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PersonData {
    std::string name;
    int birthDate = 0; // yyyymmdd, 0 none
    int deathDate = 0;
    int imdbNumber = 0;
};

struct MovieData {
    std::string title;        // stored form, article behind: «Matrix, (The)»
    std::string secondTitle;
    int year = 0;
    int endYear = 0;
    int seriesId = 0;
    std::vector<int> countries; // CountryTable rows
    int genres = 0;             // bit b: GenreTable row b + 1
    int silentBw = 0;
    int mpaa = 0;
    std::string description;
    std::string awards;
    int imdbNumber = 0;
    int rating = 0; // x 10
    int votes = 0;
    int runningTime = 0; // minutes, for the videos
};

struct CreditData {
    int movie = 0;  // MovieTable row
    int person = 0; // PersonTable row
    int profession = 0;
    int detail = 0; // row of the profession's detail list, 0 none
};

// One edition, of a single video (ExistingVideoTable) or of a pack
// (ExistingPackVideoTable).
struct EditionData {
    int movie = 0;     // single videos: the movie
    int mediaType = 0; // MediaTypeTable row (stored minus 1)
    int edition = 0;
    std::string shopCode;
    int pictureFormat = 0;
    int discCount = 1;
    int studio = 0;
    std::vector<int> languages, soundFormats, subtitles, details;
    int releaseMonth = 0; // year x 13 + month
    int runningTime = 0;
    int barcodeHigh = 0, barcodeLow = 0;
    // Prices at the two shops in cents (0 none) and their product codes.
    int price1 = 0, price2 = 0;
    std::string key1, key2;
};

struct PackData {
    std::string name;
    std::string description;
    std::vector<int> movies;         // in the pack's order
    std::vector<EditionData> editions;
};

// A (text, next) vocabulary: texts[0] is the empty head. Extra columns of the
// detail lists and studios stay 0.
struct Vocabulary {
    std::vector<std::string> texts{std::string()};
    // Adds a text (once) and returns its row.
    int Add(const std::string& text);
    int Find(const std::string& text) const;
};

struct Database {
    std::vector<PersonData> persons;
    std::vector<MovieData> movies;
    std::vector<CreditData> credits;
    std::vector<EditionData> videos;
    std::vector<PackData> packs;

    std::vector<std::string> professions;        // ProfessionTable rows 0..
    std::vector<Vocabulary> professionDetails;   // one per profession row
    Vocabulary genres, countries, mediaTypes, editions, pictureFormats, soundFormats, languages,
        subtitles, details, studios;

    // The price list's date as a day number (2007-01-01 is day 0 + 1).
    int priceDay = 0;
};

// Deterministic pseudo-random numbers (splitmix64), so that every build of
// the same input gives the same file.
class Random {
public:
    explicit Random(uint64_t seed) : m_State(seed) {}
    uint64_t Next();
    // 0 .. n - 1
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t m_State;
};

} // namespace tools
