// Blocked record tables, id lists, count pairs, the owned-state bookkeeping
// and the store of owned videos and packs.
#include "app/records.h"

#include "app/collection_state.h"
#include "app/collection_seams.h"
#include "app/owned_media.h"
#include "app/paths.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "app/valuelists.h"

#include <algorithm>
#include <map>
#include <set>

// Keeps the owned-movie and person records and the tables of owned videos and packs that hang from
// them. A store starts in SaveVideoRecord, which checks the input, writes the pack head if there
// is one, then writes the elements or the video, the media counts and the owned state. Rows are
// linked into chains by row number, with 0 as the end. Removal fills the gap with the last row, so
// the references to that row must be mended before the table shrinks. The movie and person tables
// are split into blocks reached through shared cursor views, which later lookups rebind. Counts
// per media type are stored as byte pairs beside the chains and are rebuilt from them once they
// reach their cap.
const char IdListRowZero[3] = {1, 1, 0};
// The shared record that the SaveVideoRecord overload without arguments stores. That store writes
// back into it: row numbers, the final pack name and the sorted value lists.
CEditedRecord EditedRecord;

// The null test matters because building a std::string from a null pointer is undefined; a null
// field reads as an empty text.
std::string FieldText(const c4_StringRef& ref)
{
    const char* s = ref;
    return s ? std::string(s) : std::string();
}

wxString FieldWxText(const c4_StringRef& ref)
{
    return latin1::ToWx(FieldText(ref));
}

// MovieRecord does no checks of its own, so callers use this first. Id 0 is refused because it
// stands for "no record" in the index. The block number is compared with the block table before
// the block is opened, and the row inside it last.
bool ValidMovieRecord(int record)
{
    if (record <= 0 || record >= CollectionMovieCount || record / kRecordBlockSize >= MovieRecordBlocks.GetSize())
        return false;
    const c4_View block = col::Block(MovieRecordBlocks[record / kRecordBlockSize]);
    return record % kRecordBlockSize < block.GetSize();
}

namespace {

// The name of a media-type row for ordering the pairs.
wxString MediaTypeName(const c4_View& mediaTypes, int key)
{
    // A key outside the table gets the empty name, so ordering still works for a pair whose media
    // type has no row.
    if (key < 0 || key >= mediaTypes.GetSize())
        return wxString();
    return FieldWxText(col::Text(mediaTypes[key]));
}

// Puts the pair (key, count) in the order of the media types' names.
void InsertPairOrdered(std::string& pairs, int key, int count, const c4_View& mediaTypes)
{
    const wxString sortKey = MakeSortKey(MediaTypeName(mediaTypes, key));
    size_t at = 0;
    // Stops at the first pair whose name sorts after the new one, so a pair with an equal name
    // goes behind the existing one. Offsets advance by two because a pair is a key byte followed
    // by a count byte.
    for (; at + 1 < pairs.size(); at += 2) {
        const int other = (unsigned char)pairs[at];
        if (CompareKeyToTitle(sortKey, MediaTypeName(mediaTypes, other)) < 0)
            break;
    }
    if (at > pairs.size())
        at = pairs.size();
    // Both parts must fit one byte, so a larger count is cut to the cap. The true number can then
    // be had only from the chains.
    const char pair[2] = {(char)key, (char)std::min(count, kCountPairsMaxStored)};
    pairs.insert(at, pair, 2);
}

bool AnyPairSaturated(const std::string& pairs)
{
    // Starts at 1 and steps by 2 to look at the count bytes alone; a key byte may happen to equal
    // the cap.
    for (size_t i = 1; i < pairs.size(); i += 2)
        if ((unsigned char)pairs[i] == kCountPairsMaxStored)
            return true;
    return false;
}

bool RecordCountsSaturated(int record)
{
    if (!ValidMovieRecord(record))
        return false;
    c4_RowRef rec = MovieRecord(record);
    return AnyPairSaturated(FieldText(col::VideoMediaCounts(rec))) ||
           AnyPairSaturated(FieldText(col::PackMediaCounts(rec)));
}

// After a count changed: a pair that is or was saturated no longer follows
// from its stored value, so it is set from the chains.
void RefreshSaturatedCounts(int record, bool wasSaturated)
{
    // A capped count hides how many there really are. With 300 videos of one type, removing one
    // would lower the stored cap by one although 299 remain. The caller must take wasSaturated
    // before it changes the counts, because afterwards the cap is no longer visible.
    if (wasSaturated || RecordCountsSaturated(record))
        RebuildMediaCounts(record);
}

void SetIndex(c4_View& index, int row, int value)
{
    // A database row outside the index is passed over, so the record itself can still be added or
    // removed.
    if (row >= 0 && row < index.GetSize())
        col::RowId(index[row]) = value;
}

// Moves the active editor from the new-video list to the owned-video list.
void MoveActiveEditorToOwnedList(int newRow)
{
    if (!Seams().ActiveEditorWindowId)
        return;
    const int windowId = Seams().ActiveEditorWindowId();
    // A negative id means that no editor window is active, and the lists stay as they are.
    if (windowId < 0)
        return;
    c4_View& newVideos = OpenEditorLists[4];
    // The lookup goes by window, not by row. An active editor that is not in the new-video list,
    // for example one opened on an owned video, is left where it is.
    const int at = newVideos.Find(col::WindowId[windowId]);
    if (at < 0)
        return;
    newVideos.RemoveAt(at);
    c4_Row entry;
    col::WindowId(entry) = windowId;
    col::RowId(entry) = newRow;
    OpenEditorLists[2].Add(entry);
}

} // namespace

// ---------------------------------------------------------------------------
// IdList

bool AppendIdListRow(std::string& list, int row)
{
    // A row that does not fit two bytes is refused and the list stays unchanged.
    if (row < 0 || row > kIdListMaxRow)
        return false;
    // Two digits in base 255, each raised by one so that no byte is 0 and the list can be stored
    // as a text. Row 300 gives 300 / 255 + 1 = 2 and 300 % 255 + 1 = 46; decoding gives (2 - 1) *
    // 255 + 45 = 300.
    list += (char)(row / 255 + 1);
    list += (char)(row % 255 + 1);
    return true;
}

std::vector<int> DecodeIdList(const std::string& list)
{
    std::vector<int> rows;
    // Reads whole pairs, so an odd byte at the end is ignored. The casts to unsigned char keep
    // bytes above 127 from turning negative.
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        rows.push_back(((unsigned char)list[i] - 1) * 255 + ((unsigned char)list[i + 1] - 1));
    return rows;
}

wxString IdListToText(const std::string& list, const c4_View& vocabulary)
{
    wxString text;
    const wxUniChar sep(0xA4);
    const int size = vocabulary.GetSize();
    // The separator follows each item, the last one included. A row outside the vocabulary adds no
    // name but still gets its separator, so the later items keep their positions. Row 0 is shown
    // as a blank.
    for (int row : DecodeIdList(list)) {
        if (row == 0)
            text += ' ';
        else if (row > 0 && row < size)
            text += FieldWxText(col::Text(vocabulary[row]));
        text += sep;
    }
    return text;
}

// ---------------------------------------------------------------------------
// CountPairs

std::vector<std::pair<int, int>> DecodeCountPairs(const std::string& pairs)
{
    std::vector<std::pair<int, int>> out;
    // Keeps the stored order, which is the order of the media types' names, and skips an unpaired
    // last byte.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        out.emplace_back((unsigned char)pairs[i], (unsigned char)pairs[i + 1]);
    return out;
}

int StoredPairCount(const std::string& pairs, int key)
{
    // A key without a pair counts as 0, in line with DecrementCountPair, which removes a pair
    // instead of storing a zero.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if ((unsigned char)pairs[i] == key)
            return (unsigned char)pairs[i + 1];
    return 0;
}

void IncrementCountPair(std::string& pairs, int key, const c4_View& mediaTypes)
{
    // The key has to fit one byte and must not be 0, since a zero byte would end the stored text.
    if (key <= 0 || key > 255)
        return;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if ((unsigned char)pairs[i] == key) {
            // The stored count saturates: a 256th video must not wrap to 0,
            // which would end the stored text there.
            if ((unsigned char)pairs[i + 1] < kCountPairsMaxStored)
                pairs[i + 1] = (char)((unsigned char)pairs[i + 1] + 1);
            return;
        }
    }
    // The first video or pack of a type gets a new pair, placed by name. An existing pair was
    // raised in place above, so the order needs no repair.
    InsertPairOrdered(pairs, key, 1, mediaTypes);
}

void DecrementCountPair(std::string& pairs, int key)
{
    // Lowers the pair of the key, or removes it when its count would reach 0, so an owned type has
    // a pair and an empty text means that nothing is counted. A key without a pair changes
    // nothing. The caller deals with a capped count through RefreshSaturatedCounts.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if ((unsigned char)pairs[i] == key) {
            if ((unsigned char)pairs[i + 1] <= 1)
                pairs.erase(i, 2);
            else
                pairs[i + 1] = (char)((unsigned char)pairs[i + 1] - 1);
            return;
        }
    }
}

// Accepts the empty text. Otherwise the length must be even, and each key must name a row from 1
// up to the end of the vocabulary, appear once and have a count above 0. The order of the names is
// not checked.
bool CountPairsValid(const std::string& pairs, int vocabularyRows)
{
    if (pairs.size() % 2 != 0)
        return false;
    // A key is one byte, so 256 flags cover every possible value.
    std::vector<char> seen(256, 0);
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const int key = (unsigned char)pairs[i];
        const int count = (unsigned char)pairs[i + 1];
        if (key <= 0 || key >= vocabularyRows || count <= 0 || seen[key])
            return false;
        seen[key] = 1;
    }
    return true;
}

namespace {

// Calls f with the media-type key of every video the movie record owns, or
// (packs) of every pack it is in. A chain that leaves its table or runs
// longer than the table has rows ends the walk.
template <typename F>
void ForEachOwnedMediaType(c4_RowRef rec, bool packs, F f)
{
    if (!packs) {
        const int size = OwnedVideoTable.GetSize();
        int v = col::FirstVideo(rec);
        // The step limit ends a chain that loops back on itself; a sound chain cannot have more
        // links than the table has rows.
        for (int steps = 0; InRange(v, size) && steps < size; ++steps) {
            // The tables store the media type one lower than its vocabulary row, hence the + 1
            // here and the - 1 where videos and packs are written.
            f(col::MediaType(OwnedVideoTable[v]) + 1);
            v = col::Next(OwnedVideoTable[v]);
        }
    } else {
        const int size = OwnedPackLinkTable.GetSize();
        const int packRows = OwnedPackTable.GetSize();
        int k = col::FirstPackLink(rec);
        for (int steps = 0; InRange(k, size) && steps < size; ++steps) {
            const int p = col::PackRef(OwnedPackLinkTable[k]);
            // A link to a pack row out of range is skipped, but the walk goes on to the movie's
            // other packs.
            if (InRange(p, packRows))
                f(col::MediaType(OwnedPackTable[p]) + 1);
            k = col::Next(OwnedPackLinkTable[k]);
        }
    }
}

} // namespace

// Counts by walking the chains, so the result has no cap, unlike the stored pair. An invalid
// record gives 0.
int CountOwnedOfType(int record, bool packs, int key)
{
    if (!ValidMovieRecord(record))
        return 0;
    int count = 0;
    ForEachOwnedMediaType(MovieRecord(record), packs, [&](int type) {
        if (type == key)
            ++count;
    });
    return count;
}

int DisplayMediaCount(int record, bool packs, int key)
{
    if (!ValidMovieRecord(record))
        return 0;
    c4_RowRef rec = MovieRecord(record);
    const std::string pairs = FieldText(packs ? col::PackMediaCounts(rec) : col::VideoMediaCounts(rec));
    const int stored = StoredPairCount(pairs, key);
    // Below the cap the stored byte is exact and the chains need no walk. At the cap they are
    // counted: 300 videos of one type have the cap stored, and 300 is returned.
    if (stored < kCountPairsMaxStored)
        return stored;
    return std::max(stored, CountOwnedOfType(record, packs, key));
}

// Computes what the stored pairs should be from the chains and writes nothing. The map gathers
// totals by key; InsertPairOrdered then puts them in name order and cuts them to the cap. Keys
// that do not fit a nonzero byte are left out.
std::string OwnedMediaCounts(int record, bool packs)
{
    if (!ValidMovieRecord(record))
        return std::string();
    std::map<int, int> counts;
    ForEachOwnedMediaType(MovieRecord(record), packs, [&](int type) { ++counts[type]; });
    std::string pairs;
    for (const auto& kc : counts)
        if (kc.first > 0 && kc.first < 256)
            InsertPairOrdered(pairs, kc.first, kc.second, UserMediaTypeTable);
    return pairs;
}

void RebuildMediaCounts(int record)
{
    if (!ValidMovieRecord(record))
        return;
    for (int pass = 0; pass < 2; ++pass) {
        const bool packs = pass == 1;
        const std::string pairs = OwnedMediaCounts(record, packs);
        // Fetched after the counting, because OwnedMediaCounts goes through MovieRecord too and
        // rebinds the shared cursor.
        c4_RowRef rec = MovieRecord(record);
        if (packs)
            col::PackMediaCounts(rec) = pairs;
        else
            col::VideoMediaCounts(rec) = pairs;
    }
}

// ---------------------------------------------------------------------------
// Blocked tables

c4_RowRef MovieRecord(int record)
{
    MovieBlockCursor = col::Block(MovieRecordBlocks[record / kRecordBlockSize]);
    return MovieBlockCursor[record % kRecordBlockSize];
}

// Works like MovieRecord but on its own cursor, so a person lookup does not disturb a movie row in
// use. The id must be in range.
c4_RowRef PersonRecord(int record)
{
    PersonBlockCursor = col::Block(PersonRecordBlocks[record / kRecordBlockSize]);
    return PersonBlockCursor[record % kRecordBlockSize];
}

namespace {

// The blocked-table operations, shared by the movie and person tables.
struct BlockedTable {
    // References to the globals, so a BlockedTable passed by value still changes the real tables,
    // counter and current record.
    c4_View& blocks;
    c4_View& lastBlock;
    c4_View& cursor;
    c4_View& index;
    int& count;
    int& currentRecord;
};

BlockedTable MovieTableOps()
{
    return {MovieRecordBlocks, MovieLastBlock, MovieBlockCursor, MovieRecordIndex, CollectionMovieCount,
            CurrentMovieRecord};
}

BlockedTable PersonTableOps()
{
    return {PersonRecordBlocks, PersonLastBlock, PersonBlockCursor, PersonRecordIndex, CollectionPersonCount,
            CurrentPersonRecord};
}

int AppendRecord(BlockedTable t, int databaseRow)
{
    const int c = t.count;
    // A count that is a multiple of the block size means that the last block is full or that there
    // is none yet. The block table grows by one and lastBlock moves on to the new block, which
    // gets this record as its row 0.
    if (c % kRecordBlockSize == 0) {
        t.blocks.SetSize(c / kRecordBlockSize + 1);
        t.lastBlock = col::Block(t.blocks[c / kRecordBlockSize]);
    }
    c4_Row row;
    col::DatabaseRow(row) = databaseRow;
    t.lastBlock.Add(row);
    // The index leads from the database row to the record id. The id is the count before the
    // addition, so ids run without gaps from 0.
    SetIndex(t.index, databaseRow, c);
    ++t.count;
    return c;
}

// Moves the last record into record n's place; returns the id that was last
// (n itself when n was the last). The caller mends references to it.
int RemoveRecord(BlockedTable t, int n)
{
    t.cursor = col::Block(t.blocks[n / kRecordBlockSize]);
    if (t.currentRecord == n)
        t.currentRecord = 0;
    // Must come before the last record is copied over row n, which would lose the database row of
    // the removed record.
    SetIndex(t.index, col::DatabaseRow(t.cursor[n % kRecordBlockSize]), 0);
    const int last = --t.count;
    if (n != last) {
        // The current record keeps pointing at the same movie or person although its id changes
        // from last to n.
        if (t.currentRecord == last)
            t.currentRecord = n;
        c4_RowRef lastRow = t.lastBlock[last % kRecordBlockSize];
        SetIndex(t.index, col::DatabaseRow(lastRow), n);
        t.cursor[n % kRecordBlockSize] = lastRow;
    }
    // Shrinks the last block by one row. When last is a multiple of the block size, the removed
    // row was alone in its block, so the whole block goes and lastBlock returns to the one before.
    // The callers refuse id 0, so last is at least 1 and an earlier block exists in that case.
    if (last % kRecordBlockSize != 0) {
        t.lastBlock.SetSize(last % kRecordBlockSize);
    } else {
        t.blocks.SetSize(last / kRecordBlockSize);
        t.lastBlock = col::Block(t.blocks[last / kRecordBlockSize - 1]);
    }
    return last;
}

} // namespace

// Returns the new record id. There is no search for an existing record of the same database row,
// so the caller must know that there is none.
int AddCollectionPersonRow(int personRow)
{
    return AppendRecord(PersonTableOps(), personRow);
}

int AddCollectionItemRow(int movieRow)
{
    return AppendRecord(MovieTableOps(), movieRow);
}

void RemoveCollectionPersonRow(int record)
{
    // Record 0 cannot be removed. After a removal the former last record answers to the freed id,
    // so an id kept from before the call may name another person or none.
    if (record <= 0 || record >= CollectionPersonCount)
        return;
    RemoveRecord(PersonTableOps(), record);
}

void RemoveCollectionItemRow(int n)
{
    if (n <= 0 || n >= CollectionMovieCount)
        return;
    // With records 0 to 9, removing 3 copies record 9 into place 3. The videos and pack elements
    // that named record 9 must then name 3, which the rest of the method does by following the
    // chains of the moved record.
    const int last = RemoveRecord(MovieTableOps(), n);
    if (n == last)
        return;
    // The moved record's videos and pack elements name it by its new id.
    c4_RowRef moved = MovieRecord(n);
    const int videos = OwnedVideoTable.GetSize();
    int v = col::FirstVideo(moved);
    for (int steps = 0; InRange(v, videos) && steps < videos; ++steps) {
        col::Ref(OwnedVideoTable[v]) = n;
        v = col::Next(OwnedVideoTable[v]);
    }
    const int links = OwnedPackLinkTable.GetSize();
    const int packs = OwnedPackTable.GetSize();
    const int elements = OwnedPackElementTable.GetSize();
    int k = col::FirstPackLink(MovieRecord(n));
    for (int steps = 0; InRange(k, links) && steps < links; ++steps) {
        const int p = col::PackRef(OwnedPackLinkTable[k]);
        if (InRange(p, packs)) {
            int e = col::Ref(OwnedPackTable[p]);
            // Walks the pack's elements from its first one, looking for the element that still
            // names the old id. It stops at the first match because a pack holds a movie once.
            for (int s = 0; InRange(e, elements) && s < elements; ++s) {
                if (col::Ref(OwnedPackElementTable[e]) == last) {
                    col::Ref(OwnedPackElementTable[e]) = n;
                    break;
                }
                e = col::Next(OwnedPackElementTable[e]);
            }
        }
        k = col::Next(OwnedPackLinkTable[k]);
    }
}

bool EndMovieLoan(int record)
{
    if (!ValidMovieRecord(record))
        return false;
    c4_RowRef rec = MovieRecord(record);
    const int flags = col::FlagWord(rec);
    // The quotient is 1 when the bit 64 is set and no higher one is. 69 is a loan and becomes 5;
    // 133 gives 2 and is left alone, so the loan counter is not lowered for it.
    if (flags / 64 != 1)
        return false;
    col::FlagWord(rec) = flags % 64;
    // The borrower and the day go with the loan.
    col::LoanBorrower(rec) = "";
    col::LoanDate(rec) = 0;
    --LoanedMovieCount;
    return true;
}

// Sets the owned state rather than flipping it, and moves the owned counter on each call, so it
// must be called once per real change. The result is true only when the movie is no longer owned
// and its flag word is 0; the caller may then remove the record. The record is not removed here.
bool ToggleItemFlag(bool owned, int movieRow, int record)
{
    bool empty = false;
    OwnedMovieCount += owned ? 1 : -1;
    const int status = Seams().MovieFilterStatus ? Seams().MovieFilterStatus() : -1;
    // With filter status 1 any change of ownership reruns the filter; with status 2 only the end
    // of a loan does. The rerun comes last, after the counters, the flags and the notification.
    bool rerun = status == 1;
    if (!owned && ValidMovieRecord(record)) {
        c4_RowRef rec = MovieRecord(record);
        int flags = col::FlagWord(rec);
        // Only the loaned bit (64) alone above the low bits is a loan.
        if (flags / 64 == 1) {
            EndMovieLoan(record);
            flags %= 64;
            if (status == 2)
                rerun = true;
        }
        empty = flags == 0;
    }
    if (Seams().OwnedStateChanged)
        Seams().OwnedStateChanged(movieRow, owned);
    if (rerun && Seams().RerunMovieFilter)
        Seams().RerunMovieFilter();
    return empty;
}

// ---------------------------------------------------------------------------
// Owned videos and packs

int SaveMediaRecord(CVideoRowValues values, int existingRow, bool oneDisc)
{
    c4_Row row;
    col::Ref(row) = values.m_Record;
    col::BarcodeText(row) = latin1::FromWx(values.m_BarcodeText);
    col::MediaType(row) = values.m_MediaTypeRow - 1;
    col::DiscCount(row) = oneDisc ? 1 : values.m_DiscCount;
    col::Edition(row) = values.m_Edition;
    col::PictureFormat(row) = values.m_PictureFormat;
    col::Studio(row) = values.m_Studio;
    col::Languages(row) = values.m_Languages;
    col::SoundFormats(row) = values.m_SoundFormats;
    col::Subtitles(row) = values.m_Subtitles;
    col::Details(row) = values.m_Details;
    col::Location(row) = latin1::FromWx(values.m_Location);
    col::ReleaseMonth(row) = values.m_ReleaseMonth;
    col::RunningTime(row) = values.m_RunningTime;
    col::Seasons(row) = latin1::FromWx(values.m_SeasonsText);

    if (InRange(existingRow, OwnedVideoTable.GetSize())) {
        // The whole row is replaced, so the link to the next video is carried over first; without
        // it the rest of the movie's chain would be lost.
        col::Next(row) = (int)col::Next(OwnedVideoTable[existingRow]);
        OwnedVideoTable[existingRow] = row;
        return existingRow;
    }
    // The newest video comes first in its movie's chain.
    c4_RowRef rec = MovieRecord(values.m_Record);
    col::Next(row) = (int)col::FirstVideo(rec);
    // The new row already points to the former first video, so making it the head afterwards keeps
    // the chain complete.
    const int added = OwnedVideoTable.Add(row);
    col::FirstVideo(MovieRecord(values.m_Record)) = added;
    VideoRecordCount = OwnedVideoTable.GetSize();
    MoveActiveEditorToOwnedList(added);
    return added;
}

// Unlinks the video, lowers the counts, moves the last row into the gap, shrinks the table and
// then settles the linked-file counter and the ownership. With lowerCounts false the counts and
// the owned state stay as they are; SaveVideoRecord uses this when a video becomes part of a pack.
// Returns false without a change when the video does not belong to the record.
bool RemoveOwnedVideo(int record, int videoRow, bool lowerCounts)
{
    const int size = OwnedVideoTable.GetSize();
    if (!ValidMovieRecord(record) || !InRange(videoRow, size) || col::Ref(OwnedVideoTable[videoRow]) != record)
        return false;
    const int movieRow = col::DatabaseRow(MovieRecord(record));
    // Taken before the unlinking, so that the state after the removal can be compared with it.
    const bool wasLinked = MovieRecordIsFileLinked(record);

    // Unlink it from its movie's chain.
    {
        c4_RowRef rec = MovieRecord(record);
        const int after = col::Next(OwnedVideoTable[videoRow]);
        if (col::FirstVideo(rec) == videoRow) {
            col::FirstVideo(rec) = after;
        } else {
            int v = col::FirstVideo(rec);
            for (int steps = 0; InRange(v, size) && steps < size; ++steps) {
                const int next = col::Next(OwnedVideoTable[v]);
                if (next == videoRow) {
                    col::Next(OwnedVideoTable[v]) = after;
                    break;
                }
                v = next;
            }
        }
    }
    bool nothingOwned = false;
    // Asked before the count is lowered, which would hide that it stood at the cap.
    const bool wasSaturated = RecordCountsSaturated(record);
    if (lowerCounts) {
        c4_RowRef rec = MovieRecord(record);
        std::string counts = FieldText(col::VideoMediaCounts(rec));
        // The media type is read while the row still holds the removed video; further down the
        // last row is copied over it.
        DecrementCountPair(counts, col::MediaType(OwnedVideoTable[videoRow]) + 1);
        col::VideoMediaCounts(rec) = counts;
        // The chains, not the counts, tell whether anything is left.
        nothingOwned = col::FirstVideo(rec) == 0 && col::FirstPackLink(rec) == 0;
    }

    // The last row takes the freed row; whoever named it follows.
    const int last = size - 1;
    // With 10 rows, removing row 4 copies row 9 to row 4. Whatever named row 9, be it the head of
    // its movie's chain, the video before it or an open editor, is set to 4, and the table is cut
    // to 9 rows.
    if (videoRow != last) {
        const int movedRecord = col::Ref(OwnedVideoTable[last]);
        OwnedVideoTable[videoRow] = OwnedVideoTable[last];
        if (ValidMovieRecord(movedRecord)) {
            c4_RowRef rec = MovieRecord(movedRecord);
            if (col::FirstVideo(rec) == last) {
                col::FirstVideo(rec) = videoRow;
            } else {
                int v = col::FirstVideo(rec);
                // The table still has its old size here, so the old last row counts as in range
                // while the chain is searched for the link to it.
                for (int steps = 0; InRange(v, size) && steps < size; ++steps) {
                    if (col::Next(OwnedVideoTable[v]) == last) {
                        col::Next(OwnedVideoTable[v]) = videoRow;
                        break;
                    }
                    v = col::Next(OwnedVideoTable[v]);
                }
            }
        }
        c4_View& ownedEditors = OpenEditorLists[2];
        for (int i = 0; i < ownedEditors.GetSize(); ++i)
            if (col::RowId(ownedEditors[i]) == last)
                col::RowId(ownedEditors[i]) = videoRow;
        FollowMovedOwnedVideo(last, videoRow);
        if (Seams().OwnedVideoRowMoved)
            Seams().OwnedVideoRowMoved(last, videoRow);
    }
    OwnedVideoTable.SetSize(last);
    VideoRecordCount = last;

    // The rebuild walks the chains, so it waits until the moved row is relinked and the table has
    // been cut.
    if (lowerCounts)
        RefreshSaturatedCounts(record, wasSaturated);
    const bool isLinked = MovieRecordIsFileLinked(record);
    if (wasLinked != isLinked) {
        FileLinkedMovieCount += isLinked ? 1 : -1;
        if (movieRow == CurrentMovie && Seams().VideoFileIconChanged)
            Seams().VideoFileIconChanged(movieRow);
    }
    if (Seams().OwnedVideosChanged && movieRow == CurrentMovie)
        Seams().OwnedVideosChanged(movieRow);
    // Done last, because removing the record gives its id to another movie. A record whose flag
    // word is not 0 stays, even with nothing owned.
    if (nothingOwned && ToggleItemFlag(false, movieRow, record))
        RemoveCollectionItemRow(record);
    return true;
}

namespace {

// The IdList of a value list: each item is looked up or added; a lone blank
// or an empty item stands for row 0.
std::string ValueListToIdList(const wxString& list, c4_View& vocabulary, int lastReserved)
{
    std::string ids;
    // An item not yet in the vocabulary is added by FindOrAddName, so the vocabulary can grow
    // here. Row 0 for a blank item keeps its position in the list.
    for (const wxString& item : SplitValueList(list)) {
        const int row = (item.empty() || item == " ") ? 0 : FindOrAddName(vocabulary, item, lastReserved);
        AppendIdListRow(ids, row);
    }
    return ids;
}

bool PackNameTaken(const std::string& name)
{
    return OwnedPackTable.Find(col::Text[name.c_str()]) >= 0;
}

// The previous values of the pack, before the store rewrites it.
struct PackValues {
    int mediaTypeRow = 0;
    int studio = 0;
    int releaseMonth = 0;
    std::string details;
};

// Writes the pack's head row and leaves its old values in previous. Elements, memberships and
// counts are left to SaveVideoRecord. A new pack's row number goes into e.m_PackRow, which the
// later steps rely on.
bool StorePack(CEditedRecord& e, int mediaRow, int studioRow, PackValues& previous)
{
    wxString details = e.m_PackDetailsText;
    SortValueList(details);
    const std::string detailIds = ValueListToIdList(details, UserDetailTable, kReservedDetails);

    // The search for a free name runs only for a changed name, since an unchanged one would find
    // the pack itself. If "Box" and "Box #2" are taken, the pack becomes "Box #3", and the edited
    // record gets that name too.
    if (e.m_PackName != e.m_OpeningPackName) {
        const std::string base = latin1::FromWx(e.m_PackName);
        std::string name = base;
        for (int n = 2; PackNameTaken(name); ++n)
            name = base + wxString::Format(" #%d", n).ToStdString();
        e.m_PackName = latin1::ToWx(name);
        e.m_OpeningPackName = e.m_PackName;
    }
    const std::string name = latin1::FromWx(e.m_PackName);
    int size = OwnedPackTable.GetSize();
    // Row 0 is not a pack but the head of the chain in name order, so it must exist before the
    // first pack is added.
    if (size == 0) {
        OwnedPackTable.SetSize(1);
        size = 1;
    }
    if (e.m_PackRow != 0 && e.m_StoreMode != kStoreNewPack) {
        if (!InRange(e.m_PackRow, size))
            return false;
        // A renamed pack keeps its place in the name order.
        col::Text(OwnedPackTable[e.m_PackRow]) = name;
    } else {
        const wxString key = MakeSortKey(e.m_PackName);
        // Starting from row 0 means that a pack sorting before all others is linked from the head
        // like any other, with no special case.
        int previousRow = 0;
        int row = col::Next(OwnedPackTable[0]);
        for (int steps = 0; InRange(row, size) && steps < size; ++steps) {
            if (CompareKeyToTitle(key, FieldWxText(col::Text(OwnedPackTable[row]))) < 0)
                break;
            previousRow = row;
            row = col::Next(OwnedPackTable[row]);
        }
        // At the end of the chain, or where it leaves the table, the new pack becomes the last one
        // and ends the chain with 0.
        if (!InRange(row, size))
            row = 0;
        c4_Row fresh;
        col::Text(fresh) = name;
        col::Next(fresh) = row;
        // The row is added before its predecessor points to it, because its number is known only
        // then.
        const int added = OwnedPackTable.Add(fresh);
        col::Next(OwnedPackTable[previousRow]) = added;
        e.m_PackRow = added;
        PackRecordCount = OwnedPackTable.GetSize();
    }
    c4_RowRef pack = OwnedPackTable[e.m_PackRow];
    // Must be read before the assignments below. SaveVideoRecord needs the old media type to move
    // the counts of the movies already in the pack.
    previous.mediaTypeRow = col::MediaType(pack) + 1;
    previous.studio = col::Studio(pack);
    previous.releaseMonth = col::ReleaseMonth(pack);
    previous.details = FieldText(col::Details(pack));

    col::Details(pack) = detailIds;
    col::DiscCount(pack) = e.m_DiscCount;
    col::MediaType(pack) = mediaRow - 1;
    col::Studio(pack) = studioRow;
    col::ReleaseMonth(pack) = e.m_ReleaseMonth;
    col::Location(pack) = latin1::FromWx(e.m_Location);
    return true;
}

} // namespace

// Refuses 0, which would end a stored text early, codes above 0x10FFFF and the surrogate range
// 0xD800 to 0xDFFF. An empty text passes.
bool TextIsStorable(const wxString& text)
{
    for (wxUniChar c : text) {
        const auto code = static_cast<unsigned>(c.GetValue());
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

wxString UnstorableTextMessage(const wxString& text)
{
    return wxString::Format("The text\n\n%s\n\nholds characters that your reelkeeping cannot store (a NUL or a "
                            "code that is no character). Nothing was changed; please write it another way.",
                            text);
}

// An empty result means that everything can be stored. This is unambiguous, since an empty text is
// itself storable and is never returned as the offender. All elements are checked, including those
// the chosen mode does not write.
wxString FirstUnstorableText(const CEditedRecord& e)
{
    std::vector<const wxString*> texts = {&e.m_MediaTypeText, &e.m_StudioText, &e.m_PackDetailsText,
                                          &e.m_PackName, &e.m_Location, &e.m_BarcodeText,
                                          &e.m_SeasonsText};
    for (const CEditedElement& el : e.m_Elements)
        for (const wxString* t : {&el.m_EditionValue, &el.m_ImageType, &el.m_LanguageValues, &el.m_SoundValues,
                                  &el.m_SubtitleValues, &el.m_DetailValues})
            texts.push_back(t);
    for (const wxString* t : texts)
        if (!TextIsStorable(*t))
            return *t;
    return wxString();
}

const char* const UnstorableTextTitle = "Cannot store this text";
const char* const MovieTwiceInPackTitle = "You can't do that";
const char* const MovieTwiceInPackMessage = "This movie is already part of this pack";

namespace {

// The collection record of a database movie, 0 when it has none.
int RecordOfMovie(int movieRow)
{
    // Stored elements name movies by record id while edited ones use database rows; this leads
    // from the row to the id. An index entry that is no valid record gives 0 as well.
    if (movieRow <= 0 || movieRow >= MovieRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(MovieRecordIndex[movieRow]);
    return ValidMovieRecord(record) ? record : 0;
}

} // namespace

bool StoreNamesMovieTwiceInPack(const CEditedRecord& e)
{
    if (!e.m_IsPack)
        return false;
    const int mode = e.m_StoreMode;
    if (mode == kStoreMoveVideoIntoPack || mode == kStoreAddVideoToPack) {
        // The video that joins: its movie against the pack's stored elements.
        if (e.m_Elements.empty() || e.m_PackRow <= 0 || e.m_PackRow >= OwnedPackTable.GetSize())
            return false;
        const int record = RecordOfMovie(e.m_Elements[0].m_Ref);
        // A movie without a collection record cannot be in any stored pack, so there is nothing to
        // compare.
        if (record == 0)
            return false;
        const int size = OwnedPackElementTable.GetSize();
        int el = col::Ref(OwnedPackTable[e.m_PackRow]);
        for (int steps = 0; el > 0 && el < size && steps < size; ++steps) {
            if (col::Ref(OwnedPackElementTable[el]) == record)
                return true;
            el = col::Next(OwnedPackElementTable[el]);
        }
        return false;
    }
    if (mode == kStoreNewPack) {
        // Every element of a new pack becomes a membership of its own.
        std::set<int> movies;
        // Edited elements of a pack count from 1. The database rows are compared, so this also
        // works for movies without a record yet: for rows 12, 40 and 12 the third insert fails and
        // the result is true.
        for (size_t i = 1; i < e.m_Elements.size() && static_cast<int>(i) <= e.m_ElementCount; ++i)
            if (e.m_Elements[i].m_Ref > 0 && !movies.insert(e.m_Elements[i].m_Ref).second)
                return true;
    }
    return false;
}

// Both refusals come before the first write, so they leave the tables untouched. Later on, false
// means that at least one element was skipped or the pack was not found; the loop goes on after a
// skipped element, so others may have been stored.
bool SaveVideoRecord(CEditedRecord& e)
{
    const wxString unstorable = FirstUnstorableText(e);
    if (!unstorable.empty()) {
        if (Seams().ShowSaveFailure)
            Seams().ShowSaveFailure(UnstorableTextTitle, UnstorableTextMessage(unstorable));
        return false;
    }
    // Whoever stores (the editor, the scan, an import), a pack never holds
    // one movie twice: the chains and counts would name it twice.
    if (StoreNamesMovieTwiceInPack(e)) {
        if (Seams().ShowSaveFailure)
            Seams().ShowSaveFailure(MovieTwiceInPackTitle, MovieTwiceInPackMessage);
        return false;
    }
    const int mediaRow = FindOrAddName(UserMediaTypeTable, e.m_MediaTypeText, kReservedMediaTypes);
    const int studioRow = FindOrAddName(UserStudioTable, e.m_StudioText, kReservedStudios);
    const int mode = e.m_StoreMode;
    const bool growing = mode == kStoreMoveVideoIntoPack || mode == kStoreAddVideoToPack;

    // The movies involved and whether each was file-linked before anything
    // changes (the pack's own location is rewritten first).
    std::map<int, bool> wasLinked;
    // Keyed by database row, because a movie may get its record only during the store. A movie
    // without a record counts as not linked.
    for (const CEditedElement& el : e.m_Elements) {
        if (el.m_Ref > 0 && el.m_Ref < MovieRecordIndex.GetSize()) {
            const int rec = col::RowId(MovieRecordIndex[el.m_Ref]);
            wasLinked.emplace(el.m_Ref, ValidMovieRecord(rec) && MovieRecordIsFileLinked(rec));
        }
    }

    PackValues packPrevious;
    if (e.m_IsPack && !StorePack(e, mediaRow, studioRow, packPrevious))
        return false;

    // In the growing modes m_ElementCount covers the movies already in the pack, and the joining
    // one is added to it.
    int n = e.m_ElementCount + (growing ? 1 : 0);
    if (e.m_IsPack && n > 0)
        col::PackSize(OwnedPackTable[e.m_PackRow]) = n;
    // New and edited packs use elements 1 to n. A growing pack with 3 members has n = 4 and runs
    // from 0 to 3: element 0 is the one joining, 1 to 3 are the old members, whose counts may have
    // to follow a new media type. Otherwise the run goes from 0 to n.
    int first = 0, lastElement = n;
    if (mode == kStoreEditedPack || mode == kStoreNewPack)
        first = 1;
    else if (growing)
        lastElement = n - 1;
    // The loop writes into the opening element of the same index, so the list must be at least as
    // long as the edited one.
    if (e.m_OpeningElements.size() < e.m_Elements.size())
        e.m_OpeningElements.resize(e.m_Elements.size());

    bool ok = true;
    int previousMediaRow = e.m_PreviousMediaTypeRow;
    for (int i = first; i <= lastElement; ++i) {
        if (i < 0 || i >= (int)e.m_Elements.size()) {
            ok = false;
            break;
        }
        CEditedElement& el = e.m_Elements[i];
        // Element 0 was counted under its own former media type, the old members under the pack's.
        // From element 1 on, the type that StorePack read before rewriting the pack applies.
        if (growing && i == 1)
            previousMediaRow = packPrevious.mediaTypeRow;
        const int movieRow = el.m_Ref;
        if (movieRow <= 0 || movieRow >= MovieRecordIndex.GetSize()) {
            ok = false;
            continue;
        }
        int record = col::RowId(MovieRecordIndex[movieRow]);
        if (!e.m_IsPack && el.m_FirstVideo != 0 &&
            (!ValidMovieRecord(record) || !InRange(el.m_FirstVideo, OwnedVideoTable.GetSize()) ||
             col::Ref(OwnedVideoTable[el.m_FirstVideo]) != record)) {
            // Writing over another movie's video would break both chains.
            ok = false;
            continue;
        }
        // The movie's first video or pack creates its record. When the movie is the current one,
        // CurrentMovieRecord must follow at once, as it had no valid record before.
        if (!ValidMovieRecord(record)) {
            record = AddCollectionItemRow(movieRow);
            if (movieRow == CurrentMovie)
                CurrentMovieRecord = record;
        }
        int existingRow = el.m_FirstVideo;
        const bool moveElement = mode == kStoreMoveVideoIntoPack && i == 0;
        // The single video that becomes this element leaves the movie's
        // videos only once the element, its membership and the counts are
        // written: the movie never looks unowned on the way (which would end
        // its loan and lower the owned count).
        int movedVideo = 0;
        if (moveElement) {
            movedVideo = e.m_MovedVideoRow ? e.m_MovedVideoRow : el.m_FirstVideo;
            // Without an existing row the joining movie gets a fresh pack element; the old number
            // names a video, not an element.
            existingRow = 0;
        }

        // Read before the counts change, for the RefreshSaturatedCounts call near the end of the
        // loop.
        const bool wasSaturated = RecordCountsSaturated(record);
        c4_RowRef rec = MovieRecord(record);
        const std::string oldVideo = FieldText(col::VideoMediaCounts(rec));
        const std::string oldPack = FieldText(col::PackMediaCounts(rec));
        std::string videoCounts = oldVideo, packCounts = oldPack;
        // Moves one count from the old media type to the new. A single video going from type 2 to
        // type 5 lowers pair 2 and raises pair 5. A previous type of 0 means that nothing was
        // counted before, so nothing is lowered. A video joining a pack is lowered in the video
        // counts and raised in the pack counts.
        if (mediaRow != previousMediaRow) {
            if (e.m_IsPack) {
                if (moveElement)
                    DecrementCountPair(videoCounts, previousMediaRow);
                else if (previousMediaRow != 0)
                    DecrementCountPair(packCounts, previousMediaRow);
                IncrementCountPair(packCounts, mediaRow, UserMediaTypeTable);
            } else {
                if (previousMediaRow != 0)
                    DecrementCountPair(videoCounts, previousMediaRow);
                IncrementCountPair(videoCounts, mediaRow, UserMediaTypeTable);
            }
        } else if (moveElement) {
            // The media type stays the same, but the movie now has it as a pack and no longer as a
            // single video, so both texts change.
            DecrementCountPair(videoCounts, previousMediaRow);
            IncrementCountPair(packCounts, mediaRow, UserMediaTypeTable);
        }
        rec = MovieRecord(record);
        col::VideoMediaCounts(rec) = videoCounts;
        col::PackMediaCounts(rec) = packCounts;

        // The old members of a growing pack skip this block: their element rows stay as they are,
        // and only their counts were adjusted above.
        if (i == 0 || mode == kStoreEditedPack || mode == kStoreNewPack) {
            CEditedElement& opening = e.m_OpeningElements[i];
            const int editionRow = FindOrAddName(UserEditionTable, el.m_EditionValue, kReservedEditions);
            const int pictureRow = FindOrAddName(UserPictureFormatTable, el.m_ImageType, kReservedPictureFormats);
            SortPairedLists(el.m_LanguageValues, el.m_SoundValues);
            std::string languages, sounds;
            {
                const std::vector<wxString> langItems = SplitValueList(el.m_LanguageValues);
                const std::vector<wxString> soundItems = SplitValueList(el.m_SoundValues);
                // Languages and sound formats belong together by position, so both id lists get
                // one entry per language. With three languages and two sounds the third sound
                // becomes row 0.
                for (size_t j = 0; j < langItems.size(); ++j) {
                    const wxString& l = langItems[j];
                    AppendIdListRow(languages,
                                    (l.empty() || l == " ") ? 0 : FindOrAddName(UserLanguageTable, l, kReservedLanguages));
                    const wxString s = j < soundItems.size() ? soundItems[j] : wxString();
                    AppendIdListRow(sounds,
                                    (s.empty() || s == " ") ? 0 : FindOrAddName(UserSoundFormatTable, s, kReservedSoundFormats));
                }
            }
            SortValueList(el.m_SubtitleValues);
            SortValueList(el.m_DetailValues);
            const std::string subtitles = ValueListToIdList(el.m_SubtitleValues, UserSubtitleTable, kReservedSubtitles);
            const std::string details = ValueListToIdList(el.m_DetailValues, UserDetailTable, kReservedDetails);
            opening.m_LanguageValues = el.m_LanguageValues;
            opening.m_SoundValues = el.m_SoundValues;
            opening.m_SubtitleValues = el.m_SubtitleValues;
            opening.m_DetailValues = el.m_DetailValues;
            if (opening.m_EditionValue != el.m_EditionValue)
                opening.m_EditionValue = el.m_EditionValue;
            if (opening.m_ImageType != el.m_ImageType)
                opening.m_ImageType = el.m_ImageType;

            if (!e.m_IsPack) {
                CVideoRowValues v;
                v.m_Record = record;
                v.m_BarcodeText = e.m_BarcodeText;
                v.m_MediaTypeRow = mediaRow;
                v.m_DiscCount = e.m_DiscCount;
                v.m_Edition = editionRow;
                v.m_PictureFormat = pictureRow;
                v.m_Studio = studioRow;
                v.m_Languages = languages;
                v.m_SoundFormats = sounds;
                v.m_Subtitles = subtitles;
                v.m_Details = details;
                v.m_Location = e.m_Location;
                v.m_ReleaseMonth = e.m_ReleaseMonth;
                v.m_RunningTime = el.m_RunningTime;
                v.m_SeasonsText = e.m_SeasonsText;
                // The returned row goes back into the edited element, so storing the same record
                // again overwrites this video instead of adding another.
                el.m_FirstVideo = SaveMediaRecord(v, existingRow, false);
            } else {
                c4_Row row;
                col::Ref(row) = record;
                col::Edition(row) = editionRow;
                col::PictureFormat(row) = pictureRow;
                col::Languages(row) = languages;
                col::SoundFormats(row) = sounds;
                col::Subtitles(row) = subtitles;
                col::Details(row) = details;
                col::RunningTime(row) = el.m_RunningTime;
                const int elements = OwnedPackElementTable.GetSize();
                // An element already in the pack is rewritten in place with its old Next. Its
                // movie has a membership link already, so none is added.
                if (InRange(existingRow, elements)) {
                    col::Next(row) = (int)col::Next(OwnedPackElementTable[existingRow]);
                    OwnedPackElementTable[existingRow] = row;
                } else {
                    c4_RowRef pack = OwnedPackTable[e.m_PackRow];
                    // A new element needs two chains: it becomes the first element of the pack,
                    // and a link row makes the pack the first one of its movie.
                    // RemoveCollectionItemRow relies on both to find the elements of a movie.
                    col::Next(row) = (int)col::Ref(pack);
                    const int added = OwnedPackElementTable.Add(row);
                    col::Ref(OwnedPackTable[e.m_PackRow]) = added;
                    PackElementRecordCount = OwnedPackElementTable.GetSize();
                    el.m_FirstVideo = added;

                    c4_Row link;
                    col::PackRef(link) = e.m_PackRow;
                    col::Next(link) = (int)col::FirstPackLink(MovieRecord(record));
                    const int linkRow = OwnedPackLinkTable.Add(link);
                    col::FirstPackLink(MovieRecord(record)) = linkRow;
                    PackLinkRecordCount = OwnedPackLinkTable.GetSize();
                }
            }
        }

        if (movedVideo != 0) {
            // The linked-file counter is settled for all movies at the end.
            const int linkedBefore = FileLinkedMovieCount;
            // The counts were written above, so they must not be lowered again. Passing false also
            // keeps the removal from ending the ownership.
            RemoveOwnedVideo(record, movedVideo, false);
            // RemoveOwnedVideo may have changed the counter itself; without putting it back, the
            // closing loop would count the same change twice.
            FileLinkedMovieCount = linkedBefore;
        }

        // Waits until the element is linked and the moved video is gone, because a rebuild counts
        // what the chains hold at that moment.
        RefreshSaturatedCounts(record, wasSaturated);
        // No counts before the store means that the movie was not owned until now, so the owned
        // counter goes up once. Further videos of an owned movie do not come here.
        if (oldVideo.empty() && oldPack.empty())
            ToggleItemFlag(true, movieRow, record);
        rec = MovieRecord(record);
        // Read again from the record, since the refresh may have replaced the texts computed
        // above.
        const bool countsChanged = FieldText(col::VideoMediaCounts(rec)) != oldVideo ||
                                   FieldText(col::PackMediaCounts(rec)) != oldPack;
        if (countsChanged && movieRow == CurrentMovie && Seams().OwnedVideosChanged)
            Seams().OwnedVideosChanged(movieRow);
    }

    // The linked-file counter follows what the chains now hold.
    for (const auto& entry : wasLinked) {
        // The record is looked up anew because the loop may have created it. Each movie has one
        // entry in the map, so its change is counted once.
        const int rec = col::RowId(MovieRecordIndex[entry.first]);
        const bool isLinked = ValidMovieRecord(rec) && MovieRecordIsFileLinked(rec);
        if (isLinked != entry.second) {
            FileLinkedMovieCount += isLinked ? 1 : -1;
            if (entry.first == CurrentMovie && Seams().VideoFileIconChanged)
                Seams().VideoFileIconChanged(entry.first);
        }
    }
    return ok;
}

bool SaveVideoRecord()
{
    return SaveVideoRecord(EditedRecord);
}
