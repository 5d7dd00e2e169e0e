// The movie-database checker: walks every view of a movie database (and of
// a price database) and reports each broken invariant the program relies
// on: chains that do not end or leave their view, references out of range,
// order chains out of order, media counts and word-index entries that do
// not match their movies, titles and names, a movie without a title, a
// person credited twice in one role of one movie, and control characters in
// any stored text.
#pragma once

#include "storage/mk4.h"

#include <string>
#include <vector>

namespace tools {

struct CheckReport {
    std::vector<std::string> problems; // the first kMaxProblems, one line each
    int problemCount = 0;              // all of them
    bool ok() const { return problemCount == 0; }
};

inline constexpr int kMaxProblems = 200;

// The storage must have been opened with the program's storage rules
// installed (storage_rules::Install).
CheckReport CheckMovieDatabase(c4_Storage& database);
// A price database against the movie database whose rows it prices.
CheckReport CheckPriceDatabase(c4_Storage& prices, c4_Storage& database);

// Opens both files read-only with the program's rules and checks them; an
// empty price path checks the movie database only.
CheckReport CheckDatabaseFiles(const std::string& databasePath, const std::string& pricesPath);

} // namespace tools
