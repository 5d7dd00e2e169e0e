// Lines drawn from the glyphs kept once come out with the pixels and the
// widths the toolkit's own text drawing gives them, and what that way cannot
// draw it refuses, drawing nothing.
#include "tests/gui/gui_fixture.h"

#include "app/textkeys.h"
#include "app/schema.h"
#include "ui/glyph_text.h"
#include "ui/scrolled_window.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <string>
#include <vector>

using namespace guitest;

namespace {

class GlyphTextTest : public ShellTest {};

constexpr int Width = 420, Height = 32;

// A ground of that colour, or a clear one (a stamp's) when none is given.
wxBitmap Ground(const wxColour* colour)
{
    if (colour) {
        wxBitmap bitmap(Width, Height, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(*colour));
        dc.Clear();
        return bitmap;
    }
    wxBitmap bitmap(Width, Height, 32);
    bitmap.UseAlpha();
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxTRANSPARENT_BRUSH);
    dc.Clear();
    return bitmap;
}

struct Line {
    wxString text;
    wxColour colour;
    int x, y;
};

// The lines drawn one after another on the ground, by the toolkit or from
// the glyphs; `refused` counts the lines the glyphs would not draw.
wxImage DrawLines(GlyphText* glyphs, const wxFont& font, const std::vector<Line>& lines, const wxColour* ground,
                  int* refused = nullptr, const wxRect* clip = nullptr)
{
    wxBitmap bitmap = Ground(ground);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(font);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (clip)
            dc.SetClippingRegion(*clip);
        for (const Line& line : lines) {
            if (glyphs) {
                if (!glyphs->Draw(dc, font, line.text, line.colour, line.x, line.y) && refused)
                    ++*refused;
            } else {
                dc.SetTextForeground(line.colour);
                DrawRowText(dc, line.text, line.x, line.y);
            }
        }
    }
    return bitmap.ConvertToImage();
}

// Whether the text holds letters that Tahoma joins into one glyph.
bool HasLigature(const wxString& text)
{
    return text.Contains("fi") || text.Contains("fl");
}

TEST_F(GlyphTextTest, lines_come_out_with_the_toolkits_pixels_and_widths)
{
    // Kerned pairs, capitals, digits, accented letters, punctuation, and
    // every title of the sample database.
    std::vector<wxString> texts = {"AVATAR", "To Wa Yo Ty", "Yesterday's Fall, (A)", "1982",
                                   latin1::ToWx("Caf\xe9 \xc6sop \xd8resund \xdf\xfc\xf1"), "Fifth Floor",
                                   "  two  spaces ", "L'Ann\u00e9e \"quoted\" [x] <y>", "W.W.W.", "7%"};
    BindSampleDatabase();
    // Titles from all over the database: some hundreds.
    const int step = std::max(1, MovieTable.GetSize() / 400);
    for (int m = 1; m < MovieTable.GetSize(); m += step)
        texts.push_back(latin1::ToWx(col::Title(MovieTable[m])));
    ASSERT_GT(texts.size(), 100u);
    const wxColour blue(0, 51, 204), shadow(120, 140, 170), white(255, 255, 255);
    const wxColour plain(204, 224, 244);
    GlyphText glyphs;
    int checked = 0, ligatures = 0;
    // The grid's two fonts.
    for (const wxFont& font : {ProgramFont(8), ProgramFont(8, true)}) {
        wxBitmap probe(1, 1);
        wxMemoryDC measure(probe);
        measure.SetFont(font);
        for (const wxString& text : texts) {
            const std::string tag = std::string(font.GetNativeFontInfoDesc().utf8_str()) + ": " +
                                    std::string(text.utf8_str());
            // A title over its shadow, on a cell's ground and on a clear one.
            const std::vector<Line> lines = {{text, shadow, 4, 6}, {text, blue, 3, 5}};
            for (const wxColour* ground : {&plain, &white, static_cast<const wxColour*>(nullptr)}) {
                int refused = 0;
                const wxImage drawn = DrawLines(&glyphs, font, lines, ground, &refused);
                if (HasLigature(text)) {
                    // Pango joins these letters into one glyph: left to it.
                    EXPECT_EQ(refused, 2) << tag;
                    continue;
                }
                ASSERT_EQ(refused, 0) << tag;
                EXPECT_EQ(DifferingPixels(drawn, DrawLines(nullptr, font, lines, ground)), 0) << tag;
            }
            if (HasLigature(text)) {
                EXPECT_EQ(glyphs.Width(measure, font, text), -1) << tag;
                ++ligatures;
                continue;
            }
            EXPECT_EQ(glyphs.Width(measure, font, text), measure.GetTextExtent(text).GetWidth()) << tag;
            EXPECT_EQ(glyphs.Extent(measure, font, text), measure.GetTextExtent(text)) << tag;
            ++checked;
        }
    }
    EXPECT_EQ(checked + ligatures, 2 * static_cast<int>(texts.size()));
    EXPECT_GT(ligatures, 0);
    EXPECT_GT(checked, ligatures * 5);
    // Once learnt, a line is drawn without a layout of its own.
    const long learnt = glyphs.LearntLines();
    DrawLines(&glyphs, ProgramFont(8, true), {{texts.back(), blue, 3, 5}}, &plain);
    EXPECT_EQ(glyphs.LearntLines(), learnt);
}

TEST_F(GlyphTextTest, a_clip_holds_and_what_cannot_be_drawn_is_refused_with_nothing_drawn)
{
    const wxColour blue(0, 51, 204), plain(204, 224, 244);
    GlyphText glyphs;
    const wxFont bold = ProgramFont(8, true);
    // A clip rectangle cuts the line where the toolkit's clip cuts it.
    const wxRect clip(20, 0, 31, 12);
    const std::vector<Line> line = {{"Clipped Title", blue, 3, 5}};
    int refused = 0;
    EXPECT_EQ(DifferingPixels(DrawLines(&glyphs, bold, line, &plain, &refused, &clip),
                          DrawLines(nullptr, bold, line, &plain, nullptr, &clip)),
              0);
    EXPECT_EQ(refused, 0);

    const wxImage empty = DrawLines(nullptr, bold, {}, &plain);
    struct Case {
        const char* tag;
        wxFont font;
        wxString text;
    };
    wxFont underlined = bold;
    underlined.SetUnderlined(true);
    const Case cases[] = {
        {"an underlined font", underlined, "Owned"},
        {"a control character", bold, "Tab\there"},
        {"a character beyond Latin-1", bold, wxString::FromUTF8("Euro \xe2\x82\xac")},
    };
    for (const Case& c : cases) {
        int n = 0;
        const wxImage drawn = DrawLines(&glyphs, c.font, {{c.text, blue, 3, 5}}, &plain, &n);
        EXPECT_EQ(n, 1) << c.tag;
        EXPECT_EQ(DifferingPixels(drawn, empty), 0) << c.tag;
        wxBitmap probe(1, 1);
        wxMemoryDC measure(probe);
        EXPECT_EQ(glyphs.Width(measure, c.font, c.text), -1) << c.tag;
    }
    // A scaled DC is left to the toolkit too.
    wxBitmap bitmap = Ground(&plain);
    {
        wxMemoryDC dc(bitmap);
        dc.SetUserScale(2, 2);
        EXPECT_FALSE(glyphs.Draw(dc, bold, "Scaled", blue, 3, 5));
    }
    EXPECT_EQ(DifferingPixels(bitmap.ConvertToImage(), empty), 0);
}

// A stamp's pixels copied into a page land as the stamp's bitmap drawn
// there does: a clear stamp with its text over the ground, an opaque one in
// place of it, a clip cutting both where it cuts the bitmap.
TEST_F(GlyphTextTest, a_copy_of_a_bitmap_lands_as_the_bitmap_drawn_there)
{
    const wxColour blue(0, 51, 204), shadow(120, 140, 170), plain(204, 224, 244), white(255, 255, 255);
    const wxFont bold = ProgramFont(8, true);
    struct Stamp {
        const char* tag;
        bool clear;
    };
    for (const Stamp& kind : {Stamp{"clear", true}, Stamp{"opaque", false}}) {
        wxBitmap stamp = Ground(kind.clear ? nullptr : &white);
        PixelCopy copy;
        {
            wxMemoryDC m(stamp);
            m.SetFont(bold);
            m.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            m.SetTextForeground(shadow);
            DrawRowText(m, "Shadowed Title", 1, 1);
            m.SetTextForeground(blue);
            DrawRowText(m, "Shadowed Title", 0, 0);
            ASSERT_TRUE(CopyPixels(m, copy)) << kind.tag;
        }
        EXPECT_EQ(copy.m_Opaque, !kind.clear) << kind.tag;
        const wxRect clip(30, 2, 40, 9);
        for (const wxRect* c : {static_cast<const wxRect*>(nullptr), &clip}) {
            for (const wxPoint at : {wxPoint(5, 7), wxPoint(-20, -3), wxPoint(Width - 50, Height - 6)}) {
                wxBitmap byBitmap = Ground(&plain), byCopy = Ground(&plain);
                {
                    wxMemoryDC dc(byBitmap);
                    if (c)
                        dc.SetClippingRegion(*c);
                    dc.DrawBitmap(stamp, at.x, at.y, true);
                }
                {
                    wxMemoryDC dc(byCopy);
                    if (c)
                        dc.SetClippingRegion(*c);
                    ASSERT_TRUE(BlitPixels(dc, copy, at.x, at.y)) << kind.tag;
                }
                EXPECT_EQ(DifferingPixels(byCopy.ConvertToImage(), byBitmap.ConvertToImage()), 0)
                    << kind.tag << " at " << at.x << "," << at.y << (c ? " clipped" : "");
            }
        }
    }
}

} // namespace
