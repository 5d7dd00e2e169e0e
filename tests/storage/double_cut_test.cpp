// Two crashes in a row: a commit into every kind of fixture file is cut short
// (after its tails, before its header, or in the middle), the file is
// reopened, and the next commit is cut at every byte. The file must always
// read as the state the reopening read, or as that state with the second
// commit.
#include "storage/mk4_impl.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

using storagetest::DumpFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> out;
    for (const char* folder : {"examples", "random"}) {
        std::string dir = testsupport::DataPath(std::string("metakit/") + folder);
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                // streams are not files to commit into
                if (n.size() > 3 && n.compare(n.size() - 3, 3, ".mk") == 0 && n.find("-saveto") == std::string::npos)
                    out.push_back(std::string(folder) + "/" + n);
            }
            closedir(d);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The first commit: every view changed, and a view added.
void ChangeA(c4_Storage& s)
{
    uint32_t k = 0;
    for (const std::string& field : storagetest::TopFields(s)) {
        size_t open = field.find('[');
        if (open != std::string::npos)
            storagetest::ChangeView(s.View(field.substr(0, open).c_str()), 101u + 31u * k++);
    }
    c4_View added = s.GetAs("cutcheck[n:I,t:S]");
    added.Add(c4_IntProp("n")[1] + c4_StringProp("t")["first"]);
}

// The second commit: small, so that every byte of it can be cut.
void ChangeB(c4_Storage& s)
{
    c4_View v = s.GetAs("cutcheck[n:I,t:S]");
    v.Add(c4_IntProp("n")[2] + c4_StringProp("t")["second commit"]);
    c4_IntProp("n")(v[0]) = 99;
}

// Commits `change` into a copy of `bytes` with a budget of write units (-1:
// none); returns the units used.
long long Commit(const std::string& path, const std::string& bytes, void (*change)(c4_Storage&), long long budget)
{
    WriteFile(path, bytes);
    c4_Storage s(path.c_str(), 1);
    EXPECT_TRUE(s.IsValid()) << s.ErrorText();
    change(s);
    mk4test::SetWriteBudget(budget < 0 ? (1LL << 50) : budget);
    s.Commit();
    long long used = mk4test::WritesDone();
    mk4test::SetWriteBudget(-1);
    return used;
}

class StorageDoubleCut : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(StorageDoubleCut, a_commit_cut_at_every_byte_after_a_cut_commit_keeps_the_state_read)
{
    const std::string original = ReadFile(testsupport::DataPath("metakit/" + GetParam()));
    TempDir dir;
    const std::string path = dir.file("cut.mk");
    WriteFile(path, original);
    const std::string before = DumpFile(path, false);
    ASSERT_EQ(before.find("refused"), std::string::npos) << before;
    const long long totalA = Commit(path, original, ChangeA, -1);
    const std::string afterA = DumpFile(path, false);
    ASSERT_NE(afterA, before);

    // 9 units before the end: the commit tail is written, the header and its
    // flush are not.
    std::vector<long long> firstCuts = {totalA - 9};
    if (original.size() < 4096)
        firstCuts.push_back(totalA / 2);
    int cases = 0;
    for (long long cutA : firstCuts) {
        Commit(path, original, ChangeA, cutA);
        const std::string cutFile = ReadFile(path);
        const std::string read = DumpFile(path, false);
        ASSERT_TRUE(read == before || read == afterA) << "first cut at " << cutA << " of " << totalA << ":\n" << read;
        const long long totalB = Commit(path, cutFile, ChangeB, -1);
        const std::string afterB = DumpFile(path, false);
        ASSERT_NE(afterB, read);
        for (long long k = 0; k <= totalB; ++k) {
            Commit(path, cutFile, ChangeB, k);
            std::string d = DumpFile(path, false);
            ASSERT_TRUE(d == read || d == afterB) << "first cut at " << cutA << ", second at " << k << " of " << totalB << ":\n" << d;
            if (k == totalB) {
                EXPECT_EQ(d, afterB);
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, 20);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StorageDoubleCut, testing::ValuesIn(FixtureFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });
