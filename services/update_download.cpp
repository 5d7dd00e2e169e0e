// The update download.
#include "services/update_download.h"

#include "platform/regular_file.h"
#include "services/leftovers.h"
#include "services/updater_logic.h"

UpdateDownloadJob::UpdateDownloadJob(const wxString& url, const wxString& file, const wxString& proxy,
                                     const TransferLimits& limits)
    : m_Url(url), m_File(file), m_Proxy(proxy), m_Limits(limits)
{
}

int UpdateDownloadJob::Progress(void* userdata, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* job = static_cast<UpdateDownloadJob*>(userdata);
    job->m_Received.store(static_cast<long long>(now), std::memory_order_relaxed);
    const bool stopped = job->m_Stop && job->m_Stop->load(std::memory_order_relaxed);
    return job->IsAborted() || stopped ? 1 : 0;
}

void UpdateDownloadJob::Run(const std::atomic<bool>* stop)
{
    m_Stop = stop;
    // A download cut by a kill left its temporary file, or its signature's,
    // beside the updater file; one download at a time writes there, so any
    // such file is a leftover.
    {
        const std::string file = m_File.utf8_string();
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        const std::string signature = name + ".sig";
        RemoveLeftoverTransfers(folder, [&](std::string_view own) { return own == name || own == signature; });
    }
    InitDownloads();
    CURL* handle = curl_easy_init();
    if (!handle) {
        End(false, "The network library could not be started.", 0);
        return;
    }
    bool ok = false;
    wxString error;
    long status = 0;
    {
        DownloadTarget target;
        target.m_File = m_File;
        target.m_Sync = true;
        target.m_Continue = &m_Continue;
        target.m_Limit = m_Limit;
        SetTransferOptions(handle, target, m_Limits, m_Proxy, true);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlWriteAbortableCallback);
        // The progress callback also runs while nothing arrives, so an abort
        // or the stop request ends a stalled transfer too.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &UpdateDownloadJob::Progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        SetCurlString(handle, CURLOPT_URL, m_Url);
        BeginTransfer(target);
        CURLcode result = curl_easy_perform(handle);
        if (IsAborted() || (stop && stop->load(std::memory_order_relaxed)))
            error = "The download was stopped.";  // even when the last chunk had come
        else if (FinishTransfer(target, handle, result))
            ok = true;
        else
            error = "The installer could not be downloaded. " + target.m_Error;
        m_TooLarge = target.m_TooLarge;
        status = target.m_Status;
        m_Received.store(target.m_Received, std::memory_order_relaxed);
        if (ok && !m_SignatureUrl.empty()) {
            DownloadTarget signature;
            signature.m_File = SignatureFile();
            signature.m_Limit = kSignatureLimitBytes;
            signature.m_Continue = &m_Continue;
            signature.m_Stop = stop;
            SetTransferOptions(handle, signature, m_Limits, m_Proxy, true);
            // The signature is taken into memory here, on the worker, from
            // the file this transfer wrote: the window never opens a file
            // that anyone who may write the Tmp folder could replace.
            auto keep = [this](const std::string& temp, wxString& why) {
                std::string reason;
                if (regularfile::ReadAll(temp, m_Signature, kSignatureLimitBytes, false, &reason))
                    return true;
                why = "Its file could not be read: " + wxString::FromUTF8(reason) + ".";
                return false;
            };
            if (!PerformTransfer(handle, signature, m_SignatureUrl, keep)) {
                m_Signature.clear();
                ok = false;
                error = IsAborted() ? wxString("The download was stopped.")
                                    : "The installer's signature could not be downloaded. " + signature.m_Error;
            }
        }
        // The target removes its temporary file as it goes, before the
        // window can see the job ended.
    }
    curl_easy_cleanup(handle);
    End(ok, error, status);
}

void UpdateDownloadJob::Fail(const wxString& why)
{
    End(false, why, 0);
}

void UpdateDownloadJob::End(bool succeeded, const wxString& error, long status)
{
    m_Succeeded = succeeded;
    m_Error = error;
    m_Status = status;
    m_Running.store(false, std::memory_order_release);
}
