// Text folding and title keys. The algorithms are written once as templates
// over the two string types; the helpers below give them a character code at
// a position and append a code.
#include "app/textkeys.h"

#include <cstdio>
#include <cstring>

namespace {

// The cast through unsigned char matters where char is signed: byte 0xE9 would otherwise become a
// huge number and miss the range tests on codes.
inline unsigned At(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }
inline unsigned At(const wxString& s, size_t i) { return static_cast<unsigned>(s[i].GetValue()); }
inline void Append(std::string& s, unsigned c) { s += static_cast<char>(c); }
inline void Append(wxString& s, unsigned c) { s += wxUniChar(c); }
// Lets one template body use the same ASCII literal with either string type; the wxString form
// takes ASCII text only.
template <class S> S Literal(const char* text);
template <> std::string Literal<std::string>(const char* text) { return text; }
template <> wxString Literal<wxString>(const char* text) { return wxString::FromAscii(text); }

inline unsigned Lower(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline unsigned Upper(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The accent groups in their order of trial: base letter, bucket, members.
struct AccentGroup {
    unsigned base;
    int bucket;
    // Both ranges include their ends, and the extras are single codes outside them. The groups
    // share no code, so a character belongs to one group at most.
    unsigned lo1, hi1, lo2, hi2, extra1, extra2;
};
// Fills an unused extra; it lies far above the highest character code, so no character compares
// equal to it.
constexpr unsigned kNone = 0xFFFFFFFF;
constexpr AccentGroup kGroups[] = {
    {'a', 10, 0xE0, 0xE6, 0xC0, 0xC6, kNone, kNone},
    {'b', 11, 0xDE, 0xDE, 0xFE, 0xFE, kNone, kNone},  // thorn
    {'c', 12, 0xE7, 0xE7, 0xC7, 0xC7, kNone, kNone},
    {'d', 13, 0xF0, 0xF0, 0xD0, 0xD0, kNone, kNone},  // eth
    {'e', 14, 0xE8, 0xEB, 0xC8, 0xCB, kNone, kNone},
    {'i', 18, 0xEC, 0xEF, 0xCC, 0xCF, kNone, kNone},
    {'n', 23, 0xF1, 0xF1, 0xD1, 0xD1, kNone, kNone},
    {'o', 24, 0xF2, 0xF6, 0xD2, 0xD6, 0xF8, 0xD8},
    {'u', 30, 0xF9, 0xFC, 0xD9, 0xDC, kNone, kNone},
    {'y', 34, 0xFD, 0xFD, 0xFF, 0xFF, 0xDD, kNone},
};

const AccentGroup* GroupOf(unsigned c)
{
    for (const AccentGroup& g : kGroups) {
        if ((c >= g.lo1 && c <= g.hi1) || (c >= g.lo2 && c <= g.hi2) || c == g.extra1 || c == g.extra2)
            return &g;
    }
    return nullptr;
}

// The ISO 8859-15 letters at 0xA6 to 0xBE: Š š Ž ž Œ œ Ÿ.
unsigned Iso15Base(unsigned c)
{
    // The result 0 means "none of these letters", which lets callers test it as a condition. The
    // two-letter ligatures fold to the single letter 'o', keeping one code for one character.
    switch (c) {
    case 0xA6: case 0xA8: return 's';
    case 0xB4: case 0xB8: return 'z';
    case 0xBC: case 0xBD: return 'o';
    case 0xBE: return 'y';
    default: return 0;
    }
}

template <class S> bool Contains(const S& s, const char* what)
{
    return s.find(Literal<S>(what)) != S::npos;
}

template <class S> int CompareFoldedT(const S& a, const S& b)
{
    const size_t na = a.length(), nb = b.length();
    for (size_t i = 0;; ++i) {
        if (i >= na)
            return i >= nb ? 0 : -1;
        if (i >= nb)
            return 1;
        unsigned ca = At(a, i), cb = At(b, i);
        // Folding is tried only on codes that differ, and letters that fold alike let the loop go
        // on, so "é" and "e" compare equal. When one text is the beginning of the other, the
        // shorter sorts first.
        if (ca != cb) {
            ca = FoldAccent(ca);
            cb = FoldAccent(cb);
            if (ca > cb)
                return 1;
            if (ca < cb)
                return -1;
        }
    }
}

bool IsArticle(const std::string& lower)
{
    static const char* const kArticles[] = {"a",   "an",  "le",  "la",  "l'",  "un",  "il",  "el",
                                            "the", "les", "las", "los", "des", "der", "den", "ett",
                                            "une", "una"};
    for (const char* a : kArticles) {
        if (lower == a)
            return true;
    }
    return false;
}

template <class S> std::string LowerAscii(const S& s, size_t from, size_t count)
{
    std::string out;
    for (size_t i = from; i < from + count && i < s.length(); ++i) {
        unsigned c = Lower(At(s, i));
        // A character beyond ASCII becomes a byte that occurs in no article. Each character still
        // gives one byte, so the result has the length asked for unless the text ends earlier.
        out += c < 0x80 ? static_cast<char>(c) : '\x01';
    }
    return out;
}

template <class S> S MoveTitleArticleT(S& title)
{
    const size_t n = title.length();
    // Five characters are the least that the look back to n - 5 needs; without this test the
    // unsigned subtraction would wrap round.
    if (n < 5)
        return S();
    size_t k = 0;
    // k becomes the article's length, found from where the comma stands before the end. In
    // "Matrix, The" the comma is at n - 5, so k = 3; in "Avventura, L'" it is at n - 4, so k = 2.
    if (At(title, n - 3) == ',') {
        if (At(title, n - 2) == ' ')
            k = 1;
    } else if (At(title, n - 4) == ',') {
        if (At(title, n - 3) == ' ')
            k = 2;
    } else if (At(title, n - 5) == ',' && At(title, n - 4) == ' ') {
        k = 3;
    }
    if (k == 0 || !IsArticle(LowerAscii(title, n - k, k)))
        return S();
    S article;
    for (size_t i = n - k; i < n; ++i)
        Append(article, At(title, i));
    // The 2 stands for the comma and the blank: "Matrix, The" has 11 characters, and 11 - 3 - 2 =
    // 6 leaves "Matrix".
    title = title.substr(0, n - k - 2);
    S first;
    Append(first, Upper(At(article, 0)));
    return first + article.substr(1);
}

template <class S> S BracketTitleArticleT(const S& title)
{
    if (Contains(title, ", (") || title.length() < 5)
        return title;
    // MoveTitleArticleT shortens its argument, so it works on a copy; a trailing article is tried
    // before a leading one. Titles that already hold ", (" have returned above, so bracketing
    // twice adds nothing.
    S rest = title;
    const S trailing = MoveTitleArticleT(rest);
    if (!trailing.empty())
        return rest + Literal<S>(", (") + trailing + Literal<S>(")");

    // An opening quotation mark is set aside and put back in front of the shortened title: "The
    // Matrix" in quotes becomes "Matrix" in quotes, followed by , (The).
    const bool quoted = At(title, 0) == '"';
    const S w = quoted ? title.substr(1) : title;
    const size_t n = w.length();
    size_t take = 0, skip = 0;
    // The first branch whose blank or apostrophe is in place decides alone. "Die Hard" has its
    // blank at 3 and "die" is no article, so the title returns unchanged. take is the article's
    // length, and skip also covers the blank after it.
    if (n > 3 && At(w, 3) == ' ') {
        std::string cand = LowerAscii(w, 0, 3);
        if (cand.size() != 3 || !IsArticle(cand))
            return title;
        take = 3;
        skip = 4;
    } else if (n > 2 && At(w, 2) == ' ') {
        std::string cand = LowerAscii(w, 0, 2);
        if (cand != "an" && cand != "le" && cand != "la" && cand != "el" && cand != "un" && cand != "il")
            return title;
        take = 2;
        skip = 3;
    } else if (n > 1 && At(w, 1) == ' ') {
        if (Lower(At(w, 0)) != 'a')
            return title;
        take = 1;
        skip = 2;
    } else if (n > 1 && At(w, 1) == '\'') {
        if (Lower(At(w, 0)) != 'l')
            return title;
        // The apostrophe belongs to the article and no blank follows it, so take and skip are
        // equal: "L'Avventura" becomes "Avventura, (L')".
        take = 2;
        skip = 2;
    } else {
        return title;
    }
    S article;
    Append(article, Upper(At(w, 0)));
    // Only the first letter is forced to upper case; the rest keeps the title's own case. With the
    // one-letter article this adds an empty string.
    article += w.substr(1, take - 1);
    S out;
    if (quoted)
        Append(out, '"');
    return out + w.substr(skip) + Literal<S>(", (") + article + Literal<S>(")");
}

template <class S> S SplitTitleParenT(const S& title)
{
    const size_t p = title.find(Literal<S>(", ("));
    return p == S::npos ? title : title.substr(0, p);
}

template <class S> S DisplayTitleT(const S& title)
{
    const size_t p = title.find(Literal<S>(", ("));
    if (p == S::npos)
        return title;
    size_t q = S::npos;
    // The article starts at p + 3, after the comma, blank and bracket. Searching from p + 4 means
    // that it has at least one character.
    for (size_t i = p + 4; i < title.length(); ++i) {
        if (At(title, i) == ')') {
            q = i;
            break;
        }
    }
    // A bracket that never closes is no article: the title is shown as stored.
    if (q == S::npos)
        return title;
    // For "Matrix, (The) [x]", p is 6 and q is 12: the three characters from 9 are the article,
    // and what follows the bracket stays at the end.
    S out = title.substr(p + 3, q - (p + 3)) + Literal<S>(" ") + title.substr(0, p) + title.substr(q + 1);
    // The join above put a blank after every article, but L' is written against its word, so "L'
    // Avventura" loses the blank at position 2.
    if (out.length() >= 3 && At(out, 0) == 'L' && At(out, 1) == '\'' && At(out, 2) == ' ')
        out = out.substr(0, 2) + out.substr(3);
    return out;
}

// Whether a character beyond ISO 8859-1 separates words as the punctuation,
// blanks and symbols of ISO 8859-1 do: the blocks of punctuation, spaces,
// currency and other symbols. Every other such character (a letter, a digit,
// a mark of any script) is part of a key as it is, so that names in other
// scripts keep keys of their own.
bool IsWideSeparator(unsigned c)
{
    return (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) ||
           (c >= 0xFFF0 && c <= 0xFFFF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

// The key character of one text character, or 0 for a separator.
unsigned KeyChar(unsigned c)
{
    if (c > 0xFF)
        return IsWideSeparator(c) ? 0 : c;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return c;
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // In ISO 8859-1 the capitals from 0xC0 have their small letters 0x20 higher. 0xD7 and 0xF7,
    // the multiplication and division signs, sit inside these ranges and are separators.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0xE0 && c <= 0xFF && c != 0xF7)
        return c;
    // Each capital and small pair is reduced to the small letter's code. The capital at 0xBE has
    // its small letter at 0xFF, among the ISO 8859-1 letters.
    switch (c) {
    case 0xA6: case 0xA8: return 0xA8;
    case 0xB4: case 0xB8: return 0xB8;
    case 0xBC: case 0xBD: return 0xBD;
    case 0xBE: return 0xFF;
    default: return 0;
    }
}

template <class S> S MakeSortKeyT(const S& text, size_t from = 0)
{
    S key;
    // Holds the position of the latest separator. Starting one before `from` makes separators at
    // the very beginning look like the continuation of a run, so they add no blank.
    long last = static_cast<long>(from) - 1;
    const size_t n = text.length();
    for (size_t i = from; i < n; ++i) {
        const unsigned k = KeyChar(At(text, i));
        if (k) {
            Append(key, k);
        } else {
            // A blank is written only for the first separator of a run. "  A - b!" gives "a b ",
            // and the loop below then trims the final blank.
            if (last != static_cast<long>(i) - 1)
                Append(key, ' ');
            last = static_cast<long>(i);
        }
    }
    size_t end = key.length();
    while (end > 0 && At(key, end - 1) == ' ')
        --end;
    return key.substr(0, end);
}

// What a title character stands for in CompareKeyToTitle.
unsigned TitleChar(unsigned c)
{
    // Unlike KeyChar, this drops accents and returns a blank, not 0, for a separator, so
    // CompareKeyToTitleT can match it directly against the blanks in a key.
    if (c > 0xFF)
        return IsWideSeparator(c) ? ' ' : c;
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
        return c;
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (const AccentGroup* g = GroupOf(c))
        return g->base;
    if (unsigned b = Iso15Base(c))
        return b;
    return ' ';
}

template <class S> int CompareKeyToTitleT(const S& key, const S& title)
{
    S cut = SplitTitleParenT(title);
    const size_t bracket = cut.find(Literal<S>(" ["));
    if (bracket != S::npos)
        cut = cut.substr(0, bracket);
    // An empty key has no character to read at position 0, so it is settled here: it matches only
    // a title that itself has no key characters.
    if (key.empty())
        return MakeSortKeyT(cut).empty() ? 0 : -1;
    const size_t n = cut.length(), nk = key.length();
    size_t i = 0, j = 0;
    // Starting with a blank as the previous character skips separators at the start of the title,
    // just as MakeSortKeyT drops them.
    unsigned p = ' ';
    for (;;) {
        // The title ran out while the key still has characters, so the key sorts after it.
        if (i >= n)
            return 1;
        const unsigned c = TitleChar(At(cut, i));
        ++i;
        if (c == ' ' && p == ' ')
            continue;
        p = c;
        const unsigned k = At(key, j);
        if (c != k) {
            // The title's character is already folded, but the key may keep its accents. Folding
            // the key's character as well makes "é" in a key match "e" in a title; the opposite
            // case is already equal above.
            const unsigned f = FoldKeyChar(k);
            if (c != f)
                return f > c ? 1 : -1;
        }
        // With the key used up, the title matches if only separators remain. The key "matrix"
        // gives 0 for "Matrix!" but -1 for "Matrix Reloaded", and "matri" gives -1 for "Matrix".
        if (++j >= nk)
            return MakeSortKeyT(cut, i).empty() ? 0 : -1;
    }
}

template <class S> int WordBucketT(const S& word)
{
    return word.empty() ? -1 : AlphabetIndex(At(word, 0));
}

} // namespace

int AlphabetIndex(unsigned ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<int>(ch - '0');
    if (ch >= 'a' && ch <= 'z')
        return static_cast<int>(ch - 'a') + 10;
    // Accented capitals do get a bucket here, unlike ASCII capitals, because the groups list both
    // cases.
    if (const AccentGroup* g = GroupOf(ch))
        return g->bucket;
    return -1;
}

unsigned FoldAccent(unsigned ch)
{
    // Narrower than FoldKeyChar: 0xC9, the capital É, stays as it is here but becomes 'e' there.
    // Sharing one table would change the order that CompareFolded gives.
    if (ch >= 0xE0 && ch <= 0xE6) return 'a';
    if (ch == 0xE7) return 'c';
    if (ch >= 0xE8 && ch <= 0xEB) return 'e';
    if (ch >= 0xEC && ch <= 0xEF) return 'i';
    if (ch == 0xF0) return 'd';
    if (ch == 0xF1) return 'n';
    if ((ch >= 0xF2 && ch <= 0xF6) || ch == 0xF8) return 'o';
    if (ch >= 0xF9 && ch <= 0xFC) return 'u';
    if (ch == 0xFD || ch == 0xFF) return 'y';
    if (ch == 0xDE) return 'b';
    return ch;
}

unsigned FoldKeyChar(unsigned ch)
{
    if (const AccentGroup* g = GroupOf(ch))
        return g->base;
    if (unsigned b = Iso15Base(ch))
        return b;
    return ch;
}

wxString AsciiLower(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        out += wxUniChar(Lower(static_cast<unsigned>((*it).GetValue())));
    return out;
}

int WordBucket(const wxString& word) { return WordBucketT(word); }
int CompareFolded(const wxString& a, const wxString& b) { return CompareFoldedT(a, b); }
wxString MoveTitleArticle(wxString& title) { return MoveTitleArticleT(title); }
wxString BracketTitleArticle(const wxString& title) { return BracketTitleArticleT(title); }
wxString SplitTitleParen(const wxString& title) { return SplitTitleParenT(title); }
// Bracketing first brings both article positions to one form for the cut: "The Matrix" becomes
// "Matrix, (The)" and then "Matrix".
wxString SplitTitle(const wxString& title) { return SplitTitleParenT(BracketTitleArticleT(title)); }
wxString DisplayTitle(const wxString& title) { return DisplayTitleT(title); }
wxString MakeSortKey(const wxString& text) { return MakeSortKeyT(text); }

bool MediaNameIs(const wxString& name, const wxString& standard) { return MakeSortKey(name) == MakeSortKey(standard); }

bool MediaNameHasPrefix(const wxString& name, const wxString& prefix)
{
    // The added blank demands a whole word, so "DVD" is no prefix of "DVDs", nor of "DVD" alone. A
    // key never starts with a blank, so a prefix whose key is empty matches nothing.
    return MakeSortKey(name).StartsWith(MakeSortKey(prefix) + " ");
}
int CompareKeyToTitle(const wxString& key, const wxString& title) { return CompareKeyToTitleT(key, title); }

namespace latin1 {

// The leading :: is needed, since a plain call would find this function again. The cast keeps
// bytes from 0x80 up positive.
int AlphabetIndex(char ch) { return ::AlphabetIndex(static_cast<unsigned char>(ch)); }
int WordBucket(const std::string& word) { return WordBucketT(word); }
int CompareFolded(const std::string& a, const std::string& b) { return CompareFoldedT(a, b); }
std::string MoveTitleArticle(std::string& title) { return MoveTitleArticleT(title); }
std::string BracketTitleArticle(const std::string& title) { return BracketTitleArticleT(title); }
std::string SplitTitleParen(const std::string& title) { return SplitTitleParenT(title); }
std::string SplitTitle(const std::string& title) { return SplitTitleParenT(BracketTitleArticleT(title)); }
std::string DisplayTitle(const std::string& title) { return DisplayTitleT(title); }
std::string MakeSortKey(const std::string& text) { return MakeSortKeyT(text); }
int CompareKeyToTitle(const std::string& key, const std::string& title) { return CompareKeyToTitleT(key, title); }

namespace {

constexpr unsigned char kEscapeMark = 0x1A;

// The mark itself is escaped too, so that text which happens to look like an escape is written
// differently and reads back unchanged.
bool NeedsEscape(unsigned c) { return c > 0xFF || c == kEscapeMark; }

// The character of the escape at `at` ("\x1AU+" + 4 to 6 upper-case hex
// digits, as few as the code needs, + "\x1A"), and its length; 0 when the
// bytes there are no such escape (the mark then stands for itself).
size_t ReadEscape(const char* s, size_t n, size_t at, unsigned* code)
{
    // Eight bytes is the shortest escape: the mark, 'U', '+', four digits and the closing mark.
    // Checking this first keeps the two reads that follow inside the text.
    if (at + 8 > n || s[at + 1] != 'U' || s[at + 2] != '+')
        return 0;
    unsigned value = 0;
    size_t digits = 0;
    // Up to seven digits are read so that a seventh can be seen and refused below; seven hex
    // digits still fit in 32 bits.
    for (size_t i = at + 3; i < n && digits < 7; ++i, ++digits) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) == kEscapeMark)
            break;
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
        else
            return 0;
    }
    const size_t end = at + 3 + digits;
    if (digits < 4 || digits > 6 || end >= n || static_cast<unsigned char>(s[end]) != kEscapeMark)
        return 0;
    // Only the one spelling the writer gives: no leading zero past four digits.
    if (digits > 4 && s[at + 3] == '0')
        return 0;
    // Refuses values that FromWx writes as plain bytes, such as 0041, along with surrogates and
    // codes past the end of Unicode.
    if (!NeedsEscape(value) || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return end + 1 - at;
}

wxString DecodeStored(const char* s, size_t n)
{
    // Without a mark there can be no escape, so the bytes are converted in one step.
    if (!std::memchr(s, kEscapeMark, n))
        return wxString(s, wxConvISO8859_1, n);
    wxString out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        unsigned code = 0;
        const size_t length = b == kEscapeMark ? ReadEscape(s, n, i, &code) : 0;
        if (length) {
            out += wxUniChar(code);
            i += length;
        } else {
            // Covers ordinary bytes as well as a mark that starts no valid escape. Moving on by
            // one byte lets the bytes after such a mark be examined in their turn.
            out += wxUniChar(static_cast<unsigned>(b));
            ++i;
        }
    }
    return out;
}

} // namespace

wxString ToWx(const std::string& bytes) { return DecodeStored(bytes.data(), bytes.size()); }

wxString ToWx(const char* bytes) { return bytes ? DecodeStored(bytes, std::strlen(bytes)) : wxString(); }

std::string FromWx(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        if (!NeedsEscape(c)) {
            out += static_cast<char>(c);
            continue;
        }
        char escape[16];
        // %04X pads to four digits and uses more only when needed, which is the spelling
        // ReadEscape accepts. The longest escape has 10 bytes and a terminating zero, so 16 are
        // enough.
        std::snprintf(escape, sizeof escape, "\x1AU+%04X\x1A", c);
        out += escape;
    }
    return out;
}

std::string FromWxLossy(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        // Each character gives exactly one byte, so positions stay the same. The mark 0x1A passes
        // through without an escape here, unlike in FromWx.
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace latin1
