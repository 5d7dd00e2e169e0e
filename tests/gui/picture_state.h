// The process-wide picture state the picture tests start from and leave:
// an empty queue, no missing pictures, no index, no refreshed ids, no links
// and no scroll request being served; and the fixture of the tests that
// show pictures on the real windows.
#pragma once

#include "app/paths.h"
#include "app/picture_names.h"
#include "pages/page_globals.h"
#include "pages/page_switch.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "services/picture_index.h"
#include "services/thread.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/test_support.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "shell/thread_events.h"

#include <wx/event.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace guitest {

// A JPEG of that size in four quarters of clear colours: red, green above,
// blue, yellow below.
inline const wxColour PosterQuarters[4] = {wxColour(220, 30, 30), wxColour(30, 200, 30), wxColour(30, 30, 220),
                                           wxColour(230, 220, 30)};
inline std::string QuarteredJpeg(int width, int height)
{
    wxImage image(width, height);
    for (int q = 0; q < 4; ++q) {
        const wxRect r(q % 2 ? width / 2 : 0, q / 2 ? height / 2 : 0, q % 2 ? width - width / 2 : width / 2,
                       q / 2 ? height - height / 2 : height / 2);
        image.SetRGB(r, PosterQuarters[q].Red(), PosterQuarters[q].Green(), PosterQuarters[q].Blue());
    }
    testsupport::TempDir dir;
    image.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    image.SaveFile(wxString::FromUTF8(dir.file("p.jpg")), wxBITMAP_TYPE_JPEG);
    return testsupport::ReadFile(dir.file("p.jpg"));
}
// Which quarters of the area of the image (a poster drawn there, stretched)
// show another colour than the quartered poster's at their middle; empty
// when the poster fills the area whole.
inline std::string QuartersOff(const wxImage& shown, const wxRect& area)
{
    std::string off;
    for (int q = 0; q < 4; ++q) {
        const int x = area.x + (q % 2 ? 3 * area.width / 4 : area.width / 4);
        const int y = area.y + (q / 2 ? 3 * area.height / 4 : area.height / 4);
        if (x >= shown.GetWidth() || y >= shown.GetHeight()) {
            off += " quarter " + std::to_string(q) + " lies outside the picture";
            continue;
        }
        const wxColour at(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
        const wxColour& want = PosterQuarters[q];
        if (std::abs(at.Red() - want.Red()) > 40 || std::abs(at.Green() - want.Green()) > 40 ||
            std::abs(at.Blue() - want.Blue()) > 40)
            off += " quarter " + std::to_string(q) + " shows " + ColourText(at);
    }
    return off;
}

// The application object owns the queue timer in the program; in the tests
// a small handler forwards its ticks.
class QueueTimerSink : public wxEvtHandler {
public:
    QueueTimerSink() { Bind(wxEVT_TIMER, [](wxTimerEvent& e) { OnQueueTimerTick(e.GetTimer()); }); }
};

inline void ResetPictureState()
{
    PictureQueue.Clear();
    ClearMissingPictures();
    ClearPictureIndex();
    PictureIndexReady = false;
    QueueTimerRunning = false;
    DownloadMarkPhase = 0;
    RefreshedMoviePictures.clear();
    RefreshedPersonPictures.clear();
    RefreshedRolePictures.clear();
    ThePictureLinks = PictureLinks();
    CurrentScrollRequest = -1;
}

// What drawing pictures needs once a test program: JPEG decoding and the
// download mark's frames.
inline void PreparePictureDrawing()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    BuildDownloadMarkFrames();
}

// A shell test with JPEG decoding, the download mark, a picture cache of
// its own and the picture state reset before and after; the main window it
// makes waits for the picture thread when it goes.
class PictureShellTest : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        PreparePictureDrawing();
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        ProgramPaths::Init(wxString::FromUTF8(m_Dir.path() + "/shared/"), wxString::FromUTF8(m_Dir.path() + "/user/"));
        MakeDirs(GetPictureFolder());
        ResetPictureState();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        ASSERT_EQ(PictureThread.load(), nullptr);
        ResetPictureState();
    }

    // The main window with both pages shown: the movie 2 (Vertigo, 1958)
    // and the person 3 (James Stewart), neither with a picture; its queue
    // timer reports to m_Sink.
    CFrameMain* ShowPages()
    {
        CFrameMain* main = MakeMain(1000, 760);
        main->m_QueueTimer.SetOwner(&m_Sink);
        RestorePersonPanel();
        ItemPanel->ShowMovie(2);
        PersonPanel->ShowPerson(3);
        Pump(10);
        return main;
    }

    // The cache file of a path below the picture folder.
    std::string Cache(const std::string& relative) const
    {
        return GetPictureFolder().GetString().utf8_string() + "/" + relative;
    }
    void PutInCache(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Cache(relative)).parent_path());
        testsupport::WriteFile(Cache(relative), bytes);
    }
    // A JPEG of one colour.
    static std::string Jpeg(int width, int height, const wxColour& colour)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        testsupport::TempDir dir;
        image.SaveFile(wxString::FromUTF8(dir.file("p.jpg")), wxBITMAP_TYPE_JPEG);
        return testsupport::ReadFile(dir.file("p.jpg"));
    }
    // A thread event as the picture thread posts it, handled.
    static void Deliver(int id, const wxString& text)
    {
        ASSERT_TRUE(PostThreadEvent(id, text));
        Pump(2);
    }

    testsupport::TempDir m_Dir;
    QueueTimerSink m_Sink;
};

} // namespace guitest
