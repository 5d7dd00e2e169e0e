// The picture download engine.
#include "services/picture_transfers.h"

#include "app/picture_names.h"
#include "services/leftovers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// mkdir -p without the toolkit, for the worker thread.
bool MakeFolders(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    size_t slash = folder.rfind('/');
    // Parents are made first: for "a/b/c" with only "a" present, the call for "a/b" runs before
    // "c" is made. The test slash > 0 ends the recursion below the root, so "/x" never asks for an
    // empty folder name.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // The second stat accepts a folder that something else made between the first stat and mkdir.
    return mkdir(folder.c_str(), 0777) == 0 || (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

PictureTransfers::PictureTransfers(const PictureTransferSettings& settings, PictureRequestQueue& queue,
                                   PictureReport report)
    : m_Settings(settings), m_CacheRoot(settings.m_CacheRoot.empty() ? wxString(".") : settings.m_CacheRoot),
      m_Queue(queue), m_Report(std::move(report))
{
    // The text ends in a slash so that SweepFolder and SweepIdleFolders can append "Items/45"
    // directly.
    m_RootText = wxString(m_CacheRoot).utf8_string();
    if (!m_RootText.empty() && m_RootText.back() != '/')
        m_RootText += '/';
    InitDownloads();
    m_Multi = curl_multi_init();
    // At least one slot, even for a setting of zero or less. The vector has its final size before
    // any handle is set up with its slot's m_Target; growing it later would move the targets.
    m_Slots.resize(std::max(1, m_Settings.m_Slots));
    for (Slot& slot : m_Slots) {
        slot.m_Handle = curl_easy_init();
        slot.m_Target.m_Limit = m_Settings.m_MaxBytes;
        // Every target points at the same flag, so a single store in Stop or Report is seen by all
        // of them.
        slot.m_Target.m_Stop = &m_StopRequested;
        if (slot.m_Handle)
            SetTransferOptions(slot.m_Handle, slot.m_Target, m_Settings.m_Limits, m_Settings.m_Proxy, false);
    }
}

PictureTransfers::~PictureTransfers()
{
    for (Slot& slot : m_Slots) {
        // libcurl wants an easy handle taken out of the multi handle before its cleanup, and the
        // multi handle cleaned up last.
        if (slot.m_Busy && m_Multi)
            curl_multi_remove_handle(m_Multi, slot.m_Handle);
        if (slot.m_Handle)
            curl_easy_cleanup(slot.m_Handle);
        BeginTransfer(slot.m_Target); // drops an abandoned temporary file
    }
    if (m_Multi)
        curl_multi_cleanup(m_Multi);
}

void PictureTransfers::Stop()
{
    // The flag is set before the two wake-ups, so that Run finds it when it wakes. Run may be
    // waiting in curl_multi_poll or on the queue, and the caller can't know which.
    m_StopRequested = true;
    if (m_Multi)
        curl_multi_wakeup(m_Multi);
    m_Queue.Wake();
}

bool PictureTransfers::Report(int eventId, const wxString& request)
{
    // Without a report function every report counts as heard.
    if (!m_Report || m_Report(eventId, request))
        return true;
    m_StopRequested = true;
    return false;
}

int PictureTransfers::StartFromQueue()
{
    uint64_t version = 0;
    std::vector<PictureRequestQueue::Entry> entries = m_Queue.Snapshot(&version);
    // This is the version of the snapshot itself: a request added during the pass changes the
    // queue's version, and Run then makes another pass.
    m_SeenVersion = version;
    m_PassCutShort = false;

    // What left the queue no longer needs remembering.
    std::unordered_set<uint64_t> present;
    present.reserve(entries.size());
    for (const auto& e : entries)
        present.insert(e.m_Serial);
    // This keeps m_Served no larger than the queue's snapshot.
    for (auto it = m_Served.begin(); it != m_Served.end();)
        it = present.count(*it) ? std::next(it) : m_Served.erase(it);

    int started = 0;
    for (const auto& e : entries) {
        if (m_Served.count(e.m_Serial))
            continue;
        const std::wstring text = e.m_Text.ToStdWstring();
        if (m_InFlight.count(text)) {
            m_Served.insert(e.m_Serial); // the running transfer answers it too
            continue;
        }
        auto free = std::find_if(m_Slots.begin(), m_Slots.end(), [](const Slot& s) { return !s.m_Busy && s.m_Handle; });
        if (free == m_Slots.end()) {
            // This entry is not in m_Served, so a later pass takes it. Run needs the flag because
            // the queue's version may not change before a slot is free.
            m_PassCutShort = true;
            break;
        }
        // Marked before parsing, so a request that can't be parsed is reported as failed once, not
        // on every pass while it stays queued.
        m_Served.insert(e.m_Serial);
        PictureRequestParts parts;
        if (!ParsePictureRequest(e.m_Text, parts)) {
            if (!Report(0, e.m_Text))
                return started;
            continue;
        }
        Slot& slot = *free;
        BeginTransfer(slot.m_Target);
        slot.m_Parts = parts;
        slot.m_Target.m_Request = e.m_Text;
        slot.m_Target.m_File = PictureCacheFile(m_CacheRoot, parts);
        // The sweep comes before the transfer has a temporary file of its own in the folder.
        // Mid(5, 2) takes the sixth and seventh characters of the id: "0012345" gives "45".
        SweepFolder(PictureTableFolder(parts.m_Table).utf8_string(), parts.m_Id.Mid(5, 2).utf8_string());
        MakeFolders(FolderOf(slot.m_Target.m_File.utf8_string()));
        SetCurlString(slot.m_Handle, CURLOPT_URL, PictureRemoteAddress(m_Settings.m_BaseUrl, parts));
        if (curl_multi_add_handle(m_Multi, slot.m_Handle) != CURLM_OK) {
            if (!Report(0, e.m_Text))
                return started;
            continue;
        }
        // The slot counts as taken only once libcurl has accepted the handle; after a refusal it
        // stays free for the next entry.
        slot.m_Busy = true;
        m_InFlight.insert(text);
        ++m_Busy;
        ++m_StartedCount;
        m_MostBusy = std::max(m_MostBusy, m_Busy);
        ++started;
    }
    return started;
}

bool PictureTransfers::FinishSlot(Slot& slot, CURLcode result)
{
    const long long maxBytes = m_Settings.m_MaxBytes;
    const int maxSide = m_Settings.m_MaxSide;
    BodyCheck check = [maxBytes, maxSide](const std::string& temp, wxString& why) {
        return CheckJpegFile(temp, maxBytes, maxSide, why);
    };
    const bool ok = FinishTransfer(slot.m_Target, slot.m_Handle, result, check);
    if (slot.m_Target.m_Stopped) {
        // The program is closing: the picture is not known to be missing.
        curl_multi_remove_handle(m_Multi, slot.m_Handle);
        slot.m_Busy = false;
        --m_Busy;
        m_InFlight.erase(slot.m_Target.m_Request.ToStdWstring());
        return false;
    }
    if (ok)
        PictureFileWritten(slot.m_Target.m_File.utf8_string());
    // Only a verified big picture replaces the small one.
    if (ok && slot.m_Parts.m_Big)
        RemovePictureFile(PictureCacheFileOtherSize(m_CacheRoot, slot.m_Parts));
    curl_multi_remove_handle(m_Multi, slot.m_Handle);
    slot.m_Busy = false;
    --m_Busy;
    const wxString request = slot.m_Target.m_Request;
    // The text leaves m_InFlight with the transfer, so the same request queued anew starts a
    // transfer instead of counting as covered.
    m_InFlight.erase(request.ToStdWstring());
    return Report(ok ? 1 : 0, request);
}

bool PictureTransfers::Cycle()
{
    int running = 0;
    curl_multi_perform(m_Multi, &running);
    bool finished = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_Multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        auto slot = std::find_if(m_Slots.begin(), m_Slots.end(),
                                 [msg](const Slot& s) { return s.m_Busy && s.m_Handle == msg->easy_handle; });
        if (slot == m_Slots.end())
            continue;
        finished = true;
        if (!FinishSlot(*slot, msg->data.result))
            return false;
    }
    // The wait is skipped after a finished transfer, so that Run can refill the free slot at once.
    if (!finished && m_Busy > 0)
        curl_multi_poll(m_Multi, nullptr, 0, m_Settings.m_CycleWaitMs, nullptr);
    return true;
}

void PictureTransfers::Run(const std::function<bool()>& keepRunning)
{
    auto going = [&] { return !m_StopRequested && (!keepRunning || keepRunning()); };
    while (going()) {
        const bool slotFree = m_Busy < static_cast<int>(m_Slots.size());
        if (slotFree && (m_PassCutShort || m_Queue.Version() != m_SeenVersion))
            StartFromQueue();
        // Checked again because an unheard report in StartFromQueue sets the stop flag.
        if (!going())
            return;
        if (m_Busy == 0) {
            // Nothing in flight: the cache's leftovers may go, a few folders
            // at a time so that a new request waits for none of it.
            if (SweepIdleFolders(4))
                continue;
            m_Queue.WaitForChange(m_SeenVersion, std::chrono::milliseconds(m_Settings.m_IdleWaitMs));
            continue;
        }
        if (!Cycle())
            return;
    }
}

void PictureTransfers::SweepFolder(const std::string& tableFolder, const std::string& sub)
{
    // The insert is both test and mark: a folder already swept, before a transfer or while idle,
    // is not read again.
    if (!m_SweptFolders.insert(tableFolder + "/" + sub).second)
        return;
    RemoveLeftoverTransfers(m_RootText + tableFolder + "/" + sub, [&](std::string_view name) {
        return IsCachedPictureName(tableFolder, sub, name);
    });
}

bool PictureTransfers::SweepIdleFolders(int folders)
{
    if (m_Busy > 0)
        return false;
    if (!m_SweepListed) {
        // Set before the listing, so the folders are listed once per engine, even when a table's
        // folder can't be opened.
        m_SweepListed = true;
        for (int table : {PictureTableVideos, PictureTablePacks, PictureTableMovies, PictureTablePersons}) {
            const std::string name = PictureTableFolder(table).utf8_string();
            DIR* dir = opendir((m_RootText + name).c_str());
            if (!dir)
                continue;
            while (const dirent* entry = readdir(dir)) {
                const std::string sub = entry->d_name;
                // The digit test also drops the ".." entry, which has two characters.
                if (sub.size() == 2 && isdigit(static_cast<unsigned char>(sub[0])) &&
                    isdigit(static_cast<unsigned char>(sub[1])) && !m_SweptFolders.count(name + "/" + sub))
                    m_FoldersToSweep.emplace_back(name, sub);
            }
            closedir(dir);
        }
    }
    for (; folders > 0 && !m_FoldersToSweep.empty(); --folders) {
        // The pair is copied, since pop_back destroys the element.
        const auto [table, sub] = m_FoldersToSweep.back();
        m_FoldersToSweep.pop_back();
        SweepFolder(table, sub);
    }
    // With ten folders listed and four per call, the calls sweep 4, 4 and 2 and return true, true
    // and false; after each true, Run looks at the queue again.
    return !m_FoldersToSweep.empty();
}
