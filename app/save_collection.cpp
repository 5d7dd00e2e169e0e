// Saving the collection: stamps, commit, the stamp test and the replacement
// of the collection file.
#include "app/save_collection.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/paths.h"
#include "app/schema.h"

#include <wx/filename.h>

#include <cerrno>
#include <sys/stat.h>

// A save puts three fresh random stamps into the working copy, commits it and copies it over the
// collection file, provided that file still holds the stamps known from before. SaveCollectionOnce
// runs these steps in that order and leaves the locked check and the copy to
// ReplaceCollectionFile. CurrentChangeStamps carries the known stamps from one save to the next,
// so it has to agree with what the collection file is believed to hold.
bool CollectionChanged = false;
bool CollectionSaveFailed = false;
int CollectionLockTimeoutMs = 5000;
const char* const SaveConflictTitle = "Changes could not be saved";

namespace {

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

} // namespace

// ---------------------------------------------------------------------------
// Saving

bool ReadFileChangeStamps(const wxString& path, int32_t stamps[3])
{
    // Read-only: nothing is ever written to the collection file but the copy.
    CollectionFile = c4_Storage(Native(path).c_str(), 0);
    bool ok = CollectionFile.IsValid();
    if (ok) {
        c4_View info = CollectionFile.GetAs(schema::CollectionViewDescription(0));
        const int rows = info.GetSize();
        // An info view too short to hold a stamp gives 0 for it, so such a file matches an
        // expected stamp of 0.
        for (int i = 0; i < 3; ++i)
            stamps[i] = kInfoStampRow + i < rows ? (int32_t)col::InfoValue(info[kInfoStampRow + i]) : 0;
    }
    // Lets go of the collection file before the caller replaces it; the info view has already gone
    // out of scope.
    CollectionFile = c4_Storage();
    return ok;
}

// The comparison and the copy both happen within the lock's scope, so that another instance taking
// the same lock cannot save in between. Conflict means the file was read and its stamps differ;
// CheckFailed means it could not be judged. In neither case is the copy started.
CheckedReplaceResult ReplaceCollectionFile(const wxString& source, const wxString& collectionPath,
                                           const int32_t expected[3], wxString* error)
{
    const wxString journals = wxFileName(source).GetPath(); // where older versions kept theirs
    CFileLock lock;
    if (!lock.Lock(collectionPath, CollectionLockTimeoutMs, error))
        return CheckedReplaceResult::Failed;

    wxString why;
    // Runs before the size and the stamps are read, because recovery may change the file they are
    // read from. The reason goes into a local string first, as error may be null.
    if (RecoverInterruptedRewrite(collectionPath, journals, IsWholeCollectionFile, &why) == RecoveryResult::Failed) {
        if (error)
            *error = why;
        return CheckedReplaceResult::CheckFailed;
    }
    // Zeroed at the start, so a missing file (ENOENT) counts as size 0 and skips the stamp test
    // like an empty one. Other stat errors end the save, since they do not show that the file is
    // absent.
    struct stat st {};
    if (::stat(Native(collectionPath).c_str(), &st) != 0 && errno != ENOENT) {
        if (error)
            *error = wxString::Format("%s: %s", collectionPath, ErrnoText());
        return CheckedReplaceResult::CheckFailed;
    }
    // An empty file (or the one the lock just made) is a new collection.
    if (st.st_size > 0) {
        const wxString problem = CollectionFileProblem(collectionPath);
        if (!problem.empty()) {
            if (error)
                *error = problem;
            return CheckedReplaceResult::CheckFailed;
        }
        int32_t onFile[3];
        if (!ReadFileChangeStamps(collectionPath, onFile)) {
            if (error)
                *error = wxString::Format("%s: cannot be read", collectionPath);
            return CheckedReplaceResult::CheckFailed;
        }
        // One differing stamp is enough: 7, 8, 9 on file against an expected 7, 8, 5 is a
        // conflict.
        for (int i = 0; i < 3; ++i)
            if (onFile[i] != expected[i])
                return CheckedReplaceResult::Conflict;
    }
    switch (ReplaceFileWithCopy(source, collectionPath, error)) {
    case ReplaceResult::Replaced: return CheckedReplaceResult::Replaced;
    case ReplaceResult::ReplacedNotFlushed: return CheckedReplaceResult::ReplacedNotFlushed;
    case ReplaceResult::Failed: break;
    }
    return CheckedReplaceResult::Failed;
}

namespace {

void WriteStamps(const int32_t stamps[3])
{
    // A short info view is grown before its stamp rows are indexed.
    if (CollectionInfoView.GetSize() < kCollectionInfoRows)
        CollectionInfoView.SetSize(kCollectionInfoRows);
    for (int i = 0; i < 3; ++i) {
        // The global and the view are set together, because the next save takes its expected
        // stamps from the global while the commit writes those in the view.
        CurrentChangeStamps[i] = stamps[i];
        col::InfoValue(CollectionInfoView[kInfoStampRow + i]) = stamps[i];
    }
}

void ReportFailure(const wxString& text)
{
    // At most one seam is called. With neither set the text is dropped, and the caller learns of
    // the failure only from the SaveResult.
    if (Seams().ShowSaveFailure)
        Seams().ShowSaveFailure(SaveConflictTitle, text);
    else if (Seams().ShowMessageBox)
        Seams().ShowMessageBox("Message", text);
}

} // namespace

static SaveResult SaveCollectionOnce(const wxString& collectionPath, const wxString& workingCopyPath);

SaveResult SaveCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath)
{
    const SaveResult result = SaveCollectionOnce(collectionPath, workingCopyPath);
    // Set in this wrapper so that each return path of SaveCollectionOnce is covered.
    // SavedNotFlushed counts as saved, because the collection file was replaced.
    CollectionSaveFailed = result != SaveResult::Saved && result != SaveResult::SavedNotFlushed;
    return result;
}

static SaveResult SaveCollectionOnce(const wxString& collectionPath, const wxString& workingCopyPath)
{
    // Copied before WriteStamps overwrites the global: these are the stamps the collection file is
    // expected to hold, and the ones to put back if it is not replaced.
    int32_t kept[3];
    for (int i = 0; i < 3; ++i)
        kept[i] = CurrentChangeStamps[i];

    // Stamps come from a generator seeded once from the system's entropy, so
    // that two saves in one second, here or in another instance, differ.
    int32_t fresh[3];
    for (int i = 0; i < 3; ++i)
        fresh[i] = DrawChangeStamp(StampRandom());
    // Has to precede the commit: the collection file becomes a copy of the committed working copy,
    // so stamps set later would not reach it.
    WriteStamps(fresh);

    if (!WorkingCopy.Commit()) {
        // The collection file still holds the kept stamps; so must we.
        WriteStamps(kept);
        ReportFailure(wxString::Format("Your changes could not be written to the working copy\n\n%s\n\n%s",
                                       workingCopyPath, wxString(WorkingCopy.ErrorText())));
        return SaveResult::CommitFailed;
    }

    wxString error;
    switch (ReplaceCollectionFile(workingCopyPath, collectionPath, kept, &error)) {
    case CheckedReplaceResult::Replaced:
        // Raised only once the collection file has been replaced; a successful commit to the
        // working copy alone does not raise it.
        CollectionChanged = true;
        return SaveResult::Saved;
    case CheckedReplaceResult::ReplacedNotFlushed:
        // The file was replaced, so it holds the new stamps; only its
        // durability is in doubt.
        CollectionChanged = true;
        ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\nwas saved, but the system could not confirm that it "
                                       "reached the disk:\n\n%s",
                                       collectionPath, error));
        return SaveResult::SavedNotFlushed;
    case CheckedReplaceResult::Conflict:
        // The kept stamps are not put back here, unlike in the other failures: the file no longer
        // holds that set.
        if (Seams().ShowMessageFrame)
            Seams().ShowMessageFrame(SaveConflictTitle, kSaveConflictMessageKind);
        return SaveResult::Conflict;
    case CheckedReplaceResult::CheckFailed:
        // The file was not replaced, so the next save must again expect the old stamps; expecting
        // the fresh ones would report a conflict with no other writer involved.
        WriteStamps(kept);
        ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\ncould not be read to check it before saving; it "
                                       "was not replaced. Your changes are kept in the working copy.\n\n%s",
                                       collectionPath, error));
        return SaveResult::CheckFailed;
    case CheckedReplaceResult::Failed:
        break;
    }
    // Reached when the lock could not be taken as well as when the copy failed.
    WriteStamps(kept);
    ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\ncould not be replaced; it is as it was before this "
                                   "change, which is kept in the working copy.\n\n%s",
                                   collectionPath, error));
    return SaveResult::CopyFailed;
}

SaveResult SaveCollection()
{
    return SaveCollectionFiles(CollectionPath, WorkingCopyPath);
}
