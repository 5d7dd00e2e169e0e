// What the GUI tests share: a small movie database in memory, the built-in
// bitmaps, the key router, a main window made and destroyed per test, and
// helpers that pump the event loop and read pixels.
#pragma once

#include "shell/app.h"
#include "app/collection.h"
#include "app/paths.h"
#include "ui/bitmaps.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/storage_rules.h"
#include "app/row_list.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "services/list_passes.h"
#include "services/picture_probe.h"
#include "ui/frame.h"
#include "shell/frame_main.h"
#include "ui/globals.h"
#include "tests/gui/repaint_check.h"
#include "tests/gui/x_window.h"
#include "tests/support/collection_state.h"
#include "tests/support/test_support.h"
#include "tests/support/window_place.h"
#include "search/search_globals.h"
#include "pages/video_files.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Xlib's round trip, declared alone: its header's macros (None, Status)
// would reach every test.
extern "C" int XSync(struct _XDisplay* display, int discard);

namespace guitest {

// No test reaches beyond the loopback interface: a picture-server probe that
// a grid starts asks a port of 127.0.0.1 where nothing listens (tests that
// want a server set PictureBaseUrl to one of their own).
inline const char* const LoopbackPictureServer = "http://127.0.0.1:9/RivuzoDev/";

// The picture servers and the proxy as no test reaches beyond 127.0.0.1.
inline void UseLoopbackServers()
{
    for (wxString& mirror : PictureMirrors)
        mirror = LoopbackPictureServer;
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(proxy);
}

inline bool Settle(double seconds = 5, const std::function<bool()>& enough = nullptr);

// Lets the toolkit and the X server deliver what is pending (sizes, paints,
// activations, synthetic input) and runs idle processing, which also
// destroys closed frames: the rounds, then until every event the X server
// made of what was sent before has come and been handled and the loop has
// nothing left to do (bounded, as a loaded machine delivers late).
inline void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
        wxTheApp->ProcessIdle();
    }
    XSync(wxGetX11Display(), 0);
    Settle(1);
}

// Runs the event loop, idle handlers included, until the condition holds or
// the seconds passed; a smooth scroll takes one timer turn a step.
inline bool RunUntil(const std::function<bool()>& condition, double seconds = 10)
{
    const wxLongLong end = wxGetLocalTimeMillis() + static_cast<long>(seconds * 1000);
    while (wxGetLocalTimeMillis() < end) {
        if (condition())
            return true;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(1);
    }
    return condition();
}

using testsupport::IsPlaced;

// The screen point of (x, y) of the window, once the window is in its place.
inline wxPoint OnScreen(wxWindow* window, const wxPoint& at)
{
    EXPECT_TRUE(RunUntil([window] { return IsPlaced(window); })) << "the window never reached its place";
    return window->ClientToScreen(at);
}

// Counts the pointer and key events the program has been handed, so that a
// test that sends real input waits until the program has it: a loaded
// machine can hold the X server's events back for long, and a number of
// turns of the loop ends on nothing. It sits first among the event
// filters (the key router hands each key to its frame again, as a copy
// this counter passes over).
class InputCounter : public wxEventFilter {
public:
    static InputCounter& Armed()
    {
        static InputCounter counter;
        // First in line: a filter before it that takes the event would hide it.
        if (counter.m_Added)
            wxEvtHandler::RemoveFilter(&counter);
        wxEvtHandler::AddFilter(&counter);
        counter.m_Added = true;
        return counter;
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType t = event.GetEventType();
        if (t == wxEVT_KEY_DOWN || t == wxEVT_CHAR_HOOK || t == wxEVT_KEY_UP) {
            // One key event reaches the filters as the hook, the key itself
            // and the router's copy: each press or release counts once.
            const auto& key = static_cast<const wxKeyEvent&>(event);
            const bool up = t == wxEVT_KEY_UP;
            const long stamp = key.GetTimestamp();
            if (stamp == m_KeyStamp && up == m_KeyUp && key.GetRawKeyCode() == m_KeyCode)
                return Event_Skip;
            m_KeyStamp = stamp;
            m_KeyUp = up;
            m_KeyCode = key.GetRawKeyCode();
            ++(up ? m_KeyUps : m_KeyDowns);
            return Event_Skip;
        }
        if (t == wxEVT_LEFT_UP || t == wxEVT_MIDDLE_UP || t == wxEVT_RIGHT_UP || t == wxEVT_AUX1_UP ||
            t == wxEVT_AUX2_UP)
            ++m_ButtonUps;
        else if (t == wxEVT_LEFT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_LEFT_DCLICK ||
                 t == wxEVT_MIDDLE_DCLICK || t == wxEVT_RIGHT_DCLICK || t == wxEVT_AUX1_DOWN || t == wxEVT_AUX2_DOWN)
            ++m_ButtonDowns;
        else if (t == wxEVT_MOUSEWHEEL) {
            // The router hands the wheel to the frame again, as a copy.
            const auto& wheel = static_cast<const wxMouseEvent&>(event);
            if (wheel.GetTimestamp() != m_WheelStamp || !wxDynamicCast(event.GetEventObject(), wxTopLevelWindow))
                ++m_Wheels;
            m_WheelStamp = wheel.GetTimestamp();
        } else if (t != wxEVT_MOTION && t != wxEVT_ENTER_WINDOW && t != wxEVT_LEAVE_WINDOW)
            return Event_Skip;
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow)) {
            // A leaving event tells where the pointer went, too.
            m_Pointer = window->ClientToScreen(static_cast<const wxMouseEvent&>(event).GetPosition());
            ++m_PointerEvents;
        }
        return Event_Skip;
    }

    long m_KeyDowns = 0, m_KeyUps = 0, m_ButtonDowns = 0, m_ButtonUps = 0, m_Wheels = 0, m_PointerEvents = 0;
    // Where the last pointer event the program was handed had the pointer.
    wxPoint m_Pointer{-1, -1};

private:
    InputCounter() = default;
    ~InputCounter() override
    {
        if (m_Added)
            wxEvtHandler::RemoveFilter(this);
    }
    bool m_Added = false;
    long m_KeyStamp = -1, m_WheelStamp = -1;
    bool m_KeyUp = false;
    wxUint32 m_KeyCode = 0;
};

// How long a test waits for real input to reach the program: generous, for
// a loaded machine.
inline constexpr double InputWait = 10;

// Runs the loop until nothing has been left for it to do for a moment:
// the events the X server has sent, the paints and layouts the toolkit
// deferred (its frame clock waits up to a frame's time before the next
// paint, so a moment is longer than a frame), idle handlers. Bounded: a
// window that never stops asking for paints ends it at its time.
inline bool Settle(double seconds, const std::function<bool()>& enough)
{
    const wxLongLong end = wxGetLocalTimeMillis() + static_cast<long>(seconds * 1000);
    wxLongLong quietSince = -1;
    while (wxGetLocalTimeMillis() < end) {
        if (enough && enough())
            return true;
        const wxLongLong now = wxGetLocalTimeMillis();
        if (wxTheApp->Pending()) {
            quietSince = -1;
        } else if (quietSince < 0) {
            quietSince = now;
        } else if (now - quietSince >= 30) {
            return true;
        }
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(1);
    }
    return false;
}

// Waits until the program has been handed the input sent before: a round
// trip fetches every event the X server made of it so far, and the loop
// runs until `handed` holds, or, for input that reached no window of the
// program, until nothing is left to do; then lets the program take in what
// the input asked for.
inline void AwaitInput(const std::function<bool()>& handed)
{
    XSync(wxGetX11Display(), 0);
    Settle(InputWait, handed);
    Settle();
}

// Waits until the X server has carried out every drawing the program sent
// it: a picture read through another connection (a screenshot) can
// otherwise come before drawing still in the server's queue.
inline void AwaitDrawing() { XSync(wxGetX11Display(), 0); }

// Moves the pointer to the screen point and waits until the program has
// been told (a move to where the pointer is, or from off the program's
// windows to off them again, tells it nothing: the round trip ends that
// wait).
inline void MovePointer(const wxPoint& screen)
{
    InputCounter& input = InputCounter::Armed();
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    AwaitInput([&input, screen] { return input.m_Pointer == screen; });
    CheckScreenAsRepainted("the pointer moved to (" + std::to_string(screen.x) + ", " + std::to_string(screen.y) + ")");
}
inline void MovePointer(int x, int y) { MovePointer(wxPoint(x, y)); }

// Waits until the program has been told of the pointer where it is now
// (after the program itself moved it, as a menu's keys do).
inline void AwaitPointer()
{
    InputCounter& input = InputCounter::Armed();
    const wxPoint at = wxGetMousePosition();
    AwaitInput([&input, at] { return input.m_Pointer == at; });
}

// Sends a mouse button action where the pointer is and waits until the
// program has been handed `more` further button events of that counter.
inline void SendButton(const std::function<void(wxUIActionSimulator&)>& send, long InputCounter::*counter,
                       long more = 1)
{
    InputCounter& input = InputCounter::Armed();
    const long before = input.*counter;
    wxUIActionSimulator sim;
    send(sim);
    AwaitInput([&input, counter, before, more] { return input.*counter >= before + more; });
    CheckScreenAsRepainted("a mouse button's press or release");
}

// A press and release of the mouse button where the pointer is, waited for
// until the program has been handed the release.
inline void Click(int button = wxMOUSE_BTN_LEFT)
{
    SendButton([button](wxUIActionSimulator& sim) { sim.MouseClick(button); }, &InputCounter::m_ButtonUps);
}

// The button pressed or released where the pointer is, waited for until
// the program has it.
inline void PressButton(int button = wxMOUSE_BTN_LEFT)
{
    SendButton([button](wxUIActionSimulator& sim) { sim.MouseDown(button); }, &InputCounter::m_ButtonDowns);
}
inline void ReleaseButton(int button = wxMOUSE_BTN_LEFT)
{
    SendButton([button](wxUIActionSimulator& sim) { sim.MouseUp(button); }, &InputCounter::m_ButtonUps);
}

inline void DoubleClick(int button = wxMOUSE_BTN_LEFT)
{
    SendButton([button](wxUIActionSimulator& sim) { sim.MouseDblClick(button); }, &InputCounter::m_ButtonUps, 2);
}

// A real click at (x, y) of the window.
inline void ClickAt(wxWindow* window, int x, int y, int button = wxMOUSE_BTN_LEFT)
{
    MovePointer(OnScreen(window, wxPoint(x, y)));
    Click(button);
}

// Keys pressed and released, each waited for until the program has been
// handed its release (and the releases of its modifiers).
inline int ModifierCount(int modifiers)
{
    int n = 0;
    for (int m : {wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT})
        n += (modifiers & m) != 0;
    return n;
}
// Sends a key action and waits until the program has been handed it and
// the same action of its modifiers, counted by that counter.
inline void SendKey(const std::function<void(wxUIActionSimulator&)>& send, long InputCounter::*counter, int modifiers)
{
    InputCounter& input = InputCounter::Armed();
    const long before = input.*counter;
    wxUIActionSimulator sim;
    send(sim);
    const long more = 1 + ModifierCount(modifiers);
    AwaitInput([&input, counter, before, more] { return input.*counter >= before + more; });
    CheckScreenAsRepainted("a key's press or release");
}
inline void PressKey(int key, int modifiers = wxMOD_NONE)
{
    SendKey([key, modifiers](wxUIActionSimulator& sim) { sim.Char(key, modifiers); }, &InputCounter::m_KeyUps,
            modifiers);
}
inline void TypeText(const wxString& text)
{
    for (wxUniChar c : text) {
        const int key = static_cast<int>(c.GetValue());
        // As the simulator types them: a capital with Shift.
        if (key >= 'A' && key <= 'Z')
            PressKey(key + ('a' - 'A'), wxMOD_SHIFT);
        else
            PressKey(key);
    }
}
// A key held down or let go (a held key repeats as the X server repeats it).
inline void KeyDown(int key, int modifiers = wxMOD_NONE)
{
    SendKey([key, modifiers](wxUIActionSimulator& sim) { sim.KeyDown(key, modifiers); }, &InputCounter::m_KeyDowns,
            modifiers);
}
inline void KeyUp(int key, int modifiers = wxMOD_NONE)
{
    SendKey([key, modifiers](wxUIActionSimulator& sim) { sim.KeyUp(key, modifiers); }, &InputCounter::m_KeyUps,
            modifiers);
}


// Real input through the X server's test extension.
inline void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Fills the movie filter grid of the main window, puts the pointer over the
// window (without a window manager the keyboard follows the pointer) and
// gives the panel the keyboard: no focus-in event comes without one either.
inline void PointAtMovieFilterGrid(CFrameMain* main)
{
    ItemFilteredSearchPanel->Search(true);
    Pump(10);
    const wxPoint at = main->ClientToScreen(wxPoint(500, 12));
    Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
    ItemFilteredSearchPanel->SetFocus();
    Pump(10);
}

// Pumps until the condition holds or the seconds passed (rounds of Pump
// take time, so that what the toolkit defers gets its turn between looks).
inline bool PumpUntil(const std::function<bool()>& condition, double seconds = 10)
{
    const wxLongLong end = wxGetLocalTimeMillis() + static_cast<long>(seconds * 1000);
    while (wxGetLocalTimeMillis() < end) {
        if (condition())
            return true;
        Pump(1);
    }
    return condition();
}

// Types UTF-8 text as real keys with xdotool, which gives a character the
// keyboard map lacks ("€", "Ł" on a US map) a spare key for the moment;
// this process goes on handling its events meanwhile, so that the toolkit
// reads each key while its mapping holds. True once `arrived` holds and
// xdotool has ended (both bounded by the time limit).
inline bool TypeTextWithSpareKeys(const std::string& utf8, const std::function<bool()>& arrived)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // xdotool reads the text in the locale's encoding: UTF-8 whatever
        // the machine's (a fresh root sets no locale at all).
        setenv("LC_ALL", "C.UTF-8", 1);
        execlp("xdotool", "xdotool", "type", "--delay", "250", utf8.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    bool ended = false;
    const bool got = PumpUntil([&] {
        if (!ended)
            ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended && arrived();
    }, 20);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


// The sample database that the build makes beside the test programs.
inline std::string SampleDatabasePath()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../Databases/english.movies.dat";
}

// Where a test leaves a file for a person to look at (a screenshot): the
// build's test folder, never the machine's shared temporary folder.
inline std::string TestOutputPath(const std::string& name)
{
    const std::string folder = SampleDatabasePath().substr(0, SampleDatabasePath().rfind("/../")) + "/output";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder + "/" + name;
}

// Fills an ordered list from its chain, as its list pass would.
inline void FillList(RowList& list, const c4_View& chain, const c4_IntProp& link)
{
    RowList::Ticket ticket = list.Restart(std::max(0, chain.GetSize() - 1));
    RunChainPass(chain, link, list, ticket);
}

// A movie database in memory: persons and movies with their titles, and the
// highest vote count in info row 3.
inline void MakeSmallDatabase()
{
    MovieDatabase = c4_Storage();
    BindMovieDatabase(MovieDatabase);
    PersonTable.SetSize(4);
    col::Text(PersonTable[1]) = "Hitchcock, Alfred";
    col::Text(PersonTable[2]) = "Kelly, Grace";
    col::Text(PersonTable[3]) = "Stewart, James";
    MovieTable.SetSize(4);
    col::Title(MovieTable[1]) = "Rear Window";
    col::Year(MovieTable[1]) = 1954;
    col::Title(MovieTable[2]) = "Vertigo";
    col::Year(MovieTable[2]) = 1958;
    col::Title(MovieTable[3]) = "Birds, (The)";
    col::Year(MovieTable[3]) = 1963;
    DatabaseInfoView.SetSize(4);
    col::InfoValue(DatabaseInfoView[3]) = 250000;
    DatabaseMovieCount = MovieTable.GetSize();
    DatabasePersonCount = PersonTable.GetSize();
}

// Every movie order of the small database runs The Birds, Rear Window,
// Vertigo.
inline void OrderSmallDatabaseMovies()
{
    MovieOrderChains.SetSize(4);
    for (c4_IntProp* link : {&col::Next, &col::RatingNext, &col::PopularityNext}) {
        (*link)(MovieOrderChains[0]) = 3;
        (*link)(MovieOrderChains[3]) = 1;
        (*link)(MovieOrderChains[1]) = 2;
        (*link)(MovieOrderChains[2]) = 0;
    }
}

// While it lives, the settings the windows write stay in a text in memory
// (portable mode), never in the user's files; it gives back what was before.
class InMemorySettings {
public:
    InMemorySettings() : m_Portable(PortableMode), m_Text(SettingsText)
    {
        PortableMode = true;
        SettingsText.clear();
    }
    ~InMemorySettings()
    {
        PortableMode = m_Portable;
        SettingsText = m_Text;
    }
    InMemorySettings(const InMemorySettings&) = delete;
    InMemorySettings& operator=(const InMemorySettings&) = delete;

private:
    bool m_Portable;
    wxString m_Text;
};

// The program's process-wide settings a test may change, given back as they
// were once the test (its TearDown included) is over: the tests after it
// in the process start from the same (a video file chosen in one test
// would otherwise preset the next test's new-video editor, a price box
// cleared in the settings window would take the prices off the next test's
// filmography). Every value the settings file gives is kept.
class ProgramStateKept {
public:
    ProgramStateKept()
    {
        Keep(EditLocation);
        Keep(EditMediaType);
        Keep(LastScanFolder);
        Keep(SettingsText);
        Keep(ProgramFolder);
        Keep(PortableMode);
        Keep(PriceMediaFilter);
        Keep(MovieListMode);
        Keep(ExportFileName);
        Keep(PriceChangeDays);
        Keep(ShowPriceOnMoviePage);
        Keep(ShowPriceInFilmography);
        Keep(ShowPriceInResults);
        Keep(ShowPriceInPacks);
        Keep(AutoUpdateCheck);
        Keep(CurrentMovie);
        Keep(CurrentPerson);
        Keep(ProxyAddress);
        Keep(WebSiteAddress);
        for (wxString& mirror : UpdateMirrors)
            Keep(mirror);
        Keep(UpdatePublicPage);
        Keep(UpdatePublicKey);
        Keep(StartWindowGeometry);
        Keep(GridSettings);
    }
    ~ProgramStateKept()
    {
        for (auto it = m_GiveBack.rbegin(); it != m_GiveBack.rend(); ++it)
            (*it)();
    }
    ProgramStateKept(const ProgramStateKept&) = delete;
    ProgramStateKept& operator=(const ProgramStateKept&) = delete;

private:
    template <typename T>
    void Keep(T& value)
    {
        m_GiveBack.push_back([&value, was = value] { value = was; });
    }
    std::vector<std::function<void()>> m_GiveBack;
};

// The toolkit keeps what a window manager told this process's windows of
// their frames (a title bar of 21 pixels, borders of 1) for the whole
// process, and every window made later is measured and placed as framed: a
// test after one that showed a window of its own under a manager would find
// its windows' pictures shifted and a title bar's height short. Once the
// manager has gone, a window of each kind the program makes is told, as a
// manager would tell it, that it has no frame, which the toolkit then keeps
// instead.
inline void ForgetTheManagersFrames()
{
    const long styles[] = {wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER,
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX};
    for (const long style : styles) {
        const wxString title = wxString::Format("frame extents %ld", style);
        auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(200, 100), style);
        frame->Show();
        // Its X window, mapped or not: for a while after the manager's end
        // the toolkit still waits for a manager's word before it maps a new
        // window.
        unsigned long id = 0;
        EXPECT_TRUE(RunUntil([&] { return (id = xwindow::WidgetWindow(frame->GetHandle())) != 0; }));
        if (id != 0 && xwindow::SetFrameExtents(id, 0, 0, 0, 0)) {
            EXPECT_TRUE(RunUntil([frame] { return frame->GetSize() == frame->GetClientSize(); }))
                << "the toolkit still measures its windows as framed";
        }
        frame->Destroy();
    }
    Pump(3);
}

// Held before a window manager (declared before it, so that it ends after
// it) by a test that shows windows of this process under the manager: at
// its end the toolkit forgets the manager's frames.
class ManagersFramesForgotten {
public:
    ManagersFramesForgotten() = default;
    ~ManagersFramesForgotten() { ForgetTheManagersFrames(); }
    ManagersFramesForgotten(const ManagersFramesForgotten&) = delete;
    ManagersFramesForgotten& operator=(const ManagersFramesForgotten&) = delete;
};

// Every test starts from a fresh main window over the small database.
class ShellTest : public ::testing::Test {
protected:
    ProgramStateKept m_KeptState;

    static void SetUpTestSuite()
    {
        static bool once = false;
        if (!once) {
            once = true;
            // A start-up or crash message must never open a dialog here.
            setenv("REELKEEPER_MESSAGES", "stderr", 1);
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            RegisterProgramFonts();
            LoadBuiltinBitmaps();
            storage_rules::Install(); // the program's own type letters
            CKeyRouter::Install();
        }
        wxRect area = wxGetClientDisplayRect();
        WorkAreaWidth = area.GetWidth();
        WorkAreaHeight = area.GetHeight();
        UsableScreenHeight = WorkAreaHeight - 5;
    }

    void SetUp() override
    {
        // The pages look their pictures up in the picture cache: a scratch
        // folder for the tests that do not make their own.
        static testsupport::TempDir scratch;
        if (!ProgramPaths::IsInitialized())
            ProgramPaths::Init(scratch.path() + "/", scratch.path() + "/");
        UseLoopbackServers();
        // The main window a test opens takes the keyboard as in a fresh
        // process, whoever moved it since this process's last input.
        EXPECT_TRUE(xwindow::TakeServerTimeAsInputTime());
        // No collection, whatever a test before this one in the process left.
        testsupport::ReleaseCollection();
        MakeSmallDatabase();
        // The ordered lists as at start-up: a list filled over another
        // test's database would be shown whole over this one.
        for (RowList* list : {&MoviesByTitle, &MoviesByRating, &MoviesByPopularity, &PersonsByName,
                              &TitleSuggestionLevel0, &NameSuggestionLevel0})
            list->Forget();
        CurrentMovie = 2;
        CurrentPerson = 3;
        MovieListMode = 0;
    }

    void TearDown() override
    {
        CloseAllFrames();
        if (CFrameMainBase* main = MainFrame.load()) {
            MainFrame = nullptr;
            main->Destroy();
        }
        Pump(3);
        // Once the windows are gone, the collection the test opened goes too.
        testsupport::ReleaseCollection();
    }

    // Opens the sample database that the build makes and binds its views.
    static void BindSampleDatabase()
    {
        MovieDatabase = c4_Storage(SampleDatabasePath().c_str(), 0);
        BindMovieDatabase(MovieDatabase);
    }

    // The sample database bound, with its ordered lists filled as start-up
    // fills them.
    static void BindSampleDatabaseWithLists()
    {
        BindSampleDatabase();
        FillList(MoviesByTitle, MovieOrderChains, col::Next);
        FillList(MoviesByRating, MovieOrderChains, col::RatingNext);
        FillList(MoviesByPopularity, MovieOrderChains, col::PopularityNext);
        FillList(PersonsByName, PersonOrderChains, col::Next);
    }

    // The first movie row for which the test holds, -1 when none does.
    static int FindMovie(const std::function<bool(c4_RowRef)>& test)
    {
        for (int r = 1; r < MovieTable.GetSize(); ++r)
            if (test(MovieTable[r]))
                return r;
        return -1;
    }

    // A main window of the given size at (0, 0), shown.
    CFrameMain* MakeMain(int width = 900, int height = 650)
    {
        CFrameMain* main = new CFrameMain("Reelkeeper Movie Database  v2.99.4", 0, 0, width, height, false);
        MainFrame = main;
        main->Show();
        PumpUntil([main] { return main->IsShownOnScreen(); });
        Pump(3);
        return main;
    }

    static void CloseAllFrames()
    {
        for (int round = 0; round < 3; ++round) {
            bool any = false;
            for (wxWindow* w : wxTopLevelWindows) {
                if (w != MainFrame.load() && !w->IsBeingDeleted()) {
                    w->Destroy();
                    any = true;
                }
            }
            if (!any)
                break;
            Pump(2);
        }
    }
};

// The colour of a pixel of a bitmap.
inline wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline bool SameColour(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// The pixels of two images of one size that differ in any channel, alpha
// too when both have it.
inline int DifferingPixels(const wxImage& a, const wxImage& b)
{
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            bool same = a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
                        a.GetBlue(x, y) == b.GetBlue(x, y);
            if (a.HasAlpha() && b.HasAlpha())
                same = same && a.GetAlpha(x, y) == b.GetAlpha(x, y);
            n += !same;
        }
    return n;
}

inline std::string ColourText(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

// The pixels of a rectangle of the screen as the X server shows them (read
// with ImageMagick's import, which takes them from the root window as a user
// would see them).
inline wxImage ScreenArea(const wxRect& r)
{
    const wxString file = wxFileName::CreateTempFileName("reelkeeper-shot") + ".png";
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage %s", r.width, r.height, r.x, r.y, file);
    wxImage image;
    if (system(command.utf8_str()) == 0) {
        wxLogNull quiet;
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    wxRemoveFile(file);
    wxRemoveFile(file.BeforeLast('.'));
    EXPECT_TRUE(image.IsOk()) << "no screenshot";
    return image;
}

// How a screen picture is taken: as the program left the screen, checked
// against a full repaint of its windows (the picture fails the test when
// they differ); after a repaint of the whole window, for a test that judges
// the drawing alone; or as the program left it, unchecked (a state that
// lasts only until the next repaint: a half-drawn step).
enum class Shot { Checked, Repainted, AsLeft };

// The window's pixels as the X server shows them (read with ImageMagick's
// import, which takes them from the root window as a user would see them).
inline wxImage ScreenImage(wxWindow* window, Shot shot = Shot::Checked)
{
    // A window made or moved a moment ago shows elsewhere until placed.
    EXPECT_TRUE(RunUntil([window] { return IsPlaced(window); })) << "the window never reached its place";
    if (shot == Shot::Repainted) {
        window->Refresh();
        window->Update();
    }
    Settle();
    AwaitDrawing();
    if (shot == Shot::Checked)
        CheckScreenAsRepainted("the screen picture of the window \"" + window->GetLabel().utf8_string() + "\"");
    return ScreenArea(window->GetScreenRect());
}
inline wxImage ScreenImage(wxWindow* window, bool repaint)
{
    return ScreenImage(window, repaint ? Shot::Repainted : Shot::AsLeft);
}

// The secondary frames of that title that are open (never the main window).
inline std::vector<CFrame*> FramesTitled(const wxString& title)
{
    std::vector<CFrame*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<CFrame*>(w))
            if (f != MainFrame.load() && !f->IsBeingDeleted() && f->GetTitle() == title)
                out.push_back(f);
    return out;
}

// The program's folders in `folder` and a new collection there, opened as
// start-up opens one; toolkit messages below errors are kept quiet.
inline CollectionOpenResult OpenNewCollectionIn(const std::string& folder)
{
    const std::string root = folder + "/";
    ProgramPaths::Init(root, root);
    CollectionPath = root + "MyReelkeeping.reel";
    WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
    wxLog::SetLogLevel(wxLOG_Error);
    return OpenCollection();
}

// Counts the paints of each window while it lives.
class PaintsPerWindow : public wxEventFilter {
public:
    PaintsPerWindow() { wxEvtHandler::AddFilter(this); }
    ~PaintsPerWindow() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT)
            ++m_Paints[event.GetEventObject()];
        return Event_Skip;
    }
    int Of(wxObject* window) const
    {
        const auto it = m_Paints.find(window);
        return it == m_Paints.end() ? 0 : it->second;
    }
    std::map<wxObject*, int> m_Paints;
};

} // namespace guitest
