// The wrapped lines of a message's whole text, measured in a font where
// every character is 7 pixels wide.
#include "app/message_text.h"

#include <wx/arrstr.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Lays out message texts with a measure of 7 pixels for each character, so that line breaks can be
// worked out by hand. Laid builds a CMessageText with fixed limits and lays the text; the tests
// then read its lines, width and height. Joined turns the lines into one string for comparison.
int SevenEach(const wxString& s) { return 7 * (int)s.length(); }

std::string Joined(const std::vector<wxString>& lines)
{
    // The bar after each line makes empty lines visible: "a" and "" give "a||".
    std::string out;
    for (const wxString& line : lines)
        out += std::string(line.utf8_str()) + "|";
    return out;
}

// 293 to 600 pixels wide with margins of 12: lines of at most 82 characters.
CMessageText Laid(const wxString& text)
{
    // The margins leave 600 - 2 * 12 = 576 pixels; 82 characters take 574 of them and 83 would
    // take 581.
    CMessageText t(SevenEach, 293, 600, 12);
    t.Lay(text);
    return t;
}

TEST(MessageText, short_lines_keep_the_small_frame)
{
    const CMessageText t = Laid("One line only");
    EXPECT_EQ(Joined(t.Lines()), "One line only|");
    EXPECT_EQ(t.Width(), 293);
    // 10 + 15 for the one line + 47 = 72.
    EXPECT_EQ(t.Height(10, 15, 47), 72);
}

TEST(MessageText, a_save_failure_is_shown_whole_with_its_file_and_reason)
{
    const wxString path = "/home/somebody/Documents/My Movie Collection/Reelkeeper/MyReelkeeping.reel";
    const wxString text = "Your reelkeeping\n\n" + path +
                          "\n\ncould not be replaced; it is as it was before this change, which is kept in the "
                          "working copy.\n\n" + path + ": No space left on device";
    const CMessageText t = Laid(text);
    EXPECT_GT(t.Width(), 293);
    EXPECT_LE(t.Width(), 600);
    std::string all;
    for (const wxString& line : t.Lines()) {
        EXPECT_LE(SevenEach(line), 600 - 24) << line;
        all += std::string(line.utf8_str()) + " ";
    }
    // Every word of the text is there, in its order.
    std::string words;
    // A line may break at any blank, so text and lines are both reduced to their words before they
    // are compared. This holds while no word is longer than 82 characters, as a word broken inside
    // would count as two.
    wxString flat = text;
    flat.Replace("\n", " ");
    // The last argument turns off the escape character of wxSplit, which is a backslash by
    // default.
    for (const wxString& w : wxSplit(flat, ' ', '\0'))
        if (!w.empty())
            words += std::string(w.utf8_str()) + " ";
    std::string seen;
    for (const wxString& w : wxSplit(wxString::FromUTF8(all), ' ', '\0'))
        if (!w.empty())
            seen += std::string(w.utf8_str()) + " ";
    EXPECT_EQ(seen, words);
    EXPECT_NE(all.find("No space left on device"), std::string::npos);
    // The text's own empty lines stay.
    ASSERT_GE(t.Lines().size(), 7u);
    EXPECT_EQ(t.Lines()[1], "");
    EXPECT_EQ(t.Height(10, 15, 42), 10 + 15 * (int)t.Lines().size() + 42);
}

TEST(MessageText, words_wider_than_a_line_break_after_a_slash_or_between_characters)
{
    // The path is 1 + 60 + 1 + 30 = 92 characters and breaks after its second slash. A word with
    // no such place is cut at 82: 100 gives 82 + 18, and 90 gives 82 + 8 on lines of its own after
    // "at".
    struct Row {
        const char* tag;
        std::string text;
        std::string lines;
    } rows[] = {
        {"a path", "/" + std::string(60, 'a') + "/" + std::string(30, 'b'),
         "/" + std::string(60, 'a') + "/|" + std::string(30, 'b') + "|"},
        {"no place to break", std::string(100, 'x'), std::string(82, 'x') + "|" + std::string(18, 'x') + "|"},
        {"blanks before the path", "at " + std::string(90, 'y'),
         "at|" + std::string(82, 'y') + "|" + std::string(8, 'y') + "|"},
        {"trailing blank lines", "text\n\n\n", "text|"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Joined(Laid(row.text).Lines()), row.lines) << row.tag;
}

} // namespace
