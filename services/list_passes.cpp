// The list and suggestion passes.
//
// A long chain is not walked link by link to its end: each link read there
// waits for the one before it, and once the chain no longer fits the caches
// every read is a trip to memory, so the walk slows down as the chain grows.
// After the first rows (walked one by one, so that the first pages come at
// once) the pass copies the links into memory of its own and cuts the rest
// of the chain into stretches that start at every 64th row id. Many
// stretches are then walked side by side, whose reads do not wait for each
// other, once: each walker keeps the rows of its stretch in a small buffer
// of its own and, when the stretch ends, moves them into the list's slots
// not yet published (a log, one piece a stretch), noting where the stretch
// leads and how long it is. The stretches' order then says in which order
// the pieces are gathered, by plain copies, into the link copy (no longer
// needed by then), whence the rows are published. Each walker asks for its
// next link's memory as soon as it knows the row (a prefetch) and reads it a
// round of all the walkers later, so that the reads wait side by side for as
// many walkers as there are: the processor's own look-ahead reaches only
// some sixteen of them. The links are read at random only once: a second
// walk in the chain's order, reading them all at random again, took more
// than twice as long for twice the rows once the links no longer fit the
// shared cache. Anything a sound chain cannot hold (a link out of range, a
// loop, two stretches leading into one, more rows than the list has room
// for) sends the pass back to the walk link by link, which ends it at the
// damage with exactly the rows met before it.
#include "services/list_passes.h"

#include "app/schema.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Chains shorter than this are walked link by link to their end.
constexpr int kStretchesFrom = 1 << 15;
// In the copy of the links, the link of a row that starts a stretch carries
// this bit: the first walk learns that the row it goes to starts another
// stretch from the link it reads next anyway (its memory asked for a round
// ahead), rather than from a table of the starts, whose reads at random
// miss the caches as often as the links' once the chain is large.
constexpr uint32_t kStartBit = 0x80000000u;
constexpr int32_t kLinkBits = 0x7fffffff;

// Rows walked link by link before the stretches: more than a first page of
// the largest grid.
constexpr int kHeadRows = 8192;
// Every this many row ids a stretch starts.
constexpr int kSpacing = 64;
// Stretches walked side by side: enough that the reads prefetched a round
// ahead keep the memory busy.
constexpr int kWalkers = 64;
// The stop request is looked at once per this many rows.
constexpr int kStopCheck = 4096;
// The rows a walker keeps before it moves them into the log (a stretch
// longer than that goes there in several pieces); the buffers lie this far
// apart, so that the walkers' writes at the same place of their buffers do
// not compete for the same few cache sets.
constexpr int kWalkerRows = 1024;
constexpr int kWalkerStride = kWalkerRows + 16;
// Rows published at once from the gathered chain.
constexpr int kPublishRows = 1 << 16;

class Bits {
public:
    explicit Bits(int size) : m_Words(static_cast<size_t>(size) / 64 + 1, 0) {}
    bool Test(int i) const { return (m_Words[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
    void Set(int i) { m_Words[static_cast<size_t>(i) >> 6] |= uint64_t(1) << (i & 63); }

private:
    std::vector<uint64_t> m_Words;
};

// The links of a chain as plain numbers, in anonymous memory that the
// kernel may back with large pages: the walks read it at random, and with
// small pages nearly every read would also miss the address cache.
class LinkCopy {
public:
    explicit LinkCopy(size_t count) : m_Bytes(std::max<size_t>(count, 1) * sizeof(int32_t))
    {
        void* p = mmap(nullptr, m_Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        madvise(p, m_Bytes, MADV_HUGEPAGE);   // a hint: without it the copy still works
        m_Links = static_cast<int32_t*>(p);
    }
    ~LinkCopy()
    {
        if (m_Links)
            munmap(m_Links, m_Bytes);
    }
    LinkCopy(const LinkCopy&) = delete;
    LinkCopy& operator=(const LinkCopy&) = delete;

    int32_t* Links() const { return m_Links; }

private:
    size_t m_Bytes;
    int32_t* m_Links = nullptr;
};

// The rows of a walk whose bit is set, appended to a vector: a filter's
// walk keeps only the few rows it wants instead of writing the whole chain
// out and reading it back.
class MarkedRows {
public:
    MarkedRows(const std::vector<uint64_t>& marked, std::vector<int>& out) : m_Marked(marked), m_Out(out) {}
    bool Add(int row)
    {
        if (Wants(row))
            m_Out.push_back(row);
        return true;
    }
    bool Flush() { return true; }
    bool Wants(int row) const
    {
        const size_t word = static_cast<size_t>(row) >> 6;
        return word < m_Marked.size() && ((m_Marked[word] >> (row & 63)) & 1);
    }

private:
    const std::vector<uint64_t>& m_Marked;
    std::vector<int>& m_Out;
};

// A sink that keeps few of the rows has them noted as the walk of the
// stretches meets them, and put in the chain's order from the stretches'
// order; a row list's writer has every row logged instead.
template <typename Sink>
struct KeepsFew : std::false_type {};
template <>
struct KeepsFew<MarkedRows> : std::true_type {};

// One walk along a chain, shared by its link-by-link part and its
// stretches, publishing each row to a RowList::Writer or a MarkedRows.
template <typename Sink>
class ChainWalk {
public:
    ChainWalk(const c4_View& chain, const c4_IntProp& link, int first, Sink& writer,
              const std::atomic<bool>* stop, const std::vector<int>& walked = {})
        : m_Chain(chain), m_Link(link), m_Size(chain.GetSize()), m_Seen(std::max(m_Size, 0)), m_Writer(writer),
          m_Stop(stop), m_Id(first)
    {
        for (int row : walked) {
            if (InRange(row, m_Size) && !m_Seen.Test(row)) {
                m_Seen.Set(row);
                ++m_HeadRows;
            }
        }
    }

    PassResult Run()
    {
        if (m_Size >= kStretchesFrom && (LinkByLink(kHeadRows) || WalkStretches()))
            return m_Result;
        LinkByLink(INT_MAX);
        return m_Result;
    }

private:
    bool StopAsked() const { return m_Stop && m_Stop->load(std::memory_order_relaxed); }

    // Counts `rows` rows towards the next look at the stop request; true
    // when the pass is to stop.
    bool Stopping(int rows)
    {
        m_SinceCheck += rows;
        if (m_SinceCheck < kStopCheck)
            return false;
        m_SinceCheck = 0;
        if (!StopAsked())
            return false;
        m_Result.m_End = PassEnd::Stopped;
        return true;
    }

    // Walks at most `limit` rows from m_Id; true when the pass has ended
    // (m_Result says how), false with m_Id the next row to walk.
    bool LinkByLink(int limit)
    {
        for (int walked = 0; m_Id != 0; ++walked) {
            if (walked == limit)
                return false;
            if (!InRange(m_Id, m_Size) || m_Seen.Test(m_Id)) {
                m_Result.m_End = PassEnd::Damaged;
                break;
            }
            m_Seen.Set(m_Id);
            if (!m_Writer.Add(m_Id)) {
                m_Result.m_End = PassEnd::Stale;
                return true;
            }
            ++m_Result.m_Rows;
            if (Stopping(1))
                break;
            m_Id = m_Link(m_Chain[m_Id]);
        }
        if (!m_Writer.Flush() && m_Result.m_End == PassEnd::Done)
            m_Result.m_End = PassEnd::Stale;
        return true;
    }

    // The rest of the chain from m_Id by stretches; false when the chain
    // turned out damaged before anything more was published (the walk link
    // by link then takes over from m_Id).
    bool WalkStretches()
    {
        // The link the walk one by one ended on is not checked yet: a row out
        // of the view or met before is damage, which that walk ends at.
        if (!InRange(m_Id, m_Size) || m_Seen.Test(m_Id))
            return false;
        if constexpr (!KeepsFew<Sink>::value) {
            // The log holds every row the walkers meet: at most those that
            // neither the head nor the walk one by one has met.
            m_Log = m_Writer.Room(m_LogRoom);
            if (!m_Log || m_LogRoom < m_Size - 1 - m_HeadRows - m_Result.m_Rows)
                return false;
            m_Buffers.assign(static_cast<size_t>(kWalkers) * kWalkerStride, 0);
        }
        LinkCopy copy(static_cast<size_t>(m_Size));
        m_Next = copy.Links();
        if (!m_Next)
            return false;
        m_Chain.ReadInts(m_Link, 0, m_Size, m_Next);
        if (!FindStretches() || !OrderStretches())
            return false;
        if constexpr (KeepsFew<Sink>::value)
            PublishNoted();
        else
            PublishLogged();
        return true;
    }

    // The stretch that a row whose link carries the start mark starts, or
    // -1 when it starts none (the mark was a link out of the view); the row
    // the walk goes on from has the last one whatever its id. Every row at
    // a start's place but those met before starts a stretch, and those carry
    // no mark (the walk followed their links to rows of the view), so a
    // marked row there is a start: no table of the starts is looked at.
    int StretchAt(int row) const
    {
        if (row == m_Id)
            return m_Stretches - 1;
        return row % kSpacing == 0 ? row / kSpacing : -1;
    }

    // Where each stretch leads (the stretch after it, or -1 at the chain's
    // end) and how many rows it has.
    bool FindStretches()
    {
        m_Stretches = m_Size / kSpacing + 2;
        m_Start.assign(static_cast<size_t>(m_Stretches), 0);
        for (int row = kSpacing; row < m_Size; row += kSpacing)
            if (!m_Seen.Test(row))
                m_Start[static_cast<size_t>(row / kSpacing)] = row;
        // The row the walk goes on from starts the last stretch only.
        if (m_Id % kSpacing == 0)
            m_Start[static_cast<size_t>(m_Id / kSpacing)] = 0;
        m_Start.back() = m_Id;
        m_Leads.assign(static_cast<size_t>(m_Stretches), -1);
        m_Length.assign(static_cast<size_t>(m_Stretches), 0);
        if constexpr (!KeepsFew<Sink>::value) {
            m_LogAt.assign(static_cast<size_t>(m_Stretches), -1);
            m_MorePieces.clear();
        }
        // A start's link out of the view is damage (its mark would hide it).
        for (int s = 0; s < m_Stretches; ++s) {
            const int start = m_Start[static_cast<size_t>(s)];
            if (start == 0)
                continue;
            if (m_Next[start] < 0)
                return false;
            m_Next[start] = static_cast<int32_t>(static_cast<uint32_t>(m_Next[start]) | kStartBit);
        }

        // Each walker's last row counted, and the row it goes to, which is
        // the stretch's when its link carries no start mark (-1 while the
        // walker has only its stretch's start).
        int row[kWalkers], stretch[kWalkers], length[kWalkers], ahead[kWalkers];
        // Each walker's buffer (moved with the walker) and the rows in it.
        int buffer[kWalkers], kept[kWalkers];
        for (int w = 0; w < kWalkers; ++w)
            buffer[w] = w * kWalkerStride;
        int active = 0, taken = 0;
        bool logFull = false;
        // Moves walker w's rows into the log as the next piece of its stretch.
        auto log = [&](int w) {
            if (kept[w] > m_LogRoom - m_LogUsed) {
                // more rows than a sound chain has: the walk ends at the round
                logFull = true;
                kept[w] = 0;
                return;
            }
            std::memcpy(m_Log + m_LogUsed, &m_Buffers[static_cast<size_t>(buffer[w])],
                        sizeof(int) * static_cast<size_t>(kept[w]));
            const int s = stretch[w];
            if (m_LogAt[static_cast<size_t>(s)] < 0)
                m_LogAt[static_cast<size_t>(s)] = m_LogUsed;
            else
                m_MorePieces.push_back({s, m_LogUsed});
            m_LogUsed += kept[w];
            kept[w] = 0;
        };
        // Walker w's stretch has row `r` next.
        auto keep = [&](int w, int r) {
            if constexpr (KeepsFew<Sink>::value) {
                Note(stretch[w], r);
            } else {
                if (kept[w] == kWalkerRows)
                    log(w);
                m_Buffers[static_cast<size_t>(buffer[w] + kept[w]++)] = r;
            }
        };
        // A loop without a start in it would keep a walker going: the walks
        // together meet no row twice in a sound chain, rows off the chain
        // that lead into it aside.
        long long budget = 2LL * m_Size;
        auto take = [&](int w) {
            while (taken < m_Stretches && m_Start[static_cast<size_t>(taken)] == 0)
                ++taken;
            if (taken == m_Stretches)
                return false;
            stretch[w] = taken;
            row[w] = m_Start[static_cast<size_t>(taken++)];
            ahead[w] = -1;
            __builtin_prefetch(&m_Next[row[w]]);
            length[w] = 1;
            kept[w] = 0;
            keep(w, row[w]);
            return true;
        };
        // The stretch of walker w ends, leading to `lead`; false when the
        // walker has no more stretches (the last walker took its place).
        auto end = [&](int w, int lead) {
            const int s = stretch[w];
            m_Leads[static_cast<size_t>(s)] = lead;
            m_Length[static_cast<size_t>(s)] = length[w];
            if constexpr (!KeepsFew<Sink>::value)
                log(w);
            if (take(w))
                return true;
            --active;
            row[w] = row[active];
            stretch[w] = stretch[active];
            length[w] = length[active];
            ahead[w] = ahead[active];
            std::swap(buffer[w], buffer[active]);
            kept[w] = kept[active];
            return false;
        };
        while (active < kWalkers && take(active))
            ++active;
        while (active > 0) {
            if (StopAsked() || logFull)
                return false;
            budget -= active;
            if (budget < 0)
                return false;
            for (int w = 0; w < active;) {
                if (ahead[w] >= 0) {
                    const uint32_t link = static_cast<uint32_t>(m_Next[ahead[w]]);
                    if (link & kStartBit) {
                        // another stretch begins (or a link out of the view
                        // was read as the mark)
                        const int lead = StretchAt(ahead[w]);
                        if (lead < 0)
                            return false;
                        if (!end(w, lead))
                            continue;
                        ++w;
                        continue;
                    }
                    row[w] = ahead[w];
                    ++length[w];
                    keep(w, row[w]);
                }
                const int next = m_Next[row[w]] & kLinkBits;
                if (next == 0) {
                    if (!end(w, -1))
                        continue;
                } else if (next >= m_Size) {
                    return false;
                } else {
                    ahead[w] = next;
                    __builtin_prefetch(&m_Next[next]);
                }
                ++w;
            }
        }
        return !logFull;
    }

    // The stretches in the chain's order from m_Id's.
    bool OrderStretches()
    {
        std::vector<bool> met(static_cast<size_t>(m_Stretches), false);
        long long rows = 0;
        for (int s = m_Stretches - 1; s >= 0; s = m_Leads[static_cast<size_t>(s)]) {
            if (met[static_cast<size_t>(s)])
                return false;
            met[static_cast<size_t>(s)] = true;
            rows += m_Length[static_cast<size_t>(s)];
            if (rows > m_Size)
                return false;
            m_Order.push_back(s);
        }
        return true;
    }

    // A row the sink wants, met by the first walk in its stretch; one walker
    // walks a stretch, so a stretch's rows are noted in their order.
    void Note(int stretch, int row)
    {
        if (m_Writer.Wants(row))
            m_Noted.push_back({stretch, row});
    }

    // The noted rows in the order of their stretches along the chain: a
    // count a stretch, their places from the order, then the rows placed.
    void PublishNoted()
    {
        std::vector<int> place(static_cast<size_t>(m_Stretches) + 1, -1);
        for (size_t k = 0; k < m_Order.size(); ++k)
            place[static_cast<size_t>(m_Order[k])] = static_cast<int>(k);
        std::vector<int> at(m_Order.size() + 1, 0);
        for (const NotedRow& n : m_Noted) {
            const int k = place[static_cast<size_t>(n.stretch)];
            if (k >= 0)
                ++at[static_cast<size_t>(k) + 1];
        }
        for (size_t k = 1; k < at.size(); ++k)
            at[k] += at[k - 1];
        std::vector<int> rows(static_cast<size_t>(at.back()));
        // Rows of stretches off the chain's order (rows that lead into the
        // chain without being on it) are not the chain's.
        for (const NotedRow& n : m_Noted) {
            const int k = place[static_cast<size_t>(n.stretch)];
            if (k >= 0)
                rows[static_cast<size_t>(at[static_cast<size_t>(k)]++)] = n.row;
        }
        for (int r : rows) {
            if (!m_Writer.Add(r)) {
                m_Result.m_End = PassEnd::Stale;
                return;
            }
        }
        long long walked = 0;
        for (int stretch : m_Order)
            walked += m_Length[static_cast<size_t>(stretch)];
        m_Result.m_Rows += static_cast<int>(walked);
        m_Result.m_Stretched += static_cast<int>(walked);
        if (!m_Writer.Flush() && m_Result.m_End == PassEnd::Done)
            m_Result.m_End = PassEnd::Stale;
    }

    // Gathers the logged pieces of the stretches in the chain's order into
    // the link copy, which the walk no longer reads, and publishes them from
    // there: the log lies in the list's own slots, which the published rows
    // overwrite.
    void PublishLogged()
    {
        int32_t* rows = m_Next;
        // Every piece of a stretch but its last holds a full buffer; the
        // pieces after the first are rare (a stretch longer than a buffer).
        std::stable_sort(m_MorePieces.begin(), m_MorePieces.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        long long gathered = 0;
        for (int s : m_Order) {
            int left = m_Length[static_cast<size_t>(s)];
            int at = m_LogAt[static_cast<size_t>(s)];
            auto more = std::lower_bound(m_MorePieces.begin(), m_MorePieces.end(), std::make_pair(s, INT_MIN));
            for (;;) {
                const int piece = std::min(left, kWalkerRows);
                std::memcpy(rows + gathered, m_Log + at, sizeof(int) * static_cast<size_t>(piece));
                gathered += piece;
                left -= piece;
                if (left == 0)
                    break;
                at = (more++)->second;
            }
        }
        for (long long from = 0; from < gathered; from += kPublishRows) {
            const int count = static_cast<int>(std::min<long long>(kPublishRows, gathered - from));
            if (!m_Writer.Add(rows + from, count)) {
                m_Result.m_End = PassEnd::Stale;
                return;
            }
            m_Result.m_Rows += count;
            m_Result.m_Stretched += count;
            if (Stopping(count))
                return;
        }
        if (!m_Writer.Flush() && m_Result.m_End == PassEnd::Done)
            m_Result.m_End = PassEnd::Stale;
    }

    const c4_View& m_Chain;
    const c4_IntProp& m_Link;
    const int m_Size;
    Bits m_Seen;
    Sink& m_Writer;
    const std::atomic<bool>* m_Stop;
    int m_Id;
    int m_HeadRows = 0;   // the rows of `walked` (a head walked before)
    int m_SinceCheck = 0;
    PassResult m_Result;

    // The stretches: their starting rows (0 for none), where each leads,
    // their lengths, and their order along the chain.
    int32_t* m_Next = nullptr;
    int m_Stretches = 0;
    std::vector<int> m_Start, m_Leads, m_Length, m_Order;
    // The log of a row list's writer: its slots, how many it has, how many
    // are used, and the pieces of each stretch in it, in their order.
    int* m_Log = nullptr;
    int m_LogRoom = 0, m_LogUsed = 0;
    // Where each stretch's first piece lies, and the later pieces (stretch,
    // where) in the order they were logged.
    std::vector<int> m_LogAt;
    std::vector<std::pair<int, int>> m_MorePieces;
    // The walkers' buffers.
    std::vector<int> m_Buffers;
    // The rows a sink that keeps few wants, with their stretches.
    struct NotedRow {
        int stretch, row;
    };
    std::vector<NotedRow> m_Noted;
};

} // namespace

PassResult WalkChain(const c4_View& chain, const c4_IntProp& link, int first, RowList::Writer& writer,
                     const std::atomic<bool>* stop, const std::vector<int>& walked)
{
    return ChainWalk<RowList::Writer>(chain, link, first, writer, stop, walked).Run();
}

PassHead WalkHead(const c4_View& chain, const c4_IntProp& link, int first, int limit, RowList::Writer& writer)
{
    // The rows of a head are few: a sorted copy tells a loop back into them.
    PassHead head;
    const int size = chain.GetSize();
    std::vector<int> met;
    int id = first;
    while (id != 0 && static_cast<int>(head.m_Walked.size()) < limit) {
        if (!InRange(id, size) || std::binary_search(met.begin(), met.end(), id) || !writer.Add(id)) {
            // The damage (or the full list) ends the walk here, as the walk
            // link by link ends it.
            id = 0;
            break;
        }
        head.m_Walked.push_back(id);
        met.insert(std::upper_bound(met.begin(), met.end(), id), id);
        id = link(chain[id]);
    }
    if (!writer.Flush())
        id = 0;
    head.m_Next = id;
    return head;
}

PassResult WalkChainMarked(const c4_View& chain, const c4_IntProp& link, int first,
                           const std::vector<uint64_t>& marked, std::vector<int>& rows)
{
    MarkedRows sink(marked, rows);
    return ChainWalk<MarkedRows>(chain, link, first, sink, nullptr).Run();
}

PassResult RunChainPass(const c4_View& chain, const c4_IntProp& link, RowList& list, RowList::Ticket ticket,
                        const std::atomic<bool>* stop)
{
    const int first = chain.GetSize() > 0 ? static_cast<int>(link(chain[0])) : 0;
    RowList::Writer writer(list, ticket);
    return WalkChain(chain, link, first, writer, stop);
}

PassResult RunSuggestionPass(const c4_View& words, int firstRow, RowList& list, RowList::Ticket ticket,
                             const std::atomic<bool>* stop)
{
    RowList::Writer writer(list, ticket);
    return WalkChain(words, col::Next, firstRow, writer, stop);
}
