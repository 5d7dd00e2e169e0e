// Format primitives of the storage files: property names, structure
// descriptions, varints, integer widths and sizes, the memo rule.
#include "storage/mk4_impl.h"

#include <algorithm>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>

namespace mk4 {

// ---------------------------------------------------------------- properties

namespace {

// Ids are indexes into `names`, handed out from 0 without gaps and not taken back. `lock` guards
// the map and the vector; `count` can be read without it. Each name is its own heap object, so its
// characters stay put when the vector grows.
struct Registry {
    std::mutex lock;
    std::map<std::string, int> ids;        // lower-case name -> id
    std::vector<std::unique_ptr<std::string>> names;
    std::atomic<int> count{0};
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;   // lives through static destruction
    return *registry;
}

// Folds ASCII letters only, whatever the locale; other bytes, UTF-8 included, pass unchanged and
// so stay distinct in ids.
std::string Lower(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

} // namespace

// The first spelling seen is the one kept: after "Name", a call with "NAME" returns the same id
// and PropertyName still gives "Name". Null counts as the empty name, which gets an id like any
// other.
int PropertyId(const char* name)
{
    Registry& reg = TheRegistry();
    std::string key = Lower(name ? name : "");
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.ids.find(key);
    if (it != reg.ids.end())
        return it->second;
    int id = (int)reg.names.size();
    reg.names.push_back(std::make_unique<std::string>(name ? name : ""));
    reg.ids.emplace(key, id);
    // Published after the name is in place; the release pairs with the acquire in PropertyCount,
    // which takes no lock.
    reg.count.store(id + 1, std::memory_order_release);
    return id;
}

// The pointer stays valid after the lock is dropped, since registered names are neither changed
// nor removed. An unknown id gives "".
const char* PropertyName(int id)
{
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (id < 0 || id >= (int)reg.names.size())
        return "";
    return reg.names[id]->c_str();
}

int PropertyCount()
{
    return TheRegistry().count.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- structures

const std::string& FieldName::Intern(const std::string& text)
{
    // never freed: the names live as long as the process, as their ids do
    static std::mutex* lock = new std::mutex;
    // A set's elements keep their addresses through a rehash, so equal texts share one address for
    // good. FieldName relies on this when it compares pointers instead of characters.
    static auto* names = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> guard(*lock);
    return *names->insert(text).first;
}

const std::string* FieldName::Empty()
{
    static const std::string* empty = &Intern(std::string());
    return empty;
}

// Goes by id, so the match ignores case; -1 when the field is absent.
int Struct::Find(int id) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].id == id)
            return (int)i;
    return -1;
}

StructPtr EmptyStruct()
{
    static const StructPtr empty = std::make_shared<Struct>();
    return empty;
}

namespace {

// Recursive descent over `text`, which is held by reference and must outlive the parser. Nested
// lists share the position `at`, and the first error is the one kept.
struct Parser {
    const std::string& text;
    size_t at = 0;
    char intLetter, stringLetter;
    std::string error;

    bool Fail(const std::string& why)
    {
        if (error.empty())
            error = why + " at character " + std::to_string(at);
        return false;
    }

    // Reads fields up to `close` and leaves `at` on it for the caller to consume; a `close` of 0
    // means the list runs to the end of the text. For "a:I,b[c:S]" the outer call reads a, then b,
    // and an inner call with ']' reads c.
    bool List(Struct& st, int depth, char close)
    {
        // Bounds the recursion, and with it the stack that a description can use.
        if (depth > 64)
            return Fail("structure nested too deeply");
        if (at < text.size() && text[at] == close)
            return true;
        if (close == 0 && at >= text.size())
            return true;
        for (;;) {
            Field f;
            size_t start = at;
            while (at < text.size() && text[at] != ',' && text[at] != '[' && text[at] != ']' && text[at] != ':')
                ++at;
            f.name = text.substr(start, at - start);
            // Also catches a trailing or doubled comma, as the loop expects a name after each one.
            if (f.name.empty())
                return Fail("field without a name");
            if (at < text.size() && text[at] == '[') {
                ++at;
                if (at < text.size() && text[at] == '^')
                    return Fail("recursive sub-view not supported");
                auto sub = std::make_shared<Struct>();
                if (!List(*sub, depth + 1, ']'))
                    return false;
                if (at >= text.size() || text[at] != ']')
                    return Fail("missing ']'");
                ++at;
                f.kind = 'V';
                f.sub = sub;
            } else if (at < text.size() && text[at] == ':') {
                ++at;
                if (at >= text.size())
                    return Fail("missing type letter");
                // Type letters match in either case. The caller's two letters are tested before
                // the fixed ones, so they win if they coincide.
                char letter = Upper(text[at++]);
                if (letter == Upper(intLetter))
                    f.kind = 'I';
                else if (letter == Upper(stringLetter))
                    f.kind = 'S';
                else if (letter == 'B' || letter == 'M')
                    f.kind = 'B';
                else if (letter == 'L' || letter == 'F' || letter == 'D')
                    f.kind = letter;
                else if (letter == 'V') {
                    f.kind = 'V';
                    f.sub = EmptyStruct();
                } else
                    return Fail(std::string("unknown type letter '") + text[at - 1] + "'");
                // Whatever follows the type letter up to the next delimiter is ignored: "a:Ixy"
                // reads as "a:I".
                while (at < text.size() && text[at] != ',' && text[at] != ']' && text[at] != '[')
                    ++at;
                if (at < text.size() && text[at] == '[')
                    return Fail("unexpected '['");
            } else {
                f.kind = 'S';
            }
            f.id = PropertyId(f.name.c_str());
            // The first of several fields with the same id wins: "a:I,A:S" gives the single
            // integer field a. A repeated sub-view is dropped whole, not merged.
            if (st.Find(f.id) < 0)
                st.fields.push_back(std::move(f));
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (close == 0) {
                if (at < text.size())
                    return Fail("unexpected ']'");
                return true;
            }
            return true;
        }
    }
};

} // namespace

// `out` is set only on success and `error` only on failure.
bool ParseStruct(const std::string& text, char intLetter, char stringLetter, StructPtr& out, std::string& error)
{
    std::string body = text;
    if (!body.empty() && body[0] == '[') {
        // One outer pair of brackets around the whole list is allowed.
        int depth = 0;
        size_t close = std::string::npos;
        // Finds the partner of the first bracket, which must be the last character: "[a:I,b[c]]"
        // passes, while "[a],[b]" closes at index 2 and is refused.
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '[')
                ++depth;
            else if (body[i] == ']' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close != body.size() - 1) {
            error = "unbalanced brackets in the structure description";
            return false;
        }
        body = body.substr(1, body.size() - 2);
    }
    Parser p{body, 0, intLetter, stringLetter, {}};
    auto st = std::make_shared<Struct>();
    if (!p.List(*st, 0, 0)) {
        error = "structure description does not parse: " + p.error;
        return false;
    }
    out = st;
    return true;
}

// Inverse of ParseStruct when given the same letters. An empty sub-view comes out as "x[]", which
// parses back to an empty list.
std::string DescribeStruct(const Struct& st, char intLetter, char stringLetter)
{
    std::string out;
    for (size_t i = 0; i < st.fields.size(); ++i) {
        const Field& f = st.fields[i];
        if (i)
            out += ',';
        out += f.name;
        if (f.kind == 'V') {
            out += '[';
            out += DescribeStruct(*f.sub, intLetter, stringLetter);
            out += ']';
        } else {
            out += ':';
            out += f.kind == 'I' ? intLetter : f.kind == 'S' ? stringLetter : f.kind;
        }
    }
    return out;
}

// Field order counts, and so does spelling: ids ignore case but interned names do not, so "Name"
// and "name" make two structures differ.
bool SameStruct(const Struct& a, const Struct& b)
{
    if (&a == &b)
        return true;
    if (a.fields.size() != b.fields.size())
        return false;
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const Field& x = a.fields[i];
        const Field& y = b.fields[i];
        if (x.id != y.id || x.kind != y.kind || x.name != y.name)
            return false;
        if (x.kind == 'V' && !SameStruct(*x.sub, *y.sub))
            return false;
    }
    return true;
}

// Copies rather than appends in place, because other views may share `st`. Does not look for a
// field with the same id.
StructPtr AddField(const StructPtr& st, const Field& field)
{
    auto out = std::make_shared<Struct>(*st);
    out->fields.push_back(field);
    return out;
}

// ---------------------------------------------------------------- bytes

FileData::~FileData()
{
    if (map)
        munmap(map, size);
    if (fd >= 0)
        close(fd);
}

void FileData::ReadEnds()
{
    if (fd < 0 || !map)
        return;
    auto read = [this](std::vector<uint8_t>& into, uint64_t pos, uint64_t length) {
        // Clamped to the bytes the file has after `pos`. A failed or short read leaves the buffer
        // empty, and Peek then falls back to the mapping.
        into.resize((size_t)std::min<uint64_t>(length, size - pos));
        if (pread(fd, into.data(), into.size(), (off_t)pos) != (ssize_t)into.size())
            into.clear();
    };
    read(front, 0, kEndBytes);
    // For 10000 bytes the back part starts at 5904; for 3000 it starts at 0 and both buffers hold
    // the whole file.
    backAt = size > kEndBytes ? size - kEndBytes : 0;
    read(back, backAt, kEndBytes);
}

// Swapping with a temporary frees the memory, which clear() would keep. Pointers that Peek gave
// into these buffers are invalid afterwards.
void FileData::ForgetEnds()
{
    std::vector<uint8_t>().swap(front);
    std::vector<uint8_t>().swap(back);
    backAt = 0;
}

// Keeps the first report only; the lock allows columns to be decoded on several threads.
void FileData::NoteDamage(const std::string& what)
{
    std::lock_guard<std::mutex> guard(damageLock);
    if (damage.empty())
        damage = what;
}

bool NativeBigEndian()
{
    const uint16_t probe = 1;
    uint8_t first;
    memcpy(&first, &probe, 1);
    return first == 0;
}

// Groups of seven bits, highest first, with the top bit set on the last byte: 02 AC gives 2 * 128
// + 44 = 300. A fault clears `ok`, after which every further read returns 0, so callers may test
// `ok` once after several reads.
uint32_t Reader::SlowVarint()
{
    if (!ok)
        return 0;
    if (p >= end) {
        ok = false;
        return 0;
    }
    if (*p == 0) {      // negative values never occur in stored bookkeeping
        ok = false;
        return 0;
    }
    uint64_t v = 0;
    // Five groups carry 35 bits, hence the 64-bit sum and the range check below.
    for (int n = 0; n < 5; ++n) {
        if (p >= end) {
            ok = false;
            return 0;
        }
        uint8_t b = *p++;
        v = (v << 7) | (b & 0x7f);
        if (b & 0x80) {
            if (v > 0xffffffffu) {
                ok = false;
                return 0;
            }
            return (uint32_t)v;
        }
    }
    ok = false;
    return 0;
}

// An empty location has no position after its size. The result is usable only while `ok` holds;
// the end is summed in 64 bits so that it cannot wrap past the length check.
Loc Reader::ReadLoc(const Ctx& ctx)
{
    Loc loc;
    loc.size = Varint();
    if (ok && loc.size > 0) {
        loc.pos = Varint();
        if (ok && ((uint64_t)loc.pos + loc.size > ctx.length || loc.pos < 8))
            ok = false;
    }
    return loc;
}

// Collects groups lowest first and writes them in reverse, so the byte at index 0 goes last and
// gets the end mark. Zero still takes one byte, 80.
void PutVarint(std::string& out, uint32_t value)
{
    uint8_t buf[5];
    int n = 0;
    do {
        buf[n++] = (uint8_t)(value & 0x7f);
        value >>= 7;
    } while (value);
    for (int i = n - 1; i >= 0; --i)
        out += (char)(buf[i] | (i == 0 ? 0x80 : 0));
}

void PutLoc(std::string& out, const Loc& loc)
{
    PutVarint(out, loc.size);
    if (loc.size > 0)
        PutVarint(out, loc.pos);
}

// ---------------------------------------------------------------- widths

int WidthOf(uint32_t rows, uint32_t size)
{
    // Indexed by rows - 1 and size - 1. With few rows several widths would round up to the same
    // byte count, so SizeFor gives some of them odd sizes that tell them apart: 3 rows in 4 bytes
    // means 1 bit. Must agree with the table there.
    static const signed char small[7][6] = {
        {8, 16, 1, 32, 2, 4},
        {4, 8, 1, 16, 2, -1},
        {2, 4, 8, 1, -1, 16},
        {2, 4, -1, 8, 1, -1},
        {1, 2, 4, -1, 8, -1},
        {1, 2, 4, -1, -1, 8},
        {1, 2, -1, 4, -1, -1},
    };
    if (size == 0)
        return 0;
    if (rows == 0)
        return -1;
    if (rows <= 7 && size <= 6)
        return small[rows - 1][size - 1];
    // The division drops the padding bits: 9 rows at 2 bits take 3 bytes, and 24 / 9 gives 2
    // again.
    uint64_t w = (uint64_t)size * 8 / rows;
    switch (w) {
    case 1: case 2: case 4: case 8: case 16: case 32:
        return (int)w;
    default:
        return -1;
    }
}

uint32_t SizeFor(int width, uint32_t rows)
{
    static const uint8_t special[3][4] = {
        {3, 3, 4, 5},   // 1 bit
        {5, 5, 1, 1},   // 2 bits
        {6, 1, 2, 2},   // 4 bits
    };
    if (width == 0 || rows == 0)
        return 0;
    if (rows <= 4 && (width == 1 || width == 2 || width == 4))
        return special[width == 1 ? 0 : width == 2 ? 1 : 2][rows - 1];
    return (uint32_t)(((uint64_t)rows * width + 7) / 8);
}

// Widths below 8 are read back unsigned, the others signed: -1 needs 8 bits, and 200 needs 16.
int WidthNeeded(int32_t v)
{
    if (v == 0)
        return 0;
    if (v == 1)
        return 1;
    if (v >= 2 && v <= 3)
        return 2;
    if (v >= 4 && v <= 15)
        return 4;
    if (v >= -128 && v <= 127)
        return 8;
    if (v >= -32768 && v <= 32767)
        return 16;
    return 32;
}

void EncodeInts(const int32_t* values, uint32_t rows, bool bigEndian, std::string& out)
{
    int width = 0;
    for (uint32_t i = 0; i < rows && width < 32; ++i) {
        int w = WidthNeeded(values[i]);
        if (w > width)
            width = w;
    }
    uint32_t size = SizeFor(width, rows);
    // The zero fill matters: narrow values are OR-ed in, and the odd sizes of short columns leave
    // bytes that no value sets.
    out.assign(size, '\0');
    uint8_t* p = (uint8_t*)&out[0];
    switch (width) {
    case 0:
        break;
    case 1: case 2: case 4:
        for (uint32_t i = 0; i < rows; ++i) {
            // Rows fill each byte from its low bits up: 1, 0, 3 at 2 bits give 0x31. These widths
            // divide 8, so no value straddles two bytes.
            uint64_t bit = (uint64_t)i * width;
            p[bit >> 3] |= (uint8_t)((uint32_t)values[i] << (bit & 7));
        }
        break;
    case 8:
        for (uint32_t i = 0; i < rows; ++i)
            p[i] = (uint8_t)values[i];
        break;
    case 16:
        for (uint32_t i = 0; i < rows; ++i) {
            uint16_t v = (uint16_t)values[i];
            p[2 * i + (bigEndian ? 1 : 0)] = (uint8_t)v;
            p[2 * i + (bigEndian ? 0 : 1)] = (uint8_t)(v >> 8);
        }
        break;
    default:
        if (!bigEndian && !NativeBigEndian()) {
            memcpy(p, values, (size_t)rows * 4);
        } else {
            for (uint32_t i = 0; i < rows; ++i) {
                uint32_t v = (uint32_t)values[i];
                for (int b = 0; b < 4; ++b)
                    p[4 * i + (bigEndian ? 3 - b : b)] = (uint8_t)(v >> (8 * b));
            }
        }
        break;
    }
}

// True when an item is to be stored on its own as a memo. The limit falls as rows grow: 500 bytes
// stay in the column with 1000 rows (limit 999) but not with 10000 (limit 99). Up to 100 bytes
// never qualify.
bool MemoRule(uint32_t length, uint32_t rows)
{
    return length > 10000 || (length > 100 && length > 1000000u / (rows + 1));
}

Sink::~Sink() = default;

} // namespace mk4
