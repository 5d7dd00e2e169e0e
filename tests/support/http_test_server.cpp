// The loopback HTTP server of the network tests.
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a client may take to send its request head, and the longest a
// stall holds a connection when nobody ends it (a test that forgot to).
constexpr milliseconds kRequestTimeout{5000};
constexpr milliseconds kStallLimit{30000};
// Checked before each read of up to 4096 bytes, so a head can grow to 65535 + 4096 bytes at most.
// A client that has sent no blank line by then is closed without an answer.
constexpr size_t kMaxHead = 64 * 1024;

// A code without a phrase of its own gets the word "Status", so a test may serve any number and
// the status line still has its third part.
const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Strips blanks at both ends and a carriage return at the end only. A string of nothing but blanks
// gives the empty string.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// True when the peer has closed its side (or the socket failed).
bool PeerClosed(int fd)
{
    // The zero timeout makes this a glance, not a wait. POLLRDHUP also reports a client that has
    // only shut its sending side, which counts as gone here.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLERR | POLLHUP | POLLRDHUP))
        return true;
    char c;
    // Unread input, such as a request body, makes poll ready without the client having left.
    // Peeking tells the two apart and leaves the byte in the queue: 0 is an orderly end, 1 is
    // data.
    ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

} // namespace

HttpResponse HttpResponse::Ok(std::string body)
{
    HttpResponse r;
    r.body = std::move(body);
    return r;
}

HttpResponse HttpResponse::Status(int status, std::string body)
{
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// A body of 100 bytes with chunkBytes 30 goes out as 30, 30, 30 and 10 bytes, with chunkDelay
// before each piece, the first included.
HttpResponse HttpResponse::Slow(std::string body, size_t chunkBytes, milliseconds chunkDelay)
{
    HttpResponse r;
    r.body = std::move(body);
    r.chunkBytes = chunkBytes;
    r.chunkDelay = chunkDelay;
    return r;
}

std::string HttpRequestRecord::Header(const std::string& name) const
{
    // A header sent more than once yields its first value; the later ones can be read from the
    // headers list.
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return std::string();
}

HttpTestServer::HttpTestServer()
{
    m_Fallback = HttpResponse::Status(404, "Not Found");
    if (pipe2(m_WakeFd, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "http test server: pipe: " << std::strerror(errno);
        return;
    }
    m_ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (m_ListenFd < 0 || bind(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || listen(m_ListenFd, 64) != 0
        || getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "http test server: cannot listen on 127.0.0.1: " << std::strerror(errno);
        if (m_ListenFd >= 0)
            close(m_ListenFd);
        m_ListenFd = -1;
        return;
    }
    m_Port = ntohs(addr.sin_port);
    // Started last, because the acceptor reads the listening socket and the wake pipe without the
    // lock.
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    // The pipe is closed only after Stop, since the acceptor polls it until it has been joined.
    Stop();
    for (int fd : m_WakeFd)
        if (fd >= 0)
            close(fd);
}

std::string HttpTestServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return BaseUrl() + path;
}

void HttpTestServer::Serve(const std::string& path, HttpResponse response)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Routes[path] = std::move(response);
}

void HttpTestServer::Serve(const std::string& path, const std::string& body)
{
    Serve(path, HttpResponse::Ok(body));
}

void HttpTestServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Routes.erase(path);
}

void HttpTestServer::SetFallback(HttpResponse response)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Fallback = std::move(response);
}

std::vector<HttpRequestRecord> HttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Log;
}

size_t HttpTestServer::RequestCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Log.size();
}

size_t HttpTestServer::RequestCount(const std::string& target) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The whole target is compared, query included: a request for "/a?x=1" does not count towards
    // "/a", even when the route "/a" answered it.
    return std::count_if(m_Log.begin(), m_Log.end(),
                         [&](const HttpRequestRecord& r) { return r.target == target; });
}

int HttpTestServer::MaxConcurrent() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // A high-water mark: ServeConnection raises it as each answer begins, and nothing lowers it.
    return m_MaxActive;
}

int HttpTestServer::Active() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Active;
}

bool HttpTestServer::WaitForRequests(size_t n, milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, timeout, [&] { return m_Log.size() >= n; });
}

bool HttpTestServer::WaitForFinished(size_t n, milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, timeout, [&] {
        // An answer cut short by Stop or ReleaseStalls is neither complete nor closed by the
        // client, so it does not count here unless the client left as well.
        return static_cast<size_t>(std::count_if(m_Log.begin(), m_Log.end(),
                                                 [](const HttpRequestRecord& r) { return r.finished(); }))
            >= n;
    });
}

void HttpTestServer::ReleaseStalls()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Never reset, so a stall that begins after this call ends at once too.
    m_StallsReleased = true;
    m_Changed.notify_all();
}

void HttpTestServer::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Makes a second call return at once, as when the destructor follows an explicit Stop.
        if (m_Stopping)
            return;
        m_Stopping = true;
        m_Changed.notify_all();
    }
    // The acceptor sleeps in poll without a timeout, and this byte is what wakes it. The lock is
    // already released, since the threads joined below need it to finish.
    if (m_WakeFd[1] >= 0) {
        char c = 0;
        (void)!write(m_WakeFd[1], &c, 1);
    }
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    // No thread is added once the acceptor has ended.
    for (std::thread& t : m_Connections)
        if (t.joinable())
            t.join();
    // Closed only now that the acceptor, which polls and accepts on this descriptor, has ended.
    if (m_ListenFd >= 0)
        close(m_ListenFd);
    m_ListenFd = -1;
}

void HttpTestServer::AcceptLoop()
{
    for (;;) {
        pollfd p[2] = {{m_ListenFd, POLLIN, 0}, {m_WakeFd[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listening socket, so that a stop wins over a client that arrives at
        // the same moment.
        if (p[1].revents)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The stop flag is tested and the thread added under one lock, so no connection is taken
        // on once Stop has set the flag. Threads that have ended stay in the list until Stop joins
        // them.
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Stopping) {
            close(fd);
            return;
        }
        m_Connections.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

// The caller holds m_Lock, which is not recursive, so this must not lock it again. The answer is
// returned as a copy, so a test may replace or remove the route while it is still being sent.
// "/a?x=1" is looked for as it stands, then as "/a", then the fallback answers.
HttpResponse HttpTestServer::Lookup(const std::string& target) const
{
    auto it = m_Routes.find(target);
    if (it == m_Routes.end())
        it = m_Routes.find(target.substr(0, target.find('?')));
    return it == m_Routes.end() ? m_Fallback : it->second;
}

// Runs on the connection's own thread and owns fd, which it closes on every way out. It reads the
// head, logs the request, sends the answer through Pause and SendAll, and closes the record with
// Finish.
void HttpTestServer::ServeConnection(int fd)
{
    // The request head, read with a deadline.
    std::string head;
    const auto deadline = Clock::now() + kRequestTimeout;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Stopping || Clock::now() > deadline)
                break;
        }
        pollfd p{fd, POLLIN, 0};
        // Short waits, so that a stop or the deadline is noticed within about 50 ms even when the
        // client sends nothing.
        int ready = poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    size_t headEnd = head.find("\r\n\r\n");
    // The client left, was too slow or sent too much, or the server is stopping. Nothing is
    // logged, so such a connection never shows in the request counts.
    if (headEnd == std::string::npos) {
        close(fd);
        return;
    }

    HttpRequestRecord request;
    request.started = Clock::now();
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
    // characters from position 4. Without a second space the target is the rest of the line;
    // without any, method and target stay empty.
    size_t sp1 = first.find(' ');
    size_t sp2 = first.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 != std::string::npos) {
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
    }
    // The last header line ends exactly at headEnd, so the search for a line end always succeeds.
    // With no headers pos starts beyond headEnd and the loop is skipped.
    for (size_t pos = lineEnd + 2; pos < headEnd;) {
        size_t end = head.find("\r\n", pos);
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        pos = end + 2;
    }

    size_t record;
    HttpResponse response;
    {
        // Look-up, log entry and active count change under one lock, so a test woken by
        // WaitForRequests finds all of them in place.
        std::lock_guard<std::mutex> guard(m_Lock);
        response = Lookup(request.target);
        request.status = response.status;
        // The record is kept as an index, because the log may move its elements when other
        // connections append to it.
        record = m_Log.size();
        m_Log.push_back(request);
        m_MaxActive = std::max(m_MaxActive, ++m_Active);
        m_Changed.notify_all();
    }
    bool counted = true;

    bool ok = true;
    // However the pause ends, ok becomes false: after this stall not even a status line is sent.
    if (response.stallBeforeHeaders)
        ok = Pause(fd, kStallLimit, true, record) && false;
    if (ok && response.headerDelay.count() > 0)
        ok = Pause(fd, response.headerDelay, false, record);
    if (ok) {
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " "
            + ReasonPhrase(response.status) + "\r\n";
        for (const auto& h : response.headers)
            out += h.first + ": " + h.second + "\r\n";
        // With a body of 10 bytes, -1 announces 10, 20 announces 20 though only 10 follow, and -2
        // leaves the header out.
        long long announced = response.contentLength == -1
            ? static_cast<long long>(response.body.size()) : response.contentLength;
        if (announced >= 0)
            out += "Content-Length: " + std::to_string(announced) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // With no body to follow, the headers are the last bytes of the answer.
        if (request.method == "HEAD" || response.body.empty())
            EndActive(counted);
        // The value -1 stands for no record: header bytes must not be added to bodyBytesSent.
        ok = SendAll(fd, out.data(), out.size(), static_cast<size_t>(-1));
    }
    const bool headOnly = request.method == "HEAD";
    size_t sent = 0;
    const std::string& body = response.body;
    while (ok && !headOnly && sent < body.size()) {
        if (sent >= response.stallAfterBytes) {
            Pause(fd, kStallLimit, true, record);
            ok = false;
            break;
        }
        size_t piece = response.chunkBytes ? response.chunkBytes : body.size();
        piece = std::min(piece, body.size() - sent);
        // Cuts the piece so that the stall falls on the exact byte: with a body of 100, chunks of
        // 40 and a stall after 50, the pieces are 40 and 10.
        if (response.stallAfterBytes != HttpResponse::kNever)
            piece = std::min(piece, response.stallAfterBytes - sent);
        if (response.chunkDelay.count() > 0 && !Pause(fd, response.chunkDelay, false, record)) {
            ok = false;
            break;
        }
        if (sent + piece == body.size())
            EndActive(counted);
        ok = SendAll(fd, body.data() + sent, piece, record);
        if (ok)
            sent += piece;
    }
    if (ok && !headOnly && response.stallAfterBytes != HttpResponse::kNever && sent == body.size()) {
        // A stall placed at (or after) the end of the body: everything was
        // sent, but the connection stays open.
        Pause(fd, kStallLimit, true, record);
    }
    // Finish comes last, so an answer marked complete has its socket closed and has left the
    // active count.
    shutdown(fd, SHUT_WR);
    close(fd);
    EndActive(counted);
    Finish(record, ok);
}

// A transfer stops counting as active just before its last bytes go out:
// from then on the client may see it complete and start the next one while
// this thread is still closing, and that next one must not count twice.
void HttpTestServer::EndActive(bool& counted)
{
    // The flag belongs to the connection's thread and lets the call be repeated: the early call
    // before the last bytes counts, and the one after closing then does nothing.
    if (!counted)
        return;
    counted = false;
    std::lock_guard<std::mutex> guard(m_Lock);
    --m_Active;
    m_Changed.notify_all();
}

bool HttpTestServer::Pause(int fd, milliseconds pause, bool stall, size_t record)
{
    const auto until = Clock::now() + pause;
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        if (m_Stopping || (stall && m_StallsReleased))
            return false;
        auto now = Clock::now();
        if (now >= until)
            return true;
        // The lock is let go for the system calls, so the loop tests the stop and release flags
        // again on its next round.
        lock.unlock();
        bool closed = PeerClosed(fd);
        lock.lock();
        if (closed) {
            m_Log[record].clientClosed = true;
            return false;
        }
        // Stop and ReleaseStalls signal m_Changed, but a client that closes does not, so the wait
        // is cut to 10 ms to look at the socket again.
        m_Changed.wait_for(lock, std::min<Clock::duration>(until - now, milliseconds(10)));
    }
}

bool HttpTestServer::SendAll(int fd, const char* data, size_t size, size_t record)
{
    size_t done = 0;
    while (done < size) {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Stopping)
                return false;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test process. The call may take only part of the data, and the loop sends
        // the rest.
        ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            std::lock_guard<std::mutex> guard(m_Lock);
            if (record != static_cast<size_t>(-1))
                m_Log[record].clientClosed = true;
            return false;
        }
        done += static_cast<size_t>(n);
        if (record != static_cast<size_t>(-1)) {
            std::lock_guard<std::mutex> guard(m_Lock);
            // Updated after every send, so the log shows the progress of a slow or stalled answer.
            // It counts bytes given to the system, not bytes the client has read.
            m_Log[record].bodyBytesSent += static_cast<size_t>(n);
        }
    }
    return true;
}

void HttpTestServer::Finish(size_t record, bool complete)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    HttpRequestRecord& r = m_Log[record];
    r.complete = complete;
    // A client lost while the headers went out was not noted by SendAll, which had no record then.
    // After a stop or a release the server itself may have cut the answer, so the client is not
    // blamed.
    if (!complete && !r.clientClosed && !m_Stopping && !m_StallsReleased)
        r.clientClosed = true;
    r.ended = Clock::now();
    m_Changed.notify_all();
}

} // namespace testsupport
