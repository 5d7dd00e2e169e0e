// The disk scan's engine: a breadth-first walk of a folder (and, when asked,
// of its subfolders at every depth) that matches every video file, and every
// DVD, Blu-ray or AVCHD folder as one video, to a movie of the database and,
// in a real scan, records each match as an owned video of its movie.
//
// The walk is a plain object that does its work in steps: its owner calls
// Step with a deadline, and the walk returns by then. What it finds about
// each item (already recorded, matched to a movie, not addable) is an
// outcome; a CScanTally turns outcomes into counters, report lines and, in a
// real scan, recorded videos. The tally runs on the thread that owns the
// collection (the GUI thread), since the recording writes the working copy's
// views; the walk and its matching only read the folders and the movie
// database, so CScanWorker runs them on a thread of its own and hands the
// outcomes over, and the window stays responsive however long one folder
// listing or one match takes.
//
// Paths keep their real case from start to end (the file operations, the
// report and the recorded location); only the disc-folder endings, the
// extensions and the already-recorded test compare the letters A-Z without
// case. Symbolic links to folders are never followed, and a folder reached a
// second time (a bind mount) is not walked again, so a loop cannot make the
// work list grow without end.
#pragma once

#include <wx/string.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// The 22 extensions taken as video files, lower case, in their fixed order;
// built once per process.
const std::vector<wxString>& ScanExtensions();
// Whether the extension, A-Z lower-cased, is one of ScanExtensions.
bool IsScanExtension(const wxString& extension);

// The text with the letters A-Z lower-cased and every other character kept.
wxString LowerAsciiLetters(const wxString& text);

// The disc tag of a folder path: "VIDEO_TS", "BDMV" or "AVCHD" when the path,
// A-Z lower-cased, ends with "video_ts", "bdmv" or "avchd" (tested in this
// order); "" for any other folder.
wxString DiscTagOfFolder(const wxString& path);

// `folder` + "/" + `name`, with one separator however `folder` ends.
wxString JoinScanPath(const wxString& folder, const wxString& name);

// The name a disc folder is matched by: the name of the folder that holds it,
// "" when it stands at the root.
wxString DiscItemName(const wxString& discPath);

// One thing the walk looks at: a file, or a disc folder as a whole.
struct ScanItem {
    wxString m_Path;      // the real path
    wxString m_Name;      // file name without its extension, or DiscItemName
    wxString m_Extension; // A-Z lower-cased; "" for a disc
    wxString m_DiscTag;   // "" for a file
    // Why the item can be no video of the collection although its name says
    // it is one (not a regular file, a broken link, a name that is not
    // UTF-8); "" for an ordinary item.
    wxString m_Refusal;
    // The path as the report shows it when m_Path cannot tell it: the name
    // that is not UTF-8 stands in m_Path in its escaped form already, which
    // escaping again would garble. "" for every other item.
    wxString m_ReportPath;
    bool IsDisc() const { return !m_DiscTag.empty(); }
    // The media-type text of the recorded video: the tag or the extension.
    wxString MediaType() const { return IsDisc() ? m_DiscTag : m_Extension; }
};

// The recent-language item that a recorded video gets: the text of the
// collection's language whose row is the first recently used language
// (info row kInfoRecentLanguagesRow), ended by 0xA4; row 0 (the silent entry)
// when none was used or the row is outside the table.
wxString RecentLanguageItem();

// Why the collection could not hold the item as a video ("" when it can):
// a path with characters that its texts cannot keep, or with a control
// character (a line feed in a location would split every list it is in).
wxString ScanItemUnstorableReason(const ScanItem& item);

// Records the item as a new owned single video of the movie (mode
// kStoreNewVideo, one disc, the recent language) through SaveVideoRecord.
// False with the reason when it was not recorded; a path the collection
// cannot hold is refused before anything is written, and without a message
// window of its own (the scan lists it in its report).
bool RecordScannedVideo(const ScanItem& item, int movieRow, wxString* why);

// What the walk asks of the rest of the program. Empty members take the real
// ones: a ScanMatcher of the scan's own, RecordScannedVideo. A worker calls
// m_Match on its thread, m_Record on the GUI thread.
struct ScanWalkLinks {
    std::function<int(const wxString& name)> m_Match;
    std::function<bool(const ScanItem& item, int movieRow, wxString* why)> m_Record;
};

struct ScanCounts {
    unsigned int m_Added = 0;    // matched to a movie (recorded, or would be in a preview)
    unsigned int m_Already = 0;  // already recorded in the collection under that path
    unsigned int m_Failed = 0;   // matched to no movie, or not recordable
    unsigned int m_Examined = 0; // every file and disc folder looked at
};

// What the walk found about one item, or about a folder it could not read.
struct ScanOutcome {
    enum Kind { Already, NoMovie, NotStorable, Matched, FolderNote };
    Kind m_Kind = NoMovie;
    ScanItem m_Item;   // for FolderNote: m_Path is the folder
    int m_Movie = 0;   // Matched
    wxString m_Reason; // NoMovie, NotStorable, FolderNote: why, in the report's words
    size_t m_Folder = 0; // the folder's place in the walk's order (0: the chosen one)
};

// Counters, report lines and recording from the outcomes, in order.
class CScanTally {
public:
    // In a real scan a Matched outcome is recorded through `record`; one it
    // refuses counts as failed with its reason.
    void Apply(const ScanOutcome& outcome, bool preview,
               const std::function<bool(const ScanItem&, int, wxString*)>& record);

    ScanCounts m_Counts; // m_Examined stays 0: the walk counts those
    unsigned int m_Recorded = 0;
    // The movie of each recorded video, in the order recorded.
    std::vector<int> m_RecordedMovies;
    // Per matched item its path, "=> " with the movie, and an empty line;
    // per item that cannot be added its path and why; per folder that could
    // not be read its path and reason.
    wxString m_AddedText;
    wxString m_NotAddedText;
};

class CScanWalk {
public:
    // Starts a walk of `folder`. The set of recorded locations is taken from
    // the collection here, once for the whole scan (so on the GUI thread).
    // Without a sink the walk applies its outcomes to a tally of its own as
    // it goes (one thread); with one, each outcome goes to the sink instead.
    CScanWalk(const wxString& folder, bool includeSubfolders, bool preview, ScanWalkLinks links = {},
              std::function<void(ScanOutcome&&)> sink = {});
    ~CScanWalk();
    CScanWalk(const CScanWalk&) = delete;
    CScanWalk& operator=(const CScanWalk&) = delete;

    // Works until the deadline has passed (at least one unit of work: a few
    // folder entries or one item) or the walk has ended; true while work
    // remains.
    bool Step(std::chrono::steady_clock::time_point deadline);
    // Steps until the end (tests and benchmarks).
    void RunToEnd();

    // Abort: the walk ends once the folder in hand is done.
    void RequestAbort() { m_AbortRequested = true; }
    // The window goes: the walk ends after the item in hand.
    void StopNow() { m_StopNow = true; }

    bool Ended() const { return m_Ended; }
    bool AbortRequested() const { return m_AbortRequested; }
    bool Preview() const { return m_Preview; }
    bool IncludeSubfolders() const { return m_IncludeSubfolders; }
    // The own tally's counts (without a sink), with the examined items.
    ScanCounts Counts() const;
    unsigned int Examined() const { return m_Examined; }
    // Videos recorded by this walk (0 in a preview).
    unsigned int RecordedCount() const { return m_Tally.m_Recorded; }
    // The chosen folder, as the window shows it throughout.
    const wxString& ChosenFolder() const { return m_Chosen; }
    // The folder being walked now.
    const wxString& CurrentFolder() const { return m_Current; }
    // Report lines: per matched item its path, "=> " with the movie, and an
    // empty line; per item that cannot be added its path and why; per folder
    // that could not be read its path and the reason.
    const wxString& AddedText() const { return m_Tally.m_AddedText; }
    const wxString& NotAddedText() const { return m_Tally.m_NotAddedText; }
    // How many folders were listed (for the benchmark's figures).
    size_t FoldersListed() const { return m_FoldersListed; }

private:
    struct Listing;

    void StartNextFolder();
    void ListSome(int entries);
    void EndListing();
    void HandleItem(const ScanItem& item);
    void Emit(ScanOutcome&& outcome);
    void NoteUnreadable(const wxString& folder, int error);
    bool SeenFolder(dev_t device, ino_t inode);
    // At the walk's end: the matcher of its own goes.
    void ReleaseMatcher();

    wxString m_Chosen;
    wxString m_Current;
    bool m_IncludeSubfolders;
    bool m_Preview;
    ScanWalkLinks m_Links;
    struct MatcherHolder;
    std::unique_ptr<MatcherHolder> m_Matcher;

    std::function<void(ScanOutcome&&)> m_Sink;
    // Set by the GUI thread while a worker walks.
    std::atomic<bool> m_AbortRequested{false};
    std::atomic<bool> m_StopNow{false};
    bool m_Ended = false;
    bool m_Started = false;

    // Folders still to walk, in the order found, and the next one's index.
    std::vector<wxString> m_WorkList;
    size_t m_NextFolder = 0;
    std::set<std::pair<dev_t, ino_t>> m_SeenFolders;
    std::unique_ptr<Listing> m_Listing;
    // The items of the folder in hand and the next one's index.
    std::vector<ScanItem> m_Items;
    size_t m_NextItem = 0;

    // Recorded locations, A-Z lower-cased (UTF-8), and the ones this scan added.
    std::unordered_set<std::string> m_RecordedLocations;

    CScanTally m_Tally;
    unsigned int m_Examined = 0;
    size_t m_FoldersListed = 0;
};

// A walk on a thread of its own. The worker lists the folders and matches
// the names; the GUI thread's Drain applies the outcomes in order (counts,
// report lines and the recording), so the collection is only ever touched
// by the GUI thread. The destructor stops the walk and joins the thread
// before anything it uses goes.
class CScanWorker {
public:
    // Made on the GUI thread (the walk takes the recorded locations then).
    CScanWorker(const wxString& folder, bool includeSubfolders, bool preview, ScanWalkLinks links = {});
    ~CScanWorker();
    CScanWorker(const CScanWorker&) = delete;
    CScanWorker& operator=(const CScanWorker&) = delete;

    void Start();
    // Abort: what the worker found beyond the folder whose outcomes are
    // being applied is dropped, and the walk ends after that folder.
    void RequestAbort();
    // The window goes: nothing more is applied, the walk ends after the
    // item in hand.
    void StopNow();
    // Waits for the thread to end (after StopNow it ends after the item in hand).
    void Join();

    // GUI thread: applies the outcomes that came in, one after another
    // until `timeIsUp` says so after one (the scan window asks the clock its
    // timers run on, so that a test's manual clock decides the slices as it
    // decides the window's steps); true once the walk has ended and every
    // outcome is applied.
    bool Drain(const std::function<bool()>& timeIsUp);

    const CScanTally& Tally() const { return m_Tally; }
    bool Preview() const { return m_Preview; }
    const wxString& ChosenFolder() const { return m_Chosen; }
    // The folder the worker is in, and the items it examined, as published.
    wxString CurrentFolder();
    unsigned int Examined();
    size_t FoldersListed();

private:
    void Run();

    const wxString m_Chosen;
    const bool m_Preview;
    std::function<bool(const ScanItem&, int, wxString*)> m_Record;
    std::unique_ptr<CScanWalk> m_Walk; // the worker's once started
    std::thread m_Thread;

    std::mutex m_Mutex; // guards what follows
    std::condition_variable m_Room; // the queue has room again, or the walk stops
    std::deque<ScanOutcome> m_Queue;
    bool m_Stopping = false;
    bool m_Ended = false;
    wxString m_Current;
    unsigned int m_Examined = 0;
    size_t m_FoldersListed = 0;

    // GUI thread only.
    CScanTally m_Tally;
    size_t m_AppliedFolder = 0;
    bool m_Aborted = false;
    bool m_Stopped = false;
};
