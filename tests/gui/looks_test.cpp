// Looks that only show after an earlier state or while the pointer rests:
// each judged on the screen against another state of the same window, so
// that no font rendering enters the comparison.
#include "grid_fixture.h"

#include "app/prices.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/header.h"
#include "pages/icon.h"
#include "pages/icon_logic.h"
#include "pages/item_description.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/nb_results.h"
#include "search/panel_item_string_search.h"
#include "services/panel_settings.h"
#include "services/thread.h"
#include "tests/gui/check_box_pixels.h"
#include "tests/gui/cut_ink.h"
#include "tests/gui/scrollbar_pixels.h"
#include "tests/gui/test_clock.h"
#include "ui/check_box.h"
#include "ui/scroll_logic.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"

#include <wx/eventfilter.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

using namespace guitest;

// The search box's caret blinks on the screen every 500 ms: shown, gone,
// shown again, on the test's clock.
TEST_F(GridTest, the_search_boxs_caret_blinks_on_the_screen)
{
    ManualTimerClock clock;
    ShowEncyclopedia();
    ItemStringSearchPanel->StartSearch('\n');
    CInput* input = ItemStringSearchPanel->m_Input;
    ASSERT_TRUE(RunUntil([input] { return input->IsShownOnScreen() && input->m_CaretTimer.IsRunning(); }));
    // The caret's black pixels in its place, as the screen shows it.
    auto caretPixels = [input] {
        const wxImage shown = ScreenImage(input, false);
        int black = 0;
        for (int y = 4; y < 18 && y < shown.GetHeight(); ++y)
            for (int x = input->m_CaretX; x < input->m_CaretX + 2 && x < shown.GetWidth(); ++x)
                black += shown.GetRed(x, y) == 0 && shown.GetGreen(x, y) == 0 && shown.GetBlue(x, y) == 0;
        return black;
    };
    const auto caret = [input] { return input->m_CaretShown; };
    bool shown = caret();
    for (int blink = 0; blink < 4; ++blink) {
        EXPECT_EQ(ClockTrace(clock, caret, [] { return false; }, 500),
                  (std::vector<std::pair<int64_t, bool>>{{500, !shown}}))
            << "blink " << blink;
        shown = caret();
        // Whole or gone: a caret half erased leaves some of its pixels.
        EXPECT_TRUE(RunUntil([&caretPixels, shown] { return caretPixels() == (shown ? 28 : 0); }, 5))
            << (shown ? "the caret never shows" : "the caret never goes") << ": " << caretPixels();
        // Its place, and the box around it, as a fresh paint draws them: an
        // erased caret leaves the box's own white.
        const wxRect place(std::max(0, input->m_CaretX - 3), 1, 8, 20);
        const wxImage left = ScreenImage(input, false).GetSubImage(place);
        EXPECT_EQ(DifferingPixels(left, ScreenImage(input).GetSubImage(place)), 0) << "blink " << blink;
    }
}

// What reaches the program's windows while it waits: the timer events, the
// caret's among them, and the rectangles handed to each window's paint.
struct WaitingEvents : wxEventFilter {
    explicit WaitingEvents(CInput* input) : m_Input(input) { wxEvtHandler::AddFilter(this); }
    ~WaitingEvents() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_TIMER)
            ++(event.GetEventObject() == m_Input ? m_CaretTicks : m_OtherTimers);
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == m_Input)
            m_InputAreas.push_back(m_Input->GetUpdateRegion().GetBox());
        return Event_Skip;
    }
    CInput* m_Input;
    int m_CaretTicks = 0, m_OtherTimers = 0;
    std::vector<wxRect> m_InputAreas;
};

// The empty title search box, shown and left alone, wakes the program for
// its caret only: a tick repaints the caret's rectangle, and neither the
// box's texts nor the panel under it are drawn again.
TEST_F(GridTest, the_waiting_search_box_wakes_only_to_blink_its_caret)
{
    ShowEncyclopedia();
    ItemStringSearchPanel->StartSearch('\n');
    CInput* input = ItemStringSearchPanel->m_Input;
    ASSERT_TRUE(RunUntil([input] { return input->IsShownOnScreen() && input->m_CaretTimer.IsRunning(); }));
    Settle();
    ASSERT_TRUE(RunUntil([input] { return input->m_WholePaints > 0; }));
    const int whole = input->m_WholePaints, panel = ItemStringSearchPanel->m_PanelPaints;
    WaitingEvents seen(input);
    // Four ticks and the paint of the last.
    EXPECT_TRUE(RunUntil([&seen] { return seen.m_CaretTicks >= 4 && !seen.m_InputAreas.empty(); }, 30));
    Settle();
    EXPECT_EQ(seen.m_OtherTimers, 0);
    EXPECT_EQ(input->m_WholePaints, whole) << "a caret tick drew the whole box";
    EXPECT_EQ(ItemStringSearchPanel->m_PanelPaints, panel) << "a caret tick drew the panel";
    const wxRect caret(input->m_CaretX, 4, 2, 14);
    for (const wxRect& area : seen.m_InputAreas)
        EXPECT_TRUE(caret.Contains(area)) << area.x << "," << area.y << " " << area.width << "x" << area.height;
}

// The pixels of a rectangle of the screenshot that differ from the bitmap.
int DifferingFrom(const wxImage& shot, const wxRect& area, const wxBitmap& bitmap)
{
    return DifferingPixels(shot.GetSubImage(area), bitmap.ConvertToImage());
}

// A scroll bar's buttons are drawn pressed while held and released after;
// while its thumb is dragged up or down, the track it left is drawn as
// track. Each button is pressed where its list can go no further, so that
// no scrolling repaints the bar under the test: the screen shows what the
// press and the release drew.
TEST_F(GridTest, the_scroll_bars_buttons_show_pressed_while_held_and_its_track_follows_the_dragged_thumb)
{
    CGrid* grid = ShowEncyclopedia();
    CScrollbar* bar = grid->m_Scrollbar;
    ASSERT_TRUE(RunUntil([bar] { return bar->IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    const int downTop = bar->m_Maths.DownButtonTop();
    struct Button {
        const char* name;
        int y;
        const bool* pressed;
        wxRect area;
        const wxBitmap* released;
        const wxBitmap* held;
        bool atEnd; // pressed with the list at its end, else at its top
    };
    const Button buttons[] = {
        {"up", 9, &bar->m_UpPressed, wxRect(0, 0, 17, 18), &ScrollUpBitmap, &ScrollUpPressedBitmap, false},
        {"down", downTop + 9, &bar->m_DownPressed, wxRect(0, downTop, 17, 18), &ScrollDownBitmap,
         &ScrollDownPressedBitmap, true},
    };
    for (const Button& b : buttons) {
        bar->SetThumbPosition(b.atEnd ? bar->MaxPosition() : 0);
        ASSERT_TRUE(RunUntil([] { return Idle(); })) << b.name;
        EXPECT_TRUE(
            RunUntil([bar, &b] { return DifferingFrom(ScreenImage(bar, false), b.area, *b.released) == 0; }, 5))
            << "the " << b.name << " button is not drawn released before the press";
        const int position = bar->ThumbPosition();
        sim.MouseMove(OnScreen(bar, wxPoint(8, b.y)));
        sim.MouseDown();
        ASSERT_TRUE(RunUntil([&b] { return *b.pressed; })) << b.name;
        EXPECT_TRUE(RunUntil([bar, &b] { return DifferingFrom(ScreenImage(bar, false), b.area, *b.held) == 0; }, 5))
            << "the " << b.name << " button is not drawn pressed while held";
        sim.MouseUp();
        ASSERT_TRUE(RunUntil([&b] { return !*b.pressed && Idle(); })) << b.name;
        EXPECT_TRUE(
            RunUntil([bar, &b] { return DifferingFrom(ScreenImage(bar, false), b.area, *b.released) == 0; }, 5))
            << "the " << b.name << " button is not drawn released again";
        EXPECT_EQ(bar->ThumbPosition(), position) << "the list scrolled under the " << b.name << " button";
    }

    // The thumb, at the bottom after the down button, dragged up by 150
    // pixels and back down to the bottom, still held at each look: the bar
    // shows the track where the thumb was, and the thumb where it is.
    for (const int dir : {-1, 1}) {
        const int thumbTop = bar->m_ThumbTop;
        ASSERT_TRUE(RunUntil([] { return Idle(); }));
        ASSERT_TRUE(HoldThumbDragged(bar, dir * 150)) << dir;
        ASSERT_GT(std::abs(bar->m_ThumbTop - thumbTop), bar->ThumbLength()) << "the thumb left its old place whole";
        EXPECT_TRUE(RunUntil([bar] { return ScrollbarMisdrawn(bar) == 0; }, 5))
            << ScrollbarMisdrawn(bar) << " pixels of the bar misdrawn with the thumb dragged "
            << (dir < 0 ? "up" : "down");
        ReleaseButton();
        ASSERT_TRUE(RunUntil([bar] { return bar->m_Action == ScrollNoAction && Idle(); }));
    }
}

// The rating icon lights the part under the pointer: each part looks its
// own way, the same each time the pointer comes back to it, and the icon
// looks as before once the pointer has left.
// Each icon of the movie page lights the part under the pointer, each part
// its own way, the same way each time, and nothing once the pointer left:
// the rating icon's parts and the best price, shown for an offer of the
// movie's store video.
TEST_F(ShellTest, each_icon_lights_the_part_under_the_pointer)
{
    struct Restore {
        bool shown = ShowPriceOnMoviePage;
        wxString filter = PriceMediaFilter;
        ~Restore()
        {
            ShowPriceOnMoviePage = shown;
            PriceMediaFilter = filter;
            ResetPrices();
        }
    } restore;
    ShowPriceOnMoviePage = true;
    PriceMediaFilter.clear();
    MakeMain(1000, 760);
    ASSERT_NE(ItemPanel, nullptr);
    // A store video of movie 2 that the second shop offers.
    ExistingVideoTable.SetSize(2);
    col::Ref(ExistingVideoTable[1]) = 2;
    col::MediaType(ExistingVideoTable[1]) = 0;
    ExistingVideoChain.SetSize(2);
    col::Next(ExistingVideoChain[1]) = 0;
    col::FirstVideo(MovieTable[2]) = 1;
    VideoPrices1 = c4_View();
    VideoPrices2 = c4_View();
    for (int cents : {0, 1999}) {
        c4_Row row;
        col::PriceCents(row) = cents;
        VideoPrices1.Add(row);
        VideoPrices2.Add(row);
    }
    VideoPriceCount = 2;
    PriceChangeCount = 1;
    ItemPanel->ShowMovie(2);
    const struct {
        int kind;
        size_t parts;
    } icons[] = {{IconKindMovieRating, 3}, {IconKindBestPrice, 1}};
    for (const auto& c : icons) {
        SCOPED_TRACE(::testing::Message() << "icon kind " << c.kind);
        CIcon* icon = ItemPanel->m_Header->Icon(c.kind);
        ASSERT_NE(icon, nullptr);
        ASSERT_TRUE(RunUntil([icon] { return icon->IsShownOnScreen(); }));
        // The middle x of each part, left to right.
        std::vector<std::pair<int, int>> parts; // (part, x)
        for (int x = 0, from = 0; x <= icon->m_Width; ++x) {
            const int part = x < icon->m_Width ? IconHoverPart(icon->m_Kind, x) : -12345;
            if (x > 0 && part != IconHoverPart(icon->m_Kind, from)) {
                if (IconHoverPart(icon->m_Kind, from) != IconNone)
                    parts.emplace_back(IconHoverPart(icon->m_Kind, from), (from + x - 1) / 2);
                from = x;
            }
        }
        ASSERT_GE(parts.size(), c.parts);
        // Away over the main window's left half, where no icon lies.
        auto away = [icon] {
            MovePointer(wxPoint(200, 600));
            return RunUntil([icon] { return icon->m_Hover == IconNone; });
        };
        ASSERT_TRUE(away());
        const wxImage unlit = ScreenImage(icon);
        std::map<int, wxImage> lit;
        for (int round = 0; round < 2; ++round)
            for (const auto& [part, x] : parts) {
                MovePointer(OnScreen(icon, wxPoint(x, icon->m_Height / 2)));
                ASSERT_TRUE(RunUntil([icon, part = part] { return icon->m_Hover == part; })) << part;
                if (round == 0) {
                    // Told from the unlit icon and from the part lit before.
                    EXPECT_TRUE(RunUntil([icon, &unlit, &lit, part = part] {
                        const wxImage shown = ScreenImage(icon, false);
                        if (DifferingPixels(shown, unlit) == 0)
                            return false;
                        for (const auto& [other, image] : lit)
                            if (DifferingPixels(shown, image) == 0)
                                return false;
                        return true;
                    }, 5)) << "part " << part << " is not lit as a part of its own";
                    lit[part] = ScreenImage(icon, false);
                } else {
                    EXPECT_TRUE(RunUntil([icon, &lit, part = part] {
                        return DifferingPixels(ScreenImage(icon, false), lit[part]) == 0;
                    }, 5)) << "part " << part << " looks another way when the pointer comes back";
                }
                const wxImage shown = ScreenImage(icon, false);
                EXPECT_EQ(DifferingPixels(shown, ScreenImage(icon)), 0)
                    << "part " << part << " drawn as no paint draws it";
            }
        ASSERT_TRUE(away());
        EXPECT_TRUE(RunUntil([icon, &unlit] { return DifferingPixels(ScreenImage(icon, false), unlit) == 0; }, 5))
            << "the icon stays lit after the pointer left";
    }
}

// An attribute text too wide for the header is drawn on two lines: the
// second line's band holds its own ink, gone when only the first is drawn.
TEST_F(ShellTest, a_long_attribute_text_is_drawn_on_two_lines_in_the_movie_header)
{
    MakeMain(1000, 760);
    ASSERT_NE(ItemPanel, nullptr);
    ItemPanel->ShowMovie(2);
    CHeader* header = ItemPanel->m_Header;
    ASSERT_TRUE(RunUntil([header] { return header->IsShownOnScreen(); }));
    const wxString before = header->m_AttributeText;
    header->m_AttributeText = "Drama, Mystery, Romance, Thriller, Film-Noir, Crime, Psychological, Suspense, 1958, "
                              "USA (128 minutes, Technicolor, VistaVision, mono sound, English, Spanish)";
    header->SetItem();
    ASSERT_EQ(header->m_Layout.m_AttributeLines.size(), 2u);
    header->Refresh(false);
    const int W = header->GetSize().GetWidth();
    const wxRect second(0, header->m_Layout.m_IconRowY - 22, W, 12);
    // Each line stands on the baseline Tahoma gave it, 12 below the first.
    ASSERT_TRUE(RunUntil([header] { return header->IsShownOnScreen(); }));
    const int y = header->m_Layout.m_IconRowY - 34;
    ExpectTahomaBaselines(header, {{"the first attribute line", wxRect(0, y, W, 13), y, 8},
                                   {"the second attribute line", wxRect(0, y + 12, W, 13), y + 12, 8}});
    const wxImage both = ScreenImage(header).GetSubImage(second);
    // The same layout with the first line alone.
    header->m_Layout.m_AttributeLines.resize(1);
    const wxImage first = ScreenImage(header, Shot::Repainted).GetSubImage(second); // the layout cut, not shown
    EXPECT_GE(DifferingPixels(both, first), 30) << "no second line is drawn below the first";
    header->m_AttributeText = before;
    header->SetItem();
    header->Refresh(false);
}

// A long description of a movie with a cast (which leaves the description
// a few lines), its box at its top.
CScrolledWindow* ShowLongDescription()
{
    int casablanca = MovieTable.GetSize() - 1;
    while (casablanca > 0 && !(std::string(static_cast<const char*>(col::Title(MovieTable[casablanca]))) ==
                                   "Casablanca" &&
                               col::Year(MovieTable[casablanca]) == 1942))
        --casablanca;
    EXPECT_GT(casablanca, 0);
    ItemPanel->ShowMovie(casablanca);
    CItemDescription* box = ItemPanel->m_Description;
    box->m_Text.clear();
    for (int i = 0; i < 12; ++i)
        box->m_Text += wxString::Format("Paragraph %d of a long account of the film, its making and its fame.\n", i);
    ItemPanel->LayoutMedias();
    EXPECT_TRUE(RunUntil([box] { return box->IsShownOnScreen() && box->IsScrollbarShown(); }));
    return box;
}

// The title search's suggestions for "m", a list longer than its page.
CScrolledWindow* ShowLongSuggestionList()
{
    ResumeWorkers();
    ItemStringSearchPanel->StartSearch('m');
    CInputPopdown* list = ItemStringSearchPanel->m_Popdown;
    EXPECT_TRUE(RunUntil([list] { return !list->IsWaiting() && TitleSuggestionLevel0.IsFinished(); }));
    EXPECT_TRUE(RunUntil([list] { return list->IsShownOnScreen() && list->IsScrollbarShown(); }));
    list->m_DrawnFirstRow = -999;
    list->Draw();
    return list;
}

// A description too long for its box is parted from its scroll bar by a
// line of the frame and scrolls on the screen: a line down moves the shown
// lines up by a line and brings a new one in below; back up, the box shows
// what it showed at first.
TEST_F(GridTest, a_long_description_scrolls_its_lines_on_the_screen)
{
    ShowEncyclopedia(1000, 600);
    auto* box = static_cast<CItemDescription*>(ShowLongDescription());
    ASSERT_TRUE(box->IsShownOnScreen() && box->IsScrollbarShown());
    const int h = box->m_RowHeight, rows = box->m_RowsPerPage;
    ASSERT_GE(rows, 3);
    // The text column of the shown lines, as the screen shows it.
    auto lines = [box, h](int from, int count) {
        return ScreenImage(box, false).GetSubImage(wxRect(box->m_BufferLeft, box->m_BufferTop + from * h,
                                                          box->m_TextWidth, count * h));
    };
    const wxImage first = lines(0, rows);
    // Beside the bar, the frame's line parts it from the text: each pixel of
    // that column between the ground's rows above and below the lines is the
    // colour of the frame's left edge, as the layout that brought the bar
    // left the screen.
    const int W = box->m_BoxWidth, H = box->m_BoxHeight;
    auto apart = [box, W, H] {
        const wxImage whole = ScreenImage(box, false);
        const auto at = [&whole](int x, int y) {
            return wxColour(whole.GetRed(x, y), whole.GetGreen(x, y), whole.GetBlue(x, y));
        };
        int off = 0;
        for (int y = 3; y < H - 2; ++y)
            off += !SameColour(at(W - 19, y), at(0, y));
        return off;
    };
    EXPECT_TRUE(RunUntil([&apart] { return apart() == 0; }, 5))
        << apart() << " pixels of the line beside the bar are not the frame's";
    box->ScrollToRow(1);
    ASSERT_TRUE(RunUntil([box] { return box->m_FirstRow == 1 && ScrollRequestQueue.IsIdle(); }));
    const wxImage below = first.GetSubImage(wxRect(0, h, first.GetWidth(), (rows - 1) * h));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(lines(0, rows - 1), below) == 0; }, 5))
        << "the lines did not move up by one";
    const wxImage last = first.GetSubImage(wxRect(0, (rows - 1) * h, first.GetWidth(), h));
    EXPECT_NE(DifferingPixels(lines(rows - 1, 1), last), 0) << "no new line came in below";
    box->ScrollToRow(0);
    ASSERT_TRUE(RunUntil([box] { return box->m_FirstRow == 0 && ScrollRequestQueue.IsIdle(); }));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(lines(0, rows), first) == 0; }, 5))
        << "back at the top, the box shows other pixels than at first";
}

struct MidScrollCase {
    const char* name;
    CScrolledWindow* (*show)();
    int width; // of the rows' column judged, from the buffer's left
};

class MidScroll : public GridTest, public ::testing::WithParamInterface<MidScrollCase> {};

// Scrolled part of a row (as the thumb, dragged, leaves it, or a smooth
// scroll between two of its steps), the rows stand as many pixels higher
// as the window has scrolled into its first.
TEST_P(MidScroll, rows_scrolled_part_of_a_row_stand_as_many_pixels_higher)
{
    ShowEncyclopedia(1000, 600);
    CScrolledWindow* window = GetParam().show();
    ASSERT_TRUE(window && window->m_FirstRow == 0 && window->m_PixelOffset == 0);
    Settle();
    const int h = window->m_RowHeight, rows = window->m_RowsPerPage;
    ASSERT_GE(rows, 3);
    // Right of the window's frame, which stands still.
    const int left = std::max(window->m_BufferLeft, 1);
    const int W = std::min(GetParam().width, window->m_ContentWidth - 1);
    auto lines = [window, h, rows, left, W] {
        return ScreenImage(window, false).GetSubImage(wxRect(left, window->m_BufferTop, W, rows * h));
    };
    const wxImage first = lines();
    const int p = h / 2 - 1;
    window->m_Scrollbar->SetThumbPosition(p);
    ASSERT_EQ(window->m_FirstRow, 0);
    ASSERT_EQ(window->m_PixelOffset, -p);
    auto raised = [&] {
        const wxImage shown = lines();
        return DifferingPixels(shown.GetSubImage(wxRect(0, 0, W, rows * h - p)),
                               first.GetSubImage(wxRect(0, p, W, rows * h - p)));
    };
    EXPECT_TRUE(RunUntil([&raised] { return raised() == 0; }, 5))
        << raised() << " pixels of the rows do not stand " << p << " pixels higher mid-scroll";
    window->m_Scrollbar->SetThumbPosition(0);
    Settle();
}

void PrintTo(const MidScrollCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Windows, MidScroll,
                         ::testing::Values(MidScrollCase{"description", ShowLongDescription, 10000},
                                           MidScrollCase{"suggestion_list", ShowLongSuggestionList, 120}),
                         [](const ::testing::TestParamInfo<MidScrollCase>& info) {
                             return std::string(info.param.name);
                         });

// A count sentence too long for one line, even at 8 points, takes two: the
// second stands below the first, each on its own baseline, as the screen
// shows them.
TEST_F(GridTest, a_count_sentence_on_two_lines_shows_its_second_line_below_the_first)
{
    ShowEncyclopedia();
    CNbResults* sentence = ItemFilteredSearchPanel->m_Sentence;
    ASSERT_TRUE(sentence && sentence->IsShownOnScreen());
    const wxString kept = sentence->m_Sentence;
    sentence->m_Sentence = "3,141 movies with Cary Grant, Grace Kelly and Alfred Hitchcock, in color, on DVD, "
                           "released between 1940 and 1960, rated at least 7, from the United States";
    sentence->Layout();
    ASSERT_EQ(sentence->m_Points, 8);
    ASSERT_FALSE(sentence->m_Line2.empty()) << "the sentence fits one line: " << sentence->m_Line1;
    EXPECT_TRUE(RunUntil([sentence] {
        return TextBaseline(ScreenImage(sentence, false), wxRect(4, 13, 60, 14)) >= 0;
    }, 5)) << "no second line shows";
    ExpectTahomaBaselines(sentence, {{"the first line", wxRect(4, 0, 60, 13), 0, 8},
                                     {"the second line", wxRect(4, 13, 60, 14), 11, 8}});
    sentence->m_Sentence = kept;
    sentence->Layout();
}

// A step that changes the count of the results and little else: the
// sentence repaints itself, with no layout of its panel to repaint it.
TEST_F(GridTest, the_count_sentence_shows_a_new_count_on_the_screen_at_once)
{
    ResumeWorkers();
    ShowEncyclopedia();
    ItemStringSearchPanel->StartSearch('m');
    CInputPopdown* list = ItemStringSearchPanel->m_Popdown;
    CNbResults* sentence = ItemStringSearchPanel->m_Sentence;
    ASSERT_TRUE(RunUntil([list] { return !list->IsWaiting() && TitleSuggestionLevel0.IsFinished(); }));
    list->ShowSuggestions("matrix");
    ASSERT_TRUE(RunUntil([list] { return !list->IsWaiting(); }));
    ASSERT_TRUE(RunUntil([sentence] { return sentence->IsShownOnScreen(); }));
    Settle();
    const int before = sentence->m_Count;
    // The word chosen: the grid narrows to its movies, and the count with it.
    list->Choose(list->Selected());
    Settle();
    ASSERT_NE(sentence->m_Count, before);
    EXPECT_TRUE(CheckScreenAsRepainted("a word chosen"));
}

// The columns of a search box's image, besides its two edges, that are of
// its frame's colour from top to bottom.
std::vector<int> InnerFrameColumns(const wxImage& box)
{
    std::vector<int> columns;
    const wxColour frame = PixelAt(wxBitmap(box), box.GetWidth() / 2, 0);
    for (int x = 1; x < box.GetWidth() - 1; ++x) {
        bool whole = true;
        for (int y = 1; y < 21 && whole; ++y)
            whole = box.GetRed(x, y) == frame.Red() && box.GetGreen(x, y) == frame.Green() &&
                    box.GetBlue(x, y) == frame.Blue();
        if (whole)
            columns.push_back(x);
    }
    return columns;
}

// The search box's texts as a test found them, put back as it ends.
struct KeptInputTexts {
    explicit KeptInputTexts(CInput* input)
        : m_Input(input), m_Chosen(input->m_Chosen), m_Typed(input->m_Typed), m_Completion(input->m_Completion),
          m_Words(input->m_WordCount)
    {
    }
    ~KeptInputTexts()
    {
        m_Input->m_Chosen = m_Chosen;
        m_Input->m_Typed = m_Typed;
        m_Input->m_Completion = m_Completion;
        m_Input->m_WordCount = m_Words;
        m_Input->Redraw();
    }
    CInput* m_Input;
    wxString m_Chosen, m_Typed, m_Completion;
    int m_Words;
};

// The pixels of exactly that colour in the columns from `from` up to `to`
// of a search box's text area.
int InkColumns(const wxImage& box, int from, int to, const wxColour& c)
{
    int n = 0;
    for (int y = 1; y < 21 && y < box.GetHeight(); ++y)
        for (int x = std::max(from, 1); x < to && x < box.GetWidth() - 19; ++x)
            n += box.GetRed(x, y) == c.Red() && box.GetGreen(x, y) == c.Green() && box.GetBlue(x, y) == c.Blue();
    return n;
}

// Chosen words stand apart from the word being typed: a line of the box's
// frame colour runs down the box between them, and only while words are
// chosen; the chosen words are dark violet left of it, the typed word blue
// right of it.
TEST_F(GridTest, chosen_words_in_the_search_box_are_parted_from_the_typed_word_by_a_line)
{
    ShowEncyclopedia();
    ItemStringSearchPanel->StartSearch('\n');
    CInput* input = ItemStringSearchPanel->m_Input;
    ASSERT_TRUE(RunUntil([input] { return input->IsShownOnScreen(); }));
    const KeptInputTexts kept(input);
    input->ClearTexts();
    input->m_Typed = "m";
    input->Redraw();
    EXPECT_TRUE(RunUntil([input] { return InnerFrameColumns(ScreenImage(input, false)).empty(); }, 5))
        << "a line stands in a box without chosen words";
    input->m_Chosen = "spider";
    input->m_WordCount = 1;
    input->Redraw();
    EXPECT_TRUE(RunUntil([input] { return InnerFrameColumns(ScreenImage(input, false)).size() == 1; }, 5))
        << "no line parts the chosen word from the typed one";
    const wxColour violet(47, 34, 136), blue(0, 35, 255);
    const wxImage shot = ScreenImage(input, false);
    const std::vector<int> line = InnerFrameColumns(shot);
    ASSERT_EQ(line.size(), 1u);
    const int at = line[0], end = shot.GetWidth();
    EXPECT_GT(InkColumns(shot, 0, at, violet), 10) << "the chosen word is not dark violet";
    EXPECT_EQ(InkColumns(shot, at, end, violet), 0) << "dark violet right of the line";
    EXPECT_GT(InkColumns(shot, at, end, blue), 5) << "the typed word is not blue";
    EXPECT_EQ(InkColumns(shot, 0, at, blue), 0) << "blue left of the line";
}

// An empty search box shows its grey placeholder and the grey eraser; a
// typed letter brings the coloured eraser and takes the placeholder away.
TEST_F(GridTest, an_empty_search_box_shows_its_placeholder_and_the_grey_eraser)
{
    ShowEncyclopedia();
    ItemStringSearchPanel->StartSearch('\n');
    CInput* input = ItemStringSearchPanel->m_Input;
    ASSERT_TRUE(RunUntil([input] { return input->IsShownOnScreen(); }));
    const KeptInputTexts kept(input);
    const wxRect eraser(input->m_Width - 18, 1, 17, 20);
    // The placeholder's grey ink in the text area: grey shades, between
    // the placeholder's colour and the white ground.
    auto greyInk = [input] {
        const wxImage shot = ScreenImage(input, false);
        int grey = 0;
        for (int y = 2; y < 20; ++y)
            for (int x = 2; x < input->m_Width - 20; ++x) {
                const int r = shot.GetRed(x, y);
                grey += r == shot.GetGreen(x, y) && r == shot.GetBlue(x, y) && r >= 180 && r < 250;
            }
        return grey;
    };
    struct State {
        const char* typed;
        const wxBitmap& eraser;
        bool placeholder;
    };
    for (const State& state : {State{"", EraserIdleBitmap(), true}, State{"m", EraserBitmap(), false}}) {
        input->ClearTexts();
        input->m_Typed = state.typed;
        input->Redraw();
        EXPECT_TRUE(RunUntil([&] { return DifferingFrom(ScreenImage(input, false), eraser, state.eraser) == 0; }, 5))
            << "typed \"" << state.typed << "\": the eraser is not drawn so";
        EXPECT_TRUE(RunUntil([&] { return (greyInk() > 20) == state.placeholder; }, 5))
            << "typed \"" << state.typed << "\": " << greyInk() << " grey placeholder pixels";
    }
}

// Each box of the settings window opens from its own setting: with one
// setting on at a time, exactly its box is ticked on the screen.
TEST_F(ShellTest, each_settings_box_opens_ticked_from_its_own_setting_alone)
{
    BindSampleDatabase();
    InMemorySettings settings;
    const wxString filter = PriceMediaFilter;
    const bool shown[] = {ShowPriceOnMoviePage, ShowPriceInFilmography, ShowPriceInResults, ShowPriceInPacks};
    CFrameMain* main = MakeMain(1100, 800);
    const int ids[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13};
    for (int on : ids) {
        // A media type the database does not name ticks no box.
        PriceMediaFilter.clear();
        int ticked = on;
        if (on < 10) {
            const int row = MediaTypeRow(SettingsMediaTypeName(on));
            if (row >= 0)
                PriceMediaFilter = wxString(wxUniChar(static_cast<unsigned>(row)));
            else
                ticked = -1;
        }
        ShowPriceOnMoviePage = on == 10;
        ShowPriceInFilmography = on == 11;
        ShowPriceInResults = on == 12;
        ShowPriceInPacks = on == 13;
        CFrame* frame = new CFrame(main, "Settings", FrameSettings, 0, 0, 0);
        frame->Show();
        auto* panel = dynamic_cast<CPanelSettings*>(frame->m_Panel);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(RunUntil([panel] { return panel->IsShownOnScreen(); }));
        for (int id : ids) {
            CCheckBox* box = panel->m_Boxes[id];
            const wxPoint at = OnScreen(box, wxPoint(0, 0));
            auto misdrawn = [at, id, ticked] {
                return checkboxpixels::Misdrawn(road::Grab(at.x, at.y, checkboxrules::Size, checkboxrules::Size),
                                                id == ticked);
            };
            EXPECT_TRUE(RunUntil([&misdrawn] { return misdrawn().empty(); }, 5))
                << "setting " << on << " on, box " << id << ": " << misdrawn();
        }
        frame->Close(true);
        ASSERT_TRUE(RunUntil([] { return FramesTitled("Settings").empty(); }));
    }
    PriceMediaFilter = filter;
    ShowPriceOnMoviePage = shown[0];
    ShowPriceInFilmography = shown[1];
    ShowPriceInResults = shown[2];
    ShowPriceInPacks = shown[3];
}

} // namespace
