// CPicture, the window that shows one picture: the poster on the movie page,
// the portrait on the person page and the cover in the video editor. It
// shows the cached picture of its item, asks for a download when none is
// cached, shows the built-in no-picture image when the picture is known not
// to exist, and opens the hover zoom.
#pragma once

#include <wx/bitmap.h>
#include "ui/timer.h"
#include <wx/window.h>

#include <functional>

class wxEraseEvent;
class wxImage;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPaintEvent;

// Loads a cached picture file with the toolkit's logging off, after checking
// it is a whole JPEG of at most 4000 x 4000 pixels and 5 MB. False when the
// file is missing, too large or does not decode.
bool LoadPictureFile(const wxString& path, wxBitmap& bitmap);
bool LoadPictureImage(const wxString& path, wxImage& image);

// The suggested file name of a contributed picture: the page's title without
// its " [...] " and " <...> " parts (movies) or cut before " [" (persons),
// then " [%07d].jpg" of the id. Ctrl+click on a page picture sets
// PictureContributionName from it.
wxString ContributionFileName(int kind, const wxString& title, int id);
// The suggested name of a role picture (Ctrl+click on an acting role of the
// cast): "%s _ %s [%07d%07d].jpg" of the movie page's title and the person's
// name, each without its " [...]" and " <...>" parts, the person's row and
// the movie's.
wxString RoleContributionFileName(const wxString& title, const wxString& name, int person, int movie);
extern wxString PictureContributionName;

// What the picture control reads of the rooms above it: the picture index's
// dates (services/picture_index.h), for the refresh of a stale cached page
// picture, and the pages' title lines, for a contribution's name. The shell
// fills it when the main window is made; empty, no picture counts as stale
// and a Ctrl+click names no page.
struct PictureControlLinks {
    // The day the index gives the movie's (movies true) or person's picture
    // of the database row, -1 when it gives none.
    std::function<int(bool movies, int row)> m_IndexDay;
    // The day of a cached picture file (PictureDayOfFile).
    std::function<int(const wxString& path)> m_DayOfFile;
    // The title line of the movie page (movies true) or of the person page;
    // false while that page is not made.
    std::function<bool(bool movies, wxString& title)> m_PageTitle;
};
extern PictureControlLinks ThePictureControlLinks;

// F5 with the picture index loaded: both page pictures are downloaded again;
// each keeps showing its picture, with the mark, until the new one comes.
// False (and nothing done) while the index is not loaded.
bool RedownloadPagePictures();

class CPicture : public wxWindow {
public:
    // m_State values.
    enum State {
        Undecided = 0,   // nothing cached; the index is not loaded or a scroll is served
        NoPicture = 1,   // known not to exist
        SmallShown = 2,
        BigShown = 3,
        Downloading = 4, // nothing (current) cached: empty box with the mark
        Refreshing = 5,  // a picture shown while a newer or bigger one downloads
    };

    // kind: the PictureTable (0 video, 1 pack, 2 movie, 3 person).
    CPicture(wxWindow* parent, int kind);
    ~CPicture() override;

    void SetPictureSize(int x, int y, int width, int height);
    // Shows the item's picture (see the state table).
    void SetPicture(bool relayout, bool redownload);
    void SetNoPicture();
    void SetContributeLook(bool contribute);
    // The tooltip goes until the pointer next comes over the control: its
    // zoom has opened over it, or its window went to the task bar (the
    // look the control had meanwhile comes back with the pointer).
    void HoldToolTip();
    bool ToolTipHeld() const { return m_ToolTipHeld; }
    void StartHoverZoom(int firstStep);
    // The request letter of the kind: 0 "m", 1 "k", 2 "i", 3 "p".
    char KindLetter() const;

    // The no-picture tooltip's text.
    static const char* const NoPictureTip;

    int m_PointerX = 0, m_PointerY = 0;
    int m_ShownWidth = 0, m_ShownHeight = 0;
    int m_NaturalWidth = 0, m_NaturalHeight = 0;
    int m_ZoomWidthStep = 0;
    int m_State = Undecided;
    int m_Id = 0;
    wxString m_IdText;
    wxString m_Path;
    wxBitmap m_Bitmap;
    CTimer m_ZoomTimer;
    int m_Kind;
    // Called with relayout for the pages (kinds 2 and 3), which lay their
    // picture out again; the editor's kinds size themselves.
    std::function<void()> m_Relayout;

    // Drawing, for the paint handler and the tests.
    void Draw(wxDC& dc);

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    bool BigFailed() const;

    bool m_ContributeLook = false;
    bool m_ToolTipHeld = false;

    wxDECLARE_EVENT_TABLE();
};
