// The video editor's looks that only show on the screen while something
// happens: the tooltips of its picture buttons, shown once the pointer rests
// on one and gone once it leaves; the highlight that Tab takes to the second
// shop's button of a video and of a pack, and away again; a held Down key
// that walks a store pack's elements grid until it is released; and the
// editor of an element taken out of its pack, which shows the pack's
// details as its own.
#include "editor_controls.h"
#include "gui_fixture.h"

#include "app/collection.h"
#include "app/collection_state.h"
#include "app/owned_media.h"
#include "app/prices.h"
#include "pages/media_frames.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "shell/collection_links.h"
#include "tests/gui/x_window.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/message_panel.h"
#include "ui/scrolled_window.h"

#include <wx/filename.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace guitest;

std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// Pixels that differ, 0 only for two images of one size that are the same.
int Differing(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return a.IsOk() ? a.GetWidth() * a.GetHeight() + 1 : 1;
    return DifferingPixels(a, b);
}

class MediaEditorLooksTest : public ShellTest {
protected:
    // Movies beyond the small database's three, enough for a pack whose
    // elements grid scrolls for long.
    static constexpr int kMovies = 60;

    void SetUp() override
    {
        ShellTest::SetUp();
        // No key or button held from before: a held key's repeats keep
        // the tooltips away and walk the grids.
        xwindow::ReleaseHeldInput();
        MovieTable.SetSize(kMovies + 1);
        for (int r = 4; r <= kMovies; ++r) {
            col::Title(MovieTable[r]) = wxString::Format("Film %02d", r).utf8_str().data();
            col::Year(MovieTable[r]) = 1900 + r;
        }
        // Title order: the small database's three, then the films.
        MovieOrderChains.SetSize(kMovies + 1);
        std::vector<int> order = {0, 3, 1, 2};
        for (int r = 4; r <= kMovies; ++r)
            order.push_back(r);
        order.push_back(0);
        for (c4_IntProp* link : {&col::Next, &col::RatingNext, &col::PopularityNext})
            for (size_t i = 0; i + 1 < order.size(); ++i)
                (*link)(MovieOrderChains[order[i]]) = order[i + 1];
        DatabaseMovieCount = MovieTable.GetSize();
        ASSERT_NO_FATAL_FAILURE(OpenNewCollectionWithSeams(m_Dir));
        MediaTypeTable.SetSize(2);
        col::Text(MediaTypeTable[1]) = "DVD";
        m_Opened.clear();
        MediaEditorOpenAddress = [this](const wxString& address) {
            m_Opened.push_back(S(address));
            return true;
        };
        MakeMain(1000, 760);
        ASSERT_NE(ItemPanel, nullptr);
        ItemPanel->ShowMovie(2);
        ASSERT_TRUE(RunUntil([] { return ItemPanel->IsShownOnScreen(); }));
    }

    void TearDown() override
    {
        MediaEditorOpenAddress = [](const wxString&) { return false; };
        ShellTest::TearDown();
        ResetPrices();
        DisconnectCollectionSeams();
        MovePointer(wxPoint(1270, 1010));
    }

    // The editor's window on the screen where it says it is: its frame at
    // the centred place it was given (the X server's answer, not the
    // toolkit's), its panel in its place in the frame.
    static bool OnTheScreen(CPanelMedia* editor)
    {
        return RunUntil([editor] {
            CFrame* frame = editor->m_Frame;
            return editor->IsShownOnScreen() && frame->IsShownOnScreen() &&
                   frame->ClientToScreen(wxPoint(0, 0)) == frame->GetPosition() && IsPlaced(editor);
        });
    }
    // The editor's window drawn whole on the screen: repainted, and shown
    // the same in two looks one after the other.
    static bool Steady(CPanelMedia* editor)
    {
        wxImage last = ScreenImage(editor->m_Frame);
        return RunUntil([editor, &last] {
            const wxImage now = ScreenImage(editor->m_Frame, false);
            const bool same = Differing(now, last) == 0;
            last = now;
            return same;
        });
    }
    static void Type(CPanelMedia* editor, int kind, const char* text) { TypeIntoCombo(editor, kind, text); }
    // The pointer over the editor's window, away from its controls: without
    // a window manager the keyboard follows the pointer.
    static void PointAtCorner(CPanelMedia* editor)
    {
        const wxPoint at = OnScreen(editor, wxPoint(editor->m_Width - 4, 4));
        MovePointer(at);
        ASSERT_EQ(wxGetMousePosition(), at);
    }

    // A new video of the shown movie, stored as a DVD with the typed fields
    // through its editor, which is then closed.
    void StoreNewVideo(const std::vector<std::pair<int, const char*>>& fields, const wxString& pack = wxString())
    {
        OpenItemVideo();
        ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
        CPanelMedia* e = Editor();
        if (!pack.empty()) {
            CCombo* chooser = ComboOf(e, 211);
            ASSERT_NE(chooser, nullptr);
            const int row = PackRowNamed(pack);
            chooser->SetChoice(row > 0 ? row : -1, pack, true);
            e->ComboChanged(*chooser);
        }
        ASSERT_NO_FATAL_FAILURE(Type(e, 212, "DVD"));
        for (const auto& [kind, text] : fields)
            ASSERT_NO_FATAL_FAILURE(Type(e, kind, text));
        e->PressButton(10);
        ASSERT_EQ(e->m_Mode, pack.empty() ? ViewOwnedVideo : ViewOwnedPack);
        e->m_Frame->Close(true);
        ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
    }

    testsupport::TempDir m_Dir;
    std::vector<std::string> m_Opened;
};

// Each picture button of a new video's form carries its tooltip: the
// pointer resting on the button brings it on the screen below the pointer,
// drawn over what was there and as wide as its text needs; leaving the
// button takes it away and the screen shows the editor as before.
TEST_F(MediaEditorLooksTest, a_picture_button_shows_its_tooltip_while_the_pointer_rests_on_it)
{
    OpenItemVideo();
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_EQ(editor->m_Mode, AddNewVideo);
    ASSERT_TRUE(OnTheScreen(editor));
    editor->m_Frame->Raise();
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(editor));
    ASSERT_TRUE(Steady(editor));
    const wxRect screen = wxGetClientDisplayRect();

    struct Case {
        int id;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {100, "add language"}, {200, "remove language"}, {101, "add subtitle language"},
        {201, "remove subtitle language"}, {102, "add detail"}, {202, "remove detail"},
    };
    std::map<int, int> widths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        CButton* button = ButtonOf(editor, c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(S(button->GetToolTipText()), c.tip);
        const wxPoint at = OnScreen(button, wxPoint(8, 8));
        // What the screen shows below the button before the pointer comes.
        ASSERT_TRUE(RunUntil([] { return !xwindow::TooltipShown(); }));
        const wxRect below = wxRect(at.x - 300, at.y + 1, 600, 80).Intersect(screen);
        const wxImage before = ScreenArea(below);
        MovePointer(at);
        xwindow::Rect tip;
        // GTK at times misses the rest of a pointer that came with one
        // motion (seen on a loaded machine: the pointer on the button, the
        // button the window under it, and no tooltip for ten seconds, until
        // the next motion). As a resting hand does, the pointer moves a
        // pixel and back after each two seconds without one.
        bool tipped = RunUntil([&tip] { return xwindow::TooltipRect(&tip); }, 2);
        for (int moves = 0; !tipped && moves < 5; ++moves) {
            MovePointer(at + wxPoint(1, 0));
            MovePointer(at);
            tipped = RunUntil([&tip] { return xwindow::TooltipRect(&tip); }, 2);
        }
        ASSERT_TRUE(tipped) << "no tooltip came";
        // Below the pointer, beside it.
        const wxRect area = wxRect(tip.x, tip.y, tip.width, tip.height);
        ASSERT_TRUE(below.Contains(area)) << "the tooltip stands at " << tip.x << ", " << tip.y << " for the pointer at "
                                          << at.x << ", " << at.y;
        EXPECT_LT(std::abs(tip.x + tip.width / 2 - at.x), tip.width);
        const wxRect inBelow(area.x - below.x, area.y - below.y, area.width, area.height);
        // Drawn: over what the screen showed there, with its text in a
        // second colour on its own background.
        ASSERT_TRUE(RunUntil([&] {
            const wxImage shown = ScreenArea(area);
            if (Differing(shown, before.GetSubImage(inBelow)) < area.width * area.height / 2)
                return false;
            const unsigned char r0 = shown.GetRed(area.width / 2, 2), g0 = shown.GetGreen(area.width / 2, 2),
                                b0 = shown.GetBlue(area.width / 2, 2);
            int ink = 0;
            for (int y = 0; y < shown.GetHeight(); ++y)
                for (int x = 0; x < shown.GetWidth(); ++x)
                    ink += std::abs(shown.GetRed(x, y) - r0) + std::abs(shown.GetGreen(x, y) - g0) +
                               std::abs(shown.GetBlue(x, y) - b0) >
                           200;
            return ink > 20;
        }, 5)) << "the tooltip is not drawn";
        widths[c.id] = tip.width;
        // Gone once the pointer leaves, the editor as it was.
        ASSERT_NO_FATAL_FAILURE(PointAtCorner(editor));
        EXPECT_TRUE(RunUntil([] { return !xwindow::TooltipShown(); })) << "the tooltip stays";
        EXPECT_TRUE(RunUntil([&] { return Differing(ScreenArea(below), before) == 0; }, 5))
            << "the tooltip's place is not drawn back";
    }
    // Its width follows its text.
    EXPECT_GT(widths[201], widths[101]);
    EXPECT_GT(widths[101], widths[100]);
    EXPECT_GT(widths[202], widths[102]);
}

// Both shops offer the video: Tab takes the highlight from "CDuniverse" on
// to "Amazon", which is drawn in its highlighted look while it has it and as
// before once Tab moves on; Enter meanwhile presses "Amazon".
TEST_F(MediaEditorLooksTest, tab_lights_the_second_shops_button_and_enter_presses_it)
{
    SetShopOffers(VideoPrices1, VideoPrices2, {"", "B000X1"}, 1999, 2499);
    VideoPriceCount = 2;
    ExistingVideoTable.SetSize(2);
    col::Ref(ExistingVideoTable[1]) = 2;
    col::MediaType(ExistingVideoTable[1]) = 0;
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_TRUE(OnTheScreen(editor));
    editor->m_Frame->Raise();
    CButton* first = ButtonOf(editor, 12);
    CButton* second = ButtonOf(editor, 13);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(RunUntil([first, second] { return first->IsShownOnScreen() && second->IsShownOnScreen(); }));
    ASSERT_EQ(S(second->m_SecondCaption), "$24.99");
    ASSERT_EQ(editor->HighlightedButton(), 11);
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(editor));
    const wxImage firstUnlit = ScreenImage(first), secondUnlit = ScreenImage(second);

    auto tab = [&editor](int want) {
        Xdotool("key Tab");
        return RunUntil([editor, want] { return editor->HighlightedButton() == want; });
    };
    ASSERT_TRUE(tab(12));
    ASSERT_TRUE(RunUntil([&] { return Differing(ScreenImage(first, false), firstUnlit) > 0; }, 5))
        << "\"CDuniverse\" is not drawn lit";
    ASSERT_TRUE(tab(13));
    EXPECT_TRUE(RunUntil([&] { return Differing(ScreenImage(second, false), secondUnlit) > 0; }, 5))
        << "\"Amazon\" is not drawn lit";
    EXPECT_TRUE(RunUntil([&] { return Differing(ScreenImage(first, false), firstUnlit) == 0; }, 5))
        << "\"CDuniverse\" keeps its highlight";
    Xdotool("key Return");
    ASSERT_TRUE(RunUntil([this] { return !m_Opened.empty(); })) << "Enter pressed nothing";
    EXPECT_NE(m_Opened.back().find("/gp/product/B000X1"), std::string::npos) << m_Opened.back();
    ASSERT_TRUE(tab(10));
    EXPECT_TRUE(RunUntil([&] { return Differing(ScreenImage(second, false), secondUnlit) == 0; }, 5))
        << "\"Amazon\" keeps its highlight";

    // A store pack's shop buttons carry the pack offers: the second shop,
    // the cheaper, stands above the row, and Enter on it opens the pack's page.
    editor->m_Frame->Close(true);
    ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
    SetShopOffers(PackPrices1, PackPrices2, {"", "B000P2"}, 2999, 1499);
    PackPriceCount = 2;
    MakeStorePack("Suspense", {3, 2}, 0);
    OpenMediaFrame("2-pack   Suspense", ViewStorePack, 1, 1);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    editor = Editor();
    ASSERT_EQ(editor->m_Mode, ViewStorePack);
    ASSERT_TRUE(OnTheScreen(editor));
    editor->m_Frame->Raise();
    first = ButtonOf(editor, 12);
    second = ButtonOf(editor, 13);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(RunUntil([first, second] { return first->IsShownOnScreen() && second->IsShownOnScreen(); }));
    EXPECT_EQ(S(first->m_SecondCaption), "$29.99");
    ASSERT_EQ(S(second->m_SecondCaption), "$14.99");
    EXPECT_LT(second->GetPosition().y, first->GetPosition().y) << "the cheaper shop stands higher";
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(editor));
    const wxImage packSecondUnlit = ScreenImage(second);
    ASSERT_TRUE(tab(12)) << editor->HighlightedButton();
    ASSERT_TRUE(tab(13));
    EXPECT_TRUE(RunUntil([&] { return Differing(ScreenImage(second, false), packSecondUnlit) > 0; }, 5))
        << "the pack's \"Amazon\" is not drawn lit";
    const size_t opened = m_Opened.size();
    Xdotool("key Return");
    ASSERT_TRUE(RunUntil([this, opened] { return m_Opened.size() > opened; })) << "Enter pressed nothing";
    EXPECT_NE(m_Opened.back().find("/gp/product/B000P2"), std::string::npos) << m_Opened.back();
}

// A store pack's elements grid walks on while Down is held, one element
// after another with the page scrolling along, and stops where it was when
// the key comes up. The key is held and released on the X server.
TEST_F(MediaEditorLooksTest, a_held_down_key_walks_a_store_packs_elements_until_it_is_released)
{
    // The store pack "Sixty" of every film and the three movies.
    const int members = kMovies;
    std::vector<int> films;
    for (int m = 1; m <= members; ++m)
        films.push_back(m);
    MakeStorePack("Sixty", films, 0);
    ItemPanel->ShowMovie(1);
    OpenMediaFrame("60-pack   Sixty", ViewStorePack, 1, 1);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_EQ(editor->m_Mode, ViewStorePack);
    ASSERT_TRUE(OnTheScreen(editor));
    CGrid* grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_RowCount, members);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_PagesDrawn > 0 && grid->IsShownOnScreen() && IsPlaced(grid); }));
    ASSERT_EQ(grid->m_Selection, 0);
    ASSERT_EQ(grid->m_FirstRow, 0);
    editor->m_Frame->Raise();
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(editor));
    const wxImage start = ScreenImage(grid);

    Xdotool("keydown Down");
    const bool walked = RunUntil([grid] { return grid->m_Selection >= 5 && grid->m_FirstRow >= 3; });
    Xdotool("keyup Down");
    ASSERT_TRUE(walked) << "the held key stopped at element " << grid->m_Selection + 1;
    ASSERT_TRUE(RunUntil([editor] { return editor->HeldKeys().empty() && ScrollRequestQueue.IsIdle(); }))
        << "the released key goes on walking";
    const int reached = grid->m_Selection;
    EXPECT_LT(reached, members - 1) << "the walk ran to the end: released too late to tell";
    EXPECT_EQ(editor->m_Content.m_CurrentElement, reached + 1);
    EXPECT_EQ(CurrentMovie, editor->m_Content.m_EditView[reached + 1].m_LinkedRow)
        << "the movie page shows the element reached";
    EXPECT_EQ(Editors().size(), 1u);

    // The screen shows the page scrolled to the element reached, framed,
    // and no other.
    const wxImage shown = ScreenImage(grid);
    EXPECT_GT(Differing(shown, start), 0) << "the grid is drawn as it started";
    ASSERT_EQ(grid->m_Columns, 1);
    bool seen = false;
    for (int line = 0; line < grid->m_RowsPerPage; ++line) {
        const int framed = FramedPixels(grid, shown, line, grid->m_PixelOffset);
        const int row = grid->m_FirstRow + line;
        if (row == reached) {
            seen = true;
            EXPECT_GE(framed, grid->m_ClientWidth / 2) << "element " << row + 1 << " unframed";
        } else {
            EXPECT_EQ(framed, 0) << "element " << row + 1 << " framed";
        }
    }
    EXPECT_TRUE(seen) << "the element reached is off the page";
}

// An element that has no details of its own, taken out of its pack, gets
// the pack's details: its editor looks as that of a video stored alone with
// those details.
TEST_F(MediaEditorLooksTest, an_element_without_details_taken_from_its_pack_shows_the_packs_details)
{
    // The pack "Trio" with its details, of three elements without any.
    ItemPanel->ShowMovie(1);
    ASSERT_NO_FATAL_FAILURE(StoreNewVideo({{701, "bonus: trailer"}}, "Trio"));
    for (int movie : {2, 3}) {
        ItemPanel->ShowMovie(movie);
        ASSERT_NO_FATAL_FAILURE(StoreNewVideo({}, "Trio"));
    }
    const int pack = PackRowNamed("Trio");
    ASSERT_GT(pack, 0);
    // The same details stored with a video alone, of another movie.
    ItemPanel->ShowMovie(2);
    ASSERT_NO_FATAL_FAILURE(StoreNewVideo({{601, "bonus: trailer"}}));
    const int alone = OwnedVideoTable.GetSize() - 1;
    OpenMediaFrame("Vertigo (1958)", ViewOwnedVideo, alone, 0);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* single = Editor();
    ASSERT_TRUE(OnTheScreen(single));
    single->m_Frame->Raise();
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(single));
    const wxImage expected = ScreenImage(single);
    ASSERT_EQ(S(single->m_Layout.m_Texts.m_Details), "bonus: trailer");
    single->m_Frame->Close(true);
    ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));

    ItemPanel->ShowMovie(3);
    OpenMediaFrame("3-pack   Trio", ViewOwnedPack, 0, pack);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_TRUE(OnTheScreen(editor));
    editor->m_Frame->Raise();
    ActiveMediaEditor = editor;
    ASSERT_EQ(editor->m_Content.m_ElementCount, 3);
    int line = -1;
    for (int e = 1; e <= 3; ++e)
        if (editor->m_Content.m_EditView[e].m_LinkedRow == 1)
            line = e - 1 - editor->m_ElementGrid->m_FirstRow;
    ASSERT_TRUE(line >= 0 && line < 3);
    CButton* remove = ButtonOf(editor, 300 + line);
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(RunUntil([remove] { return remove->IsShownOnScreen(); }));
    ClickAt(remove, 8, 8);
    ASSERT_TRUE(RunUntil([] { return Message() != nullptr && Message()->IsShownOnScreen(); })) << "nothing asked";
    CPanelMessage* ask = Message();
    ASSERT_EQ(ask->m_Kind, 5);
    ASSERT_NE(ask->m_Button12, nullptr);
    ASSERT_EQ(S(ask->m_Button12->m_Caption), "Extract from this pack");
    ClickAt(ask->m_Button12, 10, 10);
    ASSERT_TRUE(RunUntil([] { return Editors().size() == 2; })) << "the extracted video has no editor";
    CPanelMedia* extracted = Editor();
    ASSERT_NE(extracted, editor);
    ASSERT_EQ(extracted->m_Mode, ViewOwnedVideo);
    ASSERT_EQ(extracted->m_Content.m_EditView[0].m_LinkedRow, 1);
    ASSERT_TRUE(OnTheScreen(extracted));
    extracted->m_Frame->Raise();
    ASSERT_NO_FATAL_FAILURE(PointAtCorner(extracted));
    EXPECT_EQ(S(extracted->m_Layout.m_Texts.m_Details), "bonus: trailer");
    EXPECT_TRUE(RunUntil([&] { return Differing(ScreenImage(extracted), expected) == 0; }, 5))
        << "the extracted video's editor differs from that of a video stored with the pack's details";
}

} // namespace
