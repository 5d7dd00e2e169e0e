// The screen against a fresh repaint of the program's windows.
#include "tests/gui/repaint_check.h"

#include "tests/gui/gui_fixture.h"
#include "tests/gui/x_window.h"
#include "ui/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace guitest {

namespace {

int OffDepth = 0;
// Colours this close are one to the eye: a control that repaints itself over
// its own last picture (a combo's hover) leaves the anti-aliased pixels of
// its edge a few levels off what a repaint from the panel's background
// gives. A change left undrawn (a text, a mark, an icon) differs by far more.
constexpr int kSameToTheEye = 8;
int Failures = 0; // pictures left so far by this test program

// The program's own windows on the screen: the frames it draws itself (a
// native dialog draws its own blinking caret, which no repaint decides).
std::vector<wxWindow*> ShownFrames()
{
    std::vector<wxWindow*> out;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* frame = dynamic_cast<CFrame*>(w);
        if (frame && !frame->IsBeingDeleted() && frame->IsShownOnScreen() && !frame->IsIconized())
            out.push_back(frame);
    }
    return out;
}

std::string FileSafe(std::string s)
{
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

} // namespace

void ShowWhatTheTickDid()
{
    Settle();
    AwaitDrawing();
}

wxImage GrabScreen(const wxRect& area)
{
    AwaitDrawing();
    std::vector<unsigned char> rgb;
    wxImage image(std::max(1, area.width), std::max(1, area.height), true);
    if (area.width <= 0 || area.height <= 0 || !xwindow::GrabScreen(static_cast<_XDisplay*>(wxGetX11Display()), area.x, area.y, area.width, area.height, rgb))
        return image;
    memcpy(image.GetData(), rgb.data(), rgb.size());
    return image;
}

int ImageDifference(const wxImage& a, const wxImage& b, wxImage* difference)
{
    if (a.GetSize() != b.GetSize())
        return a.GetWidth() * a.GetHeight() + b.GetWidth() * b.GetHeight();
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const int n = a.GetWidth() * a.GetHeight();
    if (difference) {
        *difference = a.ConvertToGreyscale();
        difference->ConvertToDisabled(255); // lighter, so that the red stands out
    }
    int differing = 0;
    for (int i = 0; i < n; ++i, p += 3, q += 3) {
        if (abs(p[0] - q[0]) <= kSameToTheEye && abs(p[1] - q[1]) <= kSameToTheEye && abs(p[2] - q[2]) <= kSameToTheEye)
            continue;
        ++differing;
        if (difference)
            difference->SetRGB(i % a.GetWidth(), i / a.GetWidth(), 255, 0, 0);
    }
    return differing;
}

bool CheckScreenAsRepainted(const std::string& step)
{
    if (OffDepth > 0)
        return true;
    const std::vector<wxWindow*> frames = ShownFrames();
    if (frames.empty())
        return true;
    // What the program has asked to be redrawn is drawn first: a refresh
    // still waiting for its paint is no missing one.
    for (wxWindow* frame : frames)
        frame->Update();
    std::vector<wxRect> rects;
    std::vector<wxImage> left;
    for (wxWindow* frame : frames) {
        rects.push_back(frame->GetScreenRect());
        left.push_back(GrabScreen(rects.back()));
    }
    // The repaint draws every window whole, in the state the program is in:
    // no event is handled on the way, so nothing else changes meanwhile.
    for (wxWindow* frame : frames)
        frame->Refresh();
    for (wxWindow* frame : frames)
        frame->Update();
    bool same = true;
    for (size_t i = 0; i < frames.size(); ++i) {
        const wxImage repainted = GrabScreen(rects[i]);
        wxImage difference;
        const int differing = ImageDifference(left[i], repainted, &difference);
        if (differing == 0)
            continue;
        same = false;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string base = TestOutputPath(
            "repaint-" + FileSafe(test ? std::string(test->test_suite_name()) + "." + test->name() : "test") + "-" +
            std::to_string(++Failures));
        left[i].SaveFile(base + "-as-left.png", wxBITMAP_TYPE_PNG);
        repainted.SaveFile(base + "-repainted.png", wxBITMAP_TYPE_PNG);
        difference.SaveFile(base + "-difference.png", wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << "after " << step << ", " << differing << " pixels of the window \""
                      << frames[i]->GetLabel().utf8_string() << "\" at (" << rects[i].x << ", " << rects[i].y
                      << ") differ from a full repaint of it: something changed without being redrawn (pictures: "
                      << base << "-as-left.png, -repainted.png, -difference.png)";
    }
    return same;
}

RepaintCheckOff::RepaintCheckOff() { ++OffDepth; }
RepaintCheckOff::~RepaintCheckOff() { --OffDepth; }

} // namespace guitest
