// What a result-grid cell says.
#include "search/cell_texts.h"

#include "app/prices.h"
#include "app/textkeys.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// Caps the lines both in MaxTitleLines and in WrapTitle, which applies it again to whatever count
// it is given.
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
        // Multiplying before dividing keeps the odd line: height 41 gives 82 / 27 = 3. At height
        // 108 there are 8 lines, 6 where movies are listed, and 5 if that is not the search grid
        // either.
        lines = 2 * c.m_RowHeight / 27;
        if (c.m_ListsMovies)
            lines -= 2;
        if (!c.m_SearchGrid)
            lines -= 1;
    }
    // The subtractions can go below zero: height 30 gives 2 lines, and 2 - 2 - 1 = -1 in a movie
    // list outside the search grid. A title still gets one line.
    return std::max(1, std::min(lines, kMaxTitleLines));
}

// The result is not clamped and may be zero or negative in a narrow cell; WrapTitle copes with
// that by putting at least one character on a line.
int TitleAvailableWidth(const CellTextContext& c)
{
    const bool pictureBeside = c.m_Style == 0 || c.m_Style == 1;
    if (c.m_ListsMovies) {
        // Here the width comes from the content and the price column, so cell width, style and row
        // height play no part.
        if (c.m_VideosMode)
            return c.m_ContentWidth - c.m_ThumbWidth - c.m_PriceColumnX - 35;
        // For a 400 wide cell with a 60 wide picture beside the title, height 27, neither search
        // grid nor mini: 400 - 38 - 60 - 120 - 106 = 76.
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

// Two marks take 19 * 2 + 4 = 42, so 200 becomes 158; without marks the extra 4 is not taken
// either.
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

// Keeps lines and widths at matching indices, and m_Widest at the first of the widest lines, since
// an equal width does not replace it.
void AddLine(WrappedTitle& t, const wxString& line, int width)
{
    t.m_Lines.push_back(line);
    t.m_Widths.push_back(width);
    const int i = static_cast<int>(t.m_Lines.size()) - 1;
    if (i == 0 || width > t.m_Widths[t.m_Widest])
        t.m_Widest = i;
}

} // namespace

// Each pass settles one line. If the whole rest fits, it ends the title; on line L the rest is cut
// before "..."; otherwise the line ends at the last break that fits, and where none fits the first
// word is cut with a hyphen. R is kept free beside every candidate, but is added to the stored
// width only on the closing line.
WrappedTitle WrapTitle(const wxString& text, int A, int maxLines, int R, int ellipsisWidth,
                       const TextMeasure& measure)
{
    // Every width is measured once: a measurement lays the text out, which
    // is most of what drawing a new page costs.
    WrappedTitle t;
    const int L = std::max(1, std::min(maxLines, kMaxTitleLines));
    wxString rest = text;
    int restWidth = -1; // of rest, -1 while not measured
    // The guesses at how far a line reaches come from the mean width per
    // character of the texts measured so far; a guess only chooses which
    // widths are measured, never the lines.
    static thread_local double perChar = 6.0;
    const TextMeasure learning = [&measure](const wxString& s) {
        const int w = measure(s);
        // Very short texts would skew the mean. From 6.0, a text of 10 characters measuring 80
        // moves it to 0.9 * 6.0 + 0.1 * 8 = 6.2.
        if (s.length() >= 4 && w > 0)
            perChar = 0.9 * perChar + 0.1 * w / static_cast<double>(s.length());
        return w;
    };
    std::vector<size_t> ends, starts;
    // Every pass either returns or adds one line, so pass L returns at the latest, however narrow
    // A is.
    for (int line = 1;; ++line) {
        const size_t len = rest.length();
        // The candidates: the text up to each break, then the whole rest.
        ends.clear();
        starts.clear();
        for (size_t b = 0; b < len; ++b) {
            if (IsBreakAt(rest, b)) {
                // A hyphen stays on its line, a space is dropped: "a-b c" gives the candidates
                // "a-", "a-b" and the whole, with the next line starting at "b c" or "c".
                ends.push_back(rest[b] == '-' ? b + 1 : b);
                starts.push_back(b + 1);
            }
        }
        const size_t m = ends.size(); // candidate m is the whole rest
        std::vector<int> widths(m + 1, -1);
        if (restWidth >= 0)
            widths[m] = restWidth;
        auto widthOf = [&](size_t i) {
            if (widths[i] < 0)
                widths[i] = learning(i == m ? rest : rest.Left(ends[i]));
            return widths[i];
        };
        auto fits = [&](size_t i) { return widthOf(i) + R <= A; };
        // The longest candidate that fits. A longer candidate is never
        // narrower, so from a guess it is found by stepping towards it;
        // "none" is candidate -1.
        size_t guess = 0;
        // Without any break m is 0, so guess 0 is the whole rest and ends is not read.
        while (guess + 1 < m && ends[guess + 1] * perChar + R <= A)
            ++guess;
        // Signed, because -1 has to stand for no candidate.
        long best;
        if (line >= L) {
            // On the last line only the whole rest matters (else "..." follows).
            best = fits(m) ? static_cast<long>(m) : -1;
        } else if (len * perChar + R <= A && fits(m)) {
            // Likely to fit whole: a single measurement tells.
            best = static_cast<long>(m);
        } else if (fits(guess)) {
            best = static_cast<long>(guess);
            while (static_cast<size_t>(best) < m && fits(static_cast<size_t>(best) + 1))
                ++best;
        } else {
            // The guess itself has just failed, so the search starts one below it.
            best = static_cast<long>(guess) - 1;
            while (best >= 0 && !fits(static_cast<size_t>(best)))
                --best;
        }
        // Keeps the measured width of the whole rest for the closing line and for startWidth.
        if (widths[m] >= 0)
            restWidth = widths[m];
        const bool fitsWhole = best == static_cast<long>(m);
        const size_t bestEnd = best >= 0 && !fitsWhole ? ends[static_cast<size_t>(best)] : 0;
        const size_t bestBreak = best >= 0 && !fitsWhole ? starts[static_cast<size_t>(best)] : 0;
        const int bestWidth = best >= 0 ? widths[static_cast<size_t>(best)] : 0;
        if (fitsWhole) {
            AddLine(t, rest, restWidth + R);
            return t;
        }
        if (line >= L) {
            // The longest start of the rest (one character at least) that
            // fits before "...", stepped to from a guess as above.
            std::vector<int> prefixWidths(len + 1, -1);
            auto startWidth = [&](size_t k) {
                if (prefixWidths[k] < 0)
                    prefixWidths[k] = k == len && restWidth >= 0 ? restWidth : learning(rest.Left(k));
                return prefixWidths[k];
            };
            auto startFits = [&](size_t k) { return startWidth(k) + ellipsisWidth + R <= A; };
            size_t k = len;
            if (len > 1 && !startFits(len)) {
                const double room = perChar > 0 ? (A - ellipsisWidth - R) / perChar : 1.0;
                // The clamp keeps the guess between 1 and len - 1 even when there is no room at
                // all. With A 100, ellipsis 10, R 0 and 6.0 per character it starts at 15.
                k = static_cast<size_t>(std::clamp(room, 1.0, static_cast<double>(len - 1)));
                if (startFits(k)) {
                    while (k + 1 < len && startFits(k + 1))
                        ++k;
                } else {
                    while (k > 1 && !startFits(k))
                        --k;
                }
            }
            AddLine(t, rest.Left(k) + "...", startWidth(k) + ellipsisWidth + R);
            return t;
        }
        if (bestEnd > 0) {
            AddLine(t, rest.Left(bestEnd), bestWidth);
            rest = rest.Mid(bestBreak);
            restWidth = -1;
            continue;
        }
        // The first word does not fit: cut it.
        size_t wordEnd = 0;
        while (wordEnd < len && !IsBreakAt(rest, wordEnd))
            ++wordEnd;
        // One character is taken even if it does not fit with its hyphen; keptWidth then stays -1
        // and the line is measured below.
        size_t keep = 1;
        int keptWidth = -1;
        for (size_t k = wordEnd > 1 ? wordEnd - 1 : 1; k >= 1; --k) {
            const int w = learning(rest.Left(k) + "-");
            if (w <= A) {
                keep = k;
                keptWidth = w;
                break;
            }
            if (k == 1)
                break;
        }
        const wxString lineText = rest.Left(keep) + "-";
        AddLine(t, lineText, keptWidth >= 0 ? keptWidth : learning(lineText));
        // "Wonderful" cut after five characters gives "Wonde-" and leaves "-rful". IsBreakAt does
        // not count that opening hyphen as a break.
        rest = "-" + rest.Mid(keep);
        restWidth = -1;
    }
}

// Unpacks f: the remainder by 8 is a mark plus one, with 0 for none; the next factor of 8 holds
// the wish; 64 to 127 adds mark 9. For f = 83 that is 83 % 8 = 3, so mark 2, then 9, then 19 / 8 =
// 2, so mark 8. The order of the pushes is the order of the result.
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

// Reads only the lowest part, as MovieMarks does: f = 11 leaves 3 and gives mark 2.
std::vector<int> PersonMarks(int f)
{
    std::vector<int> marks;
    if (f % 8 >= 1)
        marks.push_back(f % 8 - 1);
    return marks;
}

// Outline and text have separate bands, so a limit changed in one chain does not move the other.
// For p = 60 the outline is (176, 176, 47) and the text (177, 248, 177).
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

// The bands differ from those of PopularityColours: r = 45 gets the (176, 176, 47) outline with
// (255, 191, 191) text.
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
    // Ratings are in tenths, so 73 reads "7.3", while 0 shows dots instead of "0.0".
    if (r == 0)
        return ". . .";
    // Drawn for every movie cell of every page: no formatting machinery.
    return wxString(std::to_string(r / 10) + "." + std::to_string(r % 10));
}

wxString OfferPriceText(int cents)
{
    // 1234 gives "$12.34"; a small price such as 450 gets two leading spaces, "  $4.50".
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
    // Searching from the middle makes the first part at least half the name. "Complete Western
    // Film Set" has 25 characters; the first space from 12 on is at 16, giving "Complete Western"
    // and "Film Set". Without a space there, the name stays whole.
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
    // Widened first, as the lowest int has no positive counterpart. The sign is left to the
    // format: 4500 gives 150 and "+ $1.50". Values within 29 of zero come to 0 and read "NEW".
    const int amount = static_cast<int>(std::llabs(static_cast<long long>(value)) / 30);
    if (amount == 0)
        return "   NEW";
    return wxString::Format(value > 0 ? "+ $%d.%02d" : "- $%d.%02d", amount / 100, amount % 100);
}

// The first match wins. A name that matches none keeps its whole text in m_First and has no badge
// assigned.
MediaBadgeText MediaBadgeFor(const wxString& t)
{
    MediaBadgeText b;
    if (MediaNameHasPrefix(t, "DVD")) {
        b.m_Badge = MediaBadge::Dvd;
        // Skips the three letters and the character after them, so "DVD R1" leaves "R1".
        b.m_First = t.Mid(4);
    } else if (MediaNameHasPrefix(t, "VHS")) {
        b.m_Badge = MediaBadge::Vhs;
        if (t.Mid(4) == "NTSC") {
            b.m_First = "NT";
            b.m_Second = "SC";
        }
    } else if (MediaNameIs(t, "HD-DVD")) {
        b.m_Badge = MediaBadge::HdDvd;
    } else if (MediaNameIs(t, "BLU-RAY")) {
        b.m_Badge = MediaBadge::BluRay;
    } else if (MediaNameIs(t, "UMD")) {
        b.m_Badge = MediaBadge::Umd;
    } else {
        b.m_First = t;
    }
    return b;
}
