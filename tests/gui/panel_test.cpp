// Panels on real windows: two pages switched in place in one slot repaint
// that slot and leave the page beside it alone, and a panel's background
// goes over what a paint repaints, one rectangle at a time, but for its
// opaque children.
#include "tests/gui/gui_fixture.h"

#include "ui/frame.h"
#include "ui/panel.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include <initializer_list>

using namespace guitest;

namespace {

// A panel painted in one colour, counting its paints and show events.
class ColourPanel : public CPanel {
public:
    ColourPanel(CFrame* frame, int x, int y, const wxColour& colour) : CPanel(frame, x, y, 200, 150), m_Colour(colour)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            ++m_Paints;
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(m_Colour));
            dc.Clear();
        });
        Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            m_ShowEvents.push_back(event.IsShown());
            event.Skip();
        });
    }
    wxColour m_Colour;
    int m_Paints = 0;
    std::vector<bool> m_ShowEvents;
};

class PanelTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (m_Frame)
            m_Frame->Destroy();
        Pump(5);
        ShellTest::TearDown();
    }
    CFrame* m_Frame = nullptr;
};

wxColour CentreColour(wxWindow* window)
{
    const wxImage shot = ScreenImage(window, false);
    if (!shot.IsOk())
        return wxColour();
    const int x = shot.GetWidth() / 2, y = shot.GetHeight() / 2;
    return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
}

TEST_F(PanelTest, pages_switched_in_place_repaint_their_slot_and_not_the_page_beside_it)
{
    RepaintCheckOff unchecked; // the paints are counted
    m_Frame = new CFrame(nullptr, "slots", wxPoint(0, 0), wxSize(460, 200));
    auto* first = new ColourPanel(m_Frame, 10, 10, wxColour(200, 40, 40));
    auto* second = new ColourPanel(m_Frame, 10, 10, wxColour(40, 160, 40));
    auto* beside = new ColourPanel(m_Frame, 240, 10, wxColour(40, 40, 200));
    first->SwitchInPlace();
    second->SwitchInPlace();
    second->Hide();
    m_Frame->Show();
    ASSERT_TRUE(RunUntil([&] { return first->m_Paints > 0 && beside->m_Paints > 0; }, 5));
    Pump(10);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    EXPECT_FALSE(second->IsShownOnScreen());
    EXPECT_EQ(CentreColour(first), wxColour(200, 40, 40));

    // Hidden, the page takes a new size; shown, it has it.
    second->SetSize(180, 120);
    const int besidePaints = beside->m_Paints, secondPaints = second->m_Paints;
    first->Hide();
    second->Show();
    Pump(10);
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_TRUE(second->IsShownOnScreen());
    EXPECT_EQ(second->GetSize(), wxSize(180, 120));
    EXPECT_EQ(beside->m_Paints, besidePaints) << "the page beside the slot was painted again";
    EXPECT_GT(second->m_Paints, secondPaints);
    EXPECT_EQ(CentreColour(second), wxColour(40, 160, 40));
    EXPECT_EQ(CentreColour(beside), wxColour(40, 40, 200));
    // What the slot's new page leaves uncovered shows the frame again, not
    // the page it replaced.
    const wxImage slot = ScreenImage(m_Frame, false);
    ASSERT_TRUE(slot.IsOk());
    const wxPoint uncovered = m_Frame->ClientToScreen(wxPoint(10 + 190, 10 + 140)) - m_Frame->GetScreenPosition();
    EXPECT_NE(wxColour(slot.GetRed(uncovered.x, uncovered.y), slot.GetGreen(uncovered.x, uncovered.y),
                       slot.GetBlue(uncovered.x, uncovered.y)),
              wxColour(200, 40, 40));

    // Each switch tells the panel, once; a second Show changes nothing.
    EXPECT_EQ(second->m_ShowEvents, (std::vector<bool>{false, true}));
    EXPECT_EQ(first->m_ShowEvents, (std::vector<bool>{false}));
    EXPECT_FALSE(second->Show());
    EXPECT_EQ(second->m_ShowEvents.size(), 2u);

    // A hidden page takes no clicks: they reach what is shown there.
    int clicks = 0;
    first->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++clicks; });
    ClickAt(second, 50, 50);
    Pump(10);
    EXPECT_EQ(clicks, 0);

    // And back.
    second->Hide();
    first->Show();
    Pump(10);
    EXPECT_EQ(CentreColour(first), wxColour(200, 40, 40));
    EXPECT_EQ(beside->m_Paints, besidePaints);
}

TEST_F(PanelTest, the_background_covers_what_a_paint_repaints_but_its_opaque_children)
{
    // A panel that paints the ground magenta, then its background over it
    // but for the first child; the children paint nothing of their own, so
    // the screen shows what the panel drew under them.
    wxBitmap background(240, 160);
    {
        wxMemoryDC dc(background);
        dc.SetBackground(wxBrush(wxColour(10, 100, 200)));
        dc.Clear();
    }
    const wxColour ground(10, 100, 200), magenta(255, 0, 255);
    m_Frame = new CFrame(nullptr, "background", wxPoint(0, 0), wxSize(300, 200));
    auto* panel = new CPanel(m_Frame, 0, 0, 240, 160);
    auto* opaque = new wxWindow(panel, wxID_ANY, wxPoint(20, 20), wxSize(40, 30));
    auto* other = new wxWindow(panel, wxID_ANY, wxPoint(100, 20), wxSize(40, 30));
    auto* hidden = new wxWindow(panel, wxID_ANY, wxPoint(160, 20), wxSize(40, 30));
    for (wxWindow* child : {opaque, other, hidden})
        child->SetBackgroundStyle(wxBG_STYLE_PAINT);
    hidden->Hide();
    int paints = 0;
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        ++paints;
        wxPaintDC dc(panel);
        dc.SetBackground(wxBrush(magenta));
        dc.Clear();
        panel->DrawBackground(dc, background, {opaque, hidden});
    });
    m_Frame->Show();
    ASSERT_TRUE(RunUntil([&] { return paints > 0; }, 5));
    auto at = [&](const wxImage& shot, int x, int y) {
        const wxPoint p = panel->ClientToScreen(wxPoint(x, y)) - panel->GetScreenPosition();
        return wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
    };
    const wxImage whole = ScreenImage(panel);
    ASSERT_TRUE(whole.IsOk());
    EXPECT_EQ(at(whole, 5, 5), ground);
    EXPECT_EQ(at(whole, 30, 30), magenta) << "drawn under the opaque child";
    EXPECT_EQ(at(whole, 110, 30), ground) << "a child not named covers nothing";
    EXPECT_EQ(at(whole, 170, 30), ground) << "a hidden child covers nothing";

    // A repaint of three thin strips (a frame's): each is drawn, and what
    // lies between them stays as it was.
    {
        wxBitmap other(240, 160);
        wxMemoryDC dc(other);
        dc.SetBackground(wxBrush(wxColour(200, 160, 20)));
        dc.Clear();
        dc.SelectObject(wxNullBitmap);
        background = other;
    }
    panel->RefreshRect(wxRect(0, 0, 240, 3), false);
    panel->RefreshRect(wxRect(0, 157, 240, 3), false);
    panel->RefreshRect(wxRect(0, 0, 3, 160), false);
    panel->Update();
    const wxImage strips = ScreenImage(panel, false);
    ASSERT_TRUE(strips.IsOk());
    EXPECT_EQ(at(strips, 120, 1), wxColour(200, 160, 20));
    EXPECT_EQ(at(strips, 120, 158), wxColour(200, 160, 20));
    EXPECT_EQ(at(strips, 1, 80), wxColour(200, 160, 20));
    EXPECT_EQ(at(strips, 120, 80), ground) << "painted outside the strips";

    // On a DC that is no paint's, the whole picture: children draw nothing
    // there.
    wxBitmap picture(240, 160);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(magenta));
        dc.Clear();
        panel->DrawBackground(dc, background, {opaque});
    }
    const wxImage drawn = picture.ConvertToImage();
    EXPECT_EQ(wxColour(drawn.GetRed(30, 30), drawn.GetGreen(30, 30), drawn.GetBlue(30, 30)), wxColour(200, 160, 20));
}

} // namespace
