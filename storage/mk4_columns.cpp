// Column kinds of the storage library: how each reads its stored bytes lazily,
// keeps changed values in memory and writes itself back.
#include "storage/mk4_impl.h"

#include <algorithm>
#include <climits>

namespace mk4 {

namespace {

// Striped locks for the one-time decoding of columns read by several threads.
std::mutex& PrepareLock(const void* column)
{
    static std::mutex locks[64];
    return locks[((uintptr_t)column >> 6) % 64];
}

int32_t ReadInt(const uint8_t* p, int width, bool big, uint32_t row)
{
    switch (width) {
    case 0: return 0;
    case 1: return (p[row >> 3] >> (row & 7)) & 1;
    case 2: return (p[row >> 2] >> ((row & 3) * 2)) & 3;
    case 4: return (p[row >> 1] >> ((row & 1) * 4)) & 15;
    case 8: return (int8_t)p[row];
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

// The memo table of a stored string column, as (row, location) pairs.
bool ParseMemoTable(const Ctx& ctx, const Loc& loc, uint32_t rows, bool isString, std::vector<std::pair<int, Loc>>& out)
{
    out.clear();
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
            if (isString && ctx.At(item.pos)[item.size - 1] != 0)
                return false;
        }
        out.emplace_back((int)row, item);
        ++row;
    }
    return true;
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
        auto col = std::make_unique<StringColumn>(field.kind);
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
    m_Own = Values();
    m_Owned = true;
    m_P = (const uint8_t*)m_Own.data();
    m_Mode = 32;
}

void IntColumn::Set(int row, int32_t value)
{
    if ((unsigned)row >= (unsigned)m_Rows)
        return;
    if (!m_Owned) {
        if (Get(row) == value)
            return;
        MakeOwned();
    }
    m_Own[row] = value;
    m_Dirty = true;
}

void IntColumn::InsertRows(int at, int count)
{
    if (!m_Owned && m_Mode == 0) {
        m_Rows += count;
        return;
    }
    MakeOwned();
    InsertZeros(m_Own, at, count);
    m_Rows += count;
    m_P = (const uint8_t*)m_Own.data();
    m_Dirty = true;
}

void IntColumn::RemoveRows(int at, int count)
{
    if (!m_Owned && m_Mode == 0) {
        m_Rows -= count;
        return;
    }
    MakeOwned();
    m_Own.erase(m_Own.begin() + at, m_Own.begin() + at + count);
    m_Rows -= count;
    m_P = (const uint8_t*)m_Own.data();
    m_Dirty = true;
}

std::unique_ptr<Column> IntColumn::Detached() const
{
    auto col = std::make_unique<IntColumn>(m_Kind);
    col->m_Rows = m_Rows;
    if (m_Owned || m_Mode != 0) {
        col->m_Own = Values();
        col->m_Owned = true;
        col->m_P = (const uint8_t*)col->m_Own.data();
        col->m_Mode = 32;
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
    } else {
        std::string bytes;
        if (m_Owned) {
            EncodeInts(m_Own.data(), (uint32_t)m_Rows, sink.bigEndian, bytes);
        } else {
            std::vector<int32_t> values = Values();
            EncodeInts(values.data(), (uint32_t)m_Rows, sink.bigEndian, bytes);
        }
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

// ---------------------------------------------------------------- StringColumn

void StringColumn::Init(const CtxPtr& ctx, const Loc* locs, bool inFile)
{
    m_Ctx = ctx;
    m_Loc[0] = locs[0];
    m_Loc[1] = locs[1];
    m_Loc[2] = locs[2];
    m_InFile = inFile;
}

void StringColumn::Prepare() const
{
    std::lock_guard<std::mutex> guard(PrepareLock(this));
    if (m_Ready.load(std::memory_order_relaxed))
        return;
    bool ok = true;
    if (m_Ctx && m_Loc[0].size > 0 && m_Rows > 0) {
        const Loc& sizes = m_Loc[1];
        int w = WidthOf((uint32_t)m_Rows, sizes.size);
        const uint8_t* data = m_Ctx->At(m_Loc[0].pos);
        if (w < 0 || sizes.size == 0) {
            ok = false;
        } else {
            const uint8_t* sp = m_Ctx->At(sizes.pos);
            std::vector<uint32_t> off((size_t)m_Rows + 1);
            uint64_t sum = 0;
            bool isString = m_Kind == 'S';
            for (int i = 0; i < m_Rows; ++i) {
                off[i] = (uint32_t)sum;
                int32_t n = ReadInt(sp, w, m_Ctx->bigEndian, (uint32_t)i);
                if (n < 0) {
                    ok = false;
                    break;
                }
                sum += (uint32_t)n;
                if (sum > m_Loc[0].size) {
                    ok = false;
                    break;
                }
                if (isString && n > 0 && data[sum - 1] != 0) {
                    ok = false;
                    break;
                }
            }
            if (ok && sum != m_Loc[0].size)
                ok = false;
            if (ok) {
                off[m_Rows] = (uint32_t)sum;
                m_Off.swap(off);
                m_Data = data;
            }
        }
    }
    if (ok && m_Ctx && m_Loc[2].size > 0 && m_Rows > 0)
        ok = ParseMemoTable(*m_Ctx, m_Loc[2], (uint32_t)m_Rows, m_Kind == 'S', m_Memo);
    if (!ok) {
        m_Off.clear();
        m_Data = nullptr;
        m_Memo.clear();
        m_Damaged = true;
        m_Ctx->file->NoteDamage("damaged string column: its sizes, items or memo table do not match its data");
    }
    if (m_Off.empty())
        m_Data = nullptr;
    m_Ready.store(true, std::memory_order_release);
}

void StringColumn::FindMemo(int row, const uint8_t*& data, uint32_t& size) const
{
    auto it = std::lower_bound(m_Memo.begin(), m_Memo.end(), row,
                               [](const std::pair<int, Loc>& m, int r) { return m.first < r; });
    if (it != m_Memo.end() && it->first == row && it->second.size) {
        data = m_Ctx->At(it->second.pos);
        size = it->second.size;
    }
}

const uint8_t* StringColumn::Arena::Add(const uint8_t* data, uint32_t size)
{
    if (size == 0)
        return nullptr;
    bytes += size;
    if (size > 65536) {
        chunks.emplace_back(new uint8_t[size]);
        memcpy(chunks.back().get(), data, size);
        return chunks.back().get();
    }
    if (room - used < size) {
        room = std::max<size_t>(next, size);
        next = std::min<size_t>(next * 2, 1u << 20);
        chunks.emplace_back(new uint8_t[room]);
        current = chunks.back().get();
        used = 0;
    }
    uint8_t* at = current + used;
    memcpy(at, data, size);
    used += size;
    return at;
}

void StringColumn::AppendAll(Arena& arena, std::vector<const uint8_t*>& ptr, std::vector<uint32_t>& len) const
{
    ptr.resize((size_t)m_Rows);
    len.resize((size_t)m_Rows);
    for (int i = 0; i < m_Rows; ++i) {
        const uint8_t* d;
        uint32_t n;
        GetItem(i, d, n);
        ptr[i] = arena.Add(d, n);
        len[i] = n;
    }
}

void StringColumn::MakeOwned()
{
    if (m_Owned)
        return;
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    Compact();
    m_Owned = true;
    m_Off.clear();
    m_Off.shrink_to_fit();
    m_Memo.clear();
}

void StringColumn::Change()
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if (m_Damaged && !m_Owned)
        m_Ctx->file->lost = true;
    MakeOwned();
}

void StringColumn::Compact()
{
    Arena arena;
    std::vector<const uint8_t*> ptr;
    std::vector<uint32_t> len;
    AppendAll(arena, ptr, len);
    m_OwnPtr.swap(ptr);
    m_OwnLen.swap(len);
    m_Arena = std::move(arena);
    m_Garbage = 0;
}

void StringColumn::SetItem(int row, const uint8_t* data, uint32_t size)
{
    if ((unsigned)row >= (unsigned)m_Rows)
        return;
    const uint8_t* cur;
    uint32_t curSize;
    GetItem(row, cur, curSize);
    if (curSize == size && (size == 0 || memcmp(cur, data, size) == 0))
        return;
    // The source may be an item of this column: chunks do not move while
    // adding, and compaction comes after.
    Change();
    m_Garbage += m_OwnLen[row];
    m_OwnPtr[row] = m_Arena.Add(data, size);
    m_OwnLen[row] = size;
    m_Dirty = true;
    if (m_Garbage > (1u << 20) && m_Garbage > m_Arena.bytes / 2)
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
    m_OwnPtr.insert(m_OwnPtr.begin() + at, (size_t)count, nullptr);
    m_OwnLen.insert(m_OwnLen.begin() + at, (size_t)count, 0u);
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
    for (int i = at; i < at + count; ++i)
        m_Garbage += m_OwnLen[i];
    m_OwnPtr.erase(m_OwnPtr.begin() + at, m_OwnPtr.begin() + at + count);
    m_OwnLen.erase(m_OwnLen.begin() + at, m_OwnLen.begin() + at + count);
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

std::unique_ptr<Column> StringColumn::Detached() const
{
    auto col = std::make_unique<StringColumn>(m_Kind);
    col->m_Rows = m_Rows;
    col->m_Owned = true;
    AppendAll(col->m_Arena, col->m_OwnPtr, col->m_OwnLen);
    col->m_Ready.store(true);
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
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if (m_Damaged && !m_Owned)
        m_Ctx->file->lost = true;
    if (!m_Owned && !m_Dirty && m_Ctx && (m_Loc[1].size == 0 || WidthOf((uint32_t)m_Rows, m_Loc[1].size) <= 8 || m_Ctx->bigEndian == sink.bigEndian)) {
        // Unchanged since loading: copy the stored bytes as they are.
        if (!m_Ready.load(std::memory_order_acquire))
            Prepare();
        uint32_t prev = 0;
        for (auto& m : m_Memo) {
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
        if (m_Data) {
            data.size = m_Loc[0].size;
            data.pos = sink.Place(m_Data, data.size, m_Ctx->file);
            sizes.size = m_Loc[1].size;
            sizes.pos = sink.Place(m_Ctx->At(m_Loc[1].pos), sizes.size, m_Ctx->file);
        }
    } else {
        std::vector<int32_t> lengths((size_t)m_Rows);
        auto bytes = std::make_shared<std::string>();
        uint32_t prev = 0;
        uint64_t total = 0;
        for (int i = 0; i < m_Rows; ++i) {
            const uint8_t* d;
            uint32_t n;
            GetItem(i, d, n);
            if (n && MemoRule(n, (uint32_t)m_Rows)) {
                uint32_t pos = sink.Place(d, n, m_Owned ? nullptr : (m_Ctx ? m_Ctx->file : nullptr));
                m_NewMemo.push_back(Loc{n, pos});
                PutVarint(memoTable, (uint32_t)i - prev);
                PutVarint(memoTable, n);
                PutVarint(memoTable, pos);
                prev = (uint32_t)i + 1;
                n = 0;
            }
            lengths[i] = (int32_t)n;
            total += n;
        }
        bytes->reserve(total);
        for (int i = 0; i < m_Rows; ++i) {
            if (!lengths[i])
                continue;
            const uint8_t* d;
            uint32_t n;
            GetItem(i, d, n);
            bytes->append((const char*)d, n);
        }
        if (!bytes->empty()) {
            data.size = (uint32_t)bytes->size();
            data.pos = sink.Place((const uint8_t*)bytes->data(), data.size, bytes);
            std::string enc;
            EncodeInts(lengths.data(), (uint32_t)m_Rows, sink.bigEndian, enc);
            sizes = PlaceOwned(sink, std::move(enc));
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
