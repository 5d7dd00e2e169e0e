// The reference pictures hold no glyph cut at the window's edge: a text
// placed for Tahoma's metrics and drawn in a face of another ascent would
// leave its dark ink in the first or last row or column of the window.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Text ink: near black. The frames of the windows are lighter greys, blues
// and reds.
bool Ink(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 90;
}

TEST(ReferenceInk, no_reference_picture_shows_text_ink_on_its_edge)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(testsupport::DataPath("screens"))) {
        if (entry.path().extension() != ".png")
            continue;
        wxImage image;
        ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(entry.path().string()), wxBITMAP_TYPE_PNG)) << entry.path();
        ++pictures;
        const int w = image.GetWidth(), h = image.GetHeight();
        std::string where;
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1})
                if (Ink(image, x, y))
                    where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1})
                if (Ink(image, x, y))
                    where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        EXPECT_EQ(where, "") << entry.path().filename().string() << ": ink on the edge at" << where.substr(0, 300);
    }
    EXPECT_GT(pictures, 40);
}

} // namespace
