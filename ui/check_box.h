// CCheckBox, the program's check box: the 12 x 12 boxes of the tool windows
// (update, settings, scan, export), drawn by the program like every other
// control, so that no toolkit theme squeezes the box or its mark.
#pragma once

#include <wx/window.h>

class wxDC;
class wxMouseEvent;
class wxPaintEvent;

namespace checkboxrules {
constexpr int Size = 12;
// The mark's pixels: column x of the 7 x 7 tick (0 to 6) covers the rows
// MarkTop(x) to MarkTop(x) + 2 of it; the tick lies at (MarkX, MarkY).
constexpr int MarkX = 2;
constexpr int MarkY = 2;
constexpr int MarkWidth = 7;
constexpr int MarkThickness = 3;
int MarkTop(int column);
} // namespace checkboxrules

// A box without a label (its panel paints the label beside it). It never
// takes the focus. A left click toggles it and sends its parent, at once, a
// wxEVT_CHECKBOX command event with the box's id and its new state, as the
// toolkit's box does; SetValue changes it silently.
class CCheckBox : public wxWindow {
public:
    CCheckBox(wxWindow* parent, int id, const wxPoint& position, bool checked = false);

    bool GetValue() const { return m_Checked; }
    bool IsChecked() const { return m_Checked; }
    void SetValue(bool checked);
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Draws the box on any device context at (0, 0); the paint handler and
    // the tests call it.
    void Draw(wxDC& dc) const;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    bool m_Checked = false;

    wxDECLARE_EVENT_TABLE();
};
