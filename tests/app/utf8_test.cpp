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

} // namespace
