// Strict UTF-8 (RFC 3629), as the program checks text where it enters from
// files, settings, names and the clipboard: the text of checked bytes, and
// whether a text can be encoded again. The check of the bytes itself is the
// platform layer's (platform/utf8.h), which the programs' output needs too.
#pragma once

#include "platform/utf8.h"

#include <wx/string.h>

#include <cstddef>
#include <string>

namespace utf8 {

// The text of strictly well-formed bytes; false, with the text empty,
// otherwise.
bool Decode(const char* data, size_t size, wxString& text);

// Whether a text holds only Unicode scalar values, the characters UTF-8 can
// encode (no surrogate, nothing above U+10FFFF).
bool IsEncodable(const wxString& text);

} // namespace utf8
