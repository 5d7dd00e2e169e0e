// The person of the loaded database with the longest filmography, for the
// tests that want a page with many credits.
#pragma once

#include "app/schema.h"
#include "pages/filmography_logic.h"

#include <cstddef>

namespace guitest {

// Its row (0 when no person has a credit).
inline int BusiestPerson()
{
    int person = 0;
    size_t longest = 0;
    for (int r = 1; r < PersonTable.GetSize(); ++r) {
        const size_t n = PersonCredits(r).size();
        if (n > longest) {
            longest = n;
            person = r;
        }
    }
    return person;
}

} // namespace guitest
