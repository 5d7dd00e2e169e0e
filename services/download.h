// What every HTTP transfer of the program shares: the record a transfer
// writes its body into, the header and body callbacks, the common options
// (timeouts, protocols, no redirects) and the check that turns a finished
// transfer into a file in place.
//
// A transfer succeeds only when the server answered 200, the body is not
// empty and is as long as the server announced, and the caller's check of the
// body passed. The body goes to a temporary file in the target's folder and is
// renamed over the target only then, so a failed or cut transfer never
// damages the file that was there before, and no reader ever sees half a
// file.
//
// Threads: the callbacks run on the thread that performs the transfer; a
// target belongs to one transfer at a time. Only the abort flag of
// CurlWriteAbortableCallback and the stop flag are shared (atomics another
// thread changes).
//
// Stopping: the library calls the progress callback at least about once a
// second, also while the connection is being made or nothing arrives, so a
// transfer whose stop flag is set ends within a second or so, whatever its
// time limits; it is then a failure ("stopped").
#pragma once

#include <curl/curl.h>
#include <wx/string.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

// The user agent of the transfers made one at a time (the update check and
// download, the probe). Picture transfers send none.
extern const char* const DownloadUserAgent;

// Time limits of a transfer. Tests shorten them.
struct TransferLimits {
    long m_ConnectMs = 15000;    // to open the connection
    long m_LowSpeedBytes = 64;   // below this many bytes a second ...
    long m_LowSpeedSeconds = 20; // ... for this long, the transfer is dropped
    long m_TotalMs = 0;          // whole transfer, 0 for no limit
    // A transfer with a size bound (DownloadTarget::m_Limit) also ends once
    // it has lasted what that many bytes take at this speed, and
    // m_SlowStartMs more; 0 for no such bound.
    long m_SlowestBytesPerSecond = 0;
    long m_SlowStartMs = 0;
};
// The limits every transfer uses unless its caller passes others.
extern TransferLimits DefaultTransferLimits;

// One transfer in progress.
struct DownloadTarget {
    wxString m_Request;            // a picture transfer's request text with its "|"
    wxString m_File;               // the file the body is meant for
    std::string m_TempPath;        // where the body goes until it is judged
    FILE* m_Stream = nullptr;      // open while the body arrives
    bool m_NothingReceived = true; // cleared by the first body byte
    bool m_CreateFailed = false;   // the temporary file could not be made
    // The answer was good but this side could not keep it: its file could
    // not be made, written or put in place of the target's.
    bool m_NotPlaced = false;
    bool m_TooLarge = false;       // the body passed m_Limit
    bool m_Sync = false;           // flush the file and its folder to disk
    long m_Status = 0;             // the final HTTP status, 0 before one came
    long long m_Received = 0;      // body bytes written
    long long m_Limit = 0;         // most body bytes accepted, 0 for no limit
    // The update download's flag: cleared, the transfer stops at its next chunk.
    const std::atomic<bool>* m_Continue = nullptr;
    // Set by another thread (the program is closing): the transfer stops at
    // the next call of its progress callback.
    const std::atomic<bool>* m_Stop = nullptr;
    bool m_Stopped = false;        // the stop flag ended the transfer
    // The whole transfer's bound by its size (SetTransferOptions), 0 none,
    // and the speed it was reckoned at.
    long long m_TimeBoundMs = 0;
    long m_BoundBytesPerSecond = 0;
    bool m_TooSlow = false;        // that bound ended the last transfer
    int m_WriteErrno = 0;          // why writing the temporary file failed, 0 when it did not
    std::string m_HeaderText;      // the header lines so far, each ended by "\n"
    wxString m_Error;              // why the last transfer failed

    ~DownloadTarget();
};

// Sets up the library once per process (safe to call from any thread).
void InitDownloads();

// Prepares a target for a new try: the flags, the header text and the error
// are cleared, and any file left open by an earlier try is dropped.
void BeginTransfer(DownloadTarget& target);

// Header callback (userdata: the target). A final status line other than
// 200, or an announced length beyond the target's limit, aborts the transfer
// before any body byte.
size_t CurlHeaderCallback(char* line, size_t size, size_t count, void* target);
// Body callback (userdata: the target): the first chunk creates the
// temporary file beside the target's file; a file that cannot be made, a
// failed write or a body beyond the limit aborts the transfer.
size_t CurlWriteCallback(char* data, size_t size, size_t count, void* target);
// The same, but it writes nothing more once the target's m_Continue is clear.
size_t CurlWriteAbortableCallback(char* data, size_t size, size_t count, void* target);

// Progress callback (userdata: the target): non-zero, which aborts the
// transfer, once the target's m_Stop is set.
int CurlProgressCallback(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// A number of bytes in words: "3000 bytes", "12.5 KB", "64.0 MB", "4.0 GB"
// (below 10,000 in bytes, then in the largest unit that gives 1 or more).
wxString ByteSizeWords(long long bytes);
// A time in words: "1 second", "45 seconds", "17 minutes", "1 hour and 8
// minutes".
wxString DurationWords(long long ms);

// What a failed transfer's result or an HTTP status other than 200 means, in
// words a user understands, as a sentence.
wxString TransferFailureWords(CURLcode result);
wxString StatusWords(long status);

// Passes a text as a string option (UTF-8; the library keeps its own copy).
CURLcode SetCurlString(CURL* handle, CURLoption option, const wxString& text);

// The options of every transfer: the target's callbacks (the progress
// callback among them, so that m_Stop is heard), the limits (the time bound
// by the target's size bound among them), no signals,
// HTTP and HTTPS only, no redirects, and the proxy's own answer to a tunnel
// kept out of the headers. `proxy` empty means a direct connection.
void SetTransferOptions(CURL* handle, DownloadTarget& target, const TransferLimits& limits,
                        const wxString& proxy, bool userAgent);

// A check of the complete body in its temporary file; false (with the reason
// in `why`) makes the transfer a failure.
using BodyCheck = std::function<bool(const std::string& tempPath, wxString& why)>;

// Judges a finished transfer (`result` is the library's result for it): on
// success the body is renamed over the target's file and true is returned;
// otherwise the temporary file is removed, the old file stays as it was, and
// the reason is in m_Error. Safe to call for a transfer that received nothing.
bool FinishTransfer(DownloadTarget& target, CURL* handle, CURLcode result, const BodyCheck& check = {});

// One try on a handle set up by SetTransferOptions: begins the target, sets
// the address, performs the transfer and judges it as FinishTransfer does.
bool PerformTransfer(CURL* handle, DownloadTarget& target, const wxString& url, const BodyCheck& check = {});
