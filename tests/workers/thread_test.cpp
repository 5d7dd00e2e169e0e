// The worker class itself: the kinds that run the probe, the probe's event
// and flags, the count of running workers, and the stop at exit.
#include "tests/workers/worker_fixture.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace workertest;
using namespace std::chrono_literals;

namespace {

class Workers : public WorkerTest {
protected:
    // Events as the main window would receive them.
    std::mutex m_Lock;
    std::vector<int> m_Events;

    void CatchEvents()
    {
        SetWorkerEventPoster([this](int id, const wxString&) {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Events.push_back(id);
        });
    }
    std::vector<int> Events()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Events;
    }
};

} // namespace

TEST_F(Workers, kinds_without_a_job_of_their_own_run_the_probe)
{
    // Atomic because the probe runs on the worker's thread while the test reads the count from its
    // own.
    std::atomic<int> probes{0};
    SetPictureProbeWork([&](const std::atomic<bool>&) {
        ++probes;
        return false;
    });
    for (int kind : {static_cast<int>(PictureServerProbe), 4, 7, 99, -1}) {
        // Raised by hand in each round, because the check below must see the worker itself lower
        // it again.
        PictureProbeRunning = true;
        ASSERT_TRUE(CThread::Launch(new CThread(kind, 0))) << kind;
        ASSERT_TRUE(WaitForWorkers(5s)) << kind;
        EXPECT_FALSE(PictureProbeRunning.load()) << kind;
    }
    EXPECT_EQ(probes.load(), 5);
    EXPECT_FALSE(PictureIndexReady.load());
}

TEST_F(Workers, a_loaded_index_sets_the_flag_and_posts_one_event)
{
    CatchEvents();
    SetPictureProbeWork([](const std::atomic<bool>&) { return true; });
    PictureProbeRunning = true;
    StartPictureServerProbe();
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_TRUE(PictureIndexReady.load());
    EXPECT_FALSE(PictureProbeRunning.load());
    // Comparing the whole list proves both the id, 2, and that it was posted only once.
    EXPECT_EQ(Events(), std::vector<int>{2});

    // A failed probe posts nothing and leaves the way open for the next one.
    PictureIndexReady = false;
    SetPictureProbeWork([](const std::atomic<bool>&) { return false; });
    PictureProbeRunning = true;
    StartPictureServerProbe();
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_FALSE(PictureIndexReady.load());
    EXPECT_FALSE(PictureProbeRunning.load());
    // Still the one event of the first probe; the failed one added none.
    EXPECT_EQ(Events().size(), 1u);

    // Without the probe work (no picture code) a probe finds nothing.
    SetPictureProbeWork(nullptr);
    PictureProbeRunning = true;
    StartPictureServerProbe();
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_FALSE(PictureProbeRunning.load());
}

TEST_F(Workers, every_worker_is_counted_from_construction_to_the_end_of_its_job)
{
    std::atomic<bool> release{false};
    // Declared after the flag it refers to, so it is destroyed first: even when an ASSERT leaves
    // early, the worker is released and waited for while the captured locals still exist.
    ReleaseOnExit finally(release);
    SetPictureProbeWork([&](const std::atomic<bool>&) {
        // Bounded to 500 steps of 10 ms, about 5 s, so a test that never releases it cannot hang.
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(10ms);
        return false;
    });
    auto* thread = new CThread(PictureServerProbe, 0);
    EXPECT_EQ(RunningWorkers.load(), 1) << "counted before it runs";
    ASSERT_TRUE(CThread::Launch(thread));
    ASSERT_TRUE(CThread::Launch(new CThread(PictureServerProbe, 0)));
    EXPECT_EQ(RunningWorkers.load(), 2);
    // Both probes are still held here, so the short wait has to run out.
    EXPECT_FALSE(WaitForWorkers(30ms));
    release = true;
    EXPECT_TRUE(WaitForWorkers(5s));
    EXPECT_EQ(RunningWorkers.load(), 0);
}

TEST_F(Workers, at_exit_workers_are_stopped_and_post_nothing_more)
{
    CatchEvents();
    std::atomic<bool> sawStop{false}, started{false}, release{false};
    ReleaseOnExit finally(release);
    SetPictureProbeWork([&](const std::atomic<bool>& stop) {
        started = true;
        for (int i = 0; i < 1000 && !stop && !release; ++i)
            std::this_thread::sleep_for(2ms);
        sawStop = stop.load();
        return true;   // loaded, but the program is closing
    });
    PictureProbeRunning = true;
    StartPictureServerProbe();
    // The stop must meet a probe that is already running, so wait up to about a second for it to
    // begin.
    for (int i = 0; i < 500 && !started; ++i)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(started);
    StopWorkers();
    EXPECT_TRUE(WaitForWorkers(1s));
    EXPECT_TRUE(sawStop.load());
    EXPECT_TRUE(Events().empty()) << "no event after the main window began to close";
    EXPECT_FALSE(PostWorkerEvent(1, "sm0000001|"));
    EXPECT_FALSE(PictureProbeRunning.load());
}

TEST_F(Workers, the_wait_at_exit_gives_up_at_its_bound)
{
    // A worker that does not look at the stop request for a while.
    std::atomic<bool> release{false}, started{false};
    ReleaseOnExit finally(release);
    SetPictureProbeWork([&](const std::atomic<bool>&) {
        started = true;
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(10ms);
        return false;
    });
    StartPictureServerProbe();
    for (int i = 0; i < 500 && !started; ++i)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(started);
    StopWorkers();
    const auto start = std::chrono::steady_clock::now();
    // The probe ignores its stop argument, so only the time limit can end this wait; the 400 ms
    // ceiling below leaves room for a slow scheduler.
    EXPECT_FALSE(WaitForWorkers(100ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 400ms);
    release = true;
    EXPECT_TRUE(WaitForWorkers(5s));
}

TEST_F(Workers, stopped_passes_end_at_their_next_batch)
{
    const int n = 400000;
    MakeWordIndex(TitleWordIndex, {n});
    // Stopped before the pass starts, so the pass meets the request early in its 400000 words.
    StopWorkers();
    EXPECT_EQ(StartSuggestions(true, 0), n);
    ASSERT_TRUE(WaitForWorkers(2s));
    EXPECT_TRUE(TitleSuggestionLevel0.IsFinished());
    // The list is finished yet short: a stopped pass still releases its readers, but without all
    // the words.
    EXPECT_LT(TitleSuggestionLevel0.Count(), n);
}
