// The disk scan's folder walk and recording.
#include "services/scan_walk.h"

#include "app/collection.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/textkeys.h"
#include "services/scan_match.h"
#include "app/utf8.h"
#include "services/scan_report.h"
#include "platform/toolkit_environment.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Said after a name that is not UTF-8 where the user's locale writes names
// in another character set: file names are read as UTF-8 in every locale.
wxString LocaleNote()
{
    const wxString locale = NonUtf8LocaleName();
    return locale.empty() ? wxString()
                          : ": file names are read as UTF-8 in every locale, and this one, " + locale +
                                ", writes names in a character set of its own";
}

// How many outcomes a worker may be ahead of the window before it waits.
constexpr size_t kQueueLimit = 4096;

// How many folder entries one unit of listing reads before the deadline is
// looked at again.
constexpr int kEntriesPerUnit = 64;

std::string LocationKey(const wxString& path)
{
    // The buffer lives in the text it came from: that text must outlive it.
    const wxString lowered = LowerAsciiLetters(path);
    const wxScopedCharBuffer utf8 = lowered.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString ReasonText(int error) { return wxString(std::strerror(error), wxConvLocal); }

wxString MovieReportText(int movieRow)
{
    c4_RowRef movie = MovieTable[movieRow];
    wxString text = latin1::ToWx(static_cast<const char*>(col::Title(movie)));
    const wxString second = latin1::ToWx(static_cast<const char*>(col::SecondTitle(movie)));
    if (!second.empty())
        text += " <" + second + ">";
    text = DisplayTitle(text);
    const int year = col::Year(movie);
    if (year != 0)
        text += wxString::Format(" (%d)\n\n", year);
    else
        text += "????\n\n";
    return text;
}

} // namespace

const std::vector<wxString>& ScanExtensions()
{
    static const std::vector<wxString> extensions = {"ts",  "rm",  "avi", "mov", "mp4",  "wmv",  "mpg",  "iso",
                                                     "mkv", "m4v", "flv", "ogg", "ogm",  "263",  "264",  "vp3",
                                                     "mpeg", "divx", "xvid", "rmvb", "vob", "ifo"};
    return extensions;
}

bool IsScanExtension(const wxString& extension)
{
    const wxString lowered = LowerAsciiLetters(extension);
    const std::vector<wxString>& all = ScanExtensions();
    return std::find(all.begin(), all.end(), lowered) != all.end();
}

wxString LowerAsciiLetters(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        out += (c >= 'A' && c <= 'Z') ? wxUniChar(c.GetValue() + ('a' - 'A')) : c;
    }
    return out;
}

wxString DiscTagOfFolder(const wxString& path)
{
    wxString lowered = LowerAsciiLetters(path);
    while (lowered.length() > 1 && lowered.EndsWith("/"))
        lowered.RemoveLast();
    if (lowered.EndsWith("video_ts"))
        return "VIDEO_TS";
    if (lowered.EndsWith("bdmv"))
        return "BDMV";
    if (lowered.EndsWith("avchd"))
        return "AVCHD";
    return wxString();
}

wxString JoinScanPath(const wxString& folder, const wxString& name)
{
    if (folder.EndsWith("/"))
        return folder + name;
    return folder + "/" + name;
}

namespace {

// "Disc 1", "DVD2", "cd_1": a folder that only numbers a disc of a set.
bool IsDiscNumberName(const wxString& name)
{
    wxString compact;
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it)
        if (*it != ' ' && *it != '_' && *it != '-' && *it != '.')
            compact += *it;
    compact = LowerAsciiLetters(compact);
    for (const char* word : {"disc", "disk", "dvd", "cd"}) {
        wxString digits;
        if (compact.StartsWith(word, &digits) && !digits.empty() && digits.length() <= 2 &&
            digits.find_first_not_of("0123456789") == wxString::npos)
            return true;
    }
    return false;
}

} // namespace

wxString DiscItemName(const wxString& discPath)
{
    wxString path = discPath;
    while (path.length() > 1 && path.EndsWith("/"))
        path.RemoveLast();
    const int slash = path.Find('/', true);
    if (slash == wxNOT_FOUND)
        return wxString();
    wxString parent = path.Left(static_cast<size_t>(slash));
    const int before = parent.Find('/', true);
    const wxString name = before == wxNOT_FOUND ? parent : parent.Mid(static_cast<size_t>(before) + 1);
    // A set's disc in a folder of its own below the film's: named by both.
    if (before != wxNOT_FOUND && IsDiscNumberName(name)) {
        const wxString above = DiscItemName(parent);
        if (!above.empty())
            return above + " " + name;
    }
    return name;
}

wxString RecentLanguageItem()
{
    int row = 0;
    if (CollectionInfoView.GetSize() > kInfoRecentLanguagesRow)
        row = col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]);
    if (row < 0 || row >= UserLanguageTable.GetSize())
        row = 0;
    wxString text;
    if (row < UserLanguageTable.GetSize())
        text = latin1::ToWx(static_cast<const char*>(col::Text(UserLanguageTable[row])));
    return text + wxUniChar(0xA4);
}

wxString ScanItemUnstorableReason(const ScanItem& item)
{
    if (HoldsControlCharacter(item.m_Path))
        return "the path holds a control character, which a recorded location must not hold";
    if (HoldsDirectionOverride(item.m_Path))
        return "the path holds a character that turns the direction of the text round, which a recorded "
               "location must not hold";
    if (!TextIsStorable(item.m_Path) || !TextIsStorable(item.MediaType()))
        return "the collection cannot store the characters of this path";
    return wxString();
}

bool RecordScannedVideo(const ScanItem& item, int movieRow, wxString* why)
{
    // A record of its own: the video editor's buffer may belong to an
    // editor that is open meanwhile.
    CEditedRecord e;
    e.m_StoreMode = kStoreNewVideo;
    e.m_IsPack = false;
    e.m_Location = item.m_Path;
    e.m_SeasonsText = wxString(); // a file's name tells no seasons
    e.m_MediaTypeText = item.MediaType();
    e.m_DiscCount = 1;
    e.m_ElementCount = 0;
    CEditedElement element;
    element.m_Ref = movieRow;
    element.m_LanguageValues = RecentLanguageItem();
    e.m_Elements.push_back(element);
    e.m_OpeningElements.push_back(CEditedElement());
    const wxString unstorable = ScanItemUnstorableReason(item);
    if (!unstorable.empty()) {
        if (why)
            *why = unstorable;
        return false;
    }
    if (!SaveVideoRecord(e)) {
        if (why)
            *why = "the movie could not be recorded in the collection";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

struct CScanWalk::MatcherHolder {
    ScanMatcher m_Matcher;
};

struct CScanWalk::Listing {
    // A file of the folder, and why it can be no video when it cannot.
    struct File {
        wxString m_Name;
        wxString m_Refusal;
        bool m_Undecodable = false; // m_Name is the report's text of a name that is not UTF-8
        bool operator<(const File& o) const { return m_Name < o.m_Name; }
    };
    DIR* m_Dir = nullptr;
    wxString m_Folder;
    std::vector<File> m_Files;
    std::vector<wxString> m_Subfolders;
    ~Listing()
    {
        if (m_Dir)
            closedir(m_Dir);
    }
};

CScanWalk::CScanWalk(const wxString& folder, bool includeSubfolders, bool preview, ScanWalkLinks links,
                     std::function<void(ScanOutcome&&)> sink)
    : m_Chosen(folder), m_Current(folder), m_IncludeSubfolders(includeSubfolders), m_Preview(preview),
      m_Links(std::move(links)), m_Sink(std::move(sink))
{
    // Once per scan: the test of every item then costs one look-up.
    const int rows = OwnedVideoTable.GetSize();
    m_RecordedLocations.reserve(static_cast<size_t>(rows) * 2 + 16);
    for (int r = 0; r < rows; ++r) {
        const char* location = col::Location(OwnedVideoTable[r]);
        if (location && *location)
            m_RecordedLocations.insert(LocationKey(latin1::ToWx(location)));
    }
    if (!m_Links.m_Match) {
        m_Matcher = std::make_unique<MatcherHolder>();
        MatcherHolder* holder = m_Matcher.get();
        m_Links.m_Match = [holder](const wxString& name) { return holder->m_Matcher.Match(name); };
    }
}

CScanWalk::~CScanWalk() = default;

void CScanWalk::RunToEnd()
{
    while (Step(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) {
    }
}

bool CScanWalk::Step(std::chrono::steady_clock::time_point deadline)
{
    if (m_Ended)
        return false;
    if (!m_Started) {
        m_Started = true;
        if (m_AbortRequested) {
            m_Ended = true;
            ReleaseMatcher();
            return false;
        }
        m_WorkList.push_back(m_Chosen);
        StartNextFolder();
    }
    while (!m_Ended) {
        if (m_StopNow) {
            m_Listing.reset();
            m_Ended = true;
            break;
        }
        if (m_Listing) {
            ListSome(kEntriesPerUnit);
        } else if (m_NextItem < m_Items.size()) {
            HandleItem(m_Items[m_NextItem++]);
        } else if (!m_IncludeSubfolders || m_AbortRequested || m_NextFolder >= m_WorkList.size()) {
            // An abort takes effect here, between two folders: the folder
            // in hand is always finished.
            m_Ended = true;
        } else {
            StartNextFolder();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (m_Ended)
        ReleaseMatcher();
    return !m_Ended;
}

void CScanWalk::ReleaseMatcher()
{
    // The matcher's facts of every title it looked at (tens of megabytes on
    // a large database) serve this walk alone.
    if (!m_Matcher)
        return;
    m_Links.m_Match = nullptr;
    m_Matcher.reset();
}

bool CScanWalk::SeenFolder(dev_t device, ino_t inode) { return !m_SeenFolders.insert({device, inode}).second; }

void CScanWalk::NoteUnreadable(const wxString& folder, int error)
{
    ScanOutcome note;
    note.m_Kind = ScanOutcome::FolderNote;
    note.m_Item.m_Path = folder;
    note.m_Reason = "this folder could not be read: " + ReasonText(error);
    Emit(std::move(note));
}

void CScanWalk::StartNextFolder()
{
    m_Items.clear();
    m_NextItem = 0;
    if (m_NextFolder >= m_WorkList.size())
        return;
    const wxString folder = m_WorkList[m_NextFolder++];
    m_Current = folder;
    const wxString tag = DiscTagOfFolder(folder);
    if (!tag.empty()) {
        // A disc is one video: none of its files or subfolders is listed.
        ScanItem disc;
        disc.m_Path = folder;
        disc.m_Name = DiscItemName(folder);
        disc.m_DiscTag = tag;
        m_Items.push_back(disc);
        return;
    }
    DIR* dir = opendir(folder.fn_str());
    if (!dir) {
        NoteUnreadable(folder, errno);
        return;
    }
    struct stat st;
    if (fstat(dirfd(dir), &st) == 0 && SeenFolder(st.st_dev, st.st_ino)) {
        closedir(dir);
        return;
    }
    m_Listing = std::make_unique<Listing>();
    m_Listing->m_Dir = dir;
    m_Listing->m_Folder = folder;
}

void CScanWalk::ListSome(int entries)
{
    Listing& listing = *m_Listing;
    const int fd = dirfd(listing.m_Dir);
    for (int n = 0; n < entries; ++n) {
        errno = 0;
        struct dirent* entry = readdir(listing.m_Dir);
        if (!entry) {
            if (errno != 0)
                NoteUnreadable(listing.m_Folder, errno);
            EndListing();
            return;
        }
        const char* raw = entry->d_name;
        // Hidden entries, and the folder itself and its parent.
        if (raw[0] == '.')
            continue;
        // Strict UTF-8 first: the toolkit's lenient decoding lets through
        // code points it cannot encode again, and would list other bytes
        // than the name's.
        wxString name = utf8::IsStrict(raw, std::strlen(raw)) ? wxString(raw, *wxConvFileName) : wxString();
        wxString refusal;
        const bool undecodable = name.empty();
        if (undecodable) {
            // Listed with its bytes as they are: no other text stands for it.
            name = UndecodableNameText(raw);
            refusal = "its name is not valid UTF-8 text" + LocaleNote();
        }
        const auto listFile = [&listing, &name, undecodable](const wxString& why) {
            listing.m_Files.push_back({name, why, undecodable});
        };
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since the listing
            if (S_ISLNK(st.st_mode)) {
                // A link to a file is that file; a link to a folder is never
                // walked (one pointing back up would never end). A link that
                // leads nowhere is listed with the reason (when its name is
                // a video's), and never opened.
                if (fstatat(fd, raw, &st, 0) != 0) {
                    const int error = errno;
                    listFile(error == ENOENT ? wxString("a broken link: what it points to does not exist")
                             : error == ELOOP ? wxString("a link that leads round in a loop")
                                              : "a link that cannot be followed: " + ReasonText(error));
                    continue;
                }
                if (S_ISDIR(st.st_mode))
                    continue;
                if (!S_ISREG(st.st_mode)) {
                    listFile("a link to something that is not a regular file");
                    continue;
                }
                type = DT_REG;
            } else {
                type = S_ISDIR(st.st_mode)    ? DT_DIR
                       : S_ISREG(st.st_mode)  ? DT_REG
                       : S_ISFIFO(st.st_mode) ? DT_FIFO
                       : S_ISCHR(st.st_mode)  ? DT_CHR
                       : S_ISBLK(st.st_mode)  ? DT_BLK
                       : S_ISSOCK(st.st_mode) ? DT_SOCK
                                              : DT_UNKNOWN;
            }
        }
        if (type == DT_DIR) {
            if (refusal.empty()) {
                listing.m_Subfolders.push_back(name);
            } else if (m_IncludeSubfolders) {
                ScanOutcome note;
                note.m_Kind = ScanOutcome::FolderNote;
                note.m_Item.m_Path = JoinScanPath(listing.m_Folder, name);
                note.m_Item.m_ReportPath = JoinScanPath(ReportPathText(listing.m_Folder), name);
                note.m_Reason = "this folder's name is not valid UTF-8 text, and it was not walked" + LocaleNote();
                Emit(std::move(note));
            }
        } else if (type == DT_REG) {
            listFile(refusal);
        } else {
            const char* what = type == DT_FIFO ? "a pipe" : type == DT_SOCK ? "a socket"
                               : type == DT_CHR || type == DT_BLK ? "a device" : "of no known kind";
            listFile(wxString("not a regular file but ") + what);
        }
    }
}

void CScanWalk::EndListing()
{
    std::unique_ptr<Listing> listing = std::move(m_Listing);
    ++m_FoldersListed;
    // The system lists a folder in no useful order: by name, the report
    // reads as the folder does in a file manager, and every run alike.
    std::sort(listing->m_Files.begin(), listing->m_Files.end());
    std::sort(listing->m_Subfolders.begin(), listing->m_Subfolders.end());
    m_Items.clear();
    m_NextItem = 0;
    m_Items.reserve(listing->m_Files.size());
    for (const Listing::File& listed : listing->m_Files) {
        const wxString& file = listed.m_Name;
        ScanItem item;
        item.m_Path = JoinScanPath(listing->m_Folder, file);
        item.m_Refusal = listed.m_Refusal;
        if (listed.m_Undecodable)
            item.m_ReportPath = JoinScanPath(ReportPathText(listing->m_Folder), file);
        const int dot = file.Find('.', true);
        if (dot == wxNOT_FOUND) {
            item.m_Name = file;
        } else {
            item.m_Name = file.Left(static_cast<size_t>(dot));
            item.m_Extension = LowerAsciiLetters(file.Mid(static_cast<size_t>(dot) + 1));
        }
        m_Items.push_back(item);
    }
    if (m_IncludeSubfolders)
        for (const wxString& sub : listing->m_Subfolders)
            m_WorkList.push_back(JoinScanPath(listing->m_Folder, sub));
}

void CScanWalk::Emit(ScanOutcome&& outcome)
{
    outcome.m_Folder = m_NextFolder > 0 ? m_NextFolder - 1 : 0;
    if (m_Sink)
        m_Sink(std::move(outcome));
    else
        m_Tally.Apply(outcome, m_Preview, m_Links.m_Record);
}

ScanCounts CScanWalk::Counts() const
{
    ScanCounts counts = m_Tally.m_Counts;
    counts.m_Examined = m_Examined;
    return counts;
}

void CScanWalk::HandleItem(const ScanItem& item)
{
    ++m_Examined;
    ScanOutcome outcome;
    outcome.m_Item = item;
    const std::string key = LocationKey(item.m_Path);
    if (m_RecordedLocations.count(key)) {
        outcome.m_Kind = ScanOutcome::Already;
        Emit(std::move(outcome));
        return;
    }
    if (!item.IsDisc() && !IsScanExtension(item.m_Extension))
        return;
    if (!item.m_Refusal.empty() || HoldsControlCharacter(item.m_Path)) {
        // Whatever the name would match, such a path is never recorded.
        outcome.m_Kind = ScanOutcome::NotStorable;
        outcome.m_Reason = !item.m_Refusal.empty() ? item.m_Refusal : ScanItemUnstorableReason(item);
        Emit(std::move(outcome));
        return;
    }
    // A file deleted or moved since its folder was listed is no video of
    // the user's any more.
    struct stat st;
    if (stat(item.m_Path.fn_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return;
        // Listed but not reachable (a folder that may be listed but not
        // entered): the user must learn why the file was left out.
        outcome.m_Kind = ScanOutcome::NotStorable;
        outcome.m_Reason = "this file could not be read: " + ReasonText(error);
        Emit(std::move(outcome));
        return;
    }
    if (item.IsDisc() ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        // Changed since the listing (a file become a pipe): never opened.
        outcome.m_Kind = ScanOutcome::NotStorable;
        outcome.m_Reason = item.IsDisc() ? "not a folder any more" : "not a regular file";
        Emit(std::move(outcome));
        return;
    }
    // The scan's own matcher also says why a name gave no movie, when it
    // can, and learns that a disc folder's name stands for a bought disc.
    ScanMatchNote note;
    int movie = 0;
    if (item.m_Name.empty())
        note.m_Reason = "a disc folder with no folder above it whose name could tell its movie";
    else
        movie = m_Matcher ? m_Matcher->m_Matcher.Match(item.m_Name, &note,
                                                       item.IsDisc() ? ScannedNameSource::DiscFolder
                                                                     : ScannedNameSource::File)
                          : m_Links.m_Match(item.m_Name);
    if (movie <= 0 || movie >= MovieTable.GetSize()) {
        outcome.m_Kind = ScanOutcome::NoMovie;
        // A matcher of the caller's own says no more than that.
        outcome.m_Reason = note.m_Reason.empty() ? wxString(ScanNoTitleReason) : note.m_Reason;
        Emit(std::move(outcome));
        return;
    }
    const wxString why = ScanItemUnstorableReason(item);
    if (!why.empty()) {
        // A preview says what the real scan would do.
        outcome.m_Kind = ScanOutcome::NotStorable;
        outcome.m_Reason = why;
        Emit(std::move(outcome));
        return;
    }
    // What this scan adds counts as recorded for the rest of it, in a
    // preview as in a real scan, so that both count alike.
    m_RecordedLocations.insert(key);
    outcome.m_Kind = ScanOutcome::Matched;
    outcome.m_Movie = movie;
    Emit(std::move(outcome));
}

// ---------------------------------------------------------------------------

void CScanTally::Apply(const ScanOutcome& outcome, bool preview,
                       const std::function<bool(const ScanItem&, int, wxString*)>& record)
{
    // A name could hold line feeds that make lines of their own.
    const ScanItem& item = outcome.m_Item;
    const wxString path = item.m_ReportPath.empty() ? ReportPathText(item.m_Path) : item.m_ReportPath;
    switch (outcome.m_Kind) {
    case ScanOutcome::Already: ++m_Counts.m_Already; return;
    case ScanOutcome::NoMovie:
    case ScanOutcome::NotStorable:
        // Every file that cannot be added says why.
        ++m_Counts.m_Failed;
        m_NotAddedText += path + "  (" + (outcome.m_Reason.empty() ? wxString(ScanNoTitleReason) : outcome.m_Reason) +
                          ")\n";
        return;
    case ScanOutcome::FolderNote: m_NotAddedText += path + "  (" + outcome.m_Reason + ")\n"; return;
    case ScanOutcome::Matched: break;
    }
    if (!preview) {
        wxString why;
        if (!(record ? record(outcome.m_Item, outcome.m_Movie, &why)
                     : RecordScannedVideo(outcome.m_Item, outcome.m_Movie, &why))) {
            ++m_Counts.m_Failed;
            m_NotAddedText += path + "  (" + why + ")\n";
            return;
        }
        ++m_Recorded;
        m_RecordedMovies.push_back(outcome.m_Movie);
    }
    m_AddedText += path + "\n=> " + MovieReportText(outcome.m_Movie);
    ++m_Counts.m_Added;
}

// ---------------------------------------------------------------------------

CScanWorker::CScanWorker(const wxString& folder, bool includeSubfolders, bool preview, ScanWalkLinks links)
    : m_Chosen(folder), m_Preview(preview), m_Record(links.m_Record)
{
    if (!m_Record)
        m_Record = RecordScannedVideo;
    links.m_Record = nullptr; // recording is the GUI thread's, in Drain
    m_Walk = std::make_unique<CScanWalk>(folder, includeSubfolders, preview, std::move(links),
                                         [this](ScanOutcome&& outcome) {
                                             std::unique_lock<std::mutex> lock(m_Mutex);
                                             m_Room.wait(lock, [this] {
                                                 return m_Queue.size() < kQueueLimit || m_Stopping;
                                             });
                                             if (!m_Stopping)
                                                 m_Queue.push_back(std::move(outcome));
                                         });
    m_Current = folder;
}

CScanWorker::~CScanWorker()
{
    StopNow();
    Join();
}

void CScanWorker::RequestAbort()
{
    m_Aborted = true;
    m_Walk->RequestAbort();
}

void CScanWorker::StopNow()
{
    m_Stopped = true;
    m_Walk->StopNow();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = true;
    m_Queue.clear();
    m_Room.notify_all();
}

void CScanWorker::Start()
{
    if (!m_Thread.joinable())
        m_Thread = std::thread([this] { Run(); });
}

void CScanWorker::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void CScanWorker::Run()
{
    // Below the GUI thread: on a busy machine the window's paints and the
    // recording come first, the walk takes what is left.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
    // Published every few milliseconds: the window shows where the walk is.
    bool more = true;
    while (more) {
        more = m_Walk->Step(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Current = m_Walk->CurrentFolder();
        m_Examined = m_Walk->Examined();
        m_FoldersListed = m_Walk->FoldersListed();
    }
    // The walk's matcher is freed: its pages go back to the system rather
    // than stay with the allocator's arena of the workers, unused until the
    // next scan.
    malloc_trim(0);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Ended = true;
}

bool CScanWorker::Drain(const std::function<bool()>& timeIsUp)
{
    for (;;) {
        ScanOutcome outcome;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stopped)
                m_Queue.clear();
            if (m_Aborted) {
                // The user saw the scan in this folder: it is finished, what
                // the worker found beyond it goes.
                while (!m_Queue.empty() && m_Queue.back().m_Folder > m_AppliedFolder)
                    m_Queue.pop_back();
            }
            if (m_Queue.empty())
                return m_Ended;
            outcome = std::move(m_Queue.front());
            m_Queue.pop_front();
            m_Room.notify_all();
        }
        m_AppliedFolder = outcome.m_Folder;
        m_Tally.Apply(outcome, m_Preview, m_Record);
        if (timeIsUp()) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Ended && m_Queue.empty();
        }
    }
}

wxString CScanWorker::CurrentFolder()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Current;
}

unsigned int CScanWorker::Examined()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Examined;
}

size_t CScanWorker::FoldersListed()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_FoldersListed;
}
