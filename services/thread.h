// The worker threads: short detached jobs of one `CThread` class, and the
// process-wide flags they share with the GUI thread.
//
// Who does what:
//  - The GUI thread starts every job through the starters below (the grids'
//    ShowAll, the search box, the update window, start-up and the grids'
//    idle step for the probe); none keeps the thread.
//  - List and suggestion passes fill row lists (app/row_list.h) that the
//    GUI thread reads as they grow; they post nothing. A pass stops at its
//    next batch when a newer search restarts its list, and one list is never
//    filled by two passes.
//  - The update download writes the updater file and reports through its
//    UpdateDownloadJob, which the update window polls on its timer.
//  - The probe runs the picture code's probe work and, when the index
//    loaded, sets PictureIndexReady and posts ThreadEventId 2 through
//    PostWorkerEvent to the main window, which then starts the picture
//    thread. It clears PictureProbeRunning as it ends, whatever happened.
//  - Every worker counts itself in RunningWorkers from its construction to
//    the last step of its job.
//
// Shutdown: the main window, first thing when it closes, calls StopWorkers:
// from then on no worker posts an event, passes stop at their next batch,
// the download stops within a second, and the probe work is asked to stop.
// It then waits with a bound (WaitForWorkers) and goes on; a worker still
// running after that touches only state it shares ownership of (its row
// list, its download job, the views it copied), never windows.
#pragma once

#include "app/picture_requests.h"
#include "app/row_list.h"
#include "services/download.h"
#include "storage/mk4.h"

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CThreadPictures;
class UpdateDownloadJob;

// The job of a worker. There is no kind 4; any kind not listed runs the
// probe.
enum CThreadKind {
    MovieListPass = 0,        // fill MoviesByTitle, MoviesByRating or MoviesByPopularity
    PersonListPass = 1,       // fill PersonsByName
    MovieSuggestionPass = 2,  // the rest of a bucket's title words into TitleSuggestionLevel0
    PersonSuggestionPass = 3, // the same for names into NameSuggestionLevel0
    UpdateDownload = 5,       // one update-centre file into the updater file
    PictureServerProbe = 6,   // find a picture server, load its picture index
};

// Workers count themselves here while they run; the main window waits for
// them at exit by polling it.
extern std::atomic<int> RunningWorkers;
// Set just before the probe starts, cleared by the probe when it ends.
extern std::atomic<bool> PictureProbeRunning;
// The picture download thread while it runs.
extern std::atomic<CThreadPictures*> PictureThread;
// Set by StopWorkers: every job ends at its next step.
extern std::atomic<bool> WorkersStopping;

// A detached worker thread: the object deletes itself when its job ends.
// The starters fill in what the job works on before they run it. (A plain
// system thread rather than the toolkit's, so that the thread checker sees
// every synchronisation, and the toolkit's exit does not wait for it.)
class CThread {
public:
    // Counts the worker in RunningWorkers at once, on the starting thread.
    CThread(int kind, int param);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the system thread, detached; false when that failed (the
    // object is then deleted and no longer counted).
    static bool Launch(CThread* thread);
    // Creates the system thread and runs it on its own; false when that
    // failed (the object is then the caller's, still counted).
    bool Run();

    const int m_Kind;
    // The first word row of a suggestion pass; 0 for every other kind.
    const int m_Param;

    // Passes: the chain walked from its first row along its link (after the
    // rows of its head, walked by its starter), and the writer of the list's
    // generation (it finishes the generation when the job ends, whatever
    // way).
    c4_View m_Chain;
    const c4_IntProp* m_Link = nullptr;
    int m_FirstRow = 0;
    std::vector<int> m_Walked;
    std::unique_ptr<RowList::Writer> m_Writer;
    // The update download's job.
    std::shared_ptr<UpdateDownloadJob> m_Download;

protected:
    // The job; the thread deletes the object when it returns.
    virtual void Entry();

private:
    void RunJob();
    void RunProbe();
    bool m_Counted = true;
};

// --- Starters (GUI thread) ---

// Starts the pass that fills one of the four ordered lists, when nobody has
// claimed it yet; false when the list is already filled or being filled.
// When no thread can be started the pass runs on the calling thread.
bool StartListPass(RowList& list);

// Starts a pass that walks `link` of `chain` from the row that row 0 names
// into `list`, when the list is untouched (StartListPass names the chain of
// each ordered list); false when the list is already claimed. The first
// rows (more than a first page of any grid) are published before it
// returns; a worker walks the rest.
bool StartChainPass(const c4_View& chain, const c4_IntProp& link, RowList& list, int kind = MovieListPass);

// Builds level 0 of a word search for the first typed character's bucket:
// empties the kind's level-0 suggestion list, appends the first six words of
// the bucket's word chain itself and, when the bucket holds more, starts a
// suggestion pass for the rest from the seventh word. Returns the bucket's
// word count, which the list will hold once the pass ends (0 for a bucket
// outside the index).
int StartSuggestions(bool movies, int bucket);

// Starts the download of `url` into `file` (the updater file) through
// `proxy` (empty: direct; the update window passes ProxyAddress while the
// probe's ProxyInUse is set). The job is returned running; when no thread can
// be started it is returned already ended, with the reason.
std::shared_ptr<UpdateDownloadJob> StartUpdateDownload(const wxString& url, const wxString& file,
                                                       const wxString& proxy,
                                                       const TransferLimits& limits = DefaultTransferLimits);
// The same for a job the caller made (and set up) itself.
void LaunchUpdateDownload(const std::shared_ptr<UpdateDownloadJob>& job);

// Starts the probe (PictureProbeRunning is already set by the caller).
void StartPictureServerProbe();

// --- The probe's work and the workers' events ---

// The probe's own work (find a picture server, load its index), set by the
// picture code before the first probe. It runs on the probe's worker, should
// end soon once `stop` is set, and returns true when the index is loaded.
// Without it a probe finds nothing.
using PictureProbeWork = std::function<bool(const std::atomic<bool>& stop)>;
void SetPictureProbeWork(PictureProbeWork work);

// Where worker events go (the main window's thread-safe event queue): set
// by the windowed program before the first probe. StopWorkers drops it.
using WorkerEventPoster = std::function<void(int threadEventId, const wxString& text)>;
void SetWorkerEventPoster(WorkerEventPoster poster);
// Posts one event with a ThreadEventId; false when nobody receives events
// (not set yet, or the program is closing). Any thread.
bool PostWorkerEvent(int threadEventId, const wxString& text = wxString());

// --- Shutdown ---

// Asks every worker to stop and makes PostWorkerEvent refuse from now on;
// once it returns, no worker event is being posted. Called first thing by
// the closing main window.
void StopWorkers();
// Waits until RunningWorkers is 0, looking every 10 ms, for at most `bound`;
// true when no worker runs any more.
bool WaitForWorkers(std::chrono::milliseconds bound);
// Lets workers run again after StopWorkers (tests only).
void ResumeWorkers();
