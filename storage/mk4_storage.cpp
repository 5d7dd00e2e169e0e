// Storages: finding the current state of a file or stream, committing changes
// into a file crash-safely, and writing whole storages to streams.
//
// A commit never touches bytes that the current state uses: changed columns
// and the new table of contents go into free gaps or after the end. See
// StorageCommit for the order of its writes and flushes.
#include "storage/mk4_impl.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace mk4 {

namespace {

std::mutex& RulesLock()
{
    static std::mutex lock;
    return lock;
}

c4_FormatRules& TheRules()
{
    static c4_FormatRules* rules = new c4_FormatRules;
    return *rules;
}

uint32_t BE32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

bool IsSkipTail(const uint8_t* m)
{
    return ((m[0] & 0xf0) == 0x80 || (m[0] & 0xf0) == 0x90) && m[1] == 0 && m[2] == 0 && m[3] == 0 && BE32(m + 4) > 0;
}

bool IsCommitTail(const uint8_t* m)
{
    return m[0] == 0x80 && (m[1] | m[2] | m[3]) != 0 && BE32(m + 4) > 0;
}

// 0: a 2.x storage header; otherwise why not.
const char* HeaderProblem(const uint8_t* h)
{
    if (!((h[0] == 'J' && h[1] == 'L') || (h[0] == 'L' && h[1] == 'J')) || h[2] != 0x1a)
        return "wrong header mark";
    if (h[3] == 0x80)
        return "old pre-2.0 storage format is not supported";
    if (h[3] & 0x40)
        return "wrong header mark";
    return nullptr;
}

struct Found {
    uint64_t base = 0;
    uint64_t length = 0;
    uint32_t tocPos = 0;
    uint32_t tocLen = 0;
    bool bigEndian = false;
};

// The library's way: tails at the end, a skip tail leads to the header.
bool FindByTails(const FileData& file, uint64_t end, Found& out, std::string& error)
{
    for (int hops = 0; hops < 64; ++hops) {
        if (end < 24) {
            error = "file is truncated (too short for a storage)";
            return false;
        }
        const uint8_t* m = file.Peek(end - 8, 8);
        if (IsSkipTail(m)) {
            uint64_t dist = BE32(m + 4);
            if (dist > end - 8) {
                error = "skip tail points before the start of the file";
                return false;
            }
            end = end - 8 - dist;
            continue;
        }
        if (!IsCommitTail(m)) {
            error = "wrong mark at the end of the file (no commit tail; the file may be truncated)";
            return false;
        }
        const uint8_t* s = file.Peek(end - 16, 8);
        if (!IsSkipTail(s)) {
            error = "wrong mark before the commit tail";
            return false;
        }
        uint64_t dist = BE32(s + 4);
        if (dist > end - 16) {
            error = "skip tail points before the start of the file";
            return false;
        }
        uint64_t h = end - 16 - dist;
        if (const char* why = HeaderProblem(file.Peek(h, 4))) {
            error = why;
            return false;
        }
        out.base = h;
        out.length = end - h;
        out.tocLen = (uint32_t)m[1] << 16 | (uint32_t)m[2] << 8 | m[3];
        out.tocPos = BE32(m + 4);
        out.bigEndian = file.Peek(h, 1)[0] == 'L';
        if (out.tocPos < 8 || (uint64_t)out.tocPos + out.tocLen > out.length - 16) {
            error = "table of contents points outside the storage";
            return false;
        }
        return true;
    }
    error = "too many skip tails at the end of the file";
    return false;
}

bool ParseToc(const std::shared_ptr<FileData>& file, const Found& f, const c4_FormatRules& rules, bool stream, c4_StorageImpl& into, std::string& error)
{
    auto ctx = std::make_shared<Ctx>();
    ctx->file = file;
    ctx->base = f.base;
    ctx->length = f.length;
    ctx->bigEndian = f.bigEndian;
    // Read with pread unless it came with the file's end: see ReadEnds.
    const uint8_t* toc = file->Peek(f.base + f.tocPos, f.tocLen);
    std::vector<uint8_t> tocBytes;
    if (toc == ctx->At(f.tocPos) && file->fd >= 0) {
        tocBytes.resize(f.tocLen);
        if (pread(file->fd, tocBytes.data(), f.tocLen, (off_t)(f.base + f.tocPos)) == (ssize_t)f.tocLen)
            toc = tocBytes.data();
    }
    Reader r{toc, toc + f.tocLen};
    uint32_t reserved = r.Varint();
    uint32_t descLen = r.Varint();
    if (!r.ok || reserved != 0 || descLen > (uint32_t)(r.end - r.p)) {
        error = "damaged table of contents";
        return false;
    }
    std::string desc((const char*)r.p, descLen);
    r.p += descLen;
    if (rules.loadFilter)
        desc = rules.loadFilter(desc);
    StructPtr st;
    if (!ParseStruct(desc, rules.intLetter, rules.stringLetter, st, error))
        return false;
    uint32_t rows = r.Varint();
    if (!r.ok || rows > 1) {
        error = "damaged table of contents (root row count)";
        return false;
    }
    std::shared_ptr<c4_ViewImpl> root;
    if (!ParseBody(r, rows, st, ctx, !stream, root, error)) {
        error = "table of contents: " + error;
        return false;
    }
    if (rows == 0) {
        // a root without its row: keep the structure, give it its row
        root->InsertRows(0, 1);
        root->m_Changed = false;
    }
    if (f.length <= kFullCheckLimit) {
        // Small storages are checked in full now. Opening a large one reads
        // no more than its table of contents: a view's entry and a column's
        // contents are checked when they are first read.
        for (size_t i = 0; i < root->m_Cols.size(); ++i) {
            if (root->m_Cols[i]->Kind() != 'V')
                continue;
            static_cast<SubColumn*>(root->m_Cols[i].get())->GetView(0);
            std::lock_guard<std::mutex> guard(file->damageLock);
            if (!file->damage.empty()) {
                error = "view '" + st->fields[i].name.str() + "': " + file->damage;
                return false;
            }
        }
        Reader again{toc, toc + f.tocLen};
        again.Varint();
        again.p += again.Varint();
        uint32_t n = again.Varint();
        std::shared_ptr<c4_ViewImpl> probe;
        std::string ignored;
        if (ParseBody(again, n, st, ctx, !stream, probe, ignored))
            probe->CheckAll();
        std::lock_guard<std::mutex> guard(file->damageLock);
        if (!file->damage.empty()) {
            error = file->damage;
            return false;
        }
    }
    into.m_Root = root;
    into.m_Ctx = ctx;
    into.m_Toc.assign((const char*)toc, f.tocLen);
    into.m_End = f.length;
    into.m_TocPos = f.tocPos;
    into.m_StoredStruct = st;
    // A crash between a commit's tails and its header leaves the header
    // behind; it is brought up to date before the next commit writes.
    into.m_HeaderStale = !stream && BE32(file->Peek(f.base + 4, 4)) != f.length;
    return true;
}

// ---------------------------------------------------------------- writing

std::atomic<long long> g_Budget{-1};
std::atomic<long long> g_Done{0};
std::atomic<bool> g_Sync{true};

bool Spend(long long n, long long& allowed)
{
    long long budget = g_Budget.load();
    if (budget < 0) {
        allowed = n;
        g_Done += n;
        return true;
    }
    long long left = budget - g_Done.load();
    allowed = std::max(0LL, std::min(n, left));
    g_Done += allowed;
    return allowed == n;
}

bool WriteAt(int fd, const void* data, size_t n, uint64_t off)
{
    long long allowed;
    bool all = Spend((long long)n, allowed);
    const uint8_t* p = (const uint8_t*)data;
    size_t left = (size_t)allowed;
    while (left > 0) {
        ssize_t w = pwrite(fd, p, left, (off_t)off);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        left -= (size_t)w;
        off += (uint64_t)w;
    }
    if (!all)
        errno = ENOSPC;     // a test's budget ran out: as on a full disk
    return all;
}

// Writes 8 bytes that lie within one disk sector, which disks write whole or
// not at all; the test budget models that too.
bool WriteSector(int fd, const uint8_t* data, uint64_t off)
{
    long long allowed;
    if (!Spend(8, allowed)) {
        errno = ENOSPC;
        return false;
    }
    for (;;) {
        ssize_t w = pwrite(fd, data, 8, (off_t)off);
        if (w == 8)
            return true;
        if (w < 0 && errno == EINTR)
            continue;
        if (w >= 0)
            errno = ENOSPC;
        return false;
    }
}

bool Sync(int fd)
{
    long long allowed;
    if (!Spend(1, allowed)) {
        errno = EIO;
        return false;
    }
    if (!g_Sync.load())
        return true;
    return fdatasync(fd) == 0;
}

bool Truncate(int fd, uint64_t size)
{
    long long allowed;
    if (!Spend(1, allowed)) {
        errno = EIO;
        return false;
    }
    return ftruncate(fd, (off_t)size) == 0;
}

struct Item {
    uint64_t pos;
    const uint8_t* data;    // or null, and the producer gives the bytes
    uint32_t size;
    std::shared_ptr<const void> keep;
    std::shared_ptr<const Producer> producer;
};

// Places bytes first-fit in the free gaps of the current state, else after
// its end; remembers what the new state uses.
struct CommitSink : Sink {
    std::vector<std::pair<uint64_t, uint64_t>> gaps;
    uint64_t append = 8;
    std::vector<Item> items;
    std::vector<std::pair<uint64_t, uint64_t>> live;

    uint32_t Place(const uint8_t* data, uint32_t size, std::shared_ptr<const void> keep) override
    {
        return Put(Item{0, data, size, std::move(keep), nullptr});
    }
    uint32_t PlaceProduced(uint32_t size, std::shared_ptr<const Producer> producer) override
    {
        return Put(Item{0, nullptr, size, nullptr, std::move(producer)});
    }
    uint32_t Put(Item item)
    {
        const uint32_t size = item.size;
        if (size == 0)
            return 0;
        uint64_t pos = 0;
        bool found = false;
        for (auto& g : gaps) {
            if (g.second - g.first >= size) {
                pos = g.first;
                g.first += size;
                found = true;
                break;
            }
        }
        if (!found) {
            pos = append;
            append += size;
        }
        if (pos + size > 0x7fffffffu) {
            failed = true;
            error = "storage would exceed 2 GB";
            return 8;
        }
        item.pos = pos;
        items.push_back(std::move(item));
        live.emplace_back(pos, pos + size);
        return (uint32_t)pos;
    }
    void Keep(const Loc& loc) override
    {
        if (loc.size)
            live.emplace_back(loc.pos, (uint64_t)loc.pos + loc.size);
    }
};

// Places bytes one after the other from position 8 (streams, compact files).
struct PackSink : Sink {
    uint64_t pos = 8;
    std::vector<Item> items;
    uint32_t Place(const uint8_t* data, uint32_t size, std::shared_ptr<const void> keep) override
    {
        return Put(Item{0, data, size, std::move(keep), nullptr});
    }
    uint32_t PlaceProduced(uint32_t size, std::shared_ptr<const Producer> producer) override
    {
        return Put(Item{0, nullptr, size, nullptr, std::move(producer)});
    }
    uint32_t Put(Item item)
    {
        if (item.size == 0)
            return 0;
        uint64_t at = pos;
        if (at + item.size > 0x7fffffffu) {
            failed = true;
            error = "storage would exceed 2 GB";
            return 8;
        }
        item.pos = at;
        pos += item.size;
        items.push_back(std::move(item));
        return (uint32_t)at;
    }
    void Keep(const Loc&) override { failed = true; }
};

std::vector<std::pair<uint64_t, uint64_t>> Merge(std::vector<std::pair<uint64_t, uint64_t>> v)
{
    std::sort(v.begin(), v.end());
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (auto& r : v) {
        if (!out.empty() && r.first <= out.back().second)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

std::string MakeToc(const c4_StorageImpl& s, const std::string& rootEntry, const c4_FormatRules& rules)
{
    std::string desc = DescribeStruct(*s.m_Root->m_Struct, rules.intLetter, rules.stringLetter);
    if (rules.saveFilter)
        desc = rules.saveFilter(desc);
    std::string toc;
    toc += '\x80';
    PutVarint(toc, (uint32_t)desc.size());
    toc += desc;
    toc.append(rootEntry, 1, std::string::npos);
    return toc;
}

void Tails(uint8_t* out, uint64_t at, uint32_t tocLen, uint32_t tocPos)
{
    out[0] = 0x80;
    out[1] = out[2] = out[3] = 0;
    PutBE32(out + 4, (uint32_t)at);
    out[8] = 0x80;
    out[9] = (uint8_t)(tocLen >> 16);
    out[10] = (uint8_t)(tocLen >> 8);
    out[11] = (uint8_t)tocLen;
    PutBE32(out + 12, tocPos);
}

void Header(uint8_t* out, bool bigEndian, uint32_t length)
{
    out[0] = bigEndian ? 'L' : 'J';
    out[1] = bigEndian ? 'J' : 'L';
    out[2] = 0x1a;
    out[3] = 0;
    PutBE32(out + 4, length);
}

} // namespace

c4_FormatRules Rules()
{
    std::lock_guard<std::mutex> guard(RulesLock());
    return TheRules();
}

void SetRules(const c4_FormatRules& rules)
{
    std::lock_guard<std::mutex> guard(RulesLock());
    TheRules() = rules;
}

std::shared_ptr<c4_ViewImpl> EmptyRoot()
{
    auto root = std::make_shared<c4_ViewImpl>();
    root->m_Rows = 1;
    return root;
}

namespace {

bool ReadStateOf(const std::shared_ptr<FileData>& file, bool stream, const c4_FormatRules& rules, c4_StorageImpl& into, std::string& error)
{
    const uint64_t size = file->size;
    into.m_Root = EmptyRoot();
    into.m_Ctx.reset();
    into.m_Toc.clear();
    into.m_End = 0;
    if (size == 0)
        return true;
    if (size < 8) {
        // An interrupted first commit leaves a prefix of the header.
        static const uint8_t fresh[2][8] = {{'J', 'L', 0x1a, 0, 0, 0, 0, 0}, {'L', 'J', 0x1a, 0, 0, 0, 0, 0}};
        if (!stream && (memcmp(file->data, fresh[0], size) == 0 || memcmp(file->data, fresh[1], size) == 0))
            return true;
        error = "file is truncated (too short for a storage)";
        return false;
    }
    // the header and the tails, and usually the table of contents before them
    file->ReadEnds();
    Found f;
    std::string endError;
    if (FindByTails(*file, size, f, endError)) {
        std::string tocError;
        if (ParseToc(file, f, rules, stream, into, tocError))
            return true;
        endError = tocError;
        file->damage.clear();
    }
    if (!stream && !HeaderProblem(file->Peek(0, 4))) {
        uint32_t recorded = BE32(file->Peek(4, 4));
        if (recorded == 0)
            return true;    // a first commit that did not finish
        if (recorded >= 24 && recorded < size) {
            Found g;
            std::string ignored;
            if (FindByTails(*file, recorded, g, ignored) && g.base == 0 && ParseToc(file, g, rules, stream, into, ignored))
                return true;
            file->damage.clear();
        }
    }
    error = endError;
    return false;
}

} // namespace

bool ReadState(const std::shared_ptr<FileData>& file, bool stream, const c4_FormatRules& rules, c4_StorageImpl& into, std::string& error)
{
    const bool read = ReadStateOf(file, stream, rules, into, error);
    file->ForgetEnds();
    return read;
}

} // namespace mk4

using namespace mk4;

c4_StorageImpl::~c4_StorageImpl()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

namespace {

// The state just made current: remember what it uses.
void Adopt(c4_StorageImpl& s, CommitSink& sink, const std::string& toc, uint64_t tocPos, uint64_t end)
{
    s.m_TocPos = tocPos;
    s.m_Live = Merge(std::move(sink.live));
    s.m_LiveKnown = true;
    s.m_Toc = toc;
    s.m_End = end;
    s.m_Root->Committed();
}

bool ComputeLive(c4_StorageImpl& s)
{
    s.m_Live.clear();
    s.m_LiveKnown = true;
    if (!s.m_Ctx || s.m_Toc.empty())
        return true;
    // Walk the stored state exactly as it was read: the stored groups follow
    // the structure that was used to read them.
    Reader r{(const uint8_t*)s.m_Toc.data(), (const uint8_t*)s.m_Toc.data() + s.m_Toc.size()};
    r.Varint();
    uint32_t descLen = r.Varint();
    r.p += descLen;
    uint32_t rows = r.Varint();
    std::string error;
    std::shared_ptr<c4_ViewImpl> root;
    if (!s.m_StoredStruct || !ParseBody(r, rows, s.m_StoredStruct, s.m_Ctx, true, root, error)) {
        s.m_LiveKnown = false;
        return false;
    }
    CommitSink rec;
    rec.reuse = true;
    std::string scratch;
    root->Encode(rec, scratch);
    uint64_t tocPos = s.m_TocPos;
    rec.live.emplace_back(tocPos, tocPos + s.m_Toc.size());
    s.m_Live = Merge(std::move(rec.live));
    if (rec.failed) {
        s.m_LiveKnown = false;
        return false;
    }
    return true;
}

} // namespace

namespace {

bool FileDamaged(FileData& file)
{
    std::lock_guard<std::mutex> guard(file.damageLock);
    return !file.damage.empty();
}

// Why a commit would lose stored data (empty when it would not): a column
// found damaged was changed since, so its stored bytes can no longer be kept.
std::string LostColumn(const c4_StorageImpl& s)
{
    for (FileData* file : {s.m_Ctx ? s.m_Ctx->file.get() : nullptr, s.m_Loaded.get()}) {
        if (!file || !file->lost.load())
            continue;
        std::lock_guard<std::mutex> guard(file->damageLock);
        return "a damaged column was changed, and writing it would lose what it held (" + file->damage + ")";
    }
    return std::string();
}

// A commit's write or flush failed: the reason, with the system's own words.
bool Failed(c4_StorageImpl& s, const char* what)
{
    s.m_Error = "cannot commit " + s.m_Path + ": " + what + " failed: " + strerror(errno ? errno : EIO);
    return false;
}

// Writes `n` bytes that belong at position `at`.
typedef std::function<bool(const uint8_t*, size_t, uint64_t)> WriteFn;
// Writes a large item some other way: 1 done, 0 not done, -1 failed.
typedef std::function<int(const Item&)> DirectFn;

// Writes the items in their order: neighbours are joined into runs of up to
// 1 MB, large items go out as they are, and producers fill the runs.
bool WriteRuns(const std::vector<Item>& items, const WriteFn& write, const DirectFn& direct)
{
    std::string run;
    uint64_t runAt = 0;
    auto flush = [&] {
        bool ok = run.empty() || write((const uint8_t*)run.data(), run.size(), runAt);
        run.clear();
        return ok;
    };
    auto add = [&](const uint8_t* p, size_t n, uint64_t at) {
        if (!run.empty() && runAt + run.size() != at && !flush())
            return false;
        if (run.empty())
            runAt = at;
        run.append((const char*)p, n);
        return run.size() < (1u << 20) || flush();
    };
    run.reserve(1u << 20);
    for (const Item& it : items) {
        if (it.producer) {
            uint64_t done = 0;
            bool ok = it.producer->Produce([&](const uint8_t* p, size_t n) {
                if (done + n > it.size)
                    return false;
                bool added = add(p, n, it.pos + done);
                done += n;
                return added;
            });
            if (ok && done != it.size)
                ok = false;
            if (!ok) {
                if (!errno)
                    errno = EIO;
                return false;
            }
            continue;
        }
        if (it.size >= (1u << 16)) {
            if (!flush())
                return false;
            int d = direct ? direct(it) : 0;
            if (d < 0 || (d == 0 && !write(it.data, it.size, it.pos)))
                return false;
            continue;
        }
        if (!add(it.data, it.size, it.pos))
            return false;
    }
    return flush();
}

// Writes the placed bytes in position order.
bool WriteItems(int fd, std::vector<Item>& items, uint64_t base)
{
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.pos < b.pos; });
    errno = 0;
    return WriteRuns(items, [&](const uint8_t* p, size_t n, uint64_t at) { return WriteAt(fd, p, n, base + at); }, nullptr);
}

// A commit failed after it began writing: either state may be the one on
// disk now, so the next commit leaves the bytes of both alone and brings the
// header up to date first.
bool Abandon(c4_StorageImpl& s, CommitSink& sink, uint64_t tailAt, const char* what)
{
    Failed(s, what);
    std::vector<std::pair<uint64_t, uint64_t>> live = s.m_Live;
    live.insert(live.end(), sink.live.begin(), sink.live.end());
    live.emplace_back(tailAt, tailAt + 16);
    s.m_Live = Merge(std::move(live));
    s.m_HeaderStale = true;
    return false;
}

} // namespace

// The order of a commit, and why a crash anywhere loses nothing:
//  - The header must record the current state's length before anything is
//    appended, since a cut append leaves a file whose end holds no tails and
//    the reader then goes by the header. A stale header (left by a crash) is
//    brought up to date and flushed first.
//  - Step 1 writes the changed columns and the new table of contents into
//    space the current state does not use, then the new skip tail, and after
//    it, where the new commit tail will go, a skip tail that leads back to the
//    current state's tails. Flush. Cut anywhere here, the file ends with the
//    current tails, or with that redirection, or with no tails at all, and
//    reads as the current state every time.
//  - Step 2 overwrites the redirection with the commit tail (8 aligned bytes,
//    one disk sector) and rewrites the header with the new length. Flush.
//    Until the commit tail is whole the redirection or the header still leads
//    to the current state; once it is, the new state is read.
// Tails always go at the end, so a commit grows the file by its tails unless
// enough free space lies at the end to be worth a shrink; shrinking (and a
// first commit, which has no state to lead back to) flushes once more, after
// the tails are safe and before the file is cut or the header changes.
bool StorageCommit(c4_StorageImpl& s)
{
    if (s.m_Mode < 1 || s.m_Fd < 0) {
        s.m_Error = s.m_Mode == 0 ? "cannot commit: the storage is open read-only" : "cannot commit: the storage has no file";
        return false;
    }
    if (!s.m_Valid)
        return false;
    c4_FormatRules rules = Rules();
    const bool big = s.m_Ctx ? s.m_Ctx->bigEndian : NativeBigEndian();
    const uint64_t base = s.m_Ctx ? s.m_Ctx->base : 0;
    const uint64_t end = s.m_End;
    if (!s.m_LiveKnown && !ComputeLive(s)) {
        s.m_Error = "cannot commit: the stored state could not be walked";
        return false;
    }
    const int fd = s.m_Fd;
    if (s.m_HeaderStale) {
        uint8_t h[8];
        Header(h, big, (uint32_t)end);
        if (!WriteAt(fd, h, 8, base))
            return Failed(s, "writing the header");
        if (!Sync(fd))
            return Failed(s, "flushing the header");
        s.m_HeaderStale = false;
    }

    CommitSink sink;
    sink.reuse = true;
    sink.bigEndian = big;
    // Damage found in the file: its bytes may belong to columns nobody can
    // walk any more, so nothing in it is written over.
    const bool keepAll = s.m_Ctx && FileDamaged(*s.m_Ctx->file);
    uint64_t oldTop = 8;
    if (end >= 16) {
        uint64_t at = 8;
        for (auto& r : s.m_Live) {
            if (r.first > at)
                sink.gaps.emplace_back(at, std::min(r.first, end - 16));
            at = std::max(at, r.second);
            oldTop = std::max(oldTop, r.second);
        }
        if (end - 16 > at)
            sink.gaps.emplace_back(at, end - 16);
        sink.gaps.erase(std::remove_if(sink.gaps.begin(), sink.gaps.end(),
                                       [](const std::pair<uint64_t, uint64_t>& g) { return g.second <= g.first; }),
                        sink.gaps.end());
        if (keepAll)
            sink.gaps.clear();
        // Past the end only what a failed commit may have left is kept.
        sink.append = std::max(end, oldTop);
    }
    std::string rootEntry;
    s.m_Root->Encode(sink, rootEntry);
    std::string toc = MakeToc(s, rootEntry, rules);
    if (sink.failed) {
        s.m_Error = "cannot commit: " + sink.error;
        return false;
    }
    std::string lost = LostColumn(s);
    if (!lost.empty()) {
        s.m_Error = "cannot commit " + s.m_Path + ": " + lost;
        return false;
    }
    if (toc == s.m_Toc) {
        s.m_Root->Committed();
        return true;
    }
    if (end == 0 && s.m_Root->m_Struct->fields.empty()) {
        s.m_Root->Committed();
        return true;
    }
    if (toc.size() >= (1u << 24)) {
        s.m_Error = "cannot commit: table of contents too large";
        return false;
    }
    auto tocKeep = std::make_shared<std::string>(toc);
    uint32_t tocPos = sink.Place((const uint8_t*)tocKeep->data(), (uint32_t)toc.size(), tocKeep);
    if (sink.failed) {
        s.m_Error = "cannot commit: " + sink.error;
        return false;
    }
    uint64_t newTop = 8;
    for (auto& r : sink.live)
        newTop = std::max(newTop, r.second);
    const uint64_t physical = s.m_FileSize > base ? s.m_FileSize - base : 0;
    uint64_t tailAt = std::max({newTop, end, physical});
    bool shrink = false;
    if (end >= 32) {
        uint64_t low = std::max(newTop, oldTop);
        if (low + 16 <= end - 16 && (physical - (low + 16)) * 8 >= physical) {
            tailAt = low;
            shrink = true;
        }
    }
    const bool redirect = end > 0 && !shrink;
    // A commit tail that replaces a redirection sits on an 8-byte boundary,
    // so that it never straddles two disk sectors.
    if (redirect)
        tailAt = (tailAt + 7) & ~(uint64_t)7;
    const uint64_t newEnd = tailAt + 16;
    if (newEnd > 0x7fffffffu) {
        s.m_Error = "cannot commit: storage would exceed 2 GB";
        return false;
    }

    // A failure below may leave bytes up to here in the file.
    s.m_FileSize = std::max<uint64_t>(s.m_FileSize, base + std::max<uint64_t>(sink.append, newEnd));
    if (end == 0) {
        uint8_t h[8];
        Header(h, big, 0);
        if (!WriteAt(fd, h, 8, base))
            return Abandon(s, sink, tailAt, "writing the header");
    }
    uint8_t tails[16];
    Tails(tails, tailAt, (uint32_t)toc.size(), tocPos);
    auto tailKeep = std::make_shared<std::string>((const char*)tails, 8);
    if (redirect) {
        // leads back to the current tails until the commit tail replaces it
        uint8_t back[8] = {0x80, 0, 0, 0};
        PutBE32(back + 4, (uint32_t)(tailAt + 8 - end));
        if (base > 0 && newEnd > physical) {
            // A storage inside a larger file has no header at the file's
            // start to fall back on: the file grows by the redirection
            // first, so that its end leads to the current state throughout.
            if (!WriteSector(fd, back, base + tailAt + 8))
                return Abandon(s, sink, tailAt, "writing the data");
            if (!Sync(fd))
                return Abandon(s, sink, tailAt, "flushing the data");
        } else {
            tailKeep->append((const char*)back, 8);
        }
    }
    sink.items.push_back(Item{tailAt, (const uint8_t*)tailKeep->data(), (uint32_t)tailKeep->size(), tailKeep, nullptr});
    if (!WriteItems(fd, sink.items, base))
        return Abandon(s, sink, tailAt, "writing the data");
    if (!Sync(fd))
        return Abandon(s, sink, tailAt, "flushing the data");
    if (!WriteSector(fd, tails + 8, base + tailAt + 8))
        return Abandon(s, sink, tailAt, "writing the commit tail");
    if (!redirect) {
        // nothing leads back to the current state: the tails are made safe
        // before the file is cut or the header moves on
        if (!Sync(fd))
            return Abandon(s, sink, tailAt, "flushing the commit tail");
        if (s.m_FileSize > base + newEnd) {
            if (!Truncate(fd, base + newEnd))
                return Abandon(s, sink, tailAt, "shortening the file");
            s.m_FileSize = base + newEnd;
        }
    }
    uint8_t h[8];
    Header(h, big, (uint32_t)newEnd);
    if (!WriteAt(fd, h, 8, base))
        return Abandon(s, sink, tailAt, "writing the header");
    if (!Sync(fd))
        return Abandon(s, sink, tailAt, "flushing the commit");
    Adopt(s, sink, toc, tocPos, newEnd);
    s.m_StoredStruct = s.m_Root->m_Struct;
    return true;
}

namespace {

bool SaveFailed(c4_StorageImpl& s, const std::string& why)
{
    s.m_Error = "cannot save the storage: " + why;
    return false;
}

std::string WriteProblem()
{
    return errno ? std::string("writing the stream failed: ") + strerror(errno) : "writing the stream failed";
}

} // namespace

bool StorageSave(c4_StorageImpl& s, c4_Stream& stream)
{
    errno = 0;
    c4_FormatRules rules = Rules();
    PackSink sink;
    sink.bigEndian = s.m_Ctx ? s.m_Ctx->bigEndian : NativeBigEndian();
    std::string rootEntry;
    s.m_Root->Encode(sink, rootEntry);
    std::string toc = MakeToc(s, rootEntry, rules);
    for (FileData* file : {s.m_Ctx ? s.m_Ctx->file.get() : nullptr, s.m_Loaded.get()}) {
        if (file && FileDamaged(*file)) {
            std::lock_guard<std::mutex> guard(file->damageLock);
            return SaveFailed(s, "the storage is damaged (" + file->damage + "), and the stream would lose what the damaged part held");
        }
    }
    if (sink.failed)
        return SaveFailed(s, sink.error);
    if (toc.size() >= (1u << 24))
        return SaveFailed(s, "table of contents too large");
    uint64_t tocPos = sink.pos;
    uint64_t tailAt = tocPos + toc.size();
    uint64_t total = tailAt + 16;
    if (total > 0x7fffffffu)
        return SaveFailed(s, "storage would exceed 2 GB");
    uint8_t head[8];
    Header(head, sink.bigEndian, (uint32_t)total);
    uint8_t tails[16];
    Tails(tails, tailAt, (uint32_t)toc.size(), (uint32_t)tocPos);
    std::vector<Item> items;
    items.reserve(sink.items.size() + 3);
    items.push_back(Item{0, head, 8, nullptr, nullptr});
    for (Item& it : sink.items)
        items.push_back(std::move(it));
    items.push_back(Item{tocPos, (const uint8_t*)toc.data(), (uint32_t)toc.size(), nullptr, nullptr});
    items.push_back(Item{tailAt, tails, 16, nullptr, nullptr});

    // A stream into a regular file is written at its descriptor, and the
    // stored bytes are copied from the storage file in the kernel, without
    // passing through this process.
    const int out = stream.BeginDirect();
    const FileData* file = s.m_Ctx ? s.m_Ctx->file.get() : nullptr;
    bool copying = out >= 0 && file && file->fd >= 0;
    WriteFn write = [&](const uint8_t* p, size_t n, uint64_t) {
        while (n > 0) {
            size_t piece = std::min<size_t>(n, 1u << 24);
            if (out >= 0) {
                ssize_t w = ::write(out, p, piece);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    if (w == 0)
                        errno = ENOSPC;
                    return false;
                }
                piece = (size_t)w;
            } else if (!stream.Write(p, (int)piece)) {
                return false;
            }
            p += piece;
            n -= piece;
        }
        return true;
    };
    DirectFn direct = [&](const Item& it) {
        if (!copying || it.data < file->data || it.data + it.size > file->data + file->size)
            return 0;
        loff_t from = (loff_t)(it.data - file->data);
        size_t left = it.size;
        while (left > 0) {
            ssize_t n = copy_file_range(file->fd, &from, out, nullptr, left, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                    // not between these files: written from the mapping
                    copying = false;
                    return write(it.data + (it.size - left), left, 0) ? 1 : -1;
                }
                if (n == 0)
                    errno = EIO;
                return -1;
            }
            left -= (size_t)n;
        }
        return 1;
    };
    errno = 0;
    bool ok = WriteRuns(items, write, direct);
    if (out >= 0)
        stream.EndDirect();
    if (!ok)
        return SaveFailed(s, WriteProblem());
    return true;
}

bool StorageLoad(c4_StorageImpl& s, c4_Stream& stream)
{
    uint8_t head[8];
    int got = 0;
    while (got < 8) {
        int n = stream.Read(head + got, 8 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < 8 || HeaderProblem(head)) {
        s.m_Error = got < 8 ? "stream is truncated" : "stream does not start with a storage header";
        return false;
    }
    uint32_t length = BE32(head + 4);
    if (length < 24) {
        s.m_Error = "stream header has an impossible length";
        return false;
    }
    auto file = std::make_shared<FileData>();
    file->own.assign(head, head + 8);
    while (file->own.size() < length) {
        size_t want = std::min<size_t>(length - file->own.size(), 1u << 20);
        size_t at = file->own.size();
        file->own.resize(at + want);
        int n = stream.Read(file->own.data() + at, (int)want);
        if (n <= 0) {
            s.m_Error = "stream is truncated";
            return false;
        }
        file->own.resize(at + (size_t)n);
    }
    file->data = file->own.data();
    file->size = file->own.size();
    c4_StorageImpl tmp;
    std::string error;
    if (!ReadState(file, true, Rules(), tmp, error)) {
        s.m_Error = "stream refused: " + error;
        return false;
    }
    for (auto& c : s.m_Root->m_Cols)
        if (c->Kind() == 'V')
            static_cast<SubColumn*>(c.get())->Orphan();
    s.m_Root = tmp.m_Root;
    s.m_Loaded = file;
    // The loaded columns live in the stream's bytes, not in the file.
    s.m_Root->m_Changed = true;
    return true;
}

namespace mk4test {

void SetWriteBudget(long long bytes)
{
    mk4::g_Done = 0;
    mk4::g_Budget = bytes;
}

long long WritesDone()
{
    return mk4::g_Done.load();
}

void SetSyncEnabled(bool on)
{
    mk4::g_Sync = on;
}

} // namespace mk4test
