// What a result-grid cell says, worked out without a window: the line count
// and width a title may take, its wrapping with "..." and the cut word, the
// marks, the colours of popularity and rating, and the offer texts of the
// videos mode. Widths come from a measurer, so tests use a fixed-width one.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// The pixel width of a text in the font at hand.
using TextMeasure = std::function<int(const wxString&)>;

// A colour as the grid draws it (red, green, blue).
struct GridRgb {
    unsigned char r = 0, g = 0, b = 0;
    constexpr GridRgb() = default;
    constexpr GridRgb(unsigned char red, unsigned char green, unsigned char blue) : r(red), g(green), b(blue) {}
    bool operator==(const GridRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Grid colours shared by the drawing and its tests.
namespace gridcolours {
constexpr GridRgb Plain(203, 221, 243);
constexpr GridRgb Shaded(193, 215, 240);
constexpr GridRgb Hover(120, 157, 199);
constexpr GridRgb Placeholder(238, 243, 251);
constexpr GridRgb Border(243, 243, 243);
constexpr GridRgb RoleLabel(255, 0, 0);
constexpr GridRgb SelectedOuter(238, 46, 104);
constexpr GridRgb SelectedInner(255, 121, 121);
constexpr GridRgb SelectedOuterDim(0, 0, 255);
constexpr GridRgb SelectedInnerDim(113, 128, 232);
constexpr GridRgb Cell(179, 200, 236);
constexpr GridRgb TitleBlue(0, 48, 238);
constexpr GridRgb TitleShadow(240, 240, 240);
constexpr GridRgb PriceGreen(0, 128, 0);
constexpr GridRgb PackBlue(0, 35, 255);
constexpr GridRgb ChangeRed(210, 20, 20);
constexpr GridRgb BadgeText(52, 63, 139);
constexpr GridRgb SeriesRed(207, 48, 48);
constexpr GridRgb SeriesOutline(255, 255, 255);
constexpr GridRgb Profession1(171, 35, 177);
constexpr GridRgb OtherProfession(128, 0, 255);
} // namespace gridcolours

// What the texts of a cell depend on besides the item.
struct CellTextContext {
    bool m_ListsMovies = true;
    bool m_SearchGrid = false;
    bool m_Mini = false;
    bool m_VideosMode = false;
    int m_Style = 0;
    int m_RowHeight = 54;     // H
    int m_ThumbWidth = 41;    // W
    int m_CellWidth = 0;      // w
    int m_ContentWidth = 0;
    int m_PriceColumnX = 0;
};

// The most title lines a cell shows: 3 in style 2; 2 when H is 27 (the
// one-line layout of the smallest size, for movies and persons alike);
// else 2 H / 27, less 2 for movies and 1 more off the search grids. Never
// below 1, so that an odd size setting cannot leave a cell without a line.
int MaxTitleLines(const CellTextContext& c);

// The width a title or name may take, before the marks.
int TitleAvailableWidth(const CellTextContext& c);
// With marks the width shrinks by 19 a mark and 4.
int WidthAfterMarks(int available, int markCount);

struct WrappedTitle {
    std::vector<wxString> m_Lines;
    std::vector<int> m_Widths;   // remembered widths (the last line's holds the reserve)
    int m_Widest = 0;            // index of the widest line
    int m_Available = 0;         // the width it was wrapped for
};
// Wraps into at most maxLines lines (and never more than 100) within the
// available width; reserve is the room kept after the last line (45 for
// the "series" label). A break is a space or a hyphen; a first word too
// long for a line is cut with "-"; the last line ends with "..." when the
// text goes on.
WrappedTitle WrapTitle(const wxString& text, int available, int maxLines, int reserve, int ellipsisWidth,
                       const TextMeasure& measure);

// The marks of a movie cell, in drawing order: 10 for a linked video file,
// the rating mark, 9 loaned, 7 wished or 8 ordered.
std::vector<int> MovieMarks(bool hasLinkedFile, int flagWord);
// The mark of a person cell: the rating mark, if any.
std::vector<int> PersonMarks(int flagWord);

// A number drawn over an outline of eight copies.
struct OutlinedColours {
    GridRgb m_Outline;
    GridRgb m_Text;
};
OutlinedColours PopularityColours(int percent);
OutlinedColours RatingColours(int rating);
// "7.5", or ". . ." for an unrated movie.
wxString RatingText(int rating);

// The videos mode's offer texts.
// "$%d.%02d", two spaces in front below 999 cents.
wxString OfferPriceText(int cents);
// "%d-pack", "??-pack" when the number reads with a leading "0".
wxString PackSizeText(int packSize);
// A pack name of 20 characters or more split at the first space from its
// middle on; the second part is empty when it has no such space.
void SplitPackName(const wxString& name, wxString& first, wxString& second);
// The price change text, empty when none is shown: "   NEW", "+ $0.07",
// "- $0.05". Shown when the change is recent (PriceChangeIsRecent).
wxString PriceChangeText(int value, int changeDays);

// The badge for a media type's text.
enum class MediaBadge { Dvd, Vhs, HdDvd, BluRay, Umd, None };
struct MediaBadgeText {
    MediaBadge m_Badge = MediaBadge::None;
    wxString m_First;    // DVD: the region; VHS: "NT"; None: the whole text
    wxString m_Second;   // VHS: "SC"
};
MediaBadgeText MediaBadgeFor(const wxString& mediaType);
