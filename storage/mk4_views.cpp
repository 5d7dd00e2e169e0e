// Views of the storage library: rows over columns, sub-view columns, stored
// entries and restructuring.
#include "storage/mk4_impl.h"

#include <algorithm>
#include <climits>

namespace mk4 {

namespace {

// Records the locations a clean stored subtree keeps.
struct RecordSink : Sink {
    std::vector<Loc> locs;
    // With reuse set, a clean column that is in the file takes the branch of SubColumn::Encode
    // that reports locations through Keep. Place and PlaceProduced only set failed, because
    // recording must never store new bytes.
    RecordSink() { reuse = true; }
    uint32_t Place(const uint8_t*, uint32_t, std::shared_ptr<const void>) override
    {
        failed = true;
        return 0;
    }
    uint32_t PlaceProduced(uint32_t, std::shared_ptr<const Producer>) override
    {
        failed = true;
        return 0;
    }
    void Keep(const Loc& loc) override
    {
        if (loc.size)
            locs.push_back(loc);
    }
};

// Reads the locations one column has in a view entry and checks their sizes against the row count,
// before any column is built on them. ParseBody and SkipEntry both go through here, so they
// consume the same bytes for the same entry. On failure error is filled and the reader's position
// means nothing.
bool CheckGroup(Reader& r, const Field& f, uint32_t rows, const Ctx& ctx, Loc* locs, std::string& error)
{
    locs[0] = locs[1] = locs[2] = Loc();
    switch (f.kind) {
    case 'I': case 'F':
        locs[0] = r.ReadLoc(ctx);
        if (!r.ok)
            break;
        // The item width is not stored; it follows from rows and byte size, and a negative result
        // means no width fits the pair.
        if (WidthOf(rows, locs[0].size) < 0) {
            error = "column '" + f.name.str() + "' has an impossible width (" + std::to_string(locs[0].size) + " bytes for " + std::to_string(rows) + " rows)";
            return false;
        }
        return true;
    case 'L': case 'D':
        locs[0] = r.ReadLoc(ctx);
        if (!r.ok)
            break;
        // Size 0 is accepted for a column of zeros; otherwise the items take exactly 8 bytes each,
        // so 3 rows need 24. The product is taken in 64 bits because rows * 8 can pass 32 bits.
        if (locs[0].size != 0 && (uint64_t)locs[0].size != (uint64_t)rows * 8) {
            error = "column '" + f.name.str() + "' has an impossible size";
            return false;
        }
        return true;
    case 'S': case 'B':
        locs[0] = r.ReadLoc(ctx);
        // The sizes location is present only when there is item data, while the third location is
        // read in both cases. Reading them in any other pattern would shift the columns that
        // follow.
        if (r.ok && locs[0].size > 0) {
            locs[1] = r.ReadLoc(ctx);
            if (r.ok) {
                int w = WidthOf(rows, locs[1].size);
                if (locs[1].size == 0 || w < 0 || w > 32) {
                    error = "column '" + f.name.str() + "' has sizes that do not add up";
                    return false;
                }
                // the largest sum the sizes can reach
                uint64_t most = w >= 31 ? UINT64_MAX : (uint64_t)rows * (((uint64_t)1 << (w == 8 ? 7 : w == 16 ? 15 : w)) - 1);
                if (most < locs[0].size) {
                    error = "column '" + f.name.str() + "' has sizes that do not add up";
                    return false;
                }
            }
        }
        if (r.ok)
            locs[2] = r.ReadLoc(ctx);
        if (!r.ok)
            break;
        return true;
    default:
        locs[0] = r.ReadLoc(ctx);
        if (!r.ok)
            break;
        // Each row's entry has at least two bytes, the reserved zero and the row count, so 5 rows
        // need 10 bytes or more. This also keeps the slot array made in Prepare in proportion to
        // the stored bytes.
        if ((uint64_t)locs[0].size < (uint64_t)rows * 2) {
            error = "sub-view column '" + f.name.str() + "' is too short for its rows";
            return false;
        }
        return true;
    }
    error = "column '" + f.name.str() + "' points outside the storage or is cut short";
    return false;
}

bool ReadHead(Reader& r, uint32_t& rows, std::string& error)
{
    uint32_t reserved = r.Varint();
    rows = r.Varint();
    if (!r.ok || reserved != 0) {
        error = "damaged view entry";
        return false;
    }
    // Row counts are held as int in the views, so a larger value would turn negative in the cast
    // that ParseBody does.
    if (rows > (uint32_t)INT_MAX) {
        error = "view with an impossible row count";
        return false;
    }
    return true;
}

} // namespace

bool ParseEntry(Reader& r, const StructPtr& st, const CtxPtr& ctx, bool inFile, std::shared_ptr<c4_ViewImpl>& view, std::string& error)
{
    uint32_t rows;
    if (!ReadHead(r, rows, error))
        return false;
    return ParseBody(r, rows, st, ctx, inFile, view, error);
}

// Builds a view from an entry whose head has already been read. The output view is assigned only
// once all columns have parsed, so a failure leaves the caller's pointer as it was.
bool ParseBody(Reader& r, uint32_t rows, const StructPtr& st, const CtxPtr& ctx, bool inFile, std::shared_ptr<c4_ViewImpl>& view, std::string& error)
{
    // Rows of zeros and empty items take no bytes, so any count can be
    // stored; what a reader allocates follows the stored bytes instead (a
    // sub-view column needs two bytes a row, sizes one bit a row).
    auto v = std::make_shared<c4_ViewImpl>();
    v->m_Struct = st;
    v->m_Rows = (int)rows;
    v->m_Cols.reserve(st->fields.size());
    for (const Field& f : st->fields) {
        // An entry with no rows ends after its head, as c4_ViewImpl::Encode writes it, so nothing
        // may be read here; the columns are made empty from the structure.
        if (rows == 0) {
            v->m_Cols.push_back(Column::Create(f, 0));
            continue;
        }
        Loc locs[3];
        if (!CheckGroup(r, f, rows, *ctx, locs, error))
            return false;
        v->m_Cols.push_back(Column::FromFile(f, (int)rows, ctx, locs, inFile));
    }
    for (auto& c : v->m_Cols)
        if (c->Kind() == 'V')
            static_cast<SubColumn*>(c.get())->m_Owner = v.get();
    view = v;
    return true;
}

// Moves the reader past one entry with the same checks as ParseBody but without building columns.
// Entries carry no length of their own, so this walk is the way to find where the next one starts.
bool SkipEntry(Reader& r, const Struct& st, const Ctx& ctx, std::string& error)
{
    uint32_t rows;
    if (!ReadHead(r, rows, error))
        return false;
    if (rows == 0)
        return true;
    for (const Field& f : st.fields) {
        Loc locs[3];
        if (!CheckGroup(r, f, rows, ctx, locs, error))
            return false;
    }
    return true;
}

// Re-encodes a stored entry through a temporary view, so that its columns hand their data or their
// locations to the sink. The context and structure are copied because the parsed columns need
// shared ownership and only references come in.
void EncodeStoredEntry(Sink& sink, const Ctx& ctx, Reader& r, const Struct& st, std::string& entry, bool inFile)
{
    std::shared_ptr<c4_ViewImpl> tmp;
    std::string error;
    auto c = std::make_shared<Ctx>(ctx);
    auto sp = std::make_shared<Struct>(st);
    if (!ParseEntry(r, sp, c, inFile, tmp, error)) {
        // These two bytes are a complete entry with no rows: a reserved zero, then a count of
        // zero.
        entry += "\x80\x80";
        return;
    }
    tmp->Encode(sink, entry);
}

// Runs the encoding only for the calls it makes on the sink; the entry text goes into a scratch
// string and is dropped. The entry is parsed as being in the file, so clean nested columns report
// what they keep instead of placing it again.
void KeepStoredEntry(Sink& sink, const Ctx& ctx, Reader& r, const Struct& st)
{
    std::string scratch;
    EncodeStoredEntry(sink, ctx, r, st, scratch, true);
}

// ---------------------------------------------------------------- SubColumn

void SubColumn::Init(const StructPtr& sub, const CtxPtr& ctx, const Loc& loc, bool inFile)
{
    m_Sub = m_StoredSub = sub ? sub : EmptyStruct();
    m_Ctx = ctx;
    m_Loc[0] = loc;
    m_InFile = inFile;
    m_EntriesInFile = inFile;
    if (loc.size) {
        m_Entries = ctx->At(loc.pos);
        m_EntriesLen = loc.size;
    }
}

void SubColumn::InitEmpty(const StructPtr& sub, int rows)
{
    m_Sub = m_StoredSub = sub;
    m_Rows = rows;
}

// Splits the stored entries into one slot per row, once, on first use. Callers test m_Ready with
// acquire before calling; it is tested again under the lock because another thread may have
// finished meanwhile. It takes m_Lock itself, so it must not be called with that lock held.
void SubColumn::Prepare() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Ready.load(std::memory_order_relaxed))
        return;
    std::vector<Slot> slots((size_t)m_Rows);
    if (m_Entries && m_Rows > 0) {
        Reader r{m_Entries, m_Entries + m_EntriesLen};
        std::string error;
        for (int i = 0; i < m_Rows; ++i) {
            const uint8_t* start = r.p;
            if (!SkipEntry(r, *m_StoredSub, *m_Ctx, error)) {
                // Where an entry starts is known only from the end of the one before, so a bad
                // entry leaves the rest unreachable. All rows then become empty sub-views, the row
                // count stays, and m_Damaged records it for later changes.
                for (int j = 0; j < m_Rows; ++j)
                    slots[j] = Slot();
                m_Damaged = true;
                m_Ctx->file->NoteDamage("damaged sub-view column: " + error);
                break;
            }
            // Offsets count from m_Entries: entries of 2, 9 and 2 bytes give offsets 0, 2 and 11.
            slots[i].off = (uint32_t)(start - m_Entries);
            slots[i].len = (uint32_t)(r.p - start);
        }
    }
    m_Slots.swap(slots);
    m_Ready.store(true, std::memory_order_release);
}

// Builds the view of one row from its slot. The caller must have run Prepare and must hold m_Lock;
// storing the result in the slot is left to the caller.
std::shared_ptr<c4_ViewImpl> SubColumn::Materialize(int row) const
{
    const Slot& s = m_Slots[row];
    std::shared_ptr<c4_ViewImpl> view;
    if (s.len) {
        Reader r{m_Entries + s.off, m_Entries + s.off + s.len};
        std::string error;
        if (!ParseEntry(r, m_StoredSub, m_Ctx, m_EntriesInFile, view, error)) {
            m_Ctx->file->NoteDamage("damaged sub-view: " + error);
            view.reset();
        }
    }
    // A slot without bytes, or one whose entry fails to parse, gives a view of no rows with the
    // stored structure, so the result is never null.
    if (!view) {
        view = std::make_shared<c4_ViewImpl>();
        view->m_Struct = m_StoredSub;
        for (const Field& f : m_StoredSub->fields) {
            view->m_Cols.push_back(Column::Create(f, 0));
            if (f.kind == 'V')
                static_cast<SubColumn*>(view->m_Cols.back().get())->m_Owner = view.get();
        }
    }
    // The bytes can be parsed only with the structure they were written in, so a changed structure
    // is applied afterwards. When the two are equal in content, only the pointer is replaced,
    // which leaves the view unchanged and clean.
    if (m_StoredSub != m_Sub && !SameStruct(*m_StoredSub, *m_Sub))
        view->SetStruct(m_Sub);
    else
        view->m_Struct = m_Sub;
    view->m_Parent = const_cast<SubColumn*>(this);
    return view;
}

// Returns the view of a row, making it on first request and caching it in the slot, so later calls
// get the same object. Null comes back only for a row out of range.
std::shared_ptr<c4_ViewImpl> SubColumn::GetView(int row)
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    // The unsigned comparison also refuses negative rows, as -1 becomes the largest unsigned
    // value.
    if ((unsigned)row >= (unsigned)m_Rows)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_Lock);
    Slot& s = m_Slots[row];
    if (!s.view)
        s.view = Materialize(row);
    return s.view;
}

// Checks the sub-views of all rows. Views made just for the check are not put into their slots, so
// they are freed row by row and a large column does not stay loaded.
void SubColumn::CheckRows(int depth)
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    for (int i = 0; i < m_Rows; ++i) {
        std::shared_ptr<c4_ViewImpl> v;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            v = m_Slots[i].view ? m_Slots[i].view : Materialize(i);
        }
        v->CheckAll(depth + 1);
    }
}

int SubColumn::SubRows(int row)
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if ((unsigned)row >= (unsigned)m_Rows)
        return 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    Slot& s = m_Slots[row];
    if (s.view)
        return s.view->m_Rows;
    if (!s.len)
        return 0;
    // The count is the second number of the entry head, so it can be read without building the
    // view. The slot's entry has already passed SkipEntry, hence no error check.
    Reader r{m_Entries + s.off, m_Entries + s.off + s.len};
    r.Varint();
    return (int)r.Varint();
}

// Replaces the contents of a row's sub-view with a copy of src. The view object itself stays, so
// those already holding it see the new rows. Assigning a view to itself does nothing.
void SubColumn::SetView(int row, const c4_ViewImpl& src)
{
    std::shared_ptr<c4_ViewImpl> view = GetView(row);
    if (!view || view.get() == &src)
        return;
    Change();
    // A sub-view column with no fields yet takes the structure of the first view put into it; this
    // changes the sub-views of the other rows and the structures above as well.
    if (m_Sub->fields.empty() && !src.m_Struct->fields.empty())
        ChildStructChanged(src.m_Struct);
    // Copy first: the source may be a sub-view of this very row.
    std::shared_ptr<c4_ViewImpl> copy = src.Duplicate();
    view->RemoveRows(0, view->m_Rows);
    if (SameStruct(*view->m_Struct, *copy->m_Struct) && view->m_Cols.size() == copy->m_Cols.size()) {
        // The copy's columns are this view's: taken whole, so the work
        // follows the stored bytes and not the row count (rows of zeros
        // take no bytes, and a few bytes can declare a billion of them).
        view->m_Cols = std::move(copy->m_Cols);
        view->StructChanged();     // the same fields, other columns
        // The moved sub-view columns still name the temporary copy as their owner, which is about
        // to be destroyed.
        for (auto& c : view->m_Cols)
            if (c->Kind() == 'V')
                static_cast<SubColumn*>(c.get())->m_Owner = view.get();
        view->m_Rows = copy->m_Rows;
        view->m_Changed = true;
        m_Changed = true;
        return;
    }
    // With differing structures the values go over row by row, and SetRow matches them by
    // property.
    view->InsertRows(0, copy->m_Rows);
    for (int i = 0; i < copy->m_Rows; ++i)
        view->SetRow(i, *copy, i);
    m_Changed = true;
}

// Gives the sub-views a new structure. Views already open are changed now; rows still in stored
// form are converted when Materialize or Encode reaches them, which is why m_StoredSub is left
// alone.
void SubColumn::Restructure(const StructPtr& sub)
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    bool same = SameStruct(*m_Sub, *sub);
    m_Sub = sub;
    for (Slot& s : m_Slots)
        if (s.view)
            s.view->SetStruct(sub);
    if (!same)
        m_Changed = true;
}

// Carries a structure change in one sub-view to its siblings and then upward: the owner's field
// for this column gets the new sub-structure, and the owner's own parent column is told in turn,
// up to a view without a parent.
void SubColumn::ChildStructChanged(const StructPtr& sub)
{
    Restructure(sub);
    c4_ViewImpl* owner = m_Owner;
    if (!owner)
        return;
    for (size_t i = 0; i < owner->m_Cols.size(); ++i) {
        if (owner->m_Cols[i].get() != this)
            continue;
        // Structures are shared between views, so the owner's is copied and the copy changed. It
        // is installed before the call upward, so when that call reaches the owner through
        // SetStruct it finds the same pointer and returns at once.
        auto st = std::make_shared<Struct>(*owner->m_Struct);
        st->fields[i].sub = sub;
        owner->m_Struct = st;
        owner->StructChanged();
        owner->m_Changed = true;
        if (owner->m_Parent)
            owner->m_Parent->ChildStructChanged(st);
        return;
    }
}

void SubColumn::DropSlot(Slot& slot)
{
    if (slot.view) {
        slot.view->m_Parent = nullptr;
        // Someone outside still holds the view. It must stop relying on this column's stored bytes
        // before the slot goes; with a single reference it simply dies with the slot.
        if (slot.view.use_count() > 1)
            slot.view->Detach();
    }
    slot = Slot();
}

void SubColumn::Orphan()
{
    // Slots that were never prepared have handed out no views, so there is nothing to cut loose.
    if (!m_Ready.load(std::memory_order_acquire))
        return;
    for (Slot& s : m_Slots)
        DropSlot(s);
}

// Has to run before the slots or m_Rows are altered: Prepare reads m_Rows entries from the stored
// bytes, and a count changed earlier would make it read too many or too few. Changing a column
// with unreadable entries also sets the file's lost flag.
void SubColumn::Change()
{
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if (m_Damaged)
        m_Ctx->file->lost = true;
}

void SubColumn::InsertRows(int at, int count)
{
    Change();
    // A fresh slot has neither view nor bytes, which stands for an empty sub-view.
    m_Slots.insert(m_Slots.begin() + at, (size_t)count, Slot());
    m_Rows += count;
    m_Changed = true;
}

// The range must lie within the rows; c4_ViewImpl::RemoveRows cuts it to fit before calling.
void SubColumn::RemoveRows(int at, int count)
{
    Change();
    for (int i = at; i < at + count; ++i)
        DropSlot(m_Slots[i]);
    m_Slots.erase(m_Slots.begin() + at, m_Slots.begin() + at + count);
    m_Rows -= count;
    m_Changed = true;
}

void SubColumn::CopyValue(int row, const Column& src, int srcRow)
{
    auto& from = const_cast<SubColumn&>(static_cast<const SubColumn&>(src));
    std::shared_ptr<c4_ViewImpl> view = from.GetView(srcRow);
    if (view)
        SetView(row, *view);
}

bool SubColumn::SameValue(int row, const Column& other, int otherRow) const
{
    auto& a = const_cast<SubColumn&>(*this);
    auto& b = const_cast<SubColumn&>(static_cast<const SubColumn&>(other));
    return a.SubRows(row) == b.SubRows(otherRow);
}

std::unique_ptr<Column> SubColumn::Detached() const
{
    auto col = std::make_unique<SubColumn>();
    col->InitEmpty(m_Sub, m_Rows);
    col->m_Slots.resize((size_t)m_Rows);
    // The slots are filled right here, so the column is marked ready; Prepare would otherwise
    // replace them with empty ones.
    col->m_Ready.store(true);
    auto& self = const_cast<SubColumn&>(*this);
    for (int i = 0; i < m_Rows; ++i) {
        std::shared_ptr<c4_ViewImpl> v = self.GetView(i);
        col->m_Slots[i].view = v ? v->Duplicate() : nullptr;
        if (col->m_Slots[i].view)
            col->m_Slots[i].view->m_Parent = col.get();
    }
    return col;
}

// Loads the views of all rows and detaches them before letting go of the context and entry bytes,
// since GetView still needs both. Afterwards the slots live from their views alone.
void SubColumn::Detach()
{
    for (int i = 0; i < m_Rows; ++i) {
        std::shared_ptr<c4_ViewImpl> v = GetView(i);
        if (v)
            v->Detach();
    }
    m_Ctx.reset();
    m_Entries = nullptr;
    m_EntriesLen = 0;
    m_EntryBuf.reset();
    m_InFile = false;
    m_EntriesInFile = false;
    m_StoredSub = m_Sub;
}

bool SubColumn::Dirty() const
{
    if (m_Dirty || m_Changed)
        return true;
    if (m_StoredSub != m_Sub && !SameStruct(*m_StoredSub, *m_Sub))
        return true;
    // Without slots no sub-view has been opened, so none can have changed.
    if (!m_Ready.load(std::memory_order_acquire))
        return false;
    for (const Slot& s : m_Slots)
        if (s.view && s.view->Dirty())
            return true;
    return false;
}

// Writes the column's location into entry, either by keeping the stored block or by building a new
// one. New locations, offsets and bytes go into the m_New members; the column goes on reading its
// old entries until Committed switches over.
void SubColumn::Encode(Sink& sink, std::string& entry)
{
    m_Rewritten = false;
    if (sink.reuse && m_InFile && !Dirty()) {
        // The nested locations are gathered once and cached, as finding them means walking all
        // stored entries. The cache holds until a rewrite of this column is committed.
        if (!m_KeptValid) {
            RecordSink rec;
            if (!m_Ready.load(std::memory_order_acquire))
                Prepare();
            for (Slot& s : m_Slots) {
                std::string scratch;
                if (s.view) {
                    s.view->Encode(rec, scratch);
                } else if (s.len) {
                    Reader r{m_Entries + s.off, m_Entries + s.off + s.len};
                    KeepStoredEntry(rec, *m_Ctx, r, *m_StoredSub);
                }
            }
            m_Kept.swap(rec.locs);
            m_KeptValid = true;
        }
        sink.Keep(m_Loc[0]);
        for (const Loc& l : m_Kept)
            sink.Keep(l);
        m_NewLoc[0] = m_Loc[0];
        PutLoc(entry, m_Loc[0]);
        return;
    }
    if (!m_Ready.load(std::memory_order_acquire))
        Prepare();
    if (m_Damaged)
        m_Ctx->file->lost = true;
    // Entries in an outdated layout cannot be copied as bytes and must go through a view with the
    // current structure.
    bool restructured = m_StoredSub != m_Sub && !SameStruct(*m_StoredSub, *m_Sub);
    auto col = std::make_shared<std::string>();
    m_NewOff.assign((size_t)m_Rows, 0);
    m_NewLen.assign((size_t)m_Rows, 0);
    for (int i = 0; i < m_Rows; ++i) {
        Slot& s = m_Slots[i];
        // The view is kept in the slot here rather than made for the moment, so that Committed can
        // later let its columns adopt the locations they are given now.
        if (!s.view && s.len && (restructured || (sink.reuse && !m_EntriesInFile))) {
            std::lock_guard<std::mutex> guard(m_Lock);
            s.view = Materialize(i);
        }
        std::string e;
        if (s.view) {
            s.view->Encode(sink, e);
        } else if (!s.len) {
            e = "\x80\x80";
        } else {
            Reader r{m_Entries + s.off, m_Entries + s.off + s.len};
            if (sink.reuse && m_EntriesInFile) {
                // The nested blocks stay where they are, so the locations inside the entry remain
                // valid and its bytes are copied unchanged. The sink still has to hear of those
                // blocks, or it would not know they are in use.
                e.assign((const char*)m_Entries + s.off, s.len);
                KeepStoredEntry(sink, *m_Ctx, r, *m_StoredSub);
            } else {
                // This row needs no view afterwards, so it is encoded through a temporary one and
                // does not stay in memory.
                EncodeStoredEntry(sink, *m_Ctx, r, *m_StoredSub, e, false);
            }
        }
        m_NewOff[i] = (uint32_t)col->size();
        m_NewLen[i] = (uint32_t)e.size();
        *col += e;
    }
    Loc loc;
    loc.size = (uint32_t)col->size();
    // The buffer is passed along as shared owner, so the bytes outlive this call for as long as
    // the sink or m_NewBuf needs them.
    if (loc.size)
        loc.pos = sink.Place((const uint8_t*)col->data(), loc.size, col);
    m_NewBuf = col;
    m_NewLoc[0] = loc;
    m_Rewritten = true;
    PutLoc(entry, loc);
}

// Adopts what the last Encode produced. The rows must not have changed in between, because
// m_NewOff and m_NewLen are indexed by the current rows.
void SubColumn::Committed()
{
    // A column kept in place encoded none of its rows' views this time, so
    // they have nothing new to adopt.
    if (!m_Rewritten)
        return;
    for (Slot& s : m_Slots)
        if (s.view)
            s.view->Committed();
    m_Loc[0] = m_NewLoc[0];
    m_EntryBuf = m_NewBuf;
    // Entries are read from the memory buffer from now on, while the locations inside them refer
    // to the file; that is what m_EntriesInFile says.
    m_Entries = (const uint8_t*)m_EntryBuf->data();
    m_EntriesLen = (uint32_t)m_EntryBuf->size();
    for (int i = 0; i < m_Rows; ++i) {
        // An empty sub-view keeps no stored entry: a column made in memory
        // has no file bytes to parse one with.
        const bool empty = m_NewLen[i] == 2 && memcmp(m_Entries + m_NewOff[i], "\x80\x80", 2) == 0;
        m_Slots[i].off = empty ? 0 : m_NewOff[i];
        m_Slots[i].len = empty ? 0 : m_NewLen[i];
    }
    m_StoredSub = m_Sub;
    m_EntriesInFile = true;
    m_InFile = true;
    m_Changed = false;
    m_Dirty = false;
    m_KeptValid = false;
    m_Rewritten = false;
}

} // namespace mk4

// ---------------------------------------------------------------- c4_ViewImpl

using namespace mk4;

c4_ViewImpl::c4_ViewImpl() : m_Struct(EmptyStruct()) {}

c4_ViewImpl::~c4_ViewImpl() = default;

// Builds the map from property id to column index and publishes it. -1 marks a property without a
// column. The map is looked up again under the lock, since another thread may have built it first.
int c4_ViewImpl::SlowColOf(int prop) const
{
    if (prop < 0)
        return -1;
    std::lock_guard<std::mutex> guard(m_MapLock);
    const Map* cur = m_Map.load(std::memory_order_acquire);
    if (cur && prop < cur->count)
        return cur->col[prop];
    auto m = std::make_unique<Map>();
    // The map is made large enough for the property asked for: with 10 known properties and prop
    // 12 it gets 13 places.
    m->count = std::max(PropertyCount(), prop + 1);
    m->col.assign((size_t)m->count, (int16_t)-1);
    m->table.assign((size_t)m->count + 1, 0);
    // Place 0 of the table holds the count, which is why the table is one longer than col.
    m->table[0] = (uintptr_t)m->count;
    for (size_t i = 0; i < m_Struct->fields.size(); ++i) {
        int id = m_Struct->fields[i].id;
        if (id >= 0 && id < m->count)
            m->Set(id, (int)i, i < m_Cols.size() ? m_Cols[i].get() : nullptr);
    }
    int result = m->col[prop];
    m_Map.store(m.get(), std::memory_order_release);
    m_Table.store(m->table.data(), std::memory_order_release);
    m_Maps.push_back(std::move(m));
    return result;
}

// Withdraws the published map, to be rebuilt on the next lookup. The old map stays in m_Maps, so a
// pointer loaded just before this remains valid.
void c4_ViewImpl::StructChanged()
{
    m_Table.store(nullptr, std::memory_order_release);
    m_Map.store(nullptr, std::memory_order_release);
}

namespace {

Field NewField(int prop, char kind)
{
    Field f;
    f.name = PropertyName(prop);
    f.id = prop;
    f.kind = kind;
    if (kind == 'V')
        f.sub = EmptyStruct();
    return f;
}

} // namespace

// Adds a column for a property and returns its index. Only a view without a parent that alone
// holds its structure may change it in place; otherwise a new structure is made and installed.
int c4_ViewImpl::AddCol(int prop, char kind)
{
    if (!m_Parent && m_Struct.use_count() == 1) {
        // Nobody else holds this structure (a row being built, a view of
        // its own): the field is added in place, and so is its column.
        auto* st = const_cast<Struct*>(m_Struct.get());
        if (!TakeSpare(prop, kind)) {
            Field f = NewField(prop, kind);
            m_Cols.push_back(Column::Create(f, m_Rows));
            st->fields.push_back(std::move(f));
        }
        if (kind == 'V')
            static_cast<SubColumn*>(m_Cols.back().get())->m_Owner = this;
        m_Changed = true;
        const int at = (int)st->fields.size() - 1;
        const Map* m = m_Map.load(std::memory_order_acquire);
        // A map that already has a place for this property is updated, which avoids rebuilding it
        // for each field of a growing row.
        if (m && prop < m->count)
            const_cast<Map*>(m)->Set(prop, at, m_Cols[(size_t)at].get());
        else
            StructChanged();
        return at;
    }
    StructPtr st = AddField(m_Struct, NewField(prop, kind));
    if (m_Parent)
        m_Parent->ChildStructChanged(st);
    else
        SetStruct(st);
    return ColOf(prop);
}

// Moves to another structure while keeping data: a column whose property and kind both match is
// moved over, and the remaining fields get new columns of default values.
void c4_ViewImpl::SetStruct(const StructPtr& st)
{
    if (st == m_Struct)
        return;
    std::vector<std::unique_ptr<Column>> cols;
    cols.reserve(st->fields.size());
    for (const Field& f : st->fields) {
        int old = m_Struct->Find(f.id);
        std::unique_ptr<Column> col;
        // A column already moved is null here, so it cannot be given to two fields.
        if (old >= 0 && m_Cols[old] && m_Cols[old]->Kind() == f.kind) {
            col = std::move(m_Cols[old]);
            if (f.kind == 'V')
                static_cast<SubColumn*>(col.get())->Restructure(f.sub);
        } else {
            col = Column::Create(f, m_Rows);
        }
        if (f.kind == 'V')
            static_cast<SubColumn*>(col.get())->m_Owner = this;
        cols.push_back(std::move(col));
    }
    // What is left in m_Cols has no field in the new structure. Sub-views in such columns may
    // still be held elsewhere and are cut loose before the column is destroyed.
    for (auto& dropped : m_Cols)
        if (dropped && dropped->Kind() == 'V')
            static_cast<SubColumn*>(dropped.get())->Orphan();
    bool same = SameStruct(*m_Struct, *st);
    m_Cols.swap(cols);
    m_Struct = st;
    StructChanged();
    if (!same)
        m_Changed = true;
}

// Positions outside the view are pulled to its ends, so inserting at 9 into 3 rows appends. A
// count that would take the rows past INT_MAX leaves the view unchanged.
void c4_ViewImpl::InsertRows(int at, int count)
{
    if (count <= 0)
        return;
    if (at < 0)
        at = 0;
    if (at > m_Rows)
        at = m_Rows;
    if ((int64_t)m_Rows + count > INT_MAX)
        return;
    for (auto& c : m_Cols)
        c->InsertRows(at, count);
    m_Rows += count;
    m_Changed = true;
}

void c4_ViewImpl::RemoveRows(int at, int count)
{
    if (at < 0 || count <= 0 || at >= m_Rows)
        return;
    // Removing 10 rows from position 2 of a 5-row view removes 3.
    if (count > m_Rows - at)
        count = m_Rows - at;
    for (auto& c : m_Cols)
        c->RemoveRows(at, count);
    m_Rows -= count;
    m_Changed = true;
}

// Copies the values of one row, matched by property and kind. Columns of this view that the source
// lacks keep their present values, unlike in AppendRow, where they get defaults.
void c4_ViewImpl::SetRow(int row, const c4_ViewImpl& src, int srcRow)
{
    if ((unsigned)row >= (unsigned)m_Rows || (unsigned)srcRow >= (unsigned)src.m_Rows)
        return;
    if (&src == this && row == srcRow)
        return;
    // The source's structure may change below when it is this view, a view
    // holding it, or a view beside it in a sub-view column: it is held then,
    // and its columns are found anew each time. A free row's stays.
    bool held = src.m_Parent != nullptr;
    // Each step goes one nesting level up: m_Parent is the column holding the view, and its
    // m_Owner is the view that column belongs to.
    for (const c4_ViewImpl* v = this; v && !held; v = v->m_Parent ? v->m_Parent->m_Owner : nullptr)
        held = v == &src;
    StructPtr hold = held ? src.m_Struct : nullptr;
    const Struct& st = held ? *hold : *src.m_Struct;
    for (size_t i = 0; i < st.fields.size(); ++i) {
        const Field& f = st.fields[i];
        int c = ColFor(f.id, f.kind);
        int sc = held ? src.ColOf(f.id) : (int)i;
        if (c < 0 || sc < 0)
            continue;
        // Columns are fetched after ColFor, since adding one can rebuild or reallocate m_Cols.
        Column* to = m_Cols[c].get();
        const Column* from = src.m_Cols[sc].get();
        if (to->Kind() == from->Kind())
            to->CopyValue(row, *from, srcRow);
    }
}

// Appends a row by giving each column its value directly, instead of inserting defaults and then
// overwriting them.
void c4_ViewImpl::AppendRow(const c4_ViewImpl& src, int srcRow)
{
    if ((unsigned)srcRow >= (unsigned)src.m_Rows || m_Rows == INT_MAX)
        return;
    const Struct& st = *src.m_Struct;
    const size_t fields = st.fields.size();
    // For each of this view's columns, the source column its value comes
    // from: columns the source lacks get their default value.
    const size_t kFew = 64;
    // The source can add at most one column per field, so the sum bounds the columns after the
    // loop: 40 columns and 24 fields still fit the 64 places, 25 fields take the slower way. It
    // also keeps the indexes within int8_t.
    if (m_Cols.size() + fields > kFew) {
        InsertRows(m_Rows, 1);
        SetRow(m_Rows - 1, src, srcRow);
        return;
    }
    int8_t from[kFew];
    memset(from, -1, sizeof from);
    const Struct* before = m_Struct.get();
    for (size_t i = 0; i < fields; ++i) {
        const Field& f = st.fields[i];
        const int c = ColFor(f.id, f.kind);
        if (c >= 0)
            from[c] = (int8_t)i;
    }
    if (m_Struct.get() != before) {
        // columns were added through a view holding this one: found anew
        memset(from, -1, sizeof from);
        for (size_t i = 0; i < fields; ++i) {
            const int c = ColOf(st.fields[i].id);
            if (c >= 0)
                from[c] = (int8_t)i;
        }
    }
    const int row = m_Rows;
    for (size_t c = 0; c < m_Cols.size(); ++c) {
        Column* to = m_Cols[c].get();
        const Column* value = from[c] >= 0 ? src.m_Cols[(size_t)from[c]].get() : nullptr;
        if (value && value->Kind() == to->Kind())
            to->AppendValue(*value, srcRow);
        else
            to->InsertRows(row, 1);
    }
    // The row count rises only after all columns have grown, so srcRow stays a valid row
    // throughout even when the source is this view.
    m_Rows = row + 1;
    m_Changed = true;
}

// Makes an independent copy without a parent. The structure is shared, and the raised use count
// keeps AddCol from changing it in place under the other view.
std::shared_ptr<c4_ViewImpl> c4_ViewImpl::Duplicate() const
{
    auto v = std::make_shared<c4_ViewImpl>();
    v->m_Struct = m_Struct;
    v->m_Rows = m_Rows;
    for (auto& c : m_Cols) {
        v->m_Cols.push_back(c->Detached());
        if (c->Kind() == 'V')
            static_cast<SubColumn*>(v->m_Cols.back().get())->m_Owner = v.get();
    }
    v->m_Changed = true;
    return v;
}

void c4_ViewImpl::Detach()
{
    for (auto& c : m_Cols)
        c->Detach();
    m_Changed = true;
}

bool c4_ViewImpl::Dirty() const
{
    if (m_Changed)
        return true;
    for (auto& c : m_Cols)
        if (c->Dirty())
            return true;
    return false;
}

void c4_ViewImpl::Encode(Sink& sink, std::string& entry)
{
    // The reserved zero that ReadHead expects, followed by the row count. An empty view ends
    // there, without column locations, and the readers rely on that.
    entry += '\x80';
    PutVarint(entry, (uint32_t)m_Rows);
    if (m_Rows == 0)
        return;
    for (auto& c : m_Cols)
        c->Encode(sink, entry);
}

void c4_ViewImpl::CheckAll(int depth)
{
    // Depth grows by one with each level of nesting, and the limit bounds the recursion; levels
    // below it are left unchecked.
    if (depth > 200)
        return;
    for (auto& c : m_Cols) {
        if (c->Kind() == 'S' || c->Kind() == 'B')
            static_cast<StringColumn*>(c.get())->Check();
        else if (c->Kind() == 'V')
            static_cast<SubColumn*>(c.get())->CheckRows(depth);
    }
}

// Prepares a free one-row view for use as a new row and tells whether that worked. Its structure
// must be held by nobody else, as SettleNow shortens it in place; a view without fields has
// nothing to reset and passes even with a shared structure.
bool c4_ViewImpl::Recycle()
{
    if (m_Parent || m_Rows != 1 || m_Struct.use_count() != 1)
        return m_Struct->fields.empty() && m_Rows == 1 && !m_Parent;
    for (auto& c : m_Cols)
        if (!c->Reuse())
            return false;
    m_Pending = m_Cols.empty() ? -1 : 0;
    m_Changed = false;
    return true;
}

// Cuts the view back to its first m_Pending fields and puts the others aside as spares for
// TakeSpare. It must be called with m_Pending at 0 or more, and by the sole holder of the
// structure.
void c4_ViewImpl::SettleNow()
{
    auto& fields = const_cast<Struct*>(m_Struct.get())->fields;
    const size_t keep = (size_t)m_Pending;
    m_Pending = -1;
    if (keep >= fields.size())
        return;
    if (!m_Spares)
        m_Spares = std::make_unique<Spares>();
    Spares& spare = *m_Spares;
    // Spares already taken go; so do all when there would be too many.
    size_t kept = 0;
    for (size_t i = 0; i < spare.cols.size(); ++i) {
        if (spare.cols[i]) {
            spare.fields[kept] = std::move(spare.fields[i]);
            spare.cols[kept] = std::move(spare.cols[i]);
            ++kept;
        }
    }
    // With 60 spares kept, 8 fields and 2 to keep, 60 + 8 - 2 = 66 exceeds 64, so the old spares
    // are dropped and just the 6 new ones remain.
    if (kept + fields.size() - keep > 64)
        kept = 0;
    spare.fields.resize(kept);
    spare.cols.resize(kept);
    // Points at the first column put aside now, so fields asked for again in the same order are
    // each found without a search.
    spare.next = kept;
    const Map* m = m_Map.load(std::memory_order_acquire);
    for (size_t i = keep; i < fields.size(); ++i) {
        const int id = fields[i].id;
        // The column leaves the view, so a lookup of its property must no longer find it.
        if (m && id >= 0 && id < m->count)
            const_cast<Map*>(m)->Set(id, -1, nullptr);
        spare.fields.push_back(std::move(fields[i]));
        spare.cols.push_back(std::move(m_Cols[i]));
    }
    fields.resize(keep);
    m_Cols.resize(keep);
}

// Appends a spare column with its field, if one of the right kind and row count exists. The place
// after the last one taken is tried first; then a search prefers the same property and falls back
// on the first that fits.
bool c4_ViewImpl::TakeSpare(int prop, char kind)
{
    if (!m_Spares)
        return false;
    Spares& spare = *m_Spares;
    auto fits = [&](size_t i) { return spare.cols[i] && spare.cols[i]->Kind() == kind && spare.cols[i]->Rows() == m_Rows; };
    size_t at = spare.next;
    if (!(at < spare.cols.size() && spare.fields[at].id == prop && fits(at))) {
        at = spare.cols.size();
        for (size_t i = 0; i < spare.cols.size(); ++i) {
            if (fits(i) && (at == spare.cols.size() || spare.fields[i].id == prop)) {
                at = i;
                if (spare.fields[i].id == prop)
                    break;
            }
        }
        if (at == spare.cols.size())
            return false;
    }
    auto* st = const_cast<Struct*>(m_Struct.get());
    if (spare.fields[at].id == prop) {
        st->fields.push_back(std::move(spare.fields[at]));
    } else {
        // a column of another property, of the same kind, under a new field
        st->fields.push_back(NewField(prop, kind));
    }
    // The move leaves a null in the spares, which fits refuses and SettleNow later squeezes out.
    m_Cols.push_back(std::move(spare.cols[at]));
    spare.next = at + 1;
    return true;
}

void c4_ViewImpl::Committed()
{
    m_Changed = false;
    for (auto& c : m_Cols) {
        // Encode wrote no columns for an empty view, so they have no new locations to adopt.
        if (m_Rows == 0)
            c->ResetStored();
        else
            c->Committed();
    }
}
