// CScrollbar, the program's own vertical scroll bar, 17 pixels wide: an up
// button of 18 pixels, the track with its thumb, a down button of 18 pixels,
// all drawn from built-in bitmaps. Three forms:
// - owner form, in every CScrolledWindow: positions are pixels of the
//   owner's rows; the buttons and the track make scroll requests that the
//   owner serves with its animation; the thumb drag moves the owner directly;
// - menu form, in the pop-up menu: it steps the menu's scroll offset itself
//   (m_MoveContent is told the new offset, -position);
// - editor form, beside the video editor: it moves the editor up inside its
//   parent.
// The menu and editor forms step in nine timed sub-steps of m_Step pixels,
// 1 ms apart (the menu form one step per press, the editor form for as long
// as the button is held).
//
// The holder lays the bar out: it sets m_LineHeight, calls SetBarHeight (or
// sets m_TrackLength to the bar's height less 36), places, shows or hides it,
// and calls SetScrollbar only when the content does not fit.
#pragma once

#include "ui/scroll_logic.h"

#include <wx/bitmap.h>
#include "ui/timer.h"
#include <wx/window.h>

#include <functional>

class CScrolledWindow;
class CContextMenu;
class wxDC;
class wxEraseEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxTimerEvent;

// The five bitmaps of the bar, built from pixel tables by
// BuildScrollbarBitmaps (called by every bar's constructor; idempotent).
extern wxBitmap ScrollUpBitmap;          // 17 x 18
extern wxBitmap ScrollUpPressedBitmap;   // 17 x 18
extern wxBitmap ScrollDownBitmap;        // 17 x 18
extern wxBitmap ScrollDownPressedBitmap; // 17 x 18
extern wxBitmap ScrollThumbTexture;      // 17 x 13
void BuildScrollbarBitmaps();

class CScrollbar : public wxWindow {
public:
    // Owner form: the owner is also the parent.
    explicit CScrollbar(CScrolledWindow* owner);
    // Menu form: the menu is the parent. The menu sets m_MoveContent.
    explicit CScrollbar(CContextMenu* menu);
    // Editor form: `editor` (the video editor panel) is moved inside `parent`.
    CScrollbar(wxWindow* parent, wxWindow* editor);
    ~CScrollbar() override;

    // Sets m_TrackLength for a bar of this height (its height less 36).
    void SetBarHeight(int barHeight);
    // All in pixels: the maximum becomes total - visible and the thumb the
    // visible share of the track (at least 8); the thumb image is rebuilt and
    // the thumb placed at `position`.
    void SetScrollbar(int position, int visible, int total);
    // Places the thumb at the position and scrolls the owner: its pixel
    // offset and first row follow; Draw is called when the first row changed
    // (or the owner's buffer holds nothing), else only a repaint. Paging on
    // the track stops when the thumb reaches the pressed point.
    void SetThumbPosition(int position);
    // Starts or queues m_Action: a request for the owner (owner form), or the
    // timed sub-steps of m_Step pixels (menu and editor forms). The pop-up
    // menu's wheel and keys set m_Step and m_Action first.
    void StartAction();
    // Ends the current action: the owner's by-pointer request stops (or is
    // dropped), the stepping stops, a pressed button is drawn released, and
    // m_Action becomes -11.
    void Stop();
    // The end of a thumb drag: the owner is told (ThumbDragEnded).
    void NotifyDragEnd();
    // The wheel while the pop-up menu is shown (menu form): a step of minus
    // the notches, so that a notch moves the menu nine pixels.
    void MenuWheel(int notches);
    // The wheel over the video editor (editor form): 10 pixels a notch, up
    // for a notch away from the user, at once.
    void EditorWheel(int notches);

    int ThumbPosition() const { return m_Position; }
    int MaxPosition() const { return m_Maths.m_MaxPosition; }
    int ThumbLength() const { return m_Maths.m_ThumbLength; }

    // The form's content mover (menu form: set by the menu; editor form:
    // moves the editor to (0, -position)); called with -position.
    std::function<void(int offset)> m_MoveContent;

    CScrolledWindow* m_ScrollTarget = nullptr; // owner form
    wxWindow* m_Editor = nullptr;              // editor form
    wxWindow* m_Menu = nullptr;                // menu form
    wxBitmap m_ThumbBitmap;
    int m_LineHeight = 1;
    int m_TrackLength = 0;
    int m_Position = 0;
    int m_ThumbTop = ScrollbarMaths::ButtonLength;
    int m_Step = 0;
    bool m_DragLoopRunning = false;
    bool m_UpPressed = false;
    bool m_DownPressed = false;
    int m_PressY = 0;
    int m_PointerY = 0;
    int m_Action = ScrollNoAction;

    ScrollbarMaths m_Maths;        // m_TrackLength mirrors m_Maths.m_TrackLength
    ScrollbarStepping m_Stepping;  // menu and editor forms

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

private:
    enum class Form { Owner, Menu, Editor };

    void Init();
    void BuildThumbBitmap();
    void DrawTrack(wxDC& dc);
    void DrawUpButton(wxDC& dc);
    void DrawDownButton(wxDC& dc);
    void RedrawTrack();
    void RedrawButtons();
    void MoveContent(int position);
    // The owner form: the owner's offset and first row follow m_Position.
    void ScrollOwner();
    void GiveCaptureToMenu();
    void FollowPointer();
    void DragThumb();
    void OnStepTimer(wxTimerEvent& event);
    void RunSubStep();
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    Form m_Form;
    CTimer m_StepTimer;

    wxDECLARE_EVENT_TABLE();
};
