// The disk scan's report, "Scan Report.txt" in the Tmp folder: the preview
// banner (previews only), the files that cannot be added with the advice on
// what to do about them, and the added files with the movie each was taken
// for. It is written as UTF-8, replacing an older report without ever
// leaving a torn one, and then opened with the desktop's default program.
#pragma once

#include <wx/string.h>

#include <string>

extern const char* const ScanReportFileName;   // "Scan Report.txt"

// The report's fixed texts.
extern const char* const ScanAddedBanner;      // up to the forum address
extern const char* const ScanNotAddedBanner;
extern const char* const ScanClosingAdvice;    // ends without a line feed
extern const char* const ScanPreviewBanner;

// The forum page where missing movies are asked for (on WebSiteAddress).
wxString ScanForumAddress();

// A path as the report shows it: every control character (and the two
// Unicode line breaks) as an escape ("\n", "\t", "\r", "\x1B", "\u2028"),
// so that no file's name can start a line of its own in the report; the
// format characters too ("\u202E", "\u200D", "\uFEFF", "\U000E0041") and
// every other character that draws nothing or only a blank (the
// default-ignorable code points and the blank fillers: "\u034F", "\uFE0F",
// "\u3164", "\u2800", "\u1680"), so that none can turn the rest of its line
// round or make two names look alike; and the backslash itself as "\\", so
// that every escape reads one way only.
wxString ReportPathText(const wxString& path);
// Whether the text holds a control character or a Unicode line break (what
// no recorded location may hold; a backslash or a format character may).
bool HoldsControlCharacter(const wxString& text);
// Whether the text holds a direction embedding, override or isolate
// (U+202A to U+202E, U+2066 to U+2069): a location holding one would show
// what follows it turned round wherever it is drawn.
bool HoldsDirectionOverride(const wxString& text);

// The bytes of a file name that is not UTF-8, as the report shows it: its
// valid UTF-8 characters as they are, every other byte as "\xHH" (and the
// characters that ReportPathText escapes escaped as it does).
wxString UndecodableNameText(const std::string& bytes);

// The report from the scan's lines: "" when nothing was matched and nothing
// failed (then no report is written or opened).
wxString BuildScanReport(const wxString& addedText, const wxString& notAddedText, bool preview);

// The report's path: the Tmp folder (created when missing) and the file name.
wxString ScanReportPath();

// Writes the report as UTF-8 over any earlier one, crash-safe (temporary
// file, flush, rename, folder flush). False with `error` naming the path and
// the reason.
bool WriteScanReport(const wxString& path, const wxString& report, wxString* error);

// Writes the report to ScanReportPath and opens it with its default program.
// False with `error` (path and reason) when it could not be written or the
// opener could not be started.
bool WriteAndOpenScanReport(const wxString& report, wxString* error);
