// Pictures on the real windows: the queue timer and its download mark, the
// routing of thread events, the picture control with pictures that arrive
// (through the picture thread, from a loopback server) while it is shown,
// and the hover zoom's steps and frame.
#include "app/paths.h"
#include "tests/gui/cut_ink.h"
#include "tests/gui/reference_picture.h"
#include "platform/fake_platform.h"
#include "services/picture_index.h"
#include "services/picture_thread.h"
#include "services/thread.h"
#include "tests/gui/gui_fixture.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "tests/gui/picture_state.h"
#include "tests/gui/test_clock.h"
#include "tests/gui/x_window.h"
#include "ui/picture_zoom.h"
#include "shell/thread_events.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/filefn.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <vector>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

class PictureTest : public guitest::PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        m_Main = MakeMain();
        m_Main->m_QueueTimer.SetOwner(&m_Sink);
        // The tests make picture controls of their own: the pages' stay out.
        MoviePagePicture = PersonPagePicture = nullptr;
    }

    // A picture control of the movie page at (300, 60), 150 x 200.
    CPicture* MakePagePicture(int kind = 2)
    {
        CPicture* picture = new CPicture(m_Main, kind);
        picture->SetPictureSize(300, 60, 150, 200);
        (kind == 2 ? MoviePagePicture : PersonPagePicture) = picture;
        picture->Show();
        guitest::Settle();
        return picture;
    }
    static wxImage Drawn(CPicture* picture)
    {
        wxSize size = picture->GetClientSize();
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            picture->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    static std::string JpegOfSize(int width, int height) { return Jpeg(width, height, wxColour(200, 40, 40)); }

    CFrameMain* m_Main = nullptr;
};

} // namespace

TEST_F(PictureTest, the_first_request_starts_the_queue_timer_and_the_tick_after_the_last_stops_it)
{
    QueuePictureRequest("si0000001");
    EXPECT_TRUE(QueueTimerRunning);
    EXPECT_TRUE(m_Main->m_QueueTimer.IsRunning());
    EXPECT_EQ(m_Main->m_QueueTimer.GetInterval(), 100);
    QueuePictureRequest("si0000002");
    EXPECT_EQ(PictureQueue.Text(), "si0000001|si0000002|");

    // The mark turns one frame per tick; 7 is followed by 0.
    DownloadMarkPhase = 6;
    OnQueueTimerTick(m_Main->m_QueueTimer);
    EXPECT_EQ(DownloadMarkPhase, 7);
    OnQueueTimerTick(m_Main->m_QueueTimer);
    EXPECT_EQ(DownloadMarkPhase, 0);

    Deliver(PictureDownloadedEvent, "si0000001|");
    Deliver(PictureDownloadedEvent, "si0000002|");
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_TRUE(guitest::PumpUntil([] { return !QueueTimerRunning; }));
    EXPECT_FALSE(m_Main->m_QueueTimer.IsRunning());
}

TEST_F(PictureTest, the_download_marks_of_the_shown_grid_turn_while_its_pictures_wait)
{
    int marks = 0;
    CGrid* drawn = nullptr;
    ThePictureLinks.m_Downloading = [](const CGrid&) { return true; };
    ThePictureLinks.m_DrawDownloadMarks = [&](CGrid& grid) {
        ++marks;
        drawn = &grid;
    };
    PictureQueue.Append("si0000001|");
    OnQueueTimerTick(m_Main->m_QueueTimer);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(drawn, FilmographyGrid); // neither movie search is shown
    PictureQueue.Clear();
    PictureQueue.Append("sp0000001|");
    OnQueueTimerTick(m_Main->m_QueueTimer);
    EXPECT_EQ(drawn, CastGrid);
}

TEST_F(PictureTest, thread_events_reach_the_grids_that_show_the_picture)
{
    std::vector<std::pair<CGrid*, wxString>> downloaded, failed;
    ThePictureLinks.m_Downloaded = [&](CGrid& g, const wxString& r) { downloaded.emplace_back(&g, r); };
    ThePictureLinks.m_Failed = [&](CGrid& g, const wxString& r) { failed.emplace_back(&g, r); };
    for (CGrid* grid : {CastGrid, FilmographyGrid, MovieFilterGrid, TitleSearchGrid, PersonFilterGrid, PersonNameGrid})
    {
        ASSERT_NE(grid, nullptr);
        grid->m_RowCount = 3;
    }
    PictureIndexReady = true;
    // This is about the grids: the pages' pictures, whose files these fake
    // events never bring, would ask for them again.
    MoviePagePicture = PersonPagePicture = nullptr;

    // A request queued twice goes with one event.
    PictureQueue.Append("bi0000002|");
    PictureQueue.Append("bi0000002|");
    Deliver(PictureDownloadedEvent, "bi0000002|");
    EXPECT_TRUE(PictureQueue.IsEmpty());
    ASSERT_EQ(downloaded.size(), 3u);
    EXPECT_EQ(downloaded[0].first, FilmographyGrid);
    EXPECT_EQ(downloaded[0].second, "bi0000002|");

    // A role picture of another movie is remembered, no grid is told.
    Deliver(PictureFailedEvent, "sc00000030000001|");
    EXPECT_TRUE(IsPictureMissing('c', 3, 1));
    EXPECT_TRUE(failed.empty());
    // Of the movie shown: the cast grid is told.
    Deliver(PictureFailedEvent, "sc00000030000002|");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, CastGrid);

    // A person: the cast and the two person searches.
    Deliver(PictureFailedEvent, "sp0000001|");
    EXPECT_EQ(failed.size(), 4u);
    EXPECT_TRUE(IsPictureMissing('p', 1));
    // A failed big picture does not make the small one missing.
    Deliver(PictureFailedEvent, "bp0000002|");
    EXPECT_FALSE(IsPictureMissing('p', 2));
    EXPECT_TRUE(IsPictureMissing('p', 2, 0, true));

    // Videos reach the movie filter grid only in videos mode, and the menu
    // while it shows videos.
    bool videos = false, menu = false;
    int menuTold = 0;
    ThePictureLinks.m_VideosMode = [&](const CGrid&) { return videos; };
    ThePictureLinks.m_MenuShowsVideos = [&] { return menu; };
    ThePictureLinks.m_MenuDownloaded = [&](const wxString&) { ++menuTold; };
    const size_t before = downloaded.size();
    Deliver(PictureDownloadedEvent, "sm0000009|");
    EXPECT_EQ(downloaded.size(), before);
    videos = menu = true;
    Deliver(PictureDownloadedEvent, "sk0000009|");
    ASSERT_EQ(downloaded.size(), before + 1);
    EXPECT_EQ(downloaded.back().first, MovieFilterGrid);
    EXPECT_EQ(menuTold, 1);
}

TEST_F(PictureTest, a_failure_before_the_index_is_loaded_leaves_no_trace)
{
    Deliver(PictureFailedEvent, "si0000002|");
    EXPECT_FALSE(IsPictureMissing('i', 2));
    Deliver(PictureFailedEvent, "si12|"); // malformed: only the queue changes
    EXPECT_EQ(MissingMoviePictures.GetSize(), 0);
}

TEST_F(PictureTest, a_picture_that_arrives_while_shown_replaces_the_waiting_box)
{
    HttpTestServer server;
    server.Serve("/RivuzoDev/Items/002/0000002.jpg", HttpResponse::Slow(picturetest::SmallJpeg(), 200, 40ms));
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    CPicture* picture = MakePagePicture();

    // Before the index is known nothing is asked for.
    picture->SetPicture(true, false);
    EXPECT_EQ(picture->m_State, CPicture::Undecided);
    EXPECT_TRUE(PictureQueue.IsEmpty());

    // The probe's event: the thread starts and the page asks for its picture.
    PictureIndexReady = true;
    Deliver(PictureIndexLoadedEvent, wxString());
    EXPECT_NE(PictureThread.load(), nullptr);
    EXPECT_EQ(picture->m_State, CPicture::Downloading);
    EXPECT_EQ(PictureQueue.Text(), "si0000002|");
    // While it downloads, the box shows the turning mark.
    wxImage first = Drawn(picture);
    EXPECT_EQ(wxColour(first.GetRed(5, 5), first.GetGreen(5, 5), first.GetBlue(5, 5)), wxColour(238, 243, 251));
    DownloadMarkPhase = (DownloadMarkPhase + 1) % 8;
    wxImage second = Drawn(picture);
    bool turned = false;
    for (int y = 92; y < 108; ++y)
        for (int x = 67; x < 83; ++x)
            turned |= first.GetBlue(x, y) != second.GetBlue(x, y);
    EXPECT_TRUE(turned);

    ASSERT_TRUE(guitest::PumpUntil([&] { return picture->m_State == CPicture::SmallShown; }));
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(picture->m_NaturalHeight, 200);
    wxImage shown = Drawn(picture);
    // The fixture's top is the gradient's dark blue.
    EXPECT_LT(shown.GetRed(75, 10), 100);
    EXPECT_GT(shown.GetBlue(75, 10), 120);
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_TRUE(guitest::PumpUntil([] { return !QueueTimerRunning; }));
}

TEST_F(PictureTest, a_picture_the_server_lacks_shows_the_no_picture_form_and_its_help)
{
    HttpTestServer server; // answers 404 to everything
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    CFakePlatformScope fake;
    CPicture* picture = MakePagePicture(3);
    PictureIndexReady = true;
    Deliver(PictureIndexLoadedEvent, wxString());
    ASSERT_TRUE(guitest::PumpUntil([&] { return picture->m_State == CPicture::NoPicture; }));
    EXPECT_TRUE(IsPictureMissing('p', 3));
    ASSERT_NE(picture->GetToolTip(), nullptr);
    EXPECT_EQ(picture->GetToolTipText(), "No picture: click to learn how to contribute pictures");

    // Shown again later: known missing, not asked for again.
    picture->SetPicture(true, false);
    EXPECT_EQ(picture->m_State, CPicture::NoPicture);
    EXPECT_TRUE(PictureQueue.IsEmpty());

    wxMouseEvent click(wxEVT_LEFT_DOWN);
    picture->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(fake->m_Opened.size(), 1u);
    EXPECT_EQ(fake->m_Opened[0], WebSiteAddress + "55_0.html");
}

TEST_F(PictureTest, a_missing_big_picture_keeps_the_small_one_and_is_asked_for_once)
{
    PutInCache("Items/02/0000002.jpg", picturetest::SmallJpeg());
    PictureIndexReady = true;
    CPicture* picture = MakePagePicture();
    picture->SetPicture(true, false);
    ASSERT_EQ(picture->m_State, CPicture::SmallShown);
    // The pointer coming to rest on the picture starts its 200 ms hover
    // timer.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = picture->GetSize().GetWidth() / 2;
    motion.m_y = picture->GetSize().GetHeight() / 2;
    picture->GetEventHandler()->ProcessEvent(motion); // the first takes the mouse
    picture->GetEventHandler()->ProcessEvent(motion);
    EXPECT_TRUE(picture->m_ZoomTimer.IsRunning());
    EXPECT_EQ(picture->m_ZoomTimer.GetInterval(), 200);
    picture->m_ZoomTimer.Stop();
    if (picture->HasCapture())
        picture->ReleaseMouse();

    wxTimerEvent hover(picture->m_ZoomTimer);
    picture->GetEventHandler()->ProcessEvent(hover);
    EXPECT_EQ(picture->m_State, CPicture::Refreshing);
    EXPECT_EQ(PictureQueue.Text(), "bi0000002|");

    Deliver(PictureFailedEvent, "bi0000002|");
    EXPECT_EQ(picture->m_State, CPicture::SmallShown);
    EXPECT_TRUE(std::filesystem::exists(Cache("Items/02/0000002.jpg")));
    picture->GetEventHandler()->ProcessEvent(hover);
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_EQ(picture->m_State, CPicture::SmallShown);
}

// What the toolkit logs while it lives: the debug messages too.
class LogCapture : public wxLog {
public:
    LogCapture() : m_Previous(wxLog::SetActiveTarget(this)), m_Level(wxLog::GetLogLevel())
    {
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~LogCapture() override
    {
        wxLog::SetLogLevel(m_Level);
        wxLog::SetActiveTarget(m_Previous);
    }
    std::string m_Text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { m_Text += message.utf8_string() + "\n"; }

private:
    wxLog* m_Previous;
    wxLogLevel m_Level;
};

TEST_F(PictureTest, a_picture_shown_before_its_window_is_on_the_screen_asks_nothing_of_the_pointer)
{
    PictureIndexReady = true;
    // The start shows the first movie's picture before the main window is
    // on the screen.
    wxFrame* unshown = new wxFrame(nullptr, wxID_ANY, "not shown yet");
    CPicture* picture = new CPicture(unshown, 2);
    picture->SetPictureSize(300, 60, 150, 200);
    MoviePagePicture = picture;
    PutInCache("Items/02/0000002.jpg", JpegOfSize(150, 200));
    ForgetPictureFolders();
    {
        LogCapture log;
        picture->SetPicture(true, false);
        EXPECT_EQ(log.m_Text, "") << "the toolkit was asked where the pointer lies in a window not shown";
    }
    EXPECT_NE(picture->m_State, CPicture::Undecided);
    MoviePagePicture = nullptr;
    unshown->Destroy();
    EXPECT_TRUE(guitest::RunUntil([unshown] { return !wxTheApp->IsScheduledForDestruction(unshown); }));
}

TEST_F(PictureTest, cached_files_are_judged_when_shown)
{
    PictureIndexReady = true;
    CPicture* picture = MakePagePicture();

    // A file that does not decode is deleted; the box stays empty.
    PutInCache("Items/02/0000002.jpg", "<html>not a picture</html>");
    picture->SetPicture(true, false);
    EXPECT_EQ(picture->m_State, CPicture::Undecided);
    EXPECT_FALSE(std::filesystem::exists(Cache("Items/02/0000002.jpg")));

    // A big picture stored under the small name gets the big name, and the
    // listings the grids ask know it by its new name.
    PutInCache("Items/02/0000002.jpg", JpegOfSize(195, 260));
    ForgetPictureFolders();
    ASSERT_TRUE(PictureFileExists(Cache("Items/02/0000002.jpg")));
    picture->SetPicture(true, false);
    EXPECT_EQ(picture->m_State, CPicture::BigShown);
    EXPECT_TRUE(std::filesystem::exists(Cache("Items/02/0000002_b.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Cache("Items/02/0000002.jpg")));
    EXPECT_TRUE(PictureFileExists(Cache("Items/02/0000002_b.jpg")));
    EXPECT_FALSE(PictureFileExists(Cache("Items/02/0000002.jpg")));

    // An out-of-date big picture is fetched again once, the old one shown.
    c4_View views[PictureIndexViewCount];
    wxString why;
    testsupport::WriteFile(m_Dir.file("index"), picturetest::IndexBytes({{{2, 90000}}, {}, {}}));
    ASSERT_TRUE(ReadPictureIndex(m_Dir.file("index"), views, why)) << why;
    InstallPictureIndex(views);
    picture->SetPicture(true, false);
    EXPECT_EQ(picture->m_State, CPicture::Refreshing);
    EXPECT_EQ(PictureQueue.Text(), "bi0000002|");
    PictureQueue.Clear();
    picture->SetPicture(true, false);
    EXPECT_TRUE(PictureQueue.IsEmpty());
}

TEST_F(PictureTest, f5_downloads_both_page_pictures_again_and_keeps_the_old_ones_shown_until_then)
{
    const std::string fresh = JpegOfSize(150, 200); // all red, where the fixture's top is blue
    HttpTestServer server;
    server.Serve("/RivuzoDev/Items/002/0000002.jpg", HttpResponse::Slow(fresh, 500, 40ms));
    server.Serve("/RivuzoDev/Persons/003/0000003.jpg", HttpResponse::Slow(fresh, 500, 40ms));
    PictureBaseUrl = wxString::FromUTF8(server.Url("/RivuzoDev/"));
    PutInCache("Items/02/0000002.jpg", picturetest::SmallJpeg());
    PutInCache("Persons/03/0000003.jpg", picturetest::SmallJpeg());
    CPicture* movie = MakePagePicture(2);
    CPicture* person = MakePagePicture(3);
    movie->SetPicture(true, false);
    person->SetPicture(true, false);
    ASSERT_EQ(movie->m_State, CPicture::SmallShown);

    // Before the index is known F5 does nothing.
    EXPECT_FALSE(RedownloadPagePictures());
    EXPECT_TRUE(PictureQueue.IsEmpty());
    EXPECT_EQ(movie->m_State, CPicture::SmallShown);

    PictureIndexReady = true;
    Deliver(PictureIndexLoadedEvent, wxString());
    ASSERT_NE(PictureThread.load(), nullptr);
    ASSERT_TRUE(RedownloadPagePictures());
    EXPECT_FALSE(std::filesystem::exists(Cache("Items/02/0000002.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Cache("Persons/03/0000003.jpg")));
    EXPECT_EQ(PictureQueue.Text(), "si0000002|sp0000003|");
    // The old pictures stay, with the mark.
    for (CPicture* picture : {movie, person}) {
        EXPECT_EQ(picture->m_State, CPicture::Refreshing);
        const wxImage shown = Drawn(picture);
        EXPECT_GT(shown.GetBlue(75, 10), 120) << "the old picture is gone";
    }

    ASSERT_TRUE(guitest::PumpUntil([&] {
        return movie->m_State == CPicture::SmallShown && person->m_State == CPicture::SmallShown;
    }));
    for (CPicture* picture : {movie, person}) {
        const wxImage shown = Drawn(picture);
        EXPECT_GT(shown.GetRed(75, 10), 150) << "the new picture is not shown";
        EXPECT_LT(shown.GetBlue(75, 10), 100);
    }
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(PictureTest, the_contribution_name_drops_the_headers_extra_parts)
{
    EXPECT_EQ(ContributionFileName(2, "Harbour Lights [2001] <x> cut", 345), "Harbour Lights cut [0000345].jpg");
    EXPECT_EQ(ContributionFileName(2, "Vertigo", 2), "Vertigo [0000002].jpg");
    EXPECT_EQ(ContributionFileName(3, "Kelly, Grace [actress]", 2), "Kelly, Grace [0000002].jpg");
}

TEST_F(PictureTest, the_zoom_grows_by_fifteen_pixel_steps_and_shrinks_only_tall_pictures)
{
    CPicture* picture = MakePagePicture();
    // The pointer goes where no zoom reaches: one that a test before left
    // where the zoom grows would end the growth with its events.
    guitest::MovePointer(wxGetDisplaySize().GetWidth() - 2, wxGetDisplaySize().GetHeight() - 2);
    // The new window's activation hides any zoom at once: let it come first.
    // From here on the zoom plays on the test's clock and the event loop
    // does not run.
    guitest::Settle();
    ManualTimerClock clock;
    // A picture of natural x natural shown in a box of shown.
    auto hover = [picture](wxSize shown, wxSize natural) {
        picture->SetPictureSize(300, 60, shown.GetWidth(), shown.GetHeight());
        picture->m_Bitmap = wxBitmap(natural);
        picture->m_NaturalWidth = natural.GetWidth();
        picture->m_NaturalHeight = natural.GetHeight();
        picture->StartHoverZoom(0);
    };
    // The step shown and the zoom's height on the screen (0 hidden), each
    // millisecond: the X server's window, as the step left it.
    const auto shown = [] {
        const xwindow::Size onScreen =
            PictureZoom->IsShown() ? xwindow::SizeOf(xwindow::WidgetWindow(PictureZoom->GetHandle())) : xwindow::Size();
        return std::make_pair(ZoomCurrentStep, PictureZoom->IsShown() ? onScreen.height : 0);
    };
    const auto still = [] { return !PictureZoom->Animating(); };
    using Trace = std::vector<std::pair<int64_t, std::pair<int, int>>>;

    hover(wxSize(128, 170), wxSize(150, 200));
    EXPECT_EQ(ZoomLastStep, 2);
    EXPECT_EQ(ZoomStepHeight[0], 170);
    EXPECT_EQ(ZoomStepHeight[1], 185);
    EXPECT_EQ(ZoomStepHeight[2], 200);
    EXPECT_EQ(ZoomStepWidth[2], 150);
    EXPECT_EQ(shown(), std::make_pair(0, 174)) << "the first step at once";
    // A step every 20 ms, each drawn at its size, to the full picture.
    EXPECT_EQ(guitest::ClockTrace(clock, shown, still, 1000), (Trace{{20, {1, 189}}, {40, {2, 204}}}));
    EXPECT_EQ(PictureZoom->GetSize(), wxSize(154, 204));
    PictureZoom->Close();
    EXPECT_FALSE(PictureZoom->IsShown()) << "200 pixels high: hidden at once";

    hover(wxSize(150, 200), wxSize(300, 500));
    EXPECT_EQ(ZoomLastStep, 20);
    Trace growth;
    for (int s = 1; s <= 20; ++s)
        growth.push_back({20 * s, {s, ZoomStepHeight[s] + 4}});
    EXPECT_EQ(guitest::ClockTrace(clock, shown, still, 1000), growth);
    PictureZoom->Close();
    EXPECT_FALSE(PictureZoom->Growing());
    EXPECT_EQ(PictureZoom->TimerInterval(), 40);
    // Taller: it shrinks five steps every 40 ms, each drawn at its size,
    // until it is gone.
    EXPECT_EQ(guitest::ClockTrace(clock, shown, still, 1000),
              (Trace{{40, {15, ZoomStepHeight[15] + 4}},
                     {80, {10, ZoomStepHeight[10] + 4}},
                     {120, {5, ZoomStepHeight[5] + 4}},
                     {160, {0, ZoomStepHeight[0] + 4}},
                     {200, {-5, 0}}}));
    EXPECT_FALSE(PictureZoom->IsShown());
}

TEST_F(PictureTest, outside_xp_the_twin_shows_the_odd_steps)
{
    for (int s = 0; s < 5; ++s) {
        ZoomStepX[s] = 100;
        ZoomStepY[s] = 100;
        ZoomStepWidth[s] = 100 + 10 * s;
        ZoomStepHeight[s] = 100 + 10 * s;
    }
    ZoomLastStep = 4;
    PictureZoom->m_FirstStep = 0;
    // On the test's clock, the event loop still: nothing but the zoom's own
    // steps shows or hides the two.
    ManualTimerClock clock;
    // The heights of the zoom and of its twin, 0 while hidden.
    const auto heights = [] {
        auto height = [](CPictureZoom* zoom) { return zoom->IsShown() ? zoom->GetSize().GetHeight() : 0; };
        return std::make_pair(height(PictureZoom), height(PictureZoomSecond));
    };
    PictureZoom->StartZoom(false);
    EXPECT_EQ(heights(), std::make_pair(104, 0));
    EXPECT_EQ(PictureZoom->GetSize(), wxSize(104, 104));
    // Every 20 ms a step: the twin takes the odd ones and the zoom the even
    // ones, each shown over the other's last, so that the picture never
    // blinks.
    EXPECT_EQ(guitest::ClockTrace(clock, heights, [] { return !PictureZoom->Animating(); }, 1000),
              (std::vector<std::pair<int64_t, std::pair<int, int>>>{
                  {20, {104, 114}}, {40, {124, 114}}, {60, {124, 134}}, {80, {144, 134}}}));
    EXPECT_EQ(PictureZoomSecond->GetSize(), wxSize(134, 134));
    EXPECT_EQ(PictureZoom->GetSize(), wxSize(144, 144));
    HidePictureZoom();
    EXPECT_FALSE(PictureZoom->IsShown());
    EXPECT_FALSE(PictureZoomSecond->IsShown());
}

TEST_F(PictureTest, the_zoom_frame_is_four_straight_lines_with_the_mark_and_the_role_label)
{
    const int w = 100, h = 60;
    auto draw = [&](bool waiting, bool role) {
        wxBitmap bitmap(w + 4, h + 4);
        ZoomWaitingForBig = waiting;
        ZoomShowsRolePicture = role;
        ZoomCurrentStep = ZoomLastStep = 3;
        PictureZoom->m_Bitmap = wxBitmap();
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            PictureZoom->Draw(dc, w, h);
        }
        return bitmap.ConvertToImage();
    };
    wxImage plain = draw(false, false);
    auto lit = [](const wxImage& img, int x, int y) { return img.GetRed(x, y) == 243 && img.GetBlue(x, y) == 243; };
    // The top line covers the same rows at its left and its right end.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(lit(plain, 3, y), lit(plain, w, y)) << "row " << y;
    EXPECT_TRUE(lit(plain, w / 2, 1));
    EXPECT_TRUE(lit(plain, w / 2, h + 3));
    EXPECT_TRUE(lit(plain, 1, h / 2));
    EXPECT_TRUE(lit(plain, w + 3, h / 2));
    EXPECT_FALSE(lit(plain, w / 2, h / 2));

    // Waiting for the big picture of a role: the download mark in the
    // middle and "character pic" in red at the bottom left, as drawn.
    const wxImage marked = draw(true, true);
    guitest::ExpectReferencePicture(marked, "zoom_frame_mark_and_role_label");
    // The label stands on the baseline Tahoma gave it, its descenders clear
    // of the frame's bottom line.
    EXPECT_EQ(guitest::TextBaseline(marked, wxRect(4, h - 16, 80, 18)), guitest::TahomaBaseline(h - 12, 8))
        << "\"character pic\" placed at y " << h - 12;
    for (int x = 3; x < w; ++x)
        EXPECT_TRUE(lit(marked, x, h + 2) && lit(marked, x, h + 3)) << "the frame's bottom line at x " << x;
    ZoomWaitingForBig = ZoomShowsRolePicture = false;
}

// A poster of another size than its frame is stretched into it whole: on
// the screen, each quarter of the poster fills that quarter of the frame.
TEST_F(PictureTest, a_poster_larger_or_smaller_than_its_frame_is_stretched_into_it_whole)
{
    PictureIndexReady = true;
    CPicture* picture = MakePagePicture();
    const struct {
        const char* name;
        int width, height;
        const char* file;
        CPicture::State state;
    } cases[] = {
        {"smaller", 74, 99, "Items/02/0000002.jpg", CPicture::SmallShown},
        {"narrower", 60, 198, "Items/02/0000002.jpg", CPicture::SmallShown},
        {"larger", 296, 396, "Items/02/0000002_b.jpg", CPicture::BigShown},
    };
    const int w = 150 - 2, h = 200 - 2; // inside the frame's edge
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"Items/02/0000002.jpg", "Items/02/0000002_b.jpg"})
            std::filesystem::remove(Cache(file));
        PutInCache(c.file, guitest::QuarteredJpeg(c.width, c.height));
        ForgetPictureFolders();
        picture->SetPicture(true, false);
        ASSERT_EQ(picture->m_State, c.state);
        ASSERT_EQ(wxSize(picture->m_NaturalWidth, picture->m_NaturalHeight), wxSize(c.width, c.height));
        auto misplaced = [&] {
            return guitest::QuartersOff(guitest::ScreenImage(picture, false), wxRect(1, 1, w, h));
        };
        EXPECT_TRUE(guitest::RunUntil([&misplaced] { return misplaced().empty(); }, 5)) << misplaced();
    }
}
