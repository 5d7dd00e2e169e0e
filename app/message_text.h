// The whole text of a message laid out in lines that fit its frame: the
// text's own line breaks are kept, each line is broken at blanks, and a word
// wider than a line (a long file path) is broken after a '/' or, failing
// that, between two characters. Nothing of the text is ever left out.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class CMessageText {
public:
    // The width of a text in pixels, in the font the message is drawn in.
    using Measure = std::function<int(const wxString&)>;

    // A frame at least `minWidth` and at most `maxWidth` wide, with
    // `margin` pixels left and right of the lines.
    CMessageText(Measure measure, int minWidth, int maxWidth, int margin);

    void Lay(const wxString& text);

    const std::vector<wxString>& Lines() const { return m_Lines; }
    // The frame's width: the widest line and its margins, within the bounds.
    int Width() const { return m_Width; }
    // The frame's height for lines `lineHeight` apart, the first at `top`,
    // and `below` pixels under the last (the buttons' room).
    int Height(int top, int lineHeight, int below) const
    {
        return top + lineHeight * (int)m_Lines.size() + below;
    }

private:
    void LayLine(const wxString& line, int room);

    Measure m_Measure;
    int m_MinWidth, m_MaxWidth, m_Margin;
    std::vector<wxString> m_Lines;
    int m_Width = 0;
};
