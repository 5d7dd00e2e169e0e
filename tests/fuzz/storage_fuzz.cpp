// libFuzzer target for the whole cycle of the storage library: any bytes,
// read as a stream and as a file, must be refused or read in full without a
// fault; a storage that opens takes changes and a commit into its file, and
// what it wrote must read back as it was: reopened, saved as a stream and
// loaded again.
#include "storage/mk4.h"
#include "tests/storage/dump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const int kChangeLimit = storagetest::kChangeLimit;
// About one in this many texts and bytes values the changes set, and as
// many of the rows added to the target's own view, is of 1 to 4 MiB: first
// values of a column among them, which grow its arena at once.
const uint32_t kLargeOneIn = 32;

// The file each input is written to: in the scratch folder that
// scripts/fuzz.sh makes for the run (and removes, whatever way the fuzzer
// ended), else in memory (/dev/shm) or /tmp; removed at exit.
std::string TempPath()
{
    static std::string path = [] {
        const char* scratch = std::getenv("REELKEEPER_FUZZ_SCRATCH");
        const char* dir = scratch && *scratch ? scratch : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/storage-fuzz-" + std::to_string(getpid()) + ".mk";
    }();
    // Registered once the path is made, so that it runs before the path goes.
    static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

// Reads every value: at most 5000 rows a view and 30,000 in all, so that
// huge declared row counts (rows of zeros take no bytes), in one view or in
// each of a thousand sub-views, cannot stall the run.
std::string Walk(c4_Storage& s)
{
    std::string dump = storagetest::Dump(s, kChangeLimit, 30000);
    if (storagetest::IntsReadAtOnceDifferences() != 0)
        __builtin_trap();
    return dump;
}

// A failure that the library may report: a storage too large to write.
bool Allowed(const char* error)
{
    return strstr(error, "2 GB") != nullptr;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The storage saved as a stream reads back as it is.
void SaveAndLoad(c4_Storage& s, const std::string& want)
{
    storagetest::StringStream out;
    if (!s.SaveTo(out)) {
        Check(Allowed(s.ErrorText()));
        return;
    }
    storagetest::StringStream in(out.Bytes());
    c4_Storage back;
    Check(back.LoadFrom(in));
    Check(Walk(back) == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes((const char*)data, size);
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size && i < 64; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    {
        storagetest::StringStream in(bytes);
        c4_Storage s;
        if (s.LoadFrom(in))
            SaveAndLoad(s, Walk(s));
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
            Walk(s);
            uint32_t k = 0;
            for (const std::string& field : storagetest::TopFields(s)) {
                size_t open = field.find('[');
                if (open != std::string::npos && k < 8)
                    storagetest::ChangeView(s.View(field.substr(0, open).c_str()), seed + 977u * k++, 0, kLargeOneIn);
            }
            // A view of the target's own, with a row added (unless the file
            // already has one that is too large to change).
            bool large = false;
            for (const std::string& field : storagetest::TopFields(s))
                if (field.compare(0, 10, "fuzzcheck[") == 0)
                    large = s.View("fuzzcheck").GetSize() > kChangeLimit;
            if (!large) {
                c4_View added = s.GetAs("fuzzcheck[n:I,t:S,sub[k:I]]");
                std::string text = "added";
                if ((seed >> 11) % kLargeOneIn == 0)
                    text.resize(storagetest::LargeValueSize(seed), 'l');
                added.Add(c4_IntProp("n")[12345] + c4_StringProp("t")[text.c_str()]);
                c4_View(c4_ViewProp("sub")(added[added.GetSize() - 1])).SetSize(2);
            }
            if (!s.Commit()) {
                Check(Allowed(s.ErrorText()));
            } else {
                std::string want = Walk(s);
                // a second commit after touching nothing writes nothing new
                Check(s.Commit());
                c4_Storage back(path.c_str(), 1);
                Check(back.IsValid());
                Check(Walk(back) == want);
                SaveAndLoad(back, want);
            }
        }
    }
    unlink(path.c_str());
    return 0;
}
