// The geometry of the search box and its suggestion list.
#include "search/search_box_layout.h"

#include <algorithm>

// Turns text widths, row counts and pointer positions into pixel positions by plain arithmetic,
// with no window involved. PlanSearchBox places the chosen words, the typed word and the
// completion from left to right, measuring the chosen words in bold and the rest in the normal
// font. The list plans shift the list right by the text offset, and PopdownRowAt turns a pointer
// position back into one of its rows. A row is 18 pixels high and at most five show at once; these
// numbers recur in several functions and must change together.
SearchBoxPlan PlanSearchBox(const SearchBoxTexts& texts, int width, const TextWidth& normal, const TextWidth& bold)
{
    SearchBoxPlan plan;
    int x = 0;
    if (texts.m_Chosen.empty() && texts.m_Typed.empty()) {
        plan.m_Placeholder = true;
    } else if (texts.m_Chosen.empty()) {
        plan.m_TypedX = 4;
        x = normal(texts.m_Typed);
    } else {
        const int w = bold(texts.m_Chosen);
        plan.m_ChosenX = 3;
        plan.m_TypedX = w + 11;
        plan.m_SeparatorX = w + 7;
        x = w + normal(texts.m_Typed) + 7;
    }
    plan.m_TextEnd = x;
    // The caret stands one pixel past the typed word. With 40 pixels chosen and 20 typed, the word
    // starts at 51 and ends at 71, x is 67 and the caret goes to 72.
    plan.m_CaretX = texts.m_Typed.empty() ? x + 4 : x + 5;
    if (!texts.m_Completion.empty()) {
        plan.m_Completion = true;
        const int tw = normal(texts.m_Completion);
        if (texts.m_Typed.empty()) {
            plan.m_CompletionBandX = x + 3;
            plan.m_CompletionBandWidth = tw + 2;
        } else {
            plan.m_CompletionBandX = x + 4;
            plan.m_CompletionBandWidth = tw + 1;
        }
        plan.m_CompletionTextX = x + 4;
    }
    plan.m_ColouredEraser = !texts.m_Typed.empty() || !texts.m_Chosen.empty();
    plan.m_EraserX = width - 18;
    return plan;
}

wxString SearchBoxPlaceholder(bool listsMovies)
{
    return listsMovies ? "type in title to search" : "type in name to search";
}

bool PointerOverText(bool overText, int x, int width)
{
    if (overText && x > width - 20)
        return false;
    if (!overText && x < width - 19)
        return true;
    return overText;
}

PopdownPlan PlanPopdown(int rowCount, int availableWidth, int textOffset)
{
    PopdownPlan plan;
    plan.m_X = textOffset + 10;
    plan.m_Width = availableWidth - textOffset;
    if (rowCount < 6) {
        // Returning here leaves m_Hidden true and m_RowsPerPage 0, which PlanPopdownWidth takes as
        // never laid out.
        if (rowCount <= 0 || availableWidth - 8 < textOffset)
            return plan;
        plan.m_RowsPerPage = rowCount;
        plan.m_Height = rowCount * 18 + 3;
        plan.m_ContentWidth = plan.m_Width - 2;
    } else {
        if (availableWidth - 29 < textOffset)
            return plan;
        plan.m_ContentWidth = plan.m_Width - 19;
        plan.m_RowsPerPage = 5;
        // Five rows of 18 pixels plus 3, the same sum as for the short list.
        plan.m_Height = 93;
        plan.m_Scrollbar = true;
        plan.m_ScrollbarX = plan.m_Width - 18;
    }
    plan.m_BufferRows = plan.m_RowsPerPage + 1;
    plan.m_Hidden = false;
    return plan;
}

PopdownPlan PlanPopdownWidth(const PopdownPlan& present, int rowCount, int availableWidth, int textOffset)
{
    PopdownPlan plan = present;
    plan.m_X = textOffset + 10;
    plan.m_Width = availableWidth - textOffset;
    plan.m_Scrollbar = rowCount >= 6;
    plan.m_ContentWidth = rowCount < 6 ? plan.m_Width - 2 : plan.m_Width - 19;
    plan.m_ScrollbarX = plan.m_Width - 18;
    if (plan.m_RowsPerPage <= 0) {
        // Never laid out in full: the sizes of a full layout, shown anyway.
        plan.m_RowsPerPage = rowCount < 6 ? std::max(rowCount, 1) : 5;
        plan.m_Height = rowCount < 6 ? plan.m_RowsPerPage * 18 + 3 : 93;
        plan.m_BufferRows = plan.m_RowsPerPage + 1;
    }
    plan.m_Hidden = rowCount <= 0 || plan.m_Width <= 0;
    return plan;
}

int PopdownRowAt(int x, int y, int contentWidth, int clientHeight, int rowsPerPage)
{
    if (x - 2 < 0 || y < 0 || x - 2 > contentWidth || y > clientHeight - 2)
        return -1;
    int row = y / 18;
    // In a five-row list 93 pixels high, y 90 and 91 divide to 5 and are counted to the last row,
    // 4.
    if (row == rowsPerPage)
        row = rowsPerPage - 1;
    return row;
}
