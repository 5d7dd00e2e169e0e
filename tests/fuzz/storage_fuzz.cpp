// libFuzzer target for the storage reader: any bytes, read as a file and as a
// stream, must be refused or read in full without a fault; a storage that
// opens must also save, reload and take a commit.
#include "storage/mk4.h"
#include "tests/storage/dump.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

uint64_t g_Sink;

// Reads every value the way the tests' dumps do, at most 5000 rows a view
// so that a huge declared row count cannot stall the run.
void WalkStorage(c4_Storage& s)
{
    g_Sink += storagetest::Dump(s, 5000).size();
}

std::string TempPath()
{
    static std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/storage-fuzz-" + std::to_string(getpid()) + ".mk";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes((const char*)data, size);
    {
        storagetest::StringStream in(bytes);
        c4_Storage s;
        if (s.LoadFrom(in)) {
            WalkStorage(s);
            storagetest::StringStream out;
            if (!s.SaveTo(out))
                __builtin_trap();
            storagetest::StringStream again(out.Bytes());
            c4_Storage back;
            if (!back.LoadFrom(again))
                __builtin_trap();
        }
    }
    std::string path = TempPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    {
        c4_Storage s(path.c_str(), 1);
        if (s.IsValid()) {
            WalkStorage(s);
            c4_View v = s.GetAs("fuzzcheck[n:I,t:S]");
            v.Add(c4_IntProp("n")[12345] + c4_StringProp("t")["added"]);
            if (!s.Commit())
                __builtin_trap();
            c4_Storage back(path.c_str(), 0);
            if (!back.IsValid() || back.View("fuzzcheck").GetSize() != v.GetSize())
                __builtin_trap();
            WalkStorage(back);
        }
    }
    unlink(path.c_str());
    return 0;
}
