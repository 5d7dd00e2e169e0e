// GlyphText: Pango's glyph places learnt once a pair of characters, cairo's
// glyph masks rendered once a glyph, and cairo's blending done in place.
#include "ui/glyph_text.h"

#include "ui/globals.h"
#include "ui/scrolled_window.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Chars = 256;      // Latin-1
constexpr int LineEnd = Chars;  // the "next character" of a line's last one
constexpr int16_t Unknown = INT16_MIN;
constexpr int16_t Ligature = INT16_MIN + 1; // the pair is one glyph

// A glyph's coverage, placed from the pen's point on the baseline.
struct Mask {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

// a * b / 255 rounded as pixman rounds it.
inline uint32_t Mul(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// A premultiplied pixel over another, as pixman's over rounds it.
inline uint32_t Over(uint32_t s, uint32_t d)
{
    const uint32_t sa = s >> 24;
    if (sa == 255)
        return s;
    uint32_t out = 0;
    for (int b = 0; b < 4; ++b) {
        const uint32_t v = ((s >> (8 * b)) & 0xFF) + Mul((d >> (8 * b)) & 0xFF, 255 - sa);
        out |= std::min<uint32_t>(v, 255) << (8 * b);
    }
    return out;
}

// cairo places a glyph at its position rounded half up.
inline int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The glyph's mask as cairo renders it with the font's own options, or an
// empty mask for a glyph that covers nothing (a space). False when the font
// renders in colour or by subpixels, which a mask cannot carry: checked by
// rendering the glyph black on white, which must give 255 - coverage in
// every channel.
bool RenderMask(cairo_scaled_font_t* font, uint32_t glyph, Mask& mask)
{
    cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &g, 1, &extents);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS)
        return false;
    if (extents.width <= 0 || extents.height <= 0) {
        mask = Mask();
        return true;
    }
    // A margin around the ink box, which hinting may move a pixel.
    const int ox = 4 - static_cast<int>(std::floor(extents.x_bearing));
    const int oy = 4 - static_cast<int>(std::floor(extents.y_bearing));
    const int w = static_cast<int>(std::ceil(extents.width)) + 9;
    const int h = static_cast<int>(std::ceil(extents.height)) + 9;
    if (w > 512 || h > 512)
        return false;
    g.x = ox;
    g.y = oy;
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    for (cairo_surface_t* s : {a8, rgb}) {
        cairo_t* c = cairo_create(s);
        if (s == rgb) {
            cairo_set_source_rgb(c, 1, 1, 1);
            cairo_paint(c);
            cairo_set_source_rgb(c, 0, 0, 0);
        }
        cairo_set_scaled_font(c, font);
        cairo_show_glyphs(c, &g, 1);
        cairo_destroy(c);
        cairo_surface_flush(s);
    }
    bool ok = cairo_surface_status(a8) == CAIRO_STATUS_SUCCESS && cairo_surface_status(rgb) == CAIRO_STATUS_SUCCESS;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    const unsigned char* ad = cairo_image_surface_get_data(a8);
    const unsigned char* rd = cairo_image_surface_get_data(rgb);
    const int as = cairo_image_surface_get_stride(a8), rs = cairo_image_surface_get_stride(rgb);
    for (int y = 0; ok && y < h; ++y) {
        const uint32_t* rrow = reinterpret_cast<const uint32_t*>(rd + y * rs);
        for (int x = 0; x < w; ++x) {
            const uint32_t m = ad[y * as + x];
            const uint32_t p = rrow[x] & 0xFFFFFF;
            const uint32_t v = Mul(255, 255 - m);
            if (p != (v << 16 | v << 8 | v)) {
                ok = false;
                break;
            }
            if (m) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (ok) {
        mask = Mask();
        if (x1 >= 0) {
            mask.left = x0 - ox;
            mask.top = y0 - oy;
            mask.width = x1 - x0 + 1;
            mask.height = y1 - y0 + 1;
            mask.alpha.resize(static_cast<size_t>(mask.width) * mask.height);
            for (int y = 0; y < mask.height; ++y)
                std::memcpy(&mask.alpha[static_cast<size_t>(y) * mask.width], ad + (y0 + y) * as + x0, mask.width);
        }
    }
    cairo_surface_destroy(a8);
    cairo_surface_destroy(rgb);
    return ok;
}


// The DC's cairo image, its shift and the part of it that drawing may reach
// (the surface within the clip); false where the DC is no cairo image of 24
// or 32 bits, transforms more than by whole pixels, or clips to more than
// one rectangle.
struct Target {
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;
    int dx = 0, dy = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What of the rectangle (x, y, width, height) the drawing may reach, in the
// surface's pixels, with those pixels ready to be written.
struct Reach {
    unsigned char* data = nullptr;
    int stride = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride); }
};

// False when the surface gives no pixels to write; a rectangle that lies
// outside what may be drawn reaches nothing, which is no failure.
bool ReachOf(const Target& t, int x, int y, int width, int height, Reach& r)
{
    r.x0 = std::max(x + t.dx, t.x0);
    r.x1 = std::min(x + t.dx + width, t.x1);
    r.y0 = std::max(y + t.dy, t.y0);
    r.y1 = std::min(y + t.dy + height, t.y1);
    if (r.Empty())
        return true;
    cairo_surface_flush(t.surface);
    r.data = cairo_image_surface_get_data(t.surface);
    r.stride = cairo_image_surface_get_stride(t.surface);
    return r.data != nullptr;
}

} // namespace

std::vector<wxRect> ClipRectangles(wxDC& dc)
{
    std::vector<wxRect> rects;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return rects;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
            const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
            if (x1 > x0 && y1 > y0)
                rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
    }
    cairo_rectangle_list_destroy(clip);
    return rects;
}

namespace {

bool ImageTarget(wxDC& dc, Target& t, bool withClip)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    t.cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!t.cr || cairo_status(t.cr) != CAIRO_STATUS_SUCCESS)
        return false;
    t.surface = cairo_get_target(t.cr);
    if (cairo_surface_get_type(t.surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(t.surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(t.cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0))
        return false;
    t.dx = static_cast<int>(m.x0);
    t.dy = static_cast<int>(m.y0);
    t.x0 = t.y0 = 0;
    t.x1 = cairo_image_surface_get_width(t.surface);
    t.y1 = cairo_image_surface_get_height(t.surface);
    if (!withClip)
        return true;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(t.cr);
    const bool ok = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    if (ok && clip->num_rectangles == 0) {
        t.x1 = t.x0; // nothing of the surface can be drawn on
    } else if (ok) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        t.x0 = std::max(t.x0, static_cast<int>(std::ceil(r.x + t.dx)));
        t.y0 = std::max(t.y0, static_cast<int>(std::ceil(r.y + t.dy)));
        t.x1 = std::min(t.x1, static_cast<int>(std::floor(r.x + r.width + t.dx)));
        t.y1 = std::min(t.y1, static_cast<int>(std::floor(r.y + r.height + t.dy)));
    }
    cairo_rectangle_list_destroy(clip);
    return ok;
}

} // namespace

struct GlyphText::Placed {
    const Mask* mask;
    int x;
};

struct GlyphText::Face {
    PangoFont* font = nullptr; // every glyph learnt comes from it
    int baseline = -1;         // Pango units below the line's top
    int height = -1;           // the line's height in pixels, as the toolkit measures it
    bool unusable = false;     // the font's glyphs cannot be kept as masks
    bool warmed = false;       // the common pairs were learnt
    bool known[Chars] = {};
    uint32_t glyph[Chars] = {};
    // The advance of a character's glyph, in Pango units, by the character
    // that follows it (LineEnd after the last): a row for each character
    // learnt, made when its first pair is (most lines use a few dozen).
    std::unique_ptr<int16_t[]> advance[Chars];
    std::unordered_map<uint32_t, Mask> masks;
    std::vector<uint8_t> line; // the summed masks of the line being drawn

    ~Face()
    {
        if (font)
            g_object_unref(font);
    }

    int16_t Advance(int c, int next) const { return advance[c] ? advance[c][next] : Unknown; }
    int16_t& SetAdvance(int c, int next)
    {
        if (!advance[c]) {
            advance[c].reset(new int16_t[Chars + 1]);
            std::fill(advance[c].get(), advance[c].get() + Chars + 1, Unknown);
        }
        return advance[c][next];
    }

    // Lays the line out as the toolkit's text drawing does on this context
    // and keeps what it shows: each glyph Pango gives a character of, in
    // its place, with its advance before the character after it, and each
    // pair of characters Pango joins into one glyph (a ligature), which
    // leaves every line that holds it to the toolkit. False when the line
    // shows nothing this face can keep (another font, right to left, more
    // than one line, a glyph moved off its place or missing) or holds a
    // ligature.
    bool Learn(cairo_t* cr, const wxFont& wxfont, const std::vector<int>& chars, const wxScopedCharBuffer& utf8)
    {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        // The toolkit lays its texts out at the display's text resolution.
        pango_cairo_context_set_resolution(pango_layout_get_context(layout), DisplayTextDpi());
        pango_layout_context_changed(layout);
        pango_layout_set_font_description(layout, wxfont.GetNativeFontInfo()->description);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        bool ok = pango_layout_get_line_count(layout) == 1;
        // The character that begins at each byte.
        std::vector<int> charAt(utf8.length() + 1, -1);
        for (int k = 0, b = 0; k < static_cast<int>(chars.size()); ++k) {
            charAt[b] = k;
            b += chars[k] < 0x80 ? 1 : 2;
        }
        struct Seen {
            uint32_t glyph;
            int width;
            int first; // the first character of its cluster
        };
        std::vector<Seen> seen;
        PangoFont* runFont = font;
        PangoLayoutLine* line = ok ? pango_layout_get_line_readonly(layout, 0) : nullptr;
        for (GSList* r = line ? line->runs : nullptr; ok && r; r = r->next) {
            const PangoGlyphItem* run = static_cast<const PangoGlyphItem*>(r->data);
            const PangoItem* item = run->item;
            if (item->analysis.level % 2 != 0 || !item->analysis.font || (runFont && item->analysis.font != runFont)) {
                ok = false;
                break;
            }
            runFont = item->analysis.font;
            const PangoGlyphString* glyphs = run->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& gi = glyphs->glyphs[i];
                const int byte = item->offset + glyphs->log_clusters[i];
                const int k = byte >= 0 && byte < static_cast<int>(charAt.size()) ? charAt[byte] : -1;
                if (k < 0 || (!seen.empty() && k <= seen.back().first) || gi.geometry.x_offset != 0 ||
                    gi.geometry.y_offset != 0 || gi.glyph == PANGO_GLYPH_EMPTY || (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
                    gi.geometry.width < INT16_MIN + 2 || gi.geometry.width > INT16_MAX) {
                    ok = false;
                    break;
                }
                seen.push_back({gi.glyph, gi.geometry.width, k});
            }
        }
        ok = ok && !seen.empty() && seen.front().first == 0;
        const int baselineNow = pango_layout_get_baseline(layout);
        if (ok && baseline >= 0 && baselineNow != baseline)
            ok = false;
        int heightNow = 0;
        pango_layout_get_pixel_size(layout, nullptr, &heightNow);
        if (ok && height >= 0 && heightNow != height)
            ok = false;
        const int n = static_cast<int>(chars.size());
        for (size_t g = 0; ok && g < seen.size(); ++g) {
            const int c = chars[seen[g].first];
            const int span = (g + 1 < seen.size() ? seen[g + 1].first : n) - seen[g].first;
            if (span == 1 && known[c] && glyph[c] != seen[g].glyph)
                ok = false; // a glyph that changes with its neighbours
        }
        if (ok && !font) {
            font = runFont;
            g_object_ref(font);
        }
        bool ligature = false;
        if (ok) {
            baseline = baselineNow;
            height = heightNow;
            for (size_t g = 0; g < seen.size(); ++g) {
                const int k = seen[g].first;
                const int nextStart = g + 1 < seen.size() ? seen[g + 1].first : n;
                if (nextStart - k > 1) {
                    SetAdvance(chars[k], chars[k + 1]) = Ligature;
                    ligature = true;
                    continue;
                }
                known[chars[k]] = true;
                glyph[chars[k]] = seen[g].glyph;
                // Before a ligature the advance may be kerned against the
                // joined glyph: only one before a glyph of one character.
                const bool nextSingle = g + 1 >= seen.size() ||
                                        (g + 2 < seen.size() ? seen[g + 2].first : n) - nextStart == 1;
                if (nextSingle)
                    SetAdvance(chars[k], k + 1 < n ? chars[k + 1] : LineEnd) = static_cast<int16_t>(seen[g].width);
            }
        }
        g_object_unref(layout);
        return ok && !ligature;
    }

    // Every pair of the characters most lines are made of, learnt from one
    // layout of a line in which each pair comes once (a de Bruijn sequence):
    // a scroll's first frames would otherwise lay out most of their lines.
    void LearnCommonPairs(cairo_t* cr, const wxFont& wxfont)
    {
        const std::string alphabet =
            " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,'-:!?&()";
        const int a = static_cast<int>(alphabet.size());
        std::vector<int> sequence;
        std::vector<int> word(2 * 2 + 1, 0);
        // The sequence of the Lyndon words whose lengths divide 2, in order.
        std::function<void(int, int)> build = [&](int t, int period) {
            if (t > 2) {
                if (2 % period == 0)
                    for (int j = 1; j <= period; ++j)
                        sequence.push_back(word[j]);
                return;
            }
            word[t] = word[t - period];
            build(t + 1, period);
            for (int j = word[t - period] + 1; j < a; ++j) {
                word[t] = j;
                build(t + 1, t);
            }
        };
        build(1, 1);
        sequence.push_back(sequence.front()); // the pair that closes the cycle
        std::vector<int> chars;
        for (int index : sequence)
            chars.push_back(static_cast<unsigned char>(alphabet[index]));
        LearnLine(cr, wxfont, chars);
        // The accented letters most frequent in names, each beside every
        // character of the alphabet on either side, in a second line.
        chars.clear();
        for (int accented : {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xED, 0xEF, 0xF1, 0xF3,
                             0xF6, 0xF8, 0xFA, 0xFC}) {
            for (char c : alphabet) {
                chars.push_back(accented);
                chars.push_back(static_cast<unsigned char>(c));
            }
            chars.push_back(accented);
        }
        LearnLine(cr, wxfont, chars);
        // And each of them at a line's end, where its advance has no
        // neighbour to be kerned against: a line of its own.
        for (int c = 0x20; c < Chars; ++c)
            if (known[c] && Advance(c, LineEnd) == Unknown)
                LearnLine(cr, wxfont, {c});
    }

    // Learn with the characters as UTF-8, in pieces of a few hundred that
    // overlap by one character, so that every pair of the line is learnt
    // while no layout grows the memory for thousands of characters.
    void LearnLine(cairo_t* cr, const wxFont& wxfont, const std::vector<int>& chars)
    {
        constexpr size_t Piece = 400;
        for (size_t from = 0; from + 1 < chars.size() || from == 0; from += Piece - 1) {
            const size_t to = std::min(chars.size(), from + Piece);
            LearnPiece(cr, wxfont, std::vector<int>(chars.begin() + from, chars.begin() + to));
            if (to == chars.size())
                break;
        }
    }

    bool LearnPiece(cairo_t* cr, const wxFont& wxfont, const std::vector<int>& chars)
    {
        std::string text;
        for (int c : chars) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return Learn(cr, wxfont, chars, wxScopedCharBuffer::CreateNonOwned(text.c_str(), text.size()));
    }

    const Mask* MaskOf(uint32_t id)
    {
        auto it = masks.find(id);
        if (it != masks.end())
            return &it->second;
        Mask mask;
        if (!RenderMask(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)), id, mask)) {
            unusable = true;
            return nullptr;
        }
        return &masks.emplace(id, std::move(mask)).first->second;
    }
};

GlyphText::GlyphText() = default;
GlyphText::~GlyphText() = default;

GlyphText::Face* GlyphText::FaceOf(const wxFont& font)
{
    // Known by the font's shared data (the copy kept holds it), so that the
    // look-up costs no description text; another font of the same
    // description comes to the same face through the text.
    // A face's glyphs are of one text resolution: a changed one starts anew.
    if (m_Generation != TextResolutionGeneration()) {
        Forget();
        m_Generation = TextResolutionGeneration();
    }
    const void* data = font.GetRefData();
    for (int i = 0; i < m_FaceCount; ++i)
        if (m_Fonts[i].GetRefData() == data)
            return m_Faces[i].get();
    const wxString key = font.GetNativeFontInfoDesc();
    for (int i = 0; i < m_FaceCount; ++i)
        if (m_Keys[i] == key)
            return m_Faces[i].get();
    if (m_FaceCount == MaxFaces)
        return nullptr;
    m_Fonts[m_FaceCount] = font;
    m_Keys[m_FaceCount] = key;
    m_Faces[m_FaceCount] = std::make_unique<Face>();
    return m_Faces[m_FaceCount++].get();
}

GlyphText::Face* GlyphText::Ready(cairo_t* cr, const wxFont& font, const wxString& text)
{
    if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
        return nullptr;
    m_Chars.clear();
    for (wxUniChar c : text) {
        const int v = static_cast<int>(c.GetValue());
        if (v < 0x20 || (v >= 0x7F && v < 0xA0) || v >= Chars)
            return nullptr;
        m_Chars.push_back(v);
    }
    Face* face = FaceOf(font);
    if (!face || face->unusable)
        return nullptr;
    if (!face->warmed) {
        face->warmed = true;
        face->LearnCommonPairs(cr, font);
    }
    const size_t n = m_Chars.size();
    for (int pass = 0; pass < 2; ++pass) {
        bool complete = true;
        for (size_t k = 0; k < n; ++k) {
            const int16_t advance = face->Advance(m_Chars[k], k + 1 < n ? m_Chars[k + 1] : LineEnd);
            if (advance == Ligature)
                return nullptr;
            if (!face->known[m_Chars[k]] || advance == Unknown)
                complete = false;
        }
        if (complete)
            return face;
        if (pass == 0) {
            ++m_Learnt;
            if (!face->Learn(cr, font, m_Chars, text.utf8_str()))
                return nullptr;
        }
    }
    return nullptr;
}

int GlyphText::Width(wxDC& dc, const wxFont& font, const wxString& text)
{
    Target t;
    Face* face = ImageTarget(dc, t, false) ? Ready(t.cr, font, text) : nullptr;
    return face ? LineWidth(*face) : -1;
}

wxSize GlyphText::Extent(wxDC& dc, const wxFont& font, const wxString& text)
{
    if (text.empty())
        return font.IsOk() ? wxSize(0, 0) : wxSize(-1, -1); // as the toolkit measures nothing
    Target t;
    Face* face = ImageTarget(dc, t, false) ? Ready(t.cr, font, text) : nullptr;
    if (!face || face->height < 0)
        return wxSize(-1, -1);
    return wxSize(LineWidth(*face), face->height);
}

int GlyphText::LineWidth(const Face& face) const
{
    long pen = 0;
    const size_t n = m_Chars.size();
    for (size_t k = 0; k < n; ++k)
        pen += face.Advance(m_Chars[k], k + 1 < n ? m_Chars[k + 1] : LineEnd);
    // The logical width, rounded as the DC rounds its extents.
    return static_cast<int>(std::lround(pen / static_cast<double>(PANGO_SCALE)));
}

void GlyphText::Learn(wxDC& dc, const wxFont& font)
{
    Target t;
    if (ImageTarget(dc, t, false))
        Ready(t.cr, font, wxString());
}

void GlyphText::Forget()
{
    for (int i = 0; i < m_FaceCount; ++i) {
        m_Faces[i].reset();
        m_Fonts[i] = wxFont();
        m_Keys[i].clear();
    }
    m_FaceCount = 0;
}

bool GlyphText::Learnt(const wxFont& font)
{
    if (!font.IsOk() || m_Generation != TextResolutionGeneration())
        return false;
    const void* data = font.GetRefData();
    for (int i = 0; i < m_FaceCount; ++i)
        if (m_Fonts[i].GetRefData() == data)
            return m_Faces[i]->warmed && !m_Faces[i]->unusable;
    // A font made anew for each paint (a bold of a window's font) comes to
    // its face through its description, as FaceOf finds it.
    if (m_FaceCount == 0)
        return false;
    const wxString key = font.GetNativeFontInfoDesc();
    for (int i = 0; i < m_FaceCount; ++i)
        if (m_Keys[i] == key)
            return m_Faces[i]->warmed && !m_Faces[i]->unusable;
    return false;
}

bool GlyphText::Draw(wxDC& dc, const wxFont& font, const wxString& text, const wxColour& colour, int x, int y)
{
    if (colour.Alpha() != wxALPHA_OPAQUE)
        return false;
    if (text.empty())
        return font.IsOk();
    Target t;
    Face* face = ImageTarget(dc, t, true) ? Ready(t.cr, font, text) : nullptr;
    if (!face)
        return false;
    const std::vector<int>& chars = m_Chars;

    // The glyphs' places in device pixels, and the box of their masks.
    const int dx = t.dx, dy = t.dy;
    const int baseY = Round(y + dy + face->baseline / static_cast<double>(PANGO_SCALE));
    std::vector<Placed>& placed = m_Placed;
    placed.clear();
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    long pen = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        const int c = chars[k];
        const Mask* mask = face->MaskOf(face->glyph[c]);
        if (!mask)
            return false;
        const int gx = Round(x + dx + pen / static_cast<double>(PANGO_SCALE));
        pen += face->Advance(c, k + 1 < chars.size() ? chars[k + 1] : LineEnd);
        if (mask->width == 0)
            continue;
        placed.push_back({mask, gx});
        left = std::min(left, gx + mask->left);
        right = std::max(right, gx + mask->left + mask->width);
        top = std::min(top, baseY + mask->top);
        bottom = std::max(bottom, baseY + mask->top + mask->height);
    }
    ++m_Drawn;
    if (placed.empty())
        return true;

    // The masks added up, as cairo adds the glyphs of one run that overlap.
    const int w = right - left, h = bottom - top;
    face->line.assign(static_cast<size_t>(w) * h, 0);
    for (const Placed& p : placed) {
        const Mask& mask = *p.mask;
        const int ox = p.x + mask.left - left, oy = baseY + mask.top - top;
        for (int row = 0; row < mask.height; ++row) {
            uint8_t* out = &face->line[static_cast<size_t>(oy + row) * w + ox];
            const uint8_t* in = &mask.alpha[static_cast<size_t>(row) * mask.width];
            for (int col = 0; col < mask.width; ++col)
                out[col] = static_cast<uint8_t>(std::min(255, out[col] + in[col]));
        }
    }

    // The colour through the summed mask over the pixels.
    Reach r;
    if (!ReachOf(t, left - t.dx, top - t.dy, right - left, bottom - top, r))
        return false;
    if (r.Empty())
        return true;
    const int x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    const uint32_t channel[4] = {colour.Blue(), colour.Green(), colour.Red(), 255};
    for (int py = y0; py < y1; ++py) {
        uint32_t* row = r.Row(py);
        const uint8_t* cover = face->line.data() + static_cast<size_t>(py - top) * w;
        for (int px = x0; px < x1; ++px) {
            const uint32_t a = cover[px - left];
            if (a == 0)
                continue;
            // The colour through the coverage, premultiplied, over the pixel.
            uint32_t source = 0;
            for (int b = 0; b < 4; ++b)
                source |= Mul(channel[b], a) << (8 * b);
            row[px] = Over(source, row[px]);
        }
    }
    cairo_surface_mark_dirty_rectangle(t.surface, x0, y0, x1 - x0, y1 - y0);
    return true;
}

bool ClearPixels(wxDC& dc, int height)
{
    Target t;
    if (!ImageTarget(dc, t, false))
        return false;
    cairo_surface_flush(t.surface);
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    if (!data)
        return false;
    const int rows = std::clamp(height, 0, t.y1 - t.y0);
    std::memset(data, 0, static_cast<size_t>(cairo_image_surface_get_stride(t.surface)) * rows);
    cairo_surface_mark_dirty(t.surface);
    return true;
}

bool FillPixels(wxDC& dc, int x, int y, int width, int height, const wxColour& colour)
{
    if (colour.Alpha() != wxALPHA_OPAQUE)
        return false;
    Target t;
    if (!ImageTarget(dc, t, true))
        return false;
    // A rectangle given from its other corner fills the same pixels.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    Reach r;
    if (!ReachOf(t, x, y, width, height, r))
        return false;
    if (r.Empty())
        return true;
    const int x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    const uint32_t solid = 0xFFu << 24 | static_cast<uint32_t>(colour.Red()) << 16 |
                           static_cast<uint32_t>(colour.Green()) << 8 | colour.Blue();
    // The fill cairo itself makes of such a rectangle, with the processor's
    // widest stores.
    if (!pixman_fill(r.Row(0), r.stride / 4, 32, x0, y0, x1 - x0, y1 - y0, solid)) {
        for (int py = y0; py < y1; ++py)
            std::fill(r.Row(py) + x0, r.Row(py) + x1, solid);
    }
    cairo_surface_mark_dirty_rectangle(t.surface, x0, y0, x1 - x0, y1 - y0);
    return true;
}

bool CopyPixels(wxDC& dc, PixelCopy& copy)
{
    Target t;
    if (!ImageTarget(dc, t, false))
        return false;
    cairo_surface_flush(t.surface);
    const unsigned char* data = cairo_image_surface_get_data(t.surface);
    if (!data)
        return false;
    const int stride = cairo_image_surface_get_stride(t.surface);
    const bool alpha = cairo_image_surface_get_format(t.surface) == CAIRO_FORMAT_ARGB32;
    copy.m_Width = t.x1;
    copy.m_Height = t.y1;
    copy.m_Pixels.resize(static_cast<size_t>(t.x1) * t.y1);
    copy.m_Opaque = true;
    for (int y = 0; y < t.y1; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint32_t* out = &copy.m_Pixels[static_cast<size_t>(y) * t.x1];
        for (int x = 0; x < t.x1; ++x) {
            out[x] = alpha ? row[x] : row[x] | 0xFF000000u;
            copy.m_Opaque = copy.m_Opaque && (out[x] >> 24) == 0xFF;
        }
    }
    return true;
}

bool BlitPixels(wxDC& dc, const PixelCopy& copy, int x, int y)
{
    Target t;
    if (copy.m_Pixels.empty() || !ImageTarget(dc, t, true))
        return false;
    Reach r;
    if (!ReachOf(t, x, y, copy.m_Width, copy.m_Height, r))
        return false;
    if (r.Empty())
        return true;
    const int x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    for (int py = y0; py < y1; ++py) {
        uint32_t* row = r.Row(py);
        const uint32_t* in = copy.m_Pixels.data() + static_cast<size_t>(py - y - t.dy) * copy.m_Width;
        const int left = x + t.dx;
        if (copy.m_Opaque) {
            std::memcpy(row + x0, in + (x0 - left), static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        // Over, as cairo composites a premultiplied source.
        for (int px = x0; px < x1; ++px) {
            const uint32_t s = in[px - left];
            if (s >> 24)
                row[px] = Over(s, row[px]);
        }
    }
    cairo_surface_mark_dirty_rectangle(t.surface, x0, y0, x1 - x0, y1 - y0);
    return true;
}

GlyphText& TheGlyphText()
{
    static GlyphText glyphs;
    return glyphs;
}

namespace {

// The text in the font and colour on a clear ground, the size of its
// extent, and its pixels for the copies.
void TextOnClear(const wxFont& font, bool fromGlyphs, const wxSize& extent, const wxString& text,
                 const wxColour& colour, wxBitmap& bitmap, PixelCopy& pixels)
{
    bitmap = wxBitmap(std::max(1, extent.GetWidth()), std::max(1, extent.GetHeight()), 32);
    bitmap.UseAlpha();
    wxMemoryDC m(bitmap);
    if (!fromGlyphs || !TheGlyphText().Draw(m, font, text, colour, 0, 0)) {
        // The colour before the font: each of the two makes the context's font anew.
        m.SetTextForeground(colour);
        m.SetFont(font);
        m.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        DrawRowText(m, text, 0, 0);
    }
    CopyPixels(m, pixels);
}

} // namespace

void DrawOutlinedText(wxDC& dc, const wxFont& font, const wxSize& extent, const wxString& text, int x, int y,
                      const wxColour& outline, const wxColour& colour)
{
    if (text.empty())
        return;
    // A font that has not learnt its glyphs is not taught them here: that
    // costs more layouts than the nine drawings of one line.
    const bool fromGlyphs = TheGlyphText().Learnt(font);
    wxBitmap bitmap;
    PixelCopy pixels;
    const auto copy = [&](int at, int down) {
        if (!BlitPixels(dc, pixels, at, down))
            dc.DrawBitmap(bitmap, at, down, true);
    };
    TextOnClear(font, fromGlyphs, extent, text, outline, bitmap, pixels);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy)
                copy(x + dx, y + dy);
    TextOnClear(font, fromGlyphs, extent, text, colour, bitmap, pixels);
    copy(x, y);
}

void DrawOutlinedText(wxDC& dc, const wxString& text, int x, int y, const wxColour& outline, const wxColour& colour)
{
    if (text.empty())
        return;
    const wxFont font = dc.GetFont();
    GlyphText& glyphs = TheGlyphText();
    wxSize extent = glyphs.Learnt(font) ? glyphs.Extent(dc, font, text) : wxSize(-1, -1);
    if (extent.GetWidth() < 0)
        extent = dc.GetTextExtent(text);
    DrawOutlinedText(dc, font, extent, text, x, y, outline, colour);
}
