// Columns kept in memory after a change (integers packed at the width their
// values need, strings in a chunked arena), rows built one after another,
// columns of large files read lazily after commits, streams and damage, and
// SaveTo into files.
#include "storage/mk4_impl.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

using storagetest::Dump;
using storagetest::StringStream;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

c4_IntProp pN("n");
c4_IntProp pM("m");
c4_StringProp pS("s");
c4_StringProp pA("a");
c4_BytesProp pB("b");
c4_ViewProp pSub("sub");

// A value of one of the widths a column packs its values at.
int32_t ValueOfWidth(std::mt19937& rng, int width)
{
    switch (width) {
    case 0: return 0;
    case 1: return (int32_t)(rng() % 2);
    case 2: return (int32_t)(rng() % 4);
    case 4: return (int32_t)(rng() % 16);
    case 8: return (int32_t)(rng() % 256) - 128;
    case 16: return (int32_t)(rng() % 65536) - 32768;
    default: return (int32_t)rng();
    }
}

std::string Text(std::mt19937& rng, size_t size)
{
    std::string t(size, 'x');
    for (char& c : t)
        c = (char)('a' + rng() % 26);
    return t;
}

// Every row of column n against the model.
void ExpectInts(c4_View v, const std::vector<int32_t>& model, const std::string& tag)
{
    ASSERT_EQ(v.GetSize(), (int)model.size()) << tag;
    for (size_t r = 0; r < model.size(); ++r)
        ASSERT_EQ((int32_t)pN(v[(int)r]), model[r]) << tag << " row " << r;
    // Read at once: the whole column, and windows that start inside a byte
    // of packed bits or reach past either end of the view.
    const int n = (int)model.size();
    const std::pair<int, int> windows[] = {{0, n}, {3, n / 2}, {n - 5, 11}, {-3, 7}, {n, 2}};
    for (auto [first, count] : windows) {
        if (count <= 0)
            continue;
        std::vector<int32_t> got((size_t)count, 12345), want((size_t)count);
        for (int i = 0; i < count; ++i)
            want[(size_t)i] = first + i >= 0 && first + i < n ? model[(size_t)(first + i)] : 0;
        v.ReadInts(pN, first, count, got.data());
        ASSERT_EQ(got, want) << tag << " rows " << first << " .. " << first + count - 1 << " at once";
    }
    std::vector<int32_t> none(3, 12345);
    v.ReadInts(pM, 0, 3, none.data());
    ASSERT_EQ(none, std::vector<int32_t>(3, 0)) << tag << ": a column the view does not have";
}

void ExpectTexts(c4_View v, const std::vector<std::string>& model, const std::string& tag)
{
    ASSERT_EQ(v.GetSize(), (int)model.size()) << tag;
    for (size_t r = 0; r < model.size(); ++r) {
        ASSERT_EQ(std::string(pS(v[(int)r])), model[r]) << tag << " row " << r;
        c4_Bytes b = pB(v[(int)r]);
        ASSERT_EQ(std::string((const char*)b.Contents(), (size_t)b.Size()), model[r]) << tag << " bytes of row " << r;
    }
}

// A storage over 1 MB, whose columns are read when first touched: view big
// holds 20,000 texts of 60 letters (not memos) and numbers, view other one
// number.
const int kLargeRows = 20000;

std::string LargeText(int r)
{
    return std::string(60, (char)('A' + r % 26));
}

void WriteLargeStorage(const std::string& path)
{
    c4_Storage s(path.c_str(), 1);
    c4_View big = s.GetAs("big[a:S,n:I]");
    big.SetSize(kLargeRows);
    for (int r = 0; r < kLargeRows; ++r) {
        pA(big[r]) = LargeText(r).c_str();
        pN(big[r]) = r * 7;
    }
    s.GetAs("other[n:I]").Add(pN[1]);
    ASSERT_TRUE(s.Commit()) << s.ErrorText();
}

void ExpectLargeRows(c4_View big, const std::string& tag)
{
    ASSERT_EQ(big.GetSize(), kLargeRows) << tag;
    for (int r = 0; r < kLargeRows; ++r) {
        ASSERT_EQ(std::string(pA(big[r])), LargeText(r)) << tag << " row " << r;
        ASSERT_EQ((int)pN(big[r]), r * 7) << tag << " row " << r;
    }
}

} // namespace

TEST(StorageColumns, changed_integers_read_back_through_every_width_and_row_move)
{
    // A column changed at random (values of every width, rows inserted and
    // removed anywhere, so that packed bits move across byte boundaries)
    // matches its model after every step, after a commit, after reopening
    // and through a stream.
    const int widths[] = {0, 1, 2, 4, 8, 16, 32};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string tag = "seed " + std::to_string(seed);
        std::mt19937 rng(seed);
        TempDir dir;
        std::string path = dir.file("i.mk");
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[n:I]");
        std::vector<int32_t> model;
        for (int step = 0; step < 300; ++step) {
            // the widest value in play grows with the seed's steps
            int width = widths[std::min<size_t>(rng() % 7, (size_t)(step / 40 + seed % 3))];
            int32_t value = ValueOfWidth(rng, width);
            size_t at = model.empty() ? 0 : rng() % (model.size() + 1);
            switch (rng() % 5) {
            case 0: {
                int count = 1 + (int)(rng() % 9);
                v.InsertAt((int)at, pN[value], count);
                model.insert(model.begin() + (long)at, (size_t)count, value);
                break;
            }
            case 1:
                if (!model.empty()) {
                    at = rng() % model.size();
                    size_t count = std::min<size_t>(1 + rng() % 9, model.size() - at);
                    v.RemoveAt((int)at, (int)count);
                    model.erase(model.begin() + (long)at, model.begin() + (long)(at + count));
                }
                break;
            case 2:
            case 3:
                if (!model.empty()) {
                    at = rng() % model.size();
                    pN(v[(int)at]) = value;
                    model[at] = value;
                }
                break;
            default:
                v.Add(pN[value]);
                model.push_back(value);
                break;
            }
            if (step % 25 == 0)
                ExpectInts(v, model, tag + " step " + std::to_string(step));
            if (step % 100 == 99) {
                ASSERT_TRUE(s.Commit()) << tag << ": " << s.ErrorText();
            }
        }
        ExpectInts(v, model, tag + " in memory");
        ASSERT_TRUE(s.Commit()) << tag << ": " << s.ErrorText();
        ExpectInts(v, model, tag + " after the commit");
        c4_Storage back(path.c_str(), 0);
        ExpectInts(back.View("v"), model, tag + " reopened");
        StringStream out;
        ASSERT_TRUE(s.SaveTo(out)) << tag;
        StringStream in(out.Bytes());
        c4_Storage loaded;
        ASSERT_TRUE(loaded.LoadFrom(in)) << tag << ": " << loaded.ErrorText();
        ExpectInts(loaded.View("v"), model, tag + " through a stream");
    }
}

TEST(StorageColumns, a_commit_stores_integers_at_the_least_width_their_values_need)
{
    // Values widened and narrowed again are written as the bytes of a
    // column that only ever held the small ones (zeros take no bytes).
    struct Case {
        const char* tag;
        int rows;
        int32_t modulo;    // the small values are row % modulo
    };
    const Case cases[] = {
        {"zeros", 50, 1},
        {"bits", 100, 2},
        {"two bits, four rows", 4, 4},
        {"nibbles", 33, 16},
        {"bytes", 70, 100},
        {"short words", 9, 1000},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (int widened = 0; widened < 2; ++widened) {
            std::string path = dir.file(widened ? "wide.mk" : "small.mk");
            c4_Storage s(path.c_str(), 1);
            c4_View v = s.GetAs("v[n:I]");
            v.SetSize(c.rows);
            for (int r = 0; r < c.rows; ++r)
                pN(v[r]) = r % c.modulo;
            if (widened) {
                pN(v[c.rows / 2]) = INT_MIN;
                pN(v[c.rows / 2]) = (c.rows / 2) % c.modulo;
            }
            ASSERT_TRUE(s.Commit()) << c.tag;
        }
        EXPECT_EQ(ReadFile(dir.file("wide.mk")), ReadFile(dir.file("small.mk"))) << c.tag;
    }
}

TEST(StorageColumns, changed_strings_keep_their_bytes_across_chunks_overwrites_and_copies)
{
    // Items of every size up to several times an arena chunk (2 MB, and
    // 1 MB as it was),
    // overwritten with longer and shorter ones until the column compacts,
    // set from another row's item of the same column, and copied with
    // Duplicate; they read back in memory, after commits and reopening, and
    // through a stream.
    const size_t sizes[] = {0, 1, 20, 127, 128, 300, 5000, 16384, 70000, (1u << 20) - 3, (1u << 20) + 10, (2u << 20) - 4, (2u << 20) - 3, (2u << 20) + 10, 3u << 20, 5u << 20};
    const size_t kinds = sizeof sizes / sizeof sizes[0];
    std::mt19937 rng(11);
    TempDir dir;
    std::string path = dir.file("s.mk");
    c4_Storage s(path.c_str(), 1);
    c4_View v = s.GetAs("v[s:S,b:B]");
    std::vector<std::string> model(40);
    v.SetSize(40);
    for (int step = 0; step < 400; ++step) {
        int r = (int)(rng() % model.size());
        if (rng() % 4 == 0) {
            // from another row's own bytes: the arena may move them meanwhile
            int q = (int)(rng() % model.size());
            c4_Bytes item;
            pS(v[q]).GetData(item);
            pS(v[r]).SetData(item);
            pB(v[r]) = pB(v[q]);
            model[r] = model[q];
        } else {
            size_t size = sizes[rng() % kinds];
            if (size > 70000 && rng() % 8)
                size = rng() % 200;     // few large ones, many small
            std::string t = Text(rng, size);
            pS(v[r]) = t.c_str();
            pB(v[r]) = c4_Bytes(t.data(), (int)t.size());
            model[r] = t;
        }
        if (step % 50 == 0)
            ExpectTexts(v, model, "step " + std::to_string(step));
        if (step % 130 == 129) {
            ASSERT_TRUE(s.Commit()) << s.ErrorText();
        }
    }
    ExpectTexts(v, model, "in memory");
    ExpectTexts(v.Duplicate(), model, "a duplicate");
    ASSERT_TRUE(s.Commit()) << s.ErrorText();
    ExpectTexts(v, model, "after the commit");
    c4_Storage back(path.c_str(), 0);
    ExpectTexts(back.View("v"), model, "reopened");
    StringStream out;
    ASSERT_TRUE(back.SaveTo(out)) << back.ErrorText();
    StringStream in(out.Bytes());
    c4_Storage loaded;
    ASSERT_TRUE(loaded.LoadFrom(in)) << loaded.ErrorText();
    ExpectTexts(loaded.View("v"), model, "through a stream");
}

TEST(StorageColumns, a_row_built_after_another_holds_only_its_own_properties)
{
    // Rows built and dropped one after the other share nothing: a row never
    // brings properties or values of the row before it.
    c4_Storage s;
    c4_View v = s.GetAs("v[n:I,s:S]");
    for (int i = 0; i < 100; ++i) {
        c4_Row row;
        pN(row) = i;
        if (i % 2 == 0)
            pS(row) = ("text " + std::to_string(i)).c_str();
        v.Add(row);
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ((int)pN(v[i]), i);
        EXPECT_EQ(std::string(pS(v[i])), i % 2 == 0 ? "text " + std::to_string(i) : std::string()) << i;
    }
    c4_View w;
    {
        c4_Row row;
        pN(row) = 5;
        pS(row) = "five";
        pM(row) = 7;
        w.Add(row);
    }
    c4_View only;
    {
        c4_Row row;
        pS(row) = "only";
        only.Add(row);
    }
    EXPECT_EQ(only.NumProperties(), 1);
    EXPECT_STREQ(pS(only[0]), "only");
    EXPECT_EQ((int)pN(only[0]), 0);
    {
        c4_Row row;
        pM(row) = 0;
        w.Add(row);
    }
    EXPECT_EQ((int)pN(w[1]), 0);
    EXPECT_STREQ(pS(w[1]), "");
    EXPECT_EQ((int)pM(w[0]), 7);

    // Rows of the view itself, and of the view holding a sub-view, are read
    // before the rows move.
    v.Add(v[3]);
    v.InsertAt(0, v[4], 2);
    EXPECT_EQ((int)pN(v[0]), 4);
    EXPECT_EQ((int)pN(v[1]), 4);
    EXPECT_EQ((int)pN(v[6]), 4);
    EXPECT_EQ((int)pN(v[v.GetSize() - 1]), 3);
    c4_View tree = s.GetAs("t[n:I,sub[n:I]]");
    tree.Add(pN[9]);
    c4_View sub = pSub(tree[0]);
    sub.Add(tree[0]);
    sub.Add(sub[0]);
    EXPECT_EQ(sub.GetSize(), 2);
    EXPECT_EQ((int)pN(sub[1]), 9);

    // A row of the view holding a sub-view, set into it, brings a property
    // the sub-view lacks: the holding view's structure changes meanwhile.
    c4_StringProp pT("t");
    c4_View outer = s.GetAs("o[n:I,t:S,sub[n:I]]");
    outer.Add(pN[3] + pT["three"]);
    c4_View inner = pSub(outer[0]);
    inner.SetSize(1);
    inner.SetAt(0, outer[0]);
    EXPECT_EQ((int)pN(inner[0]), 3);
    EXPECT_STREQ(pT(inner[0]), "three");
    EXPECT_EQ((int)pN(outer[0]), 3);
}

TEST(StorageColumns, a_sub_view_read_before_a_view_is_set_into_its_row_reads_the_rows_set)
{
    // A view set into a sub-view's row of one structure hands its columns
    // over whole: a handle of the sub-view read before reads them after,
    // by number and by text, not the columns it read before.
    c4_Storage s;
    c4_View o = s.GetAs("o[n:I,sub[n:I,s:S]]");
    o.Add(pN[1]);
    c4_View held = pSub(o[0]);
    held.Add(pN[5] + pS["five"]);
    ASSERT_EQ((int)pN(held[0]), 5);
    ASSERT_STREQ(pS(held[0]), "five");
    c4_View source;
    source.Add(pN[7] + pS["seven"]);
    source.Add(pN[8] + pS["eight"]);
    pSub(o[0]) = source;
    ASSERT_EQ(held.GetSize(), 2);
    EXPECT_EQ((int)pN(held[0]), 7);
    EXPECT_STREQ(pS(held[0]), "seven");
    EXPECT_EQ((int)pN(held[1]), 8);
    EXPECT_STREQ(pS(held[1]), "eight");
    pS(source[1]) = "changed";
    EXPECT_STREQ(pS(held[1]), "eight");
}

TEST(StorageColumns, a_copied_row_takes_its_sub_views_whole_and_apart_from_the_source)
{
    // A row copied into a sub-view column takes the sub-view's columns
    // whole when both have one structure, and row by row when not.
    TempDir dir;
    const std::string path = dir.path() + "/copies.mk";
    c4_IntProp pK("k");
    c4_StringProp pT("t");
    c4_ViewProp pInner("inner");
    c4_IntProp pZ("z");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View o = s.GetAs("o[n:I,sub[k:I,t:S,inner[z:I]]]");
        o.Add(pN[1]);
        c4_View sub = pSub(o[0]);
        for (int i = 0; i < 3000; ++i) {
            sub.Add(pK[i * 37 % 1000 - 500] + pT[std::string((size_t)(i % 7), (char)('a' + i % 26)).c_str()]);
            if (i % 100 == 0)
                c4_View(pInner(sub[i])).Add(pZ[i]);
        }
        ASSERT_TRUE(s.Commit());
    }
    // Copied from stored rows, not yet read.
    c4_Storage s(path.c_str(), 1);
    c4_View o = s.View("o");
    o.InsertAt(1, o[0]);
    o.Add(o[0]);
    c4_View other = s.GetAs("p[n:I,sub[t:S,k:I]]"); // the fields in another order
    other.Add(o[0]);
    const std::string before = Dump(s);
    // The copies hold the source's values...
    for (int r : {1, 2}) {
        c4_View copy = pSub(o[r]);
        ASSERT_EQ(copy.GetSize(), 3000);
        EXPECT_EQ((int)pK(copy[1]), 37 - 500);
        EXPECT_STREQ(pT(copy[1]), "b");
        EXPECT_EQ((int)pZ(c4_View(pInner(copy[2900]))[0]), 2900);
    }
    c4_View reordered = pSub(other[0]);
    ASSERT_EQ(reordered.GetSize(), 3000);
    EXPECT_STREQ(pT(reordered[2]), "cc");
    EXPECT_EQ((int)pK(reordered[2]), 74 - 500);
    // ...and changes to a copy leave the source as it was.
    c4_View copy = pSub(o[1]);
    pK(copy[1]) = 99999;
    pT(copy[1]) = "changed";
    c4_View(pInner(copy[0])).Add(pZ[5]);
    copy.RemoveAt(2);
    c4_View source = pSub(o[0]);
    EXPECT_EQ((int)pK(source[1]), 37 - 500);
    EXPECT_STREQ(pT(source[1]), "b");
    EXPECT_EQ(c4_View(pInner(source[0])).GetSize(), 1);
    EXPECT_EQ(source.GetSize(), 3000);
    EXPECT_EQ((int)pK(c4_View(pSub(o[2]))[1]), 37 - 500);
    const std::string after = Dump(s);
    ASSERT_TRUE(s.Commit());
    c4_Storage back(path.c_str(), 0);
    EXPECT_EQ(Dump(back), after);
    EXPECT_NE(before, after);
}

TEST(StorageColumns, rows_built_one_after_another_in_random_shapes_hold_only_what_was_set)
{
    // A dropped row's fields wait for the next row, which takes them while
    // it sets the same properties in the same order. Rows here set random
    // properties in random orders (one name under two types, and a
    // sub-view), read properties before and after setting them, and are
    // used whole: added, copied, joined and searched for. Each must hold
    // exactly the properties it set, in the order set, with their values.
    struct P {
        const char* name;
        char kind;
    };
    static const P props[] = {{"a", 'I'}, {"b", 'S'}, {"c", 'I'}, {"d", 'S'}, {"x", 'I'}, {"x", 'S'}, {"e", 'B'}};
    const int kProps = (int)(sizeof props / sizeof props[0]);
    c4_ViewProp pV("v");
    struct Value {
        int prop;
        int number;
        std::string text;
    };
    auto set = [&](c4_RowRef row, const Value& v) {
        const P& p = props[v.prop];
        if (p.kind == 'I')
            c4_IntProp(p.name)(row) = v.number;
        else if (p.kind == 'S')
            c4_StringProp(p.name)(row) = v.text.c_str();
        else
            c4_BytesProp(p.name)(row) = c4_Bytes(v.text.data(), (int)v.text.size());
    };
    auto read = [&](c4_RowRef row, int prop) {
        const P& p = props[prop];
        if (p.kind == 'I')
            return std::to_string((int)c4_IntProp(p.name)(row));
        if (p.kind == 'S')
            return std::string((const char*)c4_StringProp(p.name)(row));
        c4_Bytes b = c4_BytesProp(p.name)(row);
        return std::string((const char*)b.Contents(), (size_t)b.Size());
    };
    // What a row holds: its properties in the order first set (a name keeps
    // the type it was first set with) and their last values.
    struct Model {
        std::vector<Value> fields;
        const Value* Find(const char* name) const
        {
            for (const Value& v : fields)
                if (strcmp(props[v.prop].name, name) == 0)
                    return &v;
            return nullptr;
        }
        std::string Expected(int prop) const
        {
            const Value* v = Find(props[prop].name);
            if (!v || props[v->prop].kind != props[prop].kind)
                return props[prop].kind == 'I' ? "0" : "";
            return props[prop].kind == 'I' ? std::to_string(v->number) : v->text;
        }
        std::string Describe() const
        {
            std::string d;
            for (const Value& v : fields)
                d += std::string(d.empty() ? "" : ",") + props[v.prop].name + ":" + props[v.prop].kind;
            return d;
        }
    };
    auto check = [&](c4_RowRef row, const Model& m, const std::string& tag) {
        for (int p = 0; p < kProps; ++p)
            ASSERT_EQ(read(row, p), m.Expected(p)) << tag << " property " << props[p].name << ":" << props[p].kind;
    };
    auto checkAdded = [&](c4_RowRef row, const Model& m, const std::string& tag) {
        c4_View fresh;
        fresh.Add(row);
        ASSERT_EQ(fresh.Describe(), m.Describe()) << tag;
        check(fresh[0], m, tag + " added");
    };

    std::mt19937 rng(20261215);
    c4_View searched;
    searched.Add(c4_IntProp("x")[0]);
    for (int i = 0; i < 400; ++i) {
        const std::string tag = "row " + std::to_string(i);
        c4_Row row;
        Model m;
        const int steps = (int)(rng() % 6);
        for (int k = 0; k < steps; ++k) {
            Value v{(int)(rng() % kProps), (int)(rng() % 1000) - 500, "t" + std::to_string(rng() % 50)};
            if (rng() % 4 == 0) {
                ASSERT_NO_FATAL_FAILURE(check(row, m, tag + " while built"));
                continue;
            }
            set(row, v);
            Value* have = nullptr;
            for (Value& f : m.fields)
                if (strcmp(props[f.prop].name, props[v.prop].name) == 0)
                    have = &f;
            if (!have)
                m.fields.push_back(v);
            else if (props[have->prop].kind == props[v.prop].kind)
                *have = v;
        }
        if (rng() % 10 == 0) {
            // a sub-view set on the row, which then holds it
            c4_View sub;
            sub.Add(c4_IntProp("n")[i]);
            pV(row) = sub;
            ASSERT_EQ(((c4_View)pV(row)).GetSize(), 1) << tag;
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(check(row, m, tag));
        switch (rng() % 4) {
        case 0:
            ASSERT_NO_FATAL_FAILURE(checkAdded(row, m, tag));
            break;
        case 1: {
            c4_Row copy(row);
            ASSERT_NO_FATAL_FAILURE(checkAdded(copy, m, tag + " copied"));
            break;
        }
        case 2: {
            c4_Row joined = row + c4_Row();
            ASSERT_NO_FATAL_FAILURE(checkAdded(joined, m, tag + " joined"));
            break;
        }
        default: {
            // searched for by its own properties (in a view whose x is an
            // integer: an x of the other type never matches there)
            const Value* x = m.Find("x");
            if (x && props[x->prop].kind != 'I') {
                ASSERT_NO_FATAL_FAILURE(checkAdded(row, m, tag));
                break;
            }
            const int at = searched.Add(row);
            const int found = searched.FindExact(row);
            ASSERT_GE(found, 0) << tag;
            ASSERT_LE(found, at) << tag;
            for (const Value& f : m.fields)
                ASSERT_EQ(read(searched[found], f.prop), m.Expected(f.prop)) << tag << " found";
            break;
        }
        }
    }

    // A pattern row takes the fields of the row dropped before it, here
    // the first of two: only the pattern's own property is compared.
    c4_View people;
    {
        c4_Row r;
        c4_IntProp("a")(r) = 5;
        c4_StringProp("b")(r) = "x";
        people.Add(r);
    }
    EXPECT_EQ(people.Find(c4_IntProp("a")[5]), 0);
    EXPECT_EQ(people.Find(c4_StringProp("b")["x"]), 0);
}

TEST(StorageColumns, columns_of_a_large_file_read_lazily_after_commits_and_streams)
{
    // Opening reads no column: one first read after a commit of other
    // views, after a commit of its own view, or only through SaveTo, reads
    // what was stored.
    TempDir dir;
    std::string path = dir.file("large.mk");
    WriteLargeStorage(path);
    ASSERT_GT(ReadFile(path).size(), (size_t)mk4::kFullCheckLimit);
    {
        c4_Storage s(path.c_str(), 1);
        c4_View other = s.View("other");
        other.Add(pN[2]);
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        ExpectLargeRows(s.View("big"), "after a commit of another view");
        pN(s.View("big")[999]) = 999 * 7;   // the value it has
        pN(s.View("other")[0]) = 3;
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
    }
    {
        c4_Storage s(path.c_str(), 1);
        c4_View big = s.View("big");
        pN(big[0]) = 0;
        big.Add(c4_Row());
        big.RemoveAt(kLargeRows);
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        ExpectLargeRows(big, "after a commit of its own view");
    }
    c4_Storage s(path.c_str(), 0);
    ASSERT_TRUE(s.IsValid()) << s.ErrorText();
    StringStream out;
    ASSERT_TRUE(s.SaveTo(out)) << s.ErrorText();
    StringStream in(out.Bytes());
    c4_Storage loaded;
    ASSERT_TRUE(loaded.LoadFrom(in)) << loaded.ErrorText();
    ExpectLargeRows(loaded.View("big"), "saved unread");
    EXPECT_EQ((int)pN(loaded.View("other")[0]), 3);
    EXPECT_EQ(loaded.View("other").GetSize(), 2);
    ExpectLargeRows(s.View("big"), "read after SaveTo");
}

TEST(StorageColumns, damage_in_a_large_file_is_found_where_it_is_first_read)
{
    // Opening a large file reads no column and no view entry, so damage in
    // them is found when they are first read: the column or view reads
    // empty with the reason, a commit that would write it refuses, and a
    // stream saved before it was read keeps the stored bytes as they are.
    TempDir dir;
    std::string path = dir.file("large.mk");
    WriteLargeStorage(path);
    const std::string good = ReadFile(path);

    std::string bad = good;
    size_t end = bad.find(std::string(60, 'Z') + '\0');
    ASSERT_NE(end, std::string::npos);
    bad[end + 60] = 'Z';        // an unterminated text inside column a
    WriteFile(path, bad);
    {
        c4_Storage s(path.c_str(), 0);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        StringStream out;
        ASSERT_TRUE(s.SaveTo(out)) << s.ErrorText();
        EXPECT_NE(out.Bytes().find(std::string(61, 'Z') + 'A'), std::string::npos);
        StringStream in(out.Bytes());
        c4_Storage loaded;
        ASSERT_TRUE(loaded.LoadFrom(in)) << loaded.ErrorText();
        EXPECT_EQ((int)pN(loaded.View("big")[5]), 35);
        EXPECT_STREQ(pA(loaded.View("big")[5]), "");
        EXPECT_NE(std::string(loaded.ErrorText()).find("damaged"), std::string::npos) << loaded.ErrorText();
        // once found, SaveTo refuses rather than write the column empty
        EXPECT_STREQ(pA(s.View("big")[5]), "");
        StringStream again;
        EXPECT_FALSE(s.SaveTo(again));
    }

    // A view's entry: its reserved leading 0 made 1.
    bad = good;
    const std::string head("\x80\x01\x1c\xa0", 4);     // reserved 0, 20,000 rows
    size_t at = bad.find(head);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bad.find(head, at + 1), std::string::npos);
    bad[at] = (char)0x81;
    WriteFile(path, bad);
    {
        c4_Storage s(path.c_str(), 1);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        EXPECT_EQ((int)pN(s.View("other")[0]), 1);
        c4_View big = s.View("big");
        EXPECT_EQ(big.GetSize(), 0);
        EXPECT_NE(std::string(s.ErrorText()).find("damaged"), std::string::npos) << s.ErrorText();
        big.Add(pN[1]);
        EXPECT_FALSE(s.Commit());
        EXPECT_NE(std::string(s.ErrorText()).find("damaged column was changed"), std::string::npos) << s.ErrorText();
    }
    EXPECT_EQ(ReadFile(path), bad);
}

TEST(StorageColumns, saving_into_a_file_writes_what_a_stream_gets_where_the_file_stands)
{
    // SaveTo into a file (its stored bytes copied file to file) gives the
    // bytes of SaveTo into memory, after what the file held before, and the
    // file's own writes go on after them; in append mode as well.
    TempDir dir;
    std::string path = dir.file("large.mk");
    WriteLargeStorage(path);
    for (int kind = 0; kind < 3; ++kind) {
        const std::string tag = kind == 0 ? "as stored" : kind == 1 ? "changed" : "loaded from a stream";
        c4_Storage s(path.c_str(), 1);
        if (kind == 1) {
            pA(s.View("big")[3]) = "changed";
            s.View("other").Add(pN[4]);
        } else if (kind == 2) {
            StringStream first;
            ASSERT_TRUE(s.SaveTo(first)) << tag;
            StringStream in(first.Bytes());
            ASSERT_TRUE(s.LoadFrom(in)) << tag;
        }
        StringStream memory;
        ASSERT_TRUE(s.SaveTo(memory)) << tag << ": " << s.ErrorText();
        for (const char* mode : {"wb", "ab"}) {
            std::string out = dir.file("out.mk");
            unlink(out.c_str());
            FILE* f = fopen(out.c_str(), mode);
            ASSERT_TRUE(f) << tag;
            fputs("before", f);
            {
                c4_FileStream stream(f);
                ASSERT_TRUE(s.SaveTo(stream)) << tag << " " << mode << ": " << s.ErrorText();
            }
            fputs("after", f);
            ASSERT_EQ(fclose(f), 0);
            EXPECT_TRUE(ReadFile(out) == "before" + memory.Bytes() + "after") << tag << " " << mode;
        }
    }
}

TEST(StorageColumns, item_references_read_back_in_both_forms_through_every_change)
{
    // The references of a changed string column start at two bytes a row
    // and turn into four when an edit leaves that form. Each step of the
    // table is checked against a plain model of references.
    struct Step {
        const char* tag;
        std::function<void(mk4::RefList&, std::vector<uint32_t>&)> apply;
        bool wide;      // the form after the step
    };
    uint32_t next = 1;
    // a reference a little past the last one, as an arena hands them out
    auto fresh = [&](uint32_t gap) { return next += gap; };
    auto fill = [&](mk4::RefList& list, std::vector<uint32_t>& model, size_t from, size_t to) {
        for (size_t r = from; r < to; ++r) {
            uint32_t ref = r % 7 == 3 ? 0 : fresh(1 + r % 40);
            list.Set(r, ref);
            model[r] = ref;
        }
    };
    auto build = [&](mk4::RefList& list, std::vector<uint32_t>& model, size_t rows) {
        list.assign(rows);
        model.assign(rows, 0);
        fill(list, model, 0, rows);
    };
    const Step steps[] = {
        {"filled in row order, some rows without items",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             build(l, m, 1000);
         }, false},
        {"rows added at the end and filled",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             l.insert(1000, 130);
             m.insert(m.end(), 130, 0);
             fill(l, m, 1000, 1130);
         }, false},
        {"rows removed at the end, inside a run, and added again",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             l.erase(1100, 30);
             m.resize(1100);
             l.insert(1100, 5);
             m.insert(m.end(), 5, 0);
             fill(l, m, 1100, 1105);
         }, false},
        {"items cleared and one set again within its run's reach",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             for (size_t r = 64; r < 128; ++r) {
                 l.Set(r, 0);
                 m[r] = 0;
             }
             uint32_t near = m[1] + 100;
             l.Set(2, near);
             m[2] = near;
         }, false},
        {"an item far past its run's first one",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             uint32_t far = fresh(70000);
             l.Set(10, far);
             m[10] = far;
         }, true},
        {"rows inserted and removed in the middle once wide",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             l.insert(500, 3);
             m.insert(m.begin() + 500, 3, 0);
             l.Set(501, 77);
             m[501] = 77;
             l.erase(10, 20);
             m.erase(m.begin() + 10, m.begin() + 30);
         }, true},
        {"built anew",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             build(l, m, 300);
         }, false},
        {"an item before its run's first one",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             uint32_t before = m[64] - 1;
             l.Set(65, before);
             m[65] = before;
         }, true},
        {"built anew and rows inserted in the middle",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             build(l, m, 200);
             l.insert(3, 2);
             m.insert(m.begin() + 3, 2, 0);
         }, true},
        {"built anew and rows removed in the middle",
         [&](mk4::RefList& l, std::vector<uint32_t>& m) {
             build(l, m, 200);
             l.erase(0, 1);
             m.erase(m.begin());
         }, true},
    };
    mk4::RefList list;
    std::vector<uint32_t> model;
    for (const Step& step : steps) {
        step.apply(list, model);
        EXPECT_EQ(list.Wide(), step.wide) << step.tag;
        ASSERT_EQ(list.size(), model.size()) << step.tag;
        for (size_t r = 0; r < model.size(); ++r)
            ASSERT_EQ(list[r], model[r]) << step.tag << ", row " << r;
        mk4::RefList copy = list;
        mk4::RefList swapped;
        swapped.swap(copy);
        for (size_t r = 0; r < model.size(); ++r)
            ASSERT_EQ(swapped[r], model[r]) << step.tag << ", a copy's row " << r;
    }
}

TEST(StorageColumns, large_buffers_keep_their_values_across_the_mapped_threshold)
{
    // Arrays grow from the heap into mapped memory and on, by whole huge
    // pages; their values survive each move, a copy and a swap, and what
    // they add reads as zero.
    mk4::PodVector<uint32_t> v;
    const size_t limit = 3 * mk4::kLargeBuffer / sizeof(uint32_t) + 12345;
    for (size_t i = 0; i < limit; ++i) {
        v.resize(i + 1);
        ASSERT_EQ(v[i], 0u) << i;
        v[i] = (uint32_t)(i * 2654435761u);
    }
    EXPECT_TRUE(v.Mapped());
    mk4::PodVector<uint32_t> copy = v;
    v.insert(7, 3, 9);
    v.erase(limit / 2, 5);
    ASSERT_EQ(v.size(), limit - 2);
    mk4::PodVector<uint32_t> small;
    small.resize(3);
    small.swap(copy);
    EXPECT_FALSE(copy.Mapped());
    EXPECT_EQ(copy.size(), 3u);
    for (size_t i = 0; i < limit; ++i)
        ASSERT_EQ(small[i], (uint32_t)(i * 2654435761u)) << "the copy's " << i;
    for (size_t i = 0; i < v.size(); ++i) {
        size_t from = i < 7 ? i : i < 10 ? SIZE_MAX : i < limit / 2 ? i - 3 : i + 2;
        ASSERT_EQ(v[i], from == SIZE_MAX ? 9u : (uint32_t)(from * 2654435761u)) << i;
    }
    v.Release();
    EXPECT_FALSE(v.Mapped());
    v.resize(5);
    EXPECT_EQ(v[4], 0u);

    // A mapped buffer that cannot grow in place, its next pages taken, moves
    // with the bytes it keeps.
    const size_t page = mk4::kLargeBuffer;
    auto* p = (uint8_t*)mk4::MapLarge(page);
    ASSERT_NE(p, nullptr);
    void* blocker = mmap(p + page, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_EQ(blocker, (void*)(p + page));
    for (size_t i = 0; i < page; ++i)
        p[i] = (uint8_t)(i * 7);
    auto* q = (uint8_t*)mk4::GrowLarge(p, page, 3 * page, page - 100);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    for (size_t i = 0; i < page - 100; ++i)
        ASSERT_EQ(q[i], (uint8_t)(i * 7)) << i;
    q[3 * page - 1] = 1;
    mk4::UnmapLarge(q, 3 * page);
    munmap(blocker, 4096);
}

TEST(StorageColumns, columns_built_row_by_row_past_the_mapped_buffers_survive_edits_and_commits)
{
    // A view added to row by row until its integers, references and items
    // live in mapped buffers and several arena chunks; then edited at both
    // ends and in the middle, committed, reopened and copied.
    const int rows = 600000;
    auto text = [](int r) { return r % 5 == 0 ? std::string() : "item " + std::to_string(r * 7); };
    TempDir dir;
    std::string path = dir.file("big.mk");
    c4_Storage s(path.c_str(), 1);
    c4_View v = s.GetAs("v[n:I,s:S]");
    std::vector<int32_t> ints;
    std::vector<std::string> texts;
    for (int r = 0; r < rows; ++r) {
        c4_Row row;
        pN(row) = r * 3 - 100000;
        pS(row) = text(r).c_str();
        v.Add(row);
        ints.push_back(r * 3 - 100000);
        texts.push_back(text(r));
    }
    auto expect = [&](c4_View w, const std::string& tag) {
        ASSERT_EQ(w.GetSize(), (int)ints.size()) << tag;
        for (size_t r = 0; r < ints.size(); ++r) {
            ASSERT_EQ((int32_t)pN(w[(int)r]), ints[r]) << tag << " row " << r;
            ASSERT_EQ(std::string(pS(w[(int)r])), texts[r]) << tag << " row " << r;
        }
    };
    expect(v, "built");
    v.RemoveAt(rows - 10, 10);
    ints.resize(rows - 10);
    texts.resize(rows - 10);
    pS(v[5]) = "changed, far past its neighbours";
    texts[5] = "changed, far past its neighbours";
    v.InsertAt(1000, pN[42] + pS["inserted"], 2);
    ints.insert(ints.begin() + 1000, 2, 42);
    texts.insert(texts.begin() + 1000, 2, "inserted");
    expect(v, "edited");
    expect(v.Duplicate(), "a duplicate");
    ASSERT_TRUE(s.Commit()) << s.ErrorText();
    expect(v, "committed");
    c4_Storage back(path.c_str(), 0);
    expect(back.View("v"), "reopened");
}

TEST(StorageColumns, string_columns_read_from_copies_of_their_stored_bytes_keep_every_item_through_changes)
{
    // A column of nearly a huge page's size is read in place, its memos too,
    // one of some kilobytes taken into memory through a scratch copy, a
    // small one from the file's mapping. Each is set from its own items
    // (which the change lets go of), committed, reopened and saved.
    struct Shape {
        const char* name;
        int rows;
        size_t length;
    };
    const Shape shapes[] = {{"large", 50000, 40}, {"middle", 3000, 30}, {"small", 50, 10}, {"memos", 13500, 150}};
    const size_t kinds = sizeof shapes / sizeof shapes[0];
    auto text = [](const Shape& shape, int r) {
        std::string t = std::string(shape.name) + " " + std::to_string(r * 13) + " ";
        t.resize(shape.length - 1 - (size_t)(r % 7), (char)('a' + r % 26));
        return t;
    };
    auto expect = [](c4_View v, const std::vector<std::string>& texts, const std::string& tag) {
        ASSERT_EQ(v.GetSize(), (int)texts.size()) << tag;
        for (size_t r = 0; r < texts.size(); ++r)
            ASSERT_EQ(std::string(pS(v[(int)r])), texts[r]) << tag << " row " << r;
    };
    TempDir dir;
    std::string path = dir.file("copies.mk");
    {
        c4_Storage s(path.c_str(), 1);
        for (const Shape& shape : shapes) {
            c4_View v = s.GetAs((std::string(shape.name) + "[s:S,n:I]").c_str());
            v.SetSize(shape.rows);
            for (int r = 0; r < shape.rows; ++r)
                pS(v[r]) = text(shape, r).c_str();
        }
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
    }
    std::vector<std::vector<std::string>> model;
    {
        c4_Storage s(path.c_str(), 1);
        for (const Shape& shape : shapes) {
            c4_View v = s.View(shape.name);
            std::vector<std::string> texts;
            for (int r = 0; r < shape.rows; ++r)
                texts.push_back(text(shape, r));
            // read first: the column's items come from where it was read
            const char* third = pS(v[3]);
            ASSERT_EQ(std::string(third), texts[3]) << shape.name;
            pS(v[7]) = third;
            texts[7] = texts[3];
            pS(v[shape.rows - 1]) = (const char*)pS(v[0]);
            texts[(size_t)shape.rows - 1] = texts[0];
            pN(v[1]) = 5;
            expect(v, texts, std::string(shape.name) + " changed after a read");
            model.push_back(texts);
        }
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
        for (size_t i = 0; i < kinds; ++i)
            expect(s.View(shapes[i].name), model[i], std::string(shapes[i].name) + " committed");
    }
    {
        // changed before any read: the column goes into memory unread
        c4_Storage s(path.c_str(), 1);
        c4_View middle = s.View("middle");
        pS(middle[2]) = "set before the column was read";
        model[1][2] = "set before the column was read";
        pS(middle[4]) = (const char*)pS(middle[5]);
        model[1][4] = model[1][5];
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
    }
    c4_Storage back(path.c_str(), 0);
    StringStream out;
    ASSERT_TRUE(back.SaveTo(out)) << back.ErrorText();
    StringStream in(out.Bytes());
    c4_Storage loaded;
    ASSERT_TRUE(loaded.LoadFrom(in)) << loaded.ErrorText();
    for (size_t i = 0; i < kinds; ++i) {
        expect(back.View(shapes[i].name), model[i], std::string(shapes[i].name) + " reopened");
        expect(loaded.View(shapes[i].name), model[i], std::string(shapes[i].name) + " loaded");
        EXPECT_EQ((int)pN(back.View(shapes[i].name)[1]), 5) << shapes[i].name;
    }
    EXPECT_STREQ(back.ErrorText(), "");
}

// Holding changed items over the stored form is on again when the test ends,
// however it ends.
struct PatchingRestored {
    ~PatchingRestored() { mk4test::SetPatching(true); }
};

TEST(StorageColumns, a_change_of_a_few_stored_rows_writes_what_a_change_of_the_whole_column_writes)
{
    PatchingRestored restored;
    // A change of a few rows of a stored string column keeps the stored
    // form and holds only the changed items; a change of the column taken
    // into memory whole must write the very same bytes, whatever the change
    // does to the sizes' width, the memos or the empty items. Each case
    // changes its rows in two sessions of two commits each, reading every
    // row back after each change.
    struct Change {
        int row;
        std::string text;
    };
    struct Case {
        const char* name;
        int rows;
        std::function<std::string(int)> stored;
        std::vector<Change> changes;
    };
    auto shortText = [](int r) { return "row " + std::to_string(r); };
    // row 500 holds the largest item: changing it narrows the sizes
    auto oneLong = [](int r) { return r == 500 ? std::string(120, 'L') : "t" + std::to_string(r % 97); };
    auto withEmpty = [](int r) { return r % 3 ? "e" + std::to_string(r) : std::string(); };
    auto wide = [](int r) { return std::string(130 + (size_t)(r % 50), (char)('a' + r % 26)); };
    auto withMemos = [](int r) { return r % 100 == 7 ? std::string(1500, 'm') : "w" + std::to_string(r); };
    const std::string memo(1200, 'M');
    const std::string huge(40000, 'H');
    std::vector<Change> many;
    for (int r = 0; r < 3000; r += 7)
        many.push_back({r, "many " + std::to_string(r)});
    const Case cases[] = {
        {"a few short", 2000, shortText, {{0, "first"}, {1999, "last"}, {700, "middle"}, {700, "middle again"}}},
        {"the same value", 2000, shortText, {{5, "row 5"}, {6, "row 6"}}},
        {"wider sizes", 2000, shortText, {{10, std::string(200, 'w')}, {11, std::string(70000, 'x')}}},
        {"the largest item changed", 1000, oneLong, {{500, "short now"}, {3, "three"}}},
        {"the largest item kept", 1000, oneLong, {{499, "next to it"}, {501, std::string(110, 'n')}}},
        {"empty items", 900, withEmpty, {{0, "was empty"}, {1, ""}, {2, "x"}, {899, ""}}},
        {"memos set", 1000, shortText, {{20, memo}, {21, huge}, {22, memo}, {20, "not a memo now"}}},
        {"sixteen-bit sizes", 600, wide, {{0, "a"}, {599, std::string(300, 'z')}, {300, ""}}},
        {"stored memos", 1000, withMemos, {{7, "was a memo"}, {8, memo}, {9, "nine"}}},
        {"many rows", 3000, shortText, many},
        {"a small column", 40, shortText, {{3, "small"}}},
        {"four-bit sizes of an odd count of rows", 1001, [](int r) { return std::to_string(r % 1000); },
         {{1000, "x"}, {0, "12345678901234"}, {999, ""}}},
        {"two-bit sizes", 777, [](int r) { return std::string(r % 3 ? 1 : 0, 'q'); }, {{776, "a"}, {5, ""}, {6, "b"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string base = dir.file("base.mk");
        {
            c4_Storage s(base.c_str(), 1);
            c4_View v = s.GetAs("v[s:S,n:I]");
            v.SetSize(c.rows);
            for (int r = 0; r < c.rows; ++r) {
                pS(v[r]) = c.stored(r).c_str();
                pN(v[r]) = r;
            }
            ASSERT_TRUE(s.Commit()) << s.ErrorText();
        }
        const std::string bytes = ReadFile(base);
        std::string written[2];
        for (int patching = 0; patching < 2; ++patching) {
            const std::string path = dir.file(patching ? "patched.mk" : "whole.mk");
            WriteFile(path, bytes);
            std::vector<std::string> model;
            for (int r = 0; r < c.rows; ++r)
                model.push_back(c.stored(r));
            mk4test::SetPatching(patching != 0);
            for (int session = 0; session < 2; ++session) {
                c4_Storage s(path.c_str(), 1);
                c4_View v = s.View("v");
                for (int commit = 0; commit < 2; ++commit) {
                    for (size_t k = 0; k < c.changes.size(); ++k) {
                        const Change& ch = c.changes[k];
                        // every session and commit sets texts of its own
                        const std::string text = session + commit == 0 ? ch.text : ch.text + " " + std::to_string(session * 2 + commit);
                        pS(v[ch.row]) = text.c_str();
                        model[(size_t)ch.row] = text;
                        if (k == 0 || k + 1 == c.changes.size()) {
                            for (int r = 0; r < c.rows; ++r)
                                ASSERT_EQ(std::string(pS(v[r])), model[(size_t)r])
                                    << c.name << ", patching " << patching << ", row " << r;
                        }
                    }
                    ASSERT_TRUE(s.Commit()) << s.ErrorText();
                }
            }
            mk4test::SetPatching(true);
            written[patching] = ReadFile(path);
            c4_Storage back(path.c_str(), 0);
            c4_View v = back.View("v");
            ASSERT_EQ(v.GetSize(), c.rows) << c.name;
            for (int r = 0; r < c.rows; ++r) {
                ASSERT_EQ(std::string(pS(v[r])), model[(size_t)r]) << c.name << ", patching " << patching << ", row " << r;
                ASSERT_EQ((int)pN(v[r]), r) << c.name;
            }
            EXPECT_STREQ(back.ErrorText(), "") << c.name;
        }
        EXPECT_TRUE(written[0] == written[1]) << c.name << ": the files differ";
    }
}

TEST(StorageColumns, random_changes_of_a_few_stored_rows_read_copy_stream_and_commit_as_a_model_says)
{
    PatchingRestored restored;
    // Rows of a stored column changed a few at a time (to short, empty,
    // long and memo-sized texts, and to other rows' items of the same
    // column), mixed with reads, rows inserted and removed, duplicates,
    // streams and commits, with the column's changed items held over its
    // stored form and, in a second run, taken into memory whole: both read
    // as the model says, and both write the same bytes.
    const int kRows = 700;
    auto stored = [](int r) { return "stored " + std::to_string(r * 7); };
    TempDir dir;
    const std::string base = dir.file("base.mk");
    {
        c4_Storage s(base.c_str(), 1);
        c4_View v = s.GetAs("v[s:S,n:I]");
        v.SetSize(kRows);
        for (int r = 0; r < kRows; ++r)
            pS(v[r]) = stored(r).c_str();
        ASSERT_TRUE(s.Commit()) << s.ErrorText();
    }
    const std::string bytes = ReadFile(base);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string written[2];
        for (int patching = 0; patching < 2; ++patching) {
            const std::string path = dir.file(patching ? "patched.mk" : "whole.mk");
            WriteFile(path, bytes);
            std::vector<std::string> model;
            for (int r = 0; r < kRows; ++r)
                model.push_back(stored(r));
            std::vector<std::string> kept = model;
            mk4test::SetPatching(patching != 0);
            std::mt19937 rng(seed);
            auto expect = [&](c4_View v, const std::string& tag) {
                ASSERT_EQ(v.GetSize(), (int)model.size()) << tag;
                for (size_t r = 0; r < model.size(); ++r)
                    ASSERT_EQ(std::string(pS(v[(int)r])), model[r]) << tag << ", patching " << patching << ", row " << r;
            };
            for (int session = 0; session < 18; ++session) {
                c4_Storage s(path.c_str(), 1);
                c4_View v = s.View("v");
                const int steps = 5 + (int)(rng() % 40);
                for (int step = 0; step < steps; ++step) {
                    const int n = (int)model.size();
                    const int r = (int)(rng() % (unsigned)n);
                    const unsigned what = rng() % 20;
                    std::string text;
                    if (what < 8) {
                        text = "set " + std::to_string(session) + "." + std::to_string(step);
                    } else if (what < 10) {
                        text = "";
                    } else if (what < 12) {
                        text = std::string(150 + rng() % 200, (char)('a' + step % 26));
                    } else if (what < 13) {
                        text = std::string(1200 + rng() % 9000, 'M');
                    } else if (what < 16) {
                        // an item of the same column, maybe a changed one
                        const int from = (int)(rng() % (unsigned)n);
                        pS(v[r]) = (const char*)pS(v[from]);
                        model[(size_t)r] = model[(size_t)from];
                        continue;
                    } else if (what < 17) {
                        ASSERT_EQ(std::string(pS(v[r])), model[(size_t)r]) << "a read, patching " << patching;
                        continue;
                    } else if (what < 18 && session % 3 == 2) {
                        v.InsertAt(r, pS["inserted"] + pN[1]);
                        model.insert(model.begin() + r, "inserted");
                        continue;
                    } else if (what < 19 && session % 3 == 2) {
                        v.RemoveAt(r);
                        model.erase(model.begin() + r);
                        continue;
                    } else {
                        text = "again " + std::to_string(step);
                    }
                    pS(v[r]) = text.c_str();
                    model[(size_t)r] = text;
                }
                expect(v, "changed");
                expect(v.Duplicate(), "a duplicate");
                StringStream out;
                ASSERT_TRUE(s.SaveTo(out)) << s.ErrorText();
                StringStream in(out.Bytes());
                c4_Storage loaded;
                ASSERT_TRUE(loaded.LoadFrom(in)) << loaded.ErrorText();
                expect(loaded.View("v"), "a stream");
                if (session % 2 == 0) {
                    ASSERT_TRUE(s.Commit()) << s.ErrorText();
                    expect(v, "committed");
                    kept = model;
                } else {
                    model = kept;   // a session not committed leaves the file as it was
                }
            }
            mk4test::SetPatching(true);
            written[patching] = ReadFile(path);
            c4_Storage back(path.c_str(), 0);
            expect(back.View("v"), "reopened");
            EXPECT_STREQ(back.ErrorText(), "");
        }
        EXPECT_TRUE(written[0] == written[1]) << "seed " << seed << ": the files differ";
    }
}
