// The disk scan's report.
#include "services/scan_report.h"

#include "app/file_ops.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/utf8.h"
#include "platform/platform.h"

#include <algorithm>
#include <iterator>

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
    "2) click the video file icon (the last icon under the title, above the rating faces).\n"
    "3) select \"Associate a new video file to this movie\".";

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

namespace {

bool IsControl(unsigned c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The characters that draw nothing or only a blank, beside the format
// characters: the rest of the default-ignorable code points (the combining
// grapheme joiner, the variation selectors, the Khmer inherent vowels, the
// code points kept free for more such characters) and the blank fillers (the
// Hangul fillers, the empty Braille pattern, the Ogham space mark, which
// fonts without Ogham draw as nothing). The spaces that typography uses
// (no-break, thin, narrow, ideographic) draw as spaces and are kept.
bool IsInvisible(unsigned c)
{
    // In order.
    static const struct {
        unsigned first, last;
    } kRanges[] = {
        {0x034F, 0x034F}, {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F},
        {0x2065, 0x2065}, {0x2800, 0x2800}, {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFF8}, {0xE0000, 0xE0FFF},
    };
    const auto range = std::lower_bound(std::begin(kRanges), std::end(kRanges), c,
                                        [](const auto& r, unsigned code) { return r.last < code; });
    return range != std::end(kRanges) && c >= range->first;
}

// The format characters and the others that draw nothing or only a blank:
// unescaped, a directional override would turn the rest of its line round,
// and a zero-width joiner, a byte order mark or a Hangul filler would make
// two names that differ look alike. The backslash itself too: else a name
// holding a backslash and an "n" would read exactly as one holding a line
// feed.
bool IsEscaped(unsigned c)
{
    return IsControl(c) || utf8::IsFormatCharacter(c) || IsInvisible(c) || c == '\\';
}

wxString EscapeOf(unsigned c)
{
    switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default:
        // "\x" is kept for the control characters of one byte, which a name
        // that is not UTF-8 shows so too; "\U" for those beyond four digits.
        if (c <= 0xFF && IsControl(c))
            return wxString::Format("\\x%02X", c);
        return c > 0xFFFF ? wxString::Format("\\U%08X", c) : wxString::Format("\\u%04X", c);
    }
}

} // namespace

wxString ReportPathText(const wxString& path)
{
    const auto escaped = [](wxUniChar c) { return IsEscaped(static_cast<unsigned>(c.GetValue())); };
    if (std::none_of(path.begin(), path.end(), escaped))
        return path;
    wxString out;
    out.reserve(path.length() + 8);
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it) {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        if (IsEscaped(c))
            out += EscapeOf(c);
        else
            out += *it;
    }
    return out;
}

bool HoldsDirectionOverride(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const auto c = static_cast<unsigned>((*it).GetValue());
        if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

bool HoldsControlCharacter(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        if (IsControl(static_cast<unsigned>((*it).GetValue())))
            return true;
    return false;
}

wxString UndecodableNameText(const std::string& bytes)
{
    wxString out;
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The length of a valid UTF-8 sequence starting here, 0 when none.
        size_t n = 0;
        if (b < 0x80)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            n = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            n = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4;
        if (n > 1) {
            // Strictly: the toolkit's own decoding takes surrogates and code
            // points past U+10FFFF, which it cannot encode again.
            const wxString c = i + n <= bytes.size() && utf8::IsStrict(bytes.data() + i, n)
                                   ? wxString::FromUTF8(bytes.data() + i, n)
                                   : wxString();
            if (c.empty())
                n = 0;
            else
                out += ReportPathText(c);
        } else if (n == 1) {
            out += ReportPathText(wxString(static_cast<char>(b)));
        }
        if (n == 0) {
            out += wxString::Format("\\x%02X", b);
            n = 1;
        }
        i += n;
    }
    return out;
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
