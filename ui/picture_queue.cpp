// The picture queue, the missing pictures and the posting of thread events.
#include "ui/picture_queue.h"

#include "app/schema.h"
#include "app/settings.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cmath>
#include <mutex>
#include <set>
#include <unordered_set>

// Keeps the requests for pictures still to come and the record of those that failed, and carries
// thread events to the main window. QueuePictureRequest fills PictureQueue and starts the 100 ms
// timer; AddMissingPicture later notes a failure, in a set for quick lookups and, for small
// pictures, also as a row of a view. PostThreadEvent and DetachMainFrame share PostLock, which
// settles whether an event still finds a window to go to.
PictureRequestQueue PictureQueue;
bool QueueTimerRunning = false;
int DownloadMarkPhase = 0;
wxBitmap DownloadMarkFrames[8];
wxString RefreshedMoviePictures, RefreshedPersonPictures, RefreshedRolePictures;
CPicture* MoviePagePicture = nullptr;
CPicture* PersonPagePicture = nullptr;
PictureLinks ThePictureLinks;

namespace {

std::mutex PostLock; // MainFrame as the posting threads see it

// Indexed directly by the kind letter's character code, so a negative char must be turned away
// before it is used as an index.
std::unordered_set<int> MissingRows[128];
std::set<std::pair<int, int>> MissingRoles;
std::set<std::pair<char, long long>> MissingBig; // (kind, row or person row x 10^7 + movie row)

// Row 12 with movie row 345 gives 120000345. Keys stay distinct as long as movie rows lie between
// 0 and 9999999.
long long BigKey(int row, int movieRow) { return static_cast<long long>(row) * 10000000LL + movieRow; }

c4_View* MissingView(char kind)
{
    switch (kind) {
    case 'i': return &MissingMoviePictures;
    case 'p': return &MissingPersonPictures;
    case 'c': return &MissingRolePictures;
    case 'm': return &MissingVideoPictures;
    default: return &MissingPackPictures;
    }
}

} // namespace

void QueuePictureRequest(const wxString& request)
{
    PictureQueue.Append(request + "|");
    if (!QueueTimerRunning) {
        CFrameMainBase* main = MainFrame.load();
        // Without a main window the request stays queued and the flag stays false, so a later
        // request tries the timer again.
        if (!main)
            return;
        QueueTimerRunning = true;
        main->m_QueueTimer.Start(100);
    }
}

bool IsPicturePending(char kind, const wxString& id) { return PictureQueue.IsPending(wxString(kind) + id); }

void BuildDownloadMarkFrames()
{
    // A ring of eight dots whose shading turns by one dot per frame, from
    // the darkest (58,74,181) to the lightest (143,156,243).
    for (int frame = 0; frame < 8; ++frame) {
        wxImage image(16, 16);
        image.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 255);
        for (int dot = 0; dot < 8; ++dot) {
            // Adding 8 keeps the remainder from going negative. The lightest shade, 7, falls on
            // dot 7 in frame 0 and on dot 0 in frame 1, so the ring turns clockwise.
            const int shade = (dot - frame + 8) % 8;
            const unsigned char r = 58 + (143 - 58) * shade / 7, g = 74 + (156 - 74) * shade / 7,
                                b = 181 + (243 - 181) * shade / 7;
            const double angle = dot * M_PI / 4;
            const double cx = 7.5 + 5.5 * std::sin(angle), cy = 7.5 - 5.5 * std::cos(angle);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 3.2)
                        image.SetRGB(x, y, r, g, b);
        }
        image.SetMaskColour(255, 0, 255);
        DownloadMarkFrames[frame] = wxBitmap(image);
    }
}

void AddMissingPicture(char kind, int row, int movieRow, bool big)
{
    if (big) {
        MissingBig.emplace(kind, BigKey(row, movieRow));
        return;
    }
    c4_View& view = *MissingView(kind);
    if (kind == 'c') {
        // A pair already in the set leaves here, so the view gets no second row for it.
        if (!MissingRoles.emplace(row, movieRow).second)
            return;
        c4_Row r;
        col::DatabaseRow(r) = row;
        col::Ref(r) = movieRow;
        view.Add(r);
        return;
    }
    if (kind < 0 || !MissingRows[static_cast<int>(kind)].insert(row).second)
        return;
    c4_Row r;
    col::DatabaseRow(r) = row;
    view.Add(r);
}

bool IsPictureMissing(char kind, int row, int movieRow, bool big)
{
    if (big)
        return MissingBig.count({kind, BigKey(row, movieRow)}) != 0;
    if (kind == 'c')
        return MissingRoles.count({row, movieRow}) != 0;
    return kind >= 0 && MissingRows[static_cast<int>(kind)].count(row) != 0;
}

void ClearMissingPictures()
{
    for (auto& rows : MissingRows)
        rows.clear();
    MissingRoles.clear();
    MissingBig.clear();
    for (char kind : {'i', 'p', 'c', 'm', 'k'})
        MissingView(kind)->SetSize(0);
}

bool PostThreadEvent(int id, const wxString& text)
{
    // Held until the event is queued; otherwise the window could detach and be destroyed between
    // the load and the post.
    std::lock_guard<std::mutex> lock(PostLock);
    CFrameMainBase* main = MainFrame.load();
    if (!main)
        return false;
    wxCommandEvent* event = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, id);
    // The clone gives the event a string buffer of its own, not one shared across threads.
    event->SetString(text.Clone());
    wxQueueEvent(main, event);
    return true;
}

void DetachMainFrame(CFrameMainBase* frame)
{
    {
        std::lock_guard<std::mutex> lock(PostLock);
        // A frame that is not the current main window leaves the pointer alone.
        if (MainFrame.load() == frame)
            MainFrame = nullptr;
    }
    // The thread sees MainFrame clear within one wait of its loop; the exit
    // waits for it with a bound.
    PictureQueue.Wake();
}
