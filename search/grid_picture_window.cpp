// CGrid's pictures: the state letters read from the real queue, missing
// lists, cache and picture index, the cells' pictures drawn from small
// scaled copies, the requests of the idle step, the download marks, the
// finished and failed downloads, and the hover zoom.
#include "search/grid.h"
#include "ui/glyph_text.h"

#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/schema.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "search/page_links.h"
#include "services/picture_index.h"
#include "app/picture_requests.h"
#include "services/thread.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <unordered_map>

namespace {

wxColour Colour(const GridRgb& c) { return wxColour(c.r, c.g, c.b); }

// The cache root with its separator, without making it (only lookups
// happen here), worked out again only when the program's folders change:
// a page looks up two or three files a cell.
const wxString& CacheRootText()
{
    // These two statics live across calls: the folder text seen last and the root worked out from
    // it. Callers get a reference to the shared root, so CacheFile copies it before appending to
    // it.
    static wxString folders, root;
    const wxString now = ProgramPaths::GetAppData();
    // On the first call both texts are empty. If the folder text were empty too, the comparison
    // alone would find no change, so the test for an empty root makes sure the path is built.
    if (now != folders || root.empty()) {
        folders = now;
        Path path = GetDirPath(FolderKind::Images);
        path / "RivuzoDev";
        root = wxString(path) + "/";
    }
    return root;
}

// The cached file of a picture, named as GetPictureFileName names it; empty
// before the program's folders are known (nothing is cached then).
wxString CacheFile(char kind, const wxString& id, bool big)
{
    // The subfolder comes from characters 5 and 6 of the id, so an id of fewer than seven
    // characters cannot name a file. Callers take the empty result as nothing cached.
    if (!ProgramPaths::IsInitialized() || id.length() < 7)
        return wxString();
    // Built once, with their separators, so that later calls only append text.
    static const wxString folders[4] = {PictureTableFolder(0) + "/", PictureTableFolder(1) + "/",
                                        PictureTableFolder(2) + "/", PictureTableFolder(3) + "/"};
    wxString file = CacheRootText();
    file.reserve(file.length() + 40);
    file += folders[std::clamp(PictureTableOfKind(kind), 0, 3)];
    // Pictures are spread over subfolders by two characters of the id: "0123456" gives "56", and
    // so the small file 56/0123456.jpg below the table's folder.
    file += id.Mid(5, 2);
    file += '/';
    file += id;
    file += big ? wxS("_b.jpg") : wxS(".jpg");
    return file;
}

// The queue, the missing lists, the cache and the index as the letters see
// them.
class CachePictureSource : public GridPictureSource {
public:
    bool Missing(char kind, int row, int movieRow) const override { return IsPictureMissing(kind, row, movieRow); }
    bool Pending(char kind, const wxString& id) const override { return IsPicturePending(kind, id); }
    bool Cached(char kind, const wxString& id, bool big) const override
    {
        const wxString path = CacheFile(kind, id, big);
        return !path.empty() && PictureFileExists(path.utf8_string());
    }
    int CachedDay(char kind, const wxString& id, bool big) const override
    {
        return PictureDayOfFile(CacheFile(kind, id, big));
    }
    bool IndexReady() const override { return PictureIndexReady.load(); }
    int IndexDay(char kind, int row) const override
    {
        // Roles and movies have dated lists of their own; every other kind letter is looked up in
        // the persons list.
        return PictureIndexDay(kind == 'c' ? DatedList::Roles : kind == 'i' ? DatedList::Movies : DatedList::Persons,
                               row);
    }
    void Queue(const wxString& request) override { QueuePictureRequest(request); }
    wxString& Refreshed(char kind) override
    {
        return kind == 'c' ? RefreshedRolePictures : kind == 'i' ? RefreshedMoviePictures : RefreshedPersonPictures;
    }
};

// It has no state of its own, so one object serves every grid.
CachePictureSource TheSource;

// The no-picture image scaled once to the thumbnail size, so that a page
// does not scale it again for every cell.
const wxBitmap& ScaledNoPicture(const wxBitmap& source, int width, int height)
{
    // An entry is known by the address of its source bitmap and the scaled size; the pixels are
    // not compared.
    struct Cached {
        const wxBitmap* source = nullptr;
        int width = 0, height = 0;
        wxBitmap bitmap;
    };
    static Cached cache[3];
    for (Cached& c : cache)
        if (c.source == &source && c.width == width && c.height == height)
            return c.bitmap;
    // Each no-picture image has a slot of its own, the third taking whatever is neither the movie
    // nor the person one. A new size overwrites the slot, so the returned reference is good only
    // until the same image is asked for in another size.
    Cached& slot = cache[&source == &NoMoviePictureBitmap ? 0 : &source == &NoPersonPictureBitmap ? 1 : 2];
    slot.source = &source;
    slot.width = width;
    slot.height = height;
    // Without a usable source or size the slot keeps an invalid bitmap, which is why the caller
    // tests IsOk before drawing.
    if (source.IsOk() && width > 0 && height > 0)
        slot.bitmap = wxBitmap(source.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_BILINEAR));
    else
        slot.bitmap = wxBitmap();
    return slot.bitmap;
}

// The cells' pictures, decoded and scaled once: a page that comes back, a
// hover or a selection change draws them again without touching the JPEG.
// An entry holds while its file keeps its time and size, so that a picture
// renamed into place by a download is decoded anew.
class Thumbnails {
public:
    // False when the file is missing or does not decode.
    bool Get(const wxString& path, int width, int height, wxBitmap& bitmap)
    {
        // The file is looked at on every call, also for a picture already held, because its time
        // and size decide whether the held copy still counts.
        struct stat st;
        if (path.empty() || stat(path.fn_str(), &st) != 0)
            return false;
        // The size is part of the key, so one file drawn at two thumbnail sizes has two entries.
        const std::string key = path.utf8_string() + "|" + std::to_string(width) + "x" + std::to_string(height);
        // The time is taken in nanoseconds, so that a file replaced within the same second can
        // still be told from the one before it.
        const long long stamp = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        auto it = m_Entries.find(key);
        if (it != m_Entries.end()) {
            if (it->second.m_Stamp == stamp && it->second.m_Size == st.st_size) {
                // Splicing moves the list node to the front without invalidating iterators, so the
                // one stored in the entry stays right.
                m_Use.splice(m_Use.begin(), m_Use, it->second.m_Use);
                bitmap = it->second.m_Bitmap;
                return true;
            }
            // The file has changed. The list node goes first, since its iterator is stored in the
            // entry that the next line destroys.
            m_Use.erase(it->second.m_Use);
            m_Entries.erase(it);
        }
        wxImage image;
        // A failed decode stores nothing, so the next call tries the file again.
        if (!LoadPictureImage(path, image))
            return false;
        bitmap = wxBitmap(image.Scale(width, height, wxIMAGE_QUALITY_BILINEAR));
        // Making room before the insertion keeps the count at Capacity or below. The back of the
        // list is the key unused for longest; it must leave the map before the list drops the
        // text.
        if (m_Entries.size() >= Capacity) {
            m_Entries.erase(m_Use.back());
            m_Use.pop_back();
        }
        // The key goes to the front first, so that begin() on the next line is this entry's own
        // node.
        m_Use.push_front(key);
        m_Entries[key] = Entry{stamp, static_cast<long long>(st.st_size), bitmap, m_Use.begin()};
        return true;
    }

private:
    static constexpr size_t Capacity = 600; // a few pages of the largest grid
    struct Entry {
        long long m_Stamp = 0;
        long long m_Size = 0;
        wxBitmap m_Bitmap;
        std::list<std::string>::iterator m_Use;
    };
    // The map and the list hold the same keys, one node for each entry. Whatever adds to or
    // removes from one must do the same to the other.
    std::unordered_map<std::string, Entry> m_Entries;
    std::list<std::string> m_Use; // most recently used first
};

Thumbnails TheThumbnails;

// The grids' answers to the queue timer and the thread events.
void InstallPictureLinks()
{
    PictureLinks& l = ThePictureLinks;
    // One set of links serves all grids, as each function is given its grid. The first link
    // doubles as the mark that they are installed.
    if (l.m_RequestMissing)
        return;
    l.m_RequestMissing = [](CGrid& grid) { grid.RequestMissingPictures(); };
    // Without a device context the marks' places are only invalidated. This link covers the item
    // pictures, the next one the covers of the videos mode.
    l.m_DrawDownloadMarks = [](CGrid& grid) { grid.DrawDownloadMarks(nullptr, true, false); };
    l.m_DrawCoverMarks = [](CGrid& grid) { grid.DrawDownloadMarks(nullptr, false, true); };
    l.m_Downloading = [](const CGrid& grid) { return grid.PicturesDownloading(); };
    l.m_CoverDownloading = [](const CGrid& grid) { return grid.CoversDownloading(); };
    l.m_VideosMode = [](const CGrid& grid) { return grid.m_VideosMode; };
    l.m_Downloaded = [](CGrid& grid, const wxString& request) { grid.OnPictureDownloaded(request); };
    l.m_Failed = [](CGrid& grid, const wxString& request) { grid.OnPictureFailed(request); };
}

// The steps' x or y: the first and last clamped to the work area, the
// others in a line between them.
void PlaceSteps(int* at, const int* size, int n, int limit, const std::function<int(int)>& wanted)
{
    // Each end keeps five pixels free at the far edge of the work area. The outer max wins when
    // the picture is larger than the area, so it then starts at 0.
    auto clampStep = [&](int j) { return std::max(0, std::min(wanted(j), limit - size[j] - 5)); };
    const int first = clampStep(0), last = clampStep(n);
    at[0] = first;
    at[n] = last;
    // Only the ends are clamped, and the steps between lie on one line, so the pop-up does not
    // change direction halfway. From 100 to 40 with n = 3 they are 100, 80, 60, 40. With n = 0 the
    // loop does not run, so nothing is divided by zero.
    for (int j = 1; j < n; ++j)
        at[j] = first + (last - first) * j / n;
}

} // namespace

void CGrid::SetUpPictures()
{
    InstallPictureLinks();
    // When wxWidgets is set to send idle events only to windows that ask for them, OnIdle depends
    // on this style.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_IDLE, &CGrid::OnIdle, this);
}

GridPictureKind CGrid::PictureKind() const
{
    // The videos mode is tested first, so it decides whatever m_ListsMovies says.
    if (m_VideosMode)
        return GridPictureKind::Videos;
    if (m_ListsMovies)
        return GridPictureKind::Movies;
    return m_SearchGrid ? GridPictureKind::Persons : GridPictureKind::Cast;
}

// Turns a cell of the drawn page into what the picture states need to know of it. A cell before
// the first drawing, past the end of the list or without an item gives a cell with nothing filled
// in, so callers test m_Valid.
GridPictureCell CGrid::PictureCellAt(int i) const
{
    GridPictureCell c;
    if (m_DrawnBase == -999 || i < 0)
        return c;
    // Page cells count from the first drawn line: with base 4 and 5 columns, cell 2 is list cell
    // 22.
    const int g = m_DrawnBase * m_Columns + i;
    if (g >= m_RowCount)
        return c;
    c.m_Item = ItemAt(g);
    c.m_Valid = c.m_Item >= 0;
    if (!c.m_Valid)
        return c;
    if (m_VideosMode) {
        c.m_GroupStart = IsGroupStart(i);
        const int offer = RowIdAt(g);
        // An offer takes its cover from its group, so rows without a cover of their own still show
        // one. Whether it is a pack is read from the group's first row, not from the offer itself.
        c.m_Cover = m_OfferGroups.GroupCover(offer);
        const int first = m_OfferGroups.GroupFirstRow(offer);
        c.m_Pack = first >= 0 && first < PriceChanges.GetSize() && col::PackRef(PriceChanges[first]) != 0;
    } else if (PictureKind() == GridPictureKind::Cast && !m_BoundList && g < m_Rows.GetSize()) {
        // The last digit of the profession decides: 1, 11 and 21 count as acting, 12 does not.
        c.m_ActingRole = col::Profession(m_Rows[g]) % 10 == 1;
    }
    return c;
}

GridPictureStates CGrid::PictureStates()
{
    return GridPictureStates(PictureKind(), m_PictureState, m_SecondPictureState, m_RolePictureState);
}

// One 'd' anywhere in the state string is enough. Item pictures and covers have separate strings
// and so separate answers.
bool CGrid::PicturesDownloading() const { return m_PictureState.find('d') != std::string::npos; }
bool CGrid::CoversDownloading() const { return m_SecondPictureState.find('d') != std::string::npos; }

GridCellPicture CGrid::ResolvePictures(int i, GridCellPicture* cover)
{
    return PictureStates().Resolve(i, PictureCellAt(i), CurrentMovie, TheSource, cover);
}

// The cover's place is worked out from m_CellY, so the cell's rectangle must be current when this
// is called.
void CGrid::DrawCellPictures(wxDC& dc, int i, int px, int py, bool withCover)
{
    GridCellPicture cover;
    const GridCellPicture main = ResolvePictures(i, withCover ? &cover : nullptr);
    // The cover ends just left of the price column: with that column at 400 and a width of 39 it
    // starts at 358 and covers the pixels up to 396.
    if (withCover)
        DrawCellPicture(dc, i, cover, true, PriceColumnX - m_ThumbWidth - 3, m_CellY + 1);
    DrawCellPicture(dc, i, main, false, px, py);
}

void CGrid::DrawCellPicture(wxDC& dc, int i, const GridCellPicture& p, bool cover, int px, int py)
{
    const int W = m_ThumbWidth, T = m_ThumbHeight;
    const wxBitmap& none = cover ? NoPictureBitmap
                           : m_VideosMode || m_ListsMovies ? NoMoviePictureBitmap
                                                           : NoPersonPictureBitmap;
    // A copy, because a file that cannot be used turns the letter into 'n' below and the drawing
    // then goes on with the no-picture image.
    char letter = p.m_Letter;
    wxBitmap picture;
    // 's' stands for the small cached file and 'b' for the big one; both are scaled to the same
    // thumbnail size.
    if (letter == 's' || letter == 'b') {
        const wxString path = CacheFile(p.m_Kind, p.m_Id, letter == 'b');
        if (!TheThumbnails.Get(path, W, T, picture)) {
            // Downloads are renamed into place whole, so a file that does not
            // decode is damaged: it goes, and the next visit asks again.
            if (!path.empty())
                RemovePictureFile(path);
            // The new letter must go into the string the old one came from: the cover's, the role
            // picture's or the item's own. Otherwise a later drawing would go on believing in the
            // file.
            std::string& text = cover ? m_SecondPictureState : p.m_Role ? m_RolePictureState : m_PictureState;
            if (i < static_cast<int>(text.size()))
                text[i] = 'n';
            letter = 'n';
        }
    }
    if (letter == '?' || letter == 'd') {
        // Only pages are drawn with their pictures, straight into the pixels.
        if (FillPixels(dc, px, py, W, T, Colour(gridcolours::Placeholder)))
            return;
        // Reached when the pixels could not be filled directly. The transparent pen keeps a border
        // from being drawn around the placeholder.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Colour(gridcolours::Placeholder)));
        dc.DrawRectangle(px, py, W, T);
        return;
    }
    if (letter == 'n') {
        const wxBitmap& scaled = ScaledNoPicture(none, W, T);
        if (scaled.IsOk())
            dc.DrawBitmap(scaled, px, py, false);
        return;
    }
    dc.DrawBitmap(picture, px, py, false);
    // Role pictures carry a label to tell them from the person's own picture, but only where the
    // thumbnail is at least 36 pixels wide.
    if (p.m_Role && W >= 36) {
        const int x = m_CellX, y = m_CellY, w = m_CellWidth;
        // The label starts near the picture's left edge, wherever the style puts the picture. With
        // x = 100, w = 200 and W = 40 it is at 104 for style 0, 183 for style 2 and 263 for style
        // 1.
        const int lx = m_Style == 0 ? x + 4 : m_Style == 2 ? x + (w - W) / 2 + 3 : x + w - W + 3;
        static wxFont label;
        static int made = 0;
        // The font is made again only when the text resolution changes, not for every cell.
        if (made != TextResolutionGeneration()) {
            made = TextResolutionGeneration();
            label = AtLayoutSize(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma")));
        }
        dc.SetFont(label);
        dc.SetTextForeground(Colour(gridcolours::RoleLabel));
        DrawRowText(dc, "char", lx, y + T - 13 + TextTopShift(dc));
    }
}

// ---- Requests --------------------------------------------------------------

void CGrid::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_PicturesWanted)
        return;
    // Cleared before the requests are made, so that a wish raised while they run is kept for the
    // next idle event.
    m_PicturesWanted = false;
    RequestPicturesWhenReady();
}

void CGrid::RequestPicturesWhenReady()
{
    if (PictureIndexReady.load()) {
        RequestMissingPictures();
    } else if (!PictureProbeRunning.load()) {
        // Set before the probe starts, so that further idle events do not start a second one.
        // Nothing is requested in this step.
        PictureProbeRunning = true;
        StartPictureServerProbe();
    }
}

void CGrid::RequestMissingPictures()
{
    if (m_RowCount <= 0 || m_DrawnBase == -999)
        return;
    // The list cells from the first drawn one to the end, worked out in 64 bits so that the
    // product cannot overflow. 103 rows, base 20 and 5 columns leave 3. A base beyond the end of
    // the list gives a negative number, which the clamp turns into 0.
    const long long cells = static_cast<long long>(m_RowCount) - static_cast<long long>(m_DrawnBase) * m_Columns;
    PictureStates().RequestMissing(static_cast<int>(std::clamp<long long>(cells, 0, INT_MAX)),
                                   [this](int i) { return PictureCellAt(i); }, CurrentMovie, TheSource);
}

void CGrid::OnPictureDownloaded(const wxString& request)
{
    if (m_RowCount <= 0 || m_DrawnBase == -999)
        return;
    // The states are brought up to date first and name the cells concerned; only those are drawn
    // again.
    const std::vector<int> cells = PictureStates().Downloaded(request, [this](int i) { return PictureCellAt(i); });
    for (int i : cells) {
        DrawCell(i, nullptr, true, false);
        // A zoom open over this cell was made from the earlier file, so it is built again from the
        // new one.
        if (i == m_HoverRow && PictureZoom && PictureZoom->IsShown())
            ShowHoverZoom();
    }
}

void CGrid::OnPictureFailed(const wxString& request)
{
    if (m_RowCount <= 0 || m_DrawnBase == -999)
        return;
    const std::vector<int> cells =
        PictureStates().Failed(request, [this](int i) { return PictureCellAt(i); }, TheSource);
    for (int i : cells)
        DrawCell(i, nullptr, true, false);
}

// ---- Download marks ----------------------------------------------------------

wxRect CGrid::DownloadMarkRect(int i, bool cover)
{
    const int W = m_ThumbWidth, T = m_ThumbHeight, H = m_RowHeight;
    // Fills m_CellX, m_CellY and m_CellWidth, so it must come before they are read.
    CellRect(i);
    const int x = m_CellX, y = m_CellY, w = m_CellWidth;
    if (cover)
        return wxRect(PriceColumnX - W / 2 - 10, y + H / 2 + m_PixelOffset - 7, 16, 16);
    // The mark sits about the middle of the picture, and m_PixelOffset takes it from the back
    // buffer to the window. Style 0 with x = 0, W = 40, y = 52, H = 54 and an offset of -10 gives
    // 14, 63. With the picture above the texts the height that counts is the thumbnail's, not the
    // line's.
    switch (m_Style) {
    case 0: return wxRect(x + W / 2 - 6, y + H / 2 + m_PixelOffset - 6, 16, 16);
    case 1: return wxRect(x + w - W / 2 - 8, y + H / 2 + m_PixelOffset - 6, 16, 16);
    default: return wxRect(x + w / 2 - 7, y + T / 2 + m_PixelOffset - 1, 16, 16);
    }
}

// With a device context the marks are painted into it. Without one their places are invalidated,
// and the paint event that follows brings the current frame.
void CGrid::DrawDownloadMarks(wxDC* dc, bool items, bool covers)
{
    if (m_DrawnBase == -999 || m_RowCount <= 0)
        return;
    const long long left = static_cast<long long>(m_RowCount) - static_cast<long long>(m_DrawnBase) * m_Columns;
    // Neither the state string nor the list may be overrun. If the list now ends before the drawn
    // base, n is negative and the loop does nothing.
    const int n = static_cast<int>(std::min<long long>(static_cast<long long>(m_PictureState.size()), left));
    const wxBitmap& mark = DownloadMarkFrames[std::clamp(DownloadMarkPhase, 0, 7)];
    // One line more than the page, because a scroll position between two lines shows part of
    // another: 6 lines of 5 columns give 35 cells.
    const int cellsShown = (m_RowsPerPage + 1) * m_Columns;
    for (int i = 0; i < n && i < cellsShown; ++i) {
        for (bool cover : {false, true}) {
            // n bounds only the item string, so the cover string needs a length check of its own.
            if (cover ? !(covers && m_VideosMode && i < static_cast<int>(m_SecondPictureState.size()) &&
                          m_SecondPictureState[i] == 'd')
                      : !(items && m_PictureState[i] == 'd'))
                continue;
            const wxRect r = DownloadMarkRect(i, cover);
            if (dc) {
                if (mark.IsOk())
                    dc->DrawBitmap(mark, r.x, r.y, true);
            } else {
                // The background is not erased, which avoids flicker while the mark is animated.
                RefreshRect(wxRect(r).Inflate(1), false);
            }
        }
    }
}

// ---- Hover zoom --------------------------------------------------------------

char CGrid::HoveredPictureLetter() const
{
    const int i = m_HoverRow;
    // A cell outside the string counts as one without a picture.
    auto at = [i](const std::string& text) { return i >= 0 && i < static_cast<int>(text.size()) ? text[i] : 'n'; };
    if (m_VideosMode)
        return m_HoverOverVideo ? at(m_SecondPictureState) : at(m_PictureState);
    const char main = at(m_PictureState);
    // In a list of persons the role picture's letter answers when the person's own picture is not
    // on disk.
    if (!m_ListsMovies && main != 's' && main != 'b')
        return at(m_RolePictureState);
    return main;
}

// Picks the picture under the pointer, works out every step's size and place, and only then starts
// the pop-up. Each early return leaves the pop-up unstarted: during a scroll request, while the
// zoom is blocked, or when no file is there to show.
void CGrid::ShowHoverZoom()
{
    const int base = m_DrawnBase == -999 ? 0 : m_DrawnBase * m_Columns;
    if (!PictureZoom || m_HoverRow < 0 || m_HoverRow + base > m_RowCount - 1 || m_ZoomBlocked ||
        CurrentScrollRequest != -1)
        return;
    const int i = m_HoverRow;
    const GridPictureCell c = PictureCellAt(i);
    if (!c.m_Valid)
        return;
    auto at = [i](const std::string& text) { return i < static_cast<int>(text.size()) ? text[i] : 'n'; };
    PictureZoom->m_FirstStep = 0;
    ZoomShowsRolePicture = false;
    char kind = m_ListsMovies || m_VideosMode ? 'i' : 'p';
    wxString id = GridPictureStates::Id(c.m_Item);
    char letter = at(m_PictureState);
    if (m_VideosMode && m_HoverOverVideo) {
        kind = c.m_Pack ? 'k' : 'm';
        id = GridPictureStates::Id(c.m_Cover);
        letter = at(m_SecondPictureState);
    } else if (!m_ListsMovies && !m_VideosMode) {
        const char role = at(m_RolePictureState);
        // A role picture on disk goes before the person's own picture in the zoom.
        if (role != 'n' && role != '?' && role != 'd') {
            kind = 'c';
            id = GridPictureStates::RoleId(c.m_Item, CurrentMovie);
            letter = role;
            ZoomShowsRolePicture = true;
        }
    }
    if (letter != 's' && letter != 'b')
        return;
    const wxString path = CacheFile(kind, id, letter == 'b');
    wxImage image;
    if (path.empty())
        return;
    if (!LoadPictureImage(path, image)) {
        RemovePictureFile(path);
        return;
    }
    m_ZoomWidth = image.GetWidth();
    m_ZoomHeight = image.GetHeight();
    if (m_ZoomHeight > 200) {
        // The width must be worked out before the height is overwritten: 300 x 450 becomes 133 x
        // 200. A very narrow picture could come to width 0, which Rescale is kept from by the max.
        m_ZoomWidth = m_ZoomWidth * 200 / m_ZoomHeight;
        m_ZoomHeight = 200;
        image.Rescale(std::max(1, m_ZoomWidth), 200, wxIMAGE_QUALITY_HIGH);
    }
    const int W = m_ThumbWidth, T = m_ThumbHeight;
    // The picture must exceed the thumbnail in both directions. This also keeps n from being
    // negative below.
    if (m_ZoomHeight <= T || m_ZoomWidth <= W)
        return; // no larger than the thumbnail
    // About ten pixels of height a step, capped so that the last index is at most ZoomStepCount -
    // 1. A 39 x 52 thumbnail and a 133 x 200 picture give n = 14 and a width step of 94 / 15 = 6,
    // if the cap allows it.
    const int n = std::min((m_ZoomHeight - T) / 10, ZoomStepCount - 1);
    ZoomLastStep = n;
    const int widthStep = (m_ZoomWidth - W) / (n + 1);
    for (int k = 0; k <= n; ++k) {
        // Filled from the last step backwards, so that the last one has the exact final size and
        // the rounding falls on the first. In the same example step 14 is 133 x 200 and step 0 is
        // 49 x 60.
        ZoomStepHeight[n - k] = m_ZoomHeight - 10 * k;
        ZoomStepWidth[n - k] = m_ZoomWidth - widthStep * k;
    }
    CellRect(i);
    const wxPoint screen = ClientToScreen(wxPoint(m_CellX + 1, m_CellY + m_PixelOffset + 1));
    const int X = screen.x, Y = screen.y;
    // In videos mode the pictures are placed as in style 1, at the right end of their part of the
    // cell. For the cover that part ends at the price column.
    const int cw = m_VideosMode && m_HoverOverVideo ? PriceColumnX - 2 : m_CellWidth;
    const int style = m_VideosMode ? 1 : m_Style;
    PlaceSteps(ZoomStepX, ZoomStepWidth, n, WorkAreaWidth, [&](int j) {
        // Style 1 holds the left edge still and grows to the right; style 0 holds the right edge
        // and grows to the left; style 2 grows from the middle. Style 0 with X = 500 and W = 39
        // puts a width of 49 at 489 and one of 133 at 405.
        return style == 1 ? X + cw - W : style == 0 ? X + W - 1 - ZoomStepWidth[j] : X + (cw - ZoomStepWidth[j]) / 2;
    });
    PlaceSteps(ZoomStepY, ZoomStepHeight, n, WorkAreaHeight, [&](int j) {
        // With the picture above the texts the lower edge stays five pixels below the thumbnail
        // and the pop-up grows upwards. Otherwise it grows evenly up and down: Y = 300, T = 52 and
        // a height of 200 give 226.
        return style == 2 ? Y + T + 5 - ZoomStepHeight[j] : Y + (T - ZoomStepHeight[j]) / 2;
    });
    PictureZoom->m_Bitmap = wxBitmap(image);
    PictureZoom->m_Id = c.m_Item;
    // The pop-up grows under the pointer: its moves, leaving and clicks
    // are the grid's, as if the pop-up were not there. Each step of the
    // zoom moves the pop-up, and an event is read a step or more after it
    // came (under load many): its place worked out from where the pop-up is
    // now may lie in another cell. A press, given by a hand at rest, is
    // taken where the pointer is.
    wxWeakRef<CGrid> self(this);
    auto pointer = [self](const wxPoint& screen, bool click) {
        // The pop-ups keep this handler and may outlive the grid; the weak reference is null once
        // the grid has gone.
        if (!self)
            return;
        if (click) {
            const wxPoint p = self->ScreenToClient(wxGetMousePosition());
            wxMouseEvent down(wxEVT_LEFT_DOWN);
            down.m_x = p.x;
            down.m_y = p.y;
            // An event made by hand knows nothing of the keyboard, so the state of the Control key
            // is copied into it.
            down.SetControlDown(wxGetMouseState().ControlDown());
            self->GetEventHandler()->ProcessEvent(down);
        } else {
            const wxPoint p = self->ScreenToClient(screen);
            self->HandleMotion(p.x, p.y);
        }
    };
    // Both pop-ups get the handler, so that the pointer reaches the grid whichever of them lies
    // under it.
    for (CPictureZoom* zoom : {PictureZoom, PictureZoomSecond})
        if (zoom)
            zoom->m_PointerHandler = pointer;
    // The step counters are shared, so they are reset before the zoom starts to run through them.
    ZoomCurrentStep = 0;
    ZoomWaitingForBig = false;
    // NT 5.1 is the version number of Windows XP, so either text selects the same case.
    PictureZoom->StartZoom(OsDescription.Contains("nt 5.1") || OsDescription.Contains("xp"));
}

void CGrid::OnTimer(wxTimerEvent&)
{
    if (PictureZoom && PictureZoom->IsShown()) {
        // Growing or grown: nothing more; shrinking: grow again on a later
        // tick, once it has gone.
        if (PictureZoom->Growing())
            m_HoverTimer.Stop();
        return;
    }
    // Stopped before the attempt, so one that shows nothing is not repeated on every tick.
    m_HoverTimer.Stop();
    ShowHoverZoom();
}

// ---- Contribution ------------------------------------------------------------

void CGrid::ContributeRolePicture(int g)
{
    const int person = ItemAt(g);
    // The item is used as a row of the person table below, so a cell without a valid person ends
    // here.
    if (!InRange(person, PersonTable.GetSize()))
        return;
    // The title link may not be set; the file name is then made with an empty title.
    const wxString title = ThePageLinks.m_TitleLine ? ThePageLinks.m_TitleLine() : wxString();
    PictureContributionName =
        RoleContributionFileName(title, latin1::ToWx(col::Text(PersonTable[person])), person, CurrentMovie);
    ShowMessage("Confirmation Needed", 8);
}
