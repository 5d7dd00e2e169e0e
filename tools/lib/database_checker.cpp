// The movie-database checker. Every walk is bounded by the size of the view
// it runs in, so that a damaged file ends in a report, never in a loop or a
// read outside a view.
#include "tools/lib/database_checker.h"

#include "tools/lib/database_writer.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"

#include <algorithm>
#include <cstdio>
#include <cstdarg>
#include <sys/stat.h>
#include <type_traits>

namespace tools {
namespace {

// Checks that the tables of a movie database and its price database agree with each other, and
// gathers what is wrong as lines of text. CheckDatabaseFiles opens the files and runs
// CheckMovieDatabase, then CheckPriceDatabase when a price file is named; both report through a
// Checker bound to their own CheckReport. Table sizes are compared first, because later walks use
// a row number of one table to index its parallel table. The order chains are then turned into
// ranks, which the word indexes and the profession lists are measured against.
class Checker {
public:
    explicit Checker(CheckReport& report) : m_Report(report) {}

    // Takes printf arguments. Each problem is counted, but only the first kMaxProblems are stored,
    // so problemCount may be larger than the list and the caller can tell how many were left out.
    void Fail(const char* format, ...)
    {
        ++m_Report.problemCount;
        if (m_Report.problemCount > kMaxProblems)
            return;
        // vsnprintf cuts a longer message at 511 characters, which matters because titles and
        // words from the file go into the text.
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        m_Report.problems.push_back(text);
    }

    // A reference that must name a real row (1 .. size - 1), or 0 when
    // `zeroAllowed`.
    bool Ref(const char* what, int row, int value, int size, bool zeroAllowed = true)
    {
        // Zero has to be let through separately because it lies outside the range of real rows.
        if ((value == 0 && zeroAllowed) || InRange(value, size))
            return true;
        Fail("%s of row %d is %d, outside 1..%d", what, row, value, size - 1);
        return false;
    }

    // Walks a chain from `head`, calling visit(row) for each row; stops with a
    // report at a row outside the view or after more steps than rows.
    template <class NextFn, class VisitFn>
    void Walk(const char* what, int owner, int head, int size, NextFn next, VisitFn visit)
    {
        int steps = 0;
        // next(r) is evaluated only for a row that has passed the range check below, so the
        // callers' lambdas may index their views without checking again.
        for (int r = head; r != 0; r = next(r)) {
            if (!InRange(r, size)) {
                Fail("%s of %d reaches row %d, outside 1..%d", what, owner, r, size - 1);
                return;
            }
            // A view of 4 rows has 3 real ones, so a sound chain takes at most 3 steps; a looping
            // one is reported at its fifth.
            if (++steps > size) {
                Fail("%s of %d does not end", what, owner);
                return;
            }
            // A visitor that returns bool can end the walk with false, having reported the reason
            // itself. A visitor that returns nothing depends on the step bound to get out of a
            // loop, and may see the same row more than once before that.
            if constexpr (std::is_same_v<decltype(visit(r)), bool>) {
                if (!visit(r))
                    return;
            } else {
                visit(r);
            }
        }
    }

    // Checks a packed list of row numbers. Each id takes two bytes, so an odd length cannot be
    // decoded and is reported without looking at the ids; an empty text is a valid empty list.
    void IdList(const char* what, int row, const std::string& text, int size)
    {
        if (text.size() % 2) {
            Fail("%s of row %d has an odd length", what, row);
            return;
        }
        for (int r : DecodeIdList(text)) {
            if (!InRange(r, size))
                Fail("%s of row %d names row %d, outside 1..%d", what, row, r, size - 1);
        }
    }

private:
    CheckReport& m_Report;
};

// Copies the text into a string of its own, so callers can keep it without depending on the row or
// the property reference.
std::string Str(const c4_StringProp& p, const c4_RowRef& row) { return std::string(static_cast<const char*>(p(row))); }

// A control character of ISO 8859-1 (C0, DEL or C1) breaks a line of a grid
// or a page; prose may hold line feeds.
bool HasControlCharacter(const std::string& text, bool lineFeedAllowed)
{
    // The bytes must be read as unsigned: as a signed char the letter 0xE9 would be -23, fall
    // below 0x20 and be reported as a control character.
    for (unsigned char c : text) {
        if ((c < 0x20 && !(lineFeedAllowed && c == '\n')) || (c >= 0x7F && c < 0xA0))
            return true;
    }
    return false;
}

// Reports a text of a row that holds a control character.
void CheckText(Checker& c, const char* what, int row, const std::string& text, bool lineFeedAllowed = false)
{
    if (HasControlCharacter(text, lineFeedAllowed))
        c.Fail("%s of row %d holds a control character", what, row);
}

// The (media-type row, count) pairs of a CountPairs text.
std::vector<std::pair<int, int>> Pairs(const std::string& text)
{
    std::vector<std::pair<int, int>> out;
    // Two bytes make a pair, so the bytes 2, 5 give (2, 5); a single byte left at the end is
    // ignored. Reading them as unsigned keeps counts up to 255 positive.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.emplace_back(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
    return out;
}

// Checks a word table whose row 0 heads an alphabetical chain through Next: no row twice, each
// text strictly after the one before, and no row with a text left out.
void CheckVocabulary(Checker& c, const char* name, c4_View v)
{
    const int n = v.GetSize();
    // Without a row 0 there is no chain head to read.
    if (n == 0)
        return;
    std::vector<char> seen(n, 0);
    int previous = 0;
    c.Walk(name, 0, col::Next(v[0]), n, [&](int r) { return static_cast<int>(col::Next(v[r])); }, [&](int r) {
        // The second visit to a row ends the walk, so a loop gives one report here and does not
        // run on to the step bound.
        if (seen[r]) {
            c.Fail("%s: row %d is twice in the chain", name, r);
            return false;
        }
        seen[r] = 1;
        // previous is 0 only at the first row, which has nothing to be compared with. The test is
        // >= 0, so two equal texts in a row are reported as well.
        if (previous && latin1::CompareKeyToTitle(latin1::MakeSortKey(Str(col::Text, v[previous])), Str(col::Text, v[r])) >= 0)
            c.Fail("%s: row %d (%s) is chained before row %d (%s)", name, previous, Str(col::Text, v[previous]).c_str(), r,
                   Str(col::Text, v[r]).c_str());
        previous = r;
        return true;
    });
    for (int r = 1; r < n; ++r) {
        CheckText(c, name, r, Str(col::Text, v[r]));
        // Rows with an empty text may stay out of the chain; a row with a text must have been
        // visited.
        if (!seen[r] && !Str(col::Text, v[r]).empty())
            c.Fail("%s: row %d (%s) is not in the chain", name, r, Str(col::Text, v[r]).c_str());
    }
}

// The order of a whole-table chain: every real row once, each pair in order.
template <class Before>
void CheckOrderChain(Checker& c, const char* name, c4_View chain, const c4_IntProp& link, int rows, Before inOrder)
{
    // Must come before the walk: rows bounds the walk, while the link is read from chain, so a
    // shorter chain would be read past its end.
    if (chain.GetSize() != rows) {
        c.Fail("%s has %d rows for %d items", name, chain.GetSize(), rows);
        return;
    }
    std::vector<char> seen(rows, 0);
    int previous = 0, count = 0;
    c.Walk(name, 0, link(chain[0]), rows, [&](int r) { return static_cast<int>(link(chain[r])); }, [&](int r) {
        if (seen[r]) {
            c.Fail("%s: row %d twice", name, r);
            return false;
        }
        seen[r] = 1;
        ++count;
        // Only neighbours are compared, so one misplaced row is reported where it stands and the
        // walk goes on.
        if (previous && !inOrder(previous, r))
            c.Fail("%s: %d before %d is out of order", name, previous, r);
        previous = r;
        return true;
    });
    // Row 0 is the head and not an item. As repeats stop the walk, a count of rows - 1 means every
    // item was met exactly once; with 4 rows, a chain 2, 3 counts 2 of 3 and is reported.
    if (count != rows - 1)
        c.Fail("%s lists %d of %d items", name, count, rows - 1);
}

// The word index of one kind. `wordsOf(item)` gives the item's word
// sequences (as the program keys them); `cyclic` for names.
template <class WordsOf>
void CheckWordIndex(Checker& c, const char* kind, c4_View wordLists, c4_View indexes, c4_View rowLists,
                    const c4_IntProp& itemProp, int items, const std::vector<int>& itemRank, bool cyclic,
                    WordsOf wordsOf)
{
    // Everything below indexes the three views by bucket 0 to 35, so a wrong size ends the check
    // here.
    if (wordLists.GetSize() != 36 || indexes.GetSize() != 36 || rowLists.GetSize() != 36) {
        c.Fail("%s word index: %d, %d and %d buckets instead of 36", kind, wordLists.GetSize(), indexes.GetSize(),
               rowLists.GetSize());
        return;
    }
    // Words of every bucket, to decode follower ids.
    std::vector<std::vector<std::string>> words(36);
    // All buckets are read before any is checked, because a word's follower may belong to a later
    // bucket.
    for (int b = 0; b < 36; ++b) {
        c4_View list = col::Block(wordLists[b]);
        words[b].resize(list.GetSize());
        for (int r = 1; r < list.GetSize(); ++r)
            words[b][r] = Str(col::WordText, list[r]);
    }
    // Splits a word id into bucket and row: 77 is bucket 77 % 36 = 5, row 77 / 36 = 2. Returns
    // false for an id that names no word; ids 1 to 35 would be row 0, which holds none.
    auto wordOfId = [&](int id, std::string& out) {
        const int bucket = id % 36, index = id / 36;
        // The sign is tested before words[bucket] is reached, since the remainder of a negative id
        // can be negative.
        if (id <= 0 || !InRange(index, static_cast<int>(words[bucket].size())))
            return false;
        out = words[bucket][index];
        return true;
    };
    // Counts the occurrences met in the item chains of all buckets, for comparison with the texts
    // at the end.
    long long occurrences = 0;
    for (int b = 0; b < 36; ++b) {
        c4_View list = col::Block(wordLists[b]);
        c4_View index = col::Block(indexes[b]);
        c4_View rows = col::Block(rowLists[b]);
        const int n = list.GetSize(), rowCount = rows.GetSize();
        // The word list and its index are parallel, row by row. When they differ the bucket is
        // skipped, and its occurrences then stay uncounted in the final total.
        if (index.GetSize() != n) {
            c.Fail("%s bucket %d: %d words but %d index rows", kind, b, n, index.GetSize());
            continue;
        }
        // Alphabetical chain of the words.
        std::vector<char> seen(n, 0);
        int previous = 0, chained = 0;
        // An empty bucket has no row 0 to take a head from, so it is walked from 0, which ends at
        // once.
        c.Walk("word chain", b, n ? static_cast<int>(col::Next(index[0])) : 0, n,
               [&](int r) { return static_cast<int>(col::Next(index[r])); }, [&](int r) {
                   // The increment yields the old value, so the first visit passes and the second
                   // one stops the walk.
                   if (seen[r]++) {
                       c.Fail("%s bucket %d: the word chain loops at row %d", kind, b, r);
                       return false;
                   }
                   ++chained;
                   // Words must rise strictly: the same word twice in a bucket is a problem too.
                   if (previous && CompareWords(words[b][previous], words[b][r]) >= 0)
                       c.Fail("%s bucket %d: \"%s\" chained before \"%s\"", kind, b, words[b][previous].c_str(),
                              words[b][r].c_str());
                   previous = r;
                   return true;
               });
        // Catches words the chain passes over, which the checks inside the walk cannot see.
        if (n > 0 && chained != n - 1)
            c.Fail("%s bucket %d: the chain holds %d of %d words", kind, b, chained, n - 1);
        // Shared by all words of the bucket, so an occurrence claimed by two words shows up at the
        // second one, and one claimed by none shows up after the loop.
        std::vector<char> used(rowCount, 0);
        for (int w = 1; w < n; ++w) {
            const std::string& word = words[b][w];
            if (latin1::WordBucket(word) != b)
                c.Fail("%s bucket %d: word \"%s\" belongs to bucket %d", kind, b, word.c_str(), latin1::WordBucket(word));
            // Items in display order, each holding the word.
            int lastRank = 0;
            // Walks the word's occurrences from ItemsHead in the index row, through the bucket's
            // shared occurrence rows.
            c.Walk("item chain", w, col::ItemsHead(index[w]), rowCount,
                   [&](int r) { return static_cast<int>(col::ItemNext(rows[r])); }, [&](int r) {
                       if (used[r]++) {
                           c.Fail("%s bucket %d: occurrence %d is in two item chains", kind, b, r);
                           return false;
                       }
                       ++occurrences;
                       const int item = itemProp(rows[r]);
                       // An item outside the table would index itemRank wrongly, so the occurrence
                       // is reported and the walk moves on to the next one.
                       if (!c.Ref("word occurrence item", r, item, items, false))
                           return true;
                       // Equal ranks are allowed because an item that holds the word twice has two
                       // occurrences side by side.
                       if (itemRank[item] < lastRank)
                           c.Fail("%s \"%s\": item %d out of display order", kind, word.c_str(), item);
                       lastRank = itemRank[item];
                       // The word and its follower stand so in the item's text.
                       const int followerId = col::FollowerId(rows[r]);
                       std::string follower;
                       const bool hasFollower = followerId != 0;
                       // Follower id 0 means the occurrence has no follower and is accepted; any
                       // other id has to name a word.
                       if (hasFollower && !wordOfId(followerId, follower)) {
                           c.Fail("%s \"%s\": follower id %d names no word", kind, word.c_str(), followerId);
                           return true;
                       }
                       // Looks the occurrence up in the item's own texts. Without a follower it is
                       // enough that the word occurs; with one, the next word of the same sequence
                       // must be that follower. For names the last word is followed by the first,
                       // so in the sequence a, b, c the pairs a-b, b-c and c-a are all accepted,
                       // while a title accepts only the first two.
                       bool found = false;
                       for (const std::vector<std::string>& seq : wordsOf(item)) {
                           for (size_t k = 0; k < seq.size() && !found; ++k) {
                               if (seq[k] != word)
                                   continue;
                               if (!hasFollower) {
                                   found = true;
                               } else if (k + 1 < seq.size()) {
                                   // A word can occur more than once in a sequence, so a mismatch
                                   // here leaves found false and the search goes on to its next
                                   // place.
                                   found = seq[k + 1] == follower;
                               } else if (cyclic && seq.size() >= 2) {
                                   found = seq[0] == follower;
                               }
                           }
                       }
                       if (!found)
                           c.Fail("%s \"%s\"%s%s: not so in item %d", kind, word.c_str(), hasFollower ? " then " : "",
                                  follower.c_str(), item);
                       return true;
                   });
            // Followers in the order suggested: equal ones adjacent, sorted.
            std::string lastFollower;
            bool first = true;
            // Runs over the same occurrence rows as the item chain but through FollowerNext, and
            // starts from the word list instead of the index row.
            c.Walk("follower chain", w, col::FollowersHead(list[w]), rowCount,
                   [&](int r) { return static_cast<int>(col::FollowerNext(rows[r])); }, [&](int r) {
                       std::string follower;
                       // A row without a follower has no place in this chain, so here id 0 is
                       // reported as well.
                       if (!wordOfId(col::FollowerId(rows[r]), follower)) {
                           c.Fail("%s \"%s\": follower chain row %d has no follower", kind, word.c_str(), r);
                           return;
                       }
                       // Equal neighbours pass, since several occurrences can share a follower;
                       // only a step backwards is reported.
                       if (!first && CompareWords(lastFollower, follower) > 0)
                           c.Fail("%s \"%s\": follower \"%s\" after \"%s\"", kind, word.c_str(), follower.c_str(),
                                  lastFollower.c_str());
                       lastFollower = follower;
                       first = false;
                   });
        }
        // Occurrence row 0 is left out, as 0 ends a chain and can never be visited.
        for (int r = 1; r < rowCount; ++r) {
            if (!used[r])
                c.Fail("%s bucket %d: occurrence %d is in no item chain", kind, b, r);
        }
    }
    // Every word with a bucket of every item is indexed.
    long long expected = 0;
    // Counts the words again from the item texts, a repeated word once for each place. Words whose
    // WordBucket is negative belong to no bucket and are not expected in the index.
    for (int item = 1; item < items; ++item) {
        for (const std::vector<std::string>& seq : wordsOf(item)) {
            for (const std::string& w : seq)
                expected += latin1::WordBucket(w) >= 0 ? 1 : 0;
        }
    }
    if (expected != occurrences)
        c.Fail("%s word index holds %lld occurrences, the texts %lld", kind, occurrences, expected);
}

} // namespace

// Checks one movie database and returns its problems. The order matters: sizes first, then
// references and texts, then packs before movies because the movies' pack counts are tallied from
// the packs, and the order chains before the indexes that use their ranks.
CheckReport CheckMovieDatabase(c4_Storage& storage)
{
    CheckReport report;
    Checker c(report);
    c4_View v[schema::kDatabaseViewCount];
    BindDatabaseLayout(storage, v);
    c4_View info = v[0], persons = v[1], movies = v[2], packs = v[3], videos = v[4], packVideos = v[5];
    c4_View credits = v[6], professions = v[9], details = v[10];
    c4_View personOrder = v[27], movieOrder = v[28], videoChain = v[29], packVideoChain = v[30];
    c4_View creditChains = v[31], packLinks = v[32];
    const int nPersons = persons.GetSize(), nMovies = movies.GetSize(), nCredits = credits.GetSize();
    const int nVideos = videos.GetSize(), nPackVideos = packVideos.GetSize(), nPacks = packs.GetSize();
    const int nLinks = packLinks.GetSize(), nProfessions = professions.GetSize();
    const int nMedia = v[17].GetSize();

    // Row 0 of both order tables is read as a chain head later on, so neither table may be empty.
    if (nMovies < 1 || nPersons < 1)
        c.Fail("the movie and person tables need their placeholder row 0");
    if (videoChain.GetSize() != nVideos)
        c.Fail("ExistingVideoChain has %d rows for %d videos", videoChain.GetSize(), nVideos);
    if (packVideoChain.GetSize() != nPackVideos)
        c.Fail("ExistingPackVideoChain has %d rows for %d pack editions", packVideoChain.GetSize(), nPackVideos);
    if (creditChains.GetSize() != nCredits)
        c.Fail("CreditChains has %d rows for %d credits", creditChains.GetSize(), nCredits);
    if (details.GetSize() != nProfessions)
        c.Fail("ProfessionDetailTable has %d rows for %d professions", details.GetSize(), nProfessions);
    // Stops at any size mismatch: the walks below are bounded by the main table but read their
    // links from the parallel one, and would leave it if it were shorter.
    if (!report.ok())
        return report;

    // Vocabularies.
    static const char* const kVocabularies[] = {"GenreTable", "CountryTable", "MediaTypeTable", "EditionTable",
                                                "PictureFormatTable", "SoundFormatTable", "LanguageTable",
                                                "SubtitleTable", "DetailTable", "StudioTable"};
    // The names stand in the order of the views from 15 on, so i = 2, MediaTypeTable, is v[17].
    // Adding a name or moving a view breaks this pairing.
    for (int i = 0; i < 10; ++i)
        CheckVocabulary(c, kVocabularies[i], v[15 + i]);
    // Each profession has a vocabulary of its own details, nested in the row with the profession's
    // number.
    for (int p = 0; p < nProfessions; ++p)
        CheckVocabulary(c, "profession details", col::Block(details[p]));

    // Media-type order for the count pairs.
    std::vector<std::string> mediaNames(nMedia);
    // Indexed by media-type row; entry 0 stays empty.
    for (int r = 1; r < nMedia; ++r)
        mediaNames[r] = Str(col::Text, v[17][r]);

    // Credits.
    for (int r = 1; r < nCredits; ++r) {
        c4_RowRef row = credits[r];
        // A credit must name a movie and a person, so 0 is refused for both; profession 0 is
        // allowed because row 0 is a real profession.
        c.Ref("CreditTable Ref", r, col::Ref(row), nMovies, false);
        c.Ref("CreditTable PersonRef", r, col::PersonRef(row), nPersons, false);
        const int profession = col::Profession(row);
        // The detail is checked only after the profession has passed, because the profession picks
        // the nested table whose size is the limit.
        if (c.Ref("CreditTable Profession", r, profession, nProfessions))
            c.Ref("CreditTable ProfessionDetail", r, col::ProfessionDetail(row),
                  c4_View(col::Block(details[profession])).GetSize());
    }
    // Texts: every movie has a title, every person a name, and no text holds
    // a control character.
    for (int p = 1; p < nPersons; ++p) {
        const std::string name = Str(col::Text, persons[p]);
        if (name.empty())
            c.Fail("person %d has no name", p);
        CheckText(c, "PersonTable Text", p, name);
    }
    for (int m = 1; m < nMovies; ++m) {
        c4_RowRef row = movies[m];
        const std::string title = Str(col::Title, row);
        if (title.empty())
            c.Fail("movie %d has no title", m);
        CheckText(c, "MovieTable Title", m, title);
        CheckText(c, "MovieTable SecondTitle", m, Str(col::SecondTitle, row));
        CheckText(c, "MovieTable Description", m, Str(col::Description, row), true);
        CheckText(c, "MovieTable Awards", m, Str(col::Awards, row), true);
        const int mpaa = col::Mpaa(row);
        if (mpaa < 0 || mpaa > 6)
            c.Fail("Mpaa of movie %d is %d, outside 0..6", m, mpaa);
    }
    for (int p = 1; p < nPacks; ++p) {
        CheckText(c, "ExistingPackTable Text", p, Str(col::Text, packs[p]));
        CheckText(c, "ExistingPackTable Description", p, Str(col::Description, packs[p]), true);
    }
    // Row 0 is a profession too (the combo lists and the sentences name it).
    for (int p = 0; p < nProfessions; ++p) {
        const std::string text = Str(col::Text, professions[p]);
        if (text.empty())
            c.Fail("profession %d has no text", p);
        CheckText(c, "ProfessionTable Text", p, text);
    }

    // One mark per credit for all movies and one for all persons, so a credit shared by two chains
    // is caught, and one in no chain is found after both loops.
    std::vector<char> creditOfMovie(nCredits, 0), creditOfPerson(nCredits, 0);
    int highestVotes = 0;
    // For each movie, (media-type row, count) pairs tallied while walking the packs and compared
    // with the stored PackMediaCounts in the movie loop.
    std::vector<std::vector<std::pair<int, int>>> packCounts(nMovies);
    for (int p = 1; p < nPacks; ++p) {
        c4_RowRef pack = packs[p];
        // One entry for each edition of the pack, repeats included; every movie of the pack is
        // credited with all of them. Two editions of type 3 and one of type 5 give each movie (3,
        // 2) and (5, 1).
        std::vector<int> media;
        c.Walk("pack editions", p, col::FirstVideo(pack), nPackVideos,
               [&](int r) { return static_cast<int>(col::Next(packVideoChain[r])); }, [&](int r) {
                   if (col::PackRef(packVideos[r]) != p)
                       c.Fail("pack edition %d of pack %d names pack %d", r, p, static_cast<int>(col::PackRef(packVideos[r])));
                   // Editions store the media type one below its row in the media-type table, so a
                   // stored 0 means row 1.
                   media.push_back(col::MediaType(packVideos[r]) + 1);
               });
        int size = 0;
        // Ref of a pack is its first row in the link table, not a movie; the movie is the Ref of
        // each link.
        c.Walk("pack movies", p, col::Ref(pack), nLinks,
               [&](int r) { return static_cast<int>(col::NextOfPack(packLinks[r])); }, [&](int r) {
                   ++size;
                   if (col::PackRef(packLinks[r]) != p)
                       c.Fail("pack link %d of pack %d names pack %d", r, p, static_cast<int>(col::PackRef(packLinks[r])));
                   const int m = col::Ref(packLinks[r]);
                   // Only a real movie may be used as an index into packCounts; a bad one is
                   // reported and skipped, though it still counts towards the pack's size.
                   if (c.Ref("PackLinkTable Ref", r, m, nMovies, false)) {
                       for (int k : media) {
                           auto& counts = packCounts[m];
                           auto it = std::find_if(counts.begin(), counts.end(), [&](auto& x) { return x.first == k; });
                           if (it == counts.end())
                               counts.emplace_back(k, 1);
                           else
                               ++it->second;
                       }
                   }
               });
        if (size != col::PackSize(pack))
            c.Fail("pack %d holds %d movies, its PackSize says %d", p, size, static_cast<int>(col::PackSize(pack)));
    }
    // Compares a stored count text with the counts tallied from the rows. The tally is taken by
    // value, so capping and sorting it here leaves the caller's copy alone.
    auto checkCounts = [&](const char* what, int m, const std::string& stored,
                           std::vector<std::pair<int, int>> counted) {
        std::vector<std::pair<int, int>> pairs = Pairs(stored);
        // The stored order is judged by media-type name before the sort below destroys it. Pairs
        // naming a row outside the table are passed over here, as they cannot index mediaNames,
        // and fail the comparison instead. A type listed twice in a row is reported too, because
        // equal names are not in order.
        for (size_t i = 1; i < pairs.size(); ++i) {
            if (InRange(pairs[i - 1].first, nMedia) && InRange(pairs[i].first, nMedia) &&
                latin1::CompareKeyToTitle(latin1::MakeSortKey(mediaNames[pairs[i - 1].first]),
                                          mediaNames[pairs[i].first]) >= 0)
                c.Fail("%s of movie %d are not sorted by media type", what, m);
        }
        // A stored count is one byte, so 300 videos of one type are expected to be stored as 255.
        for (auto& p : counted)
            p.second = std::min(p.second, 255);
        // Both sides are sorted by row number, because the tally is in the order the rows were met
        // and the stored text in name order.
        std::sort(pairs.begin(), pairs.end());
        std::sort(counted.begin(), counted.end());
        if (pairs != counted)
            c.Fail("%s of movie %d do not match its videos", what, m);
    };
    for (int m = 1; m < nMovies; ++m) {
        c4_RowRef row = movies[m];
        // Gathered over all movies for the comparison with row 3 of InfoView; with no votes at all
        // the expected value is 0.
        highestVotes = std::max(highestVotes, static_cast<int>(col::Votes(row)));
        c.IdList("Countries", m, Str(col::Countries, row), v[16].GetSize());
        // Made unsigned so that bit 31 can be shifted down and tested like the others.
        const unsigned genres = static_cast<unsigned>(static_cast<int>(col::Genres(row)));
        // Bit b stands for genre row b + 1: the value 5 has bits 0 and 2 set and names rows 1 and
        // 3.
        for (int b = 0; b < 32; ++b) {
            if ((genres >> b & 1u) && !InRange(b + 1, v[15].GetSize()))
                c.Fail("Genres of movie %d name genre row %d", m, b + 1);
        }
        std::vector<std::pair<int, int>> roles; // (person, profession) of the movie's credits
        c.Walk("movie credits", m, col::FirstCredit(row), nCredits,
               [&](int r) { return static_cast<int>(col::NextCreditOfMovie(creditChains[r])); }, [&](int r) {
                   // A credit already marked belongs to this movie's loop or to another movie's
                   // chain; either way the rest has been walked before, so the walk stops.
                   if (creditOfMovie[r]++) {
                       c.Fail("the credit chain of movie %d loops or joins another at credit %d", m, r);
                       return false;
                   }
                   const std::pair<int, int> role(col::PersonRef(credits[r]), col::Profession(credits[r]));
                   // A person may have several credits in a movie, but only one for each
                   // profession.
                   if (std::find(roles.begin(), roles.end(), role) != roles.end())
                       c.Fail("person %d is credited twice as profession %d of movie %d", role.first, role.second, m);
                   roles.push_back(role);
                   if (col::Ref(credits[r]) != m)
                       c.Fail("credit %d in the chain of movie %d names movie %d", r, m, static_cast<int>(col::Ref(credits[r])));
                   return true;
               });
        std::vector<std::pair<int, int>> counted;
        // This walk has no marks of its own; a loop is ended by the step bound, and the inflated
        // tally then also fails the count check.
        c.Walk("movie videos", m, col::FirstVideo(row), nVideos,
               [&](int r) { return static_cast<int>(col::Next(videoChain[r])); }, [&](int r) {
                   if (col::Ref(videos[r]) != m)
                       c.Fail("video %d in the chain of movie %d names movie %d", r, m, static_cast<int>(col::Ref(videos[r])));
                   const int k = col::MediaType(videos[r]) + 1;
                   auto it = std::find_if(counted.begin(), counted.end(), [&](auto& x) { return x.first == k; });
                   if (it == counted.end())
                       counted.emplace_back(k, 1);
                   else
                       ++it->second;
               });
        checkCounts("VideoMediaCounts", m, Str(col::VideoMediaCounts, row), counted);
        // Follows the same link rows as the pack walk above, by NextOfMovie instead of NextOfPack,
        // so every link must name this movie.
        c.Walk("movie pack links", m, col::FirstPackLink(row), nLinks,
               [&](int r) { return static_cast<int>(col::NextOfMovie(packLinks[r])); }, [&](int r) {
                   if (col::Ref(packLinks[r]) != m)
                       c.Fail("pack link %d in the chain of movie %d names movie %d", r, m, static_cast<int>(col::Ref(packLinks[r])));
               });
        checkCounts("PackMediaCounts", m, Str(col::PackMediaCounts, row), packCounts[m]);
    }
    for (int p = 1; p < nPersons; ++p) {
        c.Walk("person credits", p, col::FirstCredit(persons[p]), nCredits,
               [&](int r) { return static_cast<int>(col::NextCreditOfPerson(creditChains[r])); }, [&](int r) {
                   if (creditOfPerson[r]++) {
                       c.Fail("the credit chain of person %d loops or joins another at credit %d", p, r);
                       return false;
                   }
                   if (col::PersonRef(credits[r]) != p)
                       c.Fail("credit %d in the chain of person %d names person %d", r, p, static_cast<int>(col::PersonRef(credits[r])));
                   return true;
               });
    }
    for (int r = 1; r < nCredits; ++r) {
        // A chain that stops early leaves its later credits unmarked, so one broken link can bring
        // several reports here. When both chains miss the credit, the movie's is the one named.
        if (!creditOfMovie[r] || !creditOfPerson[r])
            c.Fail("credit %d is missing from its %s chain", r, !creditOfMovie[r] ? "movie's" : "person's");
    }
    // Row 3 is read only once the view is known to have it.
    if (info.GetSize() < 4)
        c.Fail("InfoView has %d rows, row 3 is missing", info.GetSize());
    else if (col::InfoValue(info[3]) != highestVotes)
        c.Fail("InfoView row 3 is %d, the highest vote count %d", static_cast<int>(col::InfoValue(info[3])), highestVotes);

    // Videos and pack editions on sale.
    auto checkEdition = [&](const char* what, int r, c4_RowRef row) {
        // The stored media type is one below its row, so 1 is added before the check and 0 is
        // refused. The other references may be 0, for a value that is not given.
        c.Ref(what, r, col::MediaType(row) + 1, nMedia, false);
        c.Ref("PictureFormat", r, col::PictureFormat(row), v[19].GetSize());
        c.Ref("Studio", r, col::Studio(row), v[24].GetSize());
        c.IdList("Languages", r, Str(col::Languages, row), v[21].GetSize());
        c.IdList("SoundFormats", r, Str(col::SoundFormats, row), v[20].GetSize());
        c.IdList("Subtitles", r, Str(col::Subtitles, row), v[22].GetSize());
        c.IdList("Details", r, Str(col::Details, row), v[23].GetSize());
    };
    for (int r = 1; r < nVideos; ++r) {
        checkEdition("ExistingVideoTable MediaType + 1", r, videos[r]);
        c.Ref("ExistingVideoTable Edition", r, col::Edition(videos[r]), v[18].GetSize());
        c.Ref("ExistingVideoTable Ref", r, col::Ref(videos[r]), nMovies, false);
    }
    for (int r = 1; r < nPackVideos; ++r) {
        checkEdition("ExistingPackVideoTable MediaType + 1", r, packVideos[r]);
        c.Ref("ExistingPackVideoTable PackRef", r, col::PackRef(packVideos[r]), nPacks, false);
    }

    // Orders.
    std::vector<std::string> titleKeys(nMovies), nameKeys(nPersons);
    // Keys and years are taken once per row, as the order checks and the name index use them again
    // and again; entry 0 is never filled.
    std::vector<int> years(nMovies);
    for (int m = 1; m < nMovies; ++m) {
        titleKeys[m] = TitleOrderKey(Str(col::Title, movies[m]));
        years[m] = col::Year(movies[m]);
    }
    for (int p = 1; p < nPersons; ++p)
        nameKeys[p] = latin1::MakeSortKey(Str(col::Text, persons[p]));
    // Passes the row numbers along with title and year, and accepts only a strictly negative
    // result, so a tie is reported as out of order.
    auto titleBefore = [&](int a, int b) {
        return CompareTitleOrder(titleKeys[a], years[a], a, titleKeys[b], years[b], b) < 0;
    };
    CheckOrderChain(c, "title order", movieOrder, col::Next, nMovies, titleBefore);
    // Highest rating first, and more votes first among equal ratings: at the same rating, 500
    // votes before 900 is out of order. Rows equal in both may stand either way.
    CheckOrderChain(c, "rating order", movieOrder, col::RatingNext, nMovies, [&](int a, int b) {
        const int ra = col::Rating(movies[a]), rb = col::Rating(movies[b]);
        return ra > rb || (ra == rb && col::Votes(movies[a]) >= col::Votes(movies[b]));
    });
    CheckOrderChain(c, "popularity order", movieOrder, col::PopularityNext, nMovies,
                    [&](int a, int b) { return col::Votes(movies[a]) >= col::Votes(movies[b]); });
    // Persons with equal names may stand in either order.
    CheckOrderChain(c, "name order", personOrder, col::Next, nPersons,
                    [&](int a, int b) { return latin1::CompareFolded(nameKeys[a], nameKeys[b]) <= 0; });

    // Ranks in display order, from the chains just checked.
    std::vector<int> titleRank(nMovies, 0), nameRank(nPersons, 0);
    {
        int rank = 0, steps = 0;
        // The chain may have been reported broken above and is walked all the same, so range and
        // step count are tested again. A chain 0, 5, 2 gives row 5 rank 1 and row 2 rank 2; rows
        // never reached keep rank 0.
        for (int r = col::Next(movieOrder[0]); InRange(r, nMovies) && steps++ < nMovies; r = col::Next(movieOrder[r]))
            titleRank[r] = ++rank;
        rank = steps = 0;
        for (int r = col::Next(personOrder[0]); InRange(r, nPersons) && steps++ < nPersons; r = col::Next(personOrder[r]))
            nameRank[r] = ++rank;
    }
    // The word lists, the index and the occurrences of the titles are views 8, 26 and 34; those of
    // the names are 7, 25 and 33. Swapping any of them would match words against the wrong items.
    CheckWordIndex(c, "title", v[8], v[26], v[34], col::Ref, nMovies, titleRank, false, [&](int m) {
        // Each title is a sequence of its own, so the last word of the first title is not taken to
        // be followed by the first word of the second.
        std::vector<std::vector<std::string>> seq;
        seq.push_back(SplitWords(latin1::MakeSortKey(latin1::DisplayTitle(Str(col::Title, movies[m])))));
        const std::string second = Str(col::SecondTitle, movies[m]);
        if (!second.empty())
            seq.push_back(SplitWords(latin1::MakeSortKey(second)));
        return seq;
    });
    // A name is a single sequence and is checked as cyclic, so its last word may have the first as
    // follower.
    CheckWordIndex(c, "name", v[7], v[25], v[33], col::PersonRef, nPersons, nameRank, true, [&](int p) {
        return std::vector<std::vector<std::string>>{SplitWords(nameKeys[p])};
    });

    // Persons of each profession.
    c4_View lists = v[35];
    if (lists.GetSize() != nProfessions) {
        c.Fail("ProfessionPersonLists has %d rows for %d professions", lists.GetSize(), nProfessions);
    } else {
        // Built from the credits: the persons who have at least one credit in each profession, row
        // 0 included.
        std::vector<std::vector<int>> expected(nProfessions);
        for (int r = 1; r < nCredits; ++r) {
            const int p = col::Profession(credits[r]);
            // Credits with a profession outside the table were reported earlier and are only kept
            // from indexing here.
            if (p >= 0 && p < nProfessions)
                expected[p].push_back(col::PersonRef(credits[r]));
        }
        for (int p = 0; p < nProfessions; ++p) {
            std::vector<int>& e = expected[p];
            std::sort(e.begin(), e.end());
            // A person with many credits in a profession is expected once. The stored list is not
            // thinned out in this way, so a person listed twice makes the two differ.
            e.erase(std::unique(e.begin(), e.end()), e.end());
            c4_View block = col::Block(lists[p]);
            std::vector<int> got;
            int lastRank = 0;
            // Starts at 0 because these lists have no placeholder row.
            for (int i = 0; i < block.GetSize(); ++i) {
                const int person = col::RowId(block[i]);
                if (!c.Ref("ProfessionPersonLists RowId", i, person, nPersons, false))
                    continue;
                // Compared before got is sorted below, while it is still in the stored order.
                if (nameRank[person] < lastRank)
                    c.Fail("persons of profession %d are not in name order at %d", p, i);
                lastRank = nameRank[person];
                got.push_back(person);
            }
            std::sort(got.begin(), got.end());
            // The sets are compared, not their sizes, so the two numbers in the message can be
            // equal when the persons differ.
            if (got != e)
                c.Fail("persons of profession %d: %zu listed, %zu credited", p, got.size(), e.size());
        }
    }
    return report;
}

// Checks a price database against the movie database it belongs to, which is bound only for its
// table sizes. The movie database itself is not checked here.
CheckReport CheckPriceDatabase(c4_Storage& prices, c4_Storage& database)
{
    CheckReport report;
    Checker c(report);
    c4_View v[schema::kDatabaseViewCount];
    BindDatabaseLayout(database, v);
    c4_View info = prices.GetAs(schema::PriceViewDescription(0));
    c4_View root = prices.GetAs(schema::PriceViewDescription(1));
    if (info.GetSize() < 1)
        c.Fail("the price InfoView has no row 0");
    // Row 0 of the root holds the price changes and rows 1 and 2 the shops, so with fewer rows
    // nothing below can be read.
    if (root.GetSize() < 3) {
        c.Fail("PriceRoot has %d rows, 3 are read", root.GetSize());
        return report;
    }
    const int nVideos = v[4].GetSize(), nPackVideos = v[5].GetSize();
    for (int shop = 1; shop <= 2; ++shop) {
        // Price lists run parallel to the video and pack edition tables, placeholder row included,
        // so the sizes must be equal.
        const int videoPrices = c4_View(col::VideoPriceList(root[shop])).GetSize();
        const int packPrices = c4_View(col::PackPriceList(root[shop])).GetSize();
        if (videoPrices != nVideos)
            c.Fail("shop %d prices %d videos of %d", shop, videoPrices, nVideos);
        if (packPrices != nPackVideos)
            c.Fail("shop %d prices %d pack editions of %d", shop, packPrices, nPackVideos);
    }
    c4_View changes = col::PriceChangeList(root[0]);
    const int nMovies = v[2].GetSize(), nPacks = v[3].GetSize(), nMedia = v[17].GetSize();
    // Offers start at row 0; there is no placeholder among them.
    for (int r = 0; r < changes.GetSize(); ++r) {
        c4_RowRef row = changes[r];
        c.Ref("PriceChangeList RowId", r, col::RowId(row), nMovies, false);
        // PackRef may be 0, for an offer that is not a pack; RowId must name a movie in either
        // case.
        c.Ref("PriceChangeList PackRef", r, col::PackRef(row), nPacks);
        // Here the media type is the row itself, without the 1 that is added for editions.
        c.Ref("PriceChangeList MediaType", r, col::MediaType(row), nMedia, false);
        const int cover = col::CoverId(row);
        // Only the first offer must have a cover; later ones may leave it 0.
        if (r == 0 && cover == 0)
            c.Fail("the first offer has no cover");
        // The cover is a pack row when the offer names a pack and a video row otherwise, so the
        // limit changes with PackRef.
        if (cover != 0)
            c.Ref("PriceChangeList CoverId", r, cover, col::PackRef(row) ? nPacks : nVideos, false);
        if (col::PriceCents(row) <= 0)
            c.Fail("offer row %d has no price", r);
    }
    return report;
}

// Opens the files and joins the results into one report. A missing or refused database gives a
// single problem and ends the check; a refused price file is one more problem after those of the
// movie database. An empty pricesPath skips the prices.
CheckReport CheckDatabaseFiles(const std::string& databasePath, const std::string& pricesPath)
{
    storage_rules::Install();
    CheckReport report;
    struct stat st;
    // Tested first so that a missing file gets its own message instead of the storage's refusal.
    if (stat(databasePath.c_str(), &st) != 0) {
        report.problems.push_back("no such file: " + databasePath);
        report.problemCount = 1;
        return report;
    }
    c4_Storage db(databasePath.c_str(), 0);
    if (!db.IsValid()) {
        report.problems.push_back(databasePath + " is refused: " + db.ErrorText());
        report.problemCount = 1;
        return report;
    }
    report = CheckMovieDatabase(db);
    if (!pricesPath.empty()) {
        c4_Storage prices(pricesPath.c_str(), 0);
        // The prices are checked even when the movie database has problems, as only its table
        // sizes are needed.
        CheckReport p = prices.IsValid() ? CheckPriceDatabase(prices, db) : CheckReport{{pricesPath + " is refused"}, 1};
        for (const std::string& s : p.problems)
            report.problems.push_back(s);
        // Adds the full count and not the number of lines copied, since each report stores at most
        // kMaxProblems of its own.
        report.problemCount += p.problemCount;
    }
    return report;
}

} // namespace tools
