// The loopback server itself, driven by a plain libcurl client: what the
// network tests rely on it to send.
#include "tests/support/http_test_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// What one transfer came to. A failed transfer can still hold a status and part of a body, and
// status stays 0 when no response line came, so the tests check the field that matters to them.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<size_t> chunks;   // sizes of the body pieces as they arrived
};

// libcurl's write callback. Returning any other number than the bytes given would end the transfer
// with a write error, so the whole size goes back.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* f = static_cast<Fetched*>(user);
    f->body.append(data, size * count);
    f->chunks.push_back(size * count);
    return size * count;
}

// The low-speed limit is high enough that a stall is seen at once (libcurl
// averages the speed over several seconds).
Fetched Fetch(const std::string& url, long lowSpeedSeconds = 10)
{
    Fetched f;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    // The address of a local is enough here: curl_easy_perform blocks until the transfer is over,
    // so f outlives its use by Collect.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "server-test");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    // Rules out a proxy for every host, so a proxy set in the environment cannot take the loopback
    // requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // CURLOPT_FAILONERROR is not set, so a 404 or 500 answer still gives CURLE_OK; only a broken
    // transfer gives another code.
    f.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
    curl_easy_cleanup(curl);
    return f;
}

} // namespace

TEST(HttpTestServer, serves_files_from_memory_and_logs_each_request)
{
    HttpTestServer server;
    ASSERT_NE(server.Port(), 0);
    server.Serve("/up.txt", "7.1\n0\n");
    HttpResponse typed = HttpResponse::Ok("jpeg bytes");
    typed.headers.emplace_back("Content-Type", "image/jpeg");
    server.Serve("/a/b.jpg", typed);

    Fetched f = Fetch(server.Url("/up.txt"));
    EXPECT_EQ(f.code, CURLE_OK);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "7.1\n0\n");
    // A query does not hide the path.
    EXPECT_EQ(Fetch(server.Url("/a/b.jpg?x=1")).body, "jpeg bytes");

    // Fetch returns when the client is done, which says nothing of the server's side. The log is
    // read only once the server counts both requests as finished, or complete and bodyBytesSent
    // might not be final.
    ASSERT_TRUE(server.WaitForFinished(2, 2s));
    auto log = server.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/up.txt");
    // libcurl sends this header as User-Agent, so the look-up must not depend on case.
    EXPECT_EQ(log[0].Header("user-agent"), "server-test");
    EXPECT_TRUE(log[0].complete);
    EXPECT_EQ(log[0].bodyBytesSent, 6u);
    EXPECT_EQ(log[1].target, "/a/b.jpg?x=1");
    EXPECT_EQ(server.RequestCount("/up.txt"), 1u);
}

TEST(HttpTestServer, answers_statuses_empty_bodies_and_unknown_paths)
{
    HttpTestServer server;
    server.Serve("/gone", HttpResponse::Status(500, "<html>error page</html>"));
    server.Serve("/empty", HttpResponse::Ok(""));

    Fetched missing = Fetch(server.Url("/nothing-here"));
    EXPECT_EQ(missing.status, 404);
    Fetched error = Fetch(server.Url("/gone"));
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.body, "<html>error page</html>");
    Fetched empty = Fetch(server.Url("/empty"));
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.code, CURLE_OK);
    EXPECT_TRUE(empty.body.empty());

    // The path that gave 404 above now gets the fallback instead.
    server.SetFallback(HttpResponse::Status(503));
    EXPECT_EQ(Fetch(server.Url("/nothing-here")).status, 503);
}

TEST(HttpTestServer, slow_serving_sends_the_body_in_timed_pieces)
{
    HttpTestServer server;
    // 4000 bytes in pieces of 1000 make four pieces. The 110 ms below is more than three pauses
    // (90 ms) and just under four (120 ms), so each piece must bring its pause.
    server.Serve("/slow", HttpResponse::Slow(std::string(4000, 'x'), 1000, 30ms));
    auto start = std::chrono::steady_clock::now();
    Fetched f = Fetch(server.Url("/slow"));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.body.size(), 4000u);
    // A lower bound, since libcurl may hand one piece over in several calls.
    EXPECT_GE(f.chunks.size(), 4u);
    EXPECT_GE(took, 110ms);
}

TEST(HttpTestServer, truncated_body_ends_early_with_the_connection)
{
    HttpTestServer server;
    HttpResponse cut = HttpResponse::Ok(std::string(100, 'y'));
    // Announces 1000 bytes while the body has 100: libcurl reports the missing 900 as a partial
    // file and keeps what arrived.
    cut.contentLength = 1000;
    server.Serve("/cut", cut);
    Fetched f = Fetch(server.Url("/cut"));
    EXPECT_EQ(f.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(f.body.size(), 100u);
}

TEST(HttpTestServer, stall_holds_until_the_client_gives_up_or_the_stall_is_released)
{
    HttpTestServer server;
    HttpResponse stall = HttpResponse::Ok(std::string(500, 's'));
    stall.stallAfterBytes = 200;
    server.Serve("/stall", stall);

    // The client's own low-speed limit ends the first transfer.
    auto start = std::chrono::steady_clock::now();
    // With a limit of one second instead of ten, the silence after 200 bytes soon ends the
    // transfer as timed out.
    Fetched f = Fetch(server.Url("/stall"), 1);
    EXPECT_EQ(f.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(f.body.size(), 200u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ASSERT_TRUE(server.WaitForFinished(1, 2s));
    EXPECT_TRUE(server.Requests()[0].clientClosed);

    // A stall before the headers, released from the test.
    HttpResponse silent;
    silent.stallBeforeHeaders = true;
    server.Serve("/silent", silent);
    // The thread writes f, so the test leaves f alone until the join below.
    std::thread client([&] { f = Fetch(server.Url("/silent")); });
    // Two, because the count includes the first stalled request.
    ASSERT_TRUE(server.WaitForRequests(2, 2s));
    EXPECT_EQ(server.Active(), 1);
    server.ReleaseStalls();
    client.join();
    EXPECT_NE(f.code, CURLE_OK);
    // The first request had finished before the second began, so no two overlapped.
    EXPECT_EQ(server.MaxConcurrent(), 1);
}

TEST(HttpTestServer, stop_ends_answers_in_progress)
{
    auto server = std::make_unique<HttpTestServer>();
    HttpResponse stall;
    stall.stallBeforeHeaders = true;
    server->Serve("/stall", stall);
    Fetched f;
    std::thread client([&] { f = Fetch(server->Url("/stall")); });
    // Stop must meet an answer already under way, so the request has to arrive first.
    ASSERT_TRUE(server->WaitForRequests(1, 2s));
    auto start = std::chrono::steady_clock::now();
    server->Stop();
    // The client would give up only after its ten seconds, so ending within one shows that Stop
    // itself broke the stall.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    client.join();
    EXPECT_NE(f.code, CURLE_OK);
}
