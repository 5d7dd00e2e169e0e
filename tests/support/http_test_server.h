// A small HTTP/1.1 server on the loopback interface for the network tests.
//
// A test starts one, tells it what each path answers (files served from
// memory, with a status, extra headers, slow chunked sending, stalls and
// truncated bodies), points the code under test at Url(path), and reads the
// request log afterwards. The server listens on 127.0.0.1 on a port of the
// system's choosing, answers one request per connection ("Connection:
// close"), serves every connection on its own thread, and never waits
// without an end: every read has a timeout, a stall ends when the client
// goes away, when ReleaseStalls is called or when the server stops, and the
// destructor stops the server and joins every thread.
//
// Thread safety: every member may be called from any thread while the
// server runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// What the server answers for one path.
struct HttpResponse {
    static constexpr size_t kNever = static_cast<size_t>(-1);

    int status = 200;
    std::string body;
    // Header lines besides Content-Length and Connection, e.g.
    // {"Content-Type", "image/jpeg"}.
    std::vector<std::pair<std::string, std::string>> headers;
    // The announced length: -1 announces the body's own size, -2 announces
    // none (the body ends with the connection). A value above the body's
    // size gives a truncated body: the server sends what it has and closes.
    long long contentLength = -1;

    // Slow serving: the body goes out in pieces of chunkBytes (0: all at
    // once), each after a pause of chunkDelay.
    size_t chunkBytes = 0;
    std::chrono::milliseconds chunkDelay{0};
    // A pause before the status line.
    std::chrono::milliseconds headerDelay{0};
    // A stall: after this many body bytes (0: after the headers) the server
    // sends nothing more and holds the connection open until the client
    // closes it, ReleaseStalls is called or the server stops.
    size_t stallAfterBytes = kNever;
    // A stall before anything is sent, not even the status line.
    bool stallBeforeHeaders = false;

    // Shorthands for the common answers.
    static HttpResponse Ok(std::string body);
    static HttpResponse Status(int status, std::string body = std::string());
    static HttpResponse Slow(std::string body, size_t chunkBytes, std::chrono::milliseconds chunkDelay);
};

// One request as the server saw it, and how its answer went.
struct HttpRequestRecord {
    std::string method;
    std::string target;   // the request target as sent, query included
    std::vector<std::pair<std::string, std::string>> headers;
    int status = 0;                // the status answered (0: none sent)
    size_t bodyBytesSent = 0;      // body bytes handed to the connection
    bool complete = false;         // the whole answer was sent
    bool clientClosed = false;     // the client went away before the end
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point ended;   // set once finished

    // The value of a request header (name compared without letter case), or
    // "" when it is absent.
    std::string Header(const std::string& name) const;
    bool finished() const { return complete || clientClosed; }
};

class HttpTestServer {
public:
    // Listens at once; a failure to listen fails the test that made it
    // (Port() is then 0).
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // BaseUrl() + path; the path starts with "/".
    std::string Url(const std::string& path) const;

    // What a path answers. A request target is matched in full first, then
    // without its query. Paths not served get the fallback (404 "Not Found"
    // unless set).
    void Serve(const std::string& path, HttpResponse response);
    void Serve(const std::string& path, const std::string& body);
    void Remove(const std::string& path);
    void SetFallback(HttpResponse response);

    // The request log, in order of arrival.
    std::vector<HttpRequestRecord> Requests() const;
    size_t RequestCount() const;
    size_t RequestCount(const std::string& target) const;
    // The most answers that were in progress at one time.
    int MaxConcurrent() const;
    // Answers in progress now.
    int Active() const;

    // Wait until at least n requests have arrived, or have finished (sent
    // completely or abandoned by the client); false on timeout.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;
    bool WaitForFinished(size_t n, std::chrono::milliseconds timeout) const;

    // Ends every stall in progress or to come: stalled answers close their
    // connection (the client sees a truncated answer).
    void ReleaseStalls();
    // Stops listening, ends every answer in progress and joins the threads.
    // The destructor calls it.
    void Stop();

private:
    void AcceptLoop();
    void ServeConnection(int fd);
    HttpResponse Lookup(const std::string& target) const;
    // Sleeps up to `pause`; false when the server stops, the stalls are
    // released (when `stall`), or the client closed the connection first.
    bool Pause(int fd, std::chrono::milliseconds pause, bool stall, size_t record);
    bool SendAll(int fd, const char* data, size_t size, size_t record);
    void Finish(size_t record, bool complete);
    void EndActive(bool& counted);

    int m_ListenFd = -1;
    int m_WakeFd[2] = {-1, -1};
    int m_Port = 0;
    std::thread m_Acceptor;

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    bool m_Stopping = false;
    bool m_StallsReleased = false;
    std::map<std::string, HttpResponse> m_Routes;
    HttpResponse m_Fallback;
    std::vector<HttpRequestRecord> m_Log;
    std::vector<std::thread> m_Connections;
    int m_Active = 0;
    int m_MaxActive = 0;
};

} // namespace testsupport
