// A movie's title as it stands in a user's file names: the display title
// with the path separator and the bytes outside ASCII made '_', so that the
// scan benchmarks' trees hold names a scan matches.
#pragma once

#include "app/schema.h"
#include "app/textkeys.h"

#include <string>

inline std::string TitleAsFileName(int movieRow)
{
    std::string title(latin1::DisplayTitle(std::string(col::Title(MovieTable[movieRow]))));
    for (char& c : title)
        if (c == '/' || static_cast<unsigned char>(c) >= 0x80)
            c = '_';
    return title;
}
