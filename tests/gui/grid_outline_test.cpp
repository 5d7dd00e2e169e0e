// The outlined numbers and labels of the grid cells: drawn as two renderings
// of the text copied around, they must give the pixels of the text drawn
// nine times, on every cell ground and on a clear one, whether the grid's
// fonts have learnt their glyphs (the renderings then come from the glyphs
// kept) or not yet.
#include "gui_fixture.h"

#include "pages/icon_logic.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "ui/globals.h"
#include "ui/glyph_text.h"

#include <wx/dcmemory.h>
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

// An outlined text of a page: the medias boxes' titles and the scores on
// the IMDb icon, each in its font and colours, with the order its nine
// drawings used to take (across the rows first, or down the columns).
struct PageText {
    std::string tag;
    wxFont font;
    wxString text;
    wxColour outline, colour;
    bool columnsFirst;
};

// The text drawn by DrawOutlinedText, or nine times as the page drew it,
// at (1, 1) of a bitmap one pixel wider all round than the text, on the
// ground or a clear one.
wxBitmap PageOutlined(const PageText& t, const wxColour* ground, bool byCopies)
{
    wxSize extent;
    {
        wxBitmap probe(1, 1);
        wxMemoryDC m(probe);
        m.SetFont(t.font);
        extent = m.GetTextExtent(t.text);
    }
    wxBitmap bitmap(extent.GetWidth() + 2, extent.GetHeight() + 2, 32);
    if (!ground)
        bitmap.UseAlpha();
    wxMemoryDC m(bitmap);
    if (ground) {
        m.SetBackground(wxBrush(*ground));
        m.Clear();
    }
    m.SetFont(t.font);
    m.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (byCopies) {
        DrawOutlinedText(m, t.text, 1, 1, t.outline, t.colour);
    } else {
        m.SetTextForeground(t.outline);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i || j)
                    m.DrawText(t.text, 1 + (t.columnsFirst ? i : j), 1 + (t.columnsFirst ? j : i));
        m.SetTextForeground(t.colour);
        m.DrawText(t.text, 1, 1);
    }
    m.SelectObject(wxNullBitmap);
    return bitmap;
}

TEST_F(ShellTest, outlined_page_texts_drawn_by_copies_match_the_texts_drawn_nine_times)
{
    const wxFont title = ProgramFont(8).Bold(), scores = ProgramFont(8, true);
    std::vector<PageText> texts;
    for (const char* name : {"Owned Videos", "Existing Videos"})
        texts.push_back({std::string("medias title ") + name, title, name, wxColour(150, 150, 40),
                         wxColour(255, 255, 200), false});
    const auto score = [&](const std::string& tag, const IconScoreText& s) {
        texts.push_back({tag, scores, s.m_Text, wxColour(s.m_Outline[0], s.m_Outline[1], s.m_Outline[2]),
                         wxColour(s.m_Colour[0], s.m_Colour[1], s.m_Colour[2]), true});
    };
    for (int p = 0; p <= 100; ++p)
        score("popularity " + std::to_string(p), PopularityText(p));
    for (int r = 0; r <= 100; ++r)
        score("IMDb rating " + std::to_string(r), ImdbRatingText(r));

    // The medias box's ground, and light, dark and mid grounds of the icon's picture.
    const wxColour grounds[] = {wxColour(203, 221, 243), wxColour(255, 255, 255), wxColour(0, 0, 0),
                                wxColour(120, 96, 40)};
    const bool learntBefore = GridTextsLearnt();
    for (const bool learnt : {true, false}) {
        TheGlyphText().Forget();
        if (learnt) {
            wxBitmap probe(1, 1, 32);
            wxMemoryDC m(probe);
            TheGlyphText().Learn(m, title);
            TheGlyphText().Learn(m, scores);
            ASSERT_TRUE(TheGlyphText().Learnt(title) && TheGlyphText().Learnt(scores));
        }
        const char* fonts = learnt ? " (glyphs learnt)" : " (glyphs not learnt)";
        const long drawnBefore = TheGlyphText().DrawnLines();
        for (const PageText& t : texts) {
            for (const wxColour& ground : grounds) {
                const std::string diff = Difference(PageOutlined(t, &ground, true), PageOutlined(t, &ground, false));
                EXPECT_TRUE(diff.empty()) << t.tag << " on " << ground.GetAsString().utf8_string() << fonts << ": "
                                          << diff;
            }
            const std::string diff = Difference(PageOutlined(t, nullptr, true), PageOutlined(t, nullptr, false));
            EXPECT_TRUE(diff.empty()) << t.tag << " on a clear ground" << fonts << ": " << diff;
        }
        const long drawn = TheGlyphText().DrawnLines() - drawnBefore;
        if (learnt)
            EXPECT_GE(drawn, static_cast<long>(2 * 5 * texts.size()));
        else
            EXPECT_EQ(drawn, 0);
    }
    // The glyphs as they were.
    ForgetGridTexts();
    if (learntBefore)
        LearnGridTexts();
}

} // namespace
