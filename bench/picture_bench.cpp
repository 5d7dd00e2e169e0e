// Picture downloads against the loopback server: 1,000 small pictures at
// ten at a time (target: under 2 s), and the queue timer's own work on the
// GUI thread per tick while the download thread works the same queue
// (target: under 1 ms).
#include "services/picture_transfers.h"
#include "bench/bench_short.h"
#include "tests/support/http_test_server.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <condition_variable>
#include <mutex>
#include <thread>

using testsupport::HttpTestServer;

namespace {

constexpr int kPictures = 1000;

std::string SmallJpeg()
{
    std::ifstream in(REELKEEPER_PICTURE_FIXTURES "/small.jpg", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A scratch cache folder, removed with its pictures.
struct ScratchFolder {
    std::string m_Path;
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "picture_bench.XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_Path); }
};

std::string IdOf(int row)
{
    char id[8];
    snprintf(id, sizeof id, "%07d", row);
    return id;
}

void ServePictures(HttpTestServer& server)
{
    const std::string jpeg = SmallJpeg();
    for (int i = 1; i <= kPictures; ++i) {
        const std::string id = IdOf(i);
        server.Serve("/RivuzoDev/Items/" + id.substr(4, 3) + "/" + id + ".jpg", jpeg);
    }
}

void BM_ThousandSmallPicturesTenAtATime(benchmark::State& state)
{
    HttpTestServer server;
    ServePictures(server);
    int mostBusy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScratchFolder cache;
        PictureRequestQueue queue;
        for (int i = 1; i <= kPictures; ++i)
            queue.Append(wxString::Format("si%07d|", i));
        PictureTransferSettings settings;
        settings.m_BaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
        settings.m_CacheRoot = wxString::FromUTF8(cache.m_Path);
        std::mutex lock;
        std::condition_variable done;
        int reported = 0, failed = 0;
        // The main window's part: each report removes its request.
        PictureTransfers engine(settings, queue, [&](int id, const wxString& request) {
            queue.RemoveAll(request);
            std::lock_guard<std::mutex> guard(lock);
            ++reported;
            failed += id == 0;
            done.notify_all();
            return true;
        });
        state.ResumeTiming();
        std::thread worker([&] { engine.Run({}); });
        {
            std::unique_lock<std::mutex> guard(lock);
            done.wait(guard, [&] { return reported == kPictures; });
        }
        state.PauseTiming();
        engine.Stop();
        worker.join();
        mostBusy = engine.MostBusySlots();
        if (failed)
            state.SkipWithError("some pictures failed");
        state.ResumeTiming();
    }
    state.counters["most_at_once"] = mostBusy;
    state.counters["server_most_at_once"] = server.MaxConcurrent();
}
BENCHMARK(BM_ThousandSmallPicturesTenAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));

// The tick's queue work: one look at which kinds wait, while the download
// thread takes its snapshots of a queue of 1,000 requests.
void BM_QueueTimerTickWhileDownloading(benchmark::State& state)
{
    PictureRequestQueue queue;
    for (int i = 1; i <= kPictures; ++i)
        queue.Append(wxString::Format("si%07d|", i));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            benchmark::DoNotOptimize(queue.Snapshot());
    });
    int phase = 0;
    for (auto _ : state) {
        PictureRequestQueue::KindsWaiting w = queue.Waiting();
        phase = phase == 7 ? 0 : phase + 1;
        benchmark::DoNotOptimize(w);
        benchmark::DoNotOptimize(phase);
    }
    stop = true;
    reader.join();
}
BENCHMARK(BM_QueueTimerTickWhileDownloading)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A grid page's pending tests (50 cells) against the same queue, which the
// page drawing makes once per page.
void BM_PendingTestsOfAGridPage(benchmark::State& state)
{
    PictureRequestQueue queue;
    for (int i = 1; i <= kPictures; ++i)
        queue.Append(wxString::Format("si%07d|", i));
    for (auto _ : state)
        for (int cell = 0; cell < 50; ++cell)
            benchmark::DoNotOptimize(queue.IsPending(wxString::Format("i%07d", 900 + cell * 3)));
}
BENCHMARK(BM_PendingTestsOfAGridPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
