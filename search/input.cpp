// CInput: the search box window and its two eraser pictures.
#include "search/input.h"

#include "ui/app_support.h"
#include "search/grid.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_string_search.h"
#include "search/search_box_layout.h"
#include "ui/globals.h"
#include "search/search_globals.h"

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/pen.h>

// Paints the search box, blinks its caret and restarts the search when the eraser is clicked. The
// texts are set from outside; a whole paint asks PlanSearchBox where they go and keeps the caret's
// place in m_CaretX, which the timer uses to invalidate just the caret's strip. The paint that
// follows a tick takes a short path while PaintedKey still equals the key kept by the last whole
// paint, so state that changes the drawing has to be part of that key. Mouse moves and clicks keep
// m_OverText, which tells the text from the eraser.
wxBEGIN_EVENT_TABLE(CInput, wxWindow)
    EVT_ERASE_BACKGROUND(CInput::OnEraseBackground)
    EVT_PAINT(CInput::OnPaint)
    EVT_MOTION(CInput::OnMotion)
    EVT_LEFT_DOWN(CInput::OnLeftDown)
    EVT_TIMER(wxID_ANY, CInput::OnTimer)
wxEND_EVENT_TABLE()

namespace {

// The eraser lies diagonally from the lower left to the upper right, its
// dotted rubber at the top right, its solid body at the lower left. One
// picture, two palettes: the box holding text colours it.
const char* const kEraserRows[20] = {
    ".................", ".................", ".................", ".................",
    ".................", "........oooooo...", ".......otttttto..", "......odddddddro.",
    ".....odhdhdhdhro.", "....obbbbdddddro.", "...obbbbbbsdddo..", "..obbbbbbbbsto...",
    ".obbbbbbbbsto....", "obbbbbbbbsto.....", ".ossssssssto.....", "..oooooooot......",
    ".................", ".................", ".................", ".................",
};

wxBitmap MakeEraser(bool coloured)
{
    // White is the XPM colour Gray100.
    const char* palette[] = {
        "17 20 8 1",
        ". c #FFFFFF",
        coloured ? "o c #000000" : "o c #3F3D3D",
        coloured ? "d c #FF8040" : "d c #CDCEDC",
        coloured ? "r c #FF0000" : "r c #CDCEDC",
        "t c #A8A9BB",
        coloured ? "h c #ECECF1" : "h c #FFFFFF",
        coloured ? "b c #D9DAE4" : "b c #CDCEDC",
        "s c #9495A2",
    };
    // One header line, eight colours and twenty rows, the counts that "17 20 8 1" declares: a
    // colour added to the palette changes that header, this size and the offset 9 below.
    const char* xpm[1 + 8 + 20];
    for (int i = 0; i < 9; ++i)
        xpm[i] = palette[i];
    for (int i = 0; i < 20; ++i)
        xpm[9 + i] = kEraserRows[i];
    return wxBitmap(xpm);
}

wxFont BoxFont(bool bold) { return ProgramFont(10, bold); }

} // namespace

const wxBitmap& EraserBitmap()
{
    // Made on the first call rather than at program start, because a wxBitmap needs the GUI
    // running; callers share this one object.
    static const wxBitmap bitmap = MakeEraser(true);
    return bitmap;
}

const wxBitmap& EraserIdleBitmap()
{
    static const wxBitmap bitmap = MakeEraser(false);
    return bitmap;
}

bool WarmUpSearchBox(wxWindow* window)
{
    EraserBitmap();
    EraserIdleBitmap();
    if (!window || !window->IsShownOnScreen())
        return false;
    wxClientDC dc(window);
    // Turns false when either font measures zero wide; the extent stands left of the && so that
    // bold is measured even after the normal font failed.
    bool measured = true;
    for (bool bold : {false, true}) {
        dc.SetFont(BoxFont(bold));
        measured = dc.GetTextExtent("Casablanca").GetWidth() > 0 && measured;
    }
    return measured;
}

CInput::CInput(wxWindow* panel, bool listsMovies)
    : wxWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_ListsMovies(listsMovies)
{
    // wxAutoBufferedPaintDC needs this style; together with the empty erase handler it keeps the
    // box from being wiped before a paint, which would flicker as the caret blinks.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_CaretTimer.SetOwner(this);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
}

CInput::~CInput()
{
    // The timer's events go to this window, so it stops first; the global is cleared only while it
    // still names this box and not another that became active.
    m_CaretTimer.Stop();
    if (ActiveSearchInput == this)
        ActiveSearchInput = nullptr;
}

bool CInput::Enable(bool on)
{
    if (on) {
        // A running timer is left alone: restarting it on calls less than 500 ms apart would keep
        // putting off the next blink.
        if (!m_CaretTimer.IsRunning())
            m_CaretTimer.Start(500);
    } else {
        m_CaretTimer.Stop();
        if (m_CaretShown) {
            m_CaretShown = false;
            Refresh(false);
        }
    }
    return true;
}

// Width 200, a movie list, caret at 37, chosen "film", typed "ca" and completion "sablanca" give
// "200 1 37|film|ca|sablanca". The bars keep a letter that moves from the completion to the typed
// text from giving the same key.
wxString CInput::PaintedKey() const
{
    const bool movies = CurrentList ? CurrentList->m_ListsMovies : m_ListsMovies;
    return wxString::Format("%d %d %d|", m_Width, movies, m_CaretX) + m_Chosen + '|' + m_Typed + '|' + m_Completion;
}

void CInput::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect caret(m_CaretX, 4, 2, 14);
    // The short path needs all three: no completion at the last whole paint, an update region
    // within the caret's strip, and unchanged contents. Otherwise part of the box would stay
    // stale.
    if (m_CaretAlone && caret.Contains(GetUpdateRegion().GetBox()) && PaintedKey() == m_PaintedKey) {
        // Nothing but the white box lies under the caret.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(m_CaretShown ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
        dc.DrawRectangle(caret);
        return;
    }
    ++m_WholePaints;
    const wxSize size = GetClientSize();
    const wxFont normal = BoxFont(false), bold = BoxFont(true);
    auto widthIn = [&dc](const wxFont& font) {
        return [&dc, font](const wxString& text) {
            dc.SetFont(font);
            return dc.GetTextExtent(text).GetWidth();
        };
    };
    // Both measuring functions set the font on dc, so planning leaves whichever was measured last;
    // the drawing below selects its own font again.
    const SearchBoxPlan plan = PlanSearchBox(*this, m_Width, widthIn(normal), widthIn(bold));
    // Stored before the key is built at the end, since the key includes it.
    m_CaretX = plan.m_CaretX;

    // What lies outside the box's frame is the search background.
    if (SearchPanelBackground.IsOk() && GetParent()) {
        const wxPoint at = GetPosition();
        const wxRect area(at.x, at.y, size.GetWidth(), size.GetHeight());
        // Painted only when the box lies wholly inside the background picture. The offset -at
        // lines the two up: for a box at (10, 30) the picture's pixel (10, 30) falls on the box's
        // (0, 0).
        if (wxRect(0, 0, SearchPanelBackground.GetWidth(), SearchPanelBackground.GetHeight()).Contains(area))
            SearchPanelBackground.Paint(dc, wxRect(0, 0, area.width, area.height), -at);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, 1, m_Width - 19, 20);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour blue(0, 35, 255);
    // The texts keep the baseline Tahoma gave them (see TextTopShift).
    dc.SetFont(normal);
    const int shift = TextTopShift(dc);
    if (plan.m_Placeholder) {
        const bool movies = CurrentList ? CurrentList->m_ListsMovies : m_ListsMovies;
        dc.SetTextForeground(wxColour(180, 180, 180));
        dc.DrawText(SearchBoxPlaceholder(movies), 10, 2 + shift);
    } else {
        if (!m_Chosen.empty()) {
            dc.SetFont(bold);
            dc.SetTextForeground(wxColour(47, 34, 136));
            // The shift is taken again with bold selected; the one above belongs to the normal
            // font.
            dc.DrawText(m_Chosen, plan.m_ChosenX, 2 + TextTopShift(dc));
            dc.SetPen(wxPen(wxColour(148, 167, 235), 1));
            dc.DrawLine(plan.m_SeparatorX, 0, plan.m_SeparatorX, 22);
        }
        dc.SetFont(normal);
        dc.SetTextForeground(blue);
        dc.DrawText(m_Typed, plan.m_TypedX, 2 + shift);
    }
    if (plan.m_Completion) {
        dc.SetFont(normal);
        const wxSize extent = dc.GetTextExtent(m_Completion);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(216, 208, 200)));
        // The band keeps Tahoma's rows, under the text moved down to them.
        dc.DrawRectangle(plan.m_CompletionBandX, 3, plan.m_CompletionBandWidth, extent.GetHeight() + shift);
        dc.SetTextForeground(blue);
        dc.DrawText(m_Completion, plan.m_CompletionTextX, 2 + shift);
    }
    // Drawn after the texts and without a mask, so its white ground covers any text that reaches
    // under it.
    dc.DrawBitmap(plan.m_ColouredEraser ? EraserBitmap() : EraserIdleBitmap(), plan.m_EraserX, 1, false);
    dc.SetPen(wxPen(wxColour(148, 167, 235), 1));
    dc.DrawLine(0, 0, m_Width, 0);
    dc.DrawLine(0, 0, 0, 24);
    dc.DrawLine(m_Width - 1, 0, m_Width - 1, 24);
    dc.DrawLine(0, 21, m_Width, 21);
    // The caret is painted here rather than inverted on a client device
    // context, which GTK 3 does not draw; it blinks by repainting.
    if (m_CaretShown) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(m_CaretX, 4, 2, 14);
    }
    m_PaintedKey = PaintedKey();
    // A completion's coloured band can lie under the caret, where the short path's white fill
    // would leave a hole.
    m_CaretAlone = !plan.m_Completion;
}

void CInput::OnTimer(wxTimerEvent&)
{
    m_CaretShown = !m_CaretShown;
    RefreshRect(wxRect(m_CaretX, 4, 2, 14), false);
}

void CInput::OnMotion(wxMouseEvent& event)
{
    // The previous answer goes in along with the pointer's x; the cursor is set only when the
    // answer flips, not on each move.
    const bool over = PointerOverText(m_OverText, event.GetX(), m_Width);
    if (over == m_OverText)
        return;
    m_OverText = over;
    SetCursor(wxCursor(over ? wxCURSOR_IBEAM : wxCURSOR_HAND));
}

void CInput::OnLeftDown(wxMouseEvent& event)
{
    // Worked out afresh, because a click can come without a move before it, for instance after the
    // width changed under a resting pointer.
    m_OverText = PointerOverText(m_OverText, event.GetX(), m_Width);
    if (m_OverText || (m_Typed.empty() && m_Chosen.empty()))
        return;
    ++m_EraserClicks;
    // The panel on show decides, not m_ListsMovies: the title panel when visible, else the name
    // panel if it exists.
    if (ItemStringSearchPanel && ItemStringSearchPanel->IsShown())
        ItemStringSearchPanel->StartSearch('\n');
    else if (PersonStringSearchPanel)
        PersonStringSearchPanel->StartSearch('\n');
    PlayStartSound();
}
