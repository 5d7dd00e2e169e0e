// Faults found by attacking the storage library: sub-views of rows added in
// memory, rows that take no bytes, damaged columns, failed writes, and
// Metakit's rules for comparing and storing strings.
#include "storage/mk4_impl.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using storagetest::Dump;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

c4_IntProp pN("n");
c4_StringProp pS("s");
c4_ViewProp pSub("sub");

} // namespace

TEST(StorageFaults, sub_views_of_rows_added_in_memory_read_and_commit_twice)
{
    // Where the view or its sub-view column was made in memory, and how the
    // rows came: every pair commits twice and reads back.
    struct Case {
        const char* tag;
        const char* before;   // description committed first, or ""
        const char* after;    // description the rows are added to
    };
    const Case cases[] = {
        {"new file", "", "v[n:I,sub[k:I,t:S]]"},
        {"new view in an existing file", "w[n:I]", "v[n:I,sub[k:I,t:S]]"},
        {"new sub-view column in an existing view", "v[n:I]", "v[n:I,sub[k:I,t:S]]"},
    };
    for (const Case& c : cases) {
        for (int how = 0; how < 3; ++how) {
            std::string tag = std::string(c.tag) + (how == 0 ? " SetSize" : how == 1 ? " Add" : " InsertAt");
            TempDir dir;
            std::string path = dir.file("s.mk");
            if (*c.before) {
                c4_Storage s(path.c_str(), 1);
                s.GetAs(c.before).Add(pN[7]);
                ASSERT_TRUE(s.Commit()) << tag;
            }
            c4_Storage s(path.c_str(), 1);
            c4_View v = s.GetAs(c.after);
            if (how == 0)
                v.SetSize(v.GetSize() + 3);
            else if (how == 1)
                v.Add(pN[1]);
            else
                v.InsertAt(0, pN[2], 2);
            ASSERT_TRUE(s.Commit()) << tag;
            ASSERT_TRUE(s.Commit()) << tag;
            for (int r = 0; r < v.GetSize(); ++r)
                EXPECT_EQ(c4_View(pSub(v[r])).GetSize(), 0) << tag;
            c4_View(pSub(v[v.GetSize() - 1])).Add(c4_IntProp("k")[5]);
            ASSERT_TRUE(s.Commit()) << tag;
            std::string want = Dump(s);
            c4_Storage back(path.c_str(), 0);
            EXPECT_EQ(Dump(back), want) << tag;
        }
    }
}

TEST(StorageFaults, views_whose_rows_take_no_bytes_read_back_from_files_and_streams)
{
    // Zeros, empty strings and empty byte strings are stored in no bytes at
    // all, empty sub-views in two bytes a row.
    for (const char* desc : {"v[n:I]", "v[s:S]", "v[b:B]", "v[n:I,s:S,b:B]", "v[sub[k:I]]"}) {
        TempDir dir;
        std::string path = dir.file("z.mk");
        {
            c4_Storage s(path.c_str(), 1);
            s.GetAs(desc).SetSize(100000);
            ASSERT_TRUE(s.Commit()) << desc;
        }
        c4_Storage back(path.c_str(), 1);
        ASSERT_TRUE(back.IsValid()) << desc << ": " << back.ErrorText();
        EXPECT_EQ(back.View("v").GetSize(), 100000) << desc;
        storagetest::StringStream out;
        ASSERT_TRUE(back.SaveTo(out)) << desc;
        storagetest::StringStream in(out.Bytes());
        c4_Storage loaded;
        ASSERT_TRUE(loaded.LoadFrom(in)) << desc << ": " << loaded.ErrorText();
        EXPECT_EQ(loaded.View("v").GetSize(), 100000) << desc;
    }
}

namespace {

// A storage over 1 MiB (so that columns are checked when first read) whose
// string column `a` holds 1000 texts of 900 bytes; returns the offset of a
// zero byte that ends one of them.
size_t WriteLargeStorage(const std::string& path)
{
    {
        c4_Storage s(path.c_str(), 1);
        c4_View big = s.GetAs("big[a:S,b:S]");
        big.SetSize(1000);
        for (int r = 0; r < 1000; ++r) {
            c4_StringProp("a")(big[r]) = std::string(899, (char)('A' + r % 26)).c_str();
            c4_StringProp("b")(big[r]) = std::string(899, 'b').c_str();
        }
        s.GetAs("other[n:I]").Add(pN[1]);
        EXPECT_TRUE(s.Commit());
    }
    std::string bytes = ReadFile(path);
    return bytes.find(std::string(899, 'K') + '\0') + 899;
}

} // namespace

TEST(StorageFaults, a_damaged_column_keeps_its_stored_bytes_and_a_commit_that_would_lose_it_refuses)
{
    TempDir dir;
    std::string path = dir.file("d.mk");
    size_t zero = WriteLargeStorage(path);
    ASSERT_NE(zero, std::string::npos);
    std::string good = ReadFile(path);
    std::string bad = good;
    bad[zero] = 'K';    // an unterminated text inside column a
    WriteFile(path, bad);

    {
        // Found damaged on first read; other views still commit, and the
        // damaged column's bytes stay where they are.
        c4_Storage s(path.c_str(), 1);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        EXPECT_STREQ(c4_StringProp("a")(s.View("big")[3]), "");
        EXPECT_NE(std::string(s.ErrorText()).find("damaged"), std::string::npos) << s.ErrorText();
        s.View("other").Add(pN[2]);
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        s.View("other").Add(pN[3]);
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        // a stream cannot hold what the damaged column held
        storagetest::StringStream out;
        EXPECT_FALSE(s.SaveTo(out));
        EXPECT_NE(std::string(s.ErrorText()).find("damaged"), std::string::npos) << s.ErrorText();
    }
    {
        // Mending the byte gives the column back in full.
        std::string now = ReadFile(path);
        ASSERT_EQ(now[zero], 'K');
        now[zero] = '\0';
        WriteFile(path, now);
        c4_Storage s(path.c_str(), 0);
        c4_View big = s.View("big");
        ASSERT_EQ(big.GetSize(), 1000);
        for (int r = 0; r < 1000; ++r)
            ASSERT_EQ(std::string(c4_StringProp("a")(big[r])), std::string(899, (char)('A' + r % 26))) << r;
        EXPECT_EQ(s.View("other").GetSize(), 3);
        EXPECT_STREQ(s.ErrorText(), "");
    }
    for (int change = 0; change < 3; ++change) {
        // Changing the damaged column (a value, a row added, a row removed)
        // would write it as it reads now: the commit refuses, the file stays.
        WriteFile(path, bad);
        c4_Storage s(path.c_str(), 1);
        c4_View big = s.View("big");
        if (change == 0)
            c4_StringProp("a")(big[5]) = "new";
        else if (change == 1)
            big.Add(c4_StringProp("a")["row"]);
        else
            big.RemoveAt(0);
        EXPECT_FALSE(s.Commit()) << change;
        EXPECT_NE(std::string(s.ErrorText()).find("damaged column was changed"), std::string::npos) << s.ErrorText();
        EXPECT_EQ(ReadFile(path), bad) << change;
    }
}

TEST(StorageFaults, a_memo_without_its_final_zero_anywhere_in_the_column_makes_it_read_empty)
{
    // The final zeros of a column's memos are checked a stretch of 256 KB
    // of the file at a time: the first memo, the last, and those whose
    // zero lies around the edges of the stretches (from the first memo's
    // page on) are each found damaged, and the mended file reads in full.
    TempDir dir;
    const std::string path = dir.file("m.mk");
    const size_t length = 1199;     // memos in a view of 1000 rows
    {
        c4_Storage s(path.c_str(), 1);
        c4_View big = s.GetAs("big[a:S,b:S]");
        big.SetSize(1000);
        for (int r = 0; r < 1000; ++r) {
            c4_StringProp("a")(big[r]) = std::string(length, (char)('A' + r % 26)).c_str();
            c4_StringProp("b")(big[r]) = "b";
        }
        ASSERT_TRUE(s.Commit());
    }
    const std::string good = ReadFile(path);
    // the final zero of each memo, in row order
    std::vector<size_t> zeros;
    for (size_t at = good.find(std::string(length, 'A') + '\0') + length; at < good.size() && zeros.size() < 1000;
         at = good.find('\0', at + 1)) {
        if (good[at - 1] >= 'A' && good[at - 1] <= 'Z' && good[at - length] == good[at - 1])
            zeros.push_back(at);
    }
    ASSERT_EQ(zeros.size(), 1000u);
    const size_t stretch = 256 << 10, first = zeros[0] & ~(size_t)4095;
    std::vector<size_t> rows = {0, 1, 998, 999};
    for (size_t r = 0; r < zeros.size(); ++r) {
        const size_t into = (zeros[r] - first) % stretch;
        if (zeros[r] - first >= stretch && (into < 2000 || into > stretch - 2000))
            rows.push_back(r);
    }
    ASSERT_GE(rows.size(), 8u);
    for (size_t r : rows) {
        std::string bad = good;
        bad[zeros[r]] = 'Q';
        WriteFile(path, bad);
        c4_Storage s(path.c_str(), 0);
        ASSERT_TRUE(s.IsValid()) << r << ": " << s.ErrorText();
        c4_View big = s.View("big");
        EXPECT_STREQ(c4_StringProp("a")(big[(int)r]), "") << r;
        EXPECT_STREQ(c4_StringProp("a")(big[(int)(r ^ 1)]), "") << r;
        EXPECT_NE(std::string(s.ErrorText()).find("damaged"), std::string::npos) << r << ": " << s.ErrorText();
        EXPECT_STREQ(c4_StringProp("b")(big[(int)r]), "b") << r;
    }
    WriteFile(path, good);
    c4_Storage s(path.c_str(), 0);
    c4_View big = s.View("big");
    for (int r = 0; r < 1000; ++r)
        ASSERT_EQ(std::string(c4_StringProp("a")(big[r])), std::string(length, (char)('A' + r % 26))) << r;
    EXPECT_STREQ(s.ErrorText(), "");
}

TEST(StorageFaults, failed_writes_and_flushes_give_the_systems_reason)
{
    TempDir dir;
    std::string path = dir.file("f.mk");
    {
        c4_Storage s(path.c_str(), 1);
        s.GetAs("v[n:I,s:S]").Add(pN[1] + pS["one"]);
        ASSERT_TRUE(s.Commit());
    }
    // Cut at a write (as on a full disk) and at a flush.
    for (long long budget : {0LL, 5LL, 200LL}) {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.View("v");
        for (int i = 0; i < 50; ++i)
            v.Add(pN[i] + pS[std::string(20, 'x').c_str()]);
        mk4test::SetWriteBudget(budget);
        bool ok = s.Commit();
        long long done = mk4test::WritesDone();
        mk4test::SetWriteBudget(-1);
        EXPECT_FALSE(ok) << budget;
        std::string why = s.ErrorText();
        EXPECT_NE(why.find("cannot commit " + path), std::string::npos) << why;
        EXPECT_TRUE(why.find("No space left on device") != std::string::npos || why.find("Input/output error") != std::string::npos)
            << budget << ": " << why;
        EXPECT_LE(done, budget);
        // the same storage commits once the disk has room again
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        std::string want = Dump(s);
        c4_Storage back(path.c_str(), 0);
        EXPECT_EQ(Dump(back), want);
    }
    {
        // A real refusal by the system: a file size limit.
        std::string before = ReadFile(path);
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.View("v");
        for (int i = 0; i < 2000; ++i)
            v.Add(pN[i] + pS[std::string(100, 'y').c_str()]);
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = before.size() + 4096;
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        bool ok = s.Commit();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string(s.ErrorText()).find("File too large"), std::string::npos) << s.ErrorText();
        c4_Storage back(path.c_str(), 0);
        EXPECT_EQ(back.View("v").GetSize(), 151);   // the three commits above
    }
    {
        c4_Storage readOnly(path.c_str(), 0);
        EXPECT_FALSE(readOnly.Commit());
        EXPECT_NE(std::string(readOnly.ErrorText()).find("read-only"), std::string::npos);
        c4_Storage memory;
        EXPECT_FALSE(memory.Commit());
        EXPECT_NE(std::string(memory.ErrorText()).find("no file"), std::string::npos);
    }
}

TEST(StorageFaults, find_ignores_the_case_of_ascii_letters_and_find_exact_does_not)
{
    c4_View v;
    const char* texts[] = {"The Matrix", "the matrix", "Amélie", "AMéLIE", "", "x", "THE MATRIX RELOADED"};
    for (int i = 0; i < 7; ++i)
        v.Add(pS[texts[i]] + pN[i]);
    struct Row {
        const char* tag;
        const char* pattern;
        int start, find, exact;
    };
    const Row rows[] = {
        {"upper case finds the first", "THE MATRIX", 0, 0, -1},
        {"exact finds its own spelling", "the matrix", 0, 0, 1},
        {"start skips earlier rows", "The Matrix", 1, 1, -1},
        {"letters beyond ASCII match only themselves", "AMÉLIE", 0, -1, -1},
        {"ASCII letters fold around the others", "amélie", 0, 2, -1},
        {"a prefix is not a match", "The", 0, -1, -1},
        {"the empty string", "", 0, 4, 4},
        {"no such text", "y", 0, -1, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(v.Find(pS[r.pattern], r.start), r.find) << r.tag;
        EXPECT_EQ(v.FindExact(pS[r.pattern], r.start), r.exact) << r.tag;
    }
    // several properties: every one must match
    EXPECT_EQ(v.Find(pS["THE MATRIX"] + pN[1]), 1);
    EXPECT_EQ(v.FindExact(pS["THE MATRIX"] + pN[1]), -1);
    EXPECT_EQ(v.Find(pS["amÉlie"] + pN[3]), -1);
    EXPECT_EQ(v.Find(pS["AMéLIE"] + pN[3]), 3);
}

TEST(StorageFaults, strings_with_zero_bytes_keep_every_byte_through_commits_and_streams)
{
    TempDir dir;
    std::string path = dir.file("zero.mk");
    const std::string stored("ab\0cd\0", 6);
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[s:S]");
        v.SetSize(3);
        pS(v[0]).SetData(c4_Bytes("ab\0cd", 5));        // the final zero byte is added
        pS(v[1]).SetData(c4_Bytes(stored.data(), 6));
        pS(v[2]).SetData(c4_Bytes("\0", 1));            // a lone zero byte is ""
        ASSERT_TRUE(s.Commit());
    }
    auto check = [&](c4_Storage& s, const char* where) {
        c4_View v = s.View("v");
        for (int r = 0; r < 2; ++r) {
            c4_Bytes b;
            EXPECT_TRUE(pS(v[r]).GetData(b)) << where;
            EXPECT_EQ(std::string((const char*)b.Contents(), (size_t)b.Size()), stored) << where << " row " << r;
            EXPECT_STREQ(pS(v[r]), "ab") << where;
        }
        c4_Bytes empty;
        EXPECT_FALSE(pS(v[2]).GetData(empty)) << where;
        EXPECT_EQ(empty.Size(), 0) << where;
    };
    c4_Storage back(path.c_str(), 1);
    check(back, "reopened");
    // copies of rows keep the whole item too
    back.View("v").Add(back.View("v")[0]);
    ASSERT_TRUE(back.Commit());
    c4_Bytes copied;
    pS(back.View("v")[3]).GetData(copied);
    EXPECT_EQ(copied.Size(), 6);
    storagetest::StringStream out;
    ASSERT_TRUE(back.SaveTo(out));
    storagetest::StringStream in(out.Bytes());
    c4_Storage loaded;
    ASSERT_TRUE(loaded.LoadFrom(in));
    check(loaded, "loaded");
}

TEST(StorageFaults, a_first_value_of_one_to_two_mib_in_a_column_without_values_reads_back)
{
    // The first item of a string or bytes column that holds none yet, sized
    // so that its arena's first chunk grows straight past the size that
    // takes a whole mapped chunk: in a fresh column (set and added), in one
    // committed with empty rows, and in one reopened with only empty rows;
    // with sizes around those, short ones and one past a chunk. Each reads
    // back, with a small item after it, in memory, committed and
    // reopened.
    const size_t kMiB = (size_t)1 << 20;
    // bytes items; a string holds one byte more, its final zero
    const size_t sizes[] = {2, 200, kMiB - 5, kMiB - 4, kMiB + 1, kMiB + kMiB / 2, 2 * kMiB - 4, 2 * kMiB - 3, 3 * kMiB};
    enum Place { kFreshSet, kFreshAdded, kCommitted, kReopened };
    const char* places[] = {"fresh column, set", "fresh column, added", "committed empty column",
                            "reopened empty column"};
    c4_BytesProp pB("b");
    for (bool bytes : {false, true}) {
        for (size_t size : sizes) {
            for (Place place : {kFreshSet, kFreshAdded, kCommitted, kReopened}) {
                const size_t length = bytes ? size : size - 1;
                const std::string tag = std::string(bytes ? "bytes" : "string") + " of " +
                                        std::to_string(length) + " in a " + places[place];
                std::string value(length, 'x');
                for (size_t i = 0; i < length; ++i)
                    value[i] = bytes ? (char)(i * 131 % 251) : (char)('a' + i % 26);
                const std::string small = "after";
                auto set = [&](c4_RowRef row, const std::string& v) {
                    if (bytes)
                        pB(row) = c4_Bytes(v.data(), (int)v.size());
                    else
                        pS(row) = v.c_str();
                };
                auto get = [&](c4_RowRef row) {
                    if (!bytes)
                        return std::string((const char*)pS(row));
                    c4_Bytes b = pB(row);
                    return std::string((const char*)b.Contents(), (size_t)b.Size());
                };
                auto expect = [&](c4_View v, const std::string& when) {
                    ASSERT_EQ(v.GetSize(), 3) << tag << when;
                    ASSERT_TRUE(get(v[0]) == value) << tag << when << ": the large item";
                    EXPECT_EQ(get(v[1]), small) << tag << when;
                    EXPECT_EQ(get(v[2]), "") << tag << when;
                    EXPECT_EQ((int)pN(v[2]), 3) << tag << when;
                };
                TempDir dir;
                const std::string path = dir.file("first.mk");
                const char* shape = "v[n:I,s:S,b:B]";
                if (place == kReopened) {
                    c4_Storage s(path.c_str(), 1);
                    c4_View v = s.GetAs(shape);
                    for (int r = 1; r <= 3; ++r)
                        v.Add(pN[r]);
                    ASSERT_TRUE(s.Commit()) << tag << s.ErrorText();
                }
                c4_Storage s(path.c_str(), 1);
                c4_View v = s.GetAs(shape);
                if (place == kFreshAdded) {
                    c4_Row row;
                    pN(row) = 1;
                    set(row, value);
                    v.Add(row);
                    v.Add(pN[2]);
                    v.Add(pN[3]);
                } else if (place != kReopened) {
                    for (int r = 1; r <= 3; ++r)
                        v.Add(pN[r]);
                    if (place == kCommitted) {
                        ASSERT_TRUE(s.Commit()) << tag << s.ErrorText();
                    }
                }
                if (place != kFreshAdded)
                    set(v[0], value);
                set(v[1], small);
                expect(v, " in memory");
                ASSERT_TRUE(s.Commit()) << tag << s.ErrorText();
                expect(v, " committed");
                c4_Storage back(path.c_str(), 0);
                expect(back.View("v"), " reopened");
            }
        }
    }
}
