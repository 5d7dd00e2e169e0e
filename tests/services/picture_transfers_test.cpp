// The picture download engine against the loopback server: ten at a time,
// every request served once, failures reported, and nothing a server sends
// reaching the cache unless it is a whole picture.
#include "services/picture_transfers.h"
#include "services/leftovers.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs the engine on a thread of its own, as the picture thread does; the
// reports are collected, and removed from the queue as the main window does
// unless `removeReported` is false.
class Transfers : public ::testing::Test {
protected:
    // Fills the settings but builds no engine, so a test can still change limits or
    // `m_RemoveReported` before it calls StartEngine.
    void SetUp() override
    {
        m_Settings.m_BaseUrl = wxString::FromUTF8(m_Server.Url("/RivuzoDev/"));
        m_Settings.m_CacheRoot = wxString::FromUTF8(m_Dir.path());
        m_Settings.m_Limits = picturetest::ShortLimits();
    }
    // Also covers a test that a failed ASSERT left early: destroying a `std::thread` that is still
    // joinable would terminate the whole test program.
    void TearDown() override { StopEngine(); }

    // Call it once the settings are final. Requests may be queued before or after, as the engine
    // works on the same `m_Queue` the test appends to.
    void StartEngine()
    {
        // Runs on the engine's thread. The report is stored and the request removed under one hold
        // of `m_Lock`, so a test woken by WaitForReports finds the reported request already out of
        // the queue. Returning true keeps the engine running;
        // a_report_nobody_hears_ends_the_engine shows the effect of false.
        m_Engine = std::make_unique<PictureTransfers>(m_Settings, m_Queue, [this](int id, const wxString& request) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Reports.emplace_back(id, request);
            if (m_RemoveReported)
                m_Queue.RemoveAll(request);
            m_Changed.notify_all();
            return true;
        });
        m_Thread = std::thread([this] { m_Engine->Run({}); });
    }
    // May be called twice: a test stops the engine itself to look at the result, and TearDown then
    // finds `m_Engine` null and returns.
    void StopEngine()
    {
        if (!m_Engine)
            return;
        // The order matters. Stop makes Run return, so a join placed first would wait on an engine
        // still running, and the engine may be destroyed only after the join because the thread
        // calls through `m_Engine`.
        m_Engine->Stop();
        m_Thread.join();
        m_Engine.reset();
    }
    // `n` is the total since the test began, not the number of new reports: after a wait for 1,
    // the next report is awaited with 2. Returns false on timeout, and true at once if enough
    // reports are already there.
    bool WaitForReports(size_t n, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, timeout, [&] { return m_Reports.size() >= n; });
    }
    // Hands out a copy, so callers can loop over it without holding the lock while the engine adds
    // more.
    std::vector<std::pair<int, wxString>> Reports()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Reports;
    }
    // Gives the first report for that exact text: 1 for a stored picture, 0 for a failure, -1 if
    // none came. A test expecting 0 therefore also proves that a report was made.
    int ReportOf(const wxString& request)
    {
        for (auto& [id, text] : Reports())
            if (text == request)
                return id;
        return -1;
    }
    std::string Cached(const std::string& relative) const { return m_Dir.file(relative); }
    // No temporary file anywhere in the cache.
    bool CacheHoldsOnlyPictures() const
    {
        // The extension is what follows the last dot, so a temporary name such as
        // 0012345.jpg.wBJx9A yields .wBJx9A and is caught. Folders are skipped, and the contents
        // of .jpg files are not looked at.
        for (const auto& e : fs::recursive_directory_iterator(m_Dir.path()))
            if (e.is_regular_file() && e.path().extension() != ".jpg")
                return false;
        return true;
    }

    HttpTestServer m_Server;
    testsupport::TempDir m_Dir;
    PictureTransferSettings m_Settings;
    // Shared by the test's thread and the engine's thread. Declared before `m_Engine`, so it is
    // destroyed after it.
    PictureRequestQueue m_Queue;
    std::unique_ptr<PictureTransfers> m_Engine;
    std::thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    // Guarded by `m_Lock`, in the order the reports came. The int is 1 for success and 0 for
    // failure.
    std::vector<std::pair<int, wxString>> m_Reports;
    // The callback reads it on the engine's thread, so set it before StartEngine; starting the
    // thread is what makes the new value visible there.
    bool m_RemoveReported = true;
};

// Builds the request for a small movie picture: size letter, kind letter, seven padded digits and
// the end mark. Row 7 gives si0000007|.
wxString MovieRequest(int row) { return wxString::Format("si%07d|", row); }
// The server's folder is the last three of the seven digits: row 12345 becomes 0012345, folder
// 345, so the path ends in Items/345/0012345.jpg.
std::string MoviePath(int row)
{
    // Seven digits and the closing null fill the buffer exactly, so a row above 9999999 would be
    // cut short.
    char id[8];
    snprintf(id, sizeof id, "%07d", row);
    return std::string("/RivuzoDev/Items/") + std::string(id).substr(4, 3) + "/" + id + ".jpg";
}

} // namespace

TEST(PictureRequests, only_well_formed_requests_parse)
{
    // For a role the first seven digits are the person's row and the last seven the movie's:
    // 00006780000345 gives 678 and 345. Other kinds leave the movie row at 0.
    struct Case {
        const char* text;
        bool ok;
        char kind;
        bool big;
        int row, movie;
    } cases[] = {
        {"si0000345|", true, 'i', false, 345, 0},
        {"bp1234567|", true, 'p', true, 1234567, 0},
        {"sc00006780000345|", true, 'c', false, 678, 345},
        {"sm0000001|", true, 'm', false, 1, 0},
        {"bk0000002|", true, 'k', true, 2, 0},
        {"si0000345", false, 0, false, 0, 0},        // no end mark
        {"xi0000345|", false, 0, false, 0, 0},       // size letter
        {"sz0000345|", false, 0, false, 0, 0},       // kind letter
        {"si000034|", false, 0, false, 0, 0},        // six digits
        {"sc0000678|", false, 0, false, 0, 0},       // a role needs fourteen
        {"si../../x|", false, 0, false, 0, 0},       // not digits
        {"si00003/5|", false, 0, false, 0, 0},
        {"", false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PictureRequestParts parts;
        ASSERT_EQ(ParsePictureRequest(c.text, parts), c.ok);
        // What `parts` holds after a refused text is not checked, so callers must not count on it.
        if (!c.ok)
            continue;
        EXPECT_EQ(parts.m_Kind, c.kind);
        EXPECT_EQ(parts.m_Big, c.big);
        EXPECT_EQ(parts.m_Row, c.row);
        EXPECT_EQ(parts.m_MovieRow, c.movie);
    }
}

TEST(PictureRequests, remote_and_cache_names_follow_the_id)
{
    // Server and cache split their folders differently: the server by the last three digits of the
    // row, the cache by the last two. Row 12345 is thus under 345 remotely and under 45 locally. A
    // role uses the person's digits for both, 678 and 78.
    PictureRequestParts big, role, pack;
    ASSERT_TRUE(ParsePictureRequest("bi0012345|", big));
    ASSERT_TRUE(ParsePictureRequest("sc00006780000345|", role));
    ASSERT_TRUE(ParsePictureRequest("sk0000077|", pack));
    const Path root("/cache");
    EXPECT_EQ(PictureRemoteAddress("http://h/RivuzoDev/", big), "http://h/RivuzoDev/Items/345/0012345_b.jpg");
    EXPECT_EQ(PictureCacheFile(root, big), "/cache/Items/45/0012345_b.jpg");
    EXPECT_EQ(PictureCacheFileOtherSize(root, big), "/cache/Items/45/0012345.jpg");
    EXPECT_EQ(PictureRemoteAddress("http://h/RivuzoDev/", role), "http://h/RivuzoDev/Persons/678/00006780000345.jpg");
    EXPECT_EQ(PictureCacheFile(root, role), "/cache/Persons/78/00006780000345.jpg");
    EXPECT_EQ(PictureRemoteAddress("http://h/RivuzoDev/", pack), "http://h/RivuzoDev/MediaPacks/077/0000077.jpg");
}

TEST(PictureRequests, pending_looks_at_kind_and_id_whatever_the_size)
{
    PictureRequestQueue queue;
    queue.Append("si0000345|");
    queue.Append("bi0000345|");
    queue.Append("bi0000345|");
    queue.Append("sp0000345|");
    // The key is the kind letter and the digits, without size letter or end mark, so the small and
    // the big request for one picture both answer to it.
    EXPECT_TRUE(queue.IsPending("i0000345"));
    EXPECT_TRUE(queue.ContainsKind('p'));
    EXPECT_FALSE(queue.ContainsKind('c'));
    // Removal, unlike IsPending, compares the whole text with its size letter. Both copies of the
    // big request go and the small one stays, which keeps the picture pending.
    EXPECT_EQ(queue.RemoveAll("bi0000345|"), 2);
    EXPECT_TRUE(queue.IsPending("i0000345"));
    EXPECT_EQ(queue.RemoveAll("si0000345|"), 1);
    EXPECT_FALSE(queue.IsPending("i0000345"));
    EXPECT_EQ(queue.Text(), "sp0000345|");
}

TEST(PictureRequests, a_whole_jpeg_within_the_limits_passes_the_check)
{
    // Both limits are inclusive or nearly tested at the edge: 4000 pixels a side pass and 4001
    // fail on either side, and the oversized file is the valid small picture padded with zeros
    // past 5 MB, so only its length can condemn it.
    testsupport::TempDir dir;
    std::string small = picturetest::SmallJpeg();
    struct Case {
        const char* tag;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"the small fixture", small, true},
        {"the big fixture", picturetest::BigJpeg(), true},
        {"4000 x 4000", picturetest::JpegClaiming(4000, 4000), true},
        {"4001 wide", picturetest::JpegClaiming(4001, 10), false},
        {"4001 high", picturetest::JpegClaiming(10, 4001), false},
        {"cut short", small.substr(0, small.size() - 40), false},
        {"an HTML page", "<html>no</html>", false},
        {"a PNG", "\x89PNG\r\n\x1a\n0000000000000", false},
        {"over 5 MB", small + std::string(5 * 1024 * 1024, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The same file is overwritten for each case, so a verdict must come from the bytes and
        // not from the name, which ends in .jpg throughout.
        testsupport::WriteFile(dir.file("p.jpg"), c.bytes);
        wxString why;
        EXPECT_EQ(CheckJpegFile(dir.file("p.jpg"), 5 * 1024 * 1024, 4000, why), c.ok) << why;
    }
}

TEST_F(Transfers, twenty_five_requests_run_ten_at_a_time_and_each_is_fetched_once)
{
    // Slow answers make the transfers overlap; with instant ones the concurrency checks below
    // could see a single transfer at a time.
    for (int i = 1; i <= 25; ++i) {
        m_Server.Serve(MoviePath(i), HttpResponse::Slow(picturetest::SmallJpeg(), 400, 20ms));
        m_Queue.Append(MovieRequest(i));
    }
    StartEngine();
    ASSERT_TRUE(WaitForReports(25));
    StopEngine();
    EXPECT_EQ(m_Engine, nullptr);
    EXPECT_LE(m_Server.MaxConcurrent(), 10);
    EXPECT_GE(m_Server.MaxConcurrent(), 2);
    // The total rules out stray requests to other paths, while the count per path in the loop
    // rules out one picture fetched twice and another not at all.
    EXPECT_EQ(m_Server.RequestCount(), 25u);
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Server.RequestCount(MoviePath(i)), 1u);
        EXPECT_EQ(ReportOf(MovieRequest(i)), 1);
        // The row itself serves as the cache folder because the rows stay below 100: row 7 lies in
        // Items/07/0000007.jpg.
        EXPECT_EQ(testsupport::ReadFile(Cached(wxString::Format("Items/%02d/%07d.jpg", i, i).ToStdString())),
                  picturetest::SmallJpeg());
    }
    EXPECT_TRUE(m_Queue.IsEmpty());
}

TEST_F(Transfers, a_request_left_in_the_queue_is_not_started_again_but_one_asked_anew_is)
{
    // The handled request now stays in the queue, so the engine has to remember that it has
    // already dealt with it.
    m_RemoveReported = false;
    m_Server.Serve(MoviePath(7), picturetest::SmallJpeg());
    m_Queue.Append(MovieRequest(7));
    StartEngine();
    ASSERT_TRUE(WaitForReports(1));
    std::this_thread::sleep_for(400ms); // several passes see it still queued
    EXPECT_EQ(m_Server.RequestCount(), 1u);
    // Removed and asked again within one pass (the main window handled the
    // report, then a window asked once more): fetched again.
    m_Queue.RemoveAll(MovieRequest(7));
    // The text is identical to the entry just removed, so the engine cannot go by text alone; it
    // must notice that this is a new entry even if no pass ran while the queue was empty.
    m_Queue.Append(MovieRequest(7));
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(m_Server.RequestCount(), 2u);
}

TEST_F(Transfers, a_request_queued_twice_is_fetched_once)
{
    HttpResponse slow = HttpResponse::Slow(picturetest::SmallJpeg(), 100, 30ms);
    m_Server.Serve(MoviePath(3), slow);
    m_Queue.Append(MovieRequest(3));
    m_Queue.Append(MovieRequest(3));
    StartEngine();
    ASSERT_TRUE(m_Server.WaitForRequests(1, 5s));
    // The server has seen the first request and is still sending slowly, so this copy arrives
    // during the transfer. The single report then removes all three copies.
    m_Queue.Append(MovieRequest(3));
    ASSERT_TRUE(WaitForReports(1));
    // Leaves time for a wrongly started second transfer to reach the server before the counts are
    // taken.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_Server.RequestCount(), 1u);
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(m_Queue.IsEmpty());
}

TEST_F(Transfers, every_bad_answer_is_reported_failed_and_leaves_no_file)
{
    const std::string small = picturetest::SmallJpeg();
    HttpResponse cut = HttpResponse::Ok(small);
    // Promises 500 bytes more than are sent, so the transfer ends before the announced length is
    // reached.
    cut.contentLength = static_cast<long long>(small.size()) + 500;
    HttpResponse stalled = HttpResponse::Ok(small);
    // Nothing more comes after 100 bytes until the stall is released, so the short limits from
    // SetUp have to end this transfer.
    stalled.stallAfterBytes = 100;
    struct Case {
        const char* tag;
        HttpResponse answer;
    } cases[] = {
        {"404", HttpResponse::Status(404)},
        {"500 with a page", HttpResponse::Status(500, "<html>server error</html>")},
        {"200 with a proxy's error page", HttpResponse::Ok("<html>Access denied</html>")},
        {"200 empty", HttpResponse::Ok("")},
        {"200 cut short", cut},
        {"200 that stalls", stalled},
        {"a picture over 4000 pixels", HttpResponse::Ok(picturetest::JpegClaiming(5000, 200))},
        {"a body over 5 MB", HttpResponse::Ok(small + std::string(6 * 1024 * 1024, '\0'))},
    };
    // The cases take rows 100 to 107. Their cache folder is the row modulo 100, so row 103 would
    // be Items/03/0000103.jpg. The loop after the wait must start at the same row to match each
    // case with its request.
    int row = 100;
    for (const Case& c : cases) {
        m_Server.Serve(MoviePath(row), c.answer);
        m_Queue.Append(MovieRequest(row));
        ++row;
    }
    m_Queue.Append("si12|"); // malformed: failed without a transfer
    StartEngine();
    ASSERT_TRUE(WaitForReports(std::size(cases) + 1));
    row = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ReportOf(MovieRequest(row)), 0);
        EXPECT_FALSE(fs::exists(Cached(wxString::Format("Items/%02d/%07d.jpg", row % 100, row).ToStdString())));
        ++row;
    }
    EXPECT_EQ(ReportOf("si12|"), 0);
    // Eight requests for nine reports: the malformed one never reached the server, and no failed
    // one was tried again.
    EXPECT_EQ(m_Server.RequestCount(), std::size(cases));
    EXPECT_TRUE(CacheHoldsOnlyPictures());
    m_Server.ReleaseStalls();
}

TEST_F(Transfers, only_a_verified_big_picture_replaces_the_small_one)
{
    fs::create_directories(Cached("Items/45"));
    fs::create_directories(Cached("Persons/45"));
    // Both small pictures are in place beforehand. The movie's big picture is good and the
    // person's is an error page, so one run shows the replacement and the refusal side by side.
    testsupport::WriteFile(Cached("Items/45/0000345.jpg"), picturetest::SmallJpeg());
    testsupport::WriteFile(Cached("Persons/45/0000345.jpg"), picturetest::SmallJpeg());
    m_Server.Serve("/RivuzoDev/Items/345/0000345_b.jpg", picturetest::BigJpeg());
    m_Server.Serve("/RivuzoDev/Persons/345/0000345_b.jpg", HttpResponse::Ok("<html>error page</html>"));
    m_Queue.Append("bi0000345|");
    m_Queue.Append("bp0000345|");
    StartEngine();
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(ReportOf("bi0000345|"), 1);
    EXPECT_EQ(testsupport::ReadFile(Cached("Items/45/0000345_b.jpg")), picturetest::BigJpeg());
    EXPECT_FALSE(fs::exists(Cached("Items/45/0000345.jpg")));
    EXPECT_EQ(ReportOf("bp0000345|"), 0);
    // A failed big download must leave the user with the small picture already there, so the old
    // file may go only once the new one has passed the check.
    EXPECT_EQ(testsupport::ReadFile(Cached("Persons/45/0000345.jpg")), picturetest::SmallJpeg());
    EXPECT_FALSE(fs::exists(Cached("Persons/45/0000345_b.jpg")));
}

TEST_F(Transfers, a_role_picture_comes_from_the_persons_folder_of_the_persons_digits)
{
    // The movie's digits, 0000345, choose no folder: the person's 0000678 gives 678 on the server
    // and 78 in the cache.
    m_Server.Serve("/RivuzoDev/Persons/678/00006780000345.jpg", picturetest::SmallJpeg());
    m_Queue.Append("sc00006780000345|");
    StartEngine();
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(ReportOf("sc00006780000345|"), 1);
    EXPECT_TRUE(fs::exists(Cached("Persons/78/00006780000345.jpg")));
}

TEST_F(Transfers, stopping_drops_running_transfers_and_their_files_at_once)
{
    HttpResponse stalled = HttpResponse::Ok(picturetest::SmallJpeg());
    stalled.stallAfterBytes = 50;
    for (int i = 1; i <= 3; ++i) {
        m_Server.Serve(MoviePath(i), stalled);
        m_Queue.Append(MovieRequest(i));
    }
    // Loosened before the engine is built, so the stalled transfers are still running when the
    // stop comes and are not ended by a timeout first.
    m_Settings.m_Limits.m_LowSpeedSeconds = 30;
    m_Settings.m_Limits.m_TotalMs = 0;
    StartEngine();
    ASSERT_TRUE(m_Server.WaitForRequests(3, 5s));
    // Gives the first 50 bytes time to arrive, so the stop may have partly written files to clear
    // away.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    StopEngine();
    // The measured time covers Stop, the join and the engine's destruction, far less than the 30
    // seconds the stalls are allowed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // Transfers dropped by a stop are not reported, not even as failures.
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(CacheHoldsOnlyPictures());
    m_Server.ReleaseStalls();
}

TEST_F(Transfers, a_report_nobody_hears_ends_the_engine)
{
    m_Server.Serve(MoviePath(1), picturetest::SmallJpeg());
    m_Queue.Append(MovieRequest(1));
    m_Queue.Append(MovieRequest(2));
    int reports = 0;
    // This engine runs on the test's own thread, so `m_Engine` stays null and TearDown has nothing
    // to join. Nobody calls Stop: Run must return by itself once the callback has answered false.
    PictureTransfers engine(m_Settings, m_Queue, [&](int, const wxString&) {
        ++reports;
        return false;
    });
    const auto start = std::chrono::steady_clock::now();
    engine.Run({});
    // Two requests are queued, but after the first unheard report no second one may follow,
    // whichever transfer ends first.
    EXPECT_EQ(reports, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(Transfers, ten_transfers_run_at_once_and_an_eleventh_waits_for_a_free_slot)
{
    // Every answer stalls until released: the transfers that start are the
    // ones the slots allow.
    HttpResponse stalled = HttpResponse::Ok(picturetest::SmallJpeg());
    stalled.stallBeforeHeaders = true;
    for (int i = 1; i <= 12; ++i) {
        m_Server.Serve(MoviePath(i), stalled);
        m_Queue.Append(MovieRequest(i));
    }
    m_Settings.m_Limits.m_LowSpeedSeconds = 30;
    m_Settings.m_Limits.m_TotalMs = 0;
    StartEngine();
    ASSERT_TRUE(m_Server.WaitForRequests(10, 10s));
    std::this_thread::sleep_for(300ms); // several passes of the engine
    // Ten exactly: fewer would have failed the wait above, and more would mean that a slot was
    // given out twice while the stalls held.
    EXPECT_EQ(m_Server.RequestCount(), 10u);
    EXPECT_EQ(m_Server.Active(), 10);
    m_Server.ReleaseStalls(); // the ten fail; the last two start
    ASSERT_TRUE(WaitForReports(12));
    // Twelve in all shows that the ten which failed were not started again when their slots became
    // free.
    EXPECT_EQ(m_Server.RequestCount(), 12u);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(m_Server.RequestCount(MoviePath(i)), 1u) << i;
    for (const auto& request : m_Server.Requests())
        EXPECT_EQ(request.Header("User-Agent"), "") << "picture transfers send no user agent";
}

namespace {

// A cache with what downloads cut by a kill left in three folders, beside
// pictures and files that are not the program's temporary files.
struct LeftoverCache {
    // Builds the whole tree at once, so it must come before the engine under test first looks at
    // the cache. It keeps a reference to `dir`, which has to outlive it.
    explicit LeftoverCache(const testsupport::TempDir& dir) : m_Dir(dir)
    {
        for (const char* folder : {"Items/45", "Items/46", "Persons/78", "Medias/01", "Notes"})
            fs::create_directories(dir.file(folder));
        for (const char* name : {"Items/45/0012345.jpg", "Items/46/0000146.jpg", "Items/46/0000146_b.jpg",
                                 "Persons/78/0000678.jpg"})
            testsupport::WriteFile(dir.file(name), picturetest::SmallJpeg());
        for (const char* name : Leftovers())
            testsupport::WriteFile(dir.file(name), "cut");
        for (const char* name : Others())
            testsupport::WriteFile(dir.file(name), "user's");
    }
    // A picture name that fits its folder, then a dot and six letters or digits. The six names lie
    // in four folders, the number of passes an_idle_sweep_goes_a_few_folders_at_a_time expects;
    // adding a folder here changes that count.
    static std::vector<const char*> Leftovers()
    {
        return {"Items/45/0012345.jpg.wBJx9A", "Items/46/0000146.jpg.AbCd09", "Items/46/0000146_b.jpg.zzzzzz",
                "Persons/78/00006780000345.jpg.Qq1Qq1", "Persons/78/0000678_b.jpg.abcdef",
                "Medias/01/0000001.jpg.XyZ123"};
    }
    // Near misses that a sweep must leave alone: each breaks the pattern of a leftover in one
    // respect, so a check that is dropped or loosened shows up as a lost file.
    static std::vector<const char*> Others()
    {
        return {"Items/45/0012345.jpg.wBJx9",    // five characters
                "Items/45/0012345.jpg.wBJx9A1",  // seven
                "Items/45/0012346.jpg.wBJx9A",   // not this folder's digits
                "Items/45/00012345.jpg.wBJx9A",  // eight digits
                "Items/45/00006780000345.jpg.wBJx9A", // a role picture outside Persons
                "Items/45/0012345.png.wBJx9A",
                "Items/45/my 0012345.jpg.wBJx9A",
                "Items/45/0012345.jpg.wBJ-9A",
                "Items/45/notes.txt",
                "Notes/0000045.jpg.wBJx9A"};     // not a picture folder
    }
    bool AllLeftoversGone(const char* exceptFolder = nullptr) const
    {
        // The comparison works both ways: a name starting with `exceptFolder` must still exist and
        // any other must be gone. With Items/46 the two files there have to remain; with null none
        // may.
        for (const char* name : Leftovers())
            if (fs::exists(m_Dir.file(name)) != (exceptFolder && std::string(name).rfind(exceptFolder, 0) == 0))
                return false;
        return true;
    }
    bool OthersKept() const
    {
        // Comparing contents also catches a file that was overwritten or emptied, not just one
        // deleted.
        for (const char* name : Others())
            if (testsupport::ReadFile(m_Dir.file(name)) != "user's")
                return false;
        return fs::exists(m_Dir.file("Items/46/0000146_b.jpg")) && fs::exists(m_Dir.file("Persons/78/0000678.jpg"));
    }
    const testsupport::TempDir& m_Dir;
};

} // namespace

TEST(PictureLeftovers, only_the_programs_own_temporary_names_are_leftovers)
{
    // This check looks at the ending alone: a non-empty name, a dot and six letters or digits.
    // That is why 0.652laI passes although 0 is no picture; whether the part before the dot
    // belongs to the cache is for IsCachedPictureName to decide.
    struct Case {
        const char* name;
        bool temporary;
        const char* file;
    } cases[] = {
        {"0012345.jpg.wBJx9A", true, "0012345.jpg"},
        {"0.652laI", true, "0"},
        {"0.652la", false, ""},
        {"0.652laI7", false, ""},
        {"0.652la_", false, ""},
        {".652laI", false, ""},
        {"0_652laI", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string_view file;
        ASSERT_EQ(IsTransferTemporaryName(c.name, file), c.temporary);
        if (c.temporary) {
            EXPECT_EQ(file, c.file);
        }
    }
    // The folder must be the last two digits of the row, and of the person's row for a role:
    // 00006780000345 belongs in 78, from 0000678. Fourteen digits count only under Persons, and
    // row 4 would need the folder 04, not 4.
    struct Picture {
        const char* table;
        const char* sub;
        const char* name;
        bool ours;
    } pictures[] = {
        {"Items", "45", "0012345.jpg", true},
        {"Items", "45", "0012345_b.jpg", true},
        {"Medias", "01", "0000001.jpg", true},
        {"MediaPacks", "77", "0000077_b.jpg", true},
        {"Persons", "78", "00006780000345.jpg", true},
        {"Persons", "78", "00006780000345_b.jpg", true},
        {"Items", "78", "00006780000345.jpg", false},
        {"Items", "46", "0012345.jpg", false},
        {"Items", "45", "012345.jpg", false},
        {"Items", "45", "0012345_s.jpg", false},
        {"Items", "45", "0012345.jpeg", false},
        {"Items", "4", "0000004.jpg", false},
        {"Notes", "45", "0012345.jpg", false},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::string(p.table) + "/" + p.sub + "/" + p.name);
        EXPECT_EQ(IsCachedPictureName(p.table, p.sub, p.name), p.ours);
    }
}

TEST_F(Transfers, a_folder_loses_its_leftovers_before_its_first_download_and_the_rest_while_idle)
{
    LeftoverCache cache(m_Dir);
    m_Server.Serve(MoviePath(12345), picturetest::SmallJpeg());
    // Row 12345 is cached in Items/45, one of the folders with a leftover.
    m_Queue.Append(MovieRequest(12345));
    {
        // Before the first transfer into Items/45 starts, its leftovers go;
        // while it runs, no other folder is touched.
        PictureTransfers engine(m_Settings, m_Queue, [](int, const wxString&) { return true; });
        // Run is not used here: the test takes single steps on its own thread, so it can look at
        // the disk between them.
        ASSERT_EQ(engine.StartFromQueue(), 1);
        EXPECT_FALSE(fs::exists(Cached("Items/45/0012345.jpg.wBJx9A")));
        // Although 100 folders are allowed, the running transfer keeps the sweep from doing
        // anything.
        EXPECT_FALSE(engine.SweepIdleFolders(100));
        EXPECT_TRUE(fs::exists(Cached("Items/46/0000146.jpg.AbCd09")));
        EXPECT_TRUE(fs::exists(Cached("Medias/01/0000001.jpg.XyZ123")));
        EXPECT_TRUE(cache.OthersKept());
    }
    // The engine as it runs: the rest of the cache is swept while it waits.
    StartEngine();
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(ReportOf(MovieRequest(12345)), 1);
    // The sweep sends no report to wait for and may finish after the download's, so the disk is
    // polled, for about 5 seconds at most.
    for (int i = 0; i < 500 && !cache.AllLeftoversGone(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(cache.AllLeftoversGone());
    EXPECT_TRUE(cache.OthersKept());
    EXPECT_EQ(testsupport::ReadFile(Cached("Items/45/0012345.jpg")), picturetest::SmallJpeg());
}

TEST_F(Transfers, an_idle_sweep_goes_a_few_folders_at_a_time)
{
    LeftoverCache cache(m_Dir);
    PictureTransfers engine(m_Settings, m_Queue, [](int, const wxString&) { return true; });
    // Starts at 1 to count the call that ends the loop: three calls return true, and the fourth
    // clears the last folder and returns false.
    int passes = 1;
    while (engine.SweepIdleFolders(1))
        ++passes;
    EXPECT_EQ(passes, 4) << "one folder a pass: Items/45, Items/46, Persons/78, Medias/01";
    EXPECT_TRUE(cache.AllLeftoversGone());
    EXPECT_TRUE(cache.OthersKept());
    // With the whole cache swept, a further call finds nothing left to do and still says so.
    EXPECT_FALSE(engine.SweepIdleFolders(1));
}
