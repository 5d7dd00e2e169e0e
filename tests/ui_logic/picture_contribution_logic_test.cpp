// The picture contribution's rules from tables: the kind and search text of
// suggested names, the escaping of the search words, the filter of the
// address lines, the clipboard name, the reading of "contrib.txt", and the
// whole step through recording effects.
#include "ui/picture_contribution_logic.h"

#include "app/paths.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Readable wxString values in failure messages.
static void PrintTo(const wxString& text, std::ostream* out) { *out << '"' << text.utf8_str() << '"'; }

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

const char* KindName(ContributionKind kind)
{
    switch (kind) {
    case ContributionKind::Person: return "person";
    case ContributionKind::Movie: return "movie";
    case ContributionKind::Character: return "character";
    }
    return "?";
}

TEST(PictureContribution, names_are_classified_by_their_ending_and_parentheses)
{
    struct Row { const char* name; const char* kind; const char* text; };
    const Row rows[] = {
        // A movie with its year: the title alone.
        {"Vertigo (1958) [0000002].jpg", "movie", "Vertigo"},
        // A series with a period of two years loses the whole period.
        {"Twin Peaks (1990-1991) [0000007].jpg", "movie", "Twin Peaks"},
        // A bracketed part left in the title is cut before its " [".
        {"Harbour Lights [TV] (2001) [0000345].jpg", "movie", "Harbour Lights"},
        // A title ending in a note is cut before its " <".
        {"Metropolis <restored> (1927) [0000009].jpg", "movie", "Metropolis"},
        // " [" goes first: the note then stays cut with it.
        {"Nosferatu [x] <y> (1922) [0000010].jpg", "movie", "Nosferatu"},
        // A "<" inside the title but not at its end stays.
        {"A <B> C (1999) [0000011].jpg", "movie", "A <B> C"},
        // A person: the name before the row's bracket.
        {"Stewart, James [0000003].jpg", "person", "Stewart, James"},
        // A person whose name itself holds parentheses (no ") [").
        {"Smith (I), John [0000004].jpg", "person", "Smith (I), John"},
        // A character: the movie's title up to its first " (".
        {"Vertigo (1958) _ Stewart, James [00000030000002].jpg", "character", "Vertigo"},
        // A character without " (" searches the whole name.
        {"Vertigo _ Stewart, James [00000030000002].jpg", "character",
         "Vertigo _ Stewart, James [00000030000002].jpg"},
        // Exactly the row's ending: a person with nothing to search.
        {"[0000002].jpg", "person", ""},
        // Too short to hold its year: a movie with nothing to search,
        // nothing read before the name's start.
        {"(1) [0000002].jpg", "movie", ""},
        {"X) [0000002].jpg", "movie", ""},
        // Shorter than the row's ending: never a person or a movie.
        {"Kim [1].jpg", "character", "Kim [1].jpg"},
        {"[", "character", "["},
        {"Li (2001)", "character", "Li"},
        {"", "character", ""},
    };
    for (const Row& r : rows) {
        const ContributionSearch search = ClassifyContributionName(wxString::FromUTF8(r.name));
        EXPECT_STREQ(KindName(search.m_Kind), r.kind) << r.name;
        EXPECT_EQ(search.m_Text, wxString::FromUTF8(r.text)) << r.name;
    }
}

TEST(PictureContribution, search_words_are_percent_encoded_so_no_name_adds_to_an_address)
{
    struct Row { const char* in; const char* out; };
    const Row rows[] = {
        {"the abyss", "the+abyss"},
        {"Stewart, James", "Stewart%2C+James"},
        // As the query escape: '&' and '=' cannot start a parameter.
        {"a b&c=d", "a+b%26c%3Dd"},
        // Nor can a fragment, a second query, a path or a ready escape.
        {"x#y?z/w%41+", "x%23y%3Fz%2Fw%2541%2B"},
        {"M*A*S*H", "M%2AA%2AS%2AH"},
        // Non-ASCII goes as its UTF-8 bytes.
        {"caf\xc3\xa9", "caf%C3%A9"},
        // Line breaks and quotes cannot survive either.
        {"a\r\nb\"c'", "a%0D%0Ab%22c%27"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EscapeSearchWords(wxString::FromUTF8(r.in)), wxString::FromUTF8(r.out)) << r.in;
}

TEST(PictureContribution, only_web_lines_with_the_example_text_once_are_opened)
{
    const wxString list = "# a comment holding the+abyss\n"
                          "\n"
                          "https://a.example/search?q=the+abyss\n"
                          "http://b.example/?s=tt&q=the+abyss&x=1\r\n"
                          "HTTPS://c.example/the+abyss\n"
                          "https://d.example/?q=the+abyss&again=the+abyss\n"
                          "https://e.example/?q=tobin+wesler\n"
                          "ftp://f.example/the+abyss\n"
                          "javascript:alert('the+abyss')\n"
                          "httpx://g.example/the+abyss\n"
                          " https://h.example/the+abyss\n"
                          "https://i.example/last?q=the+abyss";
    const std::vector<wxString> movie = ContributionAddresses(list, "the+abyss", "Vertigo");
    const std::vector<wxString> expected = {
        "https://a.example/search?q=Vertigo", "http://b.example/?s=tt&q=Vertigo&x=1",
        "HTTPS://c.example/Vertigo", "https://i.example/last?q=Vertigo"};
    EXPECT_EQ(movie, expected);

    EXPECT_EQ(ContributionAddresses(list, "tobin+wesler", "Kelly%2C+Grace"),
              std::vector<wxString>{"https://e.example/?q=Kelly%2C+Grace"});
    EXPECT_TRUE(ContributionAddresses(list, "true+lies", "Vertigo").empty()) << "no line of that kind";
    EXPECT_TRUE(ContributionAddresses(list, "the+abyss", "").empty()) << "nothing to search";

    // A list whose person lines carry the example twice opens none for persons.
    EXPECT_TRUE(ContributionAddresses("https://x.example/?a=tobin+wesler&b=tobin+wesler\n", "tobin+wesler", "Kim")
                    .empty());
}

TEST(PictureContribution, the_built_in_list_has_two_person_three_movie_and_two_character_searches)
{
    const wxString list = BuiltInContributionList();
    struct Row { ContributionKind kind; size_t count; };
    for (const Row& r : {Row{ContributionKind::Person, 2}, Row{ContributionKind::Movie, 3},
                         Row{ContributionKind::Character, 2}}) {
        const std::vector<wxString> addresses = ContributionAddresses(list, ContributionExampleText(r.kind), "W");
        EXPECT_EQ(addresses.size(), r.count) << KindName(r.kind);
        for (const wxString& address : addresses)
            EXPECT_TRUE(address.StartsWith("https://")) << address;
    }
}

TEST(PictureContribution, the_clipboard_name_is_cleaned_for_a_file_name)
{
    struct Row { const char* in; const char* out; };
    const Row rows[] = {
        // An unknown year keeps its width.
        {"Untitled (?\?\?\?) [0000005].jpg", "Untitled (----) [0000005].jpg"},
        {"Star Wars: Episode IV (1977) [0000012].jpg", "Star Wars Episode IV (1977) [0000012].jpg"},
        {"Who? [0000001].jpg", "Who [0000001].jpg"},
        {"a:b?c<d>e*f\\g/h|i\"j [0000001].jpg", "abcdefghij [0000001].jpg"},
        // Three question marks are no year: they go like any other.
        {"Huh??? [0000001].jpg", "Huh [0000001].jpg"},
        {"Vertigo (1958) _ Stewart, James [00000030000002].jpg",
         "Vertigo (1958) _ Stewart, James [00000030000002].jpg"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CleanContributionFileName(r.in), wxString(r.out)) << r.in;
}

// The effects of one step, recorded.
struct Recorder {
    std::vector<wxString> opened;
    std::vector<wxString> clipboard;
    int iconized = 0;
    bool browserWorks = true;
    bool clipboardWorks = true;

    ContributionEffects Effects()
    {
        ContributionEffects e;
        e.m_OpenAddress = [this](const wxString& a) {
            opened.push_back(a);
            return browserWorks;
        };
        e.m_SetClipboardText = [this](const wxString& t) {
            clipboard.push_back(t);
            return clipboardWorks;
        };
        e.m_Iconize = [this] { ++iconized; };
        return e;
    }
};

ContributionList Lines(const wxString& text)
{
    ContributionList list;
    list.m_Text = text;
    return list;
}

TEST(PictureContribution, a_movie_and_a_person_open_their_own_searches_and_fill_the_clipboard)
{
    const ContributionList list = Lines("https://m.example/?q=the+abyss\n"
                                        "https://p.example/?q=tobin+wesler\n"
                                        "https://c.example/?q=true+lies\n");
    wxString last;
    Recorder movie;
    ContributionOutcome out =
        ContributePicture("Star Wars: A New Hope (1977) [0000012].jpg", last, list, movie.Effects());
    EXPECT_EQ(movie.opened, std::vector<wxString>{"https://m.example/?q=Star+Wars%3A+A+New+Hope"});
    EXPECT_EQ(out.m_Opened, movie.opened);
    EXPECT_EQ(movie.clipboard, std::vector<wxString>{"Star Wars A New Hope (1977) [0000012].jpg"});
    EXPECT_EQ(movie.iconized, 1);
    EXPECT_FALSE(out.m_BrowserFailed);
    EXPECT_FALSE(out.m_ClipboardFailed);
    EXPECT_TRUE(last.empty()) << "only characters are remembered";

    Recorder person;
    ContributePicture("Kelly, Grace [0000002].jpg", last, list, person.Effects());
    EXPECT_EQ(person.opened, std::vector<wxString>{"https://p.example/?q=Kelly%2C+Grace"});
    EXPECT_EQ(person.clipboard, std::vector<wxString>{"Kelly, Grace [0000002].jpg"});
    EXPECT_EQ(person.iconized, 1);
}

TEST(PictureContribution, a_click_opens_at_most_the_first_ten_searches_of_its_kind)
{
    // A list of 10,000 valid lines, persons' and movies' mixed.
    wxString text;
    for (int i = 0; i < 10000; ++i)
        text += wxString::Format(i % 2 ? "https://m%d.example/?q=the+abyss\n" : "https://p%d.example/?q=tobin+wesler\n", i);
    wxString last;
    Recorder movie;
    const ContributionOutcome out = ContributePicture("Vertigo (1958) [0000012].jpg", last, Lines(text), movie.Effects());
    ASSERT_EQ(movie.opened.size(), kMaxContributionSearches);
    EXPECT_EQ(kMaxContributionSearches, 10u);
    EXPECT_EQ(movie.opened.front(), "https://m1.example/?q=Vertigo");
    EXPECT_EQ(movie.opened.back(), "https://m19.example/?q=Vertigo");
    EXPECT_EQ(out.m_Opened, movie.opened);
    EXPECT_EQ(movie.clipboard.size(), 1u) << "the rest of the step is done as ever";
}

TEST(PictureContribution, the_same_character_twice_in_a_row_opens_its_pages_only_the_first_time)
{
    const ContributionList list = Lines("https://c.example/?q=true+lies\nhttps://d.example/true+lies\n");
    const wxString vertigo = "Vertigo (1958) _ Stewart, James [00000030000002].jpg";
    const wxString other = "Vertigo (1958) _ Kelly, Grace [00000020000002].jpg";
    const wxString rearWindow = "Rear Window (1954) _ Kelly, Grace [00000020000001].jpg";
    wxString last;
    Recorder r;
    ContributePicture(vertigo, last, list, r.Effects());
    EXPECT_EQ(r.opened.size(), 2u);
    EXPECT_EQ(last, "Vertigo");
    // Another role in the same movie searches the same words: not again.
    ContributePicture(other, last, list, r.Effects());
    EXPECT_EQ(r.opened.size(), 2u);
    ContributePicture(rearWindow, last, list, r.Effects());
    EXPECT_EQ(r.opened.size(), 4u);
    EXPECT_EQ(r.opened[3], "https://d.example/Rear+Window");
    ContributePicture(vertigo, last, list, r.Effects());
    EXPECT_EQ(r.opened.size(), 6u) << "a different character came between";
    // The name goes to the clipboard and the window is iconized every time.
    EXPECT_EQ(r.clipboard, (std::vector<wxString>{vertigo, other, rearWindow, vertigo}));
    EXPECT_EQ(r.iconized, 4);
}

TEST(PictureContribution, no_page_still_fills_the_clipboard_and_failures_are_told)
{
    Recorder r;
    wxString last;
    // No line of the kind: nothing opens, the rest happens.
    ContributionOutcome out = ContributePicture("Kim [0000002].jpg", last, Lines("https://x.example/the+abyss"),
                                                r.Effects());
    EXPECT_TRUE(r.opened.empty());
    EXPECT_EQ(r.clipboard.size(), 1u);
    EXPECT_EQ(r.iconized, 1);
    EXPECT_FALSE(out.m_BrowserFailed);

    Recorder broken;
    broken.browserWorks = false;
    broken.clipboardWorks = false;
    out = ContributePicture("Kim [0000002].jpg", last, Lines("https://x.example/tobin+wesler"), broken.Effects());
    EXPECT_EQ(broken.opened.size(), 1u);
    EXPECT_TRUE(out.m_Opened.empty());
    EXPECT_TRUE(out.m_BrowserFailed);
    EXPECT_TRUE(out.m_ClipboardFailed);
    EXPECT_EQ(broken.iconized, 1);
}

// A folder for "contrib.txt" with the given bytes.
std::vector<wxString> FolderWith(const TempDir& dir, const std::string& bytes)
{
    WriteFile(dir.file("contrib.txt"), bytes);
    return {wxString::FromUTF8(dir.path())};
}

TEST(PictureContribution, contrib_txt_is_read_as_utf8_with_or_without_a_byte_order_mark)
{
    const std::string lines = "https://x.example/?q=the+abyss&note=caf\xc3\xa9\n";
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
        TempDir dir;
        const ContributionList list = ReadContributionList(FolderWith(dir, prefix + lines));
        EXPECT_EQ(list.m_Text, wxString::FromUTF8(lines)) << "with a mark: " << !prefix.empty();
        EXPECT_TRUE(list.m_Problem.empty());
        EXPECT_EQ(list.m_Path, wxString::FromUTF8(dir.file("contrib.txt")));
        // The mark does not hide the first line from the filter.
        EXPECT_EQ(ContributionAddresses(list.m_Text, "the+abyss", "V").size(), 1u);
    }
}

TEST(PictureContribution, a_missing_or_unreadable_contrib_txt_falls_back_to_the_built_in_lines)
{
    TempDir empty;
    ContributionList list = ReadContributionList({wxString::FromUTF8(empty.path()), wxString()});
    EXPECT_EQ(list.m_Text, BuiltInContributionList());
    EXPECT_TRUE(list.m_Problem.empty()) << "a missing file is no error";
    EXPECT_TRUE(list.m_Path.empty());

    // Not UTF-8 (Latin-1 bytes): not used, and the reason is told.
    TempDir latin1;
    list = ReadContributionList(FolderWith(latin1, "https://x.example/caf\xe9/the+abyss\n"));
    EXPECT_EQ(list.m_Text, BuiltInContributionList());
    EXPECT_EQ(list.m_Problem, "it is not UTF-8 text");
    EXPECT_EQ(list.m_Path, wxString::FromUTF8(latin1.file("contrib.txt")));
    // Nor is text the toolkit's decoder lets through but cannot encode again.
    for (const char* bad : {"\xF4\x90\x80\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF8\x88\x80\x80\x80"}) {
        TempDir odd;
        list = ReadContributionList(FolderWith(odd, std::string("https://x.example/the+abyss/") + bad + "\n"));
        EXPECT_EQ(list.m_Text, BuiltInContributionList()) << bad;
        EXPECT_EQ(list.m_Problem, "it is not UTF-8 text") << bad;
    }

    // A file that cannot be opened (root reads every file: then this row is skipped).
    TempDir locked;
    const std::vector<wxString> folders = FolderWith(locked, "https://x.example/the+abyss\n");
    ASSERT_EQ(::chmod(locked.file("contrib.txt").c_str(), 0), 0);
    if (::geteuid() != 0) {
        list = ReadContributionList(folders);
        EXPECT_EQ(list.m_Text, BuiltInContributionList());
        EXPECT_EQ(list.m_Problem, "Permission denied");
    }

    // Not a file: a folder, and a pipe that would never end (and must not
    // be waited for).
    for (const char* kind : {"folder", "pipe"}) {
        TempDir odd;
        const std::string path = odd.file("contrib.txt");
        ASSERT_EQ(std::string(kind) == "folder" ? ::mkdir(path.c_str(), 0755) : ::mkfifo(path.c_str(), 0644), 0);
        list = ReadContributionList({wxString::FromUTF8(odd.path())});
        EXPECT_EQ(list.m_Text, BuiltInContributionList()) << kind;
        EXPECT_EQ(list.m_Problem, "it is not a regular file") << kind;
    }

    // Too large to be a list of addresses.
    TempDir large;
    list = ReadContributionList(FolderWith(large, std::string(2 * 1024 * 1024, 'h')));
    EXPECT_EQ(list.m_Text, BuiltInContributionList());
    EXPECT_FALSE(list.m_Problem.empty());

    // An empty file is the user's choice: no searches at all.
    TempDir none;
    list = ReadContributionList(FolderWith(none, ""));
    EXPECT_TRUE(list.m_Text.empty());
    EXPECT_TRUE(list.m_Problem.empty());
}

TEST(PictureContribution, a_line_holding_a_control_character_is_skipped_and_said_in_the_log)
{
    struct Row {
        const char* tag;
        std::string line; // UTF-8
        bool opened;
    } rows[] = {
        {"a NUL would cut the address", std::string("http://nul.example/") + '\0' + "the+abyss", false},
        {"a tab", "https://a.example/?q=the+abyss\t&x=1", false},
        {"a bare carriage return inside", "https://a.example/\rthe+abyss", false},
        {"an escape character", "https://a.example/\x1b[2Jthe+abyss", false},
        {"a control character at the end", "https://a.example/the+abyss\x01", false},
        {"delete", "https://a.example/the+abyss\x7f", false},
        {"a C1 control", "https://a.example/\xc2\x9bthe+abyss", false},
        {"the next line", "https://a.example/\xc2\x85the+abyss", false},
        {"a right-to-left override shows another address", "https://a.example/\xe2\x80\xae" "cod.the+abyss", false},
        {"a right-to-left isolate", "https://a.example/\xe2\x81\xa7the+abyss", false},
        {"a zero-width space", "https://a.example/the+abyss/\xe2\x80\x8b", false},
        {"a zero-width joiner", "https://a.example/\xe2\x80\x8dthe+abyss", false},
        {"a byte-order mark inside the line", "https://a.example/\xef\xbb\xbfthe+abyss", false},
        {"a soft hyphen", "https://a.example/the+aby\xc2\xadss/the+abyss", false},
        {"a tag character", "https://a.example/the+abyss\xf3\xa0\x81\xa1", false},
        {"a no-break space is text", "https://a.example/\xc2\xa0the+abyss", true},
        {"a letter of another script is text", "https://a.example/\xd7\x90the+abyss", true},
        {"a carriage return before the line feed ends the line", "https://a.example/the+abyss\r", true},
    };
    for (const Row& row : rows) {
        const wxString list = wxString::FromUTF8(row.line.data(), row.line.size()) + "\n";
        ASSERT_EQ(list.length(), wxString::FromUTF8(row.line.data(), row.line.size()).length() + 1) << row.tag;
        std::vector<size_t> skipped;
        const std::vector<wxString> addresses = ContributionAddresses(list, "the+abyss", "Vertigo", &skipped);
        EXPECT_EQ(addresses.size(), row.opened ? 1u : 0u) << row.tag;
        EXPECT_EQ(skipped, row.opened ? std::vector<size_t>() : std::vector<size_t>{1}) << row.tag;
    }

    // From the file as a user's editor left it: the line is not opened, the
    // log names the file and the line, the other lines open as ever.
    TempDir dir;
    const std::string text = std::string("# searches\nhttp://nul.example/") + '\0' + "the+abyss\n" +
                             "https://ok.example/?q=the+abyss\n"
                             "https://person.example/\ttobin+wesler\n"
                             "https://exe.example/?q=the+abyss\xe2\x80\xaegpj.exe\n";
    const ContributionList list = ReadContributionList(FolderWith(dir, text));
    ASSERT_TRUE(list.m_Problem.empty()) << list.m_Problem;
    wxString last;
    Recorder movie;
    testsupport::CapturedLog log;
    const ContributionOutcome out = ContributePicture("The Abyss (1989) [0000007].jpg", last, list, movie.Effects());
    EXPECT_EQ(movie.opened, std::vector<wxString>{"https://ok.example/?q=The+Abyss"});
    EXPECT_EQ(out.m_SkippedLines, (std::vector<size_t>{2, 5}));
    EXPECT_EQ(log.Text(), "The picture search on line 2 of " + dir.file("contrib.txt") +
                              " was not opened: it holds a control character.\n"
                              "The picture search on line 5 of " + dir.file("contrib.txt") +
                              " was not opened: it holds a control character.\n");
    EXPECT_EQ(movie.clipboard, std::vector<wxString>{"The Abyss (1989) [0000007].jpg"});
}

TEST(PictureContribution, the_first_folder_holding_contrib_txt_gives_the_lines)
{
    TempDir first, second;
    WriteFile(second.file("contrib.txt"), "https://second.example/the+abyss\n");
    const wxString a = wxString::FromUTF8(first.path()), b = wxString::FromUTF8(second.path()) + "/";
    EXPECT_EQ(ReadContributionList({a, b}).m_Text, "https://second.example/the+abyss\n");
    WriteFile(first.file("contrib.txt"), "https://first.example/the+abyss\n");
    EXPECT_EQ(ReadContributionList({a, b}).m_Text, "https://first.example/the+abyss\n");

    // The program's folder comes first, then the user's and the shared root.
    const wxString savedProgramFolder = ProgramFolder;
    ProgramFolder = a + "/";
    const std::vector<wxString> folders = ContributionListFolders();
    ProgramFolder = savedProgramFolder;
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders[0], a + "/");
    if (ProgramPaths::IsInitialized()) {
        ASSERT_GE(folders.size(), 2u);
        EXPECT_EQ(folders[1].BeforeLast('/'), ProgramPaths::GetUserData().BeforeLast('/'));
    }
}

} // namespace
