// The movie filter panel's search on the real main window: the list tabs
// click through to the owned movies and to the videos in stores, and the
// grid shows what the search found.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/records.h"
#include "pages/icon.h"
#include "pages/panel_item.h"
#include "platform/fake_platform.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_print_results.h"
#include "tests/gui/picture_state.h"
#include "tests/gui/road_steps.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_support.h"
#include "services/picture_thread.h"
#include "ui/button.h"
#include "shell/collection_links.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/context_menu.h"
#include "app/collection_seams.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace guitest;

namespace {

// Stores a new owned video of one disc holding the movie, as the editor does.
bool StoreOwnedVideo(int movieRef, const char* mediaType)
{
    CEditedRecord e = testsupport::NewVideoRecord(movieRef, mediaType);
    return SaveVideoRecord(e);
}

class MovieFilterPanelTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OrderSmallDatabaseMovies();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        // Owned: Vertigo on DVD. Wished: The Birds.
        ASSERT_TRUE(StoreOwnedVideo(2, "DVD R1"));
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

    // The main window with the movie filter panel on the videos in stores.
    CPanelItemFilteredSearch* ShowVideosInStores()
    {
        MakeMain();
        CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
        panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
        panel->Search(true);
        Pump(5);
        return panel;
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
        guitest::MovePointer(guitest::OnScreen(button, wxPoint(button->GetSize().GetWidth() / 2, 10)));
        guitest::Click();
        // Away again, so that the next click is a click and not a double one.
        sim.MouseMove(guitest::OnScreen(main, wxPoint(5, main->GetClientSize().GetHeight() - 5)));
        wxMilliSleep(600); // paces the input only (past the double-click time)
        Pump(5);
    }

    // The main window with the whole encyclopedia in the filter grid, the
    // pointer over the window (without a window manager the keyboard
    // follows the pointer) and the collection's hooks in place.
    CFrameMain* ShowMain()
    {
        CFrameMain* main = MakeMain(1000, 760);
        ConnectCollectionSeams();
        ConnectMovieFilterMenuLinks();
        main->Raise();
        PointAtMovieFilterGrid(main);
        return main;
    }

    // Rear Window rated "excellent".
    static void RateRearWindow()
    {
        const int record = AddCollectionItemRow(1);
        col::FlagWord(MovieRecord(record)) = 1;
    }

    static wxString Sentence() { return ItemFilteredSearchPanel->m_Sentence->m_Sentence; }

    testsupport::TempDir m_Dir;
};

// The shown optional filters' labels, in display order.
std::vector<std::string> ShownLabels()
{
    std::vector<std::string> labels;
    for (int i : ItemFilteredSearchPanel->m_Shown.Order())
        labels.push_back(OptionalFilters[static_cast<size_t>(i)].m_Label);
    return labels;
}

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

TEST_F(MovieFilterPanelTest, the_exported_list_of_the_videos_in_stores_names_each_movie_once)
{
    // A second offer of Rear Window: two offer rows of one movie, apart.
    PriceChanges.SetSize(4);
    Offer(3, 8, 0, 1);
    PriceChangeCount = 4;
    CPanelItemFilteredSearch* panel = ShowVideosInStores();
    ASSERT_TRUE(MovieFilterGrid->m_VideosMode);
    std::vector<int> movies;
    for (int i = 0; i < MovieFilterGrid->AvailableRows(); ++i)
        movies.push_back(MovieFilterGrid->ItemAt(i));
    ASSERT_EQ(movies, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(MovieFilterListText(), panel->m_Sentence->m_Sentence +
                                         "\n\nRear Window (1954)\nVertigo (1958)\nBirds, (The) (1963)");
}

// The "Existing Videos" tab as a quick hand clicks it: the covers of the
// offers, once downloaded, are on the screen without a scroll, and the bar
// above offers no sort order for a list that has none.
class ExistingVideosScreenTest : public MovieFilterPanelTest {
protected:
    void SetUp() override
    {
        MovieFilterPanelTest::SetUp();
        PreparePictureDrawing();
        ResetPictureState();
    }
    void TearDown() override
    {
        MovieFilterPanelTest::TearDown(); // the main window waits for the picture thread
        ResetPictureState();
    }
    CGrid* ShowExistingVideos()
    {
        CFrameMain* main = ShowMain();
        main->m_QueueTimer.SetOwner(&m_Sink);
        ClickTab(main, 2);
        EXPECT_TRUE(PumpUntil([] { return MovieListMode == 2 && MovieFilterGrid->m_PagesDrawn > 0; }));
        Pump(10);
        EXPECT_TRUE(MovieFilterGrid->m_VideosMode);
        return MovieFilterGrid;
    }
    QueueTimerSink m_Sink;
};

TEST_F(ExistingVideosScreenTest, covers_that_arrive_are_drawn_at_once)
{
    // The server has both covers (a video's and a pack's), no movie picture.
    testsupport::HttpTestServer server;
    server.Serve("/RivuzoDev/Medias/007/0000007.jpg", picturetest::SmallJpeg());
    server.Serve("/RivuzoDev/MediaPacks/004/0000004.jpg", picturetest::SmallJpeg());
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    CGrid* grid = ShowExistingVideos();
    ASSERT_TRUE(grid->m_VideosMode);
    ASSERT_EQ(grid->m_RowCount, 3);

    // The probe's event: the thread starts, the grid asks for its pictures.
    PictureIndexReady = true;
    HandleThreadEvent(PictureIndexLoadedEvent, wxString());
    ASSERT_GE(grid->m_SecondPictureState.size(), 2u);
    EXPECT_EQ(grid->m_SecondPictureState.substr(0, 2), "dd") << "both covers asked for";
    ASSERT_TRUE(RunUntil([grid] { return grid->m_SecondPictureState.substr(0, 2) == "ss"; }, 10))
        << grid->m_SecondPictureState;
    ASSERT_TRUE(RunUntil([] { return PictureQueue.IsEmpty() && !QueueTimerRunning; }, 10));
    Pump(10);

    // No scroll and no repaint asked for: the screen as the grid left it
    // shows both covers where their marks turned.
    const wxRect at = grid->GetScreenRect();
    const std::vector<unsigned long> screen = road::Grab(at.x, at.y, at.width, at.height);
    ASSERT_EQ(screen.size(), static_cast<size_t>(at.width) * static_cast<size_t>(at.height));
    for (int line : {0, 1}) {
        grid->CellRect(line);
        const int x = 1 + PriceColumnX - grid->m_ThumbWidth - 3, y = 1 + grid->m_CellY + 1 + grid->m_PixelOffset;
        int fixture = 0, placeholder = 0;
        for (int py = y; py < y + grid->m_ThumbHeight / 3; ++py)
            for (int px = x; px < x + grid->m_ThumbWidth; ++px) {
                const unsigned long pixel = screen[static_cast<size_t>(py) * static_cast<size_t>(at.width) + px];
                const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
                          b = static_cast<int>(pixel & 0xFF);
                fixture += r < 100 && b > 120; // the small fixture's top is a dark blue
                placeholder += r == gridcolours::Placeholder.r && g == gridcolours::Placeholder.g &&
                               b == gridcolours::Placeholder.b;
            }
        EXPECT_GT(fixture, grid->m_ThumbWidth * grid->m_ThumbHeight / 6) << "line " << line << ": no cover shown";
        EXPECT_EQ(placeholder, 0) << "line " << line << ": the placeholder stays on the screen";
    }
}

TEST_F(ExistingVideosScreenTest, the_bar_shows_no_sort_order_over_the_offers)
{
    CGrid* grid = ShowExistingVideos();
    ASSERT_NE(grid->m_Controls, nullptr);
    CGridControls* bar = grid->m_Controls;
    ASSERT_NE(bar->m_OrderBox, nullptr);
    EXPECT_FALSE(bar->m_OrderBox->IsShown());
    // The bar's left end, where the encyclopedia reads "Ordered by:" and
    // its sort box: nothing of it on the screen.
    const int orderEnd = bar->m_OrderBox->GetPosition().x + bar->m_OrderBox->GetSize().GetWidth() + 2;
    const wxImage videos = ScreenImage(bar);
    ASSERT_TRUE(videos.IsOk());
    videos.SaveFile(TestOutputPath("existing-videos-bar.png"), wxBITMAP_TYPE_PNG);
    auto ink = [orderEnd](const wxImage& image) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < orderEnd && x < image.GetWidth(); ++x)
                n += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 300;
        return n;
    };
    EXPECT_EQ(ink(videos), 0) << "an order is shown over offers that have none";
    // The encyclopedia's list has its order and shows it.
    ClickTab(static_cast<CFrameMain*>(MainFrame.load()), 0);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 0; }));
    EXPECT_TRUE(bar->m_OrderBox->IsShown());
    const wxImage movies = ScreenImage(bar);
    ASSERT_TRUE(movies.IsOk());
    EXPECT_GT(ink(movies), 50) << "the encyclopedia's order is not shown";
}

TEST_F(MovieFilterPanelTest, the_picture_wall_of_the_videos_leaves_out_offers_without_a_price)
{
    CFakePlatformScope fake;
    // Rear Window's video (the first offer row) at $9.99; the pack's first
    // row has no price, its second row $12.50.
    col::PriceCents(PriceChanges[1]) = 0;
    col::PriceCents(PriceChanges[2]) = 1250;
    MediaTypeTable.SetSize(2);
    col::Text(MediaTypeTable[1]) = "DVD R1 & R2";
    ShowVideosInStores();
    ASSERT_TRUE(MovieFilterGrid->m_VideosMode);
    ASSERT_EQ(GridRows(), (std::vector<int>{0, 1, 2}));
    MovieFilterGrid->m_Selection = 0; // one page
    const wxString pagePath = m_Dir.path() + "/Tmp/cooliris1.rss";
    auto readPage = [&] {
        wxFFile file(pagePath, "rb");
        wxString text;
        if (file.IsOpened())
            file.ReadAll(&text, wxConvUTF8);
        return text;
    };

    // Also from the title search's bar, whose icon shows the filter grid.
    ItemStringSearchPanel->StartSearch('\n');
    Pump(5);
    for (CGrid* grid : {MovieFilterGrid, TitleSearchGrid}) {
        SCOPED_TRACE(grid == MovieFilterGrid ? "the filter bar" : "the title search bar");
        wxRemoveFile(pagePath);
        fake->m_Opened.clear();
        ASSERT_TRUE(grid->m_Controls->ExportPictureWall());
        ASSERT_EQ(fake->m_Opened.size(), 1u);
        const wxString page = readPage();
        const wxString type = "DVD R1 &amp; R2";
        size_t items = 0;
        for (size_t at = page.find("<item>"); at != wxString::npos; at = page.find("<item>", at + 1))
            ++items;
        EXPECT_EQ(items, 2u) << "the video and the pack's priced row";
        EXPECT_NE(page.find("<item><title>$9.99    " + type + "</title><guid></guid><media:thumbnail"),
                  wxString::npos)
            << page;
        EXPECT_NE(page.find("RivuzoDev/Medias/007/0000007.jpg"), wxString::npos) << "the first offer row goes out";
        EXPECT_NE(page.find("<title>$12.50    " + type + "</title>"), wxString::npos);
        EXPECT_EQ(page.find("MediaPacks/004/0000004"), wxString::npos) << "no item of the row without a price";
        EXPECT_EQ(page.find("$0.00"), wxString::npos);
    }

    // With no price at all there is nothing to show.
    col::PriceCents(PriceChanges[0]) = 0;
    col::PriceCents(PriceChanges[2]) = 0;
    fake->m_Opened.clear();
    EXPECT_FALSE(MovieFilterGrid->m_Controls->ExportPictureWall());
    EXPECT_TRUE(fake->m_Opened.empty());
}

TEST_F(MovieFilterPanelTest, rated_videos_in_stores_come_best_rated_first_and_the_grid_marks_each_offer)
{
    // The Birds (the pack's second row) excellent, Rear Window (the single
    // video, row 0) good, Vertigo (the pack's first row) not rated.
    col::FlagWord(MovieRecord(col::RowId(MovieRecordIndex[3]))) = 8 + 1; // still wished
    col::FlagWord(MovieRecord(AddCollectionItemRow(1))) = 3;
    MakeMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    ASSERT_TRUE(panel->SetFilter(5, 2, "rated"));
    panel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_PagesDrawn > 0 && MovieFilterGrid->IsShownOnScreen(); }));
    Pump(5);
    ASSERT_TRUE(MovieFilterGrid->m_VideosMode);
    EXPECT_EQ(GridRows(), (std::vector<int>{2, 0})) << "the pack by The Birds, then Rear Window's video";
    EXPECT_EQ(panel->m_VideoCount, 2);
    EXPECT_TRUE(MovieFilterGrid->IsGroupStart(0));
    EXPECT_TRUE(MovieFilterGrid->IsGroupStart(1)) << "the video after the pack is an offer of its own";
    EXPECT_TRUE(MovieFilterGrid->IsGroupEnd(0));
}

TEST_F(MovieFilterPanelTest, a_movie_that_becomes_owned_joins_the_owned_list_at_once)
{
    MakeMain();
    ConnectCollectionSeams();
    ItemFilteredSearchPanel->SetStatusFilter(StatusOwned, "owned", true);
    ItemFilteredSearchPanel->Search(true);
    EXPECT_EQ(GridRows(), (std::vector<int>{2}));
    // Rear Window bought: storing it reruns the search with a fresh list.
    ASSERT_TRUE(StoreOwnedVideo(1, "VHS PAL"));
    Pump(5);
    ItemFilteredSearchPanel->Search(false);
    EXPECT_EQ(GridRows().size(), 2u);
    // Wished: status 3, a list kept until something changes it.
    ItemFilteredSearchPanel->SetStatusFilter(StatusWished, "wished", true);
    ItemFilteredSearchPanel->Search(true);
    EXPECT_EQ(GridRows(), (std::vector<int>{3}));
}

TEST_F(MovieFilterPanelTest, a_rating_clicked_in_its_combo_narrows_the_grid_and_the_sentence)
{
    RateRearWindow();
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    ASSERT_TRUE(RunUntil([] { return MovieFilterGrid->AvailableRows() == 3; }));
    const wxString before = Sentence();
    CCombo* rating = panel->FilterCombo(5);
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->GetPosition(), wxPoint(panel->m_Places.m_Fixed[1].x, 32)) << "right column, first row";
    ClickAt(rating, 20, 10);
    ASSERT_TRUE(PumpUntil([rating] { return ActiveCombo == rating && rating->m_PopDown->IsShown(); }));
    // The pinned "any" row, then "not rated (not yet seen)".
    ClickAt(rating->m_PopDown, 30, PopDownRowHeight + 8);
    ASSERT_TRUE(PumpUntil([] { return GridRows() == std::vector<int>{3, 2}; }))
        << "the two movies not rated, in the sort order; rows " << GridRows().size();
    EXPECT_EQ(rating->m_Text, "not rated (not yet seen)");
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_EQ(MovieListMode, -1);
    EXPECT_NE(Sentence(), before);
    EXPECT_TRUE(Sentence().Contains("2 ")) << Sentence();
    EXPECT_TRUE(Sentence().Contains("that you haven't seen yet")) << Sentence();

    // "any" again, from the pinned row: the whole encyclopedia.
    ClickAt(rating, 20, 10);
    ASSERT_TRUE(PumpUntil([rating] { return rating->m_PopDown->IsShown(); }));
    ClickAt(rating->m_PopDown, 30, 8);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 0; }));
    EXPECT_EQ(rating->m_Text, "- rated or not -");
    EXPECT_TRUE(RunUntil([] { return MovieFilterGrid->AvailableRows() == 3; }));
    EXPECT_EQ(Sentence(), before);
}

TEST_F(MovieFilterPanelTest, tab_and_the_arrows_choose_a_status_and_cycle_through_the_boxes)
{
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    CCombo* status = panel->FilterCombo(6);
    const wxString before = Sentence();
    Xdotool("key Tab");
    ASSERT_TRUE(PumpUntil([status] { return ActiveCombo == status; })) << "Tab edits the first box";
    EXPECT_TRUE(status->m_PopDown->IsShown());
    Xdotool("key Down");
    ASSERT_TRUE(PumpUntil([status] { return status->m_PopDown->m_Highlight == 1; }));
    ASSERT_TRUE(PumpUntil([] { return CurrentScrollRequest == -1; })) << "the highlight has moved";
    // Left and Right belong to no row of the open list: they move neither
    // the highlight nor the grid's selection behind it.
    const int selection = MovieFilterGrid->m_Selection;
    Xdotool("key Right Right Left");
    Pump(20);
    EXPECT_TRUE(PumpUntil([] { return CurrentScrollRequest == -1; }));
    EXPECT_EQ(MovieFilterGrid->m_Selection, selection);
    EXPECT_TRUE(status->m_PopDown->IsShown());
    EXPECT_EQ(status->m_PopDown->m_Highlight, 1);
    Xdotool("key Return");
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 1; }));
    EXPECT_EQ(status->m_Text, "owned");
    EXPECT_EQ(panel->m_StatusValue, StatusOwned);
    EXPECT_EQ(GridRows(), (std::vector<int>{2})) << "Vertigo is the one owned movie";
    EXPECT_NE(Sentence(), before);

    // Backward with no box edited: the last box, the media type while no
    // optional filter is shown.
    Xdotool("key shift+Tab");
    ASSERT_TRUE(PumpUntil([panel] { return ActiveCombo == panel->FilterCombo(56); }));
    Xdotool("key shift+Tab");
    ASSERT_TRUE(PumpUntil([panel] { return ActiveCombo == panel->FilterCombo(55); })) << "the country before it";
    ASSERT_TRUE(panel->AddFilter("studio"));
    Pump(3);
    // Forward past the media type reaches the shown optional filter, and
    // past the last box nothing is edited.
    Xdotool("key Tab");
    ASSERT_TRUE(PumpUntil([panel] { return ActiveCombo == panel->FilterCombo(56); }));
    Xdotool("key Tab");
    ASSERT_TRUE(PumpUntil([panel] { return ActiveCombo == panel->FilterCombo(60); }));
    Xdotool("key Tab");
    ASSERT_TRUE(PumpUntil([] { return ActiveCombo == nullptr; }));
    EXPECT_FALSE(panel->FilterCombo(60)->m_PopDown->IsShown());
    EXPECT_EQ(MovieListMode, 1) << "no value changed on the way";
}

TEST_F(MovieFilterPanelTest, optional_filters_come_and_go_through_their_buttons_and_menus)
{
    col::Mpaa(MovieTable[2]) = 2; // Vertigo is PG
    CFrameMain* main = ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    const int w = panel->m_Width;
    EXPECT_TRUE(panel->m_MoreFilters->IsShown());
    EXPECT_FALSE(panel->m_LessFilters->IsShown());
    EXPECT_EQ(panel->m_PrintList->GetPosition(), wxPoint(w / 2 + 5, 148));
    EXPECT_EQ(MovieFilterGrid->GetPosition().y, 211);

    // "More Filters" lists the sixteen labels; "MPAA rating" is the ninth.
    ClickAt(panel->m_MoreFilters, 10, 10);
    ASSERT_TRUE(PumpUntil([] { return ContextMenu->IsShownOnScreen(); }));
    ASSERT_EQ(ContextMenu->m_Kind, MenuMoreFilters);
    ASSERT_EQ(ContextMenu->m_RowCount, kOptionalFilterCount);
    EXPECT_EQ(ContextMenu->m_Items[8].m_Text, "MPAA rating");
    wxUIActionSimulator sim;
    auto clickRow = [&sim](int row) {
        const wxPoint p = guitest::OnScreen(ContextMenu, wxPoint(
            40, 1 + ContextMenu->m_ScrollOffset + row * ContextMenu->m_RowHeight + ContextMenu->m_RowHeight / 2));
        guitest::MovePointer(p);
        guitest::PressButton();
        guitest::ReleaseButton();
    };
    clickRow(8);
    ASSERT_TRUE(PumpUntil([] { return !ContextMenu->IsShown(); }));
    EXPECT_EQ(ShownLabels(), (std::vector<std::string>{"MPAA rating"}));
    CCombo* mpaa = panel->FilterCombo(12);
    EXPECT_TRUE(mpaa->IsShown());
    EXPECT_EQ(mpaa->GetPosition(), wxPoint(10, 128));
    EXPECT_TRUE(panel->m_LessFilters->IsShown());
    const int less = panel->m_LessFilters->m_Width;
    EXPECT_EQ(panel->m_LessFilters->GetPosition(), wxPoint((w - less) / 2, 180)) << "three buttons, centred";
    EXPECT_EQ(MovieFilterGrid->GetPosition().y, 243);

    // PG chosen in the new box: Vertigo alone.
    ClickAt(mpaa, 20, 10);
    ASSERT_TRUE(PumpUntil([mpaa] { return mpaa->m_PopDown->IsShown(); }));
    ClickAt(mpaa->m_PopDown, 30, 3 * PopDownRowHeight + 8);
    ASSERT_TRUE(PumpUntil([] { return GridRows() == std::vector<int>{2}; }));
    EXPECT_EQ(mpaa->m_Text, "PG");
    EXPECT_TRUE(Sentence().Contains("PG ")) << Sentence();

    // With one filter shown, "Less Filters" removes it at once; its value
    // goes, and the search runs again.
    ClickAt(panel->m_LessFilters, 10, 10);
    ASSERT_TRUE(PumpUntil([] { return MovieListMode == 0; }));
    EXPECT_FALSE(ContextMenu->IsShown()) << "no menu for the only filter";
    EXPECT_TRUE(ShownLabels().empty());
    EXPECT_FALSE(mpaa->IsShown());
    EXPECT_EQ(mpaa->Value(), 0);
    EXPECT_FALSE(panel->m_LessFilters->IsShown());
    EXPECT_EQ(MovieFilterGrid->GetPosition().y, 211);

    // All sixteen: "More Filters" goes, "Print List" stands right of the centre.
    for (const FilterSpec& f : OptionalFilters)
        TheMenuLinks.m_AddFilter(f.m_Label);
    EXPECT_FALSE(panel->m_MoreFilters->IsShown());
    EXPECT_EQ(panel->m_PrintList->GetPosition(), wxPoint(w / 2 + 5, 148 + 32 * 8));
    EXPECT_TRUE(TheMenuLinks.m_OptionalFilters(false).empty());
    EXPECT_EQ(TheMenuLinks.m_OptionalFilters(true).size(), 16u);
    // Taking one away without a value only closes the gap.
    TheMenuLinks.m_RemoveFilter("b&w or color");
    EXPECT_TRUE(panel->m_MoreFilters->IsShown());
    EXPECT_EQ(panel->FilterCombo(59)->GetPosition().x, 10) << "the detail filter moves up to the left column";

    // "Print List" opens the export of the list.
    ClickAt(panel->m_PrintList, 10, 10);
    auto exportFrame = [main]() -> wxWindow* {
        for (wxWindow* w : wxTopLevelWindows)
            if (w != main && !w->IsBeingDeleted() && w->GetLabel() == "Choose file name and type")
                return w;
        return nullptr;
    };
    EXPECT_TRUE(PumpUntil([&] { return exportFrame() != nullptr; }));
}

TEST_F(MovieFilterPanelTest, the_menus_set_filters_and_a_rating_change_reruns_the_rating_filter)
{
    RateRearWindow();
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    // The movie search menu's "Rated" goes through the panel's link.
    panel->ResetFilters();
    TheMenuLinks.m_SetMovieFilter(5, 2, "rated");
    panel->Search(true);
    EXPECT_EQ(panel->FilterCombo(5)->m_Text, "rated");
    EXPECT_TRUE(panel->FilterCombo(5)->m_Highlighted);
    EXPECT_EQ(GridRows(), (std::vector<int>{1}));

    // Vertigo rated on its page: the rated list takes it at once.
    CurrentMovie = 2;
    ItemPanel->ShowMovie(2);
    Pump(3);
    CIcon* icon = FindIcon(ItemPanel, IconKindMovieRating);
    if (!icon) {
        icon = new CIcon(ItemPanel, IconKindMovieRating);
        icon->Place(200, 60, 0, 0);
        icon->Show();
        icon->Raise();
        Pump(3);
    }
    icon->m_Dimmed = false;
    ClickAt(icon, 130, 12); // "excellent"
    ASSERT_TRUE(PumpUntil([icon] { return icon->m_Value == 6; }));
    EXPECT_EQ(GridRows(), (std::vector<int>{1, 2}));
    // Un-rated again: it leaves the list.
    ClickAt(icon, 131, 12);
    ASSERT_TRUE(PumpUntil([] { return GridRows() == std::vector<int>{1}; }));
}

TEST_F(MovieFilterPanelTest, the_search_reads_each_combo_into_its_filter_and_hidden_ones_not_at_all)
{
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    // Each filter by its kind and label (empty for the fixed ones), with
    // the field of the search's values it fills.
    struct Case {
        int kind;
        const char* label;
        int MovieFilterValues::*field;
    };
    const Case cases[] = {
        {6, "", &MovieFilterValues::m_Status},          {5, "", &MovieFilterValues::m_Rating},
        {53, "", &MovieFilterValues::m_Genre},          {7, "", &MovieFilterValues::m_Year},
        {55, "", &MovieFilterValues::m_Country},        {56, "", &MovieFilterValues::m_MediaType},
        {9, "b&w or color", &MovieFilterValues::m_BwOrColor},
        {59, "detail", &MovieFilterValues::m_Detail},
        {61, "edition", &MovieFilterValues::m_Edition},
        {51, "image", &MovieFilterValues::m_Image},
        {54, "genre2", &MovieFilterValues::m_Genre2},
        {57, "language", &MovieFilterValues::m_Language},
        {8, "movie and series", &MovieFilterValues::m_MovieOrSeries},
        {12, "MPAA rating", &MovieFilterValues::m_Mpaa},
        {11, "packed", &MovieFilterValues::m_Packed},
        {14, "release date", &MovieFilterValues::m_ReleaseDate},
        {13, "running time", &MovieFilterValues::m_RunningTime},
        {10, "silent or talkie", &MovieFilterValues::m_SilentOrTalkie},
        {52, "sound", &MovieFilterValues::m_Sound},
        {60, "studio", &MovieFilterValues::m_Studio},
        {58, "subtitle", &MovieFilterValues::m_Subtitle},
    };
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.kind);
        ASSERT_TRUE(panel->SetFilter(c.kind, 2, "two")) << tag;
        if (*c.label) {
            EXPECT_EQ(panel->FilterValues().*c.field, 0) << tag << ": not read while hidden";
            ASSERT_TRUE(panel->AddFilter(c.label)) << tag;
        }
        EXPECT_EQ(panel->FilterValues().*c.field, 2) << tag;
        EXPECT_EQ(panel->SentenceFilters().count(c.kind), 1u) << tag;
        EXPECT_EQ(panel->FilterSummary(), -1) << tag;
        ASSERT_TRUE(panel->SetFilter(c.kind, 0, wxString())) << tag;
        EXPECT_EQ(panel->FilterValues().*c.field, 0) << tag;
    }
    // The location is read by its text, "{ video file }" by its caption.
    ASSERT_TRUE(panel->SetFilter(62, 1, "/films"));
    EXPECT_EQ(panel->FilterValues().m_Location, "") << "hidden";
    ASSERT_TRUE(panel->AddFilter("location"));
    EXPECT_FALSE(panel->AddFilter("location")) << "shown already";
    EXPECT_EQ(panel->FilterValues().m_Location, "/films");
    ASSERT_TRUE(panel->SetFilter(56, UserMediaTypeTable.GetSize(), "{ video file }"));
    EXPECT_TRUE(panel->FilterValues().m_VideoFile);
    EXPECT_FALSE(panel->SetFilter(3, 1, "no such filter here"));
    // The status alone gives the list modes of the tabs.
    panel->ResetFilters();
    panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    EXPECT_EQ(panel->FilterSummary(), 2);
    EXPECT_EQ(panel->m_StatusValue, StatusInStores);
    panel->ResetFilters();
    EXPECT_EQ(panel->FilterSummary(), 0);
    EXPECT_EQ(panel->m_StatusText, "");
    // The cycle: the fixed boxes, then the shown ones in the order added.
    panel->RemoveFilter("b&w or color");
    const std::vector<CCombo*> boxes = panel->CycleBoxes();
    ASSERT_EQ(boxes.size(), 6u + 15u);
    EXPECT_EQ(boxes[0]->m_Kind, 6);
    EXPECT_EQ(boxes[5]->m_Kind, 56);
    EXPECT_EQ(boxes[6]->m_Kind, 59) << "detail was added right after b&w";
    EXPECT_EQ(boxes.back()->m_Kind, 62) << "the location came last";
}

} // namespace

TEST_F(MovieFilterPanelTest, optional_filters_are_made_when_first_needed_and_keep_a_value_set_before_they_show)
{
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    for (CCombo* combo : panel->m_OptionalCombos)
        EXPECT_EQ(combo, nullptr) << "the window opens without the hidden filters";
    EXPECT_EQ(panel->FilterValues().m_Mpaa, 0);
    EXPECT_TRUE(panel->SentenceFilters().empty());
    panel->ResetFilters();

    // The menus set a hidden filter: it is made then, and holds its value
    // hidden, unread by the search until it is shown.
    TheMenuLinks.m_SetMovieFilter(12, 3, "PG");
    CCombo* mpaa = panel->FilterCombo(12);
    ASSERT_NE(mpaa, nullptr);
    EXPECT_EQ(mpaa->GetParent(), panel);
    EXPECT_FALSE(mpaa->IsShown());
    EXPECT_EQ(mpaa->m_Text, "PG");
    EXPECT_EQ(panel->FilterValues().m_Mpaa, 0);
    int made = 0;
    for (CCombo* combo : panel->m_OptionalCombos)
        made += combo != nullptr;
    EXPECT_EQ(made, 1) << "only the one asked for";

    // Shown through the menu, it is the one made before, with its value,
    // and the Tab cycle reaches it after the fixed boxes.
    TheMenuLinks.m_AddFilter("MPAA rating");
    EXPECT_EQ(panel->FilterCombo(12), mpaa);
    EXPECT_TRUE(mpaa->IsShown());
    EXPECT_EQ(panel->FilterValues().m_Mpaa, 3);
    EXPECT_EQ(panel->CycleBoxes().back(), mpaa);

    // Another shown later is made as it shows, with its "any" entry.
    TheMenuLinks.m_AddFilter("studio");
    CCombo* studio = panel->FilterCombo(60);
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(studio->IsShown());
    EXPECT_EQ(studio->m_Text, studio->m_DefaultText);
    EXPECT_EQ(studio->Value(), 0);
}
