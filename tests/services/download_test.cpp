// The shared transfer pieces against the loopback server: what counts as a
// download, and that the file there before survives every failure.
#include "services/download.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#include <vector>

#include <atomic>
#include <chrono>
#include <filesystem>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// Runs single HTTP transfers against a loopback server and judges each one by three results: the
// returned bool, the error text left in the DownloadTarget, and the files found in a temporary
// folder afterwards. Get wraps the order of calls a transfer needs: InitDownloads, a curl handle,
// SetTransferOptions, PerformTransfer, cleanup. Tests that change a curl option, reuse the handle
// or have no live server to ask write that sequence out themselves. Where a transfer must fail, an
// old file is usually put in place first, so that its survival can be read back. Stop flags are
// raised from a second thread, which is joined before the flag goes out of scope.
struct Fetch {
    bool ok = false;
    wxString error;
    DownloadTarget target;
};

// The target is taken by reference because the caller inspects what the transfer left in it, such
// as m_Error, m_Stopped and m_TempPath. The handle lives for one call only, so no connection or
// curl option carries over to the next one.
bool Get(const HttpTestServer& server, const std::string& path, DownloadTarget& target,
         const TransferLimits& limits = picturetest::ShortLimits(), const BodyCheck& check = {})
{
    InitDownloads();
    CURL* handle = curl_easy_init();
    SetTransferOptions(handle, target, limits, wxString(), true);
    bool ok = PerformTransfer(handle, target, server.Url(path), check);
    curl_easy_cleanup(handle);
    return ok;
}

// Counts the direct entries of the folder, a subfolder as one. A result of 1 beside a seeded
// target therefore means that no temporary file was left.
int FilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

TEST(Download, only_a_complete_200_answer_replaces_the_file)
{
    HttpTestServer server;
    HttpResponse truncated = HttpResponse::Ok("half of it");
    // Ten bytes are sent where 1000 are announced, so the status is good and only the missing 990
    // bytes tell that the body is incomplete.
    truncated.contentLength = 1000;
    HttpResponse unannounced = HttpResponse::Ok("whole body");
    // With -2 no length is announced. The end of the connection is then the only end mark, and the
    // body must still count as complete.
    unannounced.contentLength = -2;
    HttpResponse stalled = HttpResponse::Ok(std::string(5000, 'x'));
    // 100 of the 5000 bytes arrive and then nothing more, so this row ends by the short time
    // limits of Get.
    stalled.stallAfterBytes = 100;
    HttpResponse created = HttpResponse::Status(201, "made");

    // Only the two 200 answers with a whole, non-empty body may replace the file. Each row gets
    // its own folder and target, so no row can pass on what an earlier one left.
    struct Case {
        const char* tag;
        HttpResponse answer;
        bool replaced;
    } cases[] = {
        {"200 with its announced length", HttpResponse::Ok("new body"), true},
        {"200 ended by the connection", unannounced, true},
        {"404", HttpResponse::Status(404, "missing"), false},
        {"403 page", HttpResponse::Status(403, "<html>forbidden</html>"), false},
        {"500 with a body", HttpResponse::Status(500, "<html>error</html>"), false},
        {"201 is not the file", created, false},
        {"200 with an empty body", HttpResponse::Ok(""), false},
        {"200 cut short", truncated, false},
        {"200 that stalls", stalled, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.tag);
        testsupport::TempDir dir;
        const std::string file = dir.file("target");
        // The old content differs from every body served, which lets the later read tell a kept
        // file from a replaced one.
        testsupport::WriteFile(file, "old file");
        server.Serve("/f", c.answer);
        DownloadTarget target;
        target.m_File = wxString::FromUTF8(file);
        const bool ok = Get(server, "/f", target);
        EXPECT_EQ(ok, c.replaced) << target.m_Error;
        EXPECT_EQ(testsupport::ReadFile(file), c.replaced ? c.answer.body : std::string("old file"));
        // One entry is right in both outcomes: after a success the temporary file has become the
        // target, after a failure it has been removed.
        EXPECT_EQ(FilesIn(dir.path()), 1) << "no temporary file stays behind";
        // The error text is empty exactly when the transfer succeeded, so callers may rely on
        // either.
        EXPECT_EQ(ok, target.m_Error.empty());
    }
}

TEST(Download, a_refused_connection_and_an_uncreatable_file_are_failures_with_reasons)
{
    testsupport::TempDir dir;
    int port;
    {
        // The server lives only in this block. Its port is noted and then given up, so the later
        // connection is refused at once instead of waiting for a time limit.
        HttpTestServer gone;
        port = gone.Port();
    }
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(dir.file("x"));
    InitDownloads();
    // Get takes its address from a running server, and there is none here, so the calls are
    // written out.
    CURL* handle = curl_easy_init();
    SetTransferOptions(handle, target, picturetest::ShortLimits(), wxString(), true);
    EXPECT_FALSE(PerformTransfer(handle, target, wxString::Format("http://127.0.0.1:%d/f", port)));
    EXPECT_FALSE(target.m_Error.empty());
    curl_easy_cleanup(handle);

    HttpTestServer server;
    server.Serve("/f", "body");
    DownloadTarget nowhere;
    // The body is first written beside the target, so a missing parent folder fails the transfer
    // even though the server would answer properly.
    nowhere.m_File = wxString::FromUTF8(dir.file("no-such-folder/x"));
    EXPECT_FALSE(Get(server, "/f", nowhere));
    EXPECT_TRUE(nowhere.m_Error.Contains("could not be created")) << nowhere.m_Error;
}

TEST(Download, limits_and_checks_refuse_the_body_and_keep_the_old_file)
{
    HttpTestServer server;
    testsupport::TempDir dir;
    const std::string file = dir.file("target");
    testsupport::WriteFile(file, "old");

    // Announced beyond the limit: refused from the headers.
    server.Serve("/big", std::string(4096, 'b'));
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(file);
    // 4096 bytes are announced against a limit of 1000.
    target.m_Limit = 1000;
    EXPECT_FALSE(Get(server, "/big", target));
    EXPECT_TRUE(target.m_Error.Contains("larger")) << target.m_Error;
    // Not announced: refused once the body passes the limit.
    HttpResponse unannounced = HttpResponse::Ok(std::string(4096, 'b'));
    unannounced.contentLength = -2;
    server.Serve("/big2", unannounced);
    // The same target is used again, so the limit of 1000 still holds although the headers now
    // give no length to compare with it.
    EXPECT_FALSE(Get(server, "/big2", target));
    EXPECT_TRUE(target.m_Error.Contains("larger")) << target.m_Error;
    // The caller's check sees the whole body before anything is replaced.
    server.Serve("/page", "<html>not a picture</html>");
    // Zero means no limit: the page has to get through to the check below, or the check would
    // never be asked.
    target.m_Limit = 0;
    std::string seen;
    // The check is given the path of the temporary file. Returning false refuses the body, and the
    // text put into `why` becomes the target's error.
    BodyCheck refuse = [&seen](const std::string& temp, wxString& why) {
        seen = testsupport::ReadFile(temp);
        why = "no";
        return false;
    };
    EXPECT_FALSE(Get(server, "/page", target, picturetest::ShortLimits(), refuse));
    EXPECT_EQ(seen, "<html>not a picture</html>");
    EXPECT_EQ(target.m_Error, "no");
    // Holds after all three refusals together, since the folder and the old file are shared by
    // them.
    EXPECT_EQ(testsupport::ReadFile(file), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1);
}

TEST(Download, a_stalled_server_is_given_up_within_the_time_limits)
{
    HttpTestServer server;
    HttpResponse silent = HttpResponse::Ok("never");
    silent.stallBeforeHeaders = true;
    server.Serve("/silent", silent);
    testsupport::TempDir dir;
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(dir.file("x"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Get(server, "/silent", target));
    // ShortLimits caps the whole transfer at 5 seconds; the bound of 8 leaves room for a slow
    // machine and still catches a transfer that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    server.ReleaseStalls();
}

TEST(Download, the_abortable_body_callback_stops_when_the_flag_clears)
{
    HttpTestServer server;
    server.Serve("/f", HttpResponse::Slow(std::string(3000, 'z'), 500, 20ms));
    testsupport::TempDir dir;
    // Cleared from the start, so the callback refuses the body as soon as the first data arrives.
    std::atomic<bool> going{false};
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(dir.file("x"));
    target.m_Continue = &going;
    InitDownloads();
    CURL* handle = curl_easy_init();
    SetTransferOptions(handle, target, picturetest::ShortLimits(), wxString(), true);
    // Set after SetTransferOptions, so that nothing in there can put another write callback in its
    // place.
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlWriteAbortableCallback);
    EXPECT_FALSE(PerformTransfer(handle, target, server.Url("/f")));
    EXPECT_EQ(target.m_Error, "The download was stopped.");
    going = true;
    // Handle and target are the same as in the stopped try. The success shows that a stop leaves
    // nothing behind that spoils the next transfer.
    EXPECT_TRUE(PerformTransfer(handle, target, server.Url("/f"))) << target.m_Error;
    curl_easy_cleanup(handle);
    EXPECT_EQ(testsupport::ReadFile(dir.file("x")), std::string(3000, 'z'));
}

TEST(Download, transfers_send_the_user_agent_and_no_proxy_from_the_environment)
{
    HttpTestServer server;
    server.Serve("/f", "body");
    // libcurl takes this variable as its proxy unless the handle says otherwise. Nothing is
    // expected to listen on port 1, so a transfer that obeyed it would fail.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    testsupport::TempDir dir;
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(dir.file("x"));
    EXPECT_TRUE(Get(server, "/f", target)) << target.m_Error;
    // The environment belongs to the whole process, and later tests would inherit the variable.
    // The check before is an EXPECT, so this line is reached even when it fails.
    unsetenv("http_proxy");
    EXPECT_EQ(server.Requests().back().Header("User-Agent"),
              "Mozilla/5.0 (Windows; U; Windows NT 6.0; fr; rv:1.9.1.8) Gecko/20100202 Firefox/3.5.8");
}

namespace {

// Files of this process may grow to `bytes` only: a write past it fails as
// on a full disk, after a short write of what still fits (the signal the
// kernel sends with it is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an
        // error that the download code can report.
        m_OldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        m_Set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The size limit is lifted before the signal handling is restored; the other way round, a
    // write in between could end the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        signal(SIGXFSZ, m_OldSignal);
    }
    // False when the limit could not be set. A test must check it, because without the limit the
    // transfer would simply succeed.
    bool Set() const { return m_Set; }

private:
    rlimit m_Old {};
    void (*m_OldSignal)(int) = nullptr;
    bool m_Set = false;
};

} // namespace

TEST(Download, a_body_the_disk_cannot_hold_is_a_failure_and_the_old_file_stays)
{
    // Cut while the body arrives (it passes the buffer), or only when the
    // last bytes are flushed (it fits in the buffer): a short write either
    // way, with and without the sync to disk.
    HttpTestServer server;
    server.Serve("/small", std::string(3000, 's'));
    server.Serve("/large", std::string(300000, 'l'));
    for (const char* path : {"/small", "/large"}) {
        for (bool sync : {false, true}) {
            SCOPED_TRACE(std::string(path) + (sync ? " synced" : ""));
            testsupport::TempDir dir;
            const std::string file = dir.file("target");
            testsupport::WriteFile(file, "old file");
            DownloadTarget target;
            target.m_File = wxString::FromUTF8(file);
            target.m_Sync = sync;
            bool ok;
            {
                // The limit covers every file the process writes, so it is confined to the
                // transfer. The old file is written before it and the test's own output comes
                // after it.
                FileSizeLimit full(1000);
                ASSERT_TRUE(full.Set());
                ok = Get(server, path, target);
            }
            EXPECT_FALSE(ok);
            // "File too large" is the system's text for EFBIG, the error of a write past the
            // limit, so the real cause must reach the message.
            EXPECT_TRUE(target.m_Error.Contains("could not be written: File too large")) << target.m_Error;
            EXPECT_EQ(testsupport::ReadFile(file), "old file");
            EXPECT_EQ(FilesIn(dir.path()), 1) << "the partial body went";
        }
    }
}

TEST(Download, a_successful_transfer_forgets_its_temporary_name)
{
    // The name the body had until the rename is free again afterwards: a
    // file that takes it later (another transfer's temporary file) is not
    // removed when the target begins its next try or goes away.
    HttpTestServer server;
    server.Serve("/f", "body");
    testsupport::TempDir dir;
    std::string temporary;
    // Accepts every body and is there only to learn the temporary name, which is gone from the
    // target once the transfer has succeeded.
    BodyCheck note = [&temporary](const std::string& temp, wxString&) {
        temporary = temp;
        return true;
    };
    {
        // The target ends with this block, before the last checks, so that its destructor has had
        // its chance to remove the file.
        DownloadTarget target;
        target.m_File = wxString::FromUTF8(dir.file("x"));
        ASSERT_TRUE(Get(server, "/f", target, picturetest::ShortLimits(), note)) << target.m_Error;
        EXPECT_EQ(testsupport::ReadFile(dir.file("x")), "body");
        ASSERT_FALSE(temporary.empty());
        EXPECT_FALSE(std::filesystem::exists(temporary));
        EXPECT_TRUE(target.m_TempPath.empty());
        testsupport::WriteFile(temporary, "another transfer's body");
        // Called directly to stand for the next try, which would remove a leftover temporary file
        // if the target still remembered one.
        BeginTransfer(target);
        EXPECT_TRUE(std::filesystem::exists(temporary));
    }
    EXPECT_EQ(testsupport::ReadFile(temporary), "another transfer's body");
    // The downloaded file and the one that took the temporary name.
    EXPECT_EQ(FilesIn(dir.path()), 2);
}

TEST(Download, a_transfer_hears_its_stop_flag_while_the_server_says_nothing)
{
    // Long limits: only the stop flag can end these transfers.
    HttpTestServer server;
    HttpResponse silent = HttpResponse::Ok("never");
    silent.stallBeforeHeaders = true;
    HttpResponse stalled = HttpResponse::Ok(std::string(5000, 'x'));
    stalled.stallAfterBytes = 100;
    server.Serve("/silent", silent);
    server.Serve("/stalled", stalled);
    for (const char* path : {"/silent", "/stalled"}) {
        SCOPED_TRACE(path);
        testsupport::TempDir dir;
        testsupport::WriteFile(dir.file("x"), "old");
        std::atomic<bool> stop{false};
        DownloadTarget target;
        target.m_File = wxString::FromUTF8(dir.file("x"));
        target.m_Stop = &stop;
        // The server serves both rounds, so the waits below count from here: `before + 1` is the
        // request of this round.
        const size_t before = server.RequestCount();
        std::thread stopper([&] {
            // The flag is raised only once the request has arrived, plus a moment for the transfer
            // to settle into waiting. If no request comes within 20 seconds the flag is raised all
            // the same, so the join below cannot hang on it.
            if (server.WaitForRequests(before + 1, 20s))
                std::this_thread::sleep_for(200ms);
            stop = true;
        });
        EXPECT_FALSE(Get(server, path, target, TransferLimits()));
        // Joined before the flag and the other captured locals go out of scope.
        stopper.join();
        EXPECT_TRUE(target.m_Stopped);
        EXPECT_EQ(target.m_Error, "The transfer was stopped.");
        EXPECT_TRUE(server.WaitForFinished(before + 1, 20s)) << "the connection was closed";
        EXPECT_EQ(testsupport::ReadFile(dir.file("x")), "old");
        EXPECT_EQ(FilesIn(dir.path()), 1);
    }
}

TEST(Download, a_transfer_hears_its_stop_flag_while_the_connection_is_being_made)
{
    // A loopback listener that never accepts, its queue filled: the system
    // drops every further connection request unanswered, as a lost server
    // does, and the connection is never made.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so the system picks a free one. getsockname then writes it back into
    // `address`, which the clients and the URL use.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> queued;
    for (int i = 0; i < 3; ++i) {
        int client = socket(AF_INET, SOCK_STREAM, 0);
        // Non-blocking, because a connect to the full queue would otherwise hang the test itself.
        // The results are not looked at, since an unfinished connection is what is wanted.
        fcntl(client, F_SETFL, O_NONBLOCK);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        queued.push_back(client);
    }
    // Gives the queued connections time to take their places before the transfer asks for one.
    std::this_thread::sleep_for(100ms);

    testsupport::TempDir dir;
    std::atomic<bool> stop{false};
    DownloadTarget target;
    target.m_File = wxString::FromUTF8(dir.file("x"));
    target.m_Stop = &stop;
    TransferLimits limits;
    // Two minutes to connect against a stop after half a second, so the connect limit cannot be
    // what ends the transfer.
    limits.m_ConnectMs = 120000;
    InitDownloads();
    CURL* handle = curl_easy_init();
    SetTransferOptions(handle, target, limits, wxString(), true);
    std::thread stopper([&] {
        std::this_thread::sleep_for(500ms);
        stop = true;
    });
    const bool ok = PerformTransfer(handle, target, wxString::Format("http://127.0.0.1:%d/f", ntohs(address.sin_port)));
    stopper.join();
    curl_easy_cleanup(handle);
    for (int client : queued)
        close(client);
    // Closed only after the transfer is over: without the listener a connection would be refused,
    // not left unanswered.
    close(listener);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(target.m_Stopped);
    EXPECT_EQ(target.m_Error, "The transfer was stopped.");
    // No file was there before, so even an empty temporary file would show.
    EXPECT_EQ(FilesIn(dir.path()), 0);
}
