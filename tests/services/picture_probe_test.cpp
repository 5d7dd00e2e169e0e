// The picture index and the probe over three mirrors of the loopback server,
// directly and through a proxy (a second loopback server that answers the
// absolute addresses a proxy is asked for).
#include "services/picture_probe.h"
#include "tests/services/picture_fixture.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// Runs the picture index code against three mirrors, which are three folders of one loopback
// server. SetUp builds a small valid index in memory and points the settings at the mirrors and at
// a file "0" in a temporary folder, without writing that file. A test then chooses what each
// mirror answers, where a path not served gives a 404, and runs ProbePictureServers. It reads the
// result from the outcome, the request counts and the folder. The installed index is shared by the
// whole process, so it is cleared before and after each test.
class PictureProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage_rules::Install();
        ClearPictureIndex();
        // The lists are movies, persons and roles, as (id, day). Movie 345 appears twice, with
        // days 100 and 999, to show which row counts; 678 is both a person and a role with
        // different days, so mixed-up lists would show.
        m_Index = picturetest::IndexBytes({{{345, 100}, {12, 7}, {345, 999}}, {{678, 50}}, {{678, 60}}});
        for (int i = 0; i < 3; ++i)
            m_Settings.m_Mirrors[i] = wxString::FromUTF8(m_Server.Url(Mirror(i)));
        m_Settings.m_IndexFile = wxString::FromUTF8(m_Dir.file("0"));
        m_Settings.m_Limits = picturetest::ShortLimits();
    }
    void TearDown() override { ClearPictureIndex(); }

    // Counts from 0 while the folders count from 1: Mirror(0) lies under "/m1/".
    static std::string Mirror(int i) { return "/m" + std::to_string(i + 1) + "/RivuzoDev/"; }
    std::string IndexPath(int i) const { return Mirror(i) + "0"; }
    // A seed that draws the wanted order of mirrors 1 and 2.
    static std::mt19937 Drawing(bool firstFirst)
    {
        // Tries seeds 1, 2, 3 and so on until one draws the wanted order, so the tests need not
        // depend on what a particular seed gives.
        for (unsigned seed = 1;; ++seed) {
            std::mt19937 probe(seed);
            int order[3];
            // This draw advances the generator. That is why a fresh one with the same seed is
            // returned: its first draw, made by the probe, repeats this order.
            PictureMirrorOrder(probe, order);
            if ((order[0] == 0) == firstFirst)
                return std::mt19937(seed);
        }
    }

    HttpTestServer m_Server;
    testsupport::TempDir m_Dir;
    ProbeSettings m_Settings;
    std::string m_Index;
};

} // namespace

TEST_F(PictureProbe, the_index_is_read_indexed_by_row_and_the_first_row_of_an_id_counts)
{
    testsupport::WriteFile(m_Dir.file("index"), m_Index);
    c4_View views[PictureIndexViewCount];
    wxString why;
    ASSERT_TRUE(ReadPictureIndex(m_Dir.file("index"), views, why)) << why;
    // Reading keeps both rows of movie 345; which of them counts shows only in the lookup after
    // the install.
    EXPECT_EQ(views[1].GetSize(), 3);
    InstallPictureIndex(views);
    EXPECT_EQ(PictureIndexDay(DatedList::Movies, 345), 100);
    EXPECT_EQ(PictureIndexDay(DatedList::Movies, 12), 7);
    // An id that is not in the list gives -1, which cannot be mistaken for a day, as days count
    // from 0.
    EXPECT_EQ(PictureIndexDay(DatedList::Movies, 13), -1);
    EXPECT_EQ(PictureIndexDay(DatedList::Persons, 678), 50);
    EXPECT_EQ(PictureIndexDay(DatedList::Roles, 678), 60);
    // 345 is a movie only, so the lists are looked up separately.
    EXPECT_EQ(PictureIndexDay(DatedList::Persons, 345), -1);
}

TEST_F(PictureProbe, damaged_and_foreign_index_files_are_refused)
{
    // Each row fails in another way: a good start with the rest missing, text that is no storage,
    // no bytes at all, and a file of the right size whose first two bytes are wrong.
    struct Case {
        const char* tag;
        std::string bytes;
    } cases[] = {
        {"cut in half", m_Index.substr(0, m_Index.size() / 2)},
        {"an error page", "<html><body>502 Bad Gateway</body></html>"},
        {"empty", ""},
        {"first bytes damaged", "XX" + m_Index.substr(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        testsupport::WriteFile(m_Dir.file("bad"), c.bytes);
        c4_View views[PictureIndexViewCount];
        wxString why;
        EXPECT_FALSE(ReadPictureIndex(m_Dir.file("bad"), views, why));
        // Every refusal must come with a reason.
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(PictureProbe, picture_days_count_from_the_first_of_january_2007_without_leap_days)
{
    EXPECT_EQ(PictureDayOf(2007, 1, 1), 0);
    EXPECT_EQ(PictureDayOf(2007, 12, 31), 364);
    // 2008 is a leap year, yet 29 February is not counted: 365 days for 2007, then 31 + 28 = 59 up
    // to 1 March, which makes 424.
    EXPECT_EQ(PictureDayOf(2008, 3, 1), 365 + 59);
    // A date before the first day gives -1, the same value as a file that does not exist.
    EXPECT_EQ(PictureDayOf(2006, 12, 31), -1);
    EXPECT_EQ(PictureDayOfFile(wxString::FromUTF8(m_Dir.file("none"))), -1);
}

TEST_F(PictureProbe, without_a_proxy_three_direct_tries_at_most_in_the_drawn_order)
{
    for (bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "order 1, 2, 3" : "order 2, 1, 3");
        std::mt19937 random = Drawing(firstFirst);
        // No mirror serves anything here, so every try fails and the whole order can be read from
        // the list of tries.
        ProbeOutcome none = ProbePictureServers(m_Settings, random);
        EXPECT_FALSE(none.m_Loaded);
        EXPECT_FALSE(none.m_ProxyInUse);
        ASSERT_EQ(none.m_Tries.size(), 3u);
        // A try is recorded as the full address and whether it went through the proxy. The third
        // mirror stays last in both orders.
        EXPECT_EQ(none.m_Tries[0].first, m_Settings.m_Mirrors[firstFirst ? 0 : 1] + "0");
        EXPECT_EQ(none.m_Tries[1].first, m_Settings.m_Mirrors[firstFirst ? 1 : 0] + "0");
        EXPECT_EQ(none.m_Tries[2].first, m_Settings.m_Mirrors[2] + "0");
        for (auto& t : none.m_Tries)
            EXPECT_FALSE(t.second);
        EXPECT_FALSE(std::filesystem::exists(m_Dir.file("0")));
    }
}

TEST_F(PictureProbe, a_failing_first_mirror_leaves_the_base_at_the_one_that_answered)
{
    HttpResponse cut = HttpResponse::Ok(m_Index);
    // Announces 100 bytes more than are sent, so the transfer itself fails.
    cut.contentLength = static_cast<long long>(m_Index.size()) + 100;
    // Here the announced length matches what is sent. The transfer is complete, and only reading
    // the index can refuse it.
    HttpResponse damaged = HttpResponse::Ok(m_Index.substr(0, m_Index.size() / 2));
    struct Case {
        const char* tag;
        HttpResponse first;
    } cases[] = {
        {"404", HttpResponse::Status(404)},
        {"500 with a page", HttpResponse::Status(500, "<html>oops</html>")},
        {"body cut short", cut},
        {"a damaged index sent whole", damaged},
        {"an empty 200", HttpResponse::Ok("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Mirror 1 has to be drawn first, or the good answer of mirror 2 would end the probe
        // before the bad one was asked for.
        std::mt19937 random = Drawing(true);
        m_Server.Serve(IndexPath(0), c.first);
        m_Server.Serve(IndexPath(1), m_Index);
        ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
        ASSERT_TRUE(outcome.m_Loaded) << outcome.m_Error;
        EXPECT_EQ(outcome.m_BaseUrl, m_Settings.m_Mirrors[1]);
        // The probe ends with the first mirror that gives a readable index; the third is not
        // asked.
        EXPECT_EQ(outcome.m_Tries.size(), 2u);
        EXPECT_EQ(outcome.m_Views[1].GetSize(), 3);
        EXPECT_EQ(testsupport::ReadFile(m_Dir.file("0")), m_Index);
        // Removed so that the next case cannot pass on the file this one downloaded.
        std::filesystem::remove(m_Dir.file("0"));
    }
}

TEST_F(PictureProbe, a_failed_probe_keeps_the_previous_good_index)
{
    testsupport::WriteFile(m_Dir.file("0"), m_Index);
    // One mirror sends garbage with a 200, one a 500, and the third is not served. All three fail
    // in any order, so the seed below does not matter.
    m_Server.Serve(IndexPath(0), "garbage that is no storage at all, sent with 200");
    m_Server.Serve(IndexPath(1), HttpResponse::Status(500, "down"));
    std::mt19937 random(1);
    ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
    EXPECT_FALSE(outcome.m_Loaded);
    EXPECT_EQ(testsupport::ReadFile(m_Dir.file("0")), m_Index);
    // Only the index itself is left, without a temporary file of the failed tries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.path()), {}), 1);
}

TEST_F(PictureProbe, through_the_proxy_first_then_directly_with_no_proxy)
{
    HttpTestServer proxy;
    m_Settings.m_Proxy = wxString::FromUTF8(proxy.BaseUrl());
    // The proxy answers the first mirror of the order.
    {
        std::mt19937 random = Drawing(false);
        // A proxy is asked for the absolute address, so the answer is filed under the mirror's
        // full URL and not under its path.
        proxy.Serve(m_Server.Url(IndexPath(1)), m_Index);
        ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
        ASSERT_TRUE(outcome.m_Loaded) << outcome.m_Error;
        EXPECT_TRUE(outcome.m_ProxyInUse);
        EXPECT_EQ(outcome.m_BaseUrl, m_Settings.m_Mirrors[1]);
        ASSERT_EQ(outcome.m_Tries.size(), 1u);
        EXPECT_TRUE(outcome.m_Tries[0].second);
        // The mirrors' own server was never contacted, which proves the index came through the
        // proxy.
        EXPECT_EQ(m_Server.RequestCount(), 0u);
        // Taken away so that every proxy try in the next block fails.
        proxy.Remove(m_Server.Url(IndexPath(1)));
    }
    // Three failed proxy tries: the three direct tries follow, past the proxy.
    {
        std::mt19937 random = Drawing(true);
        // Only the mirror that is always last answers, and only directly, so the probe has to go
        // through all six tries.
        m_Server.Serve(IndexPath(2), m_Index);
        // The proxy has already answered the block above, so its requests are counted from here.
        const size_t proxied = proxy.RequestCount();
        ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
        ASSERT_TRUE(outcome.m_Loaded) << outcome.m_Error;
        EXPECT_FALSE(outcome.m_ProxyInUse);
        EXPECT_EQ(outcome.m_BaseUrl, m_Settings.m_Mirrors[2]);
        ASSERT_EQ(outcome.m_Tries.size(), 6u);
        // The first three tries are marked as going through the proxy, the last three as direct.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(outcome.m_Tries[i].second, i < 3);
        EXPECT_EQ(proxy.RequestCount() - proxied, 3u);
        EXPECT_EQ(m_Server.RequestCount(), 3u);
    }
}

TEST_F(PictureProbe, the_mirror_order_leaves_the_process_wide_generator_alone)
{
    srand(77);
    const int expected = rand();
    // The same seed again: the next rand() must return `expected` unless something in between has
    // drawn from the process-wide generator.
    srand(77);
    std::mt19937 random(5);
    int order[3];
    bool seen[2] = {};
    // The generator has a fixed seed, so these 64 draws are the same in every run. Both orders
    // must turn up among them.
    for (int i = 0; i < 64; ++i) {
        PictureMirrorOrder(random, order);
        seen[order[0]] = true;
        EXPECT_EQ(order[2], 2);
        EXPECT_EQ(order[0] + order[1], 1);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_EQ(rand(), expected);
}

TEST_F(PictureProbe, damage_inside_a_column_of_a_large_index_is_refused)
{
    // An index past a megabyte opens by its table of contents alone, so
    // damage inside a view's column shows only as the views are read.
    constexpr int rows = 200000;
    const std::string path = m_Dir.file("large");
    {
        c4_Storage s(path.c_str(), 1);
        c4_IntProp row("dbr"), day("pdy");
        c4_View views[PictureIndexViewCount];
        for (int i = 0; i < PictureIndexViewCount; ++i)
            views[i] = s.GetAs(PictureIndexDescriptions[i]);
        // The view is sized once and its rows are then filled in place. The days run from 1000 to
        // 1499 and repeat every 500 rows.
        views[1].SetSize(rows);
        for (int r = 0; r < rows; ++r) {
            row(views[1][r]) = r + 1;
            day(views[1][r]) = 1000 + r % 500;
        }
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
    }
    const std::string good = testsupport::ReadFile(path);
    // Makes sure the file is past the size from which damage inside a column goes unnoticed when
    // the file is opened.
    ASSERT_GT(good.size(), 1u << 20);
    {
        c4_View views[PictureIndexViewCount];
        wxString why;
        ASSERT_TRUE(ReadPictureIndex(path, views, why)) << why;
        ASSERT_EQ(views[1].GetSize(), rows);
        // The last row is number 199999, whose remainder by 500 is 499, so its day is 1499.
        // Reading it shows that the undamaged file is good to its end.
        EXPECT_EQ(static_cast<int>(c4_IntProp("pdy")(views[1][rows - 1])), 1000 + (rows - 1) % 500);
    }
    // The movie view's entry: its reserved leading 0, then 200,000 rows.
    const std::string head("\x80\x0c\x1a\xc0", 4);
    const size_t at = good.find(head);
    ASSERT_NE(at, std::string::npos);
    // The pattern must occur exactly once; otherwise the byte changed below might belong to
    // something else.
    ASSERT_EQ(good.find(head, at + 1), std::string::npos);
    std::string bad = good;
    // One byte changes and the size stays the same, so neither the length nor the ends of the file
    // give the damage away.
    bad[at] = static_cast<char>(0x81);
    testsupport::WriteFile(path, bad);
    {
        c4_Storage opened(path.c_str(), 0);
        ASSERT_TRUE(opened.IsValid()) << "the damage is not in the table of contents";
    }
    // The views are first filled from a good index of three rows, so that the failed read below
    // has something it could spoil.
    testsupport::WriteFile(m_Dir.file("previous"), m_Index);
    c4_View views[PictureIndexViewCount];
    wxString why;
    ASSERT_TRUE(ReadPictureIndex(m_Dir.file("previous"), views, why)) << why;
    ASSERT_EQ(views[1].GetSize(), 3);
    EXPECT_FALSE(ReadPictureIndex(path, views, why));
    EXPECT_TRUE(why.Contains("damaged")) << why;
    EXPECT_EQ(views[1].GetSize(), 3) << "the views are left as they were";

    // Sent by a mirror, it is a failed try that keeps the previous index.
    testsupport::WriteFile(m_Dir.file("0"), m_Index);
    // All three mirrors send the damaged file, so the probe has no good one to fall back on.
    m_Server.Serve(IndexPath(0), bad);
    m_Server.Serve(IndexPath(1), bad);
    m_Server.Serve(IndexPath(2), bad);
    // The body is over a megabyte. With the usual 5 seconds a slow run could end in a timeout, and
    // the error would not be the one about damage.
    m_Settings.m_Limits.m_TotalMs = 20000;
    std::mt19937 random(1);
    ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
    EXPECT_FALSE(outcome.m_Loaded);
    EXPECT_TRUE(outcome.m_Error.Contains("damaged")) << outcome.m_Error;
    EXPECT_EQ(testsupport::ReadFile(m_Dir.file("0")), m_Index);
}

TEST_F(PictureProbe, a_stop_ends_the_try_in_progress_and_the_stopped_probe_installs_nothing)
{
    // The first mirror accepts and never answers; the second would answer.
    // A stall is given up only after two minutes here: only the stop can
    // end the try before the wait below does.
    HttpResponse silent = HttpResponse::Ok(m_Index);
    silent.stallBeforeHeaders = true;
    HttpResponse stalled = HttpResponse::Ok(m_Index);
    stalled.stallAfterBytes = 10;
    HttpTestServer proxy;
    struct Case {
        const char* tag;
        HttpResponse first;
        bool viaProxy;
    } cases[] = {
        {"silent", silent, false},
        {"stalled in the body", stalled, false},
        {"silent through the proxy", silent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The server that gets the first request, and so the one whose requests, stalls and closed
        // connection are watched below.
        HttpTestServer& first = c.viaProxy ? proxy : m_Server;
        const std::string firstPath = c.viaProxy ? m_Server.Url(IndexPath(0)) : IndexPath(0);
        first.Serve(firstPath, c.first);
        // The second mirror would answer both directly and through the proxy, so a probe that went
        // on after the stop would load an index and be noticed.
        m_Server.Serve(IndexPath(1), m_Index);
        proxy.Serve(m_Server.Url(IndexPath(1)), m_Index);
        ProbeSettings settings = m_Settings;
        settings.m_Limits = TransferLimits();
        settings.m_Limits.m_LowSpeedSeconds = 120;
        settings.m_Proxy = c.viaProxy ? wxString::FromUTF8(proxy.BaseUrl()) : wxString();
        std::atomic<bool> stop{false};
        settings.m_Stop = &stop;
        // Both servers outlive the cases, so the requests of this case are counted from here.
        const size_t before = first.RequestCount(), direct = m_Server.RequestCount();

        std::mt19937 random = Drawing(true);
        auto probe = std::async(std::launch::async, [&] { return ProbePictureServers(settings, random); });
        ASSERT_TRUE(first.WaitForRequests(before + 1, 20s));
        // Time for the probe to be really waiting, and in the second case for the first 10 bytes
        // of the body to arrive.
        std::this_thread::sleep_for(200ms);
        stop = true;
        if (probe.wait_for(20s) != std::future_status::ready) {
            // The future of std::async waits in its destructor until the probe is done. The stalls
            // have to be released before FAIL leaves the test, or the test would hang instead of
            // failing.
            first.ReleaseStalls();
            FAIL() << "the probe did not hear the stop";
        }
        const ProbeOutcome outcome = probe.get();
        EXPECT_TRUE(outcome.m_Stopped);
        EXPECT_FALSE(outcome.m_Loaded);
        EXPECT_EQ(outcome.m_Tries.size(), 1u) << "no try after the stop";
        // Directly there is one request, the stalled one. Through the proxy there is none, so the
        // stop does not set off the direct tries either.
        EXPECT_EQ(m_Server.RequestCount(), c.viaProxy ? direct : direct + 1);
        EXPECT_TRUE(first.WaitForFinished(before + 1, 20s)) << "the connection was closed";
        EXPECT_FALSE(std::filesystem::exists(m_Dir.file("0")));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.path()), {}), 0) << "no partial index";

        // Nothing of it is installed, neither the mirror nor the proxy state.
        wxString base = "unchanged";
        ProxyInUse = false;
        EXPECT_FALSE(InstallProbeOutcome(outcome, stop, base));
        EXPECT_EQ(base, "unchanged");
        EXPECT_FALSE(ProxyInUse.load());
        first.Remove(firstPath);
    }
}

TEST_F(PictureProbe, an_index_loaded_as_the_program_closes_is_not_installed)
{
    m_Server.Serve(IndexPath(0), m_Index);
    m_Server.Serve(IndexPath(1), m_Index);
    std::mt19937 random = Drawing(true);
    ProbeOutcome outcome = ProbePictureServers(m_Settings, random);
    // The outcome has to be a good one, so that the stop flag is the only reason left to refuse
    // it.
    ASSERT_TRUE(outcome.m_Loaded) << outcome.m_Error;
    // The stop comes after the last try but before the job installs it.
    std::atomic<bool> stop{true};
    wxString base = "unchanged";
    EXPECT_FALSE(InstallProbeOutcome(outcome, stop, base));
    EXPECT_EQ(base, "unchanged");
    // SetUp cleared the installed index, so -1 shows that nothing of the loaded one got in.
    EXPECT_EQ(PictureIndexDay(DatedList::Movies, 345), -1);
    // Not stopped: installed, with the mirror that answered.
    stop = false;
    // The same outcome is offered again: a refusal does not use it up.
    EXPECT_TRUE(InstallProbeOutcome(outcome, stop, base));
    EXPECT_EQ(base, m_Settings.m_Mirrors[0]);
    EXPECT_EQ(PictureIndexDay(DatedList::Movies, 345), 100);
}

TEST_F(PictureProbe, the_probe_removes_only_its_own_leftover_index_downloads)
{
    // What a probe cut by a kill left beside the index, among files that are
    // not the probe's own temporary files.
    const char* leftovers[] = {"0.652laI", "0.AAAAAA", "0.zz9900"};
    // Each name misses that form in one way: too few or too many characters after the dot, a sign
    // that is neither letter nor digit, another name before the dot, or no dot.
    const char* others[] = {"0", "0.txt", "0.652la", "0.652laI7", "0.652la-", "00.652laI", "x.652laI", "0_652laI"};
    testsupport::WriteFile(m_Dir.file("0"), m_Index);
    for (const char* name : leftovers)
        testsupport::WriteFile(m_Dir.file(name), "cut");
    for (const char* name : others)
        if (std::string(name) != "0")
            testsupport::WriteFile(m_Dir.file(name), "user's");
    // "Folder" has six letters, so the name fits the form, and only being a directory keeps it
    // from being removed.
    std::filesystem::create_directory(m_Dir.file("0.Folder"));
    std::mt19937 random(1);
    // The removal is tested with a probe that loads nothing, so it cannot depend on a new index
    // having arrived.
    ProbeOutcome outcome = ProbePictureServers(m_Settings, random); // every mirror answers 404
    EXPECT_FALSE(outcome.m_Loaded);
    for (const char* name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(m_Dir.file(name))) << name;
    for (const char* name : others)
        EXPECT_TRUE(std::filesystem::exists(m_Dir.file(name))) << name;
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.file("0.Folder")));
    EXPECT_EQ(testsupport::ReadFile(m_Dir.file("0")), m_Index);
}
