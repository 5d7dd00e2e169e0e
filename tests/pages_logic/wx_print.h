// Lets GoogleTest print wxString values as text in failure messages, and
// builds the lists of lines the wrapping tests expect.
#pragma once

#include <wx/string.h>

#include <initializer_list>
#include <ostream>
#include <vector>

inline void PrintTo(const wxString& text, std::ostream* os) { *os << '"' << text.utf8_string() << '"'; }

inline std::vector<wxString> Lines(std::initializer_list<const char*> texts)
{
    std::vector<wxString> out;
    for (const char* t : texts)
        out.push_back(t);
    return out;
}
