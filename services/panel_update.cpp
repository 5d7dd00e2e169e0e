// CPanelUpdate, the update window.
#include "services/panel_update.h"

#include "app/paths.h"
#include "app/prices.h"
#include "app/settings.h"
#include "app/shutdown.h"
#include "app/message_text.h"
#include "app/startup.h"
#include "platform/regular_file.h"
#include "services/picture_probe.h"
#include "services/leftovers.h"
#include "services/price_displays.h"
#include "services/thread.h"
#include "services/update_download.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/font.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

CPanelUpdate* UpdatePanel = nullptr;
wxString UpdateBaseUrl;
TransferLimits UpdateTransferLimits = UpdateTransferDefaults();
std::function<void()> UpdateVerificationStarts;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 125;
constexpr int kAutoBoxTop = 105;
// How often the timer polls a running check or installer.
constexpr int kPollMs = 50;
constexpr int kDownloadPollMs = 300;
// How long a price installer has to end on SIGTERM when the window closes.
constexpr int kInstallerGraceMs = 2000;
// ... and when the whole program closes, which waits two seconds for its
// workers.
constexpr int kInstallerGraceAtExitMs = 500;

const wxColour Green(0, 128, 0);
const wxColour Blue(0, 35, 255);

wxString UpdateProxy() { return ProxyInUse.load() ? ProxyAddress : wxString(); }

// Removes whatever bears the name (a named pipe put there too), but never
// a folder.
void RemoveFile(const wxString& path)
{
    const std::string native(path.fn_str());
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(native.c_str());
}

// The stoppers of closed windows still at work.
std::atomic<int> Stoppers{0};

// Every stopper's thread, joined before the program ends (or, at the
// latest, as the process ends), so that no installer outlives the program.
class StopperThreads {
public:
    ~StopperThreads() { JoinAll(); }
    void Add(std::function<void()> stop)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([stop = std::move(stop), done] {
            stop();
            done->store(true, std::memory_order_release);
        });
        std::lock_guard<std::mutex> lock(m_Lock);
        // The stoppers of windows closed earlier in the run are long done.
        for (auto it = m_Threads.begin(); it != m_Threads.end();) {
            if (it->second->load(std::memory_order_acquire)) {
                it->first.join();
                it = m_Threads.erase(it);
            } else {
                ++it;
            }
        }
        m_Threads.emplace_back(std::move(thread), std::move(done));
    }
    void JoinAll()
    {
        std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            threads.swap(m_Threads);
        }
        for (auto& thread : threads)
            thread.first.join();
    }

private:
    std::mutex m_Lock;
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_Threads;
};

StopperThreads& AllStoppers()
{
    static StopperThreads threads;
    return threads;
}

} // namespace

void JoinUpdateWindowStoppers() { AllStoppers().JoinAll(); }

namespace {

// Removes from the Tmp folder whatever bears the update's own names there:
// the signature, the version file and the test page, and the temporary
// names of their transfers and of the installer's. The installer's own
// name is left to the update, which removes it whatever it is as soon as
// the download has been judged, and to the exit, whose file bears it too.
void SweepUpdateNames(const std::string& tmp)
{
    const std::string installer = kUpdaterFileName;
    RemoveOwnNames(tmp, {installer + ".sig", "up.txt", "up.txt.page"});
    RemoveLeftoverTransfers(tmp, [&installer](std::string_view own) { return own == installer; });
}

} // namespace

void RemoveUpdateLeftovers()
{
    // Before the program's folders are set there is no Tmp of its own; and
    // a Tmp that is gone is not made again.
    const wxString tmp = GetDirPath(FolderKind::Tmp);
    if (wxFileName(tmp).IsAbsolute())
        SweepUpdateNames(tmp.utf8_string());
}

bool CPanelUpdate::StoppingEarlierWorkers() { return Stoppers.load(std::memory_order_acquire) > 0; }

wxBEGIN_EVENT_TABLE(CPanelUpdate, CPanel)
    EVT_PAINT(CPanelUpdate::OnPaint)
    EVT_BUTTON(10, CPanelUpdate::OnButton)
    EVT_BUTTON(11, CPanelUpdate::OnRetry)
    EVT_CHECKBOX(wxID_ANY, CPanelUpdate::OnAutoCheck)
    EVT_TIMER(wxID_ANY, CPanelUpdate::OnTimer)
wxEND_EVENT_TABLE()

wxString CPanelUpdate::InstallerFile() { return GetUpdaterFilePath(); }
wxString CPanelUpdate::SignatureFile() { return GetUpdaterFilePath() + ".sig"; }

void CPanelUpdate::RemoveDownloadedFiles()
{
    RemoveFile(InstallerFile());
    RemoveFile(SignatureFile());
}

wxRect CPanelUpdate::FailureArea() const
{
    const int lines = std::max<int>(1, (int)m_FailureLines.size());
    return wxRect(5, kFailureTop, kWidth - 10, lines * kFailureLineHeight);
}

int CPanelUpdate::AutoBoxTop(int failureLines)
{
    return failureLines > 0 ? kFailureTop + failureLines * kFailureLineHeight + kFailureGap : kAutoBoxTop;
}

std::vector<wxString> CPanelUpdate::LayFailure(const wxString& text, const std::function<int(const wxString&)>& measure)
{
    if (text.empty())
        return {};
    CMessageText lines(measure, kWidth, kWidth, 5);
    lines.Lay(text);
    return lines.Lines();
}

void CPanelUpdate::ShowFailure()
{
    wxMemoryDC dc;
    dc.SetFont(ProgramFont(8));
    m_FailureLines = LayFailure(m_Failure, [&dc](const wxString& t) { return dc.GetTextExtent(t).GetWidth(); });
    // The reason stands apart from the buttons and from the check box, so
    // that it reads as neither's caption: the box moves down below it and
    // the window grows by as much.
    const int boxTop = AutoBoxTop((int)m_FailureLines.size());
    m_Height = kHeight + boxTop - kAutoBoxTop;
    m_AutoBox->Move(10, boxTop);
    m_Frame->SetClientSize(m_Width, m_Height);
    SetSize(0, 0, m_Width, m_Height);
    m_Frame->m_WindowHeight = m_Frame->GetSize().GetHeight();
    Refresh(false);
}

CPanelUpdate::CPanelUpdate(CFrame* frame) : CPanel(frame, 0, 0, 0, 0), m_Timer(this)
{
    UpdatePanel = this;
    m_Width = kWidth;
    m_Height = kHeight;
    FitFrameCentred();

    m_CloseButton = new CButton(this, 10, "Abort", true);
    m_CloseButton->Move((kWidth - m_CloseButton->m_Width) / 2, 65);
    m_RetryButton = new CButton(this, 11, "Retry", true);
    m_RetryButton->Hide();
    m_AutoBox = new CCheckBox(this, wxID_ANY, wxPoint(10, kAutoBoxTop), AutoUpdateCheck);

    m_Layout = 1;
    m_Status = "Contacting update center...";
    m_Timer.Start(1000);
}

CPanelUpdate::~CPanelUpdate()
{
    m_Timer.Stop();
    StopOwnWorkers();
    if (UpdatePanel == this)
        UpdatePanel = nullptr;
}

void CPanelUpdate::StopOwnWorkers()
{
    // The check ends within about a second of its abort (the transfer's
    // progress callback hears it), and so does a download; a price
    // installer has its grace to end. None of that is waited for here: the
    // window goes now, and its stopper waits.
    if (m_Check)
        m_Check->Abort();
    if (m_Download)
        m_Download->Abort();
    if (m_Verification)
        m_Verification->m_Stop.store(true);
    m_Timer.Stop();
    const bool downloading = m_Downloading || m_Verifying;
    const bool installing = m_Installing;
    m_Checking = false;
    m_Downloading = false;
    m_Verifying = false;
    m_Installing = false;
    if (!m_CheckThread.joinable() && !m_InstallThread.joinable() && !m_VerifyThread.joinable() &&
        !(m_Download && m_Download->IsRunning())) {
        if (downloading)
            RemoveDownloadedFiles();
        RemoveUpdateLeftovers();
        return;
    }
    struct Stopping {
        std::thread m_CheckThread;
        std::shared_ptr<UpdateCheckJob> m_Check;
        std::shared_ptr<UpdateDownloadJob> m_Download;
        std::thread m_VerifyThread;
        std::thread m_InstallThread;
        std::shared_ptr<Install> m_Install;
    };
    auto stopping = std::make_shared<Stopping>();
    // The paths are taken here: the stopper may outlive the exit's wait
    // for the workers, and reads none of the program's state.
    const std::string installerFile = InstallerFile().utf8_string();
    const std::string signatureFile = SignatureFile().utf8_string();
    const std::string pricesFile = PricesFilePath().utf8_string();
    const std::string pricesAside = PricesSetAsidePath().utf8_string();
    // At exit the program's end sweeps Tmp once the exit has written its
    // own file there, which bears the installer's name.
    const wxString tmp = GetDirPath(FolderKind::Tmp);
    const std::string tmpFolder =
        WorkersStopping.load() || !wxFileName(tmp).IsAbsolute() ? std::string() : tmp.utf8_string();
    // Handed over whole: a second call finds nothing left to stop.
    stopping->m_CheckThread = std::move(m_CheckThread);
    stopping->m_Check = std::move(m_Check);
    stopping->m_Download = std::move(m_Download);
    stopping->m_VerifyThread = std::move(m_VerifyThread);
    m_Verification.reset();
    stopping->m_InstallThread = std::move(m_InstallThread);
    stopping->m_Install = std::move(m_Install);
    RunningWorkers.fetch_add(1, std::memory_order_acq_rel);
    Stoppers.fetch_add(1, std::memory_order_acq_rel);
    // At exit the stopper must be done within the exit's wait for the
    // workers: the installer then has a shorter grace.
    const int grace = WorkersStopping.load() ? kInstallerGraceAtExitMs : kInstallerGraceMs;
    auto removeDownloads = [installerFile, signatureFile] {
        ::unlink(installerFile.c_str());
        ::unlink(signatureFile.c_str());
    };
    auto stop = [stopping, downloading, installing, grace, removeDownloads, pricesFile, pricesAside, tmpFolder] {
        if (stopping->m_CheckThread.joinable())
            stopping->m_CheckThread.join();
        if (stopping->m_Download) {
            while (stopping->m_Download->IsRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (stopping->m_VerifyThread.joinable())
            stopping->m_VerifyThread.join();
        if (downloading)
            removeDownloads();
        if (stopping->m_InstallThread.joinable()) {
            // A price installer still running when the window went is ended
            // with all it started: its half-written database is replaced by
            // the one set aside.
            const std::shared_ptr<Install> install = stopping->m_Install;
            const pid_t pid = install->m_Pid.load();
            if (pid > 0 && !install->m_Done.load())
                EndProcessGroup(pid, [install] { return install->m_Done.load(); }, grace);
            stopping->m_InstallThread.join();
            // The group has ended: its watcher has nothing left to do.
            ReleaseGroupWatch(install->m_Watch);
            if (installing) {
                removeDownloads();
                // The prices set aside go back (RestorePricesSetAside, on
                // the paths taken above); without any, nothing the
                // installer left may stay.
                struct stat st {};
                if (::stat(pricesAside.c_str(), &st) == 0)
                    ::rename(pricesAside.c_str(), pricesFile.c_str());
                else
                    ::unlink(pricesFile.c_str());
                // At exit the storages are already released: only a window
                // closed while the program goes on takes the prices back,
                // on the GUI thread.
                if (MainFrame.load() && !WorkersStopping.load() && wxTheApp)
                    wxTheApp->CallAfter([] {
                        if (MainFrame.load() && !WorkersStopping.load()) {
                            LoadPrices();
                            RefreshPriceDisplays();
                        }
                    });
            }
        }
        // Whatever bears the update's names goes with the window's work.
        if (!tmpFolder.empty())
            SweepUpdateNames(tmpFolder);
        Stoppers.fetch_sub(1, std::memory_order_acq_rel);
        RunningWorkers.fetch_sub(1, std::memory_order_acq_rel);
    };
    try {
        AllStoppers().Add(stop);
    } catch (const std::system_error&) {
        stop(); // no thread to be had: the window waits after all
    }
}

void CPanelUpdate::OnTimer(wxTimerEvent&) { Step(); }

void CPanelUpdate::Step()
{
    if (m_Checking) {
        if (m_Check->Result() == UpdateCheckJob::Running)
            return;
        m_Checking = false;
        m_Timer.Stop();
        m_CheckThread.join();
        CheckEnded();
        return;
    }
    if (m_Downloading) {
        const long long expected = m_RemoteName == "0" ? m_PricesSize : m_ProgramSize;
        if (m_Download->IsRunning()) {
            const wxString text = DownloadProgressText(m_Download->Received(), expected);
            (m_RemoteName == "0" ? m_PricesProgress : m_ProgramProgress) = text;
            Refresh(false);
            return;
        }
        m_Downloading = false;
        m_Timer.Stop();
        DownloadEnded();
        return;
    }
    if (m_Verifying) {
        if (!m_Verification->m_Done.load(std::memory_order_acquire))
            return;
        m_Verifying = false;
        m_Timer.Stop();
        m_VerifyThread.join();
        VerificationEnded();
        return;
    }
    if (m_Installing) {
        if (!m_Install->m_Done.load())
            return;
        m_Installing = false;
        m_Timer.Stop();
        m_InstallThread.join();
        PriceInstallerEnded();
        return;
    }
    m_Timer.Stop();
    if (m_Status.StartsWith("Contacting"))
        CheckForUpdates();
}

void CPanelUpdate::CheckForUpdates()
{
    if (m_Checking)
        return;
    if (StoppingEarlierWorkers()) {
        // A window closed a moment ago still puts its prices back.
        m_Timer.Start(kPollMs);
        return;
    }
    std::vector<wxString> mirrors(std::begin(UpdateMirrors), std::end(UpdateMirrors));
    m_Check = std::make_shared<UpdateCheckJob>(mirrors, UpdatePublicPage,
                                               wxString(GetDir(FolderKind::Tmp) / "up.txt"), UpdateProxy(),
                                               UpdateTransferLimits);
    m_Checking = true;
    std::shared_ptr<UpdateCheckJob> job = m_Check;
    m_CheckThread = std::thread([job] { job->Run(); });
    m_Timer.Start(kPollMs);
}

void CPanelUpdate::CheckEnded()
{
    switch (m_Check->Result()) {
    case UpdateCheckJob::Running:
    case UpdateCheckJob::Stopped: return;
    case UpdateCheckJob::NoConnection:
        m_Failure = "No update mirror and no public page answered.";
        if (!m_Check->m_SlowMirror.empty())
            m_Failure += " " + m_Check->m_SlowMirror;
        ShowError(true);
        return;
    case UpdateCheckJob::ServiceDown:
        m_Failure = "No update mirror answered with a version file.";
        if (!m_Check->m_SlowMirror.empty())
            m_Failure += " " + m_Check->m_SlowMirror;
        m_Frame->SetTitle("We apologize for the inconveniance");
        m_Layout = 2;
        m_Status = "Update service temporarily down";
        m_Detail = "Please try again later";
        ShowFailure();
        return;
    case UpdateCheckJob::NotKept:
        m_Failure = m_Check->m_Failure;
        ShowError(false);
        return;
    case UpdateCheckJob::Answered: break;
    }
    UpdateBaseUrl = m_Check->m_BaseUrl;
    m_ProgramVersion = m_Check->m_Feed.m_ProgramVersion;
    m_PricesVersion = m_Check->m_Feed.m_PriceVersion;
    const UpdatePlan plan = PlanUpdates(m_Check->m_Feed, InstalledPriceVersion(), PortableMode);
    m_ProgramSize = plan.m_ProgramSize;
    m_ProgramName = plan.m_ProgramName;
    m_PricesSize = plan.m_PricesSize;
    const wxString oversized = OversizedAnnouncement(plan);
    if (!oversized.empty()) {
        // Refused before any byte: no download is bounded by a size that
        // would fill the machine's memory.
        m_PricesSize = 0;
        m_ProgramSize = 0;
        m_Failure = oversized;
        ShowError(false);
        return;
    }
    if (m_ProgramSize == 0 && m_PricesSize == 0) {
        m_Frame->SetTitle("No update needed");
        m_Layout = 1;
        m_Status = "Everything is already up-to-date";
        SetCloseCaption("Close");
        Refresh(false);
        return;
    }
    m_Frame->SetTitle("Downloading updates");
    m_Layout = 2;
    m_Status = "Prices...";
    m_Detail = "Program & Database...";
    m_PricesProgress.clear();
    m_ProgramProgress.clear();
    if (m_ProgramSize == 0)
        m_ProgramProgress = "already OK";
    if (m_PricesSize > 0) {
        StartDownload("0");
    } else {
        m_PricesProgress = "already OK";
        StartProgramDownload();
    }
}

void CPanelUpdate::StartProgramDownload()
{
    // The name already carries the portable "p" (PlanUpdates).
    StartDownload(m_ProgramName);
}

void CPanelUpdate::StartDownload(const wxString& remoteName)
{
    m_RemoteName = remoteName;
    // Nothing an earlier download left may pass for this one.
    RemoveDownloadedFiles();
    m_Download = std::make_shared<UpdateDownloadJob>(UpdateBaseUrl + remoteName, InstallerFile(), UpdateProxy(),
                                                     UpdateTransferLimits);
    m_Download->m_SignatureUrl = UpdateBaseUrl + remoteName + ".sig";
    m_Download->m_Limit = remoteName == "0" ? m_PricesSize : m_ProgramSize;
    m_Downloading = true;
    LaunchUpdateDownload(m_Download);
    Refresh(false);
    m_Timer.Start(kDownloadPollMs);
}

void CPanelUpdate::DownloadEnded()
{
    const bool prices = m_RemoteName == "0";
    const long long expected = prices ? m_PricesSize : m_ProgramSize;
    const long long length = FileLength(InstallerFile());
    if (!m_Download->Succeeded()) {
        // An installer that came without its signature is never kept.
        RemoveDownloadedFiles();
        m_Failure = m_Download->TooLarge() ? wxString("The installer is longer than the update center announced.")
                                           : m_Download->Error();
        ShowError(false);
        return;
    }
    if (!DownloadIsComplete(length, expected)) {
        // Nothing unverified stays: the next download fetches it whole.
        const std::string problem = regularfile::Problem(std::string(InstallerFile().fn_str()));
        RemoveDownloadedFiles();
        m_Failure = length < 0 ? wxString::Format("The downloaded installer %s cannot be read: %s.", InstallerFile(),
                                                  problem.empty() ? wxString("it is gone")
                                                                  : wxString::FromUTF8(problem))
                    : length > expected
                        ? wxString("The installer is longer than the update center announced.")
                        : wxString::Format("The installer came incomplete: %lld of the %lld bytes the update "
                                           "center announced.",
                                           length, expected);
        ShowError(false);
        return;
    }
    InstallerPurpose purpose;
    purpose.m_Name = m_RemoteName.utf8_string();
    purpose.m_Version = prices ? m_PricesVersion : m_ProgramVersion;
    purpose.m_Size = expected;
    // The signature is the one the worker read as it came; the installer is
    // read once, without waiting on whatever may now bear its name, into
    // its sealed copy, and verified there: on a worker, since that takes a
    // while for an installer of tens of MB. The worker is given copies of
    // all it needs, and touches nothing of the window's.
    auto verification = std::make_shared<Verification>();
    const wxString file = InstallerFile();
    const std::string signature = m_Download->Signature();
    const wxString key = UpdatePublicKey;
    const std::function<void()> starts = UpdateVerificationStarts;
    try {
        m_VerifyThread = std::thread([verification, file, signature, purpose, key, starts] {
            if (starts)
                starts();
            wxString why;
            std::shared_ptr<VerifiedInstaller> installer =
                VerifiedInstaller::LoadSigned(file, signature, purpose, key, &why, &verification->m_Stop);
            verification->m_Installer = std::move(installer);
            verification->m_Why = why;
            verification->m_Done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        RemoveDownloadedFiles();
        m_Failure = "The installer could not be checked: " + wxString::FromUTF8(e.what()) + ".";
        ShowError(false);
        return;
    }
    m_Verification = verification;
    m_Verifying = true;
    m_Timer.Start(kPollMs);
}

void CPanelUpdate::VerificationEnded()
{
    const bool prices = m_RemoteName == "0";
    std::shared_ptr<VerifiedInstaller> installer = std::move(m_Verification->m_Installer);
    const wxString why = m_Verification->m_Why;
    m_Verification.reset();
    // What runs is the sealed copy: the file is not needed any more, and a
    // file that failed is never left to be run.
    RemoveDownloadedFiles();
    if (!installer) {
        m_Failure = why;
        ShowError(false);
        return;
    }
    if (!prices) {
        m_ProgramInstaller = installer;
        m_ProgramProgress = "downloaded OK";
        m_CloseButton->Destroy();
        m_CloseButton = new CButton(this, 10, "Reelkeeper must close to install the new program", true);
        m_CloseButton->Move((kWidth - m_CloseButton->m_Width) / 2, 65);
        Refresh(false);
        return;
    }
    StartPriceInstaller(*installer);
}

void CPanelUpdate::StartPriceInstaller(const VerifiedInstaller& installer)
{
    wxString why;
    m_PricesBefore = InstalledPriceVersion();
    if (!SetPricesAside(&why)) {
        m_Failure = why;
        ShowError(false);
        return;
    }
    // The installer replaces the database file: the program lets go of it.
    ResetPrices();
    // Its group also ends when the program ends in any other way (a kill),
    // with the grace that a close of the window gives it.
    auto install = std::make_shared<Install>();
    const pid_t pid = installer.StartInGroup(InstallerArguments(InstallerFile(), ProgramPaths::GetAppData()), &why,
                                             &install->m_Watch, kInstallerGraceMs);
    if (pid < 0) {
        RestorePricesSetAside();
        LoadPrices();
        m_Failure = why;
        ShowError(false);
        return;
    }
    m_Install = install;
    m_Install->m_Pid = pid;
    m_Installing = true;
    m_InstallThread = std::thread([install, pid] {
        install->m_End = WaitForInstaller(pid);
        install->m_Done.store(true);
    });
    m_Timer.Start(kPollMs);
}

void CPanelUpdate::PriceInstallerEnded()
{
    const InstallerEnd end = m_Install->m_End;
    // The installer has ended: whatever it left running of its group ends
    // with it.
    ReleaseGroupWatch(m_Install->m_Watch);
    m_Install.reset();
    RemoveDownloadedFiles();
    // Only a readable database newer than the one before counts.
    const bool succeeded = end.m_ExitStatus == 0;
    const bool loaded = succeeded && LoadPrices() && InstalledPriceVersion() > m_PricesBefore;
    if (!loaded) {
        m_Failure = !succeeded ? "The price installer " + InstallerEndText(end) + "."
                               : wxString("The price installer left no readable, newer price database.");
        RestorePricesSetAside();
        LoadPrices();
        m_Frame->SetTitle("Could not Update");
        m_Layout = 2;
        m_Status = "Sorry, the new prices could not be installed";
        m_Detail = "The previous prices are kept";
        m_PricesProgress.clear();
        ShowError(false);
        RefreshPriceDisplays();
        return;
    }
    DropPricesSetAside();
    m_PricesProgress = "downloaded OK";
    if (m_ProgramSize > 0) {
        RefreshPriceDisplays();
        StartProgramDownload();
        return;
    }
    SetCloseCaption("Close");
    Refresh(false);
    RefreshPriceDisplays();
}

void CPanelUpdate::ShowError(bool connection)
{
    if (connection) {
        m_Frame->SetTitle("Could not connect");
        m_Layout = 2;
        m_Status = "Problem with your internet connection";
        m_Detail = "or your firewall settings";
    } else if (!m_Status.StartsWith("Sorry")) {
        m_Frame->SetTitle("Could not Update");
        m_Layout = 1;
        m_Status = "Sorry, an error occurred...";
    }
    const int x = (kWidth - m_RetryButton->m_Width - m_CloseButton->m_Width - 10) / 2;
    m_RetryButton->Move(x, 65);
    m_RetryButton->m_Bold = true;
    m_RetryButton->Show();
    m_CloseButton->Move(x + m_RetryButton->m_Width + 10, 65);
    m_CloseButton->m_Bold = false;
    m_CloseButton->Redraw();
    m_RetryButton->Redraw();
    ShowFailure();
}

void CPanelUpdate::StartCheck()
{
    if (m_Checking || m_Downloading || m_Verifying || m_Installing)
        return;
    m_CloseButton->Move((kWidth - m_CloseButton->m_Width) / 2, 65);
    m_CloseButton->m_Bold = true;
    m_CloseButton->Redraw();
    m_RetryButton->Hide();
    m_Frame->SetTitle("Checking for updates");
    m_Layout = 1;
    m_Status = "Contacting update center...";
    m_Detail.clear();
    m_Failure.clear();
    ShowFailure();
    m_Timer.Start(1000);
}

void CPanelUpdate::SetCloseCaption(const wxString& caption)
{
    m_CloseButton->m_Caption = caption;
    m_CloseButton->Redraw();
}

void CPanelUpdate::PressCloseButton()
{
    m_Timer.Stop();
    if (m_CloseButton->m_Caption.StartsWith("Reelkeeper")) {
        if (CFrameMainBase* main = MainFrame.load()) {
            // The exit starts the copy verified here, checked once more
            // right before it runs.
            LeaveInstallerForExit(m_ProgramInstaller);
            main->m_InstallOnExit = true;
        }
    } else if (m_Downloading || m_Checking) {
        // The destructor stops the worker and removes what it left.
        if (m_Download)
            m_Download->Abort();
        if (m_Check)
            m_Check->Abort();
    }
    m_Frame->Close(false);
}

void CPanelUpdate::OnButton(wxCommandEvent&) { PressCloseButton(); }

void CPanelUpdate::OnRetry(wxCommandEvent&) { StartCheck(); }

void CPanelUpdate::OnAutoCheck(wxCommandEvent&)
{
    AutoUpdateCheck = m_AutoBox->GetValue();
    WriteBoolSetting("auto", AutoUpdateCheck);
}

void CPanelUpdate::OnChar(int keyCode)
{
    switch (keyCode) {
    case 9:
        if (m_CloseButton->m_Bold && m_RetryButton->IsShown()) {
            m_CloseButton->m_Bold = false;
            m_RetryButton->m_Bold = true;
        } else if (!m_CloseButton->m_Bold) {
            m_RetryButton->m_Bold = false;
            m_CloseButton->m_Bold = true;
        } else {
            return;
        }
        m_CloseButton->Redraw();
        m_RetryButton->Redraw();
        return;
    case 13:
        if (m_CloseButton->m_Bold)
            PressCloseButton();
        else
            StartCheck();
        return;
    case 27:
        // Escape cancels: it closes the window (stopping what runs) and
        // never asks for the install.
        m_Timer.Stop();
        m_Frame->Close(false);
        return;
    default: return;
    }
}

void CPanelUpdate::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    wxFont italic = ProgramFont(10);
    italic.SetStyle(wxFONTSTYLE_ITALIC);
    dc.SetFont(italic);
    dc.SetTextForeground(*wxBLACK);
    // Every text keeps the baseline Tahoma gave it (see TextTopShift).
    dc.DrawText("automatically check for updates when the program starts", 30,
                m_AutoBox->GetPosition().y - 2 + TextTopShift(dc));
    const wxRect area = FailureArea();
    dc.SetFont(ProgramFont(8));
    int y = area.GetY() + TextTopShift(dc);
    for (const wxString& line : m_FailureLines) {
        const wxSize size = dc.GetTextExtent(line);
        dc.DrawText(line, area.GetX() + (area.GetWidth() - size.GetWidth()) / 2, y);
        y += kFailureLineHeight;
    }

    if (m_Status.StartsWith("Prices")) {
        dc.SetFont(ProgramFont(10));
        const int shift = TextTopShift(dc);
        dc.DrawText(m_Status, 20, 10 + shift);
        dc.DrawText(m_Detail, 20, 35 + shift);
        for (const auto& [text, y] :
             {std::make_pair(m_PricesProgress, 10 + shift), std::make_pair(m_ProgramProgress, 35 + shift)}) {
            dc.SetTextForeground(text.StartsWith("downloading") ? Blue : Green);
            dc.DrawText(text, 200, y);
        }
        return;
    }
    dc.SetFont(ProgramFont(10, true));
    auto centred = [&](const wxString& text, int y) {
        const wxSize size = dc.GetTextExtent(text);
        dc.DrawText(text, (m_Width - size.GetWidth()) / 2, y + TextTopShift(dc));
    };
    if (m_Layout == 2) {
        centred(m_Status, 8);
        centred(m_Detail, 33);
    } else {
        dc.SetTextForeground(m_Status.EndsWith("-date") ? Green : *wxBLACK);
        centred(m_Status, 23);
    }
}

void CPanelUpdate::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
