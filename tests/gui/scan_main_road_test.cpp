// The disk scan as a person runs it: the built program started as its own
// process in a portable folder with the sample database, under openbox,
// driven through xdotool: the Tools menu, the folder dialog, a real scan,
// "Finished"; judged by the report it opens and the collection it saves.
// The tree holds a folder of personal clips beside the films: none of them
// may become a movie of the collection.
#include "app/collection.h"
#include "app/schema.h"
#include "app/shell_layout.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "services/scan_match.h"
#include "ui/bitmaps.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using road::Eventually;
using road::Sleep;
using road::Xdotool;

class ScanMainRoad : public road::RoadTest {
protected:
    ScanMainRoad() : RoadTest("scan-road") {}

    // The program started with these settings besides "auto = N" (the
    // toolkit's folder dialog needs the system's icon theme and MIME
    // database: without them it stops the program); its main window placed,
    // with only the id when none came.
    road::Placed StartWith(const std::string& settings)
    {
        m_Install.WriteSettings("auto = N\n" + settings);
        testinstall::StartOptions options = UserStart();
        for (const auto& variable : m_Install.ProgramEnvironment())
            if (variable.first == "XDG_DATA_DIRS")
                options.m_Environment.push_back({"XDG_DATA_DIRS", variable.second + ":/usr/local/share:/usr/share"});
        const unsigned long main = StartMainWindow(options);
        if (main == 0)
            return road::Placed();
        // Until the window has been laid out and answers.
        EXPECT_GE(xwindow::Ping(main, 20), 0) << "the main window does not answer";
        return road::PlaceMaximized(main);
    }

    // Tools, then "Scan my video files": the folder dialog, 0 when none came.
    static unsigned long OpenFolderDialog(const road::Placed& w)
    {
        const TabInfo tools = MainTabs()[5];
        const auto menuArea = [&] { return road::Grab(w.x + tools.x, w.y + 24, 140, 100); };
        const std::vector<unsigned long> closed = menuArea();
        road::QuickClick(w.x + tools.x + 15, w.y + tools.y + 8);
        if (!Eventually([&] { return road::Changed(closed, menuArea()) > 0.3; }, 5))
            return 0;
        road::MovingClick(w.x + tools.x + 30, w.y + tools.y + 19 + 23 + 11);
        unsigned long dialog = 0;
        Eventually([&] { return (dialog = xwindow::Find("Please locate")) != 0; }, 10);
        return dialog;
    }

    // The folder's path typed into the dialog's location field, as a person
    // types it (a short pause after the path, in which the field completes
    // it), then the keys given and Enter: the scan window, 0 when none came.
    static unsigned long TypeFolder(unsigned long dialog, const fs::path& folder, const std::string& keysBeforeEnter = "")
    {
        if (!Eventually([dialog] { return road::ActiveWindow() == dialog; }, 10) || xwindow::Ping(dialog, 10) < 0)
            return 0;
        Xdotool("key ctrl+l");
        Xdotool("type --delay 20 '" + folder.string() + "'");
        Sleep(500); // the pause of the hand, which paces the input only
        if (!keysBeforeEnter.empty())
            Xdotool("key " + keysBeforeEnter);
        Xdotool("key Return");
        unsigned long scan = 0;
        Eventually([&] { return (scan = xwindow::Find("Scan preview \\? or real scan \\?")) != 0; }, 10);
        return scan;
    }

    // Tab, Enter: a real scan starts.
    static bool StartRealScan(unsigned long scan)
    {
        if (!Eventually([scan] { return road::ActiveWindow() == scan; }, 10) || xwindow::Ping(scan, 10) < 0)
            return false;
        Xdotool("key Tab");
        Xdotool("key Return");
        return Eventually([&] { return xwindow::Find("^Real scan$") != 0; }, 10);
    }

    // The locations of the owned videos of the collection the program saved
    // last (read in this process without touching what the program holds).
    std::vector<std::string> SavedLocations()
    {
        fs::path collection;
        for (const auto& entry : fs::directory_iterator(m_Install.dir()))
            if (entry.path().extension() == ".reel")
                collection = entry.path();
        std::vector<std::string> locations;
        if (collection.empty())
            return locations;
        storage_rules::Install(); // as every GUI test has them (they stay for the others)
        c4_Storage storage(collection.string().c_str(), 0);
        if (!storage.IsValid())
            return locations;
        BindCollectionViews(storage);
        for (int r = 1; r < OwnedVideoTable.GetSize(); ++r)
            locations.push_back(
                std::string(latin1::ToWx(static_cast<const char*>(col::Location(OwnedVideoTable[r]))).utf8_str()));
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        return locations;
    }
    bool Saved(const fs::path& video)
    {
        const std::vector<std::string> locations = SavedLocations();
        return std::find(locations.begin(), locations.end(), video.string()) != locations.end();
    }
};

// The sample database's row of the movie, 0 when it has none.
int SampleMovieRow(const std::string& title, int year)
{
    storage_rules::Install();
    MovieDatabase = c4_Storage(guitest::SampleDatabasePath().c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    int row = 0;
    for (int m = 1; m < MovieTable.GetSize() && !row; ++m)
        if (title == static_cast<const char*>(col::Title(MovieTable[m])) && col::Year(MovieTable[m]) == year)
            row = m;
    MovieDatabase = c4_Storage();
    return row;
}

// Whether the picture stands somewhere in the grab (width x height pixels
// of the screen): every pixel of it that is wholly opaque, so that it looks
// the same on any background, has its colour there.
bool PictureIn(const wxImage& picture, const std::vector<unsigned long>& grab, int width, int height)
{
    std::vector<std::pair<wxPoint, unsigned long>> opaque;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (!picture.HasAlpha() || picture.GetAlpha(x, y) == 255)
                opaque.push_back({wxPoint(x, y), (static_cast<unsigned long>(picture.GetRed(x, y)) << 16) |
                                                     (static_cast<unsigned long>(picture.GetGreen(x, y)) << 8) |
                                                     picture.GetBlue(x, y)});
    if (opaque.size() < 20 || grab.size() != static_cast<size_t>(width) * height)
        return false;
    for (int y = 0; y + picture.GetHeight() <= height; ++y)
        for (int x = 0; x + picture.GetWidth() <= width; ++x) {
            bool all = true;
            for (const auto& pixel : opaque)
                if (grab[static_cast<size_t>(y + pixel.first.y) * width + x + pixel.first.x] != pixel.second) {
                    all = false;
                    break;
                }
            if (all)
                return true;
        }
    return false;
}

// Names that cameras, phones and people give their own videos.
const char* const kPersonalClips[] = {
    "family birthday 2019.mp4", "kids playing in the garden.avi", "my wedding.mkv", "first steps.avi",
    "GOPR0042.MP4",             "VID_20190612_143000.mp4",        "DSC_0001.avi",   "new video 2.mp4",
    "untitled.mov",             "Holiday in Spain 2018.mp4",      "wedding_final.mp4", "dog_HD.mp4",
    "party.720p.mp4",
};

TEST_F(ScanMainRoad, tools_scan_my_video_files_records_a_folder_trees_videos_and_opens_its_report)
{
    const fs::path tree = m_Install.dir() / "My Videos";
    fs::create_directories(tree / "Classics" / "Extras");
    std::ofstream(tree / "Classics" / "Casablanca (1942).avi") << "x";
    std::ofstream(tree / "Classics" / "Casablanca (1942).srt") << "x";
    std::ofstream(tree / "Classics" / "Extras" / "xqzvw kjqpf.mkv") << "x";
    fs::create_directories(tree / "Home");
    for (const char* clip : kPersonalClips)
        std::ofstream(tree / "Home" / clip) << "x";
    m_Install.WriteSettings("auto = N\nscan = " + tree.string() + "\n");

    testinstall::StartOptions options = UserStart();
    // The toolkit's folder dialog needs the system's icon theme and MIME
    // database (without them it stops the program).
    for (const auto& variable : m_Install.ProgramEnvironment())
        if (variable.first == "XDG_DATA_DIRS")
            options.m_Environment.push_back({"XDG_DATA_DIRS", variable.second + ":/usr/local/share:/usr/share"});
    const unsigned long main = StartMainWindow(options);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Eventually([main] { return road::ActiveWindow() == main; }, 10)) << "the main window has no keyboard";
    ASSERT_GE(xwindow::Ping(main, 10), 0) << "the main window does not answer";
    const road::Placed placed = road::Place(main);
    ASSERT_GT(placed.width, 0);
    const int x = placed.x, y = placed.y;

    // Tools, then its second row, by a slow hand (the sleeps pace it only).
    const TabInfo tools = MainTabs()[5];
    Xdotool("mousemove " + std::to_string(x + tools.x + 15) + " " + std::to_string(y + tools.y + 8));
    Sleep(400);
    Xdotool("mousedown 1");
    Sleep(300);
    Xdotool("mouseup 1");
    Sleep(300);
    Xdotool("mousemove " + std::to_string(x + tools.x + 30) + " " + std::to_string(y + tools.y + 19 + 23 + 11));
    Sleep(400);
    Xdotool("click 1");
    // The folder dialog starts in the folder of the last scan; its path is
    // typed in and chosen.
    unsigned long dialog = 0;
    ASSERT_TRUE(Eventually([&] { return (dialog = xwindow::Find("Please locate")) != 0; }, 10))
        << "no folder dialog: " << m_Install.Messages();
    ASSERT_TRUE(Eventually([dialog] { return road::ActiveWindow() == dialog; }, 10)) << "the dialog has no keyboard";
    ASSERT_GE(xwindow::Ping(dialog, 10), 0) << "the dialog does not answer";
    // The sleeps pace the typing only.
    Xdotool("key ctrl+l");
    Sleep(300);
    Xdotool("type --delay 20 '" + tree.string() + "'");
    Sleep(500);
    Xdotool("key Delete"); // the completion the entry may offer ("/")
    Sleep(300);
    Xdotool("key Return");
    // Enter may only have taken the folder into the entry: a second one
    // chooses it.
    if (!Eventually([] { return xwindow::Find("Scan preview \\? or real scan \\?") != 0; }, 5) &&
        xwindow::Find("Please locate"))
        Xdotool("key Return");

    unsigned long scan = 0;
    ASSERT_TRUE(Eventually([&] { return (scan = xwindow::Find("Scan preview \\? or real scan \\?")) != 0; }, 10))
        << "no scan window";
    ASSERT_TRUE(StartRealScan(scan)) << "the scan did not start";
    // Once the collection is saved with the movie's file, "Finished" is
    // highlighted.
    ASSERT_TRUE(Eventually([&] { return Saved(tree / "Classics" / "Casablanca (1942).avi"); }, 20))
        << "the tree's video was not recorded";
    Xdotool("key Return");
    EXPECT_TRUE(Eventually([&] { return xwindow::Find("^Real scan$") == 0; }, 10)) << "the scan window stayed";

    const fs::path report = m_Install.dir() / "Tmp" / "Scan Report.txt";
    ASSERT_TRUE(Eventually([&] { return !m_Install.Opened().empty(); }, 5)) << m_Install.Messages();
    const std::vector<std::string> opened = m_Install.Opened();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), report.string());
    const std::string text = testsupport::ReadFile(report.string());
    EXPECT_NE(text.find((tree / "Classics" / "Casablanca (1942).avi").string() + "\n=> Casablanca (1942)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find((tree / "Classics" / "Extras" / "xqzvw kjqpf.mkv").string()), std::string::npos) << text;
    EXPECT_EQ(text.find(".srt"), std::string::npos) << text;
    // Every clip is listed among the files that cannot be added, with the
    // reason; none is taken for a movie.
    const size_t added = text.find("* The added files *");
    for (const char* clip : kPersonalClips) {
        const size_t at = text.find((tree / "Home" / clip).string() + "  (");
        EXPECT_NE(at, std::string::npos) << clip << "\n" << text;
        EXPECT_LT(at, added) << clip << " was added\n" << text;
        const size_t end = text.find('\n', at);
        EXPECT_TRUE(end != std::string::npos && end > at && text[end - 1] == ')') << clip << "\n" << text;
    }
    EXPECT_NE(text.find((tree / "Classics" / "Extras" / "xqzvw kjqpf.mkv").string() + "  (" + ScanNoTitleReason + ")\n"),
              std::string::npos)
        << text;

    CloseProgram(main);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_Install.Settings()["scan"], tree.string()) << "the chosen folder is the next scan's start";

    // The saved collection holds the video under its real path.
    fs::path collection;
    for (const auto& entry : fs::directory_iterator(m_Install.dir()))
        if (entry.path().extension() == ".reel")
            collection = entry.path();
    ASSERT_FALSE(collection.empty()) << "no collection file";
    storage_rules::Install(); // as every GUI test has them (they stay for the others)
    c4_Storage storage(collection.string().c_str(), 0);
    ASSERT_TRUE(storage.IsValid());
    BindCollectionViews(storage);
    std::vector<std::string> locations;
    for (int r = 1; r < OwnedVideoTable.GetSize(); ++r)
        locations.push_back(std::string(latin1::ToWx(static_cast<const char*>(col::Location(OwnedVideoTable[r]))).utf8_str()));
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        CollectionView(i) = c4_View();
    EXPECT_EQ(locations, (std::vector<std::string>{(tree / "Classics" / "Casablanca (1942).avi").string()}));
}

// A folder typed into the folder dialog and chosen with Enter is the folder
// scanned, though it holds a single subfolder, which the dialog's completion
// of the typed name would make the chosen one; the scan window names it
// before the scan starts.
TEST_F(ScanMainRoad, a_typed_folder_chosen_with_enter_is_the_one_scanned_and_named_before_the_scan)
{
    const fs::path folder = m_Install.dir() / "scan2";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "Jaws 2 (1978).mkv") << "x";
    std::ofstream(folder / "sub" / "notes.txt") << "x";
    const road::Placed w = StartWith("scan = " + m_Install.dir().string() + "\n");
    ASSERT_GT(w.width, 0);
    const unsigned long dialog = OpenFolderDialog(w);
    ASSERT_NE(dialog, 0u) << "no folder dialog: " << m_Install.Messages();
    const unsigned long scan = TypeFolder(dialog, folder);
    ASSERT_NE(scan, 0u) << "no scan window";

    // Between the advice and the buttons, the line of the folder: dark
    // glyphs on the light background, before anything is scanned.
    const auto darkIn = [](const std::vector<unsigned long>& band) {
        return std::count_if(band.begin(), band.end(), [](unsigned long p) {
            return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90;
        });
    };
    std::vector<unsigned long> band;
    EXPECT_TRUE(Eventually(
        [&] {
            const road::Placed s = road::Place(scan);
            band = road::Grab(s.x + 10, s.y + 80, 500, 20);
            return darkIn(band) > 40;
        },
        10))
        << "the scan window does not name the folder before the scan (" << darkIn(band) << " dark pixels)";

    ASSERT_TRUE(StartRealScan(scan)) << "the scan did not start";
    EXPECT_TRUE(Eventually([&] { return Saved(folder / "Jaws 2 (1978).mkv"); }, 20))
        << "the typed folder's video was not recorded";
    Xdotool("key Return"); // "Finished": the report, then the window closes
    EXPECT_TRUE(Eventually([&] { return xwindow::Find("^Real scan$") == 0; }, 10)) << "the scan window stayed";
    const fs::path report = m_Install.dir() / "Tmp" / "Scan Report.txt";
    ASSERT_TRUE(Eventually([&] { return !m_Install.Opened().empty(); }, 5)) << m_Install.Messages();
    const std::string text = testsupport::ReadFile(report.string());
    EXPECT_NE(text.find((folder / "Jaws 2 (1978).mkv").string() + "\n=> Jaws 2"), std::string::npos) << text;

    CloseProgram(w.id);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_Install.Settings()["scan"], folder.string()) << "another folder became the next scan's start";
}

// With a movie's page open beside a list that shows it, a real scan that
// records a video of the movie makes the page and the list's cell show it
// at the scan's end, as a store of the video editor does: the page's file
// icon and the cell's file mark, judged on the screen while the scan window
// still stands over the middle of the screen.
TEST_F(ScanMainRoad, a_real_scan_shows_its_video_on_the_open_page_and_in_the_grid_cell_of_its_movie)
{
    const int jaws2 = SampleMovieRow("Jaws 2", 1978);
    ASSERT_GT(jaws2, 0) << "the sample database has no Jaws 2";
    const fs::path folder = m_Install.dir() / "films";
    fs::create_directories(folder);
    std::ofstream(folder / "Jaws 2 (1978).mkv") << "x";
    const road::Placed w = StartWith("scan = " + m_Install.dir().string() + "\nmovies.item = " +
                                     std::to_string(jaws2) + "\n");
    ASSERT_GT(w.width, 0);
    ASSERT_GE(w.width, 1200) << "the window opens maximized";
    const int slotWidth = (w.width - 30) / 2;
    const int rightSlotX = w.width - slotWidth - 10;
    // The title search lists the movie alone in the left slot's first row,
    // above where the scan window will stand (and opens its page again); the
    // page's icons stand under its title in the right slot.
    constexpr int kLeftSlotX = 10, kSlotY = 26;
    constexpr int kGridHeight = 330;
    const auto grid = [&] { return road::Grab(w.x + kLeftSlotX, w.y + kSlotY + 30, slotWidth, kGridHeight); };
    const auto page = [&] { return road::Grab(w.x + rightSlotX, w.y + kSlotY, slotWidth, 260); };
    const std::vector<unsigned long> before = grid();
    Xdotool("type --delay 60 'jaws 2'");
    Xdotool("key Return");
    ASSERT_TRUE(Eventually([&] { return road::Changed(before, grid()) > 0.05; }, 10)) << "no title search";
    // The pointer away from the page's icons, which it would enlarge.
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + w.height - 40));

    const wxImage mark = DecodePng(SmallIconPng(IconVideoFile));
    const wxImage icon = DecodePng(LargeIconPng(IconVideoFile));
    ASSERT_TRUE(mark.IsOk() && icon.IsOk());
    const auto markShown = [&] { return PictureIn(mark, grid(), slotWidth, kGridHeight); };
    const auto iconShown = [&] { return PictureIn(icon, page(), slotWidth, 260); };
    ASSERT_FALSE(markShown()) << "a file mark before the scan";
    ASSERT_FALSE(iconShown()) << "a linked file on the page before the scan";

    const unsigned long dialog = OpenFolderDialog(w);
    ASSERT_NE(dialog, 0u) << "no folder dialog: " << m_Install.Messages();
    const unsigned long scan = TypeFolder(dialog, folder, "Delete");
    ASSERT_NE(scan, 0u) << "no scan window";
    ASSERT_TRUE(StartRealScan(scan)) << "the scan did not start";
    ASSERT_TRUE(Eventually([&] { return Saved(folder / "Jaws 2 (1978).mkv"); }, 20)) << "the video was not recorded";
    EXPECT_TRUE(Eventually(iconShown, 10)) << "the page does not show the scanned file";
    EXPECT_TRUE(Eventually(markShown, 10)) << "the movie's grid cell shows no file mark";
    EXPECT_NE(xwindow::Find("^Real scan$"), 0u) << "the scan window closed by itself";

    Xdotool("key Return"); // "Finished"
    EXPECT_TRUE(Eventually([&] { return xwindow::Find("^Real scan$") == 0; }, 10)) << "the scan window stayed";
    CloseProgram(w.id);
}

} // namespace
