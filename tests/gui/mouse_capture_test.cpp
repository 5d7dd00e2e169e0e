// Mouse capture on real windows: a window that is not on the screen is never
// given the mouse (the toolkit's capture of it fails with an assertion), the
// menu popped up over a frame still waiting for its window manager takes
// none, and a control that goes while it holds the mouse gives it back.
// An unexpected toolkit assertion fails these tests.
#include "ui/mouse_capture.h"

#include "tests/gui/gui_fixture.h"
#include "ui/context_menu.h"
#include "ui/picture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

using guitest::Pump;
using guitest::PumpUntil;

TEST(MouseCapture, a_window_not_on_the_screen_is_not_given_the_mouse)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "capture", wxPoint(30, 30), wxSize(300, 200));
    auto* hidden = new wxWindow(frame, wxID_ANY);
    hidden->Hide();
    // The frame itself is not shown yet: nothing of it has an X window.
    EXPECT_FALSE(TakeMouse(frame));
    EXPECT_FALSE(TakeMouse(hidden));
    frame->Show();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    EXPECT_FALSE(TakeMouse(hidden)) << "a hidden child";
    auto* shown = new wxWindow(frame, wxID_ANY, wxPoint(10, 10), wxSize(50, 50));
    Pump(5);
    EXPECT_TRUE(TakeMouse(shown));
    EXPECT_TRUE(shown->HasCapture());
    EXPECT_TRUE(TakeMouse(shown)) << "taking it twice holds it once";
    GiveMouseBack(shown);
    EXPECT_FALSE(shown->HasCapture());
    GiveMouseBack(shown); // nothing to give back
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(MouseCapture, a_menu_over_a_frame_not_yet_on_the_screen_takes_no_mouse_and_goes_cleanly)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "menu", wxPoint(0, 0), wxSize(600, 400));
    auto* menu = new CContextMenu(frame);
    menu->m_Kind = MenuTools;
    // As the menu benchmark does: the frame asked to show, the menu popped
    // up before the frame is on the screen.
    frame->Show();
    menu->Popup(100, 100);
    EXPECT_TRUE(menu->IsShown());
    if (!frame->IsShownOnScreen()) {
        EXPECT_FALSE(menu->HasCapture());
    }
    menu->Hide();
    EXPECT_FALSE(menu->HasCapture());
    frame->Destroy();
    Pump(5);
}

TEST(MouseCapture, a_picture_that_goes_while_it_holds_the_mouse_gives_it_back)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picture", wxPoint(30, 30), wxSize(300, 200));
    auto* panel = new wxWindow(frame, wxID_ANY);
    auto* picture = new CPicture(panel, 2);
    picture->SetSize(10, 10, 100, 140);
    frame->Show();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    Pump(5);
    // The pointer over the poster: it holds the mouse until the pointer leaves.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = motion.m_y = 20;
    picture->GetEventHandler()->ProcessEvent(motion);
    ASSERT_TRUE(picture->HasCapture());
    picture->Destroy();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

} // namespace
