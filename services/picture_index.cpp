// The picture index: reading, installing and looking up the dated lists.
#include "services/picture_index.h"

#include "app/schema.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

// Turns the dated lists of an index file into sorted tables that tell the day of a row's picture.
// Reading copies the views out of the storage for the caller; installing builds tables for the
// first three and puts views and tables in place together; a lookup is then a binary search. Both
// are replaced under one hold of DataLock, so a lookup never meets a half-replaced set. The date
// functions at the end put file times on the same day scale for comparison.
const char* const PictureIndexDescriptions[PictureIndexViewCount] = {
    "PXR[dbr:S,ref:S,pdy:S]", "PXM[dbr:S,pdy:S]", "PXP[dbr:S,pdy:S]", "PXV[dbr:S,pdy:S]", "PXK[dbr:S,pdy:S]",
};

namespace {

using DayTable = std::vector<std::pair<int, int>>; // (row, day), sorted by row

DayTable RoleDays, MovieDays, PersonDays; // under DataLock

DayTable BuildTable(const c4_View& view)
{
    DayTable table;
    const int n = view.GetSize();
    table.reserve(n);
    for (int i = 0; i < n; ++i)
        table.emplace_back(static_cast<int>(col::DatabaseRow(view[i])), static_cast<int>(col::PictureDay(view[i])));
    // A stable sort keeps the first row of an id first, as a find from row 0 would.
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // unique drops only neighbours, so it needs the sort above: (7,100), (3,50), (7,120) is sorted
    // to (3,50), (7,100), (7,120) and then loses (7,120).
    table.erase(std::unique(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                table.end());
    return table;
}

} // namespace

bool ReadPictureIndex(const std::string& path, c4_View (&views)[PictureIndexViewCount], wxString& why)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size == 0) {
        why = "The picture index is empty or missing.";
        return false;
    }
    c4_Storage storage(path.c_str(), 0);
    if (!storage.IsValid()) {
        why = wxString("The picture index is damaged: ") + storage.ErrorText();
        return false;
    }
    // The copies stay local until the error check below has passed, so a failure never leaves the
    // caller with some new views and some old ones.
    c4_View copies[PictureIndexViewCount];
    for (int i = 0; i < PictureIndexViewCount; ++i)
        copies[i] = storage.GetAs(PictureIndexDescriptions[i]).Duplicate();
    // Damage inside a column shows only when the column is read, as the copy did.
    if (const char* error = storage.ErrorText(); error && *error) {
        why = wxString("The picture index is damaged: ") + error;
        return false;
    }
    for (int i = 0; i < PictureIndexViewCount; ++i)
        views[i] = copies[i];
    return true;
}

void InstallPictureIndex(const c4_View (&views)[PictureIndexViewCount])
{
    // Built before the lock is taken, so that lookups do not wait while the tables are sorted.
    DayTable roles = BuildTable(views[0]), movies = BuildTable(views[1]), persons = BuildTable(views[2]);
    std::lock_guard<std::mutex> lock(DataLock);
    RolePictureDates = views[0];
    MoviePictureDates = views[1];
    PersonPictureDates = views[2];
    RoleDays = std::move(roles);
    MovieDays = std::move(movies);
    PersonDays = std::move(persons);
}

void ClearPictureIndex()
{
    std::lock_guard<std::mutex> lock(DataLock);
    RolePictureDates = c4_View();
    MoviePictureDates = c4_View();
    PersonPictureDates = c4_View();
    RoleDays.clear();
    MovieDays.clear();
    PersonDays.clear();
}

int PictureIndexDay(DatedList list, int row)
{
    std::lock_guard<std::mutex> lock(DataLock);
    const DayTable& table = list == DatedList::Roles ? RoleDays : list == DatedList::Movies ? MovieDays : PersonDays;
    // The search gives the first row not below the one asked for: with rows 3 and 7, asking for 5
    // finds 7, hence the equality test.
    auto it = std::lower_bound(table.begin(), table.end(), row, [](const auto& e, int r) { return e.first < r; });
    return it != table.end() && it->first == row ? it->second : -1;
}

int PictureDayOf(int year, int month, int day)
{
    // Leap days are not counted, so 29 February and 1 March share a number: 31 + 29 and 59 + 1 are
    // both 60.
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Clamping keeps the table index within 0 to 11; a month of 13 counts as December.
    const int m = std::clamp(month, 1, 12) - 1;
    return year * 365 + before[m] + day - 732556;
}

int PictureDayOfTime(time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    return PictureDayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int PictureDayOfFile(const wxString& path)
{
    struct stat info {};
    if (stat(path.utf8_string().c_str(), &info) != 0)
        return -1;
    return PictureDayOfTime(info.st_mtime);
}
