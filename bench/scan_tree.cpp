// scan_tree: writes a folder tree of empty files named as a user's video
// files are, for a disk scan over a movie database (bench/use_steps.sh):
// half of the names are a movie's title with its year, the others names of
// no movie; one in ten is no video at all. Ten files a folder, ten folders
// a shelf; the same database and count give the same tree.
//
//   scan_tree <english.movies.dat> <folder> [files]
#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "bench/support/title_file_name.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: scan_tree <english.movies.dat> <folder> [files]\n");
        return 2;
    }
    const int files = argc > 3 ? std::atoi(argv[3]) : 2000;
    storage_rules::Install();
    MovieDatabase = c4_Storage(argv[1], 0);
    if (!MovieDatabase.IsValid()) {
        std::fprintf(stderr, "scan_tree: %s is no movie database\n", argv[1]);
        return 1;
    }
    BindMovieDatabase(MovieDatabase);
    const int movies = MovieTable.GetSize();
    if (movies < 2) {
        std::fprintf(stderr, "scan_tree: %s holds no movie\n", argv[1]);
        return 1;
    }
    std::error_code ignored;
    fs::remove_all(argv[2], ignored);
    std::mt19937 random(7);
    for (int i = 0; i < files; ++i) {
        const int f = i / 10;
        const fs::path folder = fs::path(argv[2]) / ("Shelf " + std::to_string(f / 10)) / ("Box " + std::to_string(f));
        if (i % 10 == 0)
            fs::create_directories(folder);
        std::string name;
        if (i % 10 == 9) {
            name = "cover " + std::to_string(i) + ".jpg";
        } else if (i % 2 == 0) {
            const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(movies - 1));
            name = TitleAsFileName(row) + " (" + std::to_string(static_cast<int>(col::Year(MovieTable[row]))) + ").avi";
        } else {
            name = "holiday clip " + std::to_string(i) + ".mp4";
        }
        std::ofstream(folder / name) << "x";
    }
    return 0;
}
