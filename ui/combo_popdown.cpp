// CComboPopDown: building and opening the list, drawing its rows and the
// pinned default entry, the pointer, choosing, seeking and the commit.
#include "ui/combo_popdown.h"

#include "app/settings.h"
#include "app/textkeys.h"
#include "ui/combo.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/scrollbar.h"
#include "ui/mouse_capture.h"

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <algorithm>

// Runs the list of values that opens under a combo and carries the choice back to it. OpenList
// builds the entries, lays them out and draws them into bitmaps that Paint copies to the window;
// hover, highlight and seeking change the state and redraw those bitmaps. A choice writes m_Value
// and the combo's text, then ends the combo's edit, and CloseList commits when m_Value differs
// from the m_OpenValue noted at opening. List and combo point at each other, and the list clears
// the combo's pointer when it is destroyed.
wxBEGIN_EVENT_TABLE(CComboPopDown, CScrolledWindow)
    EVT_PAINT(CComboPopDown::OnPaint)
    EVT_MOTION(CComboPopDown::OnMotion)
    EVT_LEFT_DOWN(CComboPopDown::OnLeftDown)
    EVT_LEAVE_WINDOW(CComboPopDown::OnLeave)
wxEND_EVENT_TABLE()

namespace {

const wxColour RowBackground(232, 232, 248);
const wxColour TextBlue(0, 35, 255);
const wxColour HighlightBox(216, 208, 200);
const wxColour HoverOutline(193, 181, 168);
const wxColour HintGrey(140, 140, 140);
const wxColour BorderBlue(148, 167, 235);
constexpr int BarHeight = PopDownMaxRows * PopDownRowHeight + 2; // 82: a track of 46

// The box behind a highlighted text, or the outline around a hovered one,
// for a text whose top is at y.
void DrawMark(wxDC& dc, bool highlighted, bool hovered, int y, const wxSize& text)
{
    if (highlighted) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(HighlightBox));
        dc.DrawRectangle(2, y, text.x + 1, 14);
    } else if (hovered) {
        dc.SetPen(wxPen(HoverOutline, 1));
        dc.DrawLine(2, y, text.x + 2, y);
        dc.DrawLine(2, y + 13, text.x + 2, y + 13);
        dc.DrawLine(2, y, 2, y + text.y);
        dc.DrawLine(text.x + 2, y, text.x + 2, y + 14);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }
}

} // namespace

CComboPopDown::CComboPopDown(wxWindow* parent) : CScrolledWindow(parent)
{
    SetFont(ProgramFont(8));
    SetBackgroundColour(RowBackground);
    m_RowHeight = PopDownRowHeight;
    m_Scrollbar->m_LineHeight = PopDownRowHeight;
    m_Scrollbar->SetSize(ScrollbarMaths::Width, BarHeight);
    m_Scrollbar->SetBarHeight(BarHeight);
}

CComboPopDown::~CComboPopDown()
{
    GiveMouseBack(this);
    // The combo may outlive its list and must not be left with a dangling pointer.
    if (m_Combo)
        m_Combo->m_PopDown = nullptr;
}

bool CComboPopDown::HasDefault() const { return m_Combo && !m_Combo->m_DefaultText.empty(); }

wxString CComboPopDown::EntryText(int position) const
{
    if (position < 0 || position >= m_List.EntryCount())
        return wxString();
    // The default entry takes its words from the combo, not from the list built for its kind.
    if (m_List.EntryValue(position) == 0 && m_List.m_HasDefault)
        return m_Combo ? m_Combo->m_DefaultText : wxString();
    return m_List.EntryText(position);
}

int CComboPopDown::EntryValue(int position) const
{
    return position >= 0 && position < m_List.EntryCount() ? m_List.EntryValue(position) : -1;
}

PopDownGeometry CComboPopDown::Geometry() const
{
    PopDownGeometry g;
    g.m_ContentWidth = m_ContentWidth;
    g.m_ClientHeight = m_ClientHeight;
    g.m_RowsPerPage = m_RowsPerPage;
    g.m_PixelOffset = m_PixelOffset;
    g.m_FirstRow = m_FirstRow;
    g.m_RowCount = m_RowCount;
    g.m_Pinned = HasDefault();
    return g;
}

// ---- Opening ---------------------------------------------------------------

void CComboPopDown::BuildEntries()
{
    const int kind = m_Combo->m_Kind;
    const bool fixed = ComboListIsFixed(kind);
    const bool firstOpening = !m_Built;
    // A fixed list is built once; any other is built anew at each opening, since what Context
    // returns depends on the other filters.
    if (!fixed || !m_Built)
        m_List = BuildComboValues(kind, m_Combo->Context());
    m_Built = true;
    if (kind == ComboPriceDays) {
        // The first opening takes PriceChangeDays brought into 1 to 30 (0 gives 1, 45 gives 30);
        // later openings keep the value held here.
        if (firstOpening || m_Value < 1)
            m_Value = std::clamp(PriceChangeDays, 1, 30);
        m_Highlight = m_List.EntryOfValue(m_Value);
        return;
    }
    // These two open with their first row highlighted whatever m_Value holds; m_Value itself is
    // left as it is.
    if (kind == ComboProfessionDetail || kind == ComboLocationFilter) {
        m_Highlight = 0;
        return;
    }
    if (m_Value == -1 && fixed) {
        // A fixed list is not in alphabetical order, so a text given to the
        // combo (a month, a season) is looked up as a whole.
        const wxString key = MakeSortKey(m_Combo->m_Text);
        for (int p = 0; p < m_List.EntryCount(); ++p)
            if (MakeSortKey(EntryText(p)) == key) {
                m_Value = EntryValue(p);
                break;
            }
    }
    // With no entry for the text nothing is highlighted, and OpenList may seek it instead.
    m_Highlight = m_Value == -1 ? -1 : m_List.EntryOfValue(m_Value);
}

bool CComboPopDown::OpenList()
{
    if (!m_Combo)
        return false;
    BuildEntries();
    m_RowCount = m_List.EntryCount();
    const PopDownLayout layout = LayoutPopDown(m_ClientWidth, m_RowCount, m_Highlight);
    m_RowsPerPage = layout.m_RowsPerPage;
    m_ClientHeight = layout.m_ClientHeight;
    m_ContentWidth = layout.m_ContentWidth;
    m_FirstRow = layout.m_FirstRow;
    m_PixelOffset = 0;
    if (layout.m_Scrollbar) {
        m_Scrollbar->SetSize(layout.m_ScrollbarX, 0, ScrollbarMaths::Width, BarHeight);
        m_Scrollbar->SetBarHeight(BarHeight);
        m_Scrollbar->Show();
    } else {
        m_Scrollbar->Hide();
    }
    // Noted after BuildEntries, so a value it looked up or clamped does not count as a change; a
    // match found by Seek further down does.
    m_OpenValue = m_Value;
    m_HoverRow = -999;
    // One row more than a page, for the part of a row that shows at the bottom when the list rests
    // between two rows.
    m_BufferRows = m_RowsPerPage + 1;
    ResizeBackBuffer();
    // The scrollbar counts in pixels: first row 4, a page of 5 and 20 rows give 64, 80 and 320.
    if (layout.m_Scrollbar)
        m_Scrollbar->SetScrollbar(m_FirstRow * PopDownRowHeight, m_RowsPerPage * PopDownRowHeight,
                                  m_RowCount * PopDownRowHeight);
    // A bitmap cannot be zero wide, which m_ContentWidth can be in a very narrow combo.
    if (HasDefault())
        m_FirstRowBitmap = wxBitmap(std::max(m_ContentWidth, 1), PopDownRowHeight, 24);
    if (m_Value == -1 && m_Combo->m_Kind > 52) {
        Seek(m_Combo->m_Text);
    } else {
        if (m_Highlight == -1)
            m_Highlight = m_Value;
        m_DrawnFirstRow = -999;
        Draw();
    }
    DrawFirstRow();
    SetSize(m_ClientWidth, m_ClientHeight);
    if (!IsShown())
        DrawOverSiblings();
    Show();
    Raise(); // the pointer's events too go to the list first
    Refresh(false);
    return true;
}

void CComboPopDown::DrawOverSiblings()
{
    // GTK draws the children of a window in the order they were added to it,
    // whatever order Raise gives their windows: a list made with its combo
    // would be drawn under every control made after it. Handed to another
    // parent and back while hidden, it becomes the last child, drawn last.
    wxWindow* parent = GetParent();
    if (!parent || !m_Combo || m_Combo->GetParent() != parent || parent->GetChildren().GetLast()->GetData() == this)
        return;
    // Saved first, since the list passes through another parent, where its coordinates would be
    // relative to that one.
    const wxPoint position = GetPosition();
    Reparent(m_Combo);
    Reparent(parent);
    Move(position);
}

void CComboPopDown::CloseList()
{
    GiveMouseBack(this);
    CCombo* combo = m_Combo;
    // A list whose combo is not being edited just hides: nothing is committed, so closing twice
    // cannot commit twice.
    if (!combo || ActiveCombo != combo) {
        Hide();
        return;
    }
    // Cleared before Commit, so that whatever Commit sets off finds no combo being edited.
    ActiveCombo = nullptr;
    m_HoverRow = -999;
    Hide();
    // A text typed away from the entry and back to it leaves m_Value as it was, and nothing is
    // committed.
    if (m_Value != m_OpenValue)
        Commit(m_Value);
}

void CComboPopDown::Commit(int value)
{
    CCombo* combo = m_Combo;
    const int kind = combo->m_Kind;
    if (kind == ComboProfession) {
        if (CCombo* detail = combo->Sibling(ComboProfessionDetail)) {
            // The old detail value belongs to the previous profession's list.
            if (detail->m_PopDown)
                detail->m_PopDown->m_Value = 0;
            // A profession with no details (its list holds only the head row)
            // hides the detail filter, as the default profession does.
            if (value <= 0 || BuildComboValues(ComboProfessionDetail, combo->Context()).EntryCount() <= 1) {
                detail->Hide();
            } else {
                detail->ResetToDefault();
                detail->Show();
            }
        }
    }
    if (kind == ComboPack && value > 0) {
        CComboOwner* owner = combo->Owner();
        if (owner && owner->MovieIsInPack(value)) {
            // A refusal leaves the default, not the pack held before, and returns before the other
            // combos or the owner hear of it.
            combo->ResetToDefault();
            ShowMessageLines("You can't do that", "This movie is already part of this pack",
                             "( a pack can't contain a movie more than once )");
            return;
        }
    }
    // Applied at once, so the owner finds the other combos already settled when its deferred call
    // arrives.
    combo->ApplyEffects(CloseEffects(kind, value));
    // The owner may lay itself out anew and destroy this list and its combo:
    // it hears of the change from the event loop, and only while the combo
    // lives (a destroyed window's pending calls are dropped).
    combo->CallAfter([combo] {
        if (CComboOwner* owner = combo->Owner())
            owner->ComboChanged(*combo);
    });
}

// ---- Drawing ---------------------------------------------------------------

void CComboPopDown::Draw()
{
    if (!m_Combo)
        return;
    const int kind = m_Combo->m_Kind;
    DrawChangedRows([this, kind](wxDC& dc, int row, int top) {
        dc.SetFont(GetFont());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(RowBackground));
        dc.DrawRectangle(0, top, m_ContentWidth, PopDownRowHeight);
        const int y = top + 2;
        const wxString text = EntryText(row);
        // An empty text is measured as a space to get a height, but its mark gets no width.
        const wxSize extent = dc.GetTextExtent(text.empty() ? wxString(" ") : text);
        const wxSize box(text.empty() ? 0 : extent.x, extent.y);
        // m_Highlight is a position in the list, m_HoverRow a visible row: with m_FirstRow 4,
        // hover row 2 marks entry 6.
        DrawMark(dc, row == m_Highlight, row - m_FirstRow == m_HoverRow, y, box);
        dc.SetTextForeground(TextBlue);
        // The rows keep the baseline Tahoma gave them (see TextTopShift).
        const int textY = y - 1 + TextTopShift(dc);
        dc.DrawText(text, 3, textY);
        const ComboHint hint = ComboEntryHint(kind, EntryValue(row), text);
        if (!hint.m_Text.empty()) {
            dc.SetTextForeground(HintGrey);
            dc.DrawText(hint.m_Text, hint.m_AfterText ? box.x + hint.m_X : hint.m_X, textY);
            dc.SetTextForeground(TextBlue);
        }
    });
}

void CComboPopDown::DrawFirstRow()
{
    if (!HasDefault() || !m_FirstRowBitmap.IsOk())
        return;
    wxMemoryDC dc(m_FirstRowBitmap);
    dc.SetFont(GetFont());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(RowBackground));
    dc.DrawRectangle(0, 0, m_ContentWidth, 18);
    const wxString& text = m_Combo->m_DefaultText;
    const wxSize extent = dc.GetTextExtent(text);
    // Position 0 and visible row 0 coincide here, because the pinned row does not scroll.
    DrawMark(dc, m_Highlight == 0, m_HoverRow == 0, 2, extent);
    dc.SetTextForeground(TextBlue);
    dc.DrawText(text, 3, 1 + TextTopShift(dc));
}

void CComboPopDown::Paint(wxDC& dc)
{
    const int w = m_ClientWidth, h = m_ClientHeight;
    int bottom = 0;
    if (m_BackBuffer.IsOk()) {
        dc.DrawBitmap(m_BackBuffer, 1, m_PixelOffset);
        bottom = m_PixelOffset + m_BackBuffer.GetHeight();
    }
    // Below the end of the buffer there is no picture to copy; this strip is filled so that no
    // part of the window stays undrawn.
    if (bottom < h) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(RowBackground));
        dc.DrawRectangle(1, bottom, std::max(w - 2, 0), h - bottom);
    }
    // The default entry stays on top while the rows scroll beneath it.
    if (HasDefault() && m_FirstRowBitmap.IsOk())
        dc.DrawBitmap(m_FirstRowBitmap, 1, 0);
    // Drawn last, so that the bitmaps cannot cover the border. The top has no line.
    dc.SetPen(wxPen(BorderBlue, 1));
    dc.DrawLine(0, 0, 0, h);
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void CComboPopDown::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Paint(dc);
}

// ---- Pointer and choice ------------------------------------------------------

void CComboPopDown::SetHover(int row)
{
    if (row == m_HoverRow)
        return;
    // Capturing the mouse on entry brings motions from outside the list too; those give -999,
    // which hands the mouse back.
    if (m_HoverRow == -999 && row != -999) {
        TakeMouse(this);
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (row == -999) {
        GiveMouseBack(this);
        SetCursor(wxCursor(wxCURSOR_ARROW));
    }
    if (!ScrollRequestQueue.IsIdle())
        return; // the rows are moving: the hover follows the next motion
    m_HoverRow = row;
    DrawFirstRow();
    m_DrawnFirstRow = -999;
    Draw();
}

void CComboPopDown::OnMotion(wxMouseEvent& event)
{
    SetHover(PopDownRowAt(Geometry(), event.GetX(), event.GetY()));
}

void CComboPopDown::OnLeave(wxMouseEvent&)
{
    // While the mouse is captured, OnMotion notices the pointer going outside by itself.
    if (!HasCapture())
        SetHover(-999);
}

void CComboPopDown::OnLeftDown(wxMouseEvent& event)
{
    // The row under the pointer now, even when no motion came before.
    SetHover(PopDownRowAt(Geometry(), event.GetX(), event.GetY()));
    ChooseHovered();
}

// With no row hovered the position is -1: nothing is chosen, but the edit still ends.
void CComboPopDown::ChooseHovered() { ChooseEntry(PopDownEntryAt(Geometry(), m_HoverRow)); }

bool CComboPopDown::ChooseHighlighted()
{
    // Unlike a click on no row, this leaves the edit open when nothing is highlighted.
    if (!m_Combo || !IsOpen() || m_Highlight < 0 || m_Highlight >= m_List.EntryCount())
        return false;
    ChooseEntry(m_Highlight);
    return true;
}

void CComboPopDown::ChooseEntry(int position)
{
    GiveMouseBack(this);
    CCombo* combo = m_Combo;
    if (!combo)
        return;
    const int value = EntryValue(position);
    if (position >= 0 && value != m_Value) {
        m_Value = value;
        combo->m_Text = EntryText(position);
        // These take effect at once; those of CloseEffects wait for Commit.
        combo->ApplyEffects(ChoiceEffects(combo->m_Kind, value, combo->m_Text));
        if (combo->m_Kind == ComboPriceDays) {
            // The new value holds before it is saved, and stays in force when the write fails.
            PriceChangeDays = value;
            wxString message;
            if (!WriteIntSetting("change", value, &message) && !message.empty())
                ShowMessageLines("Message", message);
        }
    }
    // Comes last, since it closes the list, which compares the m_Value just set with m_OpenValue.
    combo->EndEdit();
}

// ---- Keyboard and seeking ------------------------------------------------------

int CComboPopDown::ScrollHighlight() const
{
    if (!m_Combo || ActiveCombo != m_Combo || !IsOpen())
        return -1;
    // The -1 above means the keys are not for this list; an open list without a highlight starts
    // from row 0.
    return std::max(m_Highlight, 0);
}

void CComboPopDown::MoveScrollHighlight(int from, int to)
{
    m_Highlight = to;
    m_DrawnFirstRow = -999;
    Draw();
    // Row 0 has its own bitmap, which Draw does not touch.
    if (from == 0 || to == 0) {
        DrawFirstRow();
        Refresh(false);
    }
}

bool CComboPopDown::KeyDown(int keyCode)
{
    const int code = ScrollCodeForKey(keyCode, false);
    if (code == 0)
        return false;
    // Only asks for the scroll; the highlight moves when the request is served, through
    // MoveScrollHighlight.
    RequestKeyScroll(this, code);
    return true;
}

void CComboPopDown::Seek(const wxString& text)
{
    const PopDownSeek seek =
        SeekPopDown([this](int position) { return EntryText(position); }, m_RowCount, HasDefault(), text);
    // Holds unless an equal entry is found: a text that only begins an entry scrolls to it but
    // stays a typed text.
    m_Value = -1;
    m_Highlight = -1;
    if (seek.m_Match >= 0) {
        m_Value = EntryValue(seek.m_Match);
        m_Highlight = seek.m_Match;
    }
    m_DrawnFirstRow = -999;
    if (m_RowCount <= PopDownMaxRows) {
        m_FirstRow = 0;
        Draw();
    } else {
        DrawFirstRow();
        // The long list is moved through its scrollbar, in pixels: first row 5 gives 80.
        m_Scrollbar->SetThumbPosition(seek.m_FirstRow * PopDownRowHeight);
    }
    Refresh(false);
}
