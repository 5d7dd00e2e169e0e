// The work of the picture download thread: it takes the requests of the
// picture queue, downloads up to ten pictures at a time from the picture
// server into the cache, and reports each finished request.
//
// Every request is served once: the engine remembers the queue entries it
// has started (or that a transfer of the same text already covers) until
// they leave the queue, so a request still in the queue after its report is
// not started again, while the same request asked anew after its removal is.
// A picture counts as downloaded only when it is a complete JPEG within the
// size limits; a verified big picture then replaces the small one. Nothing
// but the request's own id makes a file name.
//
// Leftovers: a cut download leaves its temporary file in the cache (see
// services/leftovers.h). The engine removes those of a folder before its
// first transfer into it, and sweeps the rest of the cache a few folders at
// a time while no transfer runs, so that a start over a cache of many
// thousands of pictures waits for none of it.
#pragma once

#include "app/jpeg_check.h"
#include "services/download.h"
#include "app/picture_requests.h"

#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The report of one finished request: 1 downloaded, 0 failed (the thread
// events' ids). Returns false when nobody listens any more; the engine then
// ends.
using PictureReport = std::function<bool(int eventId, const wxString& request)>;

struct PictureTransferSettings {
    wxString m_BaseUrl;      // the mirror, ending in "RivuzoDev/"
    wxString m_Proxy;        // empty: direct
    wxString m_CacheRoot;    // the picture folder
    TransferLimits m_Limits;
    int m_Slots = 10;
    long long m_MaxBytes = 5 * 1024 * 1024;
    int m_MaxSide = 4000;
    int m_IdleWaitMs = 300;  // nothing in progress: wait this long for new requests
    int m_CycleWaitMs = 100; // transfers running: wait at most this long for progress
};

class PictureTransfers {
public:
    PictureTransfers(const PictureTransferSettings& settings, PictureRequestQueue& queue, PictureReport report);
    ~PictureTransfers();
    PictureTransfers(const PictureTransfers&) = delete;
    PictureTransfers& operator=(const PictureTransfers&) = delete;

    // Runs until `keepRunning` says no, Stop() is called or a report is not
    // heard; transfers still running then are dropped (their temporary files
    // with them).
    void Run(const std::function<bool()>& keepRunning);
    // Asks Run to end soon; any thread.
    void Stop();

    // One pass over the queue: starts requests while slots are free; returns
    // how many it started.
    int StartFromQueue();
    // While no transfer runs: sweeps up to `folders` cache folders not swept
    // yet; false once every folder is (Run calls it; tests too).
    bool SweepIdleFolders(int folders);
    int BusySlots() const { return m_Busy; }
    int MostBusySlots() const { return m_MostBusy; }
    long long Started() const { return m_StartedCount; }

private:
    struct Slot {
        CURL* m_Handle = nullptr;
        DownloadTarget m_Target;
        PictureRequestParts m_Parts;
        bool m_Busy = false;
    };

    bool Report(int eventId, const wxString& request);
    // Performs what is ready and reports finished transfers; false when a
    // report was not heard.
    bool Cycle();
    bool FinishSlot(Slot& slot, CURLcode result);
    // Removes the leftovers of one cache folder, once per run.
    void SweepFolder(const std::string& tableFolder, const std::string& sub);

    PictureTransferSettings m_Settings;
    Path m_CacheRoot;
    PictureRequestQueue& m_Queue;
    PictureReport m_Report;
    CURLM* m_Multi = nullptr;
    std::vector<Slot> m_Slots;
    int m_Busy = 0;
    int m_MostBusy = 0;
    long long m_StartedCount = 0;
    std::unordered_set<uint64_t> m_Served;         // queue serials started or covered
    std::unordered_set<std::wstring> m_InFlight;   // request texts being transferred
    uint64_t m_SeenVersion = ~0ULL;
    bool m_PassCutShort = false;                   // the last pass ran out of slots
    std::string m_RootText;                        // the cache root, UTF-8
    std::unordered_set<std::string> m_SweptFolders; // "Items/45": swept in this run
    std::vector<std::pair<std::string, std::string>> m_FoldersToSweep;
    bool m_SweepListed = false;                    // m_FoldersToSweep was filled
    std::atomic<bool> m_StopRequested{false};
};
