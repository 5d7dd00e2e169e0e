// Where the benchmarks find the builder's scale database:
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
// or the file REELKEEPER_SCALE_DATABASE names.
#pragma once

#include "app/prices.h"
#include "app/schema.h"
#include "app/storage_rules.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

inline std::string ScaleDatabase()
{
    const char* path = std::getenv("REELKEEPER_SCALE_DATABASE");
    return path ? path : "/tmp/reelkeeper-scale/english.movies.dat";
}

// The scale database's path, or "" after marking the benchmark skipped.
inline std::string ScaleDatabaseOrSkip(benchmark::State& state)
{
    const std::string path = ScaleDatabase();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        state.SkipWithError(("no scale database at " + path + " (see bench/scale_database.h)").c_str());
        return std::string();
    }
    return path;
}

// Opens and binds the scale database, and with `prices` its price database
// beside it; false after marking the benchmark skipped when it is missing.
inline bool OpenScaleDatabase(benchmark::State& state, bool prices = false)
{
    const std::string path = ScaleDatabaseOrSkip(state);
    if (path.empty())
        return false;
    storage_rules::Install();
    MovieDatabase = c4_Storage(path.c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    if (prices) {
        const std::string pricePath = path.substr(0, path.size() - 4) + ".prices.dat";
        PricesFile = c4_Storage(pricePath.c_str(), 0);
        BindPriceViews(PricesFile);
    }
    return true;
}

// OpenScaleDatabase for the benchmarks of a program that keep the database
// bound from the first to the last: it is opened by the first call that
// finds it, and a missing one skips each benchmark that asks.
inline bool OpenScaleDatabaseOnce(benchmark::State& state)
{
    static bool opened = false;
    if (!opened)
        opened = OpenScaleDatabase(state);
    return opened;
}

// Releases what OpenScaleDatabase bound.
inline void CloseScaleDatabase()
{
    for (int i = 0; i < schema::kDatabaseViewCount; ++i)
        DatabaseView(i) = c4_View();
    PriceInfoView = PriceRoot = PriceChanges = c4_View();
    VideoPrices1 = VideoPrices2 = PackPrices1 = PackPrices2 = c4_View();
    PricesFile = c4_Storage();
    MovieDatabase = c4_Storage();
}
