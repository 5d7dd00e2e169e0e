// The video editor's records on a large collection: 10,000 movie records,
// each with an owned video, and a pack of 100 elements. A store of an
// edited video with its save, a pack element's removal alone and with its
// save, and the loading of the pack into an editor.
#include "app/collection.h"
#include "bench/bench_short.h"
#include "app/collection_seams.h"
#include "app/owned_media.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/storage_rules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRecords = 10000;
constexpr int kPackMovies = 100;

struct OwnedCollection {
    std::string folder;
    int pack = 0;
    int nextPackMovie = 0; // movies beyond the pack's first hundred, added back after a removal

    OwnedCollection()
    {
        storage_rules::Install();
        std::string pattern = (std::filesystem::temp_directory_path() / "reelkeeper-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        CollectionPath = folder + "/MyReelkeeping.reel";
        WorkingCopyPath = folder + "/Tmp/working.reel";
        DatabasePersonCount = 1000;
        DatabaseMovieCount = 3 * kRecords + 1;
        MovieTable = c4_View();
        MovieTable.AddProperty(col::Title);
        for (int m = 0; m < DatabaseMovieCount; ++m) {
            c4_Row r;
            char title[32];
            std::snprintf(title, sizeof title, "Movie %05d", (m * 7919) % DatabaseMovieCount);
            col::Title(r) = title;
            MovieTable.Add(r);
        }
        OpenCollectionFiles(CollectionPath, WorkingCopyPath);
        for (int m = 1; m <= kRecords; ++m) {
            CEditedRecord e;
            e.m_StoreMode = kStoreNewVideo;
            e.m_MediaTypeText = m % 3 ? "DVD R1" : "DVD R2";
            e.m_Location = "Shelf";
            e.m_Elements.resize(1);
            e.m_Elements[0].m_Ref = m;
            SaveVideoRecord(e);
        }
        CEditedRecord p;
        p.m_StoreMode = kStoreNewPack;
        p.m_IsPack = true;
        p.m_PackName = "The Hundred";
        p.m_MediaTypeText = "DVD R1";
        p.m_ElementCount = kPackMovies;
        p.m_Elements.resize(kPackMovies + 1);
        for (int i = 1; i <= kPackMovies; ++i) {
            p.m_Elements[i].m_Ref = kRecords + i;
            p.m_Elements[i].m_LanguageValues = wxString("english") + wxUniChar(0xA4);
            p.m_Elements[i].m_SoundValues = wxString(" ") + wxUniChar(0xA4);
        }
        SaveVideoRecord(p);
        pack = p.m_PackRow;
        nextPackMovie = kRecords + kPackMovies + 1;
        SaveCollection();
    }
    ~OwnedCollection()
    {
        WorkingCopy = c4_Storage();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A new movie joins the pack, so that it keeps its hundred elements.
    void RefillPack()
    {
        CEditorContent c;
        LoadEditorContent(c, AddNewVideo, 0, 0, nextPackMovie++);
        c.m_Mode = AddNewVideoToPack;
        c.m_EditedPackRow = pack;
        ReRegisterForPack(c, kNoEditorWindow, nullptr);
        c.m_MediaTypeText = "DVD R1";
        StoreEditorContent(c, false);
    }
};

OwnedCollection& Fixture()
{
    static OwnedCollection fixture;
    return fixture;
}

// An owned video edited (its running time) and stored, with the save.
void BM_StoreVideoWithSave(benchmark::State& state)
{
    Fixture();
    int round = 0;
    for (auto _ : state) {
        const int video = 1 + (round * 37) % kRecords;
        state.PauseTiming();
        CEditorContent c;
        LoadEditorContent(c, ViewOwnedVideo, video, 0, 0);
        c.m_Mode = EditOwnedVideo;
        c.m_EditView[0].m_RunningTime = 90 + round++ % 60;
        state.ResumeTiming();
        const CStoreOutcome out = StoreEditorContent(c, true);
        if (!out.m_Saved) {
            state.SkipWithError("the store was not saved");
            break;
        }
    }
}
BENCHMARK(BM_StoreVideoWithSave)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(100));

// One element taken out of the pack of 100 (the window's part included),
// with or without the save that follows it.
void RemoveRounds(benchmark::State& state, bool save)
{
    OwnedCollection& f = Fixture();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CEditorContent c;
        LoadEditorContent(c, ViewOwnedPack, 0, f.pack, 0);
        const int index = 1 + (round++ * 13) % c.m_ElementCount;
        PrepareElementRemoval(c, index);
        state.ResumeTiming();
        if (!UpdateElementRecord(c, false)) {
            state.SkipWithError("the element was not removed");
            break;
        }
        RemoveElementFromPack(c, ElementRemoved, 0, "100-pack   The Hundred");
        if (save)
            SaveCollection();
        state.PauseTiming();
        f.RefillPack();
        state.ResumeTiming();
    }
}
void BM_RemoveElementFromPackOf100(benchmark::State& state) { RemoveRounds(state, false); }
void BM_RemoveElementFromPackOf100WithSave(benchmark::State& state) { RemoveRounds(state, true); }
BENCHMARK(BM_RemoveElementFromPackOf100)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(500));
BENCHMARK(BM_RemoveElementFromPackOf100WithSave)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(100));

// The pack of 100 loaded into an editor (titles sorted in).
void BM_LoadPackOf100(benchmark::State& state)
{
    OwnedCollection& f = Fixture();
    for (auto _ : state) {
        CEditorContent c;
        LoadEditorContent(c, ViewOwnedPack, 0, f.pack, 0);
        benchmark::DoNotOptimize(c.m_ElementCount);
    }
}
BENCHMARK(BM_LoadPackOf100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
