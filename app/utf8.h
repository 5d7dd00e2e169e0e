// Strict UTF-8 (RFC 3629), as the program checks text where it enters from
// files, settings, names and the clipboard. The toolkit's own decoder lets
// through sequences above U+10FFFF, which it later refuses to encode again
// (with an assertion), so such text is stopped at the door instead.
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
