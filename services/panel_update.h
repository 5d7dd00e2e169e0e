// CPanelUpdate, the update window (FrameKind 7): one second after it opens
// it asks the update centre whether a newer program or newer prices exist,
// downloads what is newer with its signature, installs new prices at once
// and leaves a new program installer for the exit to run.
//
// An installer runs only from its sealed copy in memory, made when its
// download ended and verified then (and, for the program installer, once
// more right before the exit starts it); the downloaded file is deleted as
// soon as the copy is made. The price installer runs in a process group of
// its own, which closing the window ends as a whole.
//
// Everything that waits on the network or on an installer, or reads a whole
// installer, runs on a worker: the check (UpdateCheckJob on the panel's own
// thread), the downloads (UpdateDownloadJob on a CThread), the sealing and
// verification of a downloaded installer (a thread of the panel's, which
// hands its result back in a Verification) and the price installer (a
// thread that waits for its process). The panel's timer polls them, so the
// window keeps painting and Abort works throughout. The destructor never
// waits: it asks every worker to stop and hands them to a stopper thread
// (counted among the running workers, so that the exit waits for it as for
// any worker), which waits for them, ends the price installer and puts the
// previous prices back. The window goes at once; the program's end joins
// every stopper (JoinUpdateWindowStoppers), so that no installer outlives
// it; and a price installer's group has a watcher (GroupWatch) that ends it
// when the program ends in any other way, a kill -9 included.
//
// Bounds: the version file may announce at most kPriceInstallerCeiling for
// the prices and kProgramInstallerCeiling for the program (more is refused
// before anything is downloaded); each transfer may take what its size
// bound takes at kSlowestUpdateBytesPerSecond, and a minute more.
#pragma once

#include "services/download.h"
#include "services/updater_logic.h"
#include "ui/panel.h"
#include "ui/timer.h"

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <vector>

class CButton;
class CPanelUpdate;
class UpdateDownloadJob;
class CCheckBox;
class wxCommandEvent;
class wxPaintEvent;
class wxTimerEvent;
class wxDC;

extern CPanelUpdate* UpdatePanel;
// The base address of the mirror that answered the last check.
extern wxString UpdateBaseUrl;
// The time limits of the check and the downloads; tests shorten them.
extern TransferLimits UpdateTransferLimits;

// Called on the worker that checks a downloaded installer, before it reads
// anything; tests hold the worker there. Taken when the worker starts.
extern std::function<void()> UpdateVerificationStarts;

// Waits for the stoppers of every closed update window: the exit calls it
// once it has stopped the workers, before the program ends.
void JoinUpdateWindowStoppers();
// Removes whatever bears the update's own names in the Tmp folder (the
// installer's signature, the version file, the test page, and the
// temporary names of their transfers and of the installer's), whatever it
// is, never following a link, but no folder. An update window that ends
// calls it once its workers are done, and so does the program's end. The
// installer's own name is the update's to remove as soon as the download
// has been judged (and the exit's, whose file bears it too).
void RemoveUpdateLeftovers();

class CPanelUpdate : public CPanel {
public:
    explicit CPanelUpdate(CFrame* frame);
    ~CPanelUpdate() override;

    // Shows the contacting state again and checks one second later.
    void StartCheck();
    // Starts the check on its worker (the timer calls it).
    void CheckForUpdates();
    void StartProgramDownload();
    // Shows one of the two errors with "Retry": the connection, or the update.
    void ShowError(bool connection);
    // Button 10 (also Enter while it is highlighted): closes, aborts a
    // download, or, once the program installer is ready, asks the main window
    // to install at exit. Escape only closes the window (stopping what runs):
    // a key pressed to get rid of the window must not start an install.
    void PressCloseButton();
    void OnChar(int keyCode) override;
    // Stops what the window runs without waiting: every worker is handed
    // to a stopper thread, which stops them and waits. The exit calls it
    // before it waits for the workers; the destructor calls it too.
    void StopOwnWorkers();
    // One step of the timer: polls the worker in progress or starts the check.
    void Step();
    void Draw(wxDC& dc);

    CButton* m_CloseButton = nullptr;
    CButton* m_RetryButton = nullptr;
    CCheckBox* m_AutoBox = nullptr;
    CTimer m_Timer;
    int m_Layout = 1;
    wxString m_Status;
    wxString m_Detail;
    wxString m_PricesProgress;
    wxString m_ProgramProgress;
    long long m_PricesSize = 0;
    long long m_ProgramSize = 0;
    wxString m_ProgramName;
    wxString m_RemoteName;
    bool m_Downloading = false;
    bool m_Checking = false;
    bool m_Verifying = false;
    bool m_Installing = false;
    // Why the last error happened, drawn whole below the buttons
    // (FailureArea), in as many lines as it needs; the check box moves down
    // to clear it by kFailureGap, and the window grows with it.
    wxString m_Failure;
    std::vector<wxString> m_FailureLines;
    // The versions the version file gave, which the signatures must name.
    long long m_ProgramVersion = 0;
    long long m_PricesVersion = 0;
    // The verified program installer, waiting for the user's word.
    std::shared_ptr<VerifiedInstaller> m_ProgramInstaller;

    // Where the failure text is drawn: the lines between the buttons and the
    // check box, which no button and no tool tip covers.
    wxRect FailureArea() const;
    // The failure text's lines for the panel's width, in the font it is
    // drawn in (`measure` gives a text's width).
    static std::vector<wxString> LayFailure(const wxString& text, const std::function<int(const wxString&)>& measure);
    static constexpr int kFailureTop = 91;
    static constexpr int kFailureLineHeight = 13;
    static constexpr int kFailureGap = 8;
    // Where the check box stands with that many lines of failure text.
    static int AutoBoxTop(int failureLines);
    // Whether the workers of a closed update window are still being
    // stopped; a new window's check waits for them.
    static bool StoppingEarlierWorkers();

    // The update file names: the downloaded installer and its signature.
    static wxString InstallerFile();
    static wxString SignatureFile();

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnRetry(wxCommandEvent& event);
    void OnAutoCheck(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    void CheckEnded();
    void StartDownload(const wxString& remoteName);
    void DownloadEnded();
    void VerificationEnded();
    void StartPriceInstaller(const VerifiedInstaller& installer);
    void PriceInstallerEnded();
    void SetCloseCaption(const wxString& caption);
    // Lays the failure text out and fits the window to its lines.
    void ShowFailure();
    // Both go together: no signature is left without its installer.
    static void RemoveDownloadedFiles();

    // What the price installer's waiter shares with the window (or, once the
    // window has gone, with its stopper).
    struct Install {
        std::atomic<pid_t> m_Pid{-1};
        std::atomic<bool> m_Done{false};
        InstallerEnd m_End; // written by the waiter before m_Done
        // Let go of by whoever sees the installer's end (the window, or its
        // stopper), never by both.
        GroupWatch m_Watch;
    };
    // What the verification's worker hands back.
    struct Verification {
        std::atomic<bool> m_Stop{false};
        std::atomic<bool> m_Done{false};
        // Written by the worker before m_Done.
        std::shared_ptr<VerifiedInstaller> m_Installer;
        wxString m_Why;
    };

    std::shared_ptr<UpdateCheckJob> m_Check;
    std::thread m_CheckThread;
    std::shared_ptr<Verification> m_Verification;
    std::thread m_VerifyThread;
    std::shared_ptr<UpdateDownloadJob> m_Download;
    std::thread m_InstallThread;
    std::shared_ptr<Install> m_Install;
    long long m_PricesBefore = 0;

    wxDECLARE_EVENT_TABLE();
};
