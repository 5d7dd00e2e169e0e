// The picture-wall icon of the grid bars on the sample database: where it
// sits and what it shows on screen, lit under the pointer, and its click,
// which writes the feed's pages into the Tmp folder and opens the viewer on
// the page of the current row.
#include "grid_fixture.h"

#include "app/format.h"
#include "app/textkeys.h"
#include "pages/icon.h"
#include "pages/page_menu_links.h"
#include "platform/fake_platform.h"
#include "search/grid_controls.h"
#include "search/grid_wall.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "tests/support/test_support.h"
#include "ui/frame.h"
#include "search/search_globals.h"

#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

namespace {

using namespace guitest;

// The icon links are process-wide, so each test borrows them: copied in SetUp, put back in
// TearDown. The scratch folder is the test's own.
class GridWallTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // The copy comes before ConnectGridBarIcons, or TearDown would put back the connected
        // links and later tests would find icons they did not ask for.
        m_Links = TheGridBarIconLinks;
        ConnectGridBarIcons();
        ProgramPaths::Init(m_Dir.path() + "/shared/", m_Dir.path() + "/user/");
    }
    void TearDown() override
    {
        GridTest::TearDown();
        // The grid bars of the tests after this one in the process are made
        // as they were before it: without the icons unless those tests ask.
        TheGridBarIconLinks = m_Links;
    }

    wxString TmpFile(const wxString& name) const { return m_Dir.path() + "/user/Tmp/" + name; }

    // A file that cannot be opened gives an empty text, so a missing page fails the caller's find
    // checks instead of stopping the test here.
    static wxString ReadFile(const wxString& path)
    {
        wxFFile file(path, "rb");
        wxString text;
        if (file.IsOpened())
            file.ReadAll(&text, wxConvUTF8);
        return text;
    }

    // The icon as it paints itself, against the screen's pixels of it.
    static int DifferingPixels(CIcon* icon)
    {
        // Draw paints the icon in its present state, so one check serves the muted and the lit
        // picture. At 24 bits there is no alpha channel, which leaves the three colours to
        // compare.
        wxBitmap expected(icon->m_Width, icon->m_Height, 24);
        {
            // The inner block ends the device context first: a bitmap should not be read while it
            // is still selected into one.
            wxMemoryDC dc(expected);
            icon->Draw(dc);
        }
        const wxImage want = expected.ConvertToImage();
        const wxImage shown = ScreenImage(icon);
        // A missing screenshot counts as the largest difference, so it can never pass for the 0
        // the tests expect.
        if (!shown.IsOk())
            return INT_MAX;
        // The qualifier is needed: inside the class the plain name finds this one-argument member,
        // which hides the namespace's function for two images.
        return guitest::DifferingPixels(want, shown);
    }

    // Gives the first frame with exactly this title, passing over those already marked for
    // deletion, or null.
    static CFrame* MessageTitled(const wxString& title)
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<CFrame*>(w); frame && frame->GetTitle() == title && !w->IsBeingDeleted())
                return frame;
        return nullptr;
    }

    testsupport::TempDir m_Dir;
    GridBarIconLinks m_Links;
};

TEST_F(GridWallTest, the_icon_ends_the_bar_and_lights_under_the_pointer)
{
    CGrid* grid = ShowEncyclopedia();
    CGridControls* bar = grid->m_Controls;
    ASSERT_NE(bar, nullptr);
    CIcon* icon = dynamic_cast<CIcon*>(bar->m_WallIcon);
    ASSERT_NE(icon, nullptr) << "the movie filter bar has its picture-wall icon";
    EXPECT_EQ(icon->m_Kind, IconKindWallMovies);
    EXPECT_EQ(icon->GetPosition(), wxPoint(bar->m_Width - 23, 3));
    EXPECT_EQ(icon->GetSize(), wxSize(23, 24));
    ASSERT_NE(icon->GetToolTip(), nullptr);
    EXPECT_EQ(icon->GetToolTip()->GetTip(), "click to Cooliris 3D wall");

    // Unlit, then lit: the screen shows what the icon paints, and the two differ.
    const wxImage unlit = ScreenImage(icon);
    EXPECT_EQ(DifferingPixels(icon), 0) << "the muted picture on the bar's background";
    wxUIActionSimulator sim;
    sim.MouseMove(guitest::OnScreen(icon, wxPoint(11, 12)));
    // Here m_Hover is 0 while the pointer is on the icon; the wait lets the motion arrive before
    // the lit picture is compared.
    ASSERT_TRUE(RunUntil([icon] { return icon->m_Hover == 0; }));
    EXPECT_EQ(DifferingPixels(icon), 0) << "the big picture";
    const wxImage lit = ScreenImage(icon);
    ASSERT_TRUE(unlit.IsOk() && lit.IsOk());
    // Counts a pixel once when its red or blue differs. Of the icon's 23 x 24 = 552 pixels more
    // than 40 must change, so a few stray ones do not count as lighting up.
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 23; ++x)
            changed += unlit.GetRed(x, y) != lit.GetRed(x, y) || unlit.GetBlue(x, y) != lit.GetBlue(x, y);
    EXPECT_GT(changed, 40) << "the pointer lights the picture";

    // A narrower bar takes its icon along.
    bar->Layout(500);
    EXPECT_EQ(icon->GetPosition(), wxPoint(500 - 23, 3));
}

TEST_F(GridWallTest, a_click_writes_the_pages_and_opens_the_viewer_on_the_current_row)
{
    CFakePlatformScope fake;
    CGrid* grid = ShowEncyclopedia();
    wxUIActionSimulator sim;
    guitest::MovePointer(CellCentre(grid, 2));
    sim.MouseClick();
    // Waiting for Idle as well as the selection lets the row click finish before the record of
    // opened addresses is cleared, so that m_Opened[0] is the icon's doing.
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == 2 && Idle(); }));
    fake->m_Opened.clear();

    CIcon* icon = dynamic_cast<CIcon*>(grid->m_Controls->m_WallIcon);
    ASSERT_NE(icon, nullptr);
    guitest::MovePointer(guitest::OnScreen(icon, wxPoint(11, 12)));
    sim.MouseClick();
    ASSERT_TRUE(RunUntil([&] { return !fake->m_Opened.empty(); }));
    EXPECT_FALSE(icon->m_Pressed);

    // Rows 0 and 1 make page 1; the current row begins page 2, which the viewer opens.
    EXPECT_EQ(fake->m_Opened[0], "https://www.cooliris.com/tab/#cs=11&url=file:///" +
                                     TmpFile("cooliris2.rss").Mid(1));
    const wxString first = ReadFile(TmpFile("cooliris1.rss"));
    const wxString second = ReadFile(TmpFile("cooliris2.rss"));
    EXPECT_EQ(first.Freq('\n'), 0u);
    EXPECT_NE(first.find("<atom:link rel=\"next\" href=\"cooliris2.rss\" />"), wxString::npos);
    auto caption = [](int movie) {
        return EscapeWallText(DisplayTitle(latin1::ToWx(col::Title(MovieTable[movie]))) + " (" +
                              FormatNumberOrUnknown(col::Year(MovieTable[movie])) + ")");
    };
    EXPECT_NE(first.find("<item><title>" + caption(grid->ItemAt(0)) + "</title>"), wxString::npos) << first;
    // One unbroken string checks the order too: the links to both neighbours, then at once the
    // item of row 2, which makes it the first on page 2.
    EXPECT_NE(second.find("<atom:link rel=\"previous\" href=\"cooliris1.rss\" /><atom:link rel=\"next\" "
                          "href=\"cooliris3.rss\" /><item><title>" + caption(grid->ItemAt(2)) + "</title>"),
              wxString::npos)
        << second.Left(400);
    // The last three digits of the seven-digit number name the picture's folder: movie 1234
    // becomes 0001234, and its picture is 234/0001234_b.jpg.
    const wxString id = wxString::Format("%07d", grid->ItemAt(2));
    EXPECT_NE(second.find("RivuzoDev/Items/" + id.Mid(4, 3) + "/" + id + "_b.jpg"), wxString::npos);
    EXPECT_TRUE(second.EndsWith("</channel></rss>"));
}

TEST_F(GridWallTest, the_title_and_name_search_icons_show_the_filter_panels_lists)
{
    CFakePlatformScope fake;
    // Returns the first address the click opened, or an empty text without one. It uses EXPECT
    // because ASSERT can only leave a function that returns void.
    auto clickIcon = [&](CGrid* grid) {
        CIcon* icon = dynamic_cast<CIcon*>(grid->m_Controls->m_WallIcon);
        EXPECT_NE(icon, nullptr);
        if (!icon)
            return wxString();
        fake->m_Opened.clear();
        wxUIActionSimulator sim;
        guitest::MovePointer(guitest::OnScreen(icon, wxPoint(11, 12)));
        sim.MouseClick();
        EXPECT_TRUE(RunUntil([&] { return !fake->m_Opened.empty(); }));
        return fake->m_Opened.empty() ? wxString() : fake->m_Opened[0];
    };
    // Mid(1) drops the path's leading slash, since the text before it already ends in one.
    auto viewerOn = [this](const char* page) {
        return "https://www.cooliris.com/tab/#cs=11&url=file:///" + TmpFile(page).Mid(1);
    };

    // The movie filter grid in popularity order, row 2 current.
    CGrid* filter = ShowEncyclopedia();
    filter->m_Selection = 2;
    ItemStringSearchPanel->StartSearch('\n');
    CGrid* titles = TitleSearchGrid;
    ASSERT_TRUE(RunUntil([titles] { return titles->IsShownOnScreen() && titles->m_PagesDrawn > 0; }));
    ASSERT_GT(titles->AvailableRows(), 2);
    // With the same film in row 2 of both grids the page could not tell whose rows were exported,
    // so the test requires them to differ.
    ASSERT_NE(titles->ItemAt(2), filter->ItemAt(2)) << "title order against popularity order";
    titles->m_Selection = 0; // its own wall would open on page 1
    EXPECT_EQ(titles->m_Controls->WallGrid(), filter);

    EXPECT_EQ(clickIcon(titles), viewerOn("cooliris2.rss")) << "the filter grid's current row begins page 2";
    const wxString id = wxString::Format("%07d", filter->ItemAt(2));
    const wxString page = ReadFile(TmpFile("cooliris2.rss"));
    const size_t firstItem = page.find("<item>");
    ASSERT_NE(firstItem, wxString::npos);
    // Both searches must stop at the same place: the picture of the filter grid's row 2 is then
    // the first picture address after the first item begins.
    EXPECT_EQ(page.find("RivuzoDev/Items/" + id.Mid(4, 3) + "/" + id + ".jpg"),
              page.find("RivuzoDev/Items/", firstItem))
        << "page 2 begins with the filter grid's row 2: " << page.Left(600);

    // The person filter grid, row 16 current, and the name search above it.
    PersonFilteredSearchPanel->Search(true);
    CGrid* persons = PersonFilterGrid;
    ASSERT_TRUE(RunUntil([persons] { return persons->IsShownOnScreen() && persons->m_PagesDrawn > 0; }));
    ASSERT_GT(persons->AvailableRows(), 20);
    persons->m_Selection = 16;
    PersonStringSearchPanel->StartSearch('\n');
    CGrid* names = PersonNameGrid;
    ASSERT_TRUE(RunUntil([names] { return names->IsShownOnScreen() && names->m_PagesDrawn > 0; }));
    // Row 0 would open page 1 if the name grid exported its own rows, so page 3 below points to
    // the person grid.
    names->m_Selection = 0;
    EXPECT_EQ(names->m_Controls->WallGrid(), persons);
    // Rows 0 to 14 fill page 1, row 15 page 2, and row 16 begins page 3.
    EXPECT_EQ(clickIcon(names), viewerOn("cooliris3.rss"));
    const wxString person = wxString::Format("%07d", persons->ItemAt(16));
    const wxString third = ReadFile(TmpFile("cooliris3.rss"));
    EXPECT_NE(third.find("<atom:link rel=\"previous\" href=\"cooliris2.rss\" />"), wxString::npos);
    EXPECT_NE(third.find("RivuzoDev/Persons/" + person.Mid(4, 3) + "/" + person + ".jpg"), wxString::npos)
        << third.Left(600);
}

TEST_F(GridWallTest, a_page_that_cannot_be_written_says_why_and_opens_nothing)
{
    CFakePlatformScope fake;
    CGrid* grid = ShowEncyclopedia();
    // A folder in the first page's place: the rename onto it fails.
    ASSERT_TRUE(wxFileName::Mkdir(TmpFile("cooliris1.rss") + "/kept", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    fake->m_Opened.clear();
    // Called directly instead of through the icon, so that the result itself can be checked.
    EXPECT_FALSE(grid->m_Controls->ExportPictureWall());
    EXPECT_TRUE(fake->m_Opened.empty());
    EXPECT_NE(MessageTitled("The picture wall could not be written"), nullptr);
    // The folder inside shows that the failed export did not clear away what stood in the page's
    // place.
    EXPECT_TRUE(wxFileName::DirExists(TmpFile("cooliris1.rss") + "/kept"));
}

} // namespace
