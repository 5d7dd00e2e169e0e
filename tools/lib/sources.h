// Where the builder's rows come from: the sample movie list kept in the
// project (real films, with what the list lacks filled in deterministically)
// and the synthetic scale database for benchmarks.
#pragma once

#include "tools/lib/movie_data.h"

#include <string>

namespace tools {

// Reads the sample list (data/movies.tsv: UTF-8, tab-separated, a header
// line) and fills casts, birth dates, countries, videos, packs and prices.
// False with a reason when the file cannot be read or holds no film.
bool LoadSampleDatabase(const std::string& tsvPath, Database& db, std::string* error);

// A synthetic database of the given size, the same for the same counts.
struct ScaleCounts {
    int movies = 500000;
    int persons = 2000000;
    int credits = 8000000;
};
void MakeScaleDatabase(const ScaleCounts& counts, Database& db);

// The vocabularies, professions and price date every database starts with.
void AddStandardVocabularies(Database& db);

// UTF-8 text as ISO 8859-1 bytes (characters beyond it become '?').
std::string Utf8ToLatin1(const std::string& utf8);

} // namespace tools
