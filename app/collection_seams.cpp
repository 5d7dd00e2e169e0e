// The collection's hooks into the windows and its random and clock sources.
#include "app/collection_seams.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

// Links the collection code to the windows and to its sources of random numbers and dates, and
// lets a worker thread have a question answered on another thread. A worker in Ask publishes a
// pointer to its question in a state guarded by one mutex and sleeps; the thread in Serve runs the
// question and wakes it, until Finish ends the loop. The random source and the clock sit in slots
// that are filled with a default on first use.
CollectionSeams& Seams()
{
    static CollectionSeams seams;
    return seams;
}

// A question is open while pending is set and answered is false. The one condition variable serves
// askers, the server and Finish, so each wait tests its own condition again after a wake-up.
struct CQuestionRelay::Impl {
    std::thread::id server = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<bool()>* pending = nullptr;
    bool answered = false, answer = false, finished = false;
};

CQuestionRelay::CQuestionRelay() : m_Impl(new Impl) {}
CQuestionRelay::~CQuestionRelay() = default;

bool CQuestionRelay::Ask(const std::function<bool()>& ask)
{
    Impl& m = *m_Impl;
    std::unique_lock<std::mutex> lock(m.mutex);
    if (std::this_thread::get_id() == m.server || m.finished) {
        lock.unlock();
        return ask();
    }
    m.changed.wait(lock, [&] { return m.pending == nullptr; }); // one question at a time
    m.pending = &ask;
    m.answered = false;
    m.changed.notify_all();
    m.changed.wait(lock, [&] { return m.answered; });
    // The lock is held from here to the return, so a waiting asker cannot overwrite answer before
    // it is read.
    m.pending = nullptr;
    m.changed.notify_all();
    return m.answer;
}

void CQuestionRelay::Serve()
{
    Impl& m = *m_Impl;
    std::unique_lock<std::mutex> lock(m.mutex);
    for (;;) {
        m.changed.wait(lock, [&] { return m.finished || (m.pending && !m.answered); });
        if (m.pending && !m.answered) {
            const std::function<bool()>* ask = m.pending;
            // The question runs without the mutex, so that Finish and other askers are not held up
            // by a user who thinks. The pointer stays valid because its asker sleeps in Ask until
            // answered is set.
            lock.unlock();
            const bool answer = (*ask)();
            lock.lock();
            m.answer = answer;
            m.answered = true;
            m.changed.notify_all();
            continue;
        }
        return;
    }
}

void CQuestionRelay::Finish()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->finished = true;
    m_Impl->changed.notify_all();
}

struct CEntropyRandomSource::Impl {
    std::mt19937 engine;
};

CEntropyRandomSource::CEntropyRandomSource() : m_Impl(new Impl)
{
    // std::random_device reads the kernel's entropy pool on Linux; a full
    // seed sequence keeps the whole generator state unpredictable.
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    m_Impl->engine.seed(seed);
}

CEntropyRandomSource::~CEntropyRandomSource() = default;

uint32_t CEntropyRandomSource::Next()
{
    return static_cast<uint32_t>(m_Impl->engine());
}

void CLocalClock::Today(int& year, int& month, int& day) const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

namespace {

std::unique_ptr<IRandomSource>& RandomSlot()
{
    static std::unique_ptr<IRandomSource> source;
    return source;
}

std::unique_ptr<IClock>& ClockSlot()
{
    static std::unique_ptr<IClock> clock;
    return clock;
}

} // namespace

IRandomSource& StampRandom()
{
    auto& slot = RandomSlot();
    if (!slot)
        slot.reset(new CEntropyRandomSource);
    return *slot;
}

void SetStampRandom(std::unique_ptr<IRandomSource> source)
{
    // The former source is destroyed here, so a reference got earlier from StampRandom must not be
    // used afterwards.
    RandomSlot() = std::move(source);
}

const IClock& Clock()
{
    auto& slot = ClockSlot();
    if (!slot)
        slot.reset(new CLocalClock);
    return *slot;
}

void SetClock(std::unique_ptr<IClock> clock)
{
    ClockSlot() = std::move(clock);
}

int32_t DrawChangeStamp(IRandomSource& random)
{
    // Unsigned, so that overflow wraps by rule: draws of 0, 1, 2 and 3 give 1 * 2 * 3 * 4 = 24,
    // while four draws of 255 give 256^4 = 2^32, which wraps to 0.
    uint32_t product = 1;
    for (int i = 0; i < 4; ++i)
        product *= (random.Next() % 30000u) + 1u;
    return static_cast<int32_t>(product);
}
