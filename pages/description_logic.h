// The description box's wrapping, apart from its window: the text broken at
// blanks and line feeds to a width, and the box's size for a maximum height,
// wrapped a second time narrower when the text needs the scroll bar.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

using DescriptionMeasure = std::function<int(const wxString&)>;

constexpr int kDescriptionLineHeight = 12;

// Lines of the text for the text width: a line ends at its last blank or
// line feed that keeps it within textWidth - 5; a word longer than that
// stays whole on its own line; "\n" always ends a line.
std::vector<wxString> WrapDescription(const wxString& text, int textWidth, const DescriptionMeasure& measure);

struct DescriptionLayout {
    std::vector<wxString> m_Lines;
    int m_TextWidth = 0;
    int m_ShownLines = 0;
    int m_BufferLines = 0;
    int m_BoxHeight = 0;   // 0 for an empty text
    bool m_Scrolls = false;
};

// The box for the width and the maximum height. A scrolling box shows at
// least one line, however little room it is given.
DescriptionLayout ComputeDescriptionLayout(const wxString& text, int width, int maxHeight,
                                           const DescriptionMeasure& measure);
