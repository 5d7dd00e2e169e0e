// CCombo, the program's only combo box, drawn by itself: the filter form
// (a caption of the filter panels that opens a pop-down list of values) and
// the edit form (a field of the video editor, the new-loan and export panels
// and the price settings, typed into by per-kind rules with a blinking
// caret). Its ComboKind is also its window id; the rules of the kinds are in
// combo_logic.h and app/combo_values.h.
//
// At most one combo is edited at a time: ActiveCombo. Editing starts with
// StartEdit (a click, or the panel that gives it the keys) and ends with
// EndEdit, which everything that changes the screen calls first
// (EndActiveComboEdit in ui/globals.h). A free-text combo (901) blinks and
// takes keys but is never ActiveCombo: its panel ends its edit.
//
// The value behind the text lives in the pop-down list (m_Value: 0 the
// default entry, -1 a typed text that is no entry). A change is committed
// when the list closes; the owner (the nearest parent window that is a
// CComboOwner) is then told from the event loop, so that it may lay itself
// out anew and destroy its combos while doing so.
//
// The keyboard reaches combos through their panels (OnChar, for typed
// kinds) and through the main window's router, which calls the
// ActiveCombo... functions at the bottom of this file. GUI thread only.
#pragma once

#include "ui/combo_logic.h"

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

class CComboPopDown;
class wxBitmap;
class wxDC;
class CPanel;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;
class CTimer;
class wxTimerEvent;

class CCombo;
// The combo being edited; null when none.
extern CCombo* ActiveCombo;

// What a window that hosts combos answers them. The filter panels run their
// search, the video editor lays itself out anew, the settings panel redraws
// the prices.
class CComboOwner {
public:
    virtual ~CComboOwner() = default;
    // The combo's list closed with a value other than the one it opened
    // with. Called from the event loop after the close.
    virtual void ComboChanged(CCombo& combo) = 0;
    // The pack combo (211): whether the edited movie is already an element
    // of that pack, which refuses the choice.
    virtual bool MovieIsInPack(int packRow) const { return false; }
};

class CCombo : public wxWindow {
public:
    // Filter form: placed by the panel's layout (Place). Its pop-down list
    // is made as a child of the same panel.
    CCombo(CPanel* parent, int kind);
    // Edit form at (x, y), `width` x 22; the list, for kinds below 800,
    // lies directly under it. An empty value (or a single space) shows the
    // default text with the default value; any other shows the value as a
    // typed text, highlighted.
    CCombo(wxWindow* parent, int kind, const wxString& value, int x, int y, int width);
    ~CCombo() override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Places the combo at (x, y), `width` x 22, and its list under it.
    void Place(int x, int y, int width);

    // Starts editing: this becomes ActiveCombo (never for kind 901); a
    // typed kind selects its text and blinks its caret; a list opens.
    void StartEdit();
    // Ends editing: the defaults and the running-time pair are applied, the
    // caret stops, the list closes (committing a changed value) and
    // ActiveCombo becomes null.
    void EndEdit();
    // A typed key (a character code, 8 Backspace, 127 Delete, 13 Enter, 27
    // Escape) by the kind's rules; a refused key rings.
    void OnChar(unsigned key);

    // The value (the pop-down list's m_Value; 0 for kinds without a list).
    int Value() const;
    // Sets the text and value as a choice would, without committing.
    void SetChoice(int value, const wxString& text, bool highlighted);
    // Back to the default text and value, not highlighted; repainted.
    void ResetToDefault();
    bool IsEditing() const;

    // The combo of that kind among this one's siblings, or null.
    CCombo* Sibling(int kind) const;
    // The nearest parent that answers the combos, or null.
    CComboOwner* Owner() const;
    // What the value lists need of the panel: the status and profession
    // filters' values and the base year of the year lists.
    ComboContext Context() const;
    // Applies a choice's or a commit's effects to the other combos.
    void ApplyEffects(const std::vector<ComboSiblingEffect>& effects);

    // The caret bar's rectangle.
    wxRect CaretRect() const { return wxRect(m_CaretX, 4, 2, 14); }
    // Paints the combo on any device context (the paint handler and tests).
    void Paint(wxDC& dc);
    // One tick of the caret timer.
    void CaretTick();

    // ---- Fields -----------------------------------------------------------
    CComboPopDown* m_PopDown = nullptr; // kinds below 800; a sibling owned by the parent
    int m_CaretX = 4;
    bool m_CaretOn = false;
    bool m_IBeam = false;
    int m_Kind = 0;
    wxString m_DefaultText;
    wxString m_Text;
    bool m_Hover = false;
    bool m_Highlighted = false;
    bool m_Selected = false;
    bool m_Light = false;
    int m_Width = 0;
    // The clock's year and the ding of a refused key; tests replace them.
    static int (*ms_CurrentYear)();
    static void (*ms_Ding)();
    // The year the year lists are built from and their entries are read
    // with (YearListBase over ms_CurrentYear): one for the session.
    static int ListBaseYear();

private:
    void Init(int kind);
    void MakePopDown(wxWindow* parent);
    void Repaint();
    void RedrawActivePopDown();
    void EndRunningTimePair();
    bool OwnsCaretTimer() const;

    void OnEraseBackground(wxEraseEvent& event) {}
    void OnPaint(wxPaintEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnCaretTimer(wxTimerEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The timer that blinks the caret of the combo being edited: the main
// window's when there is one, else one of the program's own.
CTimer& ComboCaretTimer();

// The 17 x 18 framed chevron drawn at the right of every combo with a list.
const wxBitmap& ComboArrowBitmap();

// ---- The main window's keys while a combo is edited -------------------------
// A navigation key went down (WXK_UP, WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN,
// WXK_HOME, WXK_END): the edited combo's list moves its highlight by a
// keyboard scroll request that repeats while the key is held. True when the
// key was for a combo (it is then used up, whatever the list could do).
bool ActiveComboKeyDown(int keyCode);
// The key came up: its requests end.
void ActiveComboKeyUp(int keyCode);
// Tab, Shift+Tab and the track keys on a filter panel: the edit moves
// through its boxes in their order. With no box edited the first (or the
// last, backward) starts; after the edited box the next (or previous) one,
// highlighted; nothing past either end, and nothing while a combo that is
// not one of them is edited.
void CycleComboEdit(const std::vector<CCombo*>& boxes, bool backward);
// Enter: the edited combo's list takes its highlighted entry. True when a
// combo was edited; with nothing highlighted nothing is chosen.
bool ActiveComboEnter();
