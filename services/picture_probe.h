// The picture-server probe: finds a picture server (mirror) that answers,
// downloads its picture index and checks it. Mirrors 1 and 2 are tried in a
// random order, mirror 3 last; through the proxy first when one is set, then
// directly.
//
// The probe never destroys a good index: the download goes to a temporary
// file that replaces the cached "0" only once it reads as a sound storage.
#pragma once

#include "services/download.h"
#include "services/picture_index.h"

#include <wx/string.h>

#include <atomic>
#include <random>
#include <vector>

// The three picture servers' base addresses, each ending in "/RivuzoDev/":
// the settings "pictures1" to "pictures3" (read when present, never added),
// so that tests and mirrors can point them elsewhere.
extern wxString PictureMirrors[3];
extern const char* const DefaultPictureMirrors[3];
// Reads the three settings (GUI thread, before the first probe).
void ReadPictureServerSettings();

// Set while the probe tries through the proxy and left set when such a try
// answered; the picture thread and the updater then use the proxy too.
extern std::atomic<bool> ProxyInUse;

struct ProbeSettings {
    wxString m_Mirrors[3];
    wxString m_Proxy;         // empty: no proxy configured
    wxString m_IndexFile;     // the cache's "0"
    TransferLimits m_Limits;
    long long m_MaxIndexBytes = 512LL * 1024 * 1024;
    // Set (the program is closing): the try in progress ends within a second
    // or so, no further try starts, and the probe loads nothing.
    const std::atomic<bool>* m_Stop = nullptr;
};

struct ProbeOutcome {
    bool m_Loaded = false;
    bool m_Stopped = false;   // the stop flag ended the probe; nothing loaded
    wxString m_BaseUrl;       // the mirror that answered
    bool m_ProxyInUse = false;
    // Every try in order: the address, and whether it went through the proxy.
    std::vector<std::pair<wxString, bool>> m_Tries;
    wxString m_Error;         // the last try's reason when nothing loaded
    c4_View m_Views[PictureIndexViewCount];
};

// The order of the mirrors for one draw: 0, 1, 2 or 1, 0, 2.
void PictureMirrorOrder(std::mt19937& random, int (&order)[3]);

// Runs the tries; on success the index file is in place and its views are
// in the outcome (not yet installed). First it removes what a cut index
// download left beside the index file (its temporary files, see
// services/leftovers.h): only the probe writes there.
ProbeOutcome ProbePictureServers(const ProbeSettings& settings, std::mt19937& random);

// What the probe's job does with an outcome: unless the probe or the
// program was stopped (`stop` set, even after the probe ended), sets
// ProxyInUse and, when the index loaded, installs it and sets `baseUrl` to
// the mirror that answered; true then. A stopped probe changes nothing.
bool InstallProbeOutcome(const ProbeOutcome& outcome, const std::atomic<bool>& stop, wxString& baseUrl);
