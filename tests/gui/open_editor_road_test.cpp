// The main window beside an open video editor, as a person meets it: the
// built program started as its own process in a portable folder with the
// sample database, under openbox with the window maximized, driven by
// xdotool. A minimize and a restore before Tools > Exit leave the next start
// maximized, and the main window, not the editor, has the keyboard once the
// scan window has closed.
#include "app/shell_layout.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using road::ActiveWindow;
using road::Changed;
using road::Eventually;
using road::Grab;
using road::Placed;
using road::Xdotool;

constexpr int kLeftSlotX = 10, kSlotY = 26;

class OpenEditorRoad : public road::RoadTest {
protected:
    OpenEditorRoad() : RoadTest("open-editor-road") {}

    // The program on a maximized main window that has the keyboard; the
    // folder dialog of the scan reads the system's icon theme and MIME
    // database, which the installation's own data folder lacks.
    Placed StartMaximized()
    {
        testinstall::StartOptions options = UserStart();
        for (const auto& variable : m_Install.ProgramEnvironment())
            if (variable.first == "XDG_DATA_DIRS")
                options.m_Environment.push_back({"XDG_DATA_DIRS", variable.second + ":/usr/local/share:/usr/share"});
        const unsigned long id = StartMainWindow(options);
        EXPECT_TRUE(Eventually([id] { return id != 0 && ActiveWindow() == id && xwindow::Maximized(id); }, 20))
            << "the main window did not open maximized with the keyboard";
        // Laid out for its maximized size once its client area fills the
        // screen's width.
        Placed w;
        Eventually([&] { return (w = road::Place(id)).width > MainWindowMinWidth; }, 10);
        return w;
    }

    // '+' on the main window opens the editor of a new video, which takes
    // the keyboard; then the main window is activated again, the editor
    // staying open beside it. The editor's id, 0 when none came.
    static unsigned long OpenEditorBeside(const Placed& w)
    {
        const unsigned long editor = road::OpenNewVideoEditor(w.id);
        if (!editor)
            return 0;
        // Off the main window's tabs and its left slot.
        Xdotool("windowmove " + std::to_string(editor) + " 700 500");
        Xdotool("windowactivate " + std::to_string(w.id));
        EXPECT_TRUE(Eventually([&] { return ActiveWindow() == w.id; }, 10)) << "the main window took no keyboard";
        return editor;
    }

    // A row of the Tools menu, chosen by quick clicks: the tab, then the row
    // once the menu shows.
    static void ChooseToolsRow(const Placed& w, int row)
    {
        const TabInfo tools = MainTabs()[5];
        const auto menuArea = [&] { return Grab(w.x + tools.x, w.y + 24, 140, 23 * 5 + 4); };
        const std::vector<unsigned long> closed = menuArea();
        road::QuickClick(w.x + tools.x + 20, w.y + tools.y + 8);
        ASSERT_TRUE(Eventually([&] { return Changed(closed, menuArea()) > 0.3; }, 10)) << "Tools opened no menu";
        road::QuickClick(w.x + tools.x + 30, w.y + tools.y + 19 + 23 * row + 11);
    }
};

TEST_F(OpenEditorRoad, a_window_minimized_and_restored_beside_an_editor_is_saved_maximized_by_tools_exit)
{
    const Placed w = StartMaximized();
    ASSERT_NE(w.id, 0u);
    ASSERT_NE(OpenEditorBeside(w), 0u) << "'+' opened no editor";

    // Minimized and restored by the window manager: maximized again, with
    // the keyboard.
    Xdotool("windowminimize " + std::to_string(w.id));
    ASSERT_TRUE(Eventually([&] { return xwindow::HasState(w.id, "HIDDEN"); }, 10)) << "the window was not minimized";
    Xdotool("windowactivate " + std::to_string(w.id));
    ASSERT_TRUE(Eventually(
        [&] { return !xwindow::HasState(w.id, "HIDDEN") && xwindow::Maximized(w.id) && ActiveWindow() == w.id; }, 10))
        << "the window was not restored maximized";

    // Tools > Exit ends the program, the editor with it.
    ChooseToolsRow(w, 4);
    ASSERT_TRUE(m_Program->Wait(20)) << "Tools > Exit did not end the program: " << m_Install.Messages();
    EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
    m_Program.reset();
    EXPECT_EQ(m_Install.Settings()["maximized"], "Y") << "the window maximized at the exit was saved as not maximized";
}

TEST_F(OpenEditorRoad, after_the_scan_window_the_main_window_keeps_the_keyboard_over_an_open_editor)
{
    // The scan starts in an empty folder, which the folder dialog's Enter
    // chooses.
    const fs::path tree = m_Install.dir() / "Empty";
    fs::create_directories(tree);
    m_Install.WriteSettings("auto = N\nscan = " + tree.string() + "\n");
    const Placed w = StartMaximized();
    ASSERT_NE(w.id, 0u);
    const unsigned long editor = OpenEditorBeside(w);
    ASSERT_NE(editor, 0u) << "'+' opened no editor";

    // Tools > "Scan my video files": the folder dialog, its folder chosen.
    ChooseToolsRow(w, 1);
    unsigned long dialog = 0;
    ASSERT_TRUE(Eventually([&] { return (dialog = xwindow::Find("Please locate")) != 0 && ActiveWindow() == dialog; }, 10))
        << "no folder dialog with the keyboard: " << m_Install.Messages();
    const Placed d = road::Place(dialog);
    // Enter is taken once the dialog has drawn its folder.
    road::Settled(d.x, d.y, d.width, d.height,
                  [](const std::vector<unsigned long>& pixels) { return pixels.size() > 1 && pixels[0] != 0; });
    Xdotool("key Return");
    ASSERT_TRUE(Eventually([] { return xwindow::Find("Please locate") == 0; }, 10)) << "the folder was not chosen";

    unsigned long scan = 0;
    ASSERT_TRUE(
        Eventually([&] { return (scan = xwindow::Find("^Scan preview \\? or real scan \\?$")) != 0 && ActiveWindow() == scan; },
                   10))
        << "no scan window with the keyboard";
    // Its close box: the window that had the keyboard before gets it back.
    ASSERT_TRUE(xwindow::RequestClose(scan));
    ASSERT_TRUE(Eventually([] { return xwindow::Find("^Scan preview \\? or real scan \\?$") == 0; }, 10))
        << "the scan window stayed";
    ASSERT_TRUE(Eventually([&] { return ActiveWindow() == w.id; }, 10))
        << "the keyboard went to " << ActiveWindow() << (ActiveWindow() == editor ? ", the editor" : "");

    // What is typed next searches the titles in the main window.
    const int slotWidth = (w.width - 30) / 2;
    const auto leftSlot = [&] { return Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200); };
    const std::vector<unsigned long> filterPanel = leftSlot();
    Xdotool("type --delay 60 matrix");
    Xdotool("key Return");
    EXPECT_TRUE(Eventually([&] { return Changed(filterPanel, leftSlot()) > 0.05; }, 10))
        << "typing after the scan window searched nothing";
    EXPECT_EQ(ActiveWindow(), w.id);
    CloseProgram(w.id);
}

} // namespace
