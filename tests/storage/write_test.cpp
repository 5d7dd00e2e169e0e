// Writing storages: single commits and streams come out byte for byte as the
// reference library writes them, and everything written reads back.
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

using storagetest::Dump;
using storagetest::StringStream;
using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Runs a shared table of small builders against fresh storages and compares the bytes they
// produce, by commit and by stream, with stored fixtures. Reference files are also copied or
// loaded into new storages, where contents are compared instead: a dump taken from the source must
// equal the dump after writing and reopening. Inner blocks destroy a writable storage before its
// file is opened again, so the later checks see what reached the disk.
c4_IntProp pN("n");
c4_StringProp pS("s");

std::string Example(const std::string& name)
{
    return ReadFile(DataPath("metakit/examples/" + name));
}

// A failed save is recorded but does not stop the caller, because a fatal assertion cannot be used
// in a function that returns a value; the bytes written so far are still returned.
std::string SaveToString(c4_Storage& s)
{
    StringStream out;
    EXPECT_TRUE(s.SaveTo(out));
    return out.Bytes();
}

// Each worked example, built through the API.
struct Built {
    const char* tag;
    // Names the expected file under metakit/examples, and in the commit test also the scratch file
    // written.
    const char* fixture;
    // Expects a storage without views and leaves committing or saving to the caller, so one
    // builder serves both ways of writing.
    std::function<void(c4_Storage&)> fill;
};

// The view is passed by value but still refers to the storage's rows, so what is added here ends
// up in the storage.
void FillInts(c4_View v, std::initializer_list<int> values)
{
    for (int x : values)
        v.Add(pN[x]);
}

const std::vector<Built>& Examples()
{
    static const std::vector<Built> examples = {
        {"one int column", "int3.mk", [](c4_Storage& s) { FillInts(s.GetAs("v[n:I]"), {1, 2, 3}); }},
        {"one string column", "str.mk", [](c4_Storage& s) {
             c4_View v = s.GetAs("v[s:S]");
             v.Add(pS["a"]);
             v.Add(pS[""]);
             v.Add(pS["hello"]);
         }},
        {"a sub-view", "sub.mk", [](c4_Storage& s) {
             c4_StringProp pName("name");
             c4_ViewProp pItems("items");
             c4_IntProp pX("x");
             c4_View v = s.GetAs("v[name:S,items[x:I]]");
             // The rows must exist before their properties are assigned through v[0] and v[1]. Row
             // 1 gets no items, so an empty sub-view is written beside a filled one.
             v.SetSize(2);
             pName(v[0]) = "p";
             pName(v[1]) = "q";
             c4_View items = pItems(v[0]);
             items.Add(pX[7]);
             // 300 does not fit in one byte, so this column needs a wider integer than 7 alone
             // would.
             items.Add(pX[300]);
         }},
        {"zero rows", "zerorows.mk", [](c4_Storage& s) { s.GetAs("v[n:I,s:S]"); }},
        {"a memo", "memo.mk", [](c4_Storage& s) {
             c4_View v = s.GetAs("v[s:S]");
             v.Add(pS["a"]);
             v.Add(pS[std::string(10000, 'm').c_str()]);
             v.Add(pS["b"]);
         }},
        {"every integer width", "widths.mk", [](c4_Storage& s) {
             // The values step through the storage widths: zeros need no bits, 1 needs one, 9 fits
             // in four, -2 needs a sign and so a byte, 1000 two bytes and 100000 four. The last
             // view packs ten one-bit values, which spill over into a second byte.
             FillInts(s.GetAs("a[n:I]"), {0, 0});
             FillInts(s.GetAs("b[n:I]"), {1});
             FillInts(s.GetAs("c[n:I]"), {9});
             FillInts(s.GetAs("d[n:I]"), {-2, 100});
             FillInts(s.GetAs("e[n:I]"), {1000});
             FillInts(s.GetAs("g[n:I]"), {100000});
             FillInts(s.GetAs("h[n:I]"), {0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
         }},
        {"every type", "types.mk", [](c4_Storage& s) {
             c4_LongProp pL("l");
             c4_FloatProp pF("f");
             c4_DoubleProp pD("d");
             c4_BytesProp pB("b");
             c4_View v = s.GetAs("v[l:L,f:F,d:D,b:B]");
             v.SetSize(2);
             // The cast comes before the shift, since shifting a 32-bit int by 40 would be
             // undefined.
             pL(v[0]) = (t4_i64)1 << 40;
             pF(v[0]) = 1.5f;
             pD(v[0]) = -2.25;
             // The length is given because the data ends in a zero byte, which a string length
             // would leave out.
             pB(v[0]) = c4_Bytes("\x01\x02\x00", 3);
             // Only the long is set in this row; the other three columns keep their defaults and
             // are written that way.
             pL(v[1]) = -1;
         }},
    };
    return examples;
}

} // namespace

TEST(StorageWrite, first_commit_into_an_empty_file_matches_the_reference_bytes)
{
    TempDir dir;
    for (const Built& e : Examples()) {
        std::string path = dir.file(std::string(e.fixture));
        {
            c4_Storage s(path.c_str(), 1);
            ASSERT_TRUE(s.IsValid()) << e.tag;
            e.fill(s);
            EXPECT_TRUE(s.Commit()) << e.tag;
        }
        EXPECT_EQ(ReadFile(path), Example(e.fixture)) << e.tag;
    }
}

TEST(StorageWrite, saving_to_a_stream_matches_the_reference_bytes)
{
    for (const Built& e : Examples()) {
        c4_Storage s;
        e.fill(s);
        EXPECT_EQ(SaveToString(s), Example(e.fixture)) << e.tag;
    }
    // With no views a stream still has expected content, unlike a commit, which leaves the file
    // empty.
    c4_Storage empty;
    EXPECT_EQ(SaveToString(empty), Example("empty-saveto.mk"));
    // This storage is opened from a file rather than built in memory, and has a fixture of its
    // own.
    c4_Storage sub(DataPath("metakit/examples/sub.mk").c_str(), 0);
    EXPECT_EQ(SaveToString(sub), Example("sub-saveto.mk"));
}

TEST(StorageWrite, committing_a_storage_without_views_writes_nothing)
{
    TempDir dir;
    std::string path = dir.file("none.mk");
    c4_Storage s(path.c_str(), 1);
    EXPECT_TRUE(s.Commit());
    EXPECT_EQ(ReadFile(path), "");
}

TEST(StorageWrite, reference_files_save_to_their_reference_streams)
{
    for (int i = 1; i <= 40; ++i) {
        std::string base = DataPath("metakit/random/random-" + std::to_string(i) + ".mk");
        struct stat st;
        // Only numbers that come with a .saveto file are compared; the others are passed over.
        if (stat((base + ".saveto").c_str(), &st) != 0)
            continue;
        c4_Storage s(base.c_str(), 0);
        ASSERT_TRUE(s.IsValid()) << base;
        EXPECT_EQ(SaveToString(s), ReadFile(base + ".saveto")) << base;
    }
}

// Copies every view of one storage into another, row by row.
void CopyInto(c4_Storage& from, c4_Storage& to)
{
    for (const std::string& field : storagetest::TopFields(from)) {
        // Cuts the description at its first bracket: "v[name:S,items[x:I]]" gives "v", whatever is
        // nested further in.
        std::string name = field.substr(0, field.find('['));
        c4_View src = from.View(name.c_str());
        // The full description creates the columns, nested ones included, before any row is added.
        c4_View dst = to.GetAs(field.c_str());
        for (int r = 0; r < src.GetSize(); ++r)
            dst.Add(src[r]);
    }
}

TEST(StorageWrite, reference_files_copied_row_by_row_commit_and_read_back)
{
    TempDir dir;
    for (int i = 1; i <= 40; ++i) {
        std::string src = DataPath("metakit/random/random-" + std::to_string(i) + ".mk");
        c4_Storage in(src.c_str(), 0);
        ASSERT_TRUE(in.IsValid()) << src;
        std::string want = Dump(in);
        std::string path = dir.file("copy" + std::to_string(i) + ".mk");
        {
            c4_Storage out(path.c_str(), 1);
            CopyInto(in, out);
            // Checked before the commit, so that a copying error can be told from a writing error.
            EXPECT_EQ(Dump(out), want) << src;
            EXPECT_TRUE(out.Commit()) << src;
        }
        c4_Storage back(path.c_str(), 0);
        EXPECT_TRUE(back.IsValid()) << src << ": " << back.ErrorText();
        EXPECT_EQ(Dump(back), want) << src;
        // and through a stream
        StringStream stream(SaveToString(back));
        c4_Storage loaded;
        EXPECT_TRUE(loaded.LoadFrom(stream)) << src;
        EXPECT_EQ(Dump(loaded), want) << src;
    }
}

TEST(StorageWrite, a_stream_loaded_into_a_file_storage_commits_in_full)
{
    TempDir dir;
    std::string path = dir.file("loaded.mk");
    std::string src = DataPath("metakit/random/random-17.mk");
    c4_Storage in(src.c_str(), 0);
    std::string want = Dump(in);
    StringStream stream(SaveToString(in));
    {
        c4_Storage s(path.c_str(), 1);
        // Gives the file earlier committed content. The dump after loading must equal the
        // source's, so the load has to replace this view, not add to it.
        s.GetAs("old[k:I]").Add(c4_IntProp("k")[1]);
        ASSERT_TRUE(s.Commit());
        ASSERT_TRUE(s.LoadFrom(stream));
        EXPECT_EQ(Dump(s), want);
        ASSERT_TRUE(s.Commit());
    }
    c4_Storage back(path.c_str(), 0);
    ASSERT_TRUE(back.IsValid()) << back.ErrorText();
    EXPECT_EQ(Dump(back), want);
}

TEST(StorageWrite, duplicate_is_a_deep_copy_detached_from_its_storage)
{
    TempDir dir;
    std::string path = dir.file("dup.mk");
    std::string src = DataPath("metakit/examples/sub.mk");
    // Works on a copy, since the test commits changes to the file.
    testsupport::WriteFile(path, ReadFile(src));
    // Declared outside the block so that it outlives the storage it was duplicated from.
    c4_View copy;
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[name:S,items[x:I]]");
        // Taken before the edits below: if rows or sub-views were shared, "changed" and 8 would
        // show up in the copy in place of "p" and 7.
        copy = v.Duplicate();
        c4_StringProp("name")(v[0]) = "changed";
        c4_View items = c4_ViewProp("items")(v[0]);
        c4_IntProp("x")(items[0]) = 8;
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_STREQ(c4_StringProp("name")(copy[0]), "p");
    c4_View items = c4_ViewProp("items")(copy[0]);
    EXPECT_EQ(c4_IntProp("x")(items[0]), 7);
    EXPECT_EQ(c4_IntProp("x")(items[1]), 300);
    // Find with a one-column pattern from a start row
    EXPECT_EQ(copy.Find(c4_StringProp("name")["q"]), 1);
    // "p" is in row 0, so a search starting at row 1 misses it and gives -1.
    EXPECT_EQ(copy.Find(c4_StringProp("name")["p"], 1), -1);
    EXPECT_EQ(items.Find(c4_IntProp("x")[300]), 1);
}
