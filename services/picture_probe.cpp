// The picture-server probe.
#include "services/picture_probe.h"

#include "app/settings.h"
#include "services/leftovers.h"

// Looks for a mirror whose picture index downloads and reads soundly, then publishes the result in
// a separate step. ProbePictureServers works from the settings it is given and returns an outcome,
// leaving ProxyInUse and the installed index alone; InstallProbeOutcome carries that outcome into
// the shared state. One curl handle and one download target serve the whole run, which makes up to
// two passes over the mirrors.
const char* const DefaultPictureMirrors[3] = {
    "https://pictures1.reelkeeper.org/RivuzoDev/",
    "https://pictures2.reelkeeper.org/RivuzoDev/",
    "https://pictures3.reelkeeper.org/RivuzoDev/",
};
wxString PictureMirrors[3] = {DefaultPictureMirrors[0], DefaultPictureMirrors[1], DefaultPictureMirrors[2]};
std::atomic<bool> ProxyInUse{false};

void ReadPictureServerSettings()
{
    for (int i = 0; i < 3; ++i)
        PictureMirrors[i] = ReadOptionalTextSetting(wxString::Format("pictures%d", i + 1), DefaultPictureMirrors[i]);
}

void PictureMirrorOrder(std::mt19937& random, int (&order)[3])
{
    // A draw of 1 gives 0, 1, 2 and a draw of 0 gives 1, 0, 2, so the first two mirrors share the
    // load evenly.
    const bool firstFirst = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    order[0] = firstFirst ? 0 : 1;
    order[1] = firstFirst ? 1 : 0;
    order[2] = 2;
}

ProbeOutcome ProbePictureServers(const ProbeSettings& settings, std::mt19937& random)
{
    InitDownloads();
    ProbeOutcome outcome;
    DownloadTarget target;
    target.m_File = settings.m_IndexFile;
    target.m_Limit = settings.m_MaxIndexBytes;
    target.m_Sync = true;
    target.m_Stop = settings.m_Stop;
    // Without a stop flag (null) the probe counts as never stopped.
    auto stopped = [&settings] { return settings.m_Stop && settings.m_Stop->load(); };
    {
        const std::string index = settings.m_IndexFile.utf8_string();
        const size_t slash = index.rfind('/');
        // The folder keeps its slash: "/a/b/0" splits into "/a/b/" and "0", while a bare "0" is
        // looked for in the current folder.
        const std::string folder = slash == std::string::npos ? "." : index.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? index : index.substr(slash + 1);
        RemoveLeftoverTransfers(folder, [&name](std::string_view own) { return own == name; });
    }
    CURL* handle = curl_easy_init();
    if (!handle) {
        outcome.m_Error = "The network library could not be started.";
        return outcome;
    }
    int order[3];
    PictureMirrorOrder(random, order);

    // Filled by the check below through its reference; a refused index leaves them as they were,
    // so they hold only what a sound one gave.
    c4_View views[PictureIndexViewCount];
    // The index is judged in its temporary file: a damaged one is a failed try.
    BodyCheck check = [&views](const std::string& temp, wxString& why) { return ReadPictureIndex(temp, views, why); };

    auto tryAll = [&](bool viaProxy) {
        SetTransferOptions(handle, target, settings.m_Limits, viaProxy ? settings.m_Proxy : wxString(), true);
        for (int i : order) {
            const wxString& base = settings.m_Mirrors[i];
            if (base.empty())
                continue;
            // Asked before the try is recorded, so m_Tries lists no address that a stop kept from
            // being tried.
            if (stopped())
                return false;
            outcome.m_Tries.emplace_back(base + "0", viaProxy);
            if (PerformTransfer(handle, target, base + "0", check)) {
                outcome.m_BaseUrl = base;
                return true;
            }
            outcome.m_Error = target.m_Error;
            if (target.m_Stopped)
                return false;
        }
        return false;
    };

    bool loaded = false;
    if (!settings.m_Proxy.empty()) {
        outcome.m_ProxyInUse = true;
        loaded = tryAll(true);
    }
    // The direct pass also follows a failed proxy pass, so three mirrors and a proxy make at most
    // six tries. The flag is reset first, because it must describe the pass that answered.
    if (!loaded) {
        outcome.m_ProxyInUse = false;
        loaded = tryAll(false);
    }
    curl_easy_cleanup(handle);
    // A probe stopped at any point loads nothing, even when its last try
    // had just succeeded: the program is closing.
    if (stopped() || target.m_Stopped) {
        outcome.m_Stopped = true;
        outcome.m_BaseUrl.clear();
        outcome.m_Error = "The probe was stopped.";
        return outcome;
    }
    if (loaded) {
        outcome.m_Loaded = true;
        outcome.m_Error.clear();
        for (int i = 0; i < PictureIndexViewCount; ++i)
            outcome.m_Views[i] = views[i];
    }
    return outcome;
}

bool InstallProbeOutcome(const ProbeOutcome& outcome, const std::atomic<bool>& stop, wxString& baseUrl)
{
    if (outcome.m_Stopped || stop.load())
        return false;
    // Set even when nothing loaded: the direct pass came last then, so the flag goes back to
    // false.
    ProxyInUse = outcome.m_ProxyInUse;
    if (!outcome.m_Loaded)
        return false;
    InstallPictureIndex(outcome.m_Views);
    baseUrl = outcome.m_BaseUrl;
    return true;
}
