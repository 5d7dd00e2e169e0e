// The description box's wrapping.
#include "pages/description_logic.h"

#include <algorithm>

// Breaks a text into lines by measured width and sizes the box that shows them. The wrapping tests
// the width at each space, newline and the text's end, falling back to the last break that fitted.
// The layout wraps once at full width and, if the box comes out too high, again at a narrower
// width for scrolling.
std::vector<wxString> WrapDescription(const wxString& text, int textWidth, const DescriptionMeasure& measure)
{
    std::vector<wxString> lines;
    const size_t len = text.length();
    size_t start = 0;
    long lastBreak = -1; // position of the line's last break, -1 none
    size_t pos = 0;
    while (pos <= len) {
        const bool atEnd = pos == len;
        if (!atEnd && text[pos] != ' ' && text[pos] != '\n') {
            ++pos;
            continue;
        }
        if (measure(text.Mid(start, pos - start)) > textWidth - 5) {
            if (lastBreak < 0) {
                // A word longer than the line stays whole.
                lines.push_back(text.Mid(start, pos - start));
                start = pos + 1;
                ++pos;
            } else {
                lines.push_back(text.Mid(start, static_cast<size_t>(lastBreak) - start));
                // pos stays put: in "aa bb cc" with room for "aa bb", the break at 5 ends the line
                // and "cc" is measured again from 6.
                start = static_cast<size_t>(lastBreak) + 1;
                // The candidate is looked at again for the next line.
            }
            lastBreak = -1;
            continue;
        }
        lastBreak = static_cast<long>(pos);
        if (atEnd)
            break;
        if (text[pos] == '\n') {
            lines.push_back(text.Mid(start, pos - start));
            start = pos + 1;
            lastBreak = -1;
        }
        ++pos;
    }
    // An overlong last word has already moved start to len + 1, so no empty line follows it.
    if (start <= len)
        lines.push_back(text.Mid(start));
    return lines;
}

DescriptionLayout ComputeDescriptionLayout(const wxString& text, int width, int maxHeight,
                                           const DescriptionMeasure& measure)
{
    DescriptionLayout l;
    if (text.empty())
        return l;
    l.m_TextWidth = width - 2;
    l.m_Lines = WrapDescription(text, l.m_TextWidth, measure);
    const int lineCount = static_cast<int>(l.m_Lines.size());
    l.m_BoxHeight = kDescriptionLineHeight * lineCount + 5;
    if (maxHeight < l.m_BoxHeight) {
        l.m_Scrolls = true;
        l.m_TextWidth = width - 20;
        l.m_Lines = WrapDescription(text, l.m_TextWidth, measure);
        // Rounds down to whole lines: three line heights plus 5 show three lines, one unit less
        // shows two. At least one line always shows, even if the box then exceeds maxHeight.
        l.m_ShownLines = std::max(1, (maxHeight - 5) / kDescriptionLineHeight);
        l.m_BoxHeight = kDescriptionLineHeight * l.m_ShownLines + 5;
        l.m_BufferLines = l.m_ShownLines + 1;
    } else {
        l.m_ShownLines = l.m_BufferLines = lineCount;
    }
    return l;
}
