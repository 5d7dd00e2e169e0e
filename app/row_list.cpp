// Row lists filled by one worker and read by the GUI thread.
#include "app/row_list.h"

#include <algorithm>
#include <cstring>

// A generation number decides who may write. Restart raises it under the state's lock, and Append,
// Lend and Finish compare the caller's ticket with it under that same lock, so a stale filler is
// turned away at its next call. A Writer gathers rows in a private batch and hands them to Append.
// It holds the shared state rather than the list, so it keeps working on the old state after
// Forget.
RowList MoviesByTitle;
RowList MoviesByRating;
RowList MoviesByPopularity;
RowList PersonsByName;
RowList TitleSuggestionLevel0;
RowList NameSuggestionLevel0;

RowList::RowList() : m_State(std::make_shared<RowListState>()) {}

bool RowList::Ready(int needed) const
{
    return !IsFilling() || Count() >= needed;
}

bool RowList::IsFinished() const
{
    // An untouched list is not filling either, so the generation test is what tells it from a
    // finished one.
    return Generation() != 0 && !IsFilling();
}

bool RowList::IsFilling() const
{
    return m_State->m_Filling.load(std::memory_order_acquire);
}

RowList::Ticket RowList::Restart(int capacity)
{
    RowListState& s = *m_State;
    std::lock_guard<std::mutex> guard(s.m_Lock);
    capacity = std::max(capacity, 0);
    // A filler of an older generation may still write into slots it was
    // lent, so those are never handed to the new one.
    if (capacity != s.m_Capacity || !s.m_Rows || s.m_Lent) {
        // The old array is not freed here while a Writer still holds it through its own m_Lent
        // pointer.
        s.m_Rows = std::shared_ptr<int[]>(new int[static_cast<size_t>(std::max(capacity, 1))]);
        s.m_Capacity = capacity;
        s.m_Lent = false;
    }
    s.m_Count.store(0, std::memory_order_release);
    // The first ticket gets 1, which leaves 0 to mean an untouched list or a default ticket.
    Ticket ticket{s.m_Generation.load(std::memory_order_relaxed) + 1};
    s.m_Generation.store(ticket.m_Generation, std::memory_order_release);
    s.m_Filling.store(true, std::memory_order_release);
    return ticket;
}

RowList::Ticket RowList::Claim(int capacity)
{
    {
        // The lock is released before Restart is called, because Restart takes the same
        // non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> guard(m_State->m_Lock);
        if (m_State->m_Generation.load(std::memory_order_relaxed) != 0)
            return Ticket();
    }
    // Only the GUI thread restarts or claims, so nobody claims in between.
    return Restart(capacity);
}

void RowList::Clear()
{
    Finish(Restart(0));
}

void RowList::Forget()
{
    m_State = std::make_shared<RowListState>();
}

bool RowList::Append(const Ticket& ticket, const int* rows, int count)
{
    return m_State->Append(ticket, rows, count);
}

void RowList::Finish(const Ticket& ticket)
{
    m_State->Finish(ticket);
}

bool RowListState::Append(const RowListTicket& ticket, const int* rows, int count)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!ticket || ticket.m_Generation != m_Generation.load(std::memory_order_relaxed)
        || !m_Filling.load(std::memory_order_relaxed))
        return false;
    int have = m_Count.load(std::memory_order_relaxed);
    // With capacity 1000, 900 rows published and 512 offered, 100 are copied and the result is
    // false.
    int fit = std::max(0, std::min(count, m_Capacity - have));
    if (fit > 0) {
        std::memcpy(m_Rows.get() + have, rows, sizeof(int) * static_cast<size_t>(fit));
        // Stored after the copy, with release order: a reader that loads this count with acquire
        // also sees the rows below it.
        m_Count.store(have + fit, std::memory_order_release);
    }
    return fit == count;
}

std::shared_ptr<int[]> RowListState::Lend(const RowListTicket& ticket, int*& slots, int& room)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    slots = nullptr;
    room = 0;
    if (!ticket || ticket.m_Generation != m_Generation.load(std::memory_order_relaxed)
        || !m_Filling.load(std::memory_order_relaxed))
        return nullptr;
    const int have = m_Count.load(std::memory_order_relaxed);
    m_Lent = true;
    slots = m_Rows.get() + have;
    room = m_Capacity - have;
    return m_Rows;
}

void RowListState::Finish(const RowListTicket& ticket)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Without the generation test, a stale filler would end the newer generation while its own
    // filler is still appending.
    if (ticket && ticket.m_Generation == m_Generation.load(std::memory_order_relaxed))
        m_Filling.store(false, std::memory_order_release);
}

RowList::Writer::Writer(RowList& list, Ticket ticket) : m_State(list.m_State), m_Ticket(ticket) {}

RowList::Writer::~Writer()
{
    // Must come before Finish, since Append refuses rows once the generation has stopped filling
    // and the last batch would be lost.
    Flush();
    m_State->Finish(m_Ticket);
}

bool RowList::Writer::Add(const int* rows, int count)
{
    // Single rows still waiting in the batch go out first, so rows are published in the order they
    // were added.
    if (!Flush())
        return false;
    if (count > 0 && !m_State->Append(m_Ticket, rows, count))
        m_Stopped = true;
    return !m_Stopped;
}

int* RowList::Writer::Room(int& room)
{
    room = 0;
    if (!Flush())
        return nullptr;
    int* slots = nullptr;
    m_Lent = m_State->Lend(m_Ticket, slots, room);
    if (!m_Lent)
        m_Stopped = true;
    return slots;
}

bool RowList::Writer::Flush()
{
    if (m_Stopped)
        return false;
    if (m_Pending == 0)
        return true;
    if (!m_State->Append(m_Ticket, m_Batch, m_Pending))
        m_Stopped = true;
    m_Pending = 0;
    return !m_Stopped;
}

RowList& MovieListFor(int lastMovieSearch, int sortOrder)
{
    if (lastMovieSearch == 0 || sortOrder == 0)
        return MoviesByTitle;
    return sortOrder == 8 ? MoviesByPopularity : MoviesByRating;
}
