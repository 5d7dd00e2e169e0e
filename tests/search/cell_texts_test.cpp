// What a grid cell says: line counts, widths, wrapping, marks, colours and
// the offer texts, measured with a fixed-width font of 6 pixels a character.
#include "search/cell_texts.h"

#include "app/prices.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Six pixels for each character makes expected widths plain sums: "Rear" is 24 and "Rear Window"
// with its space is 66. An empty text measures 0.
int Fixed(const wxString& text) { return 6 * static_cast<int>(text.length()); }
// Equal to Fixed("..."), 3 times 6. WrapTitle takes the ellipsis width as an argument of its own,
// so this must change together with Fixed.
constexpr int kEllipsis = 18; // "..."

std::vector<wxString> Lines(const WrappedTitle& t) { return t.m_Lines; }

TEST(CellTextsTest, title_lines_by_style_size_and_grid)
{
    // The tags carry the arithmetic. The larger sizes start from two lines for every 27 pixels, so
    // 54 gives 4 and 81 gives 6. Movies then lose 2, and a grid other than the search grid loses 1
    // more.
    struct Row {
        const char* tag;
        bool movies, search;
        int style, rowHeight, lines;
    } rows[] = {
        {"style 2 always 3", true, false, 2, 205, 3},
        // H = 27 (size 25) keeps its one-row layout of up to two lines for
        // movies and persons: the "less 2" of movies applies to the larger sizes
        {"H 27 movies search", true, true, 0, 27, 2},
        {"H 27 movies filmography", true, false, 0, 27, 2},
        {"H 27 persons cast", false, false, 1, 27, 2},
        {"H 54 movies search: 4 - 2", true, true, 0, 54, 2},
        {"H 54 movies filmography: 4 - 2 - 1", true, false, 0, 54, 1},
        {"H 81 movies search: 6 - 2", true, true, 1, 81, 4},
        {"H 54 persons cast: 4 - 1", false, false, 0, 54, 3},
        {"H 40 (odd size) movies cast: below 1 becomes 1", true, false, 0, 40, 1},
    };
    for (const Row& r : rows) {
        // A new context for each row keeps one row's settings from leaking into the next.
        CellTextContext c;
        c.m_ListsMovies = r.movies;
        c.m_SearchGrid = r.search;
        c.m_Style = r.style;
        c.m_RowHeight = r.rowHeight;
        EXPECT_EQ(MaxTitleLines(c), r.lines) << r.tag;
    }
}

TEST(CellTextsTest, available_width_by_kind_style_and_marks)
{
    // One context is changed step by step, so each expectation also depends on the fields left by
    // the steps above it. Moving or removing a step changes the later sums.
    CellTextContext c;
    c.m_ListsMovies = true;
    c.m_SearchGrid = true;
    c.m_Style = 0;
    c.m_RowHeight = 54;
    c.m_ThumbWidth = 41;
    c.m_CellWidth = 300;
    EXPECT_EQ(TitleAvailableWidth(c), 300 - 38 - 41);
    // In style 2 the thumbnail width is no longer subtracted, although m_ThumbWidth is still 41.
    c.m_Style = 2;
    EXPECT_EQ(TitleAvailableWidth(c), 300 - 38);
    c.m_Style = 0;
    // At row height 27 a further 120 pixels go, and outside the search grid another 106 on top of
    // that.
    c.m_RowHeight = 27;
    c.m_ThumbWidth = 20;
    EXPECT_EQ(TitleAvailableWidth(c), 300 - 38 - 20 - 120);
    c.m_SearchGrid = false;
    EXPECT_EQ(TitleAvailableWidth(c), 300 - 38 - 20 - 120 - 106);
    // Persons use other deductions: 4 instead of 38, the 20 of the thumbnail, and 100.
    c.m_ListsMovies = false;
    EXPECT_EQ(TitleAvailableWidth(c), 300 - 4 - 20 - 100);
    c.m_ListsMovies = true;
    // In videos mode the width comes from the content width and the price column, not from
    // m_CellWidth: 700 - 41 - 266 - 35 = 358, more than the whole 300 pixel cell.
    c.m_VideosMode = true;
    c.m_ContentWidth = 700;
    c.m_PriceColumnX = 266;
    c.m_ThumbWidth = 41;
    EXPECT_EQ(TitleAvailableWidth(c), 700 - 41 - 266 - 35);
    EXPECT_EQ(WidthAfterMarks(200, 0), 200);
    // Each mark takes 21 pixels, so two marks leave 158 of 200.
    EXPECT_EQ(WidthAfterMarks(200, 2), 200 - 42);
}

TEST(CellTextsTest, wrapping_breaks_at_spaces_and_after_hyphens)
{
    // The widths are chosen close to the limits. "Supercali-" is 10 characters and fills its 60
    // pixels exactly, so an exact fit is accepted. "Lost Room" is 54 pixels and would fit in 55,
    // but the reserve of 6 makes it 60 and forces the break.
    struct Row {
        const char* tag;
        const char* text;
        int width, lines, reserve;
        std::vector<wxString> expect;
    } rows[] = {
        {"fits on one line", "Vertigo", 60, 2, 0, {"Vertigo"}},
        {"two lines at a space", "Rear Window", 50, 2, 0, {"Rear", "Window"}},
        {"the longest fitting candidate", "The Man Who Knew", 50, 3, 0, {"The Man", "Who Knew"}},
        {"a hyphen stays at the line end", "Spider-Woman", 60, 2, 0, {"Spider-", "Woman"}},
        {"one long word is cut with hyphens", "Supercalifragilistic", 60, 3, 0, {"Supercali-", "-fragilis-", "-tic"}},
        {"too many lines end with ...", "One Two Three Four Five Six", 50, 2, 0, {"One Two", "Three..."}},
        {"a series keeps room for its label", "Lost Room", 55, 2, 6, {"Lost", "Room"}},
    };
    for (const Row& r : rows) {
        WrappedTitle t = WrapTitle(r.text, r.width, r.lines, r.reserve, kEllipsis, Fixed);
        EXPECT_EQ(Lines(t), r.expect) << r.tag;
        // 12 pixels is one character plus a hyphen, the narrowest piece a cut can leave. The
        // widths in this table are all larger, so here the limit is the row's own width.
        for (const wxString& line : t.m_Lines)
            EXPECT_LE(Fixed(line), std::max(r.width, 12)) << r.tag << ": " << line;
    }
}

TEST(CellTextsTest, wrapping_remembers_widths_and_the_widest_line)
{
    WrappedTitle t = WrapTitle("Rear Window", 50, 2, 0, kEllipsis, Fixed);
    // "Rear" is 4 times 6 and "Window" 6 times 6. m_Widest is an index into these widths, not a
    // width itself.
    EXPECT_EQ(t.m_Widths, (std::vector<int>{24, 36}));
    EXPECT_EQ(t.m_Widest, 1);
    // only the last line counts the reserve
    t = WrapTitle("Lost Room", 55, 2, 6, kEllipsis, Fixed);
    EXPECT_EQ(t.m_Widths, (std::vector<int>{24, 30}));
    t = WrapTitle("Lost", 60, 2, 6, kEllipsis, Fixed);
    // A title that fits on one line is also its own last line, so the reserve is counted: 24 + 6.
    EXPECT_EQ(t.m_Widths, (std::vector<int>{30}));
}

TEST(CellTextsTest, wrapping_stays_bounded_when_nothing_fits)
{
    // Even one character with the ellipsis needs 24 pixels, more than any of these widths. The
    // title must still give between one and three lines, the last ending in "...", and not loop or
    // come back empty.
    for (int width : {-50, 0, 3, 8}) {
        WrappedTitle t = WrapTitle("A very long title that goes on and on and on", width, 3, 0, kEllipsis, Fixed);
        EXPECT_LE(t.m_Lines.size(), 3u) << width;
        EXPECT_GE(t.m_Lines.size(), 1u) << width;
        EXPECT_TRUE(t.m_Lines.back().EndsWith("...")) << width;
    }
    WrappedTitle t = WrapTitle("Word", 100, 1000, 0, kEllipsis, Fixed);
    EXPECT_EQ(t.m_Lines.size(), 1u);
    // At width 1 not even a single letter fits, so the wrapping has to stop at a limit of its own,
    // well below the 1000 lines asked for.
    t = WrapTitle("a b c d e f g h i j k l m n o p q r s t u v w x y z", 1, 1000, 0, 0, Fixed);
    EXPECT_LE(t.m_Lines.size(), 100u);
}

// The wrapping as it first was: every candidate measured in turn, and the
// cut before "..." shortened a character at a time. The faster search must
// give the same lines and widths for any measurer whose longer texts are
// never narrower.
WrappedTitle WrapByEveryCandidate(const wxString& text, int A, int maxLines, int R, int e, const TextMeasure& measure)
{
    WrappedTitle t;
    // Keeps m_Lines and m_Widths parallel. The strict comparison leaves m_Widest at the earlier
    // line when two are equally wide.
    auto add = [&t](const wxString& line, int width) {
        t.m_Lines.push_back(line);
        t.m_Widths.push_back(width);
        const int i = static_cast<int>(t.m_Lines.size()) - 1;
        if (i == 0 || width > t.m_Widths[t.m_Widest])
            t.m_Widest = i;
    };
    // A hyphen at the start is not a break. Cutting a long word puts one there, and "-fragilistic"
    // would otherwise offer the lone "-" as a line.
    auto isBreak = [](const wxString& s, size_t i) { return s[i] == ' ' || (s[i] == '-' && i > 0); };
    // The limit of 100 also guarantees an end. At width 1, "a b" gives the line "a-" and the rest
    // "- b", which gives "--" and the same "- b" again, so the text never gets shorter.
    const int L = std::max(1, std::min(maxLines, 100));
    // A text that fills the width exactly fails this strict test but passes the "<=" of the loop
    // below on the first line, with the same result.
    if (measure(text) + R < A) {
        add(text, measure(text) + R);
        return t;
    }
    wxString rest = text;
    for (int line = 1;; ++line) {
        const size_t len = rest.length();
        // bestEnd is where the longest fitting line ends and bestBreak where the rest starts. For
        // "Rear Window" they are 4 and 5, which drops the space; for "Spider-Woman" both are 7,
        // which keeps the hyphen on the line.
        size_t bestEnd = 0, bestBreak = 0, pos = 0;
        bool fitsWhole = false;
        while (true) {
            size_t b = pos;
            while (b < len && !isBreak(rest, b))
                ++b;
            if (b >= len) {
                fitsWhole = measure(rest) + R <= A;
                break;
            }
            const size_t end = rest[b] == '-' ? b + 1 : b;
            // Every candidate is tested with the reserve, though a line that turns out not to be
            // the last is stored without it. Stopping at the first misfit relies on longer texts
            // never being narrower.
            if (measure(rest.Left(end)) + R > A)
                break;
            bestEnd = end;
            bestBreak = b + 1;
            pos = b + 1;
        }
        if (fitsWhole) {
            add(rest, measure(rest) + R);
            return t;
        }
        // The last permitted line ignores word breaks. "Three Four Five Six" at 50 pixels loses
        // characters until 5 times 6 + 18 = 48 fits. One character always stays, so in a very
        // narrow cell the line may exceed the width.
        if (line >= L) {
            wxString cut = rest;
            while (cut.length() > 1 && measure(cut) + e + R > A)
                cut.RemoveLast();
            add(cut + "...", measure(cut) + e + R);
            return t;
        }
        if (bestEnd > 0) {
            add(rest.Left(bestEnd), measure(rest.Left(bestEnd)));
            rest = rest.Mid(bestBreak);
            continue;
        }
        // Reached when no candidate ended at a break fits, so the first word itself is cut. The
        // search starts one character short of the whole word and falls back to a single character
        // when nothing fits.
        size_t wordEnd = 0;
        while (wordEnd < len && !isBreak(rest, wordEnd))
            ++wordEnd;
        size_t keep = 1;
        for (size_t k = wordEnd > 1 ? wordEnd - 1 : 1; k >= 1; --k) {
            if (measure(rest.Left(k) + "-") <= A) {
                keep = k;
                break;
            }
            if (k == 1)
                break;
        }
        add(rest.Left(keep) + "-", measure(rest.Left(keep) + "-"));
        // The added hyphen marks the continuation and counts towards the width of the next line.
        rest = "-" + rest.Mid(keep);
    }
}

TEST(CellTextsTest, wrapping_finds_the_lines_of_trying_every_candidate_with_fewer_measurements)
{
    // A proportional font: narrow i and l, wide m and w, a 3-pixel space.
    auto proportional = [](const wxString& text) {
        int w = 0;
        for (wxUniChar c : text) {
            const unsigned v = c.GetValue();
            // Other characters get 4 to 7 pixels from their code, so "a", 97, is 5 wide. Each
            // character adds its width regardless of its neighbours, so a longer text is never
            // narrower. Three dots make 6, the ellipsis width passed below.
            w += v == ' ' ? 3 : v == 'i' || v == 'l' || v == '.' ? 2 : v == 'm' || v == 'w' || v == 'M' ? 9
                                                                                               : 4 + v % 4;
        }
        return w;
    };
    const char* words[] = {"The", "Lord", "of", "the", "Rings:", "Fellowship", "Ring", "X-Men", "a", "Return",
                           "Dr.", "Strangelove", "Love", "Bomb", "-", "Mississippi", "Burning", "Wall-E", "Il", "Mio"};
    unsigned seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same titles on
    // every run. The result lies between 0 and 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    long before = 0, after = 0;
    for (int n = 0; n < 3000; ++n) {
        wxString title;
        const unsigned count = 1 + next() % 9;
        for (unsigned k = 0; k < count; ++k)
            title += (k ? " " : "") + wxString(words[next() % 20]);
        // The range is -5 to 174, so cells with no usable width are covered too. The cast comes
        // before the subtraction to allow negative values.
        const int width = static_cast<int>(next() % 180) - 5;
        const int lines = 1 + static_cast<int>(next() % 4);
        const int reserve = next() % 3 == 0 ? 45 : 0;
        // Wraps the measurer so that each call raises the counter it was given. The counter is
        // held by reference and adds up over all titles.
        auto counting = [&](long& calls) {
            return [&calls, &proportional](const wxString& t) {
                ++calls;
                return proportional(t);
            };
        };
        const WrappedTitle want = WrapByEveryCandidate(title, width, lines, reserve, 6, counting(before));
        const WrappedTitle got = WrapTitle(title, width, lines, reserve, 6, counting(after));
        const std::string tag = title.utf8_string() + " in " + std::to_string(width);
        EXPECT_EQ(got.m_Lines, want.m_Lines) << tag;
        EXPECT_EQ(got.m_Widths, want.m_Widths) << tag;
        EXPECT_EQ(got.m_Widest, want.m_Widest) << tag;
    }
    // The totals are compared, not single titles: the search must need fewer than half the
    // measurements of the reference.
    EXPECT_LT(after * 2, before) << "measurements: " << after << " against " << before;
}

TEST(CellTextsTest, marks_in_drawing_order)
{
    EXPECT_TRUE(MovieMarks(false, 0).empty());
    EXPECT_EQ(MovieMarks(true, 0), (std::vector<int>{10}));
    // rated 3, loaned, wished
    EXPECT_EQ(MovieMarks(true, 3 + 8 + 64), (std::vector<int>{10, 2, 9, 7}));
    // The low three bits hold a rating from which the mark is one less, so 7 gives mark 6, and the
    // bit 16 adds mark 8. Without the first argument no mark 10 leads the list.
    EXPECT_EQ(MovieMarks(false, 16 + 7), (std::vector<int>{6, 8}));
    EXPECT_EQ(PersonMarks(1), (std::vector<int>{0}));
    // The bit 8, which gives movies mark 9, gives persons nothing, and its low three bits are
    // zero.
    EXPECT_TRUE(PersonMarks(8).empty());
}

TEST(CellTextsTest, popularity_and_rating_colours_at_their_thresholds)
{
    // The colours are computed while the table is built, which lets one table hold the results of
    // both functions.
    struct Row {
        const char* tag;
        OutlinedColours got;
        GridRgb text, outline;
    } rows[] = {
        {"popularity 14", PopularityColours(14), {255, 0, 0}, {240, 240, 240}},
        {"popularity 15", PopularityColours(15), {255, 191, 191}, {176, 176, 47}},
        {"popularity 40", PopularityColours(40), {255, 255, 200}, {150, 150, 40}},
        {"popularity 55", PopularityColours(55), {177, 248, 177}, {176, 176, 47}},
        {"popularity 70", PopularityColours(70), {10, 100, 10}, {240, 240, 240}},
        {"rating 0", RatingColours(0), {255, 0, 0}, {240, 240, 240}},
        {"rating 35", RatingColours(35), {255, 106, 106}, {240, 240, 240}},
        {"rating 45", RatingColours(45), {255, 191, 191}, {176, 176, 47}},
        {"rating 55", RatingColours(55), {255, 255, 200}, {150, 150, 40}},
        {"rating 65", RatingColours(65), {177, 248, 177}, {176, 176, 47}},
        {"rating 75", RatingColours(75), {38, 153, 38}, {240, 240, 240}},
        {"rating 85", RatingColours(85), {10, 100, 10}, {240, 240, 240}},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(r.got.m_Text == r.text) << r.tag;
        EXPECT_TRUE(r.got.m_Outline == r.outline) << r.tag;
    }
    // Ratings are stored in tenths, so 75 reads 7.5, while 0 shows dots instead of a number.
    EXPECT_EQ(RatingText(0), ". . .");
    EXPECT_EQ(RatingText(75), "7.5");
}

TEST(CellTextsTest, rating_colours_change_exactly_at_each_threshold)
{
    // Text: below 3.0 red, below 4.0 light red, below 5.0 pink, below 6.0
    // pale yellow, below 7.0 light green, below 8.0 green, from 8.0 dark
    // green. Outline: light grey below 4.0 and above 6.9, olive from 4.0 to
    // 4.9 and from 6.0 to 6.9, dark olive from 5.0 to 5.9.
    const GridRgb red(255, 0, 0), lightRed(255, 106, 106), pink(255, 191, 191), paleYellow(255, 255, 200),
        lightGreen(177, 248, 177), green(38, 153, 38), darkGreen(10, 100, 10);
    const GridRgb grey(240, 240, 240), olive(176, 176, 47), darkOlive(150, 150, 40);
    // The values stand in pairs on both sides of a threshold, such as 29 and 30. From 29 to 30 and
    // from 79 to 80 only the text colour changes, not the outline.
    struct Row {
        int rating;
        GridRgb text, outline;
    } rows[] = {
        {1, red, grey},          {29, red, grey},         {30, lightRed, grey},       {39, lightRed, grey},
        {40, pink, olive},       {49, pink, olive},       {50, paleYellow, darkOlive}, {59, paleYellow, darkOlive},
        {60, lightGreen, olive}, {69, lightGreen, olive}, {70, green, grey},          {79, green, grey},
        {80, darkGreen, grey},   {100, darkGreen, grey},
    };
    for (const Row& r : rows) {
        const OutlinedColours c = RatingColours(r.rating);
        EXPECT_TRUE(c.m_Text == r.text) << "text of rating " << r.rating;
        EXPECT_TRUE(c.m_Outline == r.outline) << "outline of rating " << r.rating;
    }
    EXPECT_EQ(RatingText(80), "8.0");
    EXPECT_EQ(RatingText(79), "7.9");
    EXPECT_EQ(RatingText(100), "10.0");
}

TEST(CellTextsTest, offer_texts)
{
    // Prices are in cents. Below ten dollars two spaces take the place of the missing digit.
    EXPECT_EQ(OfferPriceText(998), "  $9.98");
    EXPECT_EQ(OfferPriceText(1999), "$19.99");
    EXPECT_EQ(PackSizeText(3), "3-pack");
    EXPECT_EQ(PackSizeText(0), "?\?-pack");
    wxString a, b;
    SplitPackName("Short name", a, b);
    EXPECT_EQ(a, "Short name");
    EXPECT_TRUE(b.empty());
    // The name has 24 characters and its second space is at index 12, just at the middle, so the
    // split falls there and the space is dropped.
    SplitPackName("The Complete Trilogy Box", a, b);
    EXPECT_EQ(a, "The Complete");
    EXPECT_EQ(b, "Trilogy Box");
    // 25 characters whose only space lies before the middle
    SplitPackName("Big Collectionofthemovies", a, b);
    EXPECT_EQ(a, "Big Collectionofthemovies");
    // b still held "Trilogy Box" from the call before, so this also shows that an unsplit name
    // clears the second part.
    EXPECT_TRUE(b.empty());
}

TEST(CellTextsTest, price_changes_within_the_day_limit)
{
    // PriceAge is shared outside this test, so it is put back at the end. The EXPECT checks do not
    // leave the function when they fail, so the restoring line is still reached.
    const int savedAge = PriceAge;
    PriceAge = 0;
    // One value packs the change and its age as cents times 30 plus days: 30 * 7 + 10 is 7 cents,
    // 10 days ago, which is still within the limit of 10. A value with days but no cents, such as
    // 5, means a new offer, and 0 means nothing to show.
    struct Row {
        const char* tag;
        int value;
        const char* text;
    } rows[] = {
        {"down 5 cents today", -150, "- $0.05"},
        {"up 7 cents 10 days ago", 30 * 7 + 10, "+ $0.07"},
        {"11 days ago: too old", 11, ""},
        {"new offer", 5, "   NEW"},
        {"new offer, negative", -3, "   NEW"},
        {"no change", 0, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PriceChangeText(r.value, 10), r.text) << r.tag;
    PriceAge = savedAge;
}

TEST(CellTextsTest, media_badges)
{
    MediaBadgeText b = MediaBadgeFor("DVD Zone 2");
    EXPECT_EQ(b.m_Badge, MediaBadge::Dvd);
    EXPECT_EQ(b.m_First, "Zone 2");
    b = MediaBadgeFor("VHS NTSC");
    EXPECT_EQ(b.m_Badge, MediaBadge::Vhs);
    // "NTSC" is split over the two text fields, while PAL adds no text at all.
    EXPECT_EQ(b.m_First, "NT");
    EXPECT_EQ(b.m_Second, "SC");
    b = MediaBadgeFor("VHS PAL");
    EXPECT_EQ(b.m_Badge, MediaBadge::Vhs);
    EXPECT_TRUE(b.m_First.empty());
    EXPECT_EQ(MediaBadgeFor("HD-DVD").m_Badge, MediaBadge::HdDvd);
    EXPECT_EQ(MediaBadgeFor("BLU-RAY").m_Badge, MediaBadge::BluRay);
    EXPECT_EQ(MediaBadgeFor("UMD").m_Badge, MediaBadge::Umd);
    b = MediaBadgeFor("LaserDisc");
    EXPECT_EQ(b.m_Badge, MediaBadge::None);
    // An unknown medium keeps its full name as the text, so the cell can still say something
    // without a badge.
    EXPECT_EQ(b.m_First, "LaserDisc");
    // The stores' spellings of the same media, as their vocabulary's sort
    // key takes them.
    EXPECT_EQ(MediaBadgeFor("Blu-ray").m_Badge, MediaBadge::BluRay);
    EXPECT_EQ(MediaBadgeFor("blu ray").m_Badge, MediaBadge::BluRay);
    EXPECT_EQ(MediaBadgeFor("HD DVD").m_Badge, MediaBadge::HdDvd);
    EXPECT_EQ(MediaBadgeFor("Umd").m_Badge, MediaBadge::Umd);
    // Case does not matter for finding the badge, but the text after the medium is kept as
    // written.
    b = MediaBadgeFor("dvd R1");
    EXPECT_EQ(b.m_Badge, MediaBadge::Dvd);
    EXPECT_EQ(b.m_First, "R1");
    EXPECT_EQ(MediaBadgeFor("DVDR").m_Badge, MediaBadge::None) << "a name that only begins with the letters";
    // A suffix is accepted after DVD but not here: "Blu-ray" with anything added no longer
    // matches.
    EXPECT_EQ(MediaBadgeFor("Blu-ray 3D").m_Badge, MediaBadge::None);
}

} // namespace
