// The grid's picture letters without a window: what a page drawing decides
// from the missing lists, the queue and the cache, what the idle step asks
// for in each kind of grid, and how finished and failed downloads move the
// letters, with a fake queue, cache and index.
#include "search/grid_pictures.h"
#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class FakeSource : public GridPictureSource {
public:
    bool Missing(char kind, int row, int movieRow) const override
    {
        return m_Missing.count(std::string(1, kind) + std::to_string(row) + "/" + std::to_string(movieRow)) != 0;
    }
    bool Pending(char kind, const wxString& id) const override
    {
        for (const wxString& r : m_Queue)
            if (r.Mid(1) == wxString(kind) + id)
                return true;
        return false;
    }
    bool Cached(char kind, const wxString& id, bool big) const override
    {
        return m_Files.count(File(kind, id, big)) != 0;
    }
    int CachedDay(char kind, const wxString& id, bool big) const override
    {
        auto it = m_Files.find(File(kind, id, big));
        return it == m_Files.end() ? -1 : it->second;
    }
    bool IndexReady() const override { return m_IndexReady; }
    int IndexDay(char kind, int row) const override
    {
        auto it = m_IndexDays.find(std::string(1, kind) + std::to_string(row));
        return it == m_IndexDays.end() ? -1 : it->second;
    }
    void Queue(const wxString& request) override { m_Queue.push_back(request); }
    wxString& Refreshed(char kind) override { return m_Refreshed[kind]; }

    static std::string File(char kind, const wxString& id, bool big)
    {
        return std::string(1, kind) + id.utf8_string() + (big ? "_b" : "");
    }
    void Put(char kind, const wxString& id, bool big = false, int day = 100) { m_Files[File(kind, id, big)] = day; }
    void MarkMissing(char kind, int row, int movieRow = 0)
    {
        m_Missing.insert(std::string(1, kind) + std::to_string(row) + "/" + std::to_string(movieRow));
    }

    std::set<std::string> m_Missing;
    std::vector<wxString> m_Queue;
    std::map<std::string, int> m_Files;
    std::map<std::string, int> m_IndexDays;
    std::map<char, wxString> m_Refreshed;
    bool m_IndexReady = true;
};

GridPictureCell Item(int id, bool actingRole = false)
{
    GridPictureCell c;
    c.m_Valid = true;
    c.m_Item = id;
    c.m_ActingRole = actingRole;
    return c;
}

// A page of cells, fresh as a page drawing leaves them.
struct Page {
    Page(GridPictureKind kind, std::vector<GridPictureCell> cells)
        : m_Cells(std::move(cells)), m_Main(m_Cells.size(), '?'), m_Cover(m_Cells.size(), '?'),
          m_Role(m_Cells.size(), 'n'), m_States(kind, m_Main, m_Cover, m_Role)
    {
    }
    GridCellPicture Draw(int i, GridCellPicture* cover = nullptr)
    {
        return m_States.Resolve(i, m_Cells[i], m_Movie, m_Source, cover);
    }
    void DrawAll()
    {
        for (size_t i = 0; i < m_Cells.size(); ++i)
            Draw(static_cast<int>(i));
    }
    int Request() { return m_States.RequestMissing(static_cast<int>(m_Cells.size()), CellAt(), m_Movie, m_Source); }
    std::vector<int> Downloaded(const wxString& r)
    {
        Remove(r);
        return m_States.Downloaded(r, CellAt());
    }
    std::vector<int> Failed(const wxString& r)
    {
        Remove(r);
        return m_States.Failed(r, CellAt(), m_Source);
    }
    void Remove(const wxString& r)
    {
        auto& q = m_Source.m_Queue;
        q.erase(std::remove(q.begin(), q.end(), r.BeforeFirst('|')), q.end());
    }
    std::function<GridPictureCell(int)> CellAt()
    {
        return [this](int i) { return m_Cells[i]; };
    }

    std::vector<GridPictureCell> m_Cells;
    std::string m_Main, m_Cover, m_Role;
    GridPictureStates m_States;
    FakeSource m_Source;
    int m_Movie = 42;
};

} // namespace

TEST(GridPictures, a_movie_page_resolves_from_missing_lists_queue_and_cache_then_asks_for_the_rest)
{
    Page page(GridPictureKind::Movies, {Item(1), Item(2), Item(3), Item(4), Item(5)});
    page.m_Source.MarkMissing('i', 1);         // known missing: no picture at once
    page.m_Source.Put('i', "0000002");          // the small picture is cached
    page.m_Source.Put('i', "0000003", true);    // only the big one
    page.m_Source.m_Queue.push_back("si0000004"); // already asked for
    page.DrawAll();
    EXPECT_EQ(page.m_Main, "nsb??");
    EXPECT_EQ(page.Draw(1).m_Letter, 's');
    EXPECT_EQ(page.Draw(1).m_Id, "0000002");

    // The idle step asks only for the undecided picture nobody asked for.
    EXPECT_EQ(page.Request(), 1);
    EXPECT_EQ(page.m_Main, "nsbdd");
    ASSERT_EQ(page.m_Source.m_Queue.size(), 2u);
    EXPECT_EQ(page.m_Source.m_Queue[1], "si0000005");
    // Asked again (another idle step): nothing new.
    EXPECT_EQ(page.Request(), 0);
    // A redraw while pending keeps the mark's letter.
    page.DrawAll();
    EXPECT_EQ(page.m_Main, "nsbdd");
}

TEST(GridPictures, finished_and_failed_downloads_move_only_the_cells_that_wait)
{
    Page page(GridPictureKind::Movies, {Item(7), Item(8), Item(7)});
    page.DrawAll();
    page.Request();
    ASSERT_EQ(page.m_Main, "ddd");
    EXPECT_EQ(page.m_Source.m_Queue.size(), 2u) << "one request for two cells of one movie";

    // The small picture of 7 arrives: both its cells are drawn again and
    // find the file.
    page.m_Source.Put('i', "0000007");
    EXPECT_EQ(page.Downloaded("si0000007|"), (std::vector<int>{0, 2}));
    page.Draw(0);
    page.Draw(2);
    EXPECT_EQ(page.m_Main, "sds");

    // A big download for a cell still waiting for its small one changes
    // nothing; for a cell showing the small one it shows the big one.
    EXPECT_TRUE(page.Downloaded("bi0000008|").empty());
    EXPECT_EQ(page.Downloaded("bi0000007|"), (std::vector<int>{0, 2}));
    EXPECT_EQ(page.m_Main, "bdb");

    // 8 fails: no picture, drawn again.
    EXPECT_EQ(page.Failed("si0000008|"), (std::vector<int>{1}));
    EXPECT_EQ(page.m_Main, "bnb");
    // Texts of another form are ignored.
    for (const char* bad : {"", "si12|", "xi0000007|", "sq0000007|", "si00000a7|", "sc0000007|"})
        EXPECT_TRUE(page.Downloaded(bad).empty()) << bad;
}

TEST(GridPictures, a_cast_cell_asks_for_the_role_picture_first_then_the_persons_own)
{
    // Row 0 plays a role, row 1 is the director.
    Page page(GridPictureKind::Cast, {Item(5, true), Item(6, false)});
    page.DrawAll();
    EXPECT_EQ(page.m_Role, "?n") << "a role picture is tried only for an acting role";
    page.Request();
    EXPECT_EQ(page.m_Main, "dd");
    EXPECT_EQ(page.m_Role, "dn");
    ASSERT_EQ(page.m_Source.m_Queue.size(), 2u);
    EXPECT_EQ(page.m_Source.m_Queue[0], "sc00000050000042");
    EXPECT_EQ(page.m_Source.m_Queue[1], "sp0000006") << "not an acting role: the person directly";

    // The role picture fails: the person's own is asked for; the cell stays
    // as it is until that one comes.
    EXPECT_TRUE(page.Failed("sc00000050000042|").empty());
    page.m_Source.MarkMissing('c', 5, 42);
    EXPECT_EQ(page.m_Role, "nn");
    ASSERT_EQ(page.m_Source.m_Queue.size(), 2u);
    EXPECT_EQ(page.m_Source.m_Queue[1], "sp0000005");
    // That fails too: the no-picture image.
    EXPECT_EQ(page.Failed("sp0000005|"), (std::vector<int>{0}));
    EXPECT_EQ(page.m_Main[0], 'n');
    page.m_Source.MarkMissing('p', 5);
    EXPECT_EQ(page.Draw(0).m_Letter, 'n');
    EXPECT_EQ(page.Request(), 0);
}

TEST(GridPictures, a_role_picture_that_arrives_is_shown_with_its_label_over_the_persons_own)
{
    Page page(GridPictureKind::Cast, {Item(5, true)});
    page.m_Source.Put('p', "0000005");
    page.DrawAll();
    // No role file yet: the person's own cached picture shows, and the role
    // letter is left undecided so that the idle step asks for it.
    EXPECT_EQ(page.m_Main, "s");
    EXPECT_EQ(page.m_Role, "?");
    page.Request();
    EXPECT_EQ(page.m_Role, "d");
    page.m_Source.Put('c', "00000050000042");
    EXPECT_EQ(page.Downloaded("sc00000050000042|"), (std::vector<int>{0}));
    const GridCellPicture shown = page.Draw(0);
    EXPECT_TRUE(shown.m_Role);
    EXPECT_EQ(shown.m_Kind, 'c');
    EXPECT_EQ(shown.m_Id, "00000050000042");
    EXPECT_EQ(page.m_Role, "s");
    EXPECT_EQ(page.m_Main, "s") << "the main letter stays as it was";
    // The role picture of another movie is another file.
    page.m_Movie = 43;
    page.m_Role = "n";
    EXPECT_FALSE(page.Draw(0).m_Role);
    EXPECT_EQ(page.m_Role, "?") << "still to be asked for, not taken as shown";
}

// A page drawn afresh while its role picture is on its way (the letters of
// a fresh line: "?" and "n"), the answer handled before or after the idle
// step: the cell waits for that answer, takes it, and asks for nothing else.
TEST(GridPictures, a_role_picture_asked_for_before_the_page_was_drawn_afresh_is_taken_when_it_comes)
{
    for (const bool answerFirst : {true, false}) {
        SCOPED_TRACE(answerFirst ? "answered before the idle step" : "answered after it");
        Page page(GridPictureKind::Cast, {Item(5, true)});
        page.DrawAll();
        page.Request();
        ASSERT_EQ(page.m_Source.m_Queue, std::vector<wxString>{"sc00000050000042"});
        page.m_Main = "?";
        page.m_Role = "n";
        page.DrawAll();
        EXPECT_EQ(page.m_Role, "d") << "the cell waits for its role picture";
        EXPECT_EQ(page.m_Main, "d");
        if (!answerFirst) {
            EXPECT_EQ(page.Request(), 0) << "the person's own picture is not asked for meanwhile";
        }
        page.m_Source.Put('c', "00000050000042");
        EXPECT_EQ(page.Downloaded("sc00000050000042|"), (std::vector<int>{0}));
        EXPECT_TRUE(page.Draw(0).m_Role);
        EXPECT_EQ(page.Request(), 0);
        EXPECT_TRUE(page.m_Source.m_Queue.empty());
        EXPECT_EQ(page.m_Role, "s");
        EXPECT_NE(page.m_Main, "d") << "no download mark over the role picture";
    }
}

// A role picture found by a drawing whose cell still waits for the
// person's own picture (its answer was dropped while the list was rebuilt):
// the cell shows the role picture without the download mark.
TEST(GridPictures, a_shown_role_picture_leaves_no_download_mark)
{
    Page page(GridPictureKind::Cast, {Item(5, true)});
    page.m_Main = "d";
    page.m_Role = "d";
    page.m_Source.Put('c', "00000050000042");
    EXPECT_TRUE(page.Draw(0).m_Role);
    EXPECT_EQ(page.m_Role, "s");
    EXPECT_EQ(page.m_Main, "?");
    EXPECT_EQ(page.Request(), 0);
}

TEST(GridPictures, three_offers_of_one_video_show_one_cover_asked_for_once)
{
    // Rows of one offer group: the first starts it with cover 77; then a
    // pack's group with cover 91.
    auto offer = [](int movie, bool start, int cover, bool pack) {
        GridPictureCell c = Item(movie);
        c.m_GroupStart = start;
        c.m_Cover = cover;
        c.m_Pack = pack;
        return c;
    };
    Page page(GridPictureKind::Videos,
              {offer(3, true, 77, false), offer(3, false, 77, false), offer(3, false, 77, false), offer(4, true, 91, true)});
    GridCellPicture cover;
    page.Draw(0, &cover);
    EXPECT_EQ(cover.m_Kind, 'm');
    EXPECT_EQ(cover.m_Id, "0000077");
    page.Draw(1);
    page.Draw(2);
    page.Draw(3, &cover);
    EXPECT_EQ(cover.m_Kind, 'k');
    EXPECT_EQ(page.m_Cover, "?nn?");
    page.Request();
    EXPECT_EQ(page.m_Cover, "dnnd");
    std::vector<wxString> expected{"si0000003", "sm0000077", "sk0000091", "si0000004"};
    std::sort(expected.begin(), expected.end());
    std::vector<wxString> queued = page.m_Source.m_Queue;
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, expected) << "the movie once, each cover once";

    // A video cover of the pack's id is another picture.
    EXPECT_TRUE(page.Failed("sm0000091|").empty());
    EXPECT_EQ(page.Failed("sk0000091|"), (std::vector<int>{3}));
    EXPECT_EQ(page.m_Cover, "dnnn");
    page.m_Source.Put('m', "0000077");
    EXPECT_EQ(page.Downloaded("sm0000077|"), (std::vector<int>{0}));
    page.Draw(0, &cover);
    EXPECT_EQ(cover.m_Letter, 's');
}

TEST(GridPictures, a_stale_cached_picture_is_asked_for_again_once_a_run_and_stays_shown)
{
    Page page(GridPictureKind::Movies, {Item(2), Item(3)});
    page.m_Source.Put('i', "0000002", false, 500); // older than the server's
    page.m_Source.Put('i', "0000003", true, 700);  // newer
    page.m_Source.m_IndexDays = {{"i2", 600}, {"i3", 600}};
    page.m_Source.m_IndexReady = false;
    page.DrawAll();
    EXPECT_TRUE(page.m_Source.m_Queue.empty()) << "no staleness without the index";
    page.m_Source.m_IndexReady = true;
    page.DrawAll();
    ASSERT_EQ(page.m_Source.m_Queue.size(), 1u);
    EXPECT_EQ(page.m_Source.m_Queue[0], "si0000002");
    EXPECT_EQ(page.m_Main, "sb") << "the old picture stays shown";
    EXPECT_EQ(page.m_Source.m_Refreshed['i'], "0000002;");
    page.m_Source.m_Queue.clear();
    page.m_Main = "??";
    page.DrawAll();
    EXPECT_TRUE(page.m_Source.m_Queue.empty()) << "once a run";

    // A big stale role picture is asked for in its size, remembered by the
    // person.
    Page cast(GridPictureKind::Cast, {Item(9, true)});
    cast.m_Source.Put('c', "00000090000042", false, 10);
    cast.m_Source.m_IndexDays = {{"c9", 20}};
    cast.Draw(0);
    ASSERT_EQ(cast.m_Source.m_Queue.size(), 1u);
    EXPECT_EQ(cast.m_Source.m_Queue[0], "sc00000090000042");
    EXPECT_EQ(cast.m_Source.m_Refreshed['c'], "0000009;");
}

TEST(GridPictures, cells_past_the_list_or_not_yet_arrived_are_left_alone)
{
    Page page(GridPictureKind::Persons, {Item(1), GridPictureCell()});
    page.DrawAll();
    EXPECT_EQ(page.Request(), 1);
    EXPECT_EQ(page.m_Main, "d?");
    EXPECT_EQ(page.m_Source.m_Queue[0], "sp0000001");
    // The requests cover only the cells asked about.
    Page longer(GridPictureKind::Movies, {Item(1), Item(2), Item(3)});
    EXPECT_EQ(longer.m_States.RequestMissing(2, longer.CellAt(), 0, longer.m_Source), 2);
    EXPECT_EQ(longer.m_Main, "dd?");
}
