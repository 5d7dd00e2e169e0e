// Contributing a missing picture on the real main window: a click with
// Control held on the movie page's poster or the person page's portrait
// opens the searches of its kind in the browser (a recording platform),
// leaves the cleaned file name on the X clipboard, read back, and asks the
// window manager to iconize the main window; the YES of the character
// message does the same for a role. The built program, run as its own
// process, does it for a click that xdotool gives it, through a recording
// xdg-open.
#include "tests/gui/picture_state.h"

#include "app/paths.h"
#include "app/schema.h"
#include "app/shell_layout.h"
#include "app/storage_rules.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "platform/fake_platform.h"
#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "ui/bitmaps.h"
#include "ui/message_panel.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_contribution.h"
#include "pages/page_globals.h"

#include <wx/clipbrd.h>
#include <wx/frame.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

static void PrintTo(const wxString& text, std::ostream* out) { *out << '"' << text.utf8_str() << '"'; }

namespace {

using namespace guitest;

// Listens on the root window as a window manager would, for the requests
// that clients send it there: iconizing a window is one (WM_CHANGE_STATE).
class RootListener {
public:
    RootListener()
    {
        m_Display = XOpenDisplay(nullptr);
        if (m_Display) {
            XSelectInput(m_Display, DefaultRootWindow(m_Display), SubstructureNotifyMask);
            m_ChangeState = XInternAtom(m_Display, "WM_CHANGE_STATE", False);
            XSync(m_Display, False);
        }
    }
    ~RootListener()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
    }
    RootListener(const RootListener&) = delete;
    RootListener& operator=(const RootListener&) = delete;

    // The windows asked to be iconized since the last call.
    std::vector<unsigned long> IconizeRequests()
    {
        std::vector<unsigned long> windows;
        if (!m_Display)
            return windows;
        XSync(m_Display, False);
        while (XPending(m_Display)) {
            XEvent event;
            XNextEvent(m_Display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_ChangeState &&
                event.xclient.data.l[0] == IconicState)
                windows.push_back(event.xclient.window);
        }
        return windows;
    }

private:
    Display* m_Display = nullptr;
    Atom m_ChangeState = 0;
};

// The clipboard's text as the toolkit reads it: across the X server when
// another process owns the clipboard.
wxString ClipboardText()
{
    wxClipboardLocker locker;
    if (!locker)
        return wxString();
    wxTextDataObject data;
    return wxTheClipboard->GetData(data) ? data.GetText() : wxString();
}

class PictureContributionTest : public PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        m_SavedProgramFolder = ProgramFolder;
        ProgramFolder = wxString::FromUTF8(m_Dir.path() + "/program/");
        MakeDirs(ProgramFolder);
        PictureContributionName.clear();
        PointerAway();
    }
    void TearDown() override
    {
        PictureShellTest::TearDown();
        ProgramFolder = m_SavedProgramFolder;
        // The clipboard's content is given up, as no other test expects it.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }


    // A real click with Control held on the picture, at the fractions of
    // its size (a second click at the same place would be a double click);
    // the pointer then leaves the picture and the window.
    static void ControlClick(wxWindow* picture, double across = 0.5, double down = 0.5)
    {
        const wxSize size = picture->GetSize();
        MovePointer(guitest::OnScreen(picture, wxPoint(static_cast<int>(size.x * across), static_cast<int>(size.y * down))));
        Xdotool("keydown ctrl click 1 keyup ctrl");
        Pump(5);
        // Going to the browser, the window lets the mouse go: no motion
        // would, while a message takes its input or it is iconized.
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        LeavePicture(picture);
    }
    static void LeavePicture(wxWindow* picture)
    {
        MovePointer(guitest::OnScreen(picture, wxPoint(picture->GetSize().x + 20, picture->GetSize().y / 2)));
        PointerAway();
    }
    static void MovePointer(const wxPoint& at)
    {
        Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        Pump(3);
    }
    static void PointerAway()
    {
        const wxSize display = wxGetDisplaySize();
        MovePointer(wxPoint(display.x - 2, display.y - 2));
    }

    static std::vector<wxString> Opened(CFakePlatform& fake)
    {
        return std::vector<wxString>(fake.m_Opened.begin(), fake.m_Opened.end());
    }

    // The X id of the main window.
    static unsigned long MainWindowId() { return xwindow::Find("^Reelkeeper Movie Database  v2\\.99\\.4$"); }

    wxString m_SavedProgramFolder;
};

TEST_F(PictureContributionTest, control_clicks_on_the_missing_poster_and_portrait_search_the_movie_and_the_person)
{
    CFakePlatformScope fake;
    CFrameMain* main = ShowPages();
    ASSERT_EQ(ItemPanel->m_Poster->m_State, CPicture::Undecided) << "the movie has no picture";
    const unsigned long mainId = MainWindowId();
    ASSERT_NE(mainId, 0u);
    RootListener root;

    ControlClick(ItemPanel->m_Poster);
    const wxString movieName = ContributionFileName(PictureTableMovies, ItemPanel->TitleLine(), 2);
    EXPECT_EQ(PictureContributionName, movieName);
    ASSERT_TRUE(movieName.StartsWith("Vertigo (1958) [0000002]")) << movieName;
    // No "contrib.txt" anywhere: the built-in movie searches, for the title.
    EXPECT_EQ(Opened(*fake), ContributionAddresses(BuiltInContributionList(), "the+abyss", "Vertigo"));
    EXPECT_EQ(fake->m_Opened.size(), 3u);
    EXPECT_EQ(ClipboardText(), "Vertigo (1958) [0000002].jpg");
    EXPECT_EQ(root.IconizeRequests(), std::vector<unsigned long>{mainId});

    // Without a window manager the window stays on the screen for the next click.
    fake->m_Opened.clear();
    ControlClick(PersonPanel->m_Picture);
    EXPECT_EQ(PictureContributionName, "Stewart, James [0000003].jpg");
    EXPECT_EQ(Opened(*fake), ContributionAddresses(BuiltInContributionList(), "tobin+wesler", "Stewart%2C+James"));
    EXPECT_EQ(fake->m_Opened.size(), 2u);
    EXPECT_EQ(ClipboardText(), "Stewart, James [0000003].jpg");
    EXPECT_EQ(root.IconizeRequests(), std::vector<unsigned long>{mainId});
    EXPECT_TRUE(main->m_LastCharacterPictureName.empty());
}

TEST_F(PictureContributionTest, contrib_txt_beside_the_program_gives_the_searches_and_an_unreadable_one_is_told)
{
    CFakePlatformScope fake;
    ShowPages();
    testsupport::WriteFile(m_Dir.path() + "/program/contrib.txt",
                           "\xEF\xBB\xBF# movie searches\r\n"
                           "https://posters.example/find?title=the+abyss&kind=poster\r\n"
                           "https://posters.example/the+abyss/the+abyss\r\n"
                           "file:///etc/passwd?the+abyss\r\n");
    ItemPanel->ShowMovie(3);
    Pump(5);
    ControlClick(ItemPanel->m_Poster);
    EXPECT_EQ(PictureContributionName, ContributionFileName(PictureTableMovies, ItemPanel->TitleLine(), 3));
    ASSERT_EQ(fake->m_Opened.size(), 1u);
    EXPECT_TRUE(fake->m_Opened[0].StartsWith("https://posters.example/find?title=")) << fake->m_Opened[0];
    EXPECT_TRUE(fake->m_Opened[0].EndsWith("&kind=poster")) << fake->m_Opened[0];
    EXPECT_TRUE(FramesTitled("The picture searches could not be read").empty());

    // A file that is no UTF-8: the built-in searches, and a message names it.
    fake->m_Opened.clear();
    testsupport::WriteFile(m_Dir.path() + "/program/contrib.txt", "https://x.example/caf\xe9?q=the+abyss\n");
    ControlClick(ItemPanel->m_Poster, 0.25, 0.75);
    EXPECT_EQ(fake->m_Opened.size(), 3u);
    EXPECT_EQ(FramesTitled("The picture searches could not be read").size(), 1u);
    EXPECT_EQ(ClipboardText(), CleanContributionFileName(PictureContributionName));
}

TEST_F(PictureContributionTest, the_character_message_searches_the_role_once_and_fills_the_clipboard_each_time)
{
    CFakePlatformScope fake;
    CFrameMain* main = ShowPages();
    auto answerYes = [] {
        PictureContributionName = RoleContributionFileName("Vertigo (1958)", "Stewart, James", 3, 2);
        CFrame* message = ShowMessage("Confirmation Needed", 8);
        Pump(2);
        ASSERT_NE(message, nullptr);
        auto* panel = dynamic_cast<CPanelMessage*>(message->m_Panel);
        ASSERT_NE(panel, nullptr);
        panel->OnYes();
        Pump(3);
    };
    answerYes();
    EXPECT_EQ(Opened(*fake), ContributionAddresses(BuiltInContributionList(), "true+lies", "Vertigo"));
    EXPECT_EQ(fake->m_Opened.size(), 2u);
    EXPECT_EQ(main->m_LastCharacterPictureName, "Vertigo");
    EXPECT_EQ(ClipboardText(), "Vertigo (1958) _ Stewart, James [00000030000002].jpg");

    PutTextOnClipboard("something else");
    answerYes();
    EXPECT_EQ(fake->m_Opened.size(), 2u) << "the pages are still open from the first time";
    EXPECT_EQ(ClipboardText(), "Vertigo (1958) _ Stewart, James [00000030000002].jpg");
}

// With Control held over a poster that zooms, the contribute tooltip shows;
// when the zoom opens over the poster the tooltip goes. The pause that opens
// the zoom waits on the test's clock until the tooltip has come: on the
// toolkit's clock its 200 ms would open the zoom, which takes the tooltip
// away, before the tooltip's own delay has passed whenever the poster has had
// a motion of the pointer after it took the mouse (the toolkit hands the
// first move into a window as a motion or not, after what came before in the
// process).
TEST_F(PictureContributionTest, the_contribute_tooltip_goes_when_the_posters_zoom_opens)
{
    CFakePlatformScope fake;
    ShowPages();
    // A big poster, taller than its box: the zoom grows over it.
    PutInCache("Items/02/0000002_b.jpg", Jpeg(300, 450, wxColour(200, 60, 60)));
    ItemPanel->ShowMovie(2);
    Pump(5);
    CPicture* poster = ItemPanel->m_Poster;
    ASSERT_EQ(poster->m_State, CPicture::BigShown);
    std::optional<ManualTimerClock> clock(std::in_place);
    // The poster takes the mouse at a motion over it and waits for the
    // pointer's pause from the next one on.
    const wxPoint at = guitest::OnScreen(poster, wxPoint(poster->GetSize().x / 2, poster->GetSize().y / 2));
    for (int moves = 0; moves < 3 && !poster->m_ZoomTimer.IsRunning(); ++moves)
        MovePointer(at + wxPoint(moves % 2, moves % 2));
    ASSERT_TRUE(poster->m_ZoomTimer.IsRunning()) << "the poster does not wait for the pointer's pause";
    Xdotool("keydown ctrl");
    ASSERT_TRUE(RunUntil([poster] { return poster->GetToolTipText() == "Click to contribute a picture for this movie"; }));
    // As a resting hand does, the pointer moves a pixel and back after each
    // two seconds without the tooltip.
    bool tipped = RunUntil([] { return xwindow::TooltipShown(); }, 2);
    for (int moves = 0; !tipped && moves < 5; ++moves) {
        MovePointer(at);
        MovePointer(at + wxPoint(1, 1));
        tipped = RunUntil([] { return xwindow::TooltipShown(); }, 2);
    }
    EXPECT_TRUE(tipped) << "no contribute tooltip came";

    // The pointer's pause over the poster has passed; the zoom grows on the
    // toolkit's clock.
    clock->Advance(200);
    ASSERT_TRUE(PictureZoom->IsShown());
    clock.reset();
    EXPECT_TRUE(RunUntil([] { return !xwindow::TooltipShown(); }, 5)) << "the tooltip stands over the zoom";
    EXPECT_TRUE(poster->GetToolTipText().empty());
    Xdotool("keyup ctrl");
    LeavePicture(poster);
    EXPECT_FALSE(PictureZoom->IsShown());
}

// A contribution sends the main window to the task bar while Control is
// still held: its Control key-up goes to another window. The pictures lose
// their contribute look and their tooltip as the window goes, so that none
// stands when the window comes back with Control up.
TEST_F(PictureContributionTest, the_contribute_look_and_its_tooltip_go_when_the_window_goes_to_the_task_bar)
{
    CFakePlatformScope fake;
    ShowPages();
    RootListener root;
    CPicture* poster = ItemPanel->m_Poster;
    const wxSize size = poster->GetSize();
    MovePointer(guitest::OnScreen(poster, wxPoint(size.x / 2, size.y / 2)));
    Xdotool("keydown ctrl click 1");
    ASSERT_TRUE(RunUntil([&root] { return !root.IconizeRequests().empty(); }, 5)) << "the window did not go";
    // Control is still down; the window had no key-up.
    for (CPicture* picture : {ItemPanel->m_Poster, PersonPanel->m_Picture}) {
        EXPECT_FALSE(picture->GetToolTipText().Contains("contribute a picture")) << picture->GetToolTipText();
        EXPECT_TRUE(picture->ToolTipHeld());
    }
    EXPECT_TRUE(RunUntil([] { return !xwindow::TooltipShown(); }, 5)) << "a tooltip stands";
    Xdotool("keyup ctrl");
    LeavePicture(poster);
}

// ---- The built program -------------------------------------------------------

// The program in portable mode in a scratch folder beside the build, on a
// database of two movies and two persons, with an xdg-open on its PATH
// that appends each address it is given to "opened.txt".
class ContributingProgram : public testinstall::PortableInstall {
public:
    ContributingProgram() : PortableInstall("contribute")
    {
        WriteSettings("auto = N\nmaximized = N\n");
        WriteDatabase({"Kelly, Grace", "Stewart, James"}, {{"Vertigo", 1958}, {"Rear Window", 1954}});
    }

    bool Start()
    {
        const bool started = PortableInstall::Start();
        EXPECT_TRUE(started) << program().Error();
        return started;
    }

    // The addresses opened so far, sorted (each xdg-open runs on its own).
    std::vector<wxString> Opened() const
    {
        std::vector<wxString> lines;
        for (const std::string& line : PortableInstall::Opened())
            lines.push_back(wxString::FromUTF8(line));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::string Errors() const { return Messages(); }
};

// Ctrl+click by the real pointer on the middle of the movie page's poster,
// at the top left of the right slot of the window.
static void CtrlClickPoster(unsigned long window)
{
    const xwindow::Size size = xwindow::SizeOf(window);
    const MainLayout layout = ComputeMainLayout(size.width, size.height, size.width, size.height, false);
    const int x = layout.rightX + 10 + layout.pagePictureWidth / 2, y = 26 + 10 + layout.pagePictureHeight / 2;
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
    Xdotool("keydown ctrl click 1 keyup ctrl");
}

TEST(PictureContributionProcess, a_control_click_on_the_missing_poster_opens_the_movie_searches_and_fills_the_clipboard)
{
    ContributingProgram program;
    ASSERT_TRUE(program.Start());
    const std::string title = testinstall::kPortableTitle;
    ASSERT_TRUE(testinstall::WindowAppears(title, 15)) << program.Errors();
    const unsigned long window = xwindow::Find(title);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(xwindow::SizeOf(window).width, 795);
    RootListener root;

    // The movie page fills the right slot, its poster at its top left.
    Pump(20); // the window's first paints
    CtrlClickPoster(window);

    std::vector<wxString> expected = ContributionAddresses(BuiltInContributionList(), "the+abyss", "Vertigo");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(RunUntil([&] { return program.Opened().size() >= expected.size(); }, 15)) << program.Errors();
    EXPECT_EQ(program.Opened(), expected);
    std::vector<unsigned long> iconized;
    EXPECT_TRUE(RunUntil([&] {
        for (unsigned long w : root.IconizeRequests())
            iconized.push_back(w);
        return !iconized.empty();
    }, 15));
    EXPECT_EQ(iconized, std::vector<unsigned long>{window});
    // The name went to the clipboard before the window asked to be iconized.
    EXPECT_EQ(ClipboardText(), "Vertigo (1958) [0000001].jpg");
}

// The title bar of a shown window as the window manager draws it, once it
// holds still: its pixels, and its width and height (0 when the window has
// no frame).
struct TitleBar {
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
};
TitleBar GrabTitleBar(unsigned long window)
{
    TitleBar bar;
    long extents[4] = {0, 0, 0, 0};
    if (!road::Eventually([&] { return xwindow::FrameExtents(window, extents) && extents[2] > 0; }, 10))
        return bar;
    const road::Placed client = road::Place(window);
    bar.width = client.width + static_cast<int>(extents[0] + extents[1]);
    bar.height = static_cast<int>(extents[2]);
    bar.pixels = road::Settled(client.x - static_cast<int>(extents[0]), client.y - bar.height, bar.width, bar.height);
    return bar;
}

// The widest run of columns of a title bar that show something on the bar's
// ground (each row's most common colour), runs apart by 6 columns of
// ground at least.
struct TitleRun {
    int start = 0, width = 0;
};
TitleRun WidestRun(const TitleBar& bar)
{
    std::vector<bool> inked(static_cast<size_t>(std::max(bar.width, 0)), false);
    for (int y = 0; y < bar.height; ++y) {
        std::map<unsigned long, int> counts;
        for (int x = 0; x < bar.width; ++x)
            ++counts[bar.pixels[static_cast<size_t>(y) * bar.width + x]];
        const unsigned long ground =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        for (int x = 0; x < bar.width; ++x)
            if (bar.pixels[static_cast<size_t>(y) * bar.width + x] != ground)
                inked[x] = true;
    }
    TitleRun widest, run;
    int gap = 0;
    bool open = false;
    for (int x = 0; x <= bar.width; ++x) {
        if (x < bar.width && inked[x]) {
            if (!open) {
                run.start = x;
                open = true;
            }
            run.width = x - run.start + 1;
            gap = 0;
        } else if (open && ++gap >= 6) {
            open = false;
            if (run.width > widest.width)
                widest = run;
        }
        if (x == bar.width && open && run.width > widest.width)
            widest = run;
    }
    return widest;
}

// A "contrib.txt" that is refused, under openbox: the refusal shows over
// the main window, which stays on the screen until the message is closed
// and then goes to the task bar; the message's title bar shows its title
// as whole as a wide window of that title does.
TEST(PictureContributionProcess, a_refused_contrib_txt_is_told_over_the_main_window_with_its_title_whole)
{
    ContributingProgram program;
    testsupport::WriteFile((program.dir() / "contrib.txt").string(), "https://x.example/caf\xe9?q=the+abyss\n");
    // This process shows a window of its own under the manager below.
    ManagersFramesForgotten framesForgotten;
    testprocess::WindowManager wm;
    // Title bars in a bold face of the size of the desktop's text.
    wm.SetTitleFont("Sans", 10);
    ASSERT_TRUE(wm.Start(program.dir().string())) << wm.Error();
    ASSERT_TRUE(program.Start());
    const std::string title = testinstall::kPortableTitle;
    ASSERT_TRUE(testinstall::WindowAppears(title, 15)) << program.Errors();
    const unsigned long window = xwindow::Find(title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(road::Eventually([window] { return road::ActiveWindow() == window; })) << program.Errors();
    CtrlClickPoster(window);

    const char* const refusal = "The picture searches could not be read";
    ASSERT_TRUE(testinstall::WindowAppears(std::string("^") + refusal + "$", 15)) << "the refusal is not on the screen";
    const unsigned long message = xwindow::Find(std::string("^") + refusal + "$");
    ASSERT_NE(message, 0u);
    EXPECT_FALSE(xwindow::HasState(window, "HIDDEN")) << "the main window went with the message over it";
    EXPECT_TRUE(road::Eventually([message] { return road::ActiveWindow() == message; }));
    const TitleBar shown = GrabTitleBar(message);
    ASSERT_GT(shown.width, 0) << "the message has no title bar";

    // The same title on a window of ample width, with the program's icon.
    {
        auto* wide = new wxFrame(nullptr, wxID_ANY, refusal, wxPoint(0, 0), wxSize(900, 100),
                                 wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
        wide->SetIcons(ProgramIcons());
        wide->Show();
        unsigned long wideId = 0;
        ASSERT_TRUE(RunUntil([&] {
            wideId = xwindow::WidgetWindow(wide->GetHandle());
            return wideId && road::ActiveWindow() == wideId;
        }));
        const TitleBar whole = GrabTitleBar(wideId);
        wide->Destroy();
        Pump(3);
        ASSERT_GT(whole.width, 400);
        ASSERT_EQ(shown.height, whole.height);
        // The title is the widest run of columns unlike the bar behind it
        // (each row's most common colour); the icon and the buttons are
        // narrow runs of their own, wherever the theme puts the title.
        const TitleRun inWide = WidestRun(whole), inMessage = WidestRun(shown);
        ASSERT_GT(inWide.width, 100) << "no title text in the wide window's bar";
        EXPECT_EQ(inMessage.width, inWide.width) << "the message's title bar does not show its whole title";
        int differing = 0;
        for (int x = 0; x < std::min(inWide.width, inMessage.width); ++x)
            for (int y = 0; y < whole.height; ++y)
                differing += whole.pixels[static_cast<size_t>(y) * whole.width + inWide.start + x] !=
                             shown.pixels[static_cast<size_t>(y) * shown.width + inMessage.start + x];
        EXPECT_EQ(differing, 0) << "the message's title bar shows another title";
    }

    // Once the message is closed, the main window goes to the task bar.
    Xdotool("key Return");
    EXPECT_TRUE(RunUntil([window] { return xwindow::HasState(window, "HIDDEN"); }, 15)) << program.Errors();
    EXPECT_EQ(ClipboardText(), "Vertigo (1958) [0000001].jpg");
}

} // namespace
