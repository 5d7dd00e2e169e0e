// The user's marks on movies and persons: the MovieFlagWord of a movie
// record (rating, wish or order mark, loan), the loan of the movie on the
// page, the person rating, and the collection counters that follow every
// change of them.
//
// The counters move by what really changed between the old and the new word,
// never by the event that caused the change, so that they always equal a
// recount (RecountCollection) of the records.
//
// Nothing here commits; the page that calls these ends with SaveCollection.
// GUI thread only, on the working copy's views.
#pragma once

#include <wx/string.h>

// ---------------------------------------------------------------------------
// MovieFlagWord: bits 0 to 2 the rating (1 "excellent" to 7 "awful", 0 none),
// bits 3 to 5 the mark (1 wished, 2 ordered, 0 none), bit 6 (64) loaned.

constexpr int FlagLoaned = 64;

inline int FlagRating(int flags) { return flags % 8; }
inline int FlagMark(int flags) { return (flags % 64) / 8; }
inline bool FlagIsRated(int flags) { return flags % 8 > 0; }
inline bool FlagIsWished(int flags) { return (flags % 64) / 8 == 1; }
inline bool FlagIsOrdered(int flags) { return (flags % 64) / 8 == 2; }
inline bool FlagIsLoaned(int flags) { return flags / 64 == 1; }

// The word of the header icons' values: rating -1 none or 0 "awful" to
// 6 "excellent"; mark -1 none, 0 wished, 1 ordered; loan 0 loaned, -1 not
// loaned, -2 impossible (not owned).
int MakeMovieFlagWord(int ratingValue, int markValue, int loanValue);
// The icon values of a stored word (the inverse of MakeMovieFlagWord; a
// stored rating outside 1 to 7 reads as none).
int RatingIconValue(int flags);
int MarkIconValue(int flags);

// ---------------------------------------------------------------------------
// The loan of the movie on the page, for the loan icon's tool tip: loaded
// from the record when the page shows a loaned movie, set by the new-loan
// dialog before it stores the loan.

extern wxString LoanBorrowerText;
extern int LoanDateValue; // DateValue
extern wxString LoanDateText;

// Sets the three from a borrower and a date value.
void SetLoanStore(const wxString& borrower, int dateValue);
// Loads them from the movie record (empty when none or not loaned).
void LoadLoanStore(int record);
// The date value of today's local date (Clock()).
int TodayDateValue();

// ---------------------------------------------------------------------------
// Storing.

// What a change stores for one movie.
struct MovieFlagChange {
    int m_What = 0;        // the icon that changed: 0 rating, 2 mark, 4 loan
    int m_RatingValue = -1;
    int m_MarkValue = -1;
    int m_LoanValue = -1;
    wxString m_Borrower;   // with m_What 4 and a loan: who borrowed it
    int m_LoanDate = 0;    // and when
};

struct MovieFlagResult {
    int m_OldWord = 0;     // 0 when the movie had no record
    int m_NewWord = 0;
    int m_Record = 0;      // the movie's record afterwards, 0 when none
    bool m_RatingChanged = false;
    bool m_MarkChanged = false;
    bool m_LoanChanged = false;
};

// Stores the word of the change into the movie's record: a record is made
// for a word that is not 0, and removed when the word becomes 0 and the movie
// owns no video and no pack. With m_What 4 and a loan the borrower and the
// date are written (ending a loan keeps them for the record). The rated,
// wished, ordered and loaned counters move by what changed. A movie row
// outside the database changes nothing. CurrentMovieRecord follows when the
// movie is CurrentMovie.
MovieFlagResult StoreMovieFlags(int movieRow, const MovieFlagChange& change);

// The person rating: value -1 removes the rating (and the record), 0 "awful"
// to 6 "excellent" sets it; RatedPersonCount moves by what changed.
// Returns whether the stored rating changed. CurrentPersonRecord follows when
// the person is CurrentPerson.
bool StorePersonRating(int personRow, int ratingValue);
// The rating icon value of the person (-1 none).
int PersonRatingValue(int personRow);
// The movie's stored flag word, 0 without a record.
int MovieFlagWord(int movieRow);

// ---------------------------------------------------------------------------
// The counters, counted again from the records.

struct CollectionCounts {
    int m_RatedMovies = 0, m_OwnedMovies = 0, m_FileLinkedMovies = 0;
    int m_LoanedMovies = 0, m_WishedMovies = 0, m_OrderedMovies = 0;
    int m_RatedPersons = 0;

    bool operator==(const CollectionCounts& o) const;
};
CollectionCounts RecountCollection();
CollectionCounts CurrentCounts();
