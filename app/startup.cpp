// Start-up values and the small start-up rules that need no window.
#include "app/startup.h"

#include <wx/filename.h>

#include <cmath>
#include <sys/utsname.h>

wxString OsDescription;
int WorkAreaWidth = 0;
int WorkAreaHeight = 0;
int UsableScreenHeight = 0;
wxString StartSoundPath;
wxString DingSoundPath;
// PopularityPercent divides by this value, so a scale from ComputePopularityScale has to be stored
// before the first percent is asked for; the initial 0.0 gives no finite result.
double PopularityScale = 0.0;
wxString WorkBarcode;
int RatingRangeLow = 4;
int RatingRangeHigh = 8;

const char* const ProgramVersion = "2.99.4";

const char* const UnsupportedSystemText =
    "Reelkeeper Movie Database works only with\nWindows XP, Windows Vista, or Windows 7.";
const char* const CrashText = "Reelkeeper Movie Database\nhas encountered an error\nand will now close.";

wxString MainWindowTitle(bool portable)
{
    wxString title = wxString("Reelkeeper Movie Database  v") + ProgramVersion;
    if (portable)
        title = "Portable " + title;
    return title;
}

WindowGeometry ClampWindowGeometry(WindowGeometry g, int workAreaWidth, int workAreaHeight)
{
    if (g.m_Width < 795)
        g.m_Width = 795;
    else if (g.m_Width > workAreaWidth)
        g.m_Width = workAreaWidth;
    if (g.m_Height < 550)
        g.m_Height = 550;
    else if (g.m_Height > workAreaHeight)
        g.m_Height = workAreaHeight;
    // The size is settled before the position because these tests use the clamped width and
    // height. With a 1920 wide area, x = 1500 and width 800 end at 2300, so x becomes 1120. The
    // test for a negative x comes last, which lets the left edge win.
    if (g.m_X + g.m_Width > workAreaWidth)
        g.m_X = workAreaWidth - g.m_Width;
    if (g.m_X < 0)
        g.m_X = 0;
    if (g.m_Y + g.m_Height > workAreaHeight)
        g.m_Y = workAreaHeight - g.m_Height;
    if (g.m_Y < 0)
        g.m_Y = 0;
    return g;
}

double ComputePopularityScale(int highestVoteCount)
{
    // ln((v / 5) ^ (1 / 99)) is 0 at v = 5 and negative below: every percent
    // would divide by zero or turn upside down. Six is the smallest count
    // that keeps the scale positive.
    double v = highestVoteCount > 5 ? highestVoteCount : 6;
    // This equals ln(v / 5) / 99, so the highest count lands on 1 + 99 = 100 percent and a count
    // of 5 on 1. With v = 5000, a count of 50 gives 1 + 99 / 3 = 34.
    return std::log(std::pow(v / 5.0, 1.0 / 99.0));
}

int PopularityPercent(int count)
{
    // The logarithm of 0 is minus infinity, which has no int value to convert to.
    if (count == 0)
        return 0;
    double x = 1.0 + std::log(count / 5.0) / PopularityScale;
    int whole = static_cast<int>(x); // truncates toward zero
    if (x - whole > 0.5)
        ++whole;
    return whole;
}

void SetRatingRange(int choice)
{
    if (choice == 1) {
        RatingRangeLow = 0;
        RatingRangeHigh = 8;
    } else if (choice == 2) {
        RatingRangeLow = 0;
        RatingRangeHigh = 4;
    } else if (choice >= 4) {
        // The bounds are exclusive, so each choice from 4 up accepts the single code choice - 3:
        // choice 5 gives 1 and 3, which only code 2 fits.
        RatingRangeLow = choice - 4;
        RatingRangeHigh = choice - 2;
    } else { // 3, and 0 or less
        RatingRangeLow = 4;
        RatingRangeHigh = 8;
    }
}

wxString WithBarcodeCheckDigit(const wxString& digits)
{
    if (digits.length() != 12)
        return digits;
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) {
        wxUniChar c = digits[i];
        if (c < '0' || c > '9')
            return digits;
        int d = static_cast<int>(c.GetValue() - '0');
        sum += (i % 2 == 1) ? 3 * d : d;
    }
    // For 123456789012 the sum is 26 + 3 * 22 = 92, so the digit is 8. The outer % 10 turns 10
    // into 0 when the sum is a multiple of ten.
    return digits + wxString::Format("%d", (10 - sum % 10) % 10);
}

// A second call changes nothing, since the text then has 13 characters.
void AppendBarcodeCheckDigit() { WorkBarcode = WithBarcodeCheckDigit(WorkBarcode); }

int ClampStoredRow(int row, int rowCount)
{
    if (rowCount <= 1)
        return 0;
    if (row < 1 || row >= rowCount)
        return 1;
    return row;
}

wxString SystemDescription()
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return wxString();
    return wxString::Format("%s %s %s", u.sysname, u.release, u.machine);
}

bool IsSupportedSystem(const wxString& os)
{
    // Contains is case-sensitive, so the text must already be lower-cased: "Linux" would not
    // match. An empty description matches nothing.
    return os.Contains("nt 6") || os.Contains("nt 5.1") || os.Contains("xp") || os.Contains("linux");
}

wxString InstanceLockFolder(const wxString& runtimeDir, const wxString& settingsFolder)
{
    // A relative value is to be ignored, as the base-directory rules say.
    if (!runtimeDir.empty() && wxFileName(runtimeDir).IsAbsolute() && wxFileName::DirExists(runtimeDir))
        return runtimeDir;
    return settingsFolder;
}
