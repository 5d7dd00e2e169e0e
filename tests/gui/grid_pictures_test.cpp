// The result grid's pictures on the real window over the sample database:
// cells that show their placeholder until the picture index is known, ask
// for their pictures from the idle step, and show them as they arrive from
// a loopback picture server; failures that go to the missing lists; cached,
// missing and pending pictures; stale pictures fetched again once; the
// download marks; the hover zoom; a role picture with its label; and the
// role-picture contribution.
#include "cut_ink.h"
#include "grid_fixture.h"
#include "reference_picture.h"

#include "app/paths.h"
#include "app/picture_names.h"
#include "pages/panel_item.h"
#include "services/picture_index.h"
#include "services/picture_thread.h"
#include "services/thread.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"
#include "ui/frame.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "tests/gui/picture_state.h"
#include "tests/gui/test_clock.h"
#include "ui/picture_zoom.h"
#include "pages/page_globals.h"
#include "shell/thread_events.h"

#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <utime.h>

namespace {

using namespace guitest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

class GridPicturesTest : public GridTest {
protected:
    // The sample's Casablanca (1942) on the movie page; its cast grid, null
    // when the movie or its cast of two at least is missing.
    static CGrid* ShowCasablancasCast()
    {
        const int casablanca = FindMovie([](c4_RowRef m) {
            return std::string(col::Title(m)) == "Casablanca" && col::Year(m) == 1942;
        });
        EXPECT_GT(casablanca, 0) << "no Casablanca in the sample";
        if (casablanca <= 0)
            return nullptr;
        ItemPanel->ShowMovie(casablanca);
        Pump(5);
        EXPECT_GE(CastGrid->m_RowCount, 2);
        return CastGrid->m_RowCount >= 2 ? CastGrid : nullptr;
    }
    void SetUp() override
    {
        GridTest::SetUp();
        guitest::PreparePictureDrawing();
        ProgramPaths::Init(wxString::FromUTF8(m_Dir.path() + "/shared/"), wxString::FromUTF8(m_Dir.path() + "/user/"));
        MakeDirs(GetPictureFolder());
        guitest::ResetPictureState();
    }
    void TearDown() override
    {
        GridTest::TearDown(); // the main window waits for the picture thread
        EXPECT_EQ(PictureThread.load(), nullptr);
        guitest::ResetPictureState();
    }

    // A white picture (so that a mark drawn over it shows) as the small
    // picture of the role, and as white.jpg in the test's folder; the
    // role picture's file.
    std::string WriteWhiteRolePicture(const wxString& role)
    {
        const std::string file =
            GetPictureFileName(role, PictureTablePersons, PictureSmall, role.Mid(5, 2)).utf8_string();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        wxImage white(60, 80);
        white.SetRGB(wxRect(0, 0, 60, 80), 255, 255, 255);
        EXPECT_TRUE(white.SaveFile(wxString::FromUTF8(m_Dir.file("white.jpg")), wxBITMAP_TYPE_JPEG));
        testsupport::WriteFile(file, testsupport::ReadFile(m_Dir.file("white.jpg")));
        return file;
    }

    // Ctrl+click on a cell of the first page of the cast grid; whether the
    // role contribution's "Confirmation Needed" message opened.
    bool CtrlClickAsksConfirmation(CGrid* grid, int cell)
    {
        grid->CellRect(cell);
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.m_x = grid->m_CellX + grid->m_CellWidth / 2;
        click.m_y = grid->m_CellY + grid->m_PixelOffset + grid->m_RowHeight / 2;
        click.SetControlDown(true);
        grid->GetEventHandler()->ProcessEvent(click);
        Pump(3);
        bool confirmation = false;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<wxTopLevelWindow*>(w))
                confirmation |= w != MainFrame.load() && frame->GetTitle() == "Confirmation Needed";
        return confirmation;
    }

    CGrid* Show()
    {
        CGrid* grid = ShowEncyclopedia();
        MainFrame.load()->m_QueueTimer.SetOwner(&m_Sink);
        Pump(5);
        return grid;
    }

    static wxString Id(int row) { return wxString::Format("%07d", row); }
    static std::string ServerPath(int movie)
    {
        const std::string id = Id(movie).utf8_string();
        return "/RivuzoDev/Items/" + id.substr(4, 3) + "/" + id + ".jpg";
    }
    std::string CacheFile(int movie, bool big = false) const
    {
        return GetPictureFileName(Id(movie), PictureTableMovies, big ? PictureBig : PictureSmall, wxString())
            .utf8_string();
    }
    void PutInCache(int movie, const std::string& bytes, bool big = false)
    {
        std::filesystem::create_directories(std::filesystem::path(CacheFile(movie, big)).parent_path());
        testsupport::WriteFile(CacheFile(movie, big), bytes);
    }

    // The picture rectangle of a page cell in the back buffer (style 2).
    static wxRect PictureRect(CGrid* grid, int cell)
    {
        grid->CellRect(cell);
        return wxRect(grid->m_CellX + (grid->m_CellWidth - grid->m_ThumbWidth) / 2, grid->m_CellY + 6,
                      grid->m_ThumbWidth, grid->m_ThumbHeight);
    }
    static wxColour PictureCentre(CGrid* grid, int cell)
    {
        const wxRect r = PictureRect(grid, cell);
        return PixelAt(grid->m_BackBuffer, r.x + r.width / 2, r.y + 4);
    }
    static bool IsPlaceholder(const wxColour& c)
    {
        return SameColour(c, wxColour(gridcolours::Placeholder.r, gridcolours::Placeholder.g, gridcolours::Placeholder.b));
    }
    // The small fixture's top is a dark blue.
    static bool IsFixtureTop(const wxColour& c) { return c.Red() < 100 && c.Blue() > 120; }

    // How often the queue holds a request.
    static int Queued(const wxString& request)
    {
        int n = 0;
        for (const auto& e : PictureQueue.Snapshot())
            n += e.m_Text == request + "|";
        return n;
    }

    void Deliver(int id, const wxString& text)
    {
        ASSERT_TRUE(PostThreadEvent(id, text));
        Pump(2);
    }

    // The cast's first page drawn afresh while a role picture is on its
    // way, its reply handled before or after the page's idle step.
    void RoleReplyAroundFreshPage(bool replyBeforeIdle);

    testsupport::TempDir m_Dir;
    QueueTimerSink m_Sink;
};

} // namespace

TEST_F(GridPicturesTest, cells_ask_for_their_pictures_once_the_index_is_loaded_and_show_them_as_they_arrive)
{
    // Cell 0's picture comes slowly, cell 1's server has none.
    const int first = MoviesByPopularity.At(0), second = MoviesByPopularity.At(1), third = MoviesByPopularity.At(2);
    HttpTestServer server;
    server.Serve(ServerPath(first), HttpResponse::Slow(picturetest::SmallJpeg(), 400, 30ms));
    server.Serve(ServerPath(third), picturetest::SmallJpeg());
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));

    CGrid* grid = Show();
    ASSERT_EQ(grid->ItemAt(0), first);
    ASSERT_EQ(grid->m_Style, 2);
    // Without the index nothing is asked for: every cell shows its placeholder.
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_EQ(grid->m_PictureState.substr(0, 3), "???");
    EXPECT_TRUE(IsPlaceholder(PictureCentre(grid, 0))) << ColourText(PictureCentre(grid, 0));

    // The probe's event: the thread starts and the grid asks for its page.
    PictureIndexReady = true;
    HandleThreadEvent(PictureIndexLoadedEvent, wxString());
    EXPECT_NE(PictureThread.load(), nullptr);
    EXPECT_EQ(grid->m_PictureState.substr(0, 3), "ddd");
    EXPECT_EQ(Queued("si" + Id(first)), 1);
    EXPECT_EQ(Queued("si" + Id(second)), 1);
    EXPECT_EQ(Queued("si" + Id(third)), 1);
    EXPECT_TRUE(grid->PicturesDownloading());
    EXPECT_TRUE(QueueTimerRunning);

    // The pictures arrive and are drawn; the one the server lacks becomes
    // the no-picture image and is remembered as missing.
    ASSERT_TRUE(PumpUntil([&] { return grid->m_PictureState[0] == 's' && grid->m_PictureState[2] == 's'; }));
    EXPECT_TRUE(IsFixtureTop(PictureCentre(grid, 0))) << ColourText(PictureCentre(grid, 0));
    EXPECT_TRUE(IsFixtureTop(PictureCentre(grid, 2))) << ColourText(PictureCentre(grid, 2));
    ASSERT_TRUE(PumpUntil([&] { return grid->m_PictureState[1] == 'n'; }));
    EXPECT_TRUE(IsPictureMissing('i', second));
    EXPECT_FALSE(IsPlaceholder(PictureCentre(grid, 1)));
    EXPECT_FALSE(IsFixtureTop(PictureCentre(grid, 1)));
    EXPECT_EQ(server.RequestCount(ServerPath(first)), 1u);

    // The screen shows what the buffer holds.
    const wxImage screen = Screenshot(grid).ConvertToImage();
    const wxRect r = PictureRect(grid, 0);
    const int sx = 1 + r.x + r.width / 2, sy = 1 + r.y + 4 + grid->m_PixelOffset;
    EXPECT_TRUE(IsFixtureTop(wxColour(screen.GetRed(sx, sy), screen.GetGreen(sx, sy), screen.GetBlue(sx, sy))));

    // Every request is answered; the queue timer stops.
    ASSERT_TRUE(PumpUntil([] { return PictureQueue.IsEmpty(); }));
    EXPECT_TRUE(PumpUntil([] { return !QueueTimerRunning; }));
    EXPECT_FALSE(grid->PicturesDownloading());
    // A page drawn again asks for none of them again.
    const size_t requests = server.RequestCount();
    grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
    grid->Draw();
    Pump(5);
    EXPECT_EQ(grid->m_PictureState.substr(0, 3), "sns");
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(GridPicturesTest, cached_missing_and_pending_pictures_are_decided_without_a_request)
{
    const int cached = MoviesByPopularity.At(0), missing = MoviesByPopularity.At(1),
              pending = MoviesByPopularity.At(2), big = MoviesByPopularity.At(3),
              damaged = MoviesByPopularity.At(4);
    PutInCache(cached, picturetest::SmallJpeg());
    PutInCache(big, picturetest::BigJpeg(), true);
    PutInCache(damaged, "<html>an error page</html>");
    PictureIndexReady = true;
    AddMissingPicture('i', missing);
    PictureQueue.Append("si" + Id(pending) + "|");

    CGrid* grid = Show();
    ASSERT_TRUE(PumpUntil([grid] { return grid->m_PictureState.size() > 5 && grid->m_PictureState[5] == 'd'; }));
    EXPECT_EQ(grid->m_PictureState.substr(0, 5), "snd" "bn");
    EXPECT_TRUE(IsFixtureTop(PictureCentre(grid, 0)));
    EXPECT_TRUE(IsPlaceholder(PictureCentre(grid, 2))) << "a pending picture shows the placeholder";
    EXPECT_FALSE(IsPlaceholder(PictureCentre(grid, 3))) << "only the big picture: it is shown";
    // The damaged file went; the cell shows the no-picture image.
    EXPECT_FALSE(std::filesystem::exists(CacheFile(damaged)));
    EXPECT_EQ(Queued("si" + Id(missing)), 0) << "a known missing picture is never asked for";
    EXPECT_EQ(Queued("si" + Id(pending)), 1) << "a pending one is not asked for twice";
    EXPECT_EQ(Queued("si" + Id(cached)), 0);

    // The pending picture shows the turning download mark on the screen.
    ASSERT_TRUE(QueueTimerRunning);
    const wxRect mark = grid->DownloadMarkRect(2, false);
    const wxImage screen = Screenshot(grid).ConvertToImage();
    int markPixels = 0;
    for (int y = mark.y; y < mark.GetBottom(); ++y)
        for (int x = mark.x; x < mark.GetRight(); ++x) {
            const int b = screen.GetBlue(x + 1, y + 1), rr = screen.GetRed(x + 1, y + 1);
            markPixels += b >= 181 && b <= 243 && rr >= 58 && rr <= 143;
        }
    EXPECT_GT(markPixels, 10) << "no download mark over the pending cell";
}

TEST_F(GridPicturesTest, a_stale_cached_picture_is_fetched_again_once_a_run_and_stays_shown_until_then)
{
    const int movie = MoviesByPopularity.At(0);
    PutInCache(movie, picturetest::SmallJpeg());
    // Made in 2010; the server's picture is of 2020.
    struct utimbuf times = {1262304000, 1262304000};
    ASSERT_EQ(utime(CacheFile(movie).c_str(), &times), 0);
    c4_View views[PictureIndexViewCount];
    wxString why;
    testsupport::WriteFile(m_Dir.file("index"), picturetest::IndexBytes({{{movie, PictureDayOf(2020, 1, 1)}}, {}, {}}));
    ASSERT_TRUE(ReadPictureIndex(m_Dir.file("index"), views, why)) << why;
    InstallPictureIndex(views);
    PictureIndexReady = true;

    CGrid* grid = Show();
    EXPECT_EQ(grid->m_PictureState[0], 's');
    EXPECT_TRUE(IsFixtureTop(PictureCentre(grid, 0))) << "the old picture stays shown";
    EXPECT_EQ(Queued("si" + Id(movie)), 1);
    EXPECT_TRUE(RefreshedMoviePictures.Contains(Id(movie) + ";"));
    PictureQueue.Clear();
    grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
    grid->Draw();
    Pump(5);
    EXPECT_EQ(Queued("si" + Id(movie)), 0) << "once a run";
}

TEST_F(GridPicturesTest, a_pause_over_a_cached_picture_zooms_it_and_leaving_hides_the_zoom)
{
    const int movie = MoviesByPopularity.At(0);
    PutInCache(movie, picturetest::SmallJpeg());
    PictureIndexReady = true;
    CGrid* grid = Show();
    ASSERT_EQ(grid->ItemAt(0), movie);
    ASSERT_EQ(grid->m_PictureState[0], 's');
    const wxRect r = PictureRect(grid, 0);
    // The hover delay and the zoom's steps on the test's clock.
    ManualTimerClock clock;
    guitest::MovePointer(guitest::OnScreen(grid, wxPoint(1 + r.x + r.width / 2, 1 + r.y + r.height / 2)));
    // The zoom waits for the pointer to rest 200 ms, no longer.
    ASSERT_TRUE(grid->m_HoverTimer.IsRunning());
    EXPECT_EQ(grid->m_HoverTimer.GetInterval(), 200);
    const auto zoomShown = [] { return PictureZoom->IsShown() || PictureZoomSecond->IsShown(); };
    clock.Advance(199);
    EXPECT_FALSE(zoomShown()) << "the zoom came early";
    clock.Advance(1);
    EXPECT_TRUE(zoomShown()) << "the zoom came late";
    // The pop-up grows under the resting pointer: the cell stays hovered and
    // the zoom stays, once the program has heard of the pointer's crossings.
    EXPECT_TRUE(guitest::TickUntil(clock, [] { return ZoomCurrentStep == ZoomLastStep && !PictureZoom->Animating(); }));
    guitest::AwaitInput([] { return false; });
    EXPECT_EQ(grid->m_HoverRow, 0);
    EXPECT_TRUE(zoomShown());
    EXPECT_EQ(PictureZoom->m_Id, movie);
    // 150 x 200 over a thumbnail of T: ten pixels a step.
    const int T = grid->m_ThumbHeight;
    EXPECT_EQ(ZoomLastStep, (200 - T) / 10);
    EXPECT_EQ(ZoomStepHeight[ZoomLastStep], 200);
    EXPECT_EQ(ZoomStepWidth[ZoomLastStep], 150);
    // Style 2: centred on the cell, the bottoms on the thumbnail's bottom.
    grid->CellRect(0);
    const wxPoint cell = guitest::OnScreen(grid, wxPoint(grid->m_CellX + 1, grid->m_CellY + grid->m_PixelOffset + 1));
    const int wantX = cell.x + (grid->m_CellWidth - 150) / 2;
    EXPECT_EQ(ZoomStepX[ZoomLastStep], std::max(0, std::min(wantX, WorkAreaWidth - 155)));
    EXPECT_EQ(ZoomStepY[ZoomLastStep], std::max(0, cell.y + T + 5 - 200));
    // Grown whole, the zoom shows the picture in its frame.
    CPictureZoom* shown = PictureZoom->IsShown() ? PictureZoom : PictureZoomSecond;
    ExpectReferencePicture(ScreenPicture(shown->GetScreenRect(), true), "zoom");
    // Off the picture: the zoom goes.
    guitest::MovePointer(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -40)));
    EXPECT_TRUE(RunUntil([&zoomShown] { return !zoomShown(); }, 3));

    // A cell whose picture is not cached opens no zoom.
    const wxRect other = PictureRect(grid, 1);
    guitest::MovePointer(guitest::OnScreen(grid, wxPoint(1 + other.x + other.width / 2, 1 + other.y + other.height / 2)));
    EXPECT_FALSE(PictureZoom->IsShown());
    EXPECT_FALSE(grid->m_HoverTimer.IsRunning());
}

TEST_F(GridPicturesTest, ctrl_click_on_an_acting_role_of_the_cast_proposes_a_role_picture_name)
{
    CFrameMain* main = MakeMain(1000, 760);
    (void)main;
    ASSERT_NE(CastGrid, nullptr);
    // The movie page first: showing the movie fills the cast grid with its
    // own credits, which the two rows below replace.
    ASSERT_TRUE(ItemPanel);
    ItemPanel->ShowMovie(2);
    const wxString title = ItemPanel->TitleLine();
    // Two cast rows of the movie: an actor (profession 1) and a director.
    c4_View cast;
    for (auto [person, profession] : {std::pair<int, int>{3, 1}, {1, 2}}) {
        c4_Row row;
        col::RowId(row) = person;
        col::Profession(row) = profession;
        cast.Add(row);
    }
    CGrid* grid = CastGrid;
    grid->BindRows(cast, 2);
    grid->m_ClientWidth = 400;
    grid->m_MaxHeight = 300;
    grid->UpdateLayout(true);
    Pump(5);
    ASSERT_NE(grid->m_DrawnBase, -999);
    ASSERT_FALSE(grid->m_PictureState.empty());

    PictureContributionName.clear();
    EXPECT_TRUE(CtrlClickAsksConfirmation(grid, 0)) << "the confirmation message opens";
    EXPECT_EQ(PictureContributionName, RoleContributionFileName(title, latin1::ToWx(col::Text(PersonTable[3])), 3, CurrentMovie));
    EXPECT_FALSE(title.empty());
    CloseAllFrames();

    // The director's row proposes nothing.
    PictureContributionName.clear();
    EXPECT_FALSE(CtrlClickAsksConfirmation(grid, 1));
    EXPECT_TRUE(PictureContributionName.empty());
}

// The sample's own casts: its actors are the acting roles, its directors not.
TEST_F(GridPicturesTest, ctrl_click_on_a_sample_actor_proposes_a_role_and_on_its_director_nothing)
{
    MakeMain(1000, 760);
    ASSERT_TRUE(ItemPanel);
    CGrid* grid = ShowCasablancasCast();
    ASSERT_NE(grid, nullptr);
    auto name = [grid](int g) { return std::string(col::Text(PersonTable[col::RowId(grid->m_Rows[g])])); };
    ASSERT_EQ(name(0), "Michael Curtiz") << "the director leads the cast in the database order";
    ASSERT_EQ(name(1), "Humphrey Bogart");
    PictureContributionName.clear();
    EXPECT_FALSE(CtrlClickAsksConfirmation(grid, 0)) << "a director is no role";
    EXPECT_TRUE(PictureContributionName.empty());
    EXPECT_TRUE(CtrlClickAsksConfirmation(grid, 1)) << "an actor is a role";
    EXPECT_NE(PictureContributionName.Find("Humphrey Bogart"), wxNOT_FOUND) << PictureContributionName;
    CloseAllFrames();
}

// A cached role picture of an actor shows in the movie page's cast with
// "char" over its bottom, on the baseline Tahoma 8 gave it.
TEST_F(GridPicturesTest, a_cached_role_picture_shows_in_the_cast_with_its_label_on_tahomas_baseline)
{
    HttpTestServer server; // answers every other picture with none
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    CFrameMain* main = MakeMain(1000, 760);
    main->m_QueueTimer.SetOwner(&m_Sink);
    ASSERT_TRUE(ItemPanel);
    CGrid* grid = ShowCasablancasCast();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(std::string(col::Text(PersonTable[col::RowId(grid->m_Rows[1])])), "Humphrey Bogart");
    ASSERT_EQ(col::Profession(grid->m_Rows[1]) % 10, 1) << "an acting role";

    // Bogart in Casablanca, white, beside his own picture; the index known.
    const wxString role = RolePictureId(col::RowId(grid->m_Rows[1]), CurrentMovie);
    WriteWhiteRolePicture(role);
    ForgetPictureFolders();
    PictureIndexReady = true;
    grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
    grid->Draw();
    ASSERT_TRUE(PumpUntil([grid] { return grid->m_RolePictureState.size() > 1 && grid->m_RolePictureState[1] == 's'; }))
        << grid->m_RolePictureState;
    const int W = grid->m_ThumbWidth, T = grid->m_ThumbHeight;
    ASSERT_GE(W, 36) << "thumbnails this small carry no label";

    // The label stands at the picture's left, 13 above the cell's top plus
    // the thumbnail's height, alone on the white.
    grid->CellRect(1);
    const int x = grid->m_CellX, w = grid->m_CellWidth;
    const int lx = 1 + (grid->m_Style == 0 ? x + 4 : grid->m_Style == 2 ? x + (w - W) / 2 + 3 : x + w - W + 3);
    const int y = 1 + grid->m_CellY + grid->m_PixelOffset + T - 13;
    ExpectTahomaBaselines(grid, {{"the role label", wxRect(lx, y - 1, W - 8, 14), y, 8}});
}

// The cast's first page is drawn afresh (a layout, a window that grows)
// while the role picture of a cell is still on its way, and the picture
// arrives either before or after the idle step has looked at the page.
// Either way the arriving role picture is taken: the cell shows it with no
// download mark over it, and the person's own picture is never asked for.
void GridPicturesTest::RoleReplyAroundFreshPage(bool replyBeforeIdle)
{
    {
        CFrameMain* main = MakeMain(1000, 760);
        main->m_QueueTimer.SetOwner(&m_Sink);
        CGrid* grid = ShowCasablancasCast();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(col::Profession(grid->m_Rows[1]) % 10, 1) << "an acting role";
        const int person = col::RowId(grid->m_Rows[1]);
        const wxString role = RolePictureId(person, CurrentMovie);
        const wxString roleRequest = "sc" + role;
        const wxString ownRequest = "sp" + Id(person);

        // The index is known; the page asks for its role pictures and no
        // thread answers them yet.
        PictureIndexReady = true;
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        ASSERT_TRUE(PumpUntil([&] { return Queued(roleRequest) == 1; })) << grid->m_RolePictureState;
        ASSERT_EQ(grid->m_PictureState[1], 'd');

        // The page is drawn afresh while the request is pending.
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        ASSERT_TRUE(grid->m_PicturesWanted);
        if (!replyBeforeIdle) {
            ASSERT_TRUE(PumpUntil([grid] { return !grid->m_PicturesWanted; })); // its idle step
        }

        // The server's picture is written and its reply handled.
        // White, so that a download mark over it shows.
        const std::string file = WriteWhiteRolePicture(role);
        PictureFileWritten(file);
        Deliver(PictureDownloadedEvent, roleRequest + "|");
        ASSERT_TRUE(PumpUntil([grid] { return !grid->m_PicturesWanted; }));
        // Had the cell asked for the person's own picture, the server
        // answers it too.
        EXPECT_EQ(Queued(ownRequest), 0) << "the person's own picture was asked for";
        if (Queued(ownRequest) > 0) {
            const std::string own =
                GetPictureFileName(Id(person), PictureTablePersons, PictureSmall, wxString()).utf8_string();
            std::filesystem::create_directories(std::filesystem::path(own).parent_path());
            testsupport::WriteFile(own, testsupport::ReadFile(m_Dir.file("white.jpg")));
            PictureFileWritten(own);
            Deliver(PictureDownloadedEvent, ownRequest + "|");
            ASSERT_TRUE(PumpUntil([grid] { return !grid->m_PicturesWanted; }));
        }

        EXPECT_EQ(grid->m_RolePictureState[1], 's') << grid->m_RolePictureState;
        EXPECT_NE(grid->m_PictureState[1], 'd') << grid->m_PictureState;
        // Other cells still wait: the marks turn, and none stands over the
        // cell whose picture came.
        ASSERT_FALSE(PictureQueue.IsEmpty());
        ASSERT_TRUE(PumpUntil([] { return QueueTimerRunning; }));
        grid->Refresh(false);
        grid->Update();
        const wxRect mark = grid->DownloadMarkRect(1, false);
        const wxImage screen = Screenshot(grid).ConvertToImage();
        int markPixels = 0;
        for (int y = mark.y; y < mark.GetBottom(); ++y)
            for (int x = mark.x; x < mark.GetRight(); ++x) {
                const int b = screen.GetBlue(x + 1, y + 1), r = screen.GetRed(x + 1, y + 1),
                          g = screen.GetGreen(x + 1, y + 1);
                markPixels += b >= 181 && b <= 243 && r >= 58 && r <= 143 && g < b - 60;
            }
        EXPECT_EQ(markPixels, 0) << "a download mark stands over the role picture";
    }
}

TEST_F(GridPicturesTest, a_role_picture_that_arrives_before_the_idle_step_of_a_fresh_page_is_shown_without_a_mark)
{
    RoleReplyAroundFreshPage(true);
}

TEST_F(GridPicturesTest, a_role_picture_that_arrives_after_the_idle_step_of_a_fresh_page_is_shown_without_a_mark)
{
    RoleReplyAroundFreshPage(false);
}

TEST(RoleContributionName, drops_the_bracketed_parts_of_title_and_name)
{
    EXPECT_EQ(RoleContributionFileName("Vertigo (1958)", "Stewart, James", 3, 2),
              "Vertigo (1958) _ Stewart, James [00000030000002].jpg");
    EXPECT_EQ(RoleContributionFileName("Harbour Lights [2001] <x> cut", "Kelly, Grace [actress]", 12, 345),
              "Harbour Lights cut _ Kelly, Grace [00000120000345].jpg");
}
