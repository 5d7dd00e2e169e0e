// Start-up values and the small rules of start-up that need no window: the
// window geometry clamp, the popularity scale, the window title, the check
// digit of a barcode, the stored-row fallback and the supported-system test.
#pragma once

#include "app/settings.h"

#include <wx/string.h>

// Process-wide values fixed by start-up (each is written once, before the
// main window exists, and only read afterwards).
extern wxString OsDescription;     // the toolkit's system description, lower-cased
extern int WorkAreaWidth;          // desktop work area (screen less panels)
extern int WorkAreaHeight;
extern int UsableScreenHeight;     // WorkAreaHeight - 5
extern wxString StartSoundPath;    // empty when the sound file was not found
extern wxString DingSoundPath;
extern double PopularityScale;     // divisor of the logarithmic popularity percent
extern wxString WorkBarcode;       // the 12 digits the pop-up menu builds a barcode in
extern int RatingRangeLow;         // exclusive bounds of the rating codes a filter accepts
extern int RatingRangeHigh;

// The program's version and the main window's title.
extern const char* const ProgramVersion;
wxString MainWindowTitle(bool portable);

// The remembered window placement, clamped to the desktop's work area:
// raises the size to the minimum 795 x 550 or lowers it to the work area,
// then moves the window so that it lies inside the work area (left and top
// edges win when the window is larger than the area).
WindowGeometry ClampWindowGeometry(WindowGeometry g, int workAreaWidth, int workAreaHeight);

// The popularity scale for the database's highest vote count. A database
// whose highest count is 5 or less (the formula would give 0 or a negative
// divisor) is scaled as if its highest count were 6.
double ComputePopularityScale(int highestVoteCount);

// 0 for no votes; otherwise 1 + ln(count / 5) / scale, rounded half down
// (a fraction of exactly 0.5 is dropped), truncated toward zero below 1.
int PopularityPercent(int count);

// Sets RatingRangeLow and RatingRangeHigh for a rating filter choice.
void SetRatingRange(int choice);

// The 13 digits of an EAN barcode from its first 12 (any other text is
// returned unchanged); AppendBarcodeCheckDigit does it in place on WorkBarcode.
wxString WithBarcodeCheckDigit(const wxString& twelveDigits);
void AppendBarcodeCheckDigit();

// A stored movie or person row ("movies.item", "movies.person") that lies
// outside a database of rowCount rows becomes its first real row, 1 (row 0
// of the movie and person tables is a placeholder); an empty database gives 0.
int ClampStoredRow(int row, int rowCount);

// The folder of the single-instance lock file: the session's runtime folder
// ($XDG_RUNTIME_DIR) when it is an absolute path to an existing folder, else
// the settings folder (which the caller makes).
wxString InstanceLockFolder(const wxString& runtimeDir, const wxString& settingsFolder);

// The system's name, release and machine, "Linux 6.1.0-18-amd64 x86_64", as
// `uname -s -r -m` prints them (the toolkit's own description starts that
// program through a shell, which costs the start-up a process or two).
wxString SystemDescription();

// The crash handler's test: the Windows systems the program was made for,
// and Linux, on which this build runs.
bool IsSupportedSystem(const wxString& lowerCaseOsDescription);

// The texts of the start-up's own messages.
extern const char* const UnsupportedSystemText;
extern const char* const CrashText;
