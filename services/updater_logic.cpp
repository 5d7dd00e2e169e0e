// The update centre's protocol and the installers' checks.
#include "services/updater_logic.h"

#include "app/settings.h"
#include "app/shutdown.h"
#include "platform/regular_file.h"


#include <sodium.h>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The leading field of `line` up to a space; false unless it is 1 to 18
// decimal digits.
bool DigitsField(const std::string& line, size_t& pos, std::string& field)
{
    // `pos` moves past the space that ended the field, or to the end of the line when there is
    // none, so the next call starts on the next field. In "127 5000" it goes from 0 to 4, then to
    // 8.
    const size_t end = line.find(' ', pos);
    field = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? line.size() : end + 1;
    // Eighteen digits fit a long long whatever they are, so the std::stoll calls on an accepted
    // field can neither overflow nor throw. An empty field comes from an empty line, a leading
    // space or two spaces in a row.
    if (field.empty() || field.size() > 18)
        return false;
    for (char c : field)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Reads the two numbers a line of the version file starts with; "127 5000 more" gives "127" and
// 5000, and the rest is not looked at. The first stays text because the program's version is also
// needed as written. On failure `first` may already have been changed, `second` not.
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
    // Only a carriage return right before a line break is dropped. One elsewhere stays and fails
    // the digit check if it is in a field that is read, as in a last line "130 7000\r" without its
    // line break.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    const size_t first = text.find('\n');
    if (first == std::string::npos)
        return false;
    // The second line may lack its line break: it then runs to the end of the text. The first line
    // must have one, or there is no second line to read.
    const size_t second = text.find('\n', first + 1);
    const std::string line1 = text.substr(0, first);
    const std::string line2 = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // Parsed into a local, so that the caller's feed stays as it was when either line is refused.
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

// Checks the field again rather than relying on ParseUpdateFeed, since std::stoll would throw on
// text without digits. "127" gives "303", or "303p" in portable mode; "259" gives "435"; "260"
// stays "260". From 260 on the text itself is used, so leading zeros are kept.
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

// The two halves are decided independently, so a plan may hold both installers, one or none. A
// newer version announced with size 0 is not planned, because a size of 0 in the plan means there
// is nothing to fetch.
UpdatePlan PlanUpdates(const UpdateFeed& feed, long long installedPriceVersion, bool portable)
{
    UpdatePlan plan;
    if (feed.m_ProgramVersion > ProgramUpdateVersion && feed.m_ProgramSize > 0) {
        // The size is set only once there is a name, so a plan with a program size also has a name
        // to ask the mirror for.
        plan.m_ProgramName = ProgramInstallerName(feed.m_ProgramField, portable);
        if (!plan.m_ProgramName.empty())
            plan.m_ProgramSize = feed.m_ProgramSize;
    }
    if (feed.m_PriceVersion > installedPriceVersion && feed.m_PriceSize > 0)
        plan.m_PricesSize = feed.m_PriceSize;
    return plan;
}

// Starts from the defaults of TransferLimits and changes only the two time bounds that depend on
// size. 16 KB a second lets 16 MB take 1024 seconds, with the minute's start allowance on top.
TransferLimits UpdateTransferDefaults()
{
    TransferLimits limits;
    limits.m_SlowestBytesPerSecond = kSlowestUpdateBytesPerSecond;
    limits.m_SlowStartMs = kUpdateStartAllowanceMs;
    return limits;
}

wxString OversizedAnnouncement(const UpdatePlan& plan)
{
    auto refusal = [](const char* kind, long long size, long long ceiling) {
        return wxString::Format("The update center announces a %s installer of %s, more than the %s a %s "
                                "installer may have, so nothing was downloaded.",
                                kind, ByteSizeWords(size), ByteSizeWords(ceiling), kind);
    };
    // The price installer is judged first, so when both are too large the sentence names only that
    // one. A size exactly at its ceiling passes.
    if (plan.m_PricesSize > kPriceInstallerCeiling)
        return refusal("price", plan.m_PricesSize, kPriceInstallerCeiling);
    if (plan.m_ProgramSize > kProgramInstallerCeiling)
        return refusal("program", plan.m_ProgramSize, kProgramInstallerCeiling);
    return wxString();
}

// The unit is chosen by `expected` alone, so it does not change while a download runs. 10,239,999
// bytes are 9999 whole KB and stay in Kb; 10,240,000 are 10000 KB and show as 9.8 MB. From 1000 MB
// on the text counts in GB, starting at 0.98.
wxString DownloadProgressText(long long received, long long expected)
{
    constexpr long long kb = 1024, mb = 1024 * 1024;
    if (expected / kb < 10000)
        return wxString::Format("downloading %lld / %lld Kb", received / kb, expected / kb);
    if (expected / mb < 1000)
        return wxString::Format("downloading %.1f / %.1f MB", received / double(mb), expected / double(mb));
    return wxString::Format("downloading %.2f / %.2f GB", received / double(mb * 1024),
                            expected / double(mb * 1024));
}

// With 1,000,000 bytes expected, 998,000 is complete and 997,999 is not. The test for a positive
// length refuses both a missing file (-1) and an empty one, which the slack would otherwise let
// through when 2000 bytes or fewer are expected.
bool DownloadIsComplete(long long length, long long expected)
{
    return length > 0 && length <= expected && expected - length <= kInstallerSlackBytes;
}

bool ReadWholeFile(const wxString& path, std::string& bytes, long long limit)
{
    return regularfile::ReadAll(std::string(path.fn_str()), bytes, limit, false);
}

// stat follows symbolic links, so a link to a regular file gives the length of the file it leads
// to, unlike ReadWholeFile, which follows none. A folder, a pipe or a failed stat gives -1 as
// well.
long long FileLength(const wxString& path)
{
    struct stat st;
    if (stat(std::string(path.fn_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

// Spaces around the key are trimmed, as a pasted setting may have them; separators inside are not
// accepted. `key` may be partly written when this returns false, so use it only after true.
bool ParsePublicKey(const wxString& hex, unsigned char key[32])
{
    const std::string text = hex.Strip(wxString::both).utf8_string();
    if (text.size() != 64)
        return false;
    size_t used = 0;
    // The decoder stops at the first character that is not a hex digit; the count of bytes written
    // makes sure that the whole key was filled.
    return sodium_hex2bin(key, 32, text.c_str(), text.size(), nullptr, &used, nullptr) == 0 && used == 32;
}

// The line breaks keep the fields apart: version 12 with size 34 cannot give the same bytes as
// version 123 with size 4. Any change to this layout makes the signatures already published fail.
std::string InstallerSignedMessageOfDigest(const InstallerPurpose& purpose, const unsigned char* digest)
{
    std::string message = "reelkeeper-installer\n" + purpose.m_Name + "\n" + std::to_string(purpose.m_Version) +
                          "\n" + std::to_string(purpose.m_Size) + "\n";
    // The digest goes in as raw bytes with an explicit length, since it may contain zero bytes.
    message.append(reinterpret_cast<const char*>(digest), crypto_hash_sha512_BYTES);
    return message;
}

std::string InstallerSignedMessage(const InstallerPurpose& purpose, const std::string& body)
{
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    return InstallerSignedMessageOfDigest(purpose, digest);
}

namespace {

// The check of a signature against the installer whose SHA-512 is
// `digest`; `bareFile` tells whether the signature is one of the bare file
// (the old form), and is asked only when the message's does not verify.
bool CheckInstallerSignature(const unsigned char* digest,
                             const std::function<bool(const unsigned char* signature, const unsigned char* key)>& bareFile,
                             const std::string& signature, const InstallerPurpose& purpose,
                             const wxString& publicKeyHex, wxString* why)
{
    // Returns false so that each refusal is one return statement; `why` may be null when the
    // caller wants no reason.
    auto fail = [why](const wxString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure and calling it on each check is fine.
    if (sodium_init() < 0)
        return fail("The signature check could not be started.");
    unsigned char key[32];
    if (!ParsePublicKey(publicKeyHex, key))
        return fail("The publisher's key in the settings is not a valid key.");
    if (signature.empty())
        return fail("It came without the publisher's signature.");
    // This must come before the verification, which reads crypto_sign_BYTES bytes from the pointer
    // whatever the string holds.
    if (signature.size() != crypto_sign_BYTES)
        return fail("Its signature is damaged.");
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.data());
    const std::string message = InstallerSignedMessageOfDigest(purpose, digest);
    if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                    key) == 0)
        return true;
    // The old form signed the bare file: it would let an old installer pass
    // for a newer one.
    if (bareFile(sig, key))
        return fail("Its signature is of an old form that does not say which update it is for.");
    return fail("Its signature does not match the publisher's key.");
}

} // namespace

// For an installer held whole in a string. It shares its verdict and its reasons with
// VerifiedInstaller::Verify through CheckInstallerSignature; only the way the digest is taken and
// the bare file is reached differs.
bool VerifyInstallerBytes(const std::string& body, const std::string& signature, const InstallerPurpose& purpose,
                          const wxString& publicKeyHex, wxString* why)
{
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    auto bareFile = [&body](const unsigned char* sig, const unsigned char* key) {
        return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                           key) == 0;
    };
    return CheckInstallerSignature(digest, bareFile, signature, purpose, publicKeyHex, why);
}

// A signature file that cannot be read, or is over its limit, counts as an empty signature, so the
// user is told that the signature is missing. That is said only after the installer itself has
// been loaded.
std::shared_ptr<VerifiedInstaller> VerifiedInstaller::Load(const wxString& file, const wxString& signatureFile,
                                                           const InstallerPurpose& purpose,
                                                           const wxString& publicKeyHex, wxString* why)
{
    std::string signature;
    if (!ReadWholeFile(signatureFile, signature, kSignatureLimitBytes))
        signature.clear();
    return LoadSigned(file, signature, purpose, publicKeyHex, why);
}

// The order matters: the file is first copied into the sealed program, and only that copy is
// verified and tested for starting. On a failure the shared pointer goes out of scope and takes
// the copy with it.
std::shared_ptr<VerifiedInstaller> VerifiedInstaller::LoadSigned(const wxString& file, const std::string& signature,
                                                                 const InstallerPurpose& purpose,
                                                                 const wxString& publicKeyHex, wxString* why,
                                                                 const std::atomic<bool>* stop)
{
    auto installer = std::make_shared<VerifiedInstaller>(purpose, signature);
    wxString reason;
    if (!installer->m_Program.LoadFile(file, purpose.m_Size, &reason, stop)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    // The reasons from Verify start with words like "Its signature", so they need this sentence
    // before them to make sense; those of LoadFile and CanStart are passed on as they are.
    if (!installer->Verify(publicKeyHex, &reason, stop)) {
        if (why)
            *why = "The installer was not accepted. " + reason;
        return nullptr;
    }
    // A verified installer that this system cannot run is told now, while
    // the user is there, not after the program has ended.
    if (!installer->m_Program.CanStart(&reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    return installer;
}

// Works only on the sealed copy and the signature kept with it, so it can be repeated at any time
// without the downloaded files. The key is passed in each time, so a later check may use another
// key than the first.
bool VerifiedInstaller::Verify(const wxString& publicKeyHex, wxString* why, const std::atomic<bool>* stop) const
{
    auto fail = [why](const wxString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (sodium_init() < 0)
        return fail("The signature check could not be started.");
    // The digest is taken a piece at a time from the sealed copy itself.
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    // Tells a requested stop from a copy that could not be read, so it is tested before `read`. A
    // stop that comes after the last piece no longer matters: the check then goes on to its
    // verdict.
    bool stopped = false;
    const bool read = m_Program.ReadInPieces([&](const unsigned char* data, size_t size) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        crypto_hash_sha512_update(&state, data, size);
        return true;
    });
    if (stopped)
        return fail("The check of the installer was stopped.");
    if (!read)
        return fail("Its copy in memory cannot be read.");
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&state, digest);
    // Only a signature that fails is tried as one of the bare file, which
    // needs the whole copy at once: it is seen where it lies.
    auto bareFile = [this](const unsigned char* sig, const unsigned char* key) {
        SealedProgram::View view;
        return m_Program.See(view) &&
               crypto_sign_verify_detached(sig, view.Data(), view.Size(), key) == 0;
    };
    return CheckInstallerSignature(digest, bareFile, m_Signature, m_Purpose, publicKeyHex, why);
}

// The start is reached only when the verification has just succeeded; otherwise `why` holds the
// reason from Verify.
bool VerifiedInstaller::VerifyAndStartDetached(const wxArrayString& argv, const wxString& publicKeyHex,
                                               wxString* why) const
{
    return Verify(publicKeyHex, why) && m_Program.StartDetached(argv, why);
}

void LeaveInstallerForExit(std::shared_ptr<VerifiedInstaller> installer)
{
    // The handler holds its own reference, so the sealed copy lives on after the update window has
    // let go of it. Leaving another installer replaces this one. UpdatePublicKey is not captured,
    // so it is read when the handler runs.
    InstallerAtExit = [installer](const wxArrayString& argv, wxString* why) {
        if (!installer) {
            *why = "No verified installer was waiting.";
            return false;
        }
        return installer->VerifyAndStartDetached(argv, UpdatePublicKey, why);
    };
}

// Exactly one of the three fields is changed from its default, and InstallerEndText relies on
// that. This blocks until the child has ended and reaps it, so it can be called only once for a
// process id.
InstallerEnd WaitForInstaller(pid_t pid)
{
    InstallerEnd end;
    int status = 0;
    pid_t r;
    // A signal handled by this process can interrupt the wait while the installer still runs;
    // without the loop that would be reported as a failure to wait.
    do
        r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid)
        end.m_WaitError = r < 0 ? errno : ECHILD;
    else if (WIFEXITED(status))
        end.m_ExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.m_Signal = WTERMSIG(status);
    return end;
}

// The exit status is tested last because it is still -1 in the other two cases. A success has no
// wording of its own here, so callers check for status 0 first.
wxString InstallerEndText(const InstallerEnd& end)
{
    if (end.m_WaitError)
        return wxString("could not be waited for: ") + strerror(end.m_WaitError);
    if (end.m_Signal)
        return wxString::Format("was stopped by signal %d (%s)", end.m_Signal, strsignal(end.m_Signal));
    return wxString::Format("failed (exit status %d)", end.m_ExitStatus);
}

UpdateCheckJob::UpdateCheckJob(std::vector<wxString> mirrors, wxString publicPage, wxString feedFile, wxString proxy,
                               const TransferLimits& limits)
    : m_Mirrors(std::move(mirrors)), m_PublicPage(std::move(publicPage)), m_FeedFile(std::move(feedFile)),
      m_Proxy(std::move(proxy)), m_Limits(limits)
{
}

// Runs on the worker. The plain result members are written without a lock, and storing m_Outcome
// publishes them: the window may read them only once Result() is no longer Running. The handle is
// reused for every mirror and for the public page.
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
        // The targets live in this inner scope so that they are gone, with their temporary files,
        // before the handle is cleaned up and the outcome is published.
        DownloadTarget target;
        target.m_File = m_FeedFile;
        target.m_Limit = kFeedLimitBytes;
        target.m_Stop = &m_Abort;
        SetTransferOptions(handle, target, m_Limits, m_Proxy, true);
        bool answered = false;
        for (const wxString& base : m_Mirrors) {
            // Looked at before each mirror, so an abort that ended one transfer does not start the
            // next.
            if (m_Abort.load(std::memory_order_acquire))
                break;
            if (base.empty())
                continue;
            // The name is joined on directly, so a mirror's address must bring its own trailing
            // slash.
            if (!PerformTransfer(handle, target, base + "up.txt")) {
                // A later slow mirror overwrites this, so the last one is what is reported. A slow
                // mirror does not end the check.
                if (target.m_TooSlow)
                    m_SlowMirror = "The version file at " + base + "up.txt could not be fetched. " + target.m_Error;
                // A mirror that failed to deliver leads on to the next one; a body that came but
                // could not be put in place is a local trouble and ends the loop.
                if (!target.m_NotPlaced)
                    continue;
                m_Failure = "The version file could not be put in place. " + target.m_Error;
                break;
            }
            std::string text;
            std::string problem;
            if (!regularfile::ReadAll(std::string(m_FeedFile.fn_str()), text, kFeedLimitBytes, false, &problem)) {
                m_Failure = wxString::Format("The version file %s could not be read: %s.", m_FeedFile,
                                             wxString::FromUTF8(problem));
                break;
            }
            UpdateFeed feed;
            // An answer that is not a version file, such as an error page sent with status 200, is
            // passed over and the next mirror is tried.
            if (ParseUpdateFeed(text, feed)) {
                m_BaseUrl = base;
                m_Feed = feed;
                answered = true;
                break;
            }
        }
        // The order sets which result wins: an abort counts even when a mirror had already
        // answered, and a local failure is told before the public page would be asked.
        if (m_Abort.load(std::memory_order_acquire)) {
            outcome = Stopped;
        } else if (!m_Failure.empty()) {
            outcome = NotKept;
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
            // The result is not looked at, because a page that fails for being over the limit
            // still proves that the server answered; only the status counts.
            PerformTransfer(handle, page, m_PublicPage);
            long status = page.m_Status;
            // A transfer that ended early may have left no status in the target, so curl is asked
            // for the last response code it saw; that is 0 when no answer came.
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
    // What the version file said is in m_Feed now: the file is not kept.
    std::remove(std::string(m_FeedFile.fn_str()).c_str());
    // This must stay the last step: from here on the window may read the results, and the version
    // file is already gone.
    m_Outcome.store(outcome, std::memory_order_release);
}
