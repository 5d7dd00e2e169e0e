// The program's shortcuts in a keyboard group of another script, as a
// Russian user has it: the built program as its own process under openbox
// on an X server of the test's own, whose keymap is "us,ru" with the
// Russian group locked, driven by the hardware keys themselves (xdotool
// would switch to the group of the keysym it is given).
#include "tests/gui/own_display.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using road::Changed;
using road::Eventually;
using road::Settled;

class KeyboardGroupRoad : public road::RoadTest {
protected:
    KeyboardGroupRoad() : RoadTest("keyboard-group") {}

    void SetUp() override
    {
        ASSERT_TRUE(m_Display.Start(m_Install.dir().string())) << m_Display.Error();
        ASSERT_TRUE(testdisplay::SetKeyboardLayouts("us,ru")) << "setxkbmap (scripts/setup.sh installs x11-xkb-utils)";
        ASSERT_TRUE(testdisplay::LockKeyboardGroup(1)) << "the Russian group";
        RoadTest::SetUp(); // openbox, on this display
    }

    void TearDown() override
    {
        m_Program.reset();
        m_WindowManager.Stop();
        m_Display.Stop();
    }

    testdisplay::OwnDisplay m_Display;
};

TEST_F(KeyboardGroupRoad, ctrl_with_the_p_key_lists_the_locations_and_typed_cyrillic_letters_ring_the_bell)
{
    m_Install.WriteSettings("auto = N\n");
    testdisplay::BellCounter bells;
    ASSERT_TRUE(bells.Watching());
    const road::Placed w = road::PlaceMaximized(StartMainWindow());
    ASSERT_NE(w.id, 0u);
    ASSERT_TRUE(Eventually([&w] { return road::ActiveWindow() == w.id; }, 10)) << "the main window has no keyboard";
    ASSERT_EQ(testdisplay::KeyboardGroup(), 1) << "the Russian group is still the one in effect";

    // The left slot shows the movie filter panel of the start, drawn: its
    // boxes and texts, not the plain background of a window not yet
    // painted, which holds as still.
    const int slotWidth = (w.width - 30) / 2;
    // The share of a grab in its first pixel's colour.
    const auto plain = [](const std::vector<unsigned long>& grab) {
        return grab.empty() ? 1.0 : static_cast<double>(std::count(grab.begin(), grab.end(), grab.front())) / grab.size();
    };
    const auto drawn = [&plain](const std::vector<unsigned long>& grab) { return plain(grab) < 0.9; };
    const std::vector<unsigned long> before = Settled(w.x + 10, w.y + 26, slotWidth, 200, drawn);
    ASSERT_TRUE(drawn(before)) << "the movie filter panel was never drawn";

    // The P and A keys alone type "з" and "ф": letters the search has no
    // letter for. Each is refused with the desktop's bell (no ding sound
    // is installed), and neither starts a search as "p" or "a" would; the
    // second, pressed before the first is let go as a quick hand does, is
    // no repeat of the first.
    const int rings = bells.Rings();
    ASSERT_TRUE(testdisplay::PressKeys({"p"}));
    ASSERT_TRUE(testdisplay::PressKeys({"p", "a"}));
    EXPECT_TRUE(Eventually([&] { return bells.Rings() >= rings + 3; }, 10))
        << "typed Cyrillic letters vanished without a sign (rings: " << bells.Rings() - rings << " of 3)";

    // Control with the P key: the locations are written to
    // Export/Locations.txt and the file is opened.
    const fs::path list = m_Install.dir() / "Export" / "Locations.txt";
    ASSERT_FALSE(fs::exists(list));
    ASSERT_TRUE(testdisplay::PressKeys({"Control_L", "p"}));
    EXPECT_TRUE(Eventually([&] { return fs::exists(list); }, 10))
        << "Ctrl with the P key did nothing in the Russian group";
    EXPECT_TRUE(Eventually([&] { return !m_Install.Opened().empty(); }, 10)) << m_Install.Messages();
    if (!m_Install.Opened().empty()) {
        EXPECT_EQ(m_Install.Opened().back(), list.string());
    }

    // The letters typed before went where they go: nowhere, the filter
    // panel stays.
    const std::vector<unsigned long> after = Settled(w.x + 10, w.y + 26, slotWidth, 200);
    EXPECT_LT(Changed(before, after), 0.02) << "a Cyrillic letter was read as a Latin one (the share of the first "
                                            << "pixel's colour before " << plain(before) << ", after " << plain(after)
                                            << ")";
    EXPECT_EQ(testdisplay::KeyboardGroup(), 1);

    // In the US group the same keys list them as ever.
    fs::remove(list);
    ASSERT_TRUE(testdisplay::LockKeyboardGroup(0));
    ASSERT_TRUE(testdisplay::PressKeys({"Control_L", "p"}));
    EXPECT_TRUE(Eventually([&] { return fs::exists(list); }, 10)) << "Ctrl+P did nothing in the US group";

    CloseProgram(w.id);
}

} // namespace
