// Where the collection code reaches the windows, the clock and the random
// source: hooks that the window code fills when it starts, and two small
// interfaces that tests replace to make the collection deterministic.
//
// Every hook may be left empty (headless tools and tests): an empty hook is
// simply not called. The hooks run on the GUI thread, inside the collection
// operation that calls them, and must not call back into that operation.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The collection's calls into the windows.
struct CollectionSeams {
    // A plain message box (start-up, before the main window exists):
    // caption ("Fatal Error !" or "Message") and text.
    std::function<void(const wxString& caption, const wxString& text)> ShowMessageBox;
    // A message frame of the given kind (the save conflict, kind 11).
    std::function<void(const wxString& title, int messageKind)> ShowMessageFrame;
    // A save that could not be written: title and a text naming the file and
    // the reason. The working copy still holds the change. Empty: the text
    // goes to ShowMessageBox (start-up, before the main window exists).
    std::function<void(const wxString& title, const wxString& text)> ShowSaveFailure;
    // Start-up found the working copy of an earlier session holding changes
    // that the collection file lacks: the text asks whether to go on with it
    // (true) or to open the file and keep the working copy aside (false).
    // Empty: it is kept aside, and the user told through ShowMessageBox. It
    // may be called on the thread that opens the files (see CQuestionRelay).
    std::function<bool(const wxString& text)> ContinueWithWorkingCopy;

    // The movie filter's status choice (1 owned, 2 loaned, ...), -1 without a filter panel.
    std::function<int()> MovieFilterStatus;
    // Resets the filter panel's cached candidates and runs its search again.
    std::function<void()> RerunMovieFilter;
    // A movie started or stopped being owned: the movie page's header and
    // loan icon, and the grid cells of that movie, are redrawn.
    std::function<void(int movieRow, bool owned)> OwnedStateChanged;
    // The movie's owned videos or media counts changed: its owned-videos box
    // is rebuilt and the page laid out again when the movie is shown.
    std::function<void(int movieRow)> OwnedVideosChanged;
    // The movie's linked-file state changed: the video-file icon is refreshed.
    std::function<void(int movieRow)> VideoFileIconChanged;
    // Many movies got owned videos at once (a real scan, saved): the movie
    // page, when it shows one of them, is shown again from the collection as
    // after a store of the video editor, and every grid and list of movies
    // on the screen shows them as the collection now holds them.
    std::function<void(const std::vector<int>& movieRows)> MoviesChanged;
    // The window id of the active video editor, -1 when none.
    std::function<int()> ActiveEditorWindowId;
    // An owned video row was moved by a removal (from -> to): an editor open
    // on it follows.
    std::function<void(int fromRow, int toRow)> OwnedVideoRowMoved;
    // A pack element row (OwnedPackElementTable) or a pack row (OwnedPackTable)
    // was moved by a removal (from -> to). The editors' contents have already
    // followed (owned_media.h); the window redraws an editor that shows it.
    std::function<void(int fromRow, int toRow)> PackElementRowMoved;
    std::function<void(int fromRow, int toRow)> PackRowMoved;
    // A walk met a damaged collection (a cycle or a link out of its table):
    // the text names the file and what is damaged. Empty: ShowMessageBox.
    std::function<void(const wxString& title, const wxString& text)> ShowCollectionDamage;
};

// The process-wide hooks.
CollectionSeams& Seams();

// Questions that a worker thread puts to the user through the thread that
// serves them: start-up opens the files on a thread of its own while the
// GUI thread waits for it, and a question must be shown by the GUI thread.
class CQuestionRelay {
public:
    // Made on the serving thread.
    CQuestionRelay();
    ~CQuestionRelay();
    CQuestionRelay(const CQuestionRelay&) = delete;
    CQuestionRelay& operator=(const CQuestionRelay&) = delete;

    // Runs `ask` on the serving thread and returns its answer; on the
    // serving thread itself, or once Finish was called, it runs at once.
    bool Ask(const std::function<bool()>& ask);
    // On the serving thread: runs the questions put until Finish.
    void Serve();
    // On the worker, when it puts no more questions.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// Random numbers for the change stamps.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual uint32_t Next() = 0;
};

// Today's local date.
class IClock {
public:
    virtual ~IClock() = default;
    // year (e.g. 2010), month 1..12, day 1..31
    virtual void Today(int& year, int& month, int& day) const = 0;
};

// A generator seeded once from the operating system's entropy source, so
// that two processes (or two saves in one second) never share stamps.
class CEntropyRandomSource : public IRandomSource {
public:
    CEntropyRandomSource();
    ~CEntropyRandomSource() override;
    uint32_t Next() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

class CLocalClock : public IClock {
public:
    void Today(int& year, int& month, int& day) const override;
};

// The sources in use; by default the entropy generator and the local clock.
// Setting nullptr puts the default back.
IRandomSource& StampRandom();
void SetStampRandom(std::unique_ptr<IRandomSource> source);
const IClock& Clock();
void SetClock(std::unique_ptr<IClock> clock);

// A change stamp: the product of four numbers, each (next mod 30000) + 1,
// wrapping in 32 bits, so that it may be negative or 0.
int32_t DrawChangeStamp(IRandomSource& random);
