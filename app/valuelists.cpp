// Canonical order of value lists and the find-or-add of vocabulary entries.
#include "app/valuelists.h"

#include "app/schema.h"
#include "app/textkeys.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Takes the next item off the front of the text, terminator included; a last
// item without its separator gets one.
std::wstring TakeItem(std::wstring& text)
{
    const size_t end = text.find(ValueListSeparator);
    std::wstring item;
    if (end == std::wstring::npos) {
        item = text;
        item += ValueListSeparator;
        text.clear();
    } else {
        item = text.substr(0, end + 1);
        text.erase(0, end + 1);
    }
    return item;
}

std::wstring ToWide(const wxString& s) { return s.ToStdWstring(); }

} // namespace

void SortValueList(wxString& list)
{
    std::wstring rest = ToWide(list);
    std::vector<std::wstring> items;
    const std::wstring blank = std::wstring(L" ") + ValueListSeparator;
    while (!rest.empty()) {
        std::wstring item = TakeItem(rest);
        if (item != blank)
            items.push_back(std::move(item));
    }
    // Inserting each item before the first greater one and dropping equal
    // ones gives the ascending sequence of distinct items.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    std::wstring result;
    for (const auto& item : items)
        result += item;
    list = wxString(result);
}

void SortPairedLists(wxString& first, wxString& second)
{
    std::wstring a = ToWide(first);
    std::wstring b = ToWide(second);
    if (std::count(a.begin(), a.end(), ValueListSeparator) < 2)
        return;

    // The pairs kept so far, in their final order.
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    const std::wstring emptyItem(1, ValueListSeparator);
    while (!a.empty()) {
        std::wstring u = TakeItem(a);
        std::wstring v = b.empty() ? emptyItem : TakeItem(b);

        // The place is decided by the second item: longer first, then greater
        // first; equal second items keep the first items ascending. The first
        // item is compared with the text of the first list from that pair on,
        // over u's length, as the list is laid out.
        size_t k = 0;
        bool duplicate = false;
        for (; k < pairs.size(); ++k) {
            const std::wstring& rb = pairs[k].second;
            if (rb.size() < v.size())
                break;
            if (rb.size() == v.size()) {
                if (rb == v) {
                    if (pairs[k].first == u) {
                        duplicate = true;
                        break;
                    }
                    std::wstring tail;
                    for (size_t j = k; j < pairs.size() && tail.size() < u.size(); ++j)
                        tail += pairs[j].first;
                    if (tail.substr(0, u.size()) > u)
                        break;
                } else if (rb < v) {
                    break;
                }
            }
        }
        if (!duplicate)
            pairs.insert(pairs.begin() + k, {std::move(u), std::move(v)});
    }

    std::wstring ra, rb;
    for (const auto& p : pairs) {
        ra += p.first;
        rb += p.second;
    }
    first = wxString(ra);
    second = wxString(rb);
}

std::vector<wxString> SplitValueList(const wxString& list)
{
    std::vector<wxString> out;
    std::wstring rest = ToWide(list);
    while (!rest.empty()) {
        std::wstring item = TakeItem(rest);
        item.pop_back();
        out.push_back(wxString(item));
    }
    return out;
}


int FindOrAddName(c4_View& vocabulary, const wxString& name, int lastReserved)
{
    if (name.empty())
        return 0;
    // Keys are made of the texts as they read, escapes decoded (a stored
    // escape's own letters would sort it among other words).
    const std::string text = latin1::FromWx(name);
    const wxString key = MakeSortKey(name);
    int size = vocabulary.GetSize();
    if (size == 0) {
        // Every vocabulary has its head; a view without one gets it first.
        vocabulary.SetSize(1);
        size = 1;
    }

    // Walk the chain; a link outside the view, or back to a row already
    // seen, ends it there (the chain is damaged; nothing is followed past it).
    std::vector<char> inChain(size, 0);
    inChain[0] = 1;
    int previous = 0;
    int row = col::Next(vocabulary[0]);
    while (row != 0) {
        if (!InRange(row, size) || inChain[row]) {
            row = 0;
            break;
        }
        inChain[row] = 1;
        const int c = CompareKeyToTitle(key, latin1::ToWx((const char*)col::Text(vocabulary[row])));
        if (c == 0)
            return row;
        if (c < 0)
            break;
        previous = row;
        row = col::Next(vocabulary[row]);
    }

    // A free row is one past the reserved ones with an empty text that the
    // chain does not pass through (reusing a linked row would make a loop).
    int target = -1;
    for (int r = std::max(lastReserved + 1, 1); r < size; ++r) {
        if (!inChain[r] && ((const char*)col::Text(vocabulary[r]))[0] == '\0') {
            // A row the walk did not reach may still be linked further on.
            bool linked = false;
            for (int probe = row, steps = 0; probe != 0 && InRange(probe, size) && steps < size;
                 probe = col::Next(vocabulary[probe]), ++steps) {
                if (probe == r) {
                    linked = true;
                    break;
                }
            }
            if (!linked) {
                target = r;
                break;
            }
        }
    }
    if (target < 0) {
        c4_Row fresh;
        target = vocabulary.Add(fresh);
    }
    col::Text(vocabulary[target]) = text;
    col::Next(vocabulary[target]) = row;
    col::Next(vocabulary[previous]) = target;
    return target;
}
