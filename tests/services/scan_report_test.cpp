// The disk scan's report (its four shapes, word for word), its file (UTF-8,
// replacing an older one, a failure naming the path and the reason) and the
// scan window's plain rules (lines, positions, keys).
#include "app/paths.h"
#include "app/settings.h"
#include "platform/fake_platform.h"
#include "services/scan_panel_logic.h"
#include "services/scan_report.h"
#include "services/scan_walk.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The UTF-8 buffer that utf8_str() returns lives only until the end of the statement, so its bytes
// are copied into a std::string. The checks then compare bytes, and gtest can print both sides
// when they differ.
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// Returns an empty string when the file can't be opened, so a missing report shows up as a failed
// comparison and not as an error of its own.
std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, which a byte-for-byte comparison needs.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An added entry is a path, a "=> title" line and a blank line. The list therefore ends in two
// line feeds, while kAdded ends right after "Up (2009)": the report has to drop the trailing ones.
const char* const kAddedLines = "/v/Alien.avi\n=> Alien (1979)\n\n/v/Up/BDMV\n=> Up (2009)\n\n";
const char* const kNotAddedLines = "/v/unknown.avi\n/v/x.mkv\n";

// The forum line starts with the address that SetUp puts into WebSiteAddress, so this text matches
// only inside the fixture.
const std::string kAdded = "*******************\n"
                           "* The added files *\n"
                           "*******************\n"
                           "\n"
                           "Please check the associations very carefully,\n"
                           "because if the movie is missing from our database,\n"
                           "then your file will be associated with a wrong movie.\n"
                           "Please use our forum to request any missing movie\n"
                           "to be added to our database:\n"
                           "https://example.org/forum/missing-movies.html\n"
                           "\n"
                           "/v/Alien.avi\n"
                           "=> Alien (1979)\n"
                           "\n"
                           "/v/Up/BDMV\n"
                           "=> Up (2009)";
// The line feed after "/v/x.mkv" ends the list's last line and the two after it make two blank
// lines before the advice. Like kAdded, the section ends without a line feed, so whatever joins
// two sections must supply the whole gap.
const std::string kNotAdded = "*********************************\n"
                              "* The files that CAN'T BE added *\n"
                              "*********************************\n"
                              "\n"
                              "/v/unknown.avi\n"
                              "/v/x.mkv\n"
                              "\n\n"
                              "You have the choice to either rename those files properly\n"
                              "\n"
                              "or to associate them manually:\n"
                              "\n"
                              "1) go to the corresponding movie or series.\n"
                              "2) click the video file icon (the last icon under the title, above the rating faces).\n"
                              "3) select \"Associate a new video file to this movie\".";
// Unlike the two sections, the banner brings its own gap: its border line is ended and three blank
// lines follow, so a section is appended to it directly.
const std::string kPreview = "***************************************************\n"
                             "* WARNING: you've chosen to make a SCAN PREVIEW   *\n"
                             "* no files are actually added to your reelkeeping *\n"
                             "***************************************************\n"
                             "\n\n\n";

// WebSiteAddress is a global that the report's text depends on. The fixture swaps it for a fixed
// value around each test, so the expected texts hold whatever the program's own address is and no
// other test sees the change.
class ScanReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Site = WebSiteAddress;
        WebSiteAddress = "https://example.org";
    }
    // gtest runs this even after a failed ASSERT has left the test body early, so the old address
    // comes back in that case too.
    void TearDown() override { WebSiteAddress = m_Site; }
    wxString m_Site;
};

// With both lists filled, the files that can't be added come first, then "\n\n\n", which gives two
// blank lines because the first section has no line feed at its end. With both lists empty the
// result is an empty string even in a preview: the banner never stands alone.
TEST_F(ScanReportTest, the_four_shapes_of_the_report)
{
    struct {
        const char* name;
        const char* added;
        const char* notAdded;
        bool preview;
        std::string expected;
    } shapes[] = {
        {"matched only", kAddedLines, "", false, kAdded},
        {"unmatched only", "", kNotAddedLines, false, kNotAdded},
        {"both, in a preview", kAddedLines, kNotAddedLines, true, kPreview + kNotAdded + "\n\n\n" + kAdded},
        {"nothing", "", "", true, ""},
    };
    for (const auto& shape : shapes)
        EXPECT_EQ(U(BuildScanReport(shape.added, shape.notAdded, shape.preview)), shape.expected) << shape.name;
    EXPECT_EQ(U(BuildScanReport(kAddedLines, "", true)), kPreview + kAdded)
        << "a preview's banner stands before the added files";
}

TEST_F(ScanReportTest, the_report_is_written_as_utf8_over_an_older_one_and_opened)
{
    testsupport::TempDir dir;
    // Both roots point into the temporary folder and carry their trailing slash. The report is
    // then expected at Tmp/Scan Report.txt below it, away from any real data.
    ProgramPaths::Init(dir.path() + "/", dir.path() + "/");
    // Must be in place before the report is opened: the fake records the path in m_Opened, which
    // the last check reads.
    CFakePlatformScope scope;
    const std::string path = dir.path() + "/Tmp/Scan Report.txt";
    fs::create_directories(dir.path() + "/Tmp");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the old text is on disk before the new report is written.
    std::ofstream(path) << "an older report that is longer than the new one";

    wxString error;
    // FromUTF8 is spelled out because a plain char string would be converted by the current
    // locale, which may not be UTF-8.
    const wxString report = BuildScanReport(wxString::FromUTF8("/v/Amélie ☂.avi\n=> Amélie (2001)\n\n"), "", false);
    ASSERT_TRUE(WriteAndOpenScanReport(report, &error)) << U(error);
    EXPECT_EQ(ReadBytes(path), U(report));
    // Looks for the literal bytes as well, since the comparison above runs both sides through the
    // same U() and would not notice a character already lost in the report: C3 A9 is the é, E2 98
    // 82 the umbrella.
    EXPECT_NE(ReadBytes(path).find("Am\xc3\xa9lie \xe2\x98\x82.avi"), std::string::npos);
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(scope->m_Opened.size(), 1u);
    EXPECT_EQ(U(scope->m_Opened[0]), path);
}

// A regular file stands where the path needs a folder, so the write fails for every user, even one
// whom permission bits would not stop. The system's reason is then "Not a directory", which
// doesn't contain "not a folder"; the two searches thus prove the path and the reason separately.
TEST_F(ScanReportTest, a_report_that_cannot_be_written_names_its_path_and_reason)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/not a folder";
    std::ofstream(file) << "x";
    wxString error;
    EXPECT_FALSE(WriteScanReport(file + "/Scan Report.txt", "text", &error));
    EXPECT_NE(U(error).find("not a folder"), std::string::npos) << U(error);
    EXPECT_NE(U(error).find("Not a directory"), std::string::npos) << U(error);
}

TEST(ScanReportText, control_characters_of_a_path_become_escapes_and_other_bytes_are_kept_as_they_are)
{
    struct Row {
        const char* tag;
        // Some literals are split in two, as in "\xa8" "b.avi", because a hex escape takes in
        // every hex digit that follows and would swallow the "b".
        const char* path; // UTF-8
        const char* shown;
        // Narrower than "gets escaped": the line and paragraph separators count as control
        // characters, but direction overrides, zero-width characters and backslashes are escaped
        // in shown and still give false here.
        bool control;     // a path no recorded location may hold
    } rows[] = {
        {"plain", "/films/Alien (1979).avi", "/films/Alien (1979).avi", false},
        {"accents stay", "/films/Am\xc3\xa9lie \xe2\x98\x82.avi", "/films/Am\xc3\xa9lie \xe2\x98\x82.avi", false},
        {"a line feed", "/films/Memento\nfake line.avi", "/films/Memento\\nfake line.avi", true},
        {"a tab and a carriage return", "/a\tb\rc.avi", "/a\\tb\\rc.avi", true},
        {"an escape character", "/a\x1b[2J.avi", "/a\\x1B[2J.avi", true},
        {"delete and a C1 control", "/a\x7f\xc2\x85.avi", "/a\\x7F\\x85.avi", true},
        {"the Unicode line separator", "/a\xe2\x80\xa8" "b.avi", "/a\\u2028b.avi", true},
        // A backslash and an "n" must not read as the escape of a line feed.
        {"a backslash", "/films/back\\n=> Fake Movie (2000).avi", "/films/back\\\\n=> Fake Movie (2000).avi", false},
        {"a backslash before a real line feed", "/a\\\nb.avi", "/a\\\\\\nb.avi", true},
        {"a right-to-left override", "/films/\xe2\x80\xae" "iva.3pm", "/films/\\u202Eiva.3pm", false},
        {"every embedding, override and isolate",
         "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069", false},
        {"the Unicode paragraph separator", "/a\xe2\x80\xa9" "b.avi", "/a\\u2029b.avi", true},
        // Two names that differ only by a character that draws nothing must
        // not read alike.
        {"a zero-width joiner", "/films/Alien\xe2\x80\x8d.avi", "/films/Alien\\u200D.avi", false},
        {"a byte order mark", "\xef\xbb\xbf/films/Alien.avi", "\\uFEFF/films/Alien.avi", false},
        {"a zero-width space and the directional marks", "a\xe2\x80\x8b\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "a\\u200B\\u200E\\u200F\\u061C", false},
        {"a soft hyphen", "Ali\xc2\xad" "en.avi", "Ali\\u00ADen.avi", false},
        {"a word joiner and an invisible operator", "\xe2\x81\xa0\xe2\x81\xa4\xe2\x81\xaa",
         "\\u2060\\u2064\\u206A", false},
        {"a tag character beyond four digits", "Alien\xf3\xa0\x81\x81.avi", "Alien\\U000E0041.avi", false},
        // The characters outside the format characters that draw nothing or
        // only a blank: the Hangul fillers, the empty Braille pattern, the
        // combining grapheme joiner, a variation selector, the Ogham space
        // mark, a Mongolian variation selector, a Khmer inherent vowel, the
        // code points kept for more of them (U+2065, U+FFF0, U+E0100 and on).
        {"the Hangul fillers", "Alien\xe3\x85\xa4\xe1\x85\x9f\xe1\x85\xa0\xef\xbe\xa0.avi",
         "Alien\\u3164\\u115F\\u1160\\uFFA0.avi", false},
        {"the empty Braille pattern", "\xe2\xa0\x80/films/Alien.avi", "\\u2800/films/Alien.avi", false},
        {"a combining grapheme joiner and a variation selector", "Alien\xcd\x8f\xef\xb8\x8f.avi",
         "Alien\\u034F\\uFE0F.avi", false},
        {"the Ogham space mark", "Alien\xe1\x9a\x80(1979).avi", "Alien\\u1680(1979).avi", false},
        {"a Mongolian variation selector and a Khmer inherent vowel", "a\xe1\xa0\x8b\xe1\x9e\xb4",
         "a\\u180B\\u17B4", false},
        {"the code points kept for more of them", "\xe2\x81\xa5\xef\xbf\xb0\xf3\xa0\x84\x80\xf3\xa0\x80\x80",
         "\\u2065\\uFFF0\\U000E0100\\U000E0000", false},
        // Spaces and the characters beside those ranges draw as they are.
        {"the characters beside them stay",
         "\xe2\x80\xaf\xe2\x80\x8a\xef\xbf\xbc\xc2\xa0\xe3\x80\x80\xe2\xa0\x81\xe3\x85\xa3\xef\xbe\xa1\xcd\x8e\xef\xb8\x90",
         "\xe2\x80\xaf\xe2\x80\x8a\xef\xbf\xbc\xc2\xa0\xe3\x80\x80\xe2\xa0\x81\xe3\x85\xa3\xef\xbe\xa1\xcd\x8e\xef\xb8\x90",
         false},
    };
    for (const Row& row : rows) {
        const wxString path = wxString::FromUTF8(row.path);
        EXPECT_EQ(std::string(ReportPathText(path).utf8_str()), row.shown) << row.tag;
        // Asked of the path itself and not of its shown form, in which the control characters have
        // already been replaced.
        EXPECT_EQ(HoldsControlCharacter(path), row.control) << row.tag;
    }
    // Names that are not valid UTF-8 as a whole, held as raw bytes because they can't be decoded
    // first. Each stray byte becomes its own \xNN, while valid sequences between them are kept or
    // escaped by the rules above: FF C3 A9 FE reads as \xFF, é, \xFE. The overlong C0 AF must not
    // be decoded to a slash, so both of its bytes are shown.
    struct Bytes {
        const char* tag;
        std::string bytes;
        const char* shown;
    } names[] = {
        {"ISO 8859-1", "caf\xe9.avi", "caf\\xE9.avi"},
        {"valid UTF-8 kept around stray bytes", "\xff\xc3\xa9\xfe", "\\xFF\xc3\xa9\\xFE"},
        {"a cut sequence", "a\xe2\x80", "a\\xE2\\x80"},
        {"an overlong form", "\xc0\xaf", "\\xC0\\xAF"},
        {"a control character among them", "\xe9\n", "\\xE9\\n"},
        // A name's own "\xE9" differs from the byte shown so.
        {"a backslash among them", "\xe9\\xE9", "\\xE9\\\\xE9"},
        {"a bidirectional override among them", "\xe9\xe2\x80\xae", "\\xE9\\u202E"},
        {"a zero-width joiner among them", "\xe9\xe2\x80\x8d", "\\xE9\\u200D"},
        {"a Hangul filler among them", "\xe9\xe3\x85\xa4", "\\xE9\\u3164"},
    };
    for (const Bytes& name : names)
        EXPECT_EQ(std::string(UndecodableNameText(name.bytes).utf8_str()), name.shown) << name.tag;
}

TEST(ScanWindowRules, lines_positions_and_keys)
{
    ScanCounts counts;
    // Three different values, so that two counters swapped in the lines would be noticed.
    counts.m_Added = 12;
    counts.m_Already = 3;
    counts.m_Failed = 1;
    const std::vector<ScanTextLine> lines = ScanProgressLines("/home/me/Videos", true, counts);
    // Text and position are paired so that one comparison checks the wording, the order, the
    // number of lines and the spacing.
    std::vector<std::pair<std::string, int>> got;
    for (const ScanTextLine& line : lines)
        got.emplace_back(U(line.m_Text), line.m_Y);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Scanning  /home/me/Videos", 17},
                                                              {"( and its subfolders )", 37},
                                                              {"Added to the database:  12", 67},
                                                              {"Already in the database:  3", 92},
                                                              {"Failed to be added:  1", 117}}));
    EXPECT_EQ(ScanProgressLines("/v", false, counts).size(), 4u) << "no subfolder line without subfolders";

    // The expected values fit a layout 520 wide. Widths 100 and 80 with a gap of 10 take 190, so
    // the first starts at (520 - 190) / 2 = 165 and the second at 165 + 100 + 10 = 275; a width of
    // 60 starts at (520 - 60) / 2 = 230. For the box, the text begins 28 further right, and (520 -
    // 28 - 100) / 2 = 196.
    EXPECT_EQ(ScanFirstChoiceX(100, 80), 165);
    EXPECT_EQ(ScanSecondChoiceX(100, 80), 275);
    EXPECT_EQ(ScanCentredX(60), 230);
    EXPECT_EQ(ScanBoxX(100), 196);
    EXPECT_EQ(ScanBoxTextX(100), 224);

    // The same key can mean different things by state: 9 moves the highlight while Choosing but
    // does nothing while Scanning, whereas 13 presses the highlighted button in all three states
    // listed. Key 27 must not act during a scan.
    struct { int key; ScanPanelState state; ScanKeyAction action; } keys[] = {
        {9, ScanPanelState::Choosing, ScanKeyAction::MoveHighlight},
        {9, ScanPanelState::Scanning, ScanKeyAction::None},
        {13, ScanPanelState::Choosing, ScanKeyAction::PressHighlighted},
        {13, ScanPanelState::Scanning, ScanKeyAction::PressHighlighted},
        {13, ScanPanelState::Finished, ScanKeyAction::PressHighlighted},
        {27, ScanPanelState::Scanning, ScanKeyAction::None},
        {'a', ScanPanelState::Choosing, ScanKeyAction::None},
    };
    for (const auto& k : keys)
        EXPECT_EQ(k.action, ScanKeyFor(k.key, k.state)) << k.key;
    EXPECT_EQ(ScanTitleFor(true), "Scan preview");
    EXPECT_EQ(ScanTitleFor(false), "Real scan");
}

} // namespace
