// Display formatting of dates, prices, ratings and numbers, and the escapes.
#include "app/format.h"

#include "app/prices.h"
#include "app/schema.h"
#include "app/settings.h"

#include <algorithm>

// Turns stored integers into display text and escapes strings for their destination. Dates are
// packed into one integer, which MakeDateValue builds and FormatDate takes apart. The short
// FormatPrice gathers the program's open tables into a PriceSources and hands it to the long one,
// which follows row-index chains from the movie to its videos and packs. Each candidate row passes
// through ShopPrice and BestOfShops, where 0 means no price, and the winner ends in FormatCents.
const char* const MonthAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

wxString FormatDate(int v)
{
    if (v <= 0)
        return wxString();
    // A year takes 372 values, 12 months of 31. January 31, 2024 is stored as 752959, which splits
    // into day 0, month 1, year 2024, so the branches below step back one month.
    const int day = v % 31;
    const int month = (v / 31) % 12;
    const int year = v / 372;
    if (day != 0)
        return wxString::Format("%s %d, %d", MonthAbbreviations[month], day, year);
    // Day 0 is how the 31st of the month before is stored.
    if (month == 0)
        return wxString::Format("%s 31, %d", MonthAbbreviations[11], year - 1);
    return wxString::Format("%s 31, %d", MonthAbbreviations[month - 1], year);
}

int MakeDateValue(int year, int month0, int day)
{
    // Day 31 needs no special case: it carries into the next month as day 0, and for December into
    // the next year.
    return (year * 12 + month0) * 31 + day;
}

wxString FormatCents(int cents)
{
    return wxString::Format("$%d.%02d", cents / 100, cents % 100);
}

int BestOfShops(int p1, int p2)
{
    // A shop without a price must not win as the lower one: 0 and 500 give 500, and so do 500 and
    // 0.
    if (p2 > 0 && (p1 <= 0 || p2 < p1))
        p1 = p2;
    return p1 > 0 ? p1 : 0;
}

wxString MpaaRatingText(int code)
{
    // The codes do not follow strictness (4 is NC-17, 5 is R), so they must not be compared as an
    // order.
    switch (code) {
    case 1: return "G-rated";
    case 2: return "PG";
    case 3: return "PG-13";
    case 4: return "NC-17";
    case 5: return "R-rated";
    default: return "X-rated";
    }
}

wxString FormatNumberOrUnknown(int n)
{
    if (n == 0)
        return "????";
    wxString text;
    AppendDecimal(text, n);
    return text;
}

void AppendDecimal(wxString& out, int n, int width)
{
    wchar_t digits[12];
    int count = 0;
    // Negating in unsigned arithmetic keeps the lowest int defined, where -n would overflow.
    unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    // Digits come out lowest first and are appended backwards below. The loop runs at least once,
    // so 0 gives one digit.
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (n < 0)
        out.append(1, L'-');
    // printf counts the sign in the width.
    for (int pad = count + (n < 0 ? 1 : 0); pad < width; ++pad)
        out.append(1, L'0');
    while (count > 0)
        out.append(1, digits[--count]);
}

void EscapeQueryText(wxString& text)
{
    wxString out;
    out.reserve(text.length());
    // One pass into a new string keeps the inserted percent signs from being looked at again.
    for (wxUniChar c : text) {
        if (c == ' ')
            out += '+';
        else if (c == '&')
            out += "%26";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    text = out;
}

void EscapeAmpersand(wxString& text)
{
    // Apply it once per text: a second call would turn "&amp;" into "&amp;amp;".
    text.Replace("&", "&amp;", true);
}

// ---------------------------------------------------------------------------
// The lowest price

namespace {

bool MediaTypeShown(const wxString& filter, int mediaType)
{
    // The filter holds the row number plus one as a character code, so row 0 is code 1 and not a
    // NUL. Row 2 is hidden when the filter contains code 3.
    return filter.Find(wxUniChar((unsigned)(mediaType + 1))) == wxNOT_FOUND;
}

int ShopPrice(const c4_View& list1, const c4_View& list2, int row)
{
    // A price list may be shorter than the video table; a row past its end counts as having no
    // price.
    const int p1 = row < list1.GetSize() ? (int)col::PriceCents(list1[row]) : 0;
    const int p2 = row < list2.GetSize() ? (int)col::PriceCents(list2[row]) : 0;
    return BestOfShops(p1, p2);
}

} // namespace

wxString FormatPrice(const PriceSources& s, int movieRow, wxString& packText)
{
    packText.clear();
    // Starting at the sentinel means that only a price below 9999999 can be taken.
    int best = NoKnownPrice;
    if (movieRow < 0 || movieRow >= s.movies.GetSize())
        return wxString();
    c4_RowRef movie = s.movies[movieRow];

    // Videos: each walk is bounded by its chain view, so a loop ends.
    const int videos = std::min(s.videos.GetSize(), s.videoChain.GetSize());
    int v = col::FirstVideo(movie);
    for (int steps = 0; InRange(v, videos) && steps < videos; ++steps) {
        if (v < s.videoPriceCount && MediaTypeShown(s.mediaFilter, col::MediaType(s.videos[v]))) {
            const int p = ShopPrice(s.videoPrices1, s.videoPrices2, v);
            if (p > 0 && p < best)
                best = p;
        }
        v = col::Next(s.videoChain[v]);
    }

    const int links = s.packLinks.GetSize();
    const int packs = s.packs.GetSize();
    const int packVideos = std::min(s.packVideos.GetSize(), s.packVideoChain.GetSize());
    int k = col::FirstPackLink(movie);
    for (int steps = 0; InRange(k, links) && steps < links; ++steps) {
        const int pack = col::PackRef(s.packLinks[k]);
        if (InRange(pack, packs)) {
            int pv = col::FirstVideo(s.packs[pack]);
            for (int n = 0; InRange(pv, packVideos) && n < packVideos; ++n) {
                if (pv < s.packPriceCount && MediaTypeShown(s.mediaFilter, col::MediaType(s.packVideos[pv]))) {
                    const int p = ShopPrice(s.packPrices1, s.packPrices2, pv);
                    // The comparison is strict, so at equal prices the single video found earlier
                    // wins and packText stays empty. The price is the whole pack's, not divided by
                    // its size.
                    if (p > 0 && p < best) {
                        best = p;
                        packText = wxString::Format("%d-pack", (int)col::PackSize(s.packs[pack]));
                        // Only a pack size of 0 begins with "0". The backslash keeps the two
                        // question marks and the dash from being read as a trigraph.
                        if (packText.StartsWith("0"))
                            packText = "?\?-pack";
                    }
                }
                pv = col::Next(s.packVideoChain[pv]);
            }
        }
        k = col::NextOfMovie(s.packLinks[k]);
    }
    if (best == NoKnownPrice)
        return wxString();
    return FormatCents(best);
}

wxString FormatPrice(int movieRow, wxString& packText)
{
    // Built afresh on each call, so the tables, counts and filter are those in force at that
    // moment.
    PriceSources s;
    s.movies = MovieTable;
    s.videos = ExistingVideoTable;
    s.videoChain = ExistingVideoChain;
    s.packLinks = PackLinkTable;
    s.packs = ExistingPackTable;
    s.packVideos = ExistingPackVideoTable;
    s.packVideoChain = ExistingPackVideoChain;
    s.videoPrices1 = VideoPrices1;
    s.videoPrices2 = VideoPrices2;
    s.packPrices1 = PackPrices1;
    s.packPrices2 = PackPrices2;
    s.videoPriceCount = VideoPriceCount;
    s.packPriceCount = PackPriceCount;
    s.mediaFilter = PriceMediaFilter;
    return FormatPrice(s, movieRow, packText);
}
