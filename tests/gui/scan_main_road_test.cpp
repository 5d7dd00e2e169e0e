// The disk scan as a person runs it: the built program started as its own
// process in a portable folder with the sample database, under openbox,
// driven through xdotool: the Tools menu, the folder dialog, a real scan,
// "Finished"; judged by the report it opens and the collection it saves.
#include "app/collection.h"
#include "app/schema.h"
#include "app/shell_layout.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"
#include "tests/gui/x_window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The client area's origin of a window on the screen.
bool WindowOrigin(unsigned long id, int& x, int& y)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    Window child;
    const bool ok = XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return ok;
}

class ScanMainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Install.LinkSampleDatabase()) << "the build makes the sample database";
        ASSERT_TRUE(m_WindowManager.Start((m_Install.dir() / "openbox").string()))
            << m_WindowManager.Error() << " (scripts/setup.sh installs openbox)";
    }
    testinstall::PortableInstall m_Install{"scan-road", "REELKEEPER_KEEP_ROAD"};
    testprocess::WindowManager m_WindowManager;
};

TEST_F(ScanMainRoad, tools_scan_my_video_files_records_a_folder_trees_videos_and_opens_its_report)
{
    const fs::path tree = m_Install.dir() / "My Videos";
    fs::create_directories(tree / "Classics" / "Extras");
    std::ofstream(tree / "Classics" / "Casablanca (1942).avi") << "x";
    std::ofstream(tree / "Classics" / "Casablanca (1942).srt") << "x";
    std::ofstream(tree / "Classics" / "Extras" / "xqzvw kjqpf.mkv") << "x";
    m_Install.WriteSettings("auto = N\nscan = " + tree.string() + "\n");

    testinstall::StartOptions options;
    options.m_MessagesOnStderr = false;
    options.m_TimeLimitSeconds = 90;
    // The toolkit's folder dialog needs the system's icon theme and MIME
    // database (without them it stops the program).
    for (const auto& variable : m_Install.ProgramEnvironment())
        if (variable.first == "XDG_DATA_DIRS")
            options.m_Environment.push_back({"XDG_DATA_DIRS", variable.second + ":/usr/local/share:/usr/share"});
    testprocess::ProgramProcess program;
    ASSERT_TRUE(program.Start(m_Install.MakeLaunch(options))) << program.Error();
    unsigned long main = 0;
    ASSERT_TRUE(Eventually([&] { return (main = xwindow::Find(testinstall::kPortableTitle)) != 0; }, 20))
        << m_Install.Messages();
    Sleep(1500);
    int x = 0, y = 0;
    ASSERT_TRUE(WindowOrigin(main, x, y));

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
    const std::string text = ReadText(report);
    EXPECT_NE(text.find((tree / "Classics" / "Casablanca (1942).avi").string() + "\n=> Casablanca (1942)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find((tree / "Classics" / "Extras" / "xqzvw kjqpf.mkv").string()), std::string::npos) << text;
    EXPECT_EQ(text.find(".srt"), std::string::npos) << text;

    ASSERT_TRUE(xwindow::RequestClose(main));
    ASSERT_TRUE(program.Wait(20)) << m_Install.Messages();
    EXPECT_EQ(program.ExitCode(), 0) << m_Install.Messages();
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
