// The combo boxes' plain rules from tables: keys typed into each kind, the
// caret, the defaults and the running-time pair at the end of an edit, the
// effects of a choice on the other combos, and the pop-down list's layout,
// hit test (with the offset a thumb drag leaves) and seeking.
#include "ui/combo_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Six pixels a character, so that caret positions are easy to read.
int FakeWidth(const wxString& text) { return 6 * static_cast<int>(text.length()); }

// What a run of typed keys left behind: the text after the last key, and the answer to each key in
// order. Keeping both tells a refused key apart from one that was accepted but changed nothing.
struct Typed {
    wxString text;
    std::string verdicts; // one letter per key: a accepted, r refused (rings), i ignored, e ends the edit
};

// Types the keys one after the other into a combo of that kind holding
// `start` (selected when `selected`).
Typed TypeKeys(int kind, const std::string& start, bool selected, const std::vector<int>& keys, int year = 2026)
{
    // The text, the selection and the caret live here across the whole run: ApplyComboKey changes
    // them in place, so each key meets what the one before it left. `start` goes through
    // wxString's plain constructor, not FromUTF8, so rows keep their starting text to ASCII.
    ComboTyping typing{wxString(start), selected, 4};
    Typed out;
    for (int key : keys) {
        // The year is passed in rather than taken from the clock, so the rows about the current
        // and the next year give the same result whenever the test runs.
        ComboKeyOutcome o = ApplyComboKey(kind, typing, key, year, FakeWidth);
        // Each known verdict adds exactly one letter, so the string is as long as the key list and
        // a wrong letter's place names the key. A new verdict would need its own letter here, or
        // its key would vanish from the string.
        switch (o.m_Verdict) {
        case ComboKeyVerdict::Accept: out.verdicts += 'a'; break;
        case ComboKeyVerdict::Refuse: out.verdicts += 'r'; break;
        case ComboKeyVerdict::Ignore: out.verdicts += 'i'; break;
        case ComboKeyVerdict::EndEdit: out.verdicts += 'e'; break;
        }
    }
    // Taken after the last key, so a refused key in the middle shows only in the verdicts.
    out.text = typing.m_Text;
    return out;
}

// One key per byte, which suits ASCII only: where char is signed, a byte past 0x7F would become a
// negative key. Rows with such characters therefore list their key codes as numbers.
std::vector<int> Keys(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }

TEST(ComboTyping, each_kind_takes_the_keys_its_rule_allows)
{
    // One row is one fresh combo: the kind, its starting text and selection, the keys, then the
    // expected text and verdicts.
    struct Case {
        const char* tag;
        int kind;
        const char* start;
        bool selected;
        std::vector<int> keys;
        const char* text;
        // One letter per key, in order. For "1+.+" the 1 and the + are accepted, the . is refused
        // because a mark stands before it, and the last + is refused for the same reason, as the
        // refused . was never added: "1+" and "aarr".
        const char* verdicts;
    } cases[] = {
        {"studio: letters typed in lower case", 215, "- unspecified -", true, Keys("Abc"), "abc", "aaa"},
        {"seasons: a leading - rings", 216, "", true, Keys("-"), "", "r"},
        {"seasons: 3-5 then a second - rings", 216, "", true, Keys("3-5-"), "3-5", "aaar"},
        {"seasons: - right after the selection rings", 216, "2", true, Keys("-"), "2", "r"},
        {"episodes: 1.8", 217, "", true, Keys("1.8"), "1.8", "aaa"},
        {"episodes: 5.1+5.2+5.3", 217, "", true, Keys("5.1+5.2+5.3"), "5.1+5.2+5.3", "aaaaaaaaaaa"},
        {"episodes: a mark after a mark rings", 217, "", true, Keys("1+.+"), "1+", "aarr"},
        {"episodes: all from a selected text", 217, "1.8", true, Keys("all"), "all", "aaa"},
        {"episodes: a after digits rings", 217, "", true, Keys("1a"), "1", "ar"},
        {"episodes: l only after a or al", 217, "", true, Keys("l"), "", "r"},
        {"episodes: an empty text takes a mark", 217, "", false, Keys("+"), "+", "a"},
        {"year: 1899 rings at the fourth digit", 806, "????", true, Keys("1899"), "189", "aaar"},
        {"year: 1900 is the first year", 806, "????", true, Keys("1900"), "1900", "aaaa"},
        {"year: the current year is accepted", 806, "????", true, Keys("2026"), "2026", "aaaa"},
        {"year: next year rings", 806, "????", true, Keys("2027"), "202", "aaar"},
        {"year: a fifth digit rings", 806, "????", true, Keys("19991"), "1999", "aaaar"},
        {"minutes: 60 rings at the 0", 805, "??", true, Keys("60"), "6", "ar"},
        {"minutes: 59 then a third digit", 805, "??", true, Keys("591"), "59", "aar"},
        {"hours: two digits at most", 804, "??", true, Keys("123"), "12", "aar"},
        {"discs: letters ring", 803, "??", true, Keys("x"), "??", "r"},
        {"pack name: any character", 801, "", true, Keys("Box 1!"), "box 1!", "aaaaaa"},
        {"free text keeps its case rule", 901, "", true, Keys("Ann"), "ann", "aaa"},
        {"backspace removes the last character", 215, "abc", false, {8, 8}, "a", "aa"},
        {"delete on a selected text empties it", 215, "abc", true, {127}, "", "a"},
        {"backspace on an empty text", 215, "", false, {8}, "", "a"},
        {"enter and escape end the edit", 215, "ab", false, {13}, "ab", "e"},
        {"escape ends too", 804, "1", false, {27}, "1", "e"},
        {"the month combo ignores every key", 151, "JAN", false, {'a', 13, 27, 8}, "JAN", "iiii"},
        {"keys of 256 and more are ignored", 215, "ab", false, {256, 315}, "ab", "ii"},
        {"the free text takes any letter", 901, "", true,
         {TypedCharacterKey(0x141), 'u', TypedCharacterKey(0x4E2D)}, "\xC5\x81u\xE4\xB8\xAD", "aaa"},
        {"a location takes a typed euro sign", 802, "shelf ", false, {TypedCharacterKey(0x20AC)},
         "shelf \xE2\x82\xAC", "a"},
        {"a studio takes Cyrillic, in its own case", 215, "", true, {TypedCharacterKey(0x41C), TypedCharacterKey(0x43E)},
         "\xD0\x9C\xD0\xBE", "aa"},
        {"a number box rings at a letter beyond Latin-1", 803, "??", true, {TypedCharacterKey(0x20AC)}, "??", "r"},
        {"but no surrogate or code past Unicode", 901, "a", false,
         {kWideCharacterKey + 0xD800, kWideCharacterKey + 0x110000, -1}, "a", "iii"},
        {"a control character rings", 215, "ab", false, {9, 1}, "ab", "rr"},
        {"the value-list separator 0xA4 rings", 301, "", true, {0xA4}, "", "r"},
        {"a Latin-1 letter is typed", 215, "", true, {0xE9}, "\xC3\xA9", "a"},
    };
    for (const Case& c : cases) {
        const Typed t = TypeKeys(c.kind, c.start, c.selected, c.keys);
        // The expected text holds UTF-8 bytes, so it must be decoded as UTF-8 before it is
        // compared, whatever the locale. The checks don't stop the loop, so one run reports every
        // failing row by its tag.
        EXPECT_EQ(t.text, wxString::FromUTF8(c.text)) << c.tag;
        EXPECT_EQ(t.verdicts, c.verdicts) << c.tag;
    }
}

TEST(ComboTyping, the_caret_follows_the_text_and_a_selection_is_replaced)
{
    // The whole default text is selected and the caret is at 4, the left margin that the positions
    // below are counted from.
    ComboTyping typing{"- unspecified -", true, 4};
    ApplyComboKey(215, typing, 'w', 2026, FakeWidth);
    // The first accepted key replaces the selected text and ends the selection. If it stayed set,
    // the 'b' below would replace the "w" instead of following it.
    EXPECT_FALSE(typing.m_Selected);
    EXPECT_EQ(typing.m_Text, "w");
    // One character of 6 pixels after the margin of 4 gives 10; with "wb" it is 12 + 4 = 16, and
    // the backspace (key 8) brings it back to 10.
    EXPECT_EQ(typing.m_CaretX, 6 + 4);
    ApplyComboKey(215, typing, 'b', 2026, FakeWidth);
    EXPECT_EQ(typing.m_CaretX, 12 + 4);
    ApplyComboKey(215, typing, 8, 2026, FakeWidth);
    EXPECT_EQ(typing.m_CaretX, 6 + 4);
    // A refused key leaves the caret where it was.
    ComboTyping year{"19", false, 16};
    ApplyComboKey(806, year, 'x', 2026, FakeWidth);
    // 16 is the end of "19": two characters of 6 pixels and the margin of 4.
    EXPECT_EQ(year.m_CaretX, 16);
    EXPECT_EQ(year.m_Text, "19");
}

TEST(ComboTyping, replacing_seasons_or_episodes_sets_the_other_back)
{
    // `partner` is the kind of combo that has to be set back, or 0 for none. Kinds 216 and 217
    // name each other, but only when the key replaces a selected text; adding to an unselected "2"
    // leaves the other alone.
    struct Case {
        int kind;
        bool selected;
        int partner;
    } cases[] = {{216, true, 217}, {217, true, 216}, {216, false, 0}, {215, true, 0}};
    for (const Case& c : cases) {
        // Built anew for each row, because the key changes the text and ends the selection that
        // the next row depends on.
        ComboTyping typing{"2", c.selected, 4};
        EXPECT_EQ(ApplyComboKey(c.kind, typing, '1', 2026, FakeWidth).m_ResetPartner, c.partner) << c.kind;
    }
}

TEST(ComboEndEdit, an_empty_text_or_a_short_year_falls_back_to_the_default)
{
    struct Case {
        int kind;
        const char* text;
        const char* result;
        bool clearMonth;
    } cases[] = {
        {215, "", "- unspecified -", false},
        {215, "disney", "disney", false},
        {806, "20", "????", true},
        {806, "", "????", true},
        {806, "1999", "1999", false},
        {804, "", "??", false},
        {901, "", "", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check below passes only if
        // EndEditText writes the flag in both directions, false as well as true.
        bool clearMonth = !c.clearMonth;
        EXPECT_EQ(EndEditText(c.kind, c.text, ComboDefaultText(c.kind), &clearMonth), c.result) << c.kind << c.text;
        EXPECT_EQ(clearMonth, c.clearMonth) << c.kind << c.text;
    }
}

TEST(ComboEndEdit, the_running_time_parts_are_both_numbers_or_both_unknown)
{
    // `edited` is the box whose edit ends and `other` is its partner; the After fields are what
    // the two must hold once they are settled together.
    struct Case {
        const char* tag;
        const char* edited;
        const char* other;
        const char* editedAfter;
        const char* otherAfter;
        bool otherChanged, otherHighlighted;
    } cases[] = {
        {"hours typed, minutes unknown: minutes 0", "2", "??", "2", "0", true, true},
        {"hours cleared, minutes 0: both unknown", "??", "0", "??", "??", true, false},
        {"hours 0 with minutes unknown: unknown", "0", "??", "??", "??", false, false},
        {"hours 0 with minutes 0: both unknown", "0", "0", "??", "??", true, false},
        {"minutes 30 left, hours unknown: hours 0", "??", "30", "0", "30", false, false},
        {"both numbers stay", "1", "45", "1", "45", false, false},
        {"hours 0 and minutes 30 stay", "0", "30", "0", "30", false, false},
        {"both unknown stay", "??", "??", "??", "??", false, false},
    };
    for (const Case& c : cases) {
        const RunningTimePair p = ResolveRunningTimePair(c.edited, c.other);
        EXPECT_EQ(p.m_This, c.editedAfter) << c.tag;
        EXPECT_EQ(p.m_Other, c.otherAfter) << c.tag;
        EXPECT_EQ(p.m_OtherChanged, c.otherChanged) << c.tag;
        // The highlight has a meaning only for a box that was changed, so an unchanged partner's
        // flag is not checked.
        if (c.otherChanged) {
            EXPECT_EQ(p.m_OtherHighlighted, c.otherHighlighted) << c.tag;
        }
    }
    EXPECT_EQ(RunningTimePartner(804), 805);
    EXPECT_EQ(RunningTimePartner(805), 804);
    // 0 means no partner: the year box does not belong to the running-time pair.
    EXPECT_EQ(RunningTimePartner(806), 0);
}

TEST(ComboEffects, a_choice_sets_back_the_filters_that_exclude_it)
{
    using E = ComboSiblingEffect;
    // An effect is the kind of combo it acts on, the condition for it and the action. Both of
    // these reset their combo, and only if it is highlighted.
    const E location{62, E::IfHighlighted, E::Reset}, videoFile{56, E::IfShowsVideoFile, E::Reset};
    struct Case {
        const char* tag;
        int kind, value;
        const char* text;
        // Compared as whole vectors, so order and number count too: where both effects apply, the
        // location comes before the video file.
        std::vector<E> effects;
    } cases[] = {
        {"status owned keeps both", 6, 1, "owned", {}},
        {"status loaned resets both", 6, 2, "loaned", {location, videoFile}},
        {"status any resets both", 6, 0, "- any status -", {location, videoFile}},
        {"a location drops the video file", 62, 3, "shelf", {videoFile}},
        {"any location keeps it", 62, 0, "- any location -", {}},
        {"video file drops the location", 56, 9, "{ video file }", {location}},
        {"another media type keeps it", 56, 2, "DVD R1", {}},
        {"other kinds do nothing", 57, 4, "english", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceEffects(c.kind, c.value, c.text), c.effects) << c.tag;
}

TEST(ComboEffects, committing_a_month_seasons_or_episodes_touches_its_partner)
{
    using E = ComboSiblingEffect;
    // A month with a value other than 0 gives the year combo the current year, but only if that
    // combo is not highlighted. The season and episode effects below have the opposite condition.
    EXPECT_EQ(CloseEffects(151, 3), (std::vector<E>{{806, E::IfNotHighlighted, E::SetCurrentYear}}));
    EXPECT_TRUE(CloseEffects(151, 0).empty());
    // Seasons and episodes exclude each other, so each resets the other. Value 0 has no effect,
    // which keeps a combo going back to its default from disturbing its partner.
    EXPECT_EQ(CloseEffects(216, 2), (std::vector<E>{{217, E::IfHighlighted, E::Reset}}));
    EXPECT_EQ(CloseEffects(217, 1), (std::vector<E>{{216, E::IfHighlighted, E::Reset}}));
    EXPECT_TRUE(CloseEffects(217, 0).empty());
    EXPECT_TRUE(CloseEffects(7, 3).empty());

    // The mode that follows depends on both the pack choice and the mode before it. In these rows
    // choice 0 leads to 4 or 7 and choice 3 to 5 or 8: with choice 0, mode 5 becomes 4, but 4
    // itself moves on to 7.
    struct Mode {
        int pack, mode, next;
    } modes[] = {{0, 5, 4}, {0, 8, 7}, {0, 4, 7}, {3, 4, 5}, {3, 7, 8}, {3, 5, 8}};
    for (const Mode& m : modes)
        EXPECT_EQ(PackChoiceEditorMode(m.pack, m.mode), m.next) << m.pack << " " << m.mode;
}

TEST(ComboCycle, tab_moves_the_edit_through_the_boxes_and_stops_at_the_ends)
{
    // `edited` is a box index from 0, -1 when no combo is edited, or -2 when one outside the cycle
    // is. In `next`, -1 means no box, which is also the answer for an empty cycle, where index 0
    // would not exist.
    struct Case {
        const char* tag;
        int count, edited;
        bool backward;
        int next;
    } cases[] = {
        {"none edited: the first", 6, -1, false, 0},
        {"none edited, backward: the last", 6, -1, true, 5},
        {"the next box", 6, 2, false, 3},
        {"the previous box", 6, 2, true, 1},
        {"past the last: none", 6, 5, false, -1},
        {"before the first: none", 6, 0, true, -1},
        {"another combo edited: nothing", 6, -2, false, -1},
        {"no boxes", 0, -1, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCycledBox(c.count, c.edited, c.backward), c.next) << c.tag;
}

TEST(PopDownLayout, short_lists_fit_and_long_ones_scroll_with_the_highlight_third)
{
    // The heights follow 16 pixels a row plus 3: 4 rows give 67, 5 give 83 and an empty list 3.
    // The content is 2 pixels narrower than the list, or 19 with a scroll bar, so 150 leaves 148
    // or 131.
    struct Case {
        const char* tag;
        int width, rows, highlight;
        // `first` is the highlight less 2, held between 0 and the rows less a page. With 21 rows,
        // highlight 10 gives 8, highlight 18 gives 16, and highlight 20 would give 18 but stops at
        // 21 - 5 = 16.
        int perPage, height, content, first;
        bool bar;
    } cases[] = {
        {"three entries and the default", 150, 4, 0, 4, 67, 148, 0, false},
        {"five rows fit", 150, 5, 4, 5, 83, 148, 0, false},
        {"six rows scroll", 150, 6, 0, 5, 83, 131, 0, true},
        {"the 10th of 20 entries is the third row", 150, 21, 10, 5, 83, 131, 8, true},
        {"highlight 2 stays at the top", 150, 21, 2, 5, 83, 131, 0, true},
        {"highlight 3 scrolls one row", 150, 21, 3, 5, 83, 131, 1, true},
        {"near the end the last page", 150, 21, 18, 5, 83, 131, 16, true},
        {"the last entry", 150, 21, 20, 5, 83, 131, 16, true},
        {"nothing highlighted", 150, 21, -1, 5, 83, 131, 0, true},
        {"an empty list", 150, 0, 0, 0, 3, 148, 0, false},
    };
    for (const Case& c : cases) {
        const PopDownLayout l = LayoutPopDown(c.width, c.rows, c.highlight);
        EXPECT_EQ(l.m_RowsPerPage, c.perPage) << c.tag;
        EXPECT_EQ(l.m_ClientHeight, c.height) << c.tag;
        EXPECT_EQ(l.m_ContentWidth, c.content) << c.tag;
        EXPECT_EQ(l.m_FirstRow, c.first) << c.tag;
        EXPECT_EQ(l.m_Scrollbar, c.bar) << c.tag;
        // The bar's position is checked only where there is a bar; for a width of 150 it starts at
        // 132.
        if (c.bar) {
            EXPECT_EQ(l.m_ScrollbarX, c.width - 18) << c.tag;
        }
    }
}

TEST(PopDownHitTest, the_row_under_the_pointer_follows_a_thumb_drag_offset)
{
    // In order: content width, client height, rows per page, pixel offset, first row, number of
    // entries, and whether the default entry is pinned on top. The sizes are those LayoutPopDown
    // gives for 21 rows in a width of 150.
    PopDownGeometry scrolled{131, 83, 5, 0, 7, 21, true};
    PopDownGeometry dragged = scrolled;
    dragged.m_PixelOffset = -8; // half a row up, as a thumb drag leaves it
    PopDownGeometry unpinned = scrolled;
    unpinned.m_Pinned = false; // the day count and the editor's media type
    PopDownGeometry unpinnedDragged = dragged;
    unpinnedDragged.m_Pinned = false;
    // Four rows that all fit: no scroll bar, hence the wider content of 148, and a height of 4 *
    // 16 + 3 = 67.
    PopDownGeometry shortList{148, 67, 4, 0, 0, 4, true};
    struct Case {
        const char* tag;
        // A reference, so the geometries above have to be named variables that outlive the table.
        const PopDownGeometry& g;
        int x, y;
        // A row is counted from the top of the list on screen, an entry from the start of the
        // data: with first row 7, row 1 is entry 8. A pinned row 0 is entry 0 instead of 7.
        // Outside the list the row is -999 and the entry -1.
        int row, entry;
    } cases[] = {
        {"the pinned default entry", scrolled, 10, 5, 0, 0},
        {"the pinned row over a dragged list", dragged, 10, 15, 0, 0},
        {"second row", scrolled, 10, 20, 1, 8},
        {"second row, dragged: the row drawn there", dragged, 10, 20, 1, 8},
        {"lower half of the second row, dragged", dragged, 10, 25, 2, 9},
        {"fifth row", scrolled, 10, 70, 4, 11},
        {"the bottom margin is the last row", scrolled, 10, 81, 4, 11},
        {"dragged: the sixth, partly shown row", dragged, 10, 78, 5, 12},
        {"below the list", scrolled, 10, 82, -999, -1},
        {"left of the list", scrolled, -1, 20, -999, -1},
        {"right of the rows", scrolled, 134, 20, -999, -1},
        {"the right margin still counts", scrolled, 133, 20, 1, 8},
        {"no pinned row: the top row scrolls", unpinned, 10, 5, 0, 7},
        {"no pinned row, dragged: the top row's lower half", unpinnedDragged, 100, 5, 0, 7},
        {"no pinned row, dragged: the next row", unpinnedDragged, 100, 10, 1, 8},
        {"short list: last row and margin", shortList, 10, 65, 3, 3},
    };
    for (const Case& c : cases) {
        // An offset of -8 draws the list 8 pixels higher, so y 25 hits what would be at 33
        // undragged: row 2, not row 1. The pinned row does not move, so y 15 is still row 0 there.
        const int row = PopDownRowAt(c.g, c.x, c.y);
        EXPECT_EQ(row, c.row) << c.tag;
        // Uses the row just found, not the expected one, so the two functions are tested as a
        // chain, including the -999 of a miss, which must become entry -1.
        EXPECT_EQ(PopDownEntryAt(c.g, row), c.entry) << c.tag;
    }
    // The list's last page leaves no row past the end under the pointer.
    PopDownGeometry end{131, 83, 5, -8, 16, 21, true};
    // The same point gives row 5 in the dragged list above. Here the first row is 16, so row 5
    // would be entry 21 of a list that ends at 20, and the answer is held to row 4.
    EXPECT_EQ(PopDownRowAt(end, 10, 78), 4);
}

TEST(PopDownSeek, typing_scrolls_to_the_first_entry_that_starts_with_the_text)
{
    // The seek relies on sorted entries. The accented name has to stand before "french", where it
    // belongs once its accent is ignored.
    std::vector<wxString> languages;
    for (const char* l : {"- silent -", "danish", "dutch", "english", "fran\xC3\xA7" "ais", "french", "german",
                          "italian", "japanese", "spanish", "swedish"})
        languages.push_back(wxString::FromUTF8(l));
    // Hands out an entry by its index without a range check, so the seek may ask only for 0 to n -
    // 1, even when the typed text sorts after every entry.
    auto text = [&](int p) { return languages[p]; };
    const int n = static_cast<int>(languages.size());
    struct Case {
        const char* tag;
        const char* typed;
        // `match` is set only by a whole name, -1 otherwise, while `first` follows any beginning.
        // "fr" finds entry 4, and two rows above it gives 2. "zulu" sorts after all 11 entries, so
        // the list stops at its last page, 11 - 5 = 6.
        int match, first;
    } cases[] = {
        {"f and r: the first language starting with fr", "fr", -1, 2},
        {"the whole name makes it the value", "french", 5, 3},
        {"accents are ignored while seeking", "fra", -1, 2},
        {"an accented name matched whole", "fran\xC3\xA7" "ais", 4, 2},
        {"upper case typed is the same key", "German", 6, 4},
        {"between two entries: the place it would be", "e", -1, 1},
        {"before every entry", "a", -1, 0},
        {"after every entry: the end of the list", "zulu", -1, 6},
    };
    for (const Case& c : cases) {
        const PopDownSeek s = SeekPopDown(text, n, true, wxString::FromUTF8(c.typed));
        EXPECT_EQ(s.m_Match, c.match) << c.tag;
        EXPECT_EQ(s.m_FirstRow, c.first) << c.tag;
    }
    // Without a default entry the first row can match; a short list stays at its top.
    const std::vector<wxString> media = {"bluray", "dvd r1", "dvd r2", "vhs pal"};
    const PopDownSeek s = SeekPopDown([&](int p) { return media[p]; }, 4, false, "bluray");
    EXPECT_EQ(s.m_Match, 0);
    EXPECT_EQ(s.m_FirstRow, 0);
    // "vhs" begins entry 3, and two rows above it would be 1, but all four entries fit on one
    // page, so the list does not scroll.
    EXPECT_EQ(SeekPopDown([&](int p) { return media[p]; }, 4, false, "vhs").m_FirstRow, 0);
}

} // namespace
