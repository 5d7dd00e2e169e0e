// The movie page's poster as a new user first sees it: the built program
// started as its own process on the sample database under openbox, its
// window maximized, every picture server on a loopback server of the test
// that holds an empty picture index and serves one tall poster for every
// picture asked for. Nothing is cached, so the start page's poster is
// downloaded; it is judged by what the screen shows once it has arrived.
#include "tests/gui/road_steps.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/imagjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;

namespace {

// The poster's colour, found nowhere else on the movie page.
constexpr int kRed = 200, kGreen = 40, kBlue = 170;

bool PosterColoured(unsigned long pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return std::abs(r - kRed) < 16 && std::abs(g - kGreen) < 16 && std::abs(b - kBlue) < 16;
}

// A JPEG of one colour, taller than any page picture frame (at most 202
// pixels high).
std::string TallPoster(int width, int height)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), kRed, kGreen, kBlue);
    testsupport::TempDir dir;
    image.SaveFile(wxString::FromUTF8(dir.file("poster.jpg")), wxBITMAP_TYPE_JPEG);
    return testsupport::ReadFile(dir.file("poster.jpg"));
}

// The rectangle the poster's colour covers in a grab, empty when it shows
// nowhere.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
Box PosterBox(const std::vector<unsigned long>& pixels, int width)
{
    Box box;
    bool any = false;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (!PosterColoured(pixels[i]))
            continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        if (!any) {
            box = {x, y, x, y};
            any = true;
        }
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

class PosterRoad : public road::RoadTest {
protected:
    PosterRoad() : RoadTest("poster-road") {}
};

TEST_F(PosterRoad, a_tall_poster_arriving_on_the_maximized_start_page_is_fitted_into_its_frame)
{
    HttpTestServer server;
    const std::string index = picturetest::IndexBytes({});
    for (int i = 1; i <= 3; ++i)
        server.Serve("/pictures" + std::to_string(i) + "/RivuzoDev/0", index);
    constexpr int kPosterWidth = 150, kPosterHeight = 220;
    server.SetFallback(HttpResponse::Ok(TallPoster(kPosterWidth, kPosterHeight)));
    m_Install.WriteSettings("auto = N\nmaximized = Y\n", server.BaseUrl());

    // The pointer rests where the poster will come to lie, as a collector's
    // may after starting the program, and does not move.
    road::Xdotool("mousemove 700 120");
    const road::Placed w = road::PlaceMaximized(StartMainWindow());
    ASSERT_NE(w.id, 0u);
    ASSERT_GE(w.width, 1200) << "maximized";

    // The movie page fills the right half of the window below the tabs.
    const int pageX = w.x + w.width / 2, pageY = w.y + 26, pageWidth = 400, pageHeight = 280;
    const std::vector<unsigned long> shot = road::Settled(
        pageX, pageY, pageWidth, pageHeight,
        [&](const std::vector<unsigned long>& pixels) { return !PosterBox(pixels, pageWidth).Empty(); }, 60);
    const Box box = PosterBox(shot, pageWidth);
    ASSERT_FALSE(box.Empty()) << "no poster arrived; requests: " << server.RequestCount();

    // Fitted into the frame (at most 202 pixels high, a pixel of edge on
    // each side): never its own 220 pixels, and so not over the "Owned
    // Videos" box below the frame.
    EXPECT_LE(box.Height(), 200) << "the poster is drawn " << box.Height() << " pixels high";
    EXPECT_LT(box.Width(), kPosterWidth) << "the poster is drawn " << box.Width() << " pixels wide";
    EXPECT_NEAR(box.Width() * kPosterHeight, box.Height() * kPosterWidth, 2 * kPosterHeight)
        << "the fitted poster keeps its shape";

    // The pointer moved off the poster and onto it again: now a hover, it
    // opens the zoom, which shows the poster at its own size. The window
    // has the keyboard by then, as a user's has: the activation hides a zoom
    // that opened before it came.
    ASSERT_TRUE(road::Eventually([&w] { return road::ActiveWindow() == w.id; }, 10)) << "the main window is not active";
    const int posterX = pageX + (box.left + box.right) / 2, posterY = pageY + (box.top + box.bottom) / 2;
    road::Xdotool("mousemove " + std::to_string(posterX) + " " + std::to_string(pageY + 300));
    for (int step = 5; step >= 0; --step)
        road::Xdotool("mousemove " + std::to_string(posterX) + " " + std::to_string(posterY + 6 * step));
    const std::vector<unsigned long> zoomed = road::Settled(
        pageX, pageY, pageWidth, pageHeight,
        [&](const std::vector<unsigned long>& pixels) { return PosterBox(pixels, pageWidth).Height() >= kPosterHeight; },
        30);
    EXPECT_EQ(PosterBox(zoomed, pageWidth).Height(), kPosterHeight) << "the hover zoom shows the whole poster";
    road::Xdotool("mousemove " + std::to_string(posterX) + " " + std::to_string(pageY + 300));
    CloseProgram(w.id);
}

} // namespace
