// The pop-down lists of the filter panels on the real main window: an open
// list is drawn over every control made after it (read from the screen's
// pixels), and a year chosen before the new year still selects that year
// after it.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/combo_values.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_person_filtered_search.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "shell/collection_links.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/scrollbar.h"
#include "search/search_globals.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace guitest;

namespace {

int TestYear = 2026;
int TestClockYear() { return TestYear; }

class FilterPopDownTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Two more movies, of the year the lists start with and of the next:
        // the title order runs The Birds, New Year, Next Year, Rear Window,
        // Vertigo.
        MovieTable.SetSize(6);
        col::Title(MovieTable[4]) = "New Year";
        col::Year(MovieTable[4]) = 2026;
        col::Title(MovieTable[5]) = "Next Year";
        col::Year(MovieTable[5]) = 2027;
        DatabaseMovieCount = MovieTable.GetSize();
        MovieOrderChains.SetSize(6);
        for (c4_IntProp* link : {&col::Next, &col::RatingNext, &col::PopularityNext}) {
            const int order[] = {0, 3, 4, 5, 1, 2, 0};
            for (int i = 0; i + 1 < 7; ++i)
                (*link)(MovieOrderChains[order[i]]) = order[i + 1];
        }
        // Seven genres, more than a list shows at once.
        GenreTable.SetSize(8);
        const char* genres[] = {"", "action", "comedy", "drama", "horror", "musical", "thriller", "western"};
        for (int r = 0; r < 8; ++r) {
            col::Text(GenreTable[r]) = genres[r];
            col::Next(GenreTable[r]) = (r + 1) % 8;
        }
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        TestYear = 2026;
        CCombo::ms_CurrentYear = TestClockYear;
        ForgetYearListBase();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        CCombo::ms_CurrentYear = CurrentYear;
        ForgetYearListBase();
        DisconnectCollectionSeams();
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        wxLog::SetLogLevel(wxLOG_Max);
    }

    CFrameMain* ShowMain()
    {
        CFrameMain* main = MakeMain(1000, 760);
        ConnectCollectionSeams();
        main->Raise();
        PointAtMovieFilterGrid(main);
        return main;
    }

    static std::vector<int> GridRows()
    {
        std::vector<int> rows;
        for (int i = 0; i < MovieFilterGrid->AvailableRows(); ++i)
            rows.push_back(MovieFilterGrid->RowIdAt(i));
        return rows;
    }

    testsupport::TempDir m_Dir;
};

// The label of a control for the messages.
std::string Describe(wxWindow* w)
{
    if (auto* combo = dynamic_cast<CCombo*>(w))
        return "combo " + std::to_string(combo->m_Kind);
    if (auto* button = dynamic_cast<CButton*>(w))
        return "button \"" + std::string(button->m_Caption.utf8_str()) + "\"";
    return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str());
}

// The siblings of the open list that lie under part of it, each with the
// share of that part's pixels on the screen that are the list's own (as it
// paints itself), the border and the scroll bar left out.
struct Overlap {
    wxWindow* m_Sibling;
    double m_ListShare;
};
std::vector<Overlap> OverlapsOnScreen(CComboPopDown* list)
{
    const wxImage shot = ScreenImage(list);
    wxBitmap ownBitmap(list->GetSize(), 24);
    {
        wxMemoryDC dc(ownBitmap);
        list->Paint(dc);
    }
    const wxImage own = ownBitmap.ConvertToImage();
    wxRect inside = wxRect(list->GetSize()).Deflate(1);
    if (list->IsScrollbarShown())
        inside.width = std::min(inside.width, list->m_Scrollbar->GetPosition().x - 1);
    std::vector<Overlap> overlaps;
    for (wxWindow* sibling : list->GetParent()->GetChildren()) {
        if (sibling == list || !sibling->IsShown())
            continue;
        wxRect area = sibling->GetRect();
        area.Offset(-list->GetPosition());
        area.Intersect(inside);
        if (area.IsEmpty())
            continue;
        int same = 0;
        for (int y = area.y; y < area.GetBottom() + 1; ++y)
            for (int x = area.x; x < area.GetRight() + 1; ++x)
                same += shot.GetRed(x, y) == own.GetRed(x, y) && shot.GetGreen(x, y) == own.GetGreen(x, y) &&
                        shot.GetBlue(x, y) == own.GetBlue(x, y);
        overlaps.push_back({sibling, static_cast<double>(same) / (area.width * area.height)});
    }
    return overlaps;
}

// A list to open, and controls made after it that it must cover.
struct ListCase {
    const char* tag;
    CCombo* combo;
    std::vector<wxWindow*> covered;
};
void ExpectListsOnTop(const std::vector<ListCase>& cases);

TEST_F(FilterPopDownTest, an_open_list_is_drawn_over_every_control_made_after_it)
{
    ShowMain();
    CPanelItemFilteredSearch* movies = ItemFilteredSearchPanel;
    const std::vector<ListCase> cases = {
        {"genre", movies->FilterCombo(53), {movies->FilterCombo(55), movies->m_MoreFilters}},
        {"year", movies->FilterCombo(7), {movies->FilterCombo(56), movies->m_PrintList}},
    };
    ExpectListsOnTop(cases);
}

TEST_F(FilterPopDownTest, the_person_filter_s_lists_are_drawn_over_the_controls_made_after_them)
{
    MakeMain();
    MainFrame.load()->Raise();
    CPanelPersonFilteredSearch* persons = PersonFilteredSearchPanel;
    persons->Search(true);
    Pump(10);
    ASSERT_TRUE(persons->IsShownOnScreen());
    ExpectListsOnTop({{"rating", persons->m_RatingCombo, {}}, {"age", persons->m_AgeCombo, {}}});
}

void ExpectListsOnTop(const std::vector<ListCase>& cases)
{
    for (const ListCase& c : cases) {
        ASSERT_NE(c.combo, nullptr) << c.tag;
        ClickAt(c.combo, 20, 10);
        CComboPopDown* list = c.combo->m_PopDown;
        ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen(); })) << c.tag;
        // Away from the rows, so that no hover outline changes the pixels.
        wxUIActionSimulator away;
        away.MouseMove(MainFrame.load()->GetScreenPosition() + wxPoint(2, 2));
        Pump(5);
        const std::vector<Overlap> overlaps = OverlapsOnScreen(list);
        EXPECT_FALSE(overlaps.empty()) << c.tag << ": the list lies over nothing";
        for (const Overlap& o : overlaps)
            EXPECT_GE(o.m_ListShare, 0.95) << c.tag << " under " << Describe(o.m_Sibling);
        for (wxWindow* w : c.covered) {
            bool found = false;
            for (const Overlap& o : overlaps)
                found = found || o.m_Sibling == w;
            EXPECT_TRUE(found) << c.tag << " lies over " << Describe(w);
        }
        // The hit test follows the drawing: the pointer over a covered
        // control hovers the list's row.
        const wxRect last = overlaps.empty() ? wxRect() : overlaps.back().m_Sibling->GetRect();
        const wxPoint at = list->GetRect().Intersect(last).GetPosition() + wxPoint(2, 2);
        const wxPoint screen = guitest::OnScreen(list->GetParent(), at);
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        EXPECT_TRUE(PumpUntil([list] { return list->m_HoverRow >= 0; })) << c.tag;
        c.combo->EndEdit();
        Pump(3);
        EXPECT_FALSE(list->IsShown()) << c.tag;
    }
}

// A list scrolled down keeps its default entry pinned on top: on the screen
// the first row stays as it was while the rows below it move.
TEST_F(FilterPopDownTest, a_scrolled_list_keeps_its_default_entry_pinned_on_top)
{
    ShowMain();
    CCombo* genre = ItemFilteredSearchPanel->FilterCombo(53);
    ASSERT_NE(genre, nullptr);
    ClickAt(genre, 20, 10);
    CComboPopDown* list = genre->m_PopDown;
    ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen(); }));
    ASSERT_TRUE(list->IsScrollbarShown());
    ASSERT_EQ(list->m_FirstRow, 0);
    // Away from the rows, so that no hover outline changes the pixels.
    wxUIActionSimulator away;
    away.MouseMove(MainFrame.load()->GetScreenPosition() + wxPoint(2, 2));
    ASSERT_TRUE(RunUntil([list] { return list->m_HoverRow < 0; }));
    const int width = list->m_Scrollbar->GetPosition().x - 2;
    const wxRect pinned(1, 0, width, PopDownRowHeight);
    const wxRect below(1, PopDownRowHeight, width, PopDownRowHeight * 2);
    auto shown = [list](const wxRect& r) { return ScreenImage(list, false).GetSubImage(r); };
    const wxImage pinnedBefore = ScreenImage(list).GetSubImage(pinned);
    const wxImage belowBefore = shown(below);
    ASSERT_NE(RequestWheelScroll(list, -1), ScrollRequestResult::Dropped);
    ASSERT_TRUE(RunUntil([list] { return ScrollRequestQueue.IsIdle() && list->m_FirstRow > 0; }));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(shown(below), belowBefore) > 0; }, 5))
        << "the rows did not move on the screen";
    EXPECT_EQ(DifferingPixels(shown(pinned), pinnedBefore), 0) << "the default entry scrolled away";
    // The row under the pointer in the scrolled list is outlined where it
    // is shown, and no other row is.
    const int hovered = 2;
    MovePointer(OnScreen(list, wxPoint(20, hovered * PopDownRowHeight + 8)));
    ASSERT_TRUE(RunUntil([list] { return list->m_HoverRow == hovered; }));
    const wxRect band(1, hovered * PopDownRowHeight, width, PopDownRowHeight);
    auto outline = [list, width](const wxRect& area, bool inside) {
        const wxImage shot = ScreenImage(list, false);
        int n = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 1; x < 1 + width; ++x)
                n += area.Contains(x, y) == inside && shot.GetRed(x, y) == 193 && shot.GetGreen(x, y) == 181 &&
                     shot.GetBlue(x, y) == 168;
        return n;
    };
    EXPECT_TRUE(RunUntil([&] { return outline(band, true) > 20 && outline(band, false) == 0; }, 5))
        << outline(band, true) << " outline pixels on the hovered row, " << outline(band, false) << " elsewhere";
    genre->EndEdit();
    ASSERT_TRUE(RunUntil([list] { return !list->IsShown(); }));
}

TEST_F(FilterPopDownTest, a_year_chosen_before_the_new_year_still_selects_that_year_after_it)
{
    ShowMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    ASSERT_TRUE(RunUntil([] { return MovieFilterGrid->AvailableRows() == 5; }));
    CCombo* year = panel->FilterCombo(7);
    ClickAt(year, 20, 10);
    CComboPopDown* list = year->m_PopDown;
    ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen(); }));
    // The first row under the pinned "any year" is this year.
    ClickAt(list, 30, PopDownRowHeight + 8);
    ASSERT_TRUE(PumpUntil([] { return GridRows() == std::vector<int>{4}; })) << "New Year, of 2026";
    EXPECT_EQ(year->m_Text, "2026");

    // Past 31 December the same choice still means 2026, for the search
    // and for the list.
    TestYear = 2027;
    panel->Search(true);
    EXPECT_TRUE(RunUntil([] { return GridRows() == std::vector<int>{4}; }))
        << "rows " << GridRows().size() << (GridRows().size() == 1 ? " of movie " + std::to_string(GridRows()[0]) : "");
    EXPECT_EQ(YearOfComboEntry(7, year->Value(), panel->FilterValues().m_CurrentYear), 2026);
    ClickAt(year, 20, 10);
    ASSERT_TRUE(PumpUntil([list] { return list->IsShownOnScreen(); }));
    EXPECT_EQ(list->EntryText(list->m_Highlight), "2026");
    year->EndEdit();
}

} // namespace
