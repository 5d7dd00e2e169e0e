// The price database: its loading, the age of its prices, and the offers'
// price changes. Without the file every list is empty and no price shows.
#pragma once

#include <wx/string.h>

// Rows of the lists (0 without prices). The counts bound every reader: a
// video or pack-edition row is read in both shops' lists only below them.
extern int PriceChangeCount;
extern int VideoPriceCount;
extern int PackPriceCount;
// Today's PriceDay minus the prices' PriceDay; 99 without prices.
extern int PriceAge;

constexpr int kNoPricesAge = 99;

// (year - 2007) * 365 + the days before the month in a 365-day year + the
// day; leap days are not counted. Month 1..12.
int PriceDay(int year, int month, int day);

// Opens "english.movies.prices.dat" of the Databases folder read-only and
// binds its views; a missing or unreadable file gives the defaults and false.
bool LoadPrices();
bool LoadPricesFile(const wxString& path);
// Empty lists, counts 0, PriceAge 99; the file is released.
void ResetPrices();
// The path LoadPrices opens.
wxString PricesFilePath();
// The loaded price database's version (its price date, row 0 of its
// information view); 0 when none is loaded.
long long InstalledPriceVersion();

// Around a price installer run: the installed file is copied aside first,
// and put back when the installer leaves no readable database, so that the
// old prices stay. False with the reason when the copy failed.
bool SetPricesAside(wxString* why);
bool RestorePricesSetAside();
void DropPricesSetAside();
// Where SetPricesAside keeps the copy.
wxString PricesSetAsidePath();
// A copy set aside at the start means that the program ended while its
// installer ran (a kill, a power loss): whatever the installer left at
// `pricesPath` may be half written, and the copy goes back in its place.
// The start calls it before it loads the prices. False when a copy was
// there but could not be put back.
bool RecoverCutPriceInstall(const wxString& pricesPath);

// An offer's latest price change: |v| % 30 days before the price date,
// |v| / 30 cents, up when v > 0; a change of 0 cents marks a new offer; v = 0
// shows nothing.
struct PriceChangeInfo {
    bool m_Shown = false;  // v != 0
    bool m_New = false;    // a new offer
    bool m_Rise = false;
    int m_DaysBefore = 0;  // days before the price date
    int m_AmountCents = 0;
};
PriceChangeInfo DecodePriceChange(int value);
// Whether the grid signals the change: its age plus PriceAge is below the
// "change" setting plus one.
bool PriceChangeIsRecent(int value, int changeDays);
