// The picture queue, the queue timer and the routing of thread events.
#include "ui/picture_queue.h"

#include "app/schema.h"
#include "app/settings.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "services/picture_thread.h"
#include "services/thread.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_zoom.h"
#include "search/search_globals.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cmath>
#include <mutex>
#include <set>
#include <unordered_set>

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

std::unordered_set<int> MissingRows[128];
std::set<std::pair<int, int>> MissingRoles;
std::set<std::pair<char, long long>> MissingBig; // (kind, row or person row x 10^7 + movie row)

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

bool Shown(const wxWindow* w) { return w && w->IsShown(); }

// Only the download mark changes from one tick to the next: the middle of
// the window (16 x 16, with a pixel of margin) is drawn again.
// (The zoom's mark stands at ((w - 12) / 2, (h - 12) / 2) of its picture,
// which lies 2 pixels in: the same place.)
void RefreshMark(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    window->RefreshRect(wxRect((size.GetWidth() - 16) / 2 - 1, (size.GetHeight() - 16) / 2 - 1, 18, 18), false);
}

bool HasRows(const CGrid* grid) { return grid && grid->m_RowCount > 0; }

void DrawMarksIfWaiting(CGrid* grid)
{
    const PictureLinks& l = ThePictureLinks;
    if (grid && l.m_Downloading && l.m_DrawDownloadMarks && l.m_Downloading(*grid))
        l.m_DrawDownloadMarks(*grid);
}

void TellGrids(std::initializer_list<CGrid*> grids, const wxString& request, bool downloaded)
{
    const PictureLinks& l = ThePictureLinks;
    const auto& tell = downloaded ? l.m_Downloaded : l.m_Failed;
    if (!tell)
        return;
    for (CGrid* grid : grids)
        if (HasRows(grid))
            tell(*grid, request);
}

// A failed download of the picture a page shows: a shown picture stays
// without the mark, anything else shows the no-picture form.
void PagePictureFailed(CPicture* picture)
{
    if (!picture)
        return;
    if (picture->m_State == CPicture::Refreshing)
        picture->m_State = picture->m_Path.EndsWith("_b.jpg") ? CPicture::BigShown : CPicture::SmallShown;
    else if (picture->m_State != CPicture::SmallShown && picture->m_State != CPicture::BigShown)
        picture->SetNoPicture();
    picture->Refresh(true);
}

int IdNumber(const wxString& text, size_t from, size_t length)
{
    long value = 0;
    text.Mid(from, length).ToLong(&value);
    return static_cast<int>(value);
}

} // namespace

void QueuePictureRequest(const wxString& request)
{
    PictureQueue.Append(request + "|");
    if (!QueueTimerRunning) {
        CFrameMainBase* main = MainFrame.load();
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
    std::lock_guard<std::mutex> lock(PostLock);
    CFrameMainBase* main = MainFrame.load();
    if (!main)
        return false;
    wxCommandEvent* event = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, id);
    event->SetString(text.Clone());
    wxQueueEvent(main, event);
    return true;
}

void DetachMainFrame(CFrameMainBase* frame)
{
    {
        std::lock_guard<std::mutex> lock(PostLock);
        if (MainFrame.load() == frame)
            MainFrame = nullptr;
    }
    // The thread sees MainFrame clear within one wait of its loop; the exit
    // waits for it with a bound.
    PictureQueue.Wake();
}

void OnQueueTimerTick(wxTimer& timer)
{
    const PictureRequestQueue::KindsWaiting waiting = PictureQueue.Waiting();
    if (waiting.m_Empty) {
        timer.Stop();
        QueueTimerRunning = false;
        return;
    }
    DownloadMarkPhase = DownloadMarkPhase == 7 ? 0 : DownloadMarkPhase + 1;
    const PictureLinks& l = ThePictureLinks;

    if (waiting.m_Movies) {
        CGrid* grid = Shown(ItemFilteredSearchPanel) ? MovieFilterGrid
                      : Shown(ItemStringSearchPanel) ? TitleSearchGrid
                                                     : FilmographyGrid;
        DrawMarksIfWaiting(grid);
        if (l.m_EditorsDrawPending)
            l.m_EditorsDrawPending('i');
        if (MoviePagePicture && MoviePagePicture->m_State > CPicture::BigShown)
            RefreshMark(MoviePagePicture);
    }
    const bool persons = waiting.m_Persons;
    if (persons || waiting.m_Roles) {
        if (Shown(PersonFilteredSearchPanel)) {
            if (persons)
                DrawMarksIfWaiting(PersonFilterGrid);
        } else if (Shown(PersonStringSearchPanel)) {
            if (persons)
                DrawMarksIfWaiting(PersonNameGrid);
        } else {
            DrawMarksIfWaiting(CastGrid);
        }
        if (PersonPagePicture && PersonPagePicture->m_State > CPicture::BigShown)
            RefreshMark(PersonPagePicture);
    }
    if (waiting.m_Covers) {
        if (MovieFilterGrid && Shown(ItemFilteredSearchPanel) && l.m_CoverDownloading && l.m_DrawCoverMarks &&
            l.m_CoverDownloading(*MovieFilterGrid))
            l.m_DrawCoverMarks(*MovieFilterGrid);
        if (l.m_MenuShowsVideos && l.m_MenuDrawPending && l.m_MenuShowsVideos())
            l.m_MenuDrawPending();
        if (l.m_EditorsDrawPending)
            l.m_EditorsDrawPending('m');
    }
    if (PictureZoom && PictureZoom->IsShown() && ZoomWaitingForBig)
        RefreshMark(PictureZoom);
}

void HandleThreadEvent(int id, const wxString& text)
{
    const PictureLinks& l = ThePictureLinks;
    if (id == PictureIndexLoadedEvent) {
        if (!PictureThread.load())
            StartPictureThread();
        if (l.m_RequestMissing)
            for (CGrid* grid : {CastGrid, FilmographyGrid, MovieFilterGrid, PersonFilterGrid})
                if (HasRows(grid))
                    l.m_RequestMissing(*grid);
        for (CPicture* picture : {MoviePagePicture, PersonPagePicture})
            if (picture && picture->m_State == CPicture::Undecided)
                picture->SetPicture(false, false);
        return;
    }
    if (id != PictureDownloadedEvent && id != PictureFailedEvent)
        return;
    PictureRequestParts parts;
    PictureQueue.RemoveAll(text);
    if (!ParsePictureRequest(text, parts))
        return;
    const bool downloaded = id == PictureDownloadedEvent;
    const int row = IdNumber(text, 2, 7);
    const int movie = parts.m_Kind == 'c' ? IdNumber(text, 9, 7) : 0;
    if (!downloaded && PictureIndexReady)
        AddMissingPicture(parts.m_Kind, row, movie, parts.m_Big);

    switch (parts.m_Kind) {
    case 'i':
        if (row == CurrentMovie && MoviePagePicture) {
            if (downloaded)
                MoviePagePicture->SetPicture(true, false);
            else
                PagePictureFailed(MoviePagePicture);
        }
        TellGrids({FilmographyGrid, TitleSearchGrid, MovieFilterGrid}, text, downloaded);
        if (l.m_EditorsFinished)
            l.m_EditorsFinished('i', text, downloaded);
        break;
    case 'p':
        if (row == CurrentPerson && PersonPagePicture) {
            if (downloaded)
                PersonPagePicture->SetPicture(true, false);
            else
                PagePictureFailed(PersonPagePicture);
        }
        TellGrids({CastGrid, PersonFilterGrid, PersonNameGrid}, text, downloaded);
        break;
    case 'c':
        if (movie == CurrentMovie)
            TellGrids({CastGrid}, text, downloaded);
        break;
    default: // 'm' and 'k'
        if (MovieFilterGrid && l.m_VideosMode && l.m_VideosMode(*MovieFilterGrid))
            TellGrids({MovieFilterGrid}, text, downloaded);
        if (l.m_MenuShowsVideos && l.m_MenuShowsVideos()) {
            const auto& tell = downloaded ? l.m_MenuDownloaded : l.m_MenuFailed;
            if (tell)
                tell(text);
        }
        if (l.m_EditorsFinished)
            l.m_EditorsFinished(parts.m_Kind, text, downloaded);
        break;
    }
}
