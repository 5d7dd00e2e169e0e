// The strict UTF-8 check (RFC 3629) of the bytes that enter the program from
// files, settings, names, programs' output and the clipboard. The toolkit's
// own decoder lets through sequences above U+10FFFF and surrogates, which it
// later refuses to encode again (with an assertion), so such text is stopped
// at the door instead. The texts made of checked bytes: app/utf8.h.
#pragma once

#include <cstddef>
#include <string>

namespace utf8 {

// Whether the bytes are well-formed UTF-8: every sequence complete and in
// its shortest form, no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF.
bool IsStrict(const char* data, size_t size);
inline bool IsStrict(const std::string& bytes) { return IsStrict(bytes.data(), bytes.size()); }

// Whether the code point is a format character (Unicode category Cf, as of
// Unicode 15): the invisible marks that steer how text around them is shown,
// such as the bidirectional overrides and isolates (U+202A to U+202E, U+2066
// to U+2069), the zero-width space and joiners (U+200B to U+200D), the soft
// hyphen and the byte-order mark used inside a text. Shown, text holding one
// may read as another text than it is.
bool IsFormatCharacter(char32_t code);

} // namespace utf8
