// The plain rules of the pages' action icons: the kinds with their sizes,
// which part of an icon the pointer is over, the tool tips, and what a paint
// draws where. CIcon (pages/icon.h) forwards its events here and paints the
// plan; nothing here needs a window.
#pragma once

#include <wx/string.h>

#include <vector>

// IconKind: the kind of an action icon, also its window id.
enum IconKind {
    IconKindMovieRating = 0,  // movie page header, 144 x 24
    IconKindPersonRating = 1, // person page header, 144 x 24
    IconKindMark = 2,         // wish/order mark, 50 x 24
    IconKindBestPrice = 3,    // 60 x 30, sized by the movie page
    IconKindLoan = 4,         // 23 x 24
    IconKindVideoFile = 5,    // 24 x 24
    IconKindEpisodeGuide = 6, // 51 x 22
    IconKindImdb = 7,         // both headers, 58 x 35
    IconKindTrailers = 8,     // movie video search, 50 x 24
    IconKindInterviews = 9,   // person video search, 50 x 24
    IconKindWallCast = 10,    // picture wall of the grid bar of the same GridControlsKind
    IconKindWallFilmography = 11,
    IconKindWallMovies = 12,
    IconKindWallPersons = 13,
};

// Values of m_Value.
constexpr int IconNone = -1;          // not rated, no mark, not loaned, no video file
constexpr int IconLoanImpossible = -2; // the loan icon of a movie that is not owned
constexpr int IconValueWished = 0;
constexpr int IconValueOrdered = 1;
constexpr int IconValueLoaned = 0;
constexpr int IconValueFileLinked = 0;

// The size an icon of the kind is created with.
int IconWidth(int kind);
int IconHeight(int kind);

// The part under the pointer at x inside the icon: rating icons x / 21
// (0 "awful" at the left to 6 "excellent"), the mark 1 from x = 27 on
// (ordered) else 0 (wished), every other kind 0. Never -1.
int IconHoverPart(int kind, int x);

// The rating word a part or value of a rating icon stands for.
wxString IconRatingWord(int part);

// The state an icon shows and the texts it reads.
struct IconState {
    int m_Kind = 0;
    int m_Value = IconNone;
    int m_Hover = IconNone;
    bool m_Dimmed = true;
    bool m_Pressed = false;
};

// The tool tip of kinds 0, 1, 2, 4 and 5 from the state (the loan's borrower
// and date for a loaned movie); empty for the kinds whose creator sets it.
wxString IconToolTip(const IconState& state, const wxString& borrower, const wxString& loanDate);
// The fixed tool tip of the other kinds.
wxString IconFixedToolTip(int kind);

// The forms of an icon picture (see ui/bitmaps.h).
enum class IconForm {
    Big,     // IconBitmaps
    Pressed, // DarkIconBitmaps
    Small,   // the plain small picture
    Muted,   // DarkSmallIconBitmaps
    Faint,   // FaintSmallIconBitmaps
};

struct IconDraw {
    int m_Picture; // IconIndex
    IconForm m_Form;
    int m_X, m_Y;

    bool operator==(const IconDraw& o) const
    {
        return m_Picture == o.m_Picture && m_Form == o.m_Form && m_X == o.m_X && m_Y == o.m_Y;
    }
};

// The pictures a paint draws, in order, over the background. "Big" becomes
// Pressed while pressed; a small picture is Faint while dimmed and Muted
// otherwise, unless the table asks for the plain small form (hovered rating
// and mark icons). The picture-wall picture has no faint form: it is muted.
std::vector<IconDraw> IconPaintPlan(const IconState& state);

// The part of the background bitmap an icon at (x, y) of that size copies,
// clipped to a bitmap of bw x bh: the source rectangle and where it lands in
// the icon. Empty (width or height 0) when nothing overlaps.
struct IconBackgroundCopy {
    int m_SourceX = 0, m_SourceY = 0, m_Width = 0, m_Height = 0;
    int m_DestX = 0, m_DestY = 0;
};
IconBackgroundCopy ClipIconBackground(int x, int y, int width, int height, int bitmapWidth, int bitmapHeight);

// The IMDb icon's popularity and rating texts on the movie page.
struct IconScoreText {
    wxString m_Text;
    int m_X, m_Y;
    unsigned char m_Outline[3];
    unsigned char m_Colour[3];
};
// Popularity p in percent (0 to 100).
IconScoreText PopularityText(int popularity);
// The IMDb rating times ten, 0 for none.
IconScoreText ImdbRatingText(int ratingTimesTen);

// The best-price icon's lines: font points, bold, colour and position.
struct IconPriceLine {
    int m_Points;
    bool m_Bold;
    unsigned char m_Colour[3];
    int m_X, m_Y;
};
// The first line (the price) and, when packText is not empty, the second;
// nothing when priceText is empty.
std::vector<IconPriceLine> BestPriceLines(int iconWidth, bool hovered, const wxString& priceText,
                                          const wxString& packText);
// The size the movie page gives the best-price icon for its texts.
int BestPriceIconWidth(const wxString& priceText);
int BestPriceIconHeight(const wxString& packText);
