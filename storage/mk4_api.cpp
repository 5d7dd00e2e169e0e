// The public classes of the storage library over its views and storages.
#include "storage/mk4_impl.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mk4;

// ---------------------------------------------------------------- c4_Bytes

c4_Bytes::c4_Bytes(const void* data, int size, bool copy) : m_Size(size < 0 ? 0 : size)
{
    // With copy set, the bytes live in m_Own and m_Data points into it. Otherwise m_Data borrows
    // the caller's buffer, which must outlive this object. A negative size has already been
    // counted as 0.
    if (copy) {
        m_Own.assign((const char*)data, (size_t)m_Size);
        m_Data = (const uint8_t*)m_Own.data();
    } else {
        m_Data = (const uint8_t*)data;
    }
}

// The member list first copies the pointer as it is, which is right only for borrowed bytes. Owned
// bytes need m_Data turned to this object's own string, or it would point into the other object's
// buffer. The second test catches an owned copy of zero bytes, whose string is empty.
c4_Bytes::c4_Bytes(const c4_Bytes& other) : m_Data(other.m_Data), m_Size(other.m_Size), m_Own(other.m_Own)
{
    if (!other.m_Own.empty() || other.m_Data == (const uint8_t*)other.m_Own.data())
        m_Data = (const uint8_t*)m_Own.data();
}

c4_Bytes& c4_Bytes::operator=(const c4_Bytes& other)
{
    if (this != &other) {
        m_Own = other.m_Own;
        m_Size = other.m_Size;
        // Ownership isn't stored as a flag: bytes are owned exactly when the pointer equals the
        // data of the string beside it. The comparison must use the other object's string, because
        // the copy in m_Own has a buffer of its own.
        bool owned = other.m_Data == (const uint8_t*)other.m_Own.data();
        m_Data = owned ? (const uint8_t*)m_Own.data() : other.m_Data;
    }
    return *this;
}

bool c4_Bytes::operator==(const c4_Bytes& other) const
{
    // Two empty values are equal whatever their pointers are, so memcmp never sees a null pointer
    // that came with a size of 0.
    return m_Size == other.m_Size && (m_Size == 0 || memcmp(m_Data, other.m_Data, (size_t)m_Size) == 0);
}

// ---------------------------------------------------------------- streams

c4_Stream::~c4_Stream() = default;

c4_FileStream::c4_FileStream(FILE* file, bool owned) : m_File(file), m_Owned(owned) {}

c4_FileStream::~c4_FileStream()
{
    if (m_Owned && m_File)
        fclose(m_File);
}

// Returns the number of bytes read, which may be less than asked. An error counts as -1 only when
// nothing was read; bytes that arrived before the error are returned first.
int c4_FileStream::Read(void* buffer, int length)
{
    if (!m_File || length <= 0)
        return 0;
    size_t n = fread(buffer, 1, (size_t)length, m_File);
    if (n == 0 && ferror(m_File))
        return -1;
    return (int)n;
}

bool c4_FileStream::Write(const void* buffer, int length)
{
    if (!m_File)
        return false;
    // Writing nothing succeeds, and a short write counts as a failure.
    return length <= 0 || fwrite(buffer, 1, (size_t)length, m_File) == (size_t)length;
}

// Hands out the descriptor for writing past the stdio buffer. The flush comes first so that bytes
// already buffered reach the file before those written directly. The answer is -1 for anything but
// a regular file open for writing, and in append mode, where writes go to the end whatever the
// position is.
int c4_FileStream::BeginDirect()
{
    if (!m_File || fflush(m_File) != 0)
        return -1;
    int fd = fileno(m_File);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) || (flags & O_ACCMODE) == O_RDONLY)
        return -1;
    return fd;
}

void c4_FileStream::EndDirect()
{
    // The descriptor moved on under the stream: its position follows.
    off_t at = lseek(fileno(m_File), 0, SEEK_CUR);
    // stdio keeps a position of its own, so without this seek the next buffered read or write
    // could go to the old place.
    if (at >= 0)
        fseeko(m_File, at, SEEK_SET);
}

// ---------------------------------------------------------------- properties

c4_Property::c4_Property(char type, const char* name) : m_Type(type), m_Id(PropertyId(name)) {}

const char* c4_Property::Name() const
{
    return PropertyName(m_Id);
}

namespace {

// The column of a property to read, when the view has it.
int ReadColumn(c4_ViewImpl* v, int prop, char kind)
{
    // m_Pending is negative for a settled view. While a row is being built it counts the columns
    // that belong to the row so far: with m_Pending at 2, a property found in column 1 is
    // returned, while one found in column 2 gives -1.
    if (!v)
        return -1;
    if (v->m_Pending >= 0 && kind == 'V')
        v->Settle();    // a sub-view read may change the row's structure
    // The lookup has to follow Settle, since an index taken before it could be out of date.
    int c = v->ColOf(prop);
    // a field left from the row built before is not this row's
    return v->m_Pending >= 0 && c >= v->m_Pending ? -1 : c;
}

// The column of a property to read when the view's table does not answer.
mk4::Column* SlowColumnFor(c4_ViewImpl* v, int prop, char kind)
{
    int c = ReadColumn(v, prop, kind);
    return c < 0 ? nullptr : v->Col(c);
}

// Inline in every read: the table answers nearly always.
template <class C>
inline __attribute__((always_inline)) C* ColumnFor(c4_ViewImpl* v, int prop, char kind)
{
    if (!v)
        return nullptr;
    mk4::Column* col = v->ReadCol(prop);
    if (!col)
        col = SlowColumnFor(v, prop, kind);
    // The kind check is what makes the cast valid. A property stored under another kind reads as
    // if it were absent, and the callers then return their default value.
    return col && col->Kind() == kind ? static_cast<C*>(col) : nullptr;
}

// Finds the column for an assignment through ColFor or ColForPending, the latter while a row is
// still being built. Null means that the value can't be stored under this kind, and the assignment
// operators then drop it silently.
template <class C>
C* WritableColumn(c4_ViewImpl* v, int prop, char kind)
{
    if (!v)
        return nullptr;
    int c;
    if (v->m_Pending < 0) {
        c = v->ColFor(prop, kind);
    } else if (kind == 'V') {
        // Sub-views are written only to a settled row, so this case leaves the pending state first
        // and then goes the ordinary way.
        v->Settle();
        c = v->ColFor(prop, kind);
    } else {
        c = v->ColForPending(prop, kind);
    }
    if (c < 0)
        return nullptr;
    mk4::Column* col = v->Col(c);
    return col->Kind() == kind ? static_cast<C*>(col) : nullptr;
}

// F and D values are kept as the bit patterns of their float or double.
template <class To, class From>
To SameBits(From from)
{
    // memcpy avoids reading an object through a pointer of another type, which the language leaves
    // undefined. As an example, 1.0f is kept as the integer 1065353216 (0x3F800000) and comes back
    // unchanged.
    static_assert(sizeof(To) == sizeof(From), "bit patterns of one size");
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}

// A row holding one value of one property: the patterns and rows to add.
template <class Prop, class Value>
c4_Row OneValueRow(const Prop& prop, const Value& value)
{
    c4_Row row;
    // The assignment goes through the property's reference class, and so through WritableColumn,
    // which gives the empty row its column.
    prop(row) = value;
    return row;
}

} // namespace

t4_i32 c4_IntRef::Read(c4_ViewImpl* view, int row, int prop)
{
    const IntColumn* col = ColumnFor<IntColumn>(view, prop, 'I');
    return col ? col->Get(row) : 0;
}

void c4_View::ReadInts(const c4_IntProp& prop, int first, int count, t4_i32* out) const
{
    if (count <= 0)
        return;
    // A view without a matching column fills the whole output with zeros, as single reads would.
    // The output needs room for count values; the range of rows is not checked here.
    if (IntColumn* col = ColumnFor<IntColumn>(m_Impl.get(), prop.GetId(), 'I'))
        col->GetRange(first, count, out);
    else
        std::fill(out, out + count, 0);
}

c4_IntRef& c4_IntRef::operator=(t4_i32 value)
{
    if (IntColumn* col = WritableColumn<IntColumn>(m_View, m_Prop, 'I'))
        col->Set(m_Row, value);
    return *this;
}

c4_LongRef::operator t4_i64() const
{
    if (WideColumn* col = ColumnFor<WideColumn>(m_View, m_Prop, 'L'))
        return col->Get(m_Row);
    // A long property may also read a column of kind I, whose value is widened. Assignment has no
    // such second try: it stores only into a column of kind L.
    if (IntColumn* col = ColumnFor<IntColumn>(m_View, m_Prop, 'I'))
        return col->Get(m_Row);
    return 0;
}

c4_LongRef& c4_LongRef::operator=(t4_i64 value)
{
    if (WideColumn* col = WritableColumn<WideColumn>(m_View, m_Prop, 'L'))
        col->Set(m_Row, value);
    return *this;
}

c4_FloatRef::operator float() const
{
    IntColumn* col = ColumnFor<IntColumn>(m_View, m_Prop, 'F');
    return col ? SameBits<float>(col->Get(m_Row)) : 0.0f;
}

c4_FloatRef& c4_FloatRef::operator=(float value)
{
    if (IntColumn* col = WritableColumn<IntColumn>(m_View, m_Prop, 'F'))
        col->Set(m_Row, SameBits<int32_t>(value));
    return *this;
}

c4_DoubleRef::operator double() const
{
    WideColumn* col = ColumnFor<WideColumn>(m_View, m_Prop, 'D');
    return col ? SameBits<double>(col->Get(m_Row)) : 0.0;
}

c4_DoubleRef& c4_DoubleRef::operator=(double value)
{
    if (WideColumn* col = WritableColumn<WideColumn>(m_View, m_Prop, 'D'))
        col->Set(m_Row, SameBits<int64_t>(value));
    return *this;
}

namespace {

// Takes the reads that c4_StringRef::Read couldn't settle: pending rows, missing columns and texts
// not at hand in either quick form. Being out of line, it adds no register saving to that caller's
// fast path.
__attribute__((noinline)) const char* ReadString(c4_ViewImpl* view, int row, int prop)
{
    const StringColumn* col = ColumnFor<StringColumn>(view, prop, 'S');
    return col ? col->GetString(row) : "";
}

} // namespace

const char* c4_StringRef::Read(c4_ViewImpl* view, int row, int prop)
{
    // The common case calls nothing, so it saves no registers either. Its
    // few instructions are what a loop over short texts waits for after
    // each mispredicted branch of its own: the text read in place takes one
    // comparison for the column's kind, rows and state.
    const mk4::Column* col;
    const char* text;
    // The unsigned comparison checks both ends of the range at once: row -1 becomes 4294967295 and
    // fails. Whatever doesn't match here falls through to ReadString, so these two tests affect
    // only speed.
    if (view && (col = view->ReadCol(prop))) {
        // only a string column's rows are ever in place
        if ((unsigned)row < (unsigned)col->InPlaceRows() && static_cast<const StringColumn*>(col)->InPlaceText(row, text))
            return text;
        if (col->Kind() == 'S' && static_cast<const StringColumn*>(col)->StoredString(row, text))
            return text;
    }
    return ReadString(view, row, prop);
}

c4_StringRef& c4_StringRef::operator=(const char* value)
{
    if (StringColumn* col = WritableColumn<StringColumn>(m_View, m_Prop, 'S'))
        col->SetString(m_Row, value);
    return *this;
}

c4_StringRef& c4_StringRef::operator=(const c4_StringRef& other)
{
    // The other text may lie in the very column being written, where SetString could move or
    // overwrite it while reading it. It is therefore copied first. The copy ends at the first zero
    // byte.
    std::string copy = (const char*)other;
    return *this = copy.c_str();
}

bool c4_StringRef::GetData(c4_Bytes& out) const
{
    // The output is cleared first, so a missing column leaves it empty. An empty item also returns
    // false, which means the result doesn't tell an empty text from an absent property.
    out = c4_Bytes();
    if (StringColumn* col = ColumnFor<StringColumn>(m_View, m_Prop, 'S')) {
        const uint8_t* d;
        uint32_t n;
        col->GetItem(m_Row, d, n);
        out = c4_Bytes(d, (int)n);
        return n > 0;
    }
    return false;
}

void c4_StringRef::SetData(const c4_Bytes& value)
{
    StringColumn* col = WritableColumn<StringColumn>(m_View, m_Prop, 'S');
    if (!col)
        return;
    const uint8_t* d = value.Contents();
    int n = value.Size();
    // Text items are stored with their closing zero byte, and an empty text is stored as no bytes
    // at all. So the two bytes "ab" become three, "ab" with its zero is stored as given, and a
    // lone zero byte becomes an empty item. The first test also guarantees that d[n - 1] exists in
    // the next one.
    if (n == 0 || (n == 1 && d[0] == 0)) {
        col->SetItem(m_Row, nullptr, 0);
    } else if (d[n - 1] == 0) {
        col->SetItem(m_Row, d, (uint32_t)n);
    } else {
        std::string item((const char*)d, (size_t)n);
        item += '\0';
        col->SetItem(m_Row, (const uint8_t*)item.data(), (uint32_t)item.size());
    }
}

c4_BytesRef::operator c4_Bytes() const
{
    if (StringColumn* col = ColumnFor<StringColumn>(m_View, m_Prop, 'B')) {
        const uint8_t* d;
        uint32_t n;
        col->GetItem(m_Row, d, n);
        return c4_Bytes(d, (int)n);
    }
    return c4_Bytes();
}

c4_BytesRef& c4_BytesRef::operator=(const c4_Bytes& value)
{
    if (StringColumn* col = WritableColumn<StringColumn>(m_View, m_Prop, 'B'))
        col->SetItem(m_Row, value.Contents(), (uint32_t)value.Size());
    return *this;
}

c4_ViewRef::operator c4_View() const
{
    if (SubColumn* col = ColumnFor<SubColumn>(m_View, m_Prop, 'V')) {
        std::shared_ptr<c4_ViewImpl> v = col->GetView(m_Row);
        if (v)
            return c4_View(v);
    }
    // This is a new view with no tie to the row: rows added to it don't appear in the parent.
    return c4_View();
}

c4_ViewRef& c4_ViewRef::operator=(const c4_View& value)
{
    if (SubColumn* col = WritableColumn<SubColumn>(m_View, m_Prop, 'V'))
        if (value.Impl())
            col->SetView(m_Row, *value.Impl());
    return *this;
}

// ---------------------------------------------------------------- rows

c4_RowRef& c4_RowRef::operator=(const c4_RowRef& other)
{
    // Assigning to a row reference copies the values into the row it refers to; it doesn't make it
    // refer to another row. Both views are settled first so that SetRow works on complete
    // structures. If either side has no view, nothing happens.
    if (m_View && other.m_View) {
        m_View->Settle();
        other.m_View->Settle();
        m_View->SetRow(m_Row, *other.m_View, other.m_Row);
    }
    return *this;
}

namespace {

// Rows are often built and dropped one after the other (filled, then added
// to a view): a dropped row's view is kept for the thread's next row, with
// its columns and their buffers.
struct RowPool {
    std::vector<std::shared_ptr<c4_ViewImpl>> rows;
    ~RowPool();
};
// The pool belongs to one thread and so needs no lock. The flag stands outside it because a plain
// bool can still be read after the pool has been destroyed, when a row that lives longer is
// dropped.
thread_local RowPool t_RowPool;
thread_local bool t_RowPoolGone = false;   // rows dropped later are released

RowPool::~RowPool()
{
    t_RowPoolGone = true;
}

} // namespace

c4_Row::c4_Row() : c4_RowRef(nullptr, 0)
{
    // The flag is tested before the pool is touched. A view from the pool already has its single
    // row, while a new one gets it from InsertRows.
    if (!t_RowPoolGone && !t_RowPool.rows.empty()) {
        m_Own = std::move(t_RowPool.rows.back());
        t_RowPool.rows.pop_back();
    } else {
        m_Own = std::make_shared<c4_ViewImpl>();
        m_Own->InsertRows(0, 1);
    }
    // m_View is a plain pointer to what m_Own holds, so the two must change together, as they do
    // in the assignment below.
    m_View = m_Own.get();
}

c4_Row::c4_Row(const c4_RowRef& other) : c4_Row()
{
    // The row's own view is settled as well as the source, because SetRow works on both.
    m_Own->Settle();
    if (other.Impl()) {
        other.Impl()->Settle();
        m_Own->SetRow(0, *other.Impl(), other.Index());
    }
}

c4_Row::c4_Row(const c4_Row& other) : c4_Row()
{
    m_Own->Settle();
    other.m_Own->Settle();
    m_Own->SetRow(0, *other.m_Own, 0);
}

c4_Row& c4_Row::operator=(const c4_RowRef& other)
{
    if (other.Impl() == m_Own.get())
        return *this;
    // The new contents are complete before the old view is let go, so a source that depends on the
    // old one is still readable. When fresh is destroyed, the view has two holders, which keeps
    // the destructor from putting it in the pool while this row uses it.
    c4_Row fresh(other);
    m_Own = fresh.m_Own;
    m_View = m_Own.get();
    m_Row = 0;
    return *this;
}

c4_Row& c4_Row::operator=(const c4_Row& other)
{
    // The cast selects the overload for c4_RowRef; without it this operator would call itself
    // without end.
    return *this = static_cast<const c4_RowRef&>(other);
}

c4_Row::~c4_Row()
{
    // A view that someone else still holds must not be reused for another row, hence the count of
    // exactly one. The pool is not touched once it is gone.
    if (!m_Own || m_Own.use_count() != 1 || t_RowPoolGone)
        return;
    // At most eight views are kept for each thread. When the pool is full or Recycle refuses, the
    // view is released in the usual way.
    if (t_RowPool.rows.size() < 8 && m_Own->Recycle())
        t_RowPool.rows.push_back(std::move(m_Own));
}

c4_Row operator+(const c4_RowRef& a, const c4_RowRef& b)
{
    // The sum is a copy of a with b written over it, so for a property that both have, b's value
    // is the one that stays.
    c4_Row row(a);
    if (b.Impl()) {
        b.Impl()->Settle();
        row.Impl()->SetRow(0, *b.Impl(), b.Index());
    }
    return row;
}

c4_Row c4_IntProp::operator[](t4_i32 value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_LongProp::operator[](t4_i64 value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_FloatProp::operator[](float value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_DoubleProp::operator[](double value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_StringProp::operator[](const char* value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_BytesProp::operator[](const c4_Bytes& value) const
{
    return OneValueRow(*this, value);
}

c4_Row c4_ViewProp::operator[](const c4_View& value) const
{
    return OneValueRow(*this, value);
}

// ---------------------------------------------------------------- views

c4_View::c4_View() : m_Impl(std::make_shared<c4_ViewImpl>()) {}

// A null pointer is replaced by an empty view, which lets the methods below use m_Impl without a
// check.
c4_View::c4_View(std::shared_ptr<c4_ViewImpl> impl) : m_Impl(impl ? std::move(impl) : std::make_shared<c4_ViewImpl>()) {}

c4_View::~c4_View() = default;

int c4_View::GetSize() const
{
    return m_Impl->m_Rows;
}

// Rows are added or removed at the end, and a negative size empties the view. Going from 5 rows to
// 3 calls RemoveRows(3, 2). The second argument is ignored.
void c4_View::SetSize(int size, int)
{
    if (size < 0)
        size = 0;
    if (size > m_Impl->m_Rows)
        m_Impl->InsertRows(m_Impl->m_Rows, size - m_Impl->m_Rows);
    else if (size < m_Impl->m_Rows)
        m_Impl->RemoveRows(size, m_Impl->m_Rows - size);
}

int c4_View::Add(const c4_RowRef& row)
{
    // The index is taken before the insertion, which raises m_Rows.
    int at = m_Impl->m_Rows;
    InsertAt(at, row, 1);
    return at;
}

void c4_View::InsertAt(int index, const c4_RowRef& row, int count)
{
    // An index equal to the row count is allowed and appends. Other indexes outside the view, and
    // counts below one, are ignored without an error.
    if (count <= 0 || index < 0 || index > m_Impl->m_Rows)
        return;
    // A row of a sub-view, of this view or of a view holding it may move or
    // change below: it is copied first. A free row is read as it is.
    c4_ViewImpl* src = row.Impl();
    if (src)
        src->Settle();
    bool free = src && !src->m_Parent;
    // Climbs from this view through the owners that hold it and stops when one of them is the
    // source. A source that is itself a sub-view was already ruled out above, and a reference with
    // no view takes the copying path too, where it gives a row of defaults.
    for (const c4_ViewImpl* v = m_Impl.get(); v && free; v = v->m_Parent ? v->m_Parent->m_Owner : nullptr)
        free = v != src;
    if (!free) {
        // Inserting first would shift the source. If row 5 of this view goes in at index 2, the
        // old row 5 ends up at 6, and reading index 5 would fetch what used to be row 4.
        c4_Row copy(row);
        if (index == m_Impl->m_Rows && count == 1) {
            m_Impl->AppendRow(*copy.Impl(), 0);
            return;
        }
        m_Impl->InsertRows(index, count);
        for (int i = 0; i < count; ++i)
            m_Impl->SetRow(index + i, *copy.Impl(), 0);
        return;
    }
    if (src && index == m_Impl->m_Rows && count == 1) {
        m_Impl->AppendRow(*src, row.Index());
        return;
    }
    m_Impl->InsertRows(index, count);
    for (int i = 0; i < count; ++i)
        m_Impl->SetRow(index + i, *src, row.Index());
}

void c4_View::RemoveAt(int index, int count)
{
    m_Impl->RemoveRows(index, count);
}

void c4_View::SetAt(int index, const c4_RowRef& row)
{
    if (row.Impl()) {
        row.Impl()->Settle();
        m_Impl->SetRow(index, *row.Impl(), row.Index());
    }
}

namespace {

// Metakit's comparison of strings in Find: the letters A to Z match their
// lower case; every other byte only itself.
inline uint8_t Fold(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? (uint8_t)(c + ('a' - 'A')) : c;
}

bool SameText(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, bool exact)
{
    // Folding replaces one byte by one byte, so texts of different lengths can't match in either
    // mode.
    if (na != nb)
        return false;
    if (exact)
        return na == 0 || memcmp(a, b, na) == 0;
    for (size_t i = 0; i < na; ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// The text of a string item: its bytes up to the first zero byte.
inline size_t TextLength(const uint8_t* d, uint32_t size)
{
    // An empty item may come with no data pointer, so memchr is not called for it. For five bytes
    // "ab", zero, "cd" the length is 2; with no zero byte it is the full size.
    if (size == 0)
        return 0;
    const void* z = memchr(d, 0, size);
    return z ? (size_t)((const uint8_t*)z - d) : size;
}

} // namespace

int c4_View::Find(const c4_RowRef& pattern, int start) const
{
    return FindRow(pattern, start, false);
}

int c4_View::FindExact(const c4_RowRef& pattern, int start) const
{
    return FindRow(pattern, start, true);
}

// Turns the pattern into column comparisons once, then scans rows from start and returns the first
// match or -1. Properties are joined by "and". A pattern that leaves nothing to compare matches
// the first row scanned, if there is one.
int c4_View::FindRow(const c4_RowRef& pattern, int start, bool exact) const
{
    c4_ViewImpl* p = pattern.Impl();
    c4_ViewImpl* v = m_Impl.get();
    if (start < 0)
        start = 0;
    if (!p)
        return -1;
    p->Settle();
    const int prow = pattern.Index();
    // The structure is fetched only after Settle, which may change it.
    const Struct& ps = *p->m_Struct;
    std::vector<std::pair<const mk4::Column*, const mk4::Column*>> pairs;
    // The pattern's texts, compared as texts (up to a zero byte).
    std::vector<std::pair<const StringColumn*, std::string>> texts;
    for (size_t i = 0; i < ps.fields.size(); ++i) {
        int c = v->ColOf(ps.fields[i].id);
        const mk4::Column* pc = p->Col((int)i);
        if (c < 0 || v->Col(c)->Kind() != pc->Kind()) {
            // a property the view lacks matches only its default value
            auto col = mk4::Column::Create(ps.fields[i], 1);
            if (!col->SameValue(0, *pc, prow))
                return -1;
            continue;
        }
        if (pc->Kind() == 'S')
            texts.emplace_back(static_cast<const StringColumn*>(v->Col(c)), static_cast<const StringColumn*>(pc)->GetString(prow));
        else
            pairs.emplace_back(v->Col(c), pc);
    }
    auto textsMatch = [&](int r) {
        for (auto& t : texts) {
            const uint8_t* d;
            uint32_t size;
            t.first->GetItem(r, d, size);
            size_t len = TextLength(d, size);
            if (!SameText(d, len, (const uint8_t*)t.second.data(), t.second.size(), exact))
                return false;
        }
        return true;
    };
    const int n = v->m_Rows;
    // A single integer condition is compared directly, without a SameValue call for each row.
    if (pairs.size() == 1 && texts.empty() && pairs[0].first->Kind() == 'I') {
        auto* col = static_cast<const IntColumn*>(pairs[0].first);
        int32_t want = static_cast<const IntColumn*>(pairs[0].second)->Get(prow);
        for (int r = start; r < n; ++r)
            if (col->Get(r) == want)
                return r;
        return -1;
    }
    if (texts.size() == 1 && pairs.empty()) {
        // The common case: one string, compared without building anything.
        const StringColumn* col = texts[0].first;
        const std::string& want = texts[0].second;
        for (int r = start; r < n; ++r) {
            const uint8_t* d;
            uint32_t size;
            col->GetItem(r, d, size);
            // The size test comes first so that d[want.size()] can be read. Looking for "ab", an
            // item "ab" with its zero has size 3 and matches; "abc" has the same first two bytes,
            // but its third is not zero. An empty text matches an item with no bytes or one that
            // starts with zero.
            if (want.empty() ? (size == 0 || d[0] == 0)
                             : (size > want.size() && SameText(d, want.size(), (const uint8_t*)want.data(), want.size(), exact) && d[want.size()] == 0))
                return r;
        }
        return -1;
    }
    for (int r = start; r < n; ++r) {
        // Texts are tested first, and the other columns only until one differs.
        bool all = textsMatch(r);
        for (auto& pr : pairs) {
            if (!all)
                break;
            all = pr.first->SameValue(r, *pr.second, prow);
        }
        if (all)
            return r;
    }
    return -1;
}

c4_View c4_View::Duplicate() const
{
    return c4_View(m_Impl->Duplicate());
}

// Gives a view with the same properties and no rows, unlike Duplicate. The structure is shared,
// not copied, so code that changes one must make its own copy first, as GetAs does.
c4_View c4_View::Clone() const
{
    auto v = std::make_shared<c4_ViewImpl>();
    for (const Field& f : m_Impl->m_Struct->fields) {
        v->m_Cols.push_back(mk4::Column::Create(f, 0));
        // A sub-view column must know the view that holds it: InsertAt follows m_Owner upwards to
        // find out whether a source row lies in an enclosing view.
        if (f.kind == 'V')
            static_cast<SubColumn*>(v->m_Cols.back().get())->m_Owner = v.get();
    }
    v->m_Struct = m_Impl->m_Struct;
    return c4_View(v);
}

int c4_View::NumProperties() const
{
    return (int)m_Impl->m_Struct->fields.size();
}

c4_Property c4_View::NthProperty(int column) const
{
    const auto& fields = m_Impl->m_Struct->fields;
    // An index out of range gives an integer property with an empty name, not an error.
    if (column < 0 || column >= (int)fields.size())
        return c4_Property('I', "");
    const Field& f = fields[column];
    return c4_Property(f.kind, f.name.c_str());
}

int c4_View::FindProperty(int propId) const
{
    return m_Impl->ColOf(propId);
}

int c4_View::FindPropIndexByName(const char* name) const
{
    return m_Impl->ColOf(PropertyId(name));
}

int c4_View::AddProperty(const c4_Property& prop)
{
    return m_Impl->ColFor(prop.GetId(), prop.Type());
}

std::string c4_View::Describe() const
{
    c4_FormatRules rules = Rules();
    return DescribeStruct(*m_Impl->m_Struct, rules.intLetter, rules.stringLetter);
}

// ---------------------------------------------------------------- storages

namespace {

std::shared_ptr<c4_StorageImpl> NewStorage()
{
    // Each storage starts with an empty root, so GetAs and View have something to work on even
    // when opening the file fails.
    auto s = std::make_shared<c4_StorageImpl>();
    s->m_Root = EmptyRoot();
    return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

c4_Storage::c4_Storage() : m_Impl(NewStorage()) {}

c4_Storage::c4_Storage(const char* path, int mode) : m_Impl(NewStorage())
{
    // Failures don't throw: they clear m_Valid, leave a message in m_Error and keep an empty root.
    // A mode of zero or less opens read-only, and any positive mode is taken as 1.
    c4_StorageImpl& s = *m_Impl;
    s.m_Path = path ? path : "";
    s.m_Mode = mode <= 0 ? 0 : 1;
    // Only a regular file is opened, and the open never waits (a named pipe
    // in its place would block it for ever).
    const std::string problem = regularfile::Problem(s.m_Path);
    if (!problem.empty()) {
        s.m_Valid = false;
        s.m_Error = s.m_Path + ": " + problem;
        return;
    }
    std::string why;
    int fd = regularfile::Open(s.m_Path, s.m_Mode ? (O_RDWR | O_CREAT) : O_RDONLY, 0666, &why);
    if (fd < 0) {
        // errno still has to be the one from Open here, so nothing that could change it may come
        // between.
        if (errno == ENOENT && s.m_Mode == 0)
            return;     // a missing file read-only: an empty storage
        s.m_Valid = false;
        s.m_Error = s.m_Path + (errno == EINVAL ? ": " : ": cannot open: ") + why;
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        s.m_Valid = false;
        s.m_Error = s.m_Path + ": " + strerror(errno);
        close(fd);
        return;
    }
    auto file = std::make_shared<FileData>();
    // mmap rejects a length of 0, so an empty file, such as one just created, goes to ReadState
    // with no data set.
    if (st.st_size > 0) {
        // The limit is 4294967296 bytes, so an accepted size always fits in 32 bits.
        if ((uint64_t)st.st_size >= ((uint64_t)1 << 32)) {
            s.m_Valid = false;
            s.m_Error = s.m_Path + ": file too large for a storage";
            close(fd);
            return;
        }
        void* map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            s.m_Valid = false;
            s.m_Error = s.m_Path + ": cannot map: " + strerror(errno);
            close(fd);
            return;
        }
        file->map = map;
        file->data = (const uint8_t*)map;
        file->size = (size_t)st.st_size;
        // A writable storage keeps fd for itself in m_Fd, so the file data gets a duplicate that
        // can be closed independently. Read-only, the file data takes over fd itself.
        file->fd = s.m_Mode == 1 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : fd;
    }
    s.m_FileSize = (uint64_t)st.st_size;
    std::string error;
    if (!ReadState(file, false, Rules(), s, error)) {
        s.m_Valid = false;
        s.m_Error = s.m_Path + ": not a valid storage: " + error;
        // A failed read may have left a partly built root, so it is replaced by an empty one.
        s.m_Root = EmptyRoot();
        // fd is closed here unless the file data has taken it over, which happens only for a
        // non-empty file opened read-only. Closing it in that case would leave file->fd naming a
        // closed descriptor.
        if (file->fd != fd)
            close(fd);
        return;
    }
    if (s.m_Mode == 1)
        s.m_Fd = fd;
    else if (file->fd != fd)
        close(fd);
}

c4_Storage::~c4_Storage() = default;

c4_View c4_Storage::GetAs(const char* description)
{
    c4_StorageImpl& s = *m_Impl;
    c4_FormatRules rules = Rules();
    StructPtr want;
    std::string error;
    // The description must name exactly one view. If it parses but has another number of fields,
    // there is no parser error, and the message quotes the description instead. The caller gets an
    // empty view that isn't part of the storage.
    if (!description || !ParseStruct(description, rules.intLetter, rules.stringLetter, want, error) || want->fields.size() != 1) {
        s.m_Error = "bad view description: " + (error.empty() ? std::string(description ? description : "") : error);
        return c4_View();
    }
    const Field& f = want->fields[0];
    c4_ViewImpl& root = *s.m_Root;
    int at = root.m_Struct->Find(f.id);
    if (f.kind != 'V') {
        // a name without brackets removes the view
        if (at >= 0) {
            // The structure may be shared with other views, so a changed copy is installed through
            // SetStruct and the original is left alone.
            auto st = std::make_shared<Struct>(*root.m_Struct);
            st->fields.erase(st->fields.begin() + at);
            root.SetStruct(st);
        }
        return c4_View();
    }
    bool same = false;
    if (at >= 0 && root.m_Struct->fields[at].kind == 'V') {
        const Field& have = root.m_Struct->fields[at];
        // Both sides are described with the same fixed letters, so the current format rules can't
        // make equal structures look different. When they match, SetStruct is skipped and the view
        // is used as it stands.
        same = SameIgnoringCase(have.name, f.name) &&
               SameIgnoringCase(DescribeStruct(*have.sub, 'I', 'S'), DescribeStruct(*f.sub, 'I', 'S'));
    }
    if (!same) {
        auto st = std::make_shared<Struct>(*root.m_Struct);
        // A changed view keeps its position among the fields; a new one goes to the end.
        if (at >= 0)
            st->fields[at] = f;
        else
            st->fields.push_back(f);
        root.SetStruct(st);
    }
    // SetStruct may have changed the fields, so the index is looked up again. The root holds the
    // storage's views as sub-views of its row 0.
    at = root.m_Struct->Find(f.id);
    auto* col = static_cast<SubColumn*>(root.Col(at));
    return c4_View(col->GetView(0));
}

c4_View c4_Storage::View(const char* name)
{
    c4_ViewImpl& root = *m_Impl->m_Root;
    int at = root.m_Struct->Find(PropertyId(name));
    // Unlike GetAs, this never adds anything: an unknown name gives an empty view that isn't tied
    // to the storage.
    if (at < 0 || root.Col(at)->Kind() != 'V')
        return c4_View();
    return c4_View(static_cast<SubColumn*>(root.Col(at))->GetView(0));
}

bool c4_Storage::Commit(bool)
{
    return StorageCommit(*m_Impl);
}

bool c4_Storage::SaveTo(c4_Stream& stream)
{
    return StorageSave(*m_Impl, stream);
}

bool c4_Storage::LoadFrom(c4_Stream& stream)
{
    return StorageLoad(*m_Impl, stream);
}

const char* c4_Storage::Description() const
{
    c4_FormatRules rules = Rules();
    std::string text = DescribeStruct(*m_Impl->m_Root->m_Struct, rules.intLetter, rules.stringLetter);
    // Readers on other threads may hold the text: it is replaced only when
    // it changed, which takes a change of structure.
    std::lock_guard<std::mutex> guard(m_Impl->m_DescriptionLock);
    // The returned pointer outlives the lock, so assigning an equal text would needlessly disturb
    // readers. It stays good until a later call finds a different description.
    if (m_Impl->m_Description != text)
        m_Impl->m_Description = text;
    return m_Impl->m_Description.c_str();
}

bool c4_Storage::IsValid() const
{
    return m_Impl->m_Valid;
}

const char* c4_Storage::ErrorText() const
{
    c4_StorageImpl& s = *m_Impl;
    // damage found in the file, or in the stream loaded last
    for (FileData* file : {s.m_Ctx ? s.m_Ctx->file.get() : nullptr, s.m_Loaded.get()}) {
        // The first error found is kept. Damage in the opened file is looked at before damage in
        // the loaded stream, and neither replaces a message already set.
        if (!s.m_Error.empty() || !file)
            continue;
        // The damage text is read under its lock because reads on other threads may be recording
        // it.
        std::lock_guard<std::mutex> guard(file->damageLock);
        if (!file->damage.empty())
            s.m_Error = (file == s.m_Loaded.get() ? std::string("loaded stream") : s.m_Path) + ": " + file->damage;
    }
    return s.m_Error.c_str();
}

void c4_Storage::SetFormatRules(const c4_FormatRules& rules)
{
    SetRules(rules);
}

void c4_Storage::ResetFormatRules()
{
    // Default-constructed rules are put back, not those in force before the last SetFormatRules.
    SetRules(c4_FormatRules());
}
