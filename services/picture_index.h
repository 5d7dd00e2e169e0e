// The picture index "0" of a picture server: a storage file whose lists name,
// for every picture the server holds, the day its current copy was made, so
// that a cached picture older than that is fetched again.
//
// The probe reads a downloaded index with ReadPictureIndex (a damaged file is
// refused) and installs it with InstallPictureIndex; the windows then ask
// PictureIndexDay. The dated views and their lookup tables are guarded by
// DataLock: the probe installs them under it, and every lookup takes it.
#pragma once

#include "storage/mk4.h"

#include <wx/string.h>

#include <ctime>
#include <string>

// The five views of the index file, in the order they are read: role
// pictures (person row, movie row, day), then movies, persons, videos and
// packs (row, day). Nothing reads the last two.
constexpr int PictureIndexViewCount = 5;
extern const char* const PictureIndexDescriptions[PictureIndexViewCount];

// Opens the file at `path`, checks it and copies its five views into memory.
// False, with the reason, when the file is no readable storage or a column
// turns out damaged; the views are then left as they were.
bool ReadPictureIndex(const std::string& path, c4_View (&views)[PictureIndexViewCount], wxString& why);

// Stores the views as RolePictureDates, MoviePictureDates and
// PersonPictureDates and indexes them by row, under DataLock.
void InstallPictureIndex(const c4_View (&views)[PictureIndexViewCount]);
// Empties the dated views and their tables (tests).
void ClearPictureIndex();

enum class DatedList { Roles, Movies, Persons };
// The day of the server's picture of a row (for roles, the person's row), or
// -1 when the index does not list it. The first row of an id counts.
int PictureIndexDay(DatedList list, int row);

// The day number of a date: year x 365 + the days before the month in a
// 365-day year + the day of the month - 732556 (1 January 2007 is day 0).
int PictureDayOf(int year, int month /* 1 to 12 */, int day);
int PictureDayOfTime(time_t when);
// The PictureDay of a file's modification time, or -1 when it is missing.
int PictureDayOfFile(const wxString& path);
