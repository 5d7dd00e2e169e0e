// CScrolledWindow and CScrollbar on real windows, driven by real pointer,
// wheel and key input on the X server: the back buffer's reuse, held keys
// and bar buttons that repeat until released, the thumb drag from end to
// end, paging up to the pointer, and the wheel that scrolls only a window
// whose bar is shown.
#include "gui_fixture.h"
#include "test_clock.h"

#include "app/startup.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lets the toolkit deliver what is pending, for about `ms` milliseconds.
void PumpFor(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& condition, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        PumpFor(5);
    }
    return true;
}

// Real input through the X server's test extension.
void Xdotool(const std::string& arguments)
{
    std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A list of N rows of 20 pixels, each painted in a colour that names it, so
// that a screen pixel tells which row shows there.
class CRowList : public CScrolledWindow {
public:
    CRowList(wxWindow* parent, int rows) : CScrolledWindow(parent) { m_RowCount = rows; }

    static wxColour ColourOf(int row) { return wxColour(row & 255, (row >> 8) & 255, 64 + ((row >> 16) & 63)); }

    void LayOut(int x, int y, int width, int height)
    {
        SetSize(x, y, width, height);
        LayoutRows(width, height, 20);
    }

    void Draw() override
    {
        ++m_DrawCalls;
        DrawChangedRows([this](wxDC& dc, int row, int y) {
            ++m_RowsDrawn;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(ColourOf(row)));
            dc.DrawRectangle(0, y, m_ContentWidth, m_RowHeight);
        });
    }

    void ThumbDragEnded() override { ++m_DragEnds; }

    int m_DrawCalls = 0;
    int m_RowsDrawn = 0;
    int m_DragEnds = 0;
};

// The main window's key router in small: navigation keys of the test frame
// become scroll requests for the list, key ups release them.
class ScrollWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        UsableScreenHeight = 1019;
        ScrollRequestQueue.Clear();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "scrolling", wxPoint(0, 0), wxSize(500, 400));
        m_Panel = new wxWindow(m_Frame, wxID_ANY);
        m_Frame->Show();
        PumpUntil([this] { return m_Frame->IsShownOnScreen(); });
        guitest::Settle();
    }

    void TearDown() override
    {
        Xdotool("mouseup 1");
        m_Frame->Destroy();
        guitest::Settle();
        ScrollRequestQueue.Clear();
    }

    // A list of `rows` rows, 300 x 202 at (10, 10) of the panel: 10 rows per
    // page, a bar of 200 pixels (a track of 164).
    CRowList* MakeList(int rows, int x = 10)
    {
        auto* list = new CRowList(m_Panel, rows);
        list->LayOut(x, 10, 300, 202);
        m_Panel->SetSize(m_Frame->GetClientSize());
        guitest::Settle();
        return list;
    }

    // A pixel of the X server's screen, read by ImageMagick (the toolkit's
    // screen device context keeps showing its first capture).
    static wxColour ScreenPixel(const wxPoint& at)
    {
        XSync();
        std::string command = "import -window root -crop 1x1+" + std::to_string(at.x) + "+" + std::to_string(at.y) +
                              " -depth 8 txt:- 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return wxColour();
        std::string text;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
        unsigned r = 0, g = 0, b = 0;
        size_t open = text.find("0,0: (");
        if (open == std::string::npos || std::sscanf(text.c_str() + open, "0,0: (%u,%u,%u", &r, &g, &b) != 3)
            return wxColour();
        return wxColour(r, g, b);
    }

    // The program's paints done and carried out by the X server.
    static void XSync()
    {
        guitest::Settle();
        guitest::AwaitDrawing();
    }

    // The row whose colour shows at the list's client point.
    static int RowShownAt(CRowList* list, int x, int y)
    {
        list->Refresh(false);
        list->Update();
        guitest::Settle();
        wxColour c = ScreenPixel(guitest::OnScreen(list, wxPoint(x, y)));
        if (c.Blue() < 64)
            return -1;
        return c.Red() + (c.Green() << 8) + ((c.Blue() - 64) << 16);
    }

    static wxPoint BarPoint(CRowList* list, int y)
    {
        return guitest::OnScreen(list->m_Scrollbar, wxPoint(8, y));
    }

    void FocusFrame()
    {
        // Without a window manager the keyboard follows the pointer.
        wxUIActionSimulator sim;
        guitest::MovePointer(guitest::OnScreen(m_Frame, wxPoint(400, 300)));
    }

    wxFrame* m_Frame = nullptr;
    wxWindow* m_Panel = nullptr;
};

TEST_F(ScrollWindowTest, rows_still_in_the_buffer_are_copied_not_drawn_again)
{
    CRowList* list = MakeList(1000);
    ASSERT_TRUE(list->IsScrollbarShown());
    EXPECT_EQ(list->m_ContentWidth, 282);
    EXPECT_EQ(list->m_RowsDrawn, 11) << "the first page and the partly visible row";
    EXPECT_EQ(RowShownAt(list, 5, 5), 0);

    int drawn = list->m_RowsDrawn;
    RequestKeyScroll(list, ScrollLineDown);
    ReleaseKeyScroll(ScrollLineDown);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_FirstRow, 1);
    EXPECT_EQ(list->m_PixelOffset, 0);
    EXPECT_EQ(list->m_RowsDrawn - drawn, 1) << "only the row that came into view is drawn";
    EXPECT_EQ(RowShownAt(list, 5, 5), 1);
    EXPECT_EQ(RowShownAt(list, 5, 195), 10);

    // A page down (8 rows) draws the 8 new rows; the 3 others are copied.
    drawn = list->m_RowsDrawn;
    RequestKeyScroll(list, ScrollPageDown);
    ReleaseKeyScroll(ScrollPageDown);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_FirstRow, 9);
    EXPECT_EQ(list->m_RowsDrawn - drawn, 8);
    EXPECT_EQ(RowShownAt(list, 5, 5), 9);
    EXPECT_EQ(RowShownAt(list, 5, 45), 11);
}

TEST_F(ScrollWindowTest, an_end_on_two_million_rows_reaches_the_exact_last_row)
{
    CRowList* list = MakeList(2000000);
    RequestKeyScroll(list, ScrollEnd);
    ReleaseKeyScroll(ScrollEnd);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }, 20000));
    EXPECT_EQ(list->m_FirstRow, 2000000 - 10);
    EXPECT_EQ(list->m_PixelOffset, 0);
    EXPECT_EQ(list->m_Scrollbar->ThumbPosition(), list->m_Scrollbar->MaxPosition());
    EXPECT_EQ(list->m_Scrollbar->m_ThumbTop + list->m_Scrollbar->ThumbLength(), 18 + 164)
        << "the thumb sits at the bottom of the track";
    EXPECT_EQ(RowShownAt(list, 5, 195), 1999999);

    RequestKeyScroll(list, ScrollHome);
    ReleaseKeyScroll(ScrollHome);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }, 20000));
    EXPECT_EQ(list->m_FirstRow, 0);
    EXPECT_EQ(RowShownAt(list, 5, 5), 0);
}

// The rows a held bar button moves are served on the test's clock: a row
// at once, then one every 10 ms.
TEST_F(ScrollWindowTest, a_held_bar_button_repeats_until_release_and_is_drawn_released)
{
    CRowList* list = MakeList(1000);
    CScrollbar* bar = list->m_Scrollbar;
    ManualTimerClock clock;
    const auto first = [list] { return list->m_FirstRow; };
    guitest::MovePointer(BarPoint(list, bar->m_Maths.DownButtonTop() + 9));
    guitest::PressButton();
    EXPECT_EQ(first(), 1) << "the first row at once";
    std::vector<std::pair<int64_t, int>> rows;
    for (int t = 10; t <= 300; t += 10)
        rows.push_back({t, 1 + t / 10});
    EXPECT_EQ(guitest::ClockTrace(clock, first, [] { return false; }, 300), rows);
    EXPECT_TRUE(bar->m_DownPressed);
    // The pressed look: a white face where the released one is shaded.
    wxColour face = ScreenPixel(BarPoint(list, bar->m_Maths.DownButtonTop() + 14) + wxPoint(-5, 0));
    EXPECT_EQ(face, *wxWHITE);
    guitest::ReleaseButton();
    ASSERT_TRUE(guitest::TickUntil(clock, [] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(first(), 31) << "the row under way was the last";
    clock.Advance(150);
    EXPECT_EQ(first(), 31);
    EXPECT_FALSE(bar->m_DownPressed);
    EXPECT_EQ(bar->m_Action, ScrollNoAction);
    bar->Update();
    face = ScreenPixel(BarPoint(list, bar->m_Maths.DownButtonTop() + 14) + wxPoint(-5, 0));
    EXPECT_NE(face, *wxWHITE) << "the button is drawn released again";
}

TEST_F(ScrollWindowTest, leaving_the_pressed_up_button_stops_its_repeating)
{
    CRowList* list = MakeList(1000);
    list->ScrollToRow(500);
    CScrollbar* bar = list->m_Scrollbar;
    ManualTimerClock clock;
    wxUIActionSimulator sim;
    guitest::MovePointer(BarPoint(list, 9));
    guitest::PressButton();
    EXPECT_EQ(list->m_FirstRow, 499) << "the first row at once";
    // Up, the first of a row's steps changes the row: its 10 ms pause
    // follows, and the last step, which changes none, gives the loop a turn.
    std::vector<std::pair<int64_t, int>> rows;
    for (int t = 11; t <= 150; t += 11)
        rows.push_back({t, 499 - t / 11});
    EXPECT_EQ(guitest::ClockTrace(clock, [list] { return list->m_FirstRow; }, [] { return false; }, 150), rows);
    EXPECT_TRUE(bar->m_UpPressed);
    sim.MouseMove(BarPoint(list, 9) + wxPoint(60, 0));
    ASSERT_TRUE(PumpUntil([bar] { return !bar->m_UpPressed; })) << "moving off the button draws it released";
    ASSERT_TRUE(guitest::TickUntil(clock, [] { return ScrollRequestQueue.IsIdle(); }));
    int first = list->m_FirstRow;
    clock.Advance(150);
    EXPECT_EQ(list->m_FirstRow, first) << "the button still held does not scroll off it";
    guitest::ReleaseButton();
}

TEST_F(ScrollWindowTest, holding_the_track_pages_until_the_thumb_reaches_the_pointer)
{
    CRowList* list = MakeList(100); // a thumb of 16 on a track of 164: 8 pages to the pointer
    CScrollbar* bar = list->m_Scrollbar;
    const int pressY = 18 + 120;
    ManualTimerClock clock;
    guitest::MovePointer(BarPoint(list, pressY));
    guitest::PressButton();
    ASSERT_TRUE(guitest::TickUntil(clock, [] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_LT(bar->m_ThumbTop, pressY);
    EXPECT_GT(bar->m_ThumbTop + bar->ThumbLength(), pressY) << "the thumb stops under the pointer";
    int first = list->m_FirstRow;
    EXPECT_GT(first, 0);
    clock.Advance(150);
    EXPECT_EQ(list->m_FirstRow, first) << "no paging once the thumb covers the pointer";
    guitest::ReleaseButton();
}

TEST_F(ScrollWindowTest, dragging_the_thumb_from_top_to_bottom_gives_the_first_and_last_positions)
{
    CRowList* list = MakeList(1000);
    CScrollbar* bar = list->m_Scrollbar;
    wxUIActionSimulator sim;
    const int grip = bar->m_ThumbTop + bar->ThumbLength() / 2;
    guitest::MovePointer(BarPoint(list, grip));
    guitest::PressButton();
    EXPECT_EQ(bar->m_Action, ScrollThumbDrag);
    EXPECT_FALSE(ScrollRequestQueue.IsIdle()) << "the queue counts as busy during a drag";
    for (int y = grip; y <= 260; y += 10) {
        guitest::MovePointer(BarPoint(list, y));
    }
    guitest::Settle();
    EXPECT_EQ(bar->ThumbPosition(), bar->MaxPosition());
    EXPECT_EQ(list->m_FirstRow, 990);
    EXPECT_EQ(RowShownAt(list, 5, 195), 999);
    for (int y = 260; y >= -40; y -= 10) {
        guitest::MovePointer(BarPoint(list, y));
    }
    guitest::Settle();
    EXPECT_EQ(bar->ThumbPosition(), 0);
    EXPECT_EQ(list->m_FirstRow, 0);
    EXPECT_EQ(RowShownAt(list, 5, 5), 0);
    EXPECT_EQ(list->m_DragEnds, 0);
    guitest::ReleaseButton();
    EXPECT_TRUE(ScrollRequestQueue.IsIdle());
    EXPECT_EQ(list->m_DragEnds, 1) << "the owner hears of the drag's end once";
}

TEST_F(ScrollWindowTest, the_wheel_scrolls_only_a_window_whose_bar_is_shown)
{
    CRowList* longList = MakeList(1000, 10);
    CRowList* shortList = new CRowList(m_Panel, 5);
    shortList->LayOut(320, 10, 150, 202);
    guitest::Settle();
    EXPECT_FALSE(shortList->IsScrollbarShown());
    int wheelEvents = 0;
    auto onWheel = [&wheelEvents](wxMouseEvent& e) {
        ++wheelEvents;
        int delta = e.GetWheelDelta() ? e.GetWheelDelta() : 120;
        ScrollWheelAt(static_cast<wxWindow*>(e.GetEventObject()), e.GetWheelRotation() / delta);
    };
    longList->Bind(wxEVT_MOUSEWHEEL, onWheel);
    shortList->Bind(wxEVT_MOUSEWHEEL, onWheel);

    wxUIActionSimulator sim;
    guitest::MovePointer(guitest::OnScreen(longList, wxPoint(100, 100)));
    Xdotool("click 5");
    ASSERT_TRUE(PumpUntil([&] { return wheelEvents > 0 && ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(longList->m_FirstRow, 1) << "a notch towards the user scrolls a row down";
    Xdotool("click 4");
    ASSERT_TRUE(PumpUntil([&] { return wheelEvents > 1 && ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(longList->m_FirstRow, 0);

    guitest::MovePointer(guitest::OnScreen(shortList, wxPoint(50, 100)));
    int drawCalls = shortList->m_DrawCalls;
    Xdotool("click 5");
    ASSERT_TRUE(PumpUntil([&] { return wheelEvents > 2; }));
    EXPECT_TRUE(ScrollRequestQueue.IsIdle()) << "no request for a window without a bar";
    EXPECT_EQ(shortList->m_FirstRow, 0);
    EXPECT_EQ(shortList->m_DrawCalls, drawCalls);
}

TEST_F(ScrollWindowTest, a_window_destroyed_while_served_leaves_the_queue_to_the_next)
{
    CRowList* first = MakeList(2000000, 10);
    CRowList* second = new CRowList(m_Panel, 1000);
    second->LayOut(320, 10, 150, 202);
    guitest::Settle();
    RequestKeyScroll(first, ScrollEnd);
    ReleaseKeyScroll(ScrollEnd);
    EXPECT_EQ(RequestKeyScroll(second, ScrollPageDown), ScrollRequestResult::Queued);
    ReleaseKeyScroll(ScrollPageDown); // a queued request released is dropped
    EXPECT_EQ(RequestKeyScroll(second, ScrollLineDown), ScrollRequestResult::Queued);
    PumpFor(30);
    ASSERT_EQ(ScrollRequestQueue.CurrentIndex(), 0);
    first->Destroy();
    ReleaseKeyScroll(ScrollLineDown); // now the request being served: one step

    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    for (int i = 0; i < ScrollQueue::SlotCount; ++i)
        EXPECT_TRUE(ScrollRequestQueue.Slot(i).IsFree()) << "slot " << i;
    EXPECT_EQ(second->m_FirstRow, 1) << "the queued line down ran once the first window went";
}

// A pop-down list of an edited combo box: the keys move its highlight.
class CHighlightList : public CRowList {
public:
    using CRowList::CRowList;
    int ScrollHighlight() const override { return m_Highlight; }
    void MoveScrollHighlight(int from, int to) override
    {
        m_Highlight = to;
        m_DrawnFirstRow = -999;
        Draw();
    }
    int m_Highlight = 0;
};

TEST_F(ScrollWindowTest, keys_on_a_combos_list_move_its_highlight_and_keep_it_third_on_the_page)
{
    auto* list = new CHighlightList(m_Panel, 50);
    list->LayOut(10, 10, 300, 202);
    guitest::Settle();
    for (int i = 0; i < 12; ++i) {
        RequestKeyScroll(list, ScrollLineDown);
        ReleaseKeyScroll(ScrollLineDown);
        ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    }
    EXPECT_EQ(list->m_Highlight, 12);
    EXPECT_EQ(list->m_FirstRow, 10);
    RequestKeyScroll(list, ScrollEnd);
    ReleaseKeyScroll(ScrollEnd);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_Highlight, 49);
    EXPECT_EQ(list->m_FirstRow, 40);
    RequestKeyScroll(list, ScrollHome);
    ReleaseKeyScroll(ScrollHome);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_Highlight, 0);
    EXPECT_EQ(list->m_FirstRow, 0);
}

// A window that serves requests itself, as the grid does: its own steps
// through RunServing, ending with or without the hand-over.
class COwnServingList : public CRowList {
public:
    using CRowList::CRowList;
    void SmoothScroll() override
    {
        const ScrollRequest* request = ScrollRequestQueue.CurrentRequest();
        m_Codes.push_back(request ? request->code : 0);
        m_Step = 0;
        RunServing([this] {
            if (++m_Step < 3) {
                ScrollToRow(m_FirstRow + 1);
                return 5;
            }
            if (m_RefuseHandOver)
                EndServing(false);
            return SmoothScrollServing::Ended;
        });
    }
    std::vector<int> m_Codes;
    int m_Step = 0;
    bool m_RefuseHandOver = false;
};

TEST_F(ScrollWindowTest, an_override_serves_with_its_own_timed_steps_and_hands_over)
{
    auto* list = new COwnServingList(m_Panel, 100);
    list->LayOut(10, 10, 300, 202);
    guitest::Settle();
    EXPECT_EQ(RequestCellScroll(list, 7), ScrollRequestResult::Started);
    EXPECT_EQ(list->m_FirstRow, 1) << "the first step runs at once";
    EXPECT_EQ(RequestKeyScroll(list, ScrollEnd), ScrollRequestResult::Queued);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_Codes, (std::vector<int>{7, ScrollEnd})) << "the queued request followed";
    EXPECT_EQ(list->m_FirstRow, 4);

    list->m_RefuseHandOver = true;
    list->m_Codes.clear();
    RequestKeyScroll(list, ScrollLineDown);
    RequestKeyScroll(list, ScrollLineUp);
    ASSERT_TRUE(PumpUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(list->m_Codes, (std::vector<int>{ScrollLineDown})) << "ended without a hand-over";
    EXPECT_FALSE(ScrollRequestQueue.Slot(1).IsFree()) << "the queued request waits";
    ScrollRequestQueue.Clear();
}

TEST_F(ScrollWindowTest, the_editor_bar_moves_the_editor_27_pixels_a_step_while_held)
{
    // The editor form: a tall editor in a short host, the bar beside it.
    auto* host = new wxWindow(m_Panel, wxID_ANY, wxPoint(10, 10), wxSize(300, 300));
    auto* editor = new wxWindow(host, wxID_ANY, wxPoint(0, 0), wxSize(280, 1500));
    auto* bar = new CScrollbar(m_Panel, editor);
    bar->m_LineHeight = 1;
    bar->SetSize(312, 10, 17, 300);
    bar->SetBarHeight(300);
    bar->SetScrollbar(0, 300, 1500);
    m_Panel->SetSize(m_Frame->GetClientSize());
    guitest::Settle();
    // The sub-steps on the test's clock.
    ManualTimerClock clock;
    const auto position = [bar] { return bar->ThumbPosition(); };
    const auto stepped = [bar] { return !bar->m_Stepping.IsRunning(); };
    guitest::MovePointer(guitest::OnScreen(bar, wxPoint(8, bar->m_Maths.DownButtonTop() + 9)));
    guitest::PressButton();
    // Held, it goes on stepping: 3 pixels a millisecond, the first at once.
    EXPECT_EQ(position(), 3);
    std::vector<std::pair<int64_t, int>> held;
    for (int t = 1; t <= 12; ++t)
        held.push_back({t, 3 * (t + 1)});
    EXPECT_EQ(guitest::ClockTrace(clock, position, [] { return false; }, 12), held);
    guitest::ReleaseButton();
    // The step under way ends; none follows.
    EXPECT_TRUE(guitest::TickUntil(clock, stepped));
    EXPECT_EQ(position(), 54) << "a step of nine sub-steps ends before the stepping stops";
    guitest::Settle();
    EXPECT_EQ(editor->GetPosition().y, -54);
    EXPECT_EQ(editor->GetSize(), wxSize(280, 1500)) << "the editor keeps its size";
    EXPECT_FALSE(bar->m_DownPressed);
    clock.Advance(100);
    EXPECT_EQ(position(), 54);
    EXPECT_TRUE(ScrollRequestQueue.IsIdle()) << "the editor's bar makes no scroll request";

    // The wheel: 10 pixels a notch, limited to the ends.
    bar->EditorWheel(1);
    EXPECT_EQ(bar->ThumbPosition(), 44);
    EXPECT_EQ(editor->GetPosition().y, -44);
    bar->EditorWheel(1000);
    EXPECT_EQ(bar->ThumbPosition(), 0);
    bar->EditorWheel(-1000);
    EXPECT_EQ(bar->ThumbPosition(), bar->MaxPosition());

    // The thumb dragged to the top moves the editor back to 0.
    bar->Update();
    guitest::Settle();
    const int grip = bar->m_ThumbTop + bar->ThumbLength() / 2;
    guitest::MovePointer(guitest::OnScreen(bar, wxPoint(8, grip)));
    guitest::PressButton();
    EXPECT_EQ(bar->m_Action, ScrollThumbDrag);
    for (int y = grip; y >= -30; y -= 15) {
        guitest::MovePointer(guitest::OnScreen(bar, wxPoint(8, y)));
    }
    guitest::Settle();
    EXPECT_EQ(bar->ThumbPosition(), 0);
    EXPECT_EQ(editor->GetPosition().y, 0);
    guitest::ReleaseButton();
    EXPECT_TRUE(ScrollRequestQueue.IsIdle()) << "the drag gave the queue back";
}

TEST_F(ScrollWindowTest, the_menu_bar_steps_once_per_press_and_shows_its_arrow_released)
{
    auto* menu = new CContextMenu(m_Frame);
    menu->SetSize(200, 100, 220, 300);
    auto* bar = new CScrollbar(menu);
    std::vector<int> offsets;
    bar->m_MoveContent = [&offsets](int offset) { offsets.push_back(offset); };
    bar->SetSize(200, 0, 17, 300);
    bar->SetBarHeight(300);
    bar->SetScrollbar(100, 300, 900);
    menu->Show();
    ASSERT_TRUE(PumpUntil([menu] { return menu->IsShownOnScreen(); }));

    // The sub-steps on the test's clock.
    ManualTimerClock clock;
    const auto position = [bar] { return bar->ThumbPosition(); };
    const auto stepped = [bar] { return !bar->m_Stepping.IsRunning(); };
    wxUIActionSimulator sim;
    const wxPoint up = guitest::OnScreen(bar, wxPoint(8, 9));
    guitest::MovePointer(up);
    guitest::PressButton();
    EXPECT_TRUE(bar->m_UpPressed);
    EXPECT_TRUE(PumpUntil([up] { return ScreenPixel(up + wxPoint(-5, 5)) == *wxWHITE; }, 10000)) << "drawn pressed";
    // Held or not, one step: nine sub-steps of 3 pixels a millisecond apart,
    // the first at once.
    std::vector<std::pair<int64_t, int>> step;
    for (int t = 1; t < 9; ++t)
        step.push_back({t, 97 - 3 * t});
    EXPECT_EQ(position(), 97);
    EXPECT_EQ(guitest::ClockTrace(clock, position, [] { return false; }, 100), step);
    guitest::ReleaseButton();
    EXPECT_EQ(bar->ThumbPosition(), 73) << "one step: nine sub-steps of 3 pixels, held or not";
    ASSERT_EQ(offsets.size(), 9u);
    EXPECT_EQ(offsets.back(), -73);
    EXPECT_FALSE(bar->m_UpPressed) << "the arrow is drawn released after the release";
    bar->Update();
    EXPECT_TRUE(PumpUntil([up] { return ScreenPixel(up + wxPoint(-5, 5)) != *wxWHITE; }, 10000));

    // A wheel notch away from the user moves the menu nine pixels up, a
    // pixel a millisecond.
    bar->MenuWheel(1);
    step.clear();
    for (int t = 1; t < 9; ++t)
        step.push_back({t, 72 - t});
    EXPECT_EQ(guitest::ClockTrace(clock, position, stepped, 100), step);
    EXPECT_EQ(bar->ThumbPosition(), 64);
    EXPECT_TRUE(ScrollRequestQueue.IsIdle());

    // The bar holds the mouse from a press; when the pointer leaves the bar
    // it gives the mouse to the menu and lets the arrow go.
    const wxPoint down = guitest::OnScreen(bar, wxPoint(8, bar->m_Maths.DownButtonTop() + 9));
    guitest::MovePointer(down);
    guitest::PressButton();
    EXPECT_TRUE(bar->m_DownPressed && bar->HasCapture());
    sim.MouseMove(down + wxPoint(-80, 0));
    EXPECT_TRUE(PumpUntil([menu] { return menu->HasCapture(); }, 10000));
    EXPECT_FALSE(bar->m_DownPressed);
    guitest::ReleaseButton();
    EXPECT_TRUE(guitest::TickUntil(clock, stepped));
    EXPECT_EQ(bar->ThumbPosition(), 64 + 27);
    menu->ReleaseMouse();
    menu->Hide();
    menu->Destroy();
}

} // namespace

TEST(RowText, draws_the_same_pixels_as_the_toolkits_text_drawing)
{
    // Plain, bold and underlined faces, with accents and descenders, at a
    // DC origin moved as the grid's cells are not.
    const wxFont fonts[] = {wxFont(wxFontInfo(8).FaceName("Tahoma")), wxFont(wxFontInfo(8).FaceName("Tahoma").Bold()),
                            wxFont(wxFontInfo(10).FaceName("Tahoma").Bold().Underlined())};
    for (const wxFont& font : fonts) {
        wxImage drawn[2];
        for (int way = 0; way < 2; ++way) {
            wxBitmap bitmap(220, 40, 24);
            {
                wxMemoryDC dc(bitmap);
                dc.SetBackground(wxBrush(wxColour(203, 221, 243)));
                dc.Clear();
                dc.SetFont(font);
                dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                dc.SetTextForeground(wxColour(0, 48, 238));
                dc.SetDeviceOrigin(3, 2);
                const wxString text = wxString::FromUTF8("Vertigo \xc3\x89t\xc3\xa9 gjpqy (1958)");
                if (way == 0)
                    dc.DrawText(text, 7, 9);
                else
                    DrawRowText(dc, text, 7, 9);
            }
            drawn[way] = bitmap.ConvertToImage();
        }
        int ink = 0, different = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 220; ++x) {
                ink += drawn[0].GetRed(x, y) != 203;
                different += drawn[0].GetRed(x, y) != drawn[1].GetRed(x, y) ||
                             drawn[0].GetBlue(x, y) != drawn[1].GetBlue(x, y);
            }
        EXPECT_GT(ink, 100);
        EXPECT_EQ(different, 0) << font.GetNativeFontInfoDesc();
    }
}
