// CCheckBox on real windows: the box and its whole mark as the screen shows
// them at 12 x 12, and the clicks that toggle it and tell its panel.
#include "ui/check_box.h"

#include "tests/gui/check_box_pixels.h"
#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

using guitest::Pump;
using guitest::PumpUntil;

// Shows a real frame holding one ticked and one clear box, ids 3 and 4. Their panel logs each
// toggle event as text such as "3 off", so a test can compare the number, order and content of the
// events in one go.
class CheckBoxWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "boxes", wxPoint(40, 40), wxSize(200, 100));
        m_Panel = new wxWindow(m_Frame, wxID_ANY);
        // This colour is neither the frame, face nor tick colour that Misdrawn expects, so a box
        // pixel left undrawn shows up as a mismatch.
        m_Panel->SetBackgroundColour(wxColour(90, 160, 90));
        m_Panel->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
            auto* box = dynamic_cast<CCheckBox*>(e.GetEventObject());
            // The box must already hold its new value when the panel hears of it; if not, the
            // suffix makes the comparison of m_Calls fail.
            m_Calls.push_back(std::to_string(e.GetId()) + (e.IsChecked() ? " on" : " off") +
                              (box && box->GetValue() == e.IsChecked() ? "" : " (box disagrees)"));
        });
        m_Ticked = new CCheckBox(m_Panel, 3, wxPoint(20, 30), true);
        m_Clear = new CCheckBox(m_Panel, 4, wxPoint(60, 30));
        m_Frame->Show();
        // The tests read pixels back from the screen, so the frame has to be up and its paint
        // events handled before they start.
        PumpUntil([this] { return m_Frame->IsShownOnScreen(); });
        Pump(10);
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        // Destroy only queues a top-level window for deletion; this call carries it out, and the
        // panel and boxes go with their parent.
        wxTheApp->ProcessPendingEvents();
    }

    wxFrame* m_Frame = nullptr;
    wxWindow* m_Panel = nullptr;
    CCheckBox* m_Ticked = nullptr;
    CCheckBox* m_Clear = nullptr;
    std::vector<std::string> m_Calls;
    wxUIActionSimulator m_Sim;
};

TEST(CheckBoxRules, the_tick_is_seven_columns_of_three_pixels_inside_the_frame)
{
    // Down two steps from row 2, then up four to row 0 of the tick.
    std::vector<int> tops;
    for (int x = 0; x < checkboxrules::MarkWidth; ++x)
        tops.push_back(checkboxrules::MarkTop(x));
    EXPECT_EQ(tops, (std::vector<int>{2, 3, 4, 3, 2, 1, 0}));
    // Every mark pixel lies inside the one-pixel frame.
    EXPECT_GE(checkboxrules::MarkX, 1);
    EXPECT_GE(checkboxrules::MarkY, 1);
    EXPECT_LE(checkboxrules::MarkX + checkboxrules::MarkWidth, checkboxrules::Size - 1);
    // 4 is the lowest column top, reached at column 2. The sum is one past the last tick row, so
    // it may equal Size - 1, the frame's row, but not exceed it.
    EXPECT_LE(checkboxrules::MarkY + 4 + checkboxrules::MarkThickness, checkboxrules::Size - 1);
}

TEST_F(CheckBoxWindow, the_screen_shows_the_box_at_12_by_12_with_its_whole_mark_when_ticked)
{
    EXPECT_EQ(m_Ticked->GetSize(), wxSize(12, 12));
    EXPECT_EQ(m_Ticked->GetPosition(), wxPoint(20, 30));
    EXPECT_EQ(m_Ticked->GetName(), "check");
    EXPECT_FALSE(m_Ticked->AcceptsFocus());
    EXPECT_EQ(checkboxpixels::Misdrawn(m_Ticked), "");
    EXPECT_EQ(checkboxpixels::Misdrawn(m_Clear), "");
    // Changed by the program, the box redraws without telling anyone.
    m_Ticked->SetValue(false);
    m_Clear->SetValue(true);
    Pump(10);
    EXPECT_EQ(checkboxpixels::Misdrawn(m_Ticked), "");
    EXPECT_EQ(checkboxpixels::Misdrawn(m_Clear), "");
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(CheckBoxWindow, a_click_toggles_the_box_and_tells_the_panel_its_new_state)
{
    // The log is not cleared between steps, so each row lists everything since the start and the
    // order of rows matters.
    struct Step {
        const char* tag;
        CCheckBox* box;
        int clicks;
        std::vector<std::string> calls;
    } steps[] = {
        {"a click clears the ticked box", m_Ticked, 1, {"3 off"}},
        {"a click ticks it again", m_Ticked, 1, {"3 off", "3 on"}},
        {"a quick double click toggles twice", m_Clear, 2, {"3 off", "3 on", "4 on", "4 off"}},
    };
    for (const Step& s : steps) {
        // A quick hand: the pointer arrives, 100 ms, the click.
        guitest::InputCounter& input = guitest::InputCounter::Armed();
        // Taken before the click, so the wait below counts only this step's releases: one, or two
        // for a double click.
        const long ups = input.m_ButtonUps;
        m_Sim.MouseMove(guitest::OnScreen(s.box, wxPoint(6, 6)));
        wxMilliSleep(100); // paces the input only
        if (s.clicks == 2)
            m_Sim.MouseDblClick();
        else
            m_Sim.MouseClick();
        guitest::AwaitInput([&] { return input.m_ButtonUps >= ups + s.clicks; });
        EXPECT_TRUE(PumpUntil([&] { return m_Calls.size() >= s.calls.size(); })) << s.tag;
        EXPECT_EQ(m_Calls, s.calls) << s.tag;
        EXPECT_EQ(checkboxpixels::Misdrawn(s.box), "") << s.tag;
    }
    // Both boxes were toggled twice, so each is back at its starting value.
    EXPECT_TRUE(m_Ticked->GetValue());
    EXPECT_FALSE(m_Clear->GetValue());
}

} // namespace
