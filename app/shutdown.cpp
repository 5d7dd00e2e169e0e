// The exit sequence, the compacted exit save and the automatic backups.
#include "app/shutdown.h"

#include "app/collection.h"
#include "app/file_ops.h"
#include "app/paths.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "platform/platform.h"
#include "platform/regular_file.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The return re-reads both states instead of trusting the loops, so a picture thread that overran
// its 25 polls but ended during the worker wait still counts as stopped. With 200 ms a poll the
// whole wait is at most about 7 seconds, and nothing is slept when both are idle at once.
bool WaitForWorkersAtExit(IExitSteps& steps)
{
    // The picture thread leaves its loop when it sees the main window gone;
    // the others count themselves down when they end. Neither is waited for
    // without end: a thread stuck in a download must not keep the program.
    for (int i = 0; i < kPictureThreadPolls && steps.PictureThreadRunning(); ++i)
        steps.Sleep(kExitPollMs);
    for (int i = 0; i < kWorkerPolls && steps.RunningWorkers() != 0; ++i)
        steps.Sleep(kExitPollMs);
    return !steps.PictureThreadRunning() && steps.RunningWorkers() == 0;
}

// The first element is the program to run. The folder is joined to its switch in a single element,
// so a folder such as /opt/My Films stays one argument, "/D=/opt/My Films", despite the space.
wxArrayString InstallerArguments(const wxString& updaterPath, const wxString& programFolder)
{
    wxArrayString argv;
    argv.Add(updaterPath);
    argv.Add("/D=" + programFolder);
    return argv;
}

wxArrayString RestartArguments(const wxString& executablePath, const wxString& collectionPath)
{
    wxArrayString argv;
    argv.Add(executablePath);
    argv.Add(collectionPath);
    return argv;
}

// One of four ways out is taken after the common steps: install or restart, nothing to save, save
// failed, or saved. The outcome records how far it got; a failure text is filled only for a step
// that was due and failed.
ExitOutcome RunExitSequence(IExitSteps& steps, const ExitRequest& request)
{
    ExitOutcome outcome;
    steps.ClearMainFrame();
    steps.CloseVideoEditors();
    steps.WriteSettings();
    steps.StopQueueTimer();
    outcome.m_WorkersStopped = WaitForWorkersAtExit(steps);
    steps.SilenceLog();

    if (request.m_Kind != ExitKind::Normal) {
        // Every change was committed and copied by the saves of the run.
        if (outcome.m_WorkersStopped)
            steps.ReleaseStorages();
        // Only an install adds a backup here; a restart never does. The backup copies the
        // collection file as the last save left it, since this branch does not write the working
        // copy out.
        if (request.m_Kind == ExitKind::Install && request.m_CollectionChanged)
            outcome.m_BackedUp = steps.AddBackup(&outcome.m_BackupFailure);
        if (request.m_Kind == ExitKind::Install) {
            wxString why;
            outcome.m_Started =
                steps.StartInstaller(InstallerArguments(request.m_UpdaterPath, request.m_ProgramFolder), &why);
            if (!outcome.m_Started)
                outcome.m_StartFailure = "The new program could not be installed:\n\n" + why;
        } else {
            // StartProgram reports no reason, so the failure text names the executable instead.
            outcome.m_Started = steps.StartProgram(RestartArguments(request.m_ExecutablePath, request.m_CollectionPath));
            if (!outcome.m_Started)
                outcome.m_StartFailure = wxString::Format("The program could not be started again:\n\n%s",
                                                          request.m_ExecutablePath);
        }
        return outcome;
    }

    // Without a replaced file or a failed save there is nothing to compact, so the working copy
    // goes without a save or a backup. A failed save alone is enough to go on, because the working
    // copy may then hold changes the collection file lacks.
    if (!request.m_CollectionChanged && !request.m_SaveFailed) {
        if (outcome.m_WorkersStopped)
            steps.ReleaseWorkingCopy();
        steps.DeleteWorkingCopy();
        return outcome;
    }
    wxString reason;
    // The workers' result is passed on as the permission to release the working copy, which a
    // worker still running may be reading.
    if (!steps.SaveCollectionAtExit(outcome.m_WorkersStopped, &reason)) {
        outcome.m_Failure = reason;
        wxString error;
        // Returning here skips DeleteWorkingCopy, and that is what keeps the changes on disk; the
        // step itself only has to leave the note. The note's own failure is kept apart from the
        // save's, as only the former makes ExitReportText speak.
        if (!steps.KeepWorkingCopy(reason, &error))
            outcome.m_NoteFailure = error.empty() ? wxString("the note could not be written") : error;
        return outcome;
    }
    outcome.m_Saved = true;
    // The backup follows the save so that it copies the compacted file just put in place. Its
    // failure does not hold back the deletion, since the collection file already has the changes.
    outcome.m_BackedUp = steps.AddBackup(&outcome.m_BackupFailure);
    steps.DeleteWorkingCopy();
    return outcome;
}

// Joins up to three paragraphs with blank lines between those present. After RunExitSequence a
// failed start and a failed backup can appear together on an install, but a failed note never
// meets a failed backup, because a failed save returns before the backup.
wxString ExitReportText(const ExitOutcome& outcome, const wxString& collectionPath, const wxString& workingCopyPath)
{
    wxString text = outcome.m_StartFailure;
    if (!outcome.m_NoteFailure.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += wxString::Format("Your reelkeeping\n\n%s\n\ncould not be saved as the program closed:\n\n%s\n\nThe file "
                                "holds what the last save before put there. Your changes are kept in the working "
                                "copy\n\n%s\n\nbut the note that tells the next start about it could not be "
                                "written:\n\n%s\n\nThe next start asks what to do with that working copy.",
                                collectionPath, outcome.m_Failure, workingCopyPath, outcome.m_NoteFailure);
    }
    if (!outcome.m_BackupFailure.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += wxString::Format("No automatic backup of your reelkeeping\n\n%s\n\ncould be made:\n\n%s",
                                 collectionPath, outcome.m_BackupFailure);
    }
    return text;
}

// ---------------------------------------------------------------------------
// The compacted exit save

namespace {

// Copies the converted name into a string of its own, so the bytes outlive the temporary buffer of
// fn_str.
std::string Native(const wxString& path) { return std::string(path.fn_str()); }

// What `exitFile` must read back as: the working copy's stamps and rows.
wxString CompactedCopyProblem(const wxString& exitFile, const int32_t stamps[3])
{
    // Mode 0 opens the file read-only, so the check cannot alter what is about to replace the
    // collection.
    c4_Storage copy(Native(exitFile).c_str(), 0);
    if (!copy.IsValid())
        return wxString::Format("the compacted copy %s does not read back: %s", exitFile, wxString(copy.ErrorText()));
    if (!IsCollectionStructure(copy))
        return wxString::Format("the compacted copy %s does not read back as a reelkeeping", exitFile);
    // Only the row counts are compared, not the cells. The message counts views from 1, so index 0
    // is reported as view 1.
    for (int i = 0; i < schema::kCollectionViewCount; ++i) {
        c4_View mine = CollectionView(i);
        c4_View theirs = copy.GetAs(schema::CollectionViewDescription(i));
        if (mine.GetSize() != theirs.GetSize())
            return wxString::Format("the compacted copy %s lost rows of view %d", exitFile, i + 1);
    }
    c4_View info = copy.GetAs(schema::CollectionViewDescription(0));
    // The size is tested first, so a short info view is reported as a mismatch instead of being
    // read past its end. All three stamps need at least kInfoStampRow + 3 rows.
    for (int i = 0; i < 3; ++i)
        if (info.GetSize() <= kInfoStampRow + i || (int32_t)col::InfoValue(info[kInfoStampRow + i]) != stamps[i])
            return wxString::Format("the compacted copy %s holds other change stamps", exitFile);
    return wxString();
}

bool WriteStorageFile(const wxString& path, wxString* reason)
{
    const std::string native = Native(path);
    // A new file of the program's own: whatever bears the name is removed
    // first (no named pipe may hold the exit in its open, no link lead the
    // write elsewhere), and the file is made afresh.
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is removed and its target left alone. A
    // directory is not removed; the exclusive open below then fails on it.
    if (::lstat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(native.c_str());
    const int fd = regularfile::Open(native, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    // From here the FILE owns the descriptor and fclose closes both; only when fdopen fails must
    // the descriptor be closed by hand.
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !file)
        ::close(fd);
    // The exit file is a scratch file of the program's: the user is told
    // what could not be done, not merely which file failed.
    if (!file) {
        *reason = wxString::Format("the compacted copy of the collection could not be written to %s: %s", path,
                                   ErrnoText());
        return false;
    }
    bool ok;
    {
        // The inner block ends the stream's life before the file under it is flushed and closed.
        c4_FileStream stream(file);
        ok = WorkingCopy.SaveTo(stream);
    }
    // fflush hands the buffered bytes to the system and fsync then puts them on the disk, so the
    // order cannot be swapped. fflush and fclose stand left of the && so that they run even after
    // an earlier failure; otherwise the file would stay open.
    ok = std::fflush(file) == 0 && ok;
    ok = ok && ::fsync(fileno(file)) == 0;
    const int saved = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        errno = saved;
        *reason = wxString::Format("the compacted copy of the collection could not be written to %s: %s", path,
                                   errno ? ErrnoText() : wxString(WorkingCopy.ErrorText()));
    }
    return ok;
}

} // namespace

bool WriteCompactedCollection(const wxString& exitFile, const wxString& collectionPath, const int32_t stamps[3],
                              bool releaseWorkingCopy, wxString* reason)
{
    wxString why;
    errno = 0;
    if (!WriteStorageFile(exitFile, &why)) {
        *reason = why;
        ::unlink(Native(exitFile).c_str());
        return false;
    }
    // The check comes before the release and the replacement, so a bad copy leaves both the
    // collection file and the open working copy untouched.
    why = CompactedCopyProblem(exitFile, stamps);
    if (!why.empty()) {
        *reason = why;
        ::unlink(Native(exitFile).c_str());
        return false;
    }
    // The release must wait until here because WriteStorageFile saves from this very storage. It
    // drops the handle only; the file on disk stays for the case that the replacement fails.
    if (releaseWorkingCopy)
        WorkingCopy = c4_Storage();
    const CheckedReplaceResult replaced = ReplaceCollectionFile(exitFile, collectionPath, stamps, &why);
    // The compacted copy is needed no more: put in place it is gone already
    // (renamed), copied onto another file system or refused it would stay
    // in Tmp for nothing. The working copy keeps the changes when it failed.
    ::unlink(Native(exitFile).c_str());
    switch (replaced) {
    // Both results mean the new file is in place, so the caller goes on to the backup and deletes
    // the working copy.
    case CheckedReplaceResult::Replaced:
    case CheckedReplaceResult::ReplacedNotFlushed:
        return true;
    case CheckedReplaceResult::Conflict:
        *reason = wxString::Format("another user saved %s since this program last did, so it was not replaced",
                                   collectionPath);
        return false;
    case CheckedReplaceResult::CheckFailed:
    case CheckedReplaceResult::Failed:
        break;
    }
    *reason = wxString::Format("the compacted copy could not be put in place of %s: %s", collectionPath, why);
    return false;
}

// ---------------------------------------------------------------------------
// Backups

wxString BackupName(const wxString& fileName, int n)
{
    if (n <= 1)
        return fileName;
    const wxString number = wxString::Format("%d", n);
    const size_t length = fileName.length();
    // A length of at least 6 leaves one character before the ending: for n = 2, "a.reel" becomes
    // "a2.reel". The bare name ".reel" falls through both dot tests, as its dot is at position 0,
    // and becomes ".reel2".
    if (length >= 6 && fileName[length - 5] == '.')
        return fileName.Left(length - 5) + number + fileName.Right(5);
    const int dot = fileName.Find('.', true);
    if (dot > 0)
        return fileName.Left(dot) + number + fileName.Mid(dot);
    return fileName + number;
}

wxString AddBackup(const wxString& collectionPath, const wxString& backupsFolder, wxString* error)
{
    if (!MakeDirs(backupsFolder)) {
        if (error)
            *error = wxString::Format("%s: %s", backupsFolder, ErrnoText());
        return wxString();
    }
    const wxString name = wxFileName(collectionPath).GetFullName();
    for (int n = 1; n < 1000000; ++n) {
        const wxString candidate = Path(backupsFolder) / BackupName(name, n);
        struct stat st {};
        // Any entry counts as taken, even a link whose target is gone, since lstat does not follow
        // it.
        if (::lstat(Native(candidate).c_str(), &st) == 0)
            continue;
        wxString why;
        if (CopyToNewFile(collectionPath, candidate, &why))
            return candidate;
        // Another program may take the name between the lstat and the copy. This test depends on
        // errno from CopyToNewFile, so no other call may come between them.
        if (errno == EEXIST)
            continue; // taken meanwhile: the next number
        if (error)
            *error = why;
        return wxString();
    }
    if (error)
        *error = wxString::Format("%s: no free backup name", backupsFolder);
    return wxString();
}

// ---------------------------------------------------------------------------
// The program's steps

void CProgramExitSteps::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Messages below the fatal level are dropped from here on.
void CProgramExitSteps::SilenceLog() { wxLog::SetLogLevel(wxLOG_FatalError); }

void CProgramExitSteps::ReleaseStorages()
{
    MovieDatabase = c4_Storage();
    WorkingCopy = c4_Storage();
    PricesFile = c4_Storage();
}

void CProgramExitSteps::ReleaseWorkingCopy() { WorkingCopy = c4_Storage(); }

bool CProgramExitSteps::StartProgram(const wxArrayString& argv) { return Platform().StartProcess(argv); }

// Empty until an install is asked for; StartInstaller tests it first, because calling an empty
// std::function throws.
std::function<bool(const wxArrayString& argv, wxString* why)> InstallerAtExit;

bool CProgramExitSteps::StartInstaller(const wxArrayString& argv, wxString* why)
{
    if (!InstallerAtExit) {
        *why = "No verified installer was waiting.";
        return false;
    }
    return InstallerAtExit(argv, why);
}

// The scratch file uses the same path that ProgramExitRequest gives as the installer. The two do
// not clash within one exit, as RunExitSequence saves only on a normal exit and starts the
// installer only on an install.
bool CProgramExitSteps::SaveCollectionAtExit(bool releaseWorkingCopy, wxString* reason)
{
    return WriteCompactedCollection(GetUpdaterFilePath(), CollectionPath, CurrentChangeStamps, releaseWorkingCopy,
                                    reason);
}

bool CProgramExitSteps::AddBackup(wxString* error)
{
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    return !::AddBackup(CollectionPath, GetDir(FolderKind::Backups), error).empty();
}

void CProgramExitSteps::DeleteWorkingCopy() { ::unlink(Native(WorkingCopyPath).c_str()); }

bool CProgramExitSteps::KeepWorkingCopy(const wxString& reason, wxString* error)
{
    // The named buffer keeps the UTF-8 bytes alive while the note's string is built from them.
    const wxScopedCharBuffer bytes = reason.utf8_str();
    // Not flushed to its folder is still written: the next start finds it
    // unless the system fails meanwhile, and then asks all the same.
    return WriteFileAtomically(ExitFailureNotePath(WorkingCopyPath), std::string(bytes.data(), bytes.length()),
                               error) != ReplaceResult::Failed;
}

// Copies the program's globals at the moment of the call, so it has to be built after the last
// save of the run; later changes to the flags do not reach the request.
ExitRequest ProgramExitRequest(ExitKind kind)
{
    ExitRequest r;
    r.m_Kind = kind;
    r.m_CollectionChanged = CollectionChanged;
    r.m_SaveFailed = CollectionSaveFailed;
    r.m_UpdaterPath = GetUpdaterFilePath();
    r.m_ProgramFolder = ProgramFolder;
    r.m_ExecutablePath = ExecutablePath;
    r.m_CollectionPath = CollectionPath;
    return r;
}

wxString ProgramExitReportText(const ExitOutcome& outcome)
{
    return ExitReportText(outcome, CollectionPath, WorkingCopyPath);
}
