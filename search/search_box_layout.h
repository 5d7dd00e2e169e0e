// The geometry of the search box and of its suggestion list, apart from any
// window: where the box draws its texts, caret, completion and eraser, where
// the list lies and how high it is, and which of its rows the pointer is
// over. CInput and CInputPopdown paint and place themselves by these.
#pragma once

#include "search/word_search.h"

#include <functional>

// Text widths in the box's fonts ("Tahoma" 10 point normal and bold).
using TextWidth = std::function<int(const wxString& text)>;

struct SearchBoxPlan {
    bool m_Placeholder = false;  // nothing typed or chosen: the grey placeholder
    int m_ChosenX = 3;           // the bold chosen words (when any)
    int m_TypedX = 4;            // the typed word
    int m_SeparatorX = -1;       // the line after the chosen words, -1 none
    int m_TextEnd = 0;           // x where the drawn text ends
    int m_CaretX = 4;
    bool m_Completion = false;   // the completion's beige band and text
    int m_CompletionBandX = 0, m_CompletionBandWidth = 0;
    int m_CompletionTextX = 0;
    bool m_ColouredEraser = false;
    int m_EraserX = 0;           // at y 1
};
SearchBoxPlan PlanSearchBox(const SearchBoxTexts& texts, int width, const TextWidth& normal, const TextWidth& bold);

// The placeholder for the kind of the current list.
wxString SearchBoxPlaceholder(bool listsMovies);

// The pointer over the box: the eraser zone begins 20 pixels from its right
// end (with a one-pixel band where the cursor keeps its last form).
// Returns the new "over text" state.
bool PointerOverText(bool overText, int x, int width);

// The suggestion list under the box.
struct PopdownPlan {
    bool m_Hidden = true;
    int m_X = 0, m_Y = 54;
    int m_Width = 0, m_Height = 0;
    int m_ContentWidth = 0;
    int m_RowsPerPage = 0;
    int m_BufferRows = 0;
    bool m_Scrollbar = false;
    int m_ScrollbarX = 0;        // at y 0 of the list
};
// A full layout for the row count, the width the panel gives and the text
// offset (0 without chosen words, else the bold width of the chosen words
// plus 7).
PopdownPlan PlanPopdown(int rowCount, int availableWidth, int textOffset);
// The layout after a width change: the present rows per page and height
// kept, the width and content width recomputed; the room is not tested.
PopdownPlan PlanPopdownWidth(const PopdownPlan& present, int rowCount, int availableWidth, int textOffset);

// The page row under the pointer, -1 none.
int PopdownRowAt(int x, int y, int contentWidth, int clientHeight, int rowsPerPage);
