// A scratch collection for the collection tests: real storage files in a
// scratch folder, the program's storage rules, a counting random source and a
// recorder of every call the collection makes into the windows.
#pragma once

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "tests/support/collection_state.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace collectiontest {

// 0, 1, 2, ... so that every stamp is known in advance.
class CountingRandom : public IRandomSource {
public:
    explicit CountingRandom(uint32_t start = 0) : m_Next(start) {}
    uint32_t Next() override { return m_Next++; }
    uint32_t m_Next;
};

// The stamp the counting source gives for its draws from `first` on.
inline int32_t StampFrom(uint32_t first)
{
    uint32_t p = 1;
    for (uint32_t i = 0; i < 4; ++i)
        p *= ((first + i) % 30000u) + 1u;
    return (int32_t)p;
}

// The operations of the system, with the bytes read through them counted.
class CCountingFileOps : public CPosixFileOps {
public:
    long long m_Read = 0;
    ssize_t Read(int fd, void* b, size_t n) override { return Count(CPosixFileOps::Read(fd, b, n)); }
    ssize_t ReadAt(int fd, void* b, size_t n, off_t at) override { return Count(CPosixFileOps::ReadAt(fd, b, n, at)); }

private:
    ssize_t Count(ssize_t got)
    {
        if (got > 0)
            m_Read += got;
        return got;
    }
};

// The system's file operations, cut short at operation number `failAt`
// (counted from 0): that operation fails with EIO (a write first writes half
// its bytes, as a full disk or a crash would). With `crash`, every later
// operation fails too, so nothing is cleaned up, as after a power cut.
class CutFileOps : public CPosixFileOps {
public:
    int failAt = -1;
    bool crash = false;
    int count = 0;
    bool dead = false;
    std::vector<int> openFds;

    ~CutFileOps() override
    {
        for (int fd : openFds)
            CPosixFileOps::Close(fd);
    }
    bool Step()
    {
        if (dead)
            return false;
        if (count++ == failAt) {
            dead = crash;
            errno = EIO;
            return false;
        }
        return true;
    }
    int Open(const std::string& path, int flags, mode_t mode) override
    {
        if (!Step()) return -1;
        const int fd = CPosixFileOps::Open(path, flags, mode);
        if (fd >= 0) openFds.push_back(fd);
        return fd;
    }
    ssize_t Read(int fd, void* b, size_t n) override { return Step() ? CPosixFileOps::Read(fd, b, n) : -1; }
    ssize_t Write(int fd, const void* b, size_t n) override
    {
        if (!Step()) {
            if (!dead || count - 1 == failAt)
                CPosixFileOps::Write(fd, b, n / 2);
            errno = EIO;
            return -1;
        }
        return CPosixFileOps::Write(fd, b, n);
    }
    ssize_t ReadAt(int fd, void* b, size_t n, off_t at) override
    {
        return Step() ? CPosixFileOps::ReadAt(fd, b, n, at) : -1;
    }
    ssize_t WriteAt(int fd, const void* b, size_t n, off_t at) override
    {
        if (!Step()) {
            if (!dead || count - 1 == failAt)
                CPosixFileOps::WriteAt(fd, b, n / 2, at);
            errno = EIO;
            return -1;
        }
        return CPosixFileOps::WriteAt(fd, b, n, at);
    }
    bool SetOwnerAndMode(int fd, uid_t o, gid_t g, mode_t m, bool c) override
    {
        return Step() && CPosixFileOps::SetOwnerAndMode(fd, o, g, m, c);
    }
    bool Truncate(int fd, off_t size) override { return Step() && CPosixFileOps::Truncate(fd, size); }
    bool Link(const std::string& a, const std::string& b) override { return Step() && CPosixFileOps::Link(a, b); }
    bool Sync(int fd) override { return Step() && CPosixFileOps::Sync(fd); }
    bool Close(int fd) override
    {
        if (!Step()) return false;
        openFds.erase(std::remove(openFds.begin(), openFds.end(), fd), openFds.end());
        return CPosixFileOps::Close(fd);
    }
    bool Rename(const std::string& a, const std::string& b) override { return Step() && CPosixFileOps::Rename(a, b); }
    bool SyncFolder(const std::string& f) override { return Step() && CPosixFileOps::SyncFolder(f); }
    bool Remove(const std::string& p) override { return Step() && CPosixFileOps::Remove(p); }
};

struct SeamLog {
    std::vector<std::string> boxes;       // caption + "|" + text
    std::vector<std::string> frames;      // title + "|" + kind
    std::vector<std::string> failures;    // title + "|" + text
    std::vector<std::pair<int, bool>> ownedChanges;
    std::vector<int> videosChanged, fileIcons;
    int reruns = 0;
    int filterStatus = -1;
    int editorWindow = -1;
};

inline std::string S(const wxString& s) { return std::string(s.utf8_str()); }

class CollectionTest : public ::testing::Test {
protected:
    // The scratch folder of a test that acts as another user lies where
    // that user can reach it.
    explicit CollectionTest(testsupport::ScratchReach reach = testsupport::ScratchReach::Owner) : dir(reach) {}

    void SetUp() override
    {
        storage_rules::Install();
        DatabasePersonCount = 500;
        DatabaseMovieCount = 5000;
        CurrentMovie = -1;
        CollectionChanged = false;
        ResetCollectionState();
        for (auto& list : OpenEditorLists)
            list = c4_View();
        m_Random = new CountingRandom;
        SetStampRandom(std::unique_ptr<IRandomSource>(m_Random));
        Seams() = CollectionSeams();
        Seams().ShowMessageBox = [this](const wxString& c, const wxString& t) { log.boxes.push_back(S(c) + "|" + S(t)); };
        Seams().ShowMessageFrame = [this](const wxString& t, int k) { log.frames.push_back(S(t) + "|" + std::to_string(k)); };
        Seams().ShowSaveFailure = [this](const wxString& t, const wxString& x) { log.failures.push_back(S(t) + "|" + S(x)); };
        Seams().MovieFilterStatus = [this] { return log.filterStatus; };
        Seams().RerunMovieFilter = [this] { ++log.reruns; };
        Seams().OwnedStateChanged = [this](int m, bool o) { log.ownedChanges.emplace_back(m, o); };
        Seams().OwnedVideosChanged = [this](int m) { log.videosChanged.push_back(m); };
        Seams().VideoFileIconChanged = [this](int m) { log.fileIcons.push_back(m); };
        Seams().ActiveEditorWindowId = [this] { return log.editorWindow; };
        collection = dir.file("MyReelkeeping.reel");
        working = dir.file("Tmp/working.reel");
    }

    void TearDown() override
    {
        WorkingCopy = c4_Storage();
        CollectionFile = c4_Storage();
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        ResetCollectionState();
        Seams() = CollectionSeams();
        SetStampRandom(nullptr);
        SetFileOps(nullptr);
        CollectionLockTimeoutMs = 5000;
        CollectionSaveFailed = false;
        storage_rules::Uninstall();
    }

    CollectionOpenResult Open(wxString* message = nullptr)
    {
        return OpenCollectionFiles(collection, working, message);
    }

    // Opens a new collection and saves it, so that the collection file exists.
    void MakeSavedCollection()
    {
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        ASSERT_EQ(Save(), SaveResult::Saved);
    }

    SaveResult Save() { return SaveCollectionFiles(collection, working); }

    // Releases the working copy and opens the collection again from its file.
    CollectionOpenResult Reopen(wxString* message = nullptr)
    {
        WorkingCopy = c4_Storage();
        return Open(message);
    }

    // Writes a collection file directly, bypassing the program's opening:
    // `fill` gets the bound views of a fresh storage at the collection path.
    template <typename F>
    void WriteCollectionFile(F&& fill)
    {
        {
            c4_Storage s(collection.c_str(), 1);
            ASSERT_TRUE(s.IsValid());
            BindCollectionViews(s);
            fill();
            ASSERT_TRUE(s.Commit());
        }
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
    }

    // A new movie record with one single video of the media-type row.
    int AddVideo(int movieRow, const char* mediaType, const char* location = "")
    {
        CEditedRecord e = testsupport::NewVideoRecord(movieRow, mediaType, location);
        EXPECT_TRUE(SaveVideoRecord(e));
        return e.m_Elements[0].m_FirstVideo;
    }

    // The edited record of a new pack of the movies, ready to save.
    static CEditedRecord NewPackRecord(const char* name, const std::vector<int>& movies,
                                       const char* mediaType = "DVD R1", const char* location = "")
    {
        CEditedRecord e;
        e.m_StoreMode = kStoreNewPack;
        e.m_IsPack = true;
        e.m_PackName = name;
        e.m_MediaTypeText = mediaType;
        e.m_Location = location;
        e.m_ElementCount = (int)movies.size();
        e.m_Elements.resize(movies.size() + 1);
        for (size_t i = 0; i < movies.size(); ++i)
            e.m_Elements[i + 1].m_Ref = movies[i];
        return e;
    }

    int RecordOf(int movieRow) { return col::RowId(MovieRecordIndex[movieRow]); }

    std::string VideoCounts(int movieRow)
    {
        const char* s = col::VideoMediaCounts(MovieRecord(RecordOf(movieRow)));
        return s ? s : "";
    }
    std::string PackCounts(int movieRow)
    {
        const char* s = col::PackMediaCounts(MovieRecord(RecordOf(movieRow)));
        return s ? s : "";
    }

    // The rows of a movie's owned-video chain.
    std::vector<int> VideoChain(int record)
    {
        std::vector<int> rows;
        int v = col::FirstVideo(MovieRecord(record));
        while (v != 0 && rows.size() < 100000) {
            rows.push_back(v);
            v = col::Next(OwnedVideoTable[v]);
        }
        return rows;
    }

    testsupport::TempDir dir;
    std::string collection, working;
    SeamLog log;
    CountingRandom* m_Random = nullptr;
};

inline std::string Pairs(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += (char)b;
    return s;
}

} // namespace collectiontest
