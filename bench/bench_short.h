// The benchmarks' short run: the test command runs every benchmark once
// (REELKEEPER_BENCH_SHORT=1, see bench/short_run.sh) on a small database, so
// that a benchmark that crashes, hangs or misses its paint fails a test run
// instead of waiting for the next one who measures. Fixed iteration counts
// then become one.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

inline bool ShortBenchRun()
{
    static const bool on = [] {
        const char* value = std::getenv("REELKEEPER_BENCH_SHORT");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

// The iterations of a benchmark that fixes its count: `n`, or one in the
// short run.
inline int BenchIterations(int n) { return ShortBenchRun() ? 1 : n; }

// Where a benchmark makes its scratch folders: the temporary folder the run
// names (the test command's lies in the build folder), else /tmp.
inline std::string BenchTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}
