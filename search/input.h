// CInput, the search box at the top of the title and name search panels. It
// takes no keyboard focus and handles no keys: it shows the word search's
// texts (the chosen words, the word being typed, the rest of the selected
// suggestion), a blinking caret and the eraser. The main window's
// type-ahead and the suggestion list change its texts and repaint it; the
// geometry is PlanSearchBox (search_box_layout.h).
#pragma once

#include "search/word_search.h"

#include <wx/bitmap.h>
#include "ui/timer.h"
#include <wx/window.h>

class wxPaintEvent;
class wxEraseEvent;
class wxMouseEvent;
class wxTimerEvent;

class CInput : public wxWindow, public SearchBoxTexts {
public:
    // listsMovies: the title search's box (its eraser restarts the title
    // search), else the name search's.
    CInput(wxWindow* panel, bool listsMovies);
    ~CInput() override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // On starts the caret's 500 ms blinking, off stops it and takes a shown
    // caret away. The window's enabled state does not change.
    bool Enable(bool on = true) override;

    // Repaints the texts (after the word search changed them).
    void Redraw() { Refresh(false); }

    bool m_ListsMovies;
    int m_Width = 0;
    CTimer m_CaretTimer;
    int m_CaretX = 4;
    bool m_CaretShown = false;
    bool m_OverText = true;
    // Clicks on the eraser that restarted the search (the tests read it).
    int m_EraserClicks = 0;
    // Paints that drew the whole box, not only the caret (the tests read it).
    int m_WholePaints = 0;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    // What the last whole paint drew: while it stands and no completion
    // lies under the caret, a caret tick paints the caret's rectangle alone.
    wxString PaintedKey() const;

    wxString m_PaintedKey;
    bool m_CaretAlone = false;

    wxDECLARE_EVENT_TABLE();
};

// The eraser of a box that holds text, and of an empty box: 17 x 20,
// drawn without a mask on white. Made on first use (GUI thread).
const wxBitmap& EraserBitmap();
const wxBitmap& EraserIdleBitmap();

// What the search box's first paint would meet, made ahead on the window
// (the start's warm-up): its eraser pictures, decoded once, and its two
// fonts, which the text drawing sets up on their first measure. False when
// the window is not on the screen (the pictures are made even so).
bool WarmUpSearchBox(wxWindow* window);
