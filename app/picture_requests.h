// Picture requests and the queue that carries them from the windows to the
// picture download thread.
//
// A request is a short text: a size letter ("s" small, "b" big), a kind
// letter ("i" movie, "p" person, "c" a person in one movie, "m" video, "k"
// pack), the id (seven digits; fourteen for "c": the person's, then the
// movie's) and the end mark "|".
//
// Who touches the queue: the windows (GUI thread) append requests and, when
// the thread reports one finished, remove every occurrence of it; they also
// ask whether a picture is pending. The download thread only takes
// snapshots. Every operation holds the queue's lock for its own short work
// only: no drawing, file access or waiting happens under it. Each appended
// entry gets a serial number of its own, so the thread can tell a request
// asked again after its result from the one it already served.
#pragma once

#include "app/paths.h"

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A request text taken apart. Only texts of exactly the form above parse, so
// that nothing but digits of the expected length ever reaches a file name or
// an address.
struct PictureRequestParts {
    bool m_Big = false;
    char m_Kind = 0;   // 'i', 'p', 'c', 'm' or 'k'
    int m_Table = 0;   // PictureTable of the kind
    wxString m_Id;     // 7 digits, 14 for 'c'
    int m_Row = 0;     // the id's number; for 'c' the person's
    int m_MovieRow = 0; // 'c' only: the movie's
};
bool ParsePictureRequest(const wxString& text, PictureRequestParts& parts);

// PictureTable of a kind letter ("m" 0, "k" 1, "i" 2, anything else 3), and
// the letter of a table's own pictures (0 "m", 1 "k", 2 "i", 3 "p").
int PictureTableOfKind(char kind);
char PictureKindLetter(int table);

// The address on a picture server: the base (ending in "RivuzoDev/"), the
// table's folder, "/", the id's 5th to 7th characters, "/", the id, "_b" for
// a big picture and ".jpg".
wxString PictureRemoteAddress(const wxString& base, const PictureRequestParts& parts);
// The cache file below the cache root: the table's folder, the id's 6th and
// 7th characters, the file name of GetPictureFileName.
wxString PictureCacheFile(const Path& cacheRoot, const PictureRequestParts& parts);
// The same picture in the other size.
wxString PictureCacheFileOtherSize(const Path& cacheRoot, const PictureRequestParts& parts);

class PictureRequestQueue {
public:
    struct Entry {
        uint64_t m_Serial;
        wxString m_Text;
    };

    // Appends a request; `text` ends with "|" (QueuePictureRequest adds it).
    void Append(const wxString& text);
    // Removes every occurrence of a request; returns how many went.
    int RemoveAll(const wxString& text);
    void Clear();

    // True when the queue holds the kind letter followed by the id ("i0000345"),
    // whatever the size letter.
    bool IsPending(const wxString& kindAndId) const;
    // True when some request has this kind letter.
    bool ContainsKind(char kind) const;
    bool IsEmpty() const;
    size_t Size() const;
    // The requests one after the other, as one text.
    wxString Text() const;

    // What the queue timer's tick needs, under one lock: whether the queue is
    // empty and which kinds wait.
    struct KindsWaiting {
        bool m_Empty = true;
        bool m_Movies = false;  // "i"
        bool m_Persons = false; // "p"
        bool m_Roles = false;   // "c"
        bool m_Covers = false;  // "m" or "k"
    };
    KindsWaiting Waiting() const;

    // A copy of the entries (the download thread's pass) and the version it
    // was taken at; the version grows with every change.
    std::vector<Entry> Snapshot(uint64_t* version = nullptr) const;
    uint64_t Version() const;
    // Waits until the version differs from `seen`, Wake() is called, or the
    // time is up.
    void WaitForChange(uint64_t seen, std::chrono::milliseconds timeout) const;
    void Wake();

private:
    void Changed();

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_ChangedSignal;
    std::vector<Entry> m_Entries;
    std::unordered_map<std::wstring, int> m_PendingCounts; // kind letter + id
    int m_KindCounts[128] = {};
    uint64_t m_NextSerial = 1;
    uint64_t m_Version = 0;
    uint64_t m_Wakes = 0;
};

// Set by the probe (services/) once the picture index is loaded; stays set.
// The windows read it to know whether a missing picture can be asked for.
extern std::atomic<bool> PictureIndexReady;
