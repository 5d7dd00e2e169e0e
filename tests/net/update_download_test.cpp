// The update download on its worker, against the loopback server: a whole
// file lands in the updater file; an abort mid-transfer, a stalled server,
// error statuses, an empty or cut body and an uncreatable file all fail with
// a reason and leave the file that was there before.
#include "services/thread.h"
#include "services/update_download.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_support.h"
#include "tests/support/transfer_limits.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using namespace std::chrono_literals;

namespace {

// Runs real downloads through StartUpdateDownload against a loopback server and judges them by the
// job's final state, the bytes on disk, the names left in the folder and sometimes the server's
// request log. A test registers its response before it starts a job, because the worker may send
// its request at once, and polls the job to its end before it reads the outcome. The fixture owns
// the server, the temporary folder and the target path. It lets workers run before each test and
// waits for them afterwards, so no download reaches into the next test.
TransferLimits TestLimits() { return testsupport::ShortTransferLimits(); }

// Polls the job as the update window's timer does; false on timeout.
bool WaitForEnd(const UpdateDownloadJob& job, std::chrono::milliseconds bound)
{
    // The steady clock keeps the bound right if the system time is changed meanwhile. The deadline
    // is looked at only while the job still runs, so a job found ended counts as ended even if the
    // last sleep went past the bound.
    const auto until = std::chrono::steady_clock::now() + bound;
    while (job.IsRunning()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The names in a folder, besides "." and "..".
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does. Names come
    // in the order readdir returns them, which is unspecified, so a comparison of several names
    // has to sort them first.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test of the stop at exit calls StopWorkers, which is not tied to this fixture, so
        // each test begins by allowing workers again.
        ResumeWorkers();
        m_File = m_Dir.file("ReelkeeperUpdater.exe");
    }
    void TearDown() override
    {
        // The stalls are released before the wait, so a download still held by a silent server can
        // finish. This also covers a test left early by a failed ASSERT while its job was running.
        // The wait comes before the members are destroyed, so a worker does not lose its server or
        // folder midway.
        m_Server.ReleaseStalls();
        EXPECT_TRUE(WaitForWorkers(10s));
    }

    // The usual case: the fixture's target file, no proxy and the short limits. Tests that vary
    // one of these call StartUpdateDownload themselves.
    std::shared_ptr<UpdateDownloadJob> Start(const std::string& path)
    {
        return StartUpdateDownload(m_Server.Url(path), m_File, wxString(), TestLimits());
    }

    HttpTestServer m_Server;
    TempDir m_Dir;
    std::string m_File;
};

} // namespace

TEST_F(UpdateDownloadTest, a_whole_file_replaces_the_updater_file)
{
    const std::string installer(300000, 'i');
    m_Server.Serve("/0", installer);
    // The old content differs from the installer in text and length, so the comparison of the
    // whole file below would show an append or a partial overwrite.
    WriteFile(m_File, "left over from an earlier run");
    auto job = Start("/0");
    ASSERT_TRUE(WaitForEnd(*job, 10s));
    EXPECT_TRUE(job->Succeeded()) << job->Error();
    EXPECT_EQ(job->Status(), 200);
    EXPECT_EQ(job->Received(), 300000);
    EXPECT_EQ(ReadFile(m_File), installer);
    EXPECT_EQ(FolderNames(m_Dir.path()), std::vector<std::string>{"ReelkeeperUpdater.exe"}) << "no temporary file left";

    auto log = m_Server.Requests();
    // One request means the file was fetched in a single exchange, without a probe or a retry. It
    // is an ASSERT because log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Header("User-Agent"),
              "Mozilla/5.0 (Windows; U; Windows NT 6.0; fr; rv:1.9.1.8) Gecko/20100202 Firefox/3.5.8");
}

TEST_F(UpdateDownloadTest, an_abort_mid_transfer_stops_it_and_keeps_the_old_file)
{
    // 40 chunks of 4 KB, 25 ms apart: a second in all.
    m_Server.Serve("/setup", HttpResponse::Slow(std::string(160000, 's'), 4000, 25ms));
    WriteFile(m_File, "previous installer");
    auto job = Start("/setup");
    // Abort once part of the body has arrived, as the window's button would.
    for (int i = 0; i < 300 && job->Received() < 8000; ++i)
        std::this_thread::sleep_for(5ms);
    // The loop above gives up after 300 sleeps of 5 ms, about 1.5 seconds, so this tells a
    // transfer that never got going from one ready to be aborted. 8000 bytes are two of the 40
    // chunks, which leaves nearly a second of sending to interrupt.
    ASSERT_GE(job->Received(), 8000);
    const auto abortAt = std::chrono::steady_clock::now();
    job->Abort();
    ASSERT_TRUE(WaitForEnd(*job, 5s));
    // The rest of the body would take more than 900 ms, so a job that ignored the abort and ran to
    // its end would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - abortAt, 500ms) << "stops at its next chunk";
    EXPECT_FALSE(job->Succeeded());
    EXPECT_EQ(job->Error(), "The download was stopped.");
    EXPECT_LT(job->Received(), 160000);
    EXPECT_EQ(ReadFile(m_File), "previous installer");
    EXPECT_EQ(FolderNames(m_Dir.path()).size(), 1u) << "the partial body is removed";
    // The job's end says nothing about the server's side of the connection, so the server must
    // finish with the request before its complete flag is read.
    ASSERT_TRUE(m_Server.WaitForFinished(1, 5s));
    EXPECT_FALSE(m_Server.Requests()[0].complete) << "the server did not get to send it all";
}

TEST_F(UpdateDownloadTest, a_stalled_server_is_dropped_by_the_low_speed_limit)
{
    struct Row {
        const char* tag;
        bool beforeHeaders;
        size_t stallAfter;
    };
    // The rows move the silence along the exchange: before any header, after the headers with no
    // body byte, and after 1000 of 20000 body bytes.
    const Row rows[] = {
        {"silent after the request", true, 0},
        {"headers, then nothing", false, 0},
        {"part of the body, then nothing", false, 1000},
    };
    for (const Row& row : rows) {
        HttpResponse stall = HttpResponse::Ok(std::string(20000, 'x'));
        stall.stallBeforeHeaders = row.beforeHeaders;
        stall.stallAfterBytes = row.stallAfter;
        m_Server.Serve("/stall", stall);
        const auto start = std::chrono::steady_clock::now();
        auto job = Start("/stall");
        ASSERT_TRUE(WaitForEnd(*job, 10s)) << row.tag;
        // Tighter than the 10 seconds of the wait above, so a job that ends late fails here, and
        // the remaining checks of the row still run.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << row.tag;
        EXPECT_FALSE(job->Succeeded()) << row.tag;
        EXPECT_FALSE(job->Error().empty()) << row.tag;
        // No file was there beforehand, so a failed download must not leave even an empty one
        // under the final name.
        EXPECT_FALSE(wxFileExists(m_File)) << row.tag;
        EXPECT_TRUE(FolderNames(m_Dir.path()).empty()) << row.tag;
    }
}

TEST_F(UpdateDownloadTest, only_a_complete_non_empty_200_answer_counts)
{
    struct Row {
        const char* tag;
        HttpResponse response;
        const char* reason;   // a piece of the error text: the server's answer in words
    };
    HttpResponse cut = HttpResponse::Ok(std::string(1000, 'c'));
    // The response announces 5000 bytes and carries 1000, so the connection ends 4000 bytes short
    // although the status is 200.
    cut.contentLength = 5000;
    HttpResponse redirect = HttpResponse::Status(302, "moved");
    redirect.headers.emplace_back("Location", "/elsewhere");
    const Row rows[] = {
        {"not found", HttpResponse::Status(404, "no such file"), "The server answered 404: the file is not there."},
        {"an error page with a body", HttpResponse::Status(500, "<html>oops</html>"),
         "The server answered 500: the server has a fault."},
        {"a bad gateway", HttpResponse::Status(502, "<html>bad gateway</html>"),
         "The server answered 502: the server has a fault."},
        {"unavailable", HttpResponse::Status(503, "<html>try later</html>"),
         "The server answered 503: the server has a fault."},
        {"forbidden", HttpResponse::Status(403, "denied"), "The server answered 403: access is forbidden."},
        {"a redirect is not followed", redirect, "The server answered 302: the file has moved."},
        {"no content", HttpResponse::Status(204), "The server answered 204."},
        {"an empty body", HttpResponse::Ok(""), "The server sent an empty file."},
        {"a body cut short of its announced length", cut, ""},
    };
    for (const Row& row : rows) {
        m_Server.Serve("/file", row.response);
        // Written again for each row, so that a row which damaged the file does not make the
        // following rows fail too.
        WriteFile(m_File, "keep me");
        auto job = Start("/file");
        ASSERT_TRUE(WaitForEnd(*job, 10s)) << row.tag;
        EXPECT_FALSE(job->Succeeded()) << row.tag;
        EXPECT_NE(job->Error().Find(row.reason), wxNOT_FOUND) << row.tag << ": " << job->Error();
        EXPECT_FALSE(job->Error().empty()) << row.tag;
        EXPECT_EQ(ReadFile(m_File), "keep me") << row.tag;
        EXPECT_EQ(FolderNames(m_Dir.path()).size(), 1u) << row.tag;
    }
}

TEST_F(UpdateDownloadTest, failures_without_a_server_name_their_reason)
{
    // A port nobody listens on: the server is stopped first.
    HttpTestServer gone;
    // The address is taken while the server is still up, so it names a port that was really in
    // use. A separate server is used because m_Server has to answer the later cases.
    const wxString url = gone.Url("/0");
    gone.Stop();
    auto refused = StartUpdateDownload(url, m_File, wxString(), TestLimits());
    ASSERT_TRUE(WaitForEnd(*refused, 10s));
    EXPECT_FALSE(refused->Succeeded());
    EXPECT_NE(refused->Error().Find("No connection to the server could be made"), wxNOT_FOUND) << refused->Error();

    // A folder that does not exist: the file cannot be created.
    m_Server.Serve("/0", "installer");
    auto noFolder = StartUpdateDownload(m_Server.Url("/0"), m_Dir.file("missing/ReelkeeperUpdater.exe"), wxString(),
                                        TestLimits());
    ASSERT_TRUE(WaitForEnd(*noFolder, 10s));
    EXPECT_FALSE(noFolder->Succeeded());
    EXPECT_NE(noFolder->Error().Find("could not be created"), wxNOT_FOUND) << noFolder->Error();

    // A folder in the file's place: the installer came, and cannot be put
    // where it belongs.
    const std::string folder = m_Dir.file("folder/ReelkeeperUpdater.exe");
    // The full flag also creates the parent, so a temporary file can be made beside the target.
    // The target name itself is a directory, and only the final step fails.
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    auto inPlace = StartUpdateDownload(m_Server.Url("/0"), folder, wxString(), TestLimits());
    ASSERT_TRUE(WaitForEnd(*inPlace, 10s));
    // Renaming a file onto a directory fails with EISDIR. The whole message is compared, so the
    // path and the system's reason must both be in it.
    EXPECT_EQ(inPlace->Error(), "The installer could not be downloaded. The file " + folder +
                                    " could not be replaced: " + strerror(EISDIR) + ".");
}

TEST_F(UpdateDownloadTest, the_stop_at_exit_ends_a_stalled_download_within_a_second)
{
    HttpResponse stall;
    stall.stallBeforeHeaders = true;
    m_Server.Serve("/stall", stall);
    // Limits long enough that only the stop request can end it in time.
    TransferLimits patient;
    // With 60 seconds of allowed silence, the low speed limit cannot be what ends the job within
    // the 2 seconds given below.
    patient.m_LowSpeedSeconds = 60;
    auto job = StartUpdateDownload(m_Server.Url("/stall"), m_File, wxString(), patient);
    // Once the request has arrived, the worker is known to be inside the stalled transfer, and the
    // stop does not merely catch a job that has yet to connect.
    ASSERT_TRUE(m_Server.WaitForRequests(1, 5s));
    StopWorkers();
    EXPECT_TRUE(WaitForWorkers(2s));
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(job->Error(), "The download was stopped.");
    ResumeWorkers();
}

TEST_F(UpdateDownloadTest, the_proxy_is_used_only_when_given)
{
    // The loopback server stands in for the proxy: it sees the whole address.
    m_Server.Serve("http://updates.invalid/0", "through the proxy");
    // Names under .invalid never resolve, so this can succeed only if the request goes to the
    // proxy address.
    auto proxied = StartUpdateDownload("http://updates.invalid/0", m_File, m_Server.BaseUrl(), TestLimits());
    ASSERT_TRUE(WaitForEnd(*proxied, 10s));
    EXPECT_TRUE(proxied->Succeeded()) << proxied->Error();
    EXPECT_EQ(ReadFile(m_File), "through the proxy");

    // Without one the transfer goes direct, whatever the environment says.
    const char* saved = getenv("http_proxy");
    // The value is copied because the pointer from getenv may no longer be valid after setenv. The
    // pointer itself is used later only to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    m_Server.Serve("/0", "direct");
    auto direct = Start("/0");
    ASSERT_TRUE(WaitForEnd(*direct, 10s));
    if (saved)
        setenv("http_proxy", savedValue.c_str(), 1);
    else
        unsetenv("http_proxy");
    EXPECT_TRUE(direct->Succeeded()) << direct->Error();
    EXPECT_EQ(ReadFile(m_File), "direct");
}

TEST_F(UpdateDownloadTest, a_download_removes_what_a_cut_one_left_beside_the_updater_file)
{
    // Leftovers are recognised by the updater's full name, a dot and exactly six letters or
    // digits. The names in the next loop each miss that pattern: a suffix of three characters, one
    // of seven, and another file's name.
    for (const char* name : {"ReelkeeperUpdater.exe.wBJx9A", "ReelkeeperUpdater.exe.000000"})
        WriteFile(m_Dir.file(name), "cut");
    for (const char* name : {"ReelkeeperUpdater.exe.txt", "ReelkeeperUpdater.exe.wBJx9A1", "Other.exe.wBJx9A"})
        WriteFile(m_Dir.file(name), "kept");
    m_Server.Serve("/0", std::string(1000, 'i'));
    auto job = Start("/0");
    ASSERT_TRUE(WaitForEnd(*job, 10s));
    EXPECT_TRUE(job->Succeeded()) << job->Error();
    std::vector<std::string> names = FolderNames(m_Dir.path());
    std::sort(names.begin(), names.end());
    // Three kept files and the new installer remain, in sorted order, and both cut files are gone.
    EXPECT_EQ(names, (std::vector<std::string>{"Other.exe.wBJx9A", "ReelkeeperUpdater.exe", "ReelkeeperUpdater.exe.txt",
                                               "ReelkeeperUpdater.exe.wBJx9A1"}));
}
