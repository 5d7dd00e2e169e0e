// The title and name word search.
#include "search/word_search.h"

#include "app/schema.h"
#include "app/textkeys.h"
#include "services/thread.h"

#include <algorithm>

namespace {

// Searches titles or names word by word: typed text is matched against the suggestions of the
// bound level, and choosing one opens the next level. Level 0 lists the words of the typed
// character's bucket and may still be filling, level 1 the words that follow the chosen one, and
// deeper levels the next words found in the remaining items' keys. Choose stores the items of each
// level in m_Results, and TakeBack returns to an earlier level by binding its kept list again. The
// box's word count and the bound level must stay in step.
bool IsAsciiLower(unsigned c) { return c >= 'a' && c <= 'z'; }

} // namespace

// Folding works on the entry only: an accented entry letter can match a plain typed one, while a
// plain a to z in the entry matches only itself. An empty t matches any entry, which is how a box
// with chosen words but nothing typed gets its first suggestion.
bool EntryBeginsWith(const wxString& entry, const wxString& t)
{
    if (entry.length() < t.length())
        return false;
    for (size_t k = 0; k < t.length(); ++k) {
        const unsigned s = static_cast<unsigned>(entry[k].GetValue());
        const unsigned c = static_cast<unsigned>(t[k].GetValue());
        if (s == c)
            continue;
        if (IsAsciiLower(s) || FoldKeyChar(s) != c)
            return false;
    }
    return true;
}

WordSearch::WordSearch(bool movies, RowList& level0, Level0Starter starter)
    : m_Movies(movies), m_Level0(level0), m_Starter(std::move(starter))
{
    // The lists are made up front because Choose and FinishResults use them without testing for
    // null.
    for (auto& list : m_Results)
        list = std::make_unique<RowList>();
}

WordSearch& TitleWordSearch()
{
    static WordSearch search(true, TitleSuggestionLevel0, StartSuggestions);
    return search;
}

WordSearch& NameWordSearch()
{
    static WordSearch search(false, NameSuggestionLevel0, StartSuggestions);
    return search;
}

// ---- Views -------------------------------------------------------------------

c4_View WordSearch::Words(int bucket) const
{
    const c4_View& v = m_Movies ? TitleSuggestionWords : NameSuggestionWords;
    // A bucket out of range, such as -1 when no search character is set, gives an empty view, so
    // the size checks in the callers cover that case too.
    return bucket >= 0 && bucket < v.GetSize() ? col::Block(v[bucket]) : c4_View();
}

c4_View WordSearch::Index(int bucket) const
{
    const c4_View& v = m_Movies ? TitleWordIndex : NameWordIndex;
    return bucket >= 0 && bucket < v.GetSize() ? col::Block(v[bucket]) : c4_View();
}

c4_View WordSearch::Rows(int bucket) const
{
    const c4_View& v = m_Movies ? TitleWordRows : NameWordRows;
    return bucket >= 0 && bucket < v.GetSize() ? col::Block(v[bucket]) : c4_View();
}

int WordSearch::ItemOf(const c4_View& rows, int r) const
{
    return m_Movies ? static_cast<int>(col::Ref(rows[r])) : static_cast<int>(col::PersonRef(rows[r]));
}

std::string WordSearch::WordAt(int bucket, int row) const
{
    c4_View words = Words(bucket);
    // Row 0 stands for no word; the chains below likewise end at a link of 0.
    if (row <= 0 || row >= words.GetSize())
        return std::string();
    const char* text = col::WordText(words[row]);
    return text ? std::string(text) : std::string();
}

std::string WordSearch::WordOfId(int id) const
{
    if (id <= 0)
        return std::string();
    // An id packs the row and the bucket as row * 36 + bucket: id 75 is row 2 of bucket 3.
    return WordAt(id % 36, id / 36);
}

// ---- Level 0 -------------------------------------------------------------------

void WordSearch::StartSearch(wxUniChar c)
{
    m_Pending = false;
    m_MatchStart = 0;
    m_Selected = -1;
    m_FirstRow = 0;
    m_SearchBucket = AlphabetIndex(static_cast<unsigned>(c.GetValue()));
    // The count comes from the starter and can run ahead of the rows published in m_Level0, which
    // is why AvailableRows and RowsReady exist.
    m_Level0Count = m_SearchBucket >= 0 ? m_Starter(m_Movies, m_SearchBucket) : 0;
    // The starter has not run for a character without a bucket, so the rows of the search before
    // would otherwise stay.
    if (m_SearchBucket < 0)
        m_Level0.Clear();
    BindLevel(0);
}

void WordSearch::ClearSuggestions()
{
    m_Pending = false;
    m_MatchStart = 0;
    m_Selected = -1;
    m_FirstRow = 0;
    // With no bucket, Choose refuses any choice at level 0.
    m_SearchBucket = -1;
    m_Level0Count = 0;
    m_Level0.Clear();
    BindLevel(0);
}

// ---- The bound list -----------------------------------------------------------

int WordSearch::LevelRowCount(int level) const
{
    if (level == 0)
        return m_Level0Count;
    if (level == 1)
        return static_cast<int>(m_Levels[1].m_Refs.size());
    return static_cast<int>(m_Levels[level].m_Texts.size());
}

void WordSearch::BindLevel(int level)
{
    m_BoundLevel = level;
    m_RowCount = LevelRowCount(level);
}

int WordSearch::AvailableRows() const
{
    if (m_BoundLevel == 0)
        return std::min(m_Level0.Count(), m_RowCount);
    return m_RowCount;
}

bool WordSearch::RowsReady(int needed) const
{
    // Only level 0 can be incomplete: Choose fills the deeper levels before it binds them.
    return m_BoundLevel != 0 || m_Level0.Ready(std::min(needed, m_RowCount));
}

bool WordSearch::Filling() const { return m_BoundLevel == 0 && m_Level0.IsFilling(); }

// The number means different things by level: at level 0 a row in the search bucket, at level 1 a
// word id for WordOfId. Deeper levels hold plain texts and give -1.
int WordSearch::EntryWordRef(int index) const
{
    if (index < 0 || index >= AvailableRows())
        return -1;
    if (m_BoundLevel == 0)
        return m_Level0.At(index);
    if (m_BoundLevel == 1)
        return m_Levels[1].m_Refs[static_cast<size_t>(index)];
    return -1;
}

std::string WordSearch::EntryBytes(int index) const
{
    if (index < 0 || index >= AvailableRows())
        return std::string();
    if (m_BoundLevel == 0)
        return WordAt(m_SearchBucket, m_Level0.At(index));
    if (m_BoundLevel == 1)
        return WordOfId(m_Levels[1].m_Refs[static_cast<size_t>(index)]);
    return m_Levels[m_BoundLevel].m_Texts[static_cast<size_t>(index)];
}

wxString WordSearch::EntryText(int index) const { return latin1::ToWx(EntryBytes(index)); }

// ---- Matching -------------------------------------------------------------------

MatchResult WordSearch::ShowSuggestions(const wxString& t, SearchBoxTexts& box)
{
    m_Pending = false;
    // The search goes on from the last match, since rows that failed on a shorter text cannot
    // match when more is typed. A text that was shortened needs m_MatchStart set back to 0 first,
    // as TakeBack does.
    return MatchFrom(m_MatchStart, t, box);
}

MatchResult WordSearch::ContinueMatch(SearchBoxTexts& box)
{
    if (!m_Pending)
        return MatchResult::NoMatch;
    // Cleared before the call, because MatchFrom sets it again when the rows still do not suffice.
    m_Pending = false;
    return MatchFrom(m_PendingFrom, m_PendingText, box);
}

MatchResult WordSearch::MatchFrom(int from, const wxString& t, SearchBoxTexts& box)
{
    // Only published entries are tried; the rest wait for the pass.
    const int available = AvailableRows();
    for (int i = std::max(from, 0); i < available; ++i) {
        if (EntryBeginsWith(EntryText(i), t)) {
            Selected(i, t, box);
            return MatchResult::Matched;
        }
    }
    // NoMatch is final only once the rows are all there. With 200 of 1,000 rows published and none
    // fitting, the answer is Pending and ContinueMatch resumes at row 200.
    if (available < m_RowCount && !RowsReady(m_RowCount)) {
        m_Pending = true;
        m_PendingText = t;
        m_PendingFrom = std::max(available, from);
        return MatchResult::Pending;
    }
    return MatchResult::NoMatch;
}

void WordSearch::Selected(int f, const wxString& t, SearchBoxTexts& box)
{
    m_Selected = f;
    // Keeps the selected row in the middle of the five shown, except near the ends. With 20 rows,
    // row 2 gives a first row of 0, row 10 gives 8 and row 18 gives 15.
    if (m_RowCount >= 6)
        m_FirstRow = f < 3 ? 0 : f <= m_RowCount - 3 ? f - 2 : m_RowCount - 5;
    else
        m_FirstRow = 0;
    m_MatchStart = f;
    box.m_Typed = t;
    // The completion is only the rest of the entry: for "bat" typed and the entry "batman" it is
    // "man".
    box.m_Completion = EntryText(f).Mid(t.length());
}

// ---- Keys ---------------------------------------------------------------------------

void WordSearch::ItemKeys(int item, std::string& key, std::string& second) const
{
    // Both are emptied first, so an item out of range ends with an empty key, in which nothing is
    // found.
    key.clear();
    second.clear();
    if (m_Movies) {
        if (item <= 0 || item >= MovieTable.GetSize())
            return;
        const char* title = col::Title(MovieTable[item]);
        key = latin1::MakeSortKey(latin1::DisplayTitle(title ? title : ""));
        const char* secondTitle = col::SecondTitle(MovieTable[item]);
        if (secondTitle && *secondTitle)
            second = latin1::MakeSortKey(secondTitle);
    } else {
        if (item <= 0 || item >= PersonTable.GetSize())
            return;
        const char* name = col::Text(PersonTable[item]);
        const std::string k = latin1::MakeSortKey(name ? name : "");
        // The name is doubled so that its words are also found in turned order: "ann lee" becomes
        // "ann lee ann lee", which contains "lee ann". NarrowBySecondWord and NarrowByNextWord
        // halve the length to get back to the single name.
        key = k + " " + k;
    }
}

namespace {

// The first position where `words` stands in `key` as whole words (from a
// word's start to a word's end), compared exactly or with accents folded;
// npos when it stands nowhere. A first occurrence inside a longer word
// ("jason the" for "on the") must not hide a later one that is whole.
size_t FindWholeWords(const std::string& key, const std::string& words, bool folded)
{
    const size_t n = words.length();
    if (n == 0 || key.length() < n)
        return std::string::npos;
    for (size_t p = 0; p + n <= key.length(); ++p) {
        if ((p > 0 && key[p - 1] != ' ') || (p + n < key.length() && key[p + n] != ' '))
            continue;
        if (folded ? latin1::CompareFolded(key.substr(p, n), words) == 0 : key.compare(p, n, words) == 0)
            return p;
    }
    return std::string::npos;
}

} // namespace

// Looks for the chosen words exactly in the first key, and only when that fails with accents
// folded in the key extended by the second title. The position returned belongs to the key as it
// is handed back, so callers must measure and cut that key and not one they built themselves.
size_t WordSearch::FindChosen(int item, const std::string& chosen, std::string& key) const
{
    std::string second;
    ItemKeys(item, key, second);
    const size_t p = FindWholeWords(key, chosen, false);
    if (p != std::string::npos)
        return p;
    if (!second.empty())
        key += " " + second;
    return FindWholeWords(key, chosen, true);
}

std::string WordSearch::NextWordAfter(const std::string& key, size_t p, size_t length)
{
    // The extra 1 steps over the blank. In "the big sleep" with p 0 and length 3, the word runs
    // from 4 to 7 and is "big". When nothing follows, the result is empty and the callers drop it.
    const size_t begin = p + length + 1;
    if (begin >= key.length())
        return std::string();
    const size_t end = key.find(' ', begin);
    return key.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void WordSearch::SortSuggestions(std::vector<std::string>& texts)
{
    // Byte order is the order of the code units of ISO 8859-1 text.
    std::sort(texts.begin(), texts.end());
    // std::unique removes only neighbouring repeats, so it relies on the sort before it.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

// ---- Choosing ---------------------------------------------------------------------

ChooseResult WordSearch::Choose(int n, SearchBoxTexts& box)
{
    ChooseResult result;
    // The level after this one must exist, and the row must be published already, not merely
    // counted.
    if (box.m_WordCount + 1 >= kLevelCount || n < 0 || n >= AvailableRows() ||
        (m_BoundLevel == 0 && m_SearchBucket < 0)) {
        result.m_Refused = true;
        result.m_Level = box.m_WordCount;
        return result;
    }
    m_Pending = false;
    const int level = box.m_WordCount + 1;
    if (level == 1) {
        // The bound list is still that of the level before, so the row must be read before
        // BindLevel below. The word's row and bucket are kept because level 2 walks the same chain
        // again.
        m_FirstWordRow = EntryWordRef(n);
        box.m_Chosen = latin1::ToWx(WordAt(m_SearchBucket, m_FirstWordRow));
        FillFollowers();
        FillFromWord();
    } else if (level == 2) {
        const int id = EntryWordRef(n);
        m_SecondWordBucket = id % 36;
        m_SecondWordIndex = id / 36;
        box.m_Chosen += " " + latin1::ToWx(WordAt(m_SecondWordBucket, m_SecondWordIndex));
        // The second word is added to the chosen text first, because the narrowing looks for the
        // whole phrase in the keys.
        NarrowBySecondWord(latin1::FromWx(box.m_Chosen));
    } else {
        box.m_Chosen += " " + EntryText(n);
        NarrowByNextWord(level, latin1::FromWx(box.m_Chosen));
    }
    box.m_WordCount = level;
    BindLevel(level);
    box.m_Typed.clear();
    m_MatchStart = 0;
    m_FirstRow = 0;
    if (m_RowCount <= 0) {
        box.m_Completion.clear();
        m_Selected = -1;
    } else {
        // The first entry is offered at once, with nothing typed yet.
        box.m_Completion = EntryText(0);
        m_Selected = 0;
    }
    result.m_Level = level;
    result.m_HasSuggestions = m_RowCount > 0;
    RowList& results = *m_Results[level];
    result.m_FirstResult = results.Count() > 0 ? results.At(0) : -1;
    return result;
}

void WordSearch::FillFollowers()
{
    LevelLists& l = m_Levels[1];
    l.m_Refs.clear();
    c4_View words = Words(m_SearchBucket);
    c4_View rows = Rows(m_SearchBucket);
    const int size = rows.GetSize();
    if (m_FirstWordRow <= 0 || m_FirstWordRow >= words.GetSize())
        return;
    int last = -1;
    // A damaged chain could loop: no chain has more links than rows.
    int guard = size;
    for (int r = col::FollowersHead(words[m_FirstWordRow]); r > 0 && r < size && guard-- > 0;
         r = col::FollowerNext(rows[r])) {
        const int v = col::FollowerId(rows[r]);
        // Only neighbours are compared: the ids 5, 5, 9 give 5, 9, but a repeat further along the
        // chain would be kept. The list depends on equal followers standing together.
        if (v != last) {
            l.m_Refs.push_back(v);
            last = v;
        }
    }
}

// The rows arrive complete, so the list is restarted, filled and finished in one go, and the next
// level can read its count straight away.
void WordSearch::FinishResults(int level, const std::vector<int>& rows)
{
    RowList& list = *m_Results[level];
    RowList::Ticket ticket = list.Restart(static_cast<int>(rows.size()));
    if (!rows.empty())
        list.Append(ticket, rows.data(), static_cast<int>(rows.size()));
    list.Finish(ticket);
}

void WordSearch::FillFromWord()
{
    std::vector<int> found;
    c4_View index = Index(m_SearchBucket);
    c4_View rows = Rows(m_SearchBucket);
    const int size = rows.GetSize();
    if (m_FirstWordRow > 0 && m_FirstWordRow < index.GetSize()) {
        int last = -1;
        int guard = size;
        for (int r = col::ItemsHead(index[m_FirstWordRow]); r > 0 && r < size && guard-- > 0;
             r = col::ItemNext(rows[r])) {
            const int m = ItemOf(rows, r);
            // An item that holds the word twice has two rows in the chain; standing next to each
            // other, they count once.
            if (m != last) {
                found.push_back(m);
                last = m;
            }
        }
    }
    FinishResults(1, found);
}

void WordSearch::NarrowBySecondWord(const std::string& chosen)
{
    std::vector<int> found;
    std::vector<std::string>& texts = m_Levels[2].m_Texts;
    texts.clear();
    c4_View index = Index(m_SearchBucket);
    c4_View rows = Rows(m_SearchBucket);
    const int size = rows.GetSize();
    const int second = MakeWordId(m_SecondWordIndex, m_SecondWordBucket);
    std::string key;
    if (m_FirstWordRow > 0 && m_FirstWordRow < index.GetSize()) {
        int last = -1;
        int guard = size;
        // Walks the first word's chain again instead of the level 1 results, since only the
        // chain's rows tell which word follows at each place.
        for (int r = col::ItemsHead(index[m_FirstWordRow]); r > 0 && r < size && guard-- > 0;
             r = col::ItemNext(rows[r])) {
            if (static_cast<int>(col::FollowerId(rows[r])) != second)
                continue;
            const int m = ItemOf(rows, r);
            if (m == last)
                continue;
            found.push_back(m);
            last = m;
            if (m_Movies) {
                const size_t p = FindChosen(m, chosen, key);
                // The item already counts as found. If the phrase is not located in its key, or
                // ends it, the item just adds no suggestion.
                if (p != std::string::npos && p + chosen.length() < key.length())
                    texts.push_back(NextWordAfter(key, p, chosen.length()));
            } else {
                std::string single, unused;
                ItemKeys(m, single, unused);
                // Half the doubled key is the length of the single name: "ann lee ann lee" has 15
                // characters, and 15 / 2 is 7. Once "ann lee" is chosen in full, nothing more is
                // suggested; otherwise the second copy would offer "ann" again.
                if (single.length() / 2 > chosen.length()) {
                    const size_t p = FindChosen(m, chosen, key);
                    if (p != std::string::npos && p + chosen.length() < key.length())
                        texts.push_back(NextWordAfter(key, p, chosen.length()));
                }
            }
        }
    }
    // An empty text would sort to the front and become the first completion.
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    SortSuggestions(texts);
    FinishResults(2, found);
}

void WordSearch::NarrowByNextWord(int level, const std::string& chosen)
{
    std::vector<int> found;
    std::vector<std::string>& texts = m_Levels[level].m_Texts;
    texts.clear();
    // Each level from 3 on filters the items of the level before, so those must still belong to
    // the words chosen so far.
    const RowList& previous = *m_Results[level - 1];
    const int count = previous.Count();
    std::string key;
    for (int i = 0; i < count; ++i) {
        const int m = previous.At(i);
        const size_t p = FindChosen(m, chosen, key);
        // Unlike at level 2, an item whose key lacks the whole phrase drops out of the results.
        if (p == std::string::npos)
            continue;
        const size_t end = p + chosen.length();
        if (m_Movies) {
            // The chosen text must end where a word ends.
            if (end < key.length() && key[end] != ' ')
                continue;
            found.push_back(m);
            if (end < key.length())
                texts.push_back(NextWordAfter(key, p, chosen.length()));
        } else {
            found.push_back(m);
            if (key.length() / 2 > chosen.length() && end < key.length())
                texts.push_back(NextWordAfter(key, p, chosen.length()));
        }
    }
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    SortSuggestions(texts);
    FinishResults(level, found);
}

// ---- Taking back ---------------------------------------------------------------------

TakeBackResult WordSearch::TakeBack(bool escape, SearchBoxTexts& box)
{
    TakeBackResult result;
    result.m_Level = box.m_WordCount;
    if (box.m_Chosen.empty() && box.m_Typed.empty())
        return result;
    result.m_Acted = true;
    m_Pending = false;
    const bool chosen = !box.m_Chosen.empty();
    // With chosen words, Escape throws the typed text away and goes on to take back a word in the
    // same step. The Escape branch below is thus reached only when nothing is chosen.
    if (escape && chosen)
        box.m_Typed.clear();
    // A shorter text can match rows before the last match, so matching starts from the top again.
    m_MatchStart = 0;
    if (!box.m_Typed.empty()) {
        if (escape)
            box.m_Typed.clear();
        else
            box.m_Typed.RemoveLast();
        // With words chosen, an emptied text still matches the level's first entry, so the list
        // stays. With none chosen, nothing is left to search for and the list is hidden.
        if (chosen || !box.m_Typed.empty()) {
            result.m_Match = ShowSuggestions(box.m_Typed, box);
        } else {
            result.m_HideList = true;
            m_Selected = -1;
            box.m_Completion.clear();
        }
        return result;
    }
    // A chosen word goes back.
    box.m_WordCount = std::max(box.m_WordCount - 1, 0);
    box.m_Completion.clear();
    const int blank = box.m_Chosen.Find(' ', true);
    // Backspace turns the last chosen word into typed text: "the big" leaves "the" chosen and
    // "big" typed. Escape discards the word.
    if (!escape)
        box.m_Typed = blank == wxNOT_FOUND ? box.m_Chosen : box.m_Chosen.Mid(static_cast<size_t>(blank) + 1);
    box.m_Chosen = blank == wxNOT_FOUND ? wxString() : box.m_Chosen.Left(static_cast<size_t>(blank));
    const int level = box.m_WordCount;
    result.m_LevelChanged = true;
    result.m_Level = level;
    result.m_ShowAll = level == 0;
    if (escape && level == 0) {
        result.m_HideList = true;
        m_Selected = -1;
        BindLevel(0);
        // Must come after BindLevel, which has just restored the level 0 count. With 0 rows
        // nothing can be matched or chosen while the list is hidden.
        m_RowCount = 0;
        return result;
    }
    // The suggestions of this level are still those filled when it was opened, so binding them is
    // enough.
    BindLevel(level);
    m_FirstRow = 0;
    m_Selected = -1;
    result.m_Match = ShowSuggestions(box.m_Typed, box);
    return result;
}
