// CButton on real windows: widths, the pixels of each look and state, and
// the clicks, hovers and menu and list tab actions driven by mouse events.
#include "ui/button.h"

#include "app/shell_layout.h"

#include "tests/gui/gui_fixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace {

TEST(ButtonRules, widths_follow_the_caption_with_a_minimum_of_68)
{
    struct Case {
        const char* tag;
        int id, captionWidth;
        bool shop;
        int width;
    } cases[] = {
        {"short face caption gets the minimum", 10, 14, false, 68},
        {"caption of 60 still 68", 11, 60, false, 68},
        {"caption of 61 gives 69", 12, 61, false, 69},
        {"long face caption", 13, 120, false, 128},
        {"shop button, whatever its caption", 12, 300, true, 199},
        {"shop button with a short caption", 13, 10, true, 199},
        {"menu tab: caption + 22", 5, 30, false, 52},
        {"menu-tab rule reaches id 9", 9, 80, false, 102},
        {"list tab follows the face rule", 0, 110, false, 118},
        {"narrow list tab", 2, 40, false, 68},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonrules::Width(c.id, c.captionWidth, c.shop), c.width) << c.tag;
    EXPECT_EQ(buttonrules::FontPoints(0), 10);
    EXPECT_EQ(buttonrules::FontPoints(2), 10);
    EXPECT_EQ(buttonrules::FontPoints(3), 8);
    EXPECT_EQ(buttonrules::FontPoints(10), 8);
}

TEST(ButtonRules, face_tiles_step_by_13_and_end_flush_at_the_right)
{
    EXPECT_EQ(buttonrules::FaceTileXs(68), (std::vector<int>{2, 15, 28, 41, 53}));
    EXPECT_EQ(buttonrules::FaceTileXs(199), (std::vector<int>{2, 15, 28, 41, 54, 67, 80, 93, 106, 119, 132, 145, 158, 171, 184}));
    EXPECT_EQ(LookOfButton(0), ButtonLook::ListTab);
    EXPECT_EQ(LookOfButton(6), ButtonLook::MenuTab);
    EXPECT_EQ(LookOfButton(99), ButtonLook::Face);
    EXPECT_EQ(LookOfButton(199), ButtonLook::Plus);
    EXPECT_EQ(LookOfButton(302), ButtonLook::Minus);
}

// A shown frame that records the button commands it receives.
class ButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        MovieListMode = 0;
        HoveredListTab = -1;
        MenuOpener = nullptr;
        TheButtonLinks = ButtonLinks();
        TheButtonLinks.m_PlayStartSound = [this] { m_Calls.push_back("sound"); };
        m_Frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(40, 40), wxSize(600, 200));
        m_Frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            m_Calls.push_back("click " + std::to_string(e.GetId()));
            CButton* b = dynamic_cast<CButton*>(m_Frame->FindWindow(e.GetId()));
            m_StateAtClick = b ? b->m_State : -1;
        });
        // A frame stretches a lone child over its client area: the buttons
        // go on a panel, as in the program.
        m_Panel = new wxWindow(m_Frame, wxID_ANY);
        m_Frame->Show();
    }
    void TearDown() override
    {
        TheButtonLinks = ButtonLinks();
        MenuOpener = nullptr;
        m_Frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    static void Send(CButton* b, wxEventType type, int x = 5, int y = 5)
    {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(e);
    }

    static wxImage Paint(CButton* b)
    {
        wxBitmap canvas(b->GetSize().x, b->GetSize().y, 24);
        {
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            b->Draw(dc);
        }
        return canvas.ConvertToImage();
    }

    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    // Pixels of the caption area whose colour is near the given ink.
    static int InkPixels(const wxImage& image, const wxColour& ink)
    {
        int n = 0;
        for (int y = 3; y < 18; ++y)
            for (int x = 2; x < image.GetWidth() - 2; ++x) {
                const int dr = image.GetRed(x, y) - ink.Red(), dg = image.GetGreen(x, y) - ink.Green(),
                          db = image.GetBlue(x, y) - ink.Blue();
                n += dr * dr + dg * dg + db * db < 40 * 40;
            }
        return n;
    }

    wxFrame* m_Frame = nullptr;
    wxWindow* m_Panel = nullptr;
    std::vector<std::string> m_Calls;
    int m_StateAtClick = -2;
};

TEST_F(ButtonWindow, text_buttons_take_their_width_and_height_20)
{
    auto* ok = new CButton(m_Panel, 10, "OK", true);
    auto* shop = new CButton(m_Panel, 12, "CDuniverse", false, "$12.99");
    auto* tools = new CButton(m_Panel, 5, "Tools", true);
    auto* plus = new CButton(m_Panel, 104, 30, 40);
    EXPECT_EQ(ok->GetSize(), wxSize(68, 20));
    EXPECT_EQ(ok->m_Width, 68);
    EXPECT_EQ(shop->GetSize(), wxSize(199, 20));
    EXPECT_EQ(tools->GetSize().x, tools->m_TextWidth + 22);
    EXPECT_GT(tools->m_TextWidth, 0);
    EXPECT_EQ(plus->GetSize(), wxSize(16, 16));
    EXPECT_EQ(plus->GetPosition(), wxPoint(30, 40));
    EXPECT_TRUE(plus->m_Caption.empty());
    EXPECT_FALSE(ok->AcceptsFocus());
    EXPECT_FALSE(ok->AcceptsFocusFromKeyboard());
    EXPECT_EQ(ok->GetName(), "panel");
    EXPECT_EQ(ok->m_State, ButtonNormal);
}

TEST_F(ButtonWindow, a_caption_stands_in_the_middle_of_its_face_clear_of_the_top)
{
    // Black ink on the face, inside its frame (rows 2 to 17).
    for (const char* caption : {"Hgy Filters", "OK"}) {
        auto* b = new CButton(m_Panel, 10, caption, false);
        const wxImage drawn = Paint(b);
        int top = -1, bottom = -1;
        for (int y = 2; y < 18; ++y)
            for (int x = 3; x < b->m_Width - 3; ++x)
                if (drawn.GetRed(x, y) < 80 && drawn.GetGreen(x, y) < 80 && drawn.GetBlue(x, y) < 80) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << caption;
        // Tahoma's capitals stood 6 rows down, 3 below the face's top lines.
        EXPECT_GE(top, 5) << caption << ": the caption's tops stand against the face's top";
        EXPECT_LE(bottom, 17) << caption;
        b->Destroy();
    }
}

TEST_F(ButtonWindow, face_button_draws_its_two_tone_frame_and_caption_by_state)
{
    auto* b = new CButton(m_Panel, 10, "Save", true);
    const int w = b->m_Width;
    wxImage normal = Paint(b);
    struct Pixel {
        const char* tag;
        int x, y;
        wxColour colour;
    } pixels[] = {
        {"outer corner", 0, 0, wxColour(130, 166, 221)},
        {"outer corner right", w - 1, 19, wxColour(130, 166, 221)},
        {"corner edge", 1, 0, wxColour(107, 139, 165)},
        {"corner edge bottom", w - 2, 19, wxColour(107, 139, 165)},
        {"inner corner", 1, 1, wxColour(85, 125, 162)},
        {"softened", 2, 1, wxColour(192, 207, 221)},
        {"top border", 10, 0, wxColour(0, 60, 116)},
        {"bottom border", w - 3, 19, wxColour(0, 60, 116)},
        {"left border", 0, 10, wxColour(0, 60, 116)},
        {"right border", w - 1, 17, wxColour(0, 60, 116)},
        {"white top line", 10, 1, *wxWHITE},
        {"white left line", 1, 10, *wxWHITE},
        {"white right line", w - 2, 10, *wxWHITE},
        {"bottom highlight", 10, 18, wxColour(198, 197, 215)},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(At(normal, p.x, p.y), p.colour) << p.tag;

    const wxImage raised = ButtonFaceBitmap().ConvertToImage();
    const wxImage sunken = ButtonFacePressedBitmap().ConvertToImage();
    EXPECT_EQ(At(normal, 3, 3), At(raised, 1, 1));      // first tile at x 2, y 2
    EXPECT_EQ(At(normal, w - 3, 16), At(raised, 12, 14)); // last tile flush at w - 15
    EXPECT_GT(InkPixels(normal, *wxBLACK), 5);

    b->m_State = ButtonHover;
    wxImage hover = Paint(b);
    EXPECT_GT(InkPixels(hover, wxColour(0, 0, 255)), 5);
    EXPECT_EQ(At(hover, 3, 3), At(raised, 1, 1));

    b->m_State = ButtonPressed;
    wxImage pressed = Paint(b);
    EXPECT_EQ(At(pressed, 3, 3), At(sunken, 1, 1));
    EXPECT_GT(InkPixels(pressed, wxColour(0, 0, 255)), 5);

    b->Enable(false);
    wxImage disabled = Paint(b);
    EXPECT_EQ(At(disabled, 3, 3), At(sunken, 1, 1));
    EXPECT_GT(InkPixels(disabled, wxColour(128, 128, 128)), 5);
    EXPECT_EQ(InkPixels(disabled, *wxBLACK), 0);
    // The raised face is light at the top and darker at the bottom; the
    // sunken face the other way round.
    EXPECT_GT(At(raised, 6, 0).Red(), At(raised, 6, 17).Red());
    EXPECT_LT(At(sunken, 6, 0).Red(), At(sunken, 6, 17).Red());
}

// Every menu tab of the main window, hovered, draws its framed face and
// its down triangle.
TEST_F(ButtonWindow, menu_tab_hover_draws_a_framed_face_and_a_down_triangle)
{
    int tabs = 0;
    for (const TabInfo& tab : MainTabs()) {
        if (LookOfButton(tab.id) != ButtonLook::MenuTab)
            continue;
        ++tabs;
        SCOPED_TRACE(tab.caption);
        auto* b = new CButton(m_Panel, tab.id, tab.caption, true);
        const int w = b->m_Width;
        const wxColour line(102, 102, 126);
        wxImage normal = Paint(b);
        EXPECT_EQ(At(normal, 0, 0), wxColour(240, 240, 240));
        EXPECT_EQ(At(normal, w - 8, 12), line);
        Send(b, wxEVT_ENTER_WINDOW);
        ASSERT_EQ(b->m_State, ButtonHover);
        wxImage hover = Paint(b);
        EXPECT_EQ(At(hover, 0, 0), line);
        EXPECT_EQ(At(hover, w - 1, 19), line);
        EXPECT_EQ(At(hover, 3, 15), wxColour(193, 215, 240));
        // Triangle rows of 7, 5, 3 and 1 pixels ending before w - 4.
        EXPECT_EQ(At(hover, w - 11, 9), line);
        EXPECT_EQ(At(hover, w - 5, 9), line);
        EXPECT_EQ(At(hover, w - 4, 9), wxColour(193, 215, 240));
        EXPECT_EQ(At(hover, w - 10, 10), line);
        EXPECT_EQ(At(hover, w - 11, 10), wxColour(193, 215, 240));
        EXPECT_EQ(At(hover, w - 8, 12), line);
        EXPECT_EQ(At(hover, w - 7, 12), wxColour(193, 215, 240));
        EXPECT_GT(InkPixels(hover, *wxBLACK), 5);
        b->Destroy();
    }
    EXPECT_EQ(tabs, 4) << "Movie Search, Person Search, Tools and Help";
}

TEST_F(ButtonWindow, hovering_another_list_tab_moves_the_red_to_it)
{
    auto* encyclopedia = new CButton(m_Panel, 0, "Movie Encyclopedia", true);
    auto* owned = new CButton(m_Panel, 1, "Owned Videos", true);
    owned->Move(160, 0);
    const wxColour red(207, 48, 48), blue(56, 104, 156);
    MovieListMode = 0;
    EXPECT_GT(InkPixels(Paint(encyclopedia), red), 5);
    EXPECT_EQ(InkPixels(Paint(owned), red), 0);
    EXPECT_GT(InkPixels(Paint(owned), blue), 5);

    Send(owned, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(HoveredListTab, 1);
    EXPECT_GT(InkPixels(Paint(owned), red), 5);
    EXPECT_EQ(InkPixels(Paint(encyclopedia), red), 0);
    EXPECT_GT(InkPixels(Paint(encyclopedia), blue), 5);
    // A list tab never takes the hover face.
    EXPECT_EQ(At(Paint(owned), 1, 1), wxColour(240, 240, 240));

    Send(owned, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(HoveredListTab, -1);
    EXPECT_EQ(owned->m_State, ButtonNormal);
    EXPECT_GT(InkPixels(Paint(encyclopedia), red), 5);
    EXPECT_EQ(InkPixels(Paint(owned), red), 0);

    // The current tab shows the arrow and does not hand the red away.
    Send(encyclopedia, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(HoveredListTab, -1);
    EXPECT_GT(InkPixels(Paint(encyclopedia), red), 5);

    // With no current list, hovering only lights the hovered tab.
    Send(encyclopedia, wxEVT_LEAVE_WINDOW);
    MovieListMode = -1;
    Send(owned, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(HoveredListTab, -1);
    EXPECT_GT(InkPixels(Paint(owned), red), 5);
    EXPECT_EQ(InkPixels(Paint(encyclopedia), red), 0);
}

TEST_F(ButtonWindow, press_and_release_inside_sounds_then_clicks_the_parent)
{
    auto* b = new CButton(m_Panel, 11, "Cancel", false);
    Send(b, wxEVT_ENTER_WINDOW);
    Send(b, wxEVT_LEFT_DOWN);
    EXPECT_EQ(b->m_State, ButtonPressed);
    EXPECT_TRUE(m_Calls.empty());
    Send(b, wxEVT_LEFT_UP);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"sound", "click 11"}));
    // The parent's handler runs inside the release, after the hover state is set.
    EXPECT_EQ(m_StateAtClick, ButtonHover);
    EXPECT_EQ(b->m_State, ButtonHover);

    // The right button clicks too.
    m_Calls.clear();
    Send(b, wxEVT_RIGHT_DOWN);
    Send(b, wxEVT_RIGHT_UP);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"sound", "click 11"}));

    // A release without a press on the button does nothing.
    m_Calls.clear();
    Send(b, wxEVT_LEFT_UP);
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(ButtonWindow, releasing_elsewhere_sends_nothing_and_keeps_the_pressed_look)
{
    auto* b = new CButton(m_Panel, 10, "OK", true);
    Send(b, wxEVT_ENTER_WINDOW);
    Send(b, wxEVT_LEFT_DOWN);
    Send(b, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(b->m_State, ButtonPressed);
    // The release reaches the pressed window even outside it (GTK's grab).
    Send(b, wxEVT_LEFT_UP, 120, 5);
    Send(b, wxEVT_LEFT_UP, 5, -3);
    EXPECT_TRUE(m_Calls.empty());
    EXPECT_EQ(b->m_State, ButtonPressed);
    Send(b, wxEVT_ENTER_WINDOW);
    EXPECT_EQ(b->m_State, ButtonHover);
    Send(b, wxEVT_LEFT_UP);
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(ButtonWindow, disabled_button_ignores_the_pointer_but_keeps_its_window_enabled)
{
    auto* b = new CButton(m_Panel, 10, "Apply", true);
    EXPECT_TRUE(b->Enable(false));
    EXPECT_EQ(b->m_State, ButtonDisabled);
    EXPECT_TRUE(b->IsEnabled());
    for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEAVE_WINDOW})
        Send(b, t);
    EXPECT_EQ(b->m_State, ButtonDisabled);
    EXPECT_TRUE(m_Calls.empty());

    EXPECT_TRUE(b->Enable(true));
    EXPECT_EQ(b->m_State, ButtonNormal);
    // Enabling an enabled button changes nothing, whatever its state.
    Send(b, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(b->Enable(true));
    EXPECT_EQ(b->m_State, ButtonHover);
    Send(b, wxEVT_LEFT_DOWN);
    Send(b, wxEVT_LEFT_UP);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"sound", "click 10"}));
}

TEST_F(ButtonWindow, picture_buttons_draw_the_full_or_the_empty_sign)
{
    auto* plus = new CButton(m_Panel, 100, 0, 0);
    auto* minus = new CButton(m_Panel, 210, 20, 0);
    const wxImage plusOn = Paint(plus), minusOn = Paint(minus);
    EXPECT_EQ(At(plusOn, 8, 4), At(PlusBitmap().ConvertToImage(), 8, 4));
    EXPECT_EQ(At(minusOn, 4, 8), At(MinusBitmap().ConvertToImage(), 4, 8));
    // The vertical stroke of the plus is dark; the minus has none.
    EXPECT_LT(At(plusOn, 8, 4).Red(), 100);
    EXPECT_GT(At(minusOn, 8, 4).Red(), 150);
    EXPECT_LT(At(minusOn, 8, 8).Red(), 100);
    plus->Enable(false);
    minus->Enable(false);
    const wxImage plusOff = Paint(plus), minusOff = Paint(minus);
    // Disabled: the middle of the sign is left empty (light).
    EXPECT_GT(At(plusOff, 8, 8).Red(), 150);
    EXPECT_GT(At(minusOff, 8, 8).Red(), 150);
    EXPECT_EQ(At(plusOff, 8, 8), At(PlusDisabledBitmap().ConvertToImage(), 8, 8));
    Send(plus, wxEVT_LEFT_DOWN);
    Send(plus, wxEVT_LEFT_UP);
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(ButtonWindow, menu_tab_press_pops_its_menu_below_and_keeps_the_hover_look)
{
    auto* tools = new CButton(m_Panel, 5, "Tools", true);
    tools->Move(500, 3);
    bool menuShown = false;
    std::vector<int> popup;
    TheButtonLinks.m_PopupMenu = [&](int kind, int x, int y) {
        m_Calls.push_back("popup");
        popup = {kind, x, y};
        menuShown = true;
    };
    TheButtonLinks.m_IsMenuShown = [&] { return menuShown; };
    TheButtonLinks.m_EndComboEdit = [this] { m_Calls.push_back("end combo"); };
    wxYield();
    Send(tools, wxEVT_ENTER_WINDOW);
    Send(tools, wxEVT_LEFT_DOWN);
    const wxPoint screen = tools->ClientToScreen(wxPoint(0, 0));
    EXPECT_EQ(popup, (std::vector<int>{5, screen.x, screen.y + 19}));
    EXPECT_EQ(MenuOpener, tools);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"popup", "end combo"}));
    EXPECT_EQ(tools->m_State, ButtonHover);
    Send(tools, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(tools->m_State, ButtonHover);
    // The menu closing puts its opener back.
    menuShown = false;
    MenuOpener->SetState(ButtonNormal);
    EXPECT_EQ(tools->m_State, ButtonNormal);
    Send(tools, wxEVT_LEFT_UP);
    EXPECT_EQ(m_Calls.size(), 2u);  // never a command for a tab
}

TEST_F(ButtonWindow, a_menu_tab_that_goes_while_its_menu_is_open_leaves_no_opener_behind)
{
    // The main window closing with a tab's menu open destroys the tab; the
    // next menu row run would otherwise put the deleted tab back to normal.
    auto* tools = new CButton(m_Panel, 5, "Tools", true);
    TheButtonLinks.m_PopupMenu = [](int, int, int) {};
    Send(tools, wxEVT_LEFT_DOWN);
    ASSERT_EQ(MenuOpener, tools);
    tools->Destroy();
    EXPECT_EQ(MenuOpener, nullptr);
}

TEST_F(ButtonWindow, list_tab_press_ends_the_combo_edit_then_presets_the_list)
{
    auto* owned = new CButton(m_Panel, 1, "Owned Videos", true);
    TheButtonLinks.m_EndComboEdit = [this] { m_Calls.push_back("end combo"); };
    TheButtonLinks.m_PresetMovieList = [this](int tab) { m_Calls.push_back("preset " + std::to_string(tab)); };
    Send(owned, wxEVT_LEFT_DOWN);
    Send(owned, wxEVT_LEFT_UP);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"end combo", "preset 1"}));
    EXPECT_EQ(owned->m_State, ButtonNormal);
    // Tabs act on a press even when disabled.
    owned->Enable(false);
    m_Calls.clear();
    Send(owned, wxEVT_LEFT_DOWN);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"end combo", "preset 1"}));
}

TEST_F(ButtonWindow, buttons_over_a_pop_down_list_have_it_redrawn_on_hover)
{
    auto* more = new CButton(m_Panel, 10, "More Filters", true);
    auto* plain = new CButton(m_Panel, 11, "Less Filters", true);
    more->m_OverPopDown = true;
    int redraws = 0;
    TheButtonLinks.m_RedrawComboPopDown = [&] { ++redraws; };
    Send(more, wxEVT_ENTER_WINDOW);
    Send(more, wxEVT_LEAVE_WINDOW);
    Send(plain, wxEVT_ENTER_WINDOW);
    Send(plain, wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(redraws, 2);
}

TEST_F(ButtonWindow, a_real_pointer_click_on_the_screen_clicks_the_button)
{
    auto* b = new CButton(m_Panel, 12, "Extract from this pack", false);
    b->Move(100, 50);
    m_Frame->Raise();
    const wxPoint centre = guitest::OnScreen(b, wxPoint(b->m_Width / 2, 10));
    guitest::MovePointer(centre);
    guitest::Click();
    EXPECT_TRUE(guitest::RunUntil([this] { return m_Calls.size() >= 2; }));
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"sound", "click 12"}));
    // The pointer rests on the button: hover.
    EXPECT_EQ(b->m_State, ButtonHover);

    // Pressed here, released beside it: the release still reaches the button
    // (GTK's grab), and must not click.
    // (After the double-click time: a quick second press reaches windows as a
    // double click, which buttons do not take.)
    m_Calls.clear();
    wxMilliSleep(600); // paces the input only: nothing is waited for
    guitest::PressButton();
    EXPECT_EQ(b->m_State, ButtonPressed);
    guitest::MovePointer(centre + wxPoint(0, 60));
    guitest::ReleaseButton();
    EXPECT_TRUE(m_Calls.empty());
    EXPECT_EQ(b->m_State, ButtonPressed);
}

} // namespace
