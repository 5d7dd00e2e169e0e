/*
 * Takes pictures of the screen from the X server and holds them against stored PNG files.
 * ExpectWindowPicture runs the whole path: the window reaches its place, pending drawing settles,
 * the pixels are copied, and the copy is compared with the caret rectangles left out.
 * ScreenPicture also keeps its latest shot in Last, with the text boxes shown at that moment.
 * ExpectReferencePicture judges cut glyphs only when the shot it gets equals that one, so a shot
 * should be judged before the next is taken.
 */
#include "tests/gui/reference_picture.h"

#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"

#include "search/input.h"
#include "ui/combo.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {

// wxPATH_MKDIR_FULL makes missing parent folders as well and accepts a folder that is already
// there, so this can be called again for every path.
std::string NewPictureFolder()
{
    const std::string folder = TestOutputPath("pictures");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

std::string ReferencePictureFolder() { return std::string(REELKEEPER_TEST_DATA) + "/screens"; }

namespace {

// The last picture taken: its part of the screen and the boxes of the
// windows shown there then, for the judging of its texts.
struct LastPicture {
    wxImage m_Image;
    // Ties the picture to the screen: pixel (0, 0) of m_Image is this rectangle's top left corner.
    wxRect m_ScreenRect;
    std::vector<TextBox> m_Boxes;
};
// Replaced only by a shot that succeeded; after a failed one it still holds the picture before.
LastPicture Last;

} // namespace

wxImage ScreenPicture(const wxRect& screenRect, bool keepPointer)
{
    // The bottom right pixel of the display, (1279, 1023) on a 1280x1024 screen.
    if (!keepPointer)
        MovePointer(wxPoint(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1));
    // The leave events handled, then the hover looks they undo and the
    // paints they ask for.
    Settle();
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown())
            w->Update();
    Settle();
    // The pixels are read over a second connection, and the X server promises no order between the
    // requests of two connections, so the toolkit's drawing has to be finished before the read.
    AwaitDrawing();
    // Read from the X server itself, as a user sees the screen: the
    // toolkit's screen device context may hand back pixels it kept.
    static Display* display = XOpenDisplay(nullptr);
    wxImage image;
    // A failure is told by an image that is not Ok. The empty rectangle ScreenRectOf gives for no
    // windows ends here too.
    if (!display || screenRect.IsEmpty())
        return image;
    // The rectangle must lie wholly on the screen, or the X server refuses the request. The image
    // that comes back is owned here until XDestroyImage.
    XImage* x = XGetImage(display, DefaultRootWindow(display), screenRect.x, screenRect.y,
                          static_cast<unsigned>(screenRect.width), static_cast<unsigned>(screenRect.height), AllPlanes,
                          ZPixmap);
    if (!x)
        return image;
    // Left uncleared because the loop writes every byte. wxImage packs three bytes a pixel with no
    // padding between rows, so one running pointer is enough.
    image.Create(screenRect.width, screenRect.height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < screenRect.height; ++y) {
        for (int xx = 0; xx < screenRect.width; ++xx) {
            // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
            // 7: pixel 0x123456 becomes the bytes 0x12, 0x34, 0x56.
            const unsigned long pixel = XGetPixel(x, xx, y);
            *out++ = static_cast<unsigned char>((pixel & x->red_mask) >> 16);
            *out++ = static_cast<unsigned char>((pixel & x->green_mask) >> 8);
            *out++ = static_cast<unsigned char>(pixel & x->blue_mask);
        }
    }
    XDestroyImage(x);
    // The boxes are collected now, while the windows of the shot are still shown, and not when the
    // picture is judged.
    Last = {image, screenRect, TextBoxesOn(screenRect)};
    return image;
}

wxImage WindowPicture(wxWindow* window, bool keepPointer)
{
    // A window made or moved a moment ago shows elsewhere until placed.
    EXPECT_TRUE(RunUntil([window] { return IsPlaced(window); })) << "the window never reached its place";
    return ScreenPicture(window->GetScreenRect(), keepPointer);
}

wxRect ScreenRectOf(const std::vector<wxWindow*>& windows)
{
    wxRect all;
    for (wxWindow* w : windows)
        all = all.IsEmpty() ? w->GetScreenRect() : all.Union(w->GetScreenRect());
    return all;
}

// Both images must be Ok. The `ignore` rectangles count from the picture's corner, not the
// screen's.
PictureDifference ComparePictures(const wxImage& reference, const wxImage& shot, const std::vector<wxRect>& ignore)
{
    PictureDifference d;
    if (reference.GetWidth() != shot.GetWidth() || reference.GetHeight() != shot.GetHeight()) {
        d.m_SizeDiffers = true;
        return d;
    }
    const unsigned char* a = reference.GetData();
    const unsigned char* b = shot.GetData();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x) {
            // Three bytes a pixel, row after row: in a picture 100 wide, pixel (5, 2) starts at
            // byte (2 * 100 + 5) * 3 = 615.
            const size_t i = (static_cast<size_t>(y) * shot.GetWidth() + x) * 3;
            bool differs = false;
            // Each channel is judged alone: 100 against 108 passes, while 100 against 109 makes
            // the pixel differ however close the other two are.
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(a[i + c] - b[i + c]) > PictureChannelTolerance;
            if (!differs)
                continue;
            if (std::any_of(ignore.begin(), ignore.end(), [&](const wxRect& r) { return r.Contains(x, y); }))
                continue;
            ++d.m_Pixels;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // This wxRect constructor counts both corners in, so a lone difference at (7, 3) gives a box
    // of 1x1. Without a difference the edges still hold their starting values and must not be
    // used.
    if (d.m_Pixels)
        d.m_Box = wxRect(wxPoint(left, top), wxPoint(right, bottom));
    return d;
}

namespace {

// The reference dimmed to a third with the differing pixels in red.
wxImage DifferencePicture(const wxImage& reference, const wxImage& shot, const std::vector<wxRect>& ignore)
{
    // Copies of a wxImage share their pixels, so a plain assignment would let the writes below
    // change the caller's reference.
    wxImage out = reference.Copy();
    unsigned char* o = out.GetData();
    const unsigned char* b = shot.GetData();
    for (int y = 0; y < out.GetHeight(); ++y) {
        for (int x = 0; x < out.GetWidth(); ++x) {
            const size_t i = (static_cast<size_t>(y) * out.GetWidth() + x) * 3;
            bool differs = false;
            // `o` still holds the reference's values here, because a pixel is overwritten only
            // after its own comparison. Both pictures must have one size, which the caller has
            // checked.
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(o[i + c] - b[i + c]) > PictureChannelTolerance;
            if (differs && std::none_of(ignore.begin(), ignore.end(), [&](const wxRect& r) { return r.Contains(x, y); })) {
                o[i] = 255;
                o[i + 1] = 0;
                o[i + 2] = 0;
            } else {
                // Moves the channel into the range 170 to 255: 0 becomes 170, 120 becomes 210 and
                // 255 stays 255, so the red stands out.
                for (int c = 0; c < 3; ++c)
                    o[i + c] = static_cast<unsigned char>(o[i + c] / 3 + 170);
            }
        }
    }
    return out;
}

} // namespace

void ExpectReferencePicture(const wxImage& shot, const std::string& name, const std::vector<wxRect>& ignore)
{
    // A fatal failure leaves only this function; the test that called it goes on.
    ASSERT_TRUE(shot.IsOk()) << name << ": no picture of the screen";
    // A picture of the screen is judged for cut glyphs against the windows
    // it showed; one made otherwise has no boxes to judge by.
    if (Last.m_Image.IsOk() && Last.m_Image.GetSize() == shot.GetSize() &&
        std::equal(shot.GetData(), shot.GetData() + shot.GetWidth() * shot.GetHeight() * 3, Last.m_Image.GetData())) {
        EXPECT_EQ(CutGlyphs(shot, Last.m_ScreenRect, Last.m_Boxes), "")
            << name << ": glyphs cut at the edge of their box";
    }
    const std::string referencePath = ReferencePictureFolder() + "/" + name + ".png";
    const std::string newPath = NewPictureFolder() + "/" + name + ".png";
    const std::string diffPath = NewPictureFolder() + "/" + name + ".diff.png";
    // Pictures of an earlier run go first, so that none is left beside a comparison that now
    // passes.
    for (const std::string& old : {newPath, diffPath})
        if (wxFileExists(wxString::FromUTF8(old)))
            wxRemoveFile(wxString::FromUTF8(old));
    wxImage reference;
    if (wxFileExists(wxString::FromUTF8(referencePath))) {
        // Silences wxWidgets' own load errors; an unreadable file then takes the same way as a
        // missing one.
        wxLogNull quiet;
        reference.LoadFile(wxString::FromUTF8(referencePath), wxBITMAP_TYPE_PNG);
    }
    if (!reference.IsOk()) {
        shot.SaveFile(wxString::FromUTF8(newPath), wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << name << ": no reference picture " << referencePath << "; the new picture is " << newPath
                      << " (look at it, then scripts/accept_picture.sh " << name << ")";
        return;
    }
    if (reference.HasAlpha())
        reference.ClearAlpha();
    const PictureDifference d = ComparePictures(reference, shot, ignore);
    // No difference picture is made here, since DifferencePicture indexes both images by one width
    // and height.
    if (d.m_SizeDiffers) {
        shot.SaveFile(wxString::FromUTF8(newPath), wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << name << ": the picture is " << shot.GetWidth() << "x" << shot.GetHeight()
                      << ", its reference " << reference.GetWidth() << "x" << reference.GetHeight()
                      << "; the new picture is " << newPath;
        return;
    }
    if (d.m_Pixels == 0)
        return;
    shot.SaveFile(wxString::FromUTF8(newPath), wxBITMAP_TYPE_PNG);
    DifferencePicture(reference, shot, ignore).SaveFile(wxString::FromUTF8(diffPath), wxBITMAP_TYPE_PNG);
    ADD_FAILURE() << name << ": " << d.m_Pixels << " pixels differ from " << referencePath << " within ("
                  << d.m_Box.x << "," << d.m_Box.y << ") to (" << d.m_Box.GetRight() << "," << d.m_Box.GetBottom()
                  << "); the new picture is " << newPath << ", the differing pixels in red " << diffPath;
}

namespace {

void CollectCarets(wxWindow* top, wxWindow* w, std::vector<wxRect>& out)
{
    wxRect caret;
    if (auto* combo = dynamic_cast<CCombo*>(w))
        caret = combo->CaretRect();
    else if (auto* input = dynamic_cast<CInput*>(w))
        caret = wxRect(input->m_CaretX, 4, 2, 14);
    if (!caret.IsEmpty()) {
        // From screen to picture coordinates: with the top window at (100, 50) and the control at
        // (120, 90), the caret moves by (20, 40).
        caret.Offset(w->GetScreenPosition() - top->GetScreenPosition());
        out.push_back(caret);
    }
    for (wxWindow* child : w->GetChildren())
        CollectCarets(top, child, out);
}

} // namespace

std::vector<wxRect> BlinkingCarets(wxWindow* window)
{
    std::vector<wxRect> out;
    CollectCarets(window, window, out);
    return out;
}

void ExpectWindowPicture(wxWindow* window, const std::string& name, bool keepPointer)
{
    const wxImage shot = WindowPicture(window, keepPointer);
    // The caret rectangles fit the shot because both count from the window's top left corner on
    // the screen.
    ExpectReferencePicture(shot, name, BlinkingCarets(window));
}

} // namespace guitest
