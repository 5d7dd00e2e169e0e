// CPictureZoom, the hover-zoom pop-up: when the pointer rests on a picture
// it grows over it step by step to the picture's full size, and shrinks back
// or disappears when the pointer leaves. The callers fill the step tables
// below and start the zoom; the pop-up only plays the steps.
//
// The main window makes two: PictureZoom, which every caller uses, and
// PictureZoomSecond, the twin that shows every other step of a growth so
// that the growing picture never blinks.
#pragma once

#include <wx/bitmap.h>
#include <wx/popupwin.h>
#include "ui/timer.h"

#include <functional>

class wxDC;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;

// The steps of the zoom: position (screen) and picture size (without the
// frame) of each; the pop-up at step s is width + 4 by height + 4.
constexpr int ZoomStepCount = 100;
extern int ZoomStepX[ZoomStepCount];
extern int ZoomStepY[ZoomStepCount];
extern int ZoomStepWidth[ZoomStepCount];
extern int ZoomStepHeight[ZoomStepCount];
extern int ZoomLastStep;        // the full-size step, at most 99
extern int ZoomCurrentStep;     // the step shown
extern bool ZoomWaitingForBig;  // a small picture whose big one downloads
extern bool ZoomShowsRolePicture;

class CPictureZoom : public wxPopupWindow {
public:
    explicit CPictureZoom(wxWindow* owner);

    // The caller has filled the tables, ZoomLastStep, m_Bitmap, m_FirstStep,
    // m_Id and the two flags. Outside Windows XP (false) the twin shows the
    // odd steps.
    void StartZoom(bool onWindowsXP);
    // The pointer left the picture: shrink back five steps per 40 ms tick
    // when the full picture is taller than 200 pixels, else hide at once.
    void Close();
    // Hides the pop-up (and stops its animation).
    void HideNow();
    void ShowStep();

    bool Growing() const { return m_Direction > 0; }
    bool Animating() const { return m_Timer.IsRunning(); }
    int TimerInterval() const { return m_Timer.GetInterval(); }

    // Paints the frame, the picture, the role label and the download mark
    // for a picture of w x h (the paint handler and the tests).
    void Draw(wxDC& dc, int w, int h);

    // The pop-up lies under the pointer once it grows: whoever shows it
    // without holding the mouse (the grid) hears the pointer's moves, its
    // leaving (both in screen coordinates) and its clicks here, so that its
    // hover goes on as if the pop-up were not there. Empty: nobody listens.
    std::function<void(const wxPoint& screen, bool click)> m_PointerHandler;
    // Whether the pop-up or its twin is shown and holds the screen point.
    static bool ShownAt(const wxPoint& screen);

    wxBitmap m_Bitmap;
    int m_FirstStep = 0;
    int m_Direction = 1;
    int m_Id = 0;
    CTimer m_Timer;
    bool m_Alternate = false;

private:
    void PlaceAt(int step);
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnPointer(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
