// The row pictures of the menus of videos on sale (kinds 12 and 13): the
// cover of each row from the picture cache, the request of a missing one,
// the refresh when it arrives, and the enlarged picture of the hovered row.
#include "ui/context_menu.h"

#include "ui/bitmaps.h"
#include "app/jpeg_check.h"
#include "app/picture_names.h"
#include "app/startup.h"
#include "app/picture_requests.h"
#include "ui/globals.h"
#include "ui/menu_layout.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"

#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>

namespace {

// A cached JPEG, or an invalid bitmap; a file that does not load is
// deleted, so that it is asked for again in a later run.
wxBitmap LoadCachedJpeg(const wxString& path)
{
    if (!wxFileExists(path))
        return wxBitmap();
    // The image stays invalid unless both the read and the decode succeed, so the one test below
    // covers a refused read as well as damaged data.
    wxImage image;
    std::string bytes;
    wxString why;
    if (ReadPictureFile(std::string(path.fn_str()), 5 * 1024 * 1024, bytes, why)) {
        // Keeps wxWidgets from reporting a failed decode to the user; the log is quiet only until
        // the end of this block.
        wxLogNull quiet;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        image.LoadFile(in, wxBITMAP_TYPE_JPEG);
    }
    if (!image.IsOk()) {
        RemovePictureFile(path);
        return wxBitmap();
    }
    return wxBitmap(image);
}

} // namespace

// Returns the row's state letter: 'n' no picture exists, 's' the small file is cached, 'b' only
// the big one is, 'd' a request is under way, '?' undecided. The order matters: a picture known to
// be missing is never requested again, and a cached file of either size spares the request.
char CContextMenu::DecideRowPicture(int row)
{
    const MenuItem& item = m_Items[row];
    // Videos come first and packs follow from m_FirstPackRow on: with m_FirstPackRow 3 and five
    // rows, rows 0 to 2 are 'm' and rows 3 and 4 are 'k'.
    const bool pack = row >= m_FirstPackRow;
    const char kind = pack ? 'k' : 'm';
    const int table = pack ? PictureTablePacks : PictureTableVideos;
    const wxString id = PictureId(item.m_RecordId);
    if (IsPictureMissing(kind, item.m_RecordId))
        return 'n';
    if (wxFileExists(GetPictureFileName(id, table, PictureSmall, wxString())))
        return 's';
    if (wxFileExists(GetPictureFileName(id, table, PictureBig, wxString())))
        return 'b';
    // Until the index is ready nothing is queued and the row stays '?', which the two request
    // handlers below pass over, as they only update rows in state 'd'.
    if (PictureIndexReady.load()) {
        // A request already pending is not queued twice, but the row still becomes 'd' so that it
        // takes the picture when that request ends.
        if (!IsPicturePending(kind, id))
            QueuePictureRequest(wxString("s") + kind + id);
        return 'd';
    }
    return '?';
}

// False when the file has vanished since the state was decided or does not decode. m_PicturePath
// is left on the path tried in either case.
bool CContextMenu::LoadRowPicture(int row, char state, wxBitmap& bitmap)
{
    const bool pack = row >= m_FirstPackRow;
    m_PicturePath = GetPictureFileName(PictureId(m_Items[row].m_RecordId), pack ? PictureTablePacks : PictureTableVideos,
                                       state == 'b' ? PictureBig : PictureSmall, wxString());
    bitmap = LoadCachedJpeg(m_PicturePath);
    return bitmap.IsOk();
}

// Draws in buffer coordinates, without the scroll offset. An invalid bitmap is the way to ask for
// the no-picture image.
void CContextMenu::DrawThumbnail(wxDC& dc, int row, const wxBitmap& bitmap)
{
    const int top = row * m_RowHeight;
    const wxBitmap& source = bitmap.IsOk() ? bitmap : NoPictureBitmap;
    if (!source.IsOk())
        return;
    // The picture is stretched to the frame's inside whatever its proportions: with m_ThumbWidth
    // 19 it is 20 x 26, which just fills the 22 x 28 frame within its one-pixel border.
    const wxImage scaled = source.ConvertToImage().Scale(m_ThumbWidth + 1, 26, wxIMAGE_QUALITY_BILINEAR);
    dc.DrawBitmap(wxBitmap(scaled), 6, top + 3, false);
}

void CContextMenu::DrawRowPicture(wxDC& dc, int row)
{
    const int top = row * m_RowHeight;
    dc.SetPen(wxPen(wxColour(137, 166, 224)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(5, top + 2, 22, 28);
    char state = DecideRowPicture(row);
    if (state == '?' || state == 'd') {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(238, 243, 251)));
        dc.DrawRectangle(6, top + 3, m_ThumbWidth + 1, 26);
    } else if (state == 'n') {
        DrawThumbnail(dc, row, wxBitmap());
    } else if (LoadRowPicture(row, state, m_PictureBitmap)) {
        DrawThumbnail(dc, row, m_PictureBitmap);
    } else {
        // The file existed but could not be loaded; storing 'n' rather than 's' or 'b' records
        // that the row has no picture to show.
        state = 'n';
        DrawThumbnail(dc, row, wxBitmap());
    }
    // Writes in place, so m_PictureStates must already hold a character for this row.
    m_PictureStates[row] = state;
}

void CContextMenu::DrawPendingMarks()
{
    if (!IsShown() || (PictureZoom && PictureZoom->IsShown()))
        return;
    // The marks are drawn by the paint handler over the buffer: only their
    // squares are repainted, with the mark's present phase.
    for (int i = 0; i < m_RowCount && i < static_cast<int>(m_PictureStates.length()); ++i)
        if (m_PictureStates[i] == 'd')
            RefreshRect(wxRect(9, m_ScrollOffset + i * m_RowHeight + 9, 16, 16), false);
}

namespace {

// The kind letter and record id taken from a request's text; zeros stand for what could not be
// read.
struct RequestParts {
    char m_Kind = 0;
    int m_Id = 0;
};

// Undoes the text built in DecideRowPicture: "sk12" gives kind 'k' and id 12. Reading stops at the
// first character that is not a digit, and with no digits the id stays 0.
RequestParts ReadRequest(const wxString& request)
{
    RequestParts p;
    if (request.length() < 3)
        return p;
    p.m_Kind = static_cast<char>(request[1].GetValue());
    long id = 0;
    wxString digits;
    for (size_t i = 2; i < request.length() && request[i] >= '0' && request[i] <= '9'; ++i)
        digits += request[i];
    if (digits.ToLong(&id))
        p.m_Id = static_cast<int>(id);
    return p;
}

} // namespace

void CContextMenu::OnPictureFailed(const wxString& request)
{
    const RequestParts r = ReadRequest(request);
    const bool pack = r.m_Kind == 'k';
    // The kind limits the search to its own half of the rows, since a video and a pack may have
    // the same record id. The end is exclusive.
    const int from = pack ? m_FirstPackRow : 0, to = pack ? m_RowCount : m_FirstPackRow;
    bool changed = false;
    for (int i = from; i < to && i < static_cast<int>(m_PictureStates.length()); ++i) {
        // The loop goes on after a match, because several rows can wait for the same id.
        if (m_PictureStates[i] != 'd' || m_Items[i].m_RecordId != r.m_Id || !IsItem(i))
            continue;
        m_PictureStates[i] = 'n';
        // The DC lives for one pass only, so the buffer is no longer selected into it when the
        // window is repainted.
        wxMemoryDC dc(m_BackBuffer);
        DrawThumbnail(dc, i, wxBitmap());
        changed = true;
    }
    if (changed)
        Refresh(false);
}

void CContextMenu::OnPictureDownloaded(const wxString& request)
{
    const RequestParts r = ReadRequest(request);
    const bool pack = r.m_Kind == 'k';
    const int from = pack ? m_FirstPackRow : 0, to = pack ? m_RowCount : m_FirstPackRow;
    bool hovered = false, changed = false;
    for (int i = from; i < to && i < static_cast<int>(m_PictureStates.length()); ++i) {
        if (m_PictureStates[i] != 'd' || m_Items[i].m_RecordId != r.m_Id || !IsItem(i))
            continue;
        // Requests are made for the small picture, so the arrived file is looked for under that
        // size; if it does not load, the state falls back to 'n' below.
        m_PictureStates[i] = 's';
        m_PicturePath = GetPictureFileName(PictureId(r.m_Id), r.m_Kind == 'm' ? PictureTableVideos : PictureTablePacks,
                                           PictureSmall, wxString());
        m_PictureBitmap = LoadCachedJpeg(m_PicturePath);
        if (!m_PictureBitmap.IsOk())
            m_PictureStates[i] = 'n';
        wxMemoryDC dc(m_BackBuffer);
        DrawThumbnail(dc, i, m_PictureBitmap);
        changed = true;
        if (i == m_Selection) {
            // ShowHoverPicture goes by this copy, not by m_PictureStates, so it has to be brought
            // up to date before the call.
            m_HoverPictureState = static_cast<char>(m_PictureStates[i].GetValue());
            hovered = true;
        }
    }
    if (changed)
        Refresh(false);
    // Done after the loop, so the zoom starts at most once and with the buffer released.
    if (hovered)
        ShowHoverPicture();
}

void CContextMenu::ShowHoverPicture()
{
    if (!IsShown() || !PictureZoom || m_Selection < 0 || m_Selection >= m_RowCount || !IsItem(m_Selection))
        return;
    const char state = m_HoverPictureState;
    // Only a cached picture can grow; a row that is waiting, undecided or without a picture shows
    // nothing.
    if (state != 's' && state != 'b')
        return;
    const int id = m_Items[m_Selection].m_RecordId;
    const bool pack = m_Selection >= m_FirstPackRow;
    const wxString path = GetPictureFileName(PictureId(id), pack ? PictureTablePacks : PictureTableVideos,
                                             state == 'b' ? PictureBig : PictureSmall, wxString());
    // Loaded afresh from the cache at full size, as the buffer holds only the shrunken thumbnail.
    const wxBitmap bitmap = LoadCachedJpeg(path);
    if (!bitmap.IsOk())
        return;
    m_ZoomWidth = bitmap.GetWidth();
    m_ZoomHeight = bitmap.GetHeight();
    FitHoverPicture(m_ZoomWidth, m_ZoomHeight);
    const wxPoint screen = ClientToScreen(wxPoint(0, 0));
    const int anchorX = screen.x + 24;
    // The middle of the hovered row on the screen: with rows 32 high, selection 3, scroll offset
    // -64 and the window's top at 200, it is 112 - 64 + 200 = 248.
    const int anchorY = static_cast<int>((m_Selection + 0.5) * m_RowHeight + m_ScrollOffset + screen.y);
    const ZoomFrames frames = MenuZoomFrames(m_ZoomWidth, m_ZoomHeight, anchorX, anchorY, WorkAreaHeight);
    if (frames.m_LastFrame < 0)
        return; // no larger than its thumbnail: nothing to grow to
    // m_LastFrame is an index, not a count, so the loop includes it: a value of 5 copies six
    // frames.
    for (int k = 0; k <= frames.m_LastFrame; ++k) {
        ZoomStepX[k] = frames.m_X[k];
        ZoomStepY[k] = frames.m_Y[k];
        ZoomStepWidth[k] = frames.m_Width[k];
        ZoomStepHeight[k] = frames.m_Height[k];
    }
    ZoomLastStep = frames.m_LastFrame;
    PictureZoom->m_Bitmap = bitmap;
    PictureZoom->m_FirstStep = 0;
    PictureZoom->m_Id = id;
    // These flags are shared with the zoom window's other uses, so they are reset along with the
    // steps before StartZoom.
    ZoomWaitingForBig = false;
    ZoomShowsRolePicture = false;
    // Contains is case-sensitive, so only lower-case text in OsDescription matches.
    PictureZoom->StartZoom(OsDescription.Contains("nt 5.1") || OsDescription.Contains("xp"));
}
