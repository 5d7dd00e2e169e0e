// The fixture dump text: one line per structure, view and row, values in the
// reference library's formatting.
#include "tests/storage/dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace storagetest {

namespace {

// Each byte is xored in before the multiplication, so the order of the bytes counts, and the
// 64-bit product wraps. The start value and the multiplier are part of the dump format: changing
// either changes the text of every long value.
std::string Hash(const uint8_t* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    // Sixteen hexadecimal digits, padded with zeros, and the final zero byte.
    char buf[17];
    snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
    return buf;
}

// Tabs and newlines separate the fields and lines of a dump, so they are escaped inside values.
// Bytes from 0x80 up pass through unchanged, which keeps UTF-8 text readable. For example, the
// bytes a, tab, 0x01 give "a\t\x01" in quotes.
std::string Quote(const uint8_t* p, size_t n)
{
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += (char)c;
            }
        }
    }
    return out + "\"";
}

// The property is built again from its name with the class that fits its type, because reading a
// typed value needs the typed property.
std::string Value(const c4_View& v, int row, const c4_Property& prop)
{
    char buf[64];
    switch (prop.Type()) {
    case 'I':
        return std::to_string((int)c4_IntProp(prop.Name())(v[row]));
    case 'L':
        return std::to_string((long long)c4_LongProp(prop.Name())(v[row]));
    case 'F':
        // Nine significant digits identify every float and seventeen every double, so two
        // different finite values never print alike.
        snprintf(buf, sizeof buf, "%.9g", (double)c4_FloatProp(prop.Name())(v[row]));
        return buf;
    case 'D':
        snprintf(buf, sizeof buf, "%.17g", (double)c4_DoubleProp(prop.Name())(v[row]));
        return buf;
    case 'S': {
        const char* s = c4_StringProp(prop.Name())(v[row]);
        // The length ends at the first zero byte, so anything a string item holds beyond that does
        // not show in the dump.
        size_t n = strlen(s);
        // A text of 300 bytes is written as s(300)= with its first 48 bytes quoted and a hash over
        // all 300, so a difference past the shown part still changes the line.
        if (n > 256)
            return "s(" + std::to_string(n) + ")=" + Quote((const uint8_t*)s, 48) + "...fnv=" + Hash((const uint8_t*)s, n);
        return Quote((const uint8_t*)s, n);
    }
    case 'B': {
        c4_Bytes b = c4_BytesProp(prop.Name())(v[row]);
        std::string out = "b(" + std::to_string(b.Size()) + ")=";
        // Up to 64 bytes are shown in full. An item of 100 bytes gives 128 hexadecimal digits and
        // then the hash of all 100.
        int shown = b.Size() > 64 ? 64 : b.Size();
        for (int i = 0; i < shown; ++i) {
            snprintf(buf, sizeof buf, "%02x", b.Contents()[i]);
            out += buf;
        }
        if (b.Size() > 64)
            out += "...fnv=" + Hash(b.Contents(), (size_t)b.Size());
        return out;
    }
    // Only the row count of a sub-view goes on the row's line; DumpView writes its rows below.
    default: {
        c4_View sub = c4_ViewProp(prop.Name())(v[row]);
        return "[" + std::to_string(sub.GetSize()) + "]";
    }
    }
}

int IntsDiffered = 0;

// `budget`: the rows that may still be read, in this view and after it.
void DumpView(const c4_View& v, const std::string& name, const std::string& indent, int maxRows, int64_t& budget,
              std::string& out)
{
    out += indent + "view\t" + name + "\t" + std::to_string(v.GetSize()) + "\t" + v.Describe() + "\n";
    int n = v.NumProperties();
    int rows = std::min(v.GetSize(), maxRows);
    int read = 0;
    // Nested views draw on the same budget, so it can run out in the middle of a row's sub-views.
    // The variable read counts the rows gone through here, and the integer check below covers just
    // those.
    for (int r = 0; r < rows && budget > 0; ++r, --budget, ++read) {
        out += indent + "row\t" + std::to_string(r);
        for (int c = 0; c < n; ++c)
            out += "\t" + Value(v, r, v.NthProperty(c));
        out += "\n";
        // The sub-views come in a second pass, so that the line of the row is complete before
        // their indented lines begin.
        for (int c = 0; c < n; ++c) {
            c4_Property p = v.NthProperty(c);
            if (p.Type() != 'V')
                continue;
            c4_View sub = c4_ViewProp(p.Name())(v[r]);
            if (sub.GetSize() > 0)
                DumpView(sub, p.Name(), indent + "  ", maxRows, budget, out);
        }
    }
    // The integers read at once give what the reads one by one gave.
    for (int c = 0; c < n; ++c) {
        c4_Property p = v.NthProperty(c);
        if (p.Type() != 'I' || read == 0)
            continue;
        const c4_IntProp prop(p.Name());
        std::vector<t4_i32> values((size_t)read);
        v.ReadInts(prop, 0, read, values.data());
        for (int r = 0; r < read; ++r) {
            // The loop stops at the first difference, so a column adds one to the counter and one
            // line to the dump however many of its rows differ.
            if (values[(size_t)r] != (t4_i32)prop(v[r])) {
                ++IntsDiffered;
                out += indent + "ints read at once differ\t" + p.Name() + "\t" + std::to_string(r) + "\n";
                break;
            }
        }
    }
}

} // namespace

// Splits the description at the commas outside all brackets: "v[a:I,b:S],w[k:I]" gives
// "v[a:I,b:S]" and "w[k:I]". An empty description gives one empty field, which Dump passes over
// because it has no bracket.
std::vector<std::string> TopFields(c4_Storage& storage)
{
    std::string desc = storage.Description();
    std::vector<std::string> fields;
    int depth = 0;
    size_t start = 0;
    for (size_t at = 0; at <= desc.size(); ++at) {
        // A comma is assumed after the last character, so the last field is stored by the same
        // branch as the others.
        char c = at < desc.size() ? desc[at] : ',';
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            fields.push_back(desc.substr(start, at - start));
            start = at + 1;
        }
    }
    return fields;
}

int IntsReadAtOnceDifferences() { return IntsDiffered; }

std::string Dump(c4_Storage& storage, int maxRows, int64_t maxTotalRows)
{
    // One budget runs through all top-level views. Once it is spent, later views still get their
    // view line but no rows.
    int64_t budget = maxTotalRows;
    std::string out = "structure\t" + std::string(storage.Description()) + "\n";
    // top-level views in stored order: names run up to the first '['
    for (const std::string& field : TopFields(storage)) {
        size_t br = field.find('[');
        if (br == std::string::npos)
            continue;
        std::string name = field.substr(0, br);
        DumpView(storage.View(name.c_str()), name, "", maxRows, budget, out);
    }
    return out;
}

namespace {

// The rows of a row's sub-views, and of theirs, counted up to past `limit`.
int64_t RowsBelow(c4_RowRef row, const c4_View& v, int64_t limit)
{
    int64_t rows = 0;
    // Counting stops as soon as the limit is passed, so the result is exact only up to the limit.
    // With a limit of 5000, a sub-view of 6000 rows returns 6000 without visiting any of them.
    for (int c = 0; c < v.NumProperties() && rows <= limit; ++c) {
        c4_Property p = v.NthProperty(c);
        if (p.Type() != 'V')
            continue;
        c4_View sub = c4_ViewProp(p.Name())(row);
        rows += sub.GetSize();
        for (int r = 0; r < sub.GetSize() && rows <= limit; ++r)
            rows += RowsBelow(sub[r], sub, limit - rows);
    }
    return rows;
}

} // namespace

size_t LargeValueSize(uint32_t seed)
{
    uint32_t h = seed * 2246822519u;
    h ^= h >> 15;
    const size_t kMiB = (size_t)1 << 20;
    // The two lowest bits choose the case and the others the offset. Case 0 gives 1 MiB less 64 up
    // to 1 MiB plus 63, case 1 the same around 2 MiB, and the other two spread from 1 MiB to just
    // under 4 MiB.
    switch (h % 4) {
    case 0: return kMiB - 64 + (h >> 2) % 128;
    case 1: return 2 * kMiB - 64 + (h >> 2) % 128;
    default: return kMiB + (h >> 2) % (3 * kMiB);
    }
}

void ChangeView(c4_View v, uint32_t seed, int depth, uint32_t largeOneIn)
{
    const int n = v.GetSize();
    // The top view has depth 0, so at most four levels are changed.
    if (n > kChangeLimit || depth > 3)
        return;
    if (n > 0) {
        c4_RowRef row = v[(int)(seed % (uint32_t)n)];
        for (int c = 0; c < v.NumProperties(); ++c) {
            c4_Property p = v.NthProperty(c);
            const char* name = p.Name();
            // Mixing in the column number lets columns of one row differ in whether they get a
            // large value and in its size.
            const uint32_t mixed = (seed ^ (uint32_t)c * 0x9e3779b9u) * 2654435761u;
            if (largeOneIn && (p.Type() == 'S' || p.Type() == 'B') && (mixed >> 7) % largeOneIn == 0) {
                std::string large(LargeValueSize(mixed), (char)('a' + c % 26));
                // The letter in the middle depends on the seed, so a large value is not one
                // repeated letter throughout.
                large[large.size() / 2] = (char)('A' + seed % 26);
                if (p.Type() == 'S')
                    c4_StringProp{name}(row) = large.c_str();
                else
                    c4_BytesProp{name}(row) = c4_Bytes(large.data(), (int)large.size(), true);
                continue;
            }
            switch (p.Type()) {
            // The shift of 0 to 30 bits varies the magnitude, so integers of different widths turn
            // up. Seed 1 shifts by 1 and gives 1327217880.
            case 'I': c4_IntProp{name}(row) = (int)((seed * 2654435761u) >> (seed % 31)); break;
            // The seed goes above the low 32 bits, so the value needs more than an int: seed 1 in
            // column 2 gives 8589934594.
            case 'L': c4_LongProp{name}(row) = (t4_i64)((uint64_t)seed << 33 | (uint64_t)c); break;
            case 'F': c4_FloatProp{name}(row) = (float)seed / 7.0f; break;
            case 'D': c4_DoubleProp{name}(row) = (double)seed / 3.0; break;
            case 'S': c4_StringProp{name}(row) = std::string((size_t)(seed % 300), (char)('a' + c % 26)); break;
            case 'B': {
                std::string b((size_t)(seed % 200), '\0');
                c4_BytesProp{name}(row) = c4_Bytes(b.data(), (int)b.size(), true);
                break;
            }
            // The sub-view gets a seed of its own, so its row and its insertions and removals are
            // chosen differently: seed 1 only inserts, while its sub-views get 38, which removes a
            // row and adds some.
            case 'V': ChangeView(c4_ViewProp(name)(row), seed * 31 + 7, depth + 1, largeOneIn); break;
            }
        }
        // A copy of the first row, unless its sub-views hold more rows than
        // a view that is changed may.
        if ((seed & 1) && RowsBelow(v[0], v, kChangeLimit) <= kChangeLimit)
            v.InsertAt((int)(seed % (uint32_t)(n + 1)), v[0]);
        // The size is read again because a row may just have been inserted. It is at least 1 here,
        // so the modulo never divides by zero.
        if (seed & 2)
            v.RemoveAt((int)((seed >> 3) % (uint32_t)v.GetSize()));
    }
    // Standing outside the block above, this also gives an empty view its first rows, 1 to 3 of
    // them.
    if (seed & 4)
        v.SetSize(v.GetSize() + 1 + (int)(seed % 3));
}

std::string DumpFile(const std::string& path, bool stream)
{
    if (stream) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f)
            return "refused: cannot open";
        c4_FileStream in(f, true);
        c4_Storage storage;
        if (!storage.LoadFrom(in))
            return std::string("refused: ") + storage.ErrorText();
        return Dump(storage);
    }
    c4_Storage storage(path.c_str(), 0);
    if (!storage.IsValid())
        return std::string("refused: ") + storage.ErrorText();
    return Dump(storage);
}

// Returns fewer bytes than asked for near the end and 0 once all are read; a negative length
// counts as 0. The position never passes the size, so the subtraction cannot wrap.
int StringStream::Read(void* buffer, int length)
{
    size_t n = std::min(m_Bytes.size() - m_At, (size_t)(length < 0 ? 0 : length));
    memcpy(buffer, m_Bytes.data() + m_At, n);
    m_At += n;
    return (int)n;
}

// Writing appends at the end and leaves the read position alone.
bool StringStream::Write(const void* buffer, int length)
{
    m_Bytes.append((const char*)buffer, (size_t)length);
    return true;
}

} // namespace storagetest
