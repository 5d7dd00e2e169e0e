// The movie-database builder: writes "english.movies.dat" and
// "english.movies.prices.dat" into a folder, from the sample data or, for
// benchmarks, as a synthetic database of a given size.
//
//   reelkeeper_build_db --sample data --out build/Databases [--price-day 2026-12-15]
//   reelkeeper_build_db --scale [--movies N] [--persons N] [--credits N] [--seed data] --out DIR
//
// The output folder is made when it is missing.
//
// --seed makes the scale database's titles and names of the sample's words.
//
// The prices are dated the day of the build, or SOURCE_DATE_EPOCH's day when
// that is set, or the day --price-day names.
#include "tools/lib/database_writer.h"
#include "tools/lib/sources.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: reelkeeper_build_db (--sample data-folder | --scale [--movies N] [--persons N] "
                         "[--credits N] [--seed data-folder]) --out folder [--price-day yyyy-mm-dd]\n");
    return 2;
}

bool PositiveNumber(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v <= 0 || v > 100000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Makes the output folder (and the folders above it) when it is missing, so
// that the files have a place before the database is built: a large scale
// database takes a while. False with the reason when it cannot be made or
// written into.
bool PrepareOutputFolder(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "the output folder " + folder + " cannot be made: " + ec.message();
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "the output folder " + folder + " cannot be written into: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string sample, out, seedFolder;
    bool scale = false;
    int priceDay = 0;
    tools::ScaleCounts counts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--sample" && hasValue) {
            sample = argv[++i];
        } else if (a == "--seed" && hasValue) {
            seedFolder = argv[++i];
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--price-day" && hasValue) {
            if (!tools::ParsePriceDay(argv[++i], priceDay))
                return Usage();
        } else if (a == "--scale") {
            scale = true;
        } else if (a == "--movies" && hasValue) {
            if (!PositiveNumber(argv[++i], counts.movies))
                return Usage();
        } else if (a == "--persons" && hasValue) {
            if (!PositiveNumber(argv[++i], counts.persons))
                return Usage();
        } else if (a == "--credits" && hasValue) {
            if (!PositiveNumber(argv[++i], counts.credits))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (out.empty() || scale == !sample.empty() || (!scale && !seedFolder.empty()))
        return Usage();

    std::string error;
    if (!PrepareOutputFolder(out, &error)) {
        std::fprintf(stderr, "reelkeeper_build_db: %s\n", error.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    tools::Database db;
    if (scale) {
        tools::Database seed;
        if (!seedFolder.empty() && !tools::LoadSampleDatabase(seedFolder, seed, &error)) {
            std::fprintf(stderr, "reelkeeper_build_db: %s\n", error.c_str());
            return 1;
        }
        tools::MakeScaleDatabase(counts, db, seedFolder.empty() ? nullptr : &seed);
    } else if (!tools::LoadSampleDatabase(sample, db, &error)) {
        std::fprintf(stderr, "reelkeeper_build_db: %s\n", error.c_str());
        return 1;
    }
    if (priceDay)
        db.priceDay = priceDay;
    const std::string dbPath = out + "/english.movies.dat";
    const std::string pricesPath = out + "/english.movies.prices.dat";
    if (!tools::WriteMovieDatabase(db, dbPath, &error) || !tools::WritePriceDatabase(db, pricesPath, &error)) {
        std::fprintf(stderr, "reelkeeper_build_db: %s\n", error.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu movies, %zu persons, %zu credits, %zu videos, %zu packs in %.1f s\n", dbPath.c_str(),
                db.movies.size(), db.persons.size(), db.credits.size(), db.videos.size(), db.packs.size(), seconds);
    return 0;
}
