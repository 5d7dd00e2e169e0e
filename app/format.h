// The texts that every window shows for stored values: dates, prices, MPAA
// ratings, numbers that may be unknown, and two escapes for web addresses and
// the picture-wall feed. Output matches the program's formats exactly.
#pragma once

#include <wx/string.h>

#include <string>

#include "storage/mk4.h"

// Three-letter month names, "JAN" to "DEC".
extern const char* const MonthAbbreviations[12];

// year * 372 + month * 31 + day (month 0..11); the 31st is stored as day 0 of
// the next month and shown as the 31st of the previous one. Values no writer
// produces (0 or below) give an empty text.
wxString FormatDate(int dateValue);
int MakeDateValue(int year, int month0, int day);

// 9999999 cents stands for no known price.
constexpr int NoKnownPrice = 9999999;

// "$%d.%02d" of a price in cents.
wxString FormatCents(int cents);

// The lower positive of two shops' prices, 0 when neither has one.
int BestOfShops(int price1, int price2);

// Everything the lowest-price text reads, so that it can be computed over any
// pair of movie and price databases (the program passes its own views).
struct PriceSources {
    c4_View movies;                 // MovieTable
    c4_View videos;                 // ExistingVideoTable
    c4_View videoChain;             // ExistingVideoChain
    c4_View packLinks;              // PackLinkTable
    c4_View packs;                  // ExistingPackTable
    c4_View packVideos;             // ExistingPackVideoTable
    c4_View packVideoChain;         // ExistingPackVideoChain
    c4_View videoPrices1, videoPrices2, packPrices1, packPrices2;
    int videoPriceCount = 0;
    int packPriceCount = 0;
    wxString mediaFilter;           // characters whose codes are excluded media-type rows
};

// The lowest known price of the movie over its videos and packs on sale, "" when
// none; packText receives "%d-pack" when the lowest is a pack's. Every walk is
// bounded by its views, so a damaged database gives no price rather than a crash.
wxString FormatPrice(const PriceSources& sources, int movieRow, wxString& packText);
// The same over the program's open databases and its "filter" setting.
wxString FormatPrice(int movieRow, wxString& packText);

// "G-rated", "PG", "PG-13", "NC-17", "R-rated", anything else "X-rated".
wxString MpaaRatingText(int code);

// "????" for 0, else the number.
wxString FormatNumberOrUnknown(int n);
// The number in decimal, zero-padded to at least `width` digits after its
// sign, as printf's "%0*d" writes it, appended without a format pass: the
// grid writes several numbers for every cell it draws.
void AppendDecimal(wxString& out, int n, int width = 1);

// For a query value in a web address: blank to "+", '&' to "%26", '=' to "%3D".
void EscapeQueryText(wxString& text);

// For the picture-wall feed: '&' to "&amp;".
void EscapeAmpersand(wxString& text);
