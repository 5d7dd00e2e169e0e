// The cast order.
#include "pages/cast_order_logic.h"

#include "app/textkeys.h"

namespace {
constexpr int kOrderName = 2;
constexpr int kOrderProfession = 5;
} // namespace

std::vector<int> OrderCastCredits(const std::vector<int>& persons, int order, const CastOrderSource& source)
{
    const int n = static_cast<int>(persons.size());
    std::vector<int> result;
    if (n == 0)
        return result;
    result.reserve(n);
    if (order == kOrderProfession) {
        for (int e = 0; e < n; ++e)
            result.push_back(e);
        return result;
    }
    const bool byName = order == kOrderName;
    // The list: next[0] is the head, element e + 1 stands for credit e.
    std::vector<int> next(n + 1, 0);
    std::vector<int> rating(n + 1, 0);
    // Every name is read once rather than at every step of the walk.
    std::vector<wxString> names, keys;
    if (byName) {
        names.resize(n + 1);
        keys.resize(n + 1);
        for (int e = 1; e <= n; ++e) {
            names[e] = source.m_Name(persons[e - 1]);
            keys[e] = MakeSortKey(names[e]);
        }
    }
    next[0] = 1;
    if (!byName)
        rating[1] = source.m_Rating(persons[0]);
    for (int e = 2; e <= n; ++e) {
        if (persons[e - 1] == persons[e - 2]) {
            // The same person as the element just inserted: right after it.
            next[e] = next[e - 1];
            next[e - 1] = e;
            if (!byName)
                rating[e] = rating[e - 1];
            continue;
        }
        int r = 0;
        if (!byName)
            rating[e] = r = source.m_Rating(persons[e - 1]);
        int before = 0;
        int x = next[0];
        while (x != 0) {
            const bool goesBefore = byName ? CompareKeyToTitle(keys[e], names[x]) < 0
                                           : r > 0 && (rating[x] == 0 || rating[x] > r);
            if (goesBefore)
                break;
            before = x;
            x = next[x];
        }
        next[e] = x;
        next[before] = e;
    }
    for (int x = next[0]; x != 0; x = next[x])
        result.push_back(x - 1);
    return result;
}
