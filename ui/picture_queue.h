// The picture queue of the windows and the thread events that answer it.
//
// Who posts what: the grids, the picture controls and the pop-up menu's
// video lists append requests with QueuePictureRequest (GUI thread). The
// picture download thread takes snapshots of PictureQueue and posts one
// command event to the main window per finished request (id 1 downloaded, 0
// failed, the request text as the event's string); the probe posts id 2 once
// the picture index is loaded. Every post goes through PostThreadEvent,
// which posts nothing once the main window has detached itself, so that no
// event reaches a window being destroyed.
//
// Who drains it: CFrameMain::OnThreadEvent hands each event to
// HandleThreadEvent (shell/thread_events.h), which removes the request from the queue, records
// failures in the missing lists and tells every list, page, editor and menu
// that shows the picture. While requests are pending, the 100 ms queue timer
// turns the download mark of everything waiting (OnQueueTimerTick); the tick
// that finds the queue empty stops the timer.
//
// If nobody drains the events, requests stay in the queue and are never
// started twice; the timer keeps turning the marks until they are removed.
#pragma once

#include "app/picture_requests.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <functional>

class CFrameMainBase;
class CGrid;
class CPicture;
class wxTimer;

// ThreadEventId: the window id of a thread event.
enum ThreadEventId : int { PictureFailedEvent = 0, PictureDownloadedEvent = 1, PictureIndexLoadedEvent = 2 };

// The pending requests (GUI thread and picture thread).
extern PictureRequestQueue PictureQueue;
// Appends the request (without its end mark) and starts the queue timer
// when it is not running.
void QueuePictureRequest(const wxString& request);
// True when the picture is pending: its kind letter followed by its id is in
// the queue, whatever the size.
bool IsPicturePending(char kind, const wxString& id);

extern bool QueueTimerRunning;
// The frame of the download mark, 0 to 7, and the eight frames (16 x 16 with
// masks), built by BuildDownloadMarkFrames.
extern int DownloadMarkPhase;
extern wxBitmap DownloadMarkFrames[8];
void BuildDownloadMarkFrames();

// The pictures known to be missing in this run (ids whose download failed
// once the picture index was loaded); never requested again until the next
// start. For 'c' the person's and the movie's rows, else the row. Big
// pictures are listed apart: a big picture that failed must not hide the
// small one, but is not asked for again either.
void AddMissingPicture(char kind, int row, int movieRow = 0, bool big = false);
bool IsPictureMissing(char kind, int row, int movieRow = 0, bool big = false);
void ClearMissingPictures();

// The pictures asked for again in this run because the cached file was out
// of date: ids each followed by ";".
extern wxString RefreshedMoviePictures;
extern wxString RefreshedPersonPictures;
extern wxString RefreshedRolePictures;

// The page pictures (null until the pages make them).
extern CPicture* MoviePagePicture;
extern CPicture* PersonPagePicture;

// What the grids, the pop-up menu and the video editors offer the queue
// timer and the thread events; each is filled by its window and empty
// until then.
struct PictureLinks {
    // CGrid: ask for the page's undecided pictures; draw the download marks
    // of the item pictures and of the covers (videos mode); whether any cell
    // waits for an item picture, or for a cover; whether the grid lists
    // videos; a finished or failed request.
    std::function<void(CGrid&)> m_RequestMissing;
    std::function<void(CGrid&)> m_DrawDownloadMarks;
    std::function<void(CGrid&)> m_DrawCoverMarks;
    std::function<bool(const CGrid&)> m_Downloading;
    std::function<bool(const CGrid&)> m_CoverDownloading;
    std::function<bool(const CGrid&)> m_VideosMode;
    std::function<void(CGrid&, const wxString&)> m_Downloaded;
    std::function<void(CGrid&, const wxString&)> m_Failed;
    // The pop-up menu while it shows a video list (MenuKind above 11).
    std::function<bool()> m_MenuShowsVideos;
    std::function<void()> m_MenuDrawPending;
    std::function<void(const wxString&)> m_MenuDownloaded;
    std::function<void(const wxString&)> m_MenuFailed;
    // The open video editors: for a kind letter, their pictures and their
    // element grids; a finished (true) or failed request.
    std::function<void(char kind)> m_EditorsDrawPending;
    std::function<void(char kind, const wxString& request, bool downloaded)> m_EditorsFinished;
};
extern PictureLinks ThePictureLinks;

// The picture thread's and the probe's way to the main window: false, and
// nothing posted, once the main window is gone.
bool PostThreadEvent(int id, const wxString& text);
// Called first by the main window's destructor: clears MainFrame, so that
// no event is posted to the window afterwards, and wakes the picture thread
// so that it ends; the exit waits for it with a bound.
void DetachMainFrame(CFrameMainBase* frame);

