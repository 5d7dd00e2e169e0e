// The description box's wrapping and size: paragraphs, long words, and the
// second, narrower wrap when the text needs the scroll bar. Text is measured
// at 10 pixels a character.
#include "pages/description_logic.h"

#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

namespace {

int Measure(const wxString& s) { return 10 * static_cast<int>(s.length()); }

TEST(DescriptionWrap, breaks_at_blanks_and_line_feeds)
{
    struct Row {
        const char* tag;
        const char* text;
        int textWidth;
        std::vector<wxString> lines;
    };
    const Row rows[] = {
        // A line holds what measures at most textWidth - 5: 9 characters at 95.
        {"fits", "one two", 95, Lines({"one two"})},
        {"breaks at the last blank", "one two three four", 95, Lines({"one two", "three", "four"})},
        {"an empty line between paragraphs", "first\n\nsecond", 95, Lines({"first", "", "second"})},
        {"a word longer than the line stays whole", "tiny extraordinarily x", 95,
         Lines({"tiny", "extraordinarily", "x"})},
        {"a long first word", "extraordinarily", 95, Lines({"extraordinarily"})},
        {"a trailing line feed ends with an empty line", "end\n", 95, Lines({"end", ""})},
        {"exactly the width", "123456789", 95, Lines({"123456789"})},
        {"a line feed after a wrap", "aaaa bbbb cccc\ndd", 95, Lines({"aaaa bbbb", "cccc", "dd"})},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WrapDescription(r.text, r.textWidth, Measure), r.lines) << r.tag;
}

TEST(DescriptionLayout, empty_text_gives_no_box)
{
    const DescriptionLayout l = ComputeDescriptionLayout("", 200, 100, Measure);
    EXPECT_EQ(l.m_BoxHeight, 0);
    EXPECT_TRUE(l.m_Lines.empty());
}

TEST(DescriptionLayout, a_text_one_line_too_tall_wraps_narrower_and_scrolls)
{
    // Width 102: text width 100, 9 characters a line ("aaaa bbbb").
    const wxString text = "aaaa bbbb cccc dddd eeee ffff";
    DescriptionLayout l = ComputeDescriptionLayout(text, 102, 12 * 3 + 5, Measure);
    EXPECT_FALSE(l.m_Scrolls) << "three lines fit in 41 pixels exactly";
    EXPECT_EQ(l.m_TextWidth, 100);
    EXPECT_EQ(l.m_Lines.size(), 3u);
    EXPECT_EQ(l.m_BoxHeight, 41);
    EXPECT_EQ(l.m_ShownLines, 3);
    EXPECT_EQ(l.m_BufferLines, 3);

    l = ComputeDescriptionLayout(text, 102, 12 * 3 + 4, Measure);
    EXPECT_TRUE(l.m_Scrolls);
    EXPECT_EQ(l.m_TextWidth, 82) << "18 pixels narrower beside the scroll bar";
    EXPECT_EQ(l.m_Lines.size(), 6u) << "the narrower wrap has more lines";
    EXPECT_EQ(l.m_ShownLines, 2);
    EXPECT_EQ(l.m_BoxHeight, 12 * 2 + 5);
    EXPECT_EQ(l.m_BufferLines, 3);

    // No room at all still shows one line with its bar.
    l = ComputeDescriptionLayout(text, 102, -40, Measure);
    EXPECT_TRUE(l.m_Scrolls);
    EXPECT_EQ(l.m_ShownLines, 1);
    EXPECT_EQ(l.m_BoxHeight, 17);
}

} // namespace
