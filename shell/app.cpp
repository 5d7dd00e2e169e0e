// CApp: the start-up, the single-instance check and the crash handler.
//
// Start-up order matters and is the one below; each step relies on the ones
// before it (the settings on the work area, the database search on the
// settings' portable mode, the collection on the database's row counts, the
// main window on everything). A step that fails shows its message and ends
// start-up at once; what was opened until then is released at process end.
#include "shell/app.h"

#include "ui/bitmaps.h"
#include "app/assertions.h"
#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/database_warm_up.h"
#include "app/instance_lock.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/skin.h"
#include "app/startup.h"
#include "app/storage_rules.h"
#include "pages/page_menu_links.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "platform/platform.h"
#include "platform/toolkit_environment.h"
#include "search/panel_item_filtered_search.h"
#include "search/person_menu_links.h"
#include "services/picture_probe.h"
#include "services/picture_thread.h"
#include "services/thread.h"
#include "shell/collection_links.h"
#include "ui/frame.h"
#include "shell/frame_main.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/picture_queue.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "shell/thread_events.h"
#include "shell/menu_actions.h"
#include "shell/frame_panels.h"
#include "pages/page_switch.h"
#include "pages/message_answers.h"

#include <wx/debugrpt.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

const char* const InstanceCheckerName = "Reelkeeper.lock";

namespace {

// Set once the folders are known (step 7, on the files' thread); read by the
// crash handler.
std::atomic<bool> PathsReady{false};

// The questions of the files' steps, which the GUI thread answers while it
// waits for them.
CQuestionRelay* StartupQuestions = nullptr;

// A message of the files' steps, shown by the GUI thread.
struct StartupNote {
    wxString m_Text;
    wxString m_Caption;
};

} // namespace

wxBEGIN_EVENT_TABLE(CApp, wxApp)
    EVT_TIMER(wxID_ANY, CApp::OnQueueTimer)
wxEND_EVENT_TABLE()

CApp::CApp()
{
    // Before anything can assert: the toolkit's handler would show a dialog
    // whose "Stop" kills the program without its exit save.
    InstallAssertionHandler(AssertionMode::Report);
}
CApp::~CApp() = default;

bool CApp::OnInit()
{
    // The toolkit has started: the programs started from here get the
    // user's own environment.
    RestoreToolkitStartVariables();
    // The program writes no log of its own; what the toolkit reports goes to
    // stderr, never into a dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    SendIdleEventsOnlyWhereAsked();
    // Before any text is measured: a screen with no text resolution gets one.
    DisplayTextDpi();
    const bool started = RunStartup();
    // However start-up ended, the threads it began are joined.
    RegisterProgramFonts();
    FinishBuiltinBitmaps();
    FinishDatabaseWarmUp();
    return started;
}

namespace {

// Start-up steps 4 to 15, which open the files and touch no window; their
// messages go into `notes` in order. False when start-up must end.
bool OpenStartupFiles(const std::vector<wxString>& args, std::vector<StartupNote>& notes)
{
    auto tell = [&notes](const wxString& text, const wxString& caption) { notes.push_back({text, caption}); };

    // 4, 5. Settings (with the style clamp and the proxy).
    wxString message;
    if (!ReadSettings(WorkAreaWidth, WorkAreaHeight, &message) && !message.empty())
        tell(message, "Message"); // the defaults serve
    ReadPictureServerSettings();

    // 6. The movie database fixes the two data roots.
    storage_rules::Install();
    DatabaseSearchResult found = DatabaseSearch(PortableMode, ProgramFolder, Platform());
    if (!found.m_Found) {
        tell(found.m_Message, "Message");
        return false;
    }

    // 7, 8. Folders, the collection path and the working-copy path.
    ProgramPaths::Init(found.m_AppDataPath, found.m_UserDataPath);
    PathsReady = true;
    MakeStartFolders();
    InitCollectionPaths(args);

    // 9. Prices, when their database exists; a price install that the
    // program's end cut gives back the prices it had set aside.
    wxString prices = Path(GetDir(FolderKind::Databases)) / "english.movies.prices.dat";
    RecoverCutPriceInstall(prices);
    if (wxFileName::FileExists(prices))
        LoadPrices(); // a price file that does not read leaves the empty price state

    // 10. Sounds.
    wxString sounds = Platform().GetSoundFolder();
    StartSoundPath = FindSound(sounds, "Windows Navigation Start.wav", "start.wav");
    DingSoundPath = FindSound(sounds, "Windows Ding.wav", "ding.wav");

    // 11. The movie database and its views.
    wxString database = Path(GetDir(FolderKind::Databases)) / "english.movies.dat";
    MovieDatabase = c4_Storage(static_cast<const char*>(database.fn_str()), 0);
    if (!MovieDatabase.IsValid()) {
        tell("ERROR: the file \"english.movies.dat\" could not be read:\n\n" + database + "\n\n" +
                 wxString(MovieDatabase.ErrorText()),
             "Message");
        return false;
    }
    BindMovieDatabase(MovieDatabase);
    BeginDatabaseWarmUp(); // the columns the first pages read, decoded meanwhile

    // 12 to 15. The working copy, repaired or seeded, the record pass and the
    // outdated-database check; a failure has told its message.
    Seams().ShowMessageBox = [tell](const wxString& caption, const wxString& text) { tell(text, caption); };
    Seams().ContinueWithWorkingCopy = [](const wxString& text) {
        return StartupQuestions->Ask([&] { return AskContinueWithWorkingCopy(text); });
    };
    CollectionOpenResult opened = OpenCollection(&message);
    Seams().ShowMessageBox = nullptr;
    Seams().ContinueWithWorkingCopy = nullptr;
    return opened == CollectionOpenResult::Opened || opened == CollectionOpenResult::Created;
}

// The toolkit's theme, which it reads when the first window or style is
// made (asking a system colour makes a style).
void LoadToolkitTheme() { static_cast<void>(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)); }

} // namespace

bool CApp::RunStartup()
{
    // 1. Process set-up. The lock file lies in the session's runtime folder,
    // else beside the settings, never as a visible file in the home folder;
    // the executable's folder (step 3) is fixed first, so that portable mode
    // is known.
    SetProgramLocale();
    InitProgramFolder(wxStandardPaths::Get().GetExecutablePath());
    m_InstanceLock = std::make_unique<CInstanceLock>();
    {
        // A lock that cannot be taken or trusted counts as no other instance.
        wxLogNull quiet;
        wxString settingsFolder = PortableMode ? ProgramFolder : Platform().GetConfigFolder() + "/Reelkeeper";
        wxString runtime;
        wxGetEnv("XDG_RUNTIME_DIR", &runtime);
        wxString folder = InstanceLockFolder(runtime, settingsFolder);
        if (folder == settingsFolder)
            wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        if (m_InstanceLock->Acquire(folder, InstanceCheckerName) == CInstanceLock::Result::HeldByAnother)
            return false;
    }
    wxHandleFatalExceptions(true);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    OsDescription = SystemDescription().Lower();
    CKeyRouter::Install();

    // 2. Images and the work area. The program's fonts are registered
    // meanwhile, on a thread of their own, and waited for before the first
    // window or message box is made (nothing here reads fonts).
    BeginProgramFontRegistration();
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxPNGHandler);
    BeginBuiltinBitmaps(); // decoded on a thread while the files are opened
    BuildDownloadMarkFrames();
    wxRect area = wxGetClientDisplayRect();
    WorkAreaWidth = area.GetWidth();
    WorkAreaHeight = area.GetHeight();
    UsableScreenHeight = WorkAreaHeight - 5;

    // 3. The executable's folder and portable mode were fixed in step 1.

    // 4 to 15 open the files and read no window: they run on a thread of
    // their own while the GUI thread loads the toolkit's theme, which the
    // first window needs and which costs as much as they do. Their messages
    // wait for the GUI thread, which shows them in their order once both are
    // done, and then ends start-up when the files did not open.
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    std::vector<StartupNote> notes;
    bool opened = false;
    {
        CQuestionRelay questions;
        StartupQuestions = &questions;
        std::thread files;
        try {
            files = std::thread([&] {
                opened = OpenStartupFiles(args, notes);
                questions.Finish();
            });
        } catch (const std::system_error&) {
            opened = OpenStartupFiles(args, notes);
        }
        if (files.joinable()) {
            LoadToolkitTheme();
            questions.Serve();
            files.join();
        }
        StartupQuestions = nullptr;
    }
    for (const StartupNote& note : notes)
        ShowStartupMessage(note.m_Text, note.m_Caption);
    if (!opened)
        return false;
    Seams().ShowMessageBox = [](const wxString& caption, const wxString& text) { ShowStartupMessage(text, caption); };
    ConnectCollectionSeams();
    ConnectPageMenuLinks();
    ConnectMovieFilterMenuLinks();
    ConnectPersonFilterMenuLinks();
    ConnectGridBarIcons();
    // The rooms' seams to the rooms above them, before any window opens (the
    // main window's constructor connects them again for the GUI tests,
    // which make it without the start-up).
    ConnectMenuActions();
    ConnectSearchPageLinks();
    ConnectFrameLinks();
    ConnectMessageLinks();
    ConnectPictureControlLinks();

    // 16 to 18.5: the skin, the geometry, the main window with its first
    // movie list, movie and person.
    FinishBuiltinBitmaps();
    CFrameMain* frame = OpenMainWindow();
    frame->m_WriteSettingsAtExit = true;
    SetTopWindow(frame);

    // The probe's thread loads the network library and starts its first
    // transfer: it begins once the event loop runs, after the window's first
    // paint, so that it takes nothing from the window's start. Until then,
    // and if the window is gone before, the probe counts as running and not
    // started.
    PictureProbeRunning = true;
    MakeDirs(GetPictureFolder());
    ConnectPictureServices();
    CallAfter([] {
        if (MainFrame.load())
            StartPictureServerProbe();
        else
            PictureProbeRunning = false;
    });

    if (AutoUpdateCheck) {
        CFrame* update = new CFrame(frame, MessageFrameTitleUpdate, FrameUpdate, 0, 0, 0);
        update->Show();
    }
    frame->m_QueueTimer.SetOwner(this);
    return true;
}

CFrameMain* OpenMainWindow()
{
    RegisterProgramFonts();
    // 16. The default skin.
    BuildDefaultSkin();

    // 17. Window geometry, the first movie and person, the popularity scale.
    WindowGeometry geometry = ClampWindowGeometry(StartWindowGeometry, WorkAreaWidth, WorkAreaHeight);
    CurrentMovie = ClampStoredRow(CurrentMovie, DatabaseMovieCount);
    CurrentPerson = ClampStoredRow(CurrentPerson, DatabasePersonCount);
    int highestVotes = DatabaseInfoView.GetSize() > 3 ? static_cast<int>(col::InfoValue(DatabaseInfoView[3])) : 0;
    PopularityScale = ComputePopularityScale(highestVotes);

    // 18. The main window, frozen while its first movie list is searched.
    CFrameMain* frame = new CFrameMain(MainWindowTitle(PortableMode), geometry.m_X, geometry.m_Y, geometry.m_Width,
                                       geometry.m_Height, geometry.m_Maximized);
    MainFrame = frame;
    frame->Freeze();
    if (MovieListMode == 1)
        ItemFilteredSearchPanel->SetStatusFilter(StatusOwned, "owned", true);
    else if (MovieListMode == 2)
        ItemFilteredSearchPanel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    ItemFilteredSearchPanel->Search(true);
    ItemPanel->ShowMovie(CurrentMovie);
    PersonPanel->ShowPerson(CurrentPerson);
    frame->Show();
    frame->Thaw();
    // Once the window is painted, the hidden person page does ahead the
    // work that its first show would meet (see CPanelPerson::BeginWarmUp).
    frame->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        event.Skip();
        if (PersonPanel)
            PersonPanel->BeginWarmUp();
    });
    return frame;
}

void CApp::OnQueueTimer(wxTimerEvent& event)
{
    OnQueueTimerTick(event.GetTimer());
}

void CApp::OnFatalException() { ReportFatalException(OsDescription); }

wxString ReportFatalException(const wxString& os)
{
    if (!IsSupportedSystem(os)) {
        ShowStartupMessage(UnsupportedSystemText, "Message");
        return wxString();
    }
    ShowStartupMessage(CrashText, "Message");
    wxString folder = PathsReady ? wxString(GetDir(FolderKind::Tmp)) : wxFileName::GetTempDir();
    wxDebugReportCompress report;
    report.SetCompressedFileDirectory(folder);
    report.AddAll(wxDebugReport::Context_Exception);
    if (!report.Process())
        return wxString();
    wxString written = wxFileName(report.GetCompressedFileName()).GetPath();
    Platform().OpenPath(written);
    return written;
}
