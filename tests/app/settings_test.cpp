// Tests of the settings: "Portable.txt" read, edited and written back (with
// damaged and foreign files), the escape form of text values, the
// configuration file, and the reports of failed writes.
#include "app/file_ops.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/fake_platform.h"
#include "tests/app/not_a_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets googletest print a wxString as readable UTF-8 in its failure messages. It has to stand
// outside the unnamed namespace, because googletest finds it by argument-dependent lookup, which
// searches the global namespace where wxString is declared.
static void PrintTo(const wxString& text, std::ostream* out) { *out << '"' << text.utf8_str() << '"'; }

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

// Copies by length and not up to the first zero byte, so that a value holding character 0 is
// compared in full.
std::string S(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// The lines that reading an empty "Portable.txt" produces, in order, on a
// 1280 x 1024 work area.
std::string DefaultLines()
{
    // The window position is the centred one: x = (1280 - 795) / 2 = 242 and y = (1024 - 550) / 2
    // = 237, both cut to whole numbers. Tests compare this text as a whole, so the order of the
    // lines counts as much as their values.
    std::string text = "filter = \nmode = 0\nprint = list\nchange = 10\nscan = " + S(wxGetHomeDir()) +
                       "\npanel = Y\nfilmo = Y\nresults = Y\npacks = Y\nauto = Y\nmaximized = Y\nwidth = 795\n"
                       "height = 550\nx = 242\ny = 237\nmovies.item = 17191\nmovies.person = 453\n";
    // The order of the sets is the order of their lines. Size.Price belongs to no set and stands
    // once, between the sizes and the columns.
    const char* sets[] = {"Item", "Person", "Item.Filtered", "Person.Filtered", "Item.String", "Person.String"};
    for (const char* set : sets)
        text += std::string("Size.") + set + " = 52\n";
    text += "Size.Price = 52\n";
    for (const char* set : sets)
        text += std::string("Columns.") + set + " = 5\n";
    for (const char* set : sets)
        text += std::string("Style.") + set + " = -1\n";
    return text;
}

// Each test runs in portable mode with the program folder and the
// configuration folder in a scratch folder of its own.
class Settings : public ::testing::Test {
protected:
    TempDir m_Dir;
    CFakePlatformScope m_Platform;

    // The settings live in globals, so what an earlier test left is cleared here. The folders are
    // set before any read, because ReadSettings looks for its file there.
    void SetUp() override
    {
        ProgramFolder = m_Dir.file("");
        PortableMode = true;
        m_Platform->m_ConfigFolder = m_Dir.file("config");
        SettingsText.clear();
        MovieListMode = 0;
        GridSettings = GridSettingsValues();
    }
    // The store is closed while the scratch folder still exists, since m_Dir is destroyed only
    // after TearDown, and before the mode and the folder it was opened with are changed.
    void TearDown() override
    {
        CloseSettingsStore();
        PortableMode = false;
        ProgramFolder.clear();
        SettingsText.clear();
    }
    std::string PortableFile() const { return m_Dir.file("Portable.txt"); }
    // Replaces the whole file before reading, so each call starts from just these bytes. The work
    // area is 1280 x 1024 throughout, which the expected window positions depend on.
    bool ReadPortable(const std::string& bytes, wxString* message = nullptr)
    {
        WriteFile(PortableFile(), bytes);
        return ReadSettings(1280, 1024, message);
    }
    // Only turns the flag; the next read or write then goes to the configuration file. Its folder
    // is not made here, so a test that puts a file there first has to create it.
    void UseConfigStore() { PortableMode = false; }
};

} // namespace

TEST_F(Settings, empty_file_gets_every_key_with_its_default_in_order)
{
    ASSERT_TRUE(ReadPortable(""));
    EXPECT_EQ(S(SettingsText), DefaultLines());
    EXPECT_EQ(ExportFileName, "list");
    EXPECT_EQ(PriceChangeDays, 10);
    EXPECT_TRUE(AutoUpdateCheck);
    EXPECT_EQ(CurrentMovie, 17191);
    EXPECT_EQ(StartWindowGeometry.m_X, 242);
    EXPECT_EQ(GridSettings[GridSettingsSet::PersonString].m_Style, -1);
    // The defaults are added to the text in memory, so after a read SettingsText is complete while
    // the file on disk is still as it was.
    EXPECT_EQ(ReadFile(PortableFile()), "") << "nothing is written before exit";
}

TEST_F(Settings, exit_writes_the_whole_text_with_the_window_values)
{
    ASSERT_TRUE(ReadPortable(""));
    MovieListMode = -1;
    CurrentMovie = 12;
    CurrentPerson = 34;
    GridSettings[GridSettingsSet::ItemFiltered].m_Columns = 3;
    GridSettings[GridSettingsSet::Person].m_Style = 2;
    GridSettings.m_PriceSize = 80;
    AutoUpdateCheck = false; // not written at exit: its writer did not run

    WindowGeometry window;
    window.m_Maximized = false;
    window.m_Width = 1000;
    window.m_Height = 700;
    window.m_X = -4;
    window.m_Y = 20;
    wxString message;
    ASSERT_TRUE(WriteSettingsAtExit(window, &message)) << message;

    std::string expected = DefaultLines();
    // Searches for the line with the line feed before it, so that only a line's beginning can
    // match, and replaces from pos + 1 to keep that line feed. The very first line could not be
    // found this way. A failed ASSERT leaves only the lambda, not the test.
    auto replace = [&expected](const std::string& from, const std::string& to) {
        size_t pos = expected.find("\n" + from);
        ASSERT_NE(pos, std::string::npos) << from;
        expected.replace(pos + 1, from.size(), to);
    };
    replace("maximized = Y", "maximized = N");
    replace("width = 795", "width = 1000");
    replace("height = 550", "height = 700");
    replace("x = 242", "x = -4");
    replace("y = 237", "y = 20");
    replace("movies.item = 17191", "movies.item = 12");
    replace("movies.person = 453", "movies.person = 34");
    replace("Columns.Item.Filtered = 5", "Columns.Item.Filtered = 3");
    replace("Style.Person = -1", "Style.Person = 2");
    replace("Size.Price = 52", "Size.Price = 80");
    EXPECT_EQ(ReadFile(PortableFile()), expected) << "mode -1 is written as 0, auto is left alone";
    // The exit write also corrects the variable itself, not only the line in the file.
    EXPECT_EQ(MovieListMode, 0);
}

TEST_F(Settings, values_read_by_the_rules_of_their_type)
{
    // A yes/no value is true only if it begins with a capital Y, so "Yes" counts and "y" does not.
    // A number is read up to its first non-digit, and one without digits or beyond int becomes 0.
    // A text keeps its blanks and backslashes, as folders written under Windows need.
    struct Row {
        const char* tag;
        const char* line;
        std::function<bool()> check;
    } rows[] = {
        {"maximized N", "maximized = N\n", [] { return !StartWindowGeometry.m_Maximized; }},
        {"maximized lower-case y", "maximized = y\n", [] { return !StartWindowGeometry.m_Maximized; }},
        {"maximized Yes", "maximized = Yes\n", [] { return StartWindowGeometry.m_Maximized; }},
        {"maximized empty", "maximized = \n", [] { return !StartWindowGeometry.m_Maximized; }},
        {"width with unit", "width = 1200px\n", [] { return StartWindowGeometry.m_Width == 1200; }},
        {"width no digits", "width = abc\n", [] { return StartWindowGeometry.m_Width == 0; }},
        {"width signed", "width = -5\n", [] { return StartWindowGeometry.m_Width == -5; }},
        {"width leading blank", "width =  42\n", [] { return StartWindowGeometry.m_Width == 42; }},
        {"width beyond int", "width = 99999999999\n", [] { return StartWindowGeometry.m_Width == 0; }},
        {"x centres the stored width", "width = 1001\n", [] { return StartWindowGeometry.m_X == 139; }},
        {"x truncates toward zero", "width = 2001\n", [] { return StartWindowGeometry.m_X == -360; }},
        {"huge negative width", "width = -2147483647\n", [] { return StartWindowGeometry.m_X == 1073742463; }},
        {"stored x wins", "x = 7\nwidth = 1001\n", [] { return StartWindowGeometry.m_X == 7; }},
        {"style 7 is automatic", "Style.Item = 7\n", [] { return GridSettings[GridSettingsSet::Item].m_Style == -1; }},
        {"style -3 is automatic", "Style.Item = -3\n", [] { return GridSettings[GridSettingsSet::Item].m_Style == -1; }},
        {"style 2 kept", "Style.Person.String = 2\n", [] { return GridSettings[GridSettingsSet::PersonString].m_Style == 2; }},
        {"columns kept", "Columns.Item.Filtered = 9\n", [] { return GridSettings[GridSettingsSet::ItemFiltered].m_Columns == 9; }},
        {"price size", "Size.Price = 30\n", [] { return GridSettings.m_PriceSize == 30; }},
        {"mode", "mode = 2\n", [] { return MovieListMode == 2; }},
        {"text keeps blanks", "print = my list \n", [] { return ExportFileName == "my list "; }},
        {"legacy Windows folder", "scan = C:\\new\\films\n", [] { return LastScanFolder == "C:\\new\\films"; }},
        {"legacy raw filter codes", "filter = \x03\x05\x0B\r\nmode = 1\n", [] { return PriceMediaFilter == "\x03\x05\x0B\r"; }},
    };
    // An x that is not stored follows from the stored width: (1280 - 1001) / 2 = 139 and (1280 -
    // 2001) / 2 = -360, cut toward zero. With the width -2147483647 the difference, 2147484927, no
    // longer fits an int, yet half of it, 1073742463, must come out right.
    for (const Row& row : rows) {
        ASSERT_TRUE(ReadPortable(row.line)) << row.tag;
        EXPECT_TRUE(row.check()) << row.tag;
    }
}

TEST_F(Settings, a_key_counts_only_at_the_start_of_a_line)
{
    // Each of the first three lines holds a key in the wrong place: inside a value, behind another
    // letter and behind a blank. The last line is a proper one and shows that the search goes on
    // past them.
    ASSERT_TRUE(ReadPortable("print = list mode = 2\nxauto = N\n auto = N\nmaximized = N\n"));
    EXPECT_EQ(MovieListMode, 0) << "found inside another value";
    EXPECT_TRUE(AutoUpdateCheck) << "found inside another key or after a blank";
    EXPECT_EQ(ExportFileName, "list mode = 2");
    EXPECT_FALSE(StartWindowGeometry.m_Maximized);
}

TEST_F(Settings, replacing_a_line_touches_that_key_s_first_line_only)
{
    // The function changes the text in place, and its result says only whether the key had a line.
    // A missing key leaves the text untouched. A line feed in the new value is stored as "|0A", so
    // the value stays on its line, and a last line without a line feed does not gain one.
    struct Row {
        const char* tag;
        const char* before;
        const char* key;
        const char* value;
        bool found;
        const char* after;
    } rows[] = {
        {"plain", "mode = 1\nauto = Y\n", "mode", "2", true, "mode = 2\nauto = Y\n"},
        {"same text in another value", "print = scan = a\nscan = a\n", "scan", "b", true, "print = scan = a\nscan = b\n"},
        {"same line twice", "mode = 1\nmode = 1\n", "mode", "2", true, "mode = 2\nmode = 1\n"},
        {"inside another key", "xmode = 1\nmode = 1\n", "mode", "2", true, "xmode = 1\nmode = 2\n"},
        {"last line without line feed", "auto = Y\nmode = 1", "mode", "0", true, "auto = Y\nmode = 0"},
        {"missing key", "auto = Y\n", "mode", "2", false, "auto = Y\n"},
        {"value breaks no line", "print = a\nauto = Y\n", "print", "x\nauto = N", true, "print = x|0Aauto = N\nauto = Y\n"},
    };
    for (const Row& row : rows) {
        wxString text = row.before;
        EXPECT_EQ(ReplaceSettingLine(text, row.key, row.value), row.found) << row.tag;
        EXPECT_EQ(S(text), row.after) << row.tag;
    }
}

TEST_F(Settings, every_filter_value_reads_back_exactly)
{
    const std::vector<wxString> values = {
        wxString("\x01\x02\x03"),            // ordinary media-type rows
        wxString("\x0A"),                    // row 10 would break the line
        wxString("\x0D\x0A\x0D"),            // carriage returns
        wxString("|0A"),                     // the escape form itself as text
        wxString("||"),
        wxString("\x09\x1B\x7F"),
        wxString(wxUniChar(0)) + "x",        // row 0
        wxString(wxUniChar(300)) + wxUniChar(0xE9),
        wxString(),
    };
    // Each value must leave the number of lines as the defaults have it; a line feed stored raw
    // would raise the count by one.
    const std::string defaults = DefaultLines();
    const int lineCount = static_cast<int>(std::count(defaults.begin(), defaults.end(), '\n'));
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(ReadPortable(""));
        PriceMediaFilter = values[i];
        ASSERT_TRUE(WriteTextSetting("filter", PriceMediaFilter));
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry));
        // The variable gets another value between writing and reading, so the comparison can pass
        // only if the value really came back from the file.
        PriceMediaFilter = "changed";
        ASSERT_TRUE(ReadSettings(1280, 1024));
        EXPECT_EQ(PriceMediaFilter, values[i]) << "row " << i;
        EXPECT_EQ(MovieListMode, 0) << "row " << i << ": the lines after it are intact";
        EXPECT_EQ(SettingsText.Freq('\n'), lineCount) << "row " << i;
    }
}

TEST_F(Settings, texts_with_line_breaks_cannot_add_a_key)
{
    ASSERT_TRUE(ReadPortable(""));
    const wxString hostile = "films\nauto = N\npanel = N";
    // The line feeds are stored as "|0A", so the three lines of this value become one line of the
    // file. Neither "auto = N" nor "panel = N" then stands at the start of a line, and both keys
    // keep their default Y.
    ASSERT_TRUE(WriteTextSetting("scan", hostile));
    ASSERT_TRUE(WriteTextSetting("print", "a|b"));
    ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry));
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(LastScanFolder, hostile);
    EXPECT_EQ(ExportFileName, "a|b");
    EXPECT_TRUE(AutoUpdateCheck);
    EXPECT_TRUE(ShowPriceOnMoviePage);
}

TEST_F(Settings, byte_order_mark_or_its_absence_selects_the_encoding)
{
    // "print = Amélie\nmode = 2\n" in each encoding.
    const std::u32string text = U"print = Am\u00E9lie \u263A\nmode = 2\n";
    // Writes one 16-bit unit for each character, which is enough because the text has no character
    // above U+FFFF. U+263A becomes 26 3A with the high byte first and 3A 26 with the low byte
    // first.
    auto utf16 = [&text](bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char32_t c : text) {
            char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    auto utf32 = [&text](bool big) {
        // The marks hold zero bytes, so their length is given; as plain C strings they would end
        // early. The little-endian mark begins with FF FE, which is also the whole UTF-16 one, so
        // a reader has to rule out the longer mark before taking the shorter.
        std::string out = big ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
        for (char32_t c : text) {
            char b[4] = {char(c >> 24), char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
            out += big ? std::string{b[0], b[1], b[2], b[3]} : std::string{b[3], b[2], b[1], b[0]};
        }
        return out;
    };
    const std::string utf8 = "print = Am\xC3\xA9lie \xE2\x98\xBA\nmode = 2\n";
    struct Row {
        const char* tag;
        std::string bytes;
        const char* print;
    } rows[] = {
        {"UTF-8 without mark", utf8, "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"UTF-16 LE", utf16(false), "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"UTF-16 BE", utf16(true), "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"UTF-32 LE", utf32(false), "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"UTF-32 BE", utf32(true), "Am\xC3\xA9lie \xE2\x98\xBA"},
        {"Latin-1", "print = Am\xE9lie\nmode = 2\n", "Am\xC3\xA9lie"},
        {"UTF-16 with an odd last byte", utf16(false) + "x", "Am\xC3\xA9lie \xE2\x98\xBA"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(ReadPortable(row.bytes)) << row.tag;
        EXPECT_EQ(S(ExportFileName), row.print) << row.tag;
        // The second line shows that decoding goes on correctly after the accented letter and the
        // symbol, whose width in bytes differs between the encodings.
        EXPECT_EQ(MovieListMode, 2) << row.tag;
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << row.tag;
        const std::string written = ReadFile(PortableFile());
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // file begins with this text. A mark left in front of it would make the check fail.
        EXPECT_EQ(written.rfind(std::string("print = ") + row.print + "\nmode = 2\n", 0), 0u)
            << row.tag << ": written as UTF-8 without a mark";
    }
}

// Bytes that look like UTF-8 but are not strictly so (above U+10FFFF, a
// surrogate, an overlong form, a cut sequence) make the file Latin-1, in
// "Portable.txt" as in the configuration file: every value then reads, and
// writes back at exit, as text the toolkit can encode.
TEST_F(Settings, text_that_is_not_strict_utf8_reads_as_latin1_and_writes_back)
{
    // In the Latin-1 reading each byte becomes one character. F4 90 80 80 would be U+110000, one
    // past the last code point, so it reads as four characters, and F4 alone is written back as C3
    // B4.
    struct Row {
        const char* tag;
        const char* value;  // the bytes of the "print" value in the file
        const char* print;  // its text, as UTF-8
    } rows[] = {
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"a surrogate", "a\xED\xA0\x80", "a\xC3\xAD\xC2\xA0\xC2\x80"},
        {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a cut sequence at the end", "\xE2\x98", "\xC3\xA2\xC2\x98"},
    };
    for (const Row& row : rows) {
        // The UTF-8 mark must not settle the matter by itself: with or without it, the bytes that
        // follow decide.
        for (bool mark : {false, true}) {
            const std::string tag = std::string(row.tag) + (mark ? ", after a mark" : "");
            ASSERT_TRUE(ReadPortable(std::string(mark ? "\xEF\xBB\xBF" : "") + "print = " + row.value + "\nmode = 2\n"))
                << tag;
            EXPECT_EQ(S(ExportFileName), row.print) << tag;
            EXPECT_EQ(MovieListMode, 2) << tag;
            ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << tag;
            EXPECT_EQ(ReadFile(PortableFile()).rfind(std::string("print = ") + row.print + "\n", 0), 0u) << tag;
        }
        UseConfigStore();
        // The store is closed before the file is put in place, so that the next read opens this
        // file and does not answer from what was loaded earlier.
        CloseSettingsStore();
        fs::create_directories(m_Dir.file("config/Reelkeeper"));
        WriteFile(m_Dir.file("config/Reelkeeper/Reelkeeper.conf"), std::string("print=") + row.value + "\nmode=2\n");
        ASSERT_TRUE(ReadSettings(1280, 1024)) << row.tag;
        EXPECT_EQ(S(ExportFileName), row.print) << row.tag << ", configuration file";
        EXPECT_EQ(MovieListMode, 2) << row.tag << ", configuration file";
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << row.tag;
        // Closed again before the flag returns to portable mode, where the next row begins.
        CloseSettingsStore();
        PortableMode = true;
    }
}

// A file that is not all UTF-8: its own lines keep their bytes, the
// program's settings are written as UTF-8, and the whole reads back as it
// was meant, again and again.
TEST_F(Settings, a_file_that_is_not_utf8_keeps_the_bytes_of_every_line_it_does_not_read)
{
    const std::string notes = "# Notizen f\xFCr mich\n"           // a comment in Latin-1
                              "colour = gr\xFCn\n"                // a key of no one's, Latin-1
                              "greeting = \xF0\xD2\xC9\xD7\xC5\xD4\n"; // KOI8-R, which no one can tell from Latin-1
    const std::string file = notes +
                             "print = Am\xE9lie\n"          // a setting in Latin-1
                             "scan = /films/\xE9t\xE9\n"    // one the user changes
                             "note = caf\xC3\xA9\n"         // a line in UTF-8 stays UTF-8
                             "old = \xE9\r\n"               // a carriage return kept in a value
                             "print = second \xE9\n";        // a key's second line is read by no one
    // These lines follow the changed one and must come back byte for byte. The second "print" line
    // keeps its Latin-1 byte although the first is rewritten as UTF-8, because only a key's first
    // line belongs to the program.
    const std::string kept = "note = caf\xC3\xA9\nold = \xE9\r\nprint = second \xE9\n";
    for (bool mark : {false, true}) {
        const std::string tag = mark ? "after a UTF-8 mark" : "without a mark";
        ASSERT_TRUE(ReadPortable((mark ? "\xEF\xBB\xBF" : "") + file)) << tag;
        EXPECT_EQ(S(ExportFileName), "Am\xC3\xA9lie") << tag;
        EXPECT_EQ(S(LastScanFolder), "/films/\xC3\xA9t\xC3\xA9") << tag;
        // The umbrella sign does not exist in Latin-1, so this value can be saved only if the
        // program's own lines are written as UTF-8, whatever the file was before.
        ASSERT_TRUE(WriteTextSetting("scan", wxString::FromUTF8("/films/\xE2\x98\x82 neu"))) << tag;
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << tag;
        const std::string written = ReadFile(PortableFile());
        // "filter" comes right after the old lines because it is the first default key the file
        // lacks; "print" and "scan" already have lines and are rewritten where they stand.
        EXPECT_EQ(written.rfind(notes + "print = Am\xC3\xA9lie\nscan = /films/\xE2\x98\x82 neu\n" + kept + "filter = \n", 0),
                  0u)
            << tag << ": " << written;

        // Read again, every value is what it was; written again, not a byte
        // changes.
        ASSERT_TRUE(ReadSettings(1280, 1024)) << tag;
        EXPECT_EQ(S(ExportFileName), "Am\xC3\xA9lie") << tag;
        EXPECT_EQ(S(LastScanFolder), "/films/\xE2\x98\x82 neu") << tag;
        wxString stored;
        ASSERT_TRUE(FindSettingValue(SettingsText, "note", stored));
        EXPECT_EQ(S(stored), "caf\xC3\xA9") << tag;
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << tag;
        // The file now mixes UTF-8 and Latin-1 lines, so a second round could decode a line
        // wrongly or encode it twice. Equal bytes show that the result is stable.
        EXPECT_EQ(ReadFile(PortableFile()), written) << tag;
    }
    // Nothing of this file is left to a later one.
    ASSERT_TRUE(ReadPortable("mode = 1\n"));
}

TEST(SettingsValues, a_file_that_is_not_utf8_encodes_back_to_its_own_bytes)
{
    // "k Ã© ÿ" once in Latin-1, once in UTF-8.
    const std::string latin1 = "k \xC3\xA9 \xFF", utf8 = "k \xC3\x83\xC2\xA9 \xC3\xBF";
    // The two lines built from latin1 and utf8 decode to the same text, so the text alone cannot
    // tell which bytes a line had. Rows with both check that the right line gets them back. The
    // row with a zero byte needs its length, 7, or it would be cut there.
    const std::string rows[] = {
        "a = \xE9\nb = caf\xC3\xA9\n",
        latin1 + "\n" + utf8 + "\n" + latin1 + "\n",
        utf8 + "\n" + latin1 + "\n" + utf8,
        "a = \xE9\rb = 2\r",          // carriage returns end the lines
        "a = \xE9\r\nb = \xFC\r\n",   // and with line feeds
        "\n\n\xE9\n\n",
        std::string("a = \0\xE9\n", 7),
        "\xE9",
    };
    for (const std::string& bytes : rows) {
        std::vector<ForeignSettingsLine> foreign;
        // Decoding records in the second argument the lines that were not UTF-8, and encoding
        // needs that same list to restore them. The empty list of keys means that no line counts
        // as the program's own.
        const wxString text = DecodeSettingsBytes(bytes, &foreign);
        EXPECT_FALSE(foreign.empty()) << bytes;
        EXPECT_EQ(EncodeSettingsText(text, foreign, {}), bytes);
        // The program's own line is UTF-8, the others keep their bytes.
        if (bytes.rfind("a = \xE9", 0) == 0) {
            // With "a" named as the program's key, its line comes out in UTF-8: four characters
            // for "a = " and two bytes for the letter, six in all.
            EXPECT_EQ(EncodeSettingsText(text, foreign, {"a"}).substr(0, 6), "a = \xC3\xA9") << bytes;
        }
    }
    std::vector<ForeignSettingsLine> foreign;
    EXPECT_EQ(S(DecodeSettingsBytes(latin1 + "\n" + utf8, &foreign)), utf8 + "\n" + utf8);
    // Emptied by hand, so that the check further down sees only what the next call adds.
    foreign.clear();
    EXPECT_EQ(S(DecodeSettingsBytes("print = caf\xC3\xA9\n", &foreign)), "print = caf\xC3\xA9\n");
    EXPECT_TRUE(foreign.empty()) << "a UTF-8 file is UTF-8 throughout";
}

TEST_F(Settings, lines_it_does_not_understand_are_kept)
{
    // "mode=2" and "auto: N" lack the " = " that makes a line a setting. They stay as they are,
    // and the keys count as missing, so the exit write below shows a new "mode = 0" after the old
    // lines.
    const std::string file = "# my notes\nmode=2\nwidth = 900\ncolour = blue\nwidth = 1000\n\nauto: N\n";
    ASSERT_TRUE(ReadPortable(file));
    EXPECT_EQ(MovieListMode, 0) << "a line without \" = \" is no value";
    EXPECT_EQ(StartWindowGeometry.m_Width, 900) << "the first of duplicate keys counts";
    EXPECT_TRUE(AutoUpdateCheck);
    WindowGeometry window;
    window.m_Width = 1111;
    ASSERT_TRUE(WriteSettingsAtExit(window));
    const std::string written = ReadFile(PortableFile());
    // Only the first "width" line, the one that was read, takes the new value 1111. The second
    // keeps its 1000, and the blank line stays too.
    EXPECT_EQ(written.rfind("# my notes\nmode=2\nwidth = 1111\ncolour = blue\nwidth = 1000\n\nauto: N\nfilter = \nmode = 0\n", 0), 0u)
        << written;
}

TEST_F(Settings, a_missing_final_line_feed_is_added_before_the_new_keys)
{
    ASSERT_TRUE(ReadPortable("mode = 2"));
    EXPECT_EQ(MovieListMode, 2);
    // Without the added line feed the first new key would run into the old value, as "mode =
    // 2filter = ". Since "mode" has a line already, "print" follows "filter" directly.
    EXPECT_EQ(S(SettingsText).rfind("mode = 2\nfilter = \nprint = list\n", 0), 0u) << S(SettingsText);
}

TEST_F(Settings, windows_line_ends_throughout_are_line_ends)
{
    // Every line feed here has a carriage return before it, so the pair is the line end and
    // "films" carries no stray character. Where some lines end in a bare line feed, a carriage
    // return at the end of the filter is kept as part of its value.
    ASSERT_TRUE(ReadPortable("mode = 2\r\nprint = films\r\nauto = N\r\n"));
    EXPECT_EQ(MovieListMode, 2);
    EXPECT_EQ(ExportFileName, "films");
    EXPECT_FALSE(AutoUpdateCheck);
}

TEST_F(Settings, single_key_writers_change_only_their_line_until_exit)
{
    const std::string file = "auto = Y\nmode = 1\n";
    ASSERT_TRUE(ReadPortable(file));
    const wxString before = SettingsText;
    AutoUpdateCheck = false;
    ASSERT_TRUE(WriteBoolSetting("auto", AutoUpdateCheck));
    wxString expected = before;
    // The first 8 characters are the whole "auto = Y", so the rest of the text is compared
    // unchanged, the default lines added by the read included.
    expected.replace(0, 8, "auto = N");
    EXPECT_EQ(SettingsText, expected);
    EXPECT_EQ(ReadFile(PortableFile()), file) << "the file changes at exit";

    // A key start-up does not read gets its line the first time it is used.
    EXPECT_EQ(ReadIntSetting("order1", 5), 5);
    EXPECT_TRUE(SettingsText.EndsWith("order1 = 5\n"));
    ASSERT_TRUE(WriteIntSetting("order1", 9));
    // The fallback 5 differs from the stored 9, so the result shows that the line is read once it
    // exists. The next key does the same with 3 against 1.
    EXPECT_EQ(ReadIntSetting("order1", 5), 9);
    ASSERT_TRUE(WriteIntSetting("order2", 3)) << "a writer without a line adds one";
    EXPECT_EQ(ReadIntSetting("order2", 1), 3);
}

TEST_F(Settings, a_failed_write_of_portable_txt_is_reported_and_the_old_file_survives)
{
    ASSERT_TRUE(ReadPortable("mode = 1\n"));
    // The program folder has gone (a removed stick): nothing can be written.
    fs::remove_all(m_Dir.path());
    wxString message;
    EXPECT_FALSE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_NE(message.Find("could not be written"), wxNOT_FOUND) << message;
    EXPECT_NE(message.Find("Portable.txt"), wxNOT_FOUND) << message;
    // Makes the folder again, so that the teardown finds the scratch folder it expects.
    fs::create_directories(m_Dir.path());
}

TEST_F(Settings, a_portable_txt_replaced_by_a_folder_is_reported)
{
    ASSERT_TRUE(ReadPortable("mode = 1\n"));
    fs::remove(PortableFile());
    // A plain file cannot be renamed over a folder, so the write has to fail. The inner folder
    // lets the last check see that nothing was emptied to make room.
    fs::create_directories(PortableFile() + "/inside");
    wxString message;
    EXPECT_FALSE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_NE(message.Find("could not be written"), wxNOT_FOUND) << message;
    EXPECT_TRUE(fs::is_directory(PortableFile() + "/inside"));
}

TEST_F(Settings, an_unreadable_portable_txt_gives_defaults_and_is_never_overwritten)
{
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    fs::create_symlink("/proc/self/mem", PortableFile());
    wxString message;
    // The result is false, yet the settings are usable: the checks that follow find the defaults
    // in place. A caller can therefore report the message and carry on.
    EXPECT_FALSE(ReadSettings(1280, 1024, &message));
    EXPECT_NE(message.Find("could not be read"), wxNOT_FOUND) << message;
    EXPECT_EQ(MovieListMode, 0);
    EXPECT_EQ(ExportFileName, "list");
    EXPECT_FALSE(WriteSettingsAtExit(StartWindowGeometry, &message));
    // A replacement by rename would put a regular file where the link is, so the link's survival
    // shows that the write did not happen.
    EXPECT_TRUE(fs::is_symlink(PortableFile()));
}

// A named pipe where a settings file should be is never opened (the open
// would wait for a writer for ever): start-up says what it is, with the
// file's path, goes on with the defaults, and leaves it as it is. Whatever
// else bears the name "Portable.txt" (a folder, a loop of links) asks for
// portable mode as well and is refused the same way. The configuration file
// of an installed program is refused at start in the same words, and its
// exit does not say it again.
TEST_F(Settings, what_is_no_file_as_the_settings_file_is_refused_with_its_reason_and_left)
{
    // The message with the file's path taken out, up to its last common words.
    const auto words = [](wxString message, const std::string& file) {
        // The two files have different paths, which are replaced by one word so that the rest of
        // the messages can be compared. If the closing phrase is not found, the whole message is
        // used.
        message.Replace(wxString::FromUTF8(file), "PATH");
        const int end = message.Find("leaves the file as it is");
        return std::string((end == wxNOT_FOUND ? message : message.Left(end)).utf8_str());
    };
    for (const testsupport::NotAFile& row : testsupport::ThingsThatAreNoFile()) {
        std::string portableWords;
        // The portable round has to come first, because it fills portableWords, with which the
        // message of the second round is compared.
        for (const bool portable : {true, false}) {
            const std::string tag = std::string(row.tag) + (portable ? " as Portable.txt" : " as the configuration");
            CloseSettingsStore();
            PortableMode = portable;
            const std::string file = portable ? PortableFile() : m_Dir.file("config/Reelkeeper/Reelkeeper.conf");
            fs::create_directories(fs::path(file).parent_path());
            row.make(file);
            // symlink_status looks at the entry itself and does not follow links, so it also works
            // for a loop of links, which cannot be followed to an end.
            const fs::file_status before = fs::symlink_status(file);
            if (portable) {
                // The path names a program in the scratch folder that need not exist; what counts
                // is the entry "Portable.txt" beside it. The flag was already true, so the check
                // after this shows that the call does not clear it.
                InitProgramFolder(m_Dir.file("reelkeeper"));
                EXPECT_TRUE(PortableMode) << tag << ": it counts as Portable.txt beside the program";
            }
            wxString message;
            EXPECT_FALSE(ReadSettings(1280, 1024, &message)) << tag;
            EXPECT_NE(message.Find(wxString::FromUTF8(file)), wxNOT_FOUND) << tag << ": " << message;
            EXPECT_NE(message.Find(wxString("could not be read: ") + row.reason), wxNOT_FOUND) << tag << ": " << message;
            EXPECT_NE(message.Find("starts with the default settings"), wxNOT_FOUND) << tag << ": " << message;
            EXPECT_EQ(ExportFileName, "list") << tag;
            if (portable) {
                portableWords = words(message, file);
            } else {
                EXPECT_EQ(words(message, file), portableWords) << tag << ": " << message;
            }
            message.clear();
            // The result is not looked at. What matters is the message, which must stay empty for
            // the configuration file, and that the entry keeps its type.
            WriteSettingsAtExit(StartWindowGeometry, &message);
            if (!portable) {
                EXPECT_TRUE(message.empty()) << tag << ": told again at exit: " << message;
            }
            EXPECT_EQ(fs::symlink_status(file).type(), before.type()) << tag << ": it was replaced";
            fs::remove_all(file);
        }
    }
    // TearDown resets the folder and the mode but not this path, so it is cleared here.
    ExecutablePath.clear();
}

TEST_F(Settings, an_unreadable_configuration_file_gives_defaults_and_is_never_overwritten)
{
    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    const std::string config = m_Dir.file("config/Reelkeeper/Reelkeeper.conf");
    // Reading /proc/self/mem from its start fails with an I/O error, even for root.
    fs::create_symlink("/proc/self/mem", config);
    wxString message;
    EXPECT_FALSE(ReadSettings(1280, 1024, &message));
    EXPECT_NE(message.Find("could not be read"), wxNOT_FOUND) << message;
    EXPECT_NE(message.Find(wxString::FromUTF8(config)), wxNOT_FOUND) << message;
    EXPECT_EQ(MovieListMode, 0);
    EXPECT_EQ(ExportFileName, "list");
    message.clear();
    // After the failed read, writes succeed without doing anything: the trouble has been reported
    // once, and a caller who acts on the result must not report it at every change.
    EXPECT_TRUE(WriteIntSetting("mode", 2, &message)) << message;
    EXPECT_TRUE(WriteSettingsAtExit(StartWindowGeometry, &message)) << message;
    EXPECT_TRUE(message.empty()) << "said once, at start: " << message;
    EXPECT_TRUE(fs::is_symlink(config)) << "the file is left as it is";
    EXPECT_EQ(fs::read_symlink(config), "/proc/self/mem");
}

TEST_F(Settings, configuration_file_keeps_values_exactly)
{
    UseConfigStore();
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(ExportFileName, "list") << "defaults when the file does not exist";
    EXPECT_EQ(StartWindowGeometry.m_Y, 237);
    // Holds a line feed, a carriage return, the escape sign itself and a letter beyond ASCII, each
    // of which could be altered by a store that writes values raw.
    const wxString filter = wxString("\x01\x0A\x0D|") + wxUniChar(0xE9);
    ASSERT_TRUE(WriteTextSetting("filter", filter));
    ASSERT_TRUE(WriteTextSetting("scan", "$HOME/films %d \"quoted\"\\"));
    ASSERT_TRUE(WriteBoolSetting("auto", false));
    ASSERT_TRUE(WriteIntSetting("change", 30));
    MovieListMode = -1;
    CurrentPerson = 99;
    GridSettings[GridSettingsSet::Item].m_Style = 1;
    WindowGeometry window;
    window.m_Maximized = false;
    window.m_Width = 1024;
    window.m_X = 5;
    ASSERT_TRUE(WriteSettingsAtExit(window));
    EXPECT_TRUE(fs::exists(m_Dir.file("config/Reelkeeper/Reelkeeper.conf")));

    // Closing the store and clearing both variables forces the next read to take its values from
    // the file. Otherwise values still in memory would hide a loss on disk.
    CloseSettingsStore();
    PriceMediaFilter = LastScanFolder = "";
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(PriceMediaFilter, filter);
    EXPECT_EQ(LastScanFolder, "$HOME/films %d \"quoted\"\\") << "no variable is expanded";
    EXPECT_FALSE(AutoUpdateCheck);
    EXPECT_EQ(PriceChangeDays, 30);
    EXPECT_EQ(MovieListMode, 0);
    EXPECT_EQ(CurrentPerson, 99);
    EXPECT_EQ(GridSettings[GridSettingsSet::Item].m_Style, 1);
    EXPECT_FALSE(StartWindowGeometry.m_Maximized);
    EXPECT_EQ(StartWindowGeometry.m_Width, 1024);
    // Centring would give (1280 - 1024) / 2 = 128, so a 5 can only come from the file.
    EXPECT_EQ(StartWindowGeometry.m_X, 5) << "the stored x wins over centring";
}

TEST_F(Settings, configuration_file_values_follow_the_same_rules)
{
    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    WriteFile(m_Dir.file("config/Reelkeeper/Reelkeeper.conf"),
              "width=1200px\nheight=abc\nStyle.Item=7\nStyle.Person=2\nunknown=kept\n");
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(StartWindowGeometry.m_Width, 1200);
    EXPECT_EQ(StartWindowGeometry.m_Height, 0);
    EXPECT_EQ(GridSettings[GridSettingsSet::Item].m_Style, -1);
    EXPECT_EQ(GridSettings[GridSettingsSet::Person].m_Style, 2);
    // With the configuration file a single write reaches the disk at once, not first at exit as
    // with "Portable.txt", which is why the file can be checked right after it. A key the program
    // does not know survives the rewrite.
    ASSERT_TRUE(WriteIntSetting("mode", 1));
    EXPECT_NE(ReadFile(m_Dir.file("config/Reelkeeper/Reelkeeper.conf")).find("unknown=kept"), std::string::npos);
}

TEST_F(Settings, a_settings_folder_that_cannot_be_made_is_reported)
{
    UseConfigStore();
    // The name of the folder is taken by a plain file, so no folder can be created below it,
    // whatever rights the user has.
    WriteFile(m_Dir.file("config"), "a file where the folder should be");
    wxString message;
    EXPECT_FALSE(ReadSettings(1280, 1024, &message));
    EXPECT_NE(message.Find("settings folder"), wxNOT_FOUND) << message;
    EXPECT_NE(message.Find(m_Dir.file("config/Reelkeeper")), wxNOT_FOUND) << message;
    EXPECT_EQ(ExportFileName, "list");
    EXPECT_TRUE(AutoUpdateCheck);

    // The message is cleared between the calls, so that each failure has to supply its own text
    // and an old one cannot satisfy the check.
    message.clear();
    EXPECT_FALSE(WriteBoolSetting("auto", false, &message));
    EXPECT_NE(message.Find("could not be created"), wxNOT_FOUND) << message;
    message.clear();
    EXPECT_FALSE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_FALSE(message.empty());
}

TEST_F(Settings, a_failed_write_of_the_configuration_file_is_reported)
{
    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    // The file does not exist yet and the read succeeds, so the failures below stem only from the
    // folder that takes its place afterwards.
    ASSERT_TRUE(ReadSettings(1280, 1024));
    // A folder takes the file's place once the program runs (one there at
    // start is told then): no write can replace it.
    fs::create_directories(m_Dir.file("config/Reelkeeper/Reelkeeper.conf/inside"));
    wxString message;
    // A single write goes to disk at once in this mode, so it already reports the failure, and the
    // write at exit reports it again. A file found unreadable at start is different: its later
    // writes say nothing.
    EXPECT_FALSE(WriteIntSetting("change", 3, &message));
    EXPECT_NE(message.Find("could not be saved"), wxNOT_FOUND) << message;
    message.clear();
    EXPECT_FALSE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_NE(message.Find("Reelkeeper.conf"), wxNOT_FOUND) << message;
}

TEST_F(Settings, web_site_address_is_read_when_present_and_never_added)
{
    ASSERT_TRUE(ReadPortable(""));
    // An absent key leaves the built-in address in the variable but puts no line into the text,
    // unlike the keys in DefaultLines.
    EXPECT_EQ(WebSiteAddress, DefaultWebSiteAddress);
    EXPECT_EQ(SettingsText.Find("site = "), wxNOT_FOUND);

    ASSERT_TRUE(ReadPortable("site = http://127.0.0.1:8080/\n"));
    EXPECT_EQ(WebSiteAddress, "http://127.0.0.1:8080/");

    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    WriteFile(m_Dir.file("config/Reelkeeper/Reelkeeper.conf"), "site=http://127.0.0.1:9/\n");
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(WebSiteAddress, "http://127.0.0.1:9/");
}

TEST_F(Settings, proxy_is_read_with_the_settings)
{
    // The proxy comes from the platform and not from the settings file, whose bytes are empty both
    // times. It is asked for at each read, so a proxy that has gone is cleared and the old address
    // does not linger.
    m_Platform->m_ProxyAddress = "http://proxy.example:3128";
    ASSERT_TRUE(ReadPortable(""));
    EXPECT_EQ(ProxyAddress, "http://proxy.example:3128");
    m_Platform->m_ProxyAddress = "";
    ASSERT_TRUE(ReadPortable(""));
    EXPECT_EQ(ProxyAddress, "");
}

TEST(SettingsValues, escape_form_decodes_leniently)
{
    // A bar counts as an escape only with two hexadecimal digits after it; otherwise it stands for
    // itself. In "||7C" the first bar is followed by "|7" and is kept, then "|7C" gives the
    // second, so the value is "||". Text written before there were escapes mostly reads unchanged
    // this way.
    struct Row {
        const char* stored;
        std::string value;
    } rows[] = {
        {"plain text", "plain text"},
        {"|0A", "\n"},
        {"|7c", "|"},            // lower-case hex
        {"a|b", "a|b"},          // no hex after it: kept
        {"a|0", "a|0"},          // cut short
        {"|", "|"},
        {"||7C", "||"},
        {"C:\\new\\x", "C:\\new\\x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(S(DecodeSettingValue(row.stored)), row.value) << row.stored;
    // Control characters, 7F and the bar itself are escaped; blanks and letters stay as they are.
    // Escaping the bar is what lets a value such as "|0A" come back as text and not as a line
    // feed.
    EXPECT_EQ(S(EncodeSettingValue(wxString("a\x01|\x7F b"))), "a|01|7C|7F b");
}

namespace {

// The system's file operations until operation `cutAt`, then none: the
// process died there (a half write included), nothing is cleaned up.
class KilledFileOps : public CPosixFileOps {
public:
    // Number of operations let through. At the initial -1 not even the first one succeeds, so a
    // test sets this before installing the object.
    int cutAt = -1;
    // Counts each call, the refused ones included. After a run, count <= cutAt means that no
    // operation was refused.
    int count = 0;
    // Must be called exactly once for each operation, since the count is the operation's number.
    // With cutAt = 2 the calls 0 and 1 pass, and call 2 and all later ones fail with EIO, as a
    // process that has died does nothing more.
    bool Alive()
    {
        if (count++ < cutAt)
            return true;
        errno = EIO;
        return false;
    }
    int Open(const std::string& p, int f, mode_t m) override { return Alive() ? CPosixFileOps::Open(p, f, m) : -1; }
    ssize_t Read(int fd, void* b, size_t n) override { return Alive() ? CPosixFileOps::Read(fd, b, n) : -1; }
    ssize_t Write(int fd, const void* b, size_t n) override
    {
        if (Alive())
            return CPosixFileOps::Write(fd, b, n);
        // Alive has already raised the count, so count - 1 is this call's own number. It equals
        // cutAt only for the first refused operation, which leaves half of its bytes on disk;
        // later writes leave nothing.
        if (count - 1 == cutAt)
            CPosixFileOps::Write(fd, b, n / 2);
        return -1;
    }
    bool SetOwnerAndMode(int fd, uid_t o, gid_t g, mode_t m, bool c) override
    {
        return Alive() && CPosixFileOps::SetOwnerAndMode(fd, o, g, m, c);
    }
    bool Truncate(int fd, off_t s) override { return Alive() && CPosixFileOps::Truncate(fd, s); }
    bool Sync(int fd) override { return Alive() && CPosixFileOps::Sync(fd); }
    // The descriptor is really closed even after the cut, or each simulated kill would leak one
    // into the test process. Only the result tells of the failure: as the count is already raised,
    // count <= cutAt says that this call was still let through.
    bool Close(int fd) override
    {
        Alive();
        return CPosixFileOps::Close(fd) && count <= cutAt;
    }
    bool Rename(const std::string& a, const std::string& b) override { return Alive() && CPosixFileOps::Rename(a, b); }
    bool Link(const std::string& a, const std::string& b) override { return Alive() && CPosixFileOps::Link(a, b); }
    bool SyncFolder(const std::string& f) override { return Alive() && CPosixFileOps::SyncFolder(f); }
    // Refused after the cut as well, so a temporary file stays behind just as after a real kill.
    bool Remove(const std::string& p) override { return Alive() && CPosixFileOps::Remove(p); }
};


} // namespace

// A kill at any step of the exit write leaves the old Portable.txt or the new
// one, never none, and the next start finds every line it did not know.
TEST_F(Settings, portable_txt_killed_at_every_write_step_keeps_old_or_new)
{
    const std::string old = "mode = 1\nmy own line\nwidth = 900\n";
    // Has no end condition: each round lets one more operation through, until a round finishes
    // without a refusal and leaves by the break.
    for (int cutAt = 0;; ++cutAt) {
        SCOPED_TRACE(testing::Message() << "killed at operation " << cutAt);
        // Puts the old file back for each round, whatever the round before left there.
        ASSERT_TRUE(ReadPortable(old));
        MovieListMode = 2;
        KilledFileOps ops;
        ops.cutAt = cutAt;
        SetFileOps(&ops);
        wxString message;
        const bool ok = WriteSettingsAtExit(StartWindowGeometry, &message);
        // The system's own operations return before anything else touches files and before ops, a
        // local object, goes out of scope.
        SetFileOps(nullptr);
        if (cutAt == 0) {
            EXPECT_GT(ops.count, 0) << "the write goes through the crash-safe writer";
        }
        ASSERT_TRUE(fs::exists(PortableFile())) << "Portable.txt must never be missing";
        const std::string now = ReadFile(PortableFile());
        const bool isNew = now.find("mode = 2\n") != std::string::npos;
        // Either the bytes are exactly the old ones or the new mode is in the file. A half-written
        // file with neither would fail here, and the next check makes sure that the unknown line
        // is in both.
        EXPECT_TRUE(now == old || isNew) << now;
        EXPECT_NE(now.find("my own line\n"), std::string::npos);
        // Reached when cutAt is at least the number of operations the write needs: nothing was
        // refused, so it must report success and the new text must be in place.
        if (ops.count <= cutAt) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(isNew);
            break;
        }
        // Stops the test if the number of operations never settles, where the loop would otherwise
        // run for ever.
        ASSERT_LT(cutAt, 50);
    }
}

TEST_F(Settings, leftovers_of_killed_settings_writes_are_removed_at_start)
{
    // The temporary file's name carries the id of the process that wrote it. An id whose process
    // has ended marks the file as a leftover, and reading the settings removes it, in the program
    // folder and in the configuration folder alike.
    const std::string dead = std::to_string(testsupport::EndedProcessId());
    const std::string portable = m_Dir.file(".Portable.txt." + dead + ".3.tmp");
    WriteFile(portable, "mode = 2\n");
    ASSERT_TRUE(ReadPortable("mode = 1\n"));
    EXPECT_FALSE(fs::exists(portable));

    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    const std::string config = m_Dir.file("config/Reelkeeper/.Reelkeeper.conf." + dead + ".1.tmp");
    WriteFile(config, "mode=2\n");
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(Settings, cr_lf_and_crlf_all_end_lines_and_every_line_is_kept)
{
    struct Row {
        const char* tag;
        const char* text;
    } rows[] = {
        {"CR", "mode = 1\rmy own line\rwidth = 900\r"},
        {"LF", "mode = 1\nmy own line\nwidth = 900\n"},
        {"CRLF", "mode = 1\r\nmy own line\r\nwidth = 900\r\n"},
        {"CR, no final end", "mode = 1\rmy own line\rwidth = 900"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(ReadPortable(row.text)) << row.tag;
        EXPECT_EQ(MovieListMode, 1) << row.tag;
        EXPECT_EQ(StartWindowGeometry.m_Width, 900) << row.tag;
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << row.tag;
        const std::string now = ReadFile(PortableFile());
        // All three kinds of line end come out as a line feed. The row without a final end gains
        // one, because the missing default keys are added after it.
        EXPECT_EQ(now.rfind("mode = 1\nmy own line\nwidth = 900\n", 0), 0u) << row.tag << ": " << now;
        EXPECT_EQ(now.find('\r'), std::string::npos) << row.tag;
    }
}

TEST_F(Settings, a_bare_cr_among_line_feeds_ends_its_line_and_a_rewritten_key_keeps_the_next_line)
{
    // Each file mixes line feeds with carriage returns; the key is rewritten
    // through its writer and the file written at exit: every other line must
    // survive, and only the CRs of an old raw filter value stay.
    struct Row {
        const char* tag;
        const char* text;
        const char* key;
        const char* value;
        const char* startOfFile; // the written file begins with this
    } rows[] = {
        {"unknown line after the CR", "auto = Y\rmy own line\nwidth = 900\n", "auto", "N",
         "auto = N\nmy own line\nwidth = 900\n"},
        {"a key after the CR", "print = films\rauto = N\nscan = /films\n", "print", "cast",
         "print = cast\nauto = N\nscan = /films\n"},
        {"CR at the end of the last line", "auto = N\nprint = films\r", "print", "cast", "auto = N\nprint = cast\n"},
        {"two CRs in a row", "print = films\r\rauto = N\n", "print", "cast", "print = cast\n\nauto = N\n"},
        {"raw filter code before the line feed", "filter = \x03\r\nprint = films\rauto = N\n", "print", "cast",
         "filter = \x03\r\nprint = cast\nauto = N\n"},
        {"raw filter code inside the value", "filter = \r\x05\nprint = films\n", "print", "cast",
         "filter = \r\x05\nprint = cast\n"},
        {"a key after a CR of the filter", "filter = \x05\rprint = films\nauto = N\n", "filter", "\x07",
         "filter = |07\nprint = films\nauto = N\n"},
    };
    // A carriage return in the filter stays when a line feed or another code follows it, as
    // "\r\x05" shows, but ends the line when a known key such as "print = " comes next. In the
    // other rows a bare one ends its line, two in a row leave an empty line, and a rewritten
    // filter stores code 7 as "|07".
    for (const Row& row : rows) {
        ASSERT_TRUE(ReadPortable(row.text)) << row.tag;
        ASSERT_TRUE(WriteTextSetting(row.key, row.value)) << row.tag;
        ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry)) << row.tag;
        const std::string now = ReadFile(PortableFile());
        EXPECT_EQ(now.rfind(row.startOfFile, 0), 0u) << row.tag << ": " << now;
        // Counts the carriage returns expected at the start of the file and compares them with
        // those in the whole file, so that one further down, among the added keys, is noticed too.
        const size_t rawCrs = std::count(row.startOfFile, row.startOfFile + strlen(row.startOfFile), '\r');
        EXPECT_EQ(static_cast<size_t>(std::count(now.begin(), now.end(), '\r')), rawCrs) << row.tag << ": " << now;
    }
    // What was read from them.
    ASSERT_TRUE(ReadPortable("mode = 1\rprint = films\nauto = N\n"));
    EXPECT_EQ(MovieListMode, 1);
    EXPECT_EQ(ExportFileName, "films") << "the key after the CR is read";
    EXPECT_FALSE(AutoUpdateCheck);
    ASSERT_TRUE(ReadPortable("filter = \r\x05\nprint = films\rmode = 2\n"));
    EXPECT_EQ(PriceMediaFilter, "\r\x05") << "an old raw code stays in the filter";
    EXPECT_EQ(ExportFileName, "films");
    EXPECT_EQ(MovieListMode, 2);
}

TEST_F(Settings, a_read_only_settings_file_is_never_written_and_said_once)
{
    ASSERT_TRUE(ReadPortable("mode = 1\nmine\n"));
    // The rights are taken away after a first read, and the second read calls ReadSettings
    // directly, because ReadPortable would write the file again. Replacing a file by rename needs
    // write access only to its folder, so the file's own mode does not stop such a write by
    // itself.
    ASSERT_EQ(chmod(PortableFile().c_str(), 0444), 0);
    wxString message;
    EXPECT_FALSE(ReadSettings(1280, 1024, &message));
    EXPECT_NE(message.Find("read-only"), wxNOT_FOUND) << message;
    EXPECT_NE(message.Find("Portable.txt"), wxNOT_FOUND) << message;
    EXPECT_EQ(MovieListMode, 1) << "it is read all the same";
    MovieListMode = 2;
    message.clear();
    // Returns true although nothing is written: the mode changed to 2 is dropped quietly, since
    // the user was told at start. The file's bytes afterwards prove it.
    EXPECT_TRUE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_TRUE(message.empty()) << "said once, at start: " << message;
    EXPECT_EQ(ReadFile(PortableFile()), "mode = 1\nmine\n");

    // The configuration file likewise.
    UseConfigStore();
    fs::create_directories(m_Dir.file("config/Reelkeeper"));
    const std::string config = m_Dir.file("config/Reelkeeper/Reelkeeper.conf");
    WriteFile(config, "mode=1\n");
    ASSERT_EQ(chmod(config.c_str(), 0444), 0);
    message.clear();
    EXPECT_FALSE(ReadSettings(1280, 1024, &message));
    EXPECT_NE(message.Find("read-only"), wxNOT_FOUND) << message;
    message.clear();
    EXPECT_TRUE(WriteIntSetting("mode", 2, &message));
    EXPECT_TRUE(WriteSettingsAtExit(StartWindowGeometry, &message));
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(ReadFile(config), "mode=1\n");
}

TEST_F(Settings, configuration_file_is_replaced_by_rename_never_deleted_first)
{
    UseConfigStore();
    ASSERT_TRUE(ReadSettings(1280, 1024));
    ASSERT_TRUE(WriteIntSetting("mode", 1));
    const std::string config = m_Dir.file("config/Reelkeeper/Reelkeeper.conf");
    const std::string before = ReadFile(config);
    for (int cutAt = 0;; ++cutAt) {
        KilledFileOps ops;
        ops.cutAt = cutAt;
        SetFileOps(&ops);
        // Each round writes another value, 2 + cutAt, so no round can pass merely because the
        // value was already in the file, and the last check knows exactly what to look for.
        const bool ok = WriteIntSetting("mode", 2 + cutAt);
        SetFileOps(nullptr);
        if (cutAt == 0) {
            EXPECT_GT(ops.count, 0) << "the write goes through the crash-safe writer";
        }
        // Checked after every cut, because deleting the old file before the new one is in place
        // would leave a moment with no file at all.
        ASSERT_TRUE(fs::exists(config)) << "killed at " << cutAt;
        if (ops.count <= cutAt) {
            EXPECT_TRUE(ok);
            EXPECT_NE(ReadFile(config).find("mode=" + std::to_string(2 + cutAt)), std::string::npos);
            break;
        }
        ASSERT_LT(cutAt, 50);
    }
    (void)before;
}

TEST_F(Settings, filter_is_stored_as_decimal_rows_and_the_raw_form_still_reads)
{
    // Rows 0, 10 and 13 would be a zero byte, a line feed and a carriage return if stored as
    // characters, and 300 is beyond one byte. Written as "0,10,13,300" they need no escapes.
    const wxString hidden = wxString(wxUniChar(0)) + wxUniChar(10) + wxUniChar(13) + wxUniChar(300);
    ASSERT_TRUE(ReadPortable(""));
    PriceMediaFilter = hidden;
    ASSERT_TRUE(WriteMediaFilterSetting());
    ASSERT_TRUE(WriteSettingsAtExit(StartWindowGeometry));
    EXPECT_NE(ReadFile(PortableFile()).find("filter = 0,10,13,300\n"), std::string::npos);
    PriceMediaFilter = "changed";
    ASSERT_TRUE(ReadSettings(1280, 1024));
    EXPECT_EQ(PriceMediaFilter, hidden);

    // A stored text of digits is a list of rows, so "7" means row 7 and not the character '7',
    // whose code is 55. Empty items are skipped, so "4,,6," gives two rows, and text of another
    // kind is taken as raw codes, one row for each character.
    struct Row {
        const char* stored;
        wxString hidden;
    } rows[] = {
        {"3,5", wxString(wxUniChar(3)) + wxUniChar(5)},
        {"7", wxString(wxUniChar(7))},
        {"", wxString()},
        {"\x03\x05", wxString(wxUniChar(3)) + wxUniChar(5)}, // the raw form of older files
        {"4,,6,", wxString(wxUniChar(4)) + wxUniChar(6)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecodeMediaFilter(row.stored), row.hidden) << row.stored;
    }
    EXPECT_EQ(EncodeMediaFilter(wxString(wxUniChar(3)) + wxUniChar(5)), "3,5");
}

TEST_F(Settings, the_update_centre_is_read_when_present_and_never_added)
{
    ASSERT_TRUE(ReadPortable(""));
    EXPECT_EQ(UpdateMirrors[0], DefaultUpdateMirrors[0]);
    EXPECT_EQ(UpdateMirrors[2], DefaultUpdateMirrors[2]);
    EXPECT_EQ(UpdatePublicPage, DefaultUpdatePublicPage);
    EXPECT_EQ(UpdatePublicKey, DefaultUpdatePublicKey);
    for (const char* key : {"update1 = ", "update2 = ", "update3 = ", "updatepage = ", "updatekey = "})
        EXPECT_EQ(SettingsText.Find(key), wxNOT_FOUND) << key;
    // The keys count from 1 and the array from 0, so "update2" sets UpdateMirrors[1]. A mirror
    // without a line of its own keeps its default, so one can be replaced without naming the
    // others.
    ASSERT_TRUE(ReadPortable("update2 = http://127.0.0.1:8080/u/\nupdatepage = http://127.0.0.1:8080/p\n"
                             "updatekey = 00ff\n"));
    EXPECT_EQ(UpdateMirrors[0], DefaultUpdateMirrors[0]);
    EXPECT_EQ(UpdateMirrors[1], "http://127.0.0.1:8080/u/");
    EXPECT_EQ(UpdatePublicPage, "http://127.0.0.1:8080/p");
    EXPECT_EQ(UpdatePublicKey, "00ff");
}
