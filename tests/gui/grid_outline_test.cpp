// The outlined numbers and labels of the grid cells: drawn as two renderings
// of the text copied around, they must give the pixels of the text drawn
// nine times, on every cell ground and on a clear one, whether the grid's
// fonts have learnt their glyphs (the renderings then come from the glyphs
// kept) or not yet.
#include "gui_fixture.h"

#include "search/cell_texts.h"
#include "search/grid.h"
#include "ui/glyph_text.h"

#include <wx/image.h>

#include <string>
#include <vector>

namespace {

using namespace guitest;

struct Sample {
    wxString text;
    bool bold;
    OutlinedColours colours;
};

std::string Difference(const wxBitmap& a, const wxBitmap& b)
{
    if (a.GetSize() != b.GetSize())
        return "sizes differ";
    const wxImage ia = a.ConvertToImage(), ib = b.ConvertToImage();
    for (int y = 0; y < ia.GetHeight(); ++y)
        for (int x = 0; x < ia.GetWidth(); ++x) {
            const bool alpha = ia.HasAlpha() && ib.HasAlpha() && ia.GetAlpha(x, y) != ib.GetAlpha(x, y);
            if (alpha || ia.GetRed(x, y) != ib.GetRed(x, y) || ia.GetGreen(x, y) != ib.GetGreen(x, y) ||
                ia.GetBlue(x, y) != ib.GetBlue(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return std::string();
}

TEST_F(ShellTest, outlined_texts_drawn_by_copies_match_the_texts_drawn_nine_times)
{
    std::vector<Sample> samples;
    for (int p = 0; p <= 100; ++p)
        samples.push_back({wxString::Format("%d%%", p), false, PopularityColours(p)});
    for (int r = 0; r <= 100; r += 1)
        samples.push_back({RatingText(r), false, RatingColours(r)});
    samples.push_back({"series", true, {gridcolours::SeriesOutline, gridcolours::SeriesRed}});

    const GridRgb grounds[] = {gridcolours::Plain, gridcolours::Shaded, gridcolours::Hover, gridcolours::Placeholder};
    const bool learntBefore = GridTextsLearnt();
    int compared = 0;
    for (const bool learnt : {true, false}) {
        ForgetGridTexts();
        if (learnt)
            LearnGridTexts();
        ASSERT_EQ(GridTextsLearnt(), learnt);
        const char* fonts = learnt ? " (glyphs learnt)" : " (glyphs not learnt)";
        const long drawnBefore = TheGlyphText().DrawnLines();
        for (const Sample& s : samples) {
            for (const GridRgb& ground : grounds) {
                const wxBitmap copies =
                    OutlinedTextForTest(s.text, s.bold, s.colours.m_Outline, s.colours.m_Text, &ground, true);
                const wxBitmap texts =
                    OutlinedTextForTest(s.text, s.bold, s.colours.m_Outline, s.colours.m_Text, &ground, false);
                const std::string diff = Difference(copies, texts);
                EXPECT_TRUE(diff.empty()) << s.text << " on " << int(ground.r) << "," << int(ground.g) << ","
                                          << int(ground.b) << fonts << ": " << diff;
                ++compared;
            }
            const wxBitmap copies = OutlinedTextForTest(s.text, s.bold, s.colours.m_Outline, s.colours.m_Text, nullptr, true);
            const wxBitmap texts = OutlinedTextForTest(s.text, s.bold, s.colours.m_Outline, s.colours.m_Text, nullptr, false);
            const std::string diff = Difference(copies, texts);
            EXPECT_TRUE(diff.empty()) << s.text << " on a clear ground" << fonts << ": " << diff;
        }
        // Learnt, the renderings come from the glyphs kept, not from the toolkit.
        if (learnt) {
            EXPECT_GT(TheGlyphText().DrawnLines() - drawnBefore, static_cast<long>(samples.size()));
        }
    }
    // The fonts as they were.
    ForgetGridTexts();
    if (learntBefore)
        LearnGridTexts();
    EXPECT_GT(compared, 1600);
}

} // namespace
