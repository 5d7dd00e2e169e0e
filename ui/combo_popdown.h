// CComboPopDown, the list that opens under a combo box below kind 800: rows
// of 16 pixels, at most five visible, the program's scroll bar when there
// are more, and the combo's default entry pinned at the top while the other
// rows scroll beneath it. Opening builds the entries for the combo's kind
// (app/combo_values.h); the pointer hovers and chooses, the main window's
// keys move the highlight (scroll requests served by CScrolledWindow) and
// Enter takes it; typing into a typed combo seeks the matching entry.
// Closing commits: when the value changed, the kind's effects on the other
// combos of the panel run and the combo's owner is told.
//
// The list is a sibling of its combo (a child of the same parent) and is
// hidden except while its combo is edited; opening makes it the parent's
// last child, so that it is drawn over every sibling. GUI thread only.
#pragma once

#include "app/combo_values.h"
#include "ui/combo_logic.h"
#include "ui/scrolled_window.h"

#include <wx/bitmap.h>

class CCombo;
class wxMouseEvent;
class wxPaintEvent;

class CComboPopDown : public CScrolledWindow {
public:
    explicit CComboPopDown(wxWindow* parent);
    ~CComboPopDown() override;

    // Builds the entries for the combo's kind and opens the list under the
    // combo; true when it opened.
    bool OpenList();
    // Hides the list. While ActiveCombo is still set, this is the end of the
    // edit: ActiveCombo becomes null and a changed value is committed.
    void CloseList();
    bool IsOpen() const { return IsShown(); }

    // Scrolls to the first entry that starts with the typed text; an entry
    // equal to it becomes the value, else the value is -1.
    void Seek(const wxString& text);
    // Draws the rows that came into view into the back buffer.
    void Draw() override;
    // Draws the pinned default entry into m_FirstRowBitmap.
    void DrawFirstRow();

    // Chooses the entry of the visible row m_HoverRow (none: nothing is
    // chosen) and ends the combo's edit, which commits.
    void ChooseHovered();
    // Enter from the keyboard: chooses the highlighted entry, wherever the
    // list is scrolled, and ends the edit. False, and nothing happens, when
    // no entry is highlighted.
    bool ChooseHighlighted();
    // A navigation key for this list: a keyboard scroll request that moves
    // the highlight. False for any other key.
    bool KeyDown(int keyCode);

    // The open list as the hit test sees it.
    PopDownGeometry Geometry() const;
    // The text and value of the entry at a position of the list.
    wxString EntryText(int position) const;
    int EntryValue(int position) const;
    int EntryCount() const { return m_List.EntryCount(); }
    // Paints the list on any device context.
    void Paint(wxDC& dc);

    // ---- Fields -----------------------------------------------------------
    CCombo* m_Combo = nullptr;
    wxBitmap m_FirstRowBitmap; // m_ContentWidth x 16
    ComboValueList m_List;     // the source of the entries and their rows in display order
    int m_Highlight = -1;      // position of the entry highlighted for the keyboard
    int m_Value = 0;           // the chosen entry's source row; 0 default, -1 a typed text
    int m_OpenValue = 0;       // m_Value when the list opened
    bool m_Built = false;      // a fixed list is built at the first opening only

protected:
    int ScrollHighlight() const override;
    void MoveScrollHighlight(int from, int to) override;

private:
    bool HasDefault() const;
    void BuildEntries();
    // Makes the hidden list its parent's last child, drawn after (over)
    // every sibling.
    void DrawOverSiblings();
    void SetHover(int row);
    // Makes the entry at that position the value (-1: none) and ends the
    // combo's edit.
    void ChooseEntry(int position);
    void Commit(int value);

    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
