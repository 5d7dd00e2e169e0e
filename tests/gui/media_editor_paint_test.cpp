// The video editor's paint plan drawn on a real device context: the band's
// and the panel's tiles, the separator in the colours of the frame's state,
// the corner marks, the frame lines and labels, and a plain fill where a
// background bitmap failed to load.
#include "pages/media_editor_paint.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

namespace {

wxBitmap Solid(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

const MediaEditorMeasures& Measures()
{
    static const MediaEditorMeasures m = MeasureMediaEditor(
        [](const wxString& s) { return 6 * static_cast<int>(s.length()); },
        [](const wxString& s) { return 7 * static_cast<int>(s.length()); }, 13);
    return m;
}

CEditorContent OwnedPack()
{
    CEditorContent c;
    c.m_Mode = ViewOwnedPack;
    c.m_EditedPackRow = 1;
    c.m_ElementCount = 2;
    c.m_EditView.resize(3);
    c.m_CurrentElement = 1;
    c.m_MediaTypeText = "DVD";
    c.m_StudioText = "Studio";
    return c;
}

wxImage Paint(const MediaEditorLayout& layout, bool enabled, const wxBitmap& panelTile, const wxBitmap& bandTile)
{
    wxBitmap canvas(kEditorPanelWidth, layout.m_PanelHeight, 24);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        MediaEditorPaintInput input;
        input.m_Enabled = enabled;
        input.m_TileWidth = panelTile.IsOk() ? panelTile.GetWidth() : 0;
        input.m_TileHeight = panelTile.IsOk() ? panelTile.GetHeight() : 0;
        input.m_ValueWidth = [&dc](const wxString& text) { return dc.GetTextExtent(text).GetWidth(); };
        const wxFont normal(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
        const wxFont bold(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold());
        PaintMediaEditorPlan(dc, MakeMediaEditorPaintPlan(layout, input), panelTile, bandTile, bold, normal);
    }
    return canvas.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(MediaEditorDrawing, a_pack_band_is_drawn_above_its_separator_in_the_frame_state)
{
    MediaEditorEnvironment env;
    env.m_Measures = &Measures();
    const MediaEditorLayout layout = LayOutMediaEditor(OwnedPack(), env);
    const int d = layout.m_PackBandBottom;
    ASSERT_GT(d, 100);
    const wxColour panel(200, 220, 240), band(240, 230, 200);
    const wxBitmap panelTile = Solid(64, 40, panel), bandTile = Solid(64, 40, band);

    const wxImage on = Paint(layout, true, panelTile, bandTile);
    EXPECT_EQ(At(on, 300, 2), band);
    EXPECT_EQ(At(on, 300, d - 1), band);
    EXPECT_EQ(At(on, 300, d), wxColour(102, 102, 126));
    EXPECT_EQ(At(on, 300, d + 1), wxColour(252, 252, 253));
    EXPECT_EQ(At(on, 300, d + 2), wxColour(168, 169, 187));
    EXPECT_EQ(At(on, 300, d + 3), wxColour(102, 102, 126));
    EXPECT_EQ(At(on, 300, d + 8), panel);
    EXPECT_EQ(At(on, 300, layout.m_PanelHeight - 1), panel);
    // The corner marks below the band, at the panel's four corners.
    const wxColour corner(238, 46, 104);
    EXPECT_EQ(At(on, 1, d + 9), corner);
    EXPECT_EQ(At(on, 602, d + 9), corner);
    EXPECT_EQ(At(on, 1, layout.m_PanelHeight - 5), corner);
    EXPECT_EQ(At(on, 5, layout.m_PanelHeight - 1), corner);
    // The left side of the "Pack Studio" frame, in the frame colour.
    const int studio = 64;
    EXPECT_EQ(At(on, 10, studio + 20), wxColour(19, 117, 215));
    EXPECT_EQ(At(on, 593, studio + 20), wxColour(19, 117, 215));

    // Deactivated, the separator takes the lighter colours.
    const wxImage off = Paint(layout, false, panelTile, bandTile);
    EXPECT_EQ(At(off, 300, d), wxColour(201, 201, 215));
    EXPECT_EQ(At(off, 300, d + 1), wxColour(251, 252, 253));
    EXPECT_EQ(At(off, 300, d + 2), wxColour(251, 252, 253));
    EXPECT_EQ(At(off, 300, d + 3), wxColour(201, 201, 215));
}

TEST(MediaEditorDrawing, backgrounds_that_did_not_load_are_filled)
{
    MediaEditorEnvironment env;
    env.m_Measures = &Measures();
    const MediaEditorLayout layout = LayOutMediaEditor(OwnedPack(), env);
    const wxColour fill(kEditorMissingTileColour.r, kEditorMissingTileColour.g, kEditorMissingTileColour.b);
    // Neither bitmap: the tile step is 0 and both areas are filled.
    const wxImage none = Paint(layout, true, wxBitmap(), wxBitmap());
    EXPECT_EQ(At(none, 300, 2), fill);
    EXPECT_EQ(At(none, 300, layout.m_PanelHeight - 1), fill);
    // Only the band's bitmap missing: its tiles are filled, the panel tiled.
    const wxColour panel(200, 220, 240);
    const wxImage bandless = Paint(layout, true, Solid(64, 40, panel), wxBitmap());
    EXPECT_EQ(At(bandless, 300, 2), fill);
    EXPECT_EQ(At(bandless, 300, layout.m_PackBandBottom + 8), panel);
}

}  // namespace
