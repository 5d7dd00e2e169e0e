// The movie filter panel's status "ordered" on the real main window: the
// last status that lists movies, not the videos in stores, so the panel
// shows the ordered movie in its movie grid with its sort box, and draws
// none of the videos mode's headings over the grid.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/prices.h"
#include "app/records.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "ui/combo.h"

#include <string>
#include <vector>

using namespace guitest;

namespace {

class FilterStatusTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OrderSmallDatabaseMovies();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        // Wished: Vertigo. Ordered: The Birds.
        col::FlagWord(MovieRecord(AddCollectionItemRow(2))) = 8;
        col::FlagWord(MovieRecord(AddCollectionItemRow(3))) = 16;
        // In stores: an offer of Rear Window.
        PriceChanges = c4_View();
        PriceChanges.SetSize(1);
        c4_RowRef r = PriceChanges[0];
        col::CoverId(r) = 7;
        col::PackRef(r) = 0;
        col::RowId(r) = 1;
        col::MediaType(r) = 1;
        col::PriceCents(r) = 999;
        PriceChangeCount = 1;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        PriceChanges = c4_View();
        PriceChangeCount = 0;
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
    }

    static std::vector<int> GridRows()
    {
        std::vector<int> rows;
        for (int i = 0; i < MovieFilterGrid->AvailableRows(); ++i)
            rows.push_back(MovieFilterGrid->RowIdAt(i));
        return rows;
    }

    // The panel's band between its buttons and its grid, where the videos
    // mode heads the grid's two columns, as the screen shows it once the
    // search for the status has shown its rows.
    static wxImage HeadingBand(int status, const char* text, const std::vector<int>& rows)
    {
        CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
        panel->SetStatusFilter(status, text, true);
        panel->Search(true);
        EXPECT_TRUE(RunUntil([&rows] {
            return GridRows() == rows && MovieFilterGrid->m_PagesDrawn > 0 && MovieFilterGrid->IsShownOnScreen() &&
                   ItemFilteredSearchPanel->IsShownOnScreen() && IsPlaced(MovieFilterGrid);
        })) << text;
        const wxImage shown = ScreenImage(panel);
        const int y = panel->m_Places.m_HeadingY;
        return shown.GetSubImage(wxRect(0, y, shown.GetWidth(), std::min(16, shown.GetHeight() - y)));
    }

    testsupport::TempDir m_Dir;
};

TEST_F(FilterStatusTest, ordered_lists_the_ordered_movies_without_the_videos_headings)
{
    MakeMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    const wxImage wished = HeadingBand(StatusWished, "wished", {2});
    const wxImage ordered = HeadingBand(StatusOrdered, "ordered", {3});
    EXPECT_FALSE(MovieFilterGrid->m_VideosMode);
    ASSERT_NE(panel->m_Controls->m_OrderBox, nullptr);
    EXPECT_TRUE(RunUntil([panel] { return panel->m_Controls->m_OrderBox->IsShownOnScreen(); }))
        << "the ordered movies have no sort box";
    EXPECT_EQ(DifferingPixels(ordered, wished), 0) << "the band over the ordered movies is drawn as over no list";
    // The band can tell: over the videos in stores it shows the headings.
    const wxImage stores = HeadingBand(StatusInStores, "existing video is available in stores", {0});
    EXPECT_TRUE(MovieFilterGrid->m_VideosMode);
    EXPECT_GT(DifferingPixels(stores, wished), 50) << "no headings over the videos in stores";
}

} // namespace
