// The program's timed behaviours on the test's clock, one table of them:
// each row makes its condition, and the walk moves the clock to a
// millisecond before the row's period (nothing may have happened) and then
// onto it (it must have, and the screen shows it), however loaded the
// machine. Beside it, the navigation keys held and released: no move comes
// after the key is up.
#include "grid_fixture.h"
#include "picture_state.h"
#include "test_clock.h"

#include "app/row_list.h"
#include "search/grid.h"
#include "search/grid_moves.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/panel_item_string_search.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "services/panel_scan_hdd.h"
#include "services/panel_update.h"
#include "services/scan_panel_logic.h"
#include "services/thread.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/menu_rows.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"

#include <wx/event.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace guitest;

class PeriodsTest : public GridTest {
protected:
    void TearDown() override
    {
        PictureQueue.Clear();
        QueueTimerRunning = false;
        GridTest::TearDown();
    }

    CGrid* Encyclopedia() { return ShowEncyclopediaWithKeys(); }

    // The ticks of the main window's picture queue timer, which a test's
    // handler takes in place of the program's (no picture is fetched).
    wxEvtHandler m_QueueSink;
    int m_QueueTicks = 0;
};

// What a row makes ready: `fired` tells whether the timed step has come,
// from what the program shows; `from` is the clock's time the period counts
// from.
struct Armed {
    std::function<bool()> fired;
    int64_t from = -1; // the time the row was armed at, when it says none
    std::function<void()> after; // what the row undoes once walked
};

struct TimedBehaviour {
    const char* name;
    // Milliseconds on the clock from the arming to the step, written out
    // here: a wrong constant of the program must not move the table with it.
    int period;
    std::function<Armed(PeriodsTest&, ManualTimerClock&)> arm;
};

class PeriodsTable : public PeriodsTest, public ::testing::WithParamInterface<TimedBehaviour> {
public:
    // The fixture's helpers, for the rows.
    using PeriodsTest::Encyclopedia;
    using PeriodsTest::FindMovie;
    using PeriodsTest::MakeMain;
    wxEvtHandler& QueueSink() { return m_QueueSink; }
    int& QueueTicks() { return m_QueueTicks; }
};

// The page cells the grid shows drawn with a title: a cell waiting for its
// row is blank.
int DrawnCells(CGrid* grid)
{
    const wxImage shot = ScreenImage(grid, false);
    int drawn = 0;
    for (int cell = 0; cell < grid->m_Columns * std::max(1, grid->m_RowsPerPage - 1); ++cell) {
        grid->CellRect(cell);
        const wxRect r(grid->m_CellX + 1, grid->m_CellY + grid->m_PixelOffset + 1, grid->m_CellWidth, grid->m_RowHeight);
        bool ink = false;
        for (int y = std::max(0, r.y); y < std::min(shot.GetHeight(), r.GetBottom()) && !ink; ++y)
            for (int x = std::max(0, r.x); x < std::min(shot.GetWidth(), r.GetRight()) && !ink; ++x)
                ink = shot.GetRed(x, y) < 40 && shot.GetGreen(x, y) < 90 && shot.GetBlue(x, y) > 200; // the titles' blue
        drawn += ink;
    }
    return drawn;
}

// The pointer come to rest on a row of the existing videos' menu whose
// picture is in the cache: what fires is the enlarged picture shown.
Armed RestOnMenuRowPicture(PeriodsTable& test)
{
    PreparePictureDrawing();
    CFrameMain* main = test.MakeMain(1000, 760);
    CurrentMovie =
        test.FindMovie([](c4_RowRef m) { return InRange(col::FirstVideo(m), ExistingVideoChain.GetSize()); });
    EXPECT_GT(CurrentMovie, 0) << "no movie with a store video";
    CContextMenu* menu = ContextMenu;
    const wxPoint at = OnScreen(main, wxPoint(500, 300));
    MovePointer(at);
    const auto popup = [menu, at] {
        menu->m_Kind = MenuExistingVideos;
        menu->Popup(at.x, at.y);
        EXPECT_TRUE(RunUntil([menu] { return menu->IsShownOnScreen(); }));
        Settle();
    };
    popup();
    int row = 0;
    while (row < menu->m_RowCount && menu->m_Items[row].m_State == MenuItemHeading)
        ++row;
    EXPECT_LT(row, menu->m_RowCount) << "no video row";
    // Its picture in the cache, 120 x 160, and the menu opened again.
    const wxString path =
        GetPictureFileName(PictureId(menu->m_Items[row].m_RecordId),
                           row >= menu->m_FirstPackRow ? PictureTablePacks : PictureTableVideos, PictureSmall,
                           wxString());
    std::filesystem::create_directories(std::filesystem::path(path.utf8_string()).parent_path());
    wxImage picture(120, 160);
    picture.SetRGB(wxRect(0, 0, 120, 160), 200, 40, 40);
    EXPECT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_JPEG));
    popup();
    // From off the menu onto the row: the row is taken afresh.
    MovePointer(OnScreen(main, wxPoint(100, 600)));
    MovePointer(
        OnScreen(menu, wxPoint(150, 1 + menu->m_ScrollOffset + row * menu->m_RowHeight + menu->m_RowHeight / 2)));
    EXPECT_EQ(menu->m_Selection, row);
    EXPECT_EQ(menu->m_PictureStates[row], 's') << path.utf8_string();
    EXPECT_TRUE(menu->m_Timer.IsRunning());
    return Armed{[] { return PictureZoom && PictureZoom->IsShown(); }, -1, [menu, path] {
                     HidePictureZoom();
                     menu->Hide();
                     wxRemoveFile(path);
                     PictureQueue.Clear();
                 }};
}

const std::vector<TimedBehaviour>& Table()
{
    static const std::vector<TimedBehaviour> table = {
        // The picture queue's timer: 100 ms after the first request, a
        // later request moving nothing.
        {"picture_queue", 100,
         [](PeriodsTest& t, ManualTimerClock& clock) {
             auto& test = static_cast<PeriodsTable&>(t);
             CFrameMain* main = test.MakeMain();
             main->m_QueueTimer.SetOwner(&test.QueueSink());
             test.QueueSink().Bind(wxEVT_TIMER, [&test](wxTimerEvent&) { ++test.QueueTicks(); });
             PictureQueue.Clear();
             QueueTimerRunning = false;
             const int64_t first = clock.Now();
             QueuePictureRequest("si0000002");
             clock.Advance(60);
             QueuePictureRequest("si0000003");
             return Armed{[&test] { return test.QueueTicks() > 0; }, first, nullptr};
         }},
        // A grid whose list a pass still fills looks for its rows 10 ms
        // after it drew without them, and draws them then.
        {"grid_rows_look", 10,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             // The ordered lists restarted and not filled: a pass is filling
             // them for the grid, which waits.
             const int capacity = std::max(0, MovieOrderChains.GetSize() - 1);
             RowList::Ticket byTitle = MoviesByTitle.Restart(capacity), byRating = MoviesByRating.Restart(capacity),
                             byPopularity = MoviesByPopularity.Restart(capacity);
             CGrid* grid = test.Encyclopedia();
             EXPECT_EQ(DrawnCells(grid), 0) << "no title without its row";
             // Its rows come while it waits.
             RunChainPass(MovieOrderChains, col::Next, MoviesByTitle, byTitle);
             RunChainPass(MovieOrderChains, col::RatingNext, MoviesByRating, byRating);
             RunChainPass(MovieOrderChains, col::PopularityNext, MoviesByPopularity, byPopularity);
             return Armed{[grid] { return DrawnCells(grid) > 0; }, -1, nullptr};
         }},
        // A held arrow in a grid of several columns, away from the first
        // column, waits 400 ms before its next move.
        {"held_arrow_pause", 400,
         [](PeriodsTest& t, ManualTimerClock& clock) {
             auto& test = static_cast<PeriodsTable&>(t);
             CGrid* grid = test.Encyclopedia();
             EXPECT_GT(grid->m_Columns, 2);
             grid->SelectItem(grid->ItemAt(0));
             grid->m_Selection = 0;
             Settle();
             KeyDown(WXK_RIGHT);
             // The press moves at once, a millisecond of the clock later;
             // the serving's steps of a millisecond each then lead to the
             // pause, from which the period counts.
             TickUntil(clock, [grid] { return grid->m_Selection == 1; }, 50);
             EXPECT_EQ(grid->m_Selection, 1);
             for (int steps = 0; steps < 20 && clock.NextDue() >= 0 && clock.NextDue() - clock.Now() <= 1; ++steps)
                 clock.Tick();
             return Armed{[grid] { return grid->m_Selection == 2; }, -1, [] { KeyUp(WXK_RIGHT); }};
         }},
        // The update window contacts the update centre a second after it
        // opens (here a closed port of this machine).
        {"update_check_start", 1000,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             ResumeWorkers();
             auto kept = std::make_shared<std::vector<wxString>>(std::begin(UpdateMirrors), std::end(UpdateMirrors));
             kept->push_back(UpdatePublicPage);
             for (wxString& mirror : UpdateMirrors)
                 mirror = "http://127.0.0.1:9/";
             UpdatePublicPage = "http://127.0.0.1:9/page";
             CFrameMain* main = test.MakeMain();
             auto* frame = new CFrame(main, "Checking for updates", FrameUpdate, 0, 0, 0);
             frame->Show();
             EXPECT_TRUE(RunUntil([frame] { return frame->IsShownOnScreen(); }));
             CPanelUpdate* panel = UpdatePanel;
             EXPECT_TRUE(panel && !panel->m_Checking);
             return Armed{[panel] { return panel && panel->m_Checking; }, -1, [frame, kept] {
                              frame->Destroy();
                              Settle();
                              EXPECT_TRUE(WaitForWorkers(std::chrono::seconds(10)));
                              std::copy(kept->begin(), kept->begin() + 3, std::begin(UpdateMirrors));
                              UpdatePublicPage = kept->back();
                          }};
         }},
        // The suggestion list looks again for the entries its pass has not
        // published yet 20 ms after the typed text found none of them, and
        // takes the match then.
        {"suggestions_look", 20,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             ResumeWorkers();
             test.Encyclopedia();
             ItemStringSearchPanel->StartSearch('m');
             CInputPopdown* list = ItemStringSearchPanel->m_Popdown;
             CInput* box = ItemStringSearchPanel->m_Input;
             // The first words come at once, the rest from the pass.
             EXPECT_TRUE(RunUntil([list] { return !list->IsWaiting() && TitleSuggestionLevel0.IsFinished(); }));
             EXPECT_EQ(box->m_Typed, "m");
             // The pass begun again and nothing of it published: "ma" waits.
             std::vector<int> words;
             for (int i = 0; i < TitleSuggestionLevel0.Count(); ++i)
                 words.push_back(TitleSuggestionLevel0.At(i));
             RowList::Ticket ticket = TitleSuggestionLevel0.Restart(static_cast<int>(words.size()));
             list->ShowSuggestions("ma");
             EXPECT_TRUE(list->IsWaiting());
             // Its words come while the list waits.
             TitleSuggestionLevel0.Append(ticket, words.data(), static_cast<int>(words.size()));
             TitleSuggestionLevel0.Finish(ticket);
             return Armed{[box] { return box->m_Typed == "ma"; }, -1, nullptr};
         }},
        // A menu row's enlarged picture grows 200 ms after the pointer came
        // to rest on a row whose picture is in the cache.
        {"menu_row_picture", 200,
         [](PeriodsTest& t, ManualTimerClock&) { return RestOnMenuRowPicture(static_cast<PeriodsTable&>(t)); }},
        // The enlarged picture, once shown, takes its next step 20 ms later.
        {"zoom_growth_step", 20,
         [](PeriodsTest& t, ManualTimerClock& clock) {
             Armed rest = RestOnMenuRowPicture(static_cast<PeriodsTable&>(t));
             clock.Advance(200);
             Settle();
             EXPECT_TRUE(rest.fired()) << "no enlarged picture";
             EXPECT_GT(ZoomLastStep, ZoomCurrentStep + 1) << "no steps to grow by";
             const int first = ZoomCurrentStep;
             return Armed{[first] { return ZoomCurrentStep == first + 1; }, -1, rest.after};
         }},
        // A menu the pointer has left closes 500 ms later.
        {"menu_closing", 500,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             CFrameMain* main = test.MakeMain(1000, 760);
             CContextMenu* menu = ContextMenu;
             MovePointer(OnScreen(main->m_TabButtons[ButtonTabTools], wxPoint(10, 10)));
             PressButton();
             ReleaseButton();
             EXPECT_TRUE(RunUntil([menu] { return menu->IsShownOnScreen(); })) << "the tools menu";
             Settle();
             MovePointer(OnScreen(main, wxPoint(700, 500)));
             return Armed{[menu] { return !menu->IsShown(); }, -1, nullptr};
         }},
        // The search box's caret turns 500 ms after its timer started.
        {"caret_blink", 500,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             test.Encyclopedia();
             ItemStringSearchPanel->StartSearch('\n');
             CInput* box = ItemStringSearchPanel->m_Input;
             EXPECT_TRUE(RunUntil([box] { return box->IsShownOnScreen() && box->m_CaretTimer.IsRunning(); }));
             const bool shown = box->m_CaretShown;
             return Armed{[box, shown] { return box->m_CaretShown != shown; }, -1, nullptr};
         }},
        // A main window opened maximized where no maximized size comes (no
        // window manager, as here) waits 300 ms with its slots laid out for
        // the work area, then lays them out for the size it has.
        {"maximize_wait", 300,
         [](PeriodsTest&, ManualTimerClock&) {
             auto* main = new CFrameMain("Reelkeeper Movie Database  v2.99.4", 0, 0, 900, 650, true);
             MainFrame = main;
             main->Show();
             EXPECT_TRUE(RunUntil([main] { return main->IsShownOnScreen(); }));
             Settle();
             const auto laidOut = [main] {
                 return ItemPanel->GetSize().GetWidth() == (main->GetClientSize().GetWidth() - 30) / 2;
             };
             EXPECT_FALSE(laidOut()) << "the slots followed the restored size at once";
             return Armed{laidOut, -1, nullptr};
         }},
        // The scan window takes in what its worker found at its next step,
        // a millisecond after the last, and shows the counts then.
        {"scan_step", 1,
         [](PeriodsTest& t, ManualTimerClock&) {
             auto& test = static_cast<PeriodsTable&>(t);
             auto dir = std::make_shared<testsupport::TempDir>();
             EXPECT_EQ(OpenNewCollectionIn(dir->path()), CollectionOpenResult::Created);
             const std::filesystem::path tree = std::filesystem::path(dir->path()) / "My Videos";
             std::filesystem::create_directories(tree);
             for (int i = 0; i < 5; ++i)
                 std::ofstream(tree / ("Vertigo CD" + std::to_string(i) + ".avi")) << "x";
             auto kept = std::make_shared<wxString>(LastScanFolder);
             LastScanFolder = wxString::FromUTF8(tree.string());
             ScanWindowLinks.m_Match = [](const wxString& name) { return name.Lower().Contains("vertigo") ? 2 : 0; };
             CFrameMain* main = test.MakeMain(900, 650);
             auto* frame = new CFrame(main, ScanWindowTitle, FrameScanHDD, 0, 0, 0);
             frame->Show();
             EXPECT_TRUE(RunUntil([frame] { return frame->IsShownOnScreen(); }));
             auto* panel = dynamic_cast<CPanelScanHDD*>(frame->m_Panel);
             panel->PressButton(10); // the preview
             // The worker walks on its own thread; the window waits for its step.
             EXPECT_TRUE(RunUntil([panel] { return panel->Worker() && panel->Worker()->Examined() >= 5; }));
             EXPECT_EQ(panel->m_AddedCount, 0u);
             return Armed{[panel] {
                              ScreenImage(panel); // the counts drawn as they are
                              return panel->m_AddedCount > 0;
                          },
                          -1, [frame, dir, kept] {
                              frame->Destroy();
                              Settle();
                              ScanWindowLinks = ScanWalkLinks();
                              LastScanFolder = *kept;
                              testsupport::ReleaseCollection();
                              WorkingCopy = c4_Storage();
                              CollectionPath.clear();
                              WorkingCopyPath.clear();
                          }};
         }},
    };
    return table;
}

TEST_P(PeriodsTable, the_step_comes_at_its_period_and_not_before)
{
    const TimedBehaviour& row = GetParam();
    ManualTimerClock clock;
    Armed armed = row.arm(*this, clock);
    if (armed.from < 0)
        armed.from = clock.Now();
    const int64_t start = armed.from;
    ASSERT_LT(clock.Now(), start + row.period) << row.name << ": armed too late";
    clock.Advance(start + row.period - 1 - clock.Now());
    Settle();
    EXPECT_FALSE(armed.fired()) << row.name << ": " << clock.Now() - start << " ms after it was armed";
    clock.Advance(1);
    Settle();
    EXPECT_TRUE(armed.fired()) << row.name << ": " << row.period << " ms after it was armed";
    if (armed.after)
        armed.after();
}

void PrintTo(const TimedBehaviour& row, std::ostream* out) { *out << row.name; }

INSTANTIATE_TEST_SUITE_P(Timers, PeriodsTable, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<TimedBehaviour>& info) { return std::string(info.param.name); });

// Each navigation key held in a grid of several columns and released: the
// key up ends its moves, whatever the clock does after.
class HeldKeys : public PeriodsTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeldKeys, a_held_navigation_key_stops_moving_at_its_release)
{
    const int key = GetParam();
    CGrid* grid = Encyclopedia();
    const int C = grid->m_Columns;
    ASSERT_GT(C, 2);
    ASSERT_GT(grid->m_RowCount, C * 3 * grid->m_RowsPerPage);
    // From the middle of the list, away from the first column, so that
    // every key has room to move both ways.
    const int start = (grid->m_RowCount / C / 2) * C + 1;
    grid->SelectItem(grid->ItemAt(start));
    grid->m_Selection = start;
    grid->ScrollToRow(start / C);
    Settle();
    ManualTimerClock clock;
    KeyDown(key);
    ASSERT_TRUE(TickUntil(clock, [grid, start] { return grid->m_Selection != start; }, 1000))
        << "key " << key << " moves while held";
    // A while held, then released: the program has the key up before the
    // clock moves on.
    clock.Advance(450);
    KeyUp(key);
    Settle();
    clock.Advance(5); // what the release leaves of a step in hand
    Settle();
    const int released = grid->m_Selection;
    clock.Advance(3000);
    Settle();
    EXPECT_EQ(grid->m_Selection, released) << "key " << key << " moved on after its release";
    EXPECT_TRUE(Idle()) << "key " << key << ": the request ended with the key";
}

INSTANTIATE_TEST_SUITE_P(NavigationKeys, HeldKeys,
                         ::testing::Values(WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN, WXK_HOME,
                                           WXK_END));

} // namespace
