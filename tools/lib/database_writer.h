// Writes a movie database and its price database from the builder's rows:
// computes every chain, order, media count and word index that the program
// reads, and stores the 36 views (and the two price views) in the program's
// storage format.
#pragma once

#include "tools/lib/movie_data.h"

#include <string>

namespace tools {

// Writes "english.movies.dat" at `path` (an existing file is replaced).
// Installs the program's storage rules. False with a reason on failure.
bool WriteMovieDatabase(const Database& db, const std::string& path, std::string* error);

// Writes the price database for the videos and pack editions of `db`, whose
// rows are numbered as WriteMovieDatabase numbers them.
bool WritePriceDatabase(const Database& db, const std::string& path, std::string* error);

// The order keys the writer uses, shared with the checker so that both agree
// on what "in order" means.
// Title order: TitleOrderKey by CompareFolded, then year,
// then row. Name order: MakeSortKey of the name, then row. Rating order:
// rating, then votes, both descending, then title order. Popularity order:
// votes descending, then title order.
// The title's order key: the key of the title without its article, so that
// «Matrix, (The)» comes before «Matrix Reloaded, (The)».
std::string TitleOrderKey(const std::string& storedTitle);
int CompareTitleOrder(const std::string& keyA, int yearA, int rowA, const std::string& keyB, int yearB, int rowB);
// Words of a bucket's list: CompareFolded, then byte order.
int CompareWords(const std::string& a, const std::string& b);
// The words of a key, split at its blanks.
std::vector<std::string> SplitWords(const std::string& key);

// Two characters per row, as the IdList columns hold them.
std::string EncodeIdList(const std::vector<int>& rows);
std::vector<int> DecodeIdList(const std::string& text);

// The PriceDay of a date (month 1 to 12).
int PriceDayOf(int year, int month, int day);

} // namespace tools
