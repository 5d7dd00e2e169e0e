// What the video editor's paint handler draws, as a list of primitives: the
// tiled backgrounds, the pack band's separator and corner marks, the
// labelled frames and the values wrapped into one to three lines.
#include "pages/media_editor_layout.h"

#include <algorithm>
#include <utility>

const EditorColour kEditorFrameColour = {19, 117, 215};
const EditorColour kEditorValueColour = {0, 0, 0};
const EditorColour kEditorUnitColour = {0, 35, 255};
const EditorColour kEditorCornerColour = {238, 46, 104};
const EditorColour kEditorMissingTileColour = {236, 240, 248};

namespace {

constexpr int W = kEditorPanelWidth;
constexpr int M = kEditorHalfWidth;
constexpr int B = M + 5; // left edge of a right-half frame
constexpr int U = M - 5; // right end of a left-half frame's lines
constexpr int V = M - 6; // right side of a left-half frame

const size_t npos = wxString::npos;

size_t FirstOf(const wxString& text, const wxString& separators, size_t from)
{
    for (size_t i = from; i < text.length(); ++i)
        if (separators.Find(text[i]) != wxNOT_FOUND)
            return i;
    return npos;
}

size_t LastBefore(const wxString& text, const wxString& separators, size_t before)
{
    for (size_t i = std::min(before, text.length()); i-- > 0;)
        if (separators.Find(text[i]) != wxNOT_FOUND)
            return i;
    return npos;
}

// Cuts the text in two at a separator, which ends the first part; the
// second part begins after the blank that follows it.
void CutAt(const wxString& text, size_t at, wxString& first, wxString& rest)
{
    first = text.Left(at + 1);
    size_t from = at + 1;
    if (from < text.length() && text[from] == ' ')
        ++from;
    rest = text.Mid(from);
}

// Cuts where the separators say, looking from `from` on first (and before it
// when `orBefore`). A text without them there is cut at a "," or "+"
// nearest after `from` (else before it), then at a blank near `from`, and
// one without any at `from` itself: every value wraps, and nothing is read
// past its end.
void Split(const wxString& text, const wxString& separators, size_t from, bool orBefore, wxString& first,
           wxString& rest)
{
    size_t at = FirstOf(text, separators, from);
    if (at == npos && orBefore)
        at = LastBefore(text, separators, from);
    if (at == npos)
        at = FirstOf(text, ",+", from);
    if (at == npos)
        at = LastBefore(text, ",+", from);
    if (at != npos && at > 0) {
        CutAt(text, at, first, rest);
        return;
    }
    size_t blank = LastBefore(text, " ", from + 1);
    if (blank == npos || blank == 0)
        blank = FirstOf(text, " ", from);
    if (blank != npos && blank > 0) {
        first = text.Left(blank);
        rest = text.Mid(blank + 1);
        return;
    }
    const size_t cut = std::max<size_t>(1, std::min(from, text.length()));
    first = text.Left(cut);
    rest = text.Mid(cut);
}

// A primitive of the kind at (x, y), appended to the plan.
EditorPaintPrimitive& Add(std::vector<EditorPaintPrimitive>& plan, EditorPaintKind kind, int x, int y)
{
    EditorPaintPrimitive p;
    p.m_Kind = kind;
    p.m_X = x;
    p.m_Y = y;
    plan.push_back(p);
    return plan.back();
}

void Line(std::vector<EditorPaintPrimitive>& plan, int x1, int y1, int x2, int y2, EditorColour colour,
          int width = 1)
{
    EditorPaintPrimitive& p = Add(plan, EditorPaintKind::Line, x1, y1);
    p.m_X2 = x2;
    p.m_Y2 = y2;
    p.m_Colour = colour;
    p.m_PenWidth = width;
}

void Text(std::vector<EditorPaintPrimitive>& plan, int x, int y, const wxString& text, EditorColour colour,
          bool bold = true)
{
    EditorPaintPrimitive& p = Add(plan, EditorPaintKind::Text, x, y);
    p.m_Text = text;
    p.m_Colour = colour;
    p.m_Bold = bold;
}

// Tiles the area from y `top` to `bottom` (inclusive) across the panel; the
// last row may reach below it. A tile of no size (its bitmap did not load)
// gives a plain fill instead of a loop that never advances.
void Tiles(std::vector<EditorPaintPrimitive>& plan, int bitmap, int top, int bottom, int tileWidth,
           int tileHeight)
{
    if (bottom < top)
        return;
    if (tileWidth <= 0 || tileHeight <= 0) {
        EditorPaintPrimitive& p = Add(plan, EditorPaintKind::Fill, 0, top);
        p.m_X2 = W;
        p.m_Y2 = bottom + 1;
        p.m_Colour = kEditorMissingTileColour;
        return;
    }
    for (int y = top; y <= bottom; y += tileHeight)
        for (int x = 0; x < W; x += tileWidth)
            Add(plan, EditorPaintKind::Tile, x, y).m_Bitmap = bitmap;
}

class PlanBuilder {
public:
    PlanBuilder(const MediaEditorLayout& layout, const MediaEditorPaintInput& input) : m_L(layout), m_In(input) {}

    std::vector<EditorPaintPrimitive> Build();

private:
    int LabelWidth(const wxString& label) const
    {
        const int measured = m_L.m_Measures ? m_L.m_Measures->Label(label) : 0;
        if (measured > 0)
            return measured;
        return m_In.m_ValueWidth ? m_In.m_ValueWidth(label) : 0;
    }
    void Background();
    void DrawFrame(const EditorFrame& f);
    void Label(int x, int t, const wxString& label)
    {
        Text(m_Plan, x, t - m_LabelHalfHeight, label, kEditorFrameColour);
    }
    void FrameLine(int x1, int y1, int x2, int y2)
    {
        Line(m_Plan, x1, y1, x2, y2, kEditorFrameColour);
    }

    const MediaEditorLayout& m_L;
    const MediaEditorPaintInput& m_In;
    int m_LabelHalfHeight = 0;
    std::vector<EditorPaintPrimitive> m_Plan;
};

void PlanBuilder::Background()
{
    const int h = m_L.m_PanelHeight;
    if (!m_L.m_ShowsPack) {
        Tiles(m_Plan, 0, 0, h - 1, m_In.m_TileWidth, m_In.m_TileHeight);
        return;
    }
    const int d = m_L.m_PackBandBottom;
    Tiles(m_Plan, 1, 0, d - 1, m_In.m_TileWidth, m_In.m_TileHeight);
    Tiles(m_Plan, 0, d + 4, h - 1, m_In.m_TileWidth, m_In.m_TileHeight);
    const EditorColour dark = {102, 102, 126}, white = {252, 252, 253}, mid = {168, 169, 187};
    const EditorColour faint = {201, 201, 215}, pale = {251, 252, 253};
    const EditorColour colours[4] = {
        m_In.m_Enabled ? dark : faint,
        m_In.m_Enabled ? white : pale,
        m_In.m_Enabled ? mid : pale,
        m_In.m_Enabled ? dark : faint,
    };
    for (int i = 0; i < 4; ++i)
        Line(m_Plan, 0, d + i, W, d + i, colours[i]);
    if (m_L.m_GridShown && m_L.m_Grid.m_Height > 0) {
        const EditorColour c = kEditorCornerColour;
        Line(m_Plan, 1, d + 5, 9, d + 5, c, 2);
        Line(m_Plan, 1, d + 4, 1, d + 13, c, 2);
        Line(m_Plan, W - 1, d + 5, W - 10, d + 5, c, 2);
        Line(m_Plan, W - 1, d + 4, W - 1, d + 13, c, 2);
        Line(m_Plan, 1, h - 10, 1, h - 1, c, 2);
        Line(m_Plan, 1, h - 1, 9, h - 1, c, 2);
        Line(m_Plan, W - 1, h - 10, W - 1, h - 1, c, 2);
        Line(m_Plan, W - 1, h - 1, W - 10, h - 1, c, 2);
    }
}

void PlanBuilder::DrawFrame(const EditorFrame& f)
{
    const int t = f.m_Top;
    const int bottom = t + f.m_Height;
    const int l = LabelWidth(f.m_Label);
    switch (f.m_Shape) {
    case EditorFrameShape::FullWidth: {
        const int left = f.m_X0 + 10;
        Label(M - l / 2, t, f.m_Label);
        FrameLine(left, t, M - l / 2 - 4, t);
        FrameLine(M + l / 2 + 4, t, W - 10, t);
        FrameLine(left, bottom, W - 10, bottom);
        FrameLine(left, t, left, bottom);
        FrameLine(W - 11, t, W - 11, bottom);
        break;
    }
    case EditorFrameShape::LeftHalf:
    case EditorFrameShape::LeftList: {
        const bool list = f.m_Shape == EditorFrameShape::LeftList;
        Label((M - l) / 2, t, f.m_Label);
        FrameLine(10, t, (M - l - (list ? 50 : 8)) / 2, t);
        FrameLine((l + M + (list ? 46 : 8)) / 2, t, U, t);
        FrameLine(10, bottom, U, bottom);
        FrameLine(10, t, 10, bottom);
        FrameLine(V, t, V, bottom);
        break;
    }
    case EditorFrameShape::RightHalf:
    case EditorFrameShape::RightList: {
        const bool list = f.m_Shape == EditorFrameShape::RightList;
        Label((3 * M - l) / 2, t, f.m_Label);
        FrameLine(B, t, (3 * M - l - (list ? 50 : 8)) / 2, t);
        FrameLine(W - (M - l - (list ? 46 : 8)) / 2, t, W - 10, t);
        FrameLine(B, bottom, W - 10, bottom);
        FrameLine(B, t, B, bottom);
        FrameLine(W - 11, t, W - 11, bottom);
        break;
    }
    case EditorFrameShape::AudioTracks: {
        const int l2 = LabelWidth(f.m_SecondLabel);
        Label((M - l) / 2, t, f.m_Label);
        Label((3 * M - l2) / 2, t, f.m_SecondLabel);
        FrameLine(10, t, (M - l - 50) / 2, t);
        FrameLine((l + M + 46) / 2, t, (3 * M - l2 - 8) / 2, t);
        FrameLine(W - (M - l2 - 8) / 2, t, W - 10, t);
        FrameLine(10, bottom, W - 10, bottom);
        FrameLine(10, t, 10, bottom);
        FrameLine(W - 11, t, W - 11, bottom);
        break;
    }
    }
    if (f.m_Value.empty())
        return;
    const WrappedEditorValue value = WrapEditorValue(f, m_In.m_ValueWidth);
    for (size_t i = 0; i < value.m_Lines.size(); ++i)
        Text(m_Plan, value.m_Xs[i], value.m_Tops[i], value.m_Lines[i], kEditorValueColour);
}

std::vector<EditorPaintPrimitive> PlanBuilder::Build()
{
    // A label's top stands half a line above its frame line, so that the
    // line runs through its middle.
    m_LabelHalfHeight = m_L.m_Measures ? m_L.m_Measures->m_LabelHalfHeight : 0;
    // Growing the list would copy every primitive made so far: make room at once.
    size_t tiles = 2;
    if (m_In.m_TileWidth > 0 && m_In.m_TileHeight > 0)
        tiles = static_cast<size_t>(W / m_In.m_TileWidth + 1) *
                static_cast<size_t>(m_L.m_PanelHeight / m_In.m_TileHeight + 3);
    m_Plan.reserve(tiles + 16 + 10 * m_L.m_Frames.size());
    Background();
    for (const EditorFrame& f : m_L.m_Frames)
        DrawFrame(f);
    if (m_L.m_Mode > ViewOwnedPack) {
        Text(m_Plan, m_L.m_TimesX, m_L.m_TimesY, "x", kEditorFrameColour);
        Text(m_Plan, m_L.m_HoursX, m_L.m_HoursY, "hours", kEditorUnitColour, false);
        Text(m_Plan, m_L.m_MinutesX, m_L.m_HoursY, "minutes", kEditorUnitColour, false);
    }
    return std::move(m_Plan);
}

}  // namespace

WrappedEditorValue WrapEditorValue(const EditorFrame& frame, const EditorTextMeasure& width)
{
    WrappedEditorValue out;
    const int t = frame.m_Top;
    const wxString& text = frame.m_Value;
    auto measure = [&width](const wxString& s) { return width ? width(s) : 0; };
    const bool pack = frame.m_Wrap == EditorValueWrap::PackDetails;
    // Pack details keep clear of the picture beside them.
    const int room = pack ? W - frame.m_X0 - 25 : kEditorWrapWidth;
    auto fits = [&](const wxString& s) { return pack ? measure(s) < room : measure(s) <= room; };
    auto add = [&](const wxString& line, int top) {
        if (line.empty())
            return;
        const int x = (W - measure(line)) / 2;
        out.m_Lines.push_back(line);
        out.m_Tops.push_back(top);
        out.m_Xs.push_back(pack ? std::max(x, frame.m_X0 + 15) : x);
    };

    if (frame.m_Wrap == EditorValueWrap::None || fits(text) || text.length() < 2) {
        add(text, frame.m_ValueY > 0 ? frame.m_ValueY : t + 14);
        return out;
    }
    const size_t middle = text.length() / 2;
    wxString first, rest;
    switch (frame.m_Wrap) {
    case EditorValueWrap::Sound:
        Split(text, ",", middle, true, first, rest);
        add(first, t + 8);
        add(rest, t + 24);
        return out;
    case EditorValueWrap::Subtitles:
        Split(text, ",", middle, false, first, rest);
        add(first, t + 8);
        add(rest, t + 24);
        return out;
    case EditorValueWrap::Details:
    case EditorValueWrap::PackDetails: {
        Split(text, ",+", middle, false, first, rest);
        const bool twoLines = pack ? fits(first) : fits(rest);
        if (twoLines) {
            add(first, t + 8);
            add(rest, t + 24);
            return out;
        }
        // Three lines: the last from the first separator at two thirds on,
        // the part before it cut again at its middle.
        wxString head, third;
        Split(text, ",+", text.length() * 2 / 3, false, head, third);
        wxString one, two;
        if (head.length() >= 2)
            Split(head, ",+", head.length() / 2, false, one, two);
        else
            one = head;
        add(one, t + 4);
        add(two, t + 16);
        add(third, t + 28);
        return out;
    }
    case EditorValueWrap::None:
        break;
    }
    return out;
}

std::vector<EditorPaintPrimitive> MakeMediaEditorPaintPlan(const MediaEditorLayout& layout,
                                                           const MediaEditorPaintInput& input)
{
    return PlanBuilder(layout, input).Build();
}
