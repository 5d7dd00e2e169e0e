// The video editor without its window: the display texts of the view modes,
// the combos and buttons of every mode and where they stand, the elements
// grid, the window's height and scroll bar, the paint plan with its wrapped
// values and backgrounds, and the Tab/Enter highlight of the button row.
#include "pages/media_editor_layout.h"

#include "app/valuelists.h"
#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>

namespace {

// The separator as a wxString, so that it can be appended to the items below. It closes an item
// rather than standing between two.
const wxString kSep(ValueListSeparator);

// A value list from its items: List({"a", "b"}) is "a¤b¤".
wxString List(std::initializer_list<const char*> items)
{
    // The last item gets its separator as well. That keeps three cases apart: no items give an
    // empty text, one empty item gives a lone separator, and List({" "}) holds a single blank
    // item, which the display texts treat as "nothing chosen".
    wxString out;
    for (const char* i : items)
        out += wxString(i) + kSep;
    return out;
}

// Numbers the items from 1, so the last item of Repeat("Language", 30) is "Language 30" and a test
// can tell which line a combo was filled from.
wxString Repeat(const char* item, int n)
{
    wxString out;
    for (int i = 0; i < n; ++i)
        out += wxString::Format("%s %d", item, i + 1) + kSep;
    return out;
}

// Fixed-pitch text: 6 pixels a character in the normal weight, 7 in bold.
int Normal(const wxString& s) { return 6 * static_cast<int>(s.length()); }
// Frame labels and wrapped values are measured with this one. "Language(s)" has 11 characters and
// so is 77 wide, the number behind many of the expected positions below.
int Bold(const wxString& s) { return 7 * static_cast<int>(s.length()); }

// Gives the one set of measures shared by the tests. Each environment stores its address, so it
// has to outlive them; a static local does, and it is built just once. The 13 is the height of a
// text line, from which the labels' vertical offset is worked out.
const MediaEditorMeasures& Measures()
{
    static const MediaEditorMeasures m = MeasureMediaEditor(Normal, Bold, 13);
    return m;
}

// Makes the surroundings of a layout: text measures, a substitute for button measuring and the two
// shop prices in cents. A price of 0 means that the shop has no offer, so the defaults show no
// shop button.
MediaEditorEnvironment Env(int price12 = 0, int price13 = 0)
{
    MediaEditorEnvironment env;
    env.m_Measures = &Measures();
    // A button with one caption is 7 pixels a character plus 20: "Cancel" is 62 wide. With a
    // second caption, such as a price, the width is fixed at 199, so positions of shop buttons
    // don't depend on the price text.
    env.m_ButtonWidth = [](int, const wxString& caption, const wxString& second) {
        return second.empty() ? 7 * static_cast<int>(caption.length()) + 20 : 199;
    };
    env.m_Price12 = price12;
    env.m_Price13 = price13;
    return env;
}

// A content with one edit row, as the loading leaves a single video.
CEditorContent Single(int mode)
{
    // Row 0 of m_EditView is the row being edited, and the tests change it further. Languages and
    // sounds are parallel lists, item i of one belonging to item i of the other. Subtitles and
    // details stay empty, which lets the tests see how an empty list is laid out.
    CEditorContent c;
    c.m_Mode = mode;
    c.m_EditView.resize(1);
    c.m_MediaTypeText = "DVD";
    c.m_EditView[0].m_LanguageValues = List({"English"});
    c.m_EditView[0].m_SoundValues = List({"Dolby"});
    return c;
}

// An owned or store pack of n elements, the second one current.
CEditorContent Pack(int mode, int n)
{
    // Starts from the single video, so row 0 remains the pack's own edit row; resize() keeps it
    // and adds rows 1 to n for the elements. m_EditedPackRow only has to be non-negative here:
    // tests set it to -1 for a pack that doesn't exist yet.
    CEditorContent c = Single(mode);
    c.m_EditedPackRow = 4;
    c.m_ElementCount = n;
    c.m_EditView.resize(n + 1);
    for (int i = 1; i <= n; ++i) {
        // Element i is linked to row 100 + i, and m_EditorMovie below uses the same numbering.
        // With five elements the current one is 2 and the movie 102, which lets the layout find
        // the grid row to select. With no elements the movie is 100 and matches no row.
        c.m_EditView[i].m_LinkedRow = 100 + i;
        c.m_EditView[i].m_LanguageValues = List({"English"});
        c.m_EditView[i].m_SoundValues = List({" "});
    }
    c.m_CurrentElement = n >= 2 ? 2 : n;
    c.m_EditorMovie = 100 + c.m_CurrentElement;
    c.m_StudioText = "Studio";
    return c;
}

// Looks a control up by id and kind and lets the test go on when it is absent. The reference
// points into the layout, so the layout must live as long as the reference is used. To check that
// a control is absent, call Find directly, since this helper records a failure.
const EditorControl& Control(const MediaEditorLayout& l, int id, EditorControlKind kind = EditorControlKind::Combo)
{
    const EditorControl* c = l.Find(id, kind);
    if (!c) {
        ADD_FAILURE() << "no control " << id;
        static const EditorControl none;
        return none;
    }
    return *c;
}

// Collects the labels in the order in which the layout lists its frames. Comparing the result
// checks the order and the absence of further frames, not just that the labels exist.
std::vector<wxString> FrameLabels(const MediaEditorLayout& l)
{
    std::vector<wxString> out;
    for (const EditorFrame& f : l.m_Frames)
        out.push_back(f.m_Label);
    return out;
}

// Returns the first frame with exactly this label. View modes and edit forms use different labels
// for the same list, "Sound: Language(s)" against "Language(s)". As with Control, the reference is
// into the layout; a temporary layout may be passed only if the result is used up within the same
// statement.
const EditorFrame& FrameNamed(const MediaEditorLayout& l, const wxString& label)
{
    for (const EditorFrame& f : l.m_Frames)
        if (f.m_Label == label)
            return f;
    ADD_FAILURE() << "no frame " << label.utf8_string();
    static const EditorFrame none;
    return none;
}

TEST(MediaEditorTexts, display_texts_read_as_the_editor_shows_them)
{
    // The text is held as a function, so it is computed inside the loop, next to the tag that
    // names the row in a failure message.
    struct Row {
        const char* tag;
        std::function<wxString()> text;
        const char* shown;
    };
    // Dates leave 13 places per year, with remainder 0 for "no month". December 1999 is 1999 x 13
    // + 12 = 25999, and dividing by 13 gives 1999 again with remainder 12. In the sound rows the
    // tracks are grouped by format: English and French both have A and are joined, German has B. A
    // track without a sound item, or with a blank one, counts as unspecified. Details are joined
    // only when neighbours have the same prefix before the colon.
    const Row rows[] = {
        // Seasons of a series.
        {"one season", [] { return SeasonsDisplayText("S3"); }, "season 3"},
        {"a range of seasons", [] { return SeasonsDisplayText("S2-4"); }, "seasons 2 to 4"},
        {"a two-digit season reads as plural", [] { return SeasonsDisplayText("S10"); }, "seasons 10"},
        {"the whole series", [] { return SeasonsDisplayText("all"); }, "complete series"},
        {"nothing given", [] { return SeasonsDisplayText(""); }, "various episodes"},
        {"an episodes text stays", [] { return SeasonsDisplayText("1+2+3"); }, "1+2+3"},
        // Disc counts.
        {"two discs", [] { return MediaTypeDisplayText(2, "DVD"); }, "2 x DVD"},
        {"no disc count", [] { return MediaTypeDisplayText(0, "DVD"); }, "DVD"},
        // Running times.
        {"one hour", [] { return RunningTimeDisplayText(60); }, "1 hour"},
        {"one hour one minute", [] { return RunningTimeDisplayText(61); }, "1 hour 01 minute"},
        {"hours and minutes", [] { return RunningTimeDisplayText(125); }, "2 hours 05 minutes"},
        {"minutes only lose the leading blank", [] { return RunningTimeDisplayText(45); }, "45 minutes"},
        {"whole hours", [] { return RunningTimeDisplayText(180); }, "3 hours"},
        {"no running time", [] { return RunningTimeDisplayText(0); }, ""},
        // Release dates: year * 13 + month.
        {"year only", [] { return ReleaseDateDisplayText(2005 * 13); }, "2005"},
        {"month and year", [] { return ReleaseDateDisplayText(2005 * 13 + 1); }, "JAN 2005"},
        {"december", [] { return ReleaseDateDisplayText(1999 * 13 + 12); }, "DEC 1999"},
        {"a month without a year", [] { return ReleaseDateDisplayText(7); }, ""},
        // Sound: tracks of the same format are joined.
        {"two formats",
         [] { return SoundDisplayText(List({"English", "French", "German"}), List({"A", "A", "B"})); },
         "A: English + French, B: German"},
        {"silent and unspecified", [] { return SoundDisplayText(List({" "}), List({" "})); }, "unspecified: silent"},
        {"a sound list shorter than the languages",
         [] { return SoundDisplayText(List({"English", "French"}), List({"DTS"})); },
         "DTS: English, unspecified: French"},
        // Subtitles and details.
        {"subtitles", [] { return ListDisplayText(List({"English", "French"})); }, "English, French"},
        {"no subtitle", [] { return ListDisplayText(List({" "})); }, ""},
        {"merged details",
         [] { return DetailsDisplayText(List({"bonus: making of", "bonus: trailer", "disc: 2"})); },
         "bonus: making of + trailer, disc: 2"},
        {"details of one prefix stay", [] { return DetailsDisplayText(List({"bonus: trailer", "widescreen"})); },
         "bonus: trailer, widescreen"},
        {"a video's details keep their case", [] { return DetailsDisplayText(List({"thx", "disc: 1"})); },
         "thx, disc: 1"},
        {"merging three in a row",
         [] { return MergeDetailPrefixes("bonus: a, bonus: b, bonus: c, disc: 2, disc: 3"); },
         "bonus: a + b + c, disc: 2 + 3"},
        // Pack details are upper-cased before the merging.
        {"pack details", [] { return PackDetailsDisplayText(List({"bonus: a", "bonus: b", "thx"})); },
         "BONUS: a + b, THX"},
        {"pack packaging and discs",
         [] { return PackDetailsDisplayText(List({"packaging: box", "disc: 4", "disc: 5"})); },
         "PACKAGING: box, DISC: 4 + 5"},
        {"the one-blank pack list", [] { return PackDetailsDisplayText(List({" "})); }, ""},
        // Frame titles.
        {"pack title", [] { return PackFrameTitle(5, "Name"); }, "5-pack   Name"},
        {"pack title recounted", [] { return ReplacePackTitleCount("5-pack   Name", 4); }, "4-pack   Name"},
        {"a title without a count", [] { return ReplacePackTitleCount("Movie", 4); }, "Movie"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text(), r.shown) << r.tag;
}

TEST(MediaEditorTexts, combo_values_and_dropped_list_items)
{
    // Here the values are computed while the table is built, so the rows are plain pairs of texts.
    struct Row {
        const char* tag;
        wxString value;
        wxString expected;
    };
    // A running time of 125 splits into 125 / 60 = 2 and the remainder 5, shown as "05". Zero
    // leaves both combos empty, while 120 still shows "00". Seasons and episodes come from one
    // text, and the leading S decides which combo gets it. Dropping an item must leave the
    // remaining list closed by its separator; with an empty last item only one separator goes.
    const Row rows[] = {
        {"hours", HoursComboText(125), "2"},
        {"minutes with a leading zero", MinutesComboText(125), "05"},
        {"no running time: no hours", HoursComboText(0), ""},
        {"no running time: no minutes", MinutesComboText(0), ""},
        {"whole hours show 00 minutes", MinutesComboText(120), "00"},
        {"discs", DiscComboText(3), "3"},
        {"no disc count", DiscComboText(0), ""},
        {"year", YearComboText(2005 * 13 + 3), "2005"},
        {"month", MonthComboText(2005 * 13 + 3), "MAR"},
        {"no month", MonthComboText(2005 * 13), ""},
        {"seasons after the S", SeasonsComboText("S2-4"), "2-4"},
        {"no seasons for episodes", SeasonsComboText("1+2"), ""},
        {"episodes", EpisodesComboText("1+2"), "1+2"},
        {"no episodes for seasons", EpisodesComboText("S3"), ""},
        {"the last item goes", DropLastListItem(List({"English", "French"})), List({"English"})},
        {"a one-character last item", DropLastListItem(List({"a", "b"})), List({"a"})},
        // An empty item is what adding a line appends when no candidate is left.
        {"an empty last item", DropLastListItem(List({"a", ""})), List({"a"})},
        {"the only item", DropLastListItem(List({"English"})), ""},
        {"an empty list", DropLastListItem(""), ""},
        {"a last item without its separator", DropLastListItem(List({"a"}) + "b"), List({"a"})},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.value, r.expected) << r.tag;
}

TEST(MediaEditorLayout, new_video_form_stands_in_its_columns)
{
    // 95 minutes should appear as 1 and 35 in the two time combos, and the date as MAY and 2001.
    CEditorContent c = Single(AddNewVideo);
    c.m_EditView[0].m_RunningTime = 95;
    c.m_ReleaseDate = 2001 * 13 + 5;
    const MediaEditorLayout l = LayOutMediaEditor(c, Env());
    ASSERT_FALSE(l.m_ShowsPack);
    struct Expected {
        int id;
        int x, y, width;
        const char* value;
    };
    // D2 = 2 x 6 + 9 = 21, MW = 28, YW = 33, Wh = 30, Wm = 42 and the bold
    // "Language(s)" 77 wide with the test's fixed-pitch fonts.
    const Expected expected[] = {
        {211, 21, 21, 562, ""},         {803, 21, 75, 21, ""},      {212, 53, 75, 530, "DVD"},
        {213, 21, 129, 265, ""},        {214, 318, 129, 265, ""},   {301, 21, 183, 265, "English"},
        {401, 318, 183, 265, "Dolby"},  {501, 21, 237, 265, " "},   {601, 318, 237, 265, " "},
        {802, 21, 291, 265, ""},        {804, 77, 345, 21, "1"},    {805, 157, 345, 21, "35"},
        {215, 318, 291, 265, ""},       {151, 406, 345, 48, "MAY"}, {806, 463, 345, 33, "2001"},
    };
    for (const Expected& e : expected) {
        const EditorControl& k = Control(l, e.id);
        EXPECT_EQ(k.m_X, e.x) << e.id;
        EXPECT_EQ(k.m_Y, e.y) << e.id;
        EXPECT_EQ(k.m_Width, e.width) << e.id;
        EXPECT_EQ(k.m_Height, kEditorComboHeight) << e.id;
        EXPECT_EQ(k.m_Value, e.value) << e.id;
    }
    // An empty value isn't shown as an empty box: the control carries a caption to display
    // instead, while m_Value stays "" so that the caption isn't mistaken for a pack's name.
    EXPECT_EQ(Control(l, 211).m_Caption, "- part of no pack -");
    // The empty subtitle list gets one line showing its caption; its remove
    // button is disabled while the add button is not.
    EXPECT_EQ(Control(l, 501).m_Caption, "- none -");
    // Buttons 100 to 102 add a line to a list and 200 to 202 remove one: languages, subtitles,
    // details in that order. The language list has a single track, so its remove button is
    // disabled too.
    EXPECT_FALSE(Control(l, 201, EditorControlKind::PictureButton).m_Enabled);
    EXPECT_TRUE(Control(l, 101, EditorControlKind::PictureButton).m_Enabled);
    EXPECT_FALSE(Control(l, 200, EditorControlKind::PictureButton).m_Enabled);
    // The buttons flank the label. Centred in the left half of 302, a label 77 wide runs from 112
    // to 189. The remove button stands at 183 / 2 = 91 and the add button at 387 / 2 = 193, 4
    // pixels after the label. Integer division drops the halves.
    EXPECT_EQ(Control(l, 200, EditorControlKind::PictureButton).m_X, (302 - 77 - 42) / 2);
    EXPECT_EQ(Control(l, 100, EditorControlKind::PictureButton).m_X, (77 + 302 + 8) / 2);
    EXPECT_EQ(Control(l, 100, EditorControlKind::PictureButton).m_Y, 183 - 19);
    EXPECT_EQ(Control(l, 100, EditorControlKind::PictureButton).m_ToolTip, "add language");

    // The content bottom is the top of the last row of combos, not its lower edge. The button row
    // stands 75 below it, and the panel height is derived from the same number.
    EXPECT_EQ(l.m_ContentBottom, 345);
    EXPECT_EQ(l.m_ButtonRowY, 420);
    EXPECT_EQ(l.m_PanelHeight, 484 - 33);
    EXPECT_EQ(Control(l, 10, EditorControlKind::TextButton).m_Caption, "Add as Owned");
    EXPECT_EQ(Control(l, 11, EditorControlKind::TextButton).m_Caption, "Cancel");
    EXPECT_EQ(l.m_FirstHighlight, 10);
    // Button 10 and 11 centred on the row, 10 pixels apart.
    const EditorControl& b10 = Control(l, 10, EditorControlKind::TextButton);
    const EditorControl& b11 = Control(l, 11, EditorControlKind::TextButton);
    // "Add as Owned" is 7 x 12 + 20 = 104 wide and "Cancel" 62, so the pair starts at (604 - 104 -
    // 62 - 10) / 2 = 214 and the second button stands at 328.
    EXPECT_EQ(b10.m_X, (604 - b10.m_Width - b11.m_Width - 10) / 2);
    EXPECT_EQ(b11.m_X, b10.m_X + b10.m_Width + 10);
    EXPECT_EQ(b10.m_Y, 420);
    // This comes to 210 / 2 = 105: the hours combo ends at 77 + 21 = 98, and its unit follows 7
    // pixels later. The minutes unit is then at 105 + 21 + 30 + 30 = 186, after the minutes combo
    // that ends at 178.
    EXPECT_EQ(l.m_HoursX, (302 - 21 - 21 - 42 - 30 + 22) / 2);
    EXPECT_EQ(l.m_MinutesX, l.m_HoursX + 21 + 30 + 30);
    EXPECT_EQ(FrameLabels(l), Lines({"Pack", "Media Type", "Edition", "Image", "Language(s)", "Subtitle(s)",
                                     "Detail(s)", "Location", "Running Time", "Studio", "Release Date"}));
    // Every combo stands 11 pixels below its frame's top line.
    EXPECT_EQ(FrameNamed(l, "Running Time").m_Top, 345 - 11);
    EXPECT_EQ(FrameNamed(l, "Release Date").m_Top, 345 - 11);
    EXPECT_EQ(FrameNamed(l, "Language(s)").m_Height, 27 + 16);
}

TEST(MediaEditorLayout, series_and_pack_names_take_the_first_row)
{
    // For a series the chooser of a pack gives way to two combos, one for seasons and one for
    // episodes, side by side in the same row.
    CEditorContent series = Single(EditOwnedVideo);
    series.m_IsSeries = true;
    series.m_SeasonsText = "S2-4";
    const MediaEditorLayout s = LayOutMediaEditor(series, Env());
    EXPECT_EQ(Control(s, 216).m_Value, "2-4");
    EXPECT_EQ(Control(s, 217).m_X, 318);
    // Find is called directly here, because the chooser has to be absent and Control would count
    // that as a failure.
    EXPECT_EQ(s.Find(211, EditorControlKind::Combo), nullptr);
    EXPECT_EQ(s.m_Frames[0].m_Label, "Seasons");
    EXPECT_EQ(s.m_Frames[1].m_Label, "Episodes");

    // In a form for a pack the first row holds the pack's name. The control is marked as standing
    // in the band, the upper part of the panel that describes the pack as a whole.
    CEditorContent pack = Pack(AddStorePack, 2);
    pack.m_PackName = "Box";
    const MediaEditorLayout p = LayOutMediaEditor(pack, Env());
    EXPECT_EQ(p.m_Frames[0].m_Label, "Pack Name");
    EXPECT_EQ(Control(p, 801).m_Value, "Box");
    EXPECT_TRUE(Control(p, 801).m_PackBand);
    EXPECT_EQ(Control(p, 801).m_Caption, "a pack with no name");
}

TEST(MediaEditorLayout, pack_grid_height_and_row_buttons_follow_the_element_count)
{
    struct Row {
        const char* tag;
        int mode;
        int elements;
        int gridHeight, gridWidth, visibleRows;
        std::vector<int> rowButtons;
    };
    // The height is 27 a row plus 2 for the border, with at most three rows: 2 x 27 + 2 = 56, and
    // five elements still give 3 x 27 + 2 = 83. Row buttons appear in the two owned modes from two
    // elements on. They take 27 pixels from the grid, 562 - 27 = 535; without them the grid keeps
    // the full width.
    const Row rows[] = {
        {"one element", ViewOwnedPack, 1, 29, 562, 1, {}},
        {"two elements", ViewOwnedPack, 2, 56, 535, 2, {300, 301}},
        {"five elements show three rows", ViewOwnedPack, 5, 83, 535, 3, {300, 301, 302}},
        {"a store pack has no row buttons", ViewStorePack, 5, 83, 562, 3, {}},
        {"editing two elements", EditOwnedPack, 2, 56, 535, 2, {300, 301}},
        {"an empty pack", EditOwnedPack, 0, 2, 562, 0, {}},
    };
    for (const Row& r : rows) {
        const MediaEditorLayout l = LayOutMediaEditor(Pack(r.mode, r.elements), Env());
        ASSERT_TRUE(l.m_HasGrid) << r.tag;
        EXPECT_TRUE(l.m_GridShown) << r.tag;
        EXPECT_EQ(l.m_Grid.m_Height, r.gridHeight) << r.tag;
        EXPECT_EQ(l.m_Grid.m_Width, r.gridWidth) << r.tag;
        EXPECT_EQ(l.m_Grid.m_X, 21) << r.tag;
        EXPECT_EQ(l.m_GridVisibleRows, r.visibleRows) << r.tag;
        // The band ends 19 pixels below the grid, so everything under it moves down with the
        // number of visible rows.
        EXPECT_EQ(l.m_PackBandBottom, l.m_Grid.m_Y + r.gridHeight + 19) << r.tag;
        // Ids from 300 on belong to the grid's rows, 300 being the first visible one. Collecting
        // them in plan order checks their number and sequence as well as their places, 27 pixels
        // apart like the rows.
        std::vector<int> buttons;
        for (const EditorControl& c : l.m_Controls)
            if (c.m_Kind == EditorControlKind::PictureButton && c.m_Id >= 300) {
                buttons.push_back(c.m_Id);
                EXPECT_EQ(c.m_X, 566) << r.tag;
                EXPECT_EQ(c.m_Y, l.m_Grid.m_Y + 6 + 27 * (c.m_Id - 300)) << r.tag;
            }
        EXPECT_EQ(buttons, r.rowButtons) << r.tag;
        // The selected row is the element of the editor's movie.
        EXPECT_EQ(l.m_GridSelectedRow, r.elements >= 2 ? 1 : r.elements - 1) << r.tag;
    }

    // The edit form puts the grid below the pack location, the element's own
    // fields below the band.
    const MediaEditorLayout e = LayOutMediaEditor(Pack(EditOwnedPack, 2), Env());
    // With one line of pack details the numbers work out as follows: details at 129, location at
    // 21 + 135 + 27 = 183, grid at 237. The band then ends at 237 + 56 + 19 = 312, and the
    // element's first fields stand at 337.
    EXPECT_EQ(Control(e, 701).m_Y, 129);
    EXPECT_EQ(Control(e, 802).m_Y, 21 + 135 + 27);
    EXPECT_EQ(e.m_Grid.m_Y, 21 + 135 + 27 + 54);
    EXPECT_EQ(Control(e, 213).m_Y, e.m_PackBandBottom + 25);
    EXPECT_EQ(Control(e, 103, EditorControlKind::PictureButton).m_Y, 21 + 89);
    EXPECT_EQ(FrameNamed(e, "Pack Elements").m_Top, e.m_Grid.m_Y - 11);
    EXPECT_EQ(FrameNamed(e, "Pack Elements").m_Height, 56 + 19);

    // A pack named in the chooser that does not exist yet has a hidden grid
    // and the band ends above where it would stand.
    CEditorContent unknown = Pack(AddNewVideoToPack, 0);
    // The -1 marks a pack that has a name but no row yet. The grid still has a position, and the
    // band's end is measured from it, even though the grid isn't shown.
    unknown.m_EditedPackRow = -1;
    const MediaEditorLayout u = LayOutMediaEditor(unknown, Env());
    EXPECT_FALSE(u.m_GridShown);
    EXPECT_EQ(u.m_PackBandBottom, u.m_Grid.m_Y - 11);
    EXPECT_EQ(Control(u, 213).m_Y, u.m_PackBandBottom + 25);
    EXPECT_EQ(FrameLabels(u)[0], "Pack");
}

// In the view modes the content bottom is counted row by row; it must be
// the row of the last frame drawn, whatever the fields present.
TEST(MediaEditorLayout, view_rows_end_on_the_last_frame_drawn)
{
    struct Row {
        const char* tag;
        CEditorContent content;
        std::vector<wxString> frames;
    };
    // Fills the optional fields of a video so that each yields a frame. The next content is the
    // opposite: even the language list is empty, yet the sound frame has to be drawn.
    CEditorContent owned = Single(ViewOwnedVideo);
    owned.m_DiscCount = 2;
    owned.m_EditView[0].m_EditionValue = "Director's cut";
    owned.m_EditView[0].m_SubtitleValues = List({"English"});
    owned.m_EditView[0].m_RunningTime = 125;
    owned.m_StudioText = "Studio";
    owned.m_LocationText = "shelf 3";
    owned.m_ReleaseDate = 2005 * 13 + 1;
    CEditorContent bare = Single(ViewOwnedVideo);
    bare.m_EditView[0].m_LanguageValues.clear();
    CEditorContent series = Single(ViewStoreVideo);
    series.m_IsSeries = true;
    series.m_SeasonsText = "S3";
    CEditorContent pack = Pack(ViewOwnedPack, 2);
    pack.m_PackDetailsText = List({"bonus: a"});
    // Row 2 is the current element in a pack of two. Its details must appear as the element's
    // "Detail(s)" below the grid, apart from the "Pack Detail(s)" above it.
    pack.m_EditView[2].m_DetailValues = List({"thx"});
    CEditorContent store = Pack(ViewStorePack, 5);
    // Row 0 holds the pack's own running time, 300 minutes or 5 hours. The flag for an incomplete
    // pack puts "(Identified)" in front of the label of the elements' frame.
    store.m_EditView[0].m_RunningTime = 300;
    store.m_LocationText = "attic";
    store.m_IncompletePack = true;
    const Row rows[] = {
        {"an owned video with every field", owned,
         Lines({"Media Type", "Edition", "Sound: Language(s)", "Subtitle(s)", "Running Time", "Studio", "Location",
                "Release Date"})},
        {"a video with nothing but its type", bare, Lines({"Media Type", "Sound: Language(s)"})},
        {"a store video of a series", series, Lines({"Episodes", "Media Type", "Sound: Language(s)"})},
        {"an owned pack", pack,
         Lines({"Pack Media Type", "Pack Detail(s)", "Pack Studio", "Pack Elements", "Sound: Language(s)",
                "Detail(s)"})},
        {"a store pack", store,
         Lines({"Pack Media Type", "Pack Studio", "Pack Location", "Pack Running Time", "(Identified) Pack Elements",
                "Sound: Language(s)"})},
    };
    for (const Row& r : rows) {
        const MediaEditorLayout l = LayOutMediaEditor(r.content, Env());
        EXPECT_EQ(FrameLabels(l), r.frames) << r.tag;
        // Two separate calculations have to agree here: the frames' positions and the count of
        // rows. The content bottom is 11 below the top of the last frame, and the button row and
        // window height follow from it. A field counted but not drawn, or drawn but not counted,
        // breaks this line.
        EXPECT_EQ(l.m_Frames.back().m_Top + 11, l.m_ContentBottom) << r.tag;
        for (size_t i = 1; i < l.m_Frames.size(); ++i) {
            // The elements' frame is followed by the band's separator.
            const EditorFrame& a = l.m_Frames[i - 1];
            const bool elements = a.m_Label.EndsWith("Pack Elements");
            // Neighbouring frames are 11 pixels apart, so a frame with one line takes 43 + 11 =
            // 54, the row step of the edit forms. The elements' frame needs 14 more, for the
            // separator that closes the band.
            EXPECT_EQ(l.m_Frames[i].m_Top, a.m_Top + a.m_Height + 11 + (elements ? 14 : 0)) << r.tag << " " << i;
            if (elements) {
                EXPECT_EQ(l.m_Grid.m_Y, a.m_Top + 11) << r.tag;
                EXPECT_EQ(l.m_PackBandBottom + 14, l.m_Frames[i].m_Top) << r.tag;
            }
        }
        // The view modes open with button 11 highlighted, so Enter closes or leaves the form and
        // doesn't change anything; the form for a new video starts at 10.
        EXPECT_EQ(l.m_FirstHighlight, 11) << r.tag;
    }
    const MediaEditorLayout o = LayOutMediaEditor(owned, Env());
    EXPECT_EQ(o.m_Texts.m_MediaType, "2 x DVD");
    EXPECT_EQ(FrameNamed(o, "Release Date").m_Value, "JAN 2005");
    EXPECT_EQ(FrameNamed(o, "Running Time").m_Value, "2 hours 05 minutes");
    EXPECT_EQ(Control(o, 12, EditorControlKind::TextButton).m_Caption, "Remove from Owned");
    // The third button isn't centred with the others: it stands 10 pixels from the right edge. Its
    // caption has 17 characters, so it is 139 wide and starts at 455.
    EXPECT_EQ(Control(o, 12, EditorControlKind::TextButton).m_X,
              604 - Control(o, 12, EditorControlKind::TextButton).m_Width - 10);
    // The store pack's running time is the pack's (row 0), not the element's.
    EXPECT_EQ(FrameNamed(LayOutMediaEditor(store, Env()), "Pack Running Time").m_Value, "5 hours");
}

TEST(MediaEditorLayout, frames_beside_the_picture_start_right_of_it)
{
    // A store video with a media type, an edition and sound: a 98-pixel
    // picture 70 wide at (10, 10); the frames beside it begin at 80 + 10.
    CEditorContent video = Single(ViewStoreVideo);
    video.m_EditView[0].m_EditionValue = "Special";
    MediaEditorEnvironment env = Env();
    // The image is scaled to the height of the picture with its proportions kept: 196 becomes 98,
    // so 140 becomes 70. The picture covers y 10 to 108. The frames at 10 and 64 lie beside it,
    // the sound frame at 118 lies below and goes back to the left margin.
    env.m_ImageWidth = 140;
    env.m_ImageHeight = 196;
    const MediaEditorLayout v = LayOutMediaEditor(video, env);
    ASSERT_TRUE(v.m_HasPicture);
    EXPECT_EQ(v.m_Picture.m_X, 10);
    EXPECT_EQ(v.m_Picture.m_Y, 10);
    EXPECT_EQ(v.m_Picture.m_Width, 70);
    EXPECT_EQ(v.m_Picture.m_Height, 98);
    EXPECT_EQ(FrameNamed(v, "Media Type").m_X0, 80);
    EXPECT_EQ(FrameNamed(v, "Edition").m_X0, 80);
    EXPECT_EQ(FrameNamed(v, "Sound: Language(s)").m_X0, 0);

    // A store pack with nothing but its media type beside a 44-pixel
    // picture (3/4 as wide without an image); the elements begin at x 10.
    CEditorContent pack = Pack(ViewStorePack, 2);
    // With the studio gone, the location becomes the second frame. The picture now ends at 54 and
    // that frame starts at 64, so only the media type has to give way, to 10 + 33 = 43.
    pack.m_StudioText.clear();
    pack.m_LocationText = "cellar";
    const MediaEditorLayout p = LayOutMediaEditor(pack, Env());
    EXPECT_EQ(p.m_Picture.m_Height, 44);
    EXPECT_EQ(p.m_Picture.m_Width, 33);
    EXPECT_EQ(FrameNamed(p, "Pack Media Type").m_X0, 43);
    EXPECT_EQ(FrameNamed(p, "Pack Location").m_X0, 0);
    EXPECT_EQ(FrameNamed(p, "Pack Elements").m_X0, 0);

    // Beside a 98-pixel picture a pack location starts at x 10 and a
    // release date below the picture does not move right.
    pack.m_ReleaseDate = 1990 * 13;
    const MediaEditorLayout q = LayOutMediaEditor(pack, Env());
    EXPECT_EQ(q.m_Picture.m_Height, 98);
    EXPECT_EQ(FrameNamed(q, "Pack Location").m_X0, 0);
    EXPECT_EQ(FrameNamed(q, "Pack Release Date").m_Top, 118);
    EXPECT_EQ(FrameNamed(q, "Pack Release Date").m_X0, 0);

    // No picture outside modes 0 and 1.
    EXPECT_FALSE(LayOutMediaEditor(Single(ViewOwnedVideo), env).m_HasPicture);
}

TEST(MediaEditorLayout, a_pack_description_sits_beside_a_picture_as_tall_as_it_plus_sixty)
{
    CEditorContent pack = Pack(ViewStorePack, 2);
    pack.m_PackDescription = "A long description.";
    MediaEditorEnvironment env = Env();
    // Records the widths at which the text was measured, in order. The callback captures the
    // vector by reference, so the vector has to exist until the layout has been made.
    std::vector<int> widths;
    // Narrower than 460 the text takes one more line.
    env.m_DescriptionHeight = [&widths](int width, int maxHeight) {
        widths.push_back(width);
        EXPECT_EQ(maxHeight, 150);
        return width < 460 ? 72 : 60;
    };
    const MediaEditorLayout l = LayOutMediaEditor(pack, env);
    // 604 - 150 gives 72, a 132-pixel picture 99 wide; beside it the text
    // has 475 and takes 60, so the picture is made 120 high, 90 wide.
    EXPECT_EQ(widths, (std::vector<int>{454, 475, 484}));
    ASSERT_TRUE(l.m_HasDescription);
    EXPECT_EQ(l.m_Picture.m_Height, 120);
    EXPECT_EQ(l.m_Picture.m_Width, 90);
    EXPECT_EQ(l.m_Description.m_X, 110);
    EXPECT_EQ(l.m_Description.m_Width, 484);
    EXPECT_EQ(l.m_Description.m_Height, 60);
    // The first row moves down to make room for the description. Its frame, 11 pixels higher at
    // 85, is still beside the picture, which ends at 130; the studio's frame follows at 139 and so
    // has the whole width again.
    EXPECT_EQ(l.m_FirstRowY, 96);
    EXPECT_EQ(FrameNamed(l, "Pack Media Type").m_Top, 85);
    EXPECT_EQ(FrameNamed(l, "Pack Media Type").m_X0, 100);
    EXPECT_EQ(FrameNamed(l, "Pack Studio").m_X0, 0);
    EXPECT_EQ(l.m_Frames.back().m_Top + 11, l.m_ContentBottom);
}

TEST(MediaEditorLayout, shop_buttons_stand_by_price)
{
    struct Row {
        const char* tag;
        int price12, price13;
        bool shown12, shown13;
        int raised; // the button 30 pixels above the row, 0 none
    };
    // When both shops have an offer, the cheaper one goes 30 pixels above the row and the other
    // stays in it, as both have the same x. Equal prices count for the second shop. With one offer
    // or none nothing is raised.
    const Row rows[] = {
        {"the first shop cheaper", 1999, 2499, true, true, 12},
        {"the second shop cheaper", 2499, 1999, true, true, 13},
        {"equal prices put the second shop on top", 1500, 1500, true, true, 13},
        {"only the second shop", 0, 999, false, true, 0},
        {"only the first shop", 999, 0, true, false, 0},
        {"no offer", 0, 0, false, false, 0},
    };
    for (const Row& r : rows) {
        for (int mode : {ViewStoreVideo, ViewStorePack}) {
            const CEditorContent c = mode == ViewStoreVideo ? Single(mode) : Pack(mode, 2);
            const MediaEditorLayout l = LayOutMediaEditor(c, Env(r.price12, r.price13));
            // Buttons without an offer are still in the layout, with m_Shown false, so looking
            // them up works in each row of the table.
            const EditorControl& b12 = Control(l, 12, EditorControlKind::TextButton);
            const EditorControl& b13 = Control(l, 13, EditorControlKind::TextButton);
            EXPECT_EQ(b12.m_Caption, "CDuniverse") << r.tag;
            EXPECT_EQ(b13.m_Caption, "Amazon") << r.tag;
            EXPECT_EQ(b12.m_Shown, r.shown12) << r.tag;
            EXPECT_EQ(b13.m_Shown, r.shown13) << r.tag;
            EXPECT_EQ(b12.m_X, 604 - 199 - 10) << r.tag;
            EXPECT_EQ(b12.m_Y, r.raised == 12 ? l.m_ButtonRowY - 30 : l.m_ButtonRowY) << r.tag;
            EXPECT_EQ(b13.m_Y, r.raised == 13 ? l.m_ButtonRowY - 30 : l.m_ButtonRowY) << r.tag;
            EXPECT_EQ(Control(l, 10, EditorControlKind::TextButton).m_Caption, "Add as Owned") << r.tag;
            EXPECT_EQ(Control(l, 11, EditorControlKind::TextButton).m_Caption, "Close") << r.tag;
        }
    }
    const MediaEditorLayout l = LayOutMediaEditor(Single(ViewStoreVideo), Env(1999, 505));
    // Prices are in cents, and the cents are padded to two digits: 505 reads $5.05, not $5.5.
    EXPECT_EQ(Control(l, 12, EditorControlKind::TextButton).m_SecondCaption, "$19.99");
    EXPECT_EQ(Control(l, 13, EditorControlKind::TextButton).m_SecondCaption, "$5.05");
    // The offer row is bounded by the offer count.
    EXPECT_EQ(ShopOfferRow(3, 4), 3);
    EXPECT_EQ(ShopOfferRow(4, 4), -1);
    EXPECT_EQ(ShopOfferRow(-1, 4), -1);
}

TEST(MediaEditorLayout, thirty_lines_give_a_scroll_bar_in_a_centred_window)
{
    CEditorContent c = Single(EditOwnedVideo);
    CEditorRow& row = c.m_EditView[0];
    // All four lists are filled to their limit. Languages and sounds need equal lengths, since
    // each track pairs one item of both.
    row.m_LanguageValues = Repeat("Language", 30);
    row.m_SoundValues = Repeat("Sound", 30);
    row.m_SubtitleValues = Repeat("Subtitle", 30);
    row.m_DetailValues = Repeat("Detail", 30);
    const MediaEditorLayout l = LayOutMediaEditor(c, Env());
    EXPECT_EQ(l.m_TrackLines, 30);
    EXPECT_EQ(Control(l, 330).m_Value, "Language 30");
    EXPECT_EQ(Control(l, 430).m_Value, "Sound 30");
    // No list grows past thirty lines: the add buttons are disabled.
    for (int id : {100, 101, 102})
        EXPECT_FALSE(Control(l, id, EditorControlKind::PictureButton).m_Enabled) << id;
    for (int id : {200, 201, 202})
        EXPECT_TRUE(Control(l, id, EditorControlKind::PictureButton).m_Enabled) << id;
    // Tracks from 183, subtitles from 183 + 810 + 27, location and running
    // time below the thirty subtitles.
    EXPECT_EQ(l.m_ContentBottom, 1020 + 810 + 27 + 54);
    EXPECT_EQ(l.m_PanelHeight, 2052 - 33);

    // A 1024-pixel work area: the window is as tall as it allows, with the bar.
    const int usable = 1024 - 5;
    // The panel is 2019 high and only 1019 - 33 = 986 fit, so a bar is needed. It is added at the
    // right of the 604-pixel panel and widens the client area to 604 + 17 = 621 instead of
    // covering the controls.
    MediaEditorWindowSize s = SizeMediaEditorWindow(l.m_ContentBottom, 0, usable);
    EXPECT_TRUE(s.m_ScrollBar);
    EXPECT_EQ(s.m_ContainerHeight, usable - 33);
    EXPECT_EQ(s.m_ScrollBarRect.m_X, 604);
    EXPECT_EQ(s.m_ScrollBarRect.m_Width, 17);
    EXPECT_EQ(s.m_ScrollBarRect.m_Height, usable - 33);
    EXPECT_EQ(s.m_TrackLength, usable - 69);
    EXPECT_EQ(s.m_ClientWidth, 621);
    EXPECT_EQ(s.m_ClientHeight, usable - 33);
    EXPECT_EQ(s.m_ScrollPosition, 0);
    // A scroll position past the end is brought back to show the last part.
    s = SizeMediaEditorWindow(l.m_ContentBottom, 5000, usable);
    // The greatest position is the hidden part of the panel, 2019 - 986 = 1033. Without this limit
    // the panel would scroll past its end.
    EXPECT_EQ(s.m_ScrollPosition, l.m_PanelHeight - (usable - 33));

    // A short window has no bar and no scroll position.
    s = SizeMediaEditorWindow(345, 40, usable);
    // The old position 40 has to be reset along with the bar, otherwise the panel would stay
    // shifted with no means of moving it back.
    EXPECT_FALSE(s.m_ScrollBar);
    EXPECT_EQ(s.m_ClientWidth, 604);
    EXPECT_EQ(s.m_ClientHeight, 451);
    EXPECT_EQ(s.m_ScrollPosition, 0);

    int x = 0, y = 0;
    // The arguments are the frame's size, then the area's origin and size. Vertically (1024 -
    // 1010) / 2 = 7. In the next call (994 - 1100) / 2 is negative, so the position is held at the
    // area's top, 30.
    CentreMediaEditorFrame(627, 1010, 0, 0, 1280, 1024, &x, &y);
    EXPECT_EQ(x, (1280 - 627) / 2);
    EXPECT_EQ(y, 7);
    // A frame larger than the area stays inside it, at its top left.
    CentreMediaEditorFrame(627, 1100, 0, 30, 1280, 994, &x, &y);
    EXPECT_EQ(y, 30);
}

TEST(MediaEditorLayout, panel_height_is_a_multiple_of_four_less_33)
{
    // The cases fit adding 141, rounding down to a multiple of four and taking off 33. 346 + 141 =
    // 487 goes down to 484 and gives 451; 347 + 141 = 488 is a multiple itself and gives 455.
    const int cases[][2] = {{345, 451}, {346, 451}, {347, 455}, {348, 455}, {0, 107}};
    for (const auto& c : cases)
        EXPECT_EQ(MediaEditorPanelHeight(c[0]), c[1]) << c[0];
}

EditorFrame ValueFrame(EditorValueWrap wrap, const wxString& value, int x0 = 0)
{
    // A single frame with its top line at 100 and its value 14 below, for testing the wrapping
    // without a layout. x0 is where the room for the text begins; it is above 0 only beside a
    // picture.
    EditorFrame f;
    f.m_Top = 100;
    f.m_ValueY = 114;
    f.m_X0 = x0;
    f.m_Value = value;
    f.m_Wrap = wrap;
    return f;
}

TEST(MediaEditorPaint, long_values_wrap_into_centred_lines)
{
    struct Row {
        const char* tag;
        EditorValueWrap wrap;
        const char* value;
        std::vector<wxString> lines;
        std::vector<int> tops;
    };
    // The number of lines sets the first y: one line stays at 114, two go to 108 and 124, three to
    // 104, 116 and 128, so the text grows up and down from the usual place. The long sound text
    // has 99 characters, or 693 pixels, more than the panel's 604. Its only comma is past the
    // middle, so the cut comes after it and the blank behind it is dropped.
    const Row rows[] = {
        {"a short sound text", EditorValueWrap::Sound, "Dolby: English", Lines({"Dolby: English"}), {114}},
        {"a sound text cut at the first comma after the middle", EditorValueWrap::Sound,
         "Dolby Digital 5.1: English + French + German + Italian, DTS: Spanish + Portuguese + Dutch + Swedish",
         Lines({"Dolby Digital 5.1: English + French + German + Italian,",
                "DTS: Spanish + Portuguese + Dutch + Swedish"}),
         {108, 124}},
        // One sound format for many languages has no comma at all.
        {"a sound text without a comma", EditorValueWrap::Sound,
         "unspecified: English + French + German + Italian + Spanish + Portuguese + Dutch + Swedish + Danish",
         Lines({"unspecified: English + French + German + Italian +",
                "Spanish + Portuguese + Dutch + Swedish + Danish"}),
         {108, 124}},
        {"subtitles with their only comma before the middle", EditorValueWrap::Subtitles,
         "Czech, English Spanish French German Italian Portuguese Dutch Swedish Danish Norwegian Finnish Polish",
         Lines({"Czech,", "English Spanish French German Italian Portuguese Dutch Swedish Danish Norwegian Finnish "
                          "Polish"}),
         {108, 124}},
        {"details in three lines", EditorValueWrap::Details,
         "making of the film, trailer of the first release, interviews with the cast and crew, deleted and "
         "extended scenes, storyboards of the main sequences, commentary by the director, commentary by the "
         "writer, isolated music score, photo gallery",
         Lines({"making of the film, trailer of the first release, interviews with the cast and crew, deleted and "
                "extended scenes,",
                "storyboards of the main sequences, commentary by the director,",
                "commentary by the writer, isolated music score, photo gallery"}),
         {104, 116, 128}},
        // A word longer than the frame: cut where it must be, nothing lost.
        {"a value without a separator or blank", EditorValueWrap::Details,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         Lines({"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}),
         {108, 124}},
        {"a plain value never wraps", EditorValueWrap::None,
         "a location that is much wider than the frame it stands in, and wider still, and wider",
         Lines({"a location that is much wider than the frame it stands in, and wider still, and wider"}), {114}},
    };
    for (const Row& r : rows) {
        const WrappedEditorValue w = WrapEditorValue(ValueFrame(r.wrap, r.value), Bold);
        EXPECT_EQ(w.m_Lines, r.lines) << r.tag;
        EXPECT_EQ(w.m_Tops, r.tops) << r.tag;
        // Lines are centred one by one on their own width, so lines of unequal length start at
        // different places.
        for (size_t i = 0; i < w.m_Lines.size(); ++i)
            EXPECT_EQ(w.m_Xs[i], (604 - Bold(w.m_Lines[i])) / 2) << r.tag;
    }

    // Pack details keep clear of the picture: they fit within the room beside
    // it and never start left of it.
    const WrappedEditorValue p =
        WrapEditorValue(ValueFrame(EditorValueWrap::PackDetails, "BONUS: a + b, THX", 80), Bold);
    // 17 characters are 119 wide and start at 242, well to the right of 80. The text can therefore
    // remain centred on the whole panel, not on the room beside the picture.
    ASSERT_EQ(p.m_Lines, Lines({"BONUS: a + b, THX"}));
    EXPECT_EQ(p.m_Xs[0], (604 - Bold("BONUS: a + b, THX")) / 2);
    const wxString wide = "BONUS: making of + trailer + interviews, DISC: 2 + 3 + 4 + 5, THX";  // 65 x 7 = 455
    // From x 200 on only 404 pixels are left, so a text of 455 needs two lines. The first is 280
    // wide and centred would start at 162, over the picture, so it is moved to 200 + 15 = 215.
    const WrappedEditorValue q = WrapEditorValue(ValueFrame(EditorValueWrap::PackDetails, wide, 200), Bold);
    ASSERT_EQ(q.m_Lines.size(), 2u);
    EXPECT_EQ(q.m_Lines[0], "BONUS: making of + trailer + interviews,");
    EXPECT_EQ(q.m_Xs[0], 215);
}

// Counts primitives of one kind. For tiles the bitmap narrows the count, 0 being the panel's
// background and 1 the band's; a negative number accepts either.
int CountOf(const std::vector<EditorPaintPrimitive>& plan, EditorPaintKind kind, int bitmap = -1)
{
    int n = 0;
    for (const EditorPaintPrimitive& p : plan)
        if (p.m_Kind == kind && (bitmap < 0 || p.m_Bitmap == bitmap))
            ++n;
    return n;
}

TEST(MediaEditorPaint, backgrounds_tile_the_panel_and_the_pack_band)
{
    const MediaEditorLayout single = LayOutMediaEditor(Single(ViewOwnedVideo), Env());
    MediaEditorPaintInput input;
    input.m_TileWidth = 100;
    input.m_TileHeight = 50;
    input.m_ValueWidth = Bold;
    const int h = single.m_PanelHeight;
    std::vector<EditorPaintPrimitive> plan = MakeMediaEditorPaintPlan(single, input);
    // Seven columns of 100 cover 604 pixels. The rows are rounded up by adding 49 before dividing:
    // the panel is 183 high here, so 232 / 50 = 4 rows and 28 tiles. A single video has no band,
    // hence no tiles of bitmap 1.
    EXPECT_EQ(CountOf(plan, EditorPaintKind::Tile, 0), 7 * ((h + 49) / 50));
    EXPECT_EQ(CountOf(plan, EditorPaintKind::Tile, 1), 0);

    // A background that failed to load has no size: one fill, no endless tiling.
    input.m_TileWidth = 0;
    input.m_TileHeight = 0;
    plan = MakeMediaEditorPaintPlan(single, input);
    EXPECT_EQ(CountOf(plan, EditorPaintKind::Tile), 0);
    ASSERT_EQ(CountOf(plan, EditorPaintKind::Fill), 1);
    // The fill has to be the first entry and reach the panel's lower edge. Entries are painted in
    // order, so a later fill would cover the frames and texts.
    EXPECT_EQ(plan[0].m_Y2, h);

    // A pack: the band's tiles above the separator, the panel's below it,
    // the separator's four lines in the colours of the frame's state, and
    // the corner marks below the band.
    const MediaEditorLayout pack = LayOutMediaEditor(Pack(ViewOwnedPack, 2), Env());
    const int d = pack.m_PackBandBottom;
    // The sizes were set to 0 for the failed background and have to be restored before tiles can
    // be counted again.
    input.m_TileWidth = 100;
    input.m_TileHeight = 50;
    for (bool enabled : {true, false}) {
        input.m_Enabled = enabled;
        plan = MakeMediaEditorPaintPlan(pack, input);
        int bandRows = 0, panelRows = 0;
        // Only tiles at x 0 are looked at, one for each row, so the counters give rows and not
        // tiles.
        for (const EditorPaintPrimitive& p : plan)
            if (p.m_Kind == EditorPaintKind::Tile && p.m_X == 0) {
                if (p.m_Bitmap == 1) {
                    EXPECT_LT(p.m_Y, d);
                    ++bandRows;
                } else {
                    // The panel's tiles start below the four lines of the separator, at d + 4.
                    // Starting at d would paint over the separator or leave its place to the order
                    // of painting.
                    EXPECT_GE(p.m_Y, d + 4);
                    EXPECT_LT(p.m_Y, pack.m_PanelHeight);
                    ++panelRows;
                }
            }
        EXPECT_EQ(bandRows, (d + 49) / 50);
        EXPECT_EQ(panelRows, (pack.m_PanelHeight - d - 4 + 49) / 50);
        std::vector<EditorColour> separator;
        int corners = 0;
        for (const EditorPaintPrimitive& p : plan) {
            // Picks out horizontal lines across the whole panel, which only the separator has, as
            // frames keep a margin. The expected y is d plus the number found so far, so the four
            // lines must come in the plan from top to bottom without a gap.
            if (p.m_Kind == EditorPaintKind::Line && p.m_X == 0 && p.m_X2 == 604 && p.m_Y == p.m_Y2) {
                EXPECT_EQ(p.m_Y, d + static_cast<int>(separator.size()));
                separator.push_back(p.m_Colour);
            }
            if (p.m_Kind == EditorPaintKind::Line && p.m_Colour == kEditorCornerColour) {
                EXPECT_EQ(p.m_PenWidth, 2);
                ++corners;
            }
        }
        // Colours from the top line to the bottom one. With the window disabled the two middle
        // lines are equal and the whole edge is paler.
        const std::vector<EditorColour> expected =
            enabled ? std::vector<EditorColour>{{102, 102, 126}, {252, 252, 253}, {168, 169, 187}, {102, 102, 126}}
                    : std::vector<EditorColour>{{201, 201, 215}, {251, 252, 253}, {251, 252, 253}, {201, 201, 215}};
        EXPECT_TRUE(separator == expected) << enabled;
        EXPECT_EQ(corners, 8);
    }
    // No corner marks without an elements grid.
    CEditorContent unknown = Pack(AddNewVideoToPack, 0);
    unknown.m_EditedPackRow = -1;
    plan = MakeMediaEditorPaintPlan(LayOutMediaEditor(unknown, Env()), input);
    for (const EditorPaintPrimitive& p : plan)
        EXPECT_FALSE(p.m_Kind == EditorPaintKind::Line && p.m_Colour == kEditorCornerColour);
}

TEST(MediaEditorPaint, frames_leave_a_gap_for_their_labels)
{
    CEditorContent c = Single(EditOwnedVideo);
    const MediaEditorLayout l = LayOutMediaEditor(c, Env());
    MediaEditorPaintInput input;
    // One tile larger than the panel is enough to cover it, which keeps the background out of the
    // way of the lines and texts searched below.
    input.m_TileWidth = 604;
    input.m_TileHeight = 2000;
    input.m_ValueWidth = Bold;
    const std::vector<EditorPaintPrimitive> plan = MakeMediaEditorPaintPlan(l, input);
    // Demands that text, place, colour and weight all match in a single entry, so two half-right
    // entries can't pass together.
    auto hasText = [&plan](const wxString& text, int x, int y, EditorColour colour, bool bold) {
        for (const EditorPaintPrimitive& p : plan)
            if (p.m_Kind == EditorPaintKind::Text && p.m_Text == text && p.m_X == x && p.m_Y == y &&
                p.m_Colour == colour && p.m_Bold == bold)
                return true;
        return false;
    };
    // The end points are compared as given, so a line drawn from right to left isn't found. Only
    // lines in the frame colour count.
    auto hasLine = [&plan](int x1, int y1, int x2, int y2) {
        for (const EditorPaintPrimitive& p : plan)
            if (p.m_Kind == EditorPaintKind::Line && p.m_X == x1 && p.m_Y == y1 && p.m_X2 == x2 && p.m_Y2 == y2 &&
                p.m_Colour == kEditorFrameColour)
                return true;
        return false;
    };
    const int half = 6; // a 13-pixel bold line
    // Full width "Media Type" (70 wide) at 64: label centred on the panel.
    EXPECT_TRUE(hasText("Media Type", 302 - 35, 64 - half, kEditorFrameColour, true));
    // The label takes 267 to 337, and 4 pixels stay free on both sides: the top line stops at 263
    // and goes on at 341.
    EXPECT_TRUE(hasLine(10, 64, 302 - 35 - 4, 64));
    EXPECT_TRUE(hasLine(302 + 35 + 4, 64, 594, 64));
    EXPECT_TRUE(hasLine(10, 64 + 43, 594, 64 + 43));
    // The right edge is at 593 while the horizontal lines are given up to 594, one further. The
    // same holds for the left half, with 296 and 297.
    EXPECT_TRUE(hasLine(593, 64, 593, 64 + 43));
    // Left half "Edition" (49 wide) at 118, right half "Image" (35 wide).
    EXPECT_TRUE(hasText("Edition", (302 - 49) / 2, 118 - half, kEditorFrameColour, true));
    // Centred on the left half, the label runs from 126 to 175, so the pieces end at 245 / 2 = 122
    // and start again at 359 / 2 = 179.
    EXPECT_TRUE(hasLine(10, 118, (302 - 49 - 8) / 2, 118));
    EXPECT_TRUE(hasLine((49 + 302 + 8) / 2, 118, 297, 118));
    EXPECT_TRUE(hasLine(296, 118, 296, 118 + 43));
    // The right half is centred on 453, which is 906 / 2. The label therefore starts at 871 / 2 =
    // 435, and the pieces of the line around it end at 431 and start again at 475.
    EXPECT_TRUE(hasText("Image", (906 - 35) / 2, 118 - half, kEditorFrameColour, true));
    EXPECT_TRUE(hasLine(307, 118, (906 - 35 - 8) / 2, 118));
    EXPECT_TRUE(hasLine(604 - (302 - 35 - 8) / 2, 118, 594, 118));
    // The list frames leave room for the picture buttons beside the label.
    const int sub = FrameNamed(l, "Subtitle(s)").m_Top; // 77 wide
    // The gap is wider than the label: the line stops at 175 / 2 = 87, just before the remove
    // button at 91, and goes on at 425 / 2 = 212, after the add button at 193.
    EXPECT_TRUE(hasLine(10, sub, (302 - 77 - 50) / 2, sub));
    EXPECT_TRUE(hasLine((77 + 302 + 46) / 2, sub, 297, sub));
    EXPECT_TRUE(hasLine(10, sub + 27 + 16, 297, sub + 27 + 16));
    // The audio tracks' frame spans the panel with two labels.
    const int audio = FrameNamed(l, "Language(s)").m_Top;
    EXPECT_TRUE(hasText("Sound", (906 - 35) / 2, audio - half, kEditorFrameColour, true));
    // A single piece of line runs from the language buttons at 212 to the "Sound" label at 431, so
    // no edge divides the two columns of a track.
    EXPECT_TRUE(hasLine((77 + 302 + 46) / 2, audio, (906 - 35 - 8) / 2, audio));
    // "x" between the disc and media type combos, the units in the normal weight.
    EXPECT_TRUE(hasText("x", 21 + 24, 77, kEditorFrameColour, true));
    EXPECT_TRUE(hasText("hours", l.m_HoursX, l.m_HoursY, kEditorUnitColour, false));
    EXPECT_TRUE(hasText("minutes", l.m_MinutesX, l.m_HoursY, kEditorUnitColour, false));

    // A view mode draws its values in black, centred, 14 below the top line.
    const MediaEditorLayout v = LayOutMediaEditor(Single(ViewOwnedVideo), Env());
    const std::vector<EditorPaintPrimitive> view = MakeMediaEditorPaintPlan(v, input);
    // Starts false so that a missing text fails the test too, not just a text in the wrong place
    // or colour.
    bool found = false;
    for (const EditorPaintPrimitive& p : view)
        if (p.m_Kind == EditorPaintKind::Text && p.m_Text == "Dolby: English")
            found = p.m_X == (604 - Bold("Dolby: English")) / 2 && p.m_Y == 64 + 14 &&
                    p.m_Colour == kEditorValueColour;
    EXPECT_TRUE(found);
}

TEST(MediaEditorHighlight, tab_and_enter_skip_hidden_buttons)
{
    struct Row {
        const char* tag;
        int first;
        std::vector<int> shown;
        std::vector<int> tabs; // the highlight after each Tab
    };
    // Tab goes through the numbers 10 to 13, skips those not shown and returns to 10 after the
    // last. From 11 with 12 hidden it goes straight to 13.
    const Row rows[] = {
        {"an owned video", 11, {10, 11, 12}, {12, 10, 11, 12}},
        {"an edit form alternates", 10, {10, 11}, {11, 10, 11}},
        {"a store video with both offers", 11, {10, 11, 12, 13}, {12, 13, 10, 11}},
        {"the first shop has no offer", 11, {10, 11, 13}, {13, 10, 11, 13}},
        {"no offer at all", 11, {10, 11}, {10, 11, 10}},
    };
    for (const Row& r : rows) {
        MediaEditorHighlight h;
        // Reset has to come first: it sets the starting button and the list of shown ones that Tab
        // chooses from.
        h.Reset(r.first, r.shown);
        EXPECT_EQ(h.Highlighted(), r.first) << r.tag;
        EXPECT_EQ(h.EnterTarget(), r.first) << r.tag;
        int previous = r.first;
        for (int expected : r.tabs) {
            // Tab returns the button that loses the highlight, not the new one, so a caller can
            // redraw both. That is why the loop remembers the previous button.
            EXPECT_EQ(h.Tab(), previous) << r.tag;
            EXPECT_EQ(h.Highlighted(), expected) << r.tag;
            EXPECT_EQ(h.EnterTarget(), expected) << r.tag;
            // Whatever the number of Tabs, Enter must reach a button that is on the screen; a
            // hidden shop button would have no offer behind it.
            EXPECT_TRUE(std::find(r.shown.begin(), r.shown.end(), h.EnterTarget()) != r.shown.end()) << r.tag;
            previous = expected;
        }
    }

    // From a layout: a store video whose first shop has no offer.
    const MediaEditorLayout l = LayOutMediaEditor(Single(ViewStoreVideo), Env(0, 1299));
    MediaEditorHighlight h;
    // This form of Reset takes the first highlight and the shown buttons from the layout. Price 0
    // hides button 12, so the step from 11 leads to 13.
    h.Reset(l);
    EXPECT_EQ(h.Highlighted(), 11);
    h.Tab();
    EXPECT_EQ(h.Highlighted(), 13);
    EXPECT_EQ(h.EnterTarget(), 13);
    // Nothing highlighted: Tab starts at 10; Enter presses nothing.
    h.Reset(0, {10, 11});
    // A highlight of 0 is the "none" state: Enter's target is 0 as well, which is no button's id,
    // and the next Tab begins at the first shown button.
    EXPECT_EQ(h.EnterTarget(), 0);
    h.Tab();
    EXPECT_EQ(h.Highlighted(), 10);
}

}  // namespace
