// The list and suggestion passes.
#include "services/list_passes.h"

#include "app/schema.h"

#include <vector>

PassResult WalkChain(const c4_View& chain, const c4_IntProp& link, int first, RowList::Writer& writer,
                     const std::atomic<bool>* stop)
{
    PassResult result;
    const int size = chain.GetSize();
    // A damaged file could hold a loop: every row is met at most once.
    std::vector<bool> seen(static_cast<size_t>(size > 0 ? size : 0), false);
    // The stop request is looked at once per batch of rows.
    constexpr int kStopCheck = 4096;
    int sinceCheck = 0;
    for (int id = first; id != 0;) {
        if (!InRange(id, size) || seen[static_cast<size_t>(id)]) {
            result.m_End = PassEnd::Damaged;
            break;
        }
        seen[static_cast<size_t>(id)] = true;
        if (!writer.Add(id)) {
            result.m_End = PassEnd::Stale;
            return result;
        }
        ++result.m_Rows;
        if (++sinceCheck == kStopCheck) {
            sinceCheck = 0;
            if (stop && stop->load(std::memory_order_relaxed)) {
                result.m_End = PassEnd::Stopped;
                break;
            }
        }
        id = link(chain[id]);
    }
    if (!writer.Flush() && result.m_End == PassEnd::Done)
        result.m_End = PassEnd::Stale;
    return result;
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
