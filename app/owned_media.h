// The video editor's records without its window: what an editor holds (its
// edit rows and text buffers), loading it for every mode from the movie
// database's store videos and packs or from the collection's owned videos
// and packs, storing it back, the lines its buttons add, and the removals of
// owned videos, pack elements and whole packs with every reference to a
// moved row mended. A consistency check of the whole collection tells
// whether every chain, counter and summary still agrees.
//
// Every walk along a chain is bounded by its table: a link out of the table
// or a cycle stops the walk and is reported (ReportCollectionDamage), with
// the collection file's name; it never loops and never reads outside a view.
//
// All of it runs on the GUI thread on the working copy's views. Nothing here
// calls the windows but through the seams (collection_seams.h).
#pragma once

#include "app/records.h"

#include <wx/string.h>

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Modes

enum MediaEditorMode {
    ViewStoreVideo = 0,    // a video known in stores, with the shops' offers
    ViewStorePack = 1,     // a pack known in stores
    ViewOwnedVideo = 2,    // an owned single video
    ViewOwnedPack = 3,     // an owned pack and its current element
    EditOwnedVideo = 4,    // an owned video outside any pack
    EditVideoInPack = 5,   // an owned single video for which a pack was chosen
    EditOwnedPack = 6,     // an owned pack and its current element
    AddNewVideo = 7,       // a new video, no pack
    AddNewVideoToPack = 8, // a new video for which a pack was chosen
    AddStoreVideo = 9,     // a store video, prefilled, to be added
    AddStorePack = 10,     // a store pack, prefilled, to be added
};
constexpr int kMediaEditorModeCount = 11;

// The window id of no window (the toolkit's "any id"); real ids may be negative.
constexpr int kNoEditorWindow = -1;

// Whether the mode shows a pack section (modes 1, 3, 5, 6, 8 and 10).
bool ModeShowsPack(int mode);
// Whether the mode shows edit combos rather than display texts (4 and up).
inline bool ModeIsEditing(int mode) { return mode > ViewOwnedPack; }
// The mode that button 10 leads to from a view mode (0->9, 1->10, 2->4,
// 3->6); -1 for an edit mode, where button 10 stores.
int ModeAfterEditButton(int mode);
// The mode that button 11 leads to (4->2, 5->2, 6->3); -1 when it closes.
int ModeAfterCancelButton(int mode);
// The mode that a pick of the pack chooser leads to: "- part of no pack -"
// (pickedPack false) gives 4 from mode 5, else 7; a pack gives 5 from mode
// 4, else 8.
int ModeAfterPackChoice(int mode, bool pickedPack);

// The separator that ends every item of a multi-valued text (0xA4).
constexpr wchar_t kListItemEnd = 0xA4;

// ---------------------------------------------------------------------------
// What an editor holds

// One edit row: row 0 a single video's values, rows 1 to n a pack's
// elements in ascending order of m_Lower. The elements grid shows the same
// rows (its row r is edit row r + 1).
struct CEditorRow {
    wxString m_EditionValue;   // plain text; empty = basic edition
    wxString m_ImageType;      // plain text; empty = unspecified
    wxString m_LanguageValues; // multi-valued texts (items each ended by 0xA4)
    wxString m_SoundValues;    // parallel to m_LanguageValues
    wxString m_SubtitleValues;
    wxString m_DetailValues;
    int m_RunningTime = 0;     // minutes
    // OwnedPackElementTable row of an owned element, OwnedVideoTable row of
    // an owned single video; 0 for what is not stored yet.
    int m_VideoChain = 0;
    int m_LinkedRow = 0;       // the movie's MovieTable row
    std::string m_Lower;       // sort key of that movie's title (MakeSortKey)
};

// The whole state of one editor apart from its window.
struct CEditorContent {
    int m_Mode = ViewOwnedVideo;
    // OwnedVideoTable row in modes 2 to 8, ExistingVideoTable row in modes 0
    // and 9, ExistingPackVideoTable row in modes 1 and 10. Also the picture id
    // in modes 0 and 1.
    int m_EditedVideoRow = 0;
    // OwnedPackTable row in mode 3 and once a pack was chosen (modes 5 and 8;
    // -1 for a typed name that names no pack yet), ExistingPackTable row in
    // modes 1 and 10, 0 otherwise.
    int m_EditedPackRow = 0;
    int m_EditorMovie = 0;     // MovieTable row; follows the current element
    // The editor window's id (toolkit ids are negative), kNoEditorWindow for
    // none: after a store the editor is filed in OpenEditorLists under what
    // it now shows.
    int m_WindowId = -1;
    bool m_IsSeries = false;
    bool m_ShowsPack = false;
    bool m_IncompletePack = false; // a store pack with fewer elements found than its size
    int m_ElementCount = 0;
    int m_CurrentElement = 0;  // edit row being edited; 0 for a single video
    std::vector<CEditorRow> m_EditView; // never empty once loaded

    // Text buffers of the whole video or pack.
    wxString m_PackName;
    wxString m_PackNameAsLoaded;
    wxString m_PackDescription;    // store packs only
    int m_DiscCount = 0;
    wxString m_MediaTypeText;
    wxString m_StudioText;
    wxString m_LocationText;
    wxString m_PackDetailsText;    // multi-valued
    int m_ReleaseDate = 0;         // year * 13 + month (1 JAN .. 12 DEC, 0 none)
    wxString m_SeasonsText;        // "S3", "S2-4", episodes text, or empty
    wxString m_BarcodeText;        // an owned video's barcode, kept through an edit

    // The stored values as loaded (an owned video or pack), kept for storing.
    int m_LoadedMediaTypeRow = 0;  // UserMediaTypeTable row (MediaType + 1)
    int m_LoadedStudio = 0;
    int m_LoadedReleaseDate = 0;
    std::string m_LoadedDetailIds; // the pack's Details IdList

    // A removal the user has still to confirm.
    int m_RemovalIndex = 0;   // edit row of the pack element
    int m_RemovalMovie = 0;   // MovieTable row
    int m_RemovalRecord = 0;  // that movie's RecordId
    int m_RemovalRow = 0;     // OwnedVideoTable or OwnedPackElementTable row

    // The edit row being edited.
    CEditorRow& Current();
    const CEditorRow& Current() const;
};

// The editors open in the process. The window registers its content for its
// whole life, so that a removal that moves a row can make every editor
// follow (and the consistency check can tell that they point at live rows).
std::vector<CEditorContent*>& OpenEditorContents();
class CEditorContentRegistration {
public:
    explicit CEditorContentRegistration(CEditorContent& content);
    ~CEditorContentRegistration();
    CEditorContentRegistration(const CEditorContentRegistration&) = delete;
    CEditorContentRegistration& operator=(const CEditorContentRegistration&) = delete;

private:
    CEditorContent* m_Content;
};

// ---------------------------------------------------------------------------
// Loading

// What the constructor loads for the mode (the frame's three numbers; pack
// -1 marks a series and is kept as 0). currentMovie is the movie the movie
// page shows. editLocation / editMediaType: a video file just associated
// (mode 7), empty otherwise. False when the rows named lie outside their
// tables or a chain is damaged; the content then holds one empty edit row,
// and damage of the collection was reported (a store row outside the movie
// database is not the collection's damage and is not reported).
bool LoadEditorContent(CEditorContent& content, int mode, int videoRow, int packRow, int currentMovie,
                       const wxString& editLocation = wxString(), const wxString& editMediaType = wxString());

// Loads the owned pack m_EditedPackRow: its values, and its elements in
// ascending folded-title order (equal keys keep chain order); m_CurrentElement
// follows the element of m_EditorMovie, or keeps its row moved down by every
// insertion at or before it. False (one empty edit row, damage reported) for
// a pack row outside the table or a damaged element chain.
bool LoadMedia(CEditorContent& content);

// Mode 5 and 8 after a pack was chosen: mode 5 first records the single
// video to move as the removal; then, when m_EditedPackRow is above 0, the
// editor counts as the editor of the pack (OpenEditorLists list 3, under
// windowId, kNoEditorWindow for none) and the pack is loaded. The
// window id of another editor already listed for that pack is returned in
// *takenOver (-1 none): the window closes that editor.
bool ReRegisterForPack(CEditorContent& content, int windowId, int* takenOver);

// ---------------------------------------------------------------------------
// Gathering and checking

// A combo's value as GatherFields reads it: empty when it shows its caption.
// Running time: hours * 60 + minutes, a text that is not a number counts 0.
int GatheredRunningTime(const wxString& hours, const wxString& minutes);
// Release date from the month combo's text ("JAN" to "DEC", empty or any
// other for none) and the year's ("" for none).
int GatheredReleaseDate(const wxString& month, const wxString& year);
// Seasons text: "S" + seasons when given, else the episodes, else empty.
wxString GatheredSeasons(const wxString& seasons, const wxString& episodes);
// A multi-valued text of the lines' values, an empty value (caption) as " ".
wxString GatheredList(const std::vector<wxString>& lineValues);
// The OwnedPackTable row named exactly by the text; -1 when none, 0 for empty.
int PackRowNamed(const wxString& name);

// CheckLanguages' decision on a language list: true when it holds both a
// silent track (" ") and a talkie one. The message of the refusal:
extern const char* const MixedLanguagesTitle;  // "Problem with Languages"
extern const char* const MixedLanguagesLine1;  // "There can't be at the same time"
extern const char* const MixedLanguagesLine2;  // "SILENT and TALKIE tracks"
bool LanguagesMixSilentAndTalkie(const wxString& languageValues);

// ---------------------------------------------------------------------------
// Storing (button 10 in the edit modes)

// The record SaveVideoRecord receives for the content.
void FillEditedRecord(const CEditorContent& content, CEditedRecord& edited);

struct CStoreOutcome {
    bool m_Stored = false;
    // Refused before anything was written: a title and two lines for a
    // message frame (mixed languages, empty media type). Empty when stored,
    // or when the store itself failed (its message went through the seams).
    wxString m_RefusalTitle, m_RefusalLine1, m_RefusalLine2;
    int m_NewMode = -1;        // the mode to show after the store
    wxString m_FrameTitle;     // "%d-pack   %s" after a pack store, else empty
    bool m_Saved = false;      // the collection file holds the store
};
extern const char* const EmptyMediaTypeTitle;  // "ABORTED: media type is empty"
extern const char* const EmptyMediaTypeLine1;  // "You MUST enter a media type"

// Stores the (gathered) content: refuses mixed languages and an empty media
// type; stores through SaveVideoRecord; updates CollectionInfo row 8 and the
// recent choices; reloads a pack (unless mode 6) or takes the stored video's
// row; gives the new mode. With save, ends with SaveCollection.
CStoreOutcome StoreEditorContent(CEditorContent& content, bool save = true);

// The recent choices of CollectionInfo (rows 9-18 languages, 19-28
// subtitles, 29-38 details; most recent first; 0 = empty entry). A silent
// language (row 0) is kept as the entry -1, a real entry.
constexpr int kRecentMediaTypeInfoRow = 8;
constexpr int kRecentLanguagesInfoRow = 9;
constexpr int kRecentSubtitlesInfoRow = 19;
constexpr int kRecentDetailsInfoRow = 29;
constexpr int kRecentEntries = 10;
// The vocabulary row an entry stands for (-1 entry: 0), -1 for an empty entry.
int RecentEntryRow(int entry);
// Puts the first five ids of the IdList at the front of the list at
// firstInfoRow, in order (see the store). skipUnset drops ids of 0 or less
// without using a position (pack details); otherwise row 0 is kept as -1.
void PushRecentIds(int firstInfoRow, const std::string& ids, bool skipUnset);
std::vector<int> RecentEntries(int firstInfoRow);

// ---------------------------------------------------------------------------
// Lines added and removed (buttons 100-103, 200-203)

enum MediaListKind { LanguageList = 0, SubtitleList = 1, DetailList = 2, PackDetailList = 3 };
// The item button 100 + kind appends: the first recent entry whose text is
// not already on a line, else the first vocabulary text from row 1 not on a
// line, else an empty item. Silent (a recent -1 entry) is a real candidate.
wxString ListLineCandidate(const CEditorContent& content, MediaListKind kind);
// Appends the candidate to the current row (the pack details text for a
// pack detail); a language line gets an unspecified sound (" ") with it.
void AddListLine(CEditorContent& content, MediaListKind kind);
// Removes the last line (a language with its sound).
void DropListLine(CEditorContent& content, MediaListKind kind);

// ---------------------------------------------------------------------------
// Removals. Each works on the content's m_Removal... values (set by the
// confirmations) and keeps chains, counters and summaries consistent; open
// editors follow moved rows. None saves: the caller ends with SaveCollection.

// Sets the removal values for button 12 in mode 2/4 (the owned single video)
// and for the remove button of element row `index` (300 and up).
void PrepareVideoRemoval(CEditorContent& content);
void PrepareElementRemoval(CEditorContent& content, int index);

// Called by every removal that moves OwnedVideoTable row `fromRow` to
// `toRow`: the open editors of that video follow.
void FollowMovedOwnedVideo(int fromRow, int toRow);

// Removes OwnedVideoTable[m_RemovalRow] of m_RemovalMovie. False, nothing
// changed, when the row is not that movie's video.
bool UpdateOwnedRecord(CEditorContent& content);

// Removes OwnedPackElementTable[m_RemovalRow] from the pack m_EditedPackRow;
// with extract, first stores it as a new single owned video of its movie
// (values of the element and of the pack, details merged), whose row goes to
// *newVideoRow. The pack editor's rows are left as they are (see
// RemoveElementFromPack). False, nothing changed, when the element is not in
// that pack.
bool UpdateElementRecord(CEditorContent& content, bool extract, int* newVideoRow = nullptr);

// What RemoveElementFromPack leaves to the window.
struct CElementRemovalOutcome {
    int m_ShowMovie = -1;      // a movie the page and the grids go to, -1 none
    wxString m_FrameTitle;     // the title with the new count, empty: unchanged
};
enum ElementRemovalHow { ElementRemoved = 5, ElementNotStored = 6, ElementExtracted = 7 };
// Takes edit row m_RemovalIndex out of the editor; currentMovie is the
// movie the page shows, frameTitle the frame's title as it is.
CElementRemovalOutcome RemoveElementFromPack(CEditorContent& content, int how, int currentMovie,
                                             const wxString& frameTitle);

// Removes every element of the pack m_EditedPackRow, then the pack.
bool UpdateAllElements(CEditorContent& content);

// ---------------------------------------------------------------------------
// Checking the whole collection

// Every chain (name order of the packs, each pack's elements, each movie's
// videos and memberships) reachable from its head, in range and acyclic;
// each row reached once; each element tied to a membership and back; the
// counters equal the table sizes; PackSize equal to a recount; the summaries
// equal a rebuild; every open editor pointing at live rows. Empty when
// sound, else one line per fault; the first names the collection file.
std::vector<wxString> CheckOwnedMediaRecords();

// Reports damage met by a walk (once per call), naming the collection file,
// through the seams (ShowCollectionDamage, else ShowMessageBox).
void ReportCollectionDamage(const wxString& what);
// The damage reports since the last call (tests and the check read them).
std::vector<wxString> TakeCollectionDamageReports();
