// Small in-memory chains and word buckets for the worker tests, and a guard
// that leaves the workers' process-wide state as it found it.
#pragma once

#include "app/row_list.h"
#include "app/schema.h"
#include "services/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

namespace workertest {

// A chain view of `rows` + 1 rows whose `link` lists `order` (row 0 is the
// head, 0 ends the chain); rows left out of the order link to 0.
inline c4_View MakeChain(int rows, const std::vector<int>& order, const c4_IntProp& link = col::Next)
{
    c4_View chain;
    chain.SetSize(rows + 1);
    int previous = 0;
    for (int id : order) {
        link(chain[previous]) = id;
        previous = id;
    }
    if (!order.empty())
        link(chain[previous]) = 0;
    return chain;
}

// 1 .. n in a shuffled order (fixed seed).
inline std::vector<int> ShuffledRows(int n, unsigned seed = 7)
{
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// The rows of a list, read the way the GUI thread reads them.
inline std::vector<int> Rows(const RowList& list)
{
    std::vector<int> rows;
    const int n = list.Count();
    for (int i = 0; i < n; ++i)
        rows.push_back(list.At(i));
    return rows;
}

// A word index of 36 buckets whose bucket b holds words[b] words in a
// shuffled alphabetical chain; returns the chain order of each bucket.
inline std::vector<std::vector<int>> MakeWordIndex(c4_View& index, const std::vector<int>& words)
{
    std::vector<std::vector<int>> orders(36);
    index = c4_View();
    index.SetSize(36);
    for (int b = 0; b < 36; ++b) {
        const int n = b < static_cast<int>(words.size()) ? words[static_cast<size_t>(b)] : 0;
        orders[static_cast<size_t>(b)] = ShuffledRows(n, 100u + static_cast<unsigned>(b));
        col::Block(index[b]) = MakeChain(n, orders[static_cast<size_t>(b)]);
    }
    return orders;
}

// Lets a test's workers finish, and waits for them, before the locals they
// use go away, whatever way the test ends.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(std::atomic<bool>& release) : m_Release(release) {}
    ~ReleaseOnExit()
    {
        m_Release = true;
        WaitForWorkers(std::chrono::seconds(10));
    }

private:
    std::atomic<bool>& m_Release;
};

// Resets what the workers share, before and after each test; a test that
// leaves a worker running fails here rather than in the next test.
class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWorkers(std::chrono::seconds(10))) << "a worker outlived its test";
        Reset();
    }
    static void Reset()
    {
        ResumeWorkers();
        SetPictureProbeWork(nullptr);
        SetWorkerEventPoster(nullptr);
        PictureIndexReady = false;
        PictureProbeRunning = false;
        MovieOrderChains = c4_View();
        PersonOrderChains = c4_View();
        TitleWordIndex = c4_View();
        NameWordIndex = c4_View();
    }
};

} // namespace workertest
