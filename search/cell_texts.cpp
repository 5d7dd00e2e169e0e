// What a result-grid cell says.
#include "search/cell_texts.h"

#include "app/prices.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kMaxTitleLines = 100;
} // namespace

int MaxTitleLines(const CellTextContext& c)
{
    int lines;
    if (c.m_Style == 2) {
        lines = 3;
    } else if (c.m_RowHeight == 27) {
        lines = 2;
    } else {
        lines = 2 * c.m_RowHeight / 27;
        if (c.m_ListsMovies)
            lines -= 2;
        if (!c.m_SearchGrid)
            lines -= 1;
    }
    return std::max(1, std::min(lines, kMaxTitleLines));
}

int TitleAvailableWidth(const CellTextContext& c)
{
    const bool pictureBeside = c.m_Style == 0 || c.m_Style == 1;
    if (c.m_ListsMovies) {
        if (c.m_VideosMode)
            return c.m_ContentWidth - c.m_ThumbWidth - c.m_PriceColumnX - 35;
        int a = c.m_CellWidth - 38;
        if (pictureBeside)
            a -= c.m_ThumbWidth;
        if (c.m_RowHeight == 27) {
            a -= 120;
            if (!c.m_SearchGrid && !c.m_Mini)
                a -= 106;
        }
        return a;
    }
    int a = c.m_CellWidth - 4;
    if (pictureBeside)
        a -= c.m_ThumbWidth;
    if (c.m_RowHeight == 27 && !c.m_SearchGrid)
        a -= 100;
    return a;
}

int WidthAfterMarks(int available, int markCount)
{
    return markCount > 0 ? available - (19 * markCount + 4) : available;
}

namespace {

// A break is a space or a hyphen, but not the hyphen that opens the line
// after a cut word (it would make a line of its own).
bool IsBreakAt(const wxString& text, size_t i)
{
    const wxUniChar c = text[i];
    return c == ' ' || (c == '-' && i > 0);
}

void AddLine(WrappedTitle& t, const wxString& line, int width)
{
    t.m_Lines.push_back(line);
    t.m_Widths.push_back(width);
    const int i = static_cast<int>(t.m_Lines.size()) - 1;
    if (i == 0 || width > t.m_Widths[t.m_Widest])
        t.m_Widest = i;
}

} // namespace

WrappedTitle WrapTitle(const wxString& text, int A, int maxLines, int R, int ellipsisWidth,
                       const TextMeasure& measure)
{
    WrappedTitle t;
    const int L = std::max(1, std::min(maxLines, kMaxTitleLines));
    const int whole = measure(text);
    if (whole + R < A) {
        AddLine(t, text, whole + R);
        return t;
    }
    wxString rest = text;
    for (int line = 1;; ++line) {
        const size_t len = rest.length();
        // Look for the longest candidate up to a break that still fits.
        size_t bestEnd = 0;     // end of the best candidate (exclusive), 0 none
        size_t bestBreak = 0;   // where the text after it starts
        int bestWidth = 0;
        bool fitsWhole = false;
        size_t pos = 0;
        while (true) {
            size_t b = pos;
            while (b < len && !IsBreakAt(rest, b))
                ++b;
            if (b >= len) {
                const int w = measure(rest);
                if (w + R <= A)
                    fitsWhole = true;
                break;
            }
            const size_t end = rest[b] == '-' ? b + 1 : b;
            const int w = measure(rest.Left(end));
            if (w + R > A)
                break;
            bestEnd = end;
            bestBreak = b + 1;
            bestWidth = w + R;
            pos = b + 1;
        }
        if (fitsWhole) {
            AddLine(t, rest, measure(rest) + R);
            return t;
        }
        if (line >= L) {
            wxString cut = rest;
            while (cut.length() > 1 && measure(cut) + ellipsisWidth + R > A)
                cut.RemoveLast();
            AddLine(t, cut + "...", measure(cut) + ellipsisWidth + R);
            return t;
        }
        if (bestEnd > 0) {
            (void)bestWidth;
            const wxString lineText = rest.Left(bestEnd);
            AddLine(t, lineText, measure(lineText));
            rest = rest.Mid(bestBreak);
            continue;
        }
        // The first word does not fit: cut it.
        size_t wordEnd = 0;
        while (wordEnd < len && !IsBreakAt(rest, wordEnd))
            ++wordEnd;
        size_t keep = 1;
        for (size_t k = wordEnd > 1 ? wordEnd - 1 : 1; k >= 1; --k) {
            if (measure(rest.Left(k) + "-") <= A) {
                keep = k;
                break;
            }
            if (k == 1)
                break;
        }
        const wxString lineText = rest.Left(keep) + "-";
        AddLine(t, lineText, measure(lineText));
        rest = "-" + rest.Mid(keep);
    }
}

std::vector<int> MovieMarks(bool hasLinkedFile, int f)
{
    std::vector<int> marks;
    if (hasLinkedFile)
        marks.push_back(10);
    if (f % 8 >= 1)
        marks.push_back(f % 8 - 1);
    if (f / 64 == 1)
        marks.push_back(9);
    const int wish = (f % 64) / 8;
    if (wish == 1)
        marks.push_back(7);
    else if (wish == 2)
        marks.push_back(8);
    return marks;
}

std::vector<int> PersonMarks(int f)
{
    std::vector<int> marks;
    if (f % 8 >= 1)
        marks.push_back(f % 8 - 1);
    return marks;
}

OutlinedColours PopularityColours(int p)
{
    OutlinedColours c;
    if (p < 15 || p > 69)
        c.m_Outline = GridRgb(240, 240, 240);
    else if (p < 30 || p > 54)
        c.m_Outline = GridRgb(176, 176, 47);
    else
        c.m_Outline = GridRgb(150, 150, 40);
    if (p < 15)
        c.m_Text = GridRgb(255, 0, 0);
    else if (p < 30)
        c.m_Text = GridRgb(255, 191, 191);
    else if (p < 55)
        c.m_Text = GridRgb(255, 255, 200);
    else if (p < 70)
        c.m_Text = GridRgb(177, 248, 177);
    else
        c.m_Text = GridRgb(10, 100, 10);
    return c;
}

OutlinedColours RatingColours(int r)
{
    OutlinedColours c;
    if (r < 40 || r > 69)
        c.m_Outline = GridRgb(240, 240, 240);
    else if (r < 50 || r > 59)
        c.m_Outline = GridRgb(176, 176, 47);
    else
        c.m_Outline = GridRgb(150, 150, 40);
    if (r < 30)
        c.m_Text = GridRgb(255, 0, 0);
    else if (r < 40)
        c.m_Text = GridRgb(255, 106, 106);
    else if (r < 50)
        c.m_Text = GridRgb(255, 191, 191);
    else if (r < 60)
        c.m_Text = GridRgb(255, 255, 200);
    else if (r < 70)
        c.m_Text = GridRgb(177, 248, 177);
    else if (r < 80)
        c.m_Text = GridRgb(38, 153, 38);
    else
        c.m_Text = GridRgb(10, 100, 10);
    return c;
}

wxString RatingText(int r)
{
    if (r == 0)
        return ". . .";
    return wxString::Format("%d.%d", r / 10, r % 10);
}

wxString OfferPriceText(int cents)
{
    wxString text = wxString::Format("$%d.%02d", cents / 100, cents % 100);
    return cents < 999 ? "  " + text : text;
}

wxString PackSizeText(int packSize)
{
    wxString text = wxString::Format("%d", packSize);
    if (text.StartsWith("0"))
        text = "??";
    return text + "-pack";
}

void SplitPackName(const wxString& name, wxString& first, wxString& second)
{
    second.clear();
    if (name.length() < 20) {
        first = name;
        return;
    }
    const size_t space = name.find(' ', name.length() / 2);
    if (space == wxString::npos) {
        first = name;
        return;
    }
    first = name.Left(space);
    second = name.Mid(space + 1);
}

wxString PriceChangeText(int value, int changeDays)
{
    if (!PriceChangeIsRecent(value, changeDays))
        return wxString();
    const int amount = static_cast<int>(std::llabs(static_cast<long long>(value)) / 30);
    if (amount == 0)
        return "   NEW";
    return wxString::Format(value > 0 ? "+ $%d.%02d" : "- $%d.%02d", amount / 100, amount % 100);
}

MediaBadgeText MediaBadgeFor(const wxString& t)
{
    MediaBadgeText b;
    if (t.StartsWith("DVD ")) {
        b.m_Badge = MediaBadge::Dvd;
        b.m_First = t.Mid(4);
    } else if (t.StartsWith("VHS ")) {
        b.m_Badge = MediaBadge::Vhs;
        if (t.Mid(4) == "NTSC") {
            b.m_First = "NT";
            b.m_Second = "SC";
        }
    } else if (t == "HD-DVD") {
        b.m_Badge = MediaBadge::HdDvd;
    } else if (t == "BLU-RAY") {
        b.m_Badge = MediaBadge::BluRay;
    } else if (t == "UMD") {
        b.m_Badge = MediaBadge::Umd;
    } else {
        b.m_First = t;
    }
    return b;
}
