// The update window on a real frame against the loopback update centre:
// every state it reaches, the signed downloads with their progress, Abort
// and closing mid-download, the price installer's run (and its failure), and
// the keys. No installer without the publisher's signature ever starts.
#include "tests/gui/gui_fixture.h"
#include "tests/gui/cut_ink.h"
#include "tests/gui/program_process.h"

#include "app/paths.h"
#include "app/prices.h"
#include "app/schema.h"
#include "platform/sealed_program.h"
#include "services/panel_update.h"
#include "tests/gui/reference_picture.h"
#include "services/thread.h"
#include "services/update_download.h"
#include "app/shutdown.h"
#include "tests/gui/check_box_pixels.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_key.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/globals.h"

#include <sodium.h>
#include <wx/dcmemory.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

using namespace guitest;
using testprocess::Alive;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

// The address of a port nothing listens on any more.
std::string ClosedPortUrl()
{
    HttpTestServer gone;
    return gone.BaseUrl();
}

// Every mirror and the public page on a closed port.
void PointUpdatesAtClosedPort()
{
    const std::string closed = ClosedPortUrl();
    for (wxString& mirror : UpdateMirrors)
        mirror = closed + "/";
    UpdatePublicPage = closed + "/page";
}

class UpdateWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ResumeWorkers();
        UpdatePublicKey = m_Key.PublicHex();
        UpdateMirrors[0] = m_Server.Url("/m1/");
        UpdateMirrors[1] = m_Server.Url("/m2/");
        UpdateMirrors[2] = m_Server.Url("/m3/");
        UpdatePublicPage = m_Server.Url("/page");
        UpdateTransferLimits = UpdateTransferDefaults();
        UpdateTransferLimits.m_ConnectMs = 2000;
        UpdateTransferLimits.m_LowSpeedBytes = 10;
        UpdateTransferLimits.m_LowSpeedSeconds = 5;
        ResetPrices();
        fs::remove(Native(PricesFilePath()));
        fs::remove(Native(GetUpdaterFilePath()));
        fs::remove(m_Record);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        EXPECT_TRUE(WaitForWorkers(10s));
        ResetPrices();
        fs::remove(Native(PricesFilePath()));
        UpdateTransferLimits = UpdateTransferDefaults();
        InstallerAtExit = nullptr;
    }

    // The publisher's signature of an installer for its name, version and
    // announced size (by default its own).
    std::string Sign(const std::string& name, long long version, const std::string& body,
                     long long announced = -1) const
    {
        return m_Key.Sign(name, version, body, announced);
    }
    // Serves an installer with its signature on mirror 1.
    void ServeSigned(const std::string& name, long long version, const std::string& body, long long announced = -1)
    {
        m_Server.Serve("/m1/" + name, body);
        m_Server.Serve("/m1/" + name + ".sig", Sign(name, version, body, announced));
    }
    // A price database of that version, at `path`.
    static void WritePriceDatabase(const std::string& path, int version)
    {
        fs::create_directories(fs::path(path).parent_path());
        c4_Storage s(path.c_str(), 1);
        c4_View info = s.GetAs(schema::PriceViewDescription(0));
        c4_View root = s.GetAs(schema::PriceViewDescription(1));
        info.SetSize(1);
        col::InfoValue(info[0]) = version;
        root.SetSize(3);
        ASSERT_TRUE(s.Commit());
    }
    // A fake installer: records its arguments, copies `database` (if any;
    // "-" removes the installed one) into the folder's Databases and exits
    // with `status`.
    std::string FakeInstaller(const std::string& database, int status = 0) const
    {
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_Record + "'\nd=\"${1#/D=}\"\n";
        if (database == "-")
            script += "rm -f \"$d/Databases/english.movies.prices.dat\"\n";
        else if (!database.empty())
            script += "mkdir -p \"$d/Databases\" && cp '" + database + "' \"$d/Databases/english.movies.prices.dat\"\n";
        // A negative status: the installer is stopped by that signal.
        if (status < 0)
            return script + "kill -" + std::to_string(-status) + " $$\n";
        return script + "exit " + std::to_string(status) + "\n";
    }

    CPanelUpdate* Open()
    {
        // The pointer off the windows: a button that grows under it (a new
        // caption) would show lit in the pictures. No window of the program
        // is open yet, so the X server moves it: the toolkit's own move with
        // no window open fails a GTK assertion, and no window would be told.
        const wxSize screen = wxGetDisplaySize();
        Xdotool("mousemove " + std::to_string(screen.GetWidth() - 1) + " " + std::to_string(screen.GetHeight() - 1));
        m_Main = MakeMain();
        m_Frame = new CFrame(m_Main, "Checking for updates", FrameUpdate, 0, 0, 0);
        m_Frame->Show();
        Pump(2);
        return UpdatePanel;
    }
    // The window opened on a newer program (version 127) whose signed
    // installer of 400 KB comes slowly (by default 8 KB pieces every 20 ms),
    // its check started.
    CPanelUpdate* OpenOnSlowProgramDownload(size_t piece = 8192, std::chrono::milliseconds every = 20ms)
    {
        const std::string body(400000, 'z');
        m_Server.Serve("/m1/303", HttpResponse::Slow(body, piece, every));
        m_Server.Serve("/m1/303.sig", Sign("303", 127, body));
        m_Server.Serve("/m1/up.txt", "127 400000\n0 0\n");
        CPanelUpdate* panel = Open();
        panel->Step();
        return panel;
    }
    // Installs prices of version 5000, then opens the window on a price
    // installer of version 6000 that ignores SIGTERM, removes the installed
    // prices and sleeps: `shell` is its process once it runs.
    void StartStubbornPriceInstall(pid_t& shell)
    {
        WritePriceDatabase(Native(PricesFilePath()), 5000);
        ASSERT_TRUE(LoadPrices());
        const std::string pid = m_Dir.file("pid");
        const std::string installer = "#!/bin/sh\ntrap '' TERM\nrm -f \"${1#/D=}/Databases/english.movies.prices.dat\"\n"
                                      "printf '%s\\n' $$ > '" + pid + ".part'\nmv '" + pid + ".part' '" + pid +
                                      "'\nexec sleep 60\n";
        ServeSigned("0", 6000, installer);
        m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(installer.size()) + "\n");
        CPanelUpdate* panel = Open();
        panel->Step();
        ASSERT_TRUE(RunUntil([panel, &pid] { return panel->m_Installing && fs::exists(pid); }, 20));
        std::istringstream(testsupport::ReadFile(pid)) >> shell;
        ASSERT_GT(shell, 0);
    }
    // Closes the windows of one case; the main window's going stops the
    // workers, which the next case needs again.
    void CloseWindows()
    {
        CloseAllFrames();
        m_Main->Destroy();
        MainFrame = nullptr;
        Pump(3);
        ResumeWorkers();
    }
    // Runs the check at once (instead of a second later) and waits until
    // nothing runs any more.
    bool Check(CPanelUpdate* panel)
    {
        panel->Step();
        return Settle(panel);
    }
    static bool Settle(CPanelUpdate* panel)
    {
        return RunUntil([panel] {
            return !panel->m_Checking && !panel->m_Downloading && !panel->m_Verifying && !panel->m_Installing;
        }, 20);
    }
    // The panel's drawing, at its size.
    static wxImage Drawing(CPanelUpdate* panel)
    {
        wxBitmap bitmap(panel->m_Width, panel->m_Height, 24);
        {
            wxMemoryDC dc(bitmap);
            panel->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    // Pixels of the panel's drawing in a colour close to `c` within the rows.
    static int PixelsOf(CPanelUpdate* panel, const wxColour& c, int top, int bottom)
    {
        return PixelsOf(Drawing(panel), c, top, bottom);
    }
    static int PixelsOf(const wxImage& image, const wxColour& c, int top, int bottom)
    {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (std::abs(image.GetRed(x, y) - c.Red()) < 30 && std::abs(image.GetGreen(x, y) - c.Green()) < 30 &&
                    std::abs(image.GetBlue(x, y) - c.Blue()) < 30)
                    ++n;
        return n;
    }

    HttpTestServer m_Server;
    testsupport::TempDir m_Dir;
    std::string m_Record = m_Dir.file("installer-args");
    testsupport::TestKey m_Key;
    CFrameMain* m_Main = nullptr;
    CFrame* m_Frame = nullptr;
};

TEST_F(UpdateWindowTest, opens_contacting_and_says_up_to_date_in_green)
{
    m_Server.Serve("/m1/up.txt", "126 5000000\n0 300\n");
    CPanelUpdate* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_Status, "Contacting update center...");
    EXPECT_EQ(panel->m_CloseButton->m_Caption, "Abort");
    EXPECT_FALSE(panel->m_RetryButton->IsShown());
    EXPECT_EQ(panel->GetClientSize(), wxSize(400, 125));
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(m_Frame->GetTitle(), "No update needed");
    EXPECT_EQ(panel->m_Status, "Everything is already up-to-date");
    EXPECT_EQ(panel->m_CloseButton->m_Caption, "Close");
    EXPECT_GT(PixelsOf(panel, wxColour(0, 128, 0), 20, 45), 20) << "the message is green";
    EXPECT_EQ(m_Server.RequestCount("/m1/0"), 0u);
    ExpectWindowPicture(m_Frame, "update_up_to_date");
    // The texts stand where Tahoma's stood; the bold status is drawn in the
    // fallback face, whose ascent is Tahoma's there.
    ExpectTahomaBaselines(panel, {{"the automatic check's label", wxRect(30, 100, 330, 21), 103, 10},
                                  {"the status", wxRect(0, 18, 400, 24), 23, 10}});
    // Tab passes over the hidden "Retry": "Close" keeps the highlight, and
    // Enter closes.
    panel->OnChar(9);
    EXPECT_TRUE(panel->m_CloseButton->m_Bold);
    panel->OnChar(13);
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; })) << "Enter pressed the shown button";
}

TEST_F(UpdateWindowTest, a_lower_price_version_is_not_installed)
{
    WritePriceDatabase(Native(PricesFilePath()), 5000);
    ASSERT_TRUE(LoadPrices());
    m_Server.Serve("/m1/up.txt", "126 1\n4999 300\n");
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(panel->m_Status, "Everything is already up-to-date");
    EXPECT_EQ(m_Server.RequestCount("/m1/0"), 0u);
    EXPECT_EQ(InstalledPriceVersion(), 5000);
}

TEST_F(UpdateWindowTest, closed_ports_say_could_not_connect_and_retry_and_tab_and_enter_work)
{
    PointUpdatesAtClosedPort();
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(m_Frame->GetTitle(), "Could not connect");
    EXPECT_EQ(panel->m_Status, "Problem with your internet connection");
    EXPECT_EQ(panel->m_Detail, "or your firewall settings");
    EXPECT_TRUE(panel->m_RetryButton->IsShown());
    EXPECT_TRUE(panel->m_RetryButton->m_Bold);
    EXPECT_FALSE(panel->m_CloseButton->m_Bold);
    EXPECT_LT(panel->m_RetryButton->GetPosition().x, panel->m_CloseButton->GetPosition().x);
    ExpectWindowPicture(m_Frame, "update_could_not_connect");
    // Tab moves the highlight to button 10 and back.
    panel->OnChar(9);
    EXPECT_TRUE(panel->m_CloseButton->m_Bold);
    EXPECT_FALSE(panel->m_RetryButton->m_Bold);
    panel->OnChar(9);
    EXPECT_TRUE(panel->m_RetryButton->m_Bold);
    EXPECT_FALSE(panel->m_CloseButton->m_Bold);
    // Enter on "Retry" contacts the centre again.
    panel->OnChar(13);
    EXPECT_EQ(m_Frame->GetTitle(), "Checking for updates");
    EXPECT_EQ(panel->m_Status, "Contacting update center...");
    EXPECT_FALSE(panel->m_RetryButton->IsShown());
    EXPECT_TRUE(panel->m_CloseButton->m_Bold);
    EXPECT_EQ(panel->m_CloseButton->GetPosition().x, (400 - panel->m_CloseButton->m_Width) / 2);
    ExpectWindowPicture(m_Frame, "update_contacting");
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(m_Frame->GetTitle(), "Could not connect");
}

TEST_F(UpdateWindowTest, mirrors_failing_with_the_page_answering_is_service_down)
{
    struct Case {
        const char* name;
        HttpResponse mirror;
    };
    const Case cases[] = {
        {"404", HttpResponse::Status(404, "Not Found")},
        {"html 500", HttpResponse::Status(500, "<html><body><h1>500 Internal Server Error</h1></body></html>\n\n")},
        {"short", HttpResponse::Ok("126 1\n")},
    };
    for (const Case& c : cases) {
        for (const char* m : {"/m1/up.txt", "/m2/up.txt", "/m3/up.txt"})
            m_Server.Serve(m, c.mirror);
        m_Server.Serve("/page", "<html>a public page</html>");
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_EQ(m_Frame->GetTitle(), "We apologize for the inconveniance") << c.name;
        EXPECT_EQ(panel->m_Status, "Update service temporarily down") << c.name;
        EXPECT_EQ(panel->m_Detail, "Please try again later") << c.name;
        CloseWindows();
    }
}

TEST_F(UpdateWindowTest, a_signed_program_installer_waits_for_the_exit_and_escape_does_not_install)
{
    const std::string installer(100000, 'p');
    ServeSigned("303", 127, installer, 101500);
    m_Server.Serve("/m1/up.txt", "127 101500\n0 0\n"); // 1500 bytes more than served: still complete
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(m_Frame->GetTitle(), "Downloading updates");
    EXPECT_EQ(panel->m_PricesProgress, "already OK");
    EXPECT_EQ(panel->m_ProgramProgress, "downloaded OK");
    EXPECT_EQ(panel->m_CloseButton->m_Caption, "Reelkeeper must close to install the new program");
    ExpectWindowPicture(m_Frame, "update_install_at_exit");
    ExpectTahomaBaselines(panel, {{"the prices line", wxRect(20, 5, 170, 22), 10, 10},
                                  {"the program line", wxRect(20, 30, 170, 22), 35, 10},
                                  {"the program's progress", wxRect(200, 30, 190, 22), 35, 10}});
    EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << "the verified copy is held in memory, not in Tmp";
    ASSERT_TRUE(panel->m_ProgramInstaller);
    EXPECT_TRUE(panel->m_ProgramInstaller->Verify(UpdatePublicKey, nullptr));
    EXPECT_GT(PixelsOf(panel, wxColour(0, 128, 0), 35, 55), 10) << "the progress is green";
    panel->OnChar(27);
    EXPECT_FALSE(m_Main->m_InstallOnExit) << "Escape cancels";
    EXPECT_FALSE(InstallerAtExit) << "nothing waits for the exit";
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    EXPECT_TRUE(m_Main->IsShown());
}

TEST_F(UpdateWindowTest, the_installer_name_follows_the_version)
{
    const std::string installer(5000, 'p');
    ServeSigned("300", 300, installer);
    m_Server.Serve("/m1/up.txt", "300 5000\n0 0\n");
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(panel->m_ProgramProgress, "downloaded OK");
    EXPECT_EQ(m_Server.RequestCount("/m1/300"), 1u);
    EXPECT_EQ(m_Server.RequestCount("/m1/300.sig"), 1u);
}

TEST_F(UpdateWindowTest, short_or_unsigned_installers_are_never_run)
{
    const std::string database = m_Dir.file("new.prices.dat");
    WritePriceDatabase(database, 7000);
    const std::string good = FakeInstaller(database);
    struct Case {
        const char* name;
        std::string body;
        std::string signature; // "-" serves none
        long long announced;
        bool kept;              // the file stays
    };
    std::string flipped = Sign("0", 7000, good);
    flipped[5] ^= 1;
    const Case cases[] = {
        {"bad signature", good, flipped, (long long)good.size(), false},
        {"missing signature", good, "-", (long long)good.size(), false},
        {"signed by another", good, std::string(64, 'x'), (long long)good.size(), false},
        // Too short to be complete: never verified, and removed all the same.
        {"too short", good, Sign("0", 7000, good, good.size() + 2500), (long long)good.size() + 2500, false},
        // A genuine installer of an older price version served as a newer one.
        {"replayed older prices", good, Sign("0", 6999, good), (long long)good.size(), false},
        {"signed in the old form", good, m_Key.SignBytes(good), (long long)good.size(), false},
    };
    for (const Case& c : cases) {
        m_Server.Serve("/m1/0", c.body);
        if (c.signature == "-")
            m_Server.Remove("/m1/0.sig");
        else
            m_Server.Serve("/m1/0.sig", c.signature);
        m_Server.Serve("/m1/up.txt", "126 1\n7000 " + std::to_string(c.announced) + "\n");
        const size_t before = m_Server.RequestCount("/m1/0");
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_EQ(m_Frame->GetTitle(), "Could not Update") << c.name;
        EXPECT_EQ(panel->m_Status, "Sorry, an error occurred...") << c.name;
        EXPECT_TRUE(panel->m_RetryButton->IsShown()) << c.name;
        EXPECT_FALSE(fs::exists(m_Record)) << c.name << ": the installer ran";
        EXPECT_EQ(m_Server.RequestCount("/m1/0"), before + 1) << c.name;
        if (c.signature != "-" && c.announced == (long long)good.size()) {
            EXPECT_NE(panel->m_Failure.Find("signature"), wxNOT_FOUND) << c.name << ": " << panel->m_Failure;
        }
        m_Server.ReleaseStalls();
        EXPECT_EQ(InstalledPriceVersion(), 0) << c.name;
        if (!c.kept) {
            EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name << ": the file stayed";
        }
        CloseWindows();
    }
}

TEST_F(UpdateWindowTest, new_prices_are_installed_into_the_data_folder_then_the_program_follows)
{
    WritePriceDatabase(Native(PricesFilePath()), 5000);
    ASSERT_TRUE(LoadPrices());
    const std::string database = m_Dir.file("new.prices.dat");
    WritePriceDatabase(database, 6000);
    const std::string priceInstaller = FakeInstaller(database);
    ServeSigned("0", 6000, priceInstaller);
    const std::string program(3000, 'q');
    ServeSigned("303", 127, program);
    m_Server.Serve("/m1/up.txt", "127 3000\n6000 " + std::to_string(priceInstaller.size()) + "\n");
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    EXPECT_EQ(InstalledPriceVersion(), 6000);
    EXPECT_EQ(testsupport::ReadFile(m_Record), "/D=" + Native(ProgramPaths::GetAppData()) + "\n");
    EXPECT_EQ(panel->m_PricesProgress, "downloaded OK");
    EXPECT_EQ(panel->m_ProgramProgress, "downloaded OK");
    EXPECT_EQ(panel->m_CloseButton->m_Caption, "Reelkeeper must close to install the new program");
    // The prices came first.
    std::vector<std::string> order;
    for (const auto& r : m_Server.Requests())
        order.push_back(r.target);
    const auto prices = std::find(order.begin(), order.end(), "/m1/0");
    const auto programAt = std::find(order.begin(), order.end(), "/m1/303");
    ASSERT_NE(prices, order.end());
    ASSERT_NE(programAt, order.end());
    EXPECT_LT(prices, programAt);
}

TEST_F(UpdateWindowTest, a_price_installer_that_fails_keeps_the_old_prices)
{
    struct Case {
        const char* name;
        bool writesDatabase;
        int status;
        wxString why;
    };
    const Case cases[] = {
        {"garbage and exit status 1", true, 1, "The price installer failed (exit status 1)."},
        {"garbage", true, 0, "The price installer left no readable, newer price database."},
        {"no database", false, 0, "The price installer left no readable, newer price database."},
        {"stopped by a signal", true, -SIGKILL,
         wxString::Format("The price installer was stopped by signal %d (%s).", SIGKILL, strsignal(SIGKILL))},
    };
    for (const Case& c : cases) {
        WritePriceDatabase(Native(PricesFilePath()), 5000);
        ASSERT_TRUE(LoadPrices());
        const std::string database = m_Dir.file("garbage.dat");
        testsupport::WriteFile(database, "not a database at all");
        const std::string installer = FakeInstaller(c.writesDatabase ? database : std::string("-"), c.status);
        ServeSigned("0", 6000, installer);
        m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(installer.size()) + "\n");
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_TRUE(fs::exists(m_Record)) << c.name << ": the signed installer ran; " << panel->m_Failure;
        EXPECT_EQ(InstalledPriceVersion(), 5000) << c.name << ": the old prices stay";
        EXPECT_EQ(m_Frame->GetTitle(), "Could not Update") << c.name;
        EXPECT_EQ(panel->m_Detail, "The previous prices are kept") << c.name;
        EXPECT_EQ(panel->m_Failure.utf8_string(), c.why.utf8_string()) << c.name;
        EXPECT_EQ(panel->m_ProgramProgress, "already OK") << c.name << ": the program row";
        EXPECT_TRUE(panel->m_RetryButton->IsShown()) << c.name;
        fs::remove(m_Record);
        CloseWindows();
    }
}

TEST_F(UpdateWindowTest, a_slow_download_shows_progress_in_blue_and_abort_stops_it)
{
    CPanelUpdate* panel = OpenOnSlowProgramDownload();
    ASSERT_TRUE(RunUntil([panel] { return panel->m_ProgramProgress.StartsWith("downloading ") &&
                                          !panel->m_ProgramProgress.StartsWith("downloading 0 "); }));
    EXPECT_TRUE(panel->m_ProgramProgress.EndsWith(" / 390 Kb")) << panel->m_ProgramProgress;
    EXPECT_GT(PixelsOf(panel, wxColour(0, 35, 255), 35, 55), 10) << "the progress is blue";
    EXPECT_EQ(panel->m_CloseButton->m_Caption, "Abort");
    panel->PressCloseButton();
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    EXPECT_TRUE(WaitForWorkers(5s)) << "the download still runs";
    EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath())));
    EXPECT_FALSE(m_Main->m_InstallOnExit);
}

TEST_F(UpdateWindowTest, closing_the_window_mid_download_stops_and_joins_the_worker)
{
    CPanelUpdate* panel = OpenOnSlowProgramDownload();
    ASSERT_TRUE(RunUntil([panel] { return panel->m_Downloading && panel->m_ProgramProgress.StartsWith("downloading"); }));
    // The frame's close box: the window goes while the worker writes.
    m_Frame->Close(true);
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    // The window's stopper waits for the transfer to end.
    EXPECT_TRUE(WaitForWorkers(5s));
    bool cut = false;
    for (const auto& r : m_Server.Requests())
        if (r.target == "/m1/303")
            cut = !r.complete;
    EXPECT_TRUE(cut) << "the download went on after the window";
    EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath())));
}

TEST_F(UpdateWindowTest, a_stalled_mirror_leaves_the_window_painting_and_abort_working)
{
    HttpResponse stall;
    stall.stallBeforeHeaders = true;
    m_Server.Serve("/m1/up.txt", stall);
    UpdateTransferLimits = TransferLimits(); // no early end by the limits
    CPanelUpdate* panel = Open();
    panel->Step();
    ASSERT_TRUE(m_Server.WaitForRequests(1, 10s));
    EXPECT_TRUE(panel->m_Checking);
    // The GUI thread is free: events run and the panel paints.
    panel->Refresh();
    Pump(3);
    EXPECT_GT(PixelsOf(panel, *wxBLACK, 20, 45), 10);
    panel->PressCloseButton();
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    EXPECT_EQ(m_Server.RequestCount("/m2/up.txt"), 0u);
}

} // namespace

namespace {

TEST_F(UpdateWindowTest, the_auto_box_opens_with_the_setting_and_stores_it)
{
    const bool wasPortable = PortableMode;
    PortableMode = true;
    // The setting off: the box opens clear, and its clicks tick it first.
    SettingsText = "auto = N\n";
    AutoUpdateCheck = false;
    CPanelUpdate* panel = Open();
    EXPECT_FALSE(panel->m_AutoBox->GetValue());
    ASSERT_TRUE(RunUntil([panel] { return panel->m_AutoBox->IsShownOnScreen(); }));
    const wxPoint at = OnScreen(panel->m_AutoBox, wxPoint(0, 0));
    auto clearOnScreen = [at] {
        return checkboxpixels::Misdrawn(road::Grab(at.x, at.y, checkboxrules::Size, checkboxrules::Size), false);
    };
    EXPECT_TRUE(RunUntil([&clearOnScreen] { return clearOnScreen().empty(); }, 5)) << clearOnScreen();
    for (bool ticked : {true, false}) {
        ClickAt(panel->m_AutoBox, 6, 6);
        EXPECT_EQ(panel->m_AutoBox->GetValue(), ticked);
        EXPECT_EQ(AutoUpdateCheck, ticked);
    }
    m_Frame->Close(true);
    ASSERT_TRUE(RunUntil([] { return UpdatePanel == nullptr; }));

    // The setting on: the box opens ticked.
    SettingsText = "auto = Y\n";
    AutoUpdateCheck = true;
    m_Frame = new CFrame(m_Main, "Checking for updates", FrameUpdate, 0, 0, 0);
    m_Frame->Show();
    ASSERT_TRUE(RunUntil([] { return UpdatePanel != nullptr && UpdatePanel->IsShownOnScreen(); }));
    panel = UpdatePanel;
    EXPECT_TRUE(panel->m_AutoBox->GetValue());
    EXPECT_EQ(panel->m_AutoBox->GetPosition(), wxPoint(10, 105));
    EXPECT_EQ(panel->m_AutoBox->GetSize(), wxSize(12, 12));
    EXPECT_TRUE(RunUntil([panel] { return checkboxpixels::Misdrawn(panel->m_AutoBox).empty(); }, 5))
        << checkboxpixels::Misdrawn(panel->m_AutoBox);
    for (bool ticked : {false, true}) {
        ClickAt(panel->m_AutoBox, 6, 6);
        EXPECT_EQ(panel->m_AutoBox->GetValue(), ticked);
        EXPECT_EQ(checkboxpixels::Misdrawn(panel->m_AutoBox), "");
        EXPECT_EQ(AutoUpdateCheck, ticked);
        wxString stored;
        ASSERT_TRUE(FindSettingValue(SettingsText, "auto", stored));
        EXPECT_EQ(stored, ticked ? "Y" : "N");
    }
    PortableMode = wasPortable;
    SettingsText.clear();
}

} // namespace

namespace {

TEST_F(UpdateWindowTest, closing_the_window_while_the_price_installer_runs_ends_it_and_keeps_the_old_prices)
{
    WritePriceDatabase(Native(PricesFilePath()), 5000);
    ASSERT_TRUE(LoadPrices());
    // It removes the installed prices, then never ends by itself.
    const std::string installer = "#!/bin/sh\nrm -f \"${1#/D=}/Databases/english.movies.prices.dat\"\nprintf x > '" +
                                  m_Record + "'\nexec sleep 60\n";
    ServeSigned("0", 6000, installer);
    m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(installer.size()) + "\n");
    CPanelUpdate* panel = Open();
    panel->Step();
    ASSERT_TRUE(RunUntil([panel, this] { return panel->m_Installing && fs::exists(m_Record); }, 20));
    m_Frame->Close(true);
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    EXPECT_TRUE(RunUntil([] { return InstalledPriceVersion() == 5000; }, 15)) << "the prices set aside came back";
    EXPECT_TRUE(fs::exists(Native(PricesFilePath())));
}

} // namespace

namespace {

TEST_F(UpdateWindowTest, closing_during_the_price_install_ends_the_installer_with_its_children)
{
    struct Case {
        const char* name;
        std::function<void(CPanelUpdate*, CFrame*)> close;
    };
    const Case cases[] = {
        {"close box", [](CPanelUpdate*, CFrame* frame) { frame->Close(true); }},
        {"Escape", [](CPanelUpdate* panel, CFrame*) { panel->OnChar(27); }},
        {"button", [](CPanelUpdate* panel, CFrame*) { panel->PressCloseButton(); }},
    };
    const std::string pids = m_Dir.file("pids");
    for (const Case& c : cases) {
        WritePriceDatabase(Native(PricesFilePath()), 5000);
        ASSERT_TRUE(LoadPrices());
        fs::remove(pids);
        // It removes the installed prices, leaves a child that ignores
        // SIGTERM, and waits for it.
        const std::string installer = "#!/bin/sh\nrm -f \"${1#/D=}/Databases/english.movies.prices.dat\"\n"
                                      "(trap '' TERM; sleep 60) &\nprintf '%s %s\\n' $$ $! > '" +
                                      pids + ".part'\nmv '" + pids + ".part' '" + pids + "'\nwait\n";
        ServeSigned("0", 6000, installer);
        m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(installer.size()) + "\n");
        CPanelUpdate* panel = Open();
        panel->Step();
        ASSERT_TRUE(RunUntil([panel, &pids] { return panel->m_Installing && fs::exists(pids); }, 20)) << c.name;
        pid_t shell = 0, child = 0;
        std::istringstream(testsupport::ReadFile(pids)) >> shell >> child;
        ASSERT_GT(shell, 0) << c.name;
        ASSERT_GT(child, 0) << c.name;
        ASSERT_TRUE(Alive(child)) << c.name;
        c.close(panel, m_Frame);
        ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; })) << c.name;
        // The window went at once; its stopper ends the installer and puts
        // the prices back.
        EXPECT_TRUE(RunUntil([shell, child] { return !Alive(shell) && !Alive(child); }, 15))
            << c.name << ": the installer or its child lives on";
        EXPECT_TRUE(RunUntil([] { return InstalledPriceVersion() == 5000; }, 15))
            << c.name << ": the prices set aside came back";
        EXPECT_TRUE(WaitForWorkers(10s)) << c.name;
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name << ": the installer stayed in Tmp";
        CloseWindows();
    }
}

TEST_F(UpdateWindowTest, a_refusal_says_why_below_the_buttons_where_nothing_covers_it)
{
    const std::string program(5000, 'p');
    struct Case {
        const char* name;
        std::string feed;
        std::function<void()> serve;
        const char* why;
        bool kept = false; // the file stays
    };
    const std::string closed = ClosedPortUrl();
    const Case cases[] = {
        {"signed for the version before", "128 5000\n0 0\n",
         [&] { m_Server.Serve("/m1/304", program); m_Server.Serve("/m1/304.sig", Sign("303", 127, program)); },
         "does not match the publisher's key"},
        {"longer than announced", "127 3000\n0 0\n",
         [&] { m_Server.Serve("/m1/303", program); m_Server.Serve("/m1/303.sig", Sign("303", 127, program, 3000)); },
         "longer than the update center announced"},
        {"incomplete", "127 7600\n0 0\n", [&] { ServeSigned("303", 127, program, 7600); }, "incomplete"},
        // Mirror 1 answered: what failed is putting its version file in place.
        {"a folder named up.txt", "127 5000\n0 0\n",
         [&] { fs::create_directories(Native(wxString(GetDir(FolderKind::Tmp) / "up.txt"))); },
         "The version file could not be put in place. The file "},
        {"no connection", "",
         [&] {
             for (wxString& mirror : UpdateMirrors)
                 mirror = closed + "/";
             UpdatePublicPage = closed + "/page";
         },
         "No update mirror"},
    };
    for (const Case& c : cases) {
        fs::remove(Native(GetUpdaterFilePath()));
        fs::remove(Native(CPanelUpdate::SignatureFile()));
        if (!c.feed.empty())
            m_Server.Serve("/m1/up.txt", c.feed);
        c.serve();
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_TRUE(panel->m_RetryButton->IsShown()) << c.name;
        EXPECT_NE(panel->m_Failure.Find(c.why), wxNOT_FOUND) << c.name << ": " << panel->m_Failure;
        EXPECT_EQ(panel->GetToolTip(), nullptr) << c.name << ": a tool tip would cover the buttons";
        const wxRect area = panel->FailureArea();
        EXPECT_TRUE(wxRect(0, 0, panel->m_Width, panel->m_Height).Contains(area)) << c.name;
        EXPECT_FALSE(area.Intersects(panel->m_RetryButton->GetRect())) << c.name;
        EXPECT_FALSE(area.Intersects(panel->m_CloseButton->GetRect())) << c.name;
        EXPECT_FALSE(area.Intersects(panel->m_AutoBox->GetRect())) << c.name;
        EXPECT_GT(PixelsOf(panel, *wxBLACK, area.GetTop(), area.GetBottom()), 10) << c.name << ": the reason is drawn";
        EXPECT_EQ(fs::exists(Native(GetUpdaterFilePath())), c.kept) << c.name;
        EXPECT_EQ(fs::exists(Native(CPanelUpdate::SignatureFile())), c.kept) << c.name << ": the signature";
        EXPECT_FALSE(panel->m_ProgramInstaller) << c.name;
        fs::remove(Native(wxString(GetDir(FolderKind::Tmp) / "up.txt")));
        if (&c == &cases[0]) {
            ExpectWindowPicture(m_Frame, "update_refused");
            ExpectTahomaBaselines(panel, {{"the reason", wxRect(5, CPanelUpdate::kFailureTop - 2, 390, 15),
                                           CPanelUpdate::kFailureTop, 8}});
        }
        CloseWindows();
    }
}

// The window measures the installer it got once more against the size the
// update centre announced; here that size shrinks under the download, which
// keeps to the bound it started with, so that the file is longer.
TEST_F(UpdateWindowTest, an_installer_longer_than_announced_goes_with_its_signature)
{
    CPanelUpdate* panel = OpenOnSlowProgramDownload();
    ASSERT_TRUE(RunUntil([panel] { return panel->m_Downloading && panel->m_ProgramProgress.StartsWith("downloading"); }));
    panel->m_ProgramSize = 5000;
    ASSERT_TRUE(Settle(panel));
    EXPECT_NE(panel->m_Failure.Find("longer than the update center announced"), wxNOT_FOUND) << panel->m_Failure;
    EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath())));
    EXPECT_FALSE(fs::exists(Native(CPanelUpdate::SignatureFile()))) << "a signature left without its installer";
    EXPECT_FALSE(panel->m_ProgramInstaller);
}

TEST_F(UpdateWindowTest, the_install_button_leaves_the_verified_copy_for_the_exit)
{
    // Not executable once downloaded: the exit runs the sealed copy.
    const std::string installer = FakeInstaller("");
    ServeSigned("303", 127, installer);
    m_Server.Serve("/m1/up.txt", "127 " + std::to_string(installer.size()) + "\n0 0\n");
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    ASSERT_EQ(panel->m_CloseButton->m_Caption, "Reelkeeper must close to install the new program");
    // The main window must not close under the test.
    m_Main->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) { e.Veto(); });
    panel->OnChar(13);
    EXPECT_TRUE(m_Main->m_InstallOnExit);
    ASSERT_TRUE(InstallerAtExit);
    m_Main->m_InstallOnExit = false;
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    wxString why;
    EXPECT_TRUE(InstallerAtExit(InstallerArguments(GetUpdaterFilePath(), "/opt/the program"), &why)) << why;
    EXPECT_TRUE(PumpUntil([this] { return fs::exists(m_Record) && !testsupport::ReadFile(m_Record).empty(); }));
    EXPECT_EQ(testsupport::ReadFile(m_Record), "/D=/opt/the program\n");
    // Checked once more as it starts: another key of the moment refuses it.
    fs::remove(m_Record);
    UpdatePublicKey = testsupport::TestKey().PublicHex();
    EXPECT_FALSE(InstallerAtExit(InstallerArguments(GetUpdaterFilePath(), "/opt/the program"), &why));
    EXPECT_NE(why.Find("does not match"), wxNOT_FOUND) << why;
    InstallerAtExit = nullptr;
}

} // namespace

namespace {

// Every refusal is told whole, in words a user understands, on as many
// lines as it needs between the buttons and the check box, which move or
// grow out of its way; and every refusal removes the installer and its
// signature.
TEST_F(UpdateWindowTest, a_refusal_is_told_whole_on_the_lines_it_needs_and_leaves_nothing_in_tmp)
{
    const std::string program(5000, 'p');
    struct Case {
        const char* name;
        std::string feed;
        std::function<void()> serve;
        std::vector<const char*> words; // each must be shown
    };
    HttpResponse cut = HttpResponse::Ok(program);
    cut.contentLength = (long long)program.size() + 100; // the body ends early
    const Case cases[] = {
        {"no signature on the mirror", "127 5000\n0 0\n",
         [&] { m_Server.Serve("/m1/303", program); m_Server.Remove("/m1/303.sig"); },
         {"signature", "could not be downloaded", "404", "not there"}},
        {"cut by the server", "127 5100\n0 0\n",
         [&] { m_Server.Serve("/m1/303", cut); m_Server.Serve("/m1/303.sig", Sign("303", 127, program, 5100)); },
         {"installer could not be downloaded"}},
        {"incomplete by more than the slack", "127 7600\n0 0\n", [&] { ServeSigned("303", 127, program, 7600); },
         {"incomplete", "5000", "7600"}},
        {"signed for another version", "128 5000\n0 0\n",
         [&] { m_Server.Serve("/m1/304", program); m_Server.Serve("/m1/304.sig", Sign("303", 127, program)); },
         {"not accepted. Its signature does not match"}},
    };
    for (const Case& c : cases) {
        fs::remove(Native(GetUpdaterFilePath()));
        fs::remove(Native(CPanelUpdate::SignatureFile()));
        m_Server.Serve("/m1/up.txt", c.feed);
        c.serve();
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        ASSERT_TRUE(panel->m_RetryButton->IsShown()) << c.name;
        const wxString& failure = panel->m_Failure;
        for (const char* word : c.words)
            EXPECT_NE(failure.Find(word), wxNOT_FOUND) << c.name << ": " << failure;
        // No raw word of the network library, no sentence after a colon.
        EXPECT_EQ(failure.Find("peer"), wxNOT_FOUND) << c.name << ": " << failure;
        EXPECT_EQ(failure.Find(": It"), wxNOT_FOUND) << c.name << ": " << failure;
        // The lines hold the whole text, each within the window.
        wxString joined;
        wxMemoryDC dc;
        dc.SetFont(ProgramFont(8));
        for (const wxString& line : panel->m_FailureLines) {
            joined += (joined.empty() ? "" : " ") + line;
            EXPECT_LE(dc.GetTextExtent(line).GetWidth(), 390) << c.name << ": " << line;
        }
        EXPECT_EQ(joined, failure) << c.name;
        const wxRect area = panel->FailureArea();
        EXPECT_EQ(area.GetHeight(), (int)panel->m_FailureLines.size() * CPanelUpdate::kFailureLineHeight) << c.name;
        EXPECT_TRUE(wxRect(0, 0, panel->m_Width, panel->m_Height).Contains(area)) << c.name;
        EXPECT_EQ(panel->GetClientSize().GetHeight(), panel->m_Height) << c.name;
        for (wxWindow* control : {(wxWindow*)panel->m_RetryButton, (wxWindow*)panel->m_CloseButton,
                                  (wxWindow*)panel->m_AutoBox}) {
            wxRect room = control->GetRect();
            room.Inflate(0, 2); // not even touching
            EXPECT_FALSE(area.Intersects(room)) << c.name;
        }
        // The reason's ink stands clear of the buttons above it and of the
        // check box below it, which it would seem to caption.
        const wxImage drawing = Drawing(panel);
        int firstInk = -1, lastInk = -1;
        for (int y = panel->m_RetryButton->GetRect().GetBottom() + 1; y < panel->m_AutoBox->GetPosition().y; ++y)
            if (PixelsOf(drawing, *wxBLACK, y, y + 1) > 0) {
                firstInk = firstInk < 0 ? y : firstInk;
                lastInk = y;
            }
        ASSERT_GE(firstInk, 0) << c.name << ": no reason drawn between the buttons and the box";
        EXPECT_GE(firstInk - panel->m_RetryButton->GetRect().GetBottom() - 1, 4) << c.name << ": close to the buttons";
        EXPECT_GE(panel->m_AutoBox->GetPosition().y - lastInk - 1, 6) << c.name << ": close to the check box";
        // The box stays inside the window, as the screen shows it.
        const wxRect box = panel->m_AutoBox->GetRect();
        EXPECT_TRUE(wxRect(wxPoint(0, 0), panel->GetClientSize()).Contains(box)) << c.name;
        EXPECT_TRUE(wxRect(wxPoint(0, 0), m_Frame->GetClientSize()).Contains(box)) << c.name;
        EXPECT_TRUE(RunUntil([panel] { return checkboxpixels::Misdrawn(panel->m_AutoBox).empty(); }, 5))
            << c.name << ": " << checkboxpixels::Misdrawn(panel->m_AutoBox);
        // Every line is drawn.
        for (size_t i = 0; i < panel->m_FailureLines.size(); ++i) {
            const int top = area.GetTop() + (int)i * CPanelUpdate::kFailureLineHeight;
            EXPECT_GT(PixelsOf(panel, *wxBLACK, top, top + CPanelUpdate::kFailureLineHeight), 10)
                << c.name << ": line " << i;
        }
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name << ": the installer stayed";
        EXPECT_FALSE(fs::exists(Native(CPanelUpdate::SignatureFile()))) << c.name << ": the signature stayed";
        // Retry puts the window back to its own size.
        panel->StartCheck();
        EXPECT_EQ(panel->m_Height, 125) << c.name;
        EXPECT_EQ(panel->m_AutoBox->GetPosition(), wxPoint(10, 105)) << c.name;
        CloseWindows();
    }
}

// Closing the window while a price installer that ignores SIGTERM runs: the
// window goes at once, the windows keep answering while the installer has
// its grace, and then it is ended and the previous prices come back.
TEST_F(UpdateWindowTest, closing_during_a_price_install_never_waits_on_the_gui_thread)
{
    pid_t shell = 0;
    ASSERT_NO_FATAL_FAILURE(StartStubbornPriceInstall(shell));
    m_Frame->Close(true);
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    // The grace of two seconds has not passed: the GUI thread did not sit
    // it out.
    EXPECT_TRUE(Alive(shell)) << "the window waited for the installer's end";
    bool answered = false;
    m_Main->CallAfter([&answered] { answered = true; });
    EXPECT_TRUE(PumpUntil([&answered] { return answered; })) << "the main window does not answer";
    EXPECT_TRUE(RunUntil([shell] { return !Alive(shell); }, 15)) << "the installer lives on";
    EXPECT_TRUE(RunUntil([] { return InstalledPriceVersion() == 5000; }, 15)) << "the prices set aside came back";
    EXPECT_TRUE(WaitForWorkers(10s));
}

// The same when the whole program closes: the main window's end waits for
// the update window's stopper, so that by then the installer is ended and
// the previous prices are back.
TEST_F(UpdateWindowTest, closing_the_program_during_a_price_install_ends_it_within_the_exit)
{
    pid_t shell = 0;
    ASSERT_NO_FATAL_FAILURE(StartStubbornPriceInstall(shell));
    // The main window's going stops the workers and takes the update window
    // (its panel goes last).
    m_Main->Destroy();
    MainFrame = nullptr;
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    EXPECT_EQ(RunningWorkers.load(), 0) << "a worker outlived the exit";
    EXPECT_FALSE(Alive(shell)) << "the installer outlived the exit";
    ASSERT_TRUE(LoadPrices()) << "the prices set aside are not back";
    EXPECT_EQ(InstalledPriceVersion(), 5000);
    ResumeWorkers();
}

} // namespace

namespace {

// Where /proc is missing, a script installer cannot run from its verified
// copy: the window says so when the download ends, for the price installer
// and for the program installer alike, instead of letting it fail unseen
// (the program installer after the program has ended).
TEST_F(UpdateWindowTest, a_script_installer_without_proc_is_refused_while_the_user_is_there)
{
    const std::string database = m_Dir.file("new.prices.dat");
    WritePriceDatabase(database, 6000);
    const std::string prices = FakeInstaller(database);
    const std::string program = FakeInstaller("");
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"price installer",
         [&] {
             ServeSigned("0", 6000, prices);
             m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(prices.size()) + "\n");
         }},
        {"program installer",
         [&] {
             ServeSigned("303", 127, program);
             m_Server.Serve("/m1/up.txt", "127 " + std::to_string(program.size()) + "\n0 0\n");
         }},
    };
    // Put back however the test ends.
    struct Restore {
        ~Restore() { SetDescriptorFolder(""); }
    } restore;
    SetDescriptorFolder(m_Dir.file("no-proc") + "/");
    for (const Case& c : cases) {
        c.serve();
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_EQ(m_Frame->GetTitle(), "Could not Update") << c.name;
        EXPECT_EQ(panel->m_Failure, NoProcText()) << c.name;
        EXPECT_FALSE(panel->m_ProgramInstaller) << c.name;
        EXPECT_NE(panel->m_CloseButton->m_Caption, "Reelkeeper must close to install the new program") << c.name;
        EXPECT_FALSE(fs::exists(m_Record)) << c.name << ": the installer ran";
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name;
        CloseWindows();
    }
    SetDescriptorFolder("");
}

// Tab on the error's buttons, by the real key: the screen as the key left
// it shows each button in the look a fresh paint gives it now, "Retry" as
// well as "Close".
TEST_F(UpdateWindowTest, tab_repaints_retry_and_close_on_the_screen)
{
    PointUpdatesAtClosedPort();
    CPanelUpdate* panel = Open();
    ASSERT_TRUE(Check(panel));
    ASSERT_TRUE(panel->m_RetryButton->IsShown());
    ASSERT_TRUE(panel->m_RetryButton->m_Bold);
    // The pointer on the window's background, off both buttons: the
    // keyboard follows it.
    const wxPoint rest = OnScreen(panel, wxPoint(4, 4));
    Xdotool("mousemove " + std::to_string(rest.x) + " " + std::to_string(rest.y));
    CButton* const buttons[] = {panel->m_RetryButton, panel->m_CloseButton};
    for (const bool closeLit : {true, false}) {
        std::vector<wxImage> before;
        for (CButton* button : buttons)
            before.push_back(ScreenImage(button));
        PressKey(WXK_TAB);
        ASSERT_TRUE(PumpUntil([panel, closeLit] { return panel->m_CloseButton->m_Bold == closeLit; }))
            << "Tab moves the highlight";
        ASSERT_EQ(panel->m_RetryButton->m_Bold, !closeLit);
        for (size_t i = 0; i < std::size(buttons); ++i) {
            CButton* button = buttons[i];
            EXPECT_TRUE(RunUntil([&] { return DifferingPixels(ScreenImage(button, false), before[i]) > 0; }, 5))
                << button->m_Caption << " still shows its old highlight";
            const wxImage shown = ScreenImage(button, false);
            EXPECT_EQ(DifferingPixels(shown, ScreenImage(button)), 0) << button->m_Caption;
        }
    }
}

// The download's progress, judged on the screen at each step the test
// takes (the panel's own timer stopped): each new count shows as it comes,
// as a fresh paint draws it.
TEST_F(UpdateWindowTest, the_download_progress_shows_on_the_screen_as_it_grows)
{
    // 400 KB in 4 KB pieces every 40 ms: about four seconds of steps.
    CPanelUpdate* panel = OpenOnSlowProgramDownload(4096, 40ms);
    ASSERT_TRUE(RunUntil([panel] { return panel->m_Downloading; }, 20));
    panel->m_Timer.Stop();
    wxImage before = ScreenImage(panel);
    wxString counted = panel->m_ProgramProgress;
    for (int step = 0; step < 3; ++step) {
        // One step of the window once the count has grown.
        ASSERT_TRUE(RunUntil([panel, &counted] {
            panel->Step();
            return panel->m_Downloading && panel->m_ProgramProgress != counted &&
                   !panel->m_ProgramProgress.StartsWith("downloading 0 ");
        }, 20)) << "the count never grew past " << counted;
        counted = panel->m_ProgramProgress;
        EXPECT_TRUE(RunUntil([&] { return DifferingPixels(ScreenImage(panel, false), before) > 0; }, 5))
            << "the screen still shows the count before " << counted;
        const wxImage shown = ScreenImage(panel, false);
        before = ScreenImage(panel);
        EXPECT_EQ(DifferingPixels(shown, before), 0) << counted;
    }
    panel->PressCloseButton();
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
}

} // namespace

namespace {

// An installer larger than its kind may be is refused as soon as the version
// file announces it: nothing is requested, so no download can take the
// machine's memory, and the window says why whole.
TEST_F(UpdateWindowTest, an_announcement_above_its_kinds_ceiling_is_refused_before_anything_is_downloaded)
{
    struct Case {
        const char* name;
        std::string feed;
        std::vector<const char*> words;
    };
    const std::string ceilingPlusOne = std::to_string(kPriceInstallerCeiling + 1);
    const Case cases[] = {
        {"prices of 4 GiB", "126 1\n99999 4294967296\n", {"price installer of 4.0 GB", "more than the 64.0 MB"}},
        {"prices a byte above the ceiling", "126 1\n99999 " + ceilingPlusOne + "\n", {"price installer of 64.0 MB"}},
        {"a program of 4 GiB", "127 4294967296\n0 0\n", {"program installer of 4.0 GB", "more than the 256.0 MB"}},
        {"a program of 1 GiB beside small prices", "127 1073741824\n99999 3000\n", {"program installer of 1.0 GB"}},
    };
    // Whatever would be fetched is small: a fault cannot fill the memory.
    for (const char* name : {"/m1/0", "/m1/303"}) {
        m_Server.Serve(name, std::string(3000, 'x'));
        m_Server.Serve(std::string(name) + ".sig", std::string(64, 's'));
    }
    for (const Case& c : cases) {
        m_Server.Serve("/m1/up.txt", c.feed);
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name;
        EXPECT_EQ(m_Frame->GetTitle(), "Could not Update") << c.name;
        EXPECT_TRUE(panel->m_RetryButton->IsShown()) << c.name;
        for (const char* word : c.words)
            EXPECT_NE(panel->m_Failure.Find(word), wxNOT_FOUND) << c.name << ": " << panel->m_Failure;
        EXPECT_NE(panel->m_Failure.Find("nothing was downloaded"), wxNOT_FOUND) << c.name << ": " << panel->m_Failure;
        // Told whole, on the lines it needs.
        wxString joined;
        for (const wxString& line : panel->m_FailureLines)
            joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, panel->m_Failure) << c.name;
        for (const auto& r : m_Server.Requests())
            EXPECT_EQ(r.target.rfind("/m1/up.txt", 0), 0u) << c.name << ": " << r.target << " was requested";
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name;
        EXPECT_FALSE(panel->m_ProgramInstaller) << c.name;
        CloseWindows();
    }
}

// A server that sends slowly but never too slowly for the low-speed limit:
// each transfer is stopped once it has lasted what its size bound takes at
// the slowest speed the updater waits for, and the window says so. Here
// that speed is 1000 bytes a second, with a second to begin.
TEST_F(UpdateWindowTest, a_drip_is_stopped_when_its_size_should_have_come_at_the_slowest_speed)
{
    const std::string program(3000, 'd');
    struct Case {
        const char* name;
        std::function<void()> serve;
        const char* title;
        std::vector<const char*> words;
        const char* dripping; // the request that must have been cut
    };
    const Case cases[] = {
        // 100 bytes a second, ten times the low-speed floor: thirty seconds
        // in all, against 3000 bytes at 1000 a second and one more.
        {"the installer",
         [&] {
             m_Server.Serve("/m1/303", HttpResponse::Slow(program, 100, 1000ms));
             m_Server.Serve("/m1/303.sig", Sign("303", 127, program));
             m_Server.Serve("/m1/up.txt", "127 3000\n0 0\n");
         },
         "Could not Update",
         {"installer could not be downloaded", "came too slowly", "after 4 seconds", "3000 bytes",
          "1000 bytes a second"},
         "/m1/303"},
        // 20 bytes a second of a version file that would take 100 seconds,
        // against the 4096 bytes a version file may have.
        {"the version file",
         [&] { m_Server.Serve("/m1/up.txt", HttpResponse::Slow("127 3000\n0 0\n" + std::string(1990, '#'), 20, 1000ms)); },
         "We apologize for the inconveniance",
         {"No update mirror answered", "/m1/up.txt could not be fetched", "came too slowly", "after 5 seconds",
          "4096 bytes", "1000 bytes a second"},
         "/m1/up.txt"},
    };
    UpdateTransferLimits.m_SlowestBytesPerSecond = 1000;
    UpdateTransferLimits.m_SlowStartMs = 1000;
    for (const Case& c : cases) {
        c.serve();
        CPanelUpdate* panel = Open();
        ASSERT_TRUE(Check(panel)) << c.name << ": the drip goes on: " << panel->m_ProgramProgress;
        EXPECT_EQ(m_Frame->GetTitle(), c.title) << c.name;
        for (const char* word : c.words)
            EXPECT_NE(panel->m_Failure.Find(word), wxNOT_FOUND) << c.name << ": " << panel->m_Failure;
        bool cut = false;
        for (const auto& r : m_Server.Requests())
            if (r.target == c.dripping)
                cut = !r.complete;
        EXPECT_TRUE(cut) << c.name << ": the drip came whole";
        EXPECT_FALSE(panel->m_ProgramInstaller) << c.name;
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath()))) << c.name;
        CloseWindows();
    }
}

// The progress of a large download reads in MB and stays inside its place,
// from x 200 to the window's edge, in blue while it runs; small ones keep
// their Kb.
TEST_F(UpdateWindowTest, the_progress_of_a_large_download_reads_in_mb_inside_its_place)
{
    // The program installer at its ceiling, announced whole by the server,
    // which sends a few bytes and then nothing.
    const long long size = kProgramInstallerCeiling;
    HttpResponse stalled = HttpResponse::Ok(std::string(4096, 'p'));
    stalled.contentLength = size;
    stalled.stallAfterBytes = 2048;
    m_Server.Serve("/m1/303", stalled);
    m_Server.Serve("/m1/up.txt", "127 " + std::to_string(size) + "\n0 0\n");
    UpdateTransferLimits = TransferLimits(); // the stall does not end by itself
    CPanelUpdate* panel = Open();
    panel->Step();
    ASSERT_TRUE(RunUntil([panel] { return panel->m_ProgramProgress.StartsWith("downloading"); }, 20))
        << panel->m_Failure;
    EXPECT_EQ(panel->m_ProgramProgress.AfterFirst('/'), " 256.0 MB") << panel->m_ProgramProgress;
    wxMemoryDC measure;
    measure.SetFont(ProgramFont(10));
    auto inside = [&](const wxString& text) { return 200 + measure.GetTextExtent(text).GetWidth() <= 400 - 4; };
    EXPECT_TRUE(inside(panel->m_ProgramProgress)) << panel->m_ProgramProgress;
    // As drawn: blue, and clear of the window's edge.
    const wxImage drawing = Drawing(panel);
    int right = -1;
    for (int y = 35; y < 55; ++y)
        for (int x = 200; x < drawing.GetWidth(); ++x)
            if (std::abs(drawing.GetRed(x, y) - 0) < 40 && std::abs(drawing.GetGreen(x, y) - 35) < 40 &&
                drawing.GetBlue(x, y) > 200)
                right = std::max(right, x);
    EXPECT_GT(right, 250) << "no blue progress drawn";
    EXPECT_LT(right, 400 - 4) << "the progress runs to the window's edge";
    panel->PressCloseButton();
    ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
    m_Server.ReleaseStalls();

    // Every size the window may show fits, the largest thinkable too.
    struct Case {
        long long received, expected;
        const char* text;
    };
    const Case cases[] = {
        {0, 400000, "downloading 0 / 390 Kb"},
        {10239999, 10239999, "downloading 9999 / 9999 Kb"},
        {0, 10240000, "downloading 0.0 / 9.8 MB"},
        {kPriceInstallerCeiling, kPriceInstallerCeiling, "downloading 64.0 / 64.0 MB"},
        {999LL << 20, 999LL << 20, "downloading 999.0 / 999.0 MB"},
        {kProgramInstallerCeiling / 2, kProgramInstallerCeiling, "downloading 128.0 / 256.0 MB"},
        {4294967296LL, 4294967296LL, "downloading 4.00 / 4.00 GB"},
    };
    for (const Case& c : cases) {
        const wxString text = DownloadProgressText(c.received, c.expected);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_TRUE(inside(text)) << text << ": " << measure.GetTextExtent(text).GetWidth() << " px";
    }
}

} // namespace

namespace {

// The sealing and the check of a downloaded installer run on a worker: held
// there, the window answers, and a close takes it away at once, after which
// the installer never runs; let go, the check ends and the prices install.
TEST_F(UpdateWindowTest, the_window_answers_and_closes_while_a_downloaded_installer_is_checked)
{
    struct Hold {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, released = false;
        void Release()
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
            changed.notify_all();
        }
        ~Hold() { UpdateVerificationStarts = nullptr; }
    };
    const std::string database = m_Dir.file("new.prices.dat");
    WritePriceDatabase(database, 6000);
    const std::string installer = FakeInstaller(database);
    ServeSigned("0", 6000, installer);
    m_Server.Serve("/m1/up.txt", "126 1\n6000 " + std::to_string(installer.size()) + "\n");
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed while checked" : "left to finish");
        auto hold = std::make_shared<Hold>();
        UpdateVerificationStarts = [hold] {
            std::unique_lock<std::mutex> guard(hold->lock);
            hold->entered = true;
            hold->changed.notify_all();
            hold->changed.wait(guard, [&hold] { return hold->released; });
        };
        CPanelUpdate* panel = Open();
        panel->Step();
        ASSERT_TRUE(RunUntil([&hold] {
            std::lock_guard<std::mutex> guard(hold->lock);
            return hold->entered;
        }, 20));
        EXPECT_TRUE(panel->m_Verifying);
        EXPECT_FALSE(panel->m_Downloading);
        bool answered = false;
        m_Main->CallAfter([&answered] { answered = true; });
        EXPECT_TRUE(PumpUntil([&answered] { return answered; })) << "the GUI thread waits for the check";
        if (close) {
            panel->OnChar(27);
            EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; })) << "the window waited for the check";
            hold->Release();
            EXPECT_TRUE(WaitForWorkers(10s));
            EXPECT_FALSE(fs::exists(m_Record)) << "the installer ran";
            EXPECT_EQ(InstalledPriceVersion(), 0);
        } else {
            hold->Release();
            ASSERT_TRUE(Settle(panel));
            EXPECT_EQ(panel->m_PricesProgress, "downloaded OK") << panel->m_Failure;
            EXPECT_EQ(InstalledPriceVersion(), 6000);
        }
        EXPECT_FALSE(fs::exists(Native(GetUpdaterFilePath())));
        EXPECT_FALSE(fs::exists(Native(CPanelUpdate::SignatureFile())));
        UpdateVerificationStarts = nullptr;
        fs::remove(m_Record);
        CloseWindows();
        ResetPrices();
        fs::remove(Native(PricesFilePath()));
    }
}

// Whatever bears the update's own names in Tmp goes when the update window
// ends, with nothing running or through its stopper, and at the program's
// end: named pipes and links too (a link's target stays), but nothing of
// another name and no folder.
TEST_F(UpdateWindowTest, whatever_bears_the_updates_names_leaves_tmp_with_the_update_and_no_link_is_followed)
{
    const fs::path tmp = Native(wxString(GetDir(FolderKind::Tmp)));
    const std::string target = m_Dir.file("linked-to");
    testsupport::WriteFile(target, "kept");
    struct Entry {
        const char* name;
        char kind; // 'p' a named pipe, 'l' a link to the target, 'f' a file, 'd' a folder
        bool ours;
    };
    const Entry entries[] = {
        {"ReelkeeperUpdater.exe.Ab12Cd", 'p', true},  {"ReelkeeperUpdater.exe.sig.Xy34Zw", 'p', true},
        {"up.txt.Qq11Rr", 'p', true},                 {"up.txt.page.Zz99Yy", 'p', true},
        {"ReelkeeperUpdater.exe.Ln00kK", 'l', true},  {"ReelkeeperUpdater.exe.sig", 'l', true},
        {"ReelkeeperUpdater.exe.Fo1der", 'd', false}, {"notes.Ab12Cd", 'p', false},
        {"ReelkeeperUpdater.exe.Ab12C", 'p', false},  {"up.txt.old", 'f', false},
    };
    auto make = [&](const Entry& e) {
        const fs::path path = tmp / e.name;
        switch (e.kind) {
        case 'p': ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << e.name; break;
        case 'l': fs::create_symlink(target, path); break;
        case 'f': testsupport::WriteFile(path.string(), "a user's"); break;
        default: fs::create_directory(path); break;
        }
    };
    auto named = [](const fs::path& path) { return fs::exists(fs::symlink_status(path)); };
    const std::string program(3000, 'q');
    ServeSigned("303", 127, program);
    m_Server.Serve("/m1/up.txt", "127 3000\n0 0\n");
    struct Case {
        const char* name;
        std::function<void(CPanelUpdate*)> update; // the update, then the window's close
    };
    const Case cases[] = {
        {"closed once the installer waits for the exit",
         [this](CPanelUpdate* panel) {
             ASSERT_TRUE(Check(panel));
             ASSERT_EQ(panel->m_CloseButton->m_Caption, "Reelkeeper must close to install the new program");
             panel->OnChar(27);
         }},
        {"closed mid-download, through its stopper",
         [this](CPanelUpdate* panel) {
             m_Server.Serve("/m1/303", HttpResponse::Slow(std::string(3000, 'q'), 100, 100ms));
             panel->Step();
             ASSERT_TRUE(RunUntil([panel] { return panel->m_Downloading; }, 20));
             m_Frame->Close(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Entry& e : entries)
            make(e);
        CPanelUpdate* panel = Open();
        c.update(panel);
        ASSERT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; }));
        EXPECT_TRUE(WaitForWorkers(10s));
        for (const Entry& e : entries)
            EXPECT_EQ(named(tmp / e.name), !e.ours) << e.name;
        EXPECT_EQ(testsupport::ReadFile(target), "kept") << "the link was followed";
        // The program's end sweeps again.
        ASSERT_EQ(::mkfifo((tmp / "ReelkeeperUpdater.exe.Ef56Gh").c_str(), 0644), 0);
        CloseWindows();
        EXPECT_FALSE(named(tmp / "ReelkeeperUpdater.exe.Ef56Gh")) << "the program's end left it";
        for (const Entry& e : entries)
            fs::remove(tmp / e.name);
        ServeSigned("303", 127, program);
    }
}

} // namespace
