// The program's timed behaviours on the test's clock, one table of them:
// each row makes its condition, and the walk moves the clock to a
// millisecond before the row's period (nothing may have happened) and then
// onto it (it must have, and the screen shows it), however loaded the
// machine. Beside it, the navigation keys held and released: no move comes
// after the key is up.
#include "grid_fixture.h"
#include "test_clock.h"

#include "app/row_list.h"
#include "search/grid.h"
#include "search/grid_moves.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "services/panel_scan_hdd.h"
#include "services/panel_update.h"
#include "services/scan_panel_logic.h"
#include "services/thread.h"
#include "ui/frame.h"
#include "ui/picture_queue.h"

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
    int period; // milliseconds on the clock from the arming to the step
    std::function<Armed(PeriodsTest&, ManualTimerClock&)> arm;
};

class PeriodsTable : public PeriodsTest, public ::testing::WithParamInterface<TimedBehaviour> {
public:
    // The fixture's helpers, for the rows.
    using PeriodsTest::Encyclopedia;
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
        {"held_arrow_pause", HeldMovePause,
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
