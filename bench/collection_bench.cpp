// Opening and saving a large collection: 10,000 movie records and 20,000
// owned videos, with the chain repair and the record pass, and one save.
#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/storage_rules.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct LargeCollection {
    std::string folder, collection, working;

    LargeCollection()
    {
        storage_rules::Install();
        std::string pattern = (std::filesystem::temp_directory_path() / "reelkeeper-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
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

void BM_SaveLargeCollection(benchmark::State& state)
{
    LargeCollection& f = Fixture();
    WorkingCopy = c4_Storage();
    OpenCollectionFiles(f.collection, f.working);
    int n = 0;
    for (auto _ : state) {
        ++n;
        col::FlagWord(MovieRecord(1 + n % 9999)) = n % 4;
        if (SaveCollectionFiles(f.collection, f.working) != SaveResult::Saved)
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveLargeCollection)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
