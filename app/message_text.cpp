// The wrapped lines of a message's whole text.
#include "app/message_text.h"

#include <algorithm>

// Turns a message into lines for its frame and derives the frame's width from the widest of them.
// Lay splits the text at its line breaks and hands each part to LayLine, which appends the
// finished lines to the shared m_Lines. The width is taken last, once no more lines are added.
// Lines, Width and Height describe the latest Lay, so it has to run before they are read.
CMessageText::CMessageText(Measure measure, int minWidth, int maxWidth, int margin)
    : m_Measure(std::move(measure)), m_MinWidth(minWidth), m_MaxWidth(std::max(minWidth, maxWidth)),
      m_Margin(margin)
{
}

void CMessageText::Lay(const wxString& text)
{
    m_Lines.clear();
    const int room = m_MaxWidth - 2 * m_Margin;
    wxString rest = text;
    rest.Replace("\r\n", "\n");
    for (;;) {
        const int end = rest.Find('\n');
        LayLine(end == wxNOT_FOUND ? rest : rest.Left(end), room);
        if (end == wxNOT_FOUND)
            break;
        rest = rest.Mid(end + 1);
    }
    // Trailing empty lines show nothing.
    while (m_Lines.size() > 1 && m_Lines.back().empty())
        m_Lines.pop_back();
    int widest = 0;
    for (const wxString& line : m_Lines)
        widest = std::max(widest, m_Measure(line));
    m_Width = std::min(m_MaxWidth, std::max(m_MinWidth, widest + 2 * m_Margin));
}

void CMessageText::LayLine(const wxString& whole, int room)
{
    wxString line = whole;
    line.Trim(true);
    if (line.empty() || m_Measure(line) <= room) {
        m_Lines.push_back(line);
        return;
    }
    while (!line.empty()) {
        if (m_Measure(line) <= room) {
            m_Lines.push_back(line);
            return;
        }
        // The longest start that fits (at least one character).
        size_t fits = 1;
        // This binary search relies on a longer start measuring no narrower than a shorter one. If
        // not even one character fits, fits stays 1, so each round still consumes text and the
        // loop ends.
        size_t low = 1, high = line.length();
        while (low <= high) {
            const size_t mid = (low + high) / 2;
            if (m_Measure(line.Left(mid)) <= room) {
                fits = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        // Broken at the last blank that fits, else after the last '/'.
        size_t cut = fits;
        size_t next = fits;
        // The head reaches one character past the fit, so that a blank just after it counts: "abc
        // def" with fits 3 gives the head "abc ", cut 3 and next 4.
        const wxString head = line.Left(fits + 1);
        const int blank = head.Find(' ', true);
        if (blank > 0) {
            cut = (size_t)blank;
            next = (size_t)blank + 1;
        } else {
            const int slash = line.Left(fits).Find('/', true);
            if (slash > 0) {
                cut = (size_t)slash + 1;
                next = cut;
            }
        }
        wxString piece = line.Left(cut);
        piece.Trim(true);
        m_Lines.push_back(piece);
        line = line.Mid(next);
        line.Trim(false);
    }
}
