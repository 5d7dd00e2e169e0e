// Speed and memory of the storage library: opening and binding a large file,
// reading columns through the row API, finding, committing and saving, and
// the cost of building large storages (which must stay linear).
//
// The large file is built once per run, in a child process so that the
// figures of this process start clean. REELKEEPER_BENCH_SCALE (default 1)
// scales its row counts; at 1 it has the target shape: 500,000 rows x 22
// columns, 2,000,000 x 5, 8,000,000 x 5 and 36 rows of sub-views holding
// 1,000,000 rows.
#include "storage/mk4.h"
#include "storage/mk4_impl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Scale()
{
    const char* s = getenv("REELKEEPER_BENCH_SCALE");
    double v = s ? atof(s) : 1.0;
    return v > 0 ? v : 1.0;
}

int Rows(int full)
{
    return std::max(100, (int)(full * Scale()));
}

std::string Folder()
{
    // Kept for the whole run (the exit handler still needs it).
    static const std::string* dir = [] {
        char tmpl[] = "/tmp/reelkeeper-bench-XXXXXX";
        auto* d = new std::string(mkdtemp(tmpl));
        atexit([] {
            std::string cmd = "rm -rf '" + Folder() + "'";
            if (system(cmd.c_str()) != 0) {
            }
        });
        return d;
    }();
    return *dir;
}

std::string Describe(const char* name, int ints, int strings)
{
    std::string d = std::string(name) + "[";
    for (int i = 0; i < ints; ++i)
        d += (i ? ",i" : "i") + std::to_string(i) + ":I";
    for (int i = 0; i < strings; ++i)
        d += ",s" + std::to_string(i) + ":S";
    return d + "]";
}

const char* kSub = "d[k:I,blk[a:I,b:S]]";

std::vector<c4_IntProp> IntProps(int n)
{
    std::vector<c4_IntProp> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(("i" + std::to_string(i)).c_str());
    return out;
}

std::vector<c4_StringProp> StringProps(int n)
{
    std::vector<c4_StringProp> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(("s" + std::to_string(i)).c_str());
    return out;
}

void Fill(c4_View v, int rows, int ints, int strings, unsigned seed)
{
    auto ip = IntProps(ints);
    auto sp = StringProps(strings);
    std::mt19937 rng(seed);
    v.SetSize(rows);
    char buf[32];
    for (int c = 0; c < ints; ++c) {
        int range = c % 3 == 0 ? 100 : c % 3 == 1 ? 30000 : 2000000000;
        for (int r = 0; r < rows; ++r)
            ip[c](v[r]) = (int)(rng() % range);
    }
    for (int c = 0; c < strings; ++c) {
        for (int r = 0; r < rows; ++r) {
            snprintf(buf, sizeof buf, "t%u-%d", (unsigned)(rng() % 100), r);
            sp[c](v[r]) = buf;
        }
    }
}

// "t<a>-<b>", as Fill writes it with snprintf, at a fraction of its cost:
// the figure is the library's.
void Title(char* out, unsigned a, int b)
{
    char* p = out;
    *p++ = 't';
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + a % 10);
        a /= 10;
    } while (a);
    while (n)
        *p++ = digits[--n];
    *p++ = '-';
    unsigned u = (unsigned)b;
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        *p++ = digits[--n];
    *p = 0;
}

// A generator of the values' kind at a fraction of the cost of mt19937
// (xorshift64): the figures of Add are the library's.
struct LeanRandom {
    uint64_t state;
    explicit LeanRandom(unsigned seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (uint32_t)(state >> 32);
    }
};

// Appends rows built one at a time with Add, with values of the kinds Fill
// sets.
void AddRows(c4_View v, int rows, int ints, int strings, unsigned seed)
{
    auto ip = IntProps(ints);
    auto sp = StringProps(strings);
    LeanRandom rng(seed);
    char buf[32];
    for (int r = 0; r < rows; ++r) {
        c4_Row row;
        for (int c = 0; c < ints; ++c)
            ip[c](row) = (int)(rng() % (c % 3 == 0 ? 100 : c % 3 == 1 ? 30000 : 2000000000));
        for (int c = 0; c < strings; ++c) {
            Title(buf, (unsigned)(rng() % 100), r);
            sp[c](row) = buf;
        }
        v.Add(row);
    }
}

// Builds and commits the large file, its views filled by Fill or by Add.
bool BuildLarge(const std::string& p, bool withAdd)
{
    c4_Storage s(p.c_str(), 1);
    auto fill = withAdd ? AddRows : Fill;
    fill(s.GetAs(Describe("a", 11, 11).c_str()), Rows(500000), 11, 11, 1);
    fill(s.GetAs(Describe("b", 3, 2).c_str()), Rows(2000000), 3, 2, 2);
    fill(s.GetAs(Describe("c", 4, 1).c_str()), Rows(8000000), 4, 1, 3);
    c4_View d = s.GetAs(kSub);
    d.SetSize(36);
    c4_ViewProp blk("blk");
    c4_IntProp a("a");
    c4_StringProp b("b");
    int per = Rows(1000000) / 36;
    for (int r = 0; r < 36; ++r) {
        c4_View sub = blk(d[r]);
        sub.SetSize(per);
        for (int i = 0; i < per; ++i) {
            a(sub[i]) = i;
            b(sub[i]) = "part";
        }
    }
    return s.Commit();
}

// The large file, built once in a child process. Its texts are short enough
// that it has the size of the reference file of this shape (314 MB).
const std::string& LargeFile()
{
    static std::string path = [] {
        std::string p = Folder() + "/large.mk";
        pid_t child = fork();
        if (child == 0)
            _exit(BuildLarge(p, false) ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            abort();
        return p;
    }();
    return path;
}

long ResidentBytes()
{
    FILE* f = fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The large file's views, bound with the structure they were built with.
struct LargeViews {
    c4_View a, b, c, d;
};

LargeViews BindLarge(c4_Storage& s)
{
    return {s.GetAs(Describe("a", 11, 11).c_str()), s.GetAs(Describe("b", 3, 2).c_str()),
            s.GetAs(Describe("c", 4, 1).c_str()), s.GetAs(kSub)};
}

struct Bound : LargeViews {
    c4_Storage storage;
};

Bound& Opened()
{
    static Bound* bound = [] {
        auto* x = new Bound;
        x->storage = c4_Storage(LargeFile().c_str(), 0);
        static_cast<LargeViews&>(*x) = BindLarge(x->storage);
        return x;
    }();
    return *bound;
}

void BM_OpenAndBind(benchmark::State& state)
{
    const std::string& path = LargeFile();
    struct stat st;
    stat(path.c_str(), &st);
    long before = ResidentBytes();
    long grown = 0;
    for (auto _ : state) {
        c4_Storage s(path.c_str(), 0);
        LargeViews v = BindLarge(s);
        benchmark::DoNotOptimize(v.a.GetSize() + v.b.GetSize() + v.c.GetSize() + v.d.GetSize());
        grown = std::max(grown, ResidentBytes() - before);
    }
    state.counters["file_MB"] = (double)st.st_size / 1e6;
    state.counters["resident_MB_after_open"] = (double)grown / 1e6;
}
BENCHMARK(BM_OpenAndBind)->Unit(benchmark::kMillisecond);

void BM_IntColumnInOrder(benchmark::State& state)
{
    c4_View v = Opened().c;
    c4_IntProp p("i2");
    int n = v.GetSize();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += p(v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IntColumnInOrder)->Unit(benchmark::kMillisecond);

void BM_StringColumnInOrder(benchmark::State& state)
{
    c4_View v = Opened().b;
    c4_StringProp p("s0");
    int n = v.GetSize();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += (unsigned char)p(v[i])[1];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StringColumnInOrder)->Unit(benchmark::kMillisecond);

void BM_RandomRows(benchmark::State& state)
{
    c4_View v = Opened().b;
    c4_IntProp p("i1");
    int n = v.GetSize();
    std::vector<int> order((size_t)n);
    std::mt19937 rng(5);
    for (int& x : order)
        x = (int)(rng() % (unsigned)n);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i : order)
            sum += p(v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RandomRows)->Unit(benchmark::kMillisecond);

void BM_FindString100k(benchmark::State& state)
{
    c4_Storage s;
    c4_View v = s.GetAs("f[name:S]");
    c4_StringProp p("name");
    v.SetSize(100000);
    char buf[32];
    for (int i = 0; i < 100000; ++i) {
        snprintf(buf, sizeof buf, "vocabulary %d", i);
        p(v[i]) = buf;
    }
    std::string path = Folder() + "/find.mk";
    {
        c4_Storage f(path.c_str(), 1);
        c4_View w = f.GetAs("f[name:S]");
        for (int i = 0; i < 100000; ++i)
            w.Add(v[i]);
        f.Commit();
    }
    c4_Storage f(path.c_str(), 0);
    c4_View w = f.GetAs("f[name:S]");
    c4_Row pattern = p["vocabulary 99999"];
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Find(pattern, 0));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FindString100k)->Unit(benchmark::kMillisecond);

// The collection's shape: 20 views of 10,000 rows.
void FillTwentyViews(c4_Storage& s)
{
    for (int v = 0; v < 20; ++v) {
        std::string name = "v" + std::to_string(v);
        Fill(s.GetAs(Describe(name.c_str(), 6, 3).c_str()), 10000, 6, 3, 100 + v);
    }
}

std::string BuildTwentyViews(const std::string& path)
{
    c4_Storage s(path.c_str(), 1);
    FillTwentyViews(s);
    s.Commit();
    return path;
}

void CommitThousandRows(benchmark::State& state, bool sync, bool oneFdatasync = false)
{
    std::string path = BuildTwentyViews(Folder() + (sync ? "/twenty-sync.mk" : oneFdatasync ? "/twenty-one.mk" : "/twenty.mk"));
    int fd = open(path.c_str(), O_RDWR);
    c4_Storage s(path.c_str(), 1);
    std::vector<c4_View> views;
    for (int v = 0; v < 20; ++v)
        views.push_back(s.GetAs(Describe(("v" + std::to_string(v)).c_str(), 6, 3).c_str()));
    c4_IntProp pi("i1");
    c4_StringProp ps("s1");
    std::mt19937 rng(9);
    mk4test::SetSyncEnabled(sync);
    int round = 0;
    char buf[32];
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 1000; ++k) {
            c4_View& v = views[k % 20];
            int r = (int)(rng() % 10000);
            pi(v[r]) = (int)(rng() % 30000);
            snprintf(buf, sizeof buf, "changed %d-%d", round, k);
            ps(v[r]) = buf;
        }
        ++round;
        state.ResumeTiming();
        if (!s.Commit())
            state.SkipWithError("commit failed");
        if (oneFdatasync)
            fdatasync(fd);
    }
    mk4test::SetSyncEnabled(true);
    close(fd);
    struct stat st;
    stat(path.c_str(), &st);
    state.counters["file_MB"] = (double)st.st_size / 1e6;
}

void BM_Commit1000RowsNoFlush(benchmark::State& state)
{
    CommitThousandRows(state, false);
}
BENCHMARK(BM_Commit1000RowsNoFlush)->Unit(benchmark::kMillisecond);

void BM_Commit1000RowsWithFlushes(benchmark::State& state)
{
    CommitThousandRows(state, true);
}
BENCHMARK(BM_Commit1000RowsWithFlushes)->Unit(benchmark::kMillisecond);

class NullStream : public c4_Stream {
public:
    int Read(void*, int) override { return 0; }
    bool Write(const void* buffer, int length) override
    {
        m_Bytes.append((const char*)buffer, (size_t)length);
        return true;
    }
    std::string m_Bytes;
};

void SaveRepeatedly(benchmark::State& state, c4_Storage& s)
{
    size_t size = 0;
    for (auto _ : state) {
        NullStream out;
        out.m_Bytes.reserve(16u << 20);
        s.SaveTo(out);
        size = out.m_Bytes.size();
    }
    state.counters["stream_MB"] = (double)size / 1e6;
}

void BM_SaveToStream(benchmark::State& state)
{
    std::string path = BuildTwentyViews(Folder() + "/twenty-save.mk");
    c4_Storage s(path.c_str(), 1);
    SaveRepeatedly(state, s);
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond);

// The same after every column changed: everything is encoded anew.
void BM_SaveToStreamAllChanged(benchmark::State& state)
{
    c4_Storage s;
    FillTwentyViews(s);
    SaveRepeatedly(state, s);
}
BENCHMARK(BM_SaveToStreamAllChanged)->Unit(benchmark::kMillisecond);

void BM_FillStringsAfterSetSize(benchmark::State& state)
{
    int n = (int)state.range(0);
    c4_StringProp p("name");
    for (auto _ : state) {
        c4_Storage s;
        c4_View v = s.GetAs("f[name:S,n:I]");
        v.SetSize(n);
        for (int i = 0; i < n; ++i)
            p(v[i]) = "a string of some thirty characters";
        benchmark::DoNotOptimize(v.GetSize());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FillStringsAfterSetSize)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_CommitLongStrings(benchmark::State& state)
{
    int n = (int)state.range(0);
    c4_StringProp p("text");
    std::string text(3000, 'x');
    std::string path = Folder() + "/long.mk";
    mk4test::SetSyncEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("t[text:S]");
        v.SetSize(n);
        for (int i = 0; i < n; ++i)
            p(v[i]) = text.c_str();
        state.ResumeTiming();
        s.Commit();
    }
    mk4test::SetSyncEnabled(true);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CommitLongStrings)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BuildAndCommitLargeFile(benchmark::State& state)
{
    for (auto _ : state) {
        std::string p = Folder() + "/build.mk";
        unlink(p.c_str());
        c4_Storage s(p.c_str(), 1);
        Fill(s.GetAs(Describe("a", 11, 11).c_str()), Rows(500000) / 4, 11, 11, 1);
        Fill(s.GetAs(Describe("c", 4, 1).c_str()), Rows(8000000) / 4, 4, 1, 3);
        s.Commit();
    }
}
BENCHMARK(BM_BuildAndCommitLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the figures where the reference library was faster -------------------

// A file of one view "m" of texts, each row's as `textOf` makes it.
std::string TextFile(const char* name, const std::function<const char*(int)>& textOf)
{
    std::string p = Folder() + "/" + name;
    c4_Storage s(p.c_str(), 1);
    c4_View v = s.GetAs("m[t:S]");
    const int rows = Rows(500000);
    v.SetSize(rows);
    c4_StringProp t("t");
    for (int r = 0; r < rows; ++r)
        t(v[r]) = textOf(r);
    s.Commit();
    return p;
}

// Strings over 100 bytes in a large view are memos.
const std::string& MemoFile()
{
    static const std::string path = TextFile("memo.mk", [text = std::string(150, 'm')](int r) mutable {
        text[r % 150] = (char)('a' + r % 26);
        return text.c_str();
    });
    return path;
}

// Titles as a collection holds them: 5 to 60 bytes each.
const std::string& TitleFile()
{
    static const std::string path = TextFile("titles.mk", [rng = LeanRandom(11), text = std::string()](int) mutable {
        text.assign(5 + rng() % 56, 'a');
        for (size_t i = 0; i < text.size(); i += 7)
            text[i] = (char)('a' + rng() % 26);
        return text.c_str();
    });
    return path;
}

// Every row's text of view "m", every byte of it read. strlen reads every
// byte of a text as fast as the machine reads bytes; a loop adding them one
// at a time would measure itself, not the library.
uint64_t ReadEveryText(c4_View v)
{
    c4_StringProp t("t");
    const int n = v.GetSize();
    uint64_t sum = 0;
    for (int r = 0; r < n; ++r) {
        const char* p = t(v[r]);
        size_t len = strlen(p);
        sum += len + (uint8_t)p[len / 2];
    }
    return sum;
}

// Read in order, second pass: the column is decoded already.
void BM_MemoStringsSecondPass(benchmark::State& state)
{
    c4_Storage s(MemoFile().c_str(), 0);
    c4_View v = s.View("m");
    benchmark::DoNotOptimize(ReadEveryText(v));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadEveryText(v));
    state.SetItemsProcessed(state.iterations() * v.GetSize());
}
BENCHMARK(BM_MemoStringsSecondPass)->Unit(benchmark::kMillisecond);

void BM_TitlesSecondPass(benchmark::State& state)
{
    c4_Storage s(TitleFile().c_str(), 0);
    c4_View v = s.View("m");
    benchmark::DoNotOptimize(ReadEveryText(v));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadEveryText(v));
    state.SetItemsProcessed(state.iterations() * v.GetSize());
}
BENCHMARK(BM_TitlesSecondPass)->Unit(benchmark::kMillisecond);

// The first pass after the file is opened (its bytes in the page cache):
// the column's sizes and memo table are decoded as it goes.
void FirstPass(benchmark::State& state, const std::string& path)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            c4_Storage s(path.c_str(), 0);
            c4_View v = s.View("m");
            n = v.GetSize();
            state.ResumeTiming();
            benchmark::DoNotOptimize(ReadEveryText(v));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_MemoStringsFirstPass(benchmark::State& state)
{
    FirstPass(state, MemoFile());
}
BENCHMARK(BM_MemoStringsFirstPass)->Unit(benchmark::kMillisecond);

void BM_TitlesFirstPass(benchmark::State& state)
{
    FirstPass(state, TitleFile());
}
BENCHMARK(BM_TitlesFirstPass)->Unit(benchmark::kMillisecond);

// The storage constructor alone on the large file, its bytes in the page
// cache.
void BM_OpenCached(benchmark::State& state)
{
    const std::string& path = LargeFile();
    {
        c4_Storage warm(path.c_str(), 0);
    }
    for (auto _ : state) {
        c4_Storage s(path.c_str(), 0);
        benchmark::DoNotOptimize(s.IsValid());
    }
}
BENCHMARK(BM_OpenCached)->Unit(benchmark::kMicrosecond);

// The storage constructor once in a process of its own, started afresh from
// this program (see main), the file's bytes in the page cache: a program's
// first open, none of the library's code or memory touched before. Its time
// is the child's CPU time over the constructor alone; "faults" counts the
// page faults the constructor took.
void BM_OpenCachedFreshProcess(benchmark::State& state)
{
    const std::string& path = LargeFile();
    {
        c4_Storage warm(path.c_str(), 0);
    }
    double faults = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            execl("/proc/self/exe", "storage_bench", "--open-once", path.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(out[1]);
        char text[128] = {};
        size_t got = 0;
        for (ssize_t n; got < sizeof text - 1 && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
            got += (size_t)n;
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double seconds = 0, taken = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || sscanf(text, "%lf %lf", &seconds, &taken) != 2) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(seconds);
        faults += taken;
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenCachedFreshProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The child of BM_OpenCachedFreshProcess: the constructor's CPU time in
// seconds and its page faults, on standard output.
int OpenOnce(const char* path)
{
    struct rusage before, after;
    timespec t0, t1;
    getrusage(RUSAGE_SELF, &before);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    bool valid;
    {
        c4_Storage s(path, 0);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
        getrusage(RUSAGE_SELF, &after);
        valid = s.IsValid();
    }
    printf("%.9f %ld\n", (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9,
           (after.ru_minflt + after.ru_majflt) - (before.ru_minflt + before.ru_majflt));
    return valid ? 0 : 1;
}

// The collection's edit: 50 rows changed in each of its 20 views, opened
// anew, each row's number and text; then committed, without the flushes.
void BM_Change50RowsIn20Views(benchmark::State& state)
{
    const std::string pristine = BuildTwentyViews(Folder() + "/twenty-fifty.mk");
    const std::string path = Folder() + "/twenty-fifty-changed.mk";
    c4_IntProp pi("i1");
    c4_StringProp ps("s1");
    char buf[32];
    mk4test::SetSyncEnabled(false);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // every round changes the file as it was built
        if (system(("cp '" + pristine + "' '" + path + "'").c_str()) != 0)
            state.SkipWithError("copy failed");
        {
            c4_Storage s(path.c_str(), 1);
            std::vector<c4_View> views;
            for (int v = 0; v < 20; ++v)
                views.push_back(s.GetAs(Describe(("v" + std::to_string(v)).c_str(), 6, 3).c_str()));
            std::mt19937 rng((unsigned)round);
            state.ResumeTiming();
            for (c4_View& v : views) {
                for (int k = 0; k < 50; ++k) {
                    int r = (int)(rng() % 10000);
                    pi(v[r]) = (int)(rng() % 30000);
                    snprintf(buf, sizeof buf, "changed %d-%d", round, k);
                    ps(v[r]) = buf;
                }
            }
            if (state.range(0) && !s.Commit())
                state.SkipWithError("commit failed");
            state.PauseTiming();
        }
        ++round;
        state.ResumeTiming();
    }
    mk4test::SetSyncEnabled(true);
}
BENCHMARK(BM_Change50RowsIn20Views)->ArgName("commit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A title changed in a file of 500,000 opened anew, before any is read (its
// column goes into memory from its stored bytes), then committed without
// the flushes.
void BM_TitleChangedThenCommitted(benchmark::State& state)
{
    const std::string path = Folder() + "/titles-changed.mk";
    c4_StringProp t("t");
    mk4test::SetSyncEnabled(false);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (system(("cp '" + TitleFile() + "' '" + path + "'").c_str()) != 0)
            state.SkipWithError("copy failed");
        {
            c4_Storage s(path.c_str(), 1);
            c4_View v = s.View("m");
            state.ResumeTiming();
            t(v[round % v.GetSize()]) = "a changed title";
            if (!s.Commit())
                state.SkipWithError("commit failed");
            state.PauseTiming();
        }
        ++round;
        state.ResumeTiming();
    }
    mk4test::SetSyncEnabled(true);
}
BENCHMARK(BM_TitleChangedThenCommitted)->Unit(benchmark::kMillisecond);

// The storage constructor on the large file with none of it in the page cache.
void BM_OpenNotCached(benchmark::State& state)
{
    const std::string& path = LargeFile();
    for (auto _ : state) {
        state.PauseTiming();
        int fd = open(path.c_str(), O_RDONLY);
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
        state.ResumeTiming();
        c4_Storage s(path.c_str(), 0);
        benchmark::DoNotOptimize(s.IsValid());
    }
}
BENCHMARK(BM_OpenNotCached)->Unit(benchmark::kMicrosecond);

// Filling views of the large file's first two shapes row by row with Add.
void FillWithAdd(benchmark::State& state, int rows, int ints, int strings)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            c4_Storage s;
            c4_View v = s.GetAs(Describe("a", ints, strings).c_str());
            state.ResumeTiming();
            AddRows(v, rows, ints, strings, 1);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_Add500000x22(benchmark::State& state)
{
    FillWithAdd(state, Rows(500000), 11, 11);
}
BENCHMARK(BM_Add500000x22)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Add2000000x5(benchmark::State& state)
{
    FillWithAdd(state, Rows(2000000), 3, 2);
}
BENCHMARK(BM_Add2000000x5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak memory of building the whole large file with Add and committing
// it, in a process of its own (this program started anew), as the kernel
// records it.
void BM_PeakMemoryBuildingWholeFileWithAdd(benchmark::State& state)
{
    std::string p = Folder() + "/whole.mk";
    long peakKB = 0;
    for (auto _ : state) {
        unlink(p.c_str());
        pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", "storage_bench", "--build-whole-file", p.c_str(), (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        struct rusage usage;
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("building the whole file failed");
        peakKB = usage.ru_maxrss;
    }
    struct stat st;
    stat(p.c_str(), &st);
    state.counters["peak_MB"] = (double)peakKB * 1024 / 1e6;
    state.counters["file_MB"] = (double)st.st_size / 1e6;
    unlink(p.c_str());
}
BENCHMARK(BM_PeakMemoryBuildingWholeFileWithAdd)->Unit(benchmark::kMillisecond)->Iterations(1);

// SaveTo of the large storage into a file: a new file, as a "save as" or an
// export writes one. The copy of the iteration before is removed outside the
// timing: freeing its pages (and waiting for those being written out) is
// the kernel's cost of the removal, not of the save.
void BM_SaveToFile(benchmark::State& state)
{
    c4_Storage& s = Opened().storage;
    std::string out = Folder() + "/saved.mk";
    for (auto _ : state) {
        state.PauseTiming();
        unlink(out.c_str());
        state.ResumeTiming();
        FILE* f = fopen(out.c_str(), "wb");
        c4_FileStream stream(f, true);
        if (!s.SaveTo(stream))
            state.SkipWithError("SaveTo failed");
    }
    struct stat st;
    stat(out.c_str(), &st);
    state.counters["file_MB"] = (double)st.st_size / 1e6;
    unlink(out.c_str());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// The same over the copy of the iteration before, truncated by the open: the
// figure adds the kernel's truncation of a file of that size, which waits for
// its pages being written out, and the file system's write-out at the close
// of a file rewritten from length zero.
void BM_SaveToFileOverwriting(benchmark::State& state)
{
    c4_Storage& s = Opened().storage;
    std::string out = Folder() + "/overwritten.mk";
    for (auto _ : state) {
        FILE* f = fopen(out.c_str(), "wb");
        c4_FileStream stream(f, true);
        if (!s.SaveTo(stream))
            state.SkipWithError("SaveTo failed");
    }
    unlink(out.c_str());
}
BENCHMARK(BM_SaveToFileOverwriting)->Unit(benchmark::kMillisecond);

// The yardstick for a commit with its flushes: the same commit without them,
// followed by one fdatasync of the file.
void BM_Commit1000RowsNoFlushThenOneFdatasync(benchmark::State& state)
{
    CommitThousandRows(state, false, true);
}
BENCHMARK(BM_Commit1000RowsNoFlushThenOneFdatasync)->Unit(benchmark::kMillisecond);

} // namespace

// With "--build-whole-file <path>" the program only builds the large file
// with Add (the peak-memory figure runs it so), with "--open-once <path>"
// it only opens a file (the fresh-process figure runs it so); otherwise it
// runs the benchmarks.
int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--build-whole-file") == 0)
        return BuildLarge(argv[2], true) ? 0 : 1;
    if (argc == 3 && strcmp(argv[1], "--open-once") == 0)
        return OpenOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
