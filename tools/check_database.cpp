// The movie-database checker as a tool: reports every broken invariant of a
// movie database (and of its price database when named); exit status 1 when
// any is found.
//
//   reelkeeper_check_db english.movies.dat [english.movies.prices.dat]
#include "tools/lib/database_checker.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: reelkeeper_check_db database [prices]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const tools::CheckReport report = tools::CheckDatabaseFiles(argv[1], argc > 2 ? argv[2] : "");
    for (const std::string& p : report.problems)
        std::printf("%s\n", p.c_str());
    if (report.problemCount > static_cast<int>(report.problems.size()))
        std::printf("... %d more\n", report.problemCount - static_cast<int>(report.problems.size()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d problem(s), checked in %.1f s\n", argv[1], report.problemCount, seconds);
    return report.ok() ? 0 : 1;
}
