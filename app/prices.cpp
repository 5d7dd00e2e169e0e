// Loading the price database and reading its price changes.
#include "app/prices.h"

#include "app/collection_seams.h"
#include "app/paths.h"
#include "app/schema.h"

#include <wx/filefn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Opens the price database, works out how old its prices are, and decodes its packed price
// changes. Loading fills the shared views, counts and PriceAge, which the later questions read, so
// a load must come first. Around an installation, SetPricesAside keeps a copy that is then either
// restored or dropped.
int PriceChangeCount = 0;
int VideoPriceCount = 0;
int PackPriceCount = 0;
int PriceAge = kNoPricesAge;

// Counts every year as 365 days, without leap days: 1 January 2007 is 1 and 1 March 2008 is 365 +
// 59 + 1 = 425. The month is clamped to stay inside the table.
int PriceDay(int year, int month, int day)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    month = std::min(std::max(month, 1), 12);
    return (year - 2007) * 365 + before[month - 1] + day;
}

void ResetPrices()
{
    PricesFile = c4_Storage();
    PriceInfoView = PriceRoot = c4_View();
    VideoPrices1 = PackPrices1 = VideoPrices2 = PackPrices2 = PriceChanges = c4_View();
    PriceChangeCount = VideoPriceCount = PackPriceCount = 0;
    PriceAge = kNoPricesAge;
}

bool LoadPricesFile(const wxString& path)
{
    // Resetting first means a failed load leaves no prices rather than the former ones.
    ResetPrices();
    if (!wxFileExists(path))
        return false;
    c4_Storage storage(std::string(path.fn_str()).c_str(), 0);
    if (!storage.IsValid())
        return false;
    PricesFile = storage;
    BindPriceViews(PricesFile);
    PriceChangeCount = PriceChanges.GetSize();
    // The readers take the same row from both shops' lists: bound them by
    // the shorter list, so that a short second shop is never read past.
    VideoPriceCount = std::min(VideoPrices1.GetSize(), VideoPrices2.GetSize());
    PackPriceCount = std::min(PackPrices1.GetSize(), PackPrices2.GetSize());
    if (PriceInfoView.GetSize() == 0) {
        PriceAge = kNoPricesAge;
        return true;
    }
    int y, m, d;
    Clock().Today(y, m, d);
    // The info row holds a day number in PriceDay's count: 6900 stored and 6905 today give an age
    // of 5.
    PriceAge = PriceDay(y, m, d) - col::InfoValue(PriceInfoView[0]);
    return true;
}

wxString PricesFilePath() { return wxString(GetDir(FolderKind::Databases) / "english.movies.prices.dat"); }

bool LoadPrices() { return LoadPricesFile(PricesFilePath()); }

long long InstalledPriceVersion()
{
    return PriceInfoView.GetSize() > 0 ? static_cast<long long>(col::InfoValue(PriceInfoView[0])) : 0;
}

wxString PricesSetAsidePath() { return PricesFilePath() + ".previous"; }

namespace {
wxString SetAsidePath() { return PricesSetAsidePath(); }
} // namespace

bool SetPricesAside(wxString* why)
{
    // An old copy must go even when there are no prices to keep, since RestorePricesSetAside takes
    // a missing copy to mean that there were none.
    if (wxFileExists(SetAsidePath()))
        wxRemoveFile(SetAsidePath());
    if (!wxFileExists(PricesFilePath()))
        return true;
    if (!wxCopyFile(PricesFilePath(), SetAsidePath(), true)) {
        if (why)
            *why = wxString::Format("The prices %s could not be kept aside as %s.", PricesFilePath(), SetAsidePath());
        return false;
    }
    return true;
}

bool RestorePricesSetAside()
{
    if (!wxFileExists(SetAsidePath())) {
        // There was none before: nothing the installer left may stay.
        if (wxFileExists(PricesFilePath()))
            wxRemoveFile(PricesFilePath());
        return true;
    }
    return wxRenameFile(SetAsidePath(), PricesFilePath(), true);
}

// A copy still lying there replaces the prices; having none counts as success. lstat does not
// follow links, so a link is not taken for a copy.
bool RecoverCutPriceInstall(const wxString& pricesPath)
{
    const std::string prices(pricesPath.fn_str());
    const std::string aside = prices + ".previous";
    struct stat st {};
    if (::lstat(aside.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    return ::rename(aside.c_str(), prices.c_str()) == 0;
}

// Until this has run, RecoverCutPriceInstall would put the former prices back.
void DropPricesSetAside()
{
    if (wxFileExists(SetAsidePath()))
        wxRemoveFile(SetAsidePath());
}

// The sign gives the direction, the rest is cents * 30 + days: -7505 is a fall of 250 cents, 5
// days before. An amount of zero marks a new entry, so 12 means new, 12 days before.
PriceChangeInfo DecodePriceChange(int value)
{
    PriceChangeInfo info;
    if (value == 0)
        return info;
    // Widened first, because the smallest int has no positive counterpart.
    const long long magnitude = std::llabs((long long)value);
    info.m_Shown = true;
    info.m_Rise = value > 0;
    info.m_DaysBefore = (int)(magnitude % 30);
    info.m_AmountCents = (int)(magnitude / 30);
    info.m_New = info.m_AmountCents == 0;
    return info;
}

bool PriceChangeIsRecent(int value, int changeDays)
{
    const PriceChangeInfo info = DecodePriceChange(value);
    // The limit is inclusive: 5 days before plus a PriceAge of 3 is recent for changeDays 8, not
    // for 7.
    return info.m_Shown && info.m_DaysBefore + PriceAge < changeDays + 1;
}
