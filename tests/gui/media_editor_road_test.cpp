// The video editor on the main road: the built program started as its own
// process in a portable folder with the sample database, under openbox,
// driven by xdotool. '+' opens the editor of a new video for the shown
// movie; a media type and a location typed, Enter stores it; the movie page
// shows it, the exported locations list it, and both hold after a restart.
// A pack's name typed in the pack chooser makes a new pack, whose editor
// draws the elements grid.
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using road::ActiveWindow;
using road::Changed;
using road::Eventually;
using road::Grab;
using road::Place;
using road::Placed;
using road::Sleep;
using road::Xdotool;

class MediaEditorRoad : public road::RoadTest {
protected:
    MediaEditorRoad() : RoadTest("editor-road") {}

    void SetUp() override
    {
        RoadTest::SetUp();
        m_Install.WriteSettings("auto = N\n");
    }

    Placed StartProgram()
    {
        const unsigned long id = StartMainWindow();
        // The main window is the active one once start-up is over.
        Eventually([id] { return ActiveWindow() == id; }, 10);
        // Its GUI thread answers once it has handled the start's events.
        xwindow::Ping(id, 10);
        return Place(id);
    }

    void CloseProgram(const Placed& w) { RoadTest::CloseProgram(w.id); }

    // A click into the editor's field at (x, y) and the text typed there.
    static void TypeInto(const Placed& editor, int x, int y, const std::string& text)
    {
        Xdotool("mousemove " + std::to_string(editor.x + x) + " " + std::to_string(editor.y + y) + " click 1");
        Sleep(300); // paces the input only: the keys come after the click in any case
        Xdotool("type --delay 50 '" + text + "'");
    }

    // '+' on the main window: the editor of a new video, which takes the
    // keyboard; 0 when none came.
    static unsigned long OpenNewVideoEditor(const Placed& w)
    {
        const unsigned long editorId = road::OpenNewVideoEditor(w.id);
        if (editorId)
            xwindow::Ping(editorId, 10); // it has handled its first events
        return editorId;
    }

    // The exported locations of the owned videos (Ctrl+P on the main window).
    std::string ExportedLocations(const Placed& w)
    {
        const fs::path file = m_Install.dir() / "Export" / "Locations.txt";
        fs::remove(file);
        Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
        Xdotool("key ctrl+p");
        Eventually([&file] { return fs::exists(file) && fs::file_size(file) > 0; }, 5);
        return testsupport::ReadFile(file.string());
    }
};

TEST_F(MediaEditorRoad, a_video_added_from_the_movie_page_shows_on_it_and_stays_after_a_restart)
{
    Placed w = StartProgram();
    ASSERT_NE(w.id, 0u);
    const int slotWidth = (w.width - 30) / 2;
    const int rightSlotX = w.width - slotWidth - 10;
    // The movie page's video boxes under its header (whose icons stay dim
    // after a start until the pointer comes).
    auto stillPage = [&] { return road::Settled(w.x + rightSlotX, w.y + 26 + 215, slotWidth, 55); };
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    const std::vector<unsigned long> before = stillPage();
    EXPECT_EQ(ExportedLocations(w).find("shelf nine"), std::string::npos);

    // '+' opens the editor of a new video; it takes the keyboard.
    const unsigned long editorId = OpenNewVideoEditor(w);
    ASSERT_NE(editorId, 0u) << "'+' opened no editor";
    const Placed editor = Place(editorId);
    ASSERT_GE(editor.width, 604);
    // The media type (second row, right of the disc count) and the
    // location (left column under the one silent track and subtitle line).
    TypeInto(editor, 300, 86, "dvd");
    Xdotool("key Return");
    Sleep(300); // paces the input only
    TypeInto(editor, 150, 302, "shelf nine");
    Xdotool("key Return");
    Sleep(300); // paces the input only
    // Enter presses "Add as Owned", the highlighted button; the close
    // request comes after it.
    Xdotool("key Return");
    ASSERT_GE(xwindow::Ping(editorId, 10), 0) << "the editor does not answer";
    ASSERT_TRUE(xwindow::RequestClose(editorId));
    ASSERT_TRUE(Eventually([editorId] { return !xwindow::Viewable(editorId); }, 10)) << "the editor stayed";

    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    // The page once it holds still with the new video on it, not a grab
    // between two of its paints.
    const std::vector<unsigned long> after =
        road::Settled(w.x + rightSlotX, w.y + 26 + 215, slotWidth, 55,
                      [&before](const std::vector<unsigned long>& shown) { return Changed(before, shown) > 0.01; });
    EXPECT_GT(Changed(before, after), 0.01) << "the movie page does not show the new video";
    EXPECT_NE(ExportedLocations(w).find("shelf nine"), std::string::npos)
        << "the stored video's location is not in the collection";
    CloseProgram(w);

    w = StartProgram();
    ASSERT_NE(w.id, 0u);
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    const std::vector<unsigned long> again =
        road::Settled(w.x + rightSlotX, w.y + 26 + 215, slotWidth, 55,
                      [&after](const std::vector<unsigned long>& shown) { return Changed(after, shown) < 0.002; });
    EXPECT_LT(Changed(after, again), 0.002) << "the page after a restart differs";
    EXPECT_NE(ExportedLocations(w).find("shelf nine"), std::string::npos) << "the video was not kept";
    CloseProgram(w);
}

// The longest run of the elements grid's border colour on one line of a
// grab: the grid's top and bottom border, as wide as the grid is drawn.
int LongestBorderRun(const std::vector<unsigned long>& pixels, int width)
{
    int best = 0;
    if (width <= 0)
        return 0;
    for (size_t row = 0; row + static_cast<size_t>(width) <= pixels.size(); row += static_cast<size_t>(width)) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            run = pixels[row + static_cast<size_t>(x)] == 0xF3F3F3 ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

TEST_F(MediaEditorRoad, a_new_pack_shows_its_element_in_its_editor)
{
    const Placed w = StartProgram();
    ASSERT_NE(w.id, 0u);
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    unsigned long editorId = OpenNewVideoEditor(w);
    ASSERT_NE(editorId, 0u) << "'+' opened no editor";
    Placed editor = Place(editorId);
    // The pack chooser (first row): a new pack's name; then the media type.
    TypeInto(editor, 300, 31, "Noir Box");
    Xdotool("key Return");
    Sleep(500); // paces the input only
    TypeInto(editor, 300, 86, "dvd");
    // Enter ends the typing and presses the highlighted "Add as Owned": the
    // new video goes into the new pack, which the editor then shows under
    // the pack's title.
    Xdotool("key Return");
    Eventually([&] { return (editorId = xwindow::Find("^1-pack   Noir Box$")) != 0; }, 5);
    ASSERT_NE(editorId, 0u) << "no editor shows the new pack";
    editor = Place(editorId);
    ASSERT_GT(editor.width, 0) << "the editor is gone";
    // The title comes with the window; its pixels when it has painted.
    int run = 0;
    Eventually([&] {
        run = LongestBorderRun(Grab(editor.x, editor.y, editor.width, editor.height), editor.width);
        return run >= 500;
    });
    EXPECT_GE(run, 500) << "the pack's elements grid is not drawn";
    ASSERT_TRUE(xwindow::RequestClose(editorId));
    EXPECT_TRUE(Eventually([editorId] { return !xwindow::Viewable(editorId); }, 10)) << "the editor stayed";
    CloseProgram(w);
}

TEST_F(MediaEditorRoad, the_window_active_before_the_export_panel_gets_the_keyboard_back_over_an_open_editor)
{
    const Placed w = StartProgram();
    ASSERT_NE(w.id, 0u);
    const unsigned long editorId = OpenNewVideoEditor(w);
    ASSERT_NE(editorId, 0u) << "'+' opened no editor";
    // The editor goes right, off the movie filter panel's buttons, and the
    // main window is activated (this openbox focuses on no click): it has
    // the keyboard, the editor stays open.
    Xdotool("windowmove " + std::to_string(editorId) + " 660 300");
    Eventually([editorId] { return road::Place(editorId).x >= 660; }, 5);
    Xdotool("windowactivate " + std::to_string(w.id));
    ASSERT_TRUE(Eventually([&] { return ActiveWindow() == w.id; }, 5)) << "the main window did not take the keyboard";
    // "Print List" stands centred under the filter boxes, beside "More Filters".
    road::QuickClick(w.x + 360, w.y + 182);
    unsigned long panelId = 0;
    ASSERT_TRUE(Eventually([&] { return (panelId = xwindow::Find("^Choose file name and type$")) != 0; }, 5))
        << "Print List opened no export panel";
    ASSERT_TRUE(Eventually([&] { return ActiveWindow() == panelId; }, 5)) << "the export panel has no keyboard";
    Xdotool("key Return");
    ASSERT_TRUE(Eventually([] { return xwindow::Find("^Choose file name and type$") == 0; }, 5))
        << "OK did not close the export panel";
    EXPECT_TRUE(Eventually([&] { return ActiveWindow() == w.id; }, 5)) << "the keyboard went to " << ActiveWindow();
    Sleep(800); // watched a moment for a change of the keyboard that must not come
    EXPECT_EQ(ActiveWindow(), w.id) << "the editor took the keyboard after the export panel closed";
    // Ctrl+P reaches the main window: it exports the locations (none yet).
    const fs::path file = m_Install.dir() / "Export" / "Locations.txt";
    fs::remove(file);
    Xdotool("key ctrl+p");
    EXPECT_TRUE(Eventually([&file] { return fs::exists(file); }, 5))
        << "Ctrl+P did not reach the main window";
    ASSERT_TRUE(xwindow::RequestClose(editorId));
    EXPECT_TRUE(Eventually([editorId] { return !xwindow::Viewable(editorId); }, 10)) << "the editor stayed";
    CloseProgram(w);
}

TEST_F(MediaEditorRoad, no_tooltip_stays_over_the_editor_that_a_chosen_video_file_opens)
{
    // The file chooser reads the system's icons and file types, which the
    // installation's own data folder lacks.
    testinstall::StartOptions options = UserStart();
    options.m_Environment.push_back({"XDG_DATA_DIRS", "/usr/local/share:/usr/share"});
    const unsigned long id = StartMainWindow(options);
    Eventually([id] { return ActiveWindow() == id; }, 10);
    xwindow::Ping(id, 10); // it has handled the start's events
    const Placed w = Place(id);
    ASSERT_NE(w.id, 0u);
    const fs::path file = m_Install.dir() / "Vertigo.avi";
    { std::ofstream(file.string()) << "video"; }
    // The video file icon, the last of the movie page's header icons: the
    // pointer rests on it until its tooltip shows.
    const int iconX = w.x + w.width - 147, iconY = w.y + 138;
    Xdotool("mousemove " + std::to_string(iconX - 5) + " " + std::to_string(iconY));
    Sleep(50); // paces the input only
    Xdotool("mousemove " + std::to_string(iconX) + " " + std::to_string(iconY));
    ASSERT_TRUE(Eventually([] { return xwindow::TooltipShown(); }, 5)) << "no tooltip over the video file icon";
    Xdotool("click 1");
    unsigned long chooser = 0;
    ASSERT_TRUE(Eventually([&] { return (chooser = xwindow::Find("^Select the video file")) != 0; }, 10))
        << "the click opened no file chooser";
    Eventually([&] { return ActiveWindow() == chooser; }, 5);
    xwindow::Ping(chooser, 10); // the chooser has handled its first events
    // The sleeps pace the input only.
    Xdotool("key ctrl+l");
    Sleep(300);
    Xdotool("type --delay 20 '" + file.string() + "'");
    Sleep(300);
    Xdotool("key Return");
    ASSERT_TRUE(Eventually([] { return xwindow::Find("^Select the video file") == 0; }, 10)) << "the chooser stayed";
    unsigned long editor = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            editor = ActiveWindow();
            return editor != 0 && editor != w.id && editor != chooser;
        },
        10))
        << "no editor opened for the chosen file";
    Sleep(1500); // watched a while for a tooltip that must not come back
    EXPECT_FALSE(xwindow::TooltipShown()) << "a tooltip stays over the editor";
    ASSERT_TRUE(xwindow::RequestClose(editor));
    EXPECT_TRUE(Eventually([editor] { return !xwindow::Viewable(editor); }, 10)) << "the editor stayed";
    CloseProgram(w);
}

} // namespace
