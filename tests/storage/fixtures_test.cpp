// Every file written by the reference library reads to the same dump here.
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using storagetest::DumpFile;

namespace {

std::vector<std::string> Files(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool Exists(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f)
        fclose(f);
    return f != nullptr;
}

// The dump to compare with: ours must read crash and trailing files to the
// state the header delimits, where the reference library saw nothing.
std::string ExpectedDump(const std::string& path)
{
    if (Exists(path + ".expected.dump"))
        return testsupport::ReadFile(path + ".expected.dump");
    return testsupport::ReadFile(path + ".dump");
}

void CheckFolder(const std::string& folder)
{
    std::string dir = testsupport::DataPath("metakit/" + folder);
    int checked = 0;
    for (const std::string& suffix : {std::string(".mk"), std::string(".saveto")}) {
        for (const std::string& name : Files(dir, suffix)) {
            std::string path = dir + "/" + name;
            bool stream = name.find("-saveto") != std::string::npos || suffix == ".saveto";
            EXPECT_EQ(DumpFile(path, stream), ExpectedDump(path)) << folder << "/" << name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10) << folder;
}

} // namespace

TEST(StorageFixtures, worked_examples_read_as_the_reference_library_reads_them)
{
    CheckFolder("examples");
}

TEST(StorageFixtures, random_storages_read_as_the_reference_library_reads_them)
{
    CheckFolder("random");
}
