// The update centre's protocol against the loopback server: the version file
// and what it asks to fetch, the check over the mirrors and the public page,
// the installers' signatures and the installer's argument vector.
#include "services/thread.h"
#include "services/update_download.h"
#include "services/updater_logic.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_key.h"
#include "tests/support/test_support.h"
#include "tests/support/transfer_limits.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <sodium.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using namespace std::chrono_literals;

namespace {

TransferLimits ShortLimits() { return testsupport::ShortTransferLimits(); }

using testsupport::Purpose;
using testsupport::TestKey;

// Run does the whole check on the calling thread and returns when it is over, so the result can be
// read straight after it. A test that has to act during the check runs the job on a thread of its
// own instead.
UpdateCheckJob::Outcome RunCheck(UpdateCheckJob& job)
{
    job.Run();
    return job.Result();
}

} // namespace

// The text reaches the parser as a mirror sent it, so a refused row stands for something that must
// not pass for an announcement: an error page, a path or query where a number belongs, a cut file.
// The first line carries the program's version and size, the second those of the prices.
TEST(UpdateFeed, only_two_lines_of_digit_fields_are_a_version_file)
{
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        long long program, programSize, prices, pricesSize;
    };
    // Exactly one space parts the fields. "127 5000000" gives version 127 and size 5000000, while
    // "127  5" is refused because its second field is empty. Text after the second field is passed
    // over, so a line may gain fields without becoming unreadable to this parser. The zeros in the
    // refused rows are fillers.
    const Case cases[] = {
        {"plain", "127 5000000\n5000 300000\n", true, 127, 5000000, 5000, 300000},
        {"further fields ignored", "127 5000000 extra\n5000 300000 x\n", true, 127, 5000000, 5000, 300000},
        {"carriage returns", "127 5000000\r\n5000 300000\r\n", true, 127, 5000000, 5000, 300000},
        {"no final line feed", "127 5\n5000 3", true, 127, 5, 5000, 3},
        {"short", "127 5\n", false, 0, 0, 0, 0},
        {"empty", "", false, 0, 0, 0, 0},
        {"html error page", "<html><body>500 Internal Server Error</body></html>\n<p>x</p>\n", false, 0, 0, 0, 0},
        {"name with a path", "../../x 5000\n5000 3\n", false, 0, 0, 0, 0},
        {"name with a query", "127?a=b 5000\n5000 3\n", false, 0, 0, 0, 0},
        {"one field", "127\n5000 3\n", false, 0, 0, 0, 0},
        {"negative size", "127 -5\n5000 3\n", false, 0, 0, 0, 0},
        {"two spaces", "127  5\n5000 3\n", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UpdateFeed feed;
        ASSERT_EQ(ParseUpdateFeed(c.text, feed), c.valid) << c.name;
        // After a refusal the contents of feed are not specified here, so its fields are compared
        // for valid rows only.
        if (!c.valid)
            continue;
        EXPECT_EQ(feed.m_ProgramVersion, c.program) << c.name;
        EXPECT_EQ(feed.m_ProgramSize, c.programSize) << c.name;
        EXPECT_EQ(feed.m_PriceVersion, c.prices) << c.name;
        EXPECT_EQ(feed.m_PriceSize, c.pricesSize) << c.name;
    }
}

// A size of 0 in the plan means that there is nothing to fetch of that kind. Program and prices
// are decided apart from each other, so one feed can bring either, both or neither.
TEST(UpdateFeed, only_newer_versions_are_fetched_under_their_installer_names)
{
    struct Case {
        const char* text;
        long long installedPrices;
        bool portable;
        long long programSize;
        const char* programName;
        long long pricesSize;
    };
    // Below 260 the installer's name is the version plus 176: 127 gives 303 and 259 gives 435.
    // From 260 on it is the version itself, and a portable program adds a "p". PlanUpdates is
    // handed no program version, and the rows place the limit between 126, not fetched, and 127,
    // fetched. Prices are fetched when the announced version is above the installed one, so 5000
    // against 5000 gives size 0.
    const Case cases[] = {
        {"127 5000000\n5000 300\n", 5000, false, 5000000, "303", 0},
        {"127 5000000\n5000 300\n", 5000, true, 5000000, "303p", 0},
        {"126 5000000\n5000 300\n", 5000, false, 0, "", 0},
        {"300 7000\n5000 300\n", 5000, false, 7000, "300", 0},
        {"259 7000\n5000 300\n", 5000, false, 7000, "435", 0},
        {"260 7000\n5000 300\n", 5000, false, 7000, "260", 0}, // the first version named as written
        {"126 1\n4999 300\n", 5000, false, 0, "", 0},   // an older price database is not installed
        {"126 1\n5001 300\n", 5000, false, 0, "", 300},
        {"126 1\n1 300\n", 0, false, 0, "", 300},       // no prices installed yet
        {"127 9\n5001 300\n", 5000, false, 9, "303", 300},
    };
    for (const Case& c : cases) {
        UpdateFeed feed;
        ASSERT_TRUE(ParseUpdateFeed(c.text, feed)) << c.text;
        const UpdatePlan plan = PlanUpdates(feed, c.installedPrices, c.portable);
        EXPECT_EQ(plan.m_ProgramSize, c.programSize) << c.text;
        EXPECT_EQ(plan.m_ProgramName, wxString(c.programName)) << c.text;
        EXPECT_EQ(plan.m_PricesSize, c.pricesSize) << c.text;
    }
    // A version that is not all digits gets an empty name. The name goes into a download address,
    // so letters and slashes must not find their way into it.
    EXPECT_EQ(ProgramInstallerName("12a", false), wxString());
    EXPECT_EQ(ProgramInstallerName("/etc", false), wxString());
}

// Each kind of installer has a ceiling fitting what it brings; a version
// file announcing more is refused whole, in words, before any download.
TEST(UpdateFeed, an_announcement_above_its_kinds_ceiling_is_refused_with_its_reason)
{
    struct Case {
        const char* name;
        long long prices, program;
        const char* words; // nullptr: accepted
    };
    // Sizes are told to one decimal in units of 1024, which is why a byte above the ceiling still
    // reads as 64.0 MB on both sides of the sentence. 4294967296 is 2 to the power of 32: cut to
    // 32 bits it would be 0 and pass as nothing to fetch, so the row also holds the size to 64
    // bits.
    const Case cases[] = {
        {"both at their ceilings", kPriceInstallerCeiling, kProgramInstallerCeiling, nullptr},
        {"small", 300, 5000000, nullptr},
        {"nothing to fetch", 0, 0, nullptr},
        {"prices a byte above", kPriceInstallerCeiling + 1, 0,
         "The update center announces a price installer of 64.0 MB, more than the 64.0 MB a price installer may "
         "have, so nothing was downloaded."},
        {"prices of 4 GiB", 4294967296LL, 5000000, "a price installer of 4.0 GB"},
        {"a program a byte above", 0, kProgramInstallerCeiling + 1,
         "The update center announces a program installer of 256.0 MB, more than the 256.0 MB a program "
         "installer may have, so nothing was downloaded."},
        {"a program of eighteen digits", 300, 999999999999999999LL, "a program installer of 931322574.6 GB"},
    };
    EXPECT_LE(kPriceInstallerCeiling, kProgramInstallerCeiling);
    for (const Case& c : cases) {
        UpdatePlan plan;
        plan.m_PricesSize = c.prices;
        plan.m_ProgramSize = c.program;
        // The name is set even in rows whose program size is 0, so it is the sizes that decide
        // whether an announcement is refused.
        plan.m_ProgramName = "303";
        const wxString why = OversizedAnnouncement(plan);
        if (!c.words) {
            EXPECT_TRUE(why.empty()) << c.name << ": " << why;
        } else {
            // Find accepts a part of the text, so a row may give the full sentence or just the
            // words that name the kind and the size.
            EXPECT_NE(why.Find(c.words), wxNOT_FOUND) << c.name << ": " << why;
        }
    }
}

// Every update transfer is bounded in time by its size: what a file of
// its size bound takes at the slowest speed the updater waits for, and the
// time to begin.
TEST(UpdateFeed, the_update_transfers_are_bounded_in_time_by_their_size)
{
    const TransferLimits limits = UpdateTransferDefaults();
    EXPECT_EQ(limits.m_SlowestBytesPerSecond, kSlowestUpdateBytesPerSecond);
    EXPECT_GE(kSlowestUpdateBytesPerSecond, 4096) << "no real connection is that slow";
    EXPECT_LE(kSlowestUpdateBytesPerSecond, 65536) << "a slow real connection is dropped";
    EXPECT_GT(limits.m_SlowStartMs, limits.m_ConnectMs);
    // The handle is there to take the options. No transfer is performed with it, so the test needs
    // no server.
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    DownloadTarget target;
    target.m_Limit = kPriceInstallerCeiling;
    SetTransferOptions(handle, target, limits, wxString(), true);
    // The bound is the time to begin plus the size limit at the slowest speed, in milliseconds. As
    // an example, 1048576 bytes at 8192 bytes a second add 128000 ms. The product is formed before
    // the division, so that parts of a second are not lost.
    EXPECT_EQ(target.m_TimeBoundMs, limits.m_SlowStartMs + kPriceInstallerCeiling * 1000 / kSlowestUpdateBytesPerSecond);
    target.m_Limit = 0; // no size bound: no bound by the size either
    // The same target is used again on purpose: it still holds the bound of the first call, and
    // the second call has to set it back to 0 instead of leaving it.
    SetTransferOptions(handle, target, limits, wxString(), true);
    EXPECT_EQ(target.m_TimeBoundMs, 0);
    curl_easy_cleanup(handle);
}

// The slack is 2000 bytes and counts downwards only. Of 100000 announced bytes, 98000 are complete
// and 97999 are not, and neither are 100010.
TEST(UpdateFeed, an_installer_a_little_short_is_complete_one_much_shorter_is_not)
{
    EXPECT_TRUE(DownloadIsComplete(100000, 100000));
    EXPECT_TRUE(DownloadIsComplete(100000 - 1500, 100000));
    EXPECT_TRUE(DownloadIsComplete(100000 - 2000, 100000)) << "exactly 2,000 bytes short is complete";
    EXPECT_FALSE(DownloadIsComplete(100000 - 2001, 100000));
    EXPECT_FALSE(DownloadIsComplete(100000 + 10, 100000)) << "the slack is only below the announced size";
    EXPECT_FALSE(DownloadIsComplete(100000 - 2500, 100000));
    // These two lengths lie within 2000 bytes of the announced 100, so the slack alone would
    // accept them. A missing file, whose length is told as -1, and an empty one must be refused
    // before the slack is applied.
    EXPECT_FALSE(DownloadIsComplete(-1, 100));
    EXPECT_FALSE(DownloadIsComplete(0, 100));
}

// A signature covers the installer's name, version and announced size together with its bytes. The
// rows change one of these at a time, or the key or the signature itself, and look for the reason
// belonging to that change.
TEST(InstallerSignature, only_the_publishers_signature_for_that_name_version_and_size_verifies)
{
    TestKey key, other;
    const std::string body = "#!/bin/sh\necho installer\n";
    const InstallerPurpose purpose = Purpose("303p", 127, static_cast<long long>(body.size()));
    struct Case {
        const char* name;
        std::string signature;
        wxString publicKey;
        const char* why; // a part of the reason; nullptr: it verifies
    };
    // One bit is changed and the length stays the same, so this row fails in the comparison with
    // the key and not in the check of the signature's length, which the truncated row is for.
    std::string flipped = key.Sign("303p", 127, body);
    flipped[10] ^= 1;
    // The truncated signature has 63 of its 64 bytes. The key with junk keeps its 64 characters,
    // 62 good ones and "zz", so it is refused for its digits, whereas "1234" is too short as well.
    // The 9999 given to Sign takes the place of the body's own length in the signed message.
    const Case cases[] = {
        {"good", key.Sign("303p", 127, body), key.PublicHex(), nullptr},
        {"missing", "", key.PublicHex(), "without the publisher's signature"},
        {"other key", other.Sign("303p", 127, body), key.PublicHex(), "does not match the publisher's key"},
        {"flipped bit", flipped, key.PublicHex(), "does not match"},
        {"other file", key.Sign("303p", 127, body + "x"), key.PublicHex(), "does not match"},
        {"truncated", key.Sign("303p", 127, body).substr(0, 63), key.PublicHex(), "damaged"},
        {"not a key", key.Sign("303p", 127, body), "1234", "not a valid key"},
        {"hex with junk", key.Sign("303p", 127, body), key.PublicHex().Mid(0, 62) + "zz", "not a valid key"},
        // Replays: a genuine signature made for another installer.
        {"signed for another name", key.Sign("303", 127, body), key.PublicHex(), "does not match"},
        {"signed for version 126", key.Sign("303p", 126, body), key.PublicHex(), "does not match"},
        {"signed for another size", key.Sign("303p", 127, body, 9999), key.PublicHex(), "does not match"},
        // The old form: the bare file, saying nothing of what it is for.
        {"old form", key.SignBytes(body), key.PublicHex(), "old form"},
    };
    for (const Case& c : cases) {
        wxString why;
        // The return value and the reason have to agree: success leaves the reason empty, a
        // refusal fills it.
        EXPECT_EQ(VerifyInstallerBytes(body, c.signature, purpose, c.publicKey, &why), c.why == nullptr) << c.name;
        if (c.why) {
            EXPECT_NE(why.Find(c.why), wxNOT_FOUND) << c.name << ": " << why;
        } else {
            EXPECT_TRUE(why.empty()) << c.name << ": " << why;
        }
    }
    // The message as docs/updates.md gives it.
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    // Four lines of text come first, each ended by a line feed, then the 64 raw bytes of the
    // SHA-512 digest with nothing after them. The digest is appended with its length because it
    // may hold zero bytes, at which a plain C string would end. A change to this layout makes
    // signatures already given out fail.
    EXPECT_EQ(InstallerSignedMessage(purpose, body),
              "reelkeeper-installer\n303p\n127\n" + std::to_string(body.size()) + "\n" +
                  std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

namespace {

// An installer that records its arguments, one a line, into `record`.
std::string RecordingInstaller(const std::string& record, const std::string& tag = "signed")
{
    // The script appends its tag and then one line for each argument, so an argument with spaces
    // stays one line: started with "a b" and "c" it writes three lines. Status 3 tells its end
    // apart from a plain success. The path stands in single quotes and the tag inside a printf
    // format, so neither may hold a quote, nor the tag a percent sign.
    return "#!/bin/sh\nprintf '" + tag + "\\n' >> '" + record + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
           record + "'; done\nexit 3\n";
}

} // namespace

// Load reads the file and its signature once and keeps a copy of its own. From then on, starting
// and verifying must not depend on what lies under the downloaded file's name, which is why the
// test replaces the one file and deletes the other before the start.
TEST(VerifiedInstallerRun, the_sealed_copy_runs_with_the_folder_as_one_argument_whatever_the_file_becomes)
{
    TempDir dir;
    TestKey key;
    const std::string record = dir.file("args");
    const std::string file = dir.file("ReelkeeperUpdater.exe"), sig = file + ".sig";
    const std::string body = RecordingInstaller(record);
    WriteFile(file, body); // mode 0644: it is never made executable
    WriteFile(sig, key.Sign("0", 7000, body));
    wxString why;
    auto installer = VerifiedInstaller::Load(file, sig, Purpose("0", 7000, body.size()), key.PublicHex(), &why);
    ASSERT_TRUE(installer) << why;
    // The downloaded file may go or be replaced: the copy is what runs.
    WriteFile(file, RecordingInstaller(record, "unsigned"));
    std::remove(sig.c_str());
    // The first element is the program's name, as in an ordinary argument vector. It is not among
    // the script's "$@", so the record holds the folder argument alone.
    wxArrayString argv;
    argv.Add(wxString(file));
    argv.Add("/D=/tmp/a folder; rm -rf x");
    const pid_t pid = installer->StartInGroup(argv, &why);
    ASSERT_GT(pid, 0) << why;
    // The group is asked for before the wait: until the process has been waited for its id stays
    // valid, even if the script has already ended.
    EXPECT_EQ(getpgid(pid), pid) << "a process group of its own";
    EXPECT_EQ(WaitForInstaller(pid).m_ExitStatus, 3);
    // The spaces and the semicolon arrive unchanged in one line, which shows that no shell took
    // the argument apart on its way.
    EXPECT_EQ(ReadFile(record), "signed\n/D=/tmp/a folder; rm -rf x\n");
    // Verify works on the copy held by the object, so it still succeeds with the signature file
    // gone and other bytes under the installer's name.
    EXPECT_TRUE(installer->Verify(key.PublicHex(), &why)) << why;
}

// How an installer ended, in the words of the failure text: its exit
// status, or the signal that stopped it, which has no exit status at all.
TEST(VerifiedInstallerRun, an_installer_stopped_by_a_signal_is_told_by_its_signal)
{
    struct Case {
        const char* script;
        int status;
        int signal;
        std::string text;
    } cases[] = {
        {"exit 0", 0, 0, "failed (exit status 0)"},
        {"exit 2", 2, 0, "failed (exit status 2)"},
        {"kill -KILL $$", -1, SIGKILL, "was stopped by signal 9 (" + std::string(strsignal(SIGKILL)) + ")"},
        {"kill -TERM $$", -1, SIGTERM, "was stopped by signal 15 (" + std::string(strsignal(SIGTERM)) + ")"},
    };
    for (const Case& c : cases) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child does nothing but exec. Should that fail, _exit leaves without flushing the
            // output buffers copied from the test or running its exit handlers, and the status 127
            // fails the row.
            execl("/bin/sh", "sh", "-c", c.script, static_cast<char*>(nullptr));
            _exit(127);
        }
        const InstallerEnd end = WaitForInstaller(pid);
        EXPECT_EQ(end.m_ExitStatus, c.status) << c.script;
        EXPECT_EQ(end.m_Signal, c.signal) << c.script;
        EXPECT_EQ(end.m_WaitError, 0) << c.script;
        EXPECT_EQ(InstallerEndText(end), wxString(c.text)) << c.script;
    }
    // The third way to end: the process is no longer a child that can be waited for, so waitpid
    // reports ECHILD. The error is kept in a field of its own, since there is neither a status nor
    // a signal to tell.
    const InstallerEnd lost = WaitForInstaller(testsupport::EndedProcessId());
    EXPECT_EQ(lost.m_WaitError, ECHILD);
    EXPECT_EQ(InstallerEndText(lost), wxString("could not be waited for: ") + strerror(ECHILD));
}

TEST(VerifiedInstallerRun, links_longer_files_and_missing_files_are_refused)
{
    TempDir dir;
    TestKey key;
    const std::string body = "#!/bin/sh\nexit 0\n";
    const std::string file = dir.file("installer"), sig = file + ".sig";
    WriteFile(file, body);
    WriteFile(sig, key.Sign("0", 1, body));
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    // The link gets a good signature beside it and its target is a good installer, so what remains
    // to refuse in that row is the link itself.
    WriteFile(link + ".sig", key.Sign("0", 1, body));
    struct Case {
        const char* name;
        std::string path;
        long long announced;
    };
    // The announced size is what Purpose carries into Load. One byte less than the body stands for
    // a file that has grown beyond its announcement.
    const Case cases[] = {
        {"a symbolic link", link, (long long)body.size()},
        {"longer than announced", file, (long long)body.size() - 1},
        {"missing", dir.file("none"), 100},
    };
    for (const Case& c : cases) {
        wxString why;
        EXPECT_FALSE(VerifiedInstaller::Load(c.path, c.path + ".sig", Purpose("0", 1, c.announced), key.PublicHex(),
                                             &why))
            << c.name;
        // A refusal must give its reason too, since that text is what can be told to the user.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// The sealed copy of an installer as large as a price installer may be is
// made and verified with no more than a bounded part of it in this
// process's own memory: a child of the test runs it with its data bounded
// to 32 MB above what it holds, so a fault cannot take the machine's memory.
TEST(VerifiedInstallerRun, an_installer_at_its_ceiling_is_sealed_and_verified_within_bounded_memory)
{
    TempDir dir;
    TestKey key;
    const std::string file = dir.file("ReelkeeperUpdater.exe");
    const long long size = kPriceInstallerCeiling;
    // A script of that size: a line, then zeros (a file with a hole, which
    // takes no room on the disk).
    const std::string head = "#!/bin/sh\nexit 0\n";
    WriteFile(file, head);
    // truncate lengthens the file here: the bytes after the script read as zeros. The shell would
    // leave at "exit 0" before reaching them, though this test does not start the script.
    ASSERT_EQ(::truncate(file.c_str(), size), 0) << std::strerror(errno);
    // The publisher's signature of it, its digest taken a piece at a time.
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(head.data()), head.size());
    const std::string zeros(1 << 20, '\0');
    // The script's 17 bytes are already in the digest, so the zeros fill the rest. Pieces are 1
    // MiB and the last one is cut by std::min: for a size of whole MiB it is 1048576 - 17 =
    // 1048559 bytes. After it, left is 0 or below and the loop ends.
    for (long long left = size - (long long)head.size(); left > 0; left -= (long long)zeros.size())
        crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(zeros.data()),
                                  (size_t)std::min<long long>(left, (long long)zeros.size()));
    unsigned char digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&state, digest);
    // The message is put together by hand because InstallerSignedMessage takes the whole body as a
    // string, which here would be as large as the ceiling. It has to keep the same layout, with
    // the name "0", the version 7000 and the size on their lines. SignBytes then signs it as it
    // stands.
    std::string message = "reelkeeper-installer\n0\n7000\n" + std::to_string(size) + "\n";
    message.append(reinterpret_cast<const char*>(digest), sizeof digest);
    const std::string signature = key.SignBytes(message);
    const wxString publicKey = key.PublicHex();

    // The child runs the check alone (the death test's own process).
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test program afresh and runs this test from its beginning
    // up to EXPECT_EXIT, so it has its own folder, key and file. The flag is global to the process
    // and is therefore put back at the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto bounded = [&] {
            long long dataKb = -1;
            {
                std::ifstream status("/proc/self/status");
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("VmData:", 0) == 0)
                        dataKb = std::stoll(line.substr(7));
            }
            if (dataKb < 0)
                std::exit(3);
            // VmData is given in kB. With 10000 kB in use the bound is (10000 + 32768) << 10 =
            // 43794432 bytes. On Linux this limit also counts private writable mappings, so a
            // large allocation made by mmap meets it just as one from the heap does.
            const rlimit bound{rlim_t(dataKb + (32 << 10)) << 10, rlim_t(dataKb + (32 << 10)) << 10};
            if (::setrlimit(RLIMIT_DATA, &bound) != 0)
                std::exit(4);
            wxString why;
            // The code stays 5 if an allocation throws, because the assignment below is then not
            // reached. The other codes are 1 for a refused installer, 2 for a copy that does not
            // verify again, 3 for an unreadable VmData and 4 for a limit that could not be set.
            int code = 5; // out of memory
            try {
                auto installer =
                    VerifiedInstaller::LoadSigned(file, signature, Purpose("0", 7000, size), publicKey, &why);
                code = !installer ? 1 : installer->Verify(publicKey, &why) ? 0 : 2;
            } catch (const std::bad_alloc&) {
                why = "out of memory";
            }
            if (code)
                std::fprintf(stderr, "refused: %s\n", why.utf8_string().c_str());
            // The child's own folder (the test runs again in it) goes with
            // it, and its home with its static objects.
            std::error_code ignored;
            std::filesystem::remove_all(dir.path(), ignored);
            std::exit(code);
    };
    EXPECT_EXIT(bounded(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// A file renamed over the installer between its check and its start must
// not run. The swapper renames an unsigned installer over the downloaded one
// on every event inotify reports for that file while it is checked; the
// tries are bounded in number and in time so that the test command stays
// fast.
TEST(VerifiedInstallerRun, a_file_swapped_in_during_the_check_never_runs)
{
    TempDir dir;
    TestKey key;
    const std::string record = dir.file("record");
    const std::string file = dir.file("ReelkeeperUpdater.exe"), sig = file + ".sig";
    const std::string good = RecordingInstaller(record, "signed");
    const std::string evil = RecordingInstaller(record, "unsigned");
    const std::string evilFile = dir.file("evil");
    const std::string signature = key.Sign("0", 7000, good);
    const InstallerPurpose purpose = Purpose("0", 7000, good.size());

    // The descriptor does not block, so the swapper cannot hang in read and miss the end of the
    // test. It is also closed on exec, so that the installers started here do not inherit it.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The folder is watched and not the file. A watch on the file would stay with the old inode
    // after the first rename, and events for a folder's entries carry the entry's name, which the
    // swapper needs.
    ASSERT_GE(inotify_add_watch(watch, dir.file("").c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE), 0);
    // armed limits the swaps to the time from just before Load until after the start, and done
    // ends the thread. Both are atomic, as is the count, because two threads use them.
    std::atomic<bool> armed{false}, done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        char buffer[4096];
        while (!done.load()) {
            pollfd p{watch, POLLIN, 0};
            // The wait is at most 5 ms, so the loop looks at done often enough for the join to be
            // quick.
            if (poll(&p, 1, 5) <= 0)
                continue;
            const ssize_t n = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events vary in length: the fixed header is followed by len bytes of name, and
                // the next event begins after both. If read fails, n is -1 and the loop is not
                // entered.
                at += sizeof(inotify_event) + event->len;
                // Events for the signature, the record and the swapper's own file arrive on the
                // same watch and are passed over by name.
                if (armed.load() && event->len > 0 && std::string(event->name) == "ReelkeeperUpdater.exe") {
                    // The unsigned script is written under another name first and then renamed, so
                    // the change under the installer's name is a single step. A reader meets one
                    // whole file or the other, and one that has already opened the signed file
                    // keeps it.
                    WriteFile(evilFile, evil);
                    if (rename(evilFile.c_str(), file.c_str()) == 0)
                        ++swaps;
                }
            }
        }
    });

    // A thousand tries take a few seconds on a quiet machine; a machine so
    // busy that they would take longer stops at the time bound.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int tries = 0, ran = 0, refused = 0;
    bool timedOut = false;
    for (; tries < 1000; ++tries) {
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        // Both files are written anew for each try, because the try before may have left the
        // unsigned script under the installer's name.
        WriteFile(file, good);
        WriteFile(sig, signature);
        armed = true;
        wxString why;
        auto installer = VerifiedInstaller::Load(file, sig, purpose, key.PublicHex(), &why);
        // A refusal is a proper outcome here: the swap came early enough for Load to read the
        // unsigned script, whose bytes do not match the signature. It is counted and the next try
        // begins.
        if (!installer) {
            armed = false;
            ++refused;
            continue;
        }
        wxArrayString argv;
        argv.Add(wxString(file));
        argv.Add("/D=x");
        const pid_t pid = installer->StartInGroup(argv, &why);
        armed = false;
        if (pid <= 0) {
            ADD_FAILURE() << why;
            break;
        }
        // Waiting before the next try keeps two installers from writing into the record at once,
        // and makes the record complete when it is read after the loop.
        WaitForInstaller(pid);
        ++ran;
    }
    // The order matters: the swapper polls the descriptor until it has seen done, so the
    // descriptor may be closed only after the join.
    done = true;
    swapper.join();
    close(watch);
    const std::string runs = ReadFile(record);
    EXPECT_EQ(runs.find("unsigned"), std::string::npos) << "a swapped-in file ran";
    // Each signed run writes two lines, its tag and "/D=x", so 400 runs give 800 lines. Another
    // count would mean that a run was lost or that something else wrote there.
    EXPECT_EQ(static_cast<int>(std::count(runs.begin(), runs.end(), '\n')), 2 * ran);
    // These two checks keep the test from passing emptily: it says something only if there were
    // enough tries and the swapper really replaced the file.
    EXPECT_GE(tries, 100) << "too few tries within the time bound";
    EXPECT_GT(swaps.load(), 0) << "the swapper never swapped";
    std::printf("[ swap ] %d tries%s: %d signed runs, %d refused, %d swaps, %d unsigned runs\n", tries,
                timedOut ? " (stopped by the time bound)" : "", ran, refused, swaps.load(),
                runs.find("unsigned") == std::string::npos ? 0 : 1);
}

// A path that was not served is answered with 404 and still counted, so a test leaves a mirror out
// of Serve to make it fail. Server and folder are made anew for each test, so the request counts
// begin at 0.
class UpdateCheckTest : public ::testing::Test {
protected:
    std::vector<wxString> Mirrors(const std::string& a, const std::string& b, const std::string& c)
    {
        // The mirrors are base addresses that end in a slash. The job adds "up.txt" to them, which
        // is the path the tests serve and count.
        return {m_Server.Url(a), m_Server.Url(b), m_Server.Url(c)};
    }
    UpdateCheckJob Job(std::vector<wxString> mirrors, const std::string& page)
    {
        return UpdateCheckJob(std::move(mirrors), m_Server.Url(page), m_Dir.file("up.txt"), wxString(),
                              ShortLimits());
    }
    TempDir m_Dir;
    HttpTestServer m_Server;
};

// The mirrors are asked in order and the first readable version file ends the check. The third
// mirror announces the higher version 200 and is still not asked, so mirrors are not compared with
// each other.
TEST_F(UpdateCheckTest, the_first_mirror_with_a_version_file_answers)
{
    m_Server.Serve("/two/up.txt", "127 5000000\n5000 300000\n");
    m_Server.Serve("/three/up.txt", "200 5000000\n5000 300000\n");
    UpdateCheckJob job = Job(Mirrors("/one/", "/two/", "/three/"), "/page");
    ASSERT_EQ(RunCheck(job), UpdateCheckJob::Answered);
    EXPECT_EQ(job.m_BaseUrl, wxString(m_Server.Url("/two/")));
    EXPECT_EQ(job.m_Feed.m_ProgramVersion, 127);
    EXPECT_EQ(m_Server.RequestCount("/one/up.txt"), 1u);
    EXPECT_EQ(m_Server.RequestCount("/three/up.txt"), 0u);
    EXPECT_EQ(m_Server.RequestCount("/page"), 0u);
    EXPECT_EQ(FileLength(m_Dir.file("up.txt")), -1) << "the version file is not left behind";
}

// Three ways for a mirror to give no version file: an error status with a page of two lines, a
// file of one line, and a page sent with status 200. The last shows that the text is judged and
// not just the status. With the mirrors used up, the public page tells a service that is down from
// a missing connection.
TEST_F(UpdateCheckTest, error_pages_and_short_files_are_no_version_file_the_page_says_service_down)
{
    HttpResponse html = HttpResponse::Status(500, "<html><body>Internal Server Error, try later</body></html>\n\n");
    m_Server.Serve("/one/up.txt", html);
    m_Server.Serve("/two/up.txt", "126 1\n");
    HttpResponse ok200html = HttpResponse::Ok("<html><body>Maintenance</body></html>\n");
    m_Server.Serve("/three/up.txt", ok200html);
    m_Server.Serve("/page", "<html>hello</html>");
    UpdateCheckJob job = Job(Mirrors("/one/", "/two/", "/three/"), "/page");
    EXPECT_EQ(RunCheck(job), UpdateCheckJob::ServiceDown);
    EXPECT_EQ(m_Server.RequestCount("/page"), 1u);
}

TEST_F(UpdateCheckTest, all_mirrors_404_with_the_page_200_is_service_down)
{
    m_Server.Serve("/page", "<html>hello</html>");
    UpdateCheckJob job = Job(Mirrors("/one/", "/two/", "/three/"), "/page");
    EXPECT_EQ(RunCheck(job), UpdateCheckJob::ServiceDown);
    // Three mirrors and the page make four requests, so a mirror that answered 404 is not tried
    // again.
    EXPECT_EQ(m_Server.RequestCount(), 4u);
}

TEST_F(UpdateCheckTest, closed_ports_everywhere_is_no_connection)
{
    std::string closed;
    {
        // The inner server gives up its port at the end of this block, while its address stays in
        // the string. Connections to it are then refused, for the mirrors as well as for the page.
        HttpTestServer gone;
        closed = gone.BaseUrl();
    }
    UpdateCheckJob job({closed + "/", closed + "/", closed + "/"}, closed + "/page", m_Dir.file("up.txt"), wxString(),
                       ShortLimits());
    EXPECT_EQ(RunCheck(job), UpdateCheckJob::NoConnection);
}

// A version file that came whole but cannot be put in place here (a folder
// bears its name) is told as such, not as a mirror that did not answer; the
// check asks no further mirror, which would meet the same folder.
TEST_F(UpdateCheckTest, an_answer_that_cannot_be_put_in_place_says_so)
{
    m_Server.Serve("/one/up.txt", "127 5000000\n5000 300000\n");
    m_Server.Serve("/two/up.txt", "127 5000000\n5000 300000\n");
    m_Server.Serve("/page", "<html>hello</html>");
    // A file cannot be renamed over a folder. That fails with EISDIR, whose text the message below
    // must carry.
    ASSERT_TRUE(wxFileName::Mkdir(m_Dir.file("up.txt")));
    UpdateCheckJob job = Job(Mirrors("/one/", "/two/", "/three/"), "/page");
    EXPECT_EQ(RunCheck(job), UpdateCheckJob::NotKept);
    EXPECT_EQ(job.m_Failure, "The version file could not be put in place. The file " + m_Dir.file("up.txt") +
                                 " could not be replaced: " + strerror(EISDIR) + ".");
    EXPECT_EQ(m_Server.RequestCount("/two/up.txt"), 0u);
    EXPECT_EQ(m_Server.RequestCount("/page"), 0u);

}

TEST_F(UpdateCheckTest, an_abort_ends_a_check_stalled_on_a_mirror)
{
    HttpResponse stall;
    stall.stallBeforeHeaders = true;
    m_Server.Serve("/one/up.txt", stall);
    TransferLimits patient; // the defaults: no stall would end soon by itself
    UpdateCheckJob job(Mirrors("/one/", "/two/", "/three/"), m_Server.Url("/page"), m_Dir.file("up.txt"), wxString(),
                       patient);
    // Run would hold the test's own thread until the mirror gave up, so it goes to a worker and
    // Abort is called from here.
    std::thread worker([&job] { job.Run(); });
    // Waiting for the request makes sure that the abort meets a transfer under way and not a job
    // that has yet to begin.
    ASSERT_TRUE(m_Server.WaitForRequests(1, 10s));
    job.Abort();
    // The result is read after the join, when the worker no longer writes it.
    worker.join();
    EXPECT_EQ(job.Result(), UpdateCheckJob::Stopped);
    // An aborted transfer must not count as a mirror that failed, or the check would go on to the
    // second one.
    EXPECT_EQ(m_Server.RequestCount("/two/up.txt"), 0u);
}

// The downloads run on background workers. They are let in again before each test and waited for
// after it, while the folder and the server still exist, so that a late worker does not meet
// members already destroyed.
class SignedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ResumeWorkers(); }
    void TearDown() override { EXPECT_TRUE(WaitForWorkers(10s)); }
    // Starts the download as the program does and polls until it has ended. The outcome is copied
    // into the fixture because the job is gone after the return. A limit of 0 sets no bound on the
    // size.
    bool Download(const std::string& path, long long limit = 0)
    {
        auto job = std::make_shared<UpdateDownloadJob>(m_Server.Url(path), m_File, wxString(), ShortLimits());
        job->m_SignatureUrl = m_Server.Url(path + ".sig");
        job->m_Limit = limit;
        LaunchUpdateDownload(job);
        while (job->IsRunning())
            std::this_thread::sleep_for(10ms);
        m_Error = job->Error();
        m_TooLarge = job->TooLarge();
        m_Received = job->Received();
        return job->Succeeded();
    }
    bool m_TooLarge = false;
    long long m_Received = 0;
    TempDir m_Dir;
    // This initialiser uses m_Dir, so m_Dir has to stay declared above it: members are built in
    // the order of their declaration.
    std::string m_File = m_Dir.file("ReelkeeperUpdater.exe");
    HttpTestServer m_Server;
    wxString m_Error;
};

TEST_F(SignedDownloadTest, the_signature_comes_beside_the_installer)
{
    TestKey key;
    const std::string body(300000, 'x');
    m_Server.Serve("/303", body);
    m_Server.Serve("/303.sig", key.Sign("303", 127, body));
    ASSERT_TRUE(Download("/303")) << m_Error;
    EXPECT_EQ(ReadFile(m_File), body);
    wxString why;
    // The download itself does not judge the signature, so the pair is loaded here to show that
    // both files arrived whole and under the names that Load is given.
    EXPECT_TRUE(VerifiedInstaller::Load(m_File, m_File + ".sig", Purpose("303", 127, body.size()), key.PublicHex(),
                                        &why))
        << why;
}

// A download cut by a kill leaves the temporary file of the installer or of
// its signature; the next download sweeps both, and nothing else.
TEST_F(SignedDownloadTest, what_a_cut_download_left_goes_with_the_next_one)
{
    TestKey key;
    const std::string body(1000, 'x');
    m_Server.Serve("/303", body);
    m_Server.Serve("/303.sig", key.Sign("303", 127, body));
    // A transfer's temporary name is the name of its target, a dot and six letters or digits.
    // ".old" has three characters, and the last file has a fitting ending after another file's
    // name, so those two must stay.
    const std::string installerLeft = m_File + ".a1B2c3", signatureLeft = m_File + ".sig.Zx09Qw";
    const std::string users = m_File + ".sig.old", other = m_Dir.file("other.exe.a1B2c3");
    for (const std::string& path : {installerLeft, signatureLeft, users, other})
        WriteFile(path, "left");
    ASSERT_TRUE(Download("/303")) << m_Error;
    EXPECT_FALSE(std::filesystem::exists(installerLeft));
    EXPECT_FALSE(std::filesystem::exists(signatureLeft)) << "the signature's cut transfer";
    EXPECT_TRUE(std::filesystem::exists(users)) << "not a transfer's name";
    EXPECT_TRUE(std::filesystem::exists(other)) << "not a file the download writes";
    EXPECT_EQ(ReadFile(m_File), body);
}

// The installer arrives whole, yet the download as a whole fails, since without its signature it
// could not be installed.
TEST_F(SignedDownloadTest, an_installer_without_its_signature_fails)
{
    m_Server.Serve("/303", std::string(1000, 'x'));
    EXPECT_FALSE(Download("/303"));
    EXPECT_NE(m_Error.Find("signature"), wxNOT_FOUND) << m_Error;
}

TEST_F(SignedDownloadTest, a_body_past_the_announced_size_is_refused_as_it_passes_it)
{
    TestKey key;
    const std::string huge(4000000, 'x');
    HttpResponse announced = HttpResponse::Ok(huge);  // Content-Length 4000000
    HttpResponse unannounced = HttpResponse::Ok(huge);
    unannounced.contentLength = -2;                   // the body ends with the connection
    struct Case {
        const char* name;
        HttpResponse response;
        long long limit;
        bool succeeds;
    };
    // With a bound of 330 bytes the first response can be refused by its Content-Length, the
    // second only while its body arrives. 330 bytes are accepted, so the bound itself is still
    // allowed. The refused rows stand first: a success leaves its signature file, which the search
    // below could find in a later refused row.
    const Case cases[] = {
        {"announced above the bound", announced, 330, false},
        {"sent past the bound", unannounced, 330, false},
        {"exactly the bound", HttpResponse::Ok(std::string(330, 'y')), 330, true},
        {"shorter than the bound", HttpResponse::Ok(std::string(300, 'y')), 330, true},
    };
    for (const Case& c : cases) {
        m_Server.Serve("/303", c.response);
        // 64 bytes that are no real signature are enough here, because the download fetches the
        // signature without verifying it.
        m_Server.Serve("/303.sig", std::string(64, 's'));
        std::remove(m_File.c_str());
        EXPECT_EQ(Download("/303", c.limit), c.succeeds) << c.name;
        EXPECT_EQ(m_TooLarge, !c.succeeds) << c.name << ": " << m_Error;
        EXPECT_LE(m_Received, c.limit) << c.name << ": no more than the bound was written";
        if (!c.succeeds) {
            EXPECT_EQ(FileLength(m_File), -1) << c.name;
        }
        // After a refusal nothing may be left whose name begins with the installer's: neither the
        // file, nor its signature, nor a temporary file of either.
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.file("")))
            EXPECT_TRUE(entry.path().filename().string().rfind("ReelkeeperUpdater.exe", 0) != 0 || c.succeeds)
                << c.name << ": " << entry.path();
    }
}

namespace {

// The signing tool built beside the test programs.
std::string SigningTool()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the string is built from the length it returned.
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));
    // The last two parts of the path are dropped, the program's name and its folder: "/b/tests/x"
    // leads to "/b/tools/reelkeeper_sign_installer". The tool therefore has to lie in a folder
    // beside that of the tests.
    return path.substr(0, path.rfind('/')) + "/tools/reelkeeper_sign_installer";
}

// The tool's exit status and what it printed on stdout.
int RunTool(const std::string& arguments, std::string& output)
{
    output.clear();
    FILE* pipe = popen((SigningTool() + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(SigningTool, signs_an_installer_for_its_name_version_and_size_with_the_key_file)
{
    // Stops at once and names the path if the tool has not been built, instead of letting every
    // row fail with a status of the shell.
    ASSERT_EQ(access(SigningTool().c_str(), X_OK), 0) << SigningTool();
    TempDir dir;
    TestKey key;
    const std::string keyFile = dir.file("publisher.key");
    WriteFile(keyFile, key.SeedHex() + "\n");
    chmod(keyFile.c_str(), 0600);
    const std::string installer = dir.file("303p");
    const std::string body = "#!/bin/sh\necho new program\n";
    WriteFile(installer, body);
    std::string output;
    ASSERT_EQ(RunTool("--public '" + keyFile + "'", output), 0);
    EXPECT_EQ(output, key.PublicHex().ToStdString() + "\n");

    struct Case {
        const char* name;
        std::string arguments;
        int status;
        long long announced; // the size the signature must name
    };
    // Status 1 stands for files that do not fit, a key file without a key or an announced size
    // below the file's, and 2 for arguments that are not well formed. The last argument may be
    // left out, and the file's own 27 bytes are then signed. 3000 is accepted as the announced
    // size, 3 is not.
    const Case cases[] = {
        {"its own size", "'" + keyFile + "' '" + installer + "' 303p 127", 0, (long long)body.size()},
        {"the announced size", "'" + keyFile + "' '" + installer + "' 303p 127 3000", 0, 3000},
        {"announced shorter than the file", "'" + keyFile + "' '" + installer + "' 303p 127 3", 1, 0},
        {"a key file without a key", "'" + installer + "' '" + installer + "' 303p 127", 1, 0},
        {"a version that is no number", "'" + keyFile + "' '" + installer + "' 303p 12x", 2, 0},
        {"a name with a path", "'" + keyFile + "' '" + installer + "' ../303p 127", 2, 0},
    };
    for (const Case& c : cases) {
        // The signature of the row before must go first, or it could pass for one made in this row
        // and hide that a refused call writes none.
        std::remove((installer + ".sig").c_str());
        EXPECT_EQ(RunTool(c.arguments, output), c.status) << c.name << ": " << output;
        if (c.status != 0) {
            EXPECT_EQ(FileLength(installer + ".sig"), -1) << c.name;
            continue;
        }
        const std::string signature = ReadFile(installer + ".sig");
        wxString why;
        EXPECT_TRUE(VerifyInstallerBytes(body, signature, Purpose("303p", 127, c.announced), key.PublicHex(), &why))
            << c.name << ": " << why;
        // The same signature is checked against version 128 with the rest unchanged, so the
        // version alone makes it fail.
        EXPECT_FALSE(VerifyInstallerBytes(body, signature, Purpose("303p", 128, c.announced), key.PublicHex(), &why))
            << c.name << ": the signature names its version";
    }
}
