// Lines of text drawn onto a drawing context's pixels from glyph masks kept
// once per glyph, at the places Pango gives their glyphs. A long scroll of
// the grid draws dozens of new title lines in every frame it passes
// through, and the toolkit's text drawing lays each one out anew (itemizing,
// shaping, line breaking, a cairo glyph run of its own), which cost several
// times the few hundred pixels a line covers.
//
// What a line looks like is learnt from Pango itself: the first line that
// holds a pair of characters not seen yet is laid out as the toolkit would
// lay it out on that context, and each glyph's advance is kept for its
// character and the character after it (kerning is a matter of pairs); each
// glyph's mask is rendered once by cairo with the font's own options. The
// masks of a line are added up as cairo adds overlapping glyphs and blended
// with cairo's rounding, so a line comes out with the pixels the toolkit's
// own drawing gives it (the tests compare the two).
//
// GUI thread only.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxDC;
typedef struct _cairo cairo_t;

class GlyphText {
public:
    GlyphText();
    ~GlyphText();
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

    // Draws the one-line text at (x, y), its top left as wxDC::DrawText
    // takes it, in the font and colour. False, with nothing drawn, when this
    // way cannot draw it: a DC that is not a cairo image of 24 or 32 bits
    // clipped to one rectangle at most, with no transformation but a shift,
    // an underlined font, a character outside Latin-1 or a control, or a
    // line Pango does not shape glyph for character (a ligature, a mark, a
    // fallback font). The caller then draws it the toolkit's way.
    bool Draw(wxDC& dc, const wxFont& font, const wxString& text, const wxColour& colour, int x, int y);

    // The text's width as wxDC::GetTextExtent gives it on that DC, from the
    // advances kept (a line whose pairs are not known yet is laid out once
    // to learn them); -1 where Draw would refuse the text.
    int Width(wxDC& dc, const wxFont& font, const wxString& text);
    // The same with the height, as wxDC::GetTextExtent gives both; -1, -1
    // where Draw would refuse the text.
    wxSize Extent(wxDC& dc, const wxFont& font, const wxString& text);

    // Learns, on the DC (a cairo image), the pairs of characters that most
    // lines are made of in the font, which the font's first line would
    // otherwise learn: one layout of a long line.
    void Learn(wxDC& dc, const wxFont& font);
    // Whether that font (this very one, a copy of it, or one of the same
    // description) has learnt them.
    bool Learnt(const wxFont& font);
    // Drops every face learnt.
    void Forget();

    // Lines drawn this way, and lines laid out to learn their glyphs.
    long DrawnLines() const { return m_Drawn; }
    long LearntLines() const { return m_Learnt; }

private:
    struct Face;
    struct Placed;
    Face* FaceOf(const wxFont& font);
    // The face with every pair of the text learnt (on the DC's cairo context
    // cr) and the text's characters in m_Chars; null where the text does
    // not suit.
    Face* Ready(cairo_t* cr, const wxFont& font, const wxString& text);
    // The width of the text Ready took, in pixels.
    int LineWidth(const Face& face) const;

    static constexpr int MaxFaces = 6;
    std::unique_ptr<Face> m_Faces[MaxFaces];
    wxFont m_Fonts[MaxFaces];
    wxString m_Keys[MaxFaces];
    int m_FaceCount = 0;
    int m_Generation = 0; // TextResolutionGeneration of the faces kept
    std::vector<int> m_Chars;
    std::vector<Placed> m_Placed;
    long m_Drawn = 0;
    long m_Learnt = 0;
};

// The one the grids share.
GlyphText& TheGlyphText();

// Sets the pixels of the top `height` rows of the DC's cairo image to zero,
// as a new bitmap's are (rows below that were never drawn on); false, with
// nothing done, where the DC is no cairo image of 24 or 32 bits.
bool ClearPixels(wxDC& dc, int height);

// Fills the rectangle with the colour straight in the DC's pixels, as a
// fill of whole pixels on it with no pen comes out, for the many small
// fills of a page of new cells; false, with nothing drawn, where the DC is
// not a cairo image that allows it (see GlyphText::Draw), and the caller
// fills it through the DC.
bool FillPixels(wxDC& dc, int x, int y, int width, int height, const wxColour& colour);

// The rectangles a DC on cairo draws within, in its own coordinates, when
// its clip is a list of them (a paint's region, of which the toolkit tells
// the window only the box); empty when it has no such clip or is no cairo
// DC.
std::vector<wxRect> ClipRectangles(wxDC& dc);

// What a small bitmap drawn once holds (a text stamp), kept beside it as its
// cairo image holds it (premultiplied), so that the many copies a page of
// new cells makes of it cost no pattern and no composite setup each.
struct PixelCopy {
    int m_Width = 0, m_Height = 0;
    bool m_Opaque = true; // every pixel covers: a copy replaces the ground
    std::vector<uint32_t> m_Pixels;
};
// The pixels the DC has drawn, or false where it is no cairo image.
bool CopyPixels(wxDC& dc, PixelCopy& copy);
// Draws the copy at (x, y) as wxDC::DrawBitmap draws its bitmap there (over
// the ground by its alpha); false, with nothing drawn, where the DC is not
// a cairo image that allows it (see FillPixels).
bool BlitPixels(wxDC& dc, const PixelCopy& copy, int x, int y);

// Draws the one-line text in the DC's font at (x, y) with a one-pixel
// outline: the text in the outline colour at the eight places around it,
// then in its colour at its own, with the pixels of those nine drawings.
// The text is rendered once in each colour (from the glyphs kept, where
// the font has learnt them) and copied into place: a window's first paint
// would otherwise lay the line out nine times.
void DrawOutlinedText(wxDC& dc, const wxString& text, int x, int y, const wxColour& outline, const wxColour& colour);
// The same in the font given, whose extent of the text (as
// wxDC::GetTextExtent gives it) the caller knows already: the grids keep
// the extents of their texts, and measuring a line lays it out.
void DrawOutlinedText(wxDC& dc, const wxFont& font, const wxSize& extent, const wxString& text, int x, int y,
                      const wxColour& outline, const wxColour& colour);
