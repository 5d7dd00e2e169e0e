// Saving the collection: new change stamps, a commit of the working copy, and
// the replacement of the collection file by a copy of it, unless another
// writer replaced the collection file since this process last read or wrote
// it. The replacement never leaves a torn file (see file_ops.h), and the
// stamp test and the replacement run under an advisory lock on the
// collection file, so that two instances cannot both pass the test.
#pragma once

#include "app/file_ops.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

// Set once a save has replaced the collection file in this run; read at exit.
extern bool CollectionChanged;
// Set when the last save did not reach the collection file (a conflict or a
// failure), cleared by the next that does; the exit then tries once more, so
// that a working copy holding changes is never deleted unsaved.
extern bool CollectionSaveFailed;

enum class SaveResult {
    Saved,        // the collection file holds the working copy
    SavedNotFlushed,
    Conflict,     // another writer replaced the file: nothing copied, message kind 11
    CommitFailed, // the working copy could not be written: nothing copied
    CheckFailed,  // the collection file exists but cannot be read: not overwritten
    CopyFailed,   // the collection file is as it was
};

// The save after every change (CollectionPath, WorkingCopyPath, WorkingCopy).
// Failures and conflicts are shown through the seams and leave
// CollectionChanged as it was; the working copy keeps the change either way.
SaveResult SaveCollection();
SaveResult SaveCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath);

// The stamps of a collection file's info rows 2 to 4 (missing rows read as
// 0); false when the file cannot be opened as a storage.
bool ReadFileChangeStamps(const wxString& path, int32_t stamps[3]);

enum class CheckedReplaceResult {
    Replaced,
    ReplacedNotFlushed,
    Conflict,    // the file holds another writer's stamps: left as it is
    CheckFailed, // the file is no collection, or cannot be read: left as it is
    Failed,      // the lock or the copy failed: the file is as it was
};

// The one way the collection file is replaced, by a save and at exit: under
// the lock, a rewrite that a cut left is finished first; then a file that
// exists and is not empty must be a collection holding `expected` in its
// stamp rows, and only then is it replaced by a copy of `source`. `error`
// names the file and the reason of every result but Replaced.
CheckedReplaceResult ReplaceCollectionFile(const wxString& source, const wxString& collectionPath,
                                           const int32_t expected[3], wxString* error);

// How long a save (or the start) waits for another instance's save of the
// same file; five seconds.
extern int CollectionLockTimeoutMs;

// The message kind and title of the conflict frame.
constexpr int kSaveConflictMessageKind = 11;
extern const char* const SaveConflictTitle;
