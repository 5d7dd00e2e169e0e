// The strict UTF-8 check of the text that enters the program, from one table
// of byte sequences at and beyond every boundary.
#include "app/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrictUtf8, only_well_formed_utf8_up_to_u10ffff_passes)
{
    struct Row {
        const char* tag;
        std::string bytes;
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
        wxString text = "old";
        EXPECT_EQ(utf8::Decode(row.bytes.data(), row.bytes.size(), text), row.strict) << row.tag;
        if (row.strict) {
            EXPECT_TRUE(utf8::IsEncodable(text)) << row.tag;
            const wxScopedCharBuffer back = text.utf8_str();
            EXPECT_EQ(std::string(back.data(), back.length()), row.bytes) << row.tag << ": reads back";
        } else {
            EXPECT_TRUE(text.empty()) << row.tag;
        }
    }
}

TEST(StrictUtf8, texts_beyond_unicode_are_not_encodable)
{
    EXPECT_TRUE(utf8::IsEncodable(wxString()));
    EXPECT_TRUE(utf8::IsEncodable(wxString::FromUTF8("Am\xC3\xA9lie \xF0\x9F\x8E\xAC")));
    EXPECT_FALSE(utf8::IsEncodable(wxString(wxUniChar(0x110000))));
    EXPECT_FALSE(utf8::IsEncodable("a" + wxString(wxUniChar(0xD800))));
}

// Every range of the format characters at both its ends, and the code points
// just outside them.
TEST(StrictUtf8, format_characters_are_told_at_every_edge_of_their_ranges)
{
    const char32_t format[] = {0x00AD, 0x0600, 0x0605, 0x061C, 0x06DD, 0x070F, 0x0890, 0x0891, 0x08E2,
                               0x180E, 0x200B, 0x200D, 0x200F, 0x202A, 0x202E, 0x2060, 0x2064, 0x2066,
                               0x206F, 0xFEFF, 0xFFF9, 0xFFFB, 0x110BD, 0x110CD, 0x13430, 0x1343F,
                               0x1BCA0, 0x1BCA3, 0x1D173, 0x1D17A, 0xE0001, 0xE0020, 0xE007F};
    const char32_t other[] = {0, 'a', 0x0A, 0x7F, 0x85, 0x00AC, 0x00AE, 0x05FF, 0x0606, 0x200A, 0x2010,
                              0x2028, 0x2029, 0x2065, 0x202F, 0xFEFE, 0xFF00, 0xFFFC, 0x13440, 0x1D17B,
                              0xE0000, 0xE0002, 0xE0080, 0x10FFFF};
    for (char32_t c : format)
        EXPECT_TRUE(utf8::IsFormatCharacter(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : other)
        EXPECT_FALSE(utf8::IsFormatCharacter(c)) << std::hex << static_cast<unsigned>(c);
}

} // namespace
