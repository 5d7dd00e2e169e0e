// The collection's records: the blocked tables of movie and person records
// (append, and removal that moves the last record into the gap and mends
// every reference to it), the IdList and CountPairs texts kept in string
// columns, the bookkeeping when a movie starts or stops being owned, and the
// store of owned videos and packs from the video editor.
//
// Nothing here commits: every caller ends its change with SaveCollection.
// All of it runs on the GUI thread on the working copy's views.
#pragma once

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

#include "storage/mk4.h"

// ---------------------------------------------------------------------------
// IdList: rows of a vocabulary kept two characters per row (row / 255 + 1,
// row % 255 + 1), so that no character is 0.

extern const char IdListRowZero[3];        // the pair for row 0
constexpr int kIdListMaxRow = 254 * 255 + 254; // the highest row two characters can hold

// Appends a row; false (and nothing appended) for a row below 0 or above kIdListMaxRow.
bool AppendIdListRow(std::string& list, int row);
// The rows of a list; an odd last character is ignored.
std::vector<int> DecodeIdList(const std::string& list);
// The rows' texts, each followed by 0xA4; row 0 gives a blank. A row outside
// the vocabulary gives an empty item rather than a read outside the view.
wxString IdListToText(const std::string& list, const c4_View& vocabulary);

// ---------------------------------------------------------------------------
// CountPairs: (media-type row, count) character pairs in the order of the
// media types' names. A stored count never goes beyond 255 (it saturates, so
// the text never holds a 0); DisplayMediaCount gives the true count.

constexpr int kCountPairsMaxStored = 255;

// The pairs of a text; a damaged text (odd length) gives its whole pairs only.
std::vector<std::pair<int, int>> DecodeCountPairs(const std::string& pairs);
// The stored count for the key, 0 when absent.
int StoredPairCount(const std::string& pairs, int key);
// Adds one of the media type (the vocabulary gives the names that order the pairs).
void IncrementCountPair(std::string& pairs, int key, const c4_View& mediaTypes);
// Removes one; a key not in the text changes nothing.
void DecrementCountPair(std::string& pairs, int key);
// Whether the text is well formed for a vocabulary of that many rows: whole
// pairs, keys of real rows, no key twice, counts from 1.
bool CountPairsValid(const std::string& pairs, int vocabularyRows);

// The movie record's owned single videos (packs false) or pack elements (packs
// true) of that media-type row, counted along its chains.
int CountOwnedOfType(int record, bool packs, int key);
// The count to show: the stored one, or the counted one when the stored one
// is saturated.
int DisplayMediaCount(int record, bool packs, int key);
// The record's VideoMediaCounts (packs false) or PackMediaCounts as its
// chains give them, without writing them.
std::string OwnedMediaCounts(int record, bool packs);
// Rebuilds the record's VideoMediaCounts and PackMediaCounts from its chains.
void RebuildMediaCounts(int record);

// ---------------------------------------------------------------------------
// Blocked tables: record n lives in block n / 1000 at position n % 1000.

constexpr int kRecordBlockSize = 1000;

// Whether the id names a stored movie record: above 0, below the count and
// inside its block.
bool ValidMovieRecord(int record);

// A text field as stored (Latin-1), and as display text; empty when the
// field holds none.
std::string FieldText(const c4_StringRef& ref);
wxString FieldWxText(const c4_StringRef& ref);

// Puts the record's block into MovieBlockCursor (PersonBlockCursor) and returns
// the record's row in it. The id must be below the record count.
c4_RowRef MovieRecord(int record);
c4_RowRef PersonRecord(int record);

int AddCollectionPersonRow(int personRow);
int AddCollectionItemRow(int movieRow);
// Removes the record; the last record takes its id, and the index, the page's
// current record, the videos and the pack elements of the moved record follow.
void RemoveCollectionPersonRow(int record);
void RemoveCollectionItemRow(int record);

// Ends the movie's loan: the loaned bit, the borrower and the date are
// cleared and the loan counter lowered. False when the movie is not loaned.
bool EndMovieLoan(int record);

// Bookkeeping when a movie starts (owned) or stops being owned; true when the
// record is then empty (nothing owned, flag word 0) and may be removed.
bool ToggleItemFlag(bool owned, int movieRow, int record);

// ---------------------------------------------------------------------------
// Owned videos and packs.

// Editor modes at the moment of storing.
enum MediaEditorStoreMode {
    kStoreNewVideo = 9,
    kStoreEditedVideo = 4,
    kStoreNewPack = 10,
    kStoreEditedPack = 6,
    kStoreMoveVideoIntoPack = 5, // an owned single video becomes an element of a pack
    kStoreAddVideoToPack = 8,    // a new video becomes an element of a pack
};

// Reserved (seeded) rows of the user vocabularies, never reused for a new text.
constexpr int kReservedMediaTypes = 10;
constexpr int kReservedStudios = 30;
constexpr int kReservedEditions = 10;
constexpr int kReservedPictureFormats = 26;
constexpr int kReservedLanguages = 1;
constexpr int kReservedSoundFormats = 16;
constexpr int kReservedSubtitles = 3;
constexpr int kReservedDetails = 26;

// One element of the edited record: a single video, or one movie of a pack.
struct CEditedElement {
    int m_Ref = 0;          // MovieTable row of the element's movie
    int m_FirstVideo = 0;   // existing OwnedVideoTable / OwnedPackElementTable row, 0 new
    wxString m_EditionValue;
    wxString m_ImageType;
    wxString m_LanguageValues; // value lists, items each ended by 0xA4
    wxString m_SoundValues;
    wxString m_SubtitleValues;
    wxString m_DetailValues;
    int m_RunningTime = 0;
};

// What the video editor (or the disk scanner) hands to SaveVideoRecord.
struct CEditedRecord {
    int m_StoreMode = kStoreNewVideo;
    bool m_IsPack = false;
    int m_PackRow = 0;         // OwnedPackTable row, 0 new; a new pack's row is written back
    int m_ElementCount = 0;    // elements listed for a pack, 0 for a single video
    int m_DiscCount = 0;
    wxString m_MediaTypeText;
    wxString m_StudioText;
    wxString m_PackDetailsText;
    wxString m_PackName;       // final unique name written back
    wxString m_OpeningPackName;
    wxString m_Location;
    wxString m_BarcodeText;
    // A series' single video: "S" + the seasons ("S3", "S2-4"), an episodes
    // text ("1+2+3", "all"), or empty. Packs keep none.
    wxString m_SeasonsText;
    int m_ReleaseMonth = 0;
    int m_PreviousMediaTypeRow = 0;
    // In the move mode: the OwnedVideoTable row of the single video that
    // becomes element 0; the store takes it out of the movie's videos itself.
    int m_MovedVideoRow = 0;
    // Single video: element 0. Packs in the new and edited modes: 1 to count.
    // Packs growing by one: 0 (the video added) to count.
    std::vector<CEditedElement> m_Elements;
    std::vector<CEditedElement> m_OpeningElements;
};

// The record the editor fills before it stores.
extern CEditedRecord EditedRecord;

// The values of one OwnedVideoTable row.
struct CVideoRowValues {
    int m_Record = 0;
    wxString m_BarcodeText;
    int m_MediaTypeRow = 0;  // stored as row - 1
    int m_DiscCount = 0;
    int m_Edition = 0;
    int m_PictureFormat = 0;
    int m_Studio = 0;
    std::string m_Languages, m_SoundFormats, m_Subtitles, m_Details; // IdLists
    wxString m_Location;
    int m_ReleaseMonth = 0;
    int m_RunningTime = 0;
    wxString m_SeasonsText;  // as CEditedRecord::m_SeasonsText
};

// Writes the video as a new row at the head of its movie's chain (existingRow
// 0) or over the existing row (keeping its Next). oneDisc stores DiscCount 1.
// Returns the row. A new row moves the active editor from the new-video list
// to the owned-video list of OpenEditorLists.
int SaveMediaRecord(CVideoRowValues values, int existingRow, bool oneDisc);

// Stores the edited record into the working copy; false when it names a
// movie outside the database or rows outside their tables (nothing of that
// element is written). A text the collection cannot hold (see
// TextIsStorable) is refused before anything is written, with a message
// (UnstorableTextTitle) through the seams, never stored shortened.
bool SaveVideoRecord(CEditedRecord& edited);
bool SaveVideoRecord();
extern const char* const UnstorableTextTitle;
// The first text of the record that the collection cannot hold, empty when
// none.
wxString FirstUnstorableText(const CEditedRecord& edited);
// Whether the collection keeps every character of the text: characters
// beyond ISO 8859-1 are stored as escapes (latin1::FromWx); only a NUL, which
// ends a stored string, and a code that is no character are not.
bool TextIsStorable(const wxString& text);
// The message (under UnstorableTextTitle) that refuses such a text.
wxString UnstorableTextMessage(const wxString& text);
// Whether the store would put a movie into its pack a second time: a video
// joining a pack that holds its movie, or a new pack naming a movie twice.
// Such a store is refused before anything is written, with
// MovieTwiceInPackMessage under MovieTwiceInPackTitle through the seams.
bool StoreNamesMovieTwiceInPack(const CEditedRecord& edited);
extern const char* const MovieTwiceInPackTitle;
extern const char* const MovieTwiceInPackMessage;

// Takes an owned single video out of its movie: unlinks it, removes its row
// (the last row takes its place and its references follow). With
// lowerCounts the movie's VideoMediaCounts loses one and a movie left with
// nothing owned goes through ToggleItemFlag, its record removed when empty;
// without it (a video moving into a pack) counts and record stay. False for
// a row outside the table or a video not of that record.
bool RemoveOwnedVideo(int record, int videoRow, bool lowerCounts);
