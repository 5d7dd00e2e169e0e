// Who asks for pictures and who starts the picture-server probe on the
// real main window: every grid with rows asks for its pictures when the
// picture index arrives, and a grid's idle step starts a probe only when
// none runs and no index is loaded.
#include "tests/gui/picture_state.h"

#include "search/grid.h"
#include "services/thread.h"
#include "shell/frame_main.h"
#include "shell/thread_events.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace guitest;
using namespace std::chrono_literals;

class PictureProbeStartTest : public PictureShellTest {
protected:
    void TearDown() override
    {
        m_Release = true;
        WaitForWorkers(5s);
        SetPictureProbeWork(nullptr);
        PictureProbeRunning = false;
        PictureShellTest::TearDown();
    }

    // One idle pass of a grid that has drawn cells without their pictures.
    static void IdlePass(CGrid* grid)
    {
        grid->m_PicturesWanted = true;
        wxIdleEvent idle;
        grid->ProcessWindowEvent(idle);
    }

    std::atomic<bool> m_Release{false};
};

} // namespace

TEST_F(PictureProbeStartTest, every_grid_with_rows_asks_for_its_pictures_when_the_index_arrives)
{
    MakeMain();
    CGrid* const grids[] = {CastGrid, FilmographyGrid, MovieFilterGrid, PersonFilterGrid};
    std::vector<int> counts;
    for (CGrid* grid : grids) {
        ASSERT_NE(grid, nullptr);
        counts.push_back(grid->m_RowCount);
    }
    std::vector<CGrid*> asked;
    ThePictureLinks.m_RequestMissing = [&asked](CGrid& grid) { asked.push_back(&grid); };
    // The picture thread counts as running: only the grids are looked at.
    static char runningThread;
    PictureThread = reinterpret_cast<CThreadPictures*>(&runningThread);
    // Each grid in turn is the only one with rows.
    for (CGrid* withRows : grids) {
        for (CGrid* grid : grids)
            grid->m_RowCount = grid == withRows ? 12 : 0;
        asked.clear();
        PictureIndexReady = true;
        HandleThreadEvent(PictureIndexLoadedEvent, wxString());
        EXPECT_EQ(asked, std::vector<CGrid*>{withRows})
            << (withRows == FilmographyGrid ? "the filmography grid" : withRows == CastGrid ? "the cast grid" : "a search grid");
    }
    for (size_t i = 0; i < std::size(grids); ++i)
        grids[i]->m_RowCount = counts[i];
    ThePictureLinks.m_RequestMissing = nullptr;
    PictureThread = nullptr;
}

TEST_F(PictureProbeStartTest, idle_passes_start_one_probe_while_none_runs_and_none_once_the_index_is_loaded)
{
    MakeMain();
    ResumeWorkers();
    std::atomic<int> probes{0};
    SetPictureProbeWork([&](const std::atomic<bool>& stop) {
        ++probes;
        for (int i = 0; i < 5000 && !m_Release && !stop; ++i)
            std::this_thread::sleep_for(2ms);
        return false; // no server answered
    });
    PictureIndexReady = false;
    PictureProbeRunning = false;
    CGrid* grid = MovieFilterGrid;
    ASSERT_NE(grid, nullptr);

    for (int pass = 0; pass < 5; ++pass)
        IdlePass(grid);
    for (int i = 0; i < 2500 && probes.load() == 0; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(PictureProbeRunning.load());
    m_Release = true;
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_EQ(probes.load(), 1) << "one probe for five idle passes";
    EXPECT_FALSE(PictureProbeRunning.load());

    // The probe found nothing: the next idle pass tries again, once.
    m_Release = false;
    for (int pass = 0; pass < 3; ++pass)
        IdlePass(grid);
    m_Release = true;
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_EQ(probes.load(), 2);

    // Once the index is loaded no probe runs any more.
    PictureIndexReady = true;
    for (int pass = 0; pass < 3; ++pass)
        IdlePass(grid);
    ASSERT_TRUE(WaitForWorkers(5s));
    EXPECT_EQ(probes.load(), 2);
    EXPECT_FALSE(PictureProbeRunning.load());
}
