// Row lists that a worker fills while the GUI thread reads them: the four
// ordered lists of the movie database (movies by title, rating and
// popularity, persons by name) and the two level-0 suggestion lists of the
// word search.
//
// Who does what:
//  - A filler (a list pass or a suggestion pass on its worker thread, or the
//    GUI thread itself) appends row ids in order and publishes them as it
//    goes, in small batches. It holds the `RowList::Ticket` of the
//    generation it fills and ends that generation with Finish(); a
//    `RowList::Writer` does both and finishes when it goes away, so a
//    generation is always finished, whatever way its filler ends.
//  - Readers (the result grid, the search box) read Count(), then rows below
//    that count. Within one generation Count() only grows and a published
//    row never changes, so a reader never reads past what is published and
//    never sees a row change under it.
//  - A reader that needs rows not yet published waits on a timer, never by
//    sleeping in a handler: at each tick it asks Ready(needed), which is
//    true once that many rows are published or once nothing more can come
//    (the generation is finished, or nobody fills the list). Since every
//    generation is finished by its filler, or by its starter when the worker
//    could not start, every such wait ends.
//
// Generations: Restart() (GUI thread) empties the list and begins a new
// generation; every append with an older ticket is refused from then on, so
// a pass that a newer search made stale stops at its next batch and never
// appends into the newer list. Claim() begins a generation only while the
// list is untouched, so that one list is never filled by two passes: the
// ordered lists are filled once and kept for the whole run.
//
// Threads: Count(), Ready(), IsFinished(), IsFilling(), Generation() and the
// appends may be called from any thread. At() reads the rows of the current
// generation; Restart(), Clear() and Claim() replace them, so At() must be
// called on the thread that restarts the list (the GUI thread). Appends take
// the list's own short lock; readers take none.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The generation a filler fills. A default ticket fills nothing.
struct RowListTicket {
    uint64_t m_Generation = 0;
    explicit operator bool() const { return m_Generation != 0; }
};

// The state behind a RowList (shared by the list and its writers).
struct RowListState {
    std::mutex m_Lock;                       // appends, restarts
    std::shared_ptr<int[]> m_Rows;           // m_Capacity slots
    int m_Capacity = 0;
    bool m_Lent = false;                     // m_Rows lent to a filler: never reused
    std::atomic<int> m_Count{0};             // published rows
    std::atomic<uint64_t> m_Generation{0};
    std::atomic<bool> m_Filling{false};      // current generation not finished

    bool Append(const RowListTicket& ticket, const int* rows, int count);
    void Finish(const RowListTicket& ticket);
    std::shared_ptr<int[]> Lend(const RowListTicket& ticket, int*& slots, int& room);
};

class RowList {
public:
    using Ticket = RowListTicket;

    RowList();
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    // --- Readers ---
    // Rows published in the current generation.
    int Count() const { return m_State->m_Count.load(std::memory_order_acquire); }
    // Row `index` (0 <= index < a Count() this thread has read).
    int At(int index) const { return m_State->m_Rows[index]; }
    // True when `needed` rows are published or no more rows can come.
    bool Ready(int needed) const;
    // The current generation has ended: Count() is final.
    bool IsFinished() const;
    // A generation is being filled.
    bool IsFilling() const;
    // 0 while the list is untouched; grows with every Restart.
    uint64_t Generation() const { return m_State->m_Generation.load(std::memory_order_acquire); }
    // The most rows the current generation can hold.
    int Capacity() const { return m_State->m_Capacity; }

    // --- The GUI thread ---
    // Empties the list and begins a new generation of at most `capacity`
    // rows; the returned ticket fills it.
    Ticket Restart(int capacity);
    // As Restart, but only while the list is untouched (never restarted);
    // otherwise a default ticket (someone fills it, or filled it).
    Ticket Claim(int capacity);
    // Empties the list, and nothing fills it: a new, finished generation.
    void Clear();
    // Makes the list untouched again, as at start-up, so that the next
    // Claim fills it; a filler still running writes on into the list it had.
    void Forget();

    // --- Fillers (one per ticket, any thread) ---
    // Appends and publishes rows; false when the ticket is stale or
    // finished (nothing is appended), or when not all of them fit (those
    // that fit are).
    bool Append(const Ticket& ticket, const int* rows, int count);
    bool Append(const Ticket& ticket, int row) { return Append(ticket, &row, 1); }
    // Ends the ticket's generation (nothing for a stale ticket).
    void Finish(const Ticket& ticket);
    // True while the ticket's generation is the current one.
    bool IsCurrent(const Ticket& ticket) const { return ticket && ticket.m_Generation == Generation(); }

    // Appends through a ticket in batches and finishes the generation when
    // it goes away. Add() returns false once the filler should stop (stale
    // generation, full list).
    class Writer {
    public:
        Writer(RowList& list, Ticket ticket);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        bool Add(int row)
        {
            m_Batch[m_Pending++] = row;
            return m_Pending < kBatch || Flush();
        }
        // Appends `count` rows at once, after those added so far.
        bool Add(const int* rows, int count);
        // Publishes the rows added so far.
        bool Flush();
        // Publishes the rows added so far and lends the filler the slots
        // after them (`room` of them, up to the capacity), to keep rows in
        // until it appends them, in whatever order it finds them: no reader
        // reads there, and what the filler appends later overwrites them.
        // The slots stay the filler's for as long as the writer lives, even
        // when a newer generation begins (that one gets slots of its own).
        // Null with a room of 0 when the filler should stop.
        int* Room(int& room);

    private:
        static constexpr int kBatch = 512;
        std::shared_ptr<RowListState> m_State;
        std::shared_ptr<int[]> m_Lent;
        Ticket m_Ticket;
        int m_Batch[kBatch];
        int m_Pending = 0;
        bool m_Stopped = false;
    };

private:
    friend class Writer;
    // Shared with the writers, so that a worker still running when the
    // program ends never writes into freed memory.
    std::shared_ptr<RowListState> m_State;
};

// The ordered lists (row ids of the movie database's movies and persons)
// and the level-0 suggestion lists (word rows of the search bucket).
extern RowList MoviesByTitle;
extern RowList MoviesByRating;
extern RowList MoviesByPopularity;
extern RowList PersonsByName;
extern RowList TitleSuggestionLevel0;
extern RowList NameSuggestionLevel0;

// The movie list that a movie grid shows whole and that a movie list pass
// fills: after a filtered search (`lastMovieSearch` not 0) the list of the
// movie filter grid's sort order (8 popularity, any other non-zero order
// rating); otherwise, or in title order (0), the title list.
RowList& MovieListFor(int lastMovieSearch, int sortOrder);
