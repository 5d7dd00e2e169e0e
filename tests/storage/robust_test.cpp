// Damaged files are refused with a reason, the format rules of the program
// apply on load and save, and readers on several threads see the same data.
#include "storage/mk4_impl.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using storagetest::Dump;
using storagetest::StringStream;
using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string Example(const std::string& name)
{
    return ReadFile(DataPath("metakit/examples/" + name));
}

// Overwrites bytes in place and keeps the length, so the other offsets in the file still hold. The
// range must lie within bytes, as the index is not checked. The values are ints because numbers
// such as 0x80 may not fit a char.
std::string Patch(std::string bytes, size_t at, std::initializer_list<int> values)
{
    for (int v : values)
        bytes[at++] = (char)v;
    return bytes;
}

// Changes the first match. A missing text is reported and the bytes come back as they were, where
// replace would throw on npos. The replacements used below have the same length as the original,
// so the damage is limited to the description.
std::string Replace(std::string bytes, const std::string& from, const std::string& to)
{
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// tag names the case in failure messages. reason must be in lower case, since it is searched for
// in the lowered error text.
struct BadFile {
    const char* tag;
    std::string bytes;
    const char* reason;     // part of the error text
};

} // namespace

// Takes each damaged file through a read-only open, a writable open and a stream load. The checks
// are EXPECTs, so one failing case does not hide the ones after it.
TEST(StorageRobustness, damaged_files_are_refused_with_the_reason)
{
    // The patches below count from the start of this file: the header fills bytes 0 to 7, and two
    // tails of eight bytes each start at 24 and 32. The cut to 39 bytes therefore loses just the
    // last byte.
    const std::string int3 = Example("int3.mk");    // v[n:I] = 1, 2, 3
    const std::string str = Example("str.mk");      // v[s:S] = "a", "", "hello"
    const std::string sub = Example("sub.mk");      // v[name:S,items[x:I]]
    // Each case damages one place and leaves the rest intact, so that the expected check is the
    // one that refuses it. For the overlong table of contents, the three length bytes from 33
    // become 0, 1, 0, which is 256, in a file that ends at byte 40.
    const std::vector<BadFile> cases = {
        {"cut inside the tails", int3.substr(0, 39), "truncated"},
        {"cut before the tails", int3.substr(0, 24), "truncated"},
        {"only a header", int3.substr(0, 9), "truncated"},
        {"header without a storage", int3.substr(0, 8), "truncated"},
        {"text file", "just some text that is not a storage at all\n", "wrong mark"},
        {"wrong header mark", Patch(int3, 0, {'X', 'L'}), "header"},
        {"old format header", Patch(int3, 3, {0x80}), "old pre-2.0"},
        {"wrong commit tail mark", Patch(int3, 32, {0x81}), "wrong mark"},
        {"wrong skip tail mark", Patch(int3, 24, {0x70}), "wrong mark"},
        {"skip tail before the start", Patch(int3, 28, {0, 0, 1, 0}), "before the start"},
        {"toc outside the file", Patch(int3, 36, {0, 0, 3, 0}), "outside"},
        {"toc longer than the file", Patch(int3, 33, {0, 1, 0}), "outside"},
        {"column outside the file", Patch(int3, 12, {0xff}), "outside"},
        {"impossible width", Patch(int3, 11, {0x85}), "impossible width"},
        {"sizes that do not add up", Patch(str, 16, {0x03}), "do not match"},
        {"sizes column missing its bytes", Patch(str, 22, {0x80, 0x80}), "do not add up"},
        {"unterminated string", Patch(str, 15, {'x'}), "unterminated"},
        {"description does not parse", Replace(int3, "v[n:I]", "v[n:I)"), "does not parse"},
        {"unknown type letter", Replace(int3, "v[n:I]", "v[n:Q]"), "type letter"},
        {"negative number in the toc", Patch(int3, 13, {0x00}), "table of contents"},
        {"sub-view rows do not match", Patch(sub, 22, {0x85}), "sub-view"},
        {"row count beyond every column", Patch(int3, 10, {0x8a}), "width"},
    };
    TempDir dir;
    for (const BadFile& c : cases) {
        std::string path = dir.file("bad.mk");
        WriteFile(path, c.bytes);
        c4_Storage s(path.c_str(), 0);
        EXPECT_FALSE(s.IsValid()) << c.tag;
        std::string error = s.ErrorText();
        std::string lower;
        // The cast matters: a negative char passed to tolower is undefined behaviour.
        for (char ch : error)
            lower += (char)tolower((unsigned char)ch);
        EXPECT_NE(lower.find(c.reason), std::string::npos) << c.tag << ": " << error;
        EXPECT_STREQ(s.Description(), "") << c.tag;
        // a refused file is never written over
        c4_Storage rw(path.c_str(), 1);
        EXPECT_FALSE(rw.IsValid()) << c.tag;
        // Asks for a new view so that the commit has something to write; it must still fail and
        // leave the bytes of the file as they were.
        rw.GetAs("w[k:I]");
        EXPECT_FALSE(rw.Commit()) << c.tag;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.tag;
        // nor loaded as a stream
        StringStream in(c.bytes);
        c4_Storage loaded;
        EXPECT_FALSE(loaded.LoadFrom(in)) << c.tag;
    }
}

TEST(StorageRobustness, missing_and_empty_files_open_as_empty_storages)
{
    TempDir dir;
    c4_Storage missing(dir.file("none.mk").c_str(), 0);
    EXPECT_TRUE(missing.IsValid());
    EXPECT_STREQ(missing.Description(), "");
    // Mode 0 opens for reading, so a commit reports failure even though the storage itself is
    // valid.
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ(ReadFile(dir.file("none.mk")), "");   // not created
    c4_View v = missing.GetAs("v[n:I]");              // usable in memory
    v.Add(c4_IntProp("n")[4]);
    EXPECT_EQ(v.GetSize(), 1);

    c4_Storage created(dir.file("new.mk").c_str(), 1);
    EXPECT_TRUE(created.IsValid());
    struct stat st;
    // Mode 1 creates the file on opening; no commit has been made yet.
    EXPECT_EQ(stat(dir.file("new.mk").c_str(), &st), 0);
}

TEST(StorageRobustness, tables_of_contents_beyond_the_bytes_read_at_open_read_in_full)
{
    // An open reads the file's first and last few kilobytes at once; tables
    // of contents from a few hundred bytes to past them, and across their
    // edge, are read whole wherever they lie.
    for (int columns : {10, 380, 560, 590, 594, 597, 600, 610, 640, 9000}) {
        const std::string tag = std::to_string(columns) + " columns";
        TempDir dir;
        const std::string path = dir.file("wide.mk");
        std::string desc = "v[";
        // Two columns would give v[p0:I,p1:I,t:S]. The text grows with the number of columns, and
        // the table of contents with it.
        for (int c = 0; c < columns; ++c)
            desc += (c ? ",p" : "p") + std::to_string(c) + ":I";
        desc += ",t:S]";
        std::string stored;
        {
            c4_Storage s(path.c_str(), 1);
            c4_View v = s.GetAs(desc.c_str());
            v.SetSize(2);
            // Column c gets 3c + 1, so column 10 holds 31. The numbers differ from column to
            // column, and a column read from the wrong place shows up. Row 0 keeps its default
            // numbers and carries the string.
            for (int c = 0; c < columns; ++c)
                c4_IntProp(("p" + std::to_string(c)).c_str())(v[1]) = c * 3 + 1;
            c4_StringProp("t")(v[0]) = "first";
            ASSERT_TRUE(s.Commit()) << tag << s.ErrorText();
            // Copied into a std::string, because the storage is gone by the time the text is
            // compared.
            stored = s.Description();
        }
        c4_Storage back(path.c_str(), 0);
        ASSERT_TRUE(back.IsValid()) << tag << back.ErrorText();
        EXPECT_EQ(std::string(back.Description()), stored) << tag;
        c4_View v = back.View("v");
        ASSERT_EQ(v.GetSize(), 2) << tag;
        EXPECT_STREQ(c4_StringProp("t")(v[0]), "first") << tag;
        for (int c = 0; c < columns; ++c)
            ASSERT_EQ((int)c4_IntProp(("p" + std::to_string(c)).c_str())(v[1]), c * 3 + 1) << tag << " column " << c;
    }
}

TEST(StorageRobustness, a_stray_byte_after_the_tails_reads_the_state_the_header_delimits)
{
    TempDir dir;
    std::string path = dir.file("t.mk");
    WriteFile(path, Example("sub.mk") + "x");
    c4_Storage s(path.c_str(), 1);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    EXPECT_EQ(Dump(s), Example("sub.mk.dump"));
    c4_View v = s.GetAs("v[name:S,items[x:I]]");
    // Sets the name alone and leaves items empty. The example has two rows, so the file must hold
    // three after the commit.
    v.Add(c4_StringProp("name")["r"]);
    ASSERT_TRUE(s.Commit());
    c4_Storage back(path.c_str(), 0);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.View("v").GetSize(), 3);
    // and the stray byte is gone
    std::string bytes = ReadFile(path);
    // The two tails are the last 16 bytes, and the first of them starts with 0x80. A byte left
    // over behind them would shift this position.
    EXPECT_EQ(bytes.substr(bytes.size() - 16, 1), "\x80");
}

namespace {

// Exchanged letters and a short stored layout, as the program's own rules do.
struct ProgramRules {
    // The rules are set through a static call and hold for the whole process, so the destructor
    // puts the defaults back even when an ASSERT leaves the test early. Declare this before the
    // storage: it is then destroyed after it, and the storage never outlives its rules.
    ProgramRules()
    {
        c4_FormatRules rules;
        rules.intLetter = 'S';
        rules.stringLetter = 'I';
        // Turns the short stored text into the full structure, while saveFilter does the reverse.
        // Other descriptions pass unchanged through both. The result here has outer brackets; the
        // text that saveFilter compares has none.
        rules.loadFilter = [](const std::string& stored) {
            return stored == "v[n:S]" ? std::string("[v[n:S,t:I],w[k:S]]") : stored;
        };
        rules.saveFilter = [](const std::string& desc) {
            return desc == "v[n:S,t:I],w[k:S]" ? std::string("v[n:S]") : desc;
        };
        c4_Storage::SetFormatRules(rules);
    }
    ~ProgramRules() { c4_Storage::ResetFormatRules(); }
};

} // namespace

TEST(StorageRobustness, format_rules_exchange_letters_and_filter_the_stored_description)
{
    TempDir dir;
    std::string path = dir.file("rules.mk");
    c4_IntProp pN("n"), pK("k");
    c4_StringProp pT("t");
    {
        ProgramRules rules;
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[n:S,t:I]");
        c4_View w = s.GetAs("w[k:S]");
        v.Add(pN[1000] + pT["first"]);
        v.Add(pN[-5] + pT["second"]);
        w.Add(pK[77]);
        EXPECT_STREQ(s.Description(), "v[n:S,t:I],w[k:S]");
        ASSERT_TRUE(s.Commit());
        StringStream out;
        ASSERT_TRUE(s.SaveTo(out));
        // 0x86 is 0x80 plus 6, the length of v[n:S], so the match covers the entire stored
        // description. SaveTo has to apply the save filter just as Commit does.
        EXPECT_NE(out.Bytes().find("\x86v[n:S]\x81"), std::string::npos);
    }
    std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("\x86v[n:S]\x81"), std::string::npos);   // the short layout is stored
    {
        ProgramRules rules;
        c4_Storage s(path.c_str(), 0);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        EXPECT_STREQ(s.Description(), "v[n:S,t:I],w[k:S]");
        c4_View v = s.View("v");
        // One value from each of the three columns. t and w are absent from the stored text, so
        // reading them shows that the load filter has brought their structure back.
        EXPECT_EQ(pN(v[0]), 1000);
        EXPECT_STREQ(pT(v[1]), "second");
        EXPECT_EQ(pK(s.View("w")[0]), 77);
    }
    // A standard reader takes the stored text at face value: it sees only the
    // first column, with the standard meaning of the letter.
    // Here that reading does not add up, so the file is refused.
    c4_Storage plain(path.c_str(), 0);
    EXPECT_FALSE(plain.IsValid());
}

TEST(StorageRobustness, readers_on_several_threads_see_the_same_rows)
{
    for (const char* name : {"random/random-2.mk", "random/random-20.mk", "random/random-14.mk"}) {
        std::string path = DataPath(std::string("metakit/") + name);
        std::string want;
        {
            c4_Storage once(path.c_str(), 0);
            want = Dump(once);
        }
        // Opened anew and not read before the threads start, so the first reads of its rows happen
        // at the same time.
        c4_Storage shared(path.c_str(), 0);
        // Sized before the threads start: each thread writes its own element and the vector never
        // moves. t is captured by value because the loop goes on changing it.
        std::vector<std::string> got(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] { got[t] = Dump(shared); });
        // The joins must come before got is compared and before shared goes out of scope, since
        // the threads use both by reference.
        for (auto& th : threads)
            th.join();
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(got[t], want) << name << " thread " << t;
    }
}
