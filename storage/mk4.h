// The storage library: column-wise views kept in Metakit 2.4.9 storage files,
// with Metakit's classic public API (storages, views, properties, rows).
//
// A storage is a root with one row whose sub-view columns are the views. Files
// are mapped and read lazily: opening decodes only the table of contents, a
// column is decoded when first touched, and writes go to in-memory copies of
// the columns that changed until the next commit.
//
// Threads: any number of threads may read views of a storage that nobody is
// changing. Writes (values, rows, structure, commits) need the caller's own
// lock around every access of the views involved.
//
// Errors are reported by return values and by c4_Storage::ErrorText(); the
// library throws nothing of its own. A damaged file is refused at open where
// the damage is visible in its table of contents; damage found later inside a
// column makes that column read as empty and is reported by ErrorText(). Its
// stored bytes stay as they are; a commit that would write it changed
// refuses, and SaveTo refuses too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

typedef int32_t t4_i32;
typedef int64_t t4_i64;

struct c4_ViewImpl;
struct c4_StorageImpl;
class c4_View;
class c4_Row;
class c4_RowRef;

// A byte string: either a reference to bytes owned elsewhere (valid until the
// owner changes) or an owned copy.
class c4_Bytes {
public:
    c4_Bytes() = default;
    c4_Bytes(const void* data, int size, bool copy = false);
    c4_Bytes(const c4_Bytes& other);
    c4_Bytes& operator=(const c4_Bytes& other);

    const uint8_t* Contents() const { return m_Data; }
    int Size() const { return m_Size; }
    bool operator==(const c4_Bytes& other) const;
    bool operator!=(const c4_Bytes& other) const { return !(*this == other); }

private:
    const uint8_t* m_Data = nullptr;
    int m_Size = 0;
    std::string m_Own;
};

// A sequential byte stream for SaveTo and LoadFrom. Read returns the number of
// bytes read (0 at the end, below 0 on an error); Write returns false when the
// bytes could not all be written.
class c4_Stream {
public:
    virtual ~c4_Stream();
    virtual int Read(void* buffer, int length) = 0;
    virtual bool Write(const void* buffer, int length) = 0;
    // For writers that copy stored bytes file to file in the kernel: the
    // descriptor of the regular file the stream writes to at its current
    // position, with nothing left in the stream's buffer, or -1. A writer
    // that got a descriptor writes only through it and then calls EndDirect.
    virtual int BeginDirect() { return -1; }
    virtual void EndDirect() {}
};

// A stream over a stdio file, closed on destruction when owned.
class c4_FileStream : public c4_Stream {
public:
    explicit c4_FileStream(FILE* file, bool owned = false);
    ~c4_FileStream() override;
    int Read(void* buffer, int length) override;
    bool Write(const void* buffer, int length) override;
    int BeginDirect() override;
    void EndDirect() override;

private:
    FILE* m_File;
    bool m_Owned;
};

// A named, typed column handle. Properties with the same name (compared
// without regard to letter case) share one process-wide id.
class c4_Property {
public:
    c4_Property(char type, const char* name);
    const char* Name() const;
    char Type() const { return m_Type; }
    int GetId() const { return m_Id; }

protected:
    char m_Type;
    int m_Id;
};

// --- Value references: a (row, property) pair read or written in place. ---

class c4_IntRef {
public:
    c4_IntRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    // The reference's parts go to the read in registers.
    operator t4_i32() const { return Read(m_View, m_Row, m_Prop); }
    c4_IntRef& operator=(t4_i32 value);
    c4_IntRef& operator=(const c4_IntRef& other) { return *this = (t4_i32)other; }

private:
    static t4_i32 Read(c4_ViewImpl* view, int row, int prop);
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

class c4_LongRef {
public:
    c4_LongRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    operator t4_i64() const;
    c4_LongRef& operator=(t4_i64 value);
    c4_LongRef& operator=(const c4_LongRef& other) { return *this = (t4_i64)other; }

private:
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

class c4_FloatRef {
public:
    c4_FloatRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    operator float() const;
    c4_FloatRef& operator=(float value);
    c4_FloatRef& operator=(const c4_FloatRef& other) { return *this = (float)other; }

private:
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

class c4_DoubleRef {
public:
    c4_DoubleRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    operator double() const;
    c4_DoubleRef& operator=(double value);
    c4_DoubleRef& operator=(const c4_DoubleRef& other) { return *this = (double)other; }

private:
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

// A string value: the pointer stays valid until the column is next changed.
// As text a string ends at its first zero byte; GetData and SetData reach the
// whole stored item (its final zero byte included, none for ""), so texts
// with zero bytes inside keep them.
class c4_StringRef {
public:
    c4_StringRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    // The reference's parts go to the read in registers.
    operator const char*() const { return Read(m_View, m_Row, m_Prop); }
    c4_StringRef& operator=(const char* value);
    c4_StringRef& operator=(const std::string& value) { return *this = value.c_str(); }
    c4_StringRef& operator=(const c4_StringRef& other);
    // False when the row has no stored item (the empty string).
    bool GetData(c4_Bytes& out) const;
    // A final zero byte is added when the bytes lack one; a lone zero byte
    // is the empty string.
    void SetData(const c4_Bytes& value);

private:
    static const char* Read(c4_ViewImpl* view, int row, int prop);
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

class c4_BytesRef {
public:
    c4_BytesRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    operator c4_Bytes() const;
    c4_BytesRef& operator=(const c4_Bytes& value);
    c4_BytesRef& operator=(const c4_BytesRef& other) { return *this = (c4_Bytes)other; }

private:
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

// A sub-view value: reading gives the live sub-view of the row; assigning
// replaces the sub-view's rows with a copy of the given view's rows.
class c4_ViewRef {
public:
    c4_ViewRef(c4_ViewImpl* view, int row, int prop) : m_View(view), m_Row(row), m_Prop(prop) {}
    operator c4_View() const;
    c4_ViewRef& operator=(const c4_View& value);

private:
    c4_ViewImpl* m_View;
    int m_Row;
    int m_Prop;
};

// A reference to one row of a view. It holds no ownership: it is valid while
// the view it came from exists and the row stays in range. Assigning a row
// sets the properties of the given row in this one.
class c4_RowRef {
public:
    c4_RowRef(c4_ViewImpl* view, int row) : m_View(view), m_Row(row) {}
    c4_RowRef& operator=(const c4_RowRef& other);
    c4_RowRef(const c4_RowRef& other) = default;

    int Index() const { return m_Row; }
    c4_ViewImpl* Impl() const { return m_View; }

protected:
    c4_ViewImpl* m_View;
    int m_Row;
};

// A free-standing row owning its values (a one-row view). `a + b` gives a row
// with the properties of both.
class c4_Row : public c4_RowRef {
public:
    c4_Row();
    c4_Row(const c4_RowRef& other);
    c4_Row(const c4_Row& other);
    c4_Row& operator=(const c4_RowRef& other);
    c4_Row& operator=(const c4_Row& other);
    ~c4_Row();

private:
    std::shared_ptr<c4_ViewImpl> m_Own;
};

c4_Row operator+(const c4_RowRef& a, const c4_RowRef& b);

class c4_IntProp : public c4_Property {
public:
    explicit c4_IntProp(const char* name) : c4_Property('I', name) {}
    c4_IntRef operator()(const c4_RowRef& row) const { return c4_IntRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](t4_i32 value) const;
};

class c4_LongProp : public c4_Property {
public:
    explicit c4_LongProp(const char* name) : c4_Property('L', name) {}
    c4_LongRef operator()(const c4_RowRef& row) const { return c4_LongRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](t4_i64 value) const;
};

class c4_FloatProp : public c4_Property {
public:
    explicit c4_FloatProp(const char* name) : c4_Property('F', name) {}
    c4_FloatRef operator()(const c4_RowRef& row) const { return c4_FloatRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](float value) const;
};

class c4_DoubleProp : public c4_Property {
public:
    explicit c4_DoubleProp(const char* name) : c4_Property('D', name) {}
    c4_DoubleRef operator()(const c4_RowRef& row) const { return c4_DoubleRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](double value) const;
};

class c4_StringProp : public c4_Property {
public:
    explicit c4_StringProp(const char* name) : c4_Property('S', name) {}
    c4_StringRef operator()(const c4_RowRef& row) const { return c4_StringRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](const char* value) const;
};

class c4_BytesProp : public c4_Property {
public:
    explicit c4_BytesProp(const char* name) : c4_Property('B', name) {}
    c4_BytesRef operator()(const c4_RowRef& row) const { return c4_BytesRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](const c4_Bytes& value) const;
};

class c4_ViewProp : public c4_Property {
public:
    explicit c4_ViewProp(const char* name) : c4_Property('V', name) {}
    c4_ViewRef operator()(const c4_RowRef& row) const { return c4_ViewRef(row.Impl(), row.Index(), m_Id); }
    c4_Row operator[](const c4_View& value) const;
};

// A handle to a view (shared: copies refer to the same rows). A default view
// is an empty in-memory view without columns; setting a property it lacks
// adds that column.
class c4_View {
public:
    c4_View();
    explicit c4_View(std::shared_ptr<c4_ViewImpl> impl);
    c4_View(const c4_View& other) = default;
    c4_View& operator=(const c4_View& other) = default;
    ~c4_View();

    int GetSize() const;
    // New rows read as zero, empty strings and empty sub-views.
    void SetSize(int size, int growBy = -1);
    void RemoveAll() { SetSize(0); }

    c4_RowRef operator[](int index) const { return c4_RowRef(m_Impl.get(), index); }
    c4_RowRef GetAt(int index) const { return c4_RowRef(m_Impl.get(), index); }
    // Appends a row with the given row's properties; returns its index.
    int Add(const c4_RowRef& row);
    void InsertAt(int index, const c4_RowRef& row, int count = 1);
    void RemoveAt(int index, int count = 1);
    void SetAt(int index, const c4_RowRef& row);
    // First row at or after `start` whose values equal every property of the
    // pattern row, -1 when there is none. Like Metakit, Find compares strings
    // without regard to the case of the letters A to Z; FindExact compares
    // them byte for byte.
    int Find(const c4_RowRef& pattern, int start = 0) const;
    int FindExact(const c4_RowRef& pattern, int start = 0) const;

    // A detached in-memory deep copy with the same structure and rows.
    c4_View Duplicate() const;
    // A detached in-memory view with the same structure and no rows.
    c4_View Clone() const;

    // The values of an integer property in rows first .. first + count - 1,
    // read into out at once: what that many reads of the property give (0
    // for a row outside the view, and for all of them when the view has no
    // such integer column).
    void ReadInts(const c4_IntProp& prop, int first, int count, t4_i32* out) const;

    int NumProperties() const;
    c4_Property NthProperty(int column) const;
    // Column of the property (by name, any type), or -1.
    int FindProperty(int propId) const;
    int FindPropIndexByName(const char* name) const;
    // Adds a column when the view lacks one of that name; returns its index.
    int AddProperty(const c4_Property& prop);
    // The view's own structure, as "name:T,sub[...]" without brackets.
    std::string Describe() const;

    c4_ViewImpl* Impl() const { return m_Impl.get(); }

private:
    int FindRow(const c4_RowRef& pattern, int start, bool exact) const;
    std::shared_ptr<c4_ViewImpl> m_Impl;
};

// The program's format rules (see the project's schema): which letters denote
// integer and string columns in every structure description, and filters of
// the root's stored description on load and save. The defaults are standard
// Metakit.
struct c4_FormatRules {
    char intLetter = 'I';
    char stringLetter = 'S';
    // Called with the root's stored description (no brackets) on load; returns
    // the description to read the data with (same text for no change).
    std::function<std::string(const std::string&)> loadFilter;
    // Called with the in-memory root description on commit and SaveTo;
    // returns the description to store.
    std::function<std::string(const std::string&)> saveFilter;
};

// A storage: a file opened read-only (mode 0) or read-write (mode 1), or an
// in-memory storage. Copies share the same storage; assigning an empty
// storage releases the file (views still held stay readable).
class c4_Storage {
public:
    c4_Storage();
    c4_Storage(const char* path, int mode);
    c4_Storage(const c4_Storage& other) = default;
    c4_Storage& operator=(const c4_Storage& other) = default;
    ~c4_Storage();

    // The view of that name, bound to the description "name[fields]": a view
    // stored with other fields is restructured (fields matched by name keep
    // their data, new ones read empty, the others are dropped); a description
    // without brackets removes the view.
    c4_View GetAs(const char* description);
    // The existing view of that name (an empty view when there is none).
    c4_View View(const char* name);

    // Writes the changes since the last commit into the file, crash-safely.
    // False in read-only mode, without a file, or when a write failed.
    bool Commit(bool full = false);
    // Writes the whole storage as one compact stream; LoadFrom replaces the
    // storage's structure and contents with those of a stream.
    bool SaveTo(c4_Stream& stream);
    bool LoadFrom(c4_Stream& stream);

    // The root structure, e.g. "v[a:I,b:S],w[c:I]" (no surrounding brackets).
    const char* Description() const;
    // False when the file was refused (then ErrorText says why).
    bool IsValid() const;
    const char* ErrorText() const;

    // Process-wide format rules for storages opened, committed or saved
    // afterwards.
    static void SetFormatRules(const c4_FormatRules& rules);
    static void ResetFormatRules();

    c4_StorageImpl* Impl() const { return m_Impl.get(); }

private:
    std::shared_ptr<c4_StorageImpl> m_Impl;
};
