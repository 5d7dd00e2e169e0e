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

// Whether the code point is a format character (Unicode category Cf): the
// zero-width joiners and spaces, the byte order mark, the directional marks,
// embeddings and isolates, the soft hyphen, the tags. Each draws nothing, or
// changes how its neighbours are drawn, so two texts that differ only by one
// look alike.
bool IsFormatCharacter(char32_t c);

} // namespace utf8
