// Tests of the text keys: accent groups, folded comparison, title articles,
// sort keys and the key-to-title comparison, from tables of cases.
#include "app/textkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts in the tables are ISO 8859-1 bytes written with \x escapes.
wxString W(const std::string& bytes) { return latin1::ToWx(bytes); }

TEST(TextKeys, alphabet_index_by_group)
{
    struct Case { unsigned ch; int bucket; const char* tag; };
    const Case cases[] = {
        {'0', 0, "digit 0"},        {'9', 9, "digit 9"},        {'a', 10, "a"},
        {'z', 35, "z"},             {'A', -1, "upper A has none"}, {0xC9, 14, "upper E acute"},
        {0xE9, 14, "e acute"},      {0xDE, 11, "upper thorn"},  {0xFE, 11, "thorn"},
        {0xDF, -1, "sharp s"},      {0xD7, -1, "times"},        {0xF7, -1, "divide"},
        {0xF0, 13, "eth"},          {0xD0, 13, "upper eth"},    {0xF8, 24, "o slash"},
        {0xD8, 24, "upper o slash"}, {0xFF, 34, "y diaeresis"}, {0xDD, 34, "upper y acute"},
        {0xC6, 10, "ae ligature"},  {0xF1, 23, "n tilde"},      {0xFC, 30, "u diaeresis"},
        {0xE7, 12, "c cedilla"},    {0xEF, 18, "i diaeresis"},  {0xA8, -1, "ISO 8859-15 s caron"},
        {' ', -1, "blank"},         {0x100, -1, "beyond Latin-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlphabetIndex(c.ch), c.bucket) << c.tag;
        if (c.ch <= 0xFF) {
            EXPECT_EQ(latin1::AlphabetIndex(static_cast<char>(c.ch)), c.bucket) << c.tag;
        }
    }
    EXPECT_EQ(WordBucket(W("\xE9" "cole")), 14);
    EXPECT_EQ(WordBucket(wxString()), -1);
    EXPECT_EQ(latin1::WordBucket("7th"), 7);
    EXPECT_EQ(MakeWordId(3, 14), 122);
}

TEST(TextKeys, fold_accent_folds_lower_case_letters_only)
{
    struct Case { unsigned ch; unsigned folded; const char* tag; };
    const Case cases[] = {
        {0xE0, 'a', "a grave"},     {0xE6, 'a', "ae"},       {0xE7, 'c', "c cedilla"},
        {0xEB, 'e', "e diaeresis"}, {0xEC, 'i', "i grave"},  {0xF0, 'd', "eth"},
        {0xF1, 'n', "n tilde"},     {0xF8, 'o', "o slash"},  {0xFC, 'u', "u diaeresis"},
        {0xFD, 'y', "y acute"},     {0xFF, 'y', "y diaeresis"}, {0xDE, 'b', "upper thorn"},
        {0xFE, 0xFE, "thorn unchanged"}, {0xC9, 0xC9, "upper E acute unchanged"},
        {0xDF, 0xDF, "sharp s"},    {0xF7, 0xF7, "divide"},  {'Q', 'Q', "ASCII"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldAccent(c.ch), c.folded) << c.tag;
    // The comparison fold also takes upper-case members, the thorn and the
    // ISO 8859-15 letters to their base letters.
    EXPECT_EQ(FoldKeyChar(0xFE), unsigned('b'));
    EXPECT_EQ(FoldKeyChar(0xC9), unsigned('e'));
    EXPECT_EQ(FoldKeyChar(0xA8), unsigned('s'));
    EXPECT_EQ(FoldKeyChar(0xBD), unsigned('o'));
    EXPECT_EQ(FoldKeyChar(0xDF), 0xDFu);
}

TEST(TextKeys, compare_folded_orders_by_folded_code)
{
    struct Case { const char* a; const char* b; int result; };
    const Case cases[] = {
        {"abc", "abd", -1}, {"abc", "ab", 1},  {"ab", "abc", -1},
        {"caf\xE9", "cafe", 0}, {"Abc", "abc", -1}, {"", "", 0},
        {"", "a", -1},      {"\xE9t\xE9", "ete", 0}, {"b", "\xE0", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFolded(W(c.a), W(c.b)), c.result) << c.a << " / " << c.b;
        EXPECT_EQ(latin1::CompareFolded(c.a, c.b), c.result) << c.a << " / " << c.b;
    }
}

TEST(TextKeys, move_title_article_examines_one_comma)
{
    struct Case { const char* title; const char* article; const char* rest; };
    const Case cases[] = {
        {"Matrix, The", "The", "Matrix"},
        {"Matrix, the", "The", "Matrix"},
        {"Matrix, Those", "", "Matrix, Those"},  // no article of four letters
        {"A, An", "An", "A"},                    // length 5
        {"Foo,x y", "", "Foo,x y"},              // comma not followed by a blank
        {"Avventura, l'", "L'", "Avventura"},
        {"Mind, A", "A", "Mind"},
        {"Abc", "", "Abc"},                      // shorter than 5
        {"Paris, Texas", "", "Paris, Texas"},
        {"Boot, Das", "", "Boot, Das"},          // not a listed article
        {"Bande, Los", "Los", "Bande"},
    };
    for (const Case& c : cases) {
        std::string t = c.title;
        EXPECT_EQ(latin1::MoveTitleArticle(t), c.article) << c.title;
        EXPECT_EQ(t, c.rest) << c.title;
        wxString w = W(c.title);
        EXPECT_EQ(latin1::FromWx(MoveTitleArticle(w)), c.article) << c.title;
        EXPECT_EQ(latin1::FromWx(w), c.rest) << c.title;
    }
}

TEST(TextKeys, bracket_title_article_handles_both_forms)
{
    struct Case { const char* title; const char* bracketed; };
    const Case cases[] = {
        {"The Matrix", "Matrix, (The)"},
        {"Matrix, The", "Matrix, (The)"},
        {"L'Avventura", "Avventura, (L')"},
        {"A Beautiful Mind", "Beautiful Mind, (A)"},
        {"\"The Simpsons\"", "\"Simpsons\", (The)"},
        {"Them!", "Them!"},
        {"I Am Legend", "I Am Legend"},
        {"Die Hard", "Die Hard"},          // the blank at 3 makes "die" the only candidate
        {"Les", "Les"},                    // shorter than 5
        {"Matrix, (The)", "Matrix, (The)"},
        {"La Dolce Vita", "Dolce Vita, (La)"},
        {"An American Tail", "American Tail, (An)"},
        {"Une Femme", "Femme, (Une)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(latin1::BracketTitleArticle(c.title), c.bracketed) << c.title;
        EXPECT_EQ(latin1::FromWx(BracketTitleArticle(W(c.title))), c.bracketed) << c.title;
    }
    for (const char* t : {"The Matrix", "Matrix, The", "Matrix, (The)"})
        EXPECT_EQ(latin1::SplitTitle(t), "Matrix") << t;
    EXPECT_EQ(latin1::SplitTitleParen("Up, (The) [x]"), "Up");
    EXPECT_EQ(latin1::SplitTitleParen("Up"), "Up");
}

TEST(TextKeys, display_title_puts_the_article_in_front)
{
    struct Case { const char* stored; const char* shown; };
    const Case cases[] = {
        {"Matrix, (The)", "The Matrix"},
        {"Matrix, (The) [x]", "The Matrix [x]"},
        {"Avventura, (L')", "L'Avventura"},
        {"Alien", "Alien"},
        {"\"Simpsons\", (The)", "The \"Simpsons\""},
        {"Broken, (The", "Broken, (The"},   // never closed: shown as stored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(latin1::DisplayTitle(c.stored), c.shown) << c.stored;
        EXPECT_EQ(latin1::FromWx(DisplayTitle(W(c.stored))), c.shown) << c.stored;
    }
}

TEST(TextKeys, sort_key_lowers_and_joins_separators)
{
    struct Case { const char* text; const char* key; };
    const Case cases[] = {
        {"The Matrix: Reloaded", "the matrix reloaded"},
        {"\xC9" "COLE", "\xE9" "cole"},
        {"Stra\xDF" "e", "stra e"},
        {"  Hello,  World.  ", "hello world"},
        {"", ""},
        {"\xDE" "or", "\xFE" "or"},
        {"\xA6" "koda \xBE", "\xA8" "koda \xFF"},
        {"\xBC" "uvre", "\xBD" "uvre"},
        {"a\xD7" "b\xF7" "c", "a b c"},
        {"...", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(latin1::MakeSortKey(c.text), c.key) << c.text;
        EXPECT_EQ(latin1::FromWx(MakeSortKey(W(c.text))), c.key) << c.text;
    }
    // A letter beyond Latin-1 is part of the key as it is; punctuation
    // beyond Latin-1 separates words.
    EXPECT_EQ(MakeSortKey(wxString(L"a\u0160b")), wxString(L"a\u0160b"));
    EXPECT_EQ(MakeSortKey(wxString(L"a\u2013b")), wxString("a b"));
}

TEST(TextKeys, key_against_title)
{
    struct Case { const char* key; const char* title; int result; };
    const Case cases[] = {
        {"matrix", "Matrix, (The)", 0},
        {"matrix", "Matrix Reloaded, (The)", -1},
        {"matrix reloaded", "Matrix, (The)", 1},
        {"amelie", "Am\xE9lie", 0},
        {"am\xE9lie", "Am\xE9lie", 0},
        {"", "...", 0},
        {"", "Alien", -1},
        {"alien", "Alien [director's cut]", 0},
        {"alien", "Aliens", -1},
        {"aliens", "Alien", 1},
        {"b", "a", 1},
        {"a", "b", -1},
        {"dts", "DTS ES", -1},
        {"hello world", "Hello,   World!", 0},
        {"zorro", "\xC9" "cole", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(latin1::CompareKeyToTitle(c.key, c.title), c.result) << c.key << " / " << c.title;
        EXPECT_EQ(CompareKeyToTitle(W(c.key), W(c.title)), c.result) << c.key << " / " << c.title;
    }
}

// The vocabulary code finds an entry by comparing the key of a new text with
// the stored texts; a text that did not match its own key would be added
// again every time it is stored. Every byte value, alone and between letters,
// in upper and lower case surroundings.
TEST(TextKeys, every_text_matches_its_own_key)
{
    for (unsigned b = 1; b < 256; ++b) {
        const std::string c(1, static_cast<char>(b));
        const std::vector<std::string> texts = {c, "a" + c + "b", c + c + "Z", "Mo" + c, c + " x", "\xC9t" + c};
        for (const std::string& t : texts) {
            const std::string key = latin1::MakeSortKey(t);
            EXPECT_EQ(latin1::CompareKeyToTitle(key, t), 0) << "byte 0x" << std::hex << b << " in \"" << t << "\"";
            EXPECT_EQ(CompareKeyToTitle(MakeSortKey(W(t)), W(t)), 0) << "byte 0x" << std::hex << b;
        }
    }
}

TEST(TextKeys, thorn_and_iso_8859_15_letters_match_their_keys)
{
    // The cases that used to fail: the key kept the letter while the title
    // side folded it (thorn) or read it as a separator (0xA6 to 0xBE).
    for (const char* t : {"\xDE" "ingvellir", "\xFE" "ing", "\xA6" "koda", "\xA8" "ar", "\xB4" "izek",
                          "\xB8" "ena", "\xBC" "uvre", "\xBD" "il", "\xBE" "ves"}) {
        EXPECT_EQ(latin1::CompareKeyToTitle(latin1::MakeSortKey(t), t), 0) << t;
    }
    // They sort with their base letters.
    EXPECT_EQ(latin1::CompareKeyToTitle(latin1::MakeSortKey("\xA6" "koda"), "Smith"), -1);
    EXPECT_EQ(latin1::CompareKeyToTitle(latin1::MakeSortKey("\xA6" "koda"), "Sally"), 1);
}

} // namespace

namespace {

wxString U8(const char* utf8) { return wxString::FromUTF8(utf8); }

// The stored form of texts: ISO 8859-1 characters as their bytes, every
// other character as the escape "\x1AU+<hex>\x1A", and back again.
TEST(StoredText, characters_beyond_latin1_are_escaped_and_every_text_comes_back)
{
    struct Case { const char* text; std::string stored; } cases[] = {
        {"", ""},
        {"Casablanca (1942).mkv", "Casablanca (1942).mkv"},
        {"L\xC3\xA9on \xC2\xA4 \xC3\xBF", "L\xE9on \xA4 \xFF"},
        {"\xE2\x82\xAC", "\x1AU+20AC\x1A"},
        {"/home/\xC5\x82ukasz", "/home/\x1AU+0142\x1Aukasz"},
        {"\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA", "\x1AU+30D3\x1A\x1AU+30C7\x1A\x1AU+30AA\x1A"},  // ビデオ
        {"\xF0\x9F\x8E\xAC", "\x1AU+1F3AC\x1A"},
        {"\xF4\x8F\xBF\xBF", "\x1AU+10FFFF\x1A"},
        {"a\x1A" "b", "a\x1AU+001A\x1A" "b"}, // the mark itself
        {"\xC4\x80" "A", "\x1AU+0100\x1A" "A"}, // a hex letter after the escape
    };
    for (const Case& c : cases) {
        const wxString text = U8(c.text);
        EXPECT_EQ(latin1::FromWx(text), c.stored) << c.text;
        EXPECT_EQ(latin1::ToWx(c.stored), text) << c.text;
        EXPECT_EQ(latin1::ToWx(c.stored.c_str()), text) << c.text;
    }
    // Every ISO 8859-1 text but the mark keeps its very bytes both ways.
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x1A)
            all += static_cast<char>(b);
    EXPECT_EQ(latin1::FromWx(latin1::ToWx(all)), all);
    EXPECT_EQ(latin1::ToWx(all).length(), all.size());
}

TEST(StoredText, bytes_that_are_no_exact_escape_read_as_they_are)
{
    const std::string cases[] = {
        "\x1A",                 "\x1AU+20AC",          "\x1AU+20A\x1A",      "\x1Au+20AC\x1A",
        "\x1AU+20ac\x1A",       "\x1AU 20AC\x1A",      "\x1AU+1234567\x1A",  "\x1AU+020AC\x1A",
        "\x1AU+00E9\x1A",       "\x1AU+D800\x1A",      "\x1AU+110000\x1A",   "x\x1A\x1AU+20AC",
    };
    for (const std::string& bytes : cases) {
        const wxString read = latin1::ToWx(bytes);
        ASSERT_EQ(read.length(), bytes.size()) << "one character a byte";
        for (size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(static_cast<unsigned>(read[i].GetValue()), static_cast<unsigned char>(bytes[i]));
    }
    // An exact escape beside a loose mark is still read.
    EXPECT_EQ(latin1::ToWx(std::string("\x1A\x1AU+20AC\x1A")), wxString(wxUniChar(0x1A)) + U8("\xE2\x82\xAC"));
}

TEST(StoredText, letters_of_other_scripts_make_keys_of_their_own_and_their_punctuation_separates)
{
    struct Case { const char* text; const char* key; } cases[] = {
        {"\xD0\x9C\xD0\xBE\xD1\x81", "\xD0\x9C\xD0\xBE\xD1\x81"},
        {"\xE6\x98\xA0\xE7\x94\xBB  Vid\xC3\xA9os", "\xE6\x98\xA0\xE7\x94\xBB vid\xC3\xA9os"},
        {"A\xE2\x80\x93" "B", "a b"},             // en dash
        {"\xE2\x80\x9CNoir\xE2\x80\x9D", "noir"}, // quotation marks
        {"10 \xE2\x82\xAC", "10"},
        {"\xE3\x80\x8C\xE6\x98\xA0\xE3\x80\x8D", "\xE6\x98\xA0"}, // CJK brackets
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSortKey(U8(c.text)), U8(c.key)) << c.text;
        EXPECT_EQ(CompareKeyToTitle(MakeSortKey(U8(c.text)), U8(c.text)), 0) << c.text;
    }
    // Two names in Cyrillic are two entries, in the order of their codes.
    const wxString a = U8("\xD0\x9B\xD0\xB5\xD0\xBD"), b = U8("\xD0\x9C\xD0\xBE\xD1\x81");
    EXPECT_LT(CompareKeyToTitle(MakeSortKey(a), b), 0);
    EXPECT_GT(CompareKeyToTitle(MakeSortKey(b), a), 0);
    EXPECT_LT(CompareKeyToTitle(MakeSortKey(U8("zorro")), a), 0) << "Latin-1 first";
}

TEST(StoredText, ascii_lower_changes_only_ascii_letters)
{
    EXPECT_EQ(AsciiLower(U8("AVI \xC3\x89TAG\xC3\x88RE \xC4\xB0I")), U8("avi \xC3\x89tag\xC3\x88re \xC4\xB0i"));
}

} // namespace
