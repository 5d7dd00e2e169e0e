// The disk scan's report.
#include "services/scan_report.h"

#include "app/file_ops.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/platform.h"

const char* const ScanReportFileName = "Scan Report.txt";

const char* const ScanAddedBanner =
    "*******************\n"
    "* The added files *\n"
    "*******************\n"
    "\n"
    "Please check the associations very carefully,\n"
    "because if the movie is missing from our database,\n"
    "then your file will be associated with a wrong movie.\n"
    "Please use our forum to request any missing movie\n"
    "to be added to our database:\n";

const char* const ScanNotAddedBanner =
    "*********************************\n"
    "* The files that CAN'T BE added *\n"
    "*********************************\n"
    "\n";

const char* const ScanClosingAdvice =
    "\n\n\nYou have the choice to either rename those files properly\n"
    "\n"
    "or to associate them manually:\n"
    "\n"
    "1) go to the corresponding movie or series.\n"
    "2) click the \"play\" icon (below the title and the rating icons).\n"
    "3) select \"associate a video file to this movie\".";

const char* const ScanPreviewBanner =
    "***************************************************\n"
    "* WARNING: you've chosen to make a SCAN PREVIEW   *\n"
    "* no files are actually added to your reelkeeping *\n"
    "***************************************************\n"
    "\n\n\n";

wxString ScanForumAddress()
{
    wxString site = WebSiteAddress;
    if (!site.EndsWith("/"))
        site += "/";
    return site + "forum/missing-movies.html";
}

wxString BuildScanReport(const wxString& addedText, const wxString& notAddedText, bool preview)
{
    wxString report = addedText;
    if (!report.empty()) {
        report.Trim(true);
        report = wxString(ScanAddedBanner) + ScanForumAddress() + "\n\n" + report;
    }
    if (!notAddedText.empty()) {
        wxString notAdded = notAddedText;
        notAdded.Trim(true);
        if (!report.empty())
            report = "\n\n\n" + report;
        report = wxString(ScanNotAddedBanner) + notAdded + ScanClosingAdvice + report;
    }
    if (!report.empty() && preview)
        report = wxString(ScanPreviewBanner) + report;
    return report;
}

wxString ScanReportPath() { return GetDir(FolderKind::Tmp) / ScanReportFileName; }

bool WriteScanReport(const wxString& path, const wxString& report, wxString* error)
{
    const wxScopedCharBuffer utf8 = report.utf8_str();
    wxString why;
    const ReplaceResult result = WriteFileAtomically(path, std::string(utf8.data(), utf8.length()), &why);
    if (result == ReplaceResult::Failed) {
        if (error)
            *error = why.empty() ? "The scan report " + path + " could not be written." : why;
        return false;
    }
    // ReplacedNotFlushed: the report is there; only its folder's flush
    // failed, which a report can live with.
    return true;
}

bool WriteAndOpenScanReport(const wxString& report, wxString* error)
{
    const wxString path = ScanReportPath();
    if (!WriteScanReport(path, report, error))
        return false;
    if (!Platform().OpenPath(path)) {
        if (error)
            *error = "The scan report " + path + " was written, but no program could be started to open it.";
        return false;
    }
    return true;
}
