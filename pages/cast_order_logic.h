// The order of a movie's credits in its cast grid: Profession keeps the
// database order; Name sorts by the folded name and Personal Rating from
// "excellent" to "awful" with the persons not rated last. Both keep equal
// keys in database order and the consecutive credits of one person together,
// as an insertion into a linked list does.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

struct CastOrderSource {
    // The person's name (Name order).
    std::function<wxString(int person)> m_Name;
    // The person's rating bits, 1 "excellent" to 7 "awful", 0 not rated
    // (Personal Rating order).
    std::function<int(int person)> m_Rating;
};

// The credits' positions (0-based, into `persons`, which holds the credits'
// person rows in database order) in the grid's order for the SortOrder code:
// 5 Profession, 2 Name, any other code Personal Rating.
std::vector<int> OrderCastCredits(const std::vector<int>& persons, int order, const CastOrderSource& source);
