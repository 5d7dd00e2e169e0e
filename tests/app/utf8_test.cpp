// The strict UTF-8 check of the text that enters the program, from one table
// of byte sequences at and beyond every boundary.
#include "app/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row goes through both entry points: IsStrict, which only judges the bytes, and Decode,
// which judges them and fills a text. The two must give the same verdict, so a rule changed in one
// without the other fails here under the row's tag.
TEST(StrictUtf8, only_well_formed_utf8_up_to_u10ffff_passes)
{
    struct Row {
        const char* tag;
        // Held as a std::string because the length must travel with the bytes: a plain C string
        // would end the "a\0b" row after its first character.
        std::string bytes;
        // Neighbouring rows differ by one code point across a limit. F4 8F BF BF decodes to
        // 0x10FFFF and F4 90 80 80 to 0x110000; ED 9F BF is 0xD7FF, just before the surrogates
        // that ED A0 80 opens at 0xD800. The overlong rows hold values that a shorter form can
        // carry: C0 AF is 0x2F, which fits one byte, and E0 9F BF is 0x7FF, which fits two.
        bool strict;
    } rows[] = {
        {"empty", "", true},
        {"ASCII", "the abyss\n", true},
        {"a NUL byte is a character", std::string("a\0b", 3), true},
        {"two bytes", "caf\xC3\xA9", true},
        {"three bytes", "\xE2\x98\xBA", true},
        {"four bytes", "\xF0\x9F\x8E\xAC", true},
        {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"just above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead bytes F5 to FF", "\xF5\x80\x80\x80", false},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", false},
        {"the first surrogate", "\xED\xA0\x80", false},
        {"the last surrogate", "\xED\xBF\xBF", false},
        {"just below the surrogates", "\xED\x9F\xBF", true},
        {"just above the surrogates", "\xEE\x80\x80", true},
        {"an overlong two-byte slash", "\xC0\xAF", false},
        {"C1 leads are overlong", "\xC1\xBF", false},
        {"an overlong three-byte form", "\xE0\x9F\xBF", false},
        {"the first three-byte form", "\xE0\xA0\x80", true},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
        {"a lone continuation byte", "a\x80", false},
        {"a sequence cut at the end", "\xE2\x98", false},
        {"a sequence cut by ASCII", "\xE2\x98" "a", false},
        {"Latin-1 text", "caf\xE9", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(utf8::IsStrict(row.bytes), row.strict) << row.tag;
        // Starts out filled, so that the check for an empty text after a refusal proves that
        // Decode cleared it. For the empty row, which passes, the old content must go as well.
        wxString text = "old";
        EXPECT_EQ(utf8::Decode(row.bytes.data(), row.bytes.size(), text), row.strict) << row.tag;
        if (row.strict) {
            EXPECT_TRUE(utf8::IsEncodable(text)) << row.tag;
            const wxScopedCharBuffer back = text.utf8_str();
            // Built from pointer and length, since the row with a NUL byte would otherwise be
            // compared only up to that byte.
            EXPECT_EQ(std::string(back.data(), back.length()), row.bytes) << row.tag << ": reads back";
        } else {
            EXPECT_TRUE(text.empty()) << row.tag;
        }
    }
}

// A wxString can hold values that UTF-8 has no form for, so a text that did not come through
// Decode needs this check of its own.
TEST(StrictUtf8, texts_beyond_unicode_are_not_encodable)
{
    EXPECT_TRUE(utf8::IsEncodable(wxString()));
    EXPECT_TRUE(utf8::IsEncodable(wxString::FromUTF8("Am\xC3\xA9lie \xF0\x9F\x8E\xAC")));
    // 0x110000 is the first value past the last code point, U+10FFFF.
    EXPECT_FALSE(utf8::IsEncodable(wxString(wxUniChar(0x110000))));
    // The lone surrogate stands behind a plain letter, so a check that looked at the first
    // character only would not pass.
    EXPECT_FALSE(utf8::IsEncodable("a" + wxString(wxUniChar(0xD800))));
}

// The invisible format characters, at both edges of their ranges, and the
// visible or control characters beside them, which are no format characters.
TEST(StrictUtf8, format_characters_are_the_invisible_marks_of_category_cf)
{
    struct Row {
        const char* tag;
        // Wide enough for the tag characters, such as 0xE007F, which do not fit 16 bits.
        char32_t code;
        bool format;
    } rows[] = {
        {"the soft hyphen", 0x00AD, true},
        {"the no-break space before it", 0x00A0, false},
        {"the registered sign after it", 0x00AE, false},
        {"the Arabic number sign", 0x0600, true},
        {"the Arabic letter mark", 0x061C, true},
        {"the Mongolian vowel separator", 0x180E, true},
        {"the zero-width space", 0x200B, true},
        {"the zero-width joiner", 0x200D, true},
        {"the right-to-left mark", 0x200F, true},
        {"the hyphen after it", 0x2010, false},
        {"the left-to-right embedding", 0x202A, true},
        {"the right-to-left override", 0x202E, true},
        {"the narrow no-break space after it", 0x202F, false},
        {"the word joiner", 0x2060, true},
        {"the invisible plus", 0x2064, true},
        {"the unassigned U+2065", 0x2065, false},
        {"the right-to-left isolate", 0x2067, true},
        {"the pop directional isolate", 0x2069, true},
        {"the nominal digit shapes", 0x206F, true},
        {"the zero-width no-break space", 0xFEFF, true},
        {"the interlinear annotation anchor", 0xFFF9, true},
        {"the replacement character", 0xFFFD, false},
        {"the last Egyptian hieroglyph format control", 0x1343F, true},
        {"a musical symbol beam", 0x1D173, true},
        {"the language tag", 0xE0001, true},
        {"the tag latin small letter a", 0xE0061, true},
        {"the cancel tag", 0xE007F, true},
        {"the variation selector 17 after the tags", 0xE0100, false},
        {"a plain letter", 'a', false},
        {"a tab, a control character", 0x09, false},
        {"a C1 control", 0x85, false},
    };
    // The block from 0x2060 to 0x206F has a hole: 0x2064 and 0x2067 are format characters but
    // 0x2065 is not, so one range over the whole block would fail.
    for (const Row& row : rows)
        EXPECT_EQ(utf8::IsFormatCharacter(row.code), row.format) << row.tag;
}

} // namespace
