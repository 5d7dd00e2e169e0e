// The page header's text layout.
#include "pages/header_logic.h"

#include <algorithm>

// Turns the header's texts and size into line breaks and coordinates, with text widths coming from
// the measure functions passed in. ComputeHeaderLayout wraps the title, balances its lines and
// splits the attribute text; the two line counts then fix the top edge and the icon row. Balancing
// must follow wrapping, as it moves words between finished lines without changing their number.
// Wrapping gives at least one line, even for an empty title.
std::vector<wxString> WrapHeaderTitle(const wxString& title, int width, int maxLines, const HeaderMeasure& measure)
{
    std::vector<wxString> lines;
    wxString rest = title;
    for (;;) {
        // Walk the rest word by word; `fitEnd` is the end of the last word
        // that fitted, -1 while none did.
        int fitEnd = -1;
        bool all = false;
        size_t pos = 0;
        for (;;) {
            const size_t space = rest.find(' ', pos);
            const bool atEnd = space == wxString::npos;
            const size_t end = atEnd ? rest.length() : space;
            const int w = measure(rest.Left(end)) + 8;
            // The end of the title needs one pixel more than a break between words: at width 100,
            // a text of 92 fits if more words follow, but not if it is the last.
            const bool fits = atEnd ? w < width : w <= width;
            if (!fits)
                break;
            fitEnd = static_cast<int>(end);
            if (atEnd) {
                all = true;
                break;
            }
            pos = space + 1;
        }
        size_t lineEnd;
        if (all)
            lineEnd = rest.length();
        else if (fitEnd >= 0)
            lineEnd = static_cast<size_t>(fitEnd);
        else {
            // Not even the first word fits: it takes a line of its own.
            const size_t space = rest.find(' ');
            lineEnd = space == wxString::npos ? rest.length() : space;
        }
        const bool usedUp = lineEnd >= rest.length();
        // Cuts only when text is left over, so a title that ends on the last permitted line stays
        // whole. With one line and a break after "The Long", the result is "The Lon...".
        if (!usedUp && maxLines >= 1 && static_cast<int>(lines.size()) + 1 == maxLines) {
            wxString cut = rest.Left(lineEnd);
            if (!cut.empty())
                cut.RemoveLast();
            lines.push_back(cut + "...");
            return lines;
        }
        lines.push_back(rest.Left(lineEnd));
        if (usedUp)
            return lines;
        // Skips the blank at the break. The rest gets shorter on each pass, so the loop ends.
        rest = rest.Mid(lineEnd + 1);
    }
}

void BalanceHeaderTitle(std::vector<wxString>& lines, const HeaderMeasure& measure)
{
    const int n = static_cast<int>(lines.size());
    if (n < 2 || lines.back().EndsWith("..."))
        return;
    const int last = n - 2; // the upper line of the last pair
    int upper = last;
    // Words only move down, so the moves are bounded; the guard only keeps
    // a measure that contradicts itself from looping.
    for (int guard = 0; guard < 100000; ++guard) {
        const wxString& up = lines[upper];
        const int space = up.Find(' ', true);
        // A line of a single word has none to give, and this ends the balancing altogether.
        if (space <= 0)
            return;
        const wxString newUpper = up.Left(space);
        const wxString newLower = up.Mid(space + 1) + " " + lines[upper + 1];
        // Counting characters, "One Two Three Four" over "Five" becomes "One Two Three" over "Four
        // Five", as 9 is below 13. Moving "Three" as well would give 15 against 7, so it stays.
        if (measure(newLower) < measure(newUpper)) {
            lines[upper] = newUpper;
            lines[upper + 1] = newLower;
            // After a move the pair above gets its turn, and the top pair hands back to the bottom
            // one. Only a bottom pair that cannot move ends the loop.
            upper = upper > 0 ? upper - 1 : last;
        } else {
            if (upper == last)
                return;
            upper = last;
        }
    }
}

std::vector<wxString> SplitAttributeText(const wxString& text, int width, int seriesTagWidth, bool movieForm,
                                         const HeaderMeasure& measure)
{
    if (text.empty()) {
        // The empty line counts as one, so height is reserved for the tag and Draw does not return
        // before painting it.
        if (movieForm && seriesTagWidth != 0)
            return {wxString()};
        return {};
    }
    if (seriesTagWidth + measure(text) < width)
        return {text};
    const int paren = text.Find(" (");
    // Drops the blank and keeps the bracket: "1994 (142 min)" gives "1994" and "(142 min)".
    if (paren != wxNOT_FOUND)
        return {text.Left(paren), text.Mid(paren + 1)};
    const size_t middle = text.length() / 2;
    size_t comma = text.find(',', middle);
    // The comma stays on the first line and the character after it is dropped as the blank.
    // "Drama, Crime, War" has its middle at 8, so it splits at the comma at 12 into "Drama,
    // Crime," and "War".
    if (comma != wxString::npos)
        return {text.Left(comma + 1), comma + 2 < text.length() ? text.Mid(comma + 2) : wxString()};
    // No split point after the middle: the comma before it, else a blank.
    comma = text.rfind(',', middle);
    if (comma != wxString::npos)
        return {text.Left(comma + 1), comma + 2 < text.length() ? text.Mid(comma + 2) : wxString()};
    const size_t blank = text.rfind(' ', middle);
    // A blank at the very start is no split point, as it would leave the first line empty.
    if (blank != wxString::npos && blank > 0)
        return {text.Left(blank), text.Mid(blank + 1)};
    return {text};
}

HeaderLayout ComputeHeaderLayout(const HeaderInput& in, const HeaderMeasure& titleMeasure,
                                 const HeaderMeasure& attributeMeasure)
{
    HeaderLayout l;
    const int W = in.m_Width, H = in.m_Height, h = in.m_LineHeight;
    // A height of 170 with lines of 25 allows 100 / 30, so 3 lines. A result below 1 lifts the
    // limit in WrapHeaderTitle.
    l.m_MaxLines = (H - 70) / (h + 5);
    l.m_TitleLines = WrapHeaderTitle(in.m_Title, W, l.m_MaxLines, titleMeasure);
    BalanceHeaderTitle(l.m_TitleLines, titleMeasure);
    l.m_AttributeLines =
        SplitAttributeText(in.m_Attributes, W, in.m_PersonForm ? 0 : in.m_SeriesTagWidth, !in.m_PersonForm,
                           attributeMeasure);
    const int a = static_cast<int>(l.m_AttributeLines.size());
    const int t = static_cast<int>(l.m_TitleLines.size());
    // Places the block a little above the middle, with each division dropping its remainder.
    // Height 170, one attribute line and two title lines of 25 leave 58, which gives 29, 116 and
    // then 23; the icon row follows at 95.
    l.m_TopY = ((H - 12 * a - h * t - 50) / 2 * 4) / 5;
    l.m_IconRowY = l.m_TopY + 12 * a + h * t + 10;
    l.m_CentreX = W / 2;
    const int cx = l.m_CentreX, y0 = l.m_IconRowY;
    auto add = [&](int kind, int x, int y) { l.m_Icons.push_back({kind, x, y}); };
    if (in.m_PersonForm) {
        add(IconKindPersonRating, cx - 72, y0 + 32);
        add(IconKindInterviews, cx - 60, y0 + 2);
        add(IconKindImdb, cx + 4, y0 - 4);
        return l;
    }
    add(IconKindMovieRating, cx - 72, y0 + 32);
    const int b = in.m_BestPriceWidth;
    // Keeps the price inside the header. With a price width of 60, a header of 300 puts it at 232,
    // while one of 280 is too narrow and puts it at 217, 3 short of the right edge.
    add(IconKindBestPrice, cx + b + 85 > W ? W - b - 3 : cx + 82, y0 + 34);
    // The IMDb icon keeps its central place in both rows; the others shift to make room for the
    // episode guide of a series.
    if (!in.m_Series) {
        add(IconKindTrailers, cx - 115, y0 + 1);
        add(IconKindLoan, cx - 60, y0 + 1);
        add(IconKindImdb, cx - 29, y0 - 5);
        add(IconKindMark, cx + 32, y0 + 1);
        add(IconKindVideoFile, cx + 86, y0 + 1);
    } else {
        add(IconKindEpisodeGuide, cx - 143, y0 + 2);
        add(IconKindTrailers, cx - 85, y0 + 1);
        add(IconKindImdb, cx - 29, y0 - 5);
        add(IconKindLoan, cx + 37, y0 + 1);
        add(IconKindMark, cx + 64, y0 + 1);
        add(IconKindVideoFile, cx + 118, y0 + 1);
    }
    return l;
}
