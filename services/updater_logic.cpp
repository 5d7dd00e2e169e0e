// The update centre's protocol and the installers' checks.
#include "services/updater_logic.h"


#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The leading field of `line` up to a space; false unless it is 1 to 18
// decimal digits.
bool DigitsField(const std::string& line, size_t& pos, std::string& field)
{
    const size_t end = line.find(' ', pos);
    field = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? line.size() : end + 1;
    if (field.empty() || field.size() > 18)
        return false;
    for (char c : field)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool TwoFields(const std::string& line, std::string& first, long long& second)
{
    size_t pos = 0;
    std::string size;
    if (!DigitsField(line, pos, first) || pos >= line.size() || !DigitsField(line, pos, size))
        return false;
    second = std::stoll(size);
    return true;
}

} // namespace

bool ParseUpdateFeed(const std::string& raw, UpdateFeed& feed)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    const size_t first = text.find('\n');
    if (first == std::string::npos)
        return false;
    const size_t second = text.find('\n', first + 1);
    const std::string line1 = text.substr(0, first);
    const std::string line2 = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    UpdateFeed parsed;
    std::string priceField;
    if (!TwoFields(line1, parsed.m_ProgramField, parsed.m_ProgramSize) ||
        !TwoFields(line2, priceField, parsed.m_PriceSize))
        return false;
    parsed.m_ProgramVersion = std::stoll(parsed.m_ProgramField);
    parsed.m_PriceVersion = std::stoll(priceField);
    feed = parsed;
    return true;
}

wxString ProgramInstallerName(const std::string& field, bool portable)
{
    if (field.empty() || field.size() > 18 || field.find_first_not_of("0123456789") != std::string::npos)
        return wxString();
    const long long version = std::stoll(field);
    wxString name = version < 260 ? wxString::Format("%lld", version + 176) : wxString(field);
    if (portable)
        name += "p";
    return name;
}

UpdatePlan PlanUpdates(const UpdateFeed& feed, long long installedPriceVersion, bool portable)
{
    UpdatePlan plan;
    if (feed.m_ProgramVersion > ProgramUpdateVersion && feed.m_ProgramSize > 0) {
        plan.m_ProgramName = ProgramInstallerName(feed.m_ProgramField, portable);
        if (!plan.m_ProgramName.empty())
            plan.m_ProgramSize = feed.m_ProgramSize;
    }
    if (feed.m_PriceVersion > installedPriceVersion && feed.m_PriceSize > 0)
        plan.m_PricesSize = feed.m_PriceSize;
    return plan;
}

bool DownloadIsComplete(long long length, long long expected)
{
    return length > 0 && expected - length <= kInstallerSlackBytes;
}

bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    bytes.clear();
    FILE* f = std::fopen(std::string(path.fn_str()).c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

long long FileLength(const wxString& path)
{
    struct stat st;
    if (stat(std::string(path.fn_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

bool ParsePublicKey(const wxString& hex, unsigned char key[32])
{
    const std::string text = hex.Strip(wxString::both).utf8_string();
    if (text.size() != 64)
        return false;
    size_t used = 0;
    return sodium_hex2bin(key, 32, text.c_str(), text.size(), nullptr, &used, nullptr) == 0 && used == 32;
}

bool VerifyInstallerSignature(const wxString& file, const wxString& signatureFile, const wxString& publicKeyHex,
                              wxString* why)
{
    auto fail = [why](const wxString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (sodium_init() < 0)
        return fail("The signature library could not be started.");
    unsigned char key[32];
    if (!ParsePublicKey(publicKeyHex, key))
        return fail("The publisher's public key is not a valid key.");
    std::string signature;
    if (!ReadWholeFile(signatureFile, signature))
        return fail("The installer came without its signature.");
    if (signature.size() != crypto_sign_BYTES)
        return fail("The installer's signature is not a signature.");
    std::string body;
    if (!ReadWholeFile(file, body))
        return fail(wxString::Format("The installer %s cannot be read.", file));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(body.data()), body.size(), key) != 0)
        return fail("The installer's signature does not verify: it was not made by the publisher.");
    return true;
}

pid_t StartInstaller(const wxString& installer, const wxString& folder, wxString* why)
{
    const std::string path(installer.fn_str());
    const std::string argument = "/D=" + std::string(folder.fn_str());
    if (chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IXUSR) != 0) {
        if (why)
            *why = wxString::Format("The installer %s cannot be made runnable: %s", installer,
                                    wxString(std::strerror(errno)));
        return -1;
    }
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        if (why)
            *why = wxString::Format("The installer %s could not be started: %s", installer,
                                    wxString(std::strerror(error)));
        return -1;
    }
    return pid;
}

int WaitForInstaller(pid_t pid)
{
    int status = 0;
    pid_t r;
    do
        r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

UpdateCheckJob::UpdateCheckJob(std::vector<wxString> mirrors, wxString publicPage, wxString feedFile, wxString proxy,
                               const TransferLimits& limits)
    : m_Mirrors(std::move(mirrors)), m_PublicPage(std::move(publicPage)), m_FeedFile(std::move(feedFile)),
      m_Proxy(std::move(proxy)), m_Limits(limits)
{
}

void UpdateCheckJob::Run()
{
    InitDownloads();
    CURL* handle = curl_easy_init();
    if (!handle) {
        m_Outcome.store(NoConnection, std::memory_order_release);
        return;
    }
    Outcome outcome = NoConnection;
    {
        DownloadTarget target;
        target.m_File = m_FeedFile;
        target.m_Limit = kFeedLimitBytes;
        target.m_Stop = &m_Abort;
        SetTransferOptions(handle, target, m_Limits, m_Proxy, true);
        bool answered = false;
        for (const wxString& base : m_Mirrors) {
            if (m_Abort.load(std::memory_order_acquire))
                break;
            if (base.empty())
                continue;
            if (!PerformTransfer(handle, target, base + "up.txt"))
                continue;
            std::string text;
            UpdateFeed feed;
            if (ReadWholeFile(m_FeedFile, text) && ParseUpdateFeed(text, feed)) {
                m_BaseUrl = base;
                m_Feed = feed;
                answered = true;
                break;
            }
        }
        if (m_Abort.load(std::memory_order_acquire)) {
            outcome = Stopped;
        } else if (answered) {
            outcome = Answered;
        } else {
            // Any HTTP answer from the public page shows that the
            // connection works; its body is not kept.
            DownloadTarget page;
            page.m_File = m_FeedFile + ".page";
            page.m_Limit = kFeedLimitBytes;
            page.m_Stop = &m_Abort;
            SetTransferOptions(handle, page, m_Limits, m_Proxy, true);
            PerformTransfer(handle, page, m_PublicPage);
            long status = page.m_Status;
            if (status == 0)
                curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            std::remove(std::string((m_FeedFile + ".page").fn_str()).c_str());
            if (m_Abort.load(std::memory_order_acquire))
                outcome = Stopped;
            else
                outcome = status > 0 ? ServiceDown : NoConnection;
        }
    }
    curl_easy_cleanup(handle);
    m_Outcome.store(outcome, std::memory_order_release);
}
