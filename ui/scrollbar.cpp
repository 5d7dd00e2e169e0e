// CScrollbar: its bitmaps, painting, the press zones, the owner's requests,
// the menu and editor forms' timed sub-steps, and the thumb drag.
#include "ui/scrollbar.h"

#include "app/startup.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "ui/scrolled_window.h"
#include "ui/mouse_capture.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <algorithm>
#include <cstring>

// Draws a scroll bar and turns presses, drags and wheel turns into movement of one of three kinds
// of content. In the owner form a press becomes a request in the process-wide ScrollRequestQueue,
// and the owner's serving moves the content. The menu and editor forms step themselves with
// m_Stepping and a one-shot timer, passing each position to MoveContent. A thumb drag marks the
// same queue busy in every form, so it has to be ended on release, on lost capture and on
// destruction. m_Position and m_ThumbTop describe the same place; m_Action holds the press under
// way.
wxBitmap ScrollUpBitmap;
wxBitmap ScrollUpPressedBitmap;
wxBitmap ScrollDownBitmap;
wxBitmap ScrollDownPressedBitmap;
wxBitmap ScrollThumbTexture;

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// Pixels outside the image are skipped, so callers may compute rows such as last - 1 or k - 4
// without checking the size first.
void Put(wxImage& image, int x, int y, Rgb c)
{
    if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight())
        image.SetRGB(x, y, c.r, c.g, c.b);
}

// Linear mix: `from` at i = 0 and `to` at i = n, with integer division. Blend(255, 203, 8, 17) is
// 255 + (-416 / 17) = 231. An n of 0 is treated as 1, so it cannot divide by zero.
unsigned char Blend(int from, int to, int i, int n)
{
    return static_cast<unsigned char>(from + (to - from) * i / std::max(n, 1));
}

// An arrow button, 17 x 18: frame, inner edge, face, chevron (pointing up
// when `up`), and for the pressed look a shadow line at the bottom.
wxImage ButtonImage(bool up, bool pressed)
{
    const int w = 17, h = 18;
    wxImage image(w, h);
    const Rgb frame = pressed ? Rgb{91, 102, 101} : Rgb{148, 149, 162};
    const Rgb chevron = pressed ? Rgb{32, 32, 32} : Rgb{63, 61, 61};
    for (int y = 0; y < h; ++y) {
        // The unpressed face darkens row by row from white at the top; the pressed face is plain
        // white. The frame and inner edge are painted over it afterwards, so this order matters.
        Rgb face = pressed ? Rgb{255, 255, 255}
                           : Rgb{Blend(255, 203, y, h - 1), Blend(255, 204, y, h - 1), Blend(255, 218, y, h - 1)};
        for (int x = 0; x < w; ++x)
            Put(image, x, y, face);
    }
    for (int x = 0; x < w; ++x) {
        Put(image, x, 0, frame);
        Put(image, x, h - 1, frame);
    }
    for (int y = 0; y < h; ++y) {
        Put(image, 0, y, frame);
        Put(image, w - 1, y, frame);
    }
    if (!pressed) {
        for (int x = 1; x < w - 1; ++x)
            Put(image, x, 1, Rgb{255, 255, 255});
        for (int y = 1; y < h - 1; ++y)
            Put(image, 1, y, Rgb{255, 255, 255});
    } else {
        for (int x = 1; x < w - 1; ++x)
            Put(image, x, h - 2, Rgb{160, 181, 205});
    }
    // A chevron four rows high and two pixels thick, centred.
    for (int r = 0; r < 4; ++r) {
        for (int t = 0; t < 2; ++t) {
            // For the up arrow the tip (r = 0) covers rows 7 and 8 at x = 8, and the feet (r = 3)
            // rows 10 and 11 at x = 5 and 11. The down arrow mirrors this: tip on rows 10 and 9,
            // feet on 7 and 6.
            int y = up ? 7 + r + t : 10 - r - t;
            Put(image, 8 - r, y, chevron);
            Put(image, 8 + r, y, chevron);
        }
    }
    return image;
}

// Every row of the texture is the same; the shading runs only from left to right. BuildThumbBitmap
// relies on this when it lays overlapping copies under one another.
wxImage ThumbTextureImage()
{
    wxImage image(17, 13);
    const Rgb edge{148, 149, 162};
    for (int y = 0; y < 13; ++y) {
        Put(image, 0, y, edge);
        Put(image, 1, y, Rgb{255, 255, 255});
        for (int x = 2; x <= 14; ++x)
            Put(image, x, y, Rgb{Blend(247, 205, x - 2, 12), Blend(247, 206, x - 2, 12), Blend(249, 220, x - 2, 12)});
        Put(image, 15, y, Rgb{255, 255, 255});
        Put(image, 16, y, edge);
    }
    return image;
}

} // namespace

// Called from each bar's Init, but the images are made only once; the up bitmap stands for all
// five. They are not built as static initialisers because a wxBitmap needs the toolkit to be
// running.
void BuildScrollbarBitmaps()
{
    if (ScrollUpBitmap.IsOk())
        return;
    ScrollUpBitmap = wxBitmap(ButtonImage(true, false));
    ScrollUpPressedBitmap = wxBitmap(ButtonImage(true, true));
    ScrollDownBitmap = wxBitmap(ButtonImage(false, false));
    ScrollDownPressedBitmap = wxBitmap(ButtonImage(false, true));
    ScrollThumbTexture = wxBitmap(ThumbTextureImage());
}

// The second press of a fast pair arrives as a double click instead of a button down, so both go
// to OnLeftDown; otherwise quick clicking would lose every other press.
wxBEGIN_EVENT_TABLE(CScrollbar, wxWindow)
    EVT_PAINT(CScrollbar::OnPaint)
    EVT_ERASE_BACKGROUND(CScrollbar::OnEraseBackground)
    EVT_LEFT_DOWN(CScrollbar::OnLeftDown)
    EVT_LEFT_DCLICK(CScrollbar::OnLeftDown)
    EVT_LEFT_UP(CScrollbar::OnLeftUp)
    EVT_MOTION(CScrollbar::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(CScrollbar::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

CScrollbar::CScrollbar(CScrolledWindow* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_ScrollTarget(owner),
      m_Form(Form::Owner)
{
    // Taken once, at construction, and kept at 1 or more because ScrollOwner divides by it.
    m_LineHeight = std::max(owner->m_RowHeight, 1);
    Init();
}

CScrollbar::CScrollbar(CContextMenu* menu)
    : wxWindow(menu, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Menu(menu), m_Form(Form::Menu)
{
    Init();
}

CScrollbar::CScrollbar(wxWindow* parent, wxWindow* editor)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Editor(editor),
      m_Form(Form::Editor)
{
    // MoveContent passes a negative offset, so the editor slides up behind its parent while
    // keeping its size. The callback captures this bar and must not be called after the bar is
    // gone.
    m_MoveContent = [this](int offset) {
        if (m_Editor)
            m_Editor->SetSize(0, offset, m_Editor->GetSize().GetWidth(), m_Editor->GetSize().GetHeight());
    };
    Init();
}

void CScrollbar::Init()
{
    // Background erasing is left out because OnPaint covers the track, the thumb and both buttons
    // itself; erasing first would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    BuildScrollbarBitmaps();
    m_StepTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CScrollbar::OnStepTimer, this, m_StepTimer.GetId());
}

CScrollbar::~CScrollbar()
{
    m_StepTimer.Stop();
    GiveMouseBack(this);
    // A bar that goes during its thumb drag gives the queue back.
    if (m_Action == ScrollThumbDrag && ScrollRequestQueue.InThumbDrag()) {
        m_Action = ScrollNoAction;
        // Another window's waiting request is started from the event loop, not from inside this
        // destructor. The bar's own target is not started here.
        if (CScrolledWindow* next = ScrollRequestQueue.EndThumbDrag())
            if (next != m_ScrollTarget)
                next->CallAfter([next] { next->SmoothScroll(); });
    } else if (m_Form == Form::Owner && m_Action != ScrollNoAction) {
        // No button release will reach this bar any more, so its held request is told to stop
        // repeating.
        ScrollRequestQueue.ReleasePointer(m_ScrollTarget);
    }
}

// ---- Extent and position ---------------------------------------------------

void CScrollbar::SetBarHeight(int barHeight)
{
    m_Maths.SetBarHeight(barHeight);
    m_TrackLength = m_Maths.m_TrackLength;
}

// Call SetBarHeight first, since the stored track length is copied into the maths here. SetExtent
// must come before the other two calls: the bitmap needs the new thumb length, and the position is
// limited to the new maximum.
void CScrollbar::SetScrollbar(int position, int visible, int total)
{
    m_Maths.m_TrackLength = std::max(m_TrackLength, 0);
    m_Maths.SetExtent(visible, total);
    BuildThumbBitmap();
    SetThumbPosition(position);
}

void CScrollbar::BuildThumbBitmap()
{
    const int length = m_Maths.m_ThumbLength;
    if (length <= 0) {
        m_ThumbBitmap = wxBitmap();
        return;
    }
    // Whole rows at a time: a thumb is rebuilt whenever a list gets a new
    // length, as a page's list does at every page shown.
    wxImage thumb(17, length, false);
    unsigned char* pixels = thumb.GetData();
    for (int i = 0; i < 17 * length; ++i) {
        pixels[3 * i] = 207;
        pixels[3 * i + 1] = 210;
        pixels[3 * i + 2] = 221;
    }
    const wxImage texture = ScrollThumbTexture.ConvertToImage();
    if (texture.IsOk()) {
        const size_t rowBytes = 3 * static_cast<size_t>(std::min(17, texture.GetWidth()));
        const int rows = std::min(13, texture.GetHeight());
        // Copies start every 11 rows although the texture has 13, so each overlaps the next by two
        // identical rows. The last is cut at the thumb's end: for a length of 40 the copies start
        // at 1, 12, 23 and 34, and the last gives only 6 rows.
        for (int top = 1; top < length; top += 11)
            for (int y = 0; y < rows && top + y < length; ++y)
                std::memcpy(pixels + 3 * 17 * static_cast<size_t>(top + y),
                            texture.GetData() + 3 * static_cast<size_t>(texture.GetWidth()) * y, rowBytes);
    }
    const int last = length - 1;
    auto line = [&thumb](int y, int fromX, int toX, Rgb c) {
        for (int x = fromX; x < toX; ++x) // the end point is not drawn
            Put(thumb, x, y, c);
    };
    line(0, 2, 15, Rgb{180, 180, 189});
    line(last, 2, 15, Rgb{180, 180, 189});
    line(1, 2, 15, Rgb{255, 255, 255});
    line(last - 1, 2, 15, Rgb{208, 209, 223});
    for (int x : {0, 16}) {
        Put(thumb, x, 0, Rgb{212, 213, 225});
        Put(thumb, x, last, Rgb{212, 213, 225});
    }
    for (int x : {1, 15}) {
        Put(thumb, x, 0, Rgb{144, 145, 159});
        Put(thumb, x, last, Rgb{144, 145, 159});
        Put(thumb, x, 1, Rgb{214, 214, 219});
        Put(thumb, x, last - 1, Rgb{214, 214, 219});
    }
    // The grip is eight alternating rows, k - 4 to k + 3, each black line one pixel to the right
    // of the white one above it. For a length of 40, k is 20: white on 16, 18, 20 and 22, black on
    // 17, 19, 21 and 23. Shorter thumbs go without it.
    if (length > 13) {
        const int k = length / 2;
        for (int d : {-3, -1, 1, 3})
            line(k + d, 4, 13, Rgb{0, 0, 0});
        for (int d : {-4, -2, 0, 2})
            line(k + d, 3, 12, Rgb{255, 255, 255});
    }
    m_ThumbBitmap = wxBitmap(thumb);
}

// Sets position and thumb together. Only the owner form also moves its content here; the menu and
// editor forms call MoveContent themselves beforehand.
void CScrollbar::SetThumbPosition(int position)
{
    m_Position = std::clamp(position, 0, m_Maths.m_MaxPosition);
    m_ThumbTop = m_Maths.ThumbTopFor(m_Position);
    RedrawTrack();
    if (m_Form == Form::Owner)
        ScrollOwner();
    // Paging by the track stops when the thumb reaches the pointer.
    if ((m_Action == ScrollPageUp || m_Action == ScrollPageDown) && m_ThumbTop < m_PressY &&
        m_PressY < m_ThumbTop + m_Maths.m_ThumbLength)
        Stop();
}

void CScrollbar::GiveCaptureToMenu()
{
    // Releasing the bar's capture gives it back to a menu that held it
    // before; only a menu without it takes it anew.
    if (m_Menu && m_Menu->IsShown())
        TakeMouse(m_Menu);
}

void CScrollbar::ScrollOwner()
{
    CScrolledWindow* owner = m_ScrollTarget;
    if (!owner)
        return;
    const int line = std::max(m_LineHeight, 1);
    // The position splits into a whole row and a remainder: with rows of 20 pixels, position 47
    // gives first row 2 and offset -7, so row 2 begins 7 pixels above the top edge. A drawn first
    // row of -999 means the buffer holds nothing reusable, which forces a Draw even when the row
    // is unchanged.
    owner->m_PixelOffset = -(m_Position % line);
    const int row = m_Position / line;
    if (row != owner->m_FirstRow || owner->m_DrawnFirstRow == -999) {
        owner->m_FirstRow = row;
        owner->Draw();
    } else {
        owner->Refresh(false); // the buffer is shown at the new offset
    }
}

// ---- Painting ----------------------------------------------------------------

void CScrollbar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawTrack(dc);
    DrawUpButton(dc);
    DrawDownButton(dc);
}

void CScrollbar::DrawTrack(wxDC& dc)
{
    const int bottom = m_Maths.DownButtonTop();
    const int thumbBottom = m_ThumbTop + m_Maths.m_ThumbLength;
    // Only the parts of the track above and below the thumb are filled, so the thumb's area is
    // painted just once.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(207, 210, 221)));
    if (m_ThumbTop > ScrollbarMaths::ButtonLength)
        dc.DrawRectangle(0, ScrollbarMaths::ButtonLength, 17, m_ThumbTop - ScrollbarMaths::ButtonLength);
    if (bottom > thumbBottom)
        dc.DrawRectangle(0, thumbBottom, 17, bottom - thumbBottom);
    if (m_ThumbBitmap.IsOk())
        dc.DrawBitmap(m_ThumbBitmap, 0, m_ThumbTop);
}

void CScrollbar::DrawUpButton(wxDC& dc)
{
    dc.DrawBitmap(m_UpPressed ? ScrollUpPressedBitmap : ScrollUpBitmap, 0, 0);
}

void CScrollbar::DrawDownButton(wxDC& dc)
{
    dc.DrawBitmap(m_DownPressed ? ScrollDownPressedBitmap : ScrollDownBitmap, 0, m_Maths.DownButtonTop());
}

void CScrollbar::RedrawTrack()
{
    if (IsShown())
        RefreshRect(wxRect(0, ScrollbarMaths::ButtonLength, ScrollbarMaths::Width, m_Maths.m_TrackLength), false);
}

void CScrollbar::RedrawButtons()
{
    if (IsShown())
        Refresh(false);
}

// ---- Actions -----------------------------------------------------------------

void CScrollbar::OnLeftDown(wxMouseEvent& event)
{
    // With the mouse captured, motion and the release still arrive when the pointer leaves the
    // bar.
    TakeMouse(this);
    m_PressY = event.GetY();
    // Equal press and pointer positions mean there is nothing to follow; FollowPointer starts only
    // once they differ.
    m_PointerY = m_PressY;
    const int zone = m_Maths.ZoneAt(m_PressY, m_ThumbTop);
    if (zone == ScrollThumbDrag) {
        // A drag waits for no request: while one is being served the thumb
        // press does nothing.
        if (!ScrollRequestQueue.IsIdle()) {
            m_Action = ScrollNoAction;
            return;
        }
        m_Action = ScrollThumbDrag;
        ScrollRequestQueue.BeginThumbDrag();
        return;
    }
    m_Action = zone;
    if (zone == ScrollLineUp) {
        m_UpPressed = true;
        RedrawButtons();
    } else if (zone == ScrollLineDown) {
        m_DownPressed = true;
        RedrawButtons();
    }
    if (m_Form != Form::Owner)
        m_Step = BarStepForZone(zone, UsableScreenHeight);
    StartAction();
}

// In the owner form only a Started request is served at once; a queued one waits its turn, and a
// dropped one leaves no trace in the queue. In the other forms only the editor repeats while the
// button is held; a menu press makes a single run of nine sub-steps.
void CScrollbar::StartAction()
{
    if (m_Form == Form::Owner) {
        if (m_ScrollTarget &&
            ScrollRequestQueue.AddBarRequest(m_ScrollTarget, m_Action) == ScrollRequestResult::Started)
            m_ScrollTarget->SmoothScroll();
        return;
    }
    m_Stepping.Begin(m_Position, m_Step, m_Maths.m_MaxPosition, m_Form == Form::Editor);
    // A tick still pending from an earlier run would otherwise add an extra sub-step to this one.
    m_StepTimer.Stop();
    RunSubStep();
}

void CScrollbar::RunSubStep()
{
    const int wait = m_Stepping.Run();
    if (wait == ScrollbarStepping::Ended) {
        m_StepTimer.Stop();
        return;
    }
    MoveContent(m_Stepping.m_Position);
    SetThumbPosition(m_Stepping.m_Position);
    // The timer is armed again only after the sub-step is done, so slow moves cannot pile up
    // ticks. It is armed even if SetThumbPosition has just called Stop, which lets the run of nine
    // finish.
    m_StepTimer.StartOnce(std::max(wait, 1));
}

void CScrollbar::OnStepTimer(wxTimerEvent&)
{
    RunSubStep();
}

void CScrollbar::MoveContent(int position)
{
    // Content scrolled down by 30 pixels sits at offset -30, hence the sign.
    if (m_MoveContent)
        m_MoveContent(-position);
}

// Ends the holding, not the movement: a request being served or a run of sub-steps still finishes.
// A menu's thumb drag also ends here, because OnLeftUp handles drags itself only for the other
// forms.
void CScrollbar::Stop()
{
    if (m_Form == Form::Owner) {
        if (m_ScrollTarget)
            ScrollRequestQueue.ReleasePointer(m_ScrollTarget);
    } else {
        m_Stepping.StopRepeating();
        if (ScrollRequestQueue.InThumbDrag())
            if (CScrolledWindow* next = ScrollRequestQueue.EndThumbDrag())
                next->SmoothScroll();
    }
    // Whatever the action was (the menu form clears it before stopping), a
    // button drawn pressed is drawn released again.
    if (m_UpPressed || m_DownPressed) {
        m_UpPressed = false;
        m_DownPressed = false;
        RedrawButtons();
    }
    m_Action = ScrollNoAction;
}

void CScrollbar::OnMotion(wxMouseEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();
    if (m_Form == Form::Menu) {
        if (m_Action == ScrollThumbDrag) {
            m_PointerY = y;
            FollowPointer();
        } else if (x < 0 || x > ScrollbarMaths::Width || y < 0 || y > m_Maths.m_TrackLength + 36) {
            // The button's release will go to the menu: the pressed arrow
            // is let go now (the step under way still ends).
            if (m_Action != ScrollNoAction)
                Stop();
            GiveMouseBack(this);
            GiveCaptureToMenu();
        }
        return;
    }
    // Without the capture no press is under way, and plain hovering is ignored.
    if (!HasCapture())
        return;
    m_PointerY = y;
    if (m_Action == ScrollThumbDrag)
        FollowPointer();
    else if (m_Action != ScrollNoAction && !m_Maths.InPressedZone(m_Action, x, y, m_ThumbTop))
        Stop();
}

// m_DragLoopRunning keeps a second loop from starting inside the first. It also settles who
// reports the end of the drag: if OnLeftUp clears it while the loop runs, DragThumb calls
// NotifyDragEnd; otherwise OnLeftUp does.
void CScrollbar::FollowPointer()
{
    if (m_DragLoopRunning || m_PointerY == m_PressY)
        return;
    m_DragLoopRunning = true;
    DragThumb();
}

void CScrollbar::DragThumb()
{
    while (m_PointerY != m_PressY) {
        // The thumb moves as far as the pointer has since the last pass: top 50, press at 60 and
        // pointer at 75 give top 65. The press point then becomes 75, so the next move is measured
        // from there.
        const int top = m_Maths.ClampThumbTop(m_ThumbTop - m_PressY + m_PointerY);
        if (top == m_ThumbTop)
            break;
        m_PressY = m_PointerY;
        m_ThumbTop = top;
        RedrawTrack();
        // Here the position follows from the thumb, the reverse of SetThumbPosition. Going through
        // that method would recompute the top from a rounded position and could shift the thumb
        // away from the pointer.
        m_Position = m_Maths.PositionForThumbTop(m_ThumbTop);
        if (m_Form == Form::Owner)
            ScrollOwner();
        else
            MoveContent(m_Position);
    }
    if (m_DragLoopRunning) {
        m_DragLoopRunning = false;
        return;
    }
    NotifyDragEnd();
}

void CScrollbar::OnLeftUp(wxMouseEvent& event)
{
    // Kept in a local because m_Action is overwritten before the drag test below.
    const int action = m_Action;
    if (m_Form == Form::Menu) {
        m_Action = 0;
        if (!GetScreenRect().Contains(ClientToScreen(event.GetPosition()))) {
            GiveMouseBack(this);
            GiveCaptureToMenu();
        }
    } else {
        GiveMouseBack(this);
    }
    if (action == ScrollThumbDrag && m_Form != Form::Menu) {
        m_Action = ScrollNoAction;
        CScrolledWindow* next = ScrollRequestQueue.EndThumbDrag();
        if (m_DragLoopRunning)
            m_DragLoopRunning = false; // the loop ends the drag
        else
            NotifyDragEnd();
        // Started last, once the drag is over for both the queue and this bar.
        if (next)
            next->SmoothScroll();
        return;
    }
    Stop();
}

// The toolkit requires a window that captures the mouse to handle this event.
void CScrollbar::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // No button release will come any more: end the action as a release
    // would, so that nothing repeats for ever.
    if (m_Action == ScrollThumbDrag) {
        m_Action = ScrollNoAction;
        if (CScrolledWindow* next = ScrollRequestQueue.EndThumbDrag())
            next->SmoothScroll();
        NotifyDragEnd();
    } else if (m_Action != ScrollNoAction) {
        Stop();
    }
}

void CScrollbar::NotifyDragEnd()
{
    if (m_ScrollTarget)
        m_ScrollTarget->ThumbDragEnded();
}

void CScrollbar::MenuWheel(int notches)
{
    if (notches == 0)
        return;
    // Notches are positive away from the user, so they become a negative step, towards the top.
    // Two notches give a step of -2, or 18 pixels over nine sub-steps unless the top comes first.
    // Zero was returned above, so "below 1" means negative.
    m_Step = -notches;
    m_Action = m_Step < 1 ? ScrollLineUp : ScrollLineDown;
    StartAction();
}

void CScrollbar::EditorWheel(int notches)
{
    // Ten pixels a notch, applied at once without sub-steps. The sum is done in 64 bits so that a
    // large count cannot overflow before it is limited: position 25 with 3 notches gives -5, which
    // becomes 0. MoveContent does not limit its argument, so this has to come first.
    const int64_t moved = static_cast<int64_t>(m_Position) - static_cast<int64_t>(notches) * 10;
    const int position = static_cast<int>(std::clamp<int64_t>(moved, 0, m_Maths.m_MaxPosition));
    MoveContent(position);
    SetThumbPosition(position);
}
