// The main road as a person travels it: the built program started as its
// own process in a portable folder with the sample database, under a window
// manager (openbox), driven by real input through xdotool and judged by what
// it shows on the screen and what it saves.
#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The main window, its client area's origin on the screen, once it shows.
struct MainWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

MainWindow WaitForMainWindow(int seconds)
{
    MainWindow w;
    for (int i = 0; i < seconds * 10 && !w.id; ++i) {
        w.id = xwindow::Find("Reelkeeper Movie Database");
        if (!w.id)
            Sleep(100);
    }
    if (!w.id)
        return w;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return MainWindow();
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(d, w.id, &a)) {
        XTranslateCoordinates(d, w.id, DefaultRootWindow(d), 0, 0, &w.x, &w.y, &child);
        w.width = a.width;
        w.height = a.height;
    }
    XCloseDisplay(d);
    return w;
}

// Whether a window other than the main one shows (the update window opens at
// start for a second).
bool OtherWindowShown()
{
    const std::string ids = RunCommand("xdotool search --onlyvisible --name 'Reelkeeper|Checking|update' 2>/dev/null");
    return std::count(ids.begin(), ids.end(), '\n') > 1;
}

// The pixels of a rectangle of the screen, as 0xRRGGBB values.
std::vector<unsigned long> Grab(int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return pixels;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return pixels;
}

// The share of pixels that differ between two grabs of one rectangle.
double Changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
}

// Waits until the condition holds, at most the seconds.
bool Eventually(const std::function<bool()>& condition, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Install.LinkSampleDatabase()) << "the build makes the sample database";
        ASSERT_TRUE(m_WindowManager.Start((m_Install.dir() / "openbox").string()))
            << m_WindowManager.Error() << " (scripts/setup.sh installs openbox)";
    }

    // Starts the program and waits for its main window and, unless told
    // otherwise, until the main window is the only one.
    MainWindow StartProgram(bool untilAlone = true)
    {
        // Messages show as windows, as they do for a user.
        testinstall::StartOptions options;
        options.m_MessagesOnStderr = false;
        options.m_TimeLimitSeconds = 90;
        m_Program = std::make_unique<testprocess::ProgramProcess>();
        EXPECT_TRUE(m_Program->Start(m_Install.MakeLaunch(options))) << m_Program->Error();
        MainWindow w = WaitForMainWindow(20);
        EXPECT_NE(w.id, 0u) << m_Install.Messages();
        if (untilAlone) {
            Eventually([] { return !OtherWindowShown(); }, 10);
            Sleep(500);
        }
        return w;
    }

    // Closes the main window as its close box does and waits for the end.
    void CloseProgram(const MainWindow& w)
    {
        ASSERT_TRUE(xwindow::RequestClose(w.id));
        EXPECT_TRUE(m_Program->Wait(20)) << m_Install.Messages();
        EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
        m_Program.reset();
    }

    // A click at (x, y) of the main window's client area.
    void Click(const MainWindow& w, int x, int y)
    {
        Xdotool("mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) + " click 1");
        Sleep(400);
    }

    // A new user's portable installation on the sample database; kept for a
    // look when REELKEEPER_KEEP_ROAD is set.
    testinstall::PortableInstall m_Install{"road", "REELKEEPER_KEEP_ROAD"};
    testprocess::WindowManager m_WindowManager;
    std::unique_ptr<testprocess::ProgramProcess> m_Program;
};

// The slots of a maximized window on the 1280-pixel screen of the tests.
constexpr int kLeftSlotX = 10, kSlotY = 26;

TEST_F(MainRoad, a_typed_title_is_chosen_its_movie_opened_and_a_cast_member_shows_the_person_page)
{
    // The update window of start-up would hold the keyboard.
    m_Install.WriteSettings("auto = N\n");
    MainWindow w = StartProgram();
    ASSERT_NE(w.id, 0u);
    ASSERT_GE(w.width, 1200) << "the window opens maximized";
    const int slotWidth = (w.width - 30) / 2;
    const int rightSlotX = w.width - slotWidth - 10;

    const std::vector<unsigned long> moviePage = Grab(w.x + rightSlotX, w.y + kSlotY, slotWidth, 250);
    // A click on the movie filter grid, then the title typed on the keyboard.
    const std::vector<unsigned long> filterPanel = Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200);
    Click(w, kLeftSlotX + slotWidth / 2, 600);
    Xdotool("type --delay 60 casablanca");
    Xdotool("key Return");
    Sleep(800);
    // The title search took the left slot: its search box and sentence
    // replace the filter combos.
    EXPECT_GT(Changed(filterPanel, Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200)), 0.05)
        << "typing did not start a title search";

    // Its grid lists "Casablanca" first: a click opens the movie page.
    Click(w, kLeftSlotX + 80, 260);
    EXPECT_TRUE(Eventually(
        [&] { return Changed(moviePage, Grab(w.x + rightSlotX, w.y + kSlotY, slotWidth, 250)) > 0.02; }, 5))
        << "the movie page did not change";

    // A click on the first cast member (the director) of the movie page
    // brings the person page into the left slot.
    const std::vector<unsigned long> leftSlot = Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 400);
    Click(w, rightSlotX + 100, 358);
    EXPECT_TRUE(Eventually(
        [&] { return Changed(leftSlot, Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 400)) > 0.2; }, 5))
        << "the person page did not come";

    // Ctrl+P writes the locations of the owned videos and opens the file.
    Xdotool("key ctrl+p");
    EXPECT_TRUE(Eventually([&] { return fs::exists(m_Install.dir() / "Export" / "Locations.txt"); }, 5));
    EXPECT_TRUE(Eventually([&] { return fs::exists(m_Install.dir() / "opened.txt"); }, 5))
        << m_Install.Messages();

    CloseProgram(w);
    const auto settings = m_Install.Settings();
    ASSERT_TRUE(settings.count("movies.item"));
    ASSERT_TRUE(settings.count("movies.person"));
    // The movie opened and the person shown are where the next start begins.
    EXPECT_NE(settings.at("movies.item"), "17191") << "the movie page still shows the first movie";
    EXPECT_NE(settings.at("movies.person"), "453") << "the person page never showed a cast member";
}

TEST_F(MainRoad, keys_reach_the_main_window_once_the_update_window_of_the_start_is_closed)
{
    // A new user's start: the update window opens over the main window and
    // disables it; its check finds no update centre (a closed loopback port).
    m_Install.WriteSettings("auto = Y\n");
    MainWindow w = StartProgram(false);
    ASSERT_NE(w.id, 0u);
    unsigned long update = 0;
    ASSERT_TRUE(Eventually([&] { return (update = xwindow::Find("Checking for updates")) != 0; }, 10))
        << "no update window";
    const auto shown = [update] {
        const std::string ids = RunCommand("xdotool search --onlyvisible --class reelkeeper 2>/dev/null");
        return ids.find(std::to_string(update)) != std::string::npos;
    };
    // Its check ends on the closed port ("Could not connect"); the window
    // stays above the main window it disables, and has the keyboard.
    Sleep(1500);
    ASSERT_TRUE(shown());
    const std::vector<unsigned long> dialogArea = Grab(w.x + w.width / 2 - 150, w.y + w.height / 2 - 40, 300, 80);
    // Escape closes it, as its close box would.
    Xdotool("key Escape");
    ASSERT_TRUE(Eventually([&] { return !shown(); }, 10)) << "Escape did not close the update window";
    Sleep(500);
    EXPECT_GT(Changed(dialogArea, Grab(w.x + w.width / 2 - 150, w.y + w.height / 2 - 40, 300, 80)), 0.2)
        << "the update window was not on the screen over the main window";

    const int slotWidth = (w.width - 30) / 2;
    const std::vector<unsigned long> filterPanel = Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200);
    Xdotool("type --delay 60 casablanca");
    Sleep(800);
    EXPECT_GT(Changed(filterPanel, Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200)), 0.05)
        << "typing after the update window did not start a title search";
    CloseProgram(w);
}

TEST_F(MainRoad, a_maximized_start_keeps_the_window_size_and_the_chosen_column_counts)
{
    // The movie filter grid keeps its first style, which fits its columns
    // to the width it is first laid out for; the cast grid has a style and
    // a column count of the user's, which only a narrower window may cut.
    m_Install.WriteSettings("auto = N\nmaximized = Y\nwidth = 900\nheight = 640\nStyle.Item = 2\nColumns.Item = 2\n");
    MainWindow w = StartProgram();
    ASSERT_NE(w.id, 0u);
    EXPECT_GE(w.width, 1200);
    CloseProgram(w);
    const auto s = m_Install.Settings();
    EXPECT_EQ(s.at("maximized"), "Y");
    EXPECT_EQ(s.at("width"), "900");
    EXPECT_EQ(s.at("height"), "640");
    EXPECT_GT(std::stoi(s.at("Columns.Item.Filtered")), 1) << "the movie filter grid was laid out too narrow";
    EXPECT_EQ(s.at("Columns.Item"), "2");
    const std::string err = m_Install.Messages();
    EXPECT_EQ(err.find("gtk_widget_set_size_request"), std::string::npos) << err;
}

TEST_F(MainRoad, a_rating_given_on_the_movie_page_shows_again_after_a_restart)
{
    m_Install.WriteSettings("auto = N\n");
    MainWindow w = StartProgram();
    ASSERT_NE(w.id, 0u);
    const int slotWidth = (w.width - 30) / 2;
    const int rightSlotX = w.width - slotWidth - 10;
    // The seven rating faces stand centred under the title of the page.
    const int facesX = rightSlotX + 320, facesY = kSlotY + 125, facesWidth = 150, facesHeight = 40;
    const std::vector<unsigned long> unrated = Grab(w.x + facesX, w.y + facesY, facesWidth, facesHeight);
    Click(w, rightSlotX + 451, kSlotY + 145); // the last face
    // The pointer leaves so that no hover look stays on the faces.
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    Sleep(600);
    const std::vector<unsigned long> rated = Grab(w.x + facesX, w.y + facesY, facesWidth, facesHeight);
    ASSERT_GT(Changed(unrated, rated), 0.005) << "the click gave no rating";
    CloseProgram(w);

    w = StartProgram();
    ASSERT_NE(w.id, 0u);
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    Sleep(600);
    EXPECT_LT(Changed(rated, Grab(w.x + facesX, w.y + facesY, facesWidth, facesHeight)), 0.005)
        << "the rating was not kept";
    CloseProgram(w);
}

TEST_F(MainRoad, an_opened_genre_list_is_drawn_over_the_controls_below_it_and_its_choice_filters_the_grid)
{
    m_Install.WriteSettings("auto = N\n");
    MainWindow w = StartProgram();
    ASSERT_NE(w.id, 0u);
    const int slotWidth = (w.width - 30) / 2;
    // The genre box stands at (10, 64) of the movie filter panel, its list
    // opens below it over the country box (10, 96) and the buttons.
    const int boxX = kLeftSlotX + 10, genreY = kSlotY + 64, countryY = kSlotY + 96;
    const int boxWidth = slotWidth / 2 - 20;
    const std::vector<unsigned long> country = Grab(w.x + boxX, w.y + countryY, boxWidth, 60);
    const std::vector<unsigned long> grid = Grab(w.x + kLeftSlotX + 10, w.y + 400, slotWidth - 40, 300);
    Click(w, boxX + 40, genreY + 9);
    EXPECT_GT(Changed(country, Grab(w.x + boxX, w.y + countryY, boxWidth, 60)), 0.3)
        << "the country box is still drawn over the opened list";
    // The third entry of the list is a genre: the grid shows its movies.
    Click(w, boxX + 40, genreY + 22 + 2 * 16 + 8);
    EXPECT_TRUE(Eventually(
        [&] { return Changed(grid, Grab(w.x + kLeftSlotX + 10, w.y + 400, slotWidth - 40, 300)) > 0.05; }, 5))
        << "the chosen genre did not filter the grid";
    CloseProgram(w);
}

} // namespace
