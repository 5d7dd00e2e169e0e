// The collection's hooks into the windows and its random and clock sources.
#include "app/collection_seams.h"

#include <ctime>
#include <random>

CollectionSeams& Seams()
{
    static CollectionSeams seams;
    return seams;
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
    uint32_t product = 1;
    for (int i = 0; i < 4; ++i)
        product *= (random.Next() % 30000u) + 1u;
    return static_cast<int32_t>(product);
}
