// The shared pieces of every HTTP transfer.
#include "services/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

// A transfer runs through one DownloadTarget: SetTransferOptions ties it to a curl handle,
// BeginTransfer clears the last outcome, the callbacks fill it while curl_easy_perform runs, and
// FinishTransfer turns it into a placed file or an error text. The body goes into a temporary file
// beside the destination and is renamed over it only after the size, the flush and the caller's
// check have passed, so a failed transfer leaves the old file as it was. The callbacks can only
// break a transfer off; they record the reason in the target's flags, which FinishTransfer reads
// before libcurl's own result code. PerformTransfer does the run for a handle whose options are
// already set.
const char* const DownloadUserAgent =
    "Mozilla/5.0 (Windows; U; Windows NT 6.0; fr; rv:1.9.1.8) Gecko/20100202 Firefox/3.5.8";

TransferLimits DefaultTransferLimits;

namespace {

// The folder whose entry a rename changes: "a/b.txt" gives "a", "b.txt" gives ".", and "/b.txt"
// gives "/" rather than an empty path.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Closes and deletes whatever temporary file the target still owns. The two steps are independent,
// because FinishTransfer closes the stream while the path still needs deleting. Clearing both
// fields makes a second call do nothing.
void DropTemp(DownloadTarget& t)
{
    if (t.m_Stream) {
        fclose(t.m_Stream);
        t.m_Stream = nullptr;
    }
    if (!t.m_TempPath.empty()) {
        unlink(t.m_TempPath.c_str());
        t.m_TempPath.clear();
    }
}

// Makes a rename in the folder durable: fsync on the file covers its contents, while its directory
// entry belongs to the folder.
bool SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no status line.
long StatusOfLine(const char* line, size_t length)
{
    // The shortest line accepted is as long as "HTTP/1.1 200", 12 characters.
    if (length < 12 || strncmp(line, "HTTP/", 5) != 0)
        return 0;
    size_t i = 5;
    while (i < length && line[i] != ' ')
        ++i;
    long code = 0;
    int digits = 0;
    // The leading ++i steps over the blank. Reading stops after three digits, and fewer than three
    // give 0, which the header callback takes as "not a status line".
    for (++i; i < length && digits < 3 && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
        code = code * 10 + (line[i] - '0');
    return digits == 3 ? code : 0;
}

// The value of "Content-Length:" in a header line, or -1.
long long AnnouncedLength(const char* line, size_t length)
{
    static const char name[] = "content-length:";
    const size_t n = sizeof(name) - 1;
    if (length <= n || strncasecmp(line, name, n) != 0)
        return -1;
    long long value = 0;
    bool any = false;
    for (size_t i = n; i < length; ++i) {
        char c = line[i];
        // Blanks before the number are skipped, a blank after it ends it: "Content-Length: 12 34"
        // gives 12.
        if (c == ' ' || c == '\t') {
            if (any)
                break;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        // Tested before the multiplication, so the value stays far below the range of long long. A
        // longer number counts as no announcement, and the byte count in CurlWriteCallback still
        // enforces the limit.
        if (value > (1LL << 50))
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

} // namespace

// A target that goes away before its file was placed takes its temporary file with it; after a
// successful rename the path is empty and nothing is deleted.
DownloadTarget::~DownloadTarget() { DropTemp(*this); }

// May be called from several threads: the first call initialises libcurl and the others wait until
// that is done.
void InitDownloads()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Resets only what a transfer reports. The settings (file, limit, stop flags, sync) stay, and so
// does the time bound, which belongs to the options set on the handle and holds for each transfer
// made with them.
void BeginTransfer(DownloadTarget& target)
{
    DropTemp(target);
    target.m_NothingReceived = true;
    target.m_CreateFailed = false;
    target.m_NotPlaced = false;
    target.m_TooLarge = false;
    target.m_Stopped = false;
    target.m_TooSlow = false;
    target.m_WriteErrno = 0;
    target.m_Status = 0;
    target.m_Received = 0;
    target.m_HeaderText.clear();
    target.m_Error.clear();
}

// Called by libcurl once per header line. Returning a number other than the line's length ends the
// transfer, which is how an unwanted answer is cut off before its body arrives.
size_t CurlHeaderCallback(char* line, size_t size, size_t count, void* userdata)
{
    DownloadTarget& t = *static_cast<DownloadTarget*>(userdata);
    const size_t length = size * count;
    if (long status = StatusOfLine(line, length)) {
        // Informational answers (100 Continue) come before the real one.
        if (status >= 200) {
            // Stored before the refusal so that FinishTransfer can name the status. Any final
            // status but 200 is refused, other successes such as 206 included, since only a 200 is
            // taken to carry the whole file.
            t.m_Status = status;
            if (status != 200)
                return 0;
        }
    } else if (long long announced = AnnouncedLength(line, length); announced >= 0) {
        // Refuses early, before anything is written; a length equal to the limit passes, and a
        // limit of 0 or less means none.
        if (t.m_Limit > 0 && announced > t.m_Limit) {
            t.m_TooLarge = true;
            return 0;
        }
    }
    t.m_HeaderText.append(line, length);
    t.m_HeaderText += '\n';
    return length;
}

// Receives the body piece by piece. Returning 0 for a piece makes libcurl end the transfer with a
// write error, so each refusal whose cause FinishTransfer must tell sets a flag first.
size_t CurlWriteCallback(char* data, size_t size, size_t count, void* userdata)
{
    DownloadTarget& t = *static_cast<DownloadTarget*>(userdata);
    const size_t length = size * count;
    if (t.m_Status != 200)
        return 0;
    if (t.m_Stop && t.m_Stop->load(std::memory_order_relaxed)) {
        t.m_Stopped = true;
        return 0;
    }
    // The temporary file is made only when the first piece arrives, so a refused or empty answer
    // creates none. The flag is cleared before the attempt, hence a missing stream after this
    // block means that creating it failed.
    if (t.m_NothingReceived) {
        t.m_NothingReceived = false;
        const std::string file = t.m_File.utf8_string();
        // The temporary name extends the destination's own path, which keeps both in one folder
        // and lets rename() replace the file in one step. mkstemp() writes the chosen name into
        // pattern.
        std::string pattern = file + ".XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            t.m_WriteErrno = errno ? errno : EIO;
            t.m_CreateFailed = true;
            return 0;
        }
        // mkstemp() creates the file readable by its owner only, and the rename would carry that
        // mode over to the final file.
        fchmod(fd, 0644);
        // Recorded before fdopen(), so that DropTemp deletes the file even when no stream could be
        // made for it.
        t.m_TempPath = pattern;
        t.m_Stream = fdopen(fd, "wb");
        if (!t.m_Stream) {
            // Saved before close(), which may change errno.
            t.m_WriteErrno = errno ? errno : EIO;
            close(fd);
            t.m_CreateFailed = true;
            return 0;
        }
    }
    if (!t.m_Stream)
        return 0;
    // Counts the bytes that really arrive, for answers that announce no length. The piece that
    // would cross the limit is not written: with a limit of 1000 and 900 received, 100 more pass
    // and 101 do not.
    if (t.m_Limit > 0 && t.m_Received + static_cast<long long>(length) > t.m_Limit) {
        t.m_TooLarge = true;
        return 0;
    }
    // Cleared so that a short write cannot report an error left by an earlier call; if fwrite()
    // sets none, EIO stands in.
    errno = 0;
    size_t written = fwrite(data, 1, length, t.m_Stream);
    t.m_Received += static_cast<long long>(written);
    if (written != length) {
        // A full disk: what was written is not the body.
        t.m_WriteErrno = errno ? errno : EIO;
        return 0;
    }
    return count;
}

// libcurl also calls this while no data arrives, so a stop takes effect during a connection
// attempt or a stall, when the write callback is not called. A result other than 0 aborts the
// transfer.
int CurlProgressCallback(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    DownloadTarget& t = *static_cast<DownloadTarget*>(userdata);
    if (t.m_Stop && t.m_Stop->load(std::memory_order_relaxed)) {
        t.m_Stopped = true;
        return 1;
    }
    return 0;
}

// The write callback for a caller with a "continue" flag, which stops the transfer when it turns
// false. SetTransferOptions installs the plain one, so this must be set on the handle afterwards.
// Its text in m_Error survives, because FinishTransfer keeps an error that is already there.
size_t CurlWriteAbortableCallback(char* data, size_t size, size_t count, void* userdata)
{
    DownloadTarget& t = *static_cast<DownloadTarget*>(userdata);
    if (t.m_Continue && !t.m_Continue->load(std::memory_order_acquire)) {
        t.m_Error = "The download was stopped.";
        return 0;
    }
    return CurlWriteCallback(data, size, count, userdata);
}

// For options whose string libcurl copies: the converted bytes end with this function.
CURLcode SetCurlString(CURL* handle, CURLoption option, const wxString& text)
{
    const std::string bytes = text.utf8_string();
    return curl_easy_setopt(handle, option, bytes.c_str());
}

// The handle keeps the target's address, so the target must outlive the transfers made with it.
// Its m_Limit must be set before this call, as the time bound is computed from it here.
void SetTransferOptions(CURL* handle, DownloadTarget& target, const TransferLimits& limits,
                        const wxString& proxy, bool userAgent)
{
    if (userAgent)
        curl_easy_setopt(handle, CURLOPT_USERAGENT, DownloadUserAgent);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlWriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlHeaderCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &target);
    // Without this libcurl does not call the progress callback, and a stop would wait for the next
    // piece of data.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlProgressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &target);
    // A transfer stopped while a name lookup still runs leaves the lookup's
    // thread to end on its own rather than waiting for it, which could take
    // as long as the resolver's own time limit.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    SetCurlString(handle, CURLOPT_PROXY, proxy);
    // A proxy's own answer to CONNECT would otherwise reach the header callback and be taken for
    // the server's status.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed; its 3xx status reaches the header callback, which ends the
    // transfer.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.m_ConnectMs);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.m_LowSpeedBytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.m_LowSpeedSeconds);
    // However slowly a server sends, a file of a bounded size comes whole
    // within the time that size takes at a slow but real speed, or not at
    // all.
    long long total = limits.m_TotalMs;
    target.m_TimeBoundMs = 0;
    target.m_BoundBytesPerSecond = 0;
    // The bound is the start allowance plus the limit's time at the slowest speed. Division and
    // remainder are taken apart so that a large limit times 1000 cannot overflow: 2500 bytes at
    // 1000 a second give 2000 + 500 = 2500 ms.
    if (limits.m_SlowestBytesPerSecond > 0 && target.m_Limit > 0) {
        const long long bound =
            limits.m_SlowStartMs + target.m_Limit / limits.m_SlowestBytesPerSecond * 1000 +
            target.m_Limit % limits.m_SlowestBytesPerSecond * 1000 / limits.m_SlowestBytesPerSecond;
        // A total of 0 or less means no limit, so any bound replaces it; otherwise the shorter one
        // wins. m_TimeBoundMs stays 0 when the ordinary total applies, and FinishTransfer then
        // reports an ordinary timeout.
        if (total <= 0 || bound < total) {
            total = std::min<long long>(bound, std::numeric_limits<long>::max());
            target.m_TimeBoundMs = total;
            target.m_BoundBytesPerSecond = limits.m_SlowestBytesPerSecond;
        }
    }
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(total));
}

// Plain bytes are shown up to 9999; 10000 becomes "9.8 KB".
wxString ByteSizeWords(long long bytes)
{
    constexpr double kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (bytes < 10000)
        return wxString::Format("%lld bytes", bytes);
    if (bytes < mb)
        return wxString::Format("%.1f KB", bytes / kb);
    if (bytes < gb)
        return wxString::Format("%.1f MB", bytes / mb);
    return wxString::Format("%.1f GB", bytes / gb);
}

// Rounds to the nearest second, then minute, and changes unit at 120, so "1 minute" or "1 hour"
// does not occur: 119500 ms gives "2 minutes", 7500000 ms "2 hours and 5 minutes".
wxString DurationWords(long long ms)
{
    const long long seconds = (ms + 500) / 1000;
    if (seconds < 120)
        return wxString::Format(seconds == 1 ? "%lld second" : "%lld seconds", seconds);
    const long long minutes = (seconds + 30) / 60;
    if (minutes < 120)
        return wxString::Format("%lld minutes", minutes);
    const long long rest = minutes % 60;
    return wxString::Format(rest == 1 ? "%lld hours and %lld minute" : "%lld hours and %lld minutes", minutes / 60,
                            rest);
}

wxString StatusWords(long status)
{
    const char* words = status == 404 ? "the file is not there"
                        : status == 403 ? "access is forbidden"
                        : status >= 500 ? "the server has a fault"
                        : status >= 300 && status < 400 ? "the file has moved"
                                                          : nullptr;
    return words ? wxString::Format("The server answered %ld: %s.", status, words)
                 : wxString::Format("The server answered %ld.", status);
}

wxString TransferFailureWords(CURLcode result)
{
    switch (result) {
    // Reached when libcurl reports success although no final status line was seen.
    case CURLE_OK: return "The transfer ended too early.";
    case CURLE_COULDNT_RESOLVE_HOST: return "The server's name could not be found.";
    case CURLE_COULDNT_RESOLVE_PROXY: return "The proxy's name could not be found.";
    case CURLE_COULDNT_CONNECT: return "No connection to the server could be made.";
    case CURLE_OPERATION_TIMEDOUT: return "The server took too long to answer.";
    case CURLE_GOT_NOTHING: return "The server closed the connection without an answer.";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "The connection to the server broke off.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return "No secure connection to the server could be made.";
    case CURLE_ABORTED_BY_CALLBACK: return "The transfer was stopped.";
    case CURLE_WRITE_ERROR: return "The file could not be written.";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "The address is not one the program can fetch.";
    default: break;
    }
    return wxString::Format("The transfer failed (%s).", curl_easy_strerror(result));
}

// The order of the tests matters: a callback's refusal shows in libcurl's result only as a general
// write or abort error, so the flags and the status, which hold the real cause, come first. A
// false return means that the temporary file is gone and m_Error is set.
bool FinishTransfer(DownloadTarget& t, CURL* handle, CURLcode result, const BodyCheck& check)
{
    auto fail = [&t](const wxString& why) {
        DropTemp(t);
        if (t.m_Error.empty())
            t.m_Error = why;
        return false;
    };
    // Marks failures of the local file, as against those of the server, the connection or the
    // caller's check.
    auto notPlaced = [&t, &fail](const wxString& why) {
        t.m_NotPlaced = true;
        return fail(why);
    };
    auto writeFailed = [&t, &notPlaced](int error) {
        return notPlaced("The file " + t.m_File + " could not be written: " + strerror(error ? error : EIO) + ".");
    };
    if (t.m_Stopped)
        return fail("The transfer was stopped.");
    if (t.m_CreateFailed)
        return notPlaced("The file " + t.m_File + " could not be created: " + strerror(t.m_WriteErrno) + ".");
    if (t.m_WriteErrno)
        return writeFailed(t.m_WriteErrno);
    if (t.m_TooLarge)
        return fail("The file is larger than allowed.");
    // The total time is in microseconds. With a bound of 30000 ms, a timeout from 29950 ms on
    // counts as the bound's; the 50 ms allow for imprecise timing.
    if (result == CURLE_OPERATION_TIMEDOUT && t.m_TimeBoundMs > 0) {
        // The library's own limits (the connection's, the low speed) end a
        // transfer with the same result, but earlier.
        curl_off_t took = 0;
        if (handle && curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &took) == CURLE_OK &&
            took / 1000 >= t.m_TimeBoundMs - 50) {
            t.m_TooSlow = true;
            return fail(wxString::Format("The transfer came too slowly and was stopped after %s, the time that %s "
                                         "may take at %s a second.",
                                         DurationWords(t.m_TimeBoundMs), ByteSizeWords(t.m_Limit),
                                         ByteSizeWords(t.m_BoundBytesPerSecond)));
        }
    }
    if (t.m_Status != 200)
        return fail(t.m_Status ? StatusWords(t.m_Status) : TransferFailureWords(result));
    if (result != CURLE_OK)
        return fail(TransferFailureWords(result));
    // Also ensures that a stream exists below, since one is opened only when body data arrives.
    if (t.m_NothingReceived || t.m_Received == 0)
        return fail("The server sent an empty file.");
    // Stays negative when the server announced no length, and the comparison is then skipped.
    curl_off_t announced = -1;
    if (handle && curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced >= 0 && announced != t.m_Received)
        return fail("The file arrived incomplete.");

    // The last bytes reach the disk only now: a full disk may refuse them.
    FILE* stream = t.m_Stream;
    // Taken out of the target, so that DropTemp does not close it a second time if a step below
    // fails.
    t.m_Stream = nullptr;
    int error = 0;
    bool written = fflush(stream) == 0;
    if (!written)
        error = errno;
    if (written && t.m_Sync && fsync(fileno(stream)) != 0) {
        written = false;
        error = errno;
    }
    // Closes in every case, but keeps the error of an earlier failed step.
    if (fclose(stream) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        return writeFailed(error);
    // Runs on the closed temporary file, so the check can read the whole body, and a refusal
    // leaves the destination untouched.
    if (check) {
        wxString why;
        if (!check(t.m_TempPath, why))
            return fail(why);
    }
    const std::string file = t.m_File.utf8_string();
    if (rename(t.m_TempPath.c_str(), file.c_str()) != 0)
        return notPlaced("The file " + t.m_File + " could not be replaced: " + strerror(errno) + ".");
    // The temporary name no longer exists; clearing it ends the target's ownership.
    t.m_TempPath.clear();
    // The file is already in place here, so the result of the folder's sync does not change the
    // outcome.
    if (t.m_Sync)
        SyncFolder(FolderOf(file));
    return true;
}

// Expects a handle prepared by SetTransferOptions with this same target, since the callbacks write
// to the target stored in the handle while FinishTransfer reads the one passed here.
bool PerformTransfer(CURL* handle, DownloadTarget& target, const wxString& url, const BodyCheck& check)
{
    BeginTransfer(target);
    SetCurlString(handle, CURLOPT_URL, url);
    CURLcode result = curl_easy_perform(handle);
    return FinishTransfer(target, handle, result, check);
}
