// Opening and saving a large collection: 10,000 movie records and 20,000
// owned videos, with the chain repair and the record pass, and one save.
#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/support/scratch_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LargeCollection {
    std::string folder, collection, working;

    LargeCollection()
    {
        storage_rules::Install();
        // The in-place save runs as an ordinary user under root: the folder
        // lies where that user can reach it.
        folder = testsupport::MakeScratchFolder("reelkeeper-bench-", testsupport::ScratchReach::OtherUsers);
        if (folder.empty()) {
            std::perror("cannot make a scratch folder");
            std::exit(1);
        }
        collection = folder + "/MyReelkeeping.reel";
        working = folder + "/Tmp/working.reel";
        DatabasePersonCount = 1000;
        DatabaseMovieCount = 20001;
        OpenCollectionFiles(collection, working);
        for (int m = 1; m <= 10000; ++m)
            AddCollectionItemRow(m * 2);
        // Videos in scrambled order, so that the repair has work to do.
        c4_Row row;
        for (int v = 0; v < 20000; ++v) {
            col::Ref(row) = 1 + (v * 7919) % 10000;
            col::MediaType(row) = v % 10;
            col::Location(row) = (v % 5 == 0) ? "/films/x.mkv" : "shelf";
            OwnedVideoTable.Add(row);
        }
        VideoRecordCount = OwnedVideoTable.GetSize();
        SaveCollectionFiles(collection, working);
        WorkingCopy = c4_Storage();
    }
    ~LargeCollection()
    {
        WorkingCopy = c4_Storage();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

LargeCollection& Fixture()
{
    static LargeCollection fixture;
    return fixture;
}

void BM_OpenLargeCollection(benchmark::State& state)
{
    LargeCollection& f = Fixture();
    for (auto _ : state) {
        WorkingCopy = c4_Storage();
        wxString message;
        const CollectionOpenResult r = OpenCollectionFiles(f.collection, f.working, &message);
        if (r != CollectionOpenResult::Opened) {
            state.SkipWithError(message.utf8_str());
            break;
        }
        benchmark::DoNotOptimize(OwnedMovieCount);
    }
    state.counters["owned"] = OwnedMovieCount;
    state.counters["linked"] = FileLinkedMovieCount;
}
BENCHMARK(BM_OpenLargeCollection)->Unit(benchmark::kMillisecond);

// One changed flag, then a save, each round.
void SaveRounds(benchmark::State& state, LargeCollection& f)
{
    OpenCollectionFiles(f.collection, f.working);
    int n = 0;
    for (auto _ : state) {
        ++n;
        col::FlagWord(MovieRecord(1 + n % 9999)) = n % 4;
        if (SaveCollectionFiles(f.collection, f.working) != SaveResult::Saved)
            state.SkipWithError("the save failed");
    }
}

void BM_SaveLargeCollection(benchmark::State& state)
{
    LargeCollection& f = Fixture();
    WorkingCopy = c4_Storage();
    SaveRounds(state, f);
}
BENCHMARK(BM_SaveLargeCollection)->Unit(benchmark::kMillisecond);

// The same save when the collection's folder may not be written, as for a
// shared collection: the file is rewritten in place, with its journal inside
// it. Under root the benchmark runs as an ordinary user, so that the
// folder's permissions apply.
void BM_SaveLargeCollectionInPlace(benchmark::State& state)
{
    LargeCollection& f = Fixture();
    WorkingCopy = c4_Storage();
    const bool root = ::geteuid() == 0;
    if (root) {
        const uid_t user = 4323;
        const gid_t group = 4400;
        bool ok = ::chown(f.folder.c_str(), user, group) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f.folder))
            ok = ok && ::chown(entry.path().c_str(), user, group) == 0;
        if (!ok || ::setegid(group) != 0 || ::seteuid(user) != 0) {
            state.SkipWithError("cannot run as an ordinary user");
            return;
        }
    }
    ::chmod(f.folder.c_str(), 0555);
    SaveRounds(state, f);
    state.counters["bytes"] = (double)std::filesystem::file_size(f.collection);
    WorkingCopy = c4_Storage();
    ::chmod(f.folder.c_str(), 0755);
    if (root && (::seteuid(0) != 0 || ::setegid(0) != 0))
        state.SkipWithError("cannot return to root");
}
BENCHMARK(BM_SaveLargeCollectionInPlace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
