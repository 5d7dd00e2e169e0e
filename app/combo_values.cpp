// The combo boxes' default texts, value lists, hints and typing rules.
#include "app/combo_values.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/textkeys.h"
#include "app/valuelists.h"

#include <wx/datetime.h>

#include <algorithm>
#include <atomic>

// Supplies what the combo boxes offer and accept: the entries of each kind of list, the text of
// the default entry, the hints beside entries and the verdict on each typed key. A kind number
// selects the behaviour throughout. BuildComboValues makes a list either from texts built here or
// from a table's alphabetical chain; the list's rows hold values, which SourceText turns into text
// and EntryOfValue into positions. Year lists count back from a base year that is fixed at its
// first use, so that values and years keep matching.
int CurrentYear() { return wxDateTime::Now().GetYear(); }

namespace {
// 0 means that no year has been stored yet. Atomic, because first calls may come from several
// threads.
std::atomic<int> StoredYearListBase{0};
} // namespace

int YearListBase(int (*clock)())
{
    int year = StoredYearListBase.load();
    if (year == 0) {
        // When another thread stored its year first, the exchange fails and writes that year into
        // unset, from where it is taken over.
        int unset = 0;
        year = clock();
        // Two first calls at once agree on the first year stored.
        if (!StoredYearListBase.compare_exchange_strong(unset, year))
            year = unset;
    }
    return year;
}

void ForgetYearListBase() { StoredYearListBase = 0; }

namespace {

const char* const RatingWords[7] = {"excellent", "very good", "good", "neutral", "bad", "very bad", "awful"};

// The program runs in the C locale: only A to Z change.
wxString LowerAscii(const wxString& text)
{
    wxString out = text;
    for (wxString::iterator it = out.begin(); it != out.end(); ++it)
        if (*it >= 'A' && *it <= 'Z')
            *it = wxUniChar((*it).GetValue() + ('a' - 'A'));
    return out;
}

// Values 1 and 2 are "owned" and "loaned" in the list of kind 6. With either chosen, several
// filter lists are drawn from the user's own tables instead of the movie database's.
bool OwnedOnly(const ComboContext& c) { return c.m_StatusValue == 1 || c.m_StatusValue == 2; }

// A built list of the texts in order: entry n has the value n.
ComboValueList Built(const std::vector<wxString>& texts, bool hasDefault = true)
{
    ComboValueList list;
    list.m_HasDefault = hasDefault;
    // An empty text fills index 0, so that a value is also its index. The texts "movie" and
    // "series" become entries 1 and 2, and m_Rows is {0, 1, 2}, or {1, 2} without a default.
    list.m_Built.push_back(wxString());
    if (hasDefault)
        list.m_Rows.push_back(0);
    for (const wxString& t : texts) {
        list.m_Rows.push_back(static_cast<int>(list.m_Built.size()));
        list.m_Built.push_back(t);
    }
    return list;
}

// The rows of a vocabulary's alphabetical chain from row 0, never past the
// view and never round a loop.
std::vector<int> Chain(const c4_View& vocabulary)
{
    std::vector<int> rows;
    const int size = vocabulary.GetSize();
    if (size == 0)
        return rows;
    std::vector<bool> seen(size, false);
    // Row 0 is only the head of the chain and is not returned itself. With links 0 to 3, 3 to 1
    // and 1 to 2, the result starts 3, 1, 2, whatever the order of the rows in the table.
    for (int r = col::Next(vocabulary[0]); InRange(r, size) && !seen[r]; r = col::Next(vocabulary[r])) {
        seen[r] = true;
        rows.push_back(r);
    }
    return rows;
}

bool Masked(const std::string& mask, int row)
{
    // An empty mask hides nothing. Otherwise a row shows only when its own character is 'y': with
    // "nyn", row 1 shows, while row 2 and a row 5 past the end are hidden.
    return !mask.empty() && (row < 0 || row >= static_cast<int>(mask.size()) || mask[row] != 'y');
}

ComboValueList Vocabulary(const c4_View& view, bool hasDefault = true, const std::string& mask = std::string())
{
    ComboValueList list;
    // m_Built stays empty, which makes SourceText read the texts from the table. The values in
    // m_Rows are table rows, so a choice can be used as a row number directly.
    list.m_Vocabulary = view;
    list.m_HasDefault = hasDefault;
    list.m_Mask = mask;
    if (hasDefault)
        list.m_Rows.push_back(0);
    for (int r : Chain(view))
        if (!Masked(mask, r))
            list.m_Rows.push_back(r);
    return list;
}

// A built copy of the vocabulary's texts whose first rows are group texts.
ComboValueList GroupedCopy(const c4_View& view, const std::vector<const char*>& groups)
{
    ComboValueList list;
    list.m_Built.push_back(wxString());
    for (const char* g : groups)
        list.m_Built.push_back(g);
    // The group texts stand in for the first table rows, and copying resumes behind them, so an
    // index still equals its table row. With three groups, indexes 1 to 3 are groups and index 4
    // is table row 4.
    for (int r = static_cast<int>(groups.size()) + 1; r < view.GetSize(); ++r)
        list.m_Built.push_back(latin1::ToWx(col::Text(view[r])));
    // Only the default entry is listed here; the caller appends the other rows in the order its
    // kind needs.
    list.m_Rows.push_back(0);
    return list;
}

// Every record of the collection's movies, with its id.
template <typename F>
void ForEachMovieRecord(F&& f)
{
    // Row 0 is a placeholder, and CollectionMovieCount is the next free id, so the last record is
    // one below it.
    for (int id = 1; id < CollectionMovieCount; ++id)
        f(id, MovieRecord(id));
}

// Kind 56 for the user: the media types used by owned videos or packs, and
// "{ video file }" first.
ComboValueList OwnedMediaTypes()
{
    const int size = UserMediaTypeTable.GetSize();
    ComboValueList list;
    list.m_Built.push_back(wxString());
    for (int r = 1; r < size; ++r)
        list.m_Built.push_back(latin1::ToWx(col::Text(UserMediaTypeTable[r])));
    // The extra entry gets the index just past the table: a table of 5 rows has entries up to 4,
    // and "{ video file }" becomes 5. The maximum keeps it off the default's index 0 when the
    // table is empty.
    const int videoFile = std::max(size, 1);
    list.m_Built.resize(videoFile);
    list.m_Built.push_back("{ video file }");
    // Every type starts hidden except the video file entry; the pass over the movies then unhides
    // the types that their counts mention.
    list.m_Mask.assign(videoFile + 1, 'n');
    list.m_Mask[videoFile] = 'y';
    ForEachMovieRecord([&](int, c4_RowRef rec) {
        for (c4_StringProp* counts : {&col::VideoMediaCounts, &col::PackMediaCounts}) {
            const char* text = (*counts)(rec);
            // The first number of a pair is a media type row. Numbers outside the table are passed
            // over, since they would index beyond the mask or hit the video file entry.
            for (const auto& pair : DecodeCountPairs(text ? text : ""))
                if (pair.first > 0 && pair.first < videoFile)
                    list.m_Mask[pair.first] = 'y';
        }
    });
    list.m_Rows.push_back(0);
    list.m_Rows.push_back(videoFile);
    for (int r : Chain(UserMediaTypeTable))
        if (!Masked(list.m_Mask, r))
            list.m_Rows.push_back(r);
    return list;
}

// Kind 59 for the user: the details of owned videos, of the packs a movie is
// in and of those packs' elements of the movie.
std::string UsedDetailsMask()
{
    const int size = UserDetailTable.GetSize();
    // One character for each detail row, in the form that Masked reads: 'y' once some owned item
    // carries the detail.
    std::string mask(size, 'n');
    auto mark = [&](c4_RowRef row) {
        const char* ids = col::Details(row);
        for (int d : DecodeIdList(ids ? ids : ""))
            if (d > 0 && d < size)
                mask[d] = 'y';
    };
    const int videos = OwnedVideoTable.GetSize(), links = OwnedPackLinkTable.GetSize(),
              packs = OwnedPackTable.GetSize(), elements = OwnedPackElementTable.GetSize();
    ForEachMovieRecord([&](int id, c4_RowRef rec) {
        int steps = 0;
        // The step counts bound each walk by the size of its table, so a looping chain cannot hang
        // the building of the list.
        for (int v = col::FirstVideo(rec); InRange(v, videos) && steps++ < videos; v = col::Next(OwnedVideoTable[v]))
            mark(OwnedVideoTable[v]);
        steps = 0;
        for (int l = col::FirstPackLink(rec); InRange(l, links) && steps++ < links;
             l = col::Next(OwnedPackLinkTable[l])) {
            const int pack = col::PackRef(OwnedPackLinkTable[l]);
            if (!InRange(pack, packs))
                continue;
            mark(OwnedPackTable[pack]);
            int inner = 0;
            // A pack's elements may belong to several movies; only those that refer to this movie
            // count here. The pack's own details were marked above.
            for (int e = col::Ref(OwnedPackTable[pack]); InRange(e, elements) && inner++ < elements;
                 e = col::Next(OwnedPackElementTable[e]))
                if (col::Ref(OwnedPackElementTable[e]) == id)
                    mark(OwnedPackElementTable[e]);
        }
    });
    return mask;
}

// Kind 62: the distinct locations of owned videos and packs, file paths left
// out, in key order.
std::vector<wxString> Locations()
{
    std::vector<wxString> sorted;
    auto insert = [&](const char* raw) {
        const wxString text = latin1::ToWx(raw);
        if (text.empty() || IsAbsolutePath(text))
            return;
        const wxString key = MakeSortKey(text);
        // The list is kept sorted at each insertion, so a binary search finds the place. The
        // predicate holds for a listed text that comes before the new key.
        auto at = std::lower_bound(sorted.begin(), sorted.end(), key, [](const wxString& listed, const wxString& k) {
            return CompareKeyToTitle(k, listed) > 0;
        });
        // Locations whose keys compare equal count as one, and the spelling met first is the one
        // shown.
        if (at != sorted.end() && CompareKeyToTitle(key, *at) == 0)
            return;
        sorted.insert(at, text);
    };
    for (int r = 1; r < OwnedVideoTable.GetSize(); ++r)
        insert(col::Location(OwnedVideoTable[r]));
    for (int r = 1; r < OwnedPackTable.GetSize(); ++r)
        insert(col::Location(OwnedPackTable[r]));
    return sorted;
}

std::vector<wxString> Years(int from, int to)
{
    std::vector<wxString> years;
    // Newest first: from 2012 to 2010 gives 2012, 2011, 2010. A start below the end gives an empty
    // list.
    for (int y = from; y >= to; --y)
        years.push_back(wxString::Format("%d", y));
    return years;
}

std::vector<wxString> RunningTimes()
{
    std::vector<wxString> times;
    // The counter is in quarter hours: 3 gives "45 mn", 6 gives "1 h 30 mn", 8 gives "2 h" and 16
    // gives "4 h".
    for (int i = 1; i <= 16; ++i) {
        if (i < 4)
            times.push_back(wxString::Format("%d mn", 15 * i));
        else if (i % 4 == 0)
            times.push_back(wxString::Format("%d h", i / 4));
        else
            times.push_back(wxString::Format("%d h %d mn", i / 4, 15 * (i % 4)));
    }
    times.push_back("> 4 h");
    return times;
}

} // namespace

wxString ComboValueList::SourceText(int row) const
{
    // The default entry has no text of its own here, even when the table's row 0 holds one; its
    // wording comes from ComboDefaultText.
    if (row == 0 && m_HasDefault)
        return wxString();
    if (!m_Built.empty())
        return row >= 0 && row < static_cast<int>(m_Built.size()) ? m_Built[row] : wxString();
    return row >= 0 && row < m_Vocabulary.GetSize() ? latin1::ToWx(col::Text(m_Vocabulary[row])) : wxString();
}

int ComboValueList::EntryOfValue(int value) const
{
    // The position can differ from the value, because chains reorder rows and masks drop some:
    // with rows {0, 3, 1}, value 1 is at position 2. A value that is not listed gives position 0.
    auto it = std::find(m_Rows.begin(), m_Rows.end(), value);
    return it == m_Rows.end() ? 0 : static_cast<int>(it - m_Rows.begin());
}

bool ComboListIsFixed(int kind)
{
    // These lists read neither the user's tables nor the chosen profession or status. Kinds 7 and
    // 14 still depend on the base year in the context.
    return kind == 1 || kind == 2 || (kind >= 4 && kind <= 14) || kind == 101 || kind == 151 || kind == 216 ||
           kind == 217;
}

ComboValueList BuildComboValues(int kind, const ComboContext& c)
{
    const bool own = OwnedOnly(c);
    switch (kind) {
    case 1: {
        std::vector<wxString> ages{"deceased"};
        // Value 1 is "deceased" and value n from 2 to 12 means below 10 * (n - 1) years, so value
        // 4 is "< 30 years old".
        for (int a = 10; a <= 110; a += 10)
            ages.push_back(wxString::Format("< %d years old", a));
        return Built(ages);
    }
    case 2: {
        std::vector<wxString> professions;
        // This table is read from row 0, so value n stands for row n - 1; the list of kind 3
        // subtracts 1 for that reason.
        for (int r = 0; r < std::min(12, ProfessionTable.GetSize()); ++r)
            professions.push_back(LowerAscii(latin1::ToWx(col::Text(ProfessionTable[r]))));
        return Built(professions);
    }
    case 3: {
        std::vector<wxString> details;
        // The default profession, value 0, gives -1 here and thus a list with nothing but its
        // default entry.
        const int p = c.m_ProfessionValue - 1;
        if (p >= 0 && p < ProfessionDetailTable.GetSize()) {
            c4_View block = col::Block(ProfessionDetailTable[p]);
            for (int r = 1; r < block.GetSize(); ++r)
                details.push_back(LowerAscii(latin1::ToWx(col::Text(block[r]))));
        }
        return Built(details);
    }
    case 4:
    case 5: {
        std::vector<wxString> ratings;
        // The additional first entry shifts the rest by one: "rated" is value 1 in kind 4 but
        // value 2 in kind 5.
        if (kind == 5)
            ratings.push_back("not rated (not yet seen)");
        for (const char* t : {"rated", "positively rated", "negatively rated"})
            ratings.push_back(t);
        for (const char* w : RatingWords)
            ratings.push_back(w);
        return Built(ratings);
    }
    case 6:
        // The order of these texts fixes their values, and OwnedOnly relies on the first two.
        return Built({"owned", "loaned", "wished", "ordered", "existing video is available in stores",
                      "wished + video is available in stores"});
    case 7: return Built(Years(c.m_YearListBase, kFirstFilterYear));
    case 8: return Built({"movie", "series"});
    case 9: return Built({"black & white", "color"});
    case 10: return Built({"silent", "talkie"});
    case 11:
        return Built({"packed", "2-packed", "3-packed", "4-packed", "5-packed", "6 to 10-packed", "11 to 20-packed",
                      "21 to 40-packed", "more than 40-packed"});
    case 12: return Built({"unrated", "G", "PG", "PG-13", "NC-17", "R", "X"});
    case 13: return Built(RunningTimes());
    case 14: {
        std::vector<wxString> years = Years(c.m_YearListBase, kFirstReleaseListYear);
        // This entry follows the last single year, so the year computed for it lies below
        // kFirstReleaseListYear and YearOfComboEntry returns 0 for it.
        years.push_back("before 1990");
        return Built(years);
    }
    case 51: {
        const c4_View& v = own ? UserPictureFormatTable : PictureFormatTable;
        ComboValueList list = GroupedCopy(v, {"{ full frame }", "{ widescreen }", "{ widescreen anamorphic }"});
        // The chain orders the group entries along with the others. The bound keeps out rows for
        // which no text was copied.
        for (int r : Chain(v))
            if (r < static_cast<int>(list.m_Built.size()))
                list.m_Rows.push_back(r);
        return list;
    }
    case 52: {
        const c4_View& v = own ? UserSoundFormatTable : SoundFormatTable;
        ComboValueList list = GroupedCopy(
            v, {"{ mono }", "{ stereo }", "{ surround }", "{ dolby }", "{ dolby surround }", "{ dts surround }"});
        // Mono, stereo and surround always lead.
        for (int r : {1, 2, 3})
            list.m_Rows.push_back(r);
        // Rows 1 to 3 are already listed, so the chain adds only the later ones; the dolby and dts
        // groups, rows 4 to 6, come where the chain puts them.
        for (int r : Chain(v))
            if (r > 3 && r < static_cast<int>(list.m_Built.size()))
                list.m_Rows.push_back(r);
        return list;
    }
    case 53:
    case 54: return Vocabulary(GenreTable);
    case 55: return Vocabulary(CountryTable);
    case 56: return own ? OwnedMediaTypes() : Vocabulary(MediaTypeTable);
    case 57: return Vocabulary(own ? UserLanguageTable : LanguageTable);
    case 58: return Vocabulary(own ? UserSubtitleTable : SubtitleTable);
    case 59: return own ? Vocabulary(UserDetailTable, true, UsedDetailsMask()) : Vocabulary(DetailTable);
    case 60: return Vocabulary(own ? UserStudioTable : StudioTable);
    case 61: return Vocabulary(own ? UserEditionTable : EditionTable);
    case 62: return own ? Built(Locations()) : Built({});
    case 101: {
        std::vector<wxString> days{"1 day"};
        for (int d = 2; d <= 30; ++d)
            days.push_back(wxString::Format("%d days", d));
        // Without a default entry the list opens with value 1, so a value is the number of days
        // itself.
        return Built(days, false);
    }
    case 151: {
        std::vector<wxString> months;
        for (const char* m : MonthAbbreviations)
            months.push_back(m);
        return Built(months);
    }
    case 211: return Vocabulary(OwnedPackTable);
    case 212: return Vocabulary(UserMediaTypeTable, false);
    case 213: return Vocabulary(UserEditionTable);
    case 214: return Vocabulary(UserPictureFormatTable);
    case 215: return Vocabulary(UserStudioTable);
    case 216: return Built({"1", "2", "3", "1-3"});
    case 217: return Built({"all", "1.8", "3.5", "7", "1.0", "5.1+5.2+5.3", "1+2+3"});
    default: break;
    }
    // In these ranges many boxes share one table; each number in a range stands for a box of its
    // own with the same choices. A kind that matches nothing gets only the default entry.
    if (kind >= 301 && kind <= 400)
        return Vocabulary(UserLanguageTable);
    if (kind >= 401 && kind <= 500)
        return Vocabulary(UserSoundFormatTable);
    if (kind >= 501 && kind <= 600)
        return Vocabulary(UserSubtitleTable);
    if (kind >= 601 && kind <= 800)
        return Vocabulary(UserDetailTable);
    return Built({});
}

wxString ComboDefaultText(int kind)
{
    switch (kind) {
    case 1: return "- any age -";
    case 2: return "- any profession -";
    case 3: return "- any profession detail -";
    case 4:
    case 5: return "- rated or not -";
    case 6: return "- any status -";
    case 7: return "- any year -";
    case 8: return "- movie and series -";
    case 9: return "- b&w or color -";
    case 10: return "- silent or talkie -";
    case 11: return "- packed or not -";
    case 12: return "- any MPAA rating -";
    case 13: return "- any running time -";
    case 14: return "- any release date -";
    case 51: return "- any image -";
    case 52: return "- any sound -";
    case 53:
    case 54: return "- any genre -";
    case 55: return "- any country -";
    case 56: return "- any media type -";
    case 57: return "- any language -";
    case 58: return "- any subtitle -";
    case 59: return "- any detail -";
    case 60: return "- any studio -";
    case 61: return "- any edition -";
    case 62: return "- any location -";
    case 151: return "???";
    case 211: return "- part of no pack -";
    case 213: return "- basic edition -";
    case 214:
    case 215:
    case 216:
    case 217:
    case 802: return "- unspecified -";
    case 801: return "a pack with no name";
    case 803:
    case 804:
    case 805: return "??";
    case 806: return "????";
    default: break;
    }
    if (kind >= 301 && kind <= 400)
        return "- silent -";
    if (kind >= 401 && kind <= 500)
        return "- unspecified -";
    // Covers two ranges of BuildComboValues, the subtitles from 501 and the details from 601.
    if (kind >= 501 && kind <= 800)
        return "- none -";
    return wxString(); // 101, 212, 901
}

int YearOfComboEntry(int kind, int value, int baseYear)
{
    // The limits are the ones the lists were built with. Kinds without years get 0 and leave at
    // the next test.
    const int last = kind == 7 ? kFirstFilterYear : kind == 14 ? kFirstReleaseListYear : 0;
    if (last == 0 || value <= 0)
        return 0;
    // Value 1 is the base year itself: with a base of 2012, value 3 is 2010. The base must be the
    // one the list was built with, or the years shift.
    const int year = baseYear - (value - 1);
    return year >= last ? year : 0;
}

ComboHint ComboEntryHint(int kind, int sourceRow, const wxString& text)
{
    ComboHint hint;
    if (kind == 51 || kind == 214) {
        static const char* const formats[12] = {"4:3 native",    "original format respected", "enhanced for 16:9 TV",
                                                "cropped to 4:3", "16:9",                      "16:9",
                                                "academy flat",   "academy flat",              "academy scope",
                                                "academy scope",  "cinemascope",               "cinemascope"};
        // Picture format hints go by table row, not by text, so they depend on the first 12 rows
        // keeping their order.
        if (sourceRow >= 1 && sourceRow <= 12) {
            hint.m_Text = wxString("(") + formats[sourceRow - 1] + ")";
            hint.m_X = 12;
            hint.m_AfterText = true;
        }
        return hint;
    }
    struct Pair {
        const char* text;
        const char* hint;
    };
    static const Pair media[] = {
        {"DVD R0", "Region free / All regions"},   {"DVD R1", "USA, Canada"},
        {"DVD R2", "Europe, Middle East, Japan..."}, {"DVD R3", "East Asia, Southeast Asia..."},
        {"DVD R4", "South America, Australia..."}, {"DVD R5", "Africa, Indian Subcontinent, Russia..."},
        {"DVD R6", "China"},                       {"VHS NTSC", "North America, Western Asia..."},
        {"VHS PAL", "Europe, Australia..."},       {"VHS SECAM", "France, Eastern Europe..."},
    };
    static const Pair episodes[] = {
        {"all", "complete series"},          {"1", "season 1"},
        {"2", "season 2"},                   {"3", "season 3"},
        {"1-3", "seasons 1 to 3"},           {"1.8", "episode 8 of season 1"},
        {"3.5", "episode 5 of season 3"},    {"7", "episode 7 (no season)"},
        {"1.0", "pilot"},                    {"5.1+5.2+5.3", "first 3 episodes of season 5"},
        {"1+2+3", "first 3 episodes (no season)"},
    };
    const bool mediaKind = kind == 56 || kind == 212;
    const bool episodeKind = kind == 216 || kind == 217;
    if (!mediaKind && !episodeKind)
        return hint;
    auto find = [&](const Pair* table, size_t n) -> const char* {
        // These hints go by the exact text, so they appear wherever a matching text stands in the
        // list, and a differing text gets none.
        for (size_t i = 0; i < n; ++i)
            if (text == table[i].text)
                return table[i].hint;
        return nullptr;
    };
    const char* found = mediaKind ? find(media, std::size(media)) : find(episodes, std::size(episodes));
    if (found) {
        hint.m_Text = mediaKind ? wxString("(") + found + ")" : wxString(found);
        hint.m_X = 90;
    }
    return hint;
}

ComboKeyVerdict ComboKeyRule(int kind, const wxString& text, bool selected, int key, int currentYear)
{
    // Tested before Enter and Escape, so for the months these keys too are ignored and do not end
    // an edit.
    if (kind == 151)
        return ComboKeyVerdict::Ignore;
    if (key == 13 || key == 27)
        return ComboKeyVerdict::EndEdit;
    // A character beyond ISO 8859-1 is typed as any other (the collection
    // keeps it); a code that is no character, and the special keys, do nothing.
    if (key >= kWideCharacterKey) {
        const unsigned c = KeyCharacter(key);
        // Codes below 256 and the surrogates from D800 to DFFF are not taken as wide characters.
        // Any other code replaces the key and then passes the same rules as a plain one.
        if (c < 256 || (c >= 0xD800 && c <= 0xDFFF))
            return ComboKeyVerdict::Ignore;
        key = static_cast<int>(c);
    } else if (key >= 256 || key < 0) {
        return ComboKeyVerdict::Ignore;
    }
    // Backspace and delete must be let through before the tests below: backspace is itself a
    // control character, and the number boxes refuse what is no digit.
    if (key == 8 || key == 127)
        return ComboKeyVerdict::Accept;
    // A control character has no place in a stored text, and 0xA4 ends each
    // item of a stored value list: either would break the value it lands in.
    if (key < 32 || key == ValueListSeparator)
        return ComboKeyVerdict::Refuse;

    const bool digit = key >= '0' && key <= '9';
    // A selected text is replaced by the typed character: with "12" and the key 3, the candidate
    // is "123", or just "3" when the text is selected. The rules judge this result, not the text
    // as it stands.
    const wxString candidate = selected ? wxString(wxUniChar(key)) : text + wxUniChar(key);
    const wxString current = selected ? wxString() : text;
    auto verdict = [](bool ok) { return ok ? ComboKeyVerdict::Accept : ComboKeyVerdict::Refuse; };
    switch (kind) {
    case 216:
        // Allows a number or one range such as "1-3": the dash needs something before it and may
        // occur once.
        return verdict(digit || (key == '-' && !text.empty() && !text.Contains("-") && !selected));
    case 217: {
        if (digit)
            return ComboKeyVerdict::Accept;
        if (key == '+' || key == '.') {
            // Two marks may not follow each other, so "5.1+5.2" can be typed but not "5.+".
            const bool afterMark = !current.empty() && (current.Last() == '+' || current.Last() == '.');
            return verdict(!afterMark);
        }
        if (key == 'a')
            return verdict(text.empty() || selected);
        // Together with the rule for 'a', this lets the word "all" be typed letter by letter: 'a'
        // only at the start, 'l' only after "a" or "al".
        if (key == 'l')
            return verdict(current == "a" || current == "al");
        return ComboKeyVerdict::Refuse;
    }
    case 803:
    case 804: return verdict(digit && candidate.length() <= 2);
    case 805: {
        long n = 0;
        // After "5" a 9 is accepted, giving 59; after "6" a 0 is refused, since 60 is over the
        // limit.
        return verdict(digit && candidate.length() <= 2 && candidate.ToLong(&n) && n <= 59);
    }
    case 806: {
        if (!digit || candidate.length() > 4)
            return ComboKeyVerdict::Refuse;
        long year = 0;
        // The range can be judged only once four digits stand there; a shorter text such as "201"
        // passes as the beginning of a year.
        return verdict(candidate.length() < 4 ||
                       (candidate.ToLong(&year) && year >= kFirstTypedYear && year <= currentYear));
    }
    default: break;
    }
    // Kinds 803 to 806 were settled above. Other kinds beyond 802 take no typing apart from 901,
    // and the rest accept free text.
    if (kind > 802 && kind != 901)
        return ComboKeyVerdict::Refuse;
    return ComboKeyVerdict::Accept;
}
