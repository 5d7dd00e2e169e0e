// The main road as a person travels it: the built program started as its
// own process in a portable folder with the sample database, under a window
// manager (openbox), driven by real input through xdotool and judged by what
// it shows on the screen and what it saves.
#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "tests/gui/check_box_pixels.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using road::Changed;
using road::Eventually;
using road::Grab;
using road::Settled;
using road::Sleep;
using road::Xdotool;
// The main window, its client area's origin on the screen, once it shows.
using MainWindow = road::Placed;

// The titles the update window of the start takes on the way to a closed
// port: it says "Checking for updates" only until the check fails, which a
// slow machine may show for no longer than a glance.
constexpr const char* kUpdateWindowTitles = "^(Checking for updates|Could not connect|Could not Update)$";

// Whether a window other than the main one shows (the update window opens at
// start for a second).
bool OtherWindowShown()
{
    const std::string ids = road::Run("xdotool search --onlyvisible --name 'Reelkeeper|Checking|update' 2>/dev/null");
    return std::count(ids.begin(), ids.end(), '\n') > 1 || xwindow::Find(kUpdateWindowTitles) != 0;
}

// The first movie of the title order whose title holds the word, as the
// title search lists them once the word is chosen, and the first member of
// its cast (the database's order, the director first): read from the
// sample database the program runs on.
struct FirstMatch {
    int movie = 0;
    int person = 0;
};
FirstMatch FirstMovieWithWord(const std::string& word)
{
    storage_rules::Install(); // the program's own type letters
    MovieDatabase = c4_Storage(guitest::SampleDatabasePath().c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    FirstMatch found;
    int steps = 0;
    for (int m = col::Next(MovieOrderChains[0]); m > 0 && steps < MovieOrderChains.GetSize() && !found.movie;
         m = col::Next(MovieOrderChains[m]), ++steps) {
        const std::string title = static_cast<const char*>(col::Title(MovieTable[m]));
        const std::string keys = " " + latin1::MakeSortKey(latin1::DisplayTitle(title)) + " ";
        if (keys.find(" " + word + " ") != std::string::npos)
            found.movie = m;
    }
    if (found.movie)
        found.person = col::PersonRef(CreditTable[col::FirstCredit(MovieTable[found.movie])]);
    MovieDatabase = c4_Storage();
    return found;
}

class MainRoad : public road::RoadTest {
protected:
    MainRoad() : RoadTest("road") {}

    // Starts the program and waits for its main window and, unless told
    // otherwise, until the main window is the only one.
    MainWindow StartProgram(bool untilAlone = true)
    {
        MainWindow w = road::PlaceMaximized(StartMainWindow());
        if (untilAlone) {
            Eventually([] { return !OtherWindowShown(); }, 10);
            xwindow::Ping(w.id, 10); // it has handled the start's events
        }
        return w;
    }

    void CloseProgram(const MainWindow& w) { RoadTest::CloseProgram(w.id); }

    // A new user's start ("auto" on): the main window in `w` and the update
    // window that opens over it, 0 (after a failure) when either is missing.
    unsigned long StartWithUpdateWindow(MainWindow& w)
    {
        m_Install.WriteSettings("auto = Y\n");
        w = StartProgram(false);
        unsigned long update = 0;
        if (w.id == 0)
            return 0;
        EXPECT_TRUE(Eventually([&] { return (update = xwindow::Find(kUpdateWindowTitles)) != 0; }, 20))
            << "no update window";
        return update;
    }

    // Waits until the update window's check has ended on the closed port:
    // the window then rests, saying so in its title.
    static bool CheckFailed(unsigned long update)
    {
        return Eventually([update] { return xwindow::NameOf(update) == "Could not connect"; }, 20);
    }

    // A click at (x, y) of the main window's client area.
    void Click(const MainWindow& w, int x, int y)
    {
        Xdotool("mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) + " click 1");
        xwindow::Ping(w.id, 10); // it has handled the click
    }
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
    // The title search took the left slot: its search box and sentence
    // replace the filter combos.
    EXPECT_TRUE(Eventually(
        [&] { return Changed(filterPanel, Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200)) > 0.05; }, 10))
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
    // The movie of the clicked cell and the person of the clicked cast cell
    // are where the next start begins.
    const FirstMatch clicked = FirstMovieWithWord("casablanca");
    ASSERT_GT(clicked.movie, 0);
    EXPECT_EQ(settings.at("movies.item"), std::to_string(clicked.movie)) << "the page shows another cell's movie";
    EXPECT_EQ(settings.at("movies.person"), std::to_string(clicked.person))
        << "the person page shows another cast member";
}

TEST_F(MainRoad, keys_reach_the_main_window_once_the_update_window_of_the_start_is_closed)
{
    // A new user's start: the update window opens over the main window and
    // disables it; its check finds no update centre (a closed loopback port).
    MainWindow w;
    const unsigned long update = StartWithUpdateWindow(w);
    ASSERT_NE(update, 0u);
    const auto shown = [update] { return xwindow::Viewable(update); };
    // Its check ends on the closed port ("Could not connect"); the window
    // stays above the main window it disables, and has the keyboard.
    ASSERT_TRUE(CheckFailed(update)) << "the check did not end: " << xwindow::NameOf(update);
    ASSERT_TRUE(shown());
    // Its "auto" box is the program's own, at 12 x 12, ticked, the whole
    // mark drawn.
    // It is looked for around its place, (10, 105) of the window, as the
    // window manager may still be framing the window.
    const auto drawn = [&] {
        const road::Placed u = road::Place(update);
        const std::vector<unsigned long> area = Grab(u.x, u.y + 90, 40, 40);
        for (int y = 0; y + 12 <= 40; ++y)
            for (int x = 0; x + 12 <= 40; ++x) {
                std::vector<unsigned long> at;
                for (int j = 0; j < 12; ++j)
                    for (int i = 0; i < 12; ++i)
                        at.push_back(area.size() == 1600 ? area[static_cast<size_t>((y + j) * 40 + x + i)] : 0);
                if (checkboxpixels::Misdrawn(at, true).empty())
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(Eventually(drawn, 3)) << "no whole ticked box near (10, 105)";
    const std::vector<unsigned long> dialogArea = Grab(w.x + w.width / 2 - 150, w.y + w.height / 2 - 40, 300, 80);
    // Escape closes it, as its close box would.
    Xdotool("key Escape");
    ASSERT_TRUE(Eventually([&] { return !shown(); }, 10)) << "Escape did not close the update window";
    EXPECT_TRUE(Eventually(
        [&] { return Changed(dialogArea, Grab(w.x + w.width / 2 - 150, w.y + w.height / 2 - 40, 300, 80)) > 0.2; }, 10))
        << "the update window was not on the screen over the main window";

    const int slotWidth = (w.width - 30) / 2;
    const std::vector<unsigned long> filterPanel = Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200);
    Xdotool("type --delay 60 casablanca");
    EXPECT_TRUE(Eventually(
        [&] { return Changed(filterPanel, Grab(w.x + kLeftSlotX, w.y + kSlotY, slotWidth, 200)) > 0.05; }, 10))
        << "typing after the update window did not start a title search";
    CloseProgram(w);
}

// The window manager's close of the main window while the update window of
// the start stands over it ends the program, as the close box does: also
// Alt+F4 after a click on the main window, which stays the active window
// under the update window (that close is the main window's, not the update
// window's). Openbox acts as on a desktop: a press on a window focuses it.
TEST_F(MainRoad, the_window_managers_close_of_the_main_window_under_the_update_window_ends_the_program)
{
    m_WindowManager.Stop();
    ASSERT_TRUE(m_WindowManager.Start((m_Install.dir() / "openbox-desktop").string(), 10,
                                      testprocess::DesktopOpenboxConfig()))
        << m_WindowManager.Error();
    struct Case {
        const char* name;
        std::function<void(const MainWindow& w)> close;
    };
    const Case cases[] = {
        {"the close box", [](const MainWindow& w) { xwindow::RequestClose(w.id); }},
        {"Alt+F4 after a click on the main window",
         [](const MainWindow& w) {
             // The click has been handled, and the window manager has made
             // the main window the active one, before the key goes to it.
             // On a loaded machine the manager's focus for a press now and
             // then does not take (1 in 24 runs side by side under load; the
             // update window keeps the keyboard, the cause not found); a user
             // then clicks again, and so does the test.
             // A program that takes the keyboard back from its main window
             // fails all three.
             bool active = false;
             for (int press = 0; press < 3 && !active; ++press) {
                 road::QuickClick(w.x + 300, w.y + 700);
                 EXPECT_GE(xwindow::Ping(w.id, 10), 0);
                 active = Eventually([&w] { return road::ActiveWindow() == w.id; }, 5);
             }
             EXPECT_TRUE(active)
                 << "three clicks did not activate the main window: active " << road::ActiveWindow() << ", main " << w.id
                 << " at " << w.x << "," << w.y << " " << w.width << "x" << w.height << "; "
                 << road::Run("xdotool getactivewindow getwindowgeometry getwindowname 2>&1");
             Xdotool("key alt+F4");
         }},
    };
    for (const Case& c : cases) {
        MainWindow w;
        const unsigned long update = StartWithUpdateWindow(w);
        ASSERT_NE(update, 0u) << c.name;
        ASSERT_TRUE(CheckFailed(update)) << c.name << ": the check did not end: " << xwindow::NameOf(update);
        c.close(w);
        const bool ended = m_Program->Wait(20);
        EXPECT_TRUE(ended) << c.name << ": the program goes on"
                           << (xwindow::Viewable(update) ? "" : ", the update window closed instead");
        if (!ended) {
            CloseProgram(w);
            continue;
        }
        EXPECT_EQ(m_Program->ExitCode(), 0) << c.name << "\n" << m_Install.Messages();
        m_Program.reset();
    }
}

// A menu tab answers the first click, made as a quick hand makes it (the
// pointer warped onto the tab, 100 ms, the click) or after the pointer moved
// onto it in steps, whether the start's update window was just closed or
// another menu was just open.
TEST_F(MainRoad, the_first_click_on_a_menu_tab_opens_its_menu_after_the_update_window_and_after_another_menu)
{
    MainWindow w;
    const unsigned long update = StartWithUpdateWindow(w);
    ASSERT_NE(update, 0u);
    ASSERT_TRUE(CheckFailed(update)) << "the check did not end: " << xwindow::NameOf(update);
    Xdotool("key Escape");
    ASSERT_TRUE(Eventually([update] { return !xwindow::Viewable(update); }, 10))
        << "Escape did not close the update window";
    // The window manager hands the keyboard back to the main window.
    ASSERT_TRUE(Eventually([&w] { return road::ActiveWindow() == w.id; }, 10)) << "the main window is not active";

    struct Tab {
        const char* name;
        int x;
    } const tabs[] = {{"Tools", 652}, {"Person Search", 532}, {"Help", 722}};
    const auto menuArea = [&w](const Tab& t) { return Grab(w.x + t.x, w.y + 24, 140, 100); };
    for (bool quick : {true, false})
        for (const Tab& t : tabs) {
            const std::string how = std::string(t.name) + (quick ? ", quick click" : ", moving pointer");
            const std::vector<unsigned long> closed = menuArea(t);
            if (quick)
                road::QuickClick(w.x + t.x + 20, w.y + 10);
            else
                road::MovingClick(w.x + t.x + 20, w.y + 10);
            EXPECT_TRUE(Eventually([&] { return Changed(closed, menuArea(t)) > 0.3; }, 3)) << how << ": no menu";
            // The menu stays while the pointer rests on its tab: a second
            // watched for a close that must not come (nothing to wait for).
            Sleep(1000);
            EXPECT_GT(Changed(closed, menuArea(t)), 0.3) << how << ": the menu closed by itself";
            // The pointer leaves it: it closes.
            Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 700));
            EXPECT_TRUE(Eventually([&] { return Changed(closed, menuArea(t)) < 0.05; }, 5)) << how << ": stays open";
            Sleep(300); // paces the input only
        }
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
    const auto faces = [&](const std::function<bool(const std::vector<unsigned long>&)>& wanted) {
        return Settled(w.x + facesX, w.y + facesY, facesWidth, facesHeight, wanted);
    };
    const std::vector<unsigned long> unrated = faces([](const std::vector<unsigned long>& f) {
        return !f.empty() && std::count(f.begin(), f.end(), f.front()) < static_cast<long>(f.size());
    });
    const auto rated = [&](const std::vector<unsigned long>& f) { return Changed(unrated, f) > 0.005; };
    Click(w, rightSlotX + 451, kSlotY + 145); // the last face
    // The pointer leaves so that no hover look stays on the faces.
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    ASSERT_TRUE(rated(faces(rated))) << "the click gave no rating";
    CloseProgram(w);

    // Started again, with the pointer away from the page, the faces show a
    // rating, not the unrated look of the first start.
    w = StartProgram();
    ASSERT_NE(w.id, 0u);
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    EXPECT_TRUE(rated(faces(rated)))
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
    // A band of the country box below the list's first row, left of the
    // list's scroll bar: the box's own fill before, the list's rows after.
    const auto band = [&] { return Grab(w.x + boxX + 2, w.y + countryY + 8, boxWidth - 30, 10); };
    const auto share = [](const std::vector<unsigned long>& pixels, unsigned long colour) {
        return pixels.empty() ? 0.0
                              : static_cast<double>(std::count(pixels.begin(), pixels.end(), colour)) / pixels.size();
    };
    constexpr unsigned long kBoxFill = 0xC1D7F0, kListBackground = 0xE8E8F8;
    // The window has handled its start; its maximized paint may reach the
    // screen later on a loaded machine.
    ASSERT_TRUE(Eventually([&] { return share(band(), kBoxFill) > 0.5; }, 10))
        << "the country box is not where it should be";
    const std::vector<unsigned long> grid = Grab(w.x + kLeftSlotX + 10, w.y + 400, slotWidth - 40, 300);
    Click(w, boxX + 40, genreY + 9);
    std::vector<unsigned long> opened;
    EXPECT_TRUE(Eventually([&] { return share(opened = band(), kListBackground) > 0.6; }, 10))
        << "the opened list's rows are not drawn over the country box";
    EXPECT_LT(share(opened, kBoxFill), 0.01) << "the country box is still drawn over the opened list";
    // The third entry of the list is a genre: the grid shows its movies.
    Click(w, boxX + 40, genreY + 22 + 2 * 16 + 8);
    EXPECT_TRUE(Eventually(
        [&] { return Changed(grid, Grab(w.x + kLeftSlotX + 10, w.y + 400, slotWidth - 40, 300)) > 0.05; }, 5))
        << "the chosen genre did not filter the grid";
    CloseProgram(w);
}

TEST_F(MainRoad, a_click_on_the_current_order_of_a_sort_menu_closes_it_and_the_next_quick_click_opens_a_tab_menu)
{
    m_Install.WriteSettings("auto = N\n");
    MainWindow w = StartProgram();
    ASSERT_NE(w.id, 0u);
    // The sort box of the movie filter results stands at the foot of the
    // left slot: its outline is the only run of that grey in the band. The
    // window has handled its start, but its maximized paint may reach the
    // screen later on a loaded machine.
    constexpr unsigned long kBoxOutline = 0x66667E;
    const int bandY = w.height - 80, bandHeight = 80;
    int boxX = -1, boxY = -1;
    Eventually(
        [&] {
            const std::vector<unsigned long> band = Grab(w.x + kLeftSlotX, w.y + bandY, 300, bandHeight);
            if (band.size() != 300u * bandHeight)
                return false;
            for (int y = 0; y < bandHeight && boxX < 0; ++y) {
                int run = 0;
                for (int x = 0; x < 300; ++x) {
                    run = band[static_cast<size_t>(y) * 300 + x] == kBoxOutline ? run + 1 : 0;
                    if (run == 90) {
                        boxX = kLeftSlotX + x - 89;
                        boxY = bandY + y;
                        break;
                    }
                }
            }
            return boxX >= 0;
        },
        10);
    ASSERT_GE(boxX, 0) << "no sort box at the foot of the results";
    const std::string onBox = std::to_string(w.x + boxX + 45) + " " + std::to_string(w.y + boxY + 8);
    // The sort menu's other rows stand above the box, its current order
    // over the box itself.
    const auto menuArea = [&] { return Grab(w.x + boxX, w.y + boxY - 36, 90, 34); };
    const std::vector<unsigned long> noMenu = menuArea();
    const auto openMenu = [&] {
        Xdotool("mousemove " + std::to_string(w.x + boxX + 40) + " " + std::to_string(w.y + boxY + 6));
        Sleep(50); // paces the input only
        Xdotool("mousemove " + onBox);
        return Eventually([&] { return Changed(noMenu, menuArea()) > 0.3; }, 5);
    };
    constexpr int kToolsX = 652;
    const auto toolsArea = [&] { return Grab(w.x + kToolsX, w.y + 24, 140, 100); };
    const std::vector<unsigned long> toolsClosed = toolsArea();

    ASSERT_TRUE(openMenu()) << "the sort menu did not open";
    Sleep(300); // paces the input only: the hand rests on the open menu
    road::QuickClick(w.x + boxX + 45, w.y + boxY + 8);
    EXPECT_TRUE(Eventually([&] { return Changed(noMenu, menuArea()) < 0.02; }, 3))
        << "the sort menu stayed open after its current order was clicked";
    // The pointer still on the box moves a little: the menu stays closed.
    Xdotool("mousemove " + std::to_string(w.x + boxX + 50) + " " + std::to_string(w.y + boxY + 9));
    Sleep(300); // a moment watched for a menu that must not come back
    EXPECT_LT(Changed(noMenu, menuArea()), 0.02) << "the sort menu opened again under the resting pointer";
    road::QuickClick(w.x + kToolsX + 20, w.y + 10);
    EXPECT_TRUE(Eventually([&] { return Changed(toolsClosed, toolsArea()) > 0.3; }, 3))
        << "the click on Tools after the sort menu's current order was lost";
    Xdotool("mousemove " + std::to_string(w.x + 900) + " " + std::to_string(w.y + 700));
    EXPECT_TRUE(Eventually([&] { return Changed(toolsClosed, toolsArea()) < 0.05; }, 5)) << "Tools stays open";
    // Back on the box, the sort menu opens again and keeps the order.
    EXPECT_TRUE(openMenu()) << "the sort box no longer opens its menu";
    Xdotool("mousemove " + std::to_string(w.x + 900) + " " + std::to_string(w.y + 700));
    EXPECT_TRUE(Eventually([&] { return Changed(noMenu, menuArea()) < 0.02; }, 5));
    CloseProgram(w);
    EXPECT_EQ(m_Install.Settings().at("order3"), "8");
}

} // namespace
