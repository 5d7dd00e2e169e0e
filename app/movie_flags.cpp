// Movie flag words, the loan store, the person rating and the counters.
#include "app/movie_flags.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/format.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"

// Packs a movie's rating, mark and loan into one number, stores it in the movie's collection
// record and moves the collection counters along with it. A store call finds the record through
// the row index, compares the old word with the new one, adjusts the counters and then creates,
// updates or removes the record. The three loan variables are shared state that SetLoanStore sets
// together. RecountCollection derives the same figures from the records alone, to be compared with
// CurrentCounts.
wxString LoanBorrowerText;
int LoanDateValue = 0;
wxString LoanDateText;

// Values outside their range add nothing, so a loan of -2 gives the same word as -1. Rating 6,
// mark 1 and loan 0 give 1 + 16 + 64 = 81, which reads back as rating bits 81 % 8 = 1, mark 17 / 8
// = 2 and loaned 81 / 64 = 1.
int MakeMovieFlagWord(int ratingValue, int markValue, int loanValue)
{
    int word = 0;
    if (ratingValue >= 0 && ratingValue <= 6)
        word = 7 - ratingValue;
    if (markValue == 0 || markValue == 1)
        word += 8 * (markValue + 1);
    if (loanValue == 0)
        word += FlagLoaned;
    return word;
}

// The stored scale runs against the icon scale: bits 1 become icon value 6 and bits 7 become 0.
// Bits 0 must be caught first, or no rating would read as 7.
int RatingIconValue(int flags)
{
    const int bits = FlagRating(flags);
    return bits == 0 ? -1 : 7 - bits;
}

int MarkIconValue(int flags)
{
    const int mark = FlagMark(flags);
    return (mark == 1 || mark == 2) ? mark - 1 : -1;
}

void SetLoanStore(const wxString& borrower, int dateValue)
{
    LoanBorrowerText = borrower;
    LoanDateValue = dateValue;
    LoanDateText = FormatDate(dateValue);
}

namespace {

// Record 0 stands for no record, and count is one past the highest record number. The block test
// keeps a count that is ahead of the stored blocks from leading to a block that does not exist.
bool ValidRecord(int record, int count, const c4_View& blocks)
{
    return record > 0 && record < count && record / kRecordBlockSize < blocks.GetSize();
}

int MovieRecordOf(int movieRow)
{
    if (movieRow <= 0 || movieRow >= MovieRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(MovieRecordIndex[movieRow]);
    return ValidRecord(record, CollectionMovieCount, MovieRecordBlocks) ? record : 0;
}

int PersonRecordOf(int personRow)
{
    if (personRow <= 0 || personRow >= PersonRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(PersonRecordIndex[personRow]);
    return ValidRecord(record, CollectionPersonCount, PersonRecordBlocks) ? record : 0;
}

wxString Latin1Text(const c4_StringRef& ref)
{
    const char* s = ref;
    return latin1::ToWx(s ? s : "");
}

// Moves a counter by the change of one mark.
void Follow(int& counter, bool before, bool after)
{
    if (before != after)
        counter += after ? 1 : -1;
}

} // namespace

// A record keeps its old borrower after a loan ends, so the loan bit decides, not the text:
// without it the store is emptied.
void LoadLoanStore(int record)
{
    if (ValidRecord(record, CollectionMovieCount, MovieRecordBlocks)) {
        c4_RowRef rec = MovieRecord(record);
        if (FlagIsLoaned(col::FlagWord(rec))) {
            SetLoanStore(Latin1Text(col::LoanBorrower(rec)), col::LoanDate(rec));
            return;
        }
    }
    SetLoanStore(wxString(), 0);
}

int TodayDateValue()
{
    int year = 0, month = 0, day = 0;
    Clock().Today(year, month, day);
    return MakeDateValue(year, month - 1, day);
}

int MovieFlagWord(int movieRow)
{
    const int record = MovieRecordOf(movieRow);
    return record ? (int)col::FlagWord(MovieRecord(record)) : 0;
}

// The new word is built whole from the change, not merged into the old one. A caller that changes
// one icon must therefore also fill in the other two values, or those marks are cleared.
MovieFlagResult StoreMovieFlags(int movieRow, const MovieFlagChange& change)
{
    MovieFlagResult result;
    if (movieRow <= 0 || movieRow >= MovieRecordIndex.GetSize())
        return result;
    int record = MovieRecordOf(movieRow);
    const int oldWord = record ? (int)col::FlagWord(MovieRecord(record)) : 0;
    const int newWord = MakeMovieFlagWord(change.m_RatingValue, change.m_MarkValue, change.m_LoanValue);
    result.m_OldWord = oldWord;
    result.m_NewWord = newWord;

    result.m_RatingChanged = FlagRating(oldWord) != FlagRating(newWord);
    result.m_MarkChanged = FlagMark(oldWord) != FlagMark(newWord);
    result.m_LoanChanged = FlagIsLoaned(oldWord) != FlagIsLoaned(newWord);
    // Each mark is compared on its own: a rating changed from 3 to 5 leaves RatedMovieCount alone,
    // while a wish turned into an order takes one from WishedMovieCount and adds one to
    // OrderedMovieCount.
    Follow(RatedMovieCount, FlagIsRated(oldWord), FlagIsRated(newWord));
    Follow(WishedMovieCount, FlagIsWished(oldWord), FlagIsWished(newWord));
    Follow(OrderedMovieCount, FlagIsOrdered(oldWord), FlagIsOrdered(newWord));
    Follow(LoanedMovieCount, FlagIsLoaned(oldWord), FlagIsLoaned(newWord));

    if (newWord != 0) {
        if (record == 0) {
            record = AddCollectionItemRow(movieRow);
            if (movieRow == CurrentMovie)
                CurrentMovieRecord = record;
        }
        c4_RowRef rec = MovieRecord(record);
        col::FlagWord(rec) = newWord;
        // Without the test of m_What, a new rating on a loaned movie would overwrite the stored
        // borrower with the empty default of the change.
        if (change.m_What == 4 && FlagIsLoaned(newWord)) {
            col::LoanBorrower(rec) = latin1::FromWx(change.m_Borrower);
            col::LoanDate(rec) = change.m_LoanDate;
        }
    } else if (record != 0) {
        c4_RowRef rec = MovieRecord(record);
        // The record also anchors the movie's videos and packs. While either chain has a head,
        // just the word is cleared and the record stays.
        if (col::FirstVideo(rec) == 0 && col::FirstPackLink(rec) == 0) {
            RemoveCollectionItemRow(record);
            record = 0;
        } else {
            col::FlagWord(rec) = 0;
        }
    }
    result.m_Record = record;
    return result;
}

int PersonRatingValue(int personRow)
{
    const int record = PersonRecordOf(personRow);
    return record ? RatingIconValue(col::FlagWord(PersonRecord(record))) : -1;
}

bool StorePersonRating(int personRow, int ratingValue)
{
    if (personRow <= 0 || personRow >= PersonRecordIndex.GetSize())
        return false;
    int record = PersonRecordOf(personRow);
    const int oldBits = record ? FlagRating(col::FlagWord(PersonRecord(record))) : 0;
    const int newBits = (ratingValue >= 0 && ratingValue <= 6) ? 7 - ratingValue : 0;
    Follow(RatedPersonCount, oldBits > 0, newBits > 0);
    if (newBits == 0) {
        // A person record holds nothing but the rating.
        if (record != 0)
            RemoveCollectionPersonRow(record);
    } else {
        if (record == 0) {
            record = AddCollectionPersonRow(personRow);
            if (personRow == CurrentPerson)
                CurrentPersonRecord = record;
        }
        col::FlagWord(PersonRecord(record)) = newBits;
    }
    return oldBits != newBits;
}

bool CollectionCounts::operator==(const CollectionCounts& o) const
{
    return m_RatedMovies == o.m_RatedMovies && m_OwnedMovies == o.m_OwnedMovies &&
           m_FileLinkedMovies == o.m_FileLinkedMovies && m_LoanedMovies == o.m_LoanedMovies &&
           m_WishedMovies == o.m_WishedMovies && m_OrderedMovies == o.m_OrderedMovies &&
           m_RatedPersons == o.m_RatedPersons;
}

CollectionCounts RecountCollection()
{
    CollectionCounts c;
    for (int id = 1; id < CollectionMovieCount; ++id) {
        // Record numbers rise, so once one lies outside the blocks the later ones do too, and the
        // count can stop there.
        if (!ValidRecord(id, CollectionMovieCount, MovieRecordBlocks))
            break;
        c4_RowRef rec = MovieRecord(id);
        const int f = col::FlagWord(rec);
        if (col::FirstVideo(rec) != 0 || col::FirstPackLink(rec) != 0) {
            ++c.m_OwnedMovies;
            if (MovieRecordIsFileLinked(id))
                ++c.m_FileLinkedMovies;
        }
        c.m_RatedMovies += FlagIsRated(f);
        c.m_WishedMovies += FlagIsWished(f);
        c.m_OrderedMovies += FlagIsOrdered(f);
        c.m_LoanedMovies += FlagIsLoaned(f);
    }
    for (int id = 1; id < CollectionPersonCount; ++id) {
        if (!ValidRecord(id, CollectionPersonCount, PersonRecordBlocks))
            break;
        c.m_RatedPersons += FlagIsRated(col::FlagWord(PersonRecord(id)));
    }
    return c;
}

CollectionCounts CurrentCounts()
{
    CollectionCounts c;
    c.m_RatedMovies = RatedMovieCount;
    c.m_OwnedMovies = OwnedMovieCount;
    c.m_FileLinkedMovies = FileLinkedMovieCount;
    c.m_LoanedMovies = LoanedMovieCount;
    c.m_WishedMovies = WishedMovieCount;
    c.m_OrderedMovies = OrderedMovieCount;
    c.m_RatedPersons = RatedPersonCount;
    return c;
}
