// The update centre's protocol against the loopback server: the version file
// and what it asks to fetch, the check over the mirrors and the public page,
// the installers' signatures and the installer's argument vector.
#include "services/thread.h"
#include "services/update_download.h"
#include "services/updater_logic.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_support.h"
#include "tests/support/transfer_limits.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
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

// A key pair of the test's own.
struct TestKey {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    TestKey()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
    }
    wxString PublicHex() const
    {
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
        return wxString(hex);
    }
    std::string Sign(const std::string& body) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(), sk);
        return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
    }
};

UpdateCheckJob::Outcome RunCheck(UpdateCheckJob& job)
{
    job.Run();
    return job.Result();
}

} // namespace

TEST(UpdateFeed, only_two_lines_of_digit_fields_are_a_version_file)
{
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        long long program, programSize, prices, pricesSize;
    };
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
        if (!c.valid)
            continue;
        EXPECT_EQ(feed.m_ProgramVersion, c.program) << c.name;
        EXPECT_EQ(feed.m_ProgramSize, c.programSize) << c.name;
        EXPECT_EQ(feed.m_PriceVersion, c.prices) << c.name;
        EXPECT_EQ(feed.m_PriceSize, c.pricesSize) << c.name;
    }
}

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
    const Case cases[] = {
        {"127 5000000\n5000 300\n", 5000, false, 5000000, "303", 0},
        {"127 5000000\n5000 300\n", 5000, true, 5000000, "303p", 0},
        {"126 5000000\n5000 300\n", 5000, false, 0, "", 0},
        {"300 7000\n5000 300\n", 5000, false, 7000, "300", 0},
        {"259 7000\n5000 300\n", 5000, false, 7000, "435", 0},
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
    EXPECT_EQ(ProgramInstallerName("12a", false), wxString());
    EXPECT_EQ(ProgramInstallerName("/etc", false), wxString());
}

TEST(UpdateFeed, an_installer_a_little_short_is_complete_one_much_shorter_is_not)
{
    EXPECT_TRUE(DownloadIsComplete(100000, 100000));
    EXPECT_TRUE(DownloadIsComplete(100000 - 1500, 100000));
    EXPECT_TRUE(DownloadIsComplete(100000 + 10, 100000));
    EXPECT_FALSE(DownloadIsComplete(100000 - 2500, 100000));
    EXPECT_FALSE(DownloadIsComplete(-1, 100));
    EXPECT_FALSE(DownloadIsComplete(0, 100));
}

TEST(InstallerSignature, only_the_publishers_signature_of_the_whole_file_verifies)
{
    TempDir dir;
    TestKey key, other;
    const std::string body = "#!/bin/sh\necho installer\n";
    const std::string file = dir.file("installer"), sig = dir.file("installer.sig");
    WriteFile(file, body);
    struct Case {
        const char* name;
        std::string signature; // "" leaves no signature file
        wxString publicKey;
        bool valid;
    };
    std::string flipped = key.Sign(body);
    flipped[10] ^= 1;
    const Case cases[] = {
        {"good", key.Sign(body), key.PublicHex(), true},
        {"missing", "", key.PublicHex(), false},
        {"other key", other.Sign(body), key.PublicHex(), false},
        {"flipped bit", flipped, key.PublicHex(), false},
        {"other file", key.Sign(body + "x"), key.PublicHex(), false},
        {"truncated", key.Sign(body).substr(0, 63), key.PublicHex(), false},
        {"not a key", key.Sign(body), "1234", false},
        {"hex with junk", key.Sign(body), key.PublicHex().Mid(0, 62) + "zz", false},
    };
    for (const Case& c : cases) {
        std::remove(sig.c_str());
        if (!c.signature.empty())
            WriteFile(sig, c.signature);
        wxString why;
        EXPECT_EQ(VerifyInstallerSignature(file, sig, c.publicKey, &why), c.valid) << c.name;
        EXPECT_EQ(why.empty(), c.valid) << c.name << ": " << why;
    }
}

TEST(InstallerRun, the_folder_is_one_argument_even_with_spaces)
{
    TempDir dir;
    const std::string record = dir.file("args");
    const std::string installer = dir.file("installer");
    WriteFile(installer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\nexit 3\n");
    wxString why;
    const pid_t pid = StartInstaller(installer, "/tmp/a folder; rm -rf x", &why);
    ASSERT_GT(pid, 0) << why;
    EXPECT_EQ(WaitForInstaller(pid), 3);
    EXPECT_EQ(ReadFile(record), "/D=/tmp/a folder; rm -rf x\n");
    EXPECT_EQ(StartInstaller(dir.file("none"), "/tmp", &why), -1);
    EXPECT_FALSE(why.empty());
}

class UpdateCheckTest : public ::testing::Test {
protected:
    std::vector<wxString> Mirrors(const std::string& a, const std::string& b, const std::string& c)
    {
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
}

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
    EXPECT_EQ(m_Server.RequestCount(), 4u);
}

TEST_F(UpdateCheckTest, closed_ports_everywhere_is_no_connection)
{
    std::string closed;
    {
        HttpTestServer gone;
        closed = gone.BaseUrl();
    }
    UpdateCheckJob job({closed + "/", closed + "/", closed + "/"}, closed + "/page", m_Dir.file("up.txt"), wxString(),
                       ShortLimits());
    EXPECT_EQ(RunCheck(job), UpdateCheckJob::NoConnection);
}

TEST_F(UpdateCheckTest, an_abort_ends_a_check_stalled_on_a_mirror)
{
    HttpResponse stall;
    stall.stallBeforeHeaders = true;
    m_Server.Serve("/one/up.txt", stall);
    TransferLimits patient; // the defaults: no stall would end soon by itself
    UpdateCheckJob job(Mirrors("/one/", "/two/", "/three/"), m_Server.Url("/page"), m_Dir.file("up.txt"), wxString(),
                       patient);
    std::thread worker([&job] { job.Run(); });
    ASSERT_TRUE(m_Server.WaitForRequests(1, 10s));
    job.Abort();
    worker.join();
    EXPECT_EQ(job.Result(), UpdateCheckJob::Stopped);
    EXPECT_EQ(m_Server.RequestCount("/two/up.txt"), 0u);
}

class SignedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ResumeWorkers(); }
    void TearDown() override { EXPECT_TRUE(WaitForWorkers(10s)); }
    bool Download(const std::string& path)
    {
        auto job = std::make_shared<UpdateDownloadJob>(m_Server.Url(path), m_File, wxString(), ShortLimits());
        job->m_SignatureUrl = m_Server.Url(path + ".sig");
        LaunchUpdateDownload(job);
        while (job->IsRunning())
            std::this_thread::sleep_for(10ms);
        m_Error = job->Error();
        return job->Succeeded();
    }
    TempDir m_Dir;
    std::string m_File = m_Dir.file("ReelkeeperUpdater.exe");
    HttpTestServer m_Server;
    wxString m_Error;
};

TEST_F(SignedDownloadTest, the_signature_comes_beside_the_installer)
{
    TestKey key;
    const std::string body(300000, 'x');
    m_Server.Serve("/303", body);
    m_Server.Serve("/303.sig", key.Sign(body));
    ASSERT_TRUE(Download("/303")) << m_Error;
    EXPECT_EQ(ReadFile(m_File), body);
    EXPECT_TRUE(VerifyInstallerSignature(m_File, m_File + ".sig", key.PublicHex(), nullptr));
}

TEST_F(SignedDownloadTest, an_installer_without_its_signature_fails)
{
    m_Server.Serve("/303", std::string(1000, 'x'));
    EXPECT_FALSE(Download("/303"));
    EXPECT_NE(m_Error.Find("signature"), wxNOT_FOUND) << m_Error;
}
