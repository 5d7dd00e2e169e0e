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
// same name followed by ".sig" (the 64 bytes of the detached signature of
// the whole file). An installer runs only after its signature verified
// against the publisher's public key; one that fails is deleted.
#pragma once

#include "services/download.h"

#include <wx/string.h>

#include <atomic>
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
// The program installer's name: version + 176 below 260, else the version
// field as written; "p" follows in portable mode. Empty for a field that is
// not all digits.
wxString ProgramInstallerName(const std::string& versionField, bool portable);

// A finished download of `length` bytes (-1: no file) is complete when it is
// at most kInstallerSlackBytes shorter than `expected`.
bool DownloadIsComplete(long long length, long long expected);

// The publisher's key as 64 hex digits; false for anything else.
bool ParsePublicKey(const wxString& hex, unsigned char key[32]);
// Checks `file` against the detached signature in `signatureFile`. False,
// with the reason, when either is missing or unreadable, the key is not a
// key, or the signature does not verify.
bool VerifyInstallerSignature(const wxString& file, const wxString& signatureFile, const wxString& publicKeyHex,
                              wxString* why);

// Starts `installer` with the arguments "/D=" + folder, as two elements of
// its argument vector (the folder may hold spaces); the file is made
// executable for its owner first. The process id, or -1 with the reason.
pid_t StartInstaller(const wxString& installer, const wxString& folder, wxString* why);
// Waits for a started installer; its exit status (0 success), or -1 when it
// was killed or could not be waited for.
int WaitForInstaller(pid_t pid);

// The update check, made by a worker while the window polls it.
class UpdateCheckJob {
public:
    enum Outcome { Running, NoConnection, ServiceDown, Answered, Stopped };

    UpdateCheckJob(std::vector<wxString> mirrors, wxString publicPage, wxString feedFile, wxString proxy,
                   const TransferLimits& limits = DefaultTransferLimits);

    // Tries each mirror's "up.txt" in order; the first that answers with a
    // version file wins. When none does, the public page tells a dead
    // connection (nothing answered) from a down service (it answered).
    void Run();
    // Ends the transfer in progress within about a second.
    void Abort() { m_Abort.store(true, std::memory_order_release); }
    Outcome Result() const { return m_Outcome.load(std::memory_order_acquire); }

    // Valid once Result() is not Running.
    wxString m_BaseUrl;  // the mirror that answered
    UpdateFeed m_Feed;

    const std::vector<wxString> m_Mirrors;
    const wxString m_PublicPage;
    const wxString m_FeedFile;
    const wxString m_Proxy;
    const TransferLimits m_Limits;

private:
    std::atomic<bool> m_Abort{false};
    std::atomic<Outcome> m_Outcome{Running};
};

// The whole contents of a file, or false.
bool ReadWholeFile(const wxString& path, std::string& bytes);
// The file's length, -1 when it does not exist.
long long FileLength(const wxString& path);
