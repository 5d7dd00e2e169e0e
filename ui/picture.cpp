// The picture control.
#include "ui/picture.h"

#include "ui/bitmaps.h"
#include "app/picture_names.h"
#include "app/settings.h"
#include "platform/platform.h"
#include "app/jpeg_check.h"
#include "app/picture_requests.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "ui/mouse_capture.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

// Keeps one picture control in step with its item: SetPicture chooses the state and the cached
// file and queues a request when something has to be fetched, and Draw paints from that state and
// bitmap. A hover runs through OnMotion, which first captures the mouse and then starts the timer,
// and OnTimer, whose tick calls StartHoverZoom. The held capture is what marks a hover, so the
// control gives it back when the pointer leaves and when the control is destroyed. The picture
// index flag, the current page ids and the zoom windows with their step tables are globals, so
// SetPicture and StartHoverZoom must run after those are up to date.
PictureControlLinks ThePictureControlLinks;

const char* const CPicture::NoPictureTip = "No picture: click to learn how to contribute pictures";
wxString PictureContributionName;

wxBEGIN_EVENT_TABLE(CPicture, wxWindow)
    EVT_ERASE_BACKGROUND(CPicture::OnEraseBackground)
    EVT_PAINT(CPicture::OnPaint)
    EVT_MOTION(CPicture::OnMotion)
    EVT_LEFT_DOWN(CPicture::OnMouseDown)
    EVT_RIGHT_DOWN(CPicture::OnMouseDown)
    EVT_TIMER(wxID_ANY, CPicture::OnTimer)
    EVT_MOUSE_CAPTURE_LOST(CPicture::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

bool LoadPictureImage(const wxString& path, wxImage& image)
{
    // Read once, as a regular file only: the bytes checked are the bytes
    // shown, and a named pipe put in a picture's place is never waited on.
    wxString why;
    std::string bytes;
    // The check runs only on bytes that were read; the reason in `why` is dropped, as callers get
    // just false.
    if (!ReadPictureFile(std::string(path.fn_str()), 5 * 1024 * 1024, bytes, why) ||
        !CheckJpegBytes(bytes, 4000, why))
        return false;
    // Silences the toolkit's log until the function returns, so a broken JPEG gives false and no
    // message.
    wxLogNull quiet;
    // The stream reads straight from `bytes` without a copy, so `bytes` must outlive it.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return image.LoadFile(in, wxBITMAP_TYPE_JPEG) && image.IsOk();
}

bool LoadPictureFile(const wxString& path, wxBitmap& bitmap)
{
    wxImage image;
    // On this failure `bitmap` keeps its old content; a caller that must not go on showing it
    // clears it, as SetPicture does.
    if (!LoadPictureImage(path, image))
        return false;
    bitmap = wxBitmap(image);
    return bitmap.IsOk();
}

namespace {

// A title without its " [year]" and " <note>" parts, each from the blank
// before the bracket through the closing bracket.
wxString WithoutBracketParts(const wxString& title)
{
    wxString name = title;
    // With "Film (1990) [x] <note>" the first pass finds " [" at 11 and "] " 3 further on, and
    // joins Left(11) to Mid(15), giving "Film (1990) <note>". The second pass finds no "> "
    // because nothing follows the bracket, so it cuts to the end: "Film (1990)".
    for (auto [open, close] : {std::pair<const char*, const char*>{" [", "] "}, {" <", "> "}}) {
        int start = name.Find(open);
        if (start > 0) {
            // `end` counts from `start`, not from the beginning of the name. The + 1 drops the
            // closing bracket but keeps the blank after it as the separator.
            int end = name.Mid(start).Find(close);
            name = end == wxNOT_FOUND ? name.Left(start) : name.Left(start) + name.Mid(start + end + 1);
        }
    }
    return name;
}

} // namespace

wxString ContributionFileName(int kind, const wxString& title, int id)
{
    wxString name = title;
    if (kind == PictureTableMovies) {
        name = WithoutBracketParts(title);
    } else {
        int start = name.Find(" [");
        if (start > 0)
            name = name.Left(start);
    }
    // Seven padded digits put the "[" exactly 13 characters from the end, which is where
    // ClassifyContributionName looks for it. Movie 42 gives "Film (1990) [0000042].jpg".
    return wxString::Format("%s [%07d].jpg", name, id);
}

wxString RoleContributionFileName(const wxString& title, const wxString& name, int person, int movie)
{
    // The two ids run together to 14 digits, so the character 13 from the end is a digit and not
    // "[". That is how ClassifyContributionName tells a role's name from a movie's or a person's.
    return wxString::Format("%s _ %s [%07d%07d].jpg", WithoutBracketParts(title), WithoutBracketParts(name), person,
                            movie);
}

bool RedownloadPagePictures()
{
    if (!PictureIndexReady)
        return false;
    // The destructor clears these pointers, so a page whose control is gone is skipped.
    for (CPicture* picture : {MoviePagePicture, PersonPagePicture})
        if (picture)
            picture->SetPicture(false, true);
    return true;
}

CPicture::CPicture(wxWindow* parent, int kind)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_ZoomTimer(this), m_Kind(kind)
{
    // Works together with the empty OnEraseBackground: the background is not cleared before a
    // paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CPicture::~CPicture()
{
    // It holds the mouse while the pointer is over it, and a page may go
    // with the pointer still there.
    GiveMouseBack(this);
    // Cleared only while it still points here, so a control that has since taken the place keeps
    // it.
    if (MoviePagePicture == this)
        MoviePagePicture = nullptr;
    if (PersonPagePicture == this)
        PersonPagePicture = nullptr;
}

char CPicture::KindLetter() const { return PictureKindLetter(m_Kind); }

void CPicture::SetPictureSize(int x, int y, int width, int height)
{
    // Kept apart from the window's real size: the zoom's threshold and steps, and the width worked
    // out in SetPicture, start from these numbers.
    m_ShownWidth = width;
    m_ShownHeight = height;
    SetSize(x, y, width, height);
}

bool CPicture::BigFailed() const { return IsPictureMissing(KindLetter(), m_Id, 0, true); }

void CPicture::SetPicture(bool relayout, bool redownload)
{
    // Saved before both are overwritten: they tell whether the old bitmap belongs to the same item
    // and whether the box needs painting again.
    const int previous = m_State, shownId = m_Id;
    m_State = Undecided;
    // The page kinds follow the current page; the other kinds keep the m_Id they have, which must
    // be set before the call.
    if (m_Kind == PictureTableMovies)
        m_Id = CurrentMovie;
    else if (m_Kind == PictureTablePersons)
        m_Id = CurrentPerson;
    m_IdText = wxString::Format("%07d", m_Id);
    const char kind = KindLetter();
    m_Path = GetPictureFileName(m_IdText, m_Kind, PictureSmall, wxString());
    const bool ready = PictureIndexReady;
    bool decided = false;
    if (redownload) {
        // The picture shown stays, with the mark, until the new one comes.
        const bool shown = m_Bitmap.IsOk() && m_Id == shownId &&
                           (previous == SmallShown || previous == BigShown || previous == Refreshing);
        m_State = shown ? Refreshing : Downloading;
        // Only the file goes. The bitmap in memory stays, so Draw can still paint it while the
        // request runs.
        RemovePictureFile(m_Path);
        // A request is the size letter, the kind letter and the padded id: "si0000042" is the
        // small picture of movie 42. The pending test keeps it from being queued twice.
        if (!IsPicturePending(kind, m_IdText))
            QueuePictureRequest(wxString('s') + kind + m_IdText);
        Refresh(true);
        SetContributeLook(false);
        return;
    } else if (wxFileExists(m_Path)) {
        // A cached picture whose request is still pending is shown with the download mark.
        m_State = ready && IsPicturePending(kind, m_IdText) ? Refreshing : SmallShown;
    } else {
        // The big file is only the fallback here; a cached small one is taken first.
        m_Path = GetPictureFileName(m_IdText, m_Kind, PictureBig, wxString());
        if (wxFileExists(m_Path)) {
            m_State = BigShown;
        } else if (ready) {
            if (IsPictureMissing(kind, m_Id)) {
                SetNoPicture();
                return;
            }
            // While a scroll request is being served, or the index is not loaded, the state stays
            // Undecided and nothing is queued; a later call has to decide.
            if (CurrentScrollRequest == -1)
                m_State = Downloading;
        }
    }
    if (m_State == Downloading) {
        if (!IsPicturePending(kind, m_IdText))
            QueuePictureRequest(wxString('s') + kind + m_IdText);
        decided = true;
    } else if (m_State == Undecided) {
        decided = true;
    }
    if (decided) {
        // The empty box of the same item looks the same: asked again when a
        // click's serving ends, the picture is painted again only when it
        // gained the download mark.
        if (m_State != previous || m_Id != shownId)
            Refresh(true);
        SetContributeLook(false);
        return;
    }

    // An out-of-date cached picture of a page is fetched again, once a run.
    if ((m_Kind == PictureTableMovies || m_Kind == PictureTablePersons) && ready) {
        const bool movie = m_Kind == PictureTableMovies;
        const PictureControlLinks& l = ThePictureControlLinks;
        // Without an index link the day is -1 and nothing counts as stale. An index day of 120
        // against a file day of 100 asks for a new picture; equal days do not.
        const int day = l.m_IndexDay ? l.m_IndexDay(movie, m_Id) : -1;
        wxString& refreshed = movie ? RefreshedMoviePictures : RefreshedPersonPictures;
        if (day >= 0 && l.m_DayOfFile && day > l.m_DayOfFile(m_Path) && !refreshed.Contains(m_IdText + ";")) {
            // Noted before the request goes out, so a download that fails does not make this
            // branch ask again. The ";" ends each padded id in the list.
            refreshed += m_IdText + ";";
            const bool big = m_State == BigShown;
            // A stale big picture stays visible under the mark, while a stale small one gives way
            // to the empty box. Either way the old file is still loaded below.
            m_State = big ? Refreshing : Downloading;
            QueuePictureRequest(wxString(big ? 'b' : 's') + kind + m_IdText);
        }
    }

    if (!LoadPictureFile(m_Path, m_Bitmap)) {
        // With the download's rename, a file that does not decode was never
        // a whole picture: it goes, and the control shows the empty box.
        RemovePictureFile(m_Path);
        m_Bitmap = wxBitmap();
        m_State = Undecided;
        Refresh(true);
        SetContributeLook(false);
        return;
    }
    m_NaturalWidth = m_Bitmap.GetWidth();
    m_NaturalHeight = m_Bitmap.GetHeight();
    // Small pictures are 200 high, so a taller one is a big one. The name test covers a big file
    // whose state is Refreshing, which would otherwise be renamed to "_b_b.jpg".
    if (m_NaturalHeight > 200 && m_State != BigShown && !m_Path.Contains("_b.jpg")) {
        // A big picture stored under the small name.
        wxString big = m_Path;
        big.Replace(".jpg", "_b.jpg");
        // An existing big file is overwritten. m_Path changes only on success, so after a failed
        // rename it still names the file on disk; the state becomes BigShown in both cases,
        // because the loaded bitmap is the big one.
        if (wxRenameFile(m_Path, big, true)) {
            PictureFileRemoved(m_Path.utf8_string());
            PictureFileWritten(big.utf8_string());
            m_Path = big;
        }
        m_State = BigShown;
    }
    if (relayout) {
        // The owner's callback comes first. Otherwise the height is kept and the width follows the
        // picture's shape: 300 x 450 shown 150 high becomes 300 * 150 / 450 = 100 wide.
        if (m_Relayout)
            m_Relayout();
        else if (m_Kind == PictureTableVideos || m_Kind == PictureTablePacks)
            if (m_NaturalHeight > 0)
                SetPictureSize(10, 10, m_NaturalWidth * m_ShownHeight / m_NaturalHeight, m_ShownHeight);
    }
    Refresh(true);
    // The zoom of a hover goes on with the new picture. A pointer that only
    // rests where the control came to lie (the start's poster arriving
    // under it) is no hover: the control never took the mouse, so no motion
    // of the pointer would close that zoom again.
    if (m_State != Downloading && IsShownOnScreen() && HasCapture()) {
        const wxPoint pointer = ScreenToClient(wxGetMousePosition());
        CFrameMainBase* main = MainFrame.load();
        // A zoom already open goes on from its current step instead of growing again from the
        // first.
        if (wxRect(GetClientSize()).Contains(pointer) && main && main->m_Active)
            StartHoverZoom(PictureZoom && PictureZoom->IsShown() ? ZoomCurrentStep : 0);
    }
    SetContributeLook(false);
}

void CPicture::SetNoPicture()
{
    // Set before SetContributeLook, which reads it to choose the tooltip and cursor. Draw calls
    // this method while painting, so it asks for no repaint itself.
    m_State = NoPicture;
    m_Bitmap = m_Kind == PictureTableMovies ? NoMoviePictureBitmap
               : m_Kind == PictureTablePersons ? NoPersonPictureBitmap
                                                : NoPictureBitmap;
    if (m_Bitmap.IsOk()) {
        m_NaturalWidth = m_Bitmap.GetWidth();
        m_NaturalHeight = m_Bitmap.GetHeight();
    }
    SetContributeLook(false);
}

void CPicture::SetContributeLook(bool contribute)
{
    // Remembered even while the tooltip is held, so that OnMotion can apply the latest look when
    // the pointer comes back. When not held, the contribute text wins over the no-picture text.
    m_ContributeLook = contribute;
    if (m_ToolTipHeld) {
        UnsetToolTip();
        SetCursor(wxCursor(contribute || m_State == NoPicture ? wxCURSOR_HAND : wxCURSOR_ARROW));
    } else if (contribute) {
        SetToolTip(m_Kind == PictureTableMovies ? "Click to contribute a picture for this movie"
                                                : "Click to contribute a picture for this person");
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (m_State == NoPicture) {
        SetToolTip(NoPictureTip);
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        UnsetToolTip();
        SetCursor(wxCursor(wxCURSOR_ARROW));
    }
}

void CPicture::HoldToolTip()
{
    // Set first and kept: until OnMotion clears it, SetContributeLook changes only the cursor and
    // cannot bring the tooltip back.
    m_ToolTipHeld = true;
    UnsetToolTip();
}

void CPicture::StartHoverZoom(int firstStep)
{
    // A picture no taller than its box has nothing to enlarge. This also keeps the step count
    // below from going negative.
    if (!PictureZoom || m_NaturalHeight < m_ShownHeight + 1)
        return;
    // The control holds the mouse while the pointer is over it.
    for (CPictureZoom* zoom : {PictureZoom, PictureZoomSecond})
        if (zoom)
            zoom->m_PointerHandler = nullptr;
    PictureZoom->m_Bitmap = m_Bitmap;
    PictureZoom->m_FirstStep = firstStep;
    const wxPoint screen = ClientToScreen(wxPoint(0, 0));
    m_PointerX = screen.x;
    m_PointerY = screen.y;
    // One step for each 15 pixels of extra height, capped to the last table index. A 300 x 450
    // picture shown at 200 x 300 gives n = 10 if the tables are long enough, and a width step of
    // 100 / 11 = 9.
    const int n = std::min((m_NaturalHeight - m_ShownHeight) / 15, ZoomStepCount - 1);
    ZoomLastStep = n;
    m_ZoomWidthStep = (m_NaturalWidth - m_ShownWidth) / (n + 1);
    // Filled from the last step back, so the final one is exactly the natural size and the
    // rounding falls on the first. In the example step 10 is 300 x 450, step 9 is 291 x 435 and
    // step 0 is 210 x 300.
    for (int k = 0; k <= n; ++k) {
        ZoomStepHeight[n - k] = m_NaturalHeight - 15 * k;
        ZoomStepWidth[n - k] = m_NaturalWidth - k * m_ZoomWidthStep;
        ZoomStepX[n - k] = screen.x - 1;
        ZoomStepY[n - k] = screen.y - 1;
    }
    // The step passed in may come from a zoom of another size, so it is limited to this picture's
    // last step.
    PictureZoom->m_FirstStep = std::min(firstStep, n);
    PictureZoom->m_Id = m_Kind == PictureTableMovies ? CurrentMovie : m_Kind == PictureTablePersons ? CurrentPerson : m_Id;
    ZoomWaitingForBig = m_State == Refreshing;
    ZoomShowsRolePicture = false;
    // The zoom stands where the tooltip would: it goes.
    HoldToolTip();
    // Last, because the zoom starts from the fields and step tables filled above.
    PictureZoom->StartZoom(true);
}

void CPicture::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int w = size.GetWidth(), h = size.GetHeight();
    const wxColour edge(243, 243, 243);
    if (m_State == Undecided || m_State == Downloading) {
        dc.SetBrush(wxBrush(wxColour(238, 243, 251)));
        // The thicker, inset frame shows that the pointer is over the box, which is why OnMotion
        // repaints when it takes or gives back the mouse.
        if (HasCapture()) {
            dc.SetPen(wxPen(edge, 2));
            dc.DrawRectangle(1, 1, w - 1, h - 1);
        } else {
            dc.SetPen(wxPen(edge, 1));
            dc.DrawRectangle(0, 0, w, h);
        }
    } else {
        // A state that should have a picture but has no bitmap falls back to the built-in one;
        // that may be missing too, hence the second test.
        if (!m_Bitmap.IsOk())
            SetNoPicture();
        // One pixel on each side is left for the edge, so a box of 2 pixels or less has no room
        // for a picture.
        if (m_Bitmap.IsOk() && w > 2 && h > 2) {
            if (m_Bitmap.GetWidth() == w - 2 && m_Bitmap.GetHeight() == h - 2) {
                // At its own size: a stretch would copy it into a new bitmap
                // first, at each paint.
                dc.DrawBitmap(m_Bitmap, 1, 1, false);
            } else {
                wxMemoryDC source(m_Bitmap);
                dc.StretchBlit(1, 1, w - 2, h - 2, &source, 0, 0, m_Bitmap.GetWidth(), m_Bitmap.GetHeight());
            }
        }
        dc.SetPen(wxPen(edge, 1));
        dc.DrawLine(0, 0, w, 0);
        dc.DrawLine(0, h - 1, w, h - 1);
        dc.DrawLine(0, 0, 0, h);
        dc.DrawLine(w - 1, 0, w - 1, h);
    }
    // Relies on the order of the State values: only Downloading and Refreshing lie above BigShown.
    // The 16-pixel mark is centred, at x = 42 in a box 100 wide.
    if (m_State > BigShown && DownloadMarkFrames[DownloadMarkPhase].IsOk())
        dc.DrawBitmap(DownloadMarkFrames[DownloadMarkPhase], (w - 16) / 2, (h - 16) / 2, true);
}

void CPicture::OnEraseBackground(wxEraseEvent&) {}

void CPicture::OnPaint(wxPaintEvent&)
{
    // The toolkit needs a wxPaintDC made in each paint handler, or the window stays marked as
    // needing a paint.
    wxPaintDC dc(this);
    Draw(dc);
}

void CPicture::OnMotion(wxMouseEvent& event)
{
    // The first motion over the control only takes the mouse and restores a held tooltip; the zoom
    // timer waits for the next one.
    if (!HasCapture()) {
        if (m_ToolTipHeld) {
            m_ToolTipHeld = false;
            SetContributeLook(m_ContributeLook);
        }
        TakeMouse(this);
        if (m_State == NoPicture || m_State == Undecided || m_State == Downloading)
            Refresh(true);
        return;
    }
    m_PointerX = event.GetX();
    m_PointerY = event.GetY();
    const wxSize size = GetClientSize();
    // While the mouse is captured, motion outside the control arrives here too, and this is how
    // leaving is noticed. The timer is stopped as well, so no zoom opens after the pointer has
    // gone.
    if (m_PointerX < 0 || m_PointerY < 0 || m_PointerX > size.GetWidth() || m_PointerY > size.GetHeight()) {
        GiveMouseBack(this);
        Refresh(true);
        m_ZoomTimer.Stop();
        if (PictureZoom && PictureZoom->IsShown())
            PictureZoom->Close();
        return;
    }
    // A running timer is left alone, since restarting it at each motion would keep pushing the 200
    // ms back. A big picture can zoom without the index; the other states need it loaded.
    if (!m_ZoomTimer.IsRunning() &&
        (m_State == BigShown || (PictureIndexReady && m_State != NoPicture && m_State != Downloading)))
        m_ZoomTimer.Start(200);
}

void CPicture::OnTimer(wxTimerEvent&)
{
    // With a zoom already open, a tick never opens another; it only asks the zoom whether the
    // timer may stop.
    if (PictureZoom && PictureZoom->IsShown()) {
        if (PictureZoom->Growing())
            m_ZoomTimer.Stop();
        return;
    }
    m_ZoomTimer.Stop();
    CFrameMainBase* main = MainFrame.load();
    // The page kinds zoom only while the main window is active; the editor's kinds do not depend
    // on it.
    if (m_Kind == PictureTableVideos || m_Kind == PictureTablePacks || (main && main->m_Active))
        StartHoverZoom(0);
    // A small picture asks once for its big one; a big one the server does
    // not have is not asked for again.
    if (m_NaturalHeight == 200 && m_State == SmallShown && !BigFailed()) {
        // Leaving SmallShown is what makes the request happen once: the next tick fails the test
        // above.
        m_State = Refreshing;
        // Must follow StartHoverZoom, which ran with the state still SmallShown and so set this
        // flag to false.
        ZoomWaitingForBig = true;
        QueuePictureRequest(wxString('b') + KindLetter() + m_IdText);
        Refresh(false);
    }
}

void CPicture::OnMouseDown(wxMouseEvent& event)
{
    if (event.ControlDown()) {
        const PictureControlLinks& l = ThePictureControlLinks;
        wxString title;
        if (m_Kind == PictureTableMovies && l.m_PageTitle && l.m_PageTitle(true, title)) {
            // Set before the search starts, because SearchPicturesOnWeb takes the name from this
            // global.
            PictureContributionName = ContributionFileName(m_Kind, title, CurrentMovie);
        } else if (m_Kind == PictureTablePersons && l.m_PageTitle && l.m_PageTitle(false, title)) {
            PictureContributionName = ContributionFileName(m_Kind, title, CurrentPerson);
        } else {
            wxBell();
            return;
        }
        if (CFrameMainBase* main = MainFrame.load())
            main->SearchPicturesOnWeb();
        return;
    }
    if (m_State == NoPicture)
        Platform().OpenAddress(WebSiteAddress + "55_0.html");
}

// The toolkit asserts if a window that holds the mouse does not handle its loss. The capture is
// already gone here, so only the zoom is left to close.
void CPicture::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { HidePictureZoom(); }
