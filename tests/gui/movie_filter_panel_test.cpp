// The movie filter panel's search on the real main window: the list tabs
// click through to the owned movies and to the videos in stores, and the
// grid shows what the search found.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/records.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "ui/collection_links.h"
#include "app/collection_seams.h"

#include <wx/log.h>
#include <wx/uiaction.h>

#include <vector>

using namespace guitest;

namespace {

class MovieFilterPanelTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OrderSmallDatabaseMovies();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        // Owned: Vertigo on DVD. Wished: The Birds.
        CEditedRecord e;
        e.m_StoreMode = kStoreNewVideo;
        e.m_MediaTypeText = "DVD R1";
        e.m_DiscCount = 1;
        CEditedElement element;
        element.m_Ref = 2;
        e.m_Elements.push_back(element);
        e.m_OpeningElements.push_back(element);
        ASSERT_TRUE(SaveVideoRecord(e));
        const int wished = AddCollectionItemRow(3);
        col::FlagWord(MovieRecord(wished)) = 8;
        // In stores: one offer of Rear Window, a pack offer of Vertigo and
        // The Birds.
        PriceChanges = c4_View();
        PriceChanges.SetSize(3);
        Offer(0, 7, 0, 1);
        Offer(1, 4, 1, 2);
        Offer(2, 0, 1, 3);
        PriceChangeCount = 3;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        Seams() = CollectionSeams();
        PriceChanges = c4_View();
        PriceChangeCount = 0;
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        wxLog::SetLogLevel(wxLOG_Max);
    }
    static void Offer(int row, int cover, int pack, int movie)
    {
        c4_RowRef r = PriceChanges[row];
        col::CoverId(r) = cover;
        col::PackRef(r) = pack;
        col::RowId(r) = movie;
        col::MediaType(r) = 1;
        col::PriceCents(r) = 999;
    }

    static std::vector<int> GridRows()
    {
        std::vector<int> rows;
        for (int i = 0; i < MovieFilterGrid->AvailableRows(); ++i)
            rows.push_back(MovieFilterGrid->RowIdAt(i));
        return rows;
    }

    void ClickTab(CFrameMain* main, int tab)
    {
        CButton* button = main->m_TabButtons[tab];
        ASSERT_NE(button, nullptr);
        main->Raise();
        Pump(10);
        wxUIActionSimulator sim;
        sim.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().GetWidth() / 2, 10)));
        Pump(10);
        sim.MouseClick();
        Pump(10);
        // Away again, so that the next click is a click and not a double one.
        sim.MouseMove(main->ClientToScreen(wxPoint(5, main->GetClientSize().GetHeight() - 5)));
        wxMilliSleep(600);
        Pump(5);
    }

    testsupport::TempDir m_Dir;
};

TEST_F(MovieFilterPanelTest, the_list_tabs_show_the_owned_movies_and_the_videos_in_stores)
{
    CFrameMain* main = MakeMain();
    ClickTab(main, 1);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 1; }));
    EXPECT_EQ(ItemFilteredSearchPanel->m_StatusValue, StatusOwned);
    EXPECT_FALSE(MovieFilterGrid->m_VideosMode);
    EXPECT_EQ(GridRows(), (std::vector<int>{2})) << "Vertigo is the one owned movie";

    ClickTab(main, 2);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 2; }));
    EXPECT_TRUE(MovieFilterGrid->m_VideosMode);
    EXPECT_EQ(GridRows(), (std::vector<int>{0, 1, 2})) << "the offer rows, group by group";
    EXPECT_EQ(ItemFilteredSearchPanel->m_VideoCount, 2) << "two offers: a video and a pack";
    EXPECT_EQ(MovieFilterGrid->m_Columns, 1);

    // The whole encyclopedia again.
    ClickTab(main, 0);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 0; }));
    EXPECT_FALSE(MovieFilterGrid->m_VideosMode);
    EXPECT_NE(MovieFilterGrid->m_BoundList, nullptr);
}

TEST_F(MovieFilterPanelTest, a_movie_that_becomes_owned_joins_the_owned_list_at_once)
{
    MakeMain();
    ConnectCollectionSeams();
    ItemFilteredSearchPanel->SetStatusFilter(StatusOwned, "owned", true);
    ItemFilteredSearchPanel->Search(true);
    EXPECT_EQ(GridRows(), (std::vector<int>{2}));
    // Rear Window bought: storing it reruns the search with a fresh list.
    CEditedRecord e;
    e.m_StoreMode = kStoreNewVideo;
    e.m_MediaTypeText = "VHS PAL";
    e.m_DiscCount = 1;
    CEditedElement element;
    element.m_Ref = 1;
    e.m_Elements.push_back(element);
    e.m_OpeningElements.push_back(element);
    ASSERT_TRUE(SaveVideoRecord(e));
    Pump(5);
    ItemFilteredSearchPanel->Search(false);
    EXPECT_EQ(GridRows().size(), 2u);
    // Wished: status 3, a list kept until something changes it.
    ItemFilteredSearchPanel->SetStatusFilter(StatusWished, "wished", true);
    ItemFilteredSearchPanel->Search(true);
    EXPECT_EQ(GridRows(), (std::vector<int>{3}));
}

} // namespace
