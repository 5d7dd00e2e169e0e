// Pictures of the screen judged against reviewed reference pictures
// (tests/data/screens/NAME.png). A picture that differs fails its test and
// leaves the new picture and a picture of the differing pixels in the
// build's test output folder (output/pictures/NAME.png and NAME.diff.png);
// scripts/accept_picture.sh copies a new picture over its reference once a
// person has looked at it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace guitest {

// Every picture is taken on the same Xvfb screen (1280x1024, 24 bits) with
// the program's own fonts, so pixels repeat exactly from run to run. A
// channel may still differ by this much, for the rounding of antialiased
// text between builds of the font renderer; a pixel further off is a
// difference, and one difference fails.
inline constexpr int PictureChannelTolerance = 8;

// Where a picture's differing pixels end up: their count and the rectangle
// around them (empty when the pictures match).
struct PictureDifference {
    int m_Pixels = 0;
    wxRect m_Box;
    bool m_SizeDiffers = false;
};

// The pixels of a part of the screen as the X server shows them, after the
// pointer was moved out of the way (no hover look, no tool tip) unless
// `keepPointer`, and after pending paints ran.
wxImage ScreenPicture(const wxRect& screenRect, bool keepPointer = false);
// The pixels of a window (client area and all) on the screen.
wxImage WindowPicture(wxWindow* window, bool keepPointer = false);
// The union of the windows' screen rectangles: a window with its open list
// or menu.
wxRect ScreenRectOf(const std::vector<wxWindow*>& windows);

// Compares two pictures pixel by pixel (rectangles in `ignore` are left
// out: a blinking caret).
PictureDifference ComparePictures(const wxImage& reference, const wxImage& shot, const std::vector<wxRect>& ignore = {});

// Fails the test when the picture differs from its reference or there is
// none yet, and then writes the new picture and its difference picture.
void ExpectReferencePicture(const wxImage& shot, const std::string& name, const std::vector<wxRect>& ignore = {});

// The blinking carets of the search boxes and combo boxes in the window,
// in the window's own coordinates: left out of its comparisons.
std::vector<wxRect> BlinkingCarets(wxWindow* window);

// The window's picture (pointer moved away unless `keepPointer`) against
// its reference, its carets left out.
void ExpectWindowPicture(wxWindow* window, const std::string& name, bool keepPointer = false);

// The folder of the new and difference pictures, and that of the references.
std::string NewPictureFolder();
std::string ReferencePictureFolder();

} // namespace guitest
