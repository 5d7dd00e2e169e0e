// Start-up rules and the main window shell's computed layouts and texts.
#include "app/shell_layout.h"
#include "app/startup.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The expected numbers need the size settled before the position. For "past right", 900 fits, so x
// becomes 1280 - 900 = 380. For "too large", the size drops to 1280 x 1000 first, which leaves 0
// as the one position that fits.
TEST(WindowGeometry, clamps_size_and_position_to_the_work_area)
{
    struct Case {
        const char* tag;
        int in[4], out[4]; // x, y, width, height
    } cases[] = {
        // too small: raised to the minimum
        {"small", {10, 10, 300, 200}, {10, 10, 795, 550}},
        // off the left edge
        {"negative x", {-40, 5, 900, 600}, {0, 5, 900, 600}},
        // right edge past the area: moved left to end at the edge
        {"past right", {600, 0, 900, 600}, {380, 0, 900, 600}},
        // larger than the area: lowered to it and put at 0
        {"too large", {50, 50, 4000, 3000}, {0, 0, 1280, 1000}},
        {"past bottom", {0, 700, 900, 600}, {0, 400, 900, 600}},
        {"fits", {100, 100, 800, 600}, {100, 100, 800, 600}},
    };
    for (const Case& c : cases) {
        WindowGeometry in;
        in.m_X = c.in[0];
        in.m_Y = c.in[1];
        in.m_Width = c.in[2];
        in.m_Height = c.in[3];
        WindowGeometry g = ClampWindowGeometry(in, 1280, 1000);
        EXPECT_EQ(g.m_X, c.out[0]) << c.tag;
        EXPECT_EQ(g.m_Y, c.out[1]) << c.tag;
        EXPECT_EQ(g.m_Width, c.out[2]) << c.tag;
        EXPECT_EQ(g.m_Height, c.out[3]) << c.tag;
    }
}

// The rule is log(count / 5) / PopularityScale + 1. With a highest count of 500000 the scale is
// log(100000) / 99, about 0.1163. So 5 votes give 0 + 1 = 1, 500000 give 99 + 1 = 100, and 50000
// give about 80.
TEST(Popularity, scale_and_percent_follow_the_logarithmic_rule)
{
    // PopularityPercent reads this global, so it must be set before the calls below. The value
    // stays behind for later tests, which is why each popularity test that asks for a percent sets
    // its own.
    PopularityScale = ComputePopularityScale(500000);
    EXPECT_DOUBLE_EQ(PopularityScale, std::log(std::pow(100000.0, 1.0 / 99.0)));
    EXPECT_EQ(PopularityPercent(0), 0);
    EXPECT_EQ(PopularityPercent(5), 1);
    EXPECT_EQ(PopularityPercent(500000), 100);
    EXPECT_GT(PopularityPercent(50000), 50);
}

// The expected values fit cutting off the fraction, then adding 1 when the fraction is above one
// half. 0.7 is cut to 0 and raised to 1, 3.5 stays at 3 because exactly half is not enough, and
// -0.8 becomes 0, where ordinary rounding would give -1.
TEST(Popularity, percent_truncates_toward_zero_and_rounds_half_down)
{
    // For a count of 3, choose the scale that gives each x exactly.
    struct Case {
        double x;
        int expected;
    } cases[] = {{0.7, 1}, {-0.8, 0}, {-1.5, -1}, {3.5, 3}, {2.5, 2}};
    for (const Case& c : cases) {
        // This is the percent rule solved for the scale. log(3 / 5) is negative, so the cases with
        // x above 1 use a negative scale, unlike the positive ones the next test demands of
        // ComputePopularityScale.
        PopularityScale = std::log(3 / 5.0) / (c.x - 1.0);
        EXPECT_EQ(PopularityPercent(3), c.expected) << "x=" << c.x;
    }
}

// A highest count of 5 put straight into the formula gives log(1) = 0, and the percent would then
// divide by zero; 0 or less has no finite logarithm at all. Counts of 1 to 5 make log(count / 5)
// zero or negative, so with a positive scale the result cannot pass 1.
TEST(Popularity, small_highest_vote_count_keeps_a_positive_scale)
{
    for (int v : {-3, 0, 1, 5}) {
        double s = ComputePopularityScale(v);
        EXPECT_GT(s, 0.0) << "v=" << v;
        EXPECT_TRUE(std::isfinite(s)) << "v=" << v;
        PopularityScale = s;
        // Every count such a database holds stays at or below 1 percent.
        for (int c = 1; c <= 5; ++c)
            EXPECT_LE(PopularityPercent(c), 1) << "v=" << v << " c=" << c;
    }
    // 5 and 6 share one scale, so the lowest highest count with a scale of its own is above 5.
    EXPECT_DOUBLE_EQ(ComputePopularityScale(5), ComputePopularityScale(6));
}

// Digits are weighted 1, 3, 1, 3 and so on from the left, and the check digit fills the sum up to
// a multiple of 10. For 400638133393 the sum is 89, so the digit is 1; for 012345678901 it is 98,
// so the digit is 2.
TEST(Barcode, check_digit_is_ean13)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"400638133393", "4006381333931"}, // a well-known EAN-13
        {"012345678901", "0123456789012"},
        {"000000000000", "0000000000000"}, // sum a multiple of 10 gives 0, not 10
        {"123", "123"},                    // not 12 digits: unchanged
        {"12345678901x", "12345678901x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithBarcodeCheckDigit(c.in), c.out) << c.in;
    // The second entry point takes no argument: it reads the global WorkBarcode and replaces it in
    // place.
    WorkBarcode = "400638133393";
    AppendBarcodeCheckDigit();
    EXPECT_EQ(WorkBarcode, "4006381333931");
}

// Row 0 is a placeholder, so the usable rows run from 1 to count - 1. With a count of 3202, 3201
// is the last row kept and 3202 already falls back to 1. With a count of 1 or 0 there is no row 1
// to fall back to, and the result is 0.
TEST(StoredRow, rows_outside_the_database_fall_back_to_the_first_row)
{
    EXPECT_EQ(ClampStoredRow(17191, 3202), 1);
    EXPECT_EQ(ClampStoredRow(453, 300), 1);
    EXPECT_EQ(ClampStoredRow(3201, 3202), 3201);
    EXPECT_EQ(ClampStoredRow(3202, 3202), 1);
    EXPECT_EQ(ClampStoredRow(0, 3202), 1);  // the placeholder row
    EXPECT_EQ(ClampStoredRow(-5, 3202), 1);
    EXPECT_EQ(ClampStoredRow(17191, 1), 0); // only the placeholder: nothing to show
    EXPECT_EQ(ClampStoredRow(17191, 0), 0);
    EXPECT_EQ(ClampStoredRow(17191, 500001), 17191);
}

TEST(InstanceLock, lies_in_the_runtime_folder_else_beside_the_settings)
{
    // The first case needs a folder that really exists, since a missing one falls back to the
    // settings. The settings folder itself is expected back exactly as given.
    testsupport::TempDir dir;
    const wxString runtime = dir.path();
    const wxString settings = "/home/u/.config/Reelkeeper";
    struct Case {
        const char* tag;
        wxString runtimeDir;
        wxString expected;
    } cases[] = {
        {"the session's runtime folder", runtime, runtime},
        {"no runtime folder set", "", settings},
        {"a runtime folder that does not exist", runtime + "/gone", settings},
        {"a relative value is ignored", "run/user", settings},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceLockFolder(c.runtimeDir, settings), c.expected) << c.tag;
}

// The names are given in lower case, so callers lower theirs first, as the next test does. The
// limit among the Windows systems lies between NT 5.0, which is refused, and NT 5.1, which counts.
TEST(SupportedSystem, counts_linux_and_the_windows_systems)
{
    EXPECT_TRUE(IsSupportedSystem("linux 6.1.0-18-amd64 x86_64"));
    EXPECT_TRUE(IsSupportedSystem("windows xp (build 2600, service pack 3)"));
    EXPECT_TRUE(IsSupportedSystem("windows nt 6.1"));
    EXPECT_TRUE(IsSupportedSystem("windows nt 5.1"));
    EXPECT_FALSE(IsSupportedSystem("windows 2000 (nt 5.0)"));
    EXPECT_FALSE(IsSupportedSystem("macos 14.1"));
}

TEST(SupportedSystem, the_system_description_is_what_uname_prints_and_counts_as_supported)
{
    std::string printed;
    // If popen fails, the block is skipped and printed stays empty; the ASSERT below then ends the
    // test instead of comparing with nothing.
    if (FILE* out = popen("uname -s -r -m", "r")) {
        char line[512];
        while (fgets(line, sizeof line, out))
            printed += line;
        pclose(out);
    }
    // fgets keeps the newline that uname prints, so the end is trimmed before the comparison.
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == ' '))
        printed.pop_back();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(SystemDescription(), wxString(printed));
    EXPECT_TRUE(IsSupportedSystem(SystemDescription().Lower()));
}

TEST(Title, main_window_title_names_version_and_portable_mode)
{
    // Two spaces stand before the version, and the version is spelled out, so a new version number
    // means changing both texts.
    EXPECT_EQ(MainWindowTitle(false), "Reelkeeper Movie Database  v2.99.4");
    EXPECT_EQ(MainWindowTitle(true), "Portable Reelkeeper Movie Database  v2.99.4");
}

// Neither bound belongs to the range: 0 and 8 admit the whole ratings 1 to 7, and 6 and 8 admit
// just 7. The choices 0 and -2, which have no range of their own, get the same bounds as choice 3.
// Each call sets both globals.
TEST(RatingRange, choices_give_the_exclusive_bounds)
{
    struct Case {
        int choice, low, high;
    } cases[] = {{1, 0, 8}, {2, 0, 4}, {3, 4, 8}, {4, 0, 2}, {10, 6, 8}, {0, 4, 8}, {-2, 4, 8}};
    for (const Case& c : cases) {
        SetRatingRange(c.choice);
        EXPECT_EQ(RatingRangeLow, c.low) << c.choice;
        EXPECT_EQ(RatingRangeHigh, c.high) << c.choice;
    }
}

// The arguments are the window size, the client size and the flag for the first maximized layout.
// The panels follow the client area, but the picture follows the window height.
TEST(MainLayoutRule, slots_and_page_picture_follow_the_window_size)
{
    // Restored at the minimum size with a client area 16 x 39 smaller.
    MainLayout l = ComputeMainLayout(795, 550, 779, 511, false);
    // In numbers: panels 374 wide and 475 high, the right one at 395, and a picture of 140 x 105.
    // The divisions are whole-number ones, so 749 / 2 gives 374.
    EXPECT_EQ(l.panelWidth, (779 - 30) / 2);
    EXPECT_EQ(l.panelHeight, 511 - 36);
    EXPECT_EQ(l.rightX, 779 - l.panelWidth - 10);
    EXPECT_EQ(l.pagePictureHeight, (2 * 550 - 1100) / 5 + 140);
    EXPECT_EQ(l.pagePictureWidth, 140 * 3 / 4);
    // A tall window caps the picture at 202 x 151.
    l = ComputeMainLayout(1000, 1200, 1000, 1200, false);
    // Without the cap the height would be (2400 - 1100) / 5 + 140 = 400. The width comes from the
    // capped height: 202 * 3 / 4 = 151.
    EXPECT_EQ(l.pagePictureHeight, 202);
    EXPECT_EQ(l.pagePictureWidth, 151);
    // The first layout of a maximized window widens the client area.
    l = ComputeMainLayout(1280, 1000, 1270, 980, true);
    // The flag adds 10 to all four sizes, so 1270 x 980 becomes 1280 x 990.
    EXPECT_EQ(l.clientWidth, 1280);
    EXPECT_EQ(l.clientHeight, 990);
    EXPECT_EQ(l.windowWidth, 1290);
    EXPECT_EQ(l.windowHeight, 1010);
}

TEST(MainTabsTable, seven_tabs_with_their_places)
{
    const auto& t = MainTabs();
    // This has to stop the test on failure, because t[6] below would read past the end of a
    // shorter table.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_STREQ(t[1].caption, "Owned Videos");
    EXPECT_EQ(t[1].x, 161);
    EXPECT_EQ(t[6].x, 722);
    EXPECT_EQ(t[6].y, 2);
    EXPECT_EQ(t[0].y, 1);
}

TEST(FrameKinds, hosted_panels_and_modality)
{
    EXPECT_EQ(HostedPanelFor(1), HostedPanel::MediaEditor);
    EXPECT_EQ(HostedPanelFor(2), HostedPanel::Message);
    EXPECT_EQ(HostedPanelFor(7), HostedPanel::Update);
    // Kind 6 takes the same fallback as the unknown 99, yet it still counts as modal below.
    EXPECT_EQ(HostedPanelFor(6), HostedPanel::PrintResults);  // not listed
    EXPECT_EQ(HostedPanelFor(99), HostedPanel::PrintResults);
    EXPECT_FALSE(IsModalFrameKind(1));
    for (int k : {2, 3, 4, 5, 7, 8, 6})
        EXPECT_TRUE(IsModalFrameKind(k)) << k;
}

// The key comes from a different argument by mode: mode 9 takes the fourth (42) and mode 2 the
// second (15). Mode 1 prefers the third when it holds a key (8) and goes back to the second when
// it is -1.
TEST(EditorLists, modes_choose_list_and_key)
{
    EXPECT_EQ(ChooseEditorList(7, 0, 0, 42).list, 4);
    EXPECT_EQ(ChooseEditorList(9, 3, 0, 42).key, 42);
    EXPECT_EQ(ChooseEditorList(2, 15, 0, 42).list, 2);
    EXPECT_EQ(ChooseEditorList(2, 15, 0, 42).key, 15);
    EXPECT_EQ(ChooseEditorList(1, 15, 8, 42).key, 8);
    EXPECT_EQ(ChooseEditorList(1, 15, -1, 42).key, 15);
}

TEST(MessageKinds, sizes_texts_and_buttons)
{
    MessageLayout s = GetMessageLayout(0, "One line", "");
    EXPECT_EQ(s.width, 293);
    EXPECT_EQ(s.height, 72);
    // A second line of text adds 10 to the height, from 72 to 82.
    EXPECT_EQ(GetMessageLayout(0, "One", "Two").height, 82);

    s = GetMessageLayout(5, "", "");
    EXPECT_EQ(s.width, 392);
    ASSERT_EQ(s.buttons.size(), 3u);
    EXPECT_STREQ(s.buttons[2].caption, "Extract from this pack");

    s = GetMessageLayout(9, "", "");
    EXPECT_EQ(s.lines[0], "A reelkeeping file is a .reel file that contains all your data.");

    s = GetMessageLayout(12, "", "");
    EXPECT_EQ(s.lines[1], "2) use the ADD button from the \"Owned Videos\" box");
    // Kind 12 has its own line spacing: its third line is at 104, whereas kind 3 in the next test
    // has it at 40.
    EXPECT_EQ(MessageLineYs(s)[2], 104);

    s = GetMessageLayout(77, "", ""); // unknown kinds are kind 4
    EXPECT_EQ(s.kind, 4);
    EXPECT_EQ(s.lines[1], "to remove this pack");
    EXPECT_TRUE(GetMessageLayout(11, "", "").playsDing);
}

// A y of -1 means the line is not drawn. An empty line ends the drawing, so in the first layout
// "second" is dropped although it has text. Drawn lines of kind 3 start at 10 and step by 15.
TEST(MessageKinds, lines_are_drawn_only_after_non_empty_lines)
{
    MessageLayout s = GetMessageLayout(0, "", "second");
    EXPECT_EQ(MessageLineYs(s)[0], -1);
    EXPECT_EQ(MessageLineYs(s)[1], -1);
    s = GetMessageLayout(3, "", "");
    EXPECT_EQ(MessageLineYs(s)[0], 10);
    EXPECT_EQ(MessageLineYs(s)[1], 25);
    EXPECT_EQ(MessageLineYs(s)[2], 40);
    EXPECT_EQ(MessageLineYs(s)[3], -1);
}

// The buttons and the gaps of 10 between them are centred as one block. For 80 and 68 in 192 the
// block is 158 wide, so it starts at (192 - 158) / 2 = 17 and the second button is at 17 + 80 + 10
// = 107.
TEST(MessageKinds, buttons_are_centred_on_their_line)
{
    EXPECT_EQ(LayoutMessageButtons(293, {68}), std::vector<int>({112}));
    EXPECT_EQ(LayoutMessageButtons(192, {80, 68}), std::vector<int>({17, 107}));
    // 12, 10, 11 from the left: 10 at the middle.
    std::vector<int> xs = LayoutMessageButtons(392, {110, 68, 130});
    // The result keeps the order of the input, not the order on screen: the third button is
    // leftmost at 32, the first follows at 172 and the second at 292.
    EXPECT_EQ(xs[2], (392 - 130 - 110 - 68 - 20) / 2);
    EXPECT_EQ(xs[0], xs[2] + 130 + 10);
    EXPECT_EQ(xs[1], xs[0] + 110 + 10);
    EXPECT_EQ(MessageButtonY(97), 67);
}

// With three buttons on screen as 12, 10, 11, Tab goes from the middle to the right and then wraps
// to the left. Enter maps by number, so 11 is Cancel and 12 is No.
TEST(MessageKinds, tab_moves_the_highlight_and_enter_acts_on_it)
{
    MessageLayout five = GetMessageLayout(5, "", "");
    EXPECT_EQ(NextMessageHighlight(five, 10), 11);
    EXPECT_EQ(NextMessageHighlight(five, 11), 12);
    EXPECT_EQ(NextMessageHighlight(five, 12), 10);
    MessageLayout two = GetMessageLayout(2, "", "");
    EXPECT_EQ(NextMessageHighlight(two, 11), 10);
    EXPECT_EQ(NextMessageHighlight(GetMessageLayout(10, "", ""), 10), 10); // one button
    EXPECT_EQ(NextMessageHighlight(GetMessageLayout(0, "a", ""), 10), 10);
    EXPECT_EQ(EnterAction(10), MessageAction::Yes);
    EXPECT_EQ(EnterAction(11), MessageAction::Cancel);
    EXPECT_EQ(EnterAction(12), MessageAction::No);
}

} // namespace

// The minimum size is judged before the wait: 4 x 26 is ignored even when maximized and awaited.
// Wait is the answer for a usable size that is not yet the awaited one.
TEST(MainLayoutRule, passing_sizes_of_the_mapping_are_not_laid_out)
{
    struct Case {
        const char* tag;
        int width, height;
        bool maximized, awaiting;
        MainSizeStep step;
    };
    const Case cases[] = {
        {"the bare decorations of a window being mapped", 4, 26, false, false, MainSizeStep::Ignore},
        {"the same, already maximized", 4, 26, true, true, MainSizeStep::Ignore},
        {"one pixel narrower than the size hints", 794, 550, false, false, MainSizeStep::Ignore},
        {"one pixel lower than the size hints", 795, 549, true, false, MainSizeStep::Ignore},
        {"the smallest window", 795, 550, false, false, MainSizeStep::LayOut},
        {"the restored size before the maximized one", 795, 550, false, true, MainSizeStep::Wait},
        {"the maximized size", 1280, 1024, true, true, MainSizeStep::LayOut},
        {"a user's resize", 1000, 700, false, false, MainSizeStep::LayOut},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeMainSize(c.width, c.height, c.maximized, c.awaiting), c.step) << c.tag;

    // The maximized state reported with the restored size (after a start-up
    // message under X11, first on Wayland, where the window's own size also
    // holds its shadows): the client area tells, against the restored size.
    struct Reported {
        const char* tag;
        int width, height, clientWidth, clientHeight;
        bool awaiting;
        MainSizeStep step;
    };
    const Reported reported[] = {
        {"X11, the restored frame", 795, 550, 793, 529, true, MainSizeStep::Wait},
        {"Wayland, the restored size and its shadows", 847, 639, 795, 550, true, MainSizeStep::Wait},
        {"the maximized size after it", 1280, 992, 1280, 955, true, MainSizeStep::LayOut},
        {"wider only", 1280, 550, 1280, 529, true, MainSizeStep::LayOut},
        {"once the wait is over, a restore to that size", 795, 550, 793, 529, false, MainSizeStep::LayOut},
    };
    // The client size is compared with the restored 795 x 550, and an equal size still waits, as
    // in the Wayland case. Growth in one direction is enough to lay out: 1280 x 529 is wider,
    // though lower. Once awaiting is false, the same sizes are laid out at once.
    for (const Reported& c : reported)
        EXPECT_EQ(JudgeMainSize(c.width, c.height, true, c.awaiting, c.clientWidth, c.clientHeight, 795, 550), c.step)
            << c.tag;

    // An unmaximized window opened at 1002 x 785 waits for that size (its
    // own, or on Wayland its client area's) through the sizes a window
    // manager passes it through.
    const Reported opened[] = {
        {"the smallest size, on the way", 795, 550, 793, 525, true, MainSizeStep::Wait},
        {"the size it was opened at", 1002, 785, 1000, 760, true, MainSizeStep::LayOut},
        {"Wayland, that size with the window's shadows", 1054, 874, 1002, 785, true, MainSizeStep::LayOut},
        {"once that size came, a user's resize", 900, 700, 898, 675, false, MainSizeStep::LayOut},
    };
    // Here awaiting goes in as the last argument, the wait for the opened size, and the wait for a
    // maximized size is off. Either the window or its client area reaching 1002 x 785 ends the
    // wait.
    for (const Reported& c : opened)
        EXPECT_EQ(JudgeMainSize(c.width, c.height, false, false, c.clientWidth, c.clientHeight, 1002, 785, c.awaiting),
                  c.step)
            << c.tag;
}
