// The hover-zoom pop-up.
#include "ui/picture_zoom.h"

#include "ui/globals.h"
#include "ui/picture_queue.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/pen.h>

// Plays a hover zoom from tables of places and sizes filled beforehand. StartZoom shows the first
// step and starts a 20 ms timer; each tick adds m_Direction to ZoomCurrentStep and ShowStep puts
// that step on the screen, until the last step stops the timer or a negative one hides the pop-up.
// In alternate mode even steps appear on this window and odd ones on its twin. The tables and the
// current step are globals, so the two windows work from the same step.
int ZoomStepX[ZoomStepCount];
int ZoomStepY[ZoomStepCount];
int ZoomStepWidth[ZoomStepCount];
int ZoomStepHeight[ZoomStepCount];
int ZoomLastStep = 0;
int ZoomCurrentStep = 0;
bool ZoomWaitingForBig = false;
bool ZoomShowsRolePicture = false;

wxBEGIN_EVENT_TABLE(CPictureZoom, wxPopupWindow)
    EVT_TIMER(wxID_ANY, CPictureZoom::OnTimer)
    EVT_PAINT(CPictureZoom::OnPaint)
    EVT_ERASE_BACKGROUND(CPictureZoom::OnEraseBackground)
    EVT_MOTION(CPictureZoom::OnPointer)
    EVT_LEAVE_WINDOW(CPictureZoom::OnPointer)
    EVT_LEFT_DOWN(CPictureZoom::OnPointer)
wxEND_EVENT_TABLE()

CPictureZoom::CPictureZoom(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_NONE), m_Timer(this) {}

void CPictureZoom::StartZoom(bool onWindowsXP)
{
    m_Alternate = !onWindowsXP;
    // The twin paints from its own m_Bitmap, so it needs the picture before its first odd step.
    if (m_Alternate && PictureZoomSecond && PictureZoomSecond != this)
        PictureZoomSecond->m_Bitmap = m_Bitmap;
    // Started before ShowStep, which stops it again when the first step is already the last; the
    // other way round it would run on.
    m_Timer.Start(20);
    m_Direction = 1;
    ZoomCurrentStep = m_FirstStep;
    ShowStep();
    // Outside alternate mode ShowStep places and repaints the window but does not show it.
    if (!m_Alternate)
        Show();
}

void CPictureZoom::PlaceAt(int step)
{
    SetSize(ZoomStepX[step], ZoomStepY[step], ZoomStepWidth[step] + 4, ZoomStepHeight[step] + 4);
}

void CPictureZoom::ShowStep()
{
    const int s = ZoomCurrentStep;
    CPictureZoom* twin = PictureZoomSecond != this ? PictureZoomSecond : nullptr;
    // Shrinking by five steps runs past zero: 12, 7, 2, then -3, which hides the pop-up. Five
    // being odd, the two windows take turns on the way down as well.
    if (s < 0) {
        HideNow();
        return;
    }
    const int step = std::min(s, ZoomStepCount - 1);
    if (m_Alternate && s % 2 == 1) {
        if (s >= ZoomLastStep)
            m_Timer.Stop();
        if (twin) {
            twin->Hide();
            twin->PlaceAt(step);
            twin->Show();
            twin->Refresh();
        }
        return;
    }
    if (s >= ZoomLastStep)
        m_Timer.Stop();
    if (m_Alternate) {
        // Hidden while it moves, so the change of place and size is not seen; the twin keeps
        // showing the step before.
        Hide();
        PlaceAt(step);
        Show();
        Refresh();
        return;
    }
    // Every step takes its own place and size, the first and the shrinking
    // ones too; growing steps are drawn frozen so that they do not blink.
    const bool freeze = Growing() && s != m_FirstStep;
    if (freeze)
        Freeze();
    PlaceAt(step);
    if (freeze)
        Thaw();
    Refresh(true);
}

void CPictureZoom::Close()
{
    if (ZoomStepHeight[std::clamp(ZoomLastStep, 0, ZoomStepCount - 1)] > 200) {
        m_Direction = -5;
        // ShowStep stopped the timer if the growth had reached its last step, so shrinking has to
        // start it again.
        m_Timer.Start(40);
    } else {
        HideNow();
    }
}

void CPictureZoom::HideNow()
{
    m_Timer.Stop();
    Hide();
    if (PictureZoomSecond && PictureZoomSecond != this) {
        PictureZoomSecond->m_Timer.Stop();
        PictureZoomSecond->Hide();
    }
}

void CPictureZoom::OnTimer(wxTimerEvent&)
{
    ZoomCurrentStep += m_Direction;
    ShowStep();
}

void CPictureZoom::Draw(wxDC& dc, int w, int h)
{
    // The frame: four straight 2-pixel lines around the picture.
    dc.SetPen(wxPen(wxColour(243, 243, 243), 2));
    dc.DrawLine(-2, 1, w + 4, 1);
    dc.DrawLine(-2, h + 3, w + 4, h + 3);
    dc.DrawLine(1, -4, 1, h + 4);
    dc.DrawLine(w + 3, -4, w + 3, h + 4);
    // A window smaller than the frame gives a width or height of zero or less, and nothing is
    // stretched then.
    if (m_Bitmap.IsOk() && w > 0 && h > 0) {
        wxMemoryDC source(m_Bitmap);
        dc.StretchBlit(2, 2, w, h, &source, 0, 0, m_Bitmap.GetWidth(), m_Bitmap.GetHeight());
    }
    if (ZoomCurrentStep == ZoomLastStep && ZoomShowsRolePicture) {
        dc.SetFont(
            AtLayoutSize(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma")));
        dc.SetTextForeground(*wxRED);
        // Placed for Tahoma's ascent: a face of a smaller one keeps the
        // baseline, its letters' feet just above the frame's bottom line.
        dc.DrawText("character pic", 5, h - 12 + TextTopShift(dc));
    }
    // The 16-pixel mark is centred on a picture that begins at 2: 2 + (w - 16) / 2 is (w - 12) /
    // 2, so a width of 100 puts it at 44.
    if (ZoomWaitingForBig && DownloadMarkFrames[DownloadMarkPhase].IsOk())
        dc.DrawBitmap(DownloadMarkFrames[DownloadMarkPhase], (w - 12) / 2, (h - 12) / 2, true);
}

void CPictureZoom::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxSize size = GetClientSize();
    Draw(dc, size.GetWidth() - 4, size.GetHeight() - 4);
}

void CPictureZoom::OnEraseBackground(wxEraseEvent&)
{
    // The paint handler covers the whole pop-up.
}

bool CPictureZoom::ShownAt(const wxPoint& screen)
{
    for (CPictureZoom* zoom : {PictureZoom, PictureZoomSecond})
        if (zoom && zoom->IsShown() && zoom->GetScreenRect().Contains(screen))
            return true;
    return false;
}

void CPictureZoom::OnPointer(wxMouseEvent& event)
{
    // A copy: the handler may hide the pop-up and replace itself.
    const auto handler = m_PointerHandler;
    if (handler)
        handler(ClientToScreen(event.GetPosition()), event.GetEventType() == wxEVT_LEFT_DOWN);
}
