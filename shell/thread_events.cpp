// The thread events and the queue timer's ticks, told to the windows that
// show the pictures.
#include "shell/thread_events.h"

#include "app/schema.h"
#include "app/settings.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "services/picture_index.h"
#include "services/picture_thread.h"
#include "services/thread.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"

#include <wx/timer.h>

#include <initializer_list>

namespace {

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

void ConnectPictureControlLinks()
{
    PictureControlLinks& l = ThePictureControlLinks;
    l.m_IndexDay = [](bool movies, int row) { return PictureIndexDay(movies ? DatedList::Movies : DatedList::Persons, row); };
    l.m_DayOfFile = PictureDayOfFile;
    l.m_PageTitle = [](bool movies, wxString& title) {
        if (movies && ItemPanel) {
            title = ItemPanel->TitleLine();
            return true;
        }
        if (!movies && PersonPanel) {
            title = PersonPanel->m_TitleLine;
            return true;
        }
        return false;
    };
}

