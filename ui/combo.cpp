// CCombo: both forms, painting with the caret, the pointer, typing and the
// start and end of an edit; and the main window's keys for the edited combo.
#include "ui/combo.h"

#include "ui/app_support.h"
#include "ui/button.h"
#include "ui/combo_popdown.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/panel.h"
#include "ui/timer.h"

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <algorithm>

// Handles the life of an edit in a combo box, from the click or key that starts it to the commit
// when its list closes. StartEdit makes the combo the ActiveCombo, takes the shared caret timer
// for typed kinds and opens the list; OnChar changes the text; EndEdit settles the text and its
// siblings before it clears ActiveCombo. The free-text kind is the exception: it edits with
// ActiveCombo null and is known by its hold on the running timer. Siblings are found through the
// common parent, so combos that affect one another must be its direct children.
CCombo* ActiveCombo = nullptr;

// Both are replaceable function pointers. A null ms_Ding means silence, but ms_CurrentYear is
// called unchecked and must stay set.
int (*CCombo::ms_CurrentYear)() = CurrentYear;
void (*CCombo::ms_Ding)() = PlayDingSound;

wxBEGIN_EVENT_TABLE(CCombo, wxWindow)
    EVT_ERASE_BACKGROUND(CCombo::OnEraseBackground)
    EVT_PAINT(CCombo::OnPaint)
    EVT_LEFT_DOWN(CCombo::OnMouseDown)
    EVT_RIGHT_DOWN(CCombo::OnMouseDown)
    EVT_LEFT_DCLICK(CCombo::OnMouseDown)
    EVT_ENTER_WINDOW(CCombo::OnMouseEnter)
    EVT_LEAVE_WINDOW(CCombo::OnMouseLeave)
    EVT_TIMER(wxID_ANY, CCombo::OnCaretTimer)
wxEND_EVENT_TABLE()

namespace {

const wxColour TextBlue(0, 35, 255);

// The buttons end the edit and keep an open list drawn through these links;
// they are set by every combo, so they hold while any combo exists.
void ConnectButtonLinks()
{
    // The links capture nothing and look ActiveCombo up when called, so setting them again for
    // each new combo changes nothing.
    TheButtonLinks.m_EndComboEdit = [] {
        if (ActiveCombo)
            ActiveCombo->EndEdit();
    };
    TheButtonLinks.m_RedrawComboPopDown = [] {
        if (ActiveCombo && ActiveCombo->m_PopDown && ActiveCombo->m_PopDown->IsOpen())
            ActiveCombo->m_PopDown->Refresh(false);
    };
}

} // namespace

CTimer& ComboCaretTimer()
{
    // The choice is made anew on each call, so ask here every time instead of keeping the
    // reference: the answer changes when the main window comes or goes.
    if (CFrameMainBase* main = MainFrame.load())
        return main->m_CaretTimer;
    // Windows without the main window (tests, tools) blink with this one.
    static CTimer* spare = new CTimer();
    return *spare;
}

const wxBitmap& ComboArrowBitmap()
{
    // Built on the first call and shared by all combos after that.
    static wxBitmap bitmap;
    if (bitmap.IsOk())
        return bitmap;
    // A raised square with a frame and a two-pixel chevron pointing down.
    static const char* const rows[18] = {
        "BBBBBBBBBBBBBBBBB", "BWWWWWWWWWWWWWWWB", "BWLLLLLLLLLLLLLLB", "BWLLLLLLLLLLLLLLB",
        "BWLLLLLLLLLLLLLLB", "BWLLLLLLLLLLLLLLB", "BWLLCLLLLLLLCLLLB", "BWLLCCLLLLLCCLLLB",
        "BWLLLCCLLLCCLLLLB", "BWLLLLCCLCCLLLLLB", "BWLLLLLCCCLLLLLLB", "BWLLLLLLCLLLLLLLB",
        "BWLLLLLLLLLLLLLLB", "BWLLLLLLLLLLLLLLB", "BWLLLLLLLLLLLLLLB", "BWLLLLLLLLLLLLLLB",
        "BSSSSSSSSSSSSSSSB", "BBBBBBBBBBBBBBBBB",
    };
    wxImage image(17, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 17; ++x) {
            wxColour c;
            switch (rows[y][x]) {
            case 'B': c = wxColour(148, 167, 235); break;
            case 'W': c = wxColour(255, 255, 255); break;
            case 'C': c = wxColour(77, 97, 133); break;
            case 'S': c = wxColour(196, 207, 238); break;
            default: c = wxColour(225, 234, 254); break;
            }
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    bitmap = wxBitmap(image);
    return bitmap;
}

// ---- Construction ----------------------------------------------------------

CCombo::CCombo(CPanel* parent, int kind)
    : wxWindow(parent, kind, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    Init(kind);
    SetCursor(wxCursor(wxCURSOR_HAND));
    // This form has no position or width yet; Place gives both later.
    m_Text = m_DefaultText;
    if (ComboHasPopDown(kind))
        MakePopDown(parent);
}

CCombo::CCombo(wxWindow* parent, int kind, const wxString& value, int x, int y, int width)
    : wxWindow(parent, kind, wxPoint(x, y), wxSize(width, 22), 0, "panel")
{
    Init(kind);
    m_Width = width;
    m_IBeam = ComboShowsIBeam(kind);
    SetCursor(wxCursor(m_IBeam ? wxCURSOR_IBEAM : wxCURSOR_HAND));
    if (ComboHasPopDown(kind)) {
        MakePopDown(parent);
        m_PopDown->m_ClientWidth = width;
        // The list starts directly under the 22-pixel box, one row high: a box at y = 100 puts it
        // at y = 122.
        m_PopDown->SetSize(x, y + 22, width, PopDownRowHeight + 3);
    }
    // An empty value or a single space means no choice: default text, idle look, and the list
    // value stays at the 0 that MakePopDown set. Other text is highlighted and sets the list value
    // to -1.
    if (value.empty() || value == " ") {
        m_Text = m_DefaultText;
        m_Highlighted = false;
    } else {
        m_Text = value;
        m_Highlighted = true;
        if (m_PopDown)
            m_PopDown->m_Value = -1;
    }
}

void CCombo::Init(int kind)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(ProgramFont(8));
    m_Kind = kind;
    m_DefaultText = ComboDefaultText(kind);
    ConnectButtonLinks();
}

void CCombo::MakePopDown(wxWindow* parent)
{
    // The list gets the combo's parent, not the combo, so it is placed in the same coordinates and
    // is not cut off at the box's 22 pixels.
    m_PopDown = new CComboPopDown(parent);
    m_PopDown->m_Combo = this;
    m_PopDown->m_Value = 0;
    m_PopDown->CloseList(); // no combo is active: only hides
}

CCombo::~CCombo()
{
    // The timer outlives the combo, and a running one would tick for a destroyed owner.
    if (OwnsCaretTimer())
        ComboCaretTimer().Stop();
    if (ActiveCombo == this)
        ActiveCombo = nullptr;
    // The list may be destroyed after the combo, so its way back is cut here.
    if (m_PopDown)
        m_PopDown->m_Combo = nullptr;
}

// Stopping the timer does not change its owner, so this can be true after an edit has ended;
// IsEditing therefore also asks whether it runs.
bool CCombo::OwnsCaretTimer() const { return ComboCaretTimer().GetOwner() == this; }

void CCombo::Place(int x, int y, int width)
{
    m_Width = width;
    SetSize(x, y, width, 22);
    // The list's width is only noted in m_ClientWidth here; Move changes nothing but the position.
    if (m_PopDown) {
        m_PopDown->m_ClientWidth = width;
        m_PopDown->Move(x, y + 22);
    }
}

// ---- State -----------------------------------------------------------------

int CCombo::Value() const { return m_PopDown ? m_PopDown->m_Value : 0; }

bool CCombo::IsEditing() const
{
    return ActiveCombo == this || (m_Kind == ComboFreeText && OwnsCaretTimer() && ComboCaretTimer().IsRunning());
}

// Stores text and list value as given, without checking that they match and without touching the
// siblings. A combo without a list drops the value.
void CCombo::SetChoice(int value, const wxString& text, bool highlighted)
{
    m_Text = text;
    m_Highlighted = highlighted;
    if (m_PopDown)
        m_PopDown->m_Value = value;
    Repaint();
}

void CCombo::ResetToDefault() { SetChoice(0, m_DefaultText, false); }

CCombo* CCombo::Sibling(int kind) const
{
    wxWindow* parent = GetParent();
    if (!parent)
        return nullptr;
    // Looks at direct children only and returns the first match, so a parent should hold one combo
    // of a kind. The combo itself is skipped.
    for (wxWindow* child : parent->GetChildren()) {
        CCombo* combo = dynamic_cast<CCombo*>(child);
        if (combo && combo != this && combo->m_Kind == kind)
            return combo;
    }
    return nullptr;
}

CComboOwner* CCombo::Owner() const
{
    // Climbs up to and including the first top-level window, so an owner behind a dialog is not
    // found.
    for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
        if (CComboOwner* owner = dynamic_cast<CComboOwner*>(w))
            return owner;
        if (w->IsTopLevel())
            break;
    }
    return nullptr;
}

int CCombo::ListBaseYear() { return YearListBase(ms_CurrentYear); }

ComboContext CCombo::Context() const
{
    ComboContext c;
    c.m_YearListBase = ListBaseYear();
    // Sibling skips this combo, so a status or profession combo has to read its own value. With
    // neither at hand the field keeps its default.
    if (m_Kind == ComboStatus)
        c.m_StatusValue = Value();
    else if (CCombo* status = Sibling(ComboStatus))
        c.m_StatusValue = status->Value();
    if (m_Kind == ComboProfession)
        c.m_ProfessionValue = Value();
    else if (CCombo* profession = Sibling(ComboProfession))
        c.m_ProfessionValue = profession->Value();
    return c;
}

void CCombo::ApplyEffects(const std::vector<ComboSiblingEffect>& effects)
{
    for (const ComboSiblingEffect& e : effects) {
        CCombo* other = Sibling(e.m_Kind);
        if (!other)
            continue;
        // Effects run in order, and each condition is read just before its effect, so an earlier
        // effect on the same sibling can decide a later one.
        const bool applies = e.m_When == ComboSiblingEffect::IfHighlighted      ? other->m_Highlighted
                             : e.m_When == ComboSiblingEffect::IfNotHighlighted ? !other->m_Highlighted
                                                                                : other->m_Text == VideoFileEntryText;
        if (!applies)
            continue;
        if (e.m_What == ComboSiblingEffect::Reset) {
            other->ResetToDefault();
        } else {
            // Only the text and the highlight change; the sibling's list value stays as it was.
            other->m_Text = wxString::Format("%d", ms_CurrentYear());
            other->m_Highlighted = true;
            other->Repaint();
        }
    }
}

// ---- Editing ---------------------------------------------------------------

void CCombo::StartEdit()
{
    // Only one combo edits at a time.
    if (ActiveCombo && ActiveCombo != this)
        ActiveCombo->EndEdit();
    // A free-text combo leaves this null, so the key functions below and the buttons' EndComboEdit
    // link do not reach it.
    ActiveCombo = m_Kind == ComboFreeText ? nullptr : this;
    if (ComboIsTyped(m_Kind)) {
        m_Selected = true;
        // 4 is the x at which Paint draws the text, so the caret starts before the first
        // character.
        m_CaretX = 4;
        m_CaretOn = false;
        CTimer& timer = ComboCaretTimer();
        // Takes the timer from the combo that had it, whose OwnsCaretTimer then turns false. The
        // caret starts hidden and first shows after 500 ms.
        timer.SetOwner(this);
        timer.Start(500);
        Repaint();
    }
    if (m_PopDown)
        m_PopDown->OpenList();
}

void CCombo::EndEdit()
{
    bool clearMonth = false;
    // Settles the text first, since the steps below compare and pair the final text.
    m_Text = EndEditText(m_Kind, m_Text, m_DefaultText, &clearMonth);
    if (clearMonth) {
        CCombo* month = Sibling(ComboMonth);
        if (month && month->m_Text != month->m_DefaultText)
            month->ResetToDefault();
    }
    EndRunningTimePair();
    if (ComboIsTyped(m_Kind)) {
        m_Selected = false;
        // Another combo may have taken the timer by now; stopping it then would freeze that one's
        // caret.
        if (OwnsCaretTimer())
            ComboCaretTimer().Stop();
        m_CaretOn = false;
    }
    // Must follow EndRunningTimePair, which can still change m_Text. Under the pointer the box
    // stays highlighted until OnMouseLeave.
    if (m_Text == m_DefaultText && !m_Hover)
        m_Highlighted = false;
    Repaint();
    // Closing commits while this is still ActiveCombo; the owner hears of it
    // from the event loop, so nothing here runs after an owner's layout.
    if (m_PopDown)
        m_PopDown->CloseList();
    if (ActiveCombo == this)
        ActiveCombo = nullptr;
}

void CCombo::EndRunningTimePair()
{
    const int partner = RunningTimePartner(m_Kind);
    CCombo* other = partner ? Sibling(partner) : nullptr;
    if (!other)
        return;
    // Both texts are settled together, so ending the edit in one box can rewrite the other. A
    // partner of 0 means the kind has none.
    const RunningTimePair pair = ResolveRunningTimePair(m_Text, other->m_Text);
    m_Text = pair.m_This;
    if (pair.m_OtherChanged) {
        other->m_Text = pair.m_Other;
        other->m_Highlighted = pair.m_OtherHighlighted;
        other->Repaint();
    }
}

void CCombo::OnChar(unsigned key)
{
    // The key is applied to a copy, so an ignored or refused key leaves text, selection and caret
    // as they were. The lambda measures in this combo's own font, to place the caret.
    ComboTyping typing{m_Text, m_Selected, m_CaretX};
    const ComboKeyOutcome outcome =
        ApplyComboKey(m_Kind, typing, static_cast<int>(key), ms_CurrentYear(),
                      [this](const wxString& text) { return text.empty() ? 0 : GetTextExtent(text).x; });
    switch (outcome.m_Verdict) {
    case ComboKeyVerdict::Ignore: return;
    case ComboKeyVerdict::EndEdit: EndEdit(); return;
    case ComboKeyVerdict::Refuse:
        if (ms_Ding)
            ms_Ding();
        return;
    case ComboKeyVerdict::Accept: break;
    }
    m_Text = typing.m_Text;
    m_Selected = typing.m_Selected;
    m_CaretX = typing.m_CaretX;
    if (outcome.m_ResetPartner) {
        // The partner is cleared only once a key was accepted, and only if it is highlighted.
        CCombo* other = Sibling(outcome.m_ResetPartner);
        if (other && other->m_Highlighted)
            other->ResetToDefault();
    }
    Repaint();
    // Seek needs the new text, so it comes after the fields are stored.
    if (m_PopDown && m_PopDown->IsOpen())
        m_PopDown->Seek(m_Text);
}

// ---- Painting ----------------------------------------------------------------

void CCombo::Repaint() { Refresh(false); }

void CCombo::Paint(wxDC& dc)
{
    const int w = GetClientSize().x;
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour idle = m_Light ? wxColour(193, 215, 240) : wxColour(130, 166, 221);
    dc.SetBrush(wxBrush(m_Hover || m_Highlighted ? *wxWHITE : idle));
    // Leaves a one-pixel border for the lines below: with w = 100 the fill covers x 1 to 98 and y
    // 1 to 20, and the frame lies on 0 and 99, 0 and 21.
    dc.DrawRectangle(1, 1, w - 2, 20);
    dc.SetFont(GetFont());
    // The text keeps Tahoma's baseline, whose tops stood clear of the box's
    // top edge.
    const int textY = 3 + TextTopShift(dc);
    if (m_Selected) {
        dc.SetTextForeground(*wxWHITE);
        // An empty text is measured as a space to get a line height; its selection is then a bar
        // one pixel wide.
        const wxSize extent = dc.GetTextExtent(m_Text.empty() ? wxString(" ") : m_Text);
        dc.SetBrush(wxBrush(wxColour(49, 106, 197)));
        dc.DrawRectangle(3, textY, (m_Text.empty() ? 0 : extent.x) + 1, extent.y);
    } else {
        dc.SetTextForeground(TextBlue);
    }
    dc.DrawText(m_Text, 4, textY);
    dc.SetPen(wxPen(m_Highlighted ? wxColour(148, 167, 235) : wxColour(243, 243, 243), 1));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, 0, 0, 22);
    dc.DrawLine(w - 1, 0, w - 1, 22);
    dc.DrawLine(0, 21, w, 21);
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (ComboHasPopDown(m_Kind))
        dc.DrawBitmap(ComboArrowBitmap(), w - 19, 2, false);
    // The caret is drawn, not inverted: GTK cannot invert the window's pixels.
    if (m_CaretOn) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(CaretRect());
    }
}

void CCombo::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Paint(dc);
}

void CCombo::CaretTick()
{
    m_CaretOn = !m_CaretOn;
    // Repaints just the caret's rectangle, so a blink does not redraw the whole box.
    RefreshRect(CaretRect(), false);
}

void CCombo::OnCaretTimer(wxTimerEvent&) { CaretTick(); }

// ---- Pointer -----------------------------------------------------------------

void CCombo::RedrawActivePopDown()
{
    // An open list of another combo may lie over this one: keep it on top.
    if (ActiveCombo && ActiveCombo != this && ActiveCombo->m_PopDown && ActiveCombo->m_PopDown->IsOpen())
        ActiveCombo->m_PopDown->Refresh(false);
}

void CCombo::OnMouseEnter(wxMouseEvent&)
{
    m_Hover = true;
    m_Highlighted = true;
    Repaint();
    RedrawActivePopDown();
}

void CCombo::OnMouseLeave(wxMouseEvent&)
{
    m_Hover = false;
    Repaint();
    // Undoes the highlight from OnMouseEnter only for a combo that shows its default text and is
    // not being edited. One with a chosen text stays highlighted.
    if (m_Text == m_DefaultText && ActiveCombo != this && m_Kind != ComboFreeText) {
        m_Highlighted = false;
        Repaint();
        RedrawActivePopDown();
    }
}

void CCombo::OnMouseDown(wxMouseEvent&)
{
    if (ActiveCombo && ActiveCombo != this) {
        CCombo* other = ActiveCombo;
        // A new pack lays the video editor out anew: this click is used up.
        const bool packChanged = other->m_Kind == ComboPack && other->m_PopDown &&
                                 other->m_PopDown->m_Value != other->m_PopDown->m_OpenValue;
        // EndEdit clears ActiveCombo, hence the copy in `other`. The pack comparison has to come
        // before it, because closing the list commits the choice.
        other->EndEdit();
        if (packChanged)
            return;
    }
    // A second click on the active combo ends its edit. A free-text combo is never ActiveCombo, so
    // each click starts its edit again with the whole text selected.
    if (!ActiveCombo)
        StartEdit();
    else if (ActiveCombo == this)
        EndEdit();
}

// ---- The main window's keys ----------------------------------------------------

bool ActiveComboKeyDown(int keyCode)
{
    // True tells the caller that the key is used up. That holds for a scroll key even when the
    // list is closed or the combo has none.
    if (!ActiveCombo)
        return false;
    const int code = ScrollCodeForKey(keyCode, true);
    if (code == 0)
        return false;
    // Left and Right belong to no list row: used up, they move nothing.
    if (code == ScrollLeft || code == ScrollRight)
        return true;
    if (CComboPopDown* list = ActiveCombo->m_PopDown; list && list->IsOpen())
        list->KeyDown(keyCode);
    return true;
}

void ActiveComboKeyUp(int keyCode)
{
    // Does not ask for ActiveCombo: the edit may have ended while the key was down, and its
    // scrolling must still be released.
    if (const int code = ScrollCodeForKey(keyCode, false))
        ReleaseKeyScroll(code);
}

void CycleComboEdit(const std::vector<CCombo*>& boxes, bool backward)
{
    int edited = -1;
    if (ActiveCombo) {
        auto it = std::find(boxes.begin(), boxes.end(), ActiveCombo);
        // -1 stands for no edit and -2 for an edit in a combo outside `boxes`; with the second of
        // three boxes edited, this is 1.
        edited = it == boxes.end() ? -2 : static_cast<int>(it - boxes.begin());
    }
    const int next = NextCycledBox(static_cast<int>(boxes.size()), edited, backward);
    // Ends the edit even when no next box follows. A combo outside `boxes` is not ended here, but
    // by StartEdit if there is a next box.
    if (edited >= 0)
        ActiveCombo->EndEdit();
    if (next < 0 || !boxes[next])
        return;
    // Set after EndEdit, which may have cleared it if the next box is the same one. Without a
    // pointer over the box nothing else would turn it white.
    boxes[next]->m_Highlighted = true;
    boxes[next]->Refresh(false);
    boxes[next]->StartEdit();
}

bool ActiveComboEnter()
{
    if (!ActiveCombo)
        return false;
    // Picks the row only if the list is open, but Enter counts as used whenever a combo is active.
    if (CComboPopDown* list = ActiveCombo->m_PopDown; list && list->IsOpen())
        list->ChooseHighlighted();
    return true;
}
