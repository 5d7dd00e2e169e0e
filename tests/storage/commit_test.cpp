// Incremental commits: changes of every kind survive several commits and
// reopenings, and a commit cut short at any byte leaves the state before or
// the state after it.
#include "storage/mk4_impl.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using storagetest::Dump;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Properties find their columns by name and type, so pName serves both items and tags. pExtra is
// in neither description below; only the last test adds that column.
c4_IntProp pId("id");
c4_StringProp pName("name");
c4_ViewProp pParts("parts");
c4_IntProp pQty("qty");
c4_StringProp pNote("note");
c4_IntProp pExtra("extra");

const char* kItems = "items[id:I,name:S,parts[qty:I,note:S]]";
const char* kTags = "tags[name:S]";

// The length is drawn first and then one number for each letter, so a text moves the generator on
// by its own length plus one. The same generator state gives the same text.
std::string Text(std::mt19937& rng)
{
    // The modulo below must match the number of entries, 7. Empty texts are included because an
    // empty value is a case of its own in storage.
    static const int lengths[] = {0, 1, 5, 30, 120, 1500, 12000};
    int len = lengths[rng() % 7];
    std::string s(len, 'a');
    for (char& c : s)
        c = (char)('a' + rng() % 26);
    return s;
}

// One random change applied the same way to any storage.
void Change(c4_Storage& s, unsigned seed)
{
    // A generator started afresh makes each draw depend only on the seed and the row counts met on
    // the way. Two storages with equal contents are therefore still equal after the same call,
    // which the model comparison relies on.
    std::mt19937 rng(seed);
    c4_View items = s.GetAs(kItems);
    c4_View tags = s.GetAs(kTags);
    // Nine outcomes share eight branches: 0 and 1 both add rows, so growth comes up twice as often
    // as any other change, and 8 goes to the default.
    switch (rng() % 9) {
    case 0:
    case 1: {
        int n = 1 + rng() % 20;
        for (int i = 0; i < n; ++i) {
            int r = items.Add(pId[(int)(rng() % 100000)] + pName[Text(rng).c_str()]);
            c4_View parts = pParts(items[r]);
            int k = rng() % 4;
            // Each new item gets 0 to 3 parts, with quantities from -100 to 199, so negative
            // integers are stored too.
            for (int j = 0; j < k; ++j)
                parts.Add(pQty[(int)(rng() % 300) - 100] + pNote[Text(rng).c_str()]);
        }
        break;
    }
    case 2:
        // The position is taken modulo the size, so an empty view must be skipped or the modulo
        // would divide by zero.
        if (items.GetSize())
            items.RemoveAt(rng() % items.GetSize(), 1 + rng() % 3);
        break;
    case 3:
        // The stride of 1 to 5 is drawn again after each row. The values run from -1000 to 68999
        // and so go past what 16 bits hold.
        for (int i = 0; i < items.GetSize(); i += 1 + rng() % 5)
            pId(items[i]) = (int)(rng() % 70000) - 1000;
        break;
    case 4:
        if (items.GetSize()) {
            int r = rng() % items.GetSize();
            pName(items[r]) = Text(rng).c_str();
            c4_View parts = pParts(items[r]);
            // The quantity is a full 32-bit draw, unlike the small ones above, so a column of
            // small values may suddenly have to hold large or negative ones.
            parts.Add(pQty[(int)rng()] + pNote["x"]);
        }
        break;
    case 5:
        // Grows by 0 to 6 rows, then gives about a third of all rows a new text, older rows
        // included; the new rows that are passed over keep an empty name.
        tags.SetSize(tags.GetSize() + (int)(rng() % 7));
        for (int i = 0; i < tags.GetSize(); ++i)
            if (rng() % 3 == 0)
                pName(tags[i]) = Text(rng).c_str();
        break;
    case 6:
        // The inserted row is a reference into the very view that is being shifted, so its values
        // and its parts must come through the insertion intact.
        if (items.GetSize() > 1)
            items.InsertAt(rng() % items.GetSize(), items[rng() % items.GetSize()]);
        break;
    case 7:
        if (items.GetSize() > 2)
            items[0] = items[items.GetSize() - 1];
        break;
    default:
        // The new size lies between 0 and one less than the current size, so this branch always
        // shrinks the view and may empty it.
        if (tags.GetSize())
            tags.SetSize((int)(rng() % tags.GetSize()));
        break;
    }
}

// The seeds are fixed, from 7919 to 47514, so every seeded storage has the same contents. Other
// tests depend on what comes out, such as more than three items and at least one item with parts;
// changing the seeds or the draws in Change can break them.
void Seed(c4_Storage& s)
{
    for (unsigned i = 1; i <= 6; ++i)
        Change(s, i * 7919);
}

// Writes a seeded storage to `path`; false when the commit fails.
bool CommitSeeded(const std::string& path)
{
    c4_Storage s(path.c_str(), 1);
    Seed(s);
    return s.Commit();
}

} // namespace

// The same seeds drive a storage on disk and a model in memory that is never committed. The model
// is the expected state, compared after each reopening and after each commit.
TEST(StorageCommit, many_commits_and_reopenings_read_back_every_change)
{
    TempDir dir;
    std::string path = dir.file("c.mk");
    c4_Storage model;
    // Dump starts with the structure line, so the model needs both views, in the same order as the
    // file, before the first comparison in round 0.
    model.GetAs(kItems);
    model.GetAs(kTags);
    unsigned seed = 1;
    for (int round = 0; round < 12; ++round) {
        c4_Storage file(path.c_str(), 1);
        ASSERT_TRUE(file.IsValid()) << file.ErrorText();
        file.GetAs(kItems);
        file.GetAs(kTags);
        ASSERT_EQ(Dump(file), Dump(model)) << "round " << round;
        // Rounds take 1, 2 and 3 commits in turn, which makes 24 commits over the 12 rounds. With
        // three changes each, the seed runs from 1 to 72 without repeating.
        int commits = 1 + round % 3;
        for (int c = 0; c < commits; ++c) {
            for (int k = 0; k < 3; ++k, ++seed) {
                Change(file, seed * 104729);
                Change(model, seed * 104729);
            }
            ASSERT_TRUE(file.Commit()) << "round " << round;
            ASSERT_EQ(Dump(file), Dump(model)) << "round " << round;
        }
    }
    c4_Storage last(path.c_str(), 0);
    EXPECT_EQ(Dump(last), Dump(model));
    // The file does not keep growing: free space is used again.
    c4_Storage compact;
    compact.GetAs(kItems);
    storagetest::StringStream out;
    // The saved stream measures how much the live contents take. The bound is loose: a stream of
    // 10000 bytes allows a file of up to 44095 bytes.
    ASSERT_TRUE(last.SaveTo(out));
    EXPECT_LT(ReadFile(path).size(), 4 * out.Bytes().size() + 4096);
}

TEST(StorageCommit, unchanged_storage_commits_nothing)
{
    TempDir dir;
    std::string path = dir.file("c.mk");
    ASSERT_TRUE(CommitSeeded(path));
    std::string before = ReadFile(path);
    {
        c4_Storage s(path.c_str(), 1);
        // Asking for the structures the file already has must not count as a change. The byte
        // comparison at the end would catch even a rewrite that leaves the contents equal.
        s.GetAs(kItems);
        s.GetAs(kTags);
        ASSERT_TRUE(s.Commit());
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_EQ(ReadFile(path), before);
}

TEST(StorageCommit, second_commit_in_a_session_appends_and_first_state_space_is_reused_after_reopening)
{
    // Worked example: the int view committed twice, then changed after reopening.
    TempDir dir;
    std::string path = dir.file("two.mk");
    c4_IntProp pN("n");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[n:I]");
        v.Add(pN[1]);
        v.Add(pN[2]);
        v.Add(pN[3]);
        ASSERT_TRUE(s.Commit());
        v.Add(pN[4]);
        ASSERT_TRUE(s.Commit());
    }
    EXPECT_EQ(storagetest::DumpFile(path, false), ReadFile(testsupport::DataPath("metakit/examples/two.mk.dump")));
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[n:I]");
        // Only the first row changes, so the view should then hold 9, 2, 3, 4.
        pN(v[0]) = 9;
        ASSERT_TRUE(s.Commit());
    }
    c4_Storage s(path.c_str(), 0);
    EXPECT_EQ(Dump(s), ReadFile(testsupport::DataPath("metakit/examples/three.mk.dump")));
    EXPECT_LE(ReadFile(path).size(), 81u + 16u);
}

TEST(StorageCommit, restructuring_adds_empty_columns_and_drops_unnamed_ones)
{
    TempDir dir;
    std::string path = dir.file("r.mk");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[n:I]");
        v.Add(c4_IntProp("n")[1]);
        v.Add(c4_IntProp("n")[2]);
        ASSERT_TRUE(s.Commit());
    }
    {
        c4_Storage s(path.c_str(), 1);
        // No value is set here: the new description alone, with s placed before n, must be enough
        // for the commit to write something.
        s.GetAs("v[s:S,n:I]");
        ASSERT_TRUE(s.Commit());
    }
    {
        c4_Storage s(path.c_str(), 0);
        EXPECT_EQ(Dump(s), ReadFile(testsupport::DataPath("metakit/examples/restruct.mk.dump")));
    }
    {
        c4_Storage s(path.c_str(), 1);
        // Names match without regard to case, so V and S take over the existing v and s, rows
        // included, while n goes because the description leaves it out.
        c4_View v = s.GetAs("V[S:S]");   // renames, drops n
        EXPECT_EQ(v.GetSize(), 2);
        c4_StringProp("s")(v[1]) = "kept";
        s.GetAs("w[k:I]");
        ASSERT_TRUE(s.Commit());
    }
    c4_Storage s(path.c_str(), 0);
    // The description shows the new spelling, yet looking up "v" still finds the view. Reading the
    // dropped n gives 0, the value of a column that is not there.
    EXPECT_STREQ(s.Description(), "V[S:S],w[k:I]");
    EXPECT_STREQ(c4_StringProp("s")(s.View("v")[1]), "kept");
    EXPECT_EQ(c4_IntProp("n")(s.View("v")[0]), 0);
}

namespace {

// Runs `change` on a copy of `before` and commits with a budget of write
// units; returns the units a full commit takes when budget < 0.
long long CutCommit(const std::string& path, const std::string& before, unsigned seed, long long budget, bool& committed)
{
    // Each call starts again from the same bytes, so runs with different budgets differ only in
    // where the commit is cut.
    WriteFile(path, before);
    c4_Storage s(path.c_str(), 1);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(s.IsValid()) << s.ErrorText();
    s.GetAs(kItems);
    s.GetAs(kTags);
    Change(s, seed);
    Change(s, seed + 1);
    // The budget is set after the changes, right before the commit, and lifted again afterwards.
    // It outlasts this storage, so leaving it in place would cut later commits as well.
    mk4test::SetWriteBudget(budget);
    committed = s.Commit();
    long long used = mk4test::WritesDone();
    mk4test::SetWriteBudget(-1);
    return used;
}

} // namespace

// For each seed a full commit first gives the number of write units and the two dumps that are
// allowed. The same commit is then repeated from the same bytes with one budget after another.
TEST(StorageCommit, commit_cut_short_at_any_byte_reopens_as_before_or_after)
{
    TempDir dir;
    std::string path = dir.file("cut.mk");
    std::string before;
    {
        c4_Storage s(path.c_str(), 1);
        Seed(s);
        ASSERT_TRUE(s.Commit());
        Change(s, 4242);
        ASSERT_TRUE(s.Commit());   // leaves gaps for in-place placement
    }
    int cases = 0;
    for (unsigned seed : {11u, 23u, 37u, 51u, 77u, 91u}) {
        before = ReadFile(path);
        std::string beforeDump = storagetest::DumpFile(path, false);
        bool ok = false;
        long long total = CutCommit(path, before, seed, -1, ok);
        ASSERT_TRUE(ok);
        std::string after = ReadFile(path);
        std::string afterDump = storagetest::DumpFile(path, false);
        // Some changes do nothing, for instance on an empty view. If both dumps were equal, every
        // check below would pass without testing anything.
        ASSERT_NE(beforeDump, afterDump) << seed;
        // Up to 600 units, every cut is tried. Above that the stride is a 300th of the total, so
        // 1500 units go in steps of 5, with single steps while k is below 64 or within 63 of the
        // total.
        long long step = total > 600 ? total / 300 : 1;
        for (long long k = 0; k <= total; k += (k < 64 || total - k < 64) ? 1 : step) {
            CutCommit(path, before, seed, k, ok);
            c4_Storage back(path.c_str(), 0);
            ASSERT_TRUE(back.IsValid()) << "seed " << seed << " cut at " << k << ": " << back.ErrorText();
            std::string d = Dump(back);
            ASSERT_TRUE(d == beforeDump || d == afterDump) << "seed " << seed << " cut at " << k << " of " << total;
            // A budget equal to the total lets the commit finish, so the old state is no longer
            // acceptable.
            if (k == total) {
                EXPECT_EQ(d, afterDump);
            }
            ++cases;
            // the next commit after a crash works
            if (k % 97 == 5) {
                c4_Storage again(path.c_str(), 1);
                again.GetAs(kItems);
                again.GetAs(kTags);
                Change(again, 999);
                ASSERT_TRUE(again.Commit());
                std::string want = Dump(again);
                c4_Storage check(path.c_str(), 0);
                ASSERT_EQ(Dump(check), want) << "after a cut at " << k;
            }
        }
        // The next seed starts from this seed's completed commit, not from whatever the last cut
        // or follow-up commit left in the file.
        WriteFile(path, after);
    }
    EXPECT_GT(cases, 500);
}

TEST(StorageCommit, first_commit_cut_short_reopens_as_empty_or_complete)
{
    TempDir dir;
    std::string path = dir.file("first.mk");
    long long total = 0;
    std::string full;
    {
        c4_Storage s(path.c_str(), 1);
        Seed(s);
        // The budget is far more than this commit can use, so it runs to its end while its units
        // are counted.
        mk4test::SetWriteBudget(1LL << 40);
        ASSERT_TRUE(s.Commit());
        total = mk4test::WritesDone();
        mk4test::SetWriteBudget(-1);
        full = Dump(s);
    }
    long long step = total > 800 ? total / 400 : 1;
    for (long long k = 0; k <= total; k += (k < 40 || total - k < 40) ? 1 : step) {
        WriteFile(path, "");
        {
            c4_Storage s(path.c_str(), 1);
            Seed(s);
            mk4test::SetWriteBudget(k);
            // The result is ignored, since short budgets are meant to make the commit fail; what
            // counts is how the file reads afterwards.
            s.Commit();
            mk4test::SetWriteBudget(-1);
        }
        c4_Storage back(path.c_str(), 0);
        ASSERT_TRUE(back.IsValid()) << "cut at " << k << ": " << back.ErrorText();
        std::string d = Dump(back);
        // This is what Dump gives for a storage with no views: the structure line with an empty
        // description.
        ASSERT_TRUE(d == "structure\t\n" || d == full) << "cut at " << k;
    }
}

TEST(StorageCommit, views_held_after_their_rows_are_removed_or_the_storage_released_keep_their_values)
{
    TempDir dir;
    std::string path = dir.file("held.mk");
    std::string wantDump;
    // Both views are declared outside the block so that they outlive the rows and the storage they
    // came from.
    c4_View removed, released;
    std::vector<std::string> releasedNames;
    ASSERT_TRUE(CommitSeeded(path));
    {
        c4_Storage s(path.c_str(), 1);
        c4_View items = s.GetAs(kItems);
        ASSERT_GT(items.GetSize(), 3);
        int r = 0;
        // Looks for the first item that has parts, because removed[0] below needs a row to read.
        while (r < items.GetSize() && c4_View(pParts(items[r])).GetSize() == 0)
            ++r;
        ASSERT_LT(r, items.GetSize());
        removed = pParts(items[r]);
        c4_Row want(removed[0]);
        // The expected values are copied into a string before the rows go, so they cannot change
        // along with the storage.
        wantDump = std::to_string((int)pQty(want)) + std::string(pNote(want));
        items.RemoveAt(0, items.GetSize());
        for (int i = 0; i < 30; ++i)   // reuse the freed space many times over
            Change(s, 5000 + i);
        ASSERT_TRUE(s.Commit());
        ASSERT_TRUE(s.Commit());
        released = s.GetAs(kTags);
        for (int i = 0; i < released.GetSize(); ++i)
            releasedNames.push_back(std::string(pName(released[i])));
        // Assigning an empty storage releases the one behind the file while the tags view is still
        // held.
        s = c4_Storage();
    }
    EXPECT_EQ(std::to_string((int)pQty(removed[0])) + std::string(pNote(removed[0])), wantDump);
    ASSERT_FALSE(releasedNames.empty()) << "the seeded tags";
    ASSERT_EQ(released.GetSize(), static_cast<int>(releasedNames.size()));
    for (int i = 0; i < released.GetSize(); ++i)
        EXPECT_EQ(std::string(pName(released[i])), releasedNames[static_cast<size_t>(i)]) << "tag " << i;
}

TEST(StorageCommit, restructuring_inside_sub_views_reaches_every_row)
{
    TempDir dir;
    std::string path = dir.file("nested.mk");
    ASSERT_TRUE(CommitSeeded(path));
    std::string before = storagetest::DumpFile(path, false);
    {
        // a column added in the sub-view's description, and one added by
        // setting it on one row's sub-view
        c4_Storage s(path.c_str(), 1);
        c4_View items = s.GetAs("items[id:I,name:S,parts[qty:I,note:S,extra:I]]");
        c4_View parts = pParts(items[1]);
        parts.Add(pQty[5]);
        // Row 0 exists even if this item had no parts before, because a row has just been added.
        pExtra(parts[0]) = 42;
        c4_StringProp pMore("more");
        c4_View last = pParts(items[items.GetSize() - 1]);
        // The property more is in no description; adding a row that carries it extends the parts
        // structure for all items, as the description checked below shows.
        last.Add(pMore["m"]);
        ASSERT_TRUE(s.Commit());
    }
    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    EXPECT_NE(std::string(s.Description()).find("parts[qty:I,note:S,extra:I,more:S]"), std::string::npos) << s.Description();
    c4_View items = s.View("items");
    EXPECT_EQ(pExtra(c4_View(pParts(items[1]))[0]), 42);
    c4_View last = pParts(items[items.GetSize() - 1]);
    EXPECT_STREQ(c4_StringProp("more")(last[last.GetSize() - 1]), "m");
    // rows that were never touched read their old values and the new columns empty
    c4_Storage old(path.c_str(), 0);
    c4_View first = pParts(old.View("items")[0]);
    for (int i = 0; i < first.GetSize(); ++i)
        EXPECT_EQ(pExtra(first[i]), 0);
    EXPECT_NE(before, Dump(old));
}
