// The list and suggestion passes: walks along a chain of rows of the movie
// database that publish every row they meet to a row list as they go.
//
// A chain view has one row per database row; row 0 is the head, each row's
// link names the row that follows it, and 0 ends the chain. The ordered
// lists walk the order chains from their heads (`MovieOrderChains`: title,
// rating and popularity links; `PersonOrderChains`: name links); a
// suggestion pass walks a word-index sub-view from a given word on.
//
// The walks read views that nobody changes after start-up and hold no lock
// while they follow the chain; they publish through a RowList::Writer, in
// batches, so the first page of a list is readable at once. A long chain's
// rows after its first pages are published in large blocks once its walk
// has found them all; until then the walk keeps them in the list's slots
// not yet published.
#pragma once

#include "app/row_list.h"
#include "storage/mk4.h"

#include <atomic>
#include <cstdint>
#include <vector>

// How a pass ended. In every case the rows it appended stay published and
// its generation is finished.
enum class PassEnd {
    Done,     // the chain ended
    Stale,    // a newer search restarted the list (or the list is full)
    Stopped,  // the program asked its workers to stop
    Damaged,  // a link outside the chain, or a row met twice (a loop)
};

struct PassResult {
    PassEnd m_End = PassEnd::Done;
    int m_Rows = 0;        // rows the pass walked
    int m_Stretched = 0;   // of them, those its stretches walked side by side
};

// Appends the rows of the chain `link` of `chain`, from the row that row 0
// names, to `list` under `ticket`.
PassResult RunChainPass(const c4_View& chain, const c4_IntProp& link, RowList& list, RowList::Ticket ticket,
                        const std::atomic<bool>* stop = nullptr);

// Appends `firstRow` and every later row of the `Next` chain of a bucket's
// word-index sub-view (`words`) to `list` under `ticket`: the rest of the
// bucket's words after the ones the search box appended itself. A firstRow
// of 0 appends nothing.
PassResult RunSuggestionPass(const c4_View& words, int firstRow, RowList& list, RowList::Ticket ticket,
                             const std::atomic<bool>* stop = nullptr);

// The walk both passes make: from `first` along `link`, through a writer
// that holds the list's generation (and finishes it when it goes away).
// `walked` are the rows a head of the walk met before (WalkHead): the walk
// goes on as the one walk from the head's start would, a link back into
// them being damage.
PassResult WalkChain(const c4_View& chain, const c4_IntProp& link, int first, RowList::Writer& writer,
                     const std::atomic<bool>* stop, const std::vector<int>& walked = {});

// The first rows of a walk, taken on the calling thread before a worker
// walks the rest, so that a list's first page is there as soon as its pass
// starts: at most `limit` rows from `first`, link by link, published through
// the writer at once. m_Next is the row the rest of the walk starts from (0
// when nothing is left to walk: the chain ended, it is damaged there or the
// list is stale or full), m_Walked the rows met.
struct PassHead {
    int m_Next = 0;
    std::vector<int> m_Walked;
};
PassHead WalkHead(const c4_View& chain, const c4_IntProp& link, int first, int limit, RowList::Writer& writer);

// The same walk, appending to `rows` only the rows whose bit is set in
// `marked` (bit r%64 of word r/64), in the chain's order; a damaged chain
// ends the rows where the walk link by link would end them.
PassResult WalkChainMarked(const c4_View& chain, const c4_IntProp& link, int first,
                           const std::vector<uint64_t>& marked, std::vector<int>& rows);
