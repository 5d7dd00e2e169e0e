// The update download: one file of the update centre (the price installer or
// the program installer) fetched on a worker into the updater file.
//
// The update window starts it (StartUpdateDownload, services/thread.h) and
// keeps the job; the worker keeps it too, so either may go first. The window
// polls IsRunning() on its timer and may Abort(); once IsRunning() reads
// false the outcome is final and, on success, the complete file is in place.
// The body goes to a temporary file beside the updater file and replaces it
// only when the server answered 200 with a complete, non-empty body, so a
// failed, cut or stopped download leaves the file that was there before.
// What a download cut by a kill left beside the updater file goes when the
// next one starts.
#pragma once

#include "services/download.h"

#include <wx/string.h>

#include <atomic>
#include <string>

class UpdateDownloadJob {
public:
    UpdateDownloadJob(const wxString& url, const wxString& file, const wxString& proxy,
                      const TransferLimits& limits = DefaultTransferLimits);

    // With a signature address, a download that succeeded goes on with the
    // installer's signature into SignatureFile(); the job succeeds only when
    // both came. Set before the worker starts.
    wxString m_SignatureUrl;
    wxString SignatureFile() const { return m_File + ".sig"; }
    // The signature's bytes as they came, read by the worker; valid once
    // IsRunning() is false and the job succeeded.
    const std::string& Signature() const { return m_Signature; }
    // The most body bytes accepted (0: no bound): a transfer that passes it,
    // or announces more, ends refused before more is written. Set before the
    // worker starts.
    long long m_Limit = 0;

    // --- The update window ---
    // Stops the transfer at its next chunk, or within about a second while
    // the server sends nothing.
    void Abort() { m_Continue.store(false, std::memory_order_release); }
    bool IsAborted() const { return !m_Continue.load(std::memory_order_acquire); }
    // True until the worker has finished (the outcome below is final then).
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    // Body bytes received so far (for a progress display).
    long long Received() const { return m_Received.load(std::memory_order_relaxed); }
    // Valid once IsRunning() is false.
    bool Succeeded() const { return m_Succeeded; }
    // The transfer was refused for passing m_Limit.
    bool TooLarge() const { return m_TooLarge; }
    const wxString& Error() const { return m_Error; }
    long Status() const { return m_Status; }

    // --- The worker ---
    // Makes the transfer on the calling thread; `stop` (the workers' stop
    // request) ends it like Abort().
    void Run(const std::atomic<bool>* stop);
    // Ends a job whose worker could not start.
    void Fail(const wxString& why);

    const wxString m_Url;
    const wxString m_File;
    const wxString m_Proxy;
    const TransferLimits m_Limits;

private:
    static int Progress(void* job, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);
    void End(bool succeeded, const wxString& error, long status);

    std::atomic<bool> m_Continue{true};
    std::atomic<bool> m_Running{true};
    std::atomic<long long> m_Received{0};
    const std::atomic<bool>* m_Stop = nullptr;
    // Written by the worker before m_Running is cleared.
    bool m_Succeeded = false;
    bool m_TooLarge = false;
    wxString m_Error;
    long m_Status = 0;
    std::string m_Signature;
};
