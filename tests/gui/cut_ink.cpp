#include "tests/gui/cut_ink.h"

#include "tests/gui/reference_picture.h"
#include "tests/gui/x_window.h"

#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo_popdown.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"
#include "pages/icon.h"
#include "search/grid.h"
#include "search/grid_layout.h"
#include "search/input_popdown.h"

#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <typeinfo>

#include <X11/Xlib.h>

namespace guitest {

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb At(const wxImage& image, int x, int y) { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }

int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The most common colour of the pixels and its share of them.
std::pair<Rgb, double> CommonColour(const wxImage& image, const wxRect& r)
{
    std::map<long, int> counts;
    for (int y = r.GetTop(); y <= r.GetBottom(); ++y)
        for (int x = r.GetLeft(); x <= r.GetRight(); ++x) {
            const Rgb c = At(image, x, y);
            ++counts[(static_cast<long>(c.r) << 16) | (c.g << 8) | c.b];
        }
    long best = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    const double share = r.IsEmpty() ? 0.0 : static_cast<double>(most) / (r.GetWidth() * r.GetHeight());
    const Rgb colour{static_cast<int>(best >> 16), static_cast<int>((best >> 8) & 255), static_cast<int>(best & 255)};
    return {colour, share};
}

// The ground of an area: each channel's median. A tiled ground has many
// colours of a few pixels each, and a text's one colour can outnumber each.
Rgb GroundOf(const wxImage& image, const wxRect& r)
{
    std::vector<int> channel[3];
    for (int y = r.GetTop(); y <= r.GetBottom(); ++y)
        for (int x = r.GetLeft(); x <= r.GetRight(); ++x) {
            channel[0].push_back(image.GetRed(x, y));
            channel[1].push_back(image.GetGreen(x, y));
            channel[2].push_back(image.GetBlue(x, y));
        }
    int median[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        if (!channel[c].empty()) {
            auto middle = channel[c].begin() + static_cast<long>(channel[c].size() / 2);
            std::nth_element(channel[c].begin(), middle, channel[c].end());
            median[c] = *middle;
        }
    return {median[0], median[1], median[2]};
}

// Windows whose pixels are pictures, not text on a ground: their own edges
// and those of anything inside them are not judged.
bool HoldsPictures(wxWindow* w)
{
    const auto* button = dynamic_cast<CButton*>(w);
    return dynamic_cast<CPicture*>(w) || dynamic_cast<CIcon*>(w) || dynamic_cast<CScrollbar*>(w) ||
           dynamic_cast<CCheckBox*>(w) || (button && button->m_Caption.empty()); // a plus or a minus
}

std::string NameOf(wxWindow* w)
{
    std::string name = typeid(*w).name();
    // The mangled name's digits of length first: "7CCombo" reads "CCombo".
    size_t i = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9')
        ++i;
    return name.substr(i);
}

// A shown window, where it is on the screen and what lies in front of what:
// its top-level window's place in the X server's stacking, and its path of
// child positions from that window.
struct Shown {
    wxWindow* m_Window;
    wxWindow* m_Top;
    wxRect m_Rect;
    wxRect m_TopRect; // the client area of its top-level window
    int m_Stack;      // -1 when unknown
    std::vector<size_t> m_Path;
};

// The top-level windows' X windows from the bottom of the stacking to its
// top (no window manager reparents them in the picture tests).
std::vector<unsigned long> StackingOrder()
{
    std::vector<unsigned long> order;
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return order;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
        order.assign(children, children + n);
        XFree(children);
    }
    return order;
}


void CollectShown(wxWindow* w, wxWindow* top, const wxRect& topRect, int stack, std::vector<size_t> path,
                  std::vector<Shown>& out)
{
    if (!w->IsShown())
        return;
    out.push_back({w, top, wxRect(w->GetScreenPosition(), w->GetClientSize()), topRect, stack, path});
    size_t i = 0;
    for (wxWindow* child : w->GetChildren()) {
        std::vector<size_t> sub = path;
        sub.push_back(i++);
        if (!child->IsTopLevel())
            CollectShown(child, top, topRect, stack, sub, out);
    }
}

// Whether b is drawn over a: of two top-level windows the one higher in the
// stacking (or, unknown, the smaller: menus, lists and dialogs over the
// main window), and of two children the one made later (the toolkit paints
// them in that order).
bool InFront(const Shown& b, const Shown& a)
{
    if (b.m_Top != a.m_Top) {
        if (b.m_Stack >= 0 && a.m_Stack >= 0)
            return b.m_Stack > a.m_Stack;
        return static_cast<long>(b.m_TopRect.width) * b.m_TopRect.height <
               static_cast<long>(a.m_TopRect.width) * a.m_TopRect.height;
    }
    const size_t n = std::min(a.m_Path.size(), b.m_Path.size());
    for (size_t i = 0; i < n; ++i)
        if (a.m_Path[i] != b.m_Path[i])
            return b.m_Path[i] > a.m_Path[i];
    return false; // one holds the other
}

void AddBox(std::vector<TextBox>& out, const std::vector<Shown>& shown, const Shown& owner, const wxRect& box,
            const std::string& what)
{
    // Only a box nothing else covers shows its own pixels.
    for (const Shown& other : shown)
        if (other.m_Window != owner.m_Window && other.m_Rect.Intersects(box) && InFront(other, owner))
            return;
    TextBox b{box, what};
    // The edges a box shares with its window's frame are the picture's
    // edges, judged with them.
    b.m_Edges[0] = box.GetTop() != owner.m_TopRect.GetTop();
    b.m_Edges[1] = box.GetBottom() != owner.m_TopRect.GetBottom();
    b.m_Edges[2] = box.GetLeft() != owner.m_TopRect.GetLeft();
    b.m_Edges[3] = box.GetRight() != owner.m_TopRect.GetRight();
    out.push_back(b);
}

// A line of pixels along one edge of a box, from the edge inwards.
struct Edge {
    const char* m_Name;
    int m_Length;
    std::function<wxPoint(int along, int in)> m_At;
};

// The ends of an edge's line left out, and how deep a cut glyph's ink can
// go into the box at most (a line of 8-point text).
constexpr int Corner = 4;
constexpr int GlyphDepth = 13;

} // namespace

std::vector<TextBox> TextBoxesOn(const wxRect& screenRect)
{
    std::vector<Shown> shown;
    const std::vector<unsigned long> stacking = StackingOrder();
    for (wxWindow* top : wxTopLevelWindows) {
        if (!top->IsShown())
            continue;
        const wxRect rect(top->GetScreenPosition(), top->GetClientSize());
        const auto at = std::find(stacking.begin(), stacking.end(), xwindow::WidgetWindow(top->GetHandle()));
        const int stack = at == stacking.end() ? -1 : static_cast<int>(at - stacking.begin());
        CollectShown(top, top, rect, stack, {}, shown);
    }
    std::vector<TextBox> out;
    for (const Shown& s : shown) {
        wxWindow* w = s.m_Window;
        if (!s.m_Rect.Intersects(screenRect))
            continue;
        bool pictures = false;
        for (wxWindow* p = w; p && !pictures; p = p->IsTopLevel() ? nullptr : p->GetParent())
            pictures = HoldsPictures(p);
        if (pictures)
            continue;
        const std::string what = NameOf(w);
        // A scrolled list's top and bottom cut rows by design: its rows are
        // judged instead.
        if (!w->IsTopLevel() && !dynamic_cast<CScrolledWindow*>(w))
            AddBox(out, shown, s, s.m_Rect, what);
        // The cells of a grid's whole lines on the screen that hold an item.
        if (auto* grid = dynamic_cast<CGrid*>(w)) {
            const int cells = std::min(grid->m_RowsPerPage * grid->m_Columns,
                                       grid->m_RowCount - grid->m_FirstRow * grid->m_Columns);
            for (int cell = 0; cell < cells; ++cell) {
                const GridCellRect c = ComputeCellRect(cell, grid->m_ContentWidth, grid->m_Columns, grid->m_RowHeight);
                const wxRect rect(s.m_Rect.x + grid->m_BufferLeft + c.x,
                                  s.m_Rect.y + grid->m_BufferTop + grid->m_PixelOffset + c.y, c.width,
                                  grid->m_RowHeight);
                if (s.m_Rect.Contains(rect))
                    AddBox(out, shown, s, rect, what + " cell " + std::to_string(cell));
            }
        }
        auto* list = dynamic_cast<CScrolledWindow*>(w);
        if (list && (dynamic_cast<CComboPopDown*>(w) || dynamic_cast<CInputPopdown*>(w)) && list->m_RowHeight > 4)
            for (int i = 0; i < list->m_RowsPerPage; ++i) {
                const wxRect row(s.m_Rect.x + list->m_BufferLeft,
                                 s.m_Rect.y + list->m_BufferTop + list->m_PixelOffset + i * list->m_RowHeight,
                                 list->m_ContentWidth, list->m_RowHeight);
                AddBox(out, shown, s, row.Intersect(s.m_Rect), what + " row " + std::to_string(i));
            }
    }
    return out;
}

std::string CutGlyphs(const wxImage& shot, const wxRect& screenRect, const std::vector<TextBox>& boxes)
{
    std::string found;
    const wxRect picture(0, 0, shot.GetWidth(), shot.GetHeight());
    for (const TextBox& box : boxes) {
        wxRect r = box.m_Rect;
        r.Offset(-screenRect.x, -screenRect.y);
        if (r.width < 8 || r.height < 8 || !picture.Contains(r))
            continue;
        const Rgb ground = GroundOf(shot, r);
        const int L = r.GetLeft(), T = r.GetTop(), R = r.GetRight(), B = r.GetBottom();
        const Edge edges[] = {
            {"top", r.width, [=](int a, int i) { return wxPoint(L + a, T + i); }},
            {"bottom", r.width, [=](int a, int i) { return wxPoint(L + a, B - i); }},
            {"left", r.height, [=](int a, int i) { return wxPoint(L + i, T + a); }},
            {"right", r.height, [=](int a, int i) { return wxPoint(R - i, T + a); }},
        };
        for (int side = 0; side < 4; ++side) {
            if (!box.m_Edges[side])
                continue;
            const Edge& e = edges[side];
            // The corners are left out: frames round them off.
            const auto lineRect = [&](int in) {
                return wxRect(e.m_At(Corner, in), e.m_At(e.m_Length - 1 - Corner, in));
            };
            // A frame drawn along the edge is a line mostly of one colour
            // apart from the ground: the text's edge is the first line inside.
            int in = 0;
            Rgb line = CommonColour(shot, lineRect(0)).first;
            while (in < 3) {
                const auto [colour, share] = CommonColour(shot, lineRect(in));
                line = colour;
                if (share < 0.5 || Distance(colour, ground) < 40)
                    break;
                ++in;
            }
            const auto far = [&](const wxPoint& p, const Rgb& from, int d) {
                return Distance(At(shot, p.x, p.y), from) >= d;
            };
            int run = 0;
            for (int a = Corner; a < e.m_Length - Corner; ++a) {
                const wxPoint p = e.m_At(a, in), q = e.m_At(a, in + 1), deep = e.m_At(a, in + GlyphDepth);
                if (!far(p, ground, 200) || !far(p, line, 150)) {
                    run = 0;
                    continue;
                }
                ++run;
                // A long line of ink along the edge is a rule or a bar, and ink
                // that goes on deeper than a glyph is tall a line across.
                if (run > 10 || !far(q, ground, 200) || (r.Contains(deep) && far(deep, ground, 200)))
                    continue;
                const auto rgb = [](const Rgb& c) {
                    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
                };
                found += " " + box.m_What + " (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                         std::to_string(r.width) + "x" + std::to_string(r.height) + ") " + e.m_Name + " at (" +
                         std::to_string(p.x) + "," + std::to_string(p.y) + ") ink " + rgb(At(shot, p.x, p.y)) +
                         " on " + rgb(ground) + ";";
                break;
            }
        }
    }
    return found;
}

int TextBaseline(const wxImage& picture, const wxRect& area)
{
    const wxRect r = area.Intersect(wxRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    if (r.IsEmpty())
        return -1;
    const Rgb ground = GroundOf(picture, r);
    std::vector<int> rows(static_cast<size_t>(r.height), 0);
    int most = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = r.GetLeft(); x <= r.GetRight(); ++x)
            rows[static_cast<size_t>(y)] += Distance(At(picture, x, r.y + y), ground) >= 200;
        most = std::max(most, rows[static_cast<size_t>(y)]);
    }
    if (most == 0)
        return -1;
    for (int y = r.height - 1; y >= 0; --y)
        if (rows[static_cast<size_t>(y)] * 10 >= most * 4)
            return r.y + y + 1;
    return -1;
}

int TahomaBaseline(int y, int points) { return y + static_cast<int>(std::lround(points * 96.0 / 72.0)); }

void ExpectTahomaBaselines(wxWindow* window, const std::vector<PlacedText>& texts)
{
    const wxImage picture = WindowPicture(window);
    ASSERT_TRUE(picture.IsOk());
    for (const PlacedText& t : texts)
        EXPECT_EQ(TextBaseline(picture, t.m_Area), TahomaBaseline(t.m_Y, t.m_Points))
            << t.m_What << " placed at y " << t.m_Y << " in " << t.m_Points << " points";
}

} // namespace guitest
