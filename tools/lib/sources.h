// Where the builder's rows come from: the sample data kept in the project
// (real films and series with their casts, directors and countries; the
// videos on sale made up deterministically) and the synthetic scale database
// for benchmarks.
#pragma once

#include "tools/lib/movie_data.h"

#include <string>

namespace tools {

// Reads the sample data of a folder (titles.tsv and persons.txt, UTF-8, as
// tools/derive_sample.py writes them) and adds the videos, packs and prices
// on sale. False with a reason naming the file and line when a file cannot
// be read or holds what it must not (an unknown person or genre, a number
// that is none, no film).
bool LoadSampleDatabase(const std::string& dataFolder, Database& db, std::string* error);

// A synthetic database of the given size, the same for the same counts.
// With a seed (the loaded sample) its titles and names are made of the
// sample's real words and name parts, the frequent ones most often.
struct ScaleCounts {
    int movies = 500000;
    int persons = 2000000;
    int credits = 8000000;
};
void MakeScaleDatabase(const ScaleCounts& counts, Database& db, const Database* seed = nullptr);

// The vocabularies, professions and price date every database starts with.
void AddStandardVocabularies(Database& db);

// The prices' date of a build: the day of SOURCE_DATE_EPOCH (seconds since
// 1970, UTC) when it is set, so that builds can be reproduced; else today.
int BuildPriceDay();
// "2026-12-15" as a PriceDay; false when the text is no such date.
bool ParsePriceDay(const std::string& text, int& day);

// UTF-8 text as ISO 8859-1 bytes (characters beyond it become '?').
std::string Utf8ToLatin1(const std::string& utf8);

} // namespace tools
