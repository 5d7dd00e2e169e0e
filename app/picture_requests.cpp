// Picture requests and their queue.
#include "app/picture_requests.h"

#include "app/picture_names.h"

#include <algorithm>

// Checks and takes apart picture request texts, turns their parts into server addresses and cache
// paths, and keeps the queue of waiting requests. Beside the ordered entries the queue keeps two
// tallies, one by kind letter and id and one by kind letter alone, so that questions about pending
// pictures need no walk through the entries. Append, RemoveAll and Clear keep all three in step
// under one lock and then call Changed. A reader takes a Snapshot with its version, works on the
// copy, and hands that version to WaitForChange.
std::atomic<bool> PictureIndexReady{false};

namespace {

// Only the ASCII digits pass, and an empty text fails.
bool AllDigits(const wxString& text)
{
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// The kind letter and id of a request text ("si0000345|" -> "i0000345").
std::wstring PendingKey(const wxString& text)
{
    if (text.length() < 3)
        return std::wstring();
    // The end mark is optional: "si0000345|" has length 10, so end is 9 and eight characters are
    // taken from index 1.
    size_t end = text.EndsWith("|") ? text.length() - 1 : text.length();
    return text.ToStdWstring().substr(1, end - 1);
}

} // namespace

// Writes to parts only after the last check, so a refused text leaves it as it was.
bool ParsePictureRequest(const wxString& text, PictureRequestParts& parts)
{
    if (text.length() < 3 || !text.EndsWith("|"))
        return false;
    const wxUniChar size = text[0], kind = text[1];
    if (size != 's' && size != 'b')
        return false;
    if (kind != 'i' && kind != 'p' && kind != 'c' && kind != 'm' && kind != 'k')
        return false;
    const wxString id = text.Mid(2, text.length() - 3);
    const size_t expected = kind == 'c' ? 14 : 7;
    if (id.length() != expected || !AllDigits(id))
        return false;
    parts.m_Big = size == 'b';
    parts.m_Kind = static_cast<char>(kind.GetValue());
    parts.m_Table = PictureTableOfKind(parts.m_Kind);
    parts.m_Id = id;
    // "bc00003450000012|" gives row 345 and movie row 12; for the other kinds the movie row stays
    // 0.
    long row = 0, movie = 0;
    id.Left(7).ToLong(&row);
    if (kind == 'c')
        id.Mid(7).ToLong(&movie);
    parts.m_Row = static_cast<int>(row);
    parts.m_MovieRow = static_cast<int>(movie);
    return true;
}

int PictureTableOfKind(char kind)
{
    switch (kind) {
    case 'm': return PictureTableVideos;
    case 'k': return PictureTablePacks;
    case 'i': return PictureTableMovies;
    default: return PictureTablePersons;
    }
}

char PictureKindLetter(int table)
{
    switch (table) {
    case PictureTableVideos: return 'm';
    case PictureTablePacks: return 'k';
    case PictureTableMovies: return 'i';
    default: return 'p';
    }
}

// Id "0012345" of a big movie picture gives the base followed by "Items/345/0012345_b.jpg".
wxString PictureRemoteAddress(const wxString& base, const PictureRequestParts& parts)
{
    return base + PictureTableFolder(parts.m_Table) + "/" + parts.m_Id.Mid(4, 3) + "/" + parts.m_Id +
           BigPictureSuffix(parts.m_Big ? PictureBig : PictureSmall) + ".jpg";
}

// The sub-folder is passed explicitly because the default, the id's last two characters, would be
// the movie's for a role picture: "00003450000012" belongs in "45", not "12".
wxString PictureCacheFile(const Path& cacheRoot, const PictureRequestParts& parts)
{
    return GetPictureFileNameIn(cacheRoot, parts.m_Id, parts.m_Table, parts.m_Big ? PictureBig : PictureSmall,
                                parts.m_Id.Mid(5, 2));
}

wxString PictureCacheFileOtherSize(const Path& cacheRoot, const PictureRequestParts& parts)
{
    return GetPictureFileNameIn(cacheRoot, parts.m_Id, parts.m_Table, parts.m_Big ? PictureSmall : PictureBig,
                                parts.m_Id.Mid(5, 2));
}

// The caller must already hold m_Lock, which also guards m_Version.
void PictureRequestQueue::Changed()
{
    ++m_Version;
    m_ChangedSignal.notify_all();
}

void PictureRequestQueue::Append(const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.push_back(Entry{m_NextSerial++, text});
    ++m_PendingCounts[PendingKey(text)];
    // The tally has 128 places, so a kind character beyond ASCII is queued but not counted by
    // kind.
    if (text.length() > 1 && text[1].GetValue() < 128)
        ++m_KindCounts[text[1].GetValue()];
    Changed();
}

int PictureRequestQueue::RemoveAll(const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto gone = std::remove_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.m_Text == text; });
    const int removed = static_cast<int>(m_Entries.end() - gone);
    if (removed == 0)
        return 0;
    m_Entries.erase(gone, m_Entries.end());
    auto it = m_PendingCounts.find(PendingKey(text));
    // Small and big requests share one key, so it goes only when neither size is left.
    if (it != m_PendingCounts.end() && (it->second -= removed) <= 0)
        m_PendingCounts.erase(it);
    if (text.length() > 1 && text[1].GetValue() < 128)
        m_KindCounts[text[1].GetValue()] -= removed;
    Changed();
    return removed;
}

// The serial and version counters run on, so later entries never repeat an earlier serial.
void PictureRequestQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.clear();
    m_PendingCounts.clear();
    std::fill(std::begin(m_KindCounts), std::end(m_KindCounts), 0);
    Changed();
}

// A key is present only while its count is above zero, so finding it is enough. The text must come
// without the end mark.
bool PictureRequestQueue::IsPending(const wxString& kindAndId) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PendingCounts.count(kindAndId.ToStdWstring()) != 0;
}

bool PictureRequestQueue::ContainsKind(char kind) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Where char is signed, a negative letter would index before the array.
    return kind >= 0 && m_KindCounts[static_cast<int>(kind)] > 0;
}

PictureRequestQueue::KindsWaiting PictureRequestQueue::Waiting() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    KindsWaiting w;
    w.m_Empty = m_Entries.empty();
    w.m_Movies = m_KindCounts['i'] > 0;
    w.m_Persons = m_KindCounts['p'] > 0;
    w.m_Roles = m_KindCounts['c'] > 0;
    w.m_Covers = m_KindCounts['m'] > 0 || m_KindCounts['k'] > 0;
    return w;
}

bool PictureRequestQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.empty();
}

size_t PictureRequestQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

wxString PictureRequestQueue::Text() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    wxString out;
    for (const Entry& e : m_Entries)
        out += e.m_Text;
    return out;
}

// Copy and version come from the same locked moment, so a change made after the copy shows as a
// newer version.
std::vector<PictureRequestQueue::Entry> PictureRequestQueue::Snapshot(uint64_t* version) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (version)
        *version = m_Version;
    return m_Entries;
}

uint64_t PictureRequestQueue::Version() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Version;
}

void PictureRequestQueue::WaitForChange(uint64_t seen, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const uint64_t wakes = m_Wakes;
    // The lock is released during the wait. A version that already differs returns at once,
    // whereas a Wake counts only after m_Wakes was read above.
    m_ChangedSignal.wait_for(lock, timeout, [&] { return m_Version != seen || m_Wakes != wakes; });
}

// Leaves the version alone, because the entries did not change.
void PictureRequestQueue::Wake()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    ++m_Wakes;
    m_ChangedSignal.notify_all();
}
