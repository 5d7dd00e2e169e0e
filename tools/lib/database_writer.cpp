// The movie-database writer: derives the chains, orders, media counts and
// word indexes from the primary rows and stores all views. Every text key
// comes from the program's own text keys, so that what is written is what
// the program's searches expect to read.
#include "tools/lib/database_writer.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>

namespace tools {

// Advances the state by a fixed odd step, then scrambles a copy of it with shifts and odd
// multiplications. Unsigned arithmetic wraps modulo 2^64, and the scrambling can be inverted, so
// two different states give two different results. The sequence depends on the starting state
// alone: the same state yields the same numbers again, and changing a constant or a shift changes
// the data generated from them.
uint64_t Random::Next()
{
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Compares the exact bytes, without folding case or accents, and scans linearly from row 1. Row 0
// is left out because 0 is the answer for "not found", which Add relies on in its condition.
int Vocabulary::Find(const std::string& text) const
{
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i] == text)
            return static_cast<int>(i);
    }
    return 0;
}

// Returns the row of the text, appending it only when Find does not know it yet, so a repeated
// text keeps its first row. An empty text gives 0 and is not stored. The vector must already hold
// its row 0: with nothing in it, the first text added would come back as 0, which callers read as
// none.
int Vocabulary::Add(const std::string& text)
{
    if (text.empty())
        return 0;
    if (int row = Find(text))
        return row;
    texts.push_back(text);
    return static_cast<int>(texts.size()) - 1;
}

// The sort key is taken from what SplitTitleParen returns for the stored title, whereas the word
// index in FillMovieDatabase uses DisplayTitle, so a title's place in the order and its indexed
// words come from different forms of it.
std::string TitleOrderKey(const std::string& storedTitle)
{
    return latin1::MakeSortKey(latin1::SplitTitleParen(storedTitle));
}

// Compares the folded keys first, then the years with the older one first, then the row numbers.
// With equal keys, a movie of 1950 comes before one of 1999. Since two movies differ at least in
// their row, the result is 0 only for a movie against itself, which makes the order from std::sort
// fully determined.
int CompareTitleOrder(const std::string& keyA, int yearA, int rowA, const std::string& keyB, int yearB, int rowB)
{
    if (int c = latin1::CompareFolded(keyA, keyB))
        return c;
    if (yearA != yearB)
        return yearA < yearB ? -1 : 1;
    return rowA < rowB ? -1 : (rowA > rowB ? 1 : 0);
}

// Falls back to comparing bytes when two words fold to the same text, so the result is 0 only for
// identical strings. The word index sorts distinct words with it and therefore gets one fixed
// order.
int CompareWords(const std::string& a, const std::string& b)
{
    if (int c = latin1::CompareFolded(a, b))
        return c;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Cuts at single spaces and drops empty pieces, so leading, trailing and repeated spaces produce
// no words. For "big  sleep" the first cut gives "big" with start at 4; the next space is found at
// 4 itself, the empty piece is skipped, and "sleep" follows from 5.
std::vector<std::string> SplitWords(const std::string& key)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < key.size()) {
        size_t end = key.find(' ', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start)
            words.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Writes two bytes per row in base 255, each raised by 1 so that no byte is zero and the list
// survives being passed on through c_str(). Row 300 becomes the bytes 2 and 46 (300 / 255 + 1 and
// 300 % 255 + 1). Rows from 0 to 65024 fit; beyond that the first byte overflows.
std::string EncodeIdList(const std::vector<int>& rows)
{
    std::string out;
    for (int r : rows) {
        out += static_cast<char>(r / 255 + 1);
        out += static_cast<char>(r % 255 + 1);
    }
    return out;
}

// Reverses EncodeIdList: the bytes 2 and 46 give (2 - 1) * 255 + (46 - 1) = 300. The casts matter
// because plain char may be signed, which would turn bytes above 127 negative. A single byte left
// over at the end is ignored.
std::vector<int> DecodeIdList(const std::string& text)
{
    std::vector<int> rows;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        rows.push_back((static_cast<unsigned char>(text[i]) - 1) * 255 + (static_cast<unsigned char>(text[i + 1]) - 1));
    return rows;
}

// Day 1 is 1 January 2007. Each year counts 365 days with no leap day, so 1 March 2008 gives 365 +
// 59 + 1 = 425.
int PriceDayOf(int year, int month, int day)
{
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return (year - 2007) * 365 + kBefore[(month - 1) % 12] + day;
}

namespace {

// The alphabetical chain of a vocabulary, built the way the program inserts
// entries: walk from the head while the new text's key sorts after the entry.
std::vector<int> VocabularyChain(const std::vector<std::string>& texts)
{
    // Row 0 serves both as the head of the chain and, as a value, as its end mark. With "Drama" in
    // row 1 and "Comedy" in row 2, the chain is first 0 to 1; then row 2 is put in front of row 1,
    // and the result is {2, 0, 1}.
    std::vector<int> next(texts.size(), 0);
    for (size_t r = 1; r < texts.size(); ++r) {
        const std::string key = latin1::MakeSortKey(texts[r]);
        int previous = 0, row = next[0];
        // The comparison is strict, so the walk stops at an entry with an equal key and the later
        // row is linked in front of it.
        while (row != 0 && latin1::CompareKeyToTitle(key, texts[row]) > 0) {
            previous = row;
            row = next[row];
        }
        next[r] = row;
        next[previous] = static_cast<int>(r);
    }
    return next;
}

// The rows keep their positions from texts, because other views refer to entries by row number.
// The alphabetical order lives only in the Next column, with the first entry's row stored in row
// 0. An empty text is not assigned and keeps the column's default.
void WriteVocabulary(c4_View view, const std::vector<std::string>& texts)
{
    const std::vector<int> next = VocabularyChain(texts);
    view.SetSize(static_cast<int>(texts.size()));
    for (size_t r = 0; r < texts.size(); ++r) {
        if (!texts[r].empty())
            col::Text(view[static_cast<int>(r)]) = texts[r].c_str();
        col::Next(view[static_cast<int>(r)]) = next[r];
    }
}

// Position of each vocabulary row in its chain (the alphabetical rank).
std::vector<int> ChainRank(const std::vector<std::string>& texts)
{
    const std::vector<int> next = VocabularyChain(texts);
    std::vector<int> rank(texts.size(), 0);
    int pos = 0;
    // Ranks start at 1 and row 0 keeps rank 0. next[0] is read unconditionally, so texts must have
    // at least its row 0.
    for (int r = next[0]; r != 0; r = next[r])
        rank[r] = ++pos;
    return rank;
}

// CountPairs of media-type rows, ordered by the media types' names.
std::string CountPairs(std::vector<std::pair<int, int>>& counts, const std::vector<int>& rank)
{
    // Sorts the caller's vector in place. AddCount keeps one entry per media type and ranks differ
    // between rows, so no ties arise and the order in which the counts were gathered does not
    // matter.
    std::sort(counts.begin(), counts.end(),
              [&](const std::pair<int, int>& a, const std::pair<int, int>& b) { return rank[a.first] < rank[b.first]; });
    std::string out;
    for (const auto& c : counts) {
        out += static_cast<char>(c.first);
        // Each pair takes two bytes, so a count of 300 is stored as 255 instead of wrapping to 44.
        // The media-type row is not capped and must lie between 1 and 255: a zero byte would cut
        // the string short where callers pass it through c_str().
        out += static_cast<char>(std::min(c.second, 255));
    }
    return out;
}

// Keeps one entry per key by a linear search, which suits the few media types of one movie. A new
// key starts with a count of 1, so no pair with a zero count exists.
void AddCount(std::vector<std::pair<int, int>>& counts, int key)
{
    for (auto& c : counts) {
        if (c.first == key) {
            ++c.second;
            return;
        }
    }
    counts.emplace_back(key, 1);
}

// Writes a chain view from row order `order` (real rows, in chain order):
// row 0 holds the first, each row the one after it, the last 0.
std::vector<int> ChainFromOrder(const std::vector<int>& order, size_t rows)
{
    // For order {2, 3, 1} and 4 rows the result is {2, 0, 3, 1}: the head leads to 2, 2 to 3, 3 to
    // 1, and 1 ends the chain. An empty order leaves 0 in the head. Rows must be greater than the
    // highest row number in the order.
    std::vector<int> next(rows, 0);
    int previous = 0;
    for (int r : order) {
        next[previous] = r;
        previous = r;
    }
    next[previous] = 0;
    return next;
}

// One word occurrence of the word index.
struct Occurrence {
    int word;     // dictionary index
    int item;     // movie or person row
    int rank;     // the item's place in display order
    int position; // word position in the item's text
    int follower; // dictionary index of the next word, -1 none
};

struct WordIndexViews {
    c4_View words;   // SuggestionWords: Block of (WordText, FollowersHead)
    c4_View index;   // WordIndex: Block of (Next, -, -, ItemsHead)
    c4_View rows;    // WordRows: Block of (Ref/PersonRef, ItemNext, FollowerId, FollowerNext)
    // The column of the row view that receives the item: Ref for movies, PersonRef for persons. It
    // is what lets one function write both indexes.
    const c4_IntProp* itemProp;
};

// Builds and writes the word index of one kind from the keys of its items.
// `sequences` holds, per item, the word sequences of its texts; `cyclic`
// makes the last word of a sequence of two or more words followed by its
// first (names are searched across their end).
void WriteWordIndex(const std::vector<std::vector<std::vector<std::string>>>& sequences,
                    const std::vector<int>& itemRank, bool cyclic, WordIndexViews views)
{
    std::unordered_map<std::string, int> dictionary;
    std::vector<std::string> words;
    std::vector<Occurrence> occurrences;
    // Gives words consecutive numbers in the order they are first met. These numbers index
    // bucketOf, rowOf and alpha below and are not what gets stored; wordId converts them for the
    // file.
    auto idOf = [&](const std::string& w) {
        auto it = dictionary.find(w);
        if (it != dictionary.end())
            return it->second;
        const int id = static_cast<int>(words.size());
        dictionary.emplace(w, id);
        words.push_back(w);
        return id;
    };
    // Items are real rows, so entry 0 of sequences is passed over. The position runs on across all
    // texts of an item, which keeps the words of a second title behind those of the first when
    // occurrences are sorted.
    for (size_t item = 1; item < sequences.size(); ++item) {
        int position = 0;
        for (const std::vector<std::string>& seq : sequences[item]) {
            std::vector<int> ids;
            for (const std::string& w : seq)
                ids.push_back(idOf(w));
            for (size_t k = 0; k < ids.size(); ++k) {
                // A follower comes from the same sequence only, so the last word of a title does
                // not lead into the second title. In a cyclic sequence "john wayne", john is
                // followed by wayne and wayne by john, while a name of one word gets no follower.
                int follower = -1;
                if (k + 1 < ids.size())
                    follower = ids[k + 1];
                else if (cyclic && ids.size() >= 2)
                    follower = ids[0];
                occurrences.push_back({ids[k], static_cast<int>(item), itemRank[item], position++, follower});
            }
        }
    }

    // Word rows per bucket, in alphabetical order; the global alphabetical
    // rank orders the followers.
    const int kBuckets = 36;
    std::vector<int> bucketOf(words.size()), rowOf(words.size(), 0), alpha(words.size());
    std::vector<int> sorted(words.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return CompareWords(words[a], words[b]) < 0; });
    // Numbering starts at 1 in each bucket because row 0 of a word list is the head of its chain.
    std::vector<int> bucketRows(kBuckets, 1);
    std::vector<std::vector<int>> bucketWords(kBuckets);
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int w = sorted[i];
        alpha[w] = static_cast<int>(i);
        // A negative bucket means the word is not indexed: its rowOf stays 0, and its occurrences
        // are dropped below. Since words are visited alphabetically, row numbers within a bucket
        // rise in alphabetical order too, which the plain 0, 1, 2 chain written later depends on.
        bucketOf[w] = latin1::WordBucket(words[w]);
        if (bucketOf[w] >= 0) {
            rowOf[w] = bucketRows[bucketOf[w]]++;
            bucketWords[bucketOf[w]].push_back(w);
        }
    }
    // Yields 0 both for a missing follower and for a follower that is not indexed. The test for a
    // negative number has to come first, as it keeps -1 from being used as an index.
    auto wordId = [&](int w) { return (w < 0 || bucketOf[w] < 0) ? 0 : MakeWordId(rowOf[w], bucketOf[w]); };

    // Occurrences of indexed words, grouped by bucket and word, in item order.
    occurrences.erase(std::remove_if(occurrences.begin(), occurrences.end(),
                                     [&](const Occurrence& o) { return bucketOf[o.word] < 0; }),
                      occurrences.end());
    // Bucket, then word, then item rank, then position. This makes the occurrences of each bucket
    // and each word contiguous, which the loops below need to find their ranges and chains. No two
    // occurrences tie, because positions differ within an item and ranks differ between items.
    std::sort(occurrences.begin(), occurrences.end(), [&](const Occurrence& a, const Occurrence& b) {
        if (bucketOf[a.word] != bucketOf[b.word])
            return bucketOf[a.word] < bucketOf[b.word];
        if (rowOf[a.word] != rowOf[b.word])
            return rowOf[a.word] < rowOf[b.word];
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.position < b.position;
    });

    views.words.SetSize(kBuckets);
    views.index.SetSize(kBuckets);
    views.rows.SetSize(kBuckets);
    size_t begin = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        // The bucket owns the occurrences from begin up to, but not including, end. Occurrence i
        // is stored in row i - begin + 1, a conversion that the chains and the final write must
        // share.
        size_t end = begin;
        while (end < occurrences.size() && bucketOf[occurrences[end].word] == bucket)
            ++end;
        const int wordCount = static_cast<int>(bucketWords[bucket].size());
        std::vector<int> itemsHead(wordCount + 1, 0), followersHead(wordCount + 1, 0);
        const int rowCount = static_cast<int>(end - begin) + 1;
        std::vector<int> itemNext(rowCount, 0), followerNext(rowCount, 0);
        // Item chains: the rows of one word are consecutive.
        for (size_t i = begin; i < end; ++i) {
            const int row = static_cast<int>(i - begin) + 1;
            const Occurrence& o = occurrences[i];
            // The first occurrence of a run becomes the word's head, and each later one is reached
            // from the row before it. If a word fills rows 4 to 6, its head is 4, the links are 5
            // and 6, and row 6 keeps 0.
            if (i == begin || occurrences[i - 1].word != o.word)
                itemsHead[rowOf[o.word]] = row;
            if (i + 1 < end && occurrences[i + 1].word == o.word)
                itemNext[row] = row + 1;
        }
        // Follower chains: per word, the rows with a follower, by follower
        // word, then item order.
        std::vector<int> withFollower;
        for (size_t i = begin; i < end; ++i) {
            // Occurrences without an indexed follower stay out of the follower chain but remain in
            // the item chain, so the word itself still finds their item.
            if (wordId(occurrences[i].follower) != 0)
                withFollower.push_back(static_cast<int>(i));
        }
        // The indexes were collected in ascending order, and the stable sort preserves that among
        // equal followers, so rows sharing a follower stay in item order. Followers are compared
        // by alpha, the rank across all buckets, because their row numbers are only meaningful
        // within one bucket.
        std::stable_sort(withFollower.begin(), withFollower.end(), [&](int a, int b) {
            const Occurrence& x = occurrences[a];
            const Occurrence& y = occurrences[b];
            if (x.word != y.word)
                return rowOf[x.word] < rowOf[y.word];
            return alpha[x.follower] < alpha[y.follower];
        });
        // Unlike item chains, these links can jump back and forth. If a word has row 4 followed by
        // "wayne" and row 5 followed by "ford", its head is 5, row 5 links to 4, and row 4 ends
        // the chain.
        for (size_t k = 0; k < withFollower.size(); ++k) {
            const int row = withFollower[k] - static_cast<int>(begin) + 1;
            const int word = occurrences[withFollower[k]].word;
            if (k == 0 || occurrences[withFollower[k - 1]].word != word)
                followersHead[rowOf[word]] = row;
            if (k + 1 < withFollower.size() && occurrences[withFollower[k + 1]].word == word)
                followerNext[row] = withFollower[k + 1] - static_cast<int>(begin) + 1;
        }

        c4_View wordList = col::Block(views.words[bucket]);
        c4_View wordIndex = col::Block(views.index[bucket]);
        c4_View rows = col::Block(views.rows[bucket]);
        wordList.SetSize(wordCount + 1);
        wordIndex.SetSize(wordCount + 1);
        // List rows start at 1 while bucketWords starts at 0, hence the r - 1. Each pass also
        // links the previous row to this one, with row 0 as the head.
        for (int r = 1; r <= wordCount; ++r) {
            col::WordText(wordList[r]) = words[bucketWords[bucket][r - 1]].c_str();
            col::FollowersHead(wordList[r]) = followersHead[r];
            col::ItemsHead(wordIndex[r]) = itemsHead[r];
            col::Next(wordIndex[r - 1]) = r < wordCount + 1 ? r : 0;
        }
        // Ends the chain at the last word. For a bucket without words this is row 0 itself, which
        // then reads as an empty chain.
        col::Next(wordIndex[wordCount]) = 0;
        rows.SetSize(rowCount);
        for (int r = 1; r < rowCount; ++r) {
            const Occurrence& o = occurrences[begin + r - 1];
            (*views.itemProp)(rows[r]) = o.item;
            col::ItemNext(rows[r]) = itemNext[r];
            col::FollowerId(rows[r]) = wordId(o.follower);
            col::FollowerNext(rows[r]) = followerNext[r];
        }
        begin = end;
    }
}

int SizeOf(size_t n) { return static_cast<int>(n); }

// The videos in row order, grouped by movie: both databases number them so,
// and the price lists line up with the video rows.
std::vector<int> VideoOrder(const Database& db)
{
    // The result holds zero-based indexes into db.videos: file row r is db.videos[order[r - 1]].
    // The stable sort keeps videos of the same movie in their given order.
    std::vector<int> order(db.videos.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return db.videos[a].movie < db.videos[b].movie; });
    return order;
}

// Writes a database file afresh at path (an old file there is removed, not
// reused): fill stores the views, and the file is committed after it.
bool WriteFresh(const Database& db, const std::string& path, std::string* error,
                void (*fill)(const Database&, c4_Storage&))
{
    // The rules have to be in place before the storage is opened, as the text keys and stored
    // order depend on them.
    storage_rules::Install();
    // The result is ignored because there may be no file to remove. A previous file is gone from
    // here on, even if creating or committing the new one fails.
    std::remove(path.c_str());
    c4_Storage storage(path.c_str(), 1);
    if (!storage.IsValid()) {
        if (error)
            *error = std::string("cannot create ") + path + ": " + storage.ErrorText();
        return false;
    }
    fill(db, storage);
    // Metakit writes the changes to the file on commit; leaving without it would lose the filled
    // views. The caller may pass no error string, so the pointer is tested before each use.
    if (!storage.Commit()) {
        if (error)
            *error = std::string("cannot write ") + path + ": " + storage.ErrorText();
        return false;
    }
    return true;
}

void FillMovieDatabase(const Database& db, c4_Storage& storage)
{
    // The views are addressed by their layout index throughout this function, up to 35, so the
    // numbers used here must stay in step with BindDatabaseLayout.
    c4_View v[schema::kDatabaseViewCount];
    BindDatabaseLayout(storage, v);
    c4_View& info = v[0];
    c4_View& persons = v[1];
    c4_View& movies = v[2];
    c4_View& packs = v[3];
    c4_View& videos = v[4];
    c4_View& packVideos = v[5];
    c4_View& credits = v[6];

    // The stored views reserve row 0, while the vectors in db start at 0. Movie row m is therefore
    // db.movies[m - 1], and the same shift applies to persons and packs.
    const int movieRows = SizeOf(db.movies.size()) + 1;
    const int personRows = SizeOf(db.persons.size()) + 1;

    // Orders.
    std::vector<std::string> titleKeys(movieRows);
    for (int m = 1; m < movieRows; ++m)
        titleKeys[m] = TitleOrderKey(db.movies[m - 1].title);
    std::vector<int> titleOrder(movieRows - 1);
    std::iota(titleOrder.begin(), titleOrder.end(), 1);
    std::sort(titleOrder.begin(), titleOrder.end(), [&](int a, int b) {
        return CompareTitleOrder(titleKeys[a], db.movies[a - 1].year, a, titleKeys[b], db.movies[b - 1].year, b) < 0;
    });
    // The inverse of titleOrder: place by row, counted from 1. It orders word occurrences and
    // breaks ties between a person's movies of the same year.
    std::vector<int> titleRank(movieRows, 0);
    for (size_t i = 0; i < titleOrder.size(); ++i)
        titleRank[titleOrder[i]] = static_cast<int>(i) + 1;
    // Both orders start as copies of the title order and are sorted stably, so ties fall back to
    // it. Two movies with the same rating and the same votes keep their alphabetical sequence.
    std::vector<int> ratingOrder = titleOrder, popularityOrder = titleOrder;
    std::stable_sort(ratingOrder.begin(), ratingOrder.end(), [&](int a, int b) {
        const MovieData& x = db.movies[a - 1];
        const MovieData& y = db.movies[b - 1];
        if (x.rating != y.rating)
            return x.rating > y.rating;
        return x.votes > y.votes;
    });
    std::stable_sort(popularityOrder.begin(), popularityOrder.end(),
                     [&](int a, int b) { return db.movies[a - 1].votes > db.movies[b - 1].votes; });

    std::vector<std::string> nameKeys(personRows);
    for (int p = 1; p < personRows; ++p)
        nameKeys[p] = latin1::MakeSortKey(db.persons[p - 1].name);
    std::vector<int> nameOrder(personRows - 1);
    std::iota(nameOrder.begin(), nameOrder.end(), 1);
    // Persons with equal folded keys are ordered by row, which keeps the result of this unstable
    // sort determined.
    std::sort(nameOrder.begin(), nameOrder.end(), [&](int a, int b) {
        if (int c = latin1::CompareFolded(nameKeys[a], nameKeys[b]))
            return c < 0;
        return a < b;
    });
    std::vector<int> nameRank(personRows, 0);
    for (size_t i = 0; i < nameOrder.size(); ++i)
        nameRank[nameOrder[i]] = static_cast<int>(i) + 1;

    // Credits: rows grouped by movie (by profession within it), so that a
    // movie's chain is its consecutive rows; a person's chain goes from the
    // newest movie to the oldest.
    std::vector<int> creditOrder(db.credits.size());
    std::iota(creditOrder.begin(), creditOrder.end(), 0);
    std::stable_sort(creditOrder.begin(), creditOrder.end(), [&](int a, int b) {
        const CreditData& x = db.credits[a];
        const CreditData& y = db.credits[b];
        if (x.movie != y.movie)
            return x.movie < y.movie;
        return x.profession < y.profession;
    });
    const int creditRows = SizeOf(db.credits.size()) + 1;
    std::vector<int> byPerson(creditRows - 1);
    std::iota(byPerson.begin(), byPerson.end(), 1);
    // Maps a credit's file row to its source entry. byPerson and the chains below work with file
    // rows, so reading db.credits directly with such a number would give another credit.
    auto creditAt = [&](int row) -> const CreditData& { return db.credits[creditOrder[row - 1]]; };
    std::sort(byPerson.begin(), byPerson.end(), [&](int a, int b) {
        const CreditData& x = creditAt(a);
        const CreditData& y = creditAt(b);
        if (x.person != y.person)
            return x.person < y.person;
        // Within a person, a movie of 1999 comes before one of 1985. Movies of the same year
        // follow the title order, and several credits in one movie follow their row order. The
        // movie reference must be at least 1, as it is shifted to index db.movies.
        const int ya = db.movies[x.movie - 1].year, yb = db.movies[y.movie - 1].year;
        if (ya != yb)
            return ya > yb;
        if (titleRank[x.movie] != titleRank[y.movie])
            return titleRank[x.movie] < titleRank[y.movie];
        return a < b;
    });
    std::vector<int> movieFirstCredit(movieRows, 0), personFirstCredit(personRows, 0);
    std::vector<int> nextOfMovie(creditRows, 0), nextOfPerson(creditRows, 0);
    // Going from the last row to the first means that the final assignment to a movie's head is
    // its lowest row. A movie without credits keeps 0.
    for (int r = creditRows - 1; r >= 1; --r) {
        const CreditData& c = creditAt(r);
        if (r + 1 < creditRows && creditAt(r + 1).movie == c.movie)
            nextOfMovie[r] = r + 1;
        movieFirstCredit[c.movie] = r;
    }
    // Counts down with the decrement inside the test, because an unsigned index cannot drop below
    // zero. As above, the last write leaves the person's first credit in the head.
    for (size_t i = byPerson.size(); i-- > 0;) {
        const int r = byPerson[i];
        const int person = creditAt(r).person;
        if (i + 1 < byPerson.size() && creditAt(byPerson[i + 1]).person == person)
            nextOfPerson[r] = byPerson[i + 1];
        personFirstCredit[person] = r;
    }

    // Videos: rows grouped by movie.
    const std::vector<int> videoOrder = VideoOrder(db);
    const int videoRows = SizeOf(db.videos.size()) + 1;
    std::vector<int> firstVideo(movieRows, 0), videoNext(videoRows, 0);
    const std::vector<int> mediaRank = ChainRank(db.mediaTypes.texts);
    std::vector<std::vector<std::pair<int, int>>> videoCounts(movieRows), packCounts(movieRows);
    // Same backward walk as for credits: rows of a movie are adjacent, so the next video is r + 1
    // or none. videoOrder[r] is the entry of row r + 1, because that vector starts at 0.
    for (int r = videoRows - 1; r >= 1; --r) {
        const EditionData& e = db.videos[videoOrder[r - 1]];
        if (r + 1 < videoRows && db.videos[videoOrder[r]].movie == e.movie)
            videoNext[r] = r + 1;
        firstVideo[e.movie] = r;
        AddCount(videoCounts[e.movie], e.mediaType);
    }

    // Packs: links and editions consecutive per pack; a movie's links in
    // pack order.
    const int packRows = SizeOf(db.packs.size()) + 1;
    // Each list begins with an unused entry so that an index in it equals the file row, and its
    // size is the number of the next row to be added.
    std::vector<int> linkPack(1, 0), linkMovie(1, 0), linkNextOfPack(1, 0), packFirstLink(packRows, 0);
    std::vector<int> packFirstEdition(packRows, 0), editionNext(1, 0), editionPack(1, 0);
    std::vector<const EditionData*> packEditions(1, nullptr);
    for (int p = 1; p < packRows; ++p) {
        const PackData& pack = db.packs[p - 1];
        for (size_t k = 0; k < pack.movies.size(); ++k) {
            const int row = SizeOf(linkPack.size());
            if (k == 0)
                packFirstLink[p] = row;
            linkPack.push_back(p);
            linkMovie.push_back(pack.movies[k]);
            linkNextOfPack.push_back(k + 1 < pack.movies.size() ? row + 1 : 0);
            // Each edition of the pack counts once for each movie entry in it. A pack of three
            // movies with two editions of one media type adds 2 to that type for all three.
            for (const EditionData& e : pack.editions)
                AddCount(packCounts[pack.movies[k]], e.mediaType);
        }
        for (size_t k = 0; k < pack.editions.size(); ++k) {
            const int row = SizeOf(editionPack.size());
            if (k == 0)
                packFirstEdition[p] = row;
            editionPack.push_back(p);
            packEditions.push_back(&pack.editions[k]);
            editionNext.push_back(k + 1 < pack.editions.size() ? row + 1 : 0);
        }
    }
    const int linkRows = SizeOf(linkPack.size());
    std::vector<int> movieFirstLink(movieRows, 0), linkNextOfMovie(linkRows, 0);
    // Each link is put in front of its movie's chain, so walking down from the highest row leaves
    // the chain ascending. For links 2 and 5 of one movie, 5 is entered first as the end, then 2
    // points to 5 and becomes the head.
    for (int r = linkRows - 1; r >= 1; --r) {
        linkNextOfMovie[r] = movieFirstLink[linkMovie[r]];
        movieFirstLink[linkMovie[r]] = r;
    }

    // InfoView: row 3 is the highest vote count.
    int highestVotes = 0;
    for (const MovieData& m : db.movies)
        highestVotes = std::max(highestVotes, m.votes);
    // The first two rows hold the numbers of movies and persons without the reserved row 0. Rows
    // not assigned here keep the default value.
    info.SetSize(5);
    col::InfoValue(info[0]) = movieRows - 1;
    col::InfoValue(info[1]) = personRows - 1;
    col::InfoValue(info[3]) = highestVotes;

    persons.SetSize(personRows);
    for (int p = 1; p < personRows; ++p) {
        const PersonData& d = db.persons[p - 1];
        c4_RowRef row = persons[p];
        col::Text(row) = d.name.c_str();
        // Zero means absent here and is also the default of a new integer column value, so
        // skipping the assignment reads back the same. The movie fields below follow this too.
        if (d.birthDate)
            col::BirthDate(row) = d.birthDate;
        if (d.deathDate)
            col::DeathDate(row) = d.deathDate;
        if (d.imdbNumber)
            col::ImdbNumber(row) = d.imdbNumber;
        col::FirstCredit(row) = personFirstCredit[p];
    }

    movies.SetSize(movieRows);
    for (int m = 1; m < movieRows; ++m) {
        const MovieData& d = db.movies[m - 1];
        c4_RowRef row = movies[m];
        col::Title(row) = d.title.c_str();
        if (!d.secondTitle.empty())
            col::SecondTitle(row) = d.secondTitle.c_str();
        col::Year(row) = d.year;
        if (d.endYear)
            col::EndYear(row) = d.endYear;
        if (d.seriesId)
            col::SeriesId(row) = d.seriesId;
        if (!d.countries.empty())
            col::Countries(row) = EncodeIdList(d.countries).c_str();
        if (d.genres)
            col::Genres(row) = d.genres;
        if (d.silentBw)
            col::SilentBw(row) = d.silentBw;
        if (d.mpaa)
            col::Mpaa(row) = d.mpaa;
        if (!d.description.empty())
            col::Description(row) = d.description.c_str();
        if (!d.awards.empty())
            col::Awards(row) = d.awards.c_str();
        if (d.imdbNumber)
            col::ImdbNumber(row) = d.imdbNumber;
        if (d.rating)
            col::Rating(row) = d.rating;
        if (d.votes)
            col::Votes(row) = d.votes;
        // The counts and the head of the video chain go together: a movie without videos has
        // neither, and its head reads as 0.
        if (!videoCounts[m].empty()) {
            col::VideoMediaCounts(row) = CountPairs(videoCounts[m], mediaRank).c_str();
            col::FirstVideo(row) = firstVideo[m];
        }
        if (!packCounts[m].empty()) {
            col::PackMediaCounts(row) = CountPairs(packCounts[m], mediaRank).c_str();
            col::FirstPackLink(row) = movieFirstLink[m];
        }
        col::FirstCredit(row) = movieFirstCredit[m];
    }

    packs.SetSize(packRows);
    for (int p = 1; p < packRows; ++p) {
        const PackData& d = db.packs[p - 1];
        c4_RowRef row = packs[p];
        col::Text(row) = d.name.c_str();
        col::PackSize(row) = SizeOf(d.movies.size());
        if (!d.description.empty())
            col::Description(row) = d.description.c_str();
        // In this view FirstVideo refers to a row of the pack editions, not of the videos, and Ref
        // holds the pack's first row in the link view.
        col::FirstVideo(row) = packFirstEdition[p];
        col::Ref(row) = packFirstLink[p];
    }

    auto writeEdition = [](c4_RowRef row, const EditionData& e) {
        // The edition carries its media type as a vocabulary row counted from 1, and this column
        // stores it counted from 0, so row 1 becomes 0. The media counts and the offers of the
        // price database use the unshifted row.
        col::MediaType(row) = e.mediaType - 1;
        col::PictureFormat(row) = e.pictureFormat;
        col::DiscCount(row) = e.discCount;
        col::Studio(row) = e.studio;
        if (!e.languages.empty())
            col::Languages(row) = EncodeIdList(e.languages).c_str();
        if (!e.soundFormats.empty())
            col::SoundFormats(row) = EncodeIdList(e.soundFormats).c_str();
        if (!e.subtitles.empty())
            col::Subtitles(row) = EncodeIdList(e.subtitles).c_str();
        if (!e.details.empty())
            col::Details(row) = EncodeIdList(e.details).c_str();
        col::ReleaseMonth(row) = e.releaseMonth;
        col::RunningTime(row) = e.runningTime;
        col::BarcodeHigh(row) = e.barcodeHigh;
        col::BarcodeLow(row) = e.barcodeLow;
    };
    videos.SetSize(videoRows);
    for (int r = 1; r < videoRows; ++r) {
        const EditionData& e = db.videos[videoOrder[r - 1]];
        c4_RowRef row = videos[r];
        writeEdition(row, e);
        col::Edition(row) = e.edition;
        if (!e.shopCode.empty())
            col::ShopCode(row) = e.shopCode.c_str();
        col::Ref(row) = e.movie;
    }
    const int packVideoRows = SizeOf(packEditions.size());
    packVideos.SetSize(packVideoRows);
    // packEditions points into db.packs, so the data must stay unchanged until these rows are
    // written. Its entry 0 is null and must not be read.
    for (int r = 1; r < packVideoRows; ++r) {
        writeEdition(packVideos[r], *packEditions[r]);
        col::PackRef(packVideos[r]) = editionPack[r];
    }

    credits.SetSize(creditRows);
    for (int r = 1; r < creditRows; ++r) {
        const CreditData& c = creditAt(r);
        c4_RowRef row = credits[r];
        col::Ref(row) = c.movie;
        col::PersonRef(row) = c.person;
        col::Profession(row) = c.profession;
        if (c.detail)
            col::ProfessionDetail(row) = c.detail;
    }

    // Word indexes: titles by their display form (and the second title as a
    // text of its own), names doubled across their end.
    {
        std::vector<std::vector<std::vector<std::string>>> seq(movieRows);
        for (int m = 1; m < movieRows; ++m) {
            const MovieData& d = db.movies[m - 1];
            seq[m].push_back(SplitWords(latin1::MakeSortKey(latin1::DisplayTitle(d.title))));
            if (!d.secondTitle.empty())
                seq[m].push_back(SplitWords(latin1::MakeSortKey(d.secondTitle)));
        }
        // The views are passed in the order of the WordIndexViews fields. Titles are not cyclic,
        // so the last word of a title has no follower.
        WriteWordIndex(seq, titleRank, false, {v[8], v[26], v[34], &col::Ref});
    }
    {
        std::vector<std::vector<std::vector<std::string>>> seq(personRows);
        for (int p = 1; p < personRows; ++p)
            seq[p].push_back(SplitWords(nameKeys[p]));
        WriteWordIndex(seq, nameRank, true, {v[7], v[25], v[33], &col::PersonRef});
    }

    // Professions and their detail lists, one block per profession row.
    const int professionRows = SizeOf(db.professions.size());
    // Professions are numbered from 0 with no reserved row, and credits use that number directly
    // as an index. Professions beyond the end of professionDetails keep an empty block.
    v[9].SetSize(professionRows);
    v[10].SetSize(professionRows);
    for (int p = 0; p < professionRows; ++p) {
        col::Text(v[9][p]) = db.professions[p].c_str();
        if (p < SizeOf(db.professionDetails.size()))
            WriteVocabulary(col::Block(v[10][p]), db.professionDetails[p].texts);
    }
    // ProfessionPersonLists: per profession its persons in name order.
    {
        std::vector<std::vector<int>> lists(professionRows);
        for (const CreditData& c : db.credits)
            lists[c.profession].push_back(c.person);
        v[35].SetSize(professionRows);
        for (int p = 0; p < professionRows; ++p) {
            std::vector<int>& l = lists[p];
            // Equal persons have equal ranks and different persons different ones, so sorting
            // brings repeats together for std::unique. A person with three credits in one
            // profession is listed once. These blocks have no reserved row: the first person is in
            // row 0.
            std::sort(l.begin(), l.end(), [&](int a, int b) { return nameRank[a] < nameRank[b]; });
            l.erase(std::unique(l.begin(), l.end()), l.end());
            c4_View block = col::Block(v[35][p]);
            block.SetSize(SizeOf(l.size()));
            for (size_t i = 0; i < l.size(); ++i)
                col::RowId(block[SizeOf(i)]) = l[i];
        }
    }

    WriteVocabulary(v[15], db.genres.texts);
    WriteVocabulary(v[16], db.countries.texts);
    WriteVocabulary(v[17], db.mediaTypes.texts);
    WriteVocabulary(v[18], db.editions.texts);
    WriteVocabulary(v[19], db.pictureFormats.texts);
    WriteVocabulary(v[20], db.soundFormats.texts);
    WriteVocabulary(v[21], db.languages.texts);
    WriteVocabulary(v[22], db.subtitles.texts);
    WriteVocabulary(v[23], db.details.texts);
    WriteVocabulary(v[24], db.studios.texts);

    // Order chains.
    {
        const std::vector<int> next = ChainFromOrder(nameOrder, personRows);
        v[27].SetSize(personRows);
        // Starts at 0 because row 0 carries the head of the chain. The title, rating and
        // popularity chains below share one view and do the same.
        for (int r = 0; r < personRows; ++r)
            col::Next(v[27][r]) = next[r];
    }
    {
        const std::vector<int> byTitle = ChainFromOrder(titleOrder, movieRows);
        const std::vector<int> byRating = ChainFromOrder(ratingOrder, movieRows);
        const std::vector<int> byVotes = ChainFromOrder(popularityOrder, movieRows);
        v[28].SetSize(movieRows);
        for (int r = 0; r < movieRows; ++r) {
            c4_RowRef row = v[28][r];
            col::Next(row) = byTitle[r];
            col::RatingNext(row) = byRating[r];
            col::PopularityNext(row) = byVotes[r];
        }
    }
    // From here on row 0 is left unset: the heads of these chains are stored with their owners, in
    // FirstVideo, FirstCredit, FirstPackLink and the pack's Ref, so the loops start at 1.
    v[29].SetSize(videoRows);
    for (int r = 1; r < videoRows; ++r)
        col::Next(v[29][r]) = videoNext[r];
    v[30].SetSize(packVideoRows);
    for (int r = 1; r < packVideoRows; ++r)
        col::Next(v[30][r]) = editionNext[r];
    v[31].SetSize(creditRows);
    for (int r = 1; r < creditRows; ++r) {
        col::NextCreditOfMovie(v[31][r]) = nextOfMovie[r];
        col::NextCreditOfPerson(v[31][r]) = nextOfPerson[r];
    }
    v[32].SetSize(linkRows);
    for (int r = 1; r < linkRows; ++r) {
        c4_RowRef row = v[32][r];
        col::PackRef(row) = linkPack[r];
        col::Ref(row) = linkMovie[r];
        col::NextOfMovie(row) = linkNextOfMovie[r];
        col::NextOfPack(row) = linkNextOfPack[r];
    }
}

void FillPriceDatabase(const Database& db, c4_Storage& storage)
{
    c4_View info = storage.GetAs(schema::PriceViewDescription(0));
    c4_View root = storage.GetAs(schema::PriceViewDescription(1));
    info.SetSize(1);
    col::InfoValue(info[0]) = db.priceDay;
    // Row 0 holds the list of offers and rows 1 and 2 the price lists of the two shops, which is
    // why the shop number serves as row index below.
    root.SetSize(3);

    // The same row numbering as the movie database: videos grouped by movie,
    // pack editions in pack order.
    const std::vector<int> videoOrder = VideoOrder(db);
    // Packs in order and editions in order within each pack: the same walk that numbers the pack
    // editions in FillMovieDatabase. If either changes alone, prices would attach to the wrong
    // editions.
    std::vector<const EditionData*> packEditions;
    std::vector<int> editionPack;
    for (size_t p = 0; p < db.packs.size(); ++p) {
        for (const EditionData& e : db.packs[p].editions) {
            packEditions.push_back(&e);
            editionPack.push_back(static_cast<int>(p) + 1);
        }
    }
    std::vector<const EditionData*> videoEditions;
    for (int v : videoOrder)
        videoEditions.push_back(&db.videos[v]);
    // One shop's price list; row 0 stays empty.
    auto writePrices = [](c4_View prices, const std::vector<const EditionData*>& editions, int shop) {
        // Editions without a price still get their row, since a price is found by the row number
        // of its video or pack edition. Leaving one out would shift all prices after it.
        prices.SetSize(SizeOf(editions.size()) + 1);
        for (size_t i = 0; i < editions.size(); ++i) {
            const EditionData& e = *editions[i];
            c4_RowRef row = prices[SizeOf(i) + 1];
            col::PriceKey(row) = (shop == 1 ? e.key1 : e.key2).c_str();
            col::PriceCents(row) = shop == 1 ? e.price1 : e.price2;
        }
    };
    for (int shop = 1; shop <= 2; ++shop) {
        writePrices(col::VideoPriceList(root[shop]), videoEditions, shop);
        writePrices(col::PackPriceList(root[shop]), packEditions, shop);
    }

    // Offers: every priced video, then every priced pack edition (one row
    // per movie of the pack, the cover on the first). The latest change is
    // derived from the row so that it is stable between builds.
    c4_View changes = col::PriceChangeList(root[0]);
    // Picks the lower of the two prices that are above zero. Prices 1200 and 0 give 1200, and 0
    // and 999 give 999. When neither is above zero the result is not either, and the loops below
    // skip the edition.
    auto best = [](const EditionData& e) {
        if (e.price1 > 0 && (e.price2 <= 0 || e.price1 <= e.price2))
            return e.price1;
        return e.price2;
    };
    // Packs an amount and a day count from 0 to 29 into one number as 30 * amount + days, negated
    // for a fall. Seed 5 gives 30 * 105 + 5 = 3155, seed 6 gives -1686 and seed 7 just 7. Amounts
    // are at least 50, so a value from 1 to 29 can only mean new; in that case days is not 0,
    // because the seed leaves 2 when divided by 5.
    auto changeOf = [](int seed) {
        const int days = seed % 30;
        switch (seed % 5) {
        case 0: return 30 * (100 + seed % 900) + days;
        case 1: return -(30 * (50 + seed % 500) + days);
        case 2: return days; // new
        default: return 0;
        }
    };
    // The offers are gathered first and then stored column by column: one
    // set-size instead of a row added at a time.
    struct Offer {
        int cover, pack, movie, price, change, mediaType;
    };
    std::vector<Offer> offers;
    // Four movies per pack edition is only an estimate to save reallocations; the vector grows if
    // packs hold more.
    offers.reserve(videoEditions.size() + packEditions.size() * 4);
    for (size_t i = 0; i < videoEditions.size(); ++i) {
        const EditionData& e = *videoEditions[i];
        const int price = best(e);
        if (price <= 0)
            continue;
        const int videoRow = SizeOf(i) + 1;
        // The cover is the video's row and the pack is 0, which distinguishes this offer from
        // those of a pack.
        offers.push_back({videoRow, 0, e.movie, price, changeOf(videoRow), e.mediaType});
    }
    for (size_t i = 0; i < packEditions.size(); ++i) {
        const EditionData& e = *packEditions[i];
        const int price = best(e);
        if (price <= 0)
            continue;
        const int pack = editionPack[i];
        const PackData& p = db.packs[pack - 1];
        // For pack 4 with movies 10 and 11 this adds cover 4 for movie 10 and cover 0 for movie
        // 11, both with pack 4, the full price of the edition and the same change.
        for (size_t k = 0; k < p.movies.size(); ++k)
            offers.push_back({k == 0 ? pack : 0, pack, p.movies[k], price, changeOf(pack + SizeOf(i)), e.mediaType});
    }
    // This list has no reserved row: offer r goes to row r, and without offers the list is empty.
    changes.SetSize(SizeOf(offers.size()));
    for (size_t r = 0; r < offers.size(); ++r) {
        c4_RowRef row = changes[SizeOf(r)];
        const Offer& o = offers[r];
        col::CoverId(row) = o.cover;
        col::PackRef(row) = o.pack;
        col::RowId(row) = o.movie;
        col::PriceCents(row) = o.price;
        col::PriceChange(row) = o.change;
        col::MediaType(row) = o.mediaType;
    }
}

} // namespace

// Returns false when the file cannot be created or committed, with the reason in error if one was
// passed.
bool WriteMovieDatabase(const Database& db, const std::string& path, std::string* error)
{
    return WriteFresh(db, path, error, FillMovieDatabase);
}

// Must be given the same data as the movie database it belongs to, because its rows match videos
// and pack editions by number alone.
bool WritePriceDatabase(const Database& db, const std::string& path, std::string* error)
{
    return WriteFresh(db, path, error, FillPriceDatabase);
}

} // namespace tools
