// The update centre's protocol and the checks around the installers, apart
// from any window: the version file "up.txt" and what it asks to fetch, the
// judging of a finished download, the publisher's signature of an installer,
// running an installer, and the check itself as a job for a worker.
//
// "up.txt" is two lines ending in "\n": the newest program's version and its
// installer's size, then the newest price database's version and its
// installer's size, each line of fields separated by single spaces (further
// fields are ignored). Only a 200 answer whose body has that form is a
// version file: an error page is not.
//
// Every installer on a mirror has its Ed25519 signature beside it, under the
// same name followed by ".sig": the 64 bytes of the detached signature of a
// message that says what the installer is for (InstallerSignedMessage), so
// that an installer signed for one name, version and size verifies for no
// other. An installer runs only from a sealed copy in memory whose bytes
// verified against the publisher's public key (VerifiedInstaller); one that
// fails never runs and its file is deleted.
#pragma once

#include "platform/sealed_program.h"
#include "services/download.h"

#include <wx/string.h>

#include <atomic>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// This program's version.
constexpr int ProgramUpdateVersion = 126;
// A download at most this many bytes shorter than announced is complete.
constexpr long long kInstallerSlackBytes = 2000;
// The most bytes accepted for "up.txt" and for a signature file.
constexpr long long kFeedLimitBytes = 4096;
constexpr long long kSignatureLimitBytes = 1024;
// The most bytes an installer may have, by what it brings: a price
// database is a few MB, the program with its movie database tens of MB.
// A version file that announces more is refused before anything is
// downloaded.
constexpr long long kPriceInstallerCeiling = 64LL << 20;
constexpr long long kProgramInstallerCeiling = 256LL << 20;
// The slowest speed at which an update transfer is still let run to its
// end, and the time it has on top to connect and hear the first answer: a
// transfer may last what its size bound takes at that speed, and no longer
// (TransferLimits::m_SlowestBytesPerSecond).
constexpr long kSlowestUpdateBytesPerSecond = 16 << 10;
constexpr long kUpdateStartAllowanceMs = 60000;
// The limits of the update transfers: the common ones, bounded in time by
// the size too.
TransferLimits UpdateTransferDefaults();

struct UpdateFeed {
    long long m_ProgramVersion = 0;
    long long m_ProgramSize = 0;
    std::string m_ProgramField; // the version field as written (digits only)
    long long m_PriceVersion = 0;
    long long m_PriceSize = 0;
};

// Parses the text of "up.txt" (a carriage return before a line break is
// dropped). False unless both lines are there and each starts with two
// fields of decimal digits.
bool ParseUpdateFeed(const std::string& text, UpdateFeed& feed);

// What a version file asks to fetch.
struct UpdatePlan {
    long long m_ProgramSize = 0; // 0: nothing to fetch
    wxString m_ProgramName;      // the program installer's name on the mirror
    long long m_PricesSize = 0;  // 0: nothing to fetch
};
// Only newer versions are fetched: a program above ProgramUpdateVersion, a price
// database above the installed one (0 when none is installed).
UpdatePlan PlanUpdates(const UpdateFeed& feed, long long installedPriceVersion, bool portable);
// Why a plan cannot be followed because the version file announces an
// installer larger than its kind's ceiling, as a whole sentence; empty when
// every size it announces fits.
wxString OversizedAnnouncement(const UpdatePlan& plan);
// The progress of a download of `expected` bytes with `received` come:
// "downloading %d / %d Kb" in whole KB, and from 10,000 KB on in MB with one
// decimal, so that the text keeps to its place in the window.
wxString DownloadProgressText(long long received, long long expected);
// The program installer's name: version + 176 below 260, else the version
// field as written; "p" follows in portable mode. Empty for a field that is
// not all digits.
wxString ProgramInstallerName(const std::string& versionField, bool portable);

// A finished download of `length` bytes (-1: no file) is complete when it is
// not longer than `expected` and at most kInstallerSlackBytes shorter.
bool DownloadIsComplete(long long length, long long expected);

// What a signature says an installer is for: its name on the mirror, the
// version the version file gives it and the size the version file announces.
struct InstallerPurpose {
    std::string m_Name;
    long long m_Version = 0;
    long long m_Size = 0;
};
// The message the publisher signs for an installer: "reelkeeper-installer\n",
// the name, "\n", the version in decimal, "\n", the announced size in
// decimal, "\n", then the 64 bytes of the SHA-512 of the whole installer.
std::string InstallerSignedMessage(const InstallerPurpose& purpose, const std::string& body);
// The same for an installer whose SHA-512 is `digest` (64 bytes).
std::string InstallerSignedMessageOfDigest(const InstallerPurpose& purpose, const unsigned char* digest);

// The publisher's key as 64 hex digits; false for anything else.
bool ParsePublicKey(const wxString& hex, unsigned char key[32]);
// Checks an installer's bytes against its detached signature for that
// purpose. False, with the reason in words a user understands, when the
// signature is missing or damaged, the key is not a key, the signature is of
// the old form (over the bare file, saying nothing of what it is for), or
// it does not verify.
bool VerifyInstallerBytes(const std::string& body, const std::string& signature, const InstallerPurpose& purpose,
                          const wxString& publicKeyHex, wxString* why);

// An installer whose signature verified, held as a sealed copy in memory: the
// bytes that run are the bytes that were checked, whatever becomes of the
// downloaded file.
class VerifiedInstaller {
public:
    // Reads `file` once (at most the announced size, a regular file only),
    // seals what was read, verifies the sealed bytes against `signatureFile`
    // and makes sure this system can start them (SealedProgram::CanStart).
    // The bytes pass through this process's memory a piece at a time: only
    // the sealed copy holds them all. Null when anything fails, with the
    // reason as a whole sentence a user understands. Slow for a large
    // installer: the update window runs it on a worker, whose `stop` ends it
    // at its next piece.
    static std::shared_ptr<VerifiedInstaller> Load(const wxString& file, const wxString& signatureFile,
                                                   const InstallerPurpose& purpose, const wxString& publicKeyHex,
                                                   wxString* why);
    // The same with the signature's bytes, as its download brought them.
    static std::shared_ptr<VerifiedInstaller> LoadSigned(const wxString& file, const std::string& signature,
                                                         const InstallerPurpose& purpose,
                                                         const wxString& publicKeyHex, wxString* why,
                                                         const std::atomic<bool>* stop = nullptr);
    // Verifies the sealed bytes once more (right before a late start).
    bool Verify(const wxString& publicKeyHex, wxString* why, const std::atomic<bool>* stop = nullptr) const;
    // Starts it with argv in a process group of its own; the process id, or
    // -1 with the reason. With `watch` the group ends with this process too.
    pid_t StartInGroup(const wxArrayString& argv, wxString* why, GroupWatch* watch = nullptr,
                       int graceMs = 2000) const
    {
        return m_Program.StartInGroup(argv, why, watch, graceMs);
    }
    // Verifies it again and starts it detached; false with the reason.
    bool VerifyAndStartDetached(const wxArrayString& argv, const wxString& publicKeyHex, wxString* why) const;

    const InstallerPurpose m_Purpose;

    VerifiedInstaller(InstallerPurpose purpose, std::string signature)
        : m_Purpose(std::move(purpose)), m_Signature(std::move(signature))
    {
    }

private:
    const std::string m_Signature;
    SealedProgram m_Program;
};

// Leaves the installer to the exit (InstallerAtExit): an install exit
// verifies it once more against the publisher's key of that moment and
// starts it detached.
void LeaveInstallerForExit(std::shared_ptr<VerifiedInstaller> installer);

// How a started installer ended.
struct InstallerEnd {
    int m_ExitStatus = -1; // its exit status (0 success), -1 when it did not exit
    int m_Signal = 0;      // the signal that ended it, 0 for none
    int m_WaitError = 0;   // errno when it could not be waited for
};
// Waits for a started installer and tells how it ended.
InstallerEnd WaitForInstaller(pid_t pid);
// How an installer that did not succeed ended, to follow its name in the
// failure text: "failed (exit status 2)", "was stopped by signal 9
// (Killed)", "could not be waited for: ...".
wxString InstallerEndText(const InstallerEnd& end);

// The update check, made by a worker while the window polls it.
class UpdateCheckJob {
public:
    // NotKept: a mirror answered, but its version file could not be put
    // in place or read back here (m_Failure says why).
    enum Outcome { Running, NoConnection, ServiceDown, Answered, NotKept, Stopped };

    UpdateCheckJob(std::vector<wxString> mirrors, wxString publicPage, wxString feedFile, wxString proxy,
                   const TransferLimits& limits = DefaultTransferLimits);

    // Tries each mirror's "up.txt" in order; the first that answers with a
    // version file wins. When none does, the public page tells a dead
    // connection (nothing answered) from a down service (it answered). An
    // answer that cannot be kept here ends the check: every mirror's would
    // meet the same file.
    void Run();
    // Ends the transfer in progress within about a second.
    void Abort() { m_Abort.store(true, std::memory_order_release); }
    Outcome Result() const { return m_Outcome.load(std::memory_order_acquire); }

    // Valid once Result() is not Running.
    wxString m_BaseUrl;  // the mirror that answered
    UpdateFeed m_Feed;
    wxString m_Failure;  // why the answer was not kept (NotKept)
    // When no mirror answered: why the last mirror that was too slow was
    // given up, as a sentence; empty when none was.
    wxString m_SlowMirror;

    const std::vector<wxString> m_Mirrors;
    const wxString m_PublicPage;
    const wxString m_FeedFile;
    const wxString m_Proxy;
    const TransferLimits m_Limits;

private:
    std::atomic<bool> m_Abort{false};
    std::atomic<Outcome> m_Outcome{Running};
};

// The whole contents of a regular file (no symbolic link followed, never
// waiting on a named pipe), at most `limit` bytes (0: no bound), or false.
bool ReadWholeFile(const wxString& path, std::string& bytes, long long limit = 0);
// The file's length, -1 when it does not exist.
long long FileLength(const wxString& path);
