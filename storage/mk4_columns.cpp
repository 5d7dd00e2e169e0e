// Column kinds of the storage library: how each reads its stored bytes lazily,
// keeps changed values in memory and writes itself back.
#include "storage/mk4_impl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/mman.h>
#include <unistd.h>

namespace mk4 {

namespace {

// Striped locks for the one-time decoding of columns read by several threads.
std::mutex& PrepareLock(const void* column)
{
    static std::mutex locks[64];
    return locks[((uintptr_t)column >> 6) % 64];
}

// A stored value in either byte order.
int32_t ReadInt(const uint8_t* p, int width, bool big, uint32_t row)
{
    switch (width) {
    case 0: case 1: case 2: case 4: case 8:
        return Packed(p, width, row);
    case 16: {
        const uint8_t* q = p + row * 2;
        return big ? (int16_t)(q[0] << 8 | q[1]) : (int16_t)(q[1] << 8 | q[0]);
    }
    default: {
        const uint8_t* q = p + (size_t)row * 4;
        uint32_t v = big ? ((uint32_t)q[0] << 24 | (uint32_t)q[1] << 16 | (uint32_t)q[2] << 8 | q[3])
                         : ((uint32_t)q[3] << 24 | (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0]);
        return (int32_t)v;
    }
    }
}

template <class T>
void InsertZeros(std::vector<T>& v, int at, int count)
{
    v.insert(v.begin() + at, (size_t)count, T());
}

// Places bytes built for this write; the sink keeps them alive.
Loc PlaceOwned(Sink& sink, std::string&& bytes)
{
    auto keep = std::make_shared<std::string>(std::move(bytes));
    Loc loc;
    loc.size = (uint32_t)keep->size();
    loc.pos = sink.Place((const uint8_t*)keep->data(), loc.size, keep);
    return loc;
}

// The memo table of a stored string column: `each(row, location)` for each
// of its items, in row order; false when it is damaged.
template <class Each>
bool WalkMemoTable(const Ctx& ctx, const Loc& loc, uint32_t rows, bool isString, Each&& each, bool checkEnds = true)
{
    if (loc.size == 0)
        return true;
    Reader r{ctx.At(loc.pos), ctx.At(loc.pos) + loc.size};
    uint64_t row = 0;
    while (r.p < r.end) {
        uint32_t gap = r.Varint();
        Loc item;
        item.size = r.Varint();
        if (r.ok && item.size > 0)
            item.pos = r.Varint();
        if (!r.ok)
            return false;
        row += gap;
        if (row >= rows)
            return false;
        if (item.size > 0) {
            if (item.pos < 8 || (uint64_t)item.pos + item.size > ctx.length)
                return false;
            if (checkEnds && isString && ctx.At(item.pos)[item.size - 1] != 0)
                return false;
        }
        each((uint32_t)row, item);
        ++row;
    }
    return true;
}

// The same as (row, location) pairs.
bool ParseMemoTable(const Ctx& ctx, const Loc& loc, uint32_t rows, bool isString, std::vector<std::pair<int, Loc>>& out)
{
    out.clear();
    return WalkMemoTable(ctx, loc, rows, isString, [&](uint32_t row, const Loc& item) { out.emplace_back((int)row, item); });
}

// The stored sizes of a string column's `rows` items, packed at width `w`:
// `each(row, offset, size)` for each, in row order, once it is known to lie
// within the `total` bytes of `data` (and, for strings, to end in a zero
// byte); false when a size does not fit or they do not add up to `total`.
// One loop for each width, so that the loop reads the sizes without asking.
template <class Each>
bool WalkSizes(const uint8_t* sp, int w, bool big, uint32_t rows, const uint8_t* data, uint32_t total, bool isString,
               Each&& each)
{
    auto walk = [&](auto sizeOf) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < rows; ++i) {
            const int32_t n = sizeOf(i);
            if (n < 0 || sum + (uint32_t)n > total)
                return false;
            if (isString && n > 0 && data[sum + (uint32_t)n - 1] != 0)
                return false;
            // the items a page further on, as for memos read in order (see
            // StringColumn::GetItem)
            __builtin_prefetch((const void*)((uintptr_t)data + sum + 4096));
            each(i, (uint32_t)sum, (uint32_t)n);
            sum += (uint32_t)n;
        }
        return sum == total;
    };
    switch (w) {
    case 8:
        return walk([sp](uint32_t i) { return (int32_t)(int8_t)sp[i]; });
    case 16:
        if (big)
            return walk([sp](uint32_t i) { return (int32_t)(int16_t)(sp[i * 2] << 8 | sp[i * 2 + 1]); });
        return walk([sp](uint32_t i) { return (int32_t)(int16_t)(sp[i * 2 + 1] << 8 | sp[i * 2]); });
    case 32:
        return walk([sp, big](uint32_t i) { return ReadInt(sp, 32, big, i); });
    default:
        return walk([sp, w, big](uint32_t i) { return ReadInt(sp, w, big, i); });
    }
}

} // namespace

void PrefaultWrite(void* at, size_t length)
{
#ifdef MADV_POPULATE_WRITE
    madvise(at, length, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)length;
#endif
}

void PrefaultRead(const void* at, size_t length)
{
#ifdef MADV_POPULATE_READ
    const uintptr_t page = 4096;
    const uintptr_t from = (uintptr_t)at & ~(page - 1);
    madvise((void*)from, (uintptr_t)at + length - from, MADV_POPULATE_READ);
#else
    (void)at;
    (void)length;
#endif
}

void* MapLarge(size_t bytes)
{
    // Mapped with a huge page's worth to spare, and trimmed to a boundary of
    // huge pages on both ends.
    const size_t over = bytes + kLargeBuffer;
    void* p = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t start = (uintptr_t)p;
    const uintptr_t at = (start + kLargeBuffer - 1) & ~(uintptr_t)(kLargeBuffer - 1);
    if (at > start)
        munmap(p, at - start);
    if (start + over > at + bytes)
        munmap((void*)(at + bytes), start + over - (at + bytes));
#ifdef MADV_HUGEPAGE
    madvise((void*)at, bytes, MADV_HUGEPAGE);
#endif
    return (void*)at;
}

void* GrowLarge(void* p, size_t from, size_t to, size_t keep)
{
    void* q = mremap(p, from, to, 0);
    if (q != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
        madvise((char*)q + from, to - from, MADV_HUGEPAGE);
#endif
        return q;
    }
    q = MapLarge(to);
    if (!q)
        return nullptr;
    memcpy(q, p, keep);
    munmap(p, from);
    return q;
}

void UnmapLarge(void* p, size_t bytes)
{
    if (p)
        munmap(p, bytes);
}

namespace {

// Bytes [at, at + length) of a mapped file read with pread into `into`;
// false when they cannot be (a file cut short under its mapping: reading
// the mapping then tells as it always did).
bool ReadMapped(const FileData& file, const uint8_t* at, size_t length, uint8_t* into)
{
    if (file.fd < 0 || !file.map || at < file.data || length > file.size || (size_t)(at - file.data) > file.size - length)
        return false;
    const off_t from = (off_t)(at - file.data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = pread(file.fd, into + done, length - done, from + (off_t)done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// Spans of stored bytes needed only for a while, of this many bytes and up
// to kScratchBelow, are read into a scratch buffer rather than touched in
// the mapping: a few pages' faults cost more than the call. Larger ones are
// read in place: copying them would cost fresh pages as large as the span,
// each zeroed by the system before the copy fills it, far more than mapping
// pages that are in the page cache already. A scratch buffer as large would
// also stay with its thread.
//
// Their pages are left to the faults of the pass that reads them: each
// fault maps the pages around it that are in the page cache, in a batch,
// while asking for the span's pages in one call (MADV_POPULATE_READ) takes
// the kernel's way for one page at a time, which on this kind of machine
// costs more than the faults it spares (a first pass over 500,000 titles
// took some 5% longer with it).
const size_t kScratchAtLeast = 16384;
const size_t kScratchBelow = (size_t)1 << 20;

// A stored string column's data and sizes, read at once when they lie
// together (as a commit writes them).
struct StoredItems {
    const uint8_t* data;
    const uint8_t* sizes;
};

// Read in place; with `scratch`, spans that fit it are read into it for the
// caller's while.
StoredItems ReadStoredItems(const Ctx& ctx, const Loc& data, const Loc& sizes, std::vector<uint8_t>* scratch)
{
    StoredItems out{ctx.At(data.pos), ctx.At(sizes.pos)};
    const uint8_t* from = std::min(out.data, out.sizes);
    const uint8_t* to = std::max(out.data + data.size, out.sizes + sizes.size);
    const bool together = (uint64_t)(to - from) <= (uint64_t)data.size + sizes.size + 4096;
    if (!together) {
        from = out.data;
        to = out.data + data.size;
    }
    const size_t length = (size_t)(to - from);
    const uint8_t* into = nullptr;
    if (scratch && length >= kScratchAtLeast && length < kScratchBelow) {
        scratch->resize(length);
        if (ReadMapped(*ctx.file, from, length, scratch->data()))
            into = scratch->data();
    }
    if (!into)
        return out;
    out.data = into + (out.data - from);
    if (together)
        out.sizes = into + (out.sizes - from);
    return out;
}

} // namespace

Column::~Column() = default;

std::unique_ptr<Column> Column::Create(const Field& field, int rows)
{
    std::unique_ptr<Column> col;
    switch (field.kind) {
    case 'I': case 'F':
        col = std::make_unique<IntColumn>(field.kind);
        break;
    case 'L': case 'D':
        col = std::make_unique<WideColumn>(field.kind);
        break;
    case 'S': case 'B':
        col = std::make_unique<StringColumn>(field.kind);
        break;
    default: {
        auto sub = std::make_unique<SubColumn>();
        sub->InitEmpty(field.sub ? field.sub : EmptyStruct(), rows);
        return sub;
    }
    }
    col->m_Rows = rows;
    return col;
}

std::unique_ptr<Column> Column::FromFile(const Field& field, int rows, const CtxPtr& ctx, const Loc* locs, bool inFile)
{
    switch (field.kind) {
    case 'I': case 'F': {
        auto col = std::make_unique<IntColumn>(field.kind);
        col->m_Rows = rows;
        col->Init(ctx, locs[0], inFile);
        return col;
    }
    case 'L': case 'D': {
        auto col = std::make_unique<WideColumn>(field.kind);
        col->m_Rows = rows;
        col->Init(ctx, locs[0], inFile);
        return col;
    }
    case 'S': case 'B': {
        auto col = std::make_unique<StringColumn>(field.kind, true);
        col->m_Rows = rows;
        col->Init(ctx, locs, inFile);
        return col;
    }
    default: {
        auto col = std::make_unique<SubColumn>();
        col->m_Rows = rows;
        col->Init(field.sub, ctx, locs[0], inFile);
        return col;
    }
    }
}

// ---------------------------------------------------------------- number columns

template <class Self, class T>
bool NumberColumn<Self, T>::KeepStored(Sink& sink, std::string& entry)
{
    m_KeptInPlace = sink.reuse && m_InFile && !m_Dirty;
    if (!m_KeptInPlace)
        return false;
    sink.Keep(m_Loc[0]);
    m_NewLoc[0] = m_Loc[0];
    PutLoc(entry, m_Loc[0]);
    return true;
}

// ---------------------------------------------------------------- IntColumn

namespace {

// Bytes that `rows` values of that width are packed in; never under 8, so
// that the short forms of columns of up to four rows can be written from the
// same bytes.
size_t PackedRoom(int width, size_t rows)
{
    return std::max<size_t>(8, (rows * (size_t)width + 7) / 8);
}

void PutPacked(uint8_t* p, int width, size_t row, int32_t v)
{
    switch (width) {
    case 0:
        break;
    case 1: case 2: case 4: {
        size_t bit = row * (size_t)width;
        unsigned shift = (unsigned)(bit & 7);
        uint8_t mask = (uint8_t)(((1u << width) - 1) << shift);
        p[bit >> 3] = (uint8_t)((p[bit >> 3] & ~mask) | (((uint32_t)v << shift) & mask));
        break;
    }
    case 8:
        p[row] = (uint8_t)v;
        break;
    case 16: {
        int16_t x = (int16_t)v;
        memcpy(p + row * 2, &x, 2);
        break;
    }
    default:
        memcpy(p + row * 4, &v, 4);
        break;
    }
}

// The width a value needs, at least `width`.
int Wider(int width, int32_t v)
{
    int w = WidthNeeded(v);
    return w > width ? w : width;
}

} // namespace

void IntColumn::Init(const CtxPtr& ctx, const Loc& loc, bool inFile)
{
    m_Ctx = ctx;
    m_Loc[0] = loc;
    m_InFile = inFile;
    if (loc.size == 0 || m_Rows == 0) {
        m_Mode = 0;
        return;
    }
    int w = WidthOf((uint32_t)m_Rows, loc.size);
    m_P = ctx->At(loc.pos);
    m_Mode = w < 0 ? 0 : w;
    if ((w == 16 || w == 32) && ctx->bigEndian != NativeBigEndian()) {
        if (NativeBigEndian())
            MakeOwned();
        else
            m_Mode = 100 + w;
    }
}

void IntColumn::MakeOwned()
{
    if (m_Owned)
        return;
    const int w = m_Mode > 100 ? m_Mode - 100 : m_Mode;
    const size_t rows = (size_t)m_Rows;
    PodVector<uint8_t> buf;
    buf.resize(w ? PackedRoom(w, rows) : 0);
    if (w == m_Mode && rows > 4 && m_P) {
        // the stored bytes are already in this form
        memcpy(buf.data(), m_P, (rows * (size_t)w + 7) / 8);
    } else {
        for (size_t i = 0; i < rows; ++i)
            PutPacked(buf.data(), w, i, Packed(m_P, m_Mode, i));
    }
    m_Buf.swap(buf);
    m_Owned = true;
    m_Mode = w;
    m_P = m_Buf.data();
    // stored bytes may hold anything past the last row
    Clear(rows, m_Buf.size() * 8 / (w ? (size_t)w : 1));
}

void IntColumn::Clear(size_t from, size_t to)
{
    if (!m_Mode || from >= to)
        return;
    uint8_t* p = m_Buf.data();
    const size_t w = (size_t)m_Mode;
    to = std::min(to, m_Buf.size() * 8 / w);
    if (w < 8) {
        while (from < to && (from * w) % 8)
            PutPacked(p, m_Mode, from++, 0);
        size_t end = to * w / 8;
        if (from * w / 8 < end)
            memset(p + from * w / 8, 0, end - from * w / 8);
        for (size_t i = std::max(from, end * 8 / w); i < to; ++i)
            PutPacked(p, m_Mode, i, 0);
    } else if (from < to) {
        memset(p + from * w / 8, 0, (to - from) * w / 8);
    }
}

void IntColumn::Repack(int width)
{
    const size_t rows = (size_t)m_Rows;
    PodVector<uint8_t> buf;
    buf.resize(width ? PackedRoom(width, rows) : 0);
    if (width)
        for (size_t i = 0; i < rows; ++i)
            PutPacked(buf.data(), width, i, Packed(m_P, m_Mode, i));
    m_Buf.swap(buf);
    m_Mode = width;
    m_P = m_Buf.data();
}

void IntColumn::SetOther(int row, int32_t value)
{
    if ((unsigned)row >= (unsigned)m_Rows)
        return;
    if (!m_Owned) {
        if (Get(row) == value)
            return;
        MakeOwned();
    }
    int w = Wider(m_Mode, value);
    if (w != m_Mode)
        Repack(w);
    PutPacked(m_Buf.data(), m_Mode, (size_t)row, value);
    m_Dirty = true;
}

void IntColumn::InsertRows(int at, int count)
{
    if (!m_Owned && m_Mode == 0) {
        m_Rows += count;
        return;
    }
    MakeOwned();
    const size_t rows = (size_t)m_Rows, more = (size_t)count, from = (size_t)at;
    if (m_Mode) {
        // The bytes past the last row are zero: rows added at the end need
        // only room, which grows a few pages at a time (the buffer's own
        // room grows geometrically).
        size_t room = PackedRoom(m_Mode, rows + more);
        if (m_Buf.size() < room)
            m_Buf.resize(std::max(room, std::min(m_Buf.size() * 2, m_Buf.size() + 16384)));
        uint8_t* p = m_Buf.data();
        if (from < rows) {
            if (m_Mode >= 8) {
                size_t b = (size_t)m_Mode / 8;
                memmove(p + (from + more) * b, p + from * b, (rows - from) * b);
                memset(p + from * b, 0, more * b);
            } else {
                for (size_t i = rows; i-- > from;)
                    PutPacked(p, m_Mode, i + more, Packed(p, m_Mode, i));
                Clear(from, from + more);
            }
        }
    }
    m_Rows += count;
    m_P = m_Buf.data();
    m_Dirty = true;
}

void IntColumn::RemoveRows(int at, int count)
{
    if (!m_Owned && m_Mode == 0) {
        m_Rows -= count;
        return;
    }
    MakeOwned();
    const size_t rows = (size_t)m_Rows, less = (size_t)count, from = (size_t)at;
    if (m_Mode) {
        uint8_t* p = m_Buf.data();
        if (m_Mode >= 8) {
            size_t b = (size_t)m_Mode / 8;
            memmove(p + from * b, p + (from + less) * b, (rows - from - less) * b);
        } else {
            for (size_t i = from; i + less < rows; ++i)
                PutPacked(p, m_Mode, i, Packed(p, m_Mode, i + less));
        }
        Clear(rows - less, rows);
    }
    m_Rows -= count;
    m_Dirty = true;
}

bool IntColumn::Reuse()
{
    if (m_Ctx || m_Rows != 1)
        return false;
    if (m_Owned && m_Mode)
        PutPacked(m_Buf.data(), m_Mode, 0, 0);
    m_Dirty = false;
    return true;
}

std::unique_ptr<Column> IntColumn::Detached() const
{
    auto col = std::make_unique<IntColumn>(m_Kind);
    col->m_Rows = m_Rows;
    if (m_Owned) {
        col->m_Buf = m_Buf;
        col->m_Mode = m_Mode;
        col->m_Owned = true;
        col->m_P = col->m_Buf.data();
    } else if (m_Mode != 0) {
        // reads this column's stored bytes, which stay alive meanwhile
        col->m_P = m_P;
        col->m_Mode = m_Mode;
        col->MakeOwned();
    }
    return col;
}

void IntColumn::Detach()
{
    if (m_Mode != 0)
        MakeOwned();
    m_Ctx.reset();
    m_InFile = false;
}

void IntColumn::Encode(Sink& sink, std::string& entry)
{
    if (KeepStored(sink, entry))
        return;
    Loc loc;
    if (!m_Owned && m_Mode == 0) {
        // all zero: nothing stored
    } else if (!m_Owned && (m_Mode <= 8 || m_Ctx->bigEndian == sink.bigEndian)) {
        loc.size = m_Loc[0].size;
        loc.pos = sink.Place(m_P, loc.size, m_Ctx->file);
    } else if (m_Owned && (m_Mode <= 8 || sink.bigEndian == NativeBigEndian())) {
        // Values may have become smaller since the width grew: the file holds
        // them at the least width, as every writer of the format does.
        int w = 0;
        for (size_t i = 0, n = (size_t)m_Rows; i < n && w < m_Mode; ++i)
            w = Wider(w, Packed(m_P, m_Mode, i));
        if (w != m_Mode)
            Repack(w);
        // the column outlives the sink, and its bytes stay as they are until
        // the write is done
        loc.size = SizeFor(m_Mode, (uint32_t)m_Rows);
        if (loc.size)
            loc.pos = sink.Place(m_Buf.data(), loc.size, nullptr);
    } else {
        std::vector<int32_t> values = Values();
        std::string bytes;
        EncodeInts(values.data(), (uint32_t)m_Rows, sink.bigEndian, bytes);
        if (!bytes.empty())
            loc = PlaceOwned(sink, std::move(bytes));
    }
    m_NewLoc[0] = loc;
    PutLoc(entry, loc);
}

// ---------------------------------------------------------------- WideColumn

void WideColumn::Init(const CtxPtr& ctx, const Loc& loc, bool inFile)
{
    m_Ctx = ctx;
    m_Loc[0] = loc;
    m_InFile = inFile;
    m_Swap = ctx->bigEndian != NativeBigEndian();
    if (loc.size == 0 || m_Rows == 0)
        return;
    m_P = ctx->At(loc.pos);
}

void WideColumn::MakeOwned()
{
    if (m_Owned)
        return;
    m_Own = Values();
    m_Owned = true;
}

void WideColumn::Set(int row, int64_t value)
{
    if ((unsigned)row >= (unsigned)m_Rows)
        return;
    MakeOwned();
    m_Own[row] = value;
    m_Dirty = true;
}

void WideColumn::InsertRows(int at, int count)
{
    MakeOwned();
    InsertZeros(m_Own, at, count);
    m_Rows += count;
    m_Dirty = true;
}

void WideColumn::RemoveRows(int at, int count)
{
    MakeOwned();
    m_Own.erase(m_Own.begin() + at, m_Own.begin() + at + count);
    m_Rows -= count;
    m_Dirty = true;
}

bool WideColumn::Reuse()
{
    if (m_Ctx || m_Rows != 1 || (!m_Owned && m_P))
        return false;
    if (m_Owned)
        m_Own[0] = 0;
    m_Dirty = false;
    return true;
}

std::unique_ptr<Column> WideColumn::Detached() const
{
    auto col = std::make_unique<WideColumn>(m_Kind);
    col->m_Rows = m_Rows;
    col->m_Own = Values();
    col->m_Owned = true;
    return col;
}

void WideColumn::Detach()
{
    MakeOwned();
    m_Ctx.reset();
    m_P = nullptr;
    m_InFile = false;
}

void WideColumn::Encode(Sink& sink, std::string& entry)
{
    if (KeepStored(sink, entry))
        return;
    Loc loc;
    if ((uint64_t)m_Rows * 8 > 0x7fffffffu) {
        sink.failed = true;
        sink.error = "storage would exceed 2 GB";
        PutLoc(entry, loc);
        return;
    }
    loc.size = (uint32_t)m_Rows * 8;
    if (loc.size) {
        if (!m_Owned && m_P && m_Ctx->bigEndian == sink.bigEndian) {
            loc.pos = sink.Place(m_P, loc.size, m_Ctx->file);
        } else {
            std::string bytes((size_t)loc.size, '\0');
            bool swap = sink.bigEndian != NativeBigEndian();
            for (int i = 0; i < m_Rows; ++i) {
                uint64_t v = (uint64_t)Get(i);
                if (swap)
                    v = __builtin_bswap64(v);
                memcpy(&bytes[(size_t)i * 8], &v, 8);
            }
            loc = PlaceOwned(sink, std::move(bytes));
        }
    }
    m_NewLoc[0] = loc;
    PutLoc(entry, loc);
}

// ---------------------------------------------------------------- ItemArena

Producer::~Producer() = default;

ItemArena& ItemArena::operator=(ItemArena&& other) noexcept
{
    if (this != &other) {
        for (Chunk& c : m_Chunks)
            Free(c);
        m_Chunks = std::move(other.m_Chunks);
        m_Bytes = other.m_Bytes;
        m_Full = other.m_Full;
        other.m_Chunks.clear();
        other.m_Bytes = 0;
        other.m_Full = false;
    }
    return *this;
}

ItemArena::ItemArena(const ItemArena& other) : m_Chunks(other.m_Chunks), m_Bytes(other.m_Bytes), m_Full(other.m_Full)
{
    for (Chunk& c : m_Chunks) {
        if (!c.p)
            continue;
        const uint8_t* from = c.p;
        c.p = (uint8_t*)malloc((size_t)c.used);
        if (!c.p)
            throw std::bad_alloc();
        memcpy(c.p, from, (size_t)c.used);
        c.room = c.used;
        c.mapped = false;
    }
}

void ItemArena::Reserve(uint64_t bytes)
{
    if (!m_Chunks.empty())
        return;
    const uint64_t chunkSize = (uint64_t)1 << kChunkBits;
    m_Chunks.emplace_back();
    Chunk& c = m_Chunks.back();
    // chunk 0 starts with a byte that no item uses: reference 0 is none
    c.used = 1;
    if (bytes + 1 >= chunkSize) {
        if (void* p = MapLarge((size_t)chunkSize)) {
            c.p = (uint8_t*)p;
            c.room = chunkSize;
            c.mapped = true;
        }
        return;
    }
    c.p = (uint8_t*)malloc((size_t)bytes + 1);
    if (!c.p)
        throw std::bad_alloc();
    c.room = bytes + 1;
}

void ItemArena::DropChunks()
{
    for (size_t i = 1; i < m_Chunks.size(); ++i)
        Free(m_Chunks[i]);
    m_Chunks.resize(1);
}

ItemArena::~ItemArena()
{
    for (Chunk& c : m_Chunks)
        Free(c);
}

void ItemArena::Free(Chunk& c)
{
    if (c.mapped)
        UnmapLarge(c.p, (size_t)c.room);
    else
        free(c.p);
    c.p = nullptr;
}

uint32_t ItemArena::AddOther(const uint8_t* data, uint32_t size)
{
    if (size == 0)
        return 0;
    uint8_t head[5];
    uint32_t h = 0;
    for (uint32_t n = size;; n >>= 7) {
        head[h++] = (uint8_t)((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
        if (n < 0x80)
            break;
    }
    const uint64_t need = (uint64_t)size + h;
    const uint64_t chunkSize = (uint64_t)1 << kChunkBits;
    if (m_Chunks.empty()) {
        // chunk 0 starts with a byte that no item uses: reference 0 is none
        m_Chunks.emplace_back();
        m_Chunks.back().used = 1;
    }
    if (m_Chunks.back().single || m_Chunks.back().used + need > chunkSize) {
        if (m_Chunks.size() >= kMaxChunks) {
            m_Full = true;
            return 0;
        }
        m_Chunks.emplace_back();
        Chunk& fresh = m_Chunks.back();
        fresh.single = need > chunkSize - 1;
        if (!fresh.single) {
            // A column past its first chunk fills whole ones: each is mapped
            // once, and its pages are brought in a stretch at a time, much
            // cheaper than a fault a page.
            void* p = MapLarge((size_t)chunkSize);
            if (p) {
                fresh.p = (uint8_t*)p;
                fresh.room = chunkSize;
                fresh.mapped = true;
            }
        }
    }
    Chunk& c = m_Chunks.back();
    std::string moving;
    if (c.used + need > c.room) {
        // the bytes may be an item of this very chunk, which may move now
        if ((uintptr_t)data >= (uintptr_t)c.p && (uintptr_t)data < (uintptr_t)c.p + c.room) {
            moving.assign((const char*)data, size);
            data = (const uint8_t*)moving.data();
        }
        uint64_t room = c.single ? need : std::min(chunkSize, std::max<uint64_t>({64, c.room * 2, c.used + need}));
        void* mapped = !c.single && room >= kGrownLarge ? MapLarge((size_t)chunkSize) : nullptr;
        if (mapped) {
            // grown item by item: the whole chunk at once (see kGrownLarge).
            // A first item that large finds chunk 0 with no memory yet, only
            // its unused first byte counted.
            if (c.p) {
                memcpy(mapped, c.p, (size_t)c.used);
                free(c.p);
            }
            c.p = (uint8_t*)mapped;
            c.room = chunkSize;
            c.mapped = true;
            c.faulted = 0;
        } else {
            void* p = realloc(c.p, (size_t)room);
            if (!p)
                throw std::bad_alloc();
            c.p = (uint8_t*)p;
            c.room = room;
        }
    }
    if (c.mapped && c.used + need > c.faulted) {
        const uint64_t stretch = 64 * 1024;
        uint64_t to = std::min(c.room, (c.used + need + stretch - 1) / stretch * stretch);
        PrefaultWrite(c.p + c.faulted, (size_t)(to - c.faulted));
        c.faulted = to;
    }
    const uint32_t ref = (uint32_t)((m_Chunks.size() - 1) << kChunkBits) | (uint32_t)c.used;
    memcpy(c.p + c.used, head, h);
    memcpy(c.p + c.used + h, data, size);
    c.used += need;
    m_Bytes += need;
    return ref;
}

// ---------------------------------------------------------------- RefList

void RefList::assign(size_t rows)
{
    m_Rows = rows;
    m_IsWide = false;
    m_Wide.Release();
    m_Delta.assign(rows, kNone);
    m_Base.assign((rows + (1u << kRunBits) - 1) >> kRunBits, 0);
}

void RefList::insert(size_t at, size_t count)
{
    if (at < m_Rows && !m_IsWide)
        Widen();
    if (m_IsWide) {
        m_Wide.insert(at, count, 0);
    } else {
        m_Delta.insert(at, count, kNone);
        const size_t runs = (m_Rows + count + (1u << kRunBits) - 1) >> kRunBits;
        if (m_Base.size() < runs)
            m_Base.resize(runs);
    }
    m_Rows += count;
}

void RefList::erase(size_t at, size_t count)
{
    if (at + count < m_Rows && !m_IsWide)
        Widen();
    if (m_IsWide) {
        m_Wide.erase(at, count);
    } else {
        // rows leave at the end: the runs before stay as they are
        m_Delta.erase(at, count);
        m_Base.resize((m_Rows - count + (1u << kRunBits) - 1) >> kRunBits);
    }
    m_Rows -= count;
}

void RefList::Widen()
{
    PodVector<uint32_t> wide;
    wide.resize(m_Rows);
    for (size_t i = 0; i < m_Rows; ++i)
        wide[i] = (*this)[i];
    m_Wide.swap(wide);
    m_IsWide = true;
    m_Delta.Release();
    m_Base.Release();
}

// ---------------------------------------------------------------- StringColumn

} // namespace mk4

namespace mk4test {
namespace {
std::atomic<bool> PatchingOn{true};
}
void SetPatching(bool on)
{
    PatchingOn.store(on);
}
bool Patching()
{
    return PatchingOn.load(std::memory_order_relaxed);
}
} // namespace mk4test

namespace mk4 {

namespace {
// Columns of fewer rows go into memory whole at their first change.
const int kPatchFrom = 256;
} // namespace

void StringColumn::Init(const CtxPtr& ctx, const Loc* locs, bool inFile)
{
    m_Ctx = ctx;
    m_Loc[0] = locs[0];
    m_Loc[1] = locs[1];
    m_Loc[2] = locs[2];
    m_InFile = inFile;
}

namespace {

// Gives back the pages of the file's mapping that lie wholly inside
// [at, at + length): the final zero of every memo of a column is checked
// at once, which maps nearly every page of the memos into the process, while
// a page shows one memo at a time. The mapping is the file's, shared and
// read-only: a page given back is mapped again from the page cache by the
// next read of it, whichever thread reads, with the same bytes.
void ReleaseMappedPages(const FileData& file, const uint8_t* at, size_t length)
{
    if (!file.map || length == 0 || at < file.data || at + length > file.data + file.size)
        return;
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t from = ((uintptr_t)at + page - 1) & ~(page - 1);
    const uintptr_t to = ((uintptr_t)at + length) & ~(page - 1);
    if (to > from)
        madvise((void*)from, to - from, MADV_DONTNEED);
}

// The check that every memo of a string column ends in a zero byte, read
// from the mapped file with pread a stretch at a time into a buffer of its
// own: the pages of the mapping stay as they are, unmapped, rather than
// each being mapped for one byte and given back again (see
// ReleaseMappedPages), which costs the system more than copying the page.
// 1 when they all do, 0 when one does not, -1 when this way does not serve
// (no mapped file, a read failed, or memos not in the order of their
// places, for which the stretches would be read again and again): then
// the mapping is read.
int MemoEndsRead(const Ctx& ctx, const Loc* memo, uint32_t rows)
{
    const FileData& file = *ctx.file;
    if (!file.map || file.fd < 0)
        return -1;
    const size_t stretch = (size_t)256 << 10;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[stretch]);
    uint64_t from = 0, to = 0;      // the stretch in the buffer, from the state's base
    for (uint32_t r = 0; r < rows; ++r) {
        if (memo[r].size == 0)
            continue;
        const uint64_t last = (uint64_t)memo[r].pos + memo[r].size - 1;
        if (last >= to) {
            if (last < from)
                return -1;
            from = last & ~(uint64_t)4095;
            to = std::min<uint64_t>(from + stretch, ctx.length);
            if (!ReadMapped(file, ctx.At(0) + from, (size_t)(to - from), buf.get()))
                return -1;
        } else if (last < from) {
            return -1;
        }
        if (buf[last - from] != 0)
            return 0;
    }
    return 1;
}

} // namespace

void StringColumn::Prepare() const
{
    std::lock_guard<std::mutex> guard(PrepareLock(this));
    if (m_Ready.load(std::memory_order_relaxed))
        return;
    bool ok = true;
    const char* why = "its sizes, items or memo table do not match its data";
    if (m_Ctx && m_Loc[0].size > 0 && m_Rows > 0) {
        const Loc& sizes = m_Loc[1];
        int w = WidthOf((uint32_t)m_Rows, sizes.size);
        const uint8_t* data = m_Ctx->At(m_Loc[0].pos);
        if (w < 0 || sizes.size == 0) {
            ok = false;
        } else if (m_Kind == 'S' && data[m_Loc[0].size - 1] != 0) {
            // read here rather than at open, which touches no column's bytes
            ok = false;
            why = "an unterminated string";
        } else {
            StoredItems items = ReadStoredItems(*m_Ctx, m_Loc[0], sizes, nullptr);
            PodVector<uint32_t> off;
            off.resize_for_overwrite((size_t)m_Rows + 1);    // every one is set, or it goes
            uint32_t* o = off.data();
            ok = WalkSizes(items.sizes, w, m_Ctx->bigEndian, (uint32_t)m_Rows, items.data, m_Loc[0].size,
                           m_Kind == 'S', [o](uint32_t i, uint32_t at, uint32_t) { o[i] = at; });
            if (ok) {
                o[m_Rows] = m_Loc[0].size;
                m_Off.swap(off);
                m_Data = items.data;
                m_StoredLargestRows = 0;   // not yet known
            }
        }
    }
    if (ok && m_Ctx && m_Loc[2].size > 0 && m_Rows > 0) {
        // every row finds its memo at once
        PodVector<Loc> at;
        at.resize((size_t)m_Rows);
        Loc* a = at.data();
        bool any = false;
        uint32_t first = UINT32_MAX, end = 0;
        uint64_t bytes = 0;
        // the memos' final zero bytes are read below, where they are read from
        ok = WalkMemoTable(*m_Ctx, m_Loc[2], (uint32_t)m_Rows, m_Kind == 'S', [&](uint32_t row, const Loc& item) {
            a[row] = item;
            any = true;
            if (item.size) {
                first = std::min(first, item.pos);
                end = std::max(end, item.pos + item.size);
                bytes += item.size;
            }
        }, false);
        const uint8_t* base = m_Ctx->At(0);
        const int read = ok && m_Kind == 'S' && bytes > 0 ? MemoEndsRead(*m_Ctx, a, (uint32_t)m_Rows) : -1;
        if (read >= 0) {
            ok = read == 1;
        } else {
            // A commit writes a column's memos one after another: their
            // pages are mapped in one call, as its other items' are.
            if (ok && bytes > 0 && (uint64_t)(end - first) <= bytes + bytes / 8 + 65536)
                PrefaultRead(base + first, end - first);
            if (ok && m_Kind == 'S') {
                for (uint32_t r = 0; r < (uint32_t)m_Rows && ok; ++r)
                    ok = a[r].size == 0 || base[a[r].pos + a[r].size - 1] == 0;
                if (ok && bytes > 0)
                    ReleaseMappedPages(*m_Ctx->file, m_Ctx->At(first), end - first);
            }
        }
        if (ok && any) {
            m_MemoAt.swap(at);
            m_MemoBase = base;
        }
    }
    if (!ok) {
        m_Off.Release();
        m_Data = nullptr;
        m_MemoAt.Release();
        m_Damaged = true;
        m_Ctx->file->NoteDamage(std::string("damaged string column: ") + why);
    }
    if (m_Off.empty())
        m_Data = nullptr;
    if (m_Data && !m_Apart && m_Kind == 'S')
        m_InPlaceRows.store(m_Rows, std::memory_order_release);
    m_Ready.store(true, std::memory_order_release);
}

void StringColumn::OwnedItem(int row, const uint8_t*& data, uint32_t& size) const
{
    const uint32_t ref = m_Ref[(size_t)row];
    if (ref) {
        data = m_Arena.Item(ref, size);
    } else {
        data = nullptr;
        size = 0;
    }
}

void StringColumn::ChangedItem(int row, const uint8_t*& data, uint32_t& size) const
{
    if (m_Owned)
        OwnedItem(row, data, size);
    else if (IsPatched((uint32_t)row))
        PatchItem((uint32_t)row, data, size);
    else
        StoredItem(row, data, size);
}

void StringColumn::PatchItem(uint32_t row, const uint8_t*& data, uint32_t& size) const
{
    const uint32_t ref = m_Patches[PatchAt(row)].second;
    if (ref) {
        data = m_Arena.Item(ref, size);
    } else {
        data = nullptr;
        size = 0;
    }
}

size_t StringColumn::PatchAt(uint32_t row) const
{
    auto it = std::lower_bound(m_Patches.begin(), m_Patches.end(), row,
                               [](const std::pair<uint32_t, uint32_t>& p, uint32_t r) { return p.first < r; });
    return (size_t)(it - m_Patches.begin());
}

bool StringColumn::CanPatch() const
{
    return ::mk4test::Patching() && m_Rows >= kPatchFrom && m_Ready.load(std::memory_order_acquire) && !m_Damaged
           && m_Data && m_MemoAt.empty() && m_Ctx;
}

void StringColumn::Patch(uint32_t row, const uint8_t* data, uint32_t size)
{
    // The source may be an item of this column: the arena copies it first
    // when its chunk would move.
    const uint32_t ref = m_Arena.Add(data, size);
    if (!m_Patched) {
        m_PatchBits.assign(((size_t)m_Rows + 63) / 64, 0);
        m_Patched = m_Apart = true;
        m_InPlaceRows.store(0, std::memory_order_relaxed);
    }
    m_Dirty = true;
    if (IsPatched(row)) {
        auto& p = m_Patches[PatchAt(row)];
        uint32_t n = 0;
        if (p.second)
            m_Arena.Item(p.second, n);
        m_Garbage += n;
        p.second = ref;
    } else {
        m_Patches.insert(m_Patches.begin() + (long)PatchAt(row), {row, ref});
        m_PatchBits[row >> 6] |= (uint64_t)1 << (row & 63);
    }
    // Past a few changed rows (or a changed row changed again and again),
    // reading every row's item from memory is as cheap as looking each one
    // up among the changed.
    if (m_Patches.size() > std::max<size_t>(64, (size_t)m_Rows / 64) || m_Garbage > (1u << 20))
        MakeOwned();
}

void StringColumn::DropPatches()
{
    m_Patched = false;
    m_Apart = m_Owned;
    m_Patches.clear();
    m_Patches.shrink_to_fit();
    m_PatchBits.Release();
}

void StringColumn::FindStoredLargest() const
{
    // once for the stored form, at its first write with changed items:
    // readers need not pay for it
    uint32_t largest = 0, count = 0;
    for (uint32_t i = 0; i < (uint32_t)m_Rows; ++i) {
        const uint32_t n = m_Off[i + 1] - m_Off[i];
        if (n > largest) {
            largest = n;
            count = 0;
        }
        count += n == largest;
    }
    m_StoredLargest = largest;
    m_StoredLargestRows = count;
}

bool StringColumn::StoredRunsWritable() const
{
    if (!m_Patched || !m_Data || !m_MemoAt.empty())
        return false;
    if (m_StoredLargestRows == 0)
        FindStoredLargest();
    return !MemoRule(m_StoredLargest, (uint32_t)m_Rows);
}

uint32_t StringColumn::LargestKept() const
{
    uint32_t changed = 0;
    for (const auto& p : m_Patches)
        changed += m_Off[p.first + 1] - m_Off[p.first] == m_StoredLargest;
    if (changed < m_StoredLargestRows)
        return m_StoredLargest;
    uint32_t largest = 0, from = 0;
    auto scan = [&](uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            largest = std::max(largest, m_Off[i + 1] - m_Off[i]);
    };
    for (const auto& p : m_Patches) {
        scan(p.first);
        from = p.first + 1;
    }
    scan((uint32_t)m_Rows);
    return largest;
}

void StringColumn::AppendAll(ItemArena& arena, RefList& ref) const
{
    ref.assign((size_t)m_Rows);
    if (!m_Owned && m_Data && m_MemoAt.empty() && m_Ready.load(std::memory_order_acquire)) {
        // the stored form, read straight from its offsets, with the changed
        // items in their places
        arena.Reserve((uint64_t)m_Off[m_Rows] + (uint64_t)m_Rows + (m_Patched ? m_Arena.Bytes() : 0));
        uint32_t from = 0;
        auto stored = [&](uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                const uint32_t a = m_Off[i], b = m_Off[i + 1];
                if (b > a)
                    ref.Set((size_t)i, arena.Add(m_Data + a, b - a));
            }
        };
        if (m_Patched) {
            for (const auto& p : m_Patches) {
                stored(p.first);
                uint32_t n = 0;
                const uint8_t* d = p.second ? m_Arena.Item(p.second, n) : nullptr;
                if (n)
                    ref.Set((size_t)p.first, arena.Add(d, n));
                from = p.first + 1;
            }
        }
        stored((uint32_t)m_Rows);
        return;
    }
    for (int i = 0; i < m_Rows; ++i) {
        const uint8_t* d;
        uint32_t n;
        GetItem(i, d, n);
        ref.Set((size_t)i, arena.Add(d, n));
    }
}

void StringColumn::MakeOwned()
{
    if (m_Owned)
        return;
    m_InPlaceRows.store(0, std::memory_order_relaxed);
    if (!m_Ready.load(std::memory_order_acquire)) {
        if (OwnStored())
            return;
        Prepare();
    }
    if (m_Data || !m_MemoAt.empty())
        Compact();
    else
        m_Ref.assign((size_t)m_Rows);
    DropPatches();
    m_Owned = m_Apart = true;
    m_Off.Release();
    m_MemoAt.Release();
    m_Data = nullptr;
}

// A column changed before it is read (an edit of a few rows, the usual
// case) goes from its stored bytes into the arena in one pass over its
// sizes, without the offsets of every row that a reader needs. A column
// with memos, or one found damaged, takes the way through Prepare, which
// notes the damage.
bool StringColumn::OwnStored()
{
    if (!m_Ctx || m_Rows <= 0 || m_Loc[0].size == 0 || m_Loc[2].size > 0)
        return false;
    const int w = WidthOf((uint32_t)m_Rows, m_Loc[1].size);
    const uint8_t* data = m_Ctx->At(m_Loc[0].pos);
    if (w <= 0 || m_Loc[1].size == 0 || (m_Kind == 'S' && data[m_Loc[0].size - 1] != 0))
        return false;
    // The stored bytes are needed only until they are in the arena.
    thread_local std::vector<uint8_t> scratch;
    const StoredItems items = ReadStoredItems(*m_Ctx, m_Loc[0], m_Loc[1], &scratch);
    ItemArena arena;
    RefList ref;
    ref.assign((size_t)m_Rows);
    arena.Reserve((uint64_t)m_Loc[0].size + (uint64_t)m_Rows);
    const uint8_t* from = items.data;
    const bool ok = WalkSizes(items.sizes, w, m_Ctx->bigEndian, (uint32_t)m_Rows, from, m_Loc[0].size,
                              m_Kind == 'S', [&](uint32_t i, uint32_t at, uint32_t n) {
                                  if (n)
                                      ref.Set(i, arena.Add(from + at, n));
                              });
    if (!ok)
        return false;
    m_Ref.swap(ref);
    m_Arena = std::move(arena);
    m_Garbage = 0;
    m_Owned = m_Apart = true;
    m_Ready.store(true, std::memory_order_release);
    return true;
}

void StringColumn::Change()
{
    if (!m_Owned && !m_Ready.load(std::memory_order_acquire) && OwnStored())
        return;
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if (m_Damaged && !m_Owned)
        m_Ctx->file->lost = true;
    MakeOwned();
}

void StringColumn::Compact()
{
    ItemArena arena;
    RefList ref;
    AppendAll(arena, ref);
    m_Ref.swap(ref);
    m_Arena = std::move(arena);
    m_Garbage = 0;
}

void StringColumn::SetItem(int row, const uint8_t* data, uint32_t size)
{
    if ((unsigned)row >= (unsigned)m_Rows)
        return;
    const uint8_t* cur;
    uint32_t curSize;
    // A column not yet read that cannot hold a changed item over its stored
    // form is taken into memory before its item is compared: reading it
    // first would decode every row's place for nothing.
    if (!m_Owned && !m_Ready.load(std::memory_order_acquire) && !(::mk4test::Patching() && m_Rows >= kPatchFrom))
        OwnStored();
    if (m_Owned)
        OwnedItem(row, cur, curSize);   // the usual case, without the checks of GetItem
    else
        GetItem(row, cur, curSize);
    if (curSize == size && (size == 0 || memcmp(cur, data, size) == 0))
        return;
    if (!m_Owned && CanPatch()) {
        Patch((uint32_t)row, data, size);
        return;
    }
    // The source may be an item of this column: the arena copies it first
    // when its chunk would move, and compaction comes after.
    if (!m_Owned)
        Change();
    m_Garbage += curSize;
    m_Ref.Set((size_t)row, m_Arena.Add(data, size));
    m_Dirty = true;
    if (m_Garbage > (1u << 20) && m_Garbage > m_Arena.Bytes() / 2)
        Compact();
}

void StringColumn::SetString(int row, const char* text)
{
    if (m_Kind == 'S') {
        size_t n = text ? strlen(text) : 0;
        SetItem(row, (const uint8_t*)text, n ? (uint32_t)n + 1 : 0);
    } else {
        SetItem(row, (const uint8_t*)text, text ? (uint32_t)strlen(text) : 0);
    }
}

void StringColumn::InsertRows(int at, int count)
{
    if (!m_Owned && m_Loc[0].size == 0 && m_Loc[2].size == 0) {
        // all empty before and after: the stored group stays valid
        m_Rows += count;
        return;
    }
    Change();
    m_Ref.insert((size_t)at, (size_t)count);
    m_Rows += count;
    m_Dirty = true;
}

void StringColumn::RemoveRows(int at, int count)
{
    if (!m_Owned && m_Loc[0].size == 0 && m_Loc[2].size == 0) {
        m_Rows -= count;
        return;
    }
    Change();
    for (int i = at; i < at + count; ++i) {
        const uint8_t* d;
        uint32_t n;
        GetItem(i, d, n);
        m_Garbage += n;
    }
    m_Ref.erase((size_t)at, (size_t)count);
    m_Rows -= count;
    m_Dirty = true;
}

void StringColumn::CopyValue(int row, const Column& src, int srcRow)
{
    const uint8_t* d;
    uint32_t n;
    static_cast<const StringColumn&>(src).GetItem(srcRow, d, n);
    SetItem(row, d, n);
}

void StringColumn::AppendValue(const Column& src, int srcRow)
{
    if (!m_Owned || m_Rows == INT_MAX) {
        Column::AppendValue(src, srcRow);
        return;
    }
    const StringColumn& from = static_cast<const StringColumn&>(src);
    const uint8_t* d;
    uint32_t n;
    if (from.m_Owned && (unsigned)srcRow < (unsigned)from.m_Rows) {
        // the usual case, a row being built: its item read in place
        const uint32_t ref = from.m_Ref[(size_t)srcRow];
        n = 0;
        d = ref ? from.m_Arena.Item(ref, n) : nullptr;
    } else {
        from.GetItem(srcRow, d, n);
    }
    m_Ref.push_back(n ? m_Arena.Add(d, n) : 0);
    ++m_Rows;
    m_Dirty = true;
}

bool StringColumn::SameValue(int row, const Column& other, int otherRow) const
{
    const uint8_t *a, *b;
    uint32_t na, nb;
    GetItem(row, a, na);
    static_cast<const StringColumn&>(other).GetItem(otherRow, b, nb);
    if (m_Kind == 'S') {
        // a lone zero byte is the empty string as well
        if (na == 1 && a[0] == 0)
            na = 0;
        if (nb == 1 && b[0] == 0)
            nb = 0;
    }
    return na == nb && (na == 0 || memcmp(a, b, na) == 0);
}

bool StringColumn::Reuse()
{
    if (m_Ctx || m_Rows != 1)
        return false;
    if (m_Owned) {
        m_Ref.Set(0, 0);
        m_Arena.Reset();
        m_Garbage = 0;
    }
    m_Dirty = false;
    return true;
}

std::unique_ptr<Column> StringColumn::Detached() const
{
    auto col = std::make_unique<StringColumn>(m_Kind);
    col->m_Rows = m_Rows;
    col->m_Owned = col->m_Apart = true;
    if (m_Owned && m_Garbage == 0) {
        col->m_Arena = ItemArena(m_Arena);
        col->m_Ref = m_Ref;
    } else {
        AppendAll(col->m_Arena, col->m_Ref);
    }
    return col;
}

void StringColumn::Detach()
{
    if (m_Rows > 0 && (m_Loc[0].size > 0 || m_Loc[2].size > 0))
        MakeOwned();
    m_Ctx.reset();
    m_InFile = false;
    m_Ready.store(true);
}

bool StringColumn::ProduceData(const std::function<bool(const uint8_t*, size_t)>& out) const
{
    // Gathered into blocks, so that the writer is called once a block
    // rather than once an item.
    const uint32_t rows = (uint32_t)m_Rows;
    if (StoredRunsWritable()) {
        // the stored bytes between the changed items as they are
        uint32_t from = 0;
        auto stored = [&](uint32_t to) {
            const uint32_t a = m_Off[from], b = m_Off[to];
            return b == a || out(m_Data + a, b - a);
        };
        for (const auto& p : m_Patches) {
            if (!stored(p.first))
                return false;
            uint32_t n = 0;
            const uint8_t* d = p.second ? m_Arena.Item(p.second, n) : nullptr;
            if (n && !MemoRule(n, rows) && !out(d, n))
                return false;
            from = p.first + 1;
        }
        return stored(rows);
    }
    uint8_t block[32768];
    size_t used = 0;
    bool ok = true;
    EachItem(0, rows, [&](uint32_t, const uint8_t* d, uint32_t n) {
        if (!n || MemoRule(n, rows) || !ok)
            return;
        if (used + n > sizeof block) {
            if (used && !out(block, used)) {
                ok = false;
                return;
            }
            used = 0;
            if (n > sizeof block) {
                ok = out(d, n);
                return;
            }
        }
        if (n <= 16)
            CopyShort(block + used, d, n);
        else
            memcpy(block + used, d, n);
        used += n;
    });
    return ok && (!used || out(block, used));
}

namespace {

// The data of a changed string column, gathered from its arena as it is
// written. The column outlives the sink, unchanged until the write is done.
struct StringData : Producer {
    const StringColumn* column;
    explicit StringData(const StringColumn* c) : column(c) {}
    bool Produce(const std::function<bool(const uint8_t*, size_t)>& out) const override { return column->ProduceData(out); }
};

// The sizes of a string column's items that are not memos, packed at the
// given width in the given byte order, as the column is written.
struct StringSizes : Producer {
    const StringColumn* column;
    int width;
    bool bigEndian;
    StringSizes(const StringColumn* c, int w, bool big) : column(c), width(w), bigEndian(big) {}
    bool Produce(const std::function<bool(const uint8_t*, size_t)>& out) const override
    {
        return column->ProduceSizes(width, bigEndian, out);
    }
};

} // namespace

bool StringColumn::ProduceSizes(int width, bool bigEndian, const std::function<bool(const uint8_t*, size_t)>& out) const
{
    const size_t rows = (size_t)m_Rows;
    if (!width || !rows)
        return true;
    // The stored sizes as they are, the changed rows' put over them, when
    // they are packed as these are to be.
    const bool swap = bigEndian != NativeBigEndian() && width >= 16;
    const bool stored = StoredRunsWritable() && m_Loc[1].size == SizeFor(width, (uint32_t)rows)
                        && WidthOf((uint32_t)rows, m_Loc[1].size) == width && (width == 8 || m_Ctx->bigEndian == bigEndian);
    // whole bytes of rows at a time
    const size_t perBlock = 65536 * 8 / (size_t)width;
    std::vector<uint8_t> block(65536);
    auto patch = m_Patches.begin();
    for (size_t at = 0; at < rows; at += perBlock) {
        const size_t n = std::min(perBlock, rows - at);
        const size_t bytes = (n * (size_t)width + 7) / 8;
        uint8_t* packed = block.data();
        const int w = width;
        if (stored) {
            memcpy(packed, m_Ctx->At(m_Loc[1].pos) + at * (size_t)w / 8, bytes);
            // the bits past the last row are zero, as they are written
            const unsigned tail = (unsigned)((n * (size_t)w) % 8);
            if (tail)
                packed[bytes - 1] &= (uint8_t)((1u << tail) - 1);
            for (; patch != m_Patches.end() && patch->first < at + n; ++patch) {
                uint32_t size = 0;
                if (patch->second)
                    m_Arena.Item(patch->second, size);
                if (size && MemoRule(size, (uint32_t)rows))
                    size = 0;
                const size_t row = patch->first - at;
                PutPacked(packed, w, row, (int32_t)size);
                if (swap)
                    std::reverse(packed + row * (size_t)w / 8, packed + (row + 1) * (size_t)w / 8);
            }
        } else {
            std::fill(block.begin(), block.end(), 0);
            EachItem((uint32_t)at, (uint32_t)(at + n), [&](uint32_t row, const uint8_t*, uint32_t size) {
                if (size && MemoRule(size, (uint32_t)rows))
                    size = 0;
                PutPacked(packed, w, row - at, (int32_t)size);
            });
            if (swap) {
                const size_t wb = (size_t)width / 8;
                for (size_t b = 0; b + wb <= bytes; b += wb)
                    std::reverse(block.begin() + (long)b, block.begin() + (long)(b + wb));
            }
        }
        if (!out(block.data(), bytes))
            return false;
    }
    return true;
}

void StringColumn::Encode(Sink& sink, std::string& entry)
{
    if (sink.reuse && m_InFile && !m_Dirty) {
        sink.Keep(m_Loc[0]);
        sink.Keep(m_Loc[1]);
        sink.Keep(m_Loc[2]);
        if (m_Loc[2].size && !m_KeepMemoValid) {
            std::vector<std::pair<int, Loc>> memo;
            m_KeepMemo.clear();
            if (ParseMemoTable(*m_Ctx, m_Loc[2], (uint32_t)m_Rows, m_Kind == 'S', memo))
                for (auto& m : memo)
                    m_KeepMemo.push_back(m.second);
            m_KeepMemoValid = true;
        }
        if (m_Loc[2].size)
            for (const Loc& l : m_KeepMemo)
                sink.Keep(l);
        m_NewMemo = m_KeepMemo;
        m_NewLoc[0] = m_Loc[0];
        m_NewLoc[1] = m_Loc[1];
        m_NewLoc[2] = m_Loc[2];
        PutLoc(entry, m_Loc[0]);
        if (m_Loc[0].size)
            PutLoc(entry, m_Loc[1]);
        PutLoc(entry, m_Loc[2]);
        return;
    }
    Loc data, sizes, memoLoc;
    std::string memoTable;
    m_NewMemo.clear();
    const bool sameOrder = m_Loc[1].size == 0 || WidthOf((uint32_t)m_Rows, m_Loc[1].size) <= 8 || (m_Ctx && m_Ctx->bigEndian == sink.bigEndian);
    // Stored bytes copied as they are into a large storage need not be read
    // first: they are checked where they are read, as in the file. Only the
    // memo table is needed, to place the memos anew.
    std::vector<std::pair<int, Loc>> memo;
    const bool unread = !m_Ready.load(std::memory_order_acquire);
    const bool asStored = !m_Owned && !m_Dirty && m_Ctx && sameOrder;
    if (unread && asStored && m_Ctx->length > kFullCheckLimit && ParseMemoTable(*m_Ctx, m_Loc[2], (uint32_t)m_Rows, m_Kind == 'S', memo)) {
        // read below from the memo list just parsed
    } else {
        if (unread)
            Prepare();
        if (asStored && !m_Damaged && m_Loc[2].size)
            ParseMemoTable(*m_Ctx, m_Loc[2], (uint32_t)m_Rows, m_Kind == 'S', memo);
    }
    if (m_Damaged && !m_Owned)
        m_Ctx->file->lost = true;
    if ((m_Owned || m_Patched) && m_Arena.Full()) {
        sink.failed = true;
        sink.error = "storage would exceed 2 GB";
    }
    if (asStored && !m_Damaged) {
        // Unchanged since loading: copy the stored bytes as they are.
        uint32_t prev = 0;
        for (auto& m : memo) {
            Loc item = m.second;
            uint32_t pos = item.size ? sink.Place(m_Ctx->At(item.pos), item.size, m_Ctx->file) : 0;
            if (item.size)
                m_NewMemo.push_back(Loc{item.size, pos});
            PutVarint(memoTable, (uint32_t)m.first - prev);
            PutVarint(memoTable, item.size);
            if (item.size)
                PutVarint(memoTable, pos);
            prev = (uint32_t)m.first + 1;
        }
        if (m_Loc[0].size) {
            data.size = m_Loc[0].size;
            data.pos = sink.Place(m_Ctx->At(m_Loc[0].pos), data.size, m_Ctx->file);
            sizes.size = m_Loc[1].size;
            sizes.pos = sink.Place(m_Ctx->At(m_Loc[1].pos), sizes.size, m_Ctx->file);
        }
    } else {
        uint32_t prev = 0;
        uint64_t total = 0;
        int width = 0;
        std::shared_ptr<const void> keep = m_Owned || !m_Ctx ? nullptr : m_Ctx->file;
        auto each = [&](uint32_t i, const uint8_t* d, uint32_t n) {
            if (n && MemoRule(n, (uint32_t)m_Rows)) {
                uint32_t pos = sink.Place(d, n, keep);
                m_NewMemo.push_back(Loc{n, pos});
                PutVarint(memoTable, i - prev);
                PutVarint(memoTable, n);
                PutVarint(memoTable, pos);
                prev = i + 1;
                return;
            }
            width = Wider(width, (int32_t)n);
            total += n;
        };
        if (StoredRunsWritable()) {
            // Only the changed items can be memos; the stored ones count by
            // their total and the largest of those kept.
            total = m_Off[m_Rows];
            for (const auto& p : m_Patches) {
                total -= m_Off[p.first + 1] - m_Off[p.first];
                uint32_t n = 0;
                const uint8_t* d = p.second ? m_Arena.Item(p.second, n) : nullptr;
                each(p.first, d, n);
            }
            width = Wider(width, (int32_t)LargestKept());
        } else {
            EachItem(0, (uint32_t)m_Rows, each);
        }
        if (total > 0x7fffffffu) {
            sink.failed = true;
            sink.error = "storage would exceed 2 GB";
            total = 0;
        }
        if (total > 0) {
            data.size = (uint32_t)total;
            if (m_Owned || m_Patched) {
                data.pos = sink.PlaceProduced(data.size, std::make_shared<StringData>(this));
            } else {
                // items read from other stored bytes: gathered now
                auto bytes = std::make_shared<std::string>();
                bytes->reserve(total);
                ProduceData([&](const uint8_t* d, size_t n) {
                    bytes->append((const char*)d, n);
                    return true;
                });
                data.pos = sink.Place((const uint8_t*)bytes->data(), data.size, bytes);
            }
            sizes.size = SizeFor(width, (uint32_t)m_Rows);
            auto sizesOf = std::make_shared<StringSizes>(this, width, sink.bigEndian);
            if ((m_Owned || m_Patched) && sizes.size >= (1u << 16)) {
                sizes.pos = sink.PlaceProduced(sizes.size, sizesOf);
            } else {
                std::string enc;
                enc.reserve(sizes.size);
                sizesOf->Produce([&](const uint8_t* d, size_t n) {
                    enc.append((const char*)d, n);
                    return true;
                });
                enc.resize(sizes.size, '\0');     // the short forms of up to four rows
                sizes = PlaceOwned(sink, std::move(enc));
            }
        }
    }
    if (!memoTable.empty())
        memoLoc = PlaceOwned(sink, std::move(memoTable));
    m_NewLoc[0] = data;
    m_NewLoc[1] = sizes;
    m_NewLoc[2] = memoLoc;
    PutLoc(entry, data);
    if (data.size)
        PutLoc(entry, sizes);
    PutLoc(entry, memoLoc);
}

void StringColumn::Committed()
{
    // The bytes just written are not readable through the old mapping, so a
    // column read from the file keeps reading its old (still live) bytes only
    // when it was not rewritten; rewritten columns are owned in memory.
    if (!m_Owned && m_InFile && !m_Dirty) {
        // kept in place
    } else if (!m_Owned) {
        MakeOwned();
    }
    m_Loc[0] = m_NewLoc[0];
    m_Loc[1] = m_NewLoc[1];
    m_Loc[2] = m_NewLoc[2];
    m_KeepMemo = m_NewMemo;
    m_KeepMemoValid = true;
    m_InFile = true;
    m_Dirty = false;
}

} // namespace mk4
