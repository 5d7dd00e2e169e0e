// The disk scan's matching of a scanned name to a movie.
//
// All texts are handled as the ISO 8859-1 bytes that the movie database
// keeps: a character of the name outside that set separates words, as it
// would in any key.
#include "services/scan_match.h"

#include "app/schema.h"
#include "app/textkeys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int kBuckets = 36;

// How many titles holding one of a name's two words are looked at when
// none holding both fits.
constexpr size_t kFewTitles = 400;

// A film is well known with this many votes, or, when the database holds
// none for it, when a film of its director's has this many.
constexpr int kWellKnownVotes = 20000;
constexpr int kWellKnownDirectorVotes = 50000;

const char* const kEverydayWords =
        "a about above act action actor add after afternoon again age air airport album alarm all alone "
        "along always am and angel angry animal animals anniversary answer any apple april arm army art ask "
        "attack august aunt autumn away baby babies back backyard bad bag bake ball balloon band bank bar "
        "barbecue baseball basketball bath bathroom bay beach bear beard beat beautiful bed bedroom bedtime "
        "bee beer before begin best better big bike bird birds birth birthday black blood blue board boat "
        "body bonfire book books boss bottle box boy boys brain bread break breakfast bride bridge bright "
        "brother brothers brown bubble build building bus business busy butterfly buy cake call camera camp "
        "camping can candle car card cards care carnival cars castle cat cats cave ceremony chair champion "
        "change chicken child children chocolate choir christmas church circus city class classroom clean "
        "clock close cloud clouds club coast coffee cold college color come concert cook cookies cooking "
        "cool corn country couple cousin cousins cow crash crazy cream cry cup cut cute dad daddy dance "
        "dancing danger dark date daughter day days dead dear death december deep demo desert dinner doctor "
        "dog dogs doll done door down dream dress drink drive driving drone drop drums duck early earth "
        "easter easy eat egg eggs eight end engagement evening event every exam eye eyes face fair fall "
        "family farm fast father favorite fear february feet festival field fight film final finale find "
        "fine fire fireworks first fish fishing five flight floor flower flowers fly food football footage "
        "forest forever four free friday friend friends frog fun funny funeral future game games garage "
        "garden gate ghost gift girl girls give glass go goal gold golf good goodbye grandma grandmother "
        "grandpa grandfather grass graduation great green group grow guitar gym hair half hall halloween "
        "hand happy hat heart heat hello help here hero hike hiking hill holiday holidays home homework "
        "honey honeymoon hope horse horses hospital hot hotel house how hug hunt ice idea interview island "
        "it jam january job joke journey juice july jump june jungle just key kid kids kill kind king kiss "
        "kitchen kitten kittens lake land last late laugh lawn learn lecture left leg lesson letter library "
        "life light line lion little live living lost love lucky lunch mad magic mail man market match may "
        "meal meeting memory men milk mind minute mirror miss mom mommy monday money monkey moon morning "
        "mother mountain mountains mouse move movie mum music name nature neighbor new newborn news next "
        "nice night nine noon normal north nothing now nurse ocean october office old one open orange other "
        "outside over page pain paint painting pair panic paper parade parent parents paris park party pass "
        "past people pet pets phone photo piano picnic picture pie pig pink pizza place plan plane play "
        "playground playing please pool poor practice present presentation pretty prom promise proposal "
        "pumpkin puppy puppies purple push queen question quiet race rain rainbow read ready recital red "
        "rehearsal reunion ride right ring river road rock room rose run running sad safe sale sample sand "
        "saturday school sea season second secret see sell september seven shark sheep ship shoe shoes shop "
        "short show shower sick silence silver sing singing sister sisters sit six skate skating ski skiing "
        "sky sleep sleeping slow small smile snow soccer son song songs soul sound soup south space speech "
        "speed spider spring square stage star stars start station stay stop store storm story street strong "
        "student study summer sun sunday sunny sunrise sunset super surprise sweet swim swimming table take "
        "talent talk tea teacher team tears ten tennis test thanksgiving thing think three thursday ticket "
        "tiger time tired today together toast tomorrow tonight tooth town toy toys train training tree "
        "trees trip truck true truth tuesday turkey tutorial twins two uncle up us vacation video village "
        "visit voice wait walk wall war warm wash watch water wave way we wedding wednesday week weekend "
        "welcome west wet whale white wife wild win wind window winter wish woman women wood work workout "
        "world yard year yellow yes yesterday yoga you young zoo emma olivia ava sophia mia isabella amelia "
        "charlotte lily grace chloe ella lucy anna sophie max jack leo noah liam oliver james ben sam tom "
        "alex charlie luke jake daniel david michael john mary sarah kate laura jessica emily hannah ";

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

// Every "½" that does not follow a digit becomes `to`: glued to one it is
// part of a number that titles keep as one word ("9½").
void ReplaceLooseHalf(std::string& s, const char* to)
{
    const std::string replacement(to);
    for (size_t p = s.find('\xbd'); p != std::string::npos; p = s.find('\xbd', p + 1)) {
        if (p > 0 && s[p - 1] >= '0' && s[p - 1] <= '9')
            continue;
        s.replace(p, 1, replacement);
        p += replacement.size() - 1;
    }
}

} // namespace

const char* const ScanNoTitleReason = "no movie of the database has a title that fits this name";
const char* const ScanTiedReason =
    "several movies fit this name alike: its year, or more words of the title, would tell them apart";
const char* const ScanEverydayWordReason = "a single everyday word, and no well-known film of that title";
const char* const ScanSeriesReason = "the series of that title, but no episode is named";
const char* const ScanBoxSetReason = "a box set of several films: each film is added on its own";
const char* const ScanDashReason = "the name begins with a dash, as no title does";
const char* const ScanNoWordReason = "the name holds no word to look a title up by";
const char* const ScanProgramNameReason = "a name that a program gives to a new recording, not a title";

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
    ReplaceLooseHalf(key, "1 2");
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
    std::string n = latin1::FromWxLossy(ComposedLatin1(name));
    ReplaceLooseHalf(n, "1/2");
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

// ---- Reading a name ------------------------------------------------------------

namespace {

bool AllDigits(const std::string& w)
{
    if (w.empty())
        return false;
    for (char c : w)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits followed by `suffix`: "1080" + "p", "5" + "th".
bool DigitsThen(const std::string& w, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    return w.size() > n && EndsWith(w, suffix) && AllDigits(w.substr(0, w.size() - n));
}

// A year a name may carry: four digits from 1880 to 2039.
bool YearOf(const std::string& w, int& year)
{
    if (w.size() != 4 || !AllDigits(w))
        return false;
    year = std::stoi(w);
    return year >= 1880 && year <= 2039;
}

bool InList(const std::string& w, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (w == item)
            return true;
    return false;
}

// A long fixed list of words, looked up by hashing: every word of every
// name, and every word of the titles looked at, passes some of them.
class WordList {
public:
    WordList(std::initializer_list<const char*> words)
    {
        for (const char* w : words)
            m_Words.insert(w);
    }
    bool Holds(const std::string& w) const { return m_Words.count(std::string_view(w)) != 0; }

private:
    std::unordered_set<std::string_view> m_Words;
};

// A word that only release files carry, never far from the end: the
// picture, the source, the codec, the audio and the service a release came
// from. Everything from the first of them on is release information (the
// group's name included). `next` is the following word ("" at the end): the
// key cuts "WEB-DL", "H.264" and "Blu-ray" in two.
bool IsReleaseTag(const std::string& w, const std::string& next)
{
    // Most words begin with no digit: the tests of those that do are left.
    if (!w.empty() && w[0] >= '0' && w[0] <= '9') {
        if (DigitsThen(w, "p") || DigitsThen(w, "i") || DigitsThen(w, "kbps") || DigitsThen(w, "bit"))
            return w.size() >= 4 || DigitsThen(w, "bit");
        const size_t x = w.find('x');
        if (x != std::string::npos && x >= 3 && AllDigits(w.substr(0, x)) && AllDigits(w.substr(x + 1)) &&
            w.size() - x - 1 >= 3)
            return true; // 1920x1080
    }
    if ((w == "h" || w == "x") && (next == "264" || next == "265"))
        return true;
    if (w == "web" && (next == "dl" || next == "rip" || next == "hd"))
        return true;
    if (w == "blu" && next == "ray")
        return true;
    if (w == "dd5" || w == "ddp5" || w == "dd2" || w == "ddp2" || w == "ddp" || w == "dd")
        return true;
    static const WordList words{
        "4k", "uhd", "bluray", "bdrip", "brrip", "bdremux", "remux", "dvdrip", "dvdscr", "dvdr",
        "dvd5", "dvd9", "hddvd", "hdrip", "webrip", "webdl", "hdtv", "pdtv", "tvrip", "vhsrip",
        "hdcam", "telesync", "pal", "ntsc", "secam", "x264", "x265", "h264", "h265", "hevc",
        "avc", "xvid", "divx", "vc1", "mpeg2", "hdr", "hdr10", "aac", "aac2", "ac3", "eac3",
        "dts", "truehd", "atmos", "flac", "mp3", "lpcm", "nf", "amzn", "dsnp", "hmax", "atvp",
        "hulu", "yify", "yts", "rarbg"};
    return words.Holds(w);
}

// Words a file's name adds to a title without standing for another movie:
// the cut, the edition, the box set, the language, the disc. They are let
// pass where the title does not have them.
bool IsEditionWord(const std::string& w)
{
    // The numbered words begin or end with a digit, which most words lack.
    const bool digitFirst = !w.empty() && w[0] >= '0' && w[0] <= '9';
    const bool digitLast = !w.empty() && w.back() >= '0' && w.back() <= '9';
    if (digitFirst && (DigitsThen(w, "th") || DigitsThen(w, "st") || DigitsThen(w, "nd") || DigitsThen(w, "rd")))
        return true; // 10th anniversary
    if (digitFirst && (DigitsThen(w, "cd") || DigitsThen(w, "dvd") || DigitsThen(w, "disc") || DigitsThen(w, "disk")))
        return true;
    const bool numbered = digitLast && [&w] {
        for (const char* p : {"cd", "dvd", "disc", "disk"}) {
            const std::string prefix(p);
            if (w.size() > prefix.size() && w.compare(0, prefix.size(), prefix) == 0 &&
                AllDigits(w.substr(prefix.size())))
                return true;
        }
        return false;
    }();
    if (numbered)
        return true;
    static const WordList words{
        "extended", "unrated", "uncut", "remastered", "restored", "directors", "director", "dc",
        "cut", "theatrical", "edition", "special", "collectors", "collector", "criterion",
        "definitive", "anniversary", "imax", "limited", "proper", "repack", "internal", "rerip",
        "final", "version", "alternate", "ultimate", "complete", "collection", "trilogy",
        "quadrilogy", "duology", "saga", "anthology", "boxset", "box", "set", "pack", "english",
        "eng", "french", "german", "spanish", "italian", "multi", "dual", "vostfr", "subbed",
        "dubbed", "subs", "3d", "hsbs", "sbs", "ws", "widescreen", "fullscreen", "hd", "sd",
        "dvd", "disc", "disk", "cd", "dv"};
    return words.Holds(w);
}

// An episode marker: "s02e01", "s02e01e02", "1x01", "s02".
bool IsEpisodeMarker(const std::string& w)
{
    // From i on: "e" and one to three digits, once or more.
    auto episodes = [&w](size_t i) {
        while (i < w.size()) {
            if (w[i] != 'e')
                return false;
            size_t digits = 0;
            for (++i; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
                ++digits;
            if (digits == 0 || digits > 3)
                return false;
        }
        return true;
    };
    if (w.size() >= 2 && w[0] == 's') {
        size_t i = 1, digits = 0;
        for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
            ++digits;
        return digits >= 1 && digits <= 2 && episodes(i);
    }
    const size_t x = w.find('x');
    return x != std::string::npos && x >= 1 && x <= 2 && AllDigits(w.substr(0, x)) &&
           w.size() - x - 1 >= 2 && w.size() - x - 1 <= 3 && AllDigits(w.substr(x + 1));
}

// Every word of every title looked at passes these: the length tells most
// of them apart first.
bool IsArticle(const std::string& w)
{
    switch (w.size()) {
    case 1: return w[0] == 'a';
    case 2: return w[0] == 'a' && w[1] == 'n';
    case 3: return w[0] == 't' && w[1] == 'h' && w[2] == 'e';
    default: return false;
    }
}

// Words that stand beside a title's words without being one of them: the
// article, "and" for "&", "part" before a sequel number.
bool IsLinkWord(const std::string& w)
{
    return IsArticle(w) || (w.size() == 3 && w[0] == 'a' && w[1] == 'n' && w[2] == 'd') ||
           (w.size() == 4 && w[0] == 'p' && w[1] == 'a' && w[2] == 'r' && w[3] == 't');
}

// The roman numerals that number sequels, as digits, and "episode" as the
// "ep" that many titles write ("Star Wars Ep. IV"); others unchanged.
// The word itself or a text of the program's own, good as long as the word
// is: the titles' words pass it one by one, and are not copied for it.
const std::string& NumeralAsDigitOf(const std::string& w)
{
    static const char* const kNumerals[] = {"ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const std::string kDigits[] = {"2", "3", "4", "5", "6", "7", "8", "9"};
    static const std::string kEp = "ep";
    if (w.empty() || (w[0] != 'e' && w[0] != 'i' && w[0] != 'v'))
        return w; // most words: neither "episode" nor a numeral
    if (w.size() == 7 && w == "episode")
        return kEp;
    if (w.size() > 4 || w.find_first_not_of("ivx") != std::string::npos)
        return w;
    for (size_t i = 0; i < std::size(kNumerals); ++i)
        if (w == kNumerals[i])
            return kDigits[i];
    return w;
}

std::string NumeralAsDigit(const std::string& w) { return NumeralAsDigitOf(w); }

// The words of a text as both names and titles are compared: "&" as
// "and", "æ" as "ae", accents folded, sequel numerals as digits. With
// `joined` an apostrophe joins its neighbours ("schindlers", as file names
// write it), else it separates them ("schindler s").
std::vector<std::string> ComparedWords(const std::string& text, bool joined)
{
    std::string t;
    t.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\'' || c == '`' || c == '\xb4')
            t += joined ? "" : " ";
        else if (c == '&')
            t += " and ";
        else
            t += c;
    }
    std::string key = latin1::MakeSortKey(t);
    ReplaceAll(key, "\xe6", "ae");
    ReplaceAll(key, "\xdf", "ss");
    std::vector<std::string> words = Words(Folded(key));
    for (std::string& w : words)
        w = NumeralAsDigit(w);
    return words;
}

// Words of everyday speech, and the first names that people give: what a
// clip of one's own is called ("wedding", "dog", "emma"). A film whose title
// is one of them is taken for a name of that one word only when it is well
// known.
bool IsEverydayWord(const std::string& w)
{
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> set;
        for (const std::string& word : Words(kEverydayWords))
            set.insert(word);
        return set;
    }();
    return words.count(w) != 0;
}

// Words that name a box set of several films: no one movie stands for it.
bool IsBoxSetWord(const std::string& w)
{
    static const WordList words{
        "trilogy", "quadrilogy", "duology", "pentalogy", "hexalogy", "collection", "boxset",
        "anthology", "saga"};
    return words.Holds(w);
}

} // namespace

// A name as the check against a title needs it.
struct ScannedNameReading {
    std::vector<std::string> words; // the title part, as ComparedWords(joined) gives them
    std::vector<int> years;          // per word: its year when it may be one (not the first word), else 0
    // Per word, what it is when the title does not have it: an article, a
    // word that may stand beside a title (a link or edition word), or a
    // word that rules the title out.
    enum Beside : unsigned char { Article, Passes, Foreign };
    std::vector<Beside> beside;
    std::vector<int> ids; // per word its WordIds number, -1 when no title has it
    // It names an episode or a season ("S02", "Season 2"): only a series can
    // be the movie.
    bool episode = false;
    // It names an episode ("S02E01", "1x01", "Season 2 Episode 1", "Ep 4"),
    // not only a season: a series is taken only then.
    bool episodeNamed = false;
    // Where the name spells an episode out ("Episode 5", "Season 1 Episode
    // 4", "Ep 2"), the place of that word; 0 none. A film's title may hold
    // such words ("Star Wars Ep. IV"), so this reading is the second one.
    size_t spelledEpisode = 0;
    // Something beside the title's words says the file is a released film's:
    // a bracketed part holding a year, a group or a site (where it came
    // from), a site's address, a release group after the release tags, or a
    // cut that only films have (a director's cut, "unrated", "remastered").
    // A quality or edit word ("HD", "1080p", "final", "edit", a rip) says
    // nothing of the kind, in brackets or not: people's own clips carry them
    // too.
    bool released = false;
    // It carries a quality or edit word beside the title's words ("HD",
    // "final", "4k", a rip), which tells nothing apart.
    bool tagged = false;
    // It names several films: a box-set word, or a range of years
    // ("1999-2003").
    bool boxSet = false;
    std::vector<std::string> range; // the range's two numbers
};

namespace {

using NameReading = ScannedNameReading;

// Words that people's own clips carry beside their name, as the quality
// words do: what was done to the file ("edit", "copy", "trimmed", "v2").
// No group's name, in brackets or after a release tag.
bool IsClipWord(const std::string& w)
{
    static const WordList words{"edit", "edited", "edits", "copy", "draft", "raw", "trim", "trimmed", "backup",
                                "export", "exported", "render", "rendered", "compressed", "converted",
                                "lowres", "hires", "hq", "lq"};
    if (w.size() >= 2 && w[0] == 'v' && AllDigits(w.substr(1)))
        return true; // v2
    return words.Holds(w);
}

// The groups, sites and services whose names say by themselves that a file
// is a released film's ("[YTS]", "[www.site.org]").
bool IsReleaseSource(const std::string& w)
{
    static const WordList words{"www", "yts", "yify", "rarbg", "eztv", "ettv", "nf", "amzn", "dsnp", "hmax",
                                "atvp", "hulu"};
    return words.Holds(w);
}

// An episode marker that names an episode, not only a season ("s02").
bool NamesEpisode(const std::string& w)
{
    return IsEpisodeMarker(w) && !(w[0] == 's' && AllDigits(w.substr(1)));
}

// Whether a word after the first release tag (at `tagAt`) is no tag, edition
// or clip word, number or episode marker: the name of the group that
// released the file ("x264-SPARKS").
bool HoldsReleaseGroup(const std::vector<std::string>& words, size_t tagAt)
{
    for (size_t i = tagAt; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::string& next = i + 1 < words.size() ? words[i + 1] : std::string();
        if (IsReleaseTag(w, next)) {
            // A tag only with the word after it ("web" "dl"): that word is
            // its second half.
            if (!IsReleaseTag(w, std::string()))
                ++i;
            continue;
        }
        if (!IsEditionWord(w) && !IsClipWord(w) && !AllDigits(w) && !IsEpisodeMarker(w))
            return true;
    }
    return false;
}

// Whether a bracketed part (latin-1, without its brackets) says that the
// file is a released film's: it holds a year, a group's, site's or
// service's name ("YTS", "www.site.org", "x264-SPARKS"), that is a word
// that is no quality, edition or clip word, number, episode marker or word
// of everyday speech. One that holds only those ("[HD]", "[edit]",
// "[1080p]") is read as the name's own words are.
bool BracketMarksRelease(const std::string& inner)
{
    const std::vector<std::string> words = ComparedWords(inner, true);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::string& next = i + 1 < words.size() ? words[i + 1] : std::string();
        int year = 0;
        if (YearOf(w, year) || IsReleaseSource(w))
            return true;
        if (IsReleaseTag(w, next)) {
            if (!IsReleaseTag(w, std::string()))
                ++i;
            continue;
        }
        if (!IsEditionWord(w) && !IsClipWord(w) && !AllDigits(w) && !IsEpisodeMarker(w) && !IsEverydayWord(w) &&
            !IsLinkWord(w) && w != "ep")
            return true;
    }
    return false;
}

// Whether the name is one everyday word with a quality or edit word beside
// it ("fireworks_4k", "the storm final"), and nothing that says that the
// file is a film's: what people call their own clips.
bool IsTaggedEverydayWord(const NameReading& r)
{
    if (!r.tagged || r.released || r.episode)
        return false;
    size_t words = 0;
    const std::string* only = nullptr;
    for (size_t i = 0; i < r.words.size(); ++i) {
        if (r.years[i] != 0)
            return false;
        if (r.beside[i] == NameReading::Foreign) {
            ++words;
            only = &r.words[i];
        }
    }
    return words == 1 && IsEverydayWord(*only);
}

// Whether the words name a cut that only a released film has.
bool HoldsFilmCut(const std::vector<std::string>& words)
{
    static const WordList cuts{"unrated", "uncut", "remastered", "restored", "theatrical", "criterion", "imax",
                               "dubbed", "subbed", "vostfr"};
    for (size_t i = 0; i < words.size(); ++i) {
        if (cuts.Holds(words[i]))
            return true;
        if ((words[i] == "directors" || words[i] == "director") && i + 1 < words.size() && words[i + 1] == "cut")
            return true;
    }
    return false;
}

NameReading ReadName(const wxString& name)
{
    std::string n = latin1::FromWxLossy(ComposedLatin1(name));
    NameReading r;
    // Bracketed parts may hold the group, the source or a site's name: those
    // are cut. Others hold what parentheses do ("[HD]", "[edit]"): their
    // words stay.
    for (const char* pair : {"[]", "{}"}) {
        for (size_t open = n.find(pair[0]); open != std::string::npos; open = n.find(pair[0], open)) {
            const size_t close = n.find(pair[1], open);
            const size_t inner = close == std::string::npos ? std::string::npos : close - open - 1;
            if (BracketMarksRelease(n.substr(open + 1, inner))) {
                n.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
                n.insert(open, " ");
                r.released = true;
            } else {
                n[open] = ' ';
                if (close != std::string::npos)
                    n[close] = ' ';
            }
            ++open;
        }
    }
    // A site's address in front ("www.site.org - Title") is where the file
    // came from, not its title.
    if (n.size() > 4 && (n.compare(0, 4, "www.") == 0 || n.compare(0, 4, "WWW.") == 0)) {
        const size_t end = n.find_first_of(" _", 4);
        if (end != std::string::npos) {
            n.erase(0, end);
            r.released = true;
        }
    }
    // "1999-2003": the years of several films.
    for (size_t dash = n.find('-'); dash != std::string::npos && !r.boxSet; dash = n.find('-', dash + 1)) {
        size_t before = dash, after = dash + 1;
        while (before > 0 && n[before - 1] >= '0' && n[before - 1] <= '9')
            --before;
        while (after < n.size() && n[after] >= '0' && n[after] <= '9')
            ++after;
        // ASCII letters and digits only, whatever the user's locale.
        const auto alnum = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        };
        const bool word = (before == 0 || !alnum(n[before - 1])) && (after == n.size() || !alnum(n[after]));
        if (before < dash && after > dash + 1 && word && after - before <= 9) {
            const int from = std::atoi(n.c_str() + before), to = std::atoi(n.c_str() + dash + 1);
            // Parts ("1-4") only with a box-set word: "holiday clip 1-3" is none.
            r.boxSet = from < to && dash - before == 4 && after - dash - 1 == 4 && from >= 1880 && to <= 2039;
            if (r.boxSet)
                r.range = {std::to_string(from), std::to_string(to)};
        }
    }
    ReplaceLooseHalf(n, "1/2");
    std::string key = latin1::MakeSortKey(n);
    ReplaceAll(key, "spiderman", "spider man");
    CutCollectionPrefix(key);
    std::vector<std::string> words = ComparedWords(key, true);
    // The title ends where the release information begins; in a scene name
    // (Title.Year.whatever.1080p...) that is right after the year.
    size_t end = words.size();
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& next = i + 1 < words.size() ? words[i + 1] : std::string();
        if (IsEpisodeMarker(words[i])) {
            r.episode = true;
            end = i;
            break;
        }
        if (IsReleaseTag(words[i], next)) {
            end = i;
            r.released = r.released || HoldsReleaseGroup(words, i);
            r.tagged = true;
            break;
        }
    }
    r.released = r.released || HoldsFilmCut(words);
    for (size_t i = 1; i < words.size() && !r.episodeNamed; ++i) {
        const std::string& w = words[i];
        const std::string& next = i + 1 < words.size() ? words[i + 1] : std::string();
        // "S02E01", "1x01", "S02 E01", "Ep 4" ("episode" reads as "ep").
        r.episodeNamed = NamesEpisode(w) ||
                         (IsEpisodeMarker(w) && next.size() >= 2 && next[0] == 'e' && AllDigits(next.substr(1)) &&
                          next.size() <= 4) ||
                         (w == "ep" && AllDigits(next) && next.size() <= 3);
    }
    if (end < words.size()) {
        for (size_t i = end; i-- > 1;) {
            int year = 0;
            if (YearOf(words[i], year)) {
                end = i + 1;
                break;
            }
        }
    }
    for (size_t i = end; i < words.size() && !r.episode; ++i)
        r.episode = IsEpisodeMarker(words[i]);
    words.resize(end);
    r.words = words;
    r.years.assign(words.size(), 0);
    for (size_t i = 1; i < words.size(); ++i)
        YearOf(words[i], r.years[i]);
    for (size_t i = 1; i + 1 < words.size() && !r.episode && !r.spelledEpisode; ++i) {
        const std::string& number = words[i + 1];
        // "episode" reads as "ep" here.
        if ((words[i] == "ep" && AllDigits(number) && number.size() <= 3) ||
            (words[i] == "season" && AllDigits(number) && number.size() <= 2))
            r.spelledEpisode = i;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // The number of a disc of the set ("Disc 1") is no word of the title.
        const bool discNumber = i > 0 && AllDigits(w) && w.size() <= 2 &&
                                InList(words[i - 1], {"disc", "disk", "cd", "dvd"});
        r.beside.push_back(IsArticle(w)                                       ? NameReading::Article
                           : IsLinkWord(w) || IsEditionWord(w) || discNumber ? NameReading::Passes
                                                                              : NameReading::Foreign);
        r.tagged = r.tagged || IsEditionWord(w);
        r.boxSet = r.boxSet || IsBoxSetWord(w) || (w == "box" && i + 1 < words.size() && words[i + 1] == "set");
    }
    return r;
}

// ---- What a title allows ---------------------------------------------------------

// ComparedWords for the titles, in one pass over the title without copies of
// it: a scan looks at hundreds of thousands of titles. Each character of the
// text stands for what ComparedWords makes of it alone (the key is made
// character by character, and the replacements and the folding too), so the
// words come out the same.
class TitleWordReader {
public:
    TitleWordReader()
    {
        for (int c = 1; c < 256; ++c) {
            std::string piece = latin1::MakeSortKey(std::string(1, static_cast<char>(c)));
            ReplaceAll(piece, "\xe6", "ae");
            ReplaceAll(piece, "\xdf", "ss");
            m_Piece[c] = Folded(piece);
        }
    }

    static bool IsApostrophe(char c) { return c == '\'' || c == '`' || c == '\xb4'; }
    static bool HasApostrophe(std::string_view text)
    {
        for (char c : text)
            if (IsApostrophe(c))
                return true;
        return false;
    }

    // The words of text[0, n) into `words` (emptied first).
    void Read(const char* text, size_t n, bool joined, std::vector<std::string>& words) const
    {
        words.clear();
        std::string word;
        auto end = [&words, &word] {
            if (!word.empty()) {
                words.push_back(NumeralAsDigit(word));
                word.clear();
            }
        };
        for (size_t i = 0; i < n; ++i) {
            const char c = text[i];
            if (IsApostrophe(c)) {
                if (!joined)
                    end();
            } else if (c == '&') {
                end();
                word = "and";
                end();
            } else {
                const std::string& piece = m_Piece[static_cast<unsigned char>(c)];
                if (piece.empty())
                    end();
                else if (piece.size() == 1)
                    word.push_back(piece[0]);
                else
                    word += piece;
            }
        }
        end();
    }

    // Passes the words of text[0, n) as Read makes them, one by one, to
    // `each(word, besideApostrophe)` until it returns false; with `joined`
    // false, besideApostrophe tells a word that an apostrophe bounds.
    template <class Each>
    void ForEachWord(const char* text, size_t n, bool joined, std::string& word, Each&& each) const
    {
        word.clear();
        bool apostropheBefore = false, go = true;
        auto end = [&](bool apostropheAfter) {
            if (!word.empty()) {
                go = each(NumeralAsDigitOf(word), apostropheBefore || apostropheAfter);
                word.clear();
            }
            apostropheBefore = apostropheAfter;
        };
        for (size_t i = 0; i < n && go; ++i) {
            const char c = text[i];
            if (IsApostrophe(c)) {
                if (!joined)
                    end(true);
            } else if (c == '&') {
                end(false);
                word = "and";
                end(false);
            } else {
                const std::string& piece = m_Piece[static_cast<unsigned char>(c)];
                if (piece.empty())
                    end(false);
                else if (piece.size() == 1)
                    word.push_back(piece[0]);
                else
                    word += piece;
            }
        }
        if (go)
            end(false);
    }

private:
    std::string m_Piece[256]; // "": the character separates words
};

const TitleWordReader& TitleWords()
{
    static const TitleWordReader reader;
    return reader;
}

// Numbers for the words of the titles looked at, so that a name is checked
// against a title by comparing numbers, not texts.
struct WordIds {
    std::unordered_map<std::string, int> m_Ids;
    std::vector<const std::string*> m_Texts; // per number its word (the map's keys stay in place)
    int Of(const std::string& w)
    {
        const auto it = m_Ids.find(w);
        if (it != m_Ids.end())
            return it->second;
        const int id = static_cast<int>(m_Ids.size());
        m_Texts.push_back(&m_Ids.emplace(w, id).first->first);
        return id;
    }
    int Find(const std::string& w) const
    {
        const auto it = m_Ids.find(w);
        return it == m_Ids.end() ? -1 : it->second;
    }
};

std::uint64_t IdBit(int id) { return id < 0 ? 0 : std::uint64_t(1) << (static_cast<unsigned>(id) & 63u); }

// One title of a movie (its title, or its original title) as the check
// against a name needs it, as WordIds numbers kept in the matcher's one
// array of them from `first` on, list after list:
//  - words: every word, the joined reading of apostrophes (the `all` first
//    ones), then the split one when it differs;
//  - mainJoined, mainSplit: the words before the subtitle (": " or " - "),
//    without the link words, in both readings; single letters aside in the
//    second;
//  - kinds: per word of the joined reading, whether it is an article (1), a
//    link word (2) or neither (0).
// A bit per number (its low six bits) of each list lets most of the titles
// looked at be ruled out without reading the lists. Two neighbouring words
// that a name writes as one ("beetlejuice") are found from the name's side
// (see NameSplits).
struct TitleForm {
    std::uint64_t wordBits = 0, mainJoinedBits = 0, mainSplitBits = 0;
    std::uint32_t first = 0;
    std::uint16_t words = 0, mainJoined = 0, mainSplit = 0, all = 0;
};

struct TitleFacts {
    std::uint32_t firstForm = 0;
    std::uint8_t forms = 0;
    bool series = false;
    int year = 0;
    int votes = 0;
};

// A title form's lists, read from the matcher's array.
struct FormLists {
    const int* words;
    const int* all; // the joined reading: the first words
    const int* split;
    size_t splitCount;
    const int* mainJoined;
    const int* mainSplit;
    const int* kinds;
    const TitleForm& form;

    FormLists(const TitleForm& f, const std::vector<int>& ids) : form(f)
    {
        words = ids.data() + f.first;
        all = words;
        const bool twoReadings = f.words > f.all;
        split = twoReadings ? words + f.all : words;
        splitCount = twoReadings ? f.words - f.all : f.all;
        mainJoined = words + f.words;
        mainSplit = mainJoined + f.mainJoined;
        kinds = mainSplit + f.mainSplit;
    }
};

bool Has(const int* list, size_t n, int id)
{
    return id >= 0 && std::find(list, list + n, id) != list + n;
}

bool Has(const std::vector<int>& list, int id) { return Has(list.data(), list.size(), id); }

// The ways a word of a name is two words of the titles written as one: the
// numbers of its first and second part.
using WordSplits = std::vector<std::pair<int, int>>;

// Whether two neighbours of the list are one of the splits.
bool HasNeighbours(const int* list, size_t n, const WordSplits& splits)
{
    for (size_t i = 0; i + 1 < n; ++i)
        for (const auto& s : splits)
            if (list[i] == s.first && list[i + 1] == s.second)
                return true;
    return false;
}

// Makes the titles' facts, with the buffers it reuses from title to title.
class TitleFactsMaker {
public:
    // Reads the shown title's words: m_All, m_Split (when it has an
    // apostrophe) and the main words' lists; true when it has one.
    bool Read(const std::string& shown)
    {
        const TitleWordReader& reader = TitleWords();
        const bool apostrophes = TitleWordReader::HasApostrophe(shown);
        reader.Read(shown.data(), shown.size(), true, m_All);
        // Without an apostrophe both readings are the same.
        if (apostrophes)
            reader.Read(shown.data(), shown.size(), false, m_Split);
        const std::vector<std::string>& split = apostrophes ? m_Split : m_All;
        m_MainJoined.clear();
        m_MainSplit.clear();
        size_t cut = std::string::npos;
        for (const char* mark : {": ", " - "}) {
            const size_t p = shown.find(mark);
            if (p != std::string::npos && p > 0)
                cut = std::min(cut, p);
        }
        if (cut != std::string::npos) {
            reader.Read(shown.data(), cut, true, m_MainWordsJoined);
            if (apostrophes)
                reader.Read(shown.data(), cut, false, m_MainWordsSplit);
            AddMain(m_MainWordsJoined, apostrophes ? m_MainWordsSplit : m_MainWordsJoined);
        }
        if (m_MainJoined.empty())
            AddMain(m_All, split);
        return apostrophes;
    }

    // Appends the form of the shown title to `forms` and its lists to `ids`.
    void AddForm(const std::string& shown, WordIds& numbers, std::vector<TitleForm>& forms, std::vector<int>& ids)
    {
        const bool apostrophes = Read(shown);
        TitleForm form;
        form.first = static_cast<std::uint32_t>(ids.size());
        // A title's words come back in its lists: each is looked up once.
        m_Numbered.clear();
        auto number = [&](const std::vector<const std::string*>& words, std::uint64_t& bits) {
            for (const std::string* w : words) {
                int id = -1;
                for (const auto& n : m_Numbered)
                    if (*n.first == *w) {
                        id = n.second;
                        break;
                    }
                if (id < 0) {
                    id = numbers.Of(*w);
                    m_Numbered.push_back({w, id});
                }
                ids.push_back(id);
                bits |= IdBit(id);
            }
            return static_cast<std::uint16_t>(words.size());
        };
        auto pointers = [this](const std::vector<std::string>& words) -> const std::vector<const std::string*>& {
            m_Pointers.clear();
            for (const std::string& w : words)
                m_Pointers.push_back(&w);
            return m_Pointers;
        };
        form.all = number(pointers(m_All), form.wordBits);
        form.words = form.all;
        if (apostrophes)
            form.words = static_cast<std::uint16_t>(form.words + number(pointers(m_Split), form.wordBits));
        form.mainJoined = number(m_MainJoined, form.mainJoinedBits);
        form.mainSplit = number(m_MainSplit, form.mainSplitBits);
        for (const std::string& w : m_All)
            ids.push_back(IsArticle(w) ? 1 : IsLinkWord(w) ? 2 : 0);
        forms.push_back(form);
    }

private:
    // `joined` and `split` are the main part's words in the two readings.
    void AddMain(const std::vector<std::string>& joined, const std::vector<std::string>& split)
    {
        for (const std::string& w : joined)
            if (!IsLinkWord(w))
                m_MainJoined.push_back(&w);
        // A letter that the apostrophe split off ("schindler s") is no word
        // a name must hold; a word of one character that the title has in
        // both readings ("REC 2", "Malcolm X") is.
        for (const std::string& w : split)
            if (!IsLinkWord(w) && (w.size() > 1 || std::find(joined.begin(), joined.end(), w) != joined.end()))
                m_MainSplit.push_back(&w);
    }

    std::vector<std::string> m_All, m_Split, m_MainWordsJoined, m_MainWordsSplit;
    std::vector<const std::string*> m_MainJoined, m_MainSplit, m_Pointers;
    std::vector<std::pair<const std::string*, int>> m_Numbered;
};

// How well a movie fits a name; a larger one fits better.
struct Fit {
    bool accepted = false;
    int kind = 0;    // 1: a film for a name without episode marker (a series: 0)
    int year = 0;    // the name's year: 2 the movie's, 1 one off, 0 none written
    int missing = 0; // title words the name leaves out (link words aside)
    int articles = 0; // articles in one of them only
    int votes = 0;

    // Everything but the votes: two fits equal in this cannot be told apart.
    bool SameStanding(const Fit& o) const
    {
        return kind == o.kind && year == o.year && missing == o.missing && articles == o.articles;
    }
    // A title that has all its words in the name stands above one with
    // words the name lacks, whatever their kinds: else any film that begins
    // with a series' title ("Twin Peaks: Fire Walk with Me") would be taken
    // for the series' name. Then the kind, the year, the words left out.
    bool StandsAbove(const Fit& o) const
    {
        if ((missing == 0) != (o.missing == 0))
            return missing == 0;
        if (kind != o.kind)
            return kind > o.kind;
        if (year != o.year)
            return year > o.year;
        if (missing != o.missing)
            return missing < o.missing;
        return articles < o.articles;
    }
};

// The name's word numbers as bits (see TitleForm).
std::uint64_t BitsOf(const std::vector<int>& ids)
{
    std::uint64_t bits = 0;
    for (int id : ids)
        bits |= IdBit(id);
    return bits;
}

// Whether the title form accounts for the name, and how well. Run for
// every candidate of every name: the common ways out (a main word of the
// title that the name lacks, a word the title does not explain) come first
// and allocate nothing. `nameBits` is BitsOf(name.ids); `splits` holds per
// word of the name its WordSplits, `anySplit` whether one has any; `split`
// is scratch.
Fit FitOf(const NameReading& name, std::uint64_t nameBits, const std::vector<WordSplits>& splits, bool anySplit,
          const FormLists& lists, const TitleFacts& facts, std::vector<int>& split)
{
    Fit fit;
    const TitleForm& form = lists.form;
    // Without a name word that may be two of the title's written as one,
    // the name's words are all it has: a main word whose bit none of them
    // has is missing, in both readings.
    if (!anySplit && (form.mainJoinedBits & ~nameBits) && (form.mainSplitBits & ~nameBits))
        return fit;
    int yearFit = 0;
    int articles = 0;
    bool joinedPair = false;
    for (size_t i = 0; i < name.words.size(); ++i) {
        const int id = name.ids[i];
        const std::uint64_t bit = IdBit(id);
        if ((form.wordBits & bit) && Has(lists.words, form.words, id))
            continue;
        if (!splits[i].empty() && (HasNeighbours(lists.all, form.all, splits[i]) ||
                                   HasNeighbours(lists.split, lists.splitCount, splits[i]))) {
            joinedPair = true;
            continue;
        }
        const int year = name.years[i];
        if (year != 0) {
            if (facts.year == 0)
                continue;
            const int off = std::abs(year - facts.year);
            if (off > 1)
                return fit;
            yearFit = std::max(yearFit, off == 0 ? 2 : 1);
            continue;
        }
        if (name.beside[i] == NameReading::Foreign)
            return fit; // a word the title does not explain
        if (name.beside[i] == NameReading::Article)
            ++articles;
    }
    // A word written as one that the title has as two ("Beetlejuice",
    // "WALLE") counts as those two (of the joined reading).
    if (joinedPair) {
        split.clear();
        for (size_t n = 0; n < name.words.size(); ++n) {
            const int id = name.ids[n];
            bool done = false;
            if (!Has(lists.words, form.words, id)) {
                for (size_t i = 0; i + 1 < form.all && !done; ++i) {
                    for (const auto& s : splits[n]) {
                        if (lists.all[i] == s.first && lists.all[i + 1] == s.second) {
                            split.push_back(lists.all[i]);
                            split.push_back(lists.all[i + 1]);
                            done = true;
                            break;
                        }
                    }
                }
            }
            if (!done)
                split.push_back(id);
        }
    }
    const std::vector<int>& have = joinedPair ? split : name.ids;
    const std::uint64_t haveBits = joinedPair ? BitsOf(split) : nameBits;
    auto inHave = [&](int id) { return (haveBits & IdBit(id)) && Has(have, id); };
    auto hasAll = [&](const int* needed, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!inHave(needed[i]))
                return false;
        return true;
    };
    if (!hasAll(lists.mainJoined, form.mainJoined) && !hasAll(lists.mainSplit, form.mainSplit))
        return fit;
    int missing = 0;
    for (size_t i = 0; i < form.all; ++i) {
        if (inHave(lists.all[i]))
            continue;
        if (lists.kinds[i] == 1)
            ++articles;
        else if (lists.kinds[i] == 0)
            ++missing;
    }
    fit.accepted = true;
    fit.kind = facts.series ? 0 : 1;
    fit.year = yearFit;
    fit.missing = missing;
    fit.articles = articles;
    fit.votes = facts.votes;
    return fit;
}

// The movie rows of a word's postings, sorted and each once; a word of
// many titles also has them as a bit per movie row, to be searched at once.
struct MovieSet {
    std::vector<int> movies;
    std::vector<std::uint64_t> bits; // empty for a word of few titles

    bool Holds(int movie) const
    {
        if (!bits.empty())
            return (bits[static_cast<size_t>(movie) >> 6] >> (static_cast<unsigned>(movie) & 63u)) & 1u;
        return std::binary_search(movies.begin(), movies.end(), movie);
    }
};

// From how many titles on a word's set has its bits: for fewer a search
// costs less than the bits take.
constexpr size_t kManyTitles = 2048;

// Adds 1 to counts[k] for every a[k] that b holds (a sorted). The sets
// searched are mostly far longer than the one searched for: without their
// bits, each step gallops from the place of the last, unless the two are of
// a length alike.
void CountHeld(const std::vector<int>& a, const MovieSet& set, std::vector<unsigned char>& counts)
{
    if (!set.bits.empty()) {
        for (size_t k = 0; k < a.size(); ++k)
            counts[k] = static_cast<unsigned char>(counts[k] + set.Holds(a[k]));
        return;
    }
    const std::vector<int>& b = set.movies;
    size_t from = 0;
    const size_t n = b.size();
    if (n < 8 * a.size()) {
        // Of a length alike: one walk through both costs less.
        for (size_t k = 0; k < a.size() && from < n; ++k) {
            while (from < n && b[from] < a[k])
                ++from;
            if (from < n && b[from] == a[k])
                ++counts[k];
        }
        return;
    }
    for (size_t k = 0; k < a.size() && from < n; ++k) {
        const int x = a[k];
        size_t step = 1, to = from;
        while (to < n && b[to] < x) {
            from = to + 1;
            to = from + step;
            step *= 2;
        }
        from = static_cast<size_t>(std::lower_bound(b.begin() + static_cast<std::ptrdiff_t>(from),
                                                    b.begin() + static_cast<std::ptrdiff_t>(std::min(to, n)), x) -
                                   b.begin());
        if (from < n && b[from] == x)
            ++counts[k];
    }
}

struct Posting {
    int movie;
    int follower; // the word id of the word after it in the title, 0 none
};

} // namespace

// ---- The matcher ---------------------------------------------------------------

struct ScanMatcher::Impl {
    bool m_Bound = false;
    c4_View m_Words[kBuckets]; // TitleSuggestionWords blocks: WordText
    c4_View m_Index[kBuckets]; // TitleWordIndex blocks: Next, ItemsHead
    c4_View m_Rows[kBuckets];  // TitleWordRows blocks: Ref, ItemNext, FollowerId
    bool m_Read[kBuckets] = {};
    // Per bucket, the folded word and every row of the bucket's chain that
    // holds a word folding to it, in chain order ("deja" and "déjà" are
    // two words of the index, and a name's "deja" means either).
    std::unordered_map<std::string, std::vector<int>> m_WordRows[kBuckets];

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
        std::unordered_map<std::string, std::vector<int>>& map = m_WordRows[b];
        map.reserve(static_cast<size_t>(size));
        int guard = size;
        for (int r = col::Next(index[0]); InRange(r, size) && guard-- > 0; r = col::Next(index[r])) {
            if (r >= words.GetSize())
                continue;
            std::vector<int>& rows = map[Folded(StringOf(col::WordText(words[r])))];
            if (std::find(rows.begin(), rows.end(), r) == rows.end())
                rows.push_back(r);
        }
    }

    const std::vector<int>* Find(const std::string& word, int& bucket)
    {
        Bind();
        const int b = word.empty() ? -1 : latin1::AlphabetIndex(word[0]);
        if (b < 0 || b >= kBuckets)
            return nullptr;
        ReadBucket(b);
        const auto it = m_WordRows[b].find(Folded(word));
        if (it == m_WordRows[b].end())
            return nullptr;
        bucket = b;
        return &it->second;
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

    std::vector<int> AllPostings(int b, const std::vector<int>& rows)
    {
        std::vector<int> movies;
        for (int r : rows)
            for (const Posting& p : PostingsOf(b, r))
                movies.push_back(p.movie);
        return movies;
    }

    // The movies of a word's postings (every row of `rows`), made once: the
    // rarest words' lists are searched in them.
    const MovieSet& MoviesOf(int b, const std::vector<int>& rows)
    {
        const auto it = m_MoviesOf.find(&rows);
        if (it != m_MoviesOf.end())
            return it->second;
        MovieSet& set = m_MoviesOf[&rows];
        std::vector<int>& movies = set.movies;
        const int movieCount = MovieTable.GetSize();
        // The database's builder writes an index word's postings in the
        // order of the titles: those of the words that fold alike are
        // merged, and sorted only when one is out of order.
        bool sorted = true;
        for (int r : rows) {
            const auto from = static_cast<std::ptrdiff_t>(movies.size());
            for (const Posting& p : PostingsOf(b, r))
                if (InRange(p.movie, movieCount))
                    movies.push_back(p.movie);
            sorted = sorted && std::is_sorted(movies.begin() + from, movies.end());
            if (sorted && from > 0)
                std::inplace_merge(movies.begin(), movies.begin() + from, movies.end());
        }
        if (!sorted)
            std::sort(movies.begin(), movies.end());
        movies.erase(std::unique(movies.begin(), movies.end()), movies.end());
        if (movies.size() >= kManyTitles) {
            set.bits.assign((static_cast<size_t>(movieCount) + 63) / 64, 0);
            for (int m : movies)
                set.bits[static_cast<size_t>(m) >> 6] |= std::uint64_t(1) << (static_cast<unsigned>(m) & 63u);
        }
        return set;
    }

    size_t PostingCount(int b, const std::vector<int>& rows)
    {
        size_t n = 0;
        for (int r : rows)
            n += PostingsOf(b, r).size();
        return n;
    }

    // The movie's title as the movie page shows it (the article in front),
    // in a buffer of the matcher's, good until the next call: most titles
    // have no article behind, and are not copied twice.
    const std::string& ShownTitle(c4_RowRef row)
    {
        const char* stored = col::Title(row);
        m_Title.assign(stored ? stored : "");
        if (m_Title.find(", (") == std::string::npos)
            return m_Title;
        m_Shown = latin1::DisplayTitle(m_Title);
        return m_Shown;
    }

    // A movie's titles as the check needs them, made once per matcher (the
    // caller checked the row). A reference stays valid until the next
    // movie's are made.
    const TitleFacts& Facts(int movie)
    {
        if (m_FactsOf.empty()) {
            // Room for every title from the start: a fresh page costs more
            // than the copy a longer array would make.
            const size_t movies = static_cast<size_t>(MovieTable.GetSize());
            m_FactsOf.assign(movies, 0);
            m_Facts.reserve(movies);
            m_Forms.reserve(movies);
            m_FormIds.reserve(movies * 8);
        }
        std::uint32_t& slot = m_FactsOf[static_cast<size_t>(movie)];
        if (slot == 0) {
            c4_RowRef row = MovieTable[movie];
            TitleFacts facts;
            facts.firstForm = static_cast<std::uint32_t>(m_Forms.size());
            m_Maker.AddForm(ShownTitle(row), m_WordIds, m_Forms, m_FormIds);
            const char* second = col::SecondTitle(row);
            if (second && *second)
                m_Maker.AddForm(second, m_WordIds, m_Forms, m_FormIds);
            facts.forms = static_cast<std::uint8_t>(m_Forms.size() - facts.firstForm);
            facts.year = static_cast<int>(col::Year(row));
            facts.votes = static_cast<int>(col::Votes(row));
            facts.series = col::SeriesId(row) != 0;
            m_Facts.push_back(facts);
            slot = static_cast<std::uint32_t>(m_Facts.size());
        }
        return m_Facts[slot - 1];
    }

    // Whether a title word is one that a name holding it would look up as
    // one of its rarest: no link, edition or number word, and in the index.
    bool Strong(int id)
    {
        if (m_Strong.size() < m_WordIds.m_Texts.size())
            m_Strong.resize(m_WordIds.m_Texts.size(), -1);
        signed char& known = m_Strong[static_cast<size_t>(id)];
        if (known < 0) {
            const std::string& w = *m_WordIds.m_Texts[static_cast<size_t>(id)];
            int b = -1;
            known = !IsLinkWord(w) && !IsEditionWord(w) && !AllDigits(w) && Find(w, b) != nullptr;
        }
        return known != 0;
    }

    // Per reading of a title's main words (the title and the original
    // title, each with apostrophes joining and splitting), its first two
    // different Strong words, -1 for none, and 1 for the split reading,
    // whose words are only nearly those of the check (0 for the joined).
    using StrongPair = std::array<int, 3>;
    struct StrongPairs {
        const StrongPair* first;
        const StrongPair* last;
        const StrongPair* begin() const { return first; }
        const StrongPair* end() const { return last; }
    };
    // Appends the pairs of one title: its main words (those before the
    // subtitle, or all when those are only link words) are read only as far
    // as the pairs need, in the joined reading and, when the title has an
    // apostrophe, in the split one, without the letters that the apostrophe
    // splits off.
    void AddStrongPairs(std::string_view shown)
    {
        const TitleWordReader& reader = TitleWords();
        size_t cut = std::string::npos;
        for (const char* mark : {": ", " - "}) {
            const size_t p = shown.find(mark);
            if (p != std::string_view::npos && p > 0)
                cut = std::min(cut, p);
        }
        const bool apostrophes = TitleWordReader::HasApostrophe(shown);
        auto pairOf = [&](size_t n, bool joined, bool& anyMain) {
            StrongPair pair{-1, -1, joined ? 0 : 1};
            reader.ForEachWord(shown.data(), n, joined, m_Word, [&](const std::string& w, bool beside) {
                if (IsLinkWord(w) || (!joined && w.size() == 1 && beside))
                    return true;
                anyMain = true;
                const int id = m_WordIds.Of(w);
                if (!Strong(id) || id == pair[0])
                    return true;
                if (pair[0] < 0) {
                    pair[0] = id;
                    return true;
                }
                pair[1] = id;
                return false;
            });
            return pair;
        };
        size_t n = cut == std::string::npos ? shown.size() : cut;
        bool anyMain = false;
        StrongPair joined = pairOf(n, true, anyMain);
        if (!anyMain && n < shown.size()) {
            n = shown.size();
            joined = pairOf(n, true, anyMain);
        }
        m_MainStrong.push_back(joined);
        if (apostrophes) {
            bool ignored = false;
            m_MainStrong.push_back(pairOf(n, false, ignored));
        }
    }

    // The pairs of a movie, made once per matcher: a movie comes back in
    // the lists of every word of its title.
    StrongPairs MainStrongOf(int movie)
    {
        if (m_MainStrongOf.empty())
            m_MainStrongOf.assign(static_cast<size_t>(MovieTable.GetSize()) + 1, {0, 0});
        // The range itself in the movie's place: one look-up of a place far
        // from the last one, not two.
        std::pair<std::uint32_t, std::uint32_t>& range = m_MainStrongOf[static_cast<size_t>(movie)];
        if (range.second == 0) {
            c4_RowRef row = MovieTable[movie];
            const std::uint32_t from = static_cast<std::uint32_t>(m_MainStrong.size());
            // Read where the database keeps them: most titles have no
            // article behind, and are not copied.
            const char* stored = col::Title(row);
            const size_t length = stored ? std::strlen(stored) : 0;
            if (length > 0 && std::string_view(stored, length).find(", (") != std::string_view::npos) {
                m_Shown = latin1::DisplayTitle(std::string(stored, length));
                AddStrongPairs(m_Shown);
            } else {
                AddStrongPairs(std::string_view(stored ? stored : "", length));
            }
            const char* second = col::SecondTitle(row);
            if (second && *second)
                AddStrongPairs(second);
            range = {from, static_cast<std::uint32_t>(m_MainStrong.size())};
        }
        return {m_MainStrong.data() + range.first, m_MainStrong.data() + range.second};
    }

    // The titles holding the index word `word` (its rows) as a name whose
    // only Strong word is `word` can have them: in one reading or the other
    // their main words are `word` and words that are not Strong (`only`),
    // or besides those Strong words that the name writes glued to a
    // neighbour, which is the only way it can hold them (listed by the
    // first such word, for each reading: `byWord`). Made once per word.
    struct WordTitles {
        std::vector<int> only;
        std::vector<std::pair<int, int>> byWord; // (the word's number, the movie), sorted
    };
    const WordTitles& TitlesOfWord(const std::string& word, int b, const std::vector<int>& rows)
    {
        std::string& key = m_Piece;
        key.assign(reinterpret_cast<const char*>(&rows), sizeof &rows);
        key += word;
        const auto it = m_OfWord.find(key);
        if (it != m_OfWord.end())
            return it->second;
        const std::string cacheKey = key;
        const std::vector<int>& movies = MoviesOf(b, rows).movies;
        WordTitles titles;
        const int wordId = word.empty() ? -1 : m_WordIds.Of(word);
        for (int movie : movies) {
            // Per reading, its first Strong main word besides `word`.
            bool fits = false;
            m_Others.clear();
            for (const StrongPair& pair : MainStrongOf(movie)) {
                const int other = pair[0] == wordId ? pair[1] : pair[0];
                if (other < 0)
                    fits = true;
                else if (std::find(m_Others.begin(), m_Others.end(), other) == m_Others.end())
                    m_Others.push_back(other);
            }
            if (fits)
                titles.only.push_back(movie);
            else
                for (int other : m_Others)
                    titles.byWord.push_back({other, movie});
        }
        std::sort(titles.byWord.begin(), titles.byWord.end());
        return m_OfWord.emplace(cacheKey, std::move(titles)).first->second;
    }

    // Passes to `add` the titles of `titles.byWord` listed under a word that
    // a word of the name begins or ends with: those whose Strong main word
    // the name may hold glued to a neighbour.
    template <class Add>
    void AddTitlesOfPieces(const std::vector<std::string>& words, const WordTitles& titles, Add&& add)
    {
        if (titles.byWord.empty())
            return;
        PieceIds(words, m_PieceIdList);
        for (const int id : m_PieceIdList)
            for (auto it = std::lower_bound(titles.byWord.begin(), titles.byWord.end(), std::make_pair(id, 0));
                 it != titles.byWord.end() && it->first == id; ++it)
                add(it->second);
    }

    // The movie's year (0 none), read once.
    int YearOf(int movie)
    {
        if (m_Years.empty())
            m_Years.assign(static_cast<size_t>(MovieTable.GetSize()) + 1, -1);
        int& year = m_Years[static_cast<size_t>(movie)];
        if (year < 0)
            year = static_cast<int>(col::Year(MovieTable[movie]));
        return year;
    }

    // The movies of a word's set with their years, sorted by year, made once
    // per set: a name's year picks its few titles from the thousands of a
    // common word.
    const std::vector<std::pair<int, int>>& ByYear(const MovieSet& set)
    {
        const auto it = m_ByYear.find(&set);
        if (it != m_ByYear.end())
            return it->second;
        std::vector<std::pair<int, int>>& byYear = m_ByYear[&set];
        if (set.movies.empty())
            return byYear;
        std::vector<int>& years = m_Scratch2;
        years.clear();
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        for (int movie : set.movies) {
            years.push_back(YearOf(movie));
            low = std::min(low, years.back());
            high = std::max(high, years.back());
        }
        byYear.resize(set.movies.size());
        if (static_cast<long long>(high) - low > 4096) {
            for (size_t k = 0; k < years.size(); ++k)
                byYear[k] = {years[k], set.movies[k]};
            std::sort(byYear.begin(), byYear.end());
            return byYear;
        }
        // The years are few: counted, and the movies (sorted already) put
        // in their year's place in order.
        std::vector<size_t>& place = m_YearPlaces;
        place.assign(static_cast<size_t>(high - low) + 2, 0);
        for (int year : years)
            ++place[static_cast<size_t>(year - low) + 1];
        for (size_t y = 1; y < place.size(); ++y)
            place[y] += place[y - 1];
        for (size_t k = 0; k < years.size(); ++k)
            byYear[place[static_cast<size_t>(years[k] - low)]++] = {years[k], set.movies[k]};
        return byYear;
    }

    // Whether a title holding the name's one Strong word (`strongId`) may
    // fit it: in a reading, its main words are that word and words that are
    // not Strong, or its first other Strong main word is a part of a word
    // of the name (`pieces`, see PieceIds). MainStrongOf was made for it.
    bool MayFitAlone(int movie, int strongId, const std::vector<int>& pieces)
    {
        for (const StrongPair& pair : MainStrongOf(movie)) {
            const int other = pair[0] == strongId ? pair[1] : pair[0];
            if (other < 0 || std::find(pieces.begin(), pieces.end(), other) != pieces.end())
                return true;
        }
        return false;
    }

    std::vector<int> m_PieceIdList; // AddTitlesOfPieces' scratch list

    // The numbers of the words that a word of the name begins or ends with
    // (see AddTitlesOfPieces).
    void PieceIds(const std::vector<std::string>& words, std::vector<int>& ids)
    {
        ids.clear();
        for (const std::string& w : words) {
            for (size_t cut = 1; cut < w.size(); ++cut) {
                for (int part = 0; part < 2; ++part) {
                    if (part == 0)
                        m_Piece.assign(w, 0, cut);
                    else
                        m_Piece.assign(w, cut, std::string::npos);
                    const int id = m_WordIds.Find(m_Piece);
                    if (id >= 0)
                        ids.push_back(id);
                }
            }
        }
    }

    // Per word of the name, the ways it is two words of the titles numbered
    // so far written as one; whether there is any.
    bool NameSplits(const std::vector<std::string>& words, std::vector<WordSplits>& splits)
    {
        bool any = false;
        splits.resize(words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            splits[i].clear();
            for (size_t cut = 1; cut < w.size(); ++cut) {
                m_Piece.assign(w, 0, cut);
                const int first = m_WordIds.Find(m_Piece);
                if (first < 0)
                    continue;
                m_Piece.assign(w, cut, std::string::npos);
                const int second = m_WordIds.Find(m_Piece);
                if (second >= 0) {
                    splits[i].push_back({first, second});
                    any = true;
                }
            }
        }
        return any;
    }

    // The row of the directors' profession, -1 when the database has none.
    int DirectorProfession()
    {
        if (m_DirectorProfession == -2) {
            m_DirectorProfession = -1;
            for (int r = 0; r < ProfessionTable.GetSize() && m_DirectorProfession < 0; ++r)
                if (StringOf(col::Text(ProfessionTable[r])) == "director")
                    m_DirectorProfession = r;
        }
        return m_DirectorProfession;
    }

    // Whether a director of the movie made another film that is well known
    // by its votes: the database holds no votes for many recent films, whose
    // directors' earlier ones have them.
    bool DirectorWellKnown(int movie)
    {
        const int director = DirectorProfession();
        const int credits = std::min(CreditTable.GetSize(), CreditChains.GetSize());
        const int movies = MovieTable.GetSize(), persons = PersonTable.GetSize();
        if (director < 0)
            return false;
        int guard = credits;
        for (int c = col::FirstCredit(MovieTable[movie]); c > 0 && c < credits && guard-- > 0;
             c = col::NextCreditOfMovie(CreditChains[c])) {
            const int person = col::PersonRef(CreditTable[c]);
            if (col::Profession(CreditTable[c]) != director || !InRange(person, persons))
                continue;
            for (int d = col::FirstCredit(PersonTable[person]); d > 0 && d < credits && guard-- > 0;
                 d = col::NextCreditOfPerson(CreditChains[d])) {
                const int other = col::Ref(CreditTable[d]);
                if (other != movie && InRange(other, movies) && col::Profession(CreditTable[d]) == director &&
                    col::Votes(MovieTable[other]) >= kWellKnownDirectorVotes)
                    return true;
            }
        }
        return false;
    }

    // Whether a title of the movie holds the word.
    bool TitleHolds(int movie, const std::string& word)
    {
        c4_RowRef row = MovieTable[movie];
        const std::string second = StringOf(col::SecondTitle(row));
        for (const std::string* title : {&ShownTitle(row), &second}) {
            TitleWords().Read(title->data(), title->size(), true, m_Scratch);
            if (std::find(m_Scratch.begin(), m_Scratch.end(), word) != m_Scratch.end())
                return true;
        }
        return false;
    }

    // Whether what the name holds besides the title confirms the movie that
    // fits it; false with the reason in `note` when it does not.
    bool Confirmed(int movie, const ScannedNameReading& reading, bool disc, ScanMatchNote* note)
    {
        auto refuse = [note](const char* reason) {
            if (note)
                note->m_Reason = reason;
            return false;
        };
        if (reading.boxSet) {
            bool titled = false; // the box-set word is the title's own ("The Twilight Saga")
            bool word = false;
            for (const std::string& w : reading.words) {
                if (!IsBoxSetWord(w) && w != "box")
                    continue;
                word = true;
                titled = titled || TitleHolds(movie, w);
            }
            // A title may hold the range itself ("Terrace House: Tokyo 2019-2020").
            if (!word && reading.range.size() == 2)
                titled = TitleHolds(movie, reading.range[0]) && TitleHolds(movie, reading.range[1]);
            if (!titled)
                return refuse(ScanBoxSetReason);
        }
        c4_RowRef row = MovieTable[movie];
        // A series' file is one of its episodes: a name that names none (the
        // title alone, with a year, tags or a season), of one word or many,
        // tells not which. A disc folder is a bought disc of the series.
        if (col::SeriesId(row) != 0 && !reading.episodeNamed && !disc)
            return refuse(ScanSeriesReason);
        // The words that stand for the title: a word beside it ("final",
        // "HD") is a tag, unless the title has it too.
        std::string only;
        size_t words = 0;
        bool article = false, year = false;
        for (size_t i = 0; i < reading.words.size(); ++i) {
            const std::string& w = reading.words[i];
            if (reading.beside[i] == ScannedNameReading::Article) {
                article = true;
            } else if (reading.years[i] != 0) {
                year = true;
            } else if (reading.beside[i] == ScannedNameReading::Foreign || TitleHolds(movie, w)) {
                ++words;
                only = w;
            }
        }
        // A year, a release group, an episode marker or a disc folder says
        // the file is no clip of one's own.
        if (words != 1 || year || reading.released || reading.episode || disc)
            return true;
        if (!IsEverydayWord(only))
            return true;
        const int votes = static_cast<int>(col::Votes(row));
        if (votes >= kWellKnownVotes)
            return true;
        // A name without the title's article ("wedding" for "A Wedding") is
        // all the more likely a word of its own.
        const bool titleArticle = StringOf(col::Title(row)).find(", (") != std::string::npos;
        if (votes == 0 && (article || !titleArticle) && DirectorWellKnown(movie))
            return true;
        return refuse(ScanEverydayWordReason);
    }

    int m_DirectorProfession = -2; // -2: not looked up yet
    // The last BestMovie found two movies that fit alike.
    bool m_Tied = false;
    std::vector<std::string> m_Scratch;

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
    // Keyed by the word's rows in m_WordRows, which stay in place.
    std::unordered_map<const std::vector<int>*, MovieSet> m_MoviesOf;
    WordIds m_WordIds;
    TitleFactsMaker m_Maker;
    std::vector<TitleFacts> m_Facts;
    std::vector<TitleForm> m_Forms; // the forms of m_Facts, a movie's side by side
    std::vector<int> m_FormIds;     // the lists of m_Forms (see TitleForm)
    std::vector<std::uint32_t> m_FactsOf; // per movie row: 1 + its m_Facts entry, 0 none yet
    std::vector<int> m_Split;             // FitOf's scratch list
    std::vector<signed char> m_Strong;    // per word number: Strong, -1 not known yet
    std::unordered_map<std::string, WordTitles> m_OfWord;
    std::vector<int> m_Others, m_PieceIds, m_Allowed, m_Kept, m_OfYear;
    std::vector<int> m_Years; // per movie row its year, -1 not read yet
    // Keyed by the sets of m_MoviesOf, which stay in place.
    std::unordered_map<const MovieSet*, std::vector<std::pair<int, int>>> m_ByYear;
    // The counts of BestMovie's sets for the last few names that had some:
    // the sets (in m_MoviesOf, which stay in place), per movie of the first
    // how many of the others hold it, and per movie of the second whether
    // the first holds it and how many of the rest.
    struct HeldCounts {
        std::vector<const MovieSet*> sets;
        std::vector<unsigned char> held, inFirst, heldSecond;
        bool secondMade = false;
        unsigned used = 0; // when last used, 0 never
    };
    std::array<HeldCounts, 8> m_HeldCounts;
    unsigned m_HeldUse = 0;
    // The counts of the sets, `known` when they are made already; else the
    // entry used longest ago, for the caller to fill.
    HeldCounts& CountsOf(const std::vector<const MovieSet*>& sets, bool& known)
    {
        HeldCounts* oldest = &m_HeldCounts[0];
        for (HeldCounts& counts : m_HeldCounts) {
            if (counts.used != 0 && counts.sets == sets) {
                counts.used = ++m_HeldUse;
                known = true;
                return counts;
            }
            if (counts.used < oldest->used)
                oldest = &counts;
        }
        oldest->used = ++m_HeldUse;
        known = false;
        return *oldest;
    }
    std::vector<int> m_Scratch2;         // ByYear's years
    std::vector<size_t> m_YearPlaces;    // ByYear's count per year
    std::string m_Word; // AddStrongPairs' scratch word
    // Per movie row the range of its pairs in m_MainStrong; (0, 0) none yet
    // (a movie has one at least).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_MainStrongOf;
    std::vector<StrongPair> m_MainStrong;
    std::string m_Title, m_Shown; // ShownTitle's buffers
    std::string m_Piece;
    std::vector<WordSplits> m_NameSplits;
};

ScanMatcher::ScanMatcher() : m_Impl(std::make_unique<Impl>()) {}
ScanMatcher::~ScanMatcher() = default;

bool ScanMatcher::FindWordRows(const std::string& word, int& bucket, std::vector<int>& rows)
{
    const std::vector<int>* found = m_Impl->Find(word, bucket);
    if (!found || found->empty())
        return false;
    rows = *found;
    return true;
}

bool ScanMatcher::FindWord(const std::string& word, int& bucket, int& row)
{
    std::vector<int> rows;
    if (!FindWordRows(word, bucket, rows))
        return false;
    row = rows.front();
    return true;
}

void ScanMatcher::AllPostings(ScannedWordPass& pass, int b, const std::vector<int>& rows)
{
    pass.m_Candidates = m_Impl->AllPostings(b, rows);
}

ScannedWordPass ScanMatcher::WordPass(const std::string& key)
{
    ScannedWordPass pass;
    std::vector<int>& c = pass.m_Candidates;
    const std::vector<std::string> words = Words(key);
    std::vector<int> previous; // P: after each step, the candidates so far
    unsigned previousMark = 0; // the mark of P's movies
    int pb = -1;               // the previous word: its bucket and rows
    std::vector<int> pr;
    size_t next = 0;
    for (int k = 1;; ++k) {
        // The ids of every index word that the word folds to; none at the
        // end of the key.
        std::vector<int> ids;
        int b = -1;
        std::vector<int> rows;
        if (next < words.size()) {
            const std::string& w = words[next++];
            if (!FindWordRows(w, b, rows)) {
                if (k == 2)
                    AllPostings(pass, pb, pr);
                else
                    c = previous;
                return pass;
            }
            for (int r : rows)
                ids.push_back(MakeWordId(r, b));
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
            for (int r : pr) {
                for (const Posting& p : m_Impl->PostingsOf(pb, r)) {
                    if (!ids.empty() && std::find(ids.begin(), ids.end(), p.follower) == ids.end())
                        continue;
                    if (!InRange(p.movie, movieCount))
                        continue;
                    unsigned& m = marks[static_cast<size_t>(p.movie)];
                    if (k > 2 ? m != previousMark : m == mark)
                        continue;
                    m = mark;
                    found.push_back(p.movie);
                }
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
        }
        if (ids.empty()) {
            c = previous;
            return pass;
        }
        const std::string& w = words[next - 1];
        pass.m_Matched = pass.m_Matched.empty() ? w : pass.m_Matched + " " + w;
        ++pass.m_MatchedWords;
        pb = b;
        pr = std::move(rows);
    }
}

int ScanMatcher::Match(const wxString& name, ScanMatchNote* note, ScannedNameSource source)
{
    auto refuse = [note](const char* reason) {
        if (note)
            note->m_Reason = reason;
        return 0;
    };
    if (note)
        note->m_Reason.clear();
    // "--help", "-x": what a command line was given, not a title.
    if (name.StartsWith("-"))
        return refuse(ScanDashReason);
    NameReading reading = ReadName(name);
    if (reading.words.empty())
        return refuse(ScanNoWordReason);
    // The names that programs give a new file ("Untitled.mov") are no
    // title, whatever film bears the word.
    if (reading.words.size() == 1 &&
        InList(reading.words[0], {"untitled", "video", "movie", "clip", "recording", "capture", "output", "export"}))
        return refuse(ScanProgramNameReason);
    m_Impl->m_Tied = false;
    int movie = BestMovie(name, reading);
    if (movie == 0 && reading.spelledEpisode > 0) {
        // "Mad Men Season 1 Episode 4": the series, read up to the episode.
        NameReading episode = reading;
        const size_t n = reading.spelledEpisode;
        episode.words.resize(n);
        episode.years.resize(n);
        episode.beside.resize(n);
        episode.episode = true;
        episode.spelledEpisode = 0;
        m_Impl->m_Tied = false;
        movie = BestMovie(name, episode);
        if (movie != 0)
            reading = std::move(episode);
    }
    if (movie == 0) {
        if (reading.boxSet)
            return refuse(ScanBoxSetReason);
        // A clip's name with a tag word ("fireworks_4k") is told so, not to
        // add a year.
        if (m_Impl->m_Tied && source == ScannedNameSource::File && IsTaggedEverydayWord(reading))
            return refuse(ScanEverydayWordReason);
        return refuse(m_Impl->m_Tied ? ScanTiedReason : ScanNoTitleReason);
    }
    return m_Impl->Confirmed(movie, reading, source == ScannedNameSource::DiscFolder, note) ? movie : 0;
}

// The movie whose title accounts best for the name, 0 none (see Match).
int ScanMatcher::BestMovie(const wxString& name, ScannedNameReading& reading)
{
    const int movieCount = MovieTable.GetSize();

    // The candidates: the titles holding the name's words in sequence, and
    // those holding one of its two rarest words that can be a title's own
    // (no article, number or edition word, unless the name has nothing
    // else); a word the index holds may still be written otherwise in the
    // title ("dont" for "Don't"), so one of them may be missing. Of those,
    // only the titles holding all of the name's rarest words but one are
    // looked at closely: postings are cheap to run through, titles are not.
    struct Found {
        int bucket;
        const std::vector<int>* rows;
        size_t count;
    };
    std::vector<Found> found;
    size_t onePlainWord = 0; // 1 + the place of the name's only plain word in the index, 0 none or several
    for (int tier = 0; tier < 2 && found.empty(); ++tier) {
        for (size_t i = 0; i < reading.words.size(); ++i) {
            const std::string& w = reading.words[i];
            const bool plain = !IsLinkWord(w) && !IsEditionWord(w) && !AllDigits(w);
            if (tier == 0 ? !plain : IsLinkWord(w) || reading.years[i] != 0)
                continue;
            int b = -1;
            if (const std::vector<int>* rows = m_Impl->Find(w, b)) {
                found.push_back({b, rows, m_Impl->PostingCount(b, *rows)});
                onePlainWord = tier == 0 && found.size() == 1 ? i + 1 : 0;
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.count < y.count; });

    // The movie of a list that fits the name best; 0 when none fits or two
    // fit alike, whatever the list's order. The titles' words are numbered
    // first, then the name's.
    // The name's years: a title of another year (more than one off) fits
    // only when it holds that number as a word of its own.
    struct NameYears {
        ScanMatcher::Impl* impl;
        std::vector<std::pair<int, const MovieSet*>> years; // the year, the titles holding it as a word
        bool Any() const { return !years.empty(); }
        bool Allow(int movie) const
        {
            const int year = impl->YearOf(movie);
            if (year == 0)
                return true;
            for (const auto& y : years)
                if (std::abs(y.first - year) > 1 && !(y.second && y.second->Holds(movie)))
                    return false;
            return true;
        }
    } years{m_Impl.get(), {}};
    for (size_t i = 0; i < reading.words.size(); ++i) {
        if (reading.years[i] == 0)
            continue;
        int b = -1;
        const std::vector<int>* rows = m_Impl->Find(reading.words[i], b);
        years.years.push_back({reading.years[i], rows ? &m_Impl->MoviesOf(b, *rows) : nullptr});
    }

    auto choose = [&](const std::vector<int>& all) {
        std::vector<int>& candidates = m_Impl->m_OfYear;
        candidates.clear();
        for (int movie : all)
            if (InRange(movie, movieCount) && years.Allow(movie))
                candidates.push_back(movie);
        // A title whose leading Strong main words are neither words of the
        // name nor parts of one cannot fit it: it is left before its facts
        // are made (when the pairs say so exactly, with no apostrophe).
        for (int movie : candidates)
            if (InRange(movie, movieCount))
                m_Impl->MainStrongOf(movie); // their words numbered first
        std::vector<int>& allowed = m_Impl->m_Allowed;
        m_Impl->PieceIds(reading.words, allowed);
        for (const std::string& w : reading.words)
            allowed.push_back(m_Impl->m_WordIds.Find(w));
        std::sort(allowed.begin(), allowed.end());
        std::vector<int>& list = m_Impl->m_Kept;
        list.clear();
        for (int movie : candidates) {
            if (!InRange(movie, movieCount))
                continue;
            bool may = false;
            for (const Impl::StrongPair& pair : m_Impl->MainStrongOf(movie)) {
                may = pair[2] != 0 || ((pair[0] < 0 || std::binary_search(allowed.begin(), allowed.end(), pair[0])) &&
                                       (pair[1] < 0 || std::binary_search(allowed.begin(), allowed.end(), pair[1])));
                if (may)
                    break;
            }
            if (may)
                list.push_back(movie);
        }
        for (int movie : list)
            m_Impl->Facts(movie);
        reading.ids.clear();
        for (const std::string& w : reading.words)
            reading.ids.push_back(m_Impl->m_WordIds.Find(w));
        const std::uint64_t nameBits = BitsOf(reading.ids);
        const bool anySplit = m_Impl->NameSplits(reading.words, m_Impl->m_NameSplits);
        int best = 0, runnerUp = 0;
        Fit bestFit, runnerUpFit;
        for (int movie : list) {
            if (!InRange(movie, movieCount))
                continue;
            const TitleFacts& facts = m_Impl->Facts(movie);
            if (reading.episode && !facts.series)
                continue;
            Fit fit;
            for (std::uint32_t k = 0; k < facts.forms; ++k) {
                const FormLists lists(m_Impl->m_Forms[facts.firstForm + k], m_Impl->m_FormIds);
                const Fit f = FitOf(reading, nameBits, m_Impl->m_NameSplits, anySplit, lists, facts, m_Impl->m_Split);
                if (f.accepted && (!fit.accepted || f.StandsAbove(fit)))
                    fit = f;
            }
            if (!fit.accepted)
                continue;
            // The best fit, and the best of those that stand as high as it.
            if (!best || fit.StandsAbove(bestFit) || (fit.SameStanding(bestFit) && fit.votes > bestFit.votes)) {
                if (best && fit.SameStanding(bestFit)) {
                    runnerUp = best;
                    runnerUpFit = bestFit;
                } else {
                    runnerUp = 0;
                }
                best = movie;
                bestFit = fit;
            } else if (fit.SameStanding(bestFit) && (!runnerUp || fit.votes > runnerUpFit.votes)) {
                runnerUp = movie;
                runnerUpFit = fit;
            }
        }
        if (!best)
            return 0;
        // Two movies that fit alike: the votes tell them apart, or nothing does.
        if (runnerUp && bestFit.votes <= runnerUpFit.votes) {
            m_Impl->m_Tied = true;
            return 0;
        }
        return best;
    };

    const size_t counted = std::min<size_t>(found.size(), 4);
    if (counted < 2) {
        // The candidates: every title holding the name's words in sequence
        // (all of them hold the key's first word), and every title holding
        // its one word. Of those only the titles whose main words are the
        // name's one Strong word, words that are not Strong, or the parts of
        // a word the name writes glued can fit: they are the ones looked at.
        std::vector<int> inSequence;
        const std::vector<int>* firstRows = nullptr;
        int firstBucket = -1;
        {
            const ScannedNameKey key = NormaliseScannedName(name);
            if (!key.m_Key.empty()) {
                firstRows = m_Impl->Find(key.m_Key.substr(0, key.m_Key.find(' ')), firstBucket);
                // Titles holding the first word are all looked at below
                // when it is the Strong word: the pass would add none.
                if (firstRows && (found.empty() || firstRows != found[0].rows))
                    inSequence = WordPass(key.m_Key).m_Candidates;
            }
        }
        const std::string strong = onePlainWord ? reading.words[onePlainWord - 1] : std::string();
        // The word pass marks movies of its own: it runs first.
        std::vector<unsigned>& marks = m_Impl->Marks();
        std::vector<int> fromSequence;
        if (firstRows && !inSequence.empty() && (found.empty() || firstRows != found[0].rows)) {
            // These are few: each is looked at by itself, rather than every
            // title holding the first word, as for the Strong word below.
            const unsigned sequence = m_Impl->NewMark();
            for (int movie : inSequence)
                if (InRange(movie, movieCount))
                    m_Impl->MainStrongOf(movie); // their words numbered first
            const int strongId = strong.empty() ? -1 : m_Impl->m_WordIds.Of(strong);
            std::vector<int>& pieces = m_Impl->m_PieceIds;
            m_Impl->PieceIds(reading.words, pieces);
            for (int movie : inSequence) {
                if (!InRange(movie, movieCount) || marks[static_cast<size_t>(movie)] == sequence)
                    continue;
                marks[static_cast<size_t>(movie)] = sequence;
                if (m_Impl->MayFitAlone(movie, strongId, pieces))
                    fromSequence.push_back(movie);
            }
        }
        const unsigned mark = m_Impl->NewMark();
        std::vector<int> pool;
        auto add = [&](int movie) {
            if (InRange(movie, movieCount) && marks[static_cast<size_t>(movie)] != mark) {
                marks[static_cast<size_t>(movie)] = mark;
                pool.push_back(movie);
            }
        };
        for (int movie : fromSequence)
            add(movie);
        if (!found.empty() && years.Any()) {
            // A year tells most of the titles apart by a number: only those
            // of that year are read.
            const MovieSet& set = m_Impl->MoviesOf(found[0].bucket, *found[0].rows);
            std::vector<int>& kept = m_Impl->m_OfYear;
            kept.clear();
            const int year = years.years.size() == 1 ? years.years[0].first : 0;
            if (year > 1) {
                // The titles of no year, of the year and of those beside it,
                // and of another year that hold it as a word: those that
                // Allow lets through, found by the year rather than one by one.
                const std::vector<std::pair<int, int>>& byYear = m_Impl->ByYear(set);
                auto take = [&](int from, int to) {
                    for (auto it = std::lower_bound(byYear.begin(), byYear.end(), std::make_pair(from, 0));
                         it != byYear.end() && it->first <= to; ++it)
                        kept.push_back(it->second);
                };
                take(0, 0);
                take(year - 1, year + 1);
                if (const MovieSet* holding = years.years[0].second) {
                    for (int movie : holding->movies) {
                        const int own = m_Impl->YearOf(movie);
                        if (own != 0 && std::abs(own - year) > 1 && set.Holds(movie))
                            kept.push_back(movie);
                    }
                }
                std::sort(kept.begin(), kept.end()); // the set's order
            } else {
                for (int movie : set.movies)
                    if (years.Allow(movie))
                        kept.push_back(movie);
            }
            for (int movie : kept)
                m_Impl->MainStrongOf(movie);
            const int strongId = strong.empty() ? -1 : m_Impl->m_WordIds.Of(strong);
            std::vector<int>& pieces = m_Impl->m_PieceIds;
            m_Impl->PieceIds(reading.words, pieces);
            for (int movie : kept)
                if (m_Impl->MayFitAlone(movie, strongId, pieces))
                    add(movie);
        } else if (!found.empty()) {
            const Impl::WordTitles& titles = m_Impl->TitlesOfWord(strong, found[0].bucket, *found[0].rows);
            for (int movie : titles.only)
                add(movie);
            m_Impl->AddTitlesOfPieces(reading.words, titles, add);
        }
        return choose(pool);
    }

    // First the titles holding every one of the (up to four) rarest words,
    // then, when none of them fits, those lacking exactly one of them (of
    // two words, only when they are few: one common word alone brings
    // thousands of titles). Each list is found from the rarest words' own.
    std::vector<const MovieSet*> sets;
    for (size_t i = 0; i < counted; ++i)
        sets.push_back(&m_Impl->MoviesOf(found[i].bucket, *found[i].rows));
    const std::vector<int>& rarest = sets[0]->movies;
    const std::vector<int>& second = sets[1]->movies;
    // Per movie of the rarest word, how many of the other sets hold it; the
    // names of a folder often have the same words ("holiday clip 3"), and
    // the last name's counts serve again.
    bool known = false;
    Impl::HeldCounts& counts = m_Impl->CountsOf(sets, known);
    if (!known) {
        counts.sets = sets;
        counts.held.assign(rarest.size(), 0);
        for (size_t i = 1; i < counted; ++i)
            CountHeld(rarest, *sets[i], counts.held);
        counts.secondMade = false;
    }
    const std::vector<unsigned char>& held = counts.held;
    std::vector<int> list;
    for (size_t k = 0; k < held.size(); ++k)
        if (held[k] == counted - 1)
            list.push_back(rarest[k]);
    const int movie = choose(list);
    if (movie)
        return movie;
    const size_t holdingAll = list.size();
    list.clear();
    if (counted == 2 && rarest.size() + second.size() - 2 * holdingAll > kFewTitles)
        return 0;
    for (size_t k = 0; k < held.size(); ++k)
        if (held[k] == counted - 2)
            list.push_back(rarest[k]);
    // Those lacking the rarest word: the second's movies that the rarest
    // lacks and all the others hold.
    if (!counts.secondMade) {
        counts.secondMade = true;
        counts.inFirst.assign(second.size(), 0);
        counts.heldSecond.assign(second.size(), 0);
        CountHeld(second, *sets[0], counts.inFirst);
        for (size_t i = 2; i < counted; ++i)
            CountHeld(second, *sets[i], counts.heldSecond);
    }
    const std::vector<unsigned char>& inFirst = counts.inFirst;
    const std::vector<unsigned char>& heldSecond = counts.heldSecond;
    for (size_t k = 0; k < inFirst.size(); ++k)
        if (!inFirst[k] && heldSecond[k] == counted - 2)
            list.push_back(second[k]);
    if (list.empty())
        return 0;
    return choose(list);
}

int MatchScannedName(const wxString& name)
{
    ScanMatcher matcher;
    return matcher.Match(name);
}
