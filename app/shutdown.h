// The end of the program, as the main window's destructor runs it, and the
// automatic backups of the collection.
//
// The order matters and is the one RunExitSequence follows:
//  1. the main-window pointer is cleared: the picture thread sees it gone
//     and ends, and no worker posts to the window any more;
//  2. the open video editors are closed (edits not applied are lost);
//  3. the settings are written (a list mode of -1 becomes 0);
//  4. the picture-queue timer is stopped;
//  5. the picture thread and then the other workers are waited for, each
//     wait bounded (WaitForWorkersAtExit);
//  6. the toolkit's log is silenced;
//  7. an install or a restart releases the storages, adds a backup on
//     install when the collection was saved, and starts the installer or the
//     program again from an argument list; the working copy stays;
//     a normal exit, when the collection was saved (or a save failed) during
//     the run, writes the working copy compacted to the exit file, checks
//     that it reads back as the same collection, puts it over the collection
//     file under the same lock and stamp test as every save, adds a backup,
//     and deletes the working copy. When any of that fails, the collection
//     file keeps what the last save put there, the working copy stays, and a
//     note tells the next start (which asks the user what becomes of that
//     working copy, as it does whenever one holds more than the file). What
//     the next start cannot learn, a note that could not be written or a
//     backup that failed, the exit tells itself (ExitReportText).
// Storages are released only when every worker has ended: a worker still
// running after the bound may still read them.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>

enum class ExitKind { Normal, Install, Restart };

// The steps of the exit, so that tests run the sequence over fakes. The
// program's own steps are CProgramExitSteps (files) plus the main window's.
class IExitSteps {
public:
    virtual ~IExitSteps() = default;
    virtual void ClearMainFrame() = 0;
    virtual void CloseVideoEditors() = 0;
    virtual void WriteSettings() = 0;
    virtual void StopQueueTimer() = 0;
    virtual bool PictureThreadRunning() = 0;
    virtual int RunningWorkers() = 0;
    virtual void Sleep(int milliseconds) = 0;
    virtual void SilenceLog() = 0;
    // The three storages (movie database, working copy, prices).
    virtual void ReleaseStorages() = 0;
    virtual void ReleaseWorkingCopy() = 0;
    virtual bool StartProgram(const wxArrayString& argv) = 0;
    // The program installer the update window verified; false with the
    // reason when it did not start.
    virtual bool StartInstaller(const wxArrayString& argv, wxString* why)
    {
        if (StartProgram(argv))
            return true;
        *why = "It could not be started.";
        return false;
    }
    // The compacted working copy over the collection file; false with the
    // reason when the collection file was left as it was.
    virtual bool SaveCollectionAtExit(bool releaseWorkingCopy, wxString* reason) = 0;
    // False with the reason when no backup could be added.
    virtual bool AddBackup(wxString* error) = 0;
    virtual void DeleteWorkingCopy() = 0;
    // Leaves the working copy and a note for the next start; false with the
    // reason when the note could not be written.
    virtual bool KeepWorkingCopy(const wxString& reason, wxString* error) = 0;
};

// The bounds of the waits at exit, in polls of kExitPollMs.
constexpr int kExitPollMs = 200;
constexpr int kPictureThreadPolls = 25; // five seconds for the picture thread
constexpr int kWorkerPolls = 10;        // two seconds for the other workers

// Polls the picture thread, then the other workers, each at most its bound.
// True when neither runs any more.
bool WaitForWorkersAtExit(IExitSteps& steps);

struct ExitRequest {
    ExitKind m_Kind = ExitKind::Normal;
    bool m_CollectionChanged = false; // a save replaced the collection file in this run
    bool m_SaveFailed = false;        // the last save did not reach the collection file
    wxString m_UpdaterPath;           // the installer (install exit)
    wxString m_ProgramFolder;         // its target folder
    wxString m_ExecutablePath;        // the program (restart exit)
    wxString m_CollectionPath;        // its first argument
};

// What happened, for tests and the caller.
struct ExitOutcome {
    bool m_WorkersStopped = false;
    bool m_Saved = false;     // the collection file holds the compacted copy
    bool m_BackedUp = false;
    bool m_Started = false;   // the installer or the program was started
    wxString m_StartFailure;  // why it was not, empty otherwise
    wxString m_Failure;       // why the exit save failed, empty otherwise
    wxString m_BackupFailure; // why the backup that was due failed
    wxString m_NoteFailure;   // why the note for the next start could not be written
};

ExitOutcome RunExitSequence(IExitSteps& steps, const ExitRequest& request);

// What the user must be told as the program ends: an installer or a restart
// that did not start, a backup that failed, and an exit save that failed
// when the next start will not know of it (its note could not be written).
// Empty when there is nothing to tell.
wxString ExitReportText(const ExitOutcome& outcome, const wxString& collectionPath,
                        const wxString& workingCopyPath);

// The argument lists of the two exits that start a program.
wxArrayString InstallerArguments(const wxString& updaterPath, const wxString& programFolder);
wxArrayString RestartArguments(const wxString& executablePath, const wxString& collectionPath);

// ---------------------------------------------------------------------------
// The file work of the exit, on explicit paths.

// Writes the working copy as one compacted storage to `exitFile` (flushed),
// checks that the file reads back as a collection with the same stamps and
// row counts, optionally releases the working copy, and replaces the
// collection file by it under the lock, only while the collection file holds
// `stamps` (see ReplaceCollectionFile). False with the reason otherwise.
bool WriteCompactedCollection(const wxString& exitFile, const wxString& collectionPath, const int32_t stamps[3],
                              bool releaseWorkingCopy, wxString* reason);

// The name of backup n (1 the plain name) of a collection file name: n goes
// before a five-character ending such as ".reel", else before the last
// extension, else at the end.
wxString BackupName(const wxString& fileName, int n);

// Adds one backup of the collection file to the folder: the first free name
// of BackupName's series; no backup is ever overwritten. The path written,
// or empty with `error`.
wxString AddBackup(const wxString& collectionPath, const wxString& backupsFolder, wxString* error = nullptr);

// The program installer that an install exit starts, detached, with the
// argument list; false with the reason. The update window sets it when the
// user asks for the install; unset, an install exit starts nothing and says
// so.
extern std::function<bool(const wxArrayString& argv, wxString* why)> InstallerAtExit;

// The program's file steps on the program's paths (CollectionPath,
// WorkingCopyPath, the updater file, the Backups folder) and storages; the
// window steps are left to the main window, which derives from it.
class CProgramExitSteps : public IExitSteps {
public:
    void Sleep(int milliseconds) override;
    void SilenceLog() override;
    void ReleaseStorages() override;
    void ReleaseWorkingCopy() override;
    bool StartProgram(const wxArrayString& argv) override;
    bool StartInstaller(const wxArrayString& argv, wxString* why) override;
    bool SaveCollectionAtExit(bool releaseWorkingCopy, wxString* reason) override;
    bool AddBackup(wxString* error) override;
    void DeleteWorkingCopy() override;
    bool KeepWorkingCopy(const wxString& reason, wxString* error) override;
};

// The request of the running program for an exit of that kind.
ExitRequest ProgramExitRequest(ExitKind kind);
// ExitReportText on the program's paths.
wxString ProgramExitReportText(const ExitOutcome& outcome);
