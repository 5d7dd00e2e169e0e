// The movie page on the sample database: a click on a movie shows its
// title line, attribute line, description and cast; the header paints the
// title, the cast follows its sort box, a click on a cast cell opens the
// person page, the boxes list the videos and answer clicks, and the owned
// box corrects a summary that no longer matches the owned videos.
#include "badge_pixels.h"
#include "gui_fixture.h"
#include "tests/gui/cut_ink.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/row_list.h"
#include "app/save_collection.h"
#include "app/textkeys.h"
#include "pages/medias_logic.h"
#include "ui/bitmaps.h"
#include "pages/header.h"
#include "pages/icon.h"
#include "pages/icon_logic.h"
#include "ui/panel.h"
#include "pages/item_description.h"
#include "pages/item_medias.h"
#include "pages/movie_texts_logic.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "services/list_passes.h"
#include "tests/support/test_support.h"
#include "ui/context_menu.h"
#include "ui/menu_rows.h"
#include "services/scan_report.h"
#include "ui/scrollbar.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/dcmemory.h>
#include <wx/time.h>
#include <wx/uiaction.h>

#include <climits>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace guitest;


wxString Str(const c4_StringRef& ref) { return latin1::ToWx(static_cast<const char*>(ref)); }

int CreditCount(int movie)
{
    int n = 0;
    for (int c = col::FirstCredit(MovieTable[movie]); InRange(c, CreditTable.GetSize()) && n < 100000; ++n)
        c = col::NextCreditOfMovie(CreditChains[c]);
    return n;
}

class MoviePageTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        BindSampleDatabaseWithLists();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        GridSettings = GridSettingsValues();
        LastMovieSearch = -1;
        PopularityScale = ComputePopularityScale(col::InfoValue(DatabaseInfoView[3]));
        m_Casablanca = FindMovie([](c4_RowRef m) { return Str(col::Title(m)) == "Casablanca" && col::Year(m) == 1942; });
        ASSERT_GT(m_Casablanca, 0);
        CurrentMovie = m_Casablanca;
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        CollectionChanged = false;
        CurrentMovieRecord = 0;
    }



    // The main window with the movie filter grid on the left and the page.
    CFrameMain* ShowMain(int width = 1100, int height = 800)
    {
        CFrameMain* main = MakeMain(width, height);
        main->Raise();
        ItemFilteredSearchPanel->Search(true);
        EXPECT_TRUE(RunUntil([] { return MovieFilterGrid->IsShownOnScreen() && MovieFilterGrid->m_PagesDrawn > 0; }));
        ItemPanel->ShowMovie(m_Casablanca);
        Pump(10);
        return main;
    }

    // A real click at a point of a window.
    static void ClickAt(wxWindow* window, wxPoint client)
    {
        wxUIActionSimulator sim;
        const wxPoint p = guitest::OnScreen(window, client);
        guitest::MovePointer(p);
        guitest::Click();
    }

    static wxPoint CellCentre(CGrid* grid, int pageCell)
    {
        grid->CellRect(pageCell);
        return wxPoint(1 + grid->m_CellX + grid->m_CellWidth / 2, 1 + grid->m_CellY + grid->m_PixelOffset + 12);
    }

    static wxString Joined(const std::vector<wxString>& lines)
    {
        wxString out;
        for (const wxString& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }

    // Pixels of the colour in the window's own drawing.
    static int CountColour(wxWindow* window, const std::function<void(wxDC&)>& draw, const wxColour& c)
    {
        const wxSize size = window->GetClientSize();
        wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue())
                    ++n;
        return n;
    }

    int m_Casablanca = -1;
};

TEST_F(MoviePageTest, a_click_on_a_movie_shows_its_header_attributes_description_and_cast)
{
    ShowMain();
    CGrid* grid = MovieFilterGrid;
    const int movie = grid->ItemAt(1);
    ASSERT_GT(movie, 0);
    ClickAt(grid, CellCentre(grid, 1));
    ASSERT_TRUE(RunUntil([movie] { return CurrentMovie == movie && CurrentScrollRequest == -1; }));
    Pump(5);

    c4_RowRef m = MovieTable[movie];
    const bool series = col::SeriesId(m) != 0;
    CHeader* header = ItemPanel->m_Header;
    EXPECT_EQ(header->m_TitleText,
              MovieTitleLine(Str(col::Title(m)), Str(col::SecondTitle(m)), series, col::Year(m), col::EndYear(m)));
    EXPECT_EQ(Joined(header->m_Layout.m_TitleLines), header->m_TitleText) << "the wrapped lines hold the whole title";
    EXPECT_EQ(header->m_AttributeText, MovieAttributeLine(movie));
    EXPECT_EQ(ItemPanel->m_Description->m_Text, DescriptionWithAwards(Str(col::Description(m)), Str(col::Awards(m))));
    EXPECT_EQ(ItemPanel->m_CastCount, CreditCount(movie));
    EXPECT_EQ(CastGrid->m_RowCount, ItemPanel->m_CastCount);
    EXPECT_EQ(CastGrid->IsShown(), ItemPanel->m_CastCount > 0);
    EXPECT_EQ(ItemPanel->TitleLine(), header->m_TitleText);
}

TEST_F(MoviePageTest, casablanca_shows_its_title_genres_country_description_and_cast_in_order)
{
    ShowMain();
    CHeader* header = ItemPanel->m_Header;
    EXPECT_EQ(header->m_TitleText, "Casablanca (1942)");
    ASSERT_EQ(header->m_Layout.m_TitleLines.size(), 1u);
    EXPECT_TRUE(header->m_AttributeText.StartsWith("drama, history, romance | ")) << header->m_AttributeText;
    EXPECT_FALSE(header->m_Owned) << "no collection record";
    c4_RowRef m = MovieTable[m_Casablanca];
    const wxString description = Str(col::Description(m));
    ASSERT_FALSE(description.empty());
    CItemDescription* box = ItemPanel->m_Description;
    EXPECT_TRUE(box->IsShown());
    ASSERT_FALSE(box->m_Lines.empty());
    EXPECT_TRUE(box->m_Text.EndsWith(description));
    EXPECT_EQ(box->GetSize().GetHeight(), box->m_BoxHeight);
    // The box lies between the video boxes and the cast grid.
    EXPECT_EQ(box->GetPosition().y, ItemPanel->m_OwnedBox->GetPosition().y + ItemPanel->m_BoxHeight + 10);
    EXPECT_EQ(CastGrid->GetPosition().y, box->GetPosition().y + box->m_BoxHeight + 10);
    EXPECT_EQ(ItemPanel->m_CastControls->GetPosition().y, CastGrid->GetPosition().y + CastGrid->m_ClientHeight);

    // The icons stand where the header's layout puts them, under the title.
    for (const HeaderIconSpot& spot : header->m_Layout.m_Icons) {
        CIcon* icon = header->Icon(spot.m_Kind);
        ASSERT_NE(icon, nullptr) << spot.m_Kind;
        EXPECT_EQ(icon->GetPosition(), wxPoint(spot.m_X, spot.m_Y)) << "icon " << spot.m_Kind;
        EXPECT_EQ(icon->m_x, spot.m_X + header->GetPosition().x) << "its background lies under it";
    }
    EXPECT_FALSE(header->Icon(IconKindEpisodeGuide)->IsShown()) << "a film has no episode guide";
    EXPECT_EQ(ItemPanel->Icon(IconKindLoan)->m_Value, IconLoanImpossible) << "not owned";
    EXPECT_EQ(ItemPanel->Icon(IconKindImdb)->GetToolTipText(), MakeImdbTexts(col::Rating(m), col::Votes(m),
                                                                             PopularityPercent(col::Votes(m)))
                                                                   .m_ToolTip);
    // The pointer over the header lights its icons; leaving dims them again,
    // but for the IMDb icon, which never dims.
    wxUIActionSimulator sim;
    guitest::MovePointer(guitest::OnScreen(ItemPanel, wxPoint(ItemPanel->m_Width / 2, ItemPanel->m_Height - 5)));
    header->PointerLeft();
    EXPECT_TRUE(header->IconsDimmed());
    sim.MouseMove(guitest::OnScreen(header, wxPoint(header->GetSize().x / 2, 3)));
    ASSERT_TRUE(RunUntil([header] { return !header->IconsDimmed(); }, 3));
    EXPECT_FALSE(header->Icon(IconKindMark)->m_Dimmed);
    sim.MouseMove(guitest::OnScreen(ItemPanel, wxPoint(ItemPanel->m_Width / 2, ItemPanel->m_Height - 5)));
    ASSERT_TRUE(RunUntil([header] { return header->IconsDimmed(); }, 3));
    EXPECT_TRUE(header->Icon(IconKindLoan)->m_Dimmed);
    EXPECT_FALSE(header->Icon(IconKindImdb)->m_Dimmed);

    // The header draws the title in the skin's white with its grey shadow.
    const int white = CountColour(header, [header](wxDC& dc) { header->Draw(dc); }, wxColour(255, 255, 255));
    const int shadow = CountColour(header, [header](wxDC& dc) { header->Draw(dc); }, wxColour(60, 60, 60));
    EXPECT_GT(white, 30);
    EXPECT_GT(shadow, 30);

    // Profession: the database order, the director first.
    ASSERT_GE(CastGrid->m_RowCount, 3);
    EXPECT_EQ(col::Profession(CastGrid->m_Rows[0]), col::Profession(CreditTable[col::FirstCredit(m)]));
    EXPECT_EQ(CastGrid->ItemAt(0), static_cast<int>(col::PersonRef(CreditTable[col::FirstCredit(m)])));
    // Name: ascending by the folded name.
    ItemPanel->m_CastControls->m_OrderBox->m_SortOrder = SortName;
    ItemPanel->OrderCast();
    for (int i = 1; i < CastGrid->m_RowCount; ++i) {
        const wxString before = Str(col::Text(PersonTable[CastGrid->ItemAt(i - 1)]));
        const wxString after = Str(col::Text(PersonTable[CastGrid->ItemAt(i)]));
        EXPECT_LE(CompareKeyToTitle(MakeSortKey(before), after), 0) << before << " before " << after;
    }
    ItemPanel->m_CastControls->m_OrderBox->m_SortOrder = SortProfession;
}

TEST_F(MoviePageTest, clicks_on_the_header_and_a_cast_cell_move_the_keyboard_and_open_the_person)
{
    ShowMain();
    // The movie filter grid is the keyboard's list at first.
    ClickAt(MovieFilterGrid, CellCentre(MovieFilterGrid, 0));
    ASSERT_TRUE(RunUntil([] { return CurrentScrollRequest == -1; }));
    ItemPanel->ShowMovie(m_Casablanca);
    Pump(5);
    CHeader* header = ItemPanel->m_Header;
    ClickAt(header, wxPoint(header->GetSize().x / 2, 4));
    EXPECT_EQ(CurrentList, CastGrid) << "a click on the header makes the cast the keyboard's list";

    const int person = CastGrid->ItemAt(1);
    ClickAt(CastGrid, CellCentre(CastGrid, 1));
    ASSERT_TRUE(RunUntil([person] { return CurrentPerson == person && CurrentScrollRequest == -1; }));
    EXPECT_EQ(PersonPanel->m_TitleLine, Str(col::Text(PersonTable[person])));
}

TEST_F(MoviePageTest, a_movie_without_credits_gives_the_description_the_whole_room)
{
    const int movie = FindMovie([](c4_RowRef m) {
        return col::FirstCredit(m) == 0 && std::string(static_cast<const char*>(col::Description(m))).size() > 40;
    });
    ASSERT_GT(movie, 0);
    ShowMain(1100, 800);
    ItemPanel->ShowMovie(movie);
    Pump(5);
    EXPECT_FALSE(CastGrid->IsShown());
    EXPECT_FALSE(ItemPanel->m_CastControls->IsShown());
    CItemDescription* box = ItemPanel->m_Description;
    EXPECT_TRUE(box->IsShown());
    const int y = PagePictureHeight + 20 + ItemPanel->m_BoxHeight + 10;
    EXPECT_LE(box->m_BoxHeight, ItemPanel->m_Height - y - ItemPanel->m_BoxHeight - 30 + 12);
    EXPECT_EQ(box->GetPosition().y, y);
}

TEST_F(MoviePageTest, a_series_shows_its_years_and_the_series_tag)
{
    const int series = FindMovie([](c4_RowRef m) { return col::SeriesId(m) != 0 && col::EndYear(m) > 0; });
    ASSERT_GT(series, 0);
    ShowMain();
    ItemPanel->ShowMovie(series);
    Pump(5);
    c4_RowRef m = MovieTable[series];
    CHeader* header = ItemPanel->m_Header;
    EXPECT_TRUE(header->m_TitleText.EndsWith(" (" + FormatNumberOrUnknown(col::Year(m)) + "-" +
                                             FormatNumberOrUnknown(col::EndYear(m)) + ")"))
        << header->m_TitleText << " " << (int)col::Year(m) << " " << (int)col::EndYear(m);
    EXPECT_EQ(header->m_SeriesTagWidth, 46);
    EXPECT_EQ(CurrentSeriesId, col::SeriesId(m));
    EXPECT_TRUE(header->Icon(IconKindEpisodeGuide)->IsShown());
    EXPECT_EQ(header->Icon(IconKindEpisodeGuide)->GetPosition().x, header->m_Layout.m_CentreX - 143);
    ASSERT_GE(header->m_Layout.m_AttributeLines.size(), 1u);
    // The red tag is painted.
    EXPECT_GT(CountColour(header, [header](wxDC& dc) { header->Draw(dc); }, wxColour(207, 48, 48)), 10);
    // On the line below the title, the tag in 10 points bold and the
    // attributes in 8 stand on one baseline, Tahoma's.
    ASSERT_FALSE(header->m_AttributeText.empty());
    const int tag = header->m_SeriesTagWidth, W = header->GetSize().GetWidth();
    const int y = header->m_Layout.m_IconRowY - 10 - 12 * static_cast<int>(header->m_Layout.m_AttributeLines.size());
    int width = 0;
    const wxFont small = ProgramFont(8);
    header->GetTextExtent(header->m_Layout.m_AttributeLines[0], &width, nullptr, nullptr, nullptr, &small);
    const int x = (tag + W - width) / 2;
    ASSERT_TRUE(RunUntil([header] { return header->IsShownOnScreen(); }));
    ExpectTahomaBaselines(header, {{"the series tag", wxRect(x - tag - 1, y - 1, tag - 4, 16), y - 2, 10},
                                   {"the attributes", wxRect(x - 1, y, width + 2, 13), y, 8}});
}

TEST_F(MoviePageTest, the_scan_reports_directions_name_the_icon_and_the_menu_row_the_page_shows)
{
    ShowMain();
    const std::string advice = ScanClosingAdvice;
    // The row of the video-file menu, as the menu writes it.
    const MenuRows rows = VideoFileRows(0, [](const wxString& text, bool) { return static_cast<int>(text.length()); });
    ASSERT_FALSE(rows.m_Items.empty());
    EXPECT_NE(advice.find("select \"" + rows.m_Items[0].m_Text.utf8_string() + "\""), std::string::npos) << advice;
    // "the last icon under the title, above the rating faces".
    EXPECT_NE(advice.find("the video file icon (the last icon under the title, above the rating faces)"),
              std::string::npos)
        << advice;
    CIcon* file = ItemPanel->Icon(IconKindVideoFile);
    CIcon* faces = ItemPanel->Icon(IconKindMovieRating);
    ASSERT_TRUE(file && faces && file->IsShown() && faces->IsShown());
    EXPECT_LE(file->GetRect().GetBottom(), faces->GetRect().GetTop()) << "the file icon is not above the faces";
    for (int kind : {IconKindTrailers, IconKindLoan, IconKindImdb, IconKindMark, IconKindEpisodeGuide}) {
        CIcon* other = ItemPanel->Icon(kind);
        if (other && other->IsShown()) {
            EXPECT_LT(other->GetPosition().x, file->GetPosition().x) << "icon kind " << kind << " stands after it";
        }
    }
}

TEST_F(MoviePageTest, the_outlined_popularity_and_rating_stand_whole_inside_the_imdb_icon)
{
    ShowMain();
    CIcon* imdb = ItemPanel->Icon(IconKindImdb);
    ASSERT_TRUE(imdb && imdb->IsShownOnScreen() && imdb->m_ShowsScores);
    // A whole outlined glyph has its outline all around it: a pixel of the
    // text's own colour in the icon's first or last row or column is a
    // glyph cut there.
    const auto cut = [](const wxImage& shot, const unsigned char* rgb) {
        int n = 0;
        const int w = shot.GetWidth(), h = shot.GetHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && shot.GetRed(x, y) == rgb[0] &&
                    shot.GetGreen(x, y) == rgb[1] && shot.GetBlue(x, y) == rgb[2])
                    ++n;
        return n;
    };
    const auto inked = [](const wxImage& shot, const unsigned char* rgb) {
        int n = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                n += shot.GetRed(x, y) == rgb[0] && shot.GetGreen(x, y) == rgb[1] && shot.GetBlue(x, y) == rgb[2];
        return n;
    };
    for (auto [popularity, rating] : {std::pair<int, int>{0, 0}, {9, 35}, {90, 88}, {100, 100}}) {
        imdb->m_Popularity = popularity;
        imdb->m_ImdbRating = rating;
        const wxImage shot = ScreenImage(imdb, Shot::Repainted); // the scores set, not shown
        ASSERT_TRUE(shot.IsOk());
        const IconScoreText pop = PopularityText(popularity), score = ImdbRatingText(rating);
        SCOPED_TRACE(pop.m_Text.utf8_string() + " " + score.m_Text.utf8_string());
        EXPECT_GT(inked(shot, pop.m_Colour), 10) << "the popularity is not drawn";
        EXPECT_EQ(cut(shot, pop.m_Colour), 0) << "the popularity is cut at the icon's edge";
        EXPECT_EQ(cut(shot, score.m_Colour), 0) << "the rating is cut at the icon's edge";
    }
    ItemPanel->ShowMovie(CurrentMovie);
}

// The window's picture on the screen against its drawing into a bitmap: the
// outlined texts are copied onto the window through the toolkit, and into a
// bitmap straight into its pixels; the two come out the same.
std::string ScreenDiffersFromDrawing(wxWindow* window, const std::function<void(wxDC&)>& draw, wxRect within = wxRect())
{
    const wxImage shot = ScreenImage(window, Shot::Repainted);
    // On the screen's own picture as the ground: the frame's corners blend
    // with what lies below them.
    if (!shot.IsOk() || shot.GetSize() != window->GetClientSize())
        return "no screen picture of the window's size";
    wxBitmap bitmap(shot, 24);
    {
        wxMemoryDC dc(bitmap);
        draw(dc);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    if (within.IsEmpty())
        within = wxRect(drawn.GetSize());
    for (int y = within.GetTop(); y <= within.GetBottom(); ++y)
        for (int x = within.GetLeft(); x <= within.GetRight(); ++x)
            if (shot.GetRed(x, y) != drawn.GetRed(x, y) || shot.GetGreen(x, y) != drawn.GetGreen(x, y) ||
                shot.GetBlue(x, y) != drawn.GetBlue(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(shot.GetRed(x, y)) + "," + std::to_string(shot.GetGreen(x, y)) + "," +
                       std::to_string(shot.GetBlue(x, y)) + " on the screen, " + std::to_string(drawn.GetRed(x, y)) +
                       "," + std::to_string(drawn.GetGreen(x, y)) + "," + std::to_string(drawn.GetBlue(x, y)) +
                       " drawn";
    return std::string();
}

TEST_F(MoviePageTest, the_outlined_scores_and_box_titles_show_on_screen_as_drawn_into_a_picture)
{
    ShowMain();
    CIcon* imdb = ItemPanel->Icon(IconKindImdb);
    ASSERT_TRUE(imdb && imdb->IsShownOnScreen() && imdb->m_ShowsScores);
    for (auto [popularity, rating] : {std::pair<int, int>{0, 0}, {9, 35}, {42, 61}, {90, 88}, {100, 100}}) {
        imdb->m_Popularity = popularity;
        imdb->m_ImdbRating = rating;
        EXPECT_EQ(ScreenDiffersFromDrawing(imdb, [imdb](wxDC& dc) { imdb->Draw(dc); }), "")
            << "the IMDb icon with " << popularity << "% and " << rating;
    }
    for (CItemMedias* box : {ItemPanel->m_OwnedBox, ItemPanel->m_ExistingBox}) {
        ASSERT_TRUE(box && box->IsShownOnScreen());
        // The title's band inside the frame: the frame's line comes out a
        // shade apart on the window and on a bitmap.
        EXPECT_EQ(ScreenDiffersFromDrawing(box, [box](wxDC& dc) { box->Draw(dc); },
                                           wxRect(1, 1, box->m_TitleWidth - 1, 18)),
                  "")
            << "the box " << box->m_Title.utf8_string();
    }
    ItemPanel->ShowMovie(CurrentMovie);
}

TEST_F(MoviePageTest, a_video_box_draws_each_badge_whole_beside_its_region_however_the_store_spells_the_media)
{
    ShowMain();
    CItemMedias* box = ItemPanel->m_ExistingBox;
    const auto line = [](const char* name) {
        MediaLine l;
        l.m_Name = name;
        l.m_Count = "x 1";
        return l;
    };
    // The Blu-ray badge is taller than a line: it comes last.
    box->m_Lines = {line("DVD R2"), line("VHS NTSC"), line("dvd r1"), line("Blu-ray")};
    box->SetSize(300, 130);
    wxBitmap bitmap(300, 130);
    {
        wxMemoryDC dc(bitmap);
        box->Draw(dc);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    const int x0 = box->m_BadgeShift;
    struct Badge {
        const wxBitmap& bitmap;
        int x;
    } const badges[] = {
        {DvdBadgeBitmap, x0 + 9}, {VhsBadgeBitmap, x0 + 9}, {DvdBadgeBitmap, x0 + 9}, {BluRayBadgeBitmap, x0 + 4}};
    for (size_t i = 0; i < std::size(badges); ++i)
        EXPECT_EQ(BadgePixelsSpoiled(drawn, badges[i].bitmap, badges[i].x, 20 + 20 * static_cast<int>(i)), 0)
            << box->m_Lines[i].m_Name.utf8_string();
    // The region's two lines beside the VHS badge (a line 40 down, below
    // the box's ground) stand on the baselines Verdana gave them, its ascent
    // the face's size in pixels as Tahoma's: inside the badge's rows.
    EXPECT_EQ(guitest::TextBaseline(drawn, wxRect(x0 + 44, 43, 14, 8)), guitest::TahomaBaseline(43, 5)) << "NT";
    EXPECT_EQ(guitest::TextBaseline(drawn, wxRect(x0 + 44, 51, 14, 8)), guitest::TahomaBaseline(50, 5)) << "SC";
    box->m_Lines.clear();
}

TEST_F(MoviePageTest, the_existing_box_lists_the_store_videos_and_opens_their_menu)
{
    const int movie = FindMovie([](c4_RowRef m) {
        return std::string(static_cast<const char*>(col::VideoMediaCounts(m))).size() >= 2;
    });
    ASSERT_GT(movie, 0);
    ShowMain();
    ItemPanel->ShowMovie(movie);
    Pump(5);
    CItemMedias* box = ItemPanel->m_ExistingBox;
    ASSERT_FALSE(box->m_Lines.empty());
    EXPECT_EQ(box->m_Lines.size(),
              MakeMediaLines(DecodeCountPairs(static_cast<const char*>(col::VideoMediaCounts(MovieTable[movie]))),
                             DecodeCountPairs(static_cast<const char*>(col::PackMediaCounts(MovieTable[movie]))),
                             {[](int key) { return Str(col::Text(MediaTypeTable[key])); }, nullptr})
                  .size());
    EXPECT_EQ(box->GetSize().GetHeight(), MediaBoxHeight(0, (int)box->m_Lines.size()));
    // Hidden media types leave the box.
    wxString hidden;
    for (const auto& pair : DecodeCountPairs(static_cast<const char*>(col::VideoMediaCounts(MovieTable[movie]))))
        hidden += wxUniChar(pair.first);
    for (const auto& pair : DecodeCountPairs(static_cast<const char*>(col::PackMediaCounts(MovieTable[movie]))))
        hidden += wxUniChar(pair.first);
    PriceMediaFilter = hidden;
    ItemPanel->ShowMovie(movie);
    EXPECT_TRUE(box->m_Lines.empty()) << "every store type hidden";
    PriceMediaFilter.clear();
    ItemPanel->ShowMovie(movie);
    Pump(5);

    // A real click on the box asks for its menu of videos.
    ContextMenu->m_Kind = -1;
    ClickAt(box, wxPoint(box->m_BoxWidth / 2, box->m_BoxHeight / 2));
    EXPECT_TRUE(box->m_Hovered);
    EXPECT_EQ(ContextMenu->m_Kind, 12);
    // The owned box of a movie the user does not own shows its "ADD" and
    // opens the add menu, since videos exist in stores.
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    EXPECT_TRUE(owned->m_Lines.empty());
    // The menu is shown and holds the pointer: it goes first.
    HideContextMenu();
    Pump(5);
    ClickAt(owned, wxPoint(owned->m_BoxWidth - 22, owned->m_BoxHeight / 2));
    EXPECT_TRUE(owned->m_OverAdd);
    EXPECT_EQ(ContextMenu->m_Kind, 9);
}

TEST_F(MoviePageTest, the_owned_box_corrects_a_stale_summary_and_saves_it)
{
    testsupport::TempDir dir;
    const std::string root = dir.path() + "/";
    ProgramPaths::Init(root, root);
    CollectionPath = root + "MyReelkeeping.reel";
    WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Created);
    const int record = AddCollectionItemRow(m_Casablanca);
    for (int i = 0; i < 2; ++i) {
        CVideoRowValues values;
        values.m_Record = record;
        values.m_MediaTypeRow = 2;
        values.m_Location = i == 0 ? "shelf 2" : "/films/casablanca.mkv";
        SaveMediaRecord(values, 0, true);
    }
    // The stored summary says one video of type 2; the chain holds two.
    std::string stale;
    IncrementCountPair(stale, 2, UserMediaTypeTable);
    col::VideoMediaCounts(MovieRecord(record)) = stale.c_str();
    ASSERT_EQ(SaveCollection(), SaveResult::Saved);
    CollectionChanged = false;

    ShowMain();
    EXPECT_EQ(CurrentMovieRecord, record);
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_EQ(owned->m_Lines.size(), 1u);
    EXPECT_EQ(owned->m_Lines[0].m_Count, "x 2");
    EXPECT_EQ(owned->m_Lines[0].m_Name, Str(col::Text(UserMediaTypeTable[2])));
    EXPECT_EQ(std::string(static_cast<const char*>(col::VideoMediaCounts(MovieRecord(record)))),
              OwnedMediaCounts(record, false));
    EXPECT_TRUE(CollectionChanged) << "the corrected summary is saved";
    EXPECT_TRUE(ItemPanel->m_Header->m_Owned);
    EXPECT_EQ(ItemPanel->Icon(IconKindLoan)->m_Value, IconNone) << "owned: may be lent";
    EXPECT_EQ(ItemPanel->Icon(IconKindVideoFile)->m_Value, IconValueFileLinked) << "one video lies at a full path";
    EXPECT_EQ(ItemPanel->Icon(IconKindMovieRating)->m_Value, IconNone);
}

} // namespace

namespace {

TEST_F(MoviePageTest, the_first_description_line_is_drawn_whole_as_the_lines_below_it)
{
    ShowMain();
    CItemDescription* box = ItemPanel->m_Description;
    // The same capitals on the first and the third line, an empty line
    // between them so that their glyphs never meet.
    box->m_Text = "THE TOPS OF EVERY LETTER\n\nTHE TOPS OF EVERY LETTER";
    ItemPanel->LayoutMedias();
    Pump(3);
    ASSERT_TRUE(box->IsShown());
    ASSERT_EQ(box->m_Lines.size(), 3u);
    const wxImage screen = ScreenImage(box);
    ASSERT_TRUE(screen.IsOk());
    screen.SaveFile(TestOutputPath("description-first-line.png"), wxBITMAP_TYPE_PNG);
    // The ink of each pixel row of the box: dark text on the light blue.
    std::vector<int> ink(static_cast<size_t>(screen.GetHeight()), 0);
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x)
            ink[static_cast<size_t>(y)] += screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) < 384;
    // Lines lie 12 pixels apart: the third line's rows, 24 below the
    // first's, show what the first line must show.
    const int split = 3 + 13;
    ASSERT_GT(screen.GetHeight(), split + 24);
    std::vector<int> first, third;
    for (int y = 0; y < split; ++y) {
        first.push_back(ink[static_cast<size_t>(y)]);
        third.push_back(ink[static_cast<size_t>(y + 24)]);
    }
    int total = 0;
    for (int n : third)
        total += n;
    ASSERT_GT(total, 100) << "the third line shows no text";
    EXPECT_EQ(first, third) << "the first line is not drawn as the third (its tops cut?)";
    EXPECT_EQ(ink[0] + ink[1] + ink[2], 0) << "text over the box's frame";
}

TEST_F(MoviePageTest, a_long_description_scrolls_and_one_line_redraws_one_band)
{
    ShowMain(1000, 600);
    CItemDescription* box = ItemPanel->m_Description;
    // A long text in a narrow room: the description gets its 60 pixels and
    // scrolls.
    for (int i = 0; i < 12; ++i)
        box->m_Text += wxString::Format("Paragraph %d of a long account of the film, its making and its fame.\n", i);
    ItemPanel->LayoutMedias();
    Pump(3);
    ASSERT_TRUE(box->IsShown());
    ASSERT_TRUE(box->IsScrollbarShown()) << box->m_Lines.size() << " lines in " << box->m_BoxHeight;
    EXPECT_EQ((box->m_BoxHeight - 5) % 12, 0) << "whole lines";
    EXPECT_LT(box->m_BoxHeight, 12 * static_cast<int>(box->m_Lines.size()) + 5);
    EXPECT_EQ(box->m_TextWidth, box->m_BoxWidth - 20) << "wrapped beside the bar";
    EXPECT_EQ(box->m_Scrollbar->GetPosition().x, box->m_BoxWidth - 18);
    const int drawn = box->m_RowsDrawn;
    box->ScrollToRow(1);
    Pump(3);
    EXPECT_EQ(box->m_FirstRow, 1);
    EXPECT_EQ(box->m_RowsDrawn - drawn, 1) << "only the line that came into view is drawn";
    box->ScrollToRow(0);
    EXPECT_EQ(box->m_RowsDrawn - drawn, 2);
}

} // namespace
