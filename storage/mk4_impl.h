// Internals of the storage library: structures, columns, views, the file
// reader and the writer. Nothing outside storage/ (and its tests) includes it.
#pragma once

#include "storage/mk4.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mk4 {

// ---------------------------------------------------------------- structures

struct Struct;
typedef std::shared_ptr<const Struct> StructPtr;

// A field's name as it is written (its case kept), interned for the
// process, so that fields are copied and moved as a pointer (rows being
// built pass theirs back and forth for every row).
class FieldName {
public:
    FieldName() : m_Text(Empty()) {}
    FieldName(const std::string& text) : m_Text(&Intern(text)) {}
    FieldName(const char* text) : m_Text(&Intern(text ? text : "")) {}
    const std::string& str() const { return *m_Text; }
    operator const std::string&() const { return *m_Text; }
    const char* c_str() const { return m_Text->c_str(); }
    bool empty() const { return m_Text->empty(); }
    bool operator==(const FieldName& other) const { return m_Text == other.m_Text; }
    bool operator!=(const FieldName& other) const { return m_Text != other.m_Text; }

private:
    static const std::string& Intern(const std::string& text);
    static const std::string* Empty();
    const std::string* m_Text;
};

struct Field {
    FieldName name;
    int id = -1;        // process-wide property id of the name
    char kind = 'S';    // one of I L F D S B V (the library's own letters)
    StructPtr sub;      // kind V only
};

// An immutable list of fields; views share it until their structure changes.
struct Struct {
    std::vector<Field> fields;
    int Find(int id) const;
};

StructPtr EmptyStruct();
// Parses a list of fields ("a:I,b[c:S]"), optionally inside one pair of
// brackets, with the given letters for integer and string columns.
bool ParseStruct(const std::string& text, char intLetter, char stringLetter, StructPtr& out, std::string& error);
std::string DescribeStruct(const Struct& st, char intLetter, char stringLetter);
bool SameStruct(const Struct& a, const Struct& b);    // names compared without case
StructPtr AddField(const StructPtr& st, const Field& field);

int PropertyId(const char* name);
const char* PropertyName(int id);
int PropertyCount();

// ---------------------------------------------------------------- file bytes

// Bytes of a mapped file or of a loaded stream; columns read from it keep it
// alive. Damage found while decoding columns lazily is noted here.
struct FileData {
    const uint8_t* data = nullptr;
    size_t size = 0;
    void* map = nullptr;            // munmap on destruction when set
    int fd = -1;                    // the mapped file, read-only; closed on destruction
    std::vector<uint8_t> own;       // or the bytes themselves
    std::mutex damageLock;
    std::string damage;
    // A column found damaged was changed: what it held is gone from memory.
    std::atomic<bool> lost{false};
    ~FileData();
    void NoteDamage(const std::string& what);
    // Reads the first and the last kEndBytes of a mapped file with pread,
    // which hold the header, the tails and usually the table of contents
    // (a table that reaches further is read with a pread of its own):
    // finding the state then touches no page of the mapping. A page touched
    // costs a fault, and the mapping's page tables are made and freed again,
    // far more than reading these few bytes (on a virtual machine most of
    // the time an open takes); nor does a file not in the page cache take a
    // fault that reads megabytes around it (the kernel's read-around of
    // mappings). The buffers are small for the same reason: each fresh page
    // of them costs a fault too, the most of a first open in a process.
    // Until ForgetEnds.
    static const size_t kEndBytes = 4096;
    void ReadEnds();
    void ForgetEnds();
    // Bytes [pos, pos + length) of the file: from the ends read, or else
    // through the mapping.
    const uint8_t* Peek(uint64_t pos, uint64_t length) const
    {
        if (pos + length <= front.size())
            return front.data() + pos;
        if (pos >= backAt && pos + length <= backAt + back.size())
            return back.data() + (pos - backAt);
        return data + pos;
    }
    std::vector<uint8_t> front, back;
    uint64_t backAt = 0;
};

// Where locations of one storage state resolve: base offset and length of
// the storage inside the file bytes, and its number byte order.
struct Ctx {
    std::shared_ptr<FileData> file;
    uint64_t base = 0;
    uint64_t length = 0;
    bool bigEndian = false;
    const uint8_t* At(uint32_t pos) const { return file->data + base + pos; }
};
typedef std::shared_ptr<const Ctx> CtxPtr;

// Storages up to this length are checked in full when opened; larger ones a
// column at a time, when it is first read.
const uint64_t kFullCheckLimit = 1u << 20;

struct Loc {
    uint32_t size = 0;
    uint32_t pos = 0;
};

bool NativeBigEndian();

// Bytes readers: bounded varint reading over [p, end).
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;
    uint32_t Varint()
    {
        // the usual cases, inline: numbers of one or two bytes
        if (ok && p < end) {
            if (p[0] >= 0x80)
                return (uint32_t)(*p++ & 0x7f);
            if (p[0] != 0 && p + 1 < end && p[1] >= 0x80) {
                const uint32_t v = (uint32_t)p[0] << 7 | (p[1] & 0x7f);
                p += 2;
                return v;
            }
            // and of three or four (file positions)
            if (p[0] != 0 && end - p >= 4 && p[1] < 0x80) {
                const uint32_t v = (uint32_t)p[0] << 14 | (uint32_t)p[1] << 7;
                if (p[2] >= 0x80) {
                    p += 3;
                    return v | (p[-1] & 0x7f);
                }
                if (p[3] >= 0x80) {
                    p += 4;
                    return v << 7 | (uint32_t)p[-2] << 7 | (p[-1] & 0x7f);
                }
            }
        }
        return SlowVarint();
    }
    Loc ReadLoc(const Ctx& ctx);
    uint32_t SlowVarint();  // any number, and the faults
};
void PutVarint(std::string& out, uint32_t value);
void PutLoc(std::string& out, const Loc& loc);

// Width in bits of an integer column of `rows` rows stored in `size` bytes, or
// -1 when no width fits.
int WidthOf(uint32_t rows, uint32_t size);
// Bytes an integer column of that width and row count is written with.
uint32_t SizeFor(int width, uint32_t rows);
int WidthNeeded(int32_t value);

// ---------------------------------------------------------------- columns

// Asks the kernel for the pages of a range at once (it may decline).
void PrefaultWrite(void* at, size_t length);
// The same for reading a range of a mapped file: one call maps what would
// take a fault every 64 KB, each far dearer than the call on a virtual
// machine.
void PrefaultRead(const void* at, size_t length);

// Large buffers (kLargeBuffer bytes and more) are mapped from the system
// rather than taken from the heap, in sizes of whole huge pages, and in huge
// pages where the system offers them. Fresh memory costs a fault the first
// time each of its pages is touched, which on a virtual machine is far more
// than writing the page (some 20 µs), so filling a 2 MB page at a time is
// what makes building large columns fast. Freed buffers go back at once:
// the heap would keep them and copy the next large ones into fresh pages.
const size_t kLargeBuffer = (size_t)1 << 21;
// Rounds up to whole huge pages.
inline size_t LargeRoom(size_t bytes)
{
    return (bytes + kLargeBuffer - 1) & ~(kLargeBuffer - 1);
}
// A buffer that grows past this many bytes as values are added one after
// another (a column filled row by row) is taken large at once: growing it
// on the heap up to kLargeBuffer would copy it at every doubling into fresh
// 4 KB pages, each a fault. Buffers made at their size stay on the heap
// below kLargeBuffer.
const size_t kGrownLarge = (size_t)1 << 20;
// `bytes` is a multiple of kLargeBuffer; null when the system refuses.
void* MapLarge(size_t bytes);
// Grows a mapped buffer, in place where the pages after it are free, else
// into a fresh mapping with `keep` bytes copied; null when the system
// refuses (the buffer is left as it was).
void* GrowLarge(void* p, size_t from, size_t to, size_t keep);
void UnmapLarge(void* p, size_t bytes);

// A growable array of plain values: small ones kept with malloc and realloc,
// large ones in mapped buffers. Elements added by resize and insert are zero.
template <class T>
class PodVector {
public:
    PodVector() = default;
    PodVector(const PodVector& other) { Append(other.m_Data, other.m_Size); }
    PodVector(PodVector&& other) noexcept { swap(other); }
    PodVector& operator=(PodVector other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodVector() { Free(); }
    void swap(PodVector& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Room, other.m_Room);
        std::swap(m_Faulted, other.m_Faulted);
        std::swap(m_Mapped, other.m_Mapped);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

    void resize(size_t n)
    {
        if (n > m_Size) {
            // the first room of an array, mapped, is zero already
            const bool fresh = m_Room == 0;
            Reserve(n);
            Fault(n);
            if (!(fresh && m_Mapped))
                memset((void*)(m_Data + m_Size), 0, (n - m_Size) * sizeof(T));
        }
        m_Size = n;
    }
    // As resize, the values left as they are: the caller sets every one.
    void resize_for_overwrite(size_t n)
    {
        if (n > m_Size) {
            Reserve(n);
            Fault(n);
        }
        m_Size = n;
    }
    void assign(size_t n, T value)
    {
        m_Size = 0;
        insert(0, n, value);
    }
    void insert(size_t at, size_t count, T value)
    {
        Reserve(m_Size + count);
        Fault(m_Size + count);
        if (at < m_Size)
            memmove((void*)(m_Data + at + count), (const void*)(m_Data + at), (m_Size - at) * sizeof(T));
        for (size_t i = 0; i < count; ++i)
            m_Data[at + i] = value;
        m_Size += count;
    }
    void push_back(T value)
    {
        // the usual case: room whose pages are in (or a small array)
        if (m_Size < m_Room && ((m_Size + 1) * sizeof(T) <= m_Faulted || m_Room * sizeof(T) < ((size_t)1 << 20))) {
            m_Data[m_Size++] = value;
            return;
        }
        insert(m_Size, 1, value);
    }
    void erase(size_t at, size_t count)
    {
        memmove((void*)(m_Data + at), (const void*)(m_Data + at + count), (m_Size - at - count) * sizeof(T));
        m_Size -= count;
    }
    void Append(const T* values, size_t n)
    {
        Reserve(m_Size + n);
        if (n)
            memcpy((void*)(m_Data + m_Size), (const void*)values, n * sizeof(T));
        m_Size += n;
    }
    // Gives the memory back.
    void Release()
    {
        Free();
        m_Data = nullptr;
        m_Size = m_Room = m_Faulted = 0;
        m_Mapped = false;
    }
    // Whether the values live in a mapped buffer.
    bool Mapped() const { return m_Mapped; }

private:
    void Reserve(size_t n)
    {
        if (n <= m_Room)
            return;
        size_t room = std::max<size_t>({n, m_Room * 2, 8});
        if (room > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        size_t bytes = room * sizeof(T);
        void* p;
        if (bytes >= kLargeBuffer || (m_Size > 0 && bytes >= kGrownLarge)) {
            bytes = LargeRoom(bytes);
            if (m_Mapped) {
                p = GrowLarge(m_Data, m_Room * sizeof(T), bytes, m_Size * sizeof(T));
            } else {
                p = MapLarge(bytes);
                if (p) {
                    if (m_Size)
                        memcpy(p, (const void*)m_Data, m_Size * sizeof(T));
                    free(m_Data);
                }
            }
            if (!p)
                throw std::bad_alloc();
            m_Mapped = true;
            room = bytes / sizeof(T);
        } else {
            p = realloc(m_Data, bytes);
            if (!p)
                throw std::bad_alloc();
        }
        m_Data = (T*)p;
        m_Room = room;
        m_Faulted = m_Size * sizeof(T);
    }
    void Free()
    {
        if (m_Mapped)
            UnmapLarge(m_Data, m_Room * sizeof(T));
        else
            free(m_Data);
    }
    // Brings in the pages of a large array a stretch ahead of its use, which
    // costs far less than a fault on each page.
    void Fault(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes <= m_Faulted || m_Room * sizeof(T) < ((size_t)1 << 20))
            return;
        const size_t stretch = (size_t)64 << 10, page = 4096;
        uintptr_t from = ((uintptr_t)m_Data + m_Faulted + page - 1) & ~(uintptr_t)(page - 1);
        uintptr_t to = ((uintptr_t)m_Data + std::min(m_Room * sizeof(T), bytes + stretch)) & ~(uintptr_t)(page - 1);
        if (to > from)
            PrefaultWrite((void*)from, (size_t)(to - from));
        m_Faulted = bytes + stretch;
    }
    T* m_Data = nullptr;
    size_t m_Size = 0, m_Room = 0;
    size_t m_Faulted = 0;   // bytes known to have their pages
    bool m_Mapped = false;  // by MapLarge, m_Room * sizeof(T) bytes
};


class SubColumn;
struct Sink;

// A column of one view instance: its stored location(s), read lazily, and
// an in-memory copy once it changed.
class Column {
public:
    explicit Column(char kind) : m_Kind(kind) {}
    virtual ~Column();
    char Kind() const { return m_Kind; }
    int Rows() const { return m_Rows; }

    virtual void InsertRows(int at, int count) = 0;
    virtual void RemoveRows(int at, int count) = 0;
    // Sets row `row` from row `srcRow` of a column of the same kind.
    virtual void CopyValue(int row, const Column& src, int srcRow) = 0;
    virtual bool SameValue(int row, const Column& other, int otherRow) const = 0;
    // A new in-memory column with the same values and no file references.
    virtual std::unique_ptr<Column> Detached() const = 0;
    // Loads everything into memory so the file may change under it.
    virtual void Detach() = 0;
    // Appends this column's group to `entry`, placing changed bytes through
    // the sink; reuse allows keeping unchanged columns where they are.
    virtual void Encode(Sink& sink, std::string& entry) = 0;
    // After a commit to the file: the column's bytes now sit where the last
    // Encode put them.
    virtual void Committed() = 0;
    // After a commit in which the column's view had no rows (nothing stored).
    void ResetStored()
    {
        m_InFile = false;
        m_Loc[0] = m_Loc[1] = m_Loc[2] = Loc();
    }
    virtual bool Dirty() const { return m_Dirty; }
    // Adds a row at the end holding row `srcRow` of a column of the same
    // kind that belongs to another view.
    virtual void AppendValue(const Column& src, int srcRow)
    {
        const int row = m_Rows;
        InsertRows(row, 1);
        CopyValue(row, src, srcRow);
    }
    // Resets the one row of a column made in memory to its default value,
    // keeping its buffers for another row; false when it cannot be.
    virtual bool Reuse() { return false; }

    static std::unique_ptr<Column> Create(const Field& field, int rows);
    // From a stored group; the caller has validated the locations.
    static std::unique_ptr<Column> FromFile(const Field& field, int rows, const CtxPtr& ctx, const Loc* locs, bool inFile);

    // The rows a read of a text takes in place from a string column's stored
    // form (StringColumn::InPlaceText), 0 when it cannot: one comparison
    // answers for the column's kind, its row count and its state.
    int InPlaceRows() const { return m_InPlaceRows.load(std::memory_order_acquire); }

protected:
    char m_Kind;
    int m_Rows = 0;
    mutable std::atomic<int> m_InPlaceRows{0};   // set by StringColumn alone
    bool m_Dirty = false;
    bool m_InFile = false;      // current bytes are those at m_Loc in the storage file
    CtxPtr m_Ctx;
    Loc m_Loc[3];
    Loc m_NewLoc[3];
};

// What the two fixed-width number columns share: one value of type T a row,
// read through Self::Get and written through Self::Set, and one stored group.
template <class Self, class T>
class NumberColumn : public Column {
public:
    explicit NumberColumn(char kind) : Column(kind) {}

    void CopyValue(int row, const Column& src, int srcRow) override
    {
        static_cast<Self*>(this)->Set(row, static_cast<const Self&>(src).Get(srcRow));
    }
    bool SameValue(int row, const Column& other, int otherRow) const override
    {
        return static_cast<const Self*>(this)->Get(row) == static_cast<const Self&>(other).Get(otherRow);
    }
    void Committed() override
    {
        // Bytes read in place stay readable only where they were kept: a
        // column copied elsewhere reads from memory from now on.
        if (!m_KeptInPlace && !m_Owned && m_P)
            static_cast<Self*>(this)->MakeOwned();
        m_Loc[0] = m_NewLoc[0];
        m_InFile = true;
        m_Dirty = false;
    }

protected:
    // Every row's value, read through Get.
    std::vector<T> Values() const
    {
        std::vector<T> values((size_t)m_Rows);
        for (int i = 0; i < m_Rows; ++i)
            values[i] = static_cast<const Self*>(this)->Get(i);
        return values;
    }
    // Leaves an unchanged stored group where it is; false when it must be
    // written anew.
    bool KeepStored(Sink& sink, std::string& entry);

    const uint8_t* m_P = nullptr;
    bool m_Owned = false;
    bool m_KeptInPlace = false;     // by the last Encode
};

// A value packed at a width of 0, 1, 2, 4, 8, 16 or 32 bits (the last two in
// the machine's byte order, or 116 and 132 for the other one).
inline int32_t Packed(const uint8_t* p, int mode, size_t row)
{
    switch (mode) {
    case 0: return 0;
    case 1: return (p[row >> 3] >> (row & 7)) & 1;
    case 2: return (p[row >> 2] >> ((row & 3) * 2)) & 3;
    case 4: return (p[row >> 1] >> ((row & 1) * 4)) & 15;
    case 8: return (int8_t)p[row];
    case 16: { int16_t v; memcpy(&v, p + row * 2, 2); return v; }
    case 32: { int32_t v; memcpy(&v, p + row * 4, 4); return v; }
    case 116: return (int16_t)(p[row * 2] << 8 | p[row * 2 + 1]);
    default: { const uint8_t* q = p + row * 4; return (int32_t)((uint32_t)q[0] << 24 | (uint32_t)q[1] << 16 | (uint32_t)q[2] << 8 | q[3]); }
    }
}

// 32-bit values: I, and F as bit patterns; read straight from the mapping.
// Changed values are kept packed as in the file, at the width the largest
// value needs, so a column in memory takes no more room than on disk.
class IntColumn : public NumberColumn<IntColumn, int32_t> {
public:
    explicit IntColumn(char kind) : NumberColumn(kind) {}
    void Init(const CtxPtr& ctx, const Loc& loc, bool inFile);

    int32_t Get(int row) const
    {
        if ((unsigned)row >= (unsigned)m_Rows)
            return 0;
        return Packed(m_P, m_Mode, (size_t)row);
    }
    // Rows first .. first + count - 1 into out, as that many Gets give them,
    // with the width looked at once for the rows the column has.
    void GetRange(int first, int count, int32_t* out) const
    {
        for (int i = 0; i < count;) {
            const int64_t row = (int64_t)first + i;
            if (row < 0 || row >= m_Rows) {
                out[i++] = 0;
                continue;
            }
            const int run = (int)std::min<int64_t>(count - i, m_Rows - row);
            const size_t at = (size_t)row;
            int32_t* to = out + i;
            switch (m_Mode) {
            case 8:
                for (int k = 0; k < run; ++k)
                    to[k] = (int8_t)m_P[at + (size_t)k];
                break;
            case 16:
                for (int k = 0; k < run; ++k) {
                    int16_t v;
                    memcpy(&v, m_P + (at + (size_t)k) * 2, 2);
                    to[k] = v;
                }
                break;
            case 32:
                memcpy(to, m_P + at * 4, (size_t)run * 4);
                break;
            default:
                for (int k = 0; k < run; ++k)
                    to[k] = Packed(m_P, m_Mode, at + (size_t)k);
                break;
            }
            i += run;
        }
    }
    void Set(int row, int32_t value)
    {
        // the usual case: a changed column whose width holds the value
        if (m_Owned && (unsigned)row < (unsigned)m_Rows && m_Mode >= 8 && Fits(m_Mode, value)) {
            uint8_t* p = m_Buf.data();
            if (m_Mode == 8) {
                p[row] = (uint8_t)value;
            } else if (m_Mode == 16) {
                int16_t x = (int16_t)value;
                memcpy(p + (size_t)row * 2, &x, 2);
            } else {
                memcpy(p + (size_t)row * 4, &value, 4);
            }
            m_Dirty = true;
            return;
        }
        SetOther(row, value);
    }

    void AppendValue(const Column& src, int srcRow) override
    {
        const int32_t value = static_cast<const IntColumn&>(src).Get(srcRow);
        const size_t row = (size_t)m_Rows;
        // the usual case: a changed column with room for one more value of
        // its width (the bytes past the last row are zero)
        if (m_Owned && m_Mode >= 8 && Fits(m_Mode, value) && (row + 1) * (size_t)(m_Mode / 8) <= m_Buf.size() && m_Rows < INT_MAX) {
            uint8_t* p = m_Buf.data();
            if (m_Mode == 8) {
                p[row] = (uint8_t)value;
            } else if (m_Mode == 16) {
                int16_t x = (int16_t)value;
                memcpy(p + row * 2, &x, 2);
            } else {
                memcpy(p + row * 4, &value, 4);
            }
            ++m_Rows;
            m_Dirty = true;
            return;
        }
        Column::AppendValue(src, srcRow);
    }
    void InsertRows(int at, int count) override;
    void RemoveRows(int at, int count) override;
    std::unique_ptr<Column> Detached() const override;
    void Detach() override;
    bool Reuse() override;
    void Encode(Sink& sink, std::string& entry) override;
    void MakeOwned();

private:
    // Whether a value is held at a width of 8, 16 or 32 bits.
    static bool Fits(int mode, int32_t value)
    {
        return mode == 32 || (mode == 16 ? (uint32_t)(value + 32768) < 65536u : (uint32_t)(value + 128) < 256u);
    }
    void SetOther(int row, int32_t value);
    // Repacks the owned values at another width that holds them all.
    void Repack(int width);
    // Zeroes the packed values of rows [from, to): bits past the last row
    // stay zero, so that rows added at the end read as zero.
    void Clear(size_t from, size_t to);
    int m_Mode = 0;                 // width, or 116/132 for the other byte order
    PodVector<uint8_t> m_Buf;       // owned values at width m_Mode
};

// 64-bit values: L, and D as bit patterns.
class WideColumn : public NumberColumn<WideColumn, int64_t> {
public:
    explicit WideColumn(char kind) : NumberColumn(kind) {}
    void Init(const CtxPtr& ctx, const Loc& loc, bool inFile);
    int64_t Get(int row) const
    {
        if ((unsigned)row >= (unsigned)m_Rows)
            return 0;
        if (m_Owned)
            return m_Own[row];
        if (!m_P)
            return 0;
        uint64_t v;
        memcpy(&v, m_P + (size_t)row * 8, 8);
        if (m_Swap)
            v = __builtin_bswap64(v);
        return (int64_t)v;
    }
    void Set(int row, int64_t value);

    void InsertRows(int at, int count) override;
    void RemoveRows(int at, int count) override;
    std::unique_ptr<Column> Detached() const override;
    void Detach() override;
    bool Reuse() override;
    void Encode(Sink& sink, std::string& entry) override;
    void MakeOwned();

private:
    bool m_Swap = false;
    std::vector<int64_t> m_Own;
};

// Copies 1 to 16 bytes inline, reading and writing none around them: most
// items are that short, and a call to memcpy costs more than the copy.
inline void CopyShort(uint8_t* to, const uint8_t* from, uint32_t n)
{
    if (n >= 8) {
        uint64_t a, b;
        memcpy(&a, from, 8);
        memcpy(&b, from + n - 8, 8);
        memcpy(to, &a, 8);
        memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, from, 4);
        memcpy(&b, from + n - 4, 4);
        memcpy(to, &a, 4);
        memcpy(to + n - 4, &b, 4);
    } else {
        const uint8_t a = from[0], b = from[n / 2], c = from[n - 1];
        to[0] = a;
        to[n / 2] = b;
        to[n - 1] = c;
    }
}

// Items of changed string columns: each lives in a chunk of up to 2 MB behind
// its length (a varint), and a 32-bit reference names the chunk and the
// place. Chunks only grow while they are the last (so a new column starts
// small), items larger than a chunk get one of their own, and nothing moves
// except the last chunk when it grows.
class ItemArena {
public:
    ItemArena() = default;
    ItemArena(ItemArena&& other) noexcept { *this = std::move(other); }
    ItemArena& operator=(ItemArena&& other) noexcept;
    ItemArena(const ItemArena& other);
    ItemArena& operator=(const ItemArena&) = delete;
    ~ItemArena();

    // The reference of a copy of the bytes: 0 for no bytes, and 0 with
    // Full() when the references ran out (only past 4 GB of items).
    uint32_t Add(const uint8_t* data, uint32_t size)
    {
        // the usual case: a short item with room for it in the last chunk
        if (size - 1 < 127u && !m_Chunks.empty()) {
            Chunk& c = m_Chunks.back();
            const uint64_t end = c.used + size + 1;
            if (!c.single && end <= c.room && (!c.mapped || end <= c.faulted)) {
                const uint32_t ref = (uint32_t)((m_Chunks.size() - 1) << kChunkBits) | (uint32_t)c.used;
                c.p[c.used] = (uint8_t)size;
                if (size <= 16)
                    CopyShort(c.p + c.used + 1, data, size);
                else
                    memcpy(c.p + c.used + 1, data, size);
                c.used = end;
                m_Bytes += size + 1;
                return ref;
            }
        }
        return AddOther(data, size);
    }
    const uint8_t* Item(uint32_t ref, uint32_t& size) const
    {
        const uint8_t* p = m_Chunks[ref >> kChunkBits].p + (ref & kChunkMask);
        uint32_t n = p[0];
        if (n < 0x80) {
            size = n;
            return p + 1;
        }
        n &= 0x7f;
        int shift = 7;
        ++p;
        for (;;) {
            uint32_t b = *p++;
            n |= (b & 0x7f) << shift;
            if (b < 0x80)
                break;
            shift += 7;
        }
        size = n;
        return p;
    }
    uint64_t Bytes() const { return m_Bytes; }
    bool Full() const { return m_Full; }
    // Room for about `bytes` of items in the first chunk of an empty arena,
    // taken at once rather than grown into.
    void Reserve(uint64_t bytes);
    // Forgets every item, keeping the first chunk.
    void Reset()
    {
        if (m_Chunks.size() > 1)
            DropChunks();
        if (!m_Chunks.empty())
            m_Chunks[0].used = 1;
        m_Bytes = 0;
        m_Full = false;
    }

private:
    // A chunk is one huge page.
    static const int kChunkBits = 21;
    static_assert(((size_t)1 << kChunkBits) == kLargeBuffer, "a chunk is a large buffer");
    static const uint32_t kChunkMask = (1u << kChunkBits) - 1;
    static const size_t kMaxChunks = (size_t)1 << (32 - kChunkBits);
    struct Chunk {
        uint8_t* p = nullptr;
        uint64_t used = 0, room = 0;
        bool single = false;        // one large item
        bool mapped = false;        // a whole chunk mapped at once, else malloc'd
        uint64_t faulted = 0;       // of a mapped chunk: bytes whose pages are in
    };
    static void Free(Chunk& c);
    void DropChunks();      // all but the first
    uint32_t AddOther(const uint8_t* data, uint32_t size);
    std::vector<Chunk> m_Chunks;
    uint64_t m_Bytes = 0;
    bool m_Full = false;
};

// The arena references of a changed string column's rows: two bytes a row
// while the items of every run of 64 rows lie less than 64 KB past the run's
// first item in the arena (as in a column filled in row order), else four.
// Rows inserted or removed other than at the end, or an item out of its
// run's reach, turn the list into four bytes a row until it is built anew.
class RefList {
public:
    size_t size() const { return m_Rows; }
    uint32_t operator[](size_t row) const
    {
        if (m_IsWide)
            return m_Wide[row];
        const uint16_t d = m_Delta[row];
        return d == kNone ? 0 : m_Base[row >> kRunBits] + d;
    }
    void Set(size_t row, uint32_t ref)
    {
        if (!m_IsWide) {
            uint32_t& base = m_Base[row >> kRunBits];
            if (!ref) {
                m_Delta[row] = kNone;
                return;
            }
            if (!base)
                base = ref;
            if (ref >= base && ref - base < kNone) {
                m_Delta[row] = (uint16_t)(ref - base);
                return;
            }
            Widen();
        }
        m_Wide[row] = ref;
    }
    // A row at the end.
    void push_back(uint32_t ref)
    {
        const size_t row = m_Rows;
        if (m_IsWide) {
            m_Wide.push_back(ref);
        } else {
            if (m_Base.size() <= (row >> kRunBits))
                m_Base.push_back(0);
            m_Delta.push_back(kNone);
        }
        m_Rows = row + 1;
        if (ref)
            Set(row, ref);
    }
    // `rows` rows without items.
    void assign(size_t rows);
    void insert(size_t at, size_t count);
    void erase(size_t at, size_t count);
    bool Wide() const { return m_IsWide; }
    void swap(RefList& other) noexcept
    {
        std::swap(m_Rows, other.m_Rows);
        std::swap(m_IsWide, other.m_IsWide);
        m_Delta.swap(other.m_Delta);
        m_Base.swap(other.m_Base);
        m_Wide.swap(other.m_Wide);
    }

private:
    static const int kRunBits = 6;
    static const uint16_t kNone = 0xffff;
    void Widen();
    size_t m_Rows = 0;
    bool m_IsWide = false;
    PodVector<uint16_t> m_Delta;    // per row: from its run's base, or kNone
    PodVector<uint32_t> m_Base;     // per run: the reference of its first item, or 0
    PodVector<uint32_t> m_Wide;     // per row, once wide
};

// Bytes that a column writes itself when the sink writes them, in pieces, so
// that a large changed column is never copied whole before it is written.
struct Producer {
    virtual ~Producer();
    // Passes the bytes in order to `out`; false as soon as `out` is.
    virtual bool Produce(const std::function<bool(const uint8_t*, size_t)>& out) const = 0;
};

// Strings (S, items end in a zero byte) and byte strings (B).
class StringColumn : public Column {
public:
    // A column made in memory has nothing to decode.
    explicit StringColumn(char kind, bool stored = false) : Column(kind), m_Ready(!stored) {}
    void Init(const CtxPtr& ctx, const Loc* locs, bool inFile);

    // Item bytes; for S they include the final zero byte (size 0 = empty).
    void GetItem(int row, const uint8_t*& data, uint32_t& size) const
    {
        if ((unsigned)row >= (unsigned)m_Rows) {
            data = nullptr;
            size = 0;
            return;
        }
        if (!m_Ready.load(std::memory_order_acquire))
            Prepare();
        if (m_Apart) {
            // kept apart, so that reading the stored form stays inline
            ChangedItem(row, data, size);
            return;
        }
        StoredItem(row, data, size);
    }
    // The item of the stored form.
    void StoredItem(int row, const uint8_t*& data, uint32_t& size) const
    {
        if (m_Data) {
            uint32_t a = m_Off[row], b = m_Off[row + 1];
            if (b > a) {
                data = m_Data + a;
                size = b - a;
                return;
            }
        }
        data = nullptr;
        size = 0;
        if (!m_MemoAt.empty()) {
            const Loc& item = m_MemoAt[row];
            if (item.size) {
                data = m_MemoBase + item.pos;
                size = item.size;
                // Memos read in row order lie one after another: the bytes a
                // page further on are asked for now, since the processor's
                // own prefetching stops at the end of each 4 KB page of the
                // file's mapping, and each first read of a page would wait
                // for memory.
                __builtin_prefetch((const void*)((uintptr_t)data + 4096));
            }
        }
    }
    // GetString's common case, a text read in place from a stored form
    // decoded already and not changed: false for the others.
    bool StoredString(int row, const char*& text) const
    {
        if ((unsigned)row >= (unsigned)m_Rows || !m_Ready.load(std::memory_order_acquire) || m_Apart)
            return false;
        if (m_Data) {
            const uint32_t a = m_Off[(size_t)row], b = m_Off[(size_t)row + 1];
            if (b > a) {
                text = (const char*)m_Data + a;
                return true;
            }
        }
        text = "";
        if (!m_MemoAt.empty()) {
            const Loc& item = m_MemoAt[(size_t)row];
            if (item.size) {
                text = (const char*)m_MemoBase + item.pos;
                __builtin_prefetch(text + 4096);    // see StoredItem
            }
        }
        return true;
    }
    // StoredString's usual case, for a row below InPlaceRows(): false when
    // the row's item is not in the stored bytes (it is empty, or a memo).
    bool InPlaceText(int row, const char*& text) const
    {
        const uint32_t a = m_Off[(size_t)row];
        if (m_Off[(size_t)row + 1] <= a)
            return false;
        text = (const char*)m_Data + a;
        return true;
    }
    const char* GetString(int row) const
    {
        const uint8_t* d;
        uint32_t n;
        GetItem(row, d, n);
        return n ? (const char*)d : "";
    }
    void SetItem(int row, const uint8_t* data, uint32_t size);
    // `each(row, data, size)` for rows [from, to) in order, as GetItem gives
    // them; a changed column's items are walked straight from its arena.
    template <class Each>
    void EachItem(uint32_t from, uint32_t to, Each&& each) const
    {
        if (m_Owned) {
            for (uint32_t i = from; i < to; ++i) {
                const uint32_t ref = m_Ref[i];
                uint32_t n = 0;
                const uint8_t* d = ref ? m_Arena.Item(ref, n) : nullptr;
                each(i, d, n);
            }
            return;
        }
        for (uint32_t i = from; i < to; ++i) {
            const uint8_t* d;
            uint32_t n;
            GetItem((int)i, d, n);
            each(i, d, n);
        }
    }
    void Check() const
    {
        if (!m_Ready.load(std::memory_order_acquire))
            Prepare();
    }
    void SetString(int row, const char* text);
    // Passes the bytes of the items that are not memos, in row order.
    bool ProduceData(const std::function<bool(const uint8_t*, size_t)>& out) const;
    // Passes the sizes of the items that are not memos (0 for memos),
    // packed at `width` in the given byte order.
    bool ProduceSizes(int width, bool bigEndian, const std::function<bool(const uint8_t*, size_t)>& out) const;

    void InsertRows(int at, int count) override;
    void RemoveRows(int at, int count) override;
    void CopyValue(int row, const Column& src, int srcRow) override;
    void AppendValue(const Column& src, int srcRow) override;
    bool SameValue(int row, const Column& other, int otherRow) const override;
    std::unique_ptr<Column> Detached() const override;
    void Detach() override;
    bool Reuse() override;
    void Encode(Sink& sink, std::string& entry) override;
    void Committed() override;

private:
    void Prepare() const;
    void OwnedItem(int row, const uint8_t*& data, uint32_t& size) const;
    // GetItem of an owned or patched column.
    void ChangedItem(int row, const uint8_t*& data, uint32_t& size) const;
    void MakeOwned();
    // MakeOwned for a column not yet read, false when it cannot be so.
    bool OwnStored();
    // MakeOwned for a change by the caller: a damaged column's loss is noted.
    void Change();
    void Compact();     // every item into a fresh arena, leaving the garbage behind
    // Every row's item into the arena, the references into `ref`.
    void AppendAll(ItemArena& arena, RefList& ref) const;
    // A change of a few rows of a stored column keeps the stored form and
    // holds only the changed items (in the arena, by row): copying every
    // item of a large column for the change of one would cost far more than
    // the change. Rows inserted or removed, or many rows changed, take the
    // column into memory whole.
    bool IsPatched(uint32_t row) const { return (m_PatchBits[row >> 6] >> (row & 63)) & 1; }
    void PatchItem(uint32_t row, const uint8_t*& data, uint32_t& size) const;
    // The changed item's place in m_Patches (the row is patched).
    size_t PatchAt(uint32_t row) const;
    bool CanPatch() const;
    void Patch(uint32_t row, const uint8_t* data, uint32_t size);
    void DropPatches();
    // Whether the writer may copy the stored items between the changed
    // ones as they are: none of them is written as a memo.
    bool StoredRunsWritable() const;
    // The largest stored item of the rows not changed.
    uint32_t LargestKept() const;
    void FindStoredLargest() const;

    // Lazily decoded file form. The flags that every read looks at lie
    // together.
    mutable std::atomic<bool> m_Ready{false};
    mutable bool m_Damaged = false;             // found so by Prepare
    bool m_Owned = false;                       // the owned form below
    bool m_Patched = false;                     // the changed items below
    bool m_Apart = false;                       // either: read through ChangedItem
    mutable const uint8_t* m_Data = nullptr;
    mutable PodVector<uint32_t> m_Off;          // rows + 1 offsets into m_Data
    mutable PodVector<Loc> m_MemoAt;            // per row: its memo, if any
    mutable const uint8_t* m_MemoBase = nullptr;
    mutable uint32_t m_StoredLargest = 0;       // of the items in m_Data
    mutable uint32_t m_StoredLargestRows = 0;   // the rows of that size, 0 until found
    // Changed items over the stored form: (row, arena reference) in row
    // order, and a bit for each row.
    std::vector<std::pair<uint32_t, uint32_t>> m_Patches;
    PodVector<uint64_t> m_PatchBits;
    // Owned form after a change.
    RefList m_Ref;
    ItemArena m_Arena;
    uint64_t m_Garbage = 0;
    std::vector<Loc> m_NewMemo;               // memo items placed by the last Encode
    std::vector<Loc> m_KeepMemo;              // memo items of the stored bytes
    bool m_KeepMemoValid = false;
};

// Sub-view column: per row either a live view or the stored entry.
class SubColumn : public Column {
public:
    SubColumn() : Column('V') {}
    void Init(const StructPtr& sub, const CtxPtr& ctx, const Loc& loc, bool inFile);
    void InitEmpty(const StructPtr& sub, int rows);

    std::shared_ptr<c4_ViewImpl> GetView(int row);
    // Decodes every stored row without keeping the views (full file checks).
    void CheckRows(int depth);
    int SubRows(int row);   // without materializing when possible
    void SetView(int row, const c4_ViewImpl& src);
    const StructPtr& Sub() const { return m_Sub; }
    // Adopts a new structure for every row (restructuring live rows now and
    // stored ones when they are first touched).
    void Restructure(const StructPtr& sub);
    // The view of this column that changed its own structure.
    void ChildStructChanged(const StructPtr& sub);
    // Cuts the rows loose from the storage (views still held elsewhere are
    // copied into memory first).
    void Orphan();
    c4_ViewImpl* m_Owner = nullptr;

    void InsertRows(int at, int count) override;
    void RemoveRows(int at, int count) override;
    void CopyValue(int row, const Column& src, int srcRow) override;
    bool SameValue(int row, const Column& other, int otherRow) const override;
    std::unique_ptr<Column> Detached() const override;
    void Detach() override;
    void Encode(Sink& sink, std::string& entry) override;
    void Committed() override;
    bool Dirty() const override;

private:
    struct Slot {
        std::shared_ptr<c4_ViewImpl> view;
        uint32_t off = 0;   // stored entry in m_Entries
        uint32_t len = 0;   // 0: no stored entry (empty sub-view)
    };
    void Prepare() const;
    std::shared_ptr<c4_ViewImpl> Materialize(int row) const;
    void DropSlot(Slot& slot);

    // A change to a column found damaged: its stored rows are lost.
    void Change();

    StructPtr m_Sub;
    StructPtr m_StoredSub;      // structure of the stored entries
    mutable std::atomic<bool> m_Ready{false};
    mutable bool m_Damaged = false;
    mutable std::mutex m_Lock;
    mutable std::vector<Slot> m_Slots;
    // The stored entries: in the file, or a buffer left by a commit.
    std::shared_ptr<const std::string> m_EntryBuf;
    mutable const uint8_t* m_Entries = nullptr;
    mutable uint32_t m_EntriesLen = 0;
    bool m_EntriesInFile = false;   // locations inside stored entries are file positions
    bool m_Changed = false;
    std::shared_ptr<const std::string> m_NewBuf;
    std::vector<uint32_t> m_NewOff;
    std::vector<uint32_t> m_NewLen;
    bool m_Rewritten = false;
    bool m_KeptValid = false;
    std::vector<Loc> m_Kept;        // locations inside the clean stored rows
};

// Parses one stored entry (reserved 0, row count, groups) of the given
// structure, validating every location; on success `view` holds the rows.
bool ParseEntry(Reader& r, const StructPtr& st, const CtxPtr& ctx, bool inFile, std::shared_ptr<c4_ViewImpl>& view, std::string& error);
// The same after the row count (the table of contents holds the root so).
bool ParseBody(Reader& r, uint32_t rows, const StructPtr& st, const CtxPtr& ctx, bool inFile, std::shared_ptr<c4_ViewImpl>& view, std::string& error);
// Checks one stored entry without building anything; steps over it.
bool SkipEntry(Reader& r, const Struct& st, const Ctx& ctx, std::string& error);

// ---------------------------------------------------------------- writing

// Receives the bytes of a storage being written and says where they go.
struct Sink {
    virtual ~Sink();
    // Places `size` bytes and returns their position. `keep` keeps the bytes
    // alive until the sink is done with them.
    virtual uint32_t Place(const uint8_t* data, uint32_t size, std::shared_ptr<const void> keep) = 0;
    // Places `size` bytes that the producer gives when they are written.
    virtual uint32_t PlaceProduced(uint32_t size, std::shared_ptr<const Producer> producer) = 0;
    // A location that stays as it is in the new state.
    virtual void Keep(const Loc& loc) = 0;
    bool reuse = false;         // unchanged columns stay where they are
    bool bigEndian = false;
    bool failed = false;
    std::string error;
    const Ctx* fileCtx = nullptr;   // the storage file being committed to
};

// Encodes a stored entry found in other bytes (not touched since loading)
// for a new state, copying its columns.
void EncodeStoredEntry(Sink& sink, const Ctx& ctx, Reader& r, const Struct& st, std::string& entry, bool inFile);
// Notes every location reachable from a stored entry as kept.
void KeepStoredEntry(Sink& sink, const Ctx& ctx, Reader& r, const Struct& st);

void EncodeInts(const int32_t* values, uint32_t rows, bool bigEndian, std::string& out);

bool MemoRule(uint32_t length, uint32_t rows);

} // namespace mk4

// ---------------------------------------------------------------- views

struct c4_ViewImpl {
    mk4::StructPtr m_Struct;
    int m_Rows = 0;
    std::vector<std::unique_ptr<mk4::Column>> m_Cols;
    mk4::SubColumn* m_Parent = nullptr;     // column holding this view, if any
    bool m_Changed = false;                 // row count or structure changed

    c4_ViewImpl();
    ~c4_ViewImpl();

    int ColOf(int prop) const
    {
        const Map* m = m_Map.load(std::memory_order_acquire);
        if (m && prop < m->count)
            return m->col[prop];
        return SlowColOf(prop);
    }
    // Column for a property, adding it when missing.
    int ColFor(int prop, char kind)
    {
        int c = ColOf(prop);
        return c >= 0 ? c : AddCol(prop, kind);
    }
    mk4::Column* Col(int c) const { return m_Cols[c].get(); }
    // The column a read of the property looks at, when the table of the
    // columns by property has it; null when the table is not built, has no
    // column for that property, or the view holds fields left from the row
    // built before (the way through ColOf answers those). One load of the
    // table and one of its entry give the column, where the way through
    // the column's index takes two more that wait on each other, which a
    // read of a short value waits for after each mispredicted branch of
    // its caller.
    mk4::Column* ReadCol(int prop) const
    {
        const uintptr_t* t = m_Table.load(std::memory_order_acquire);
        if (!t || (unsigned)prop >= t[0] || m_Pending >= 0)
            return nullptr;
        return reinterpret_cast<mk4::Column*>(t[1 + (unsigned)prop]);
    }

    void SetStruct(const mk4::StructPtr& st);   // restructure in place
    void StructChanged();                       // invalidates the property map
    void InsertRows(int at, int count);
    void RemoveRows(int at, int count);
    void SetRow(int row, const c4_ViewImpl& src, int srcRow);
    // A row at the end with the values of row `srcRow` of a free view (one
    // this view neither is nor holds, whose structure stays as it is).
    void AppendRow(const c4_ViewImpl& src, int srcRow);
    std::shared_ptr<c4_ViewImpl> Duplicate() const;
    void Detach();
    bool Dirty() const;
    void Encode(mk4::Sink& sink, std::string& entry);
    void Committed();
    // Decodes every column of the view and its sub-views; damage is noted
    // with the file bytes.
    void CheckAll(int depth = 0);
    // Readies the view of a dropped free row for the next row built: its
    // values go back to their defaults and its fields and columns stay, to
    // be taken again by the next row's sets; false when it holds what cannot
    // be kept.
    bool Recycle();

    // A recycled row's fields from m_Pending on are left from the row built
    // before: no reader sees them, and the next row's sets take them in
    // order. -1 when there are none (always, for any view but a free row).
    int m_Pending = -1;
    // For a property set on a recycled row: its column, taking the next
    // left field when it is the property's (the usual case).
    int ColForPending(int prop, char kind)
    {
        const int c = ColOf(prop);
        if (c >= 0 && c < m_Pending)
            return c;
        if (c == m_Pending && m_Struct->fields[(size_t)c].kind == kind) {
            if (++m_Pending == (int)m_Cols.size())
                m_Pending = -1;
            return c;
        }
        Settle();
        return ColFor(prop, kind);
    }
    // Drops the left fields (their columns wait in the spares) before the
    // row is read or used as a whole.
    void Settle()
    {
        if (m_Pending >= 0)
            SettleNow();
    }

private:
    // The fields and columns of the rows built before in a recycled row,
    // for ColFor to take again. A row most often sets the same properties in
    // the same order as the row before it: then the fields and columns are
    // only passed back and forth between these and the row's own.
    struct Spares {
        std::vector<mk4::Field> fields;
        std::vector<std::unique_ptr<mk4::Column>> cols;   // null once taken
        size_t next = 0;    // where the next property is looked for first
    };
    std::unique_ptr<Spares> m_Spares;
    void SettleNow();
    // Moves a spare column of that property and kind (or, failing that, of
    // that kind) and its field to the end of the row; false when none fits.
    bool TakeSpare(int prop, char kind);

    struct Map {
        int count;
        std::vector<int16_t> col;
        // The count, then each property's column (0 for none).
        std::vector<uintptr_t> table;
        void Set(int prop, int c, const mk4::Column* column)
        {
            col[(size_t)prop] = (int16_t)c;
            table[1 + (size_t)prop] = reinterpret_cast<uintptr_t>(column);
        }
    };
    int SlowColOf(int prop) const;
    int AddCol(int prop, char kind);
    mutable std::atomic<const Map*> m_Map{nullptr};
    mutable std::atomic<const uintptr_t*> m_Table{nullptr};   // m_Map's table
    mutable std::vector<std::unique_ptr<Map>> m_Maps;
    mutable std::mutex m_MapLock;
};

// ---------------------------------------------------------------- storages

struct c4_StorageImpl {
    std::shared_ptr<c4_ViewImpl> m_Root;
    std::string m_Path;
    int m_Mode = -1;            // -1: in memory
    int m_Fd = -1;
    bool m_Valid = true;
    std::string m_Error;
    mutable std::string m_Description;
    mutable std::mutex m_DescriptionLock;
    mk4::CtxPtr m_Ctx;          // the current state in the file, if any
    std::shared_ptr<mk4::FileData> m_Loaded;    // the last stream loaded
    std::string m_Toc;          // its table of contents
    uint64_t m_TocPos = 0;
    mk4::StructPtr m_StoredStruct;  // the structure its groups follow
    bool m_HeaderStale = false; // the header's length is not yet the state's
    uint64_t m_End = 0;         // its length (tails included)
    uint64_t m_FileSize = 0;    // physical file length
    bool m_LiveKnown = false;
    std::vector<std::pair<uint64_t, uint64_t>> m_Live;   // [begin, end) relative to base
    c4_FormatRules m_Rules;

    ~c4_StorageImpl();
};

namespace mk4 {
// Reads a storage state from the bytes: the tails at the end, or the state
// that the header's recorded length delimits when the end holds none.
bool ReadState(const std::shared_ptr<FileData>& file, bool stream, const c4_FormatRules& rules, c4_StorageImpl& into, std::string& error);
c4_FormatRules Rules();
void SetRules(const c4_FormatRules& rules);
std::shared_ptr<c4_ViewImpl> EmptyRoot();
} // namespace mk4

bool StorageCommit(c4_StorageImpl& s);
bool StorageSave(c4_StorageImpl& s, c4_Stream& stream);
bool StorageLoad(c4_StorageImpl& s, c4_Stream& stream);

// Test hooks: a budget of bytes after which the storage file's writes fail
// (each fsync and truncation counts as one byte), -1 for none.
namespace mk4test {
void SetWriteBudget(long long bytes);
long long WritesDone();
// Benchmarks measure commits with and without the flushes.
void SetSyncEnabled(bool on);
// Whether changes of a few rows of a stored string column are held over
// its stored form (on by default); off, every change takes the column into
// memory whole, which must write the same bytes.
void SetPatching(bool on);
bool Patching();
} // namespace mk4test
