// Several commits on one open storage, with random structures and changes,
// checked after every commit against a plain in-memory model of the views.
#include "storage/mk4.h"
#include "tests/storage/dump.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using testsupport::TempDir;

namespace {

// One column of a model view. kind is one of the letters in RandomFields; sub holds the columns of
// a sub-view and stays empty for kinds other than V.
struct MField {
    std::string name;
    char kind;
    std::vector<MField> sub;
};

struct MView;

// The column's kind decides which member counts. Copying a cell copies the shared_ptr, so both
// copies point to the same sub-view and a change through one shows in the other. Code that
// multiplies rows must give each row its own MView.
struct MValue {
    int64_t i = 0;      // I, L; F and D as numbers in d
    double d = 0;
    std::string s;      // S (without the final zero), B
    std::shared_ptr<MView> v;
};

// rows[r][c] belongs to fields[c], so a new column needs a new cell in each existing row.
struct MView {
    std::vector<MField> fields;
    std::vector<std::vector<MValue>> rows;
};

// Gives the cell that a fresh row holds: zero, no bytes, or for V a new view without rows that
// already knows its columns, so that rows can be added to it later.
MValue Default(const MField& f)
{
    MValue v;
    if (f.kind == 'V') {
        v.v = std::make_shared<MView>();
        v.v->fields = f.sub;
    }
    return v;
}

// Writes the columns in the form GetAs takes, without the outer view name and brackets. An integer
// f0 and a sub-view f1 with one string f2 give f0:I,f1[f2:S].
std::string Describe(const std::vector<MField>& fields)
{
    std::string out;
    for (const MField& f : fields) {
        if (!out.empty())
            out += ',';
        out += f.name;
        if (f.kind == 'V')
            out += "[" + Describe(f.sub) + "]";
        else
            out += std::string(":") + f.kind;
    }
    return out;
}

// names runs on through the recursion and from call to call, so no two columns of a storage share
// a name.
std::vector<MField> RandomFields(std::mt19937& rng, int depth, int& names)
{
    static const char kinds[] = "ILFDSBV";
    std::vector<MField> fields(1 + rng() % 4);
    for (MField& f : fields) {
        f.name = "f" + std::to_string(names++);
        // V must stay last in kinds: drawing from the first six letters leaves it out. That
        // happens at depth 2, which ends the recursion with at most two levels of sub-views below
        // a top-level view.
        f.kind = kinds[rng() % (depth < 2 ? 7 : 6)];
        if (f.kind == 'V')
            f.sub = RandomFields(rng, depth + 1, names);
    }
    return fields;
}

MValue RandomValue(const MField& f, std::mt19937& rng)
{
    static const size_t lengths[] = {0, 1, 7, 99, 150, 1200, 12000};
    MValue v = Default(f);
    switch (f.kind) {
    // The random shift spreads the magnitudes: a shift by 0 keeps all 32 bits, a shift by 31
    // leaves 0 or -1. Numbers of many widths get stored this way.
    case 'I': v.i = (int32_t)rng() >> (rng() % 32); break;
    case 'L': v.i = (int64_t)((uint64_t)rng() << 32 | rng()) >> (rng() % 64); break;
    // Eighths up to 12499.875 fit a float exactly, so the way through the double d and back loses
    // nothing and ExpectSame can compare for equality.
    case 'F': v.d = (float)((int)rng() % 100000) / 8.0f; break;
    case 'D': v.d = (double)(int)rng() / 3.0; break;
    case 'S':
    case 'B':
        v.s.assign(lengths[rng() % 7], 'a');
        // S gets letters alone, because Put hands it over as a C string and a zero byte would end
        // it early. B travels with its length and may hold any byte value.
        for (char& c : v.s)
            c = (char)(f.kind == 'S' ? 'a' + rng() % 26 : rng() % 256);
        break;
    default: break;
    }
    return v;
}

// Writes one model value into a row.
void Put(c4_RowRef row, const MField& f, const MValue& v)
{
    const char* n = f.name.c_str();
    switch (f.kind) {
    case 'I': c4_IntProp{n}(row) = (t4_i32)v.i; break;
    case 'L': c4_LongProp{n}(row) = v.i; break;
    case 'F': c4_FloatProp{n}(row) = (float)v.d; break;
    case 'D': c4_DoubleProp{n}(row) = v.d; break;
    case 'S': c4_StringProp{n}(row) = v.s.c_str(); break;
    case 'B': c4_BytesProp{n}(row) = c4_Bytes(v.s.data(), (int)v.s.size(), true); break;
    default: break;
    }
}

// Walks the model and finds the storage's columns by name. An ASSERT leaves the current call only,
// so after a mismatch in a sub-view the outer loops go on; the test has to ask HasFatalFailure.
void ExpectSame(c4_View view, const MView& model, const std::string& where)
{
    // Checked first, since the loop below would otherwise index past the end of a shorter view.
    ASSERT_EQ(view.GetSize(), (int)model.rows.size()) << where;
    for (size_t r = 0; r < model.rows.size(); ++r) {
        c4_RowRef row = view[(int)r];
        for (size_t c = 0; c < model.fields.size(); ++c) {
            const MField& f = model.fields[c];
            const MValue& v = model.rows[r][c];
            const char* n = f.name.c_str();
            std::string at = where + " row " + std::to_string(r) + " " + f.name;
            switch (f.kind) {
            case 'I': ASSERT_EQ((t4_i32)c4_IntProp(n)(row), (t4_i32)v.i) << at; break;
            case 'L': ASSERT_EQ((t4_i64)c4_LongProp(n)(row), v.i) << at; break;
            case 'F': ASSERT_EQ((float)c4_FloatProp(n)(row), (float)v.d) << at; break;
            case 'D': ASSERT_EQ((double)c4_DoubleProp(n)(row), v.d) << at; break;
            case 'S': ASSERT_EQ(std::string(c4_StringProp(n)(row)), v.s) << at; break;
            case 'B': {
                c4_Bytes b = c4_BytesProp(n)(row);
                ASSERT_EQ(std::string((const char*)b.Contents(), (size_t)b.Size()), v.s) << at;
                break;
            }
            default: ExpectSame(c4_ViewProp(n)(row), *v.v, at); break;
            }
        }
    }
}

struct Model {
    std::vector<std::string> names;
    std::vector<MView> views;
};

// A view to change: a top-level view, or a sub-view some rows down.
struct Target {
    c4_View view;
    // Points into the Model and owns nothing. Adding to Model::views can move the views, so it
    // must not be used after that.
    MView* model;
};

// Starts at a random top-level view and goes down a level with a chance of one half, as long as
// there is a row and a sub-view column to enter.
Target Pick(c4_Storage& s, Model& m, std::mt19937& rng)
{
    size_t k = rng() % m.views.size();
    Target t{s.View(m.names[k].c_str()), &m.views[k]};
    while (rng() % 2 && !t.model->rows.empty()) {
        std::vector<size_t> subs;
        for (size_t c = 0; c < t.model->fields.size(); ++c)
            if (t.model->fields[c].kind == 'V')
                subs.push_back(c);
        if (subs.empty())
            break;
        size_t c = subs[rng() % subs.size()];
        size_t r = rng() % t.model->rows.size();
        // The right side is built from the old t before the assignment, so view and model take the
        // same step and stay a pair.
        t = Target{c4_ViewProp(t.model->fields[c].name.c_str())(t.view[(int)r]), t.model->rows[r][c].v.get()};
    }
    return t;
}

// Makes one change in both the storage and the model. Some draws change nothing, such as a removal
// from an empty view. Row changes can land in sub-views; new views and columns go to the top
// level.
void RandomChange(c4_Storage& s, Model& m, std::mt19937& rng, int& names)
{
    Target t = Pick(s, m, rng);
    MView& mv = *t.model;
    const int n = (int)mv.rows.size();
    auto newRow = [&]() {
        std::vector<MValue> row;
        for (const MField& f : mv.fields)
            row.push_back(rng() % 2 ? RandomValue(f, rng) : Default(f));
        return row;
    };
    // Leaves sub-view columns out, so the model must hold empty sub-views in those cells.
    auto rowOf = [&](const std::vector<MValue>& values) {
        c4_Row row;
        for (size_t c = 0; c < mv.fields.size(); ++c)
            if (mv.fields[c].kind != 'V')
                Put(row, mv.fields[c], values[c]);
        return row;
    };
    switch (rng() % 8) {
    case 0: {
        int more = 1 + rng() % 5;
        t.view.SetSize(n + more);
        for (int i = 0; i < more; ++i) {
            std::vector<MValue> row;
            for (const MField& f : mv.fields)
                row.push_back(Default(f));
            mv.rows.push_back(row);
        }
        break;
    }
    case 1: {
        std::vector<MValue> row = newRow();
        for (size_t c = 0; c < mv.fields.size(); ++c)
            if (mv.fields[c].kind == 'V')
                row[c] = Default(mv.fields[c]);
        t.view.Add(rowOf(row));
        mv.rows.push_back(row);
        break;
    }
    case 2: {
        int at = rng() % (n + 1), count = 1 + rng() % 3;
        std::vector<MValue> row = newRow();
        for (size_t c = 0; c < mv.fields.size(); ++c)
            if (mv.fields[c].kind == 'V')
                row[c] = Default(mv.fields[c]);
        t.view.InsertAt(at, rowOf(row), count);
        for (int i = 0; i < count; ++i) {
            // A plain copy would share its sub-view pointers with the other inserted rows. The
            // copies are equal, so putting each at the same index gives the right order.
            std::vector<MValue> copy = row;
            for (size_t c = 0; c < mv.fields.size(); ++c)
                if (mv.fields[c].kind == 'V')
                    copy[c] = Default(mv.fields[c]);
            mv.rows.insert(mv.rows.begin() + at, copy);
        }
        break;
    }
    case 3:
        if (n) {
            // count stays within the rows that follow at: with n = 5 and at = 4 it is 1. The test
            // of n keeps the modulo from dividing by zero.
            int at = rng() % n, count = 1 + rng() % std::min(3, n - at);
            t.view.RemoveAt(at, count);
            mv.rows.erase(mv.rows.begin() + at, mv.rows.begin() + at + count);
        }
        break;
    case 4:
    case 5:
        if (n) {
            int r = rng() % n;
            size_t c = rng() % mv.fields.size();
            if (mv.fields[c].kind != 'V') {
                MValue v = RandomValue(mv.fields[c], rng);
                Put(t.view[r], mv.fields[c], v);
                mv.rows[r][c] = v;
            }
        }
        break;
    case 6: {
        // a new view, made in memory on the open storage
        if (m.views.size() >= 4)
            break;
        MView v;
        v.fields = RandomFields(rng, 0, names);
        std::string name = "w" + std::to_string(names++);
        s.GetAs((name + "[" + Describe(v.fields) + "]").c_str());
        m.names.push_back(name);
        m.views.push_back(v);
        break;
    }
    default: {
        // a new column on a top-level view (often a sub-view column)
        size_t k = rng() % m.views.size();
        MView& top = m.views[k];
        MField f;
        f.name = "f" + std::to_string(names++);
        f.kind = rng() % 2 ? 'V' : "ISB"[rng() % 3];
        if (f.kind == 'V')
            f.sub = RandomFields(rng, 1, names);
        // The column goes last in fields and in each row, so cells and columns stay in step. GetAs
        // then gets the full list, old columns included, and existing rows must show the default
        // in the new one.
        top.fields.push_back(f);
        for (auto& row : top.rows)
            row.push_back(Default(f));
        s.GetAs((m.names[k] + "[" + Describe(top.fields) + "]").c_str());
        break;
    }
    }
}

void ExpectModel(c4_Storage& s, const Model& m, const std::string& where)
{
    for (size_t k = 0; k < m.views.size(); ++k)
        ExpectSame(s.View(m.names[k].c_str()), m.views[k], where + " " + m.names[k]);
}

} // namespace

TEST(StorageModel, random_structures_and_changes_match_the_model_after_every_commit_and_reopening)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TempDir dir;
        std::string path = dir.file("m.mk");
        Model m;
        int names = 0;
        auto storage = std::make_unique<c4_Storage>(path.c_str(), 1);
        // views is drawn once here; drawn in the condition, it would change with each round.
        for (int v = 0, views = 1 + rng() % 3; v < views; ++v) {
            m.names.push_back("v" + std::to_string(names++));
            m.views.push_back(MView());
            m.views.back().fields = RandomFields(rng, 0, names);
            storage->GetAs((m.names.back() + "[" + Describe(m.views.back().fields) + "]").c_str());
        }
        for (int commit = 0; commit < 8; ++commit) {
            for (int i = 0, changes = 1 + rng() % 8; i < changes; ++i)
                RandomChange(*storage, m, rng, names);
            ASSERT_TRUE(storage->Commit()) << storage->ErrorText();
            std::string where = "commit " + std::to_string(commit);
            // Reading materializes sub-views: half of the time the next
            // commit finds the rows as the last one left them.
            if (rng() % 2) {
                ExpectModel(*storage, m, where);
                if (HasFatalFailure())
                    return;
            }
            {
                // A second storage on the same path shows what the commit put into the file, apart
                // from anything the open one holds in memory.
                c4_Storage back(path.c_str(), 0);
                ASSERT_TRUE(back.IsValid()) << back.ErrorText();
                ExpectModel(back, m, where + " reopened");
                if (HasFatalFailure())
                    return;
            }
            if (rng() % 3 == 0) {
                // Destroys the old storage before the path is opened again; the assignment alone
                // would open the new one while the old one still lives. The changes are already
                // committed at this point.
                storage.reset();
                storage = std::make_unique<c4_Storage>(path.c_str(), 1);
                for (size_t k = 0; k < m.views.size(); ++k)
                    storage->GetAs((m.names[k] + "[" + Describe(m.views[k].fields) + "]").c_str());
            }
        }
    }
}
