// The disk scan's matching of a scanned name to a movie.
//
// All texts are handled as the ISO 8859-1 bytes that the movie database
// keeps: a character of the name outside that set separates words, as it
// would in any key.
#include "services/scan_match.h"

#include "app/schema.h"
#include "app/textkeys.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kBuckets = 36;

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// The text with every accented letter as its base letter: two texts are
// equal after this exactly when CompareFolded calls them equal.
std::string Folded(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(FoldAccent(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> Words(const std::string& key)
{
    std::vector<std::string> words;
    size_t begin = 0;
    while (begin <= key.size()) {
        size_t end = key.find(' ', begin);
        if (end == std::string::npos)
            end = key.size();
        if (end > begin)
            words.push_back(key.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

// Whether `words` holds `run` as consecutive words from position p.
bool RunAt(const std::vector<std::string>& words, size_t p, const std::vector<std::string>& run)
{
    if (run.empty() || p + run.size() > words.size())
        return false;
    for (size_t k = 0; k < run.size(); ++k)
        if (words[p + k] != run[k])
            return false;
    return true;
}

// `words` without any run of `run`'s words; false when it held none.
bool RemoveRuns(const std::vector<std::string>& words, const std::vector<std::string>& run,
                std::vector<std::string>& rest)
{
    rest.clear();
    bool found = false;
    for (size_t p = 0; p < words.size();) {
        if (RunAt(words, p, run)) {
            found = true;
            p += run.size();
        } else {
            rest.push_back(words[p++]);
        }
    }
    return found;
}

bool IsYearWord(const std::string& w, int year)
{
    if (w.size() != 4)
        return false;
    for (char c : w)
        if (c < '0' || c > '9')
            return false;
    return w == std::to_string(year);
}

std::string StringOf(const char* s) { return s ? std::string(s) : std::string(); }

// A leading "complete " is cut unless a guide follows; a leading "best of "
// unless the title is one of the few whose name begins so.
void CutCollectionPrefix(std::string& key)
{
    if (StartsWith(key, "complete ")) {
        if (key.compare(9, 5, "guide") != 0)
            key = latin1::SplitTitle(key.substr(9));
        return;
    }
    if (StartsWith(key, "best of ")) {
        const std::string rest = key.substr(8);
        if (!StartsWith(rest, "the best") && !StartsWith(rest, "everything") && rest != "times" && rest != "youth")
            key = latin1::SplitTitle(rest);
    }
}

// A part's number written as a trailing roman numeral from II to VIII (but
// not I, which is mostly a word) becomes its digit.
void TrailingRomanToDigit(std::string& key)
{
    if (key.empty())
        return;
    struct Numeral {
        const char* ending;
        size_t replaced;
        const char* digit;
    };
    static const Numeral kEndingI[] = {
        {" ii", 2, "2"}, {" iii", 3, "3"}, {" vi", 2, "6"}, {" vii", 3, "7"}, {" viii", 4, "8"}};
    static const Numeral kEndingV[] = {{" iv", 2, "4"}, {" v", 1, "5"}};
    const char last = key.back();
    const Numeral* begin = nullptr;
    const Numeral* end = nullptr;
    if (last == 'i') {
        begin = std::begin(kEndingI);
        end = std::end(kEndingI);
    } else if (last == 'v') {
        begin = std::begin(kEndingV);
        end = std::end(kEndingV);
    }
    for (const Numeral* n = begin; n != end; ++n) {
        if (EndsWith(key, n->ending)) {
            key.replace(key.size() - n->replaced, n->replaced, n->digit);
            return;
        }
    }
}

} // namespace

namespace {

// The key of a name whose "&" and "½" were dealt with, and its article;
// `written` receives the key before a trailing roman numeral became its
// digit.
std::string KeyOf(const std::string& n, std::string& article, std::string& written)
{
    std::string key;
    article.clear();
    if (StartsWith(n, "L'") || StartsWith(n, "l'")) {
        article = "l ";
        key = latin1::MakeSortKey(n.substr(2));
    } else {
        key = latin1::MakeSortKey(n);
        const std::string bare = latin1::SplitTitle(key);
        if (bare != key) {
            article = latin1::MakeSortKey(key.substr(0, key.find(' '))) + " ";
            key = bare;
        }
    }
    ReplaceAll(key, "\xbd", "1 2");
    ReplaceAll(key, "\xe6", "ae");
    ReplaceAll(key, "spiderman", "spider man");
    CutCollectionPrefix(key);
    written = key;
    TrailingRomanToDigit(key);
    return key;
}

// The key with its trailing number written the other way: the numeral as
// the name wrote it, or for a trailing digit from 2 to 8 its numeral; ""
// when it ends in neither.
std::string OtherNumeral(const std::string& key, const std::string& written)
{
    if (key != written)
        return written;
    static const char* const kNumerals[] = {"ii", "iii", "iv", "v", "vi", "vii", "viii"};
    const size_t n = key.size();
    if (n >= 2 && key[n - 2] == ' ' && key[n - 1] >= '2' && key[n - 1] <= '8')
        return key.substr(0, n - 1) + kNumerals[key[n - 1] - '2'];
    return std::string();
}

void AddAlternative(ScannedNameKey& out, const std::string& key)
{
    if (key.empty() || key == out.m_Key)
        return;
    for (const std::string& a : out.m_Alternatives)
        if (a == key)
            return;
    out.m_Alternatives.push_back(key);
}

// File names written by some systems keep an accented letter as its base
// letter followed by a combining accent ("e" and U+0301 for "é"); those
// become the ISO 8859-1 letters that the titles hold, and the typographic
// apostrophe becomes the plain one, so that "L’Avventura" keeps its
// article. Any other character stays as it is.
wxString ComposedLatin1(const wxString& name)
{
    // Per combining accent, the base letters it takes and what each becomes.
    struct Accent {
        unsigned mark;
        const char* bases;
        const unsigned char* composed;
    };
    static const unsigned char kGrave[] = {0xE0, 0xE8, 0xEC, 0xF2, 0xF9, 0xC0, 0xC8, 0xCC, 0xD2, 0xD9};
    static const unsigned char kAcute[] = {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD, 0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD};
    static const unsigned char kCircumflex[] = {0xE2, 0xEA, 0xEE, 0xF4, 0xFB, 0xC2, 0xCA, 0xCE, 0xD4, 0xDB};
    static const unsigned char kTilde[] = {0xE3, 0xF1, 0xF5, 0xC3, 0xD1, 0xD5};
    static const unsigned char kDiaeresis[] = {0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0xC4, 0xCB, 0xCF, 0xD6, 0xDC};
    static const unsigned char kRing[] = {0xE5, 0xC5};
    static const unsigned char kCedilla[] = {0xE7, 0xC7};
    static const Accent kAccents[] = {
        {0x300, "aeiouAEIOU", kGrave},      {0x301, "aeiouyAEIOUY", kAcute}, {0x302, "aeiouAEIOU", kCircumflex},
        {0x303, "anoANO", kTilde},          {0x308, "aeiouyAEIOU", kDiaeresis}, {0x30A, "aA", kRing},
        {0x327, "cC", kCedilla},
    };
    wxString out;
    out.reserve(name.length());
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        if (c == 0x2019) {
            out += wxUniChar('\'');
            continue;
        }
        bool composed = false;
        if (c >= 0x300 && c <= 0x36F && !out.empty()) {
            const unsigned base = static_cast<unsigned>(out.Last().GetValue());
            for (const Accent& a : kAccents) {
                if (a.mark != c)
                    continue;
                for (size_t i = 0; a.bases[i] && !composed; ++i) {
                    if (static_cast<unsigned char>(a.bases[i]) == base) {
                        out.Last() = wxUniChar(static_cast<unsigned>(a.composed[i]));
                        composed = true;
                    }
                }
            }
        }
        if (!composed)
            out += *it;
    }
    return out;
}

} // namespace

ScannedNameKey NormaliseScannedName(const wxString& name)
{
    std::string n = latin1::FromWx(ComposedLatin1(name));
    ReplaceAll(n, "\xbd", "1/2");
    const bool ampersand = n.find(" & ") != std::string::npos;
    std::string asAnd = n;
    ReplaceAll(asAnd, " & ", " and ");

    ScannedNameKey out;
    std::string written;
    out.m_Key = KeyOf(asAnd, out.m_Article, written);
    AddAlternative(out, OtherNumeral(out.m_Key, written));
    if (ampersand) {
        std::string article;
        const std::string key = KeyOf(n, article, written);
        AddAlternative(out, key);
        AddAlternative(out, OtherNumeral(key, written));
    }
    return out;
}

// ---- The matcher ---------------------------------------------------------------

namespace {

struct TitleParts {
    std::string whole[2]; // the key with the article in front
    std::string bare[2];  // the key without the article
    int count = 0;
};

// The first four bytes of a key, accents folded, as one number: a title can
// begin with a text only when their heads agree on the text's first bytes.
struct KeyHead {
    uint32_t value = 0;
    uint32_t mask = 0; // the bytes of value that the text has
};

KeyHead HeadOf(const std::string& key)
{
    KeyHead h;
    for (size_t i = 0; i < 4 && i < key.size(); ++i) {
        h.value |= static_cast<uint32_t>(FoldAccent(static_cast<unsigned char>(key[i])) & 0xFF) << (8 * i);
        h.mask |= 0xFFu << (8 * i);
    }
    return h;
}

// The heads of a movie's title keys, side by side for a quick first test.
struct TitleHeads {
    uint32_t whole[2] = {};
    uint32_t bare[2] = {};
    int count = 0; // 0 until made

    bool MayBegin(const KeyHead& am, const KeyHead& m) const
    {
        for (int i = 0; i < count; ++i)
            if ((whole[i] & am.mask) == am.value || (bare[i] & m.mask) == m.value)
                return true;
        return false;
    }
};

TitleParts PartsOf(int movie)
{
    TitleParts parts;
    const std::string title = StringOf(col::Title(MovieTable[movie]));
    parts.whole[0] = latin1::MakeSortKey(latin1::DisplayTitle(title));
    parts.bare[0] = latin1::MakeSortKey(latin1::SplitTitleParen(title));
    parts.count = 1;
    const std::string second = StringOf(col::SecondTitle(MovieTable[movie]));
    if (!second.empty()) {
        parts.whole[1] = latin1::MakeSortKey(second);
        parts.bare[1] = latin1::MakeSortKey(latin1::SplitTitle(second));
        parts.count = 2;
    }
    return parts;
}

// The head of the key of a text, from as little of the text as gives it:
// the key of a text's beginning is the beginning of the text's key.
uint32_t KeyHeadOf(const std::string& text)
{
    constexpr size_t kShort = 15; // kept inside the string, no allocation
    if (text.size() > kShort) {
        const std::string key = latin1::MakeSortKey(text.substr(0, kShort));
        if (key.size() >= 4)
            return HeadOf(key).value;
    }
    return HeadOf(latin1::MakeSortKey(text)).value;
}

// The heads of PartsOf's keys, made without the whole keys.
TitleHeads HeadsOf(int movie)
{
    TitleHeads h;
    const std::string title = StringOf(col::Title(MovieTable[movie]));
    h.whole[0] = KeyHeadOf(latin1::DisplayTitle(title));
    h.bare[0] = KeyHeadOf(latin1::SplitTitleParen(title));
    h.count = 1;
    const char* second = col::SecondTitle(MovieTable[movie]);
    if (second && *second) {
        const std::string s(second);
        h.whole[1] = KeyHeadOf(s);
        h.bare[1] = KeyHeadOf(latin1::SplitTitle(s));
        h.count = 2;
    }
    return h;
}

struct Posting {
    int movie;
    int follower; // the word id of the word after it in the title, 0 none
};

} // namespace


struct ScanMatcher::Impl {
    bool m_Bound = false;
    c4_View m_Words[kBuckets]; // TitleSuggestionWords blocks: WordText
    c4_View m_Index[kBuckets]; // TitleWordIndex blocks: Next, ItemsHead
    c4_View m_Rows[kBuckets];  // TitleWordRows blocks: Ref, ItemNext, FollowerId
    bool m_Read[kBuckets] = {};
    // Per bucket, the folded word and the first row of the bucket's chain
    // that holds it.
    std::unordered_map<std::string, int> m_WordRows[kBuckets];

    void Bind()
    {
        if (m_Bound)
            return;
        m_Bound = true;
        for (int b = 0; b < kBuckets; ++b) {
            if (b < TitleSuggestionWords.GetSize())
                m_Words[b] = col::Block(TitleSuggestionWords[b]);
            if (b < TitleWordIndex.GetSize())
                m_Index[b] = col::Block(TitleWordIndex[b]);
            if (b < TitleWordRows.GetSize())
                m_Rows[b] = col::Block(TitleWordRows[b]);
        }
    }

    // Reads the bucket's word chain once, from its head (row 0), in chain
    // order; a damaged chain that loops ends after as many links as rows.
    void ReadBucket(int b)
    {
        if (m_Read[b])
            return;
        m_Read[b] = true;
        const c4_View& index = m_Index[b];
        const c4_View& words = m_Words[b];
        const int size = index.GetSize();
        if (size <= 0)
            return;
        std::unordered_map<std::string, int>& map = m_WordRows[b];
        map.reserve(static_cast<size_t>(size));
        int guard = size;
        for (int r = col::Next(index[0]); InRange(r, size) && guard-- > 0; r = col::Next(index[r])) {
            if (r >= words.GetSize())
                continue;
            map.emplace(Folded(StringOf(col::WordText(words[r]))), r);
        }
    }

    bool Find(const std::string& word, int& bucket, int& row)
    {
        Bind();
        const int b = word.empty() ? -1 : latin1::AlphabetIndex(word[0]);
        if (b < 0 || b >= kBuckets)
            return false;
        ReadBucket(b);
        const auto it = m_WordRows[b].find(Folded(word));
        if (it == m_WordRows[b].end())
            return false;
        bucket = b;
        row = it->second;
        return true;
    }

    // The postings of the word (b, r) in chain order, read once: the common
    // words of a scan's names come back with almost every name.
    const std::vector<Posting>& PostingsOf(int b, int r)
    {
        const int id = MakeWordId(r, b);
        auto it = m_Postings.find(id);
        if (it != m_Postings.end())
            return it->second;
        std::vector<Posting>& postings = m_Postings[id];
        const c4_View& index = m_Index[b];
        const c4_View& rows = m_Rows[b];
        if (!InRange(r, index.GetSize()))
            return postings;
        const int size = rows.GetSize();
        int guard = size;
        for (int p = col::ItemsHead(index[r]); InRange(p, size) && guard-- > 0; p = col::ItemNext(rows[p]))
            postings.push_back({static_cast<int>(col::Ref(rows[p])), static_cast<int>(col::FollowerId(rows[p]))});
        return postings;
    }

    std::vector<int> AllPostings(int b, int r)
    {
        std::vector<int> movies;
        for (const Posting& p : PostingsOf(b, r))
            movies.push_back(p.movie);
        return movies;
    }

    // A movie's title keys, made once (the caller checked the row).
    const TitleParts& Parts(int movie)
    {
        if (m_PartsOf.empty())
            m_PartsOf.assign(static_cast<size_t>(MovieTable.GetSize()), 0);
        int& slot = m_PartsOf[static_cast<size_t>(movie)];
        if (slot == 0) {
            m_Parts.push_back(PartsOf(movie));
            slot = static_cast<int>(m_Parts.size());
        }
        return m_Parts[static_cast<size_t>(slot - 1)];
    }

    const TitleHeads& Heads(int movie)
    {
        if (m_Heads.empty())
            m_Heads.resize(static_cast<size_t>(MovieTable.GetSize()));
        TitleHeads& h = m_Heads[static_cast<size_t>(movie)];
        if (h.count == 0)
            h = HeadsOf(movie);
        return h;
    }

    // A mark per movie row for the word pass's lists (see WordPass).
    std::vector<unsigned>& Marks()
    {
        if (m_Marks.empty())
            m_Marks.assign(static_cast<size_t>(std::max(MovieTable.GetSize(), 0)), 0);
        return m_Marks;
    }
    unsigned NewMark()
    {
        if (++m_Mark == 0) {
            std::fill(m_Marks.begin(), m_Marks.end(), 0);
            m_Mark = 1;
        }
        return m_Mark;
    }

    std::vector<unsigned> m_Marks;
    unsigned m_Mark = 0;
    std::unordered_map<int, std::vector<Posting>> m_Postings;
    std::deque<TitleParts> m_Parts;  // stays in place as it grows
    std::vector<int> m_PartsOf;      // per movie row: 1 + its m_Parts entry, 0 none yet
    std::vector<TitleHeads> m_Heads; // per movie row
    // The sorted candidates of a first word alone, by the word's id, how
    // its movies stand and the article and match.
    std::unordered_map<std::string, SortedCandidates> m_Sorted;
};

ScanMatcher::ScanMatcher() : m_Impl(std::make_unique<Impl>()) {}
ScanMatcher::~ScanMatcher() = default;

bool ScanMatcher::FindWord(const std::string& word, int& bucket, int& row)
{
    return m_Impl->Find(word, bucket, row);
}

void ScanMatcher::AllPostings(ScannedWordPass& pass, int b, int r)
{
    pass.m_Candidates = m_Impl->AllPostings(b, r);
    pass.m_AllPostingsOf = MakeWordId(r, b);
    pass.m_OncePerMovie = false;
}

ScannedWordPass ScanMatcher::WordPass(const std::string& key)
{
    ScannedWordPass pass;
    std::vector<int>& c = pass.m_Candidates;
    const std::vector<std::string> words = Words(key);
    std::vector<int> previous; // P: after each step, the candidates so far
    unsigned previousMark = 0; // the mark of P's movies
    int pb = -1, pr = 0;       // the previous word
    size_t next = 0;
    for (int k = 1;; ++k) {
        int g = 0;
        int b = -1, r = 0;
        if (next < words.size()) {
            const std::string& w = words[next++];
            if (!FindWord(w, b, r)) {
                if (k == 2)
                    AllPostings(pass, pb, pr);
                else
                    c = previous;
                return pass;
            }
            g = MakeWordId(r, b);
        }
        if (k >= 2) {
            // The movies in which the previous word is followed by this one
            // (by any word at the end of the key), each once, and from the
            // third word on only those of P. A movie is marked when taken,
            // so that a mark tells both "in P" and "taken already".
            std::vector<unsigned>& marks = m_Impl->Marks();
            const unsigned mark = m_Impl->NewMark();
            const int movieCount = static_cast<int>(marks.size());
            std::vector<int> found;
            for (const Posting& p : m_Impl->PostingsOf(pb, pr)) {
                if ((g != 0 && p.follower != g) || !InRange(p.movie, movieCount))
                    continue;
                unsigned& m = marks[static_cast<size_t>(p.movie)];
                if (k > 2 ? m != previousMark : m == mark)
                    continue;
                m = mark;
                found.push_back(p.movie);
            }
            if (found.empty()) {
                if (k > 2)
                    c = previous;
                else
                    AllPostings(pass, pb, pr);
                return pass;
            }
            previous = std::move(found);
            previousMark = mark;
            if (k == 2 && g == 0) {
                pass.m_AllPostingsOf = MakeWordId(pr, pb);
                pass.m_OncePerMovie = true;
            }
        }
        if (g == 0) {
            c = previous;
            return pass;
        }
        const std::string& w = words[next - 1];
        pass.m_Matched = pass.m_Matched.empty() ? w : pass.m_Matched + " " + w;
        ++pass.m_MatchedWords;
        pb = b;
        pr = r;
    }
}

namespace {

// Whether `text` begins with `prefix`, accented letters taken as their
// base letters (as CompareFolded compares).
bool StartsFolded(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const unsigned a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a != b && FoldAccent(a) != FoldAccent(b))
            return false;
    }
    return true;
}

} // namespace

int ScanMatcher::Choose(const ScannedNameKey& name, const ScannedWordPass& pass)
{
    const std::vector<int>& c = pass.m_Candidates;
    const int movieCount = MovieTable.GetSize();
    if (c.size() == 1)
        return InRange(c[0], movieCount) ? c[0] : 0;

    const std::string& m = pass.m_Matched;
    const std::string am = name.m_Article + m;
    // The candidates of a name's first word alone are the same for every
    // name that begins with it: they are sorted out once.
    std::string memoKey;
    if (pass.m_AllPostingsOf != 0) {
        memoKey = std::to_string(pass.m_AllPostingsOf) + (pass.m_OncePerMovie ? "+" : "*") + am;
        const auto it = m_Impl->m_Sorted.find(memoKey);
        if (it != m_Impl->m_Sorted.end())
            return Choose(name, pass, it->second);
    }
    SortedCandidates sorted;
    // A word common in titles gives thousands of candidates, few of which
    // begin with it: the heads of their keys, compact and side by side, set
    // most of them aside before their keys are compared.
    const KeyHead amHead = HeadOf(am), mHead = HeadOf(m);
    for (int movie : c) {
        if (!InRange(movie, movieCount) || !m_Impl->Heads(movie).MayBegin(amHead, mHead))
            continue;
        const TitleParts& parts = m_Impl->Parts(movie);
        for (int i = 0; i < parts.count; ++i) {
            if (StartsFolded(parts.whole[i], am)) {
                sorted.starts.push_back(movie);
                if (latin1::CompareFolded(parts.whole[i], am) == 0)
                    sorted.exactWhole.push_back(movie);
                break;
            }
            if (StartsFolded(parts.bare[i], m)) {
                sorted.starts.push_back(movie);
                if (latin1::CompareFolded(parts.bare[i], m) == 0)
                    sorted.exactBare.push_back(movie);
                break;
            }
        }
    }
    if (!memoKey.empty())
        return Choose(name, pass, m_Impl->m_Sorted.emplace(memoKey, std::move(sorted)).first->second);
    return Choose(name, pass, sorted);
}

int ScanMatcher::Choose(const ScannedNameKey& name, const ScannedWordPass& pass, const SortedCandidates& sorted)
{
    const std::string& m = pass.m_Matched;
    const std::vector<int>& exactWhole = sorted.exactWhole;
    const std::vector<int>& exactBare = sorted.exactBare;
    const std::vector<int>& starts = sorted.starts;
    const std::vector<int>& list = !exactWhole.empty() ? exactWhole : !exactBare.empty() ? exactBare : starts;
    if (list.empty())
        return 0;
    if (list.size() == 1)
        return list[0];

    // The rest of the name: its words after the matched ones, without any
    // further run of them. Years and title words count only as whole words
    // of it, compared with accents folded.
    const std::vector<std::string> matched = Words(Folded(m));
    std::vector<std::string> rest;
    {
        std::vector<std::string> keyWords = Words(Folded(name.m_Key));
        RemoveRuns(keyWords, matched, rest);
    }
    const std::unordered_set<std::string> restWords(rest.begin(), rest.end());

    int bestVotes = -1, voteChoice = 0;
    int bestWords = -1, wordChoice = 0;
    for (int movie : list) {
        const int year = static_cast<int>(col::Year(MovieTable[movie]));
        if (year > 0) {
            for (const std::string& w : rest)
                if (IsYearWord(w, year))
                    return movie;
        }
        const int votes = static_cast<int>(col::Votes(MovieTable[movie]));
        if (votes > bestVotes && votes >= 1) {
            bestVotes = votes;
            voteChoice = movie;
        }
        const TitleParts& parts = m_Impl->Parts(movie);
        for (int i = 0; i < parts.count; ++i) {
            std::vector<std::string> pieces;
            if (!RemoveRuns(Words(Folded(parts.bare[i])), matched, pieces))
                continue;
            int hits = 0;
            for (const std::string& piece : pieces)
                if (restWords.count(piece))
                    ++hits;
            if (hits > bestWords && hits >= 1) {
                bestWords = hits;
                wordChoice = movie;
            }
            break;
        }
    }
    if (bestWords >= 1)
        return wordChoice;
    return bestVotes >= 1 ? voteChoice : 0;
}

int ScanMatcher::Match(const wxString& name)
{
    const ScannedNameKey key = NormaliseScannedName(name);
    if (key.m_Key.empty())
        return 0;

    // The reading whose words the index holds furthest in sequence; of
    // equally good ones, the first that gives a movie.
    struct Reading {
        ScannedNameKey key;
        ScannedWordPass pass;
        size_t unmatched;
    };
    std::vector<Reading> readings;
    size_t fewest = std::string::npos;
    for (size_t i = 0; i <= key.m_Alternatives.size(); ++i) {
        Reading r;
        r.key.m_Article = key.m_Article;
        r.key.m_Key = i == 0 ? key.m_Key : key.m_Alternatives[i - 1];
        r.pass = WordPass(r.key.m_Key);
        r.unmatched = Words(r.key.m_Key).size() - static_cast<size_t>(r.pass.m_MatchedWords);
        fewest = std::min(fewest, r.unmatched);
        readings.push_back(std::move(r));
    }
    for (const Reading& r : readings) {
        if (r.unmatched != fewest)
            continue;
        if (const int movie = Choose(r.key, r.pass))
            return Preferred(movie, r.pass);
    }
    return 0;
}

int ScanMatcher::Preferred(int movie, const ScannedWordPass& pass)
{
    // Where several entries bear this very title (the film and works made
    // around it), the name means the film: the one of them most voted for.
    if (pass.m_Matched != "terminator salvation")
        return movie;
    int best = 0, bestVotes = -1;
    for (int candidate : pass.m_Candidates) {
        if (!InRange(candidate, MovieTable.GetSize()))
            continue;
        const TitleParts& parts = m_Impl->Parts(candidate);
        if (parts.bare[0] != pass.m_Matched)
            continue;
        const int votes = static_cast<int>(col::Votes(MovieTable[candidate]));
        if (votes > bestVotes) {
            bestVotes = votes;
            best = candidate;
        }
    }
    return best != 0 ? best : movie;
}

int MatchScannedName(const wxString& name)
{
    ScanMatcher matcher;
    return matcher.Match(name);
}
