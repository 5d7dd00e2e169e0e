// Result lists as text, the notes they are cut into, and the export files.
#include "search/print_text.h"

#include "app/format.h"
#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The defaults leave a movie without borrower, loan date or flags, so a test names just the fields
// its grouping reads. Titles and borrowers pass through FromUTF8, which is why accented letters in
// this file are written as UTF-8 bytes.
PrintMovie Movie(const char* title, int year, const char* borrower = "", int date = 0, int flags = 0)
{
    PrintMovie m;
    m.m_Title = wxString::FromUTF8(title);
    m.m_Year = year;
    m.m_Borrower = wxString::FromUTF8(borrower);
    m.m_LoanDate = date;
    m.m_FlagWord = flags;
    return m;
}

// The builder takes a count and a getter by index instead of the vector itself. The lambda borrows
// the vector, which outlives the call even when the argument is a temporary. With the default
// sentence "S", an expected text reads as "S" followed by the list alone.
wxString Text(const std::vector<PrintMovie>& movies, PrintGrouping grouping, const wxString& sentence = "S")
{
    return BuildMovieListText(sentence, static_cast<int>(movies.size()),
                              [&](int i) { return movies[static_cast<size_t>(i)]; }, grouping);
}

TEST(PrintTextTest, the_grouping_follows_the_list_and_the_rating_filter)
{
    // Both arguments matter. With a second argument of 0, list 10 is grouped by borrower while
    // list 50 stays plain. For list 11 the second argument decides: 2 and 3 ask for headings by
    // rating, 4 and 6 do not.
    EXPECT_EQ(MovieListGrouping(10, 0), PrintGrouping::ByBorrower);
    EXPECT_EQ(MovieListGrouping(11, 2), PrintGrouping::ByRating);
    EXPECT_EQ(MovieListGrouping(11, 3), PrintGrouping::ByRating);
    EXPECT_EQ(MovieListGrouping(11, 4), PrintGrouping::Plain); // negatively rated
    EXPECT_EQ(MovieListGrouping(11, 6), PrintGrouping::Plain); // one rating word
    EXPECT_EQ(MovieListGrouping(50, 0), PrintGrouping::Plain);
}

TEST(PrintTextTest, plain_lists)
{
    struct Row {
        const char* tag;
        std::vector<PrintMovie> movies;
        // The expected text in UTF-8. Its question marks are escaped because two of them before a
        // closing parenthesis form a trigraph, which a compiler that honours trigraphs would turn
        // into a square bracket. The accented row shows that capitals are made by character and
        // not by byte: C3 A9 becomes C3 89 at the start, while the last letter keeps C3 A9.
        const char* text;
    } rows[] = {
        {"empty: the sentence alone", {}, "S"},
        {"one line a movie, no indent", {Movie("Alien", 1979), Movie("Brazil", 1985)}, "S\n\nAlien (1979)\nBrazil (1985)"},
        {"an unknown year", {Movie("Lost Reel", 0)}, "S\n\nLost Reel (\?\?\?\?)"},
        {"the first letter in upper case", {Movie("eXistenZ", 1999), Movie("\xc3\xa9t\xc3\xa9", 2001)},
         "S\n\nEXistenZ (1999)\n\xc3\x89t\xc3\xa9 (2001)"},
    };
    for (const Row& r : rows) {
        // The conversion is spelled out because a plain const char* would be read in the current
        // locale, and the accented row would then depend on the machine.
        EXPECT_EQ(Text(r.movies, PrintGrouping::Plain), wxString::FromUTF8(r.text)) << r.tag;
    }
}

TEST(PrintTextTest, a_loaned_list_is_grouped_by_borrower_then_date)
{
    const int may1 = MakeDateValue(2024, 4, 1);
    const int may9 = MakeDateValue(2024, 4, 9);
    // The expected dates come from FormatDate itself, so these checks fix where a date line stands
    // and how it is indented, not how a date is written.
    const wxString d1 = FormatDate(may1), d9 = FormatDate(may9);
    // Two movies lent to Ann on one day, one to Bob.
    EXPECT_EQ(Text({Movie("Alien", 1979, "Ann", may1), Movie("Brazil", 1985, "Ann", may1),
                    Movie("Casablanca", 1942, "Bob", may9)},
                   PrintGrouping::ByBorrower),
              "S\n\nAnn\n   " + d1 + "\n   Alien (1979)\n   Brazil (1985)\n\nBob\n   " + d9 + "\n   Casablanca (1942)");
    // One borrower, two dates: one heading, two date lines.
    EXPECT_EQ(Text({Movie("Alien", 1979, "Ann", may1), Movie("Brazil", 1985, "Ann", may9)}, PrintGrouping::ByBorrower),
              "S\n\nAnn\n   " + d1 + "\n   Alien (1979)\n   " + d9 + "\n   Brazil (1985)");
    // No borrower at the start: no heading, only the date line.
    EXPECT_EQ(Text({Movie("Alien", 1979, "", may1)}, PrintGrouping::ByBorrower), "S\n   " + d1 + "\n   Alien (1979)");
}

// The heading word follows the low bits of the flag word: 1 gives "excellent", 3 "good" and 7
// "awful". In the second list 64 + 8 + 3 = 75 still leads to the word of 3. Brazil, with 0, starts
// no group but keeps the indent of three spaces, so it stands under "good".
TEST(PrintTextTest, a_rated_list_is_grouped_under_its_rating_words)
{
    EXPECT_EQ(Text({Movie("Alien", 1979, "", 0, 1), Movie("Brazil", 1985, "", 0, 1), Movie("Cats", 2019, "", 0, 7)},
                   PrintGrouping::ByRating),
              "S\n\nexcellent\n   Alien (1979)\n   Brazil (1985)\n\nawful\n   Cats (2019)");
    // Flags above the rating bits do not change the group; a movie unrated
    // since the search gets no heading rather than a word read before the list.
    EXPECT_EQ(Text({Movie("Alien", 1979, "", 0, 64 + 8 + 3), Movie("Brazil", 1985, "", 0, 0)}, PrintGrouping::ByRating),
              "S\n\ngood\n   Alien (1979)\n   Brazil (1985)");
}

// The notes' bodies put together again: `joiner` between two notes.
wxString JoinBodies(const std::vector<ExportNote>& notes, const wxString& joiner)
{
    // This undoes the split. Each note after the first loses its back link, each note before the
    // last loses its forward link, and what remains is strung together. It works because the
    // carriage return marks the edge of a link and the texts given to it hold none of their own.
    wxString all;
    for (size_t k = 0; k < notes.size(); ++k) {
        wxString body = notes[k].m_Text;
        if (k > 0) {
            // A back link ends in a carriage return, so the body starts one character after the
            // first one. If there were none, npos + 1 would wrap to 0 and Mid would keep the whole
            // text, which then shows up as a difference in the comparison.
            const size_t cr = body.find('\r');
            body = body.Mid(cr + 1);
        }
        // The forward link begins with the last carriage return of the note, so searching from the
        // end finds it. The last note has no such link and must not be shortened.
        if (k + 1 < notes.size())
            body = body.Left(body.rfind('\r'));
        // The caller chooses the joiner to match the kind of cut: a line feed where the split
        // swallowed one at the end of a line, nothing where a full note was cut in the middle of a
        // line.
        if (k > 0)
            all << joiner;
        all << body;
    }
    return all;
}

TEST(PrintTextTest, notes_hold_at_most_four_thousand_characters_with_their_links)
{
    EXPECT_TRUE(SplitIntoNotes("", "list").empty());

    // Exactly 4,000 characters is the largest text that stays in one note. It gets no link and is
    // stored unchanged; the number in the file name is there even when there is a single note.
    const wxString small(wxUniChar('x'), 4000);
    std::vector<ExportNote> one = SplitIntoNotes(small, "list");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].m_FileName, "list000");
    EXPECT_EQ(one[0].m_Text, small);

    // 9,000 characters of short lines: three notes, linked both ways.
    wxString lines;
    // Each line is 26 characters with its line feed, so the loop stops after 347 lines at 9,022
    // characters. Two notes of 4,000 cannot hold that, and three can, even with their links.
    for (int i = 0; lines.length() < 9000; ++i)
        lines << wxString::Format("Movie number %05d (1999)\n", i);
    // Without its last line feed the text ends in a title, like the lists in the tests above, and
    // the joined bodies can be compared with it directly.
    lines.RemoveLast();
    std::vector<ExportNote> notes = SplitIntoNotes(lines, "list");
    ASSERT_EQ(notes.size(), 3u);
    const wxString forward1 = "\r<A HREF=\"list001\" NOPUSH>></A>";
    const wxString back0 = "<A HREF=\"list000\" NOPUSH><</A>\r";
    EXPECT_TRUE(notes[0].m_Text.EndsWith(forward1));
    EXPECT_TRUE(notes[1].m_Text.StartsWith(back0));
    EXPECT_TRUE(notes[1].m_Text.EndsWith("\r<A HREF=\"list002\" NOPUSH>></A>"));
    EXPECT_TRUE(notes[2].m_Text.StartsWith("<A HREF=\"list001\" NOPUSH><</A>\r"));
    // A forward link shows ">" after its tag and a back link "<", so "NOPUSH>>" is found in
    // forward links alone. The last note must have none, because no note follows it.
    EXPECT_EQ(notes[2].m_Text.find("NOPUSH>>"), wxString::npos);
    for (const ExportNote& n : notes)
        EXPECT_LE(n.m_Text.length(), 4000u) << n.m_FileName;
    // Each cut ends a line: the line feed goes, nothing else.
    EXPECT_EQ(JoinBodies(notes, "\n"), lines);
    EXPECT_EQ(notes[0].m_Text.find('\n', notes[0].m_Text.length() - forward1.length()), wxString::npos);
}

TEST(PrintTextTest, a_text_without_line_feeds_is_cut_where_each_note_is_full)
{
    const wxString block(wxUniChar('y'), 10001);
    std::vector<ExportNote> notes = SplitIntoNotes(block, "n");
    ASSERT_GE(notes.size(), 3u);
    for (const ExportNote& n : notes)
        EXPECT_LE(n.m_Text.length(), 4000u) << n.m_FileName;
    // The link counts towards the limit. A forward link to "n001" in the form used above takes 28
    // characters with its carriage return, which leaves 3,972 for the text. With no line feed to
    // cut at, the first note is filled to the last character.
    EXPECT_EQ(notes[0].m_Text.length(), 4000u);
    EXPECT_EQ(JoinBodies(notes, ""), block);
}

// A scratch folder removed at the end.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        // This has to be a writable array and not a pointer to a literal, because mkdtemp replaces
        // the six X characters in place with the ending it chose.
        char name[] = "/tmp/reelkeeper-export-XXXXXX";
        path = mkdtemp(name);
    }
    // As a destructor this also runs when an ASSERT leaves the test early. The removal is
    // recursive because the exports may create folders inside the scratch folder.
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Reading in binary keeps the bytes as they were written. A file that cannot be opened gives an
// empty string, so a missing export appears as a failed comparison and not as an error of its own.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PrintTextTest, the_text_file_is_written_in_utf8_in_the_export_folder)
{
    ScratchFolder scratch;
    // Neither "Export" nor "deeper" exists yet, so the export has to create both levels before it
    // can write.
    const wxString folder = wxString::FromUTF8(scratch.path + "/Export/deeper");
    const wxString text = wxString::FromUTF8("S\n\n\xc3\x89t\xc3\xa9 (2001)");
    ExportOutcome out = ExportListText(folder, "list", text, ExportKind::TextFile);
    ASSERT_TRUE(out.m_Written) << out.m_Error;
    // For a text file the outcome names the file itself, with ".txt" added to the given name; for
    // notes it names the folder, as the next test shows.
    EXPECT_EQ(out.m_Open, folder + "/list.txt");
    EXPECT_EQ(ReadBytes(scratch.path + "/Export/deeper/list.txt"), "S\n\n\xc3\x89t\xc3\xa9 (2001)");
    // A second export replaces the first.
    ASSERT_TRUE(ExportListText(folder, "list", "T", ExportKind::TextFile).m_Written);
    // The second text is shorter than the first on purpose: if the old file were overwritten
    // without being emptied, its tail would still follow the "T".
    EXPECT_EQ(ReadBytes(scratch.path + "/Export/deeper/list.txt"), "T");
}

TEST(PrintTextTest, notes_are_numbered_files_and_the_folder_is_opened)
{
    ScratchFolder scratch;
    const wxString folder = wxString::FromUTF8(scratch.path);
    wxString lines;
    // Just over 5,000 characters are too many for one note and few enough for two, so list000 and
    // list001 must exist and list002 must not.
    for (int i = 0; lines.length() < 5000; ++i)
        lines << wxString::Format("Movie %d\n", i);
    ExportOutcome out = ExportListText(folder, "list", lines, ExportKind::Notes);
    ASSERT_TRUE(out.m_Written) << out.m_Error;
    EXPECT_EQ(out.m_Open, folder);
    const std::string first = ReadBytes(scratch.path + "/list000");
    const std::string second = ReadBytes(scratch.path + "/list001");
    EXPECT_NE(first.find("<A HREF=\"list001\" NOPUSH>></A>"), std::string::npos);
    // With a start position of 0, rfind can match at the very beginning and nowhere else, so a
    // result of 0 means the file starts with the back link.
    EXPECT_EQ(second.rfind("<A HREF=\"list000\" NOPUSH><</A>\r", 0), 0u);
    EXPECT_NE(access((scratch.path + "/list002").c_str(), F_OK), 0);
}

TEST(PrintTextTest, a_failed_export_names_its_reason_and_opens_nothing)
{
    ScratchFolder scratch;
    const std::string file = scratch.path + "/plain-file";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first row uses it as if it were a folder.
    std::ofstream(file) << "x";
    struct Row {
        const char* tag;
        wxString folder, name;
        const char* reasonPart;
    } rows[] = {
        {"a folder under a file", wxString::FromUTF8(file + "/Export"), "list", "Not a directory"},
        {"a separator in the name", wxString::FromUTF8(scratch.path), "../list", "separator"},
        {"a name too long", wxString::FromUTF8(scratch.path), wxString(wxUniChar('n'), 240), "too long"},
        {"an empty name", wxString::FromUTF8(scratch.path), "", "no name"},
        {"a dot alone", wxString::FromUTF8(scratch.path), ".", "hidden"},
        {"two dots", wxString::FromUTF8(scratch.path), "..", "hidden"},
        {"a leading dot", wxString::FromUTF8(scratch.path), ".list", "hidden"},
        {"a line feed", wxString::FromUTF8(scratch.path), "my\nlist", "line break"},
        {"a carriage return", wxString::FromUTF8(scratch.path), "my\rlist", "line break"},
        {"a tab", wxString::FromUTF8(scratch.path), "my\tlist", "tab"},
        {"a delete character", wxString::FromUTF8(scratch.path), "my\x7Flist", "control character"},
    };
    for (const Row& r : rows) {
        // Both kinds go through the same names, since the refusal must not depend on how the list
        // is written. The name is joined to ".txt" in one case and to a number in the other.
        for (ExportKind kind : {ExportKind::TextFile, ExportKind::Notes}) {
            ExportOutcome out = ExportListText(r.folder, r.name, "S\n\nAlien (1979)", kind);
            EXPECT_FALSE(out.m_Written) << r.tag;
            EXPECT_TRUE(out.m_Open.empty()) << r.tag;
            EXPECT_NE(out.m_Error.find(r.reasonPart), wxString::npos) << r.tag << ": " << out.m_Error;
        }
    }
    // Nothing at all was written into the folder, hidden files included.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
        left.push_back(entry.path().filename().string());
    // One expected entry also avoids any question of order, as a directory iterator promises none.
    EXPECT_EQ(left, std::vector<std::string>{"plain-file"});
    // Dots inside a name are a name's own.
    ASSERT_TRUE(ExportListText(wxString::FromUTF8(scratch.path), "my.list", "U", ExportKind::TextFile).m_Written);
    EXPECT_EQ(ReadBytes(scratch.path + "/my.list.txt"), "U");
    // Any letter may be typed into the name box: the file is named in UTF-8.
    const ExportOutcome unicode = ExportListText(wxString::FromUTF8(scratch.path),
                                                 wxString::FromUTF8("\xC5\x82\xC3\xB3" "d\xC5\xBA"), "V", ExportKind::TextFile);
    ASSERT_TRUE(unicode.m_Written) << unicode.m_Error;
    // The literal is split before the "d" because that letter is a hexadecimal digit and would
    // otherwise be read as part of the escape in front of it.
    EXPECT_EQ(ReadBytes(scratch.path + "/\xC5\x82\xC3\xB3" "d\xC5\xBA.txt"), "V");
}

TEST(PrintTextTest, the_export_folder_is_named_within_the_room_before_the_name_box)
{
    // Ten pixels a character.
    auto measure = [](const wxString& text) { return static_cast<int>(text.length()) * 10; };
    // At ten pixels a character the shortened captions fill their room exactly:
    // "~/Documents.../Export/" has 22 characters for 220 pixels, and the caption of the last row
    // has 30 for 300. The row with 50 pixels overflows, since its caption needs 280, because the
    // last folder is kept whole. "/home/anna" shows that the home folder has to match up to a
    // separator, not merely as a prefix.
    struct Row {
        const char* tag;
        const char* folder;
        int width;
        const char* shown;
    } rows[] = {
        {"home folder as ~", "/home/ann/Documents/Reelkeeper/Export", 400, "~/Documents/Reelkeeper/Export/"},
        {"trailing separator kept", "/home/ann/Documents/Reelkeeper/Export/", 400, "~/Documents/Reelkeeper/Export/"},
        {"the path's beginning and its folder", "/home/ann/Documents/Reelkeeper/Export", 220, "~/Documents.../Export/"},
        {"outside the home folder", "/opt/reelkeeper/Export", 400, "/opt/reelkeeper/Export/"},
        {"a home of the same prefix", "/home/anna/Export", 400, "/home/anna/Export/"},
        {"the last folder always stays", "/home/ann/a-very-long-folder-name", 50, ".../a-very-long-folder-name/"},
        {"a long folder before it", "/work/build/a-user-folder-whose-name-is-far-too-long/Export", 300,
         "/work/build/a-user-.../Export/"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExportFolderCaption(r.folder, "/home/ann", r.width, measure), wxString(r.shown)) << r.tag;
    // The panel widens for the whole name, within bounds.
    EXPECT_EQ(ExportNameBoxX(100), ExportNameBoxLeast);
    // Between the bounds the result is the given width plus 15. The calls around this one show the
    // clamp: 100 is raised to the least position and 5000 is lowered to the greatest.
    EXPECT_EQ(ExportNameBoxX(300), 315);
    EXPECT_EQ(ExportNameBoxX(5000), ExportNameBoxMost);
}

} // namespace
