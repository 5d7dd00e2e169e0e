// The user's collection as the program holds it for a run: the working copy
// made from the collection file at start-up, the record counts and indexes
// that are not stored, and the counters that the menus and pages show.
//
// Order of start-up: OpenCollection runs after the movie database is bound
// (it needs DatabasePersonCount and DatabaseMovieCount) and after the
// program's storage rules are installed. It copies the collection file over
// the working copy, opens and binds the working copy, repairs an existing
// collection's derived chains or seeds a new one, and then runs the record
// pass. The collection file itself is never written here.
//
// Everything here is touched by the GUI thread only.
#pragma once

#include "app/collection_state.h"

#include <wx/string.h>

#include <string>

// Info rows of the collection.
constexpr int kCollectionInfoRows = 39;
constexpr int kInfoStampRow = 2;          // rows 2, 3, 4
constexpr int kInfoLastMediaTypeRow = 8;
constexpr int kInfoRecentLanguagesRow = 9;
constexpr int kInfoRecentSubtitlesRow = 19;
constexpr int kInfoRecentDetailsRow = 29;

// ---------------------------------------------------------------------------
// Opening.

enum class CollectionOpenResult {
    Opened,        // an existing collection, repaired and counted
    Created,       // a new collection seeded and committed in the working copy
    CopyFailed,    // the collection file could not be copied over the working copy
    OpenFailed,    // the working copy could not be opened as a storage
    Refused,       // rows in the collection but no info rows: not seeded, left untouched
    Damaged,       // a reference or chain points outside its view or loops
    CommitFailed,  // a new collection could not be committed
    Outdated,      // records name persons or movies beyond the movie database
};

// Start-up's opening of the collection (see the order above). Before the
// copy it tells what the last exit could not save, removes the temporary
// files of killed saves, finishes a rewrite that a cut left (see
// file_ops.h), and refuses a file that is not a collection. On failure
// the message box is shown through the seams, `message` receives its text,
// and start-up must end. CollectionPath, WorkingCopyPath and the Tmp folder
// come from the paths; the stamps of a new collection from StampRandom().
CollectionOpenResult OpenCollection(wxString* message = nullptr);

// The same on explicit files, for tools and tests.
CollectionOpenResult OpenCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath,
                                         wxString* message = nullptr);

// The working copy's views already bound: decides new or existing, repairs
// or seeds, and runs the record pass (no copy, no file names in messages but
// `fileName`).
CollectionOpenResult PrepareBoundCollection(const wxString& fileName, wxString* message);

// Why the file is no collection that may be opened or replaced: empty when
// it is one, when it is empty (a new collection) or when it does not exist.
// A file is a collection only when its stored structure is the collection's.
wxString CollectionFileProblem(const wxString& path);
// A collection file that exists, is not empty and reads whole.
bool IsWholeCollectionFile(const wxString& path);
class c4_Storage;
bool IsCollectionStructure(c4_Storage& storage);
// The note an exit that could not save leaves for the next start.
wxString ExitFailureNotePath(const wxString& workingCopyPath);

// The pieces, for tests and benchmarks.
// Rebuilds the name order of the packs and every movie's chain of owned
// videos from the videos' movie references (videos of one movie in row
// order, from its lowest row); movies without videos get no chain.
void RepairCollectionChains();
// An empty text when every reference and chain of the collection stays
// inside its view and no chain loops; else what is damaged.
wxString CheckCollectionIntegrity();
// Fills the record indexes and the counters; false when a record names a
// person or movie beyond the database ("person" or "movie" in missingKind).
bool RunRecordPass(wxString* missingKind);
// The outdated-database message for "person" or "movie".
wxString OutdatedDatabaseMessage(const wxString& missingKind);

// Sets every value above to its state before any collection is opened.
void ResetCollectionState();
