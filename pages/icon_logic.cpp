// The action icons' sizes, hover parts, tool tips and paint plans.
#include "pages/icon_logic.h"


#include <algorithm>

namespace {

// The pictures' indices (IconIndex of ui/bitmaps.h).
enum { IconWished = 7, IconOrdered = 8, IconLoanedPicture = 9, IconVideoFile = 10, IconEpisodeGuide = 11,
       IconTrailers = 12, IconImdb = 13, IconPictureWall = 14 };

// Listed best first, while rating parts and values count up from the worst, so every lookup flips
// the index with 6 - part. The rating pictures, indices 0 to 6, run in the same best-first order
// and are flipped the same way in IconPaintPlan.
const char* const kRatingWords[7] = {"excellent", "very good", "good", "neutral", "bad", "very bad", "awful"};

struct KindSize {
    int width, height;
};

KindSize SizeOf(int kind)
{
    switch (kind) {
    case IconKindMovieRating:
    case IconKindPersonRating: return {144, 24};
    case IconKindMark: return {50, 24};
    case IconKindBestPrice: return {60, 30};
    case IconKindLoan: return {23, 24};
    case IconKindVideoFile: return {24, 24};
    case IconKindEpisodeGuide: return {51, 22};
    case IconKindImdb: return {58, 35};
    case IconKindTrailers:
    case IconKindInterviews: return {50, 24};
    // Covers the picture-wall kinds as well as a kind that is not listed, so a size never comes
    // back as zero.
    default: return {23, 24};
    }
}

bool IsRatingKind(int kind) { return kind == IconKindMovieRating || kind == IconKindPersonRating; }

// A big picture, pressed while the button is down.
IconDraw Big(const IconState& s, int picture, int x, int y)
{
    // Only the big picture reacts to the button; the small ones beside it keep their form while it
    // is down.
    return {picture, s.m_Pressed ? IconForm::Pressed : IconForm::Big, x, y};
}

// A small picture in its dimmed or lit form.
IconDraw Small(const IconState& s, int picture, int x, int y)
{
    return {picture, s.m_Dimmed ? IconForm::Faint : IconForm::Muted, x, y};
}

// Ignores both m_Dimmed and m_Pressed, unlike Small and Big.
IconDraw Plain(int picture, int x, int y) { return {picture, IconForm::Small, x, y}; }

void SetRgb(unsigned char out[3], int r, int g, int b)
{
    out[0] = (unsigned char)r;
    out[1] = (unsigned char)g;
    out[2] = (unsigned char)b;
}

} // namespace

int IconWidth(int kind) { return SizeOf(kind).width; }
int IconHeight(int kind) { return SizeOf(kind).height; }

int IconHoverPart(int kind, int x)
{
    // The last part is wider than 21 pixels could make it: 143 / 21 is 6, as is 126 / 21. The
    // clamp keeps an x outside the icon from giving a part without a word or picture.
    if (IsRatingKind(kind))
        return std::clamp(x / 21, 0, 6);
    // The split lies near the left edge of the ordered picture, which IconPaintPlan puts at 26, 28
    // or 30 depending on the state.
    if (kind == IconKindMark)
        return x >= 27 ? 1 : 0;
    return 0;
}

wxString IconRatingWord(int part)
{
    if (part < 0 || part > 6)
        return wxString();
    return kRatingWords[6 - part];
}

wxString IconToolTip(const IconState& s, const wxString& borrower, const wxString& loanDate)
{
    switch (s.m_Kind) {
    case IconKindMovieRating:
    case IconKindPersonRating: {
        // This test must come before the comparison with m_Value: with no hover and no rating both
        // are -1 and would count as equal.
        if (s.m_Hover < 0 || s.m_Hover > 6)
            return wxString();
        const wxString word = "\"" + IconRatingWord(s.m_Hover) + "\"";
        if (s.m_Hover == s.m_Value)
            return word + " (click to un-rate)";
        return "click to rate " + word;
    }
    case IconKindMark:
        if (s.m_Hover < 0)
            return wxString();
        // Hover parts and mark values share their numbers, 0 wished and 1 ordered, so they compare
        // directly.
        if (s.m_Hover == s.m_Value)
            return "click again to un-mark";
        if (s.m_Hover != 0)
            return "click to mark as \"ordered\"";
        return "click to mark as \"wished\"";
    case IconKindLoan:
        // Both special values are tested first; any other value is taken as loaned, the only case
        // that reads borrower and loanDate.
        if (s.m_Value == IconLoanImpossible)
            return "loan (impossible if you don't own)";
        if (s.m_Value == IconNone)
            return "click to loan";
        return "Loaned to " + borrower + "\r\nsince " + loanDate + "\r\n(click to un-loan)";
    case IconKindVideoFile:
        if (s.m_Value == IconNone)
            return "click to associate\n     a video file\n   to this movie";
        return "click to play a video file\nor associate a new video file";
    default: return wxString();
    }
}

wxString IconFixedToolTip(int kind)
{
    switch (kind) {
    case IconKindBestPrice: return "best price (click to see existing videos)";
    case IconKindEpisodeGuide: return "click for episode guide";
    case IconKindImdb: return "click to visit the IMDb";
    case IconKindTrailers: return "click to watch trailers, etc...";
    case IconKindInterviews: return "click to watch interviews, etc...";
    case IconKindWallCast:
    case IconKindWallFilmography:
    case IconKindWallMovies:
    case IconKindWallPersons: return "click to Cooliris 3D wall";
    default: return wxString();
    }
}

// The order of the entries is the paint order, so where pictures overlap the later one covers the
// earlier. Hover generally wins over the stored value: the icon previews the part under the
// pointer and falls back to m_Value once m_Hover is IconNone.
std::vector<IconDraw> IconPaintPlan(const IconState& s)
{
    std::vector<IconDraw> plan;
    const bool hovered = s.m_Hover != IconNone;
    switch (s.m_Kind) {
    case IconKindMovieRating:
    case IconKindPersonRating: {
        // With value 2 and hover 5 the big picture stands at part 5; when the pointer has left it
        // is back at part 2.
        const int v = hovered ? s.m_Hover : s.m_Value;
        // Neither rated nor hovered: seven small pictures at an even step, x = 4, 24, up to 124,
        // the worst rating at the left.
        if (v < 0 || v > 6) {
            for (int k = 0; k < 7; ++k)
                plan.push_back(Small(s, 6 - k, 4 + 20 * k, 7));
            break;
        }
        plan.push_back(Big(s, 6 - v, 20 * v, 0));
        for (int k = 0; k < 7; ++k) {
            if (k == v)
                continue;
            // Pictures right of the big one move 8 pixels further to make room for it. For v = 2
            // the small ones stand at 0 and 20, the big one at 40, and the next at 68, 88, 108 and
            // 128.
            const int x = k < v ? 20 * k : 20 * k + 8;
            plan.push_back(hovered ? Plain(6 - k, x, 7) : Small(s, 6 - k, x, 7));
        }
        break;
    }
    case IconKindMark:
        if (hovered) {
            if (s.m_Hover == 0) {
                plan.push_back(Big(s, IconWished, 0, 0));
                plan.push_back(Plain(IconOrdered, 30, 4));
            } else {
                plan.push_back(Plain(IconWished, 3, 4));
                plan.push_back(Big(s, IconOrdered, 26, 0));
            }
        } else if (s.m_Value == IconValueWished) {
            plan.push_back(Big(s, IconWished, 0, 0));
            plan.push_back(Small(s, IconOrdered, 30, 4));
        } else if (s.m_Value == IconValueOrdered) {
            plan.push_back(Small(s, IconWished, 3, 4));
            plan.push_back(Big(s, IconOrdered, 26, 0));
        } else {
            plan.push_back(Small(s, IconWished, 8, 4));
            plan.push_back(Small(s, IconOrdered, 28, 4));
        }
        break;
    case IconKindLoan:
        // IconLoanImpossible differs from IconValueLoaned, so such an icon stays small until
        // hovered, like one that is not loaned.
        plan.push_back(hovered || s.m_Value == IconValueLoaned ? Big(s, IconLoanedPicture, 0, 0) : Small(s, IconLoanedPicture, 3, 4));
        break;
    case IconKindVideoFile:
        plan.push_back(hovered || s.m_Value == IconValueFileLinked ? Big(s, IconVideoFile, 0, 0)
                                                              : Small(s, IconVideoFile, 4, 4));
        break;
    case IconKindEpisodeGuide:
        plan.push_back(hovered ? Big(s, IconEpisodeGuide, 0, 0) : Small(s, IconEpisodeGuide, 5, 2));
        break;
    case IconKindImdb:
        plan.push_back(hovered ? Big(s, IconImdb, 6, 6) : Small(s, IconImdb, 10, 8));
        break;
    case IconKindTrailers:
    case IconKindInterviews:
        plan.push_back(hovered ? Big(s, IconTrailers, 0, 0) : Small(s, IconTrailers, 6, 2));
        break;
    case IconKindWallCast:
    case IconKindWallFilmography:
    case IconKindWallMovies:
    case IconKindWallPersons:
        // Built by hand because Small would choose the faint form while dimmed.
        plan.push_back(hovered ? Big(s, IconPictureWall, 0, 0) : IconDraw{IconPictureWall, IconForm::Muted, 2, 3});
        break;
    default: break; // the best price draws texts only
    }
    return plan;
}

// Intersects the icon's rectangle with the bitmap's. An icon of 24 x 24 at (-5, 10) over a 100 x
// 30 bitmap copies 19 x 20 pixels from (0, 10) to (5, 0) in the icon.
IconBackgroundCopy ClipIconBackground(int x, int y, int width, int height, int bitmapWidth, int bitmapHeight)
{
    IconBackgroundCopy c;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, bitmapWidth), bottom = std::min(y + height, bitmapHeight);
    // Rectangles that merely touch have no common pixel and return the all-zero copy, so the width
    // and height set below are always positive.
    if (right <= left || bottom <= top)
        return c;
    c.m_SourceX = left;
    c.m_SourceY = top;
    c.m_Width = right - left;
    c.m_Height = bottom - top;
    c.m_DestX = left - x;
    c.m_DestY = top - y;
    return c;
}

IconScoreText PopularityText(int p)
{
    IconScoreText t;
    const wxString number = wxString::Format("%d", p);
    t.m_Text = number + "% pop";
    // Centres by digit count instead of measuring: one digit starts at x = 8, two at 4, three at
    // 0.
    const int a = number.length() == 1 ? 7 : number.length() == 2 ? 3 : -1;
    t.m_X = a + 1;
    t.m_Y = -2;
    // The darker outline goes with the pale fills chosen below for 15 to 69; the strong red and
    // dark green get the light one. Change these limits together with the colour steps.
    if (p >= 15 && p <= 69)
        SetRgb(t.m_Outline, 150, 150, 40);
    else
        SetRgb(t.m_Outline, 240, 240, 240);
    if (p < 15)
        SetRgb(t.m_Colour, 255, 0, 0);
    else if (p < 30)
        SetRgb(t.m_Colour, 255, 191, 191);
    else if (p < 55)
        SetRgb(t.m_Colour, 255, 255, 200);
    else if (p < 70)
        SetRgb(t.m_Colour, 177, 248, 177);
    else
        SetRgb(t.m_Colour, 10, 100, 10);
    return t;
}

IconScoreText ImdbRatingText(int r)
{
    IconScoreText t;
    // Integer division splits the tenths: 78 gives "7.8 / 10" and 70 gives "7.0 / 10".
    t.m_Text = r == 0 ? wxString(". . . / 10") : wxString::Format("%d.%d / 10", r / 10, r % 10);
    // A rating of 100 is one character longer, "10.0 / 10", and starts 4 pixels further left.
    t.m_X = (r == 100 ? 0 : 4) + 4;
    t.m_Y = 23;
    if (r >= 40 && r <= 69)
        SetRgb(t.m_Outline, 150, 150, 40);
    else
        SetRgb(t.m_Outline, 240, 240, 240);
    // The steps are tested upwards, so each needs just its upper limit. A rating of 0 lands in the
    // first, which draws the dots in red.
    if (r < 30)
        SetRgb(t.m_Colour, 255, 0, 0);
    else if (r < 40)
        SetRgb(t.m_Colour, 255, 106, 106);
    else if (r < 50)
        SetRgb(t.m_Colour, 255, 191, 191);
    else if (r < 60)
        SetRgb(t.m_Colour, 255, 255, 200);
    else if (r < 70)
        SetRgb(t.m_Colour, 177, 248, 177);
    else if (r < 80)
        SetRgb(t.m_Colour, 38, 153, 38);
    else
        SetRgb(t.m_Colour, 10, 100, 10);
    return t;
}

// The lines carry no text: the caller must pair the first with priceText and the second with
// packText.
std::vector<IconPriceLine> BestPriceLines(int w, bool hovered, const wxString& priceText, const wxString& packText)
{
    std::vector<IconPriceLine> lines;
    if (priceText.empty())
        return lines;
    const int n = (int)priceText.length(), m = (int)packText.length();
    const bool two = !packText.empty();
    IconPriceLine first;
    first.m_Bold = true;
    SetRgb(first.m_Colour, 0, 128, 0);
    if (hovered) {
        first.m_Points = 11;
        // Centres with an assumed 7 pixels per character, 6 in the smaller font below. Six
        // characters in a width of 60 start at x = 9 hovered and at 12 otherwise.
        first.m_X = (w - 7 * n) / 2;
        // A price standing alone sits 3 pixels lower, as no second line needs the room beneath it.
        first.m_Y = two ? 0 : 3;
    } else {
        first.m_Points = 10;
        first.m_X = (w - 6 * n) / 2;
        first.m_Y = two ? 1 : 4;
    }
    lines.push_back(first);
    if (two) {
        IconPriceLine second;
        second.m_Points = 8;
        second.m_Bold = false;
        SetRgb(second.m_Colour, 0, 35, 255);
        second.m_X = (w - 5 * m) / 2;
        second.m_Y = hovered ? 16 : 15;
        lines.push_back(second);
    }
    return lines;
}

// Uses the 7 pixels per character of the hovered font, so the price can grow under the pointer
// without a resize. Six characters give 46, which leaves 2 pixels on either side when hovered and
// 5 otherwise.
int BestPriceIconWidth(const wxString& priceText) { return 7 * (int)priceText.length() + 4; }
// The taller size makes room for the second line, which BestPriceLines starts at y = 15 or 16.
int BestPriceIconHeight(const wxString& packText) { return packText.empty() ? 20 : 30; }
