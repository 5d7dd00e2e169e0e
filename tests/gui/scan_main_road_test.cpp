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
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using road::Eventually;
using road::Sleep;
using road::Xdotool;

class ScanMainRoad : public road::RoadTest {
protected:
    ScanMainRoad() : RoadTest("scan-road") {}
};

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
    Sleep(1500);
    const road::Placed placed = road::Place(main);
    ASSERT_GT(placed.width, 0);
    const int x = placed.x, y = placed.y;

    // Tools, then its second row.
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
    Sleep(800);
    Xdotool("key ctrl+l");
    Sleep(300);
    Xdotool("type --delay 20 '" + tree.string() + "'");
    Sleep(500);
    Xdotool("key Delete"); // the completion the entry may offer ("/")
    Sleep(300);
    Xdotool("key Return");
    Sleep(800);
    if (xwindow::Find("Please locate"))
        Xdotool("key Return");

    unsigned long scan = 0;
    ASSERT_TRUE(Eventually([&] { return (scan = xwindow::Find("Scan preview \\? or real scan \\?")) != 0; }, 10))
        << "no scan window";
    Sleep(800);
    Xdotool("key Tab");
    Sleep(200);
    Xdotool("key Return"); // a real scan
    ASSERT_TRUE(Eventually([&] { return xwindow::Find("^Real scan$") != 0; }, 10)) << "the scan did not start";
    Sleep(3000); // three files: long done; "Finished" is highlighted
    Xdotool("key Return");
    EXPECT_TRUE(Eventually([&] { return xwindow::Find("^Real scan$") == 0; }, 10)) << "the scan window stayed";

    const fs::path report = m_Install.dir() / "Tmp" / "Scan Report.txt";
    ASSERT_TRUE(Eventually([&] { return fs::exists(m_Install.OpenedLog()); }, 5)) << m_Install.Messages();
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

} // namespace
