// Opening the scale database (and its prices) on the program's handles for
// the benchmarks that read it without windows, and closing it again.
#pragma once

#include "app/prices.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/scale_database.h"

#include <benchmark/benchmark.h>

#include <string>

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
