// The video editor on real windows: opened from the movie page, the video
// file just associated and the elements grid; every mode and transition of
// its button row and pack chooser; stores that the movie page and the saved
// collection then show; removals that ask first; Tab and Enter over the
// shown buttons only; held keys that scroll the elements grid; the window's
// scroll bar and place; and the pixels of its frames and pack band.
#include "editor_controls.h"
#include "gui_fixture.h"
#include "reference_picture.h"
#include "tests/gui/cut_ink.h"

#include "app/collection.h"
#include "app/collection_state.h"
#include "app/owned_media.h"
#include "app/picture_requests.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/textkeys.h"
#include "pages/item_medias.h"
#include "pages/media_editor_layout.h"
#include "pages/media_frames.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/item_description.h"
#include "pages/panel_media.h"
#include "pages/video_files.h"
#include "search/panel_item_filtered_search.h"
#include "shell/collection_links.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/context_menu.h"
#include "ui/message_panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"
#include "tests/gui/program_process.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/gui/picture_state.h"


#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace guitest;

std::string S(const wxString& s) { return std::string(s.utf8_str()); }

class MediaEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OrderSmallDatabaseMovies();
        ASSERT_NO_FATAL_FAILURE(OpenNewCollectionWithSeams(m_Dir));
        // The store's vocabulary and two videos known in stores of Vertigo.
        MediaTypeTable.SetSize(3);
        col::Text(MediaTypeTable[1]) = "DVD";
        col::Text(MediaTypeTable[2]) = "Blu-ray";
        ExistingVideoTable.SetSize(3);
        for (int v = 1; v <= 2; ++v) {
            col::Ref(ExistingVideoTable[v]) = 2;
            col::MediaType(ExistingVideoTable[v]) = 0;
        }
        m_OpenedAddresses.clear();
        MediaEditorOpenAddress = [this](const wxString& address) {
            m_OpenedAddresses.push_back(S(address));
            return true;
        };
        m_Main = MakeMain(1000, 760);
        ASSERT_NE(ItemPanel, nullptr);
        ItemPanel->ShowMovie(2);
        Pump(5);
    }

    void TearDown() override
    {
        MediaEditorOpenAddress = [](const wxString&) { return false; };
        EditLocation.clear();
        EditMediaType.clear();
        ShellTest::TearDown();
        ResetPrices();
        DisconnectCollectionSeams();
    }

    wxString File(const char* name) const { return wxString::FromUTF8(m_Dir.file(name)); }

    // Types the text into the combo as the frame's keys would.
    static void Type(CPanelMedia* editor, int kind, const char* text)
    {
        TypeIntoCombo(editor, kind, text);
        Pump(3);
    }
    // Picks a pack in the pack chooser as its list would.
    static void ChoosePack(CPanelMedia* editor, int value, const wxString& text)
    {
        CCombo* chooser = ComboOf(editor, 211);
        ASSERT_NE(chooser, nullptr);
        if (value == 0)
            chooser->ResetToDefault();
        else
            chooser->SetChoice(value, text, true);
        editor->ComboChanged(*chooser);
        Pump(3);
    }
    // A real click on the button of the editor.
    static void Click(CPanelMedia* editor, int id)
    {
        CButton* button = ButtonOf(editor, id);
        ASSERT_NE(button, nullptr) << "button " << id;
        ASSERT_TRUE(button->IsShown()) << "button " << id;
        editor->m_Frame->Raise();
        Pump(3);
        ClickAt(button, 6, 6);
        Pump(5);
    }
    static void ExpectSound()
    {
        const std::vector<wxString> faults = CheckOwnedMediaRecords();
        for (const wxString& f : faults)
            ADD_FAILURE() << S(f);
    }
    // The editor's own paint, for its pixels.
    static wxImage Painted(CPanelMedia* editor)
    {
        wxBitmap bitmap(editor->m_Width, std::max(1, editor->m_Height));
        wxMemoryDC dc(bitmap);
        editor->Draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    static int CountColour(const wxImage& image, int y0, int y1, unsigned char r, unsigned char g, unsigned char b)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(image.GetHeight(), y1); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
        return n;
    }
    // The store pack "Suspense" of these movies (The Birds and Vertigo by
    // default).
    static void AddStorePackSuspense(const std::vector<int>& members = {3, 2})
    {
        MakeStorePack("Suspense", members, 1);
    }

    // Stores a new video of each movie into the pack of that name through
    // the editors; the pack's row.
    int StorePackOf(const std::vector<int>& movies, const wxString& name)
    {
        for (int movie : movies) {
            ItemPanel->ShowMovie(movie);
            Pump(3);
            OpenItemVideo();
            Pump(5);
            CPanelMedia* e = Editor();
            if (!e)
                return 0;
            const int pack = PackRowNamed(name);
            ChoosePack(e, pack > 0 ? pack : -1, name);
            Type(e, 212, "DVD");
            e->PressButton(10);
            EXPECT_EQ(e->m_Mode, ViewOwnedPack);
            e->m_Frame->Close(true);
            Pump(5);
        }
        return PackRowNamed(name);
    }

    // A new owned video of the shown movie, stored through a new editor.
    CPanelMedia* AddOwnedVideo(const char* mediaType)
    {
        OpenItemVideo();
        Pump(5);
        CPanelMedia* editor = Editor();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        EXPECT_EQ(editor->m_Mode, AddNewVideo);
        Type(editor, 212, mediaType);
        editor->PressButton(10);
        Pump(5);
        return editor;
    }

    // The file chosen in the file dialog, linked to a new video which is
    // then stored; the editor, or none when it did not open for the file.
    static CPanelMedia* StoreNewVideoOfChosenFile(const std::string& path)
    {
        AssociateChosenVideoFile(wxString::FromUTF8(path));
        Pump(5);
        CPanelMedia* editor = Editor();
        if (!editor || editor->m_Mode != AddNewVideo || !ComboOf(editor, 802)) {
            ADD_FAILURE() << "no editor of a new video for " << path;
            return nullptr;
        }
        EXPECT_EQ(S(ComboOf(editor, 802)->m_Text), path);
        if (ComboOf(editor, 212)->m_Text.empty())
            Type(editor, 212, "DVD");
        editor->PressButton(10);
        return editor;
    }

    testsupport::TempDir m_Dir;
    CFrameMain* m_Main = nullptr;
    std::vector<std::string> m_OpenedAddresses;
};

TEST_F(MediaEditorTest, the_add_button_of_an_empty_owned_box_opens_a_new_video_whose_store_the_page_and_the_file_show)
{
    // The movie filter lists the owned movies: none yet.
    ItemFilteredSearchPanel->SetStatusFilter(StatusOwned, "owned", true);
    ItemFilteredSearchPanel->Search(true);
    Pump(5);
    ASSERT_EQ(MovieFilterGrid->m_RowCount, 0);
    // The empty owned list explains how to add a video.
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(Message()->m_Kind, 12);
    Message()->Cancel();
    Pump(10);
    const int ownedMovies = OwnedMovieCount;
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_TRUE(owned->m_Lines.empty());
    ClickAt(owned, owned->m_BoxWidth - 22, owned->m_BoxHeight / 2);
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; })) << "the ADD button opened no editor";
    CPanelMedia* editor = Editor();
    EXPECT_EQ(editor->m_Mode, AddNewVideo);
    ASSERT_EQ(OpenEditorLists[4].GetSize(), 1);
    EXPECT_EQ(col::RowId(OpenEditorLists[4][0]), 2) << "a new video's editor is filed under the movie";
    EXPECT_EQ(editor->HighlightedButton(), 10);

    Type(editor, 212, "DVD");
    Type(editor, 802, "shelf 4");
    Click(editor, 10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo) << "a stored single video is shown";
    ASSERT_EQ(OpenEditorLists[2].GetSize(), 1);
    EXPECT_EQ(col::RowId(OpenEditorLists[2][0]), editor->m_Row);
    EXPECT_EQ(OpenEditorLists[4].GetSize(), 0);
    EXPECT_EQ(editor->m_Layout.m_Texts.m_Location, "shelf 4");
    ASSERT_EQ(owned->m_Lines.size(), 1u) << "the movie page shows the new video at once";
    EXPECT_EQ(owned->m_Lines[0].m_Count, "x 1");
    EXPECT_EQ(OwnedMovieCount, ownedMovies + 1) << "the counter shows the newly owned movie";
    EXPECT_TRUE(RunUntil([] { return MovieFilterGrid->m_RowCount == 1; }, 5)) << "the owned list shows it";
    ExpectSound();

    // The saved collection holds it whole.
    const int row = editor->m_Row;
    editor->m_Frame->Close(true);
    Pump(5);
    ItemPanel->ShowMovie(1);
    WorkingCopy = c4_Storage();
    CollectionFile = c4_Storage();
    WorkingCopyPath = File("work2.reel");
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    ASSERT_GT(OwnedVideoTable.GetSize(), row);
    EXPECT_EQ(std::string(static_cast<const char*>(col::Location(OwnedVideoTable[row]))), "shelf 4");
    ExpectSound();
}

TEST_F(MediaEditorTest, a_click_on_an_owned_box_without_lines_opens_one_new_video_editor)
{
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_TRUE(owned->m_Lines.empty());
    ClickAt(owned, 30, owned->m_BoxHeight / 2);
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; })) << "the box opened no editor";
    EXPECT_FALSE(owned->m_OverAdd);
    EXPECT_EQ(Editor()->m_Mode, AddNewVideo);
    // Again: the editor of the movie's new video is raised, not doubled.
    m_Main->Raise();
    Pump(5);
    ClickAt(owned, 30, owned->m_BoxHeight / 2);
    Pump(5);
    EXPECT_EQ(Editors().size(), 1u);
}

TEST_F(MediaEditorTest, tab_and_enter_pass_over_a_hidden_shop_button)
{
    // No shop offers the video: buttons 12 and 13 are hidden.
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(ButtonOf(editor, 12), nullptr);
    EXPECT_FALSE(ButtonOf(editor, 12)->IsShown());
    EXPECT_FALSE(ButtonOf(editor, 13)->IsShown());
    EXPECT_EQ(editor->HighlightedButton(), 11);
    EXPECT_TRUE(ButtonOf(editor, 11)->m_Bold) << "the highlighted button is drawn bold";
    const std::vector<int> expected = {10, 11, 10, 11};
    for (int want : expected) {
        editor->OnChar(WXK_TAB);
        EXPECT_EQ(editor->HighlightedButton(), want);
    }
    editor->OnChar(WXK_TAB);
    ASSERT_EQ(editor->HighlightedButton(), 10);
    editor->OnChar(WXK_RETURN);
    Pump(3);
    EXPECT_EQ(editor->m_Mode, AddStoreVideo) << "Enter pressed \"Add as Owned\"";
    EXPECT_TRUE(m_OpenedAddresses.empty()) << "no hidden shop button was pressed";
}

TEST_F(MediaEditorTest, a_shop_button_opens_the_product_page_only_for_a_plain_product_id)
{
    // Shop one offers video 1 (a plain id) and video 2 (an id that would
    // change the address); shop two nothing. Row 2 lies beyond the offer count.
    SetShopOffers(VideoPrices1, VideoPrices2, {"", "ABC123", "x&tag=evil"}, 1999, 0);
    VideoPriceCount = 2;
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ButtonOf(editor, 12)->IsShown());
    EXPECT_FALSE(ButtonOf(editor, 13)->IsShown());
    EXPECT_EQ(ButtonOf(editor, 12)->m_SecondCaption, "$19.99");
    const std::vector<int> cycle = {12, 10, 11, 12};
    for (int want : cycle) {
        editor->OnChar(WXK_TAB);
        EXPECT_EQ(editor->HighlightedButton(), want);
    }
    editor->OnChar(WXK_RETURN);
    ASSERT_EQ(m_OpenedAddresses.size(), 1u);
    EXPECT_NE(m_OpenedAddresses[0].find("productinfo.asp?style=movie&frm=lk_rkepr&pid=ABC123"), std::string::npos)
        << m_OpenedAddresses[0];
    editor->m_Frame->Close(true);
    Pump(5);

    // Video 2: its offer row is beyond the count, so no shop shows.
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 2, 0);
    Pump(5);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(ButtonOf(editor, 12)->IsShown()) << "the offer count bounds the offers read";
    editor->PressButton(12);
    EXPECT_EQ(m_OpenedAddresses.size(), 1u);
    editor->m_Frame->Close(true);
    Pump(5);

    // Within the count, an id that is not plain letters and digits is refused.
    VideoPriceCount = 3;
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 2, 0);
    Pump(5);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ButtonOf(editor, 12)->IsShown());
    editor->PressButton(12);
    Pump(3);
    EXPECT_EQ(m_OpenedAddresses.size(), 1u) << "a strange product id opens nothing";
    EXPECT_NE(Message(), nullptr) << "and says why";
    EXPECT_EQ(ShopProductAddress(13, "B000X1").find("/gp/product/B000X1"), ShopProductAddress(13, "B000X1").size() -
                                                                                 std::string("/gp/product/B000X1").size())
        << S(ShopProductAddress(13, "B000X1"));
    EXPECT_TRUE(ShopProductAddress(13, "a b").empty());
}

// Every label, value and unit the editor draws itself stands on the
// baseline Tahoma gave it at its place: a label's middle on its frame's top
// line, a value level in its frame, "hours" and "minutes" level with their
// boxes.
static void ExpectEditorTextsOnTahomaBaselines(CPanelMedia* editor)
{
    std::vector<PlacedText> texts;
    for (const EditorPaintPrimitive& p : editor->PaintPlan()) {
        if (p.m_Kind != EditorPaintKind::Text || p.m_Text.IsEmpty())
            continue;
        const wxFont font = ProgramFont(8, p.m_Bold);
        int w = 0;
        editor->GetTextExtent(p.m_Text, &w, nullptr, nullptr, nullptr, &font);
        // Tahoma's line of 8 points, which the next wrapped line (12 below)
        // leaves free of its ink.
        texts.push_back({"\"" + S(p.m_Text) + "\" of mode " + std::to_string(editor->m_Mode),
                         wxRect(p.m_X - 1, p.m_Y, w + 2, 15), p.m_Y, 8});
    }
    ASSERT_GE(texts.size(), 3u);
    ExpectTahomaBaselines(editor, texts);
}

TEST_F(MediaEditorTest, every_mode_and_transition_of_the_button_row_and_the_pack_chooser_is_reached)
{
    std::vector<int> seen;
    // Every mode is also judged by its picture, once, as it first shows.
    auto saw = [&seen](CPanelMedia* e) {
        seen.push_back(e->m_Mode);
        e->m_Frame->Raise();
        Pump(5);
        ExpectWindowPicture(e->m_Frame, "editor_mode_" + std::to_string(e->m_Mode));
        ExpectEditorTextsOnTahomaBaselines(e);
    };

    // A video known in stores: view (0), add (9), stored (2).
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    saw(editor);
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, AddStoreVideo);
    saw(editor);
    EXPECT_EQ(S(ComboOf(editor, 212)->m_Text), "DVD") << "prefilled from the store";
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    saw(editor);
    // Edit (4), cancel back (2), edit again and choose a new pack (5).
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedVideo);
    saw(editor);
    editor->PressButton(11);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    editor->PressButton(10);
    ChoosePack(editor, -1, "Hitchcock Box");
    ASSERT_EQ(editor->m_Mode, EditVideoInPack);
    saw(editor);
    EXPECT_EQ(editor->m_Pack, -1) << "a typed name that names no pack yet";
    ChoosePack(editor, 0, wxString());
    ASSERT_EQ(editor->m_Mode, EditOwnedVideo) << "\"- part of no pack -\" goes back";
    ChoosePack(editor, -1, "Hitchcock Box");
    ASSERT_EQ(editor->m_Mode, EditVideoInPack);
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack) << "a stored pack is shown";
    saw(editor);
    ExpectSound();
    const int pack = editor->m_Pack;
    ASSERT_GT(pack, 0);
    EXPECT_EQ(S(editor->m_Frame->GetTitle()), "1-pack   Hitchcock Box");
    ASSERT_EQ(OpenEditorLists[3].GetSize(), 1);
    EXPECT_EQ(col::RowId(OpenEditorLists[3][0]), pack);
    EXPECT_TRUE(ItemPanel->m_OwnedBox->m_Lines.size() == 1u) << "the page shows the pack";
    // Edit the pack (6), cancel (3), edit and store.
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedPack);
    saw(editor);
    editor->PressButton(11);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    editor->PressButton(10);
    // The blanks typed around the name are not part of it (the keys come
    // as the frame hands them on, a letter without Shift in lower case).
    Type(editor, 801, "  hitchcock box 2  ");
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    EXPECT_EQ(S(latin1::ToWx(static_cast<const char*>(col::Text(OwnedPackTable[pack])))), "hitchcock box 2");
    EXPECT_EQ(S(editor->m_Frame->GetTitle()), "1-pack   hitchcock box 2");
    ExpectSound();

    // A new video of another movie put into that pack (8), back to no pack
    // (7), into the pack again and stored: this editor takes the pack over.
    const wxString packName = latin1::ToWx(static_cast<const char*>(col::Text(OwnedPackTable[pack])));
    ItemPanel->ShowMovie(1);
    Pump(3);
    OpenItemVideo();
    Pump(5);
    CPanelMedia* second = Editor();
    ASSERT_NE(second, editor);
    saw(second);
    EXPECT_FALSE(second->MovieIsInPack(pack)) << "Rear Window is not in the pack";
    EXPECT_TRUE(editor->MovieIsInPack(pack)) << "Vertigo is: the chooser refuses that pack for it";
    ChoosePack(second, pack, packName);
    ASSERT_EQ(second->m_Mode, AddNewVideoToPack);
    saw(second);
    ASSERT_NE(second->m_ElementGrid, nullptr) << "the pack's other elements";
    EXPECT_TRUE(second->m_ElementGrid->m_NoEditorFollow) << "in mode 8 the grid does not steer the editor";
    Pump(10);
    EXPECT_EQ(Editors().size(), 1u) << "the other editor of that pack was closed";
    ChoosePack(second, 0, wxString());
    ASSERT_EQ(second->m_Mode, AddNewVideo);
    ChoosePack(second, pack, packName);
    Type(second, 212, "DVD");
    second->PressButton(10);
    ASSERT_EQ(second->m_Mode, ViewOwnedPack);
    EXPECT_EQ(second->m_Content.m_ElementCount, 2);
    EXPECT_EQ(S(second->m_Frame->GetTitle()), "2-pack   " + S(packName));
    ExpectSound();
    second->m_Frame->Close(true);
    Pump(5);

    // A pack of three known in stores (1), added (10).
    AddStorePackSuspense({3, 2, 1});
    OpenMediaFrame("3-pack   Suspense", ViewStorePack, 1, 1);
    Pump(5);
    CPanelMedia* store = Editor();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->m_Mode, ViewStorePack);
    saw(store);
    EXPECT_EQ(store->m_Content.m_ElementCount, 3);
    ASSERT_NE(store->m_ElementGrid, nullptr);
    EXPECT_EQ(store->m_ElementGrid->m_RowCount, 3);
    store->PressButton(10);
    ASSERT_EQ(store->m_Mode, AddStorePack);
    saw(store);
    // A row's remove button asks first, in the words for a pack being added.
    store->PressButton(300);
    ASSERT_TRUE(PumpUntil([] { return Message() != nullptr; }));
    EXPECT_EQ(Message()->m_Kind, 6);
    Message()->Cancel();
    ASSERT_TRUE(PumpUntil([] { return Message() == nullptr; }));
    EXPECT_EQ(store->m_Content.m_ElementCount, 3) << "nothing removed";
    store->PressButton(10);
    EXPECT_EQ(store->m_Mode, ViewOwnedPack);
    ExpectSound();

    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(MediaEditorTest, typed_values_stay_when_a_line_is_added_or_removed)
{
    OpenItemVideo();
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, AddNewVideo);
    Type(editor, 212, "DVD");
    Type(editor, 802, "shelf 4");
    // A language line added (button 100) and dropped again (200): the
    // layout is made anew each time, from what the boxes hold.
    for (int id : {100, 200}) {
        SCOPED_TRACE(id);
        const size_t combos = editor->m_Combos.size();
        editor->PressButton(id);
        Pump(5);
        EXPECT_NE(editor->m_Combos.size(), combos) << "a line more or less";
        ASSERT_NE(ComboOf(editor, 212), nullptr);
        EXPECT_EQ(S(ComboOf(editor, 212)->m_Text), "dvd") << "typed text is lower case";
        ASSERT_NE(ComboOf(editor, 802), nullptr);
        EXPECT_EQ(S(ComboOf(editor, 802)->m_Text), "shelf 4");
    }
}

TEST_F(MediaEditorTest, the_owned_boxs_add_button_has_its_hit_box_and_a_single_video_opens_at_once)
{
    CPanelMedia* added = AddOwnedVideo("DVD");
    ASSERT_NE(added, nullptr);
    const int video = added->m_Row;
    added->m_Frame->Close(true);
    ASSERT_TRUE(PumpUntil([] { return Editors().empty(); }));
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_EQ(owned->m_Lines.size(), 1u);
    ASSERT_EQ(owned->m_Lines[0].m_Count, "x 1");
    // "ADD" answers strictly inside x W-34..W-10 and y (H-40)/2..(H+40)/2.
    const int W = owned->m_BoxWidth, H = owned->m_BoxHeight;
    struct Case {
        int x, y;
        bool over;
    } cases[] = {
        {W - 33, H / 2, true},          {W - 11, H / 2, true},          {W - 34, H / 2, false},
        {W - 10, H / 2, false},         {W - 20, (H - 40) / 2 + 1, true}, {W - 20, (H + 40) / 2 - 1, true},
        {W - 20, (H - 40) / 2, false},  {W - 20, (H + 40) / 2, false},  {20, H / 2, false},
    };
    owned->PointerEntered();
    for (const Case& c : cases) {
        owned->PointerMoved(c.x, c.y);
        EXPECT_EQ(owned->m_OverAdd, c.over) << c.x << "," << c.y << " of " << W << "x" << H;
    }
    owned->PointerLeft();
    // A click beside "ADD" on a box of one video opens that video at once,
    // with no menu. The closed editor's window may still stand over the box
    // on a busy display until the X server has unmapped it.
    ASSERT_TRUE(PumpUntil([owned, H] { return wxFindWindowAtPoint(owned->ClientToScreen(wxPoint(20, H / 2))) == owned; }))
        << "the box is not the window under the click";
    ClickAt(owned, 20, H / 2);
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; })) << "the one video opened no editor";
    EXPECT_EQ(Editor()->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(Editor()->m_Row, video);
    EXPECT_FALSE(ContextMenu->IsShown());
}

TEST_F(MediaEditorTest, removing_an_owned_video_asks_first_and_empties_the_movie_page_box)
{
    CPanelMedia* editor = AddOwnedVideo("VHS");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    ASSERT_EQ(ItemPanel->m_OwnedBox->m_Lines.size(), 1u);
    const int videos = OwnedVideoTable.GetSize();
    const int ownedMovies = OwnedMovieCount;
    // Tab in mode 2 cycles "Edit", "Close", "Remove from Owned".
    const std::vector<int> cycle = {12, 10, 11};
    for (int want : cycle) {
        editor->OnChar(WXK_TAB);
        EXPECT_EQ(editor->HighlightedButton(), want);
    }
    ActiveMediaEditor = editor;
    editor->PressButton(12);
    Pump(5);
    CPanelMessage* ask = Message();
    ASSERT_NE(ask, nullptr) << "\"No regrets ?\" asks first";
    EXPECT_EQ(ask->m_Kind, 3);
    ask->Cancel();
    Pump(5);
    EXPECT_EQ(OwnedVideoTable.GetSize(), videos) << "declining changes nothing";
    EXPECT_EQ(Editors().size(), 1u);

    editor->PressButton(12);
    Pump(5);
    ask = Message();
    ASSERT_NE(ask, nullptr);
    ask->OnYes();
    ASSERT_TRUE(PumpUntil([] { return Editors().empty(); })) << "a confirmed removal closes the editor";
    EXPECT_EQ(OwnedVideoTable.GetSize(), videos - 1);
    EXPECT_TRUE(ItemPanel->m_OwnedBox->m_Lines.empty()) << "the page's box empties at once";
    EXPECT_EQ(OwnedMovieCount, ownedMovies - 1) << "the movie is no longer owned";
    for (c4_View& list : OpenEditorLists)
        EXPECT_EQ(list.GetSize(), 0);
    ExpectSound();
}

TEST_F(MediaEditorTest, a_pack_editor_follows_its_elements_grid_keeping_typed_values_and_a_held_key_makes_one_request)
{
    // A pack of the three movies, stored through the editors.
    for (int movie : {1, 2, 3}) {
        ItemPanel->ShowMovie(movie);
        Pump(3);
        OpenItemVideo();
        Pump(5);
        CPanelMedia* e = Editor();
        ASSERT_NE(e, nullptr);
        const int pack = PackRowNamed("Trio");
        ChoosePack(e, pack > 0 ? pack : -1, "Trio");
        Type(e, 212, "DVD");
        e->PressButton(10);
        ASSERT_EQ(e->m_Mode, ViewOwnedPack);
        e->m_Frame->Close(true);
        Pump(5);
    }
    ExpectSound();
    const int pack = PackRowNamed("Trio");
    ASSERT_GT(pack, 0);
    ItemPanel->ShowMovie(3); // The Birds sorts first
    OpenMediaFrame("3-pack   Trio", ViewOwnedPack, 0, pack);
    Pump(10);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Content.m_ElementCount, 3);
    CGrid* grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->m_RowCount, 3);
    EXPECT_EQ(editor->m_Content.m_CurrentElement, 1);
    EXPECT_EQ(editor->m_Content.m_EditView[1].m_LinkedRow, 3) << "elements in title order";

    editor->m_Frame->Raise();
    Pump(5);
    editor->OnChar(WXK_DOWN);
    editor->OnChar(WXK_DOWN); // the auto-repeat of the held key
    EXPECT_EQ(editor->HeldKeys().size(), 1u);
    ASSERT_TRUE(RunUntil([editor] { return editor->m_Content.m_CurrentElement == 2; }))
        << "the held Down moved the current element";
    editor->OnKeyUp(WXK_DOWN);
    EXPECT_TRUE(editor->HeldKeys().empty());
    ASSERT_TRUE(RunUntil([] { return ScrollRequestQueue.CurrentRequest() == nullptr; }));
    const int element = editor->m_Content.m_CurrentElement;
    ASSERT_GE(element, 2);
    EXPECT_EQ(editor->m_Content.m_EditorMovie, editor->m_Content.m_EditView[element].m_LinkedRow);
    EXPECT_EQ(CurrentMovie, editor->m_Content.m_EditorMovie) << "the movie page shows the element's movie";
    EXPECT_EQ(editor->m_Row, editor->m_Content.m_EditView[element].m_VideoChain);

    // The pack band: its separator follows the frame's activation.
    const int d = editor->m_PackBandBottom;
    ASSERT_GT(d, 0);
    editor->m_Frame->m_Active = true;
    wxImage active = Painted(editor);
    EXPECT_GT(CountColour(active, d, d + 1, 102, 102, 126), 500);
    editor->m_Frame->m_Active = false;
    wxImage inactive = Painted(editor);
    EXPECT_EQ(CountColour(inactive, d, d + 1, 102, 102, 126), 0);
    EXPECT_GT(CountColour(inactive, d, d + 1, 201, 201, 215), 500);
    editor->m_Frame->m_Active = true;
    EXPECT_GT(CountColour(active, d + 5, d + 6, 238, 46, 104), 0) << "the corner marks below the band";

    // Edited, a click on another element's row first gathers what was typed
    // for the element shown: storing the pack then saves it.
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedPack);
    const int typed = editor->m_Content.m_CurrentElement;
    const int typedMovie = editor->m_Content.m_EditorMovie;
    Type(editor, 213, "uncut");
    grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(RunUntil([grid] { return grid->IsShownOnScreen() && IsPlaced(grid); }));
    const int other = typed == 1 ? 2 : 1;
    const int line = other - 1 - grid->m_FirstRow;
    ASSERT_TRUE(line >= 0 && line < grid->m_RowsPerPage) << "element " << other << " is off the page";
    ClickAt(grid, grid->m_ClientWidth / 2, 1 + line * grid->m_RowHeight + grid->m_RowHeight / 2);
    ASSERT_TRUE(RunUntil([editor, other] {
        CCombo* edition = ComboOf(editor, 213);
        return editor->m_Content.m_CurrentElement == other && edition && edition->m_Text != "uncut";
    })) << "the editor does not show the element clicked";
    EXPECT_EQ(editor->m_Row, editor->m_Content.m_EditView[other].m_VideoChain);
    Click(editor, 10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    ExpectSound();
    editor->m_Frame->Close(true);
    ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
    WorkingCopy = c4_Storage();
    CollectionFile = c4_Storage();
    WorkingCopyPath = File("work2.reel");
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    // The pack's editor, opened on the collection read back, shows the element
    // with what was typed.
    ItemPanel->ShowMovie(3);
    OpenMediaFrame("3-pack   Trio", ViewOwnedPack, 0, pack);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    editor = Editor();
    ASSERT_EQ(editor->m_Content.m_ElementCount, 3);
    EXPECT_EQ(editor->m_Content.m_EditView[typed].m_LinkedRow, typedMovie);
    EXPECT_EQ(S(editor->m_Content.m_EditView[typed].m_EditionValue), "uncut");
    EXPECT_EQ(S(editor->m_Content.m_EditView[other].m_EditionValue), "");
}

TEST_F(MediaEditorTest, thirty_languages_give_a_scroll_bar_and_the_window_stays_centred_in_the_work_area)
{
    CPanelMedia* editor = AddOwnedVideo("DVD");
    ASSERT_NE(editor, nullptr);
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedVideo);
    const wxRect area = wxGetClientDisplayRect();
    EXPECT_FALSE(editor->m_Scrollbar->IsShown()) << "a short form needs no bar";
    for (int i = 0; i < 30; ++i) {
        editor->PressButton(101);
        editor->PressButton(102);
    }
    Pump(5);
    ASSERT_NE(ButtonOf(editor, 101), nullptr);
    EXPECT_EQ(ButtonOf(editor, 101)->m_State, ButtonDisabled) << "30 subtitle lines: no more";
    EXPECT_NE(ButtonOf(editor, 201)->m_State, ButtonDisabled);
    EXPECT_TRUE(editor->m_Scrollbar->IsShown());
    const wxRect frame = editor->m_Frame->GetRect();
    EXPECT_LE(frame.GetHeight(), area.GetHeight());
    EXPECT_GE(frame.GetTop(), area.GetTop());
    EXPECT_LE(frame.GetBottom(), area.GetBottom() + 1);
    EXPECT_NEAR(frame.GetLeft() - area.GetLeft(), area.GetRight() - frame.GetRight(), 2) << "centred";
    EXPECT_EQ(editor->m_Frame->GetClientSize().GetWidth(), 604 + 17);
    // A line removed keeps the place scrolled to; the panel moves under the bar.
    ASSERT_TRUE(WheelScrollHook(editor, -12)); // the wheel over the editor, 10 pixels a notch
    Pump(3);
    ASSERT_EQ(editor->m_Scrollbar->ThumbPosition(), 120);
    EXPECT_EQ(editor->GetPosition().y, -120);
    editor->PressButton(202);
    Pump(3);
    EXPECT_EQ(editor->m_Scrollbar->ThumbPosition(), 120);
    EXPECT_EQ(editor->GetPosition().y, -120);
    // Another mode, as tall, starts at its top: the pack chooser's name
    // makes it a video being put into a pack, and back.
    for (const auto& [value, name, mode] : {std::make_tuple(-1, "Box", EditVideoInPack),
                                            std::make_tuple(0, "", EditOwnedVideo)}) {
        ChoosePack(editor, value, name);
        ASSERT_EQ(editor->m_Mode, mode);
        ASSERT_TRUE(editor->m_Scrollbar->IsShown()) << mode;
        EXPECT_EQ(editor->m_Scrollbar->ThumbPosition(), 0) << mode;
        EXPECT_EQ(editor->GetPosition().y, 0) << mode;
        ASSERT_TRUE(WheelScrollHook(editor, -12));
        Pump(3);
        ASSERT_EQ(editor->m_Scrollbar->ThumbPosition(), 120);
    }
    // Storing keeps every line; the view starts at the top.
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(editor->GetPosition().y, 0);
    ExpectSound();
}

TEST_F(MediaEditorTest, the_editor_stands_centred_in_a_work_area_below_a_top_panel_or_beside_a_left_one)
{
    const wxRect screen = wxGetClientDisplayRect();
    const std::function<wxRect()> desktop = MediaEditorWorkArea;
    const struct {
        const char* name;
        wxRect area;
    } cases[] = {
        {"the whole screen", wxRect(0, 0, screen.GetWidth(), screen.GetHeight())},
        {"below a top panel", wxRect(0, 90, screen.GetWidth(), screen.GetHeight() - 90)},
        {"beside a left panel", wxRect(140, 0, screen.GetWidth() - 140, screen.GetHeight())},
        {"below and beside both", wxRect(140, 90, screen.GetWidth() - 300, screen.GetHeight() - 150)},
    };
    for (const auto& c : cases) {
        MediaEditorWorkArea = [&c] { return c.area; };
        OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
        ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; })) << c.name;
        CPanelMedia* editor = Editor();
        ASSERT_TRUE(RunUntil([editor] { return testsupport::IsPlaced(editor->m_Frame); })) << c.name;
        const wxRect frame = editor->m_Frame->GetScreenRect();
        EXPECT_EQ(frame.GetX(), c.area.GetX() + (c.area.GetWidth() - frame.GetWidth()) / 2) << c.name;
        EXPECT_EQ(frame.GetY(), c.area.GetY() + (c.area.GetHeight() - frame.GetHeight()) / 2) << c.name;
        editor->m_Frame->Close(true);
        ASSERT_TRUE(PumpUntil([] { return Editors().empty(); })) << c.name;
    }
    MediaEditorWorkArea = desktop;
}

TEST_F(MediaEditorTest, a_video_file_just_associated_is_stored_as_the_new_videos_location)
{
    const std::string path = m_Dir.file("Vertigo.mkv");
    std::ofstream(path) << "video";
    CPanelMedia* editor = StoreNewVideoOfChosenFile(path);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(std::string(static_cast<const char*>(col::Location(OwnedVideoTable[editor->m_Row]))), path);
    EXPECT_TRUE(EditLocation.empty()) << "the next new video starts without the file";
    ExpectSound();
}

// A file linked by hand in a folder named in another script, under a home
// folder outside Latin-1, is stored with its whole path.
TEST_F(MediaEditorTest, a_video_file_linked_by_hand_under_a_folder_named_in_another_script_keeps_its_whole_path)
{
    const std::string folder = m_Dir.file("\xC5\x82ukasz/Vid\xC3\xA9os \xE6\x98\xA0\xE7\x94\xBB");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Vertigo.mkv";
    std::ofstream(path) << "video";
    CPanelMedia* editor = StoreNewVideoOfChosenFile(path);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo) << "stored, not refused";
    EXPECT_TRUE(FramesTitled(UnstorableTextTitle).empty());
    EXPECT_EQ(S(FieldWxText(col::Location(OwnedVideoTable[editor->m_Row]))), path);
    EXPECT_EQ(FileLinkedMovieCount, 1) << "the movie counts as linked to a file";
    ExpectSound();
}

// "€" typed on the keyboard into the Location box (AltGr+E on a German
// layout): the toolkit gives it no key code, only its character; the box
// shows it and the store keeps it.
TEST_F(MediaEditorTest, a_euro_sign_typed_into_the_location_is_shown_and_stored)
{
    OpenItemVideo();
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_EQ(editor->m_Mode, AddNewVideo);
    Type(editor, 212, "DVD");
    CCombo* location = ComboOf(editor, 802);
    ASSERT_NE(location, nullptr);
    editor->m_Frame->Raise();
    ASSERT_TRUE(RunUntil([editor] { return editor->IsShownOnScreen(); }));
    MovePointer(OnScreen(location, wxPoint(location->GetSize().x / 2, location->GetSize().y / 2)));
    location->StartEdit();
    ASSERT_TRUE(TypeTextWithSpareKeys("box \xE2\x82\xAC", [location] { return location->m_Text.length() == 5; }))
        << "the typed keys never reached the box: " << location->m_Text;
    location->EndEdit();
    EXPECT_EQ(S(location->m_Text), "box \xE2\x82\xAC");
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(S(editor->m_Layout.m_Texts.m_Location), "box \xE2\x82\xAC");
    EXPECT_EQ(std::string(static_cast<const char*>(col::Location(OwnedVideoTable[editor->m_Row]))),
              "box \x1AU+20AC\x1A");
    ExpectSound();
}

TEST_F(MediaEditorTest, a_series_videos_seasons_show_after_its_store_and_after_the_editor_is_opened_again)
{
    // Vertigo counts as a series for this test.
    const int seriesBefore = col::SeriesId(MovieTable[2]);
    col::SeriesId(MovieTable[2]) = 7;
    ItemPanel->ShowMovie(2);
    Pump(5);
    ASSERT_NE(CurrentSeriesId, 0);
    OpenItemVideo();
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, AddNewVideo);
    ASSERT_TRUE(editor->m_Content.m_IsSeries);
    ASSERT_NE(ComboOf(editor, 216), nullptr) << "seasons in place of the pack chooser";
    ASSERT_NE(ComboOf(editor, 217), nullptr);
    Type(editor, 212, "DVD");
    Type(editor, 216, "2-4");
    editor->PressButton(10);
    Pump(5);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    const int row = editor->m_Row;
    EXPECT_EQ(S(MakeMediaEditorTexts(editor->m_Content).m_Seasons), "seasons 2 to 4");
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[row]), "S2-4");
    editor->m_Frame->Close(true);
    Pump(5);
    ASSERT_TRUE(Editors().empty());

    // The saved collection file holds it.
    {
        c4_Storage file(CollectionPath.fn_str(), 0);
        ASSERT_TRUE(file.IsValid()) << file.ErrorText();
        c4_View videos = file.GetAs(schema::CollectionViewDescription(4));
        ASSERT_LT(row, videos.GetSize());
        EXPECT_STREQ((const char*)col::Seasons(videos[row]), "S2-4");
    }

    // Opened again from the movie page's box, then in its edit form.
    OpenMediaFrame(ItemPanel->TitleLine(), ViewOwnedVideo, row, -1);
    Pump(5);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(S(MakeMediaEditorTexts(editor->m_Content).m_Seasons), "seasons 2 to 4");
    editor->PressButton(10);
    Pump(5);
    ASSERT_EQ(editor->m_Mode, EditOwnedVideo);
    ASSERT_NE(ComboOf(editor, 216), nullptr);
    EXPECT_EQ(S(ComboOf(editor, 216)->m_Text), "2-4");
    editor->m_Frame->Close(true);
    Pump(5);
    col::SeriesId(MovieTable[2]) = seriesBefore;
    ExpectSound();
}

TEST_F(MediaEditorTest, an_empty_media_type_or_mixed_silent_and_talkie_tracks_are_refused)
{
    OpenItemVideo();
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    const int videos = OwnedVideoTable.GetSize();
    if (!ComboOf(editor, 212)->m_Text.empty())
        Type(editor, 212, "\b\b\b\b\b\b\b\b\b\b\b\b");
    ComboOf(editor, 212)->m_Text.clear();
    editor->PressButton(10);
    Pump(5);
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(S(Message()->m_Frame->GetTitle()), "ABORTED: media type is empty");
    Message()->Cancel();
    Pump(5);
    EXPECT_EQ(editor->m_Mode, AddNewVideo);
    EXPECT_EQ(OwnedVideoTable.GetSize(), videos);

    // A silent track beside a talkie one.
    Type(editor, 212, "DVD");
    editor->PressButton(100);
    ASSERT_NE(ComboOf(editor, 302), nullptr);
    ComboOf(editor, 302)->ResetToDefault(); // "- silent -"
    editor->PressButton(10);
    Pump(5);
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(S(Message()->m_Frame->GetTitle()), "Problem with Languages");
    Message()->Cancel();
    Pump(5);
    EXPECT_EQ(OwnedVideoTable.GetSize(), videos);
}

TEST_F(MediaEditorTest, the_editor_paints_its_labelled_frames_on_the_screen)
{
    CPanelMedia* editor = AddOwnedVideo("DVD");
    ASSERT_NE(editor, nullptr);
    editor->m_Frame->Raise();
    Pump(10);
    const wxImage painted = Painted(editor);
    EXPECT_GT(CountColour(painted, 0, painted.GetHeight(), 19, 117, 215), 300) << "frame lines and labels";
    const wxImage screen = ScreenImage(editor);
    ASSERT_TRUE(screen.IsOk());
    EXPECT_GT(CountColour(screen, 0, screen.GetHeight(), 19, 117, 215), 300) << "as the screen shows it";

    // Values too wide for a line: the subtitles on two lines, the details on
    // three, each line on its own baseline and the last above the frame's
    // bottom.
    wxString subtitles, details;
    for (int i = 1; i <= 8; ++i)
        subtitles += wxString::Format("Subtitle language %d", i) + wxUniChar(0xA4);
    for (int i = 1; i <= 18; ++i)
        details += wxString::Format("extra detail %d", i) + wxUniChar(0xA4);
    editor->m_Content.m_EditView[0].m_SubtitleValues = subtitles;
    editor->m_Content.m_EditView[0].m_DetailValues = details;
    editor->ShowMode(ViewOwnedVideo);
    editor->m_Frame->Raise();
    Pump(10);
    ASSERT_EQ(editor->m_Layout.m_Texts.m_Details.Freq(','), 17) << S(editor->m_Layout.m_Texts.m_Details);
    int lines = 0;
    for (const EditorPaintPrimitive& p : editor->PaintPlan())
        lines += p.m_Kind == EditorPaintKind::Text && p.m_Text.StartsWith("extra detail");
    ASSERT_EQ(lines, 3) << "the details are not wrapped into three lines";
    ExpectEditorTextsOnTahomaBaselines(editor);
}

// Each button that changes the editor's mode leaves the screen as a fresh
// paint of the new mode draws it: every part of the window is drawn anew.
TEST_F(MediaEditorTest, after_each_mode_change_the_screen_shows_the_new_mode_as_a_fresh_paint_draws_it)
{
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    CFrame* frame = editor->m_Frame;
    ASSERT_TRUE(RunUntil([frame] { return frame->IsShownOnScreen() && testsupport::IsPlaced(frame); }));
    const struct {
        int button;
        int mode;
    } steps[] = {
        {10, AddStoreVideo},  // add the store's video
        {10, ViewOwnedVideo}, // store it
        {10, EditOwnedVideo}, // edit it
        {11, ViewOwnedVideo}, // cancel
        {10, EditOwnedVideo}, // edit again
        {10, ViewOwnedVideo}, // store unchanged
    };
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() && DifferingPixels(a, b) == 0;
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        const wxImage before = ScreenImage(frame);
        ASSERT_NO_FATAL_FAILURE(Click(editor, step.button));
        ASSERT_EQ(editor->m_Mode, step.mode);
        ASSERT_TRUE(RunUntil([frame] { return testsupport::IsPlaced(frame); }));
        EXPECT_TRUE(RunUntil([&] { return !same(ScreenImage(frame, false), before); }, 5))
            << "the screen still shows the mode before";
        const wxImage shown = ScreenImage(frame, false);
        const wxImage fresh = ScreenImage(frame);
        ASSERT_EQ(shown.GetSize(), fresh.GetSize());
        const int differing = DifferingPixels(shown, fresh);
        if (differing != 0) {
            shown.SaveFile(TestOutputPath("mode_change_shown.png"), wxBITMAP_TYPE_PNG);
            fresh.SaveFile(TestOutputPath("mode_change_fresh.png"), wxBITMAP_TYPE_PNG);
        }
        EXPECT_EQ(differing, 0) << "the mode change left part of the window undrawn";
    }
    ExpectSound();
}

// The screen inside the layout's place of the elements grid: the grid's
// border all round, and every row it shows with its title written.
static void ExpectElementsGridOnScreen(CPanelMedia* editor, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(editor->m_ElementGrid, nullptr);
    editor->m_Frame->Raise();
    Pump(10);
    const EditorRect g = editor->m_Layout.m_Grid;
    ASSERT_GT(g.m_Width, 500);
    ASSERT_GT(g.m_Height, 27);
    const wxImage screen = ScreenImage(editor);
    ASSERT_TRUE(screen.IsOk());
    screen.SaveFile(TestOutputPath(std::string("elements-grid-") + what + ".png"), wxBITMAP_TYPE_PNG);
    ASSERT_LE(g.m_Y + g.m_Height, screen.GetHeight());
    const wxColour border(243, 243, 243);
    int borderMisses = 0;
    for (int y = g.m_Y; y < g.m_Y + g.m_Height; ++y)
        for (int x : {g.m_X, g.m_X + g.m_Width - 1})
            borderMisses += !SameColour(wxColour(screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)), border);
    for (int x = g.m_X; x < g.m_X + g.m_Width; ++x)
        for (int y : {g.m_Y, g.m_Y + g.m_Height - 1})
            borderMisses += !SameColour(wxColour(screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)), border);
    EXPECT_EQ(borderMisses, 0) << "the grid's border is not drawn all round";
    const int rows = std::min(3, editor->m_Content.m_ElementCount);
    for (int r = 0; r < rows; ++r) {
        int ink = 0;
        for (int y = g.m_Y + 1 + 27 * r; y < g.m_Y + 1 + 27 * (r + 1); ++y)
            for (int x = g.m_X + 30; x < g.m_X + g.m_Width - 20; ++x)
                ink += screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) < 300;
        EXPECT_GT(ink, 40) << "row " << r << " shows no title";
    }
}

TEST_F(MediaEditorTest, the_elements_grid_is_drawn_in_every_pack_mode_and_after_the_collection_is_opened_again)
{
    const int pack = StorePackOf({1, 2}, "Duo");
    ASSERT_GT(pack, 0);
    const wxString title = "2-pack   Duo";
    // A pack shown (3) and edited (6).
    ItemPanel->ShowMovie(1);
    Pump(3);
    OpenMediaFrame(title, ViewOwnedPack, 0, pack);
    Pump(10);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    ExpectElementsGridOnScreen(editor, "mode-3");
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedPack);
    Pump(5);
    ExpectElementsGridOnScreen(editor, "mode-6");
    editor->m_Frame->Close(true);
    Pump(5);

    // A new video of another movie put into the pack (8).
    ItemPanel->ShowMovie(3);
    Pump(3);
    OpenItemVideo();
    Pump(5);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ChoosePack(editor, pack, "Duo");
    ASSERT_EQ(editor->m_Mode, AddNewVideoToPack);
    Pump(5);
    ExpectElementsGridOnScreen(editor, "mode-8");
    editor->m_Frame->Close(true);
    Pump(5);

    // An owned single video edited into the pack (5).
    editor = AddOwnedVideo("DVD");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    editor->PressButton(10);
    ChoosePack(editor, pack, "Duo");
    ASSERT_EQ(editor->m_Mode, EditVideoInPack);
    Pump(5);
    ExpectElementsGridOnScreen(editor, "mode-5");
    editor->m_Frame->Close(true);
    Pump(5);

    // A pack known in stores, shown (1) and being added (10).
    AddStorePackSuspense();
    OpenMediaFrame("2-pack   Suspense", ViewStorePack, 1, 1);
    Pump(10);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewStorePack);
    ExpectElementsGridOnScreen(editor, "mode-1");
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, AddStorePack);
    Pump(5);
    ExpectElementsGridOnScreen(editor, "mode-10");
    editor->m_Frame->Close(true);
    Pump(5);

    // The collection opened again, as a new start opens it.
    WorkingCopy = c4_Storage();
    CollectionFile = c4_Storage();
    WorkingCopyPath = File("work2.reel");
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    ItemPanel->ShowMovie(1);
    Pump(3);
    OpenMediaFrame(title, ViewOwnedPack, 0, pack);
    Pump(10);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    ExpectElementsGridOnScreen(editor, "reopened");
}

TEST_F(MediaEditorTest, an_element_extracted_from_a_pack_gets_its_own_editor_and_a_removed_one_leaves_the_pack)
{
    const int pack = StorePackOf({1, 2, 3}, "Trio");
    ASSERT_GT(pack, 0);
    ItemPanel->ShowMovie(3);
    OpenMediaFrame("3-pack   Trio", ViewOwnedPack, 0, pack);
    Pump(10);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->m_Content.m_ElementCount, 3);
    ASSERT_NE(ButtonOf(editor, 302), nullptr) << "a row button for each visible element";
    const int videos = OwnedVideoTable.GetSize();

    // The second row's button: extract its element (Rear Window, movie 1).
    ActiveMediaEditor = editor;
    const int extracted = editor->m_Content.m_EditView[2].m_LinkedRow;
    editor->PressButton(301);
    Pump(5);
    CPanelMessage* ask = Message();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->m_Kind, 5);
    ask->OnNo();
    ASSERT_TRUE(PumpUntil([] { return Editors().size() == 2; })) << "the extracted video opens in an editor";
    CPanelMedia* single = Editor();
    ASSERT_NE(single, editor);
    EXPECT_EQ(single->m_Mode, ViewOwnedVideo);
    EXPECT_EQ(OwnedVideoTable.GetSize(), videos + 1);
    EXPECT_EQ(single->m_Row, OwnedVideoTable.GetSize() - 1);
    EXPECT_EQ(single->m_Content.m_EditView[0].m_LinkedRow, extracted);
    EXPECT_EQ(editor->m_Content.m_ElementCount, 2);
    EXPECT_EQ(S(editor->m_Frame->GetTitle()), "2-pack   Trio");
    ExpectSound();
    single->m_Frame->Close(true);
    Pump(10);

    // The first row's button: remove its element, the current one (The
    // Birds), for good; the editor and the movie page go on to Vertigo.
    ASSERT_EQ(editor->m_Content.m_CurrentElement, 1);
    ASSERT_EQ(editor->m_Content.m_EditView[1].m_LinkedRow, 3);
    ActiveMediaEditor = editor;
    editor->PressButton(300);
    Pump(5);
    ask = Message();
    ASSERT_NE(ask, nullptr);
    ask->OnYes();
    Pump(10);
    EXPECT_EQ(editor->m_Content.m_EditorMovie, 2);
    EXPECT_EQ(CurrentMovie, 2);
    EXPECT_EQ(S(ItemPanel->m_TitleLine), "Vertigo (1958)");
    EXPECT_EQ(editor->m_Content.m_ElementCount, 1);
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 1);
    EXPECT_EQ(S(editor->m_Frame->GetTitle()), "1-pack   Trio");
    EXPECT_EQ(ButtonOf(editor, 300), nullptr) << "one element has no row buttons";
    ExpectSound();

    // The whole pack, asked first.
    ActiveMediaEditor = editor;
    editor->PressButton(12);
    Pump(5);
    ask = Message();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->m_Kind, 4);
    ask->OnYes();
    ASSERT_TRUE(PumpUntil([] { return Editors().empty(); }));
    EXPECT_EQ(PackRowNamed("Trio"), -1);
    ExpectSound();
}

// The editors under a window manager, which hands the focus back to the
// window below a closed message unless something else takes it.
// A store pack with a description shows it in its editor: the box stands
// on the screen with the text's ink in its text column.
TEST_F(MediaEditorTest, a_store_packs_description_is_shown_in_its_editor)
{
    AddStorePackSuspense();
    col::Description(ExistingPackTable[1]) = "Two of the master's finest, restored from the camera negatives.";
    OpenMediaFrame("2-pack   Suspense", ViewStorePack, 1, 1);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_EQ(editor->m_Mode, ViewStorePack);
    CItemDescription* box = editor->m_Description;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(RunUntil([box] { return box->IsShownOnScreen(); })) << "the description box is not shown";
    // Dark text pixels in the box's text column, as the screen shows it.
    auto ink = [box] {
        const wxImage shot = ScreenImage(box, false);
        const wxRect text = wxRect(box->m_BufferLeft, box->m_BufferTop, box->m_TextWidth,
                                   box->m_RowHeight * std::max(1, box->m_RowsPerPage))
                                .Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight()));
        int dark = 0;
        for (int y = text.y; y < text.GetBottom() + 1; ++y)
            for (int x = text.x; x < text.GetRight() + 1; ++x)
                dark += shot.GetRed(x, y) < 100 && shot.GetGreen(x, y) < 100 && shot.GetBlue(x, y) < 140;
        return dark;
    };
    EXPECT_TRUE(RunUntil([&ink] { return ink() > 100; }, 5)) << "the description's text is not drawn: " << ink();
    // Its colours on the screen: the light blue ground above and below the
    // lines, reaching the frame, and the frame's light grey outline (the
    // ground's lines blend into the frame at their two ends).
    const wxImage shot = ScreenImage(box, false);
    const int W = box->m_BoxWidth, H = box->m_BoxHeight;
    ASSERT_EQ(shot.GetSize(), wxSize(W, H));
    const struct {
        const char* what;
        wxColour colour;
        std::vector<wxPoint> from, to;
    } bands[] = {
        {"ground", wxColour(203, 221, 243), {{2, 1}, {2, 2}, {2, H - 2}}, {{W - 2, 1}, {W - 2, 2}, {W - 2, H - 2}}},
        {"frame", wxColour(243, 243, 243), {{0, 0}, {0, H - 1}, {0, 0}, {W - 1, 3}},
         {{W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {W - 1, H - 3}}},
    };
    for (const auto& band : bands)
        for (size_t i = 0; i < band.from.size(); ++i) {
            int off = 0;
            for (int y = band.from[i].y; y <= band.to[i].y; ++y)
                for (int x = band.from[i].x; x <= band.to[i].x; ++x)
                    off += !SameColour(wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)),
                                       band.colour);
            EXPECT_EQ(off, 0) << band.what << " line " << i;
        }
    editor->m_Frame->Close(true);
    ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
}

class MediaEditorManagedTest : public MediaEditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_WindowManager.Start(m_WmDir.path())) << m_WindowManager.Error();
        MediaEditorTest::SetUp();
    }
    void TearDown() override
    {
        MediaEditorTest::TearDown();
        m_WindowManager.Stop();
        ForgetTheManagersFrames();
    }

    // The client windows from the bottom to the top, as the manager stacks them.
    static std::vector<unsigned long> Stacking()
    {
        const std::string out = road::Run("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
        std::vector<unsigned long> ids;
        for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
            ids.push_back(std::strtoul(out.c_str() + at, nullptr, 16));
        return ids;
    }
    testsupport::TempDir m_WmDir;
    testprocess::WindowManager m_WindowManager;
};

TEST_F(MediaEditorManagedTest, the_editor_of_an_extracted_video_comes_to_the_front_with_the_keyboard)
{
    // The main window as a user's start shows it: maximized.
    m_Main->Maximize();
    Pump(10);
    const int pack = StorePackOf({1, 2, 3}, "Trio");
    ASSERT_GT(pack, 0);
    ItemPanel->ShowMovie(3);
    OpenMediaFrame("3-pack   Trio", ViewOwnedPack, 0, pack);
    CPanelMedia* editor = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (editor = Editor()) && editor->m_Frame->IsActive(); }, 5));
    const unsigned long packWindow = xwindow::Find("^3-pack   Trio$");
    ASSERT_NE(packWindow, 0u);

    // The second row's button, then "Extract from this pack" (Rear Window).
    ActiveMediaEditor = editor;
    editor->PressButton(301);
    CPanelMessage* ask = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (ask = Message()) && ask->m_Frame->IsActive(); }, 5));
    ASSERT_NE(ask->m_Button12, nullptr);
    // As a quick hand clicks it: the pointer warped there, a pause, a click.
    wxUIActionSimulator sim;
    sim.MouseMove(guitest::OnScreen(ask->m_Button12, wxPoint(8, 8)));
    RunUntil([] { return false; }, 0.1);
    sim.MouseClick();
    ASSERT_TRUE(RunUntil([] { return Editors().size() == 2 && !Message(); }, 5));
    CPanelMedia* single = Editor();
    ASSERT_NE(single, editor);
    unsigned long singleWindow = 0;
    ASSERT_TRUE(RunUntil([&] { return (singleWindow = xwindow::Find("^Rear Window \\(1954\\)$")) != 0; }, 5));

    // Given time, the new editor holds the keyboard and stands in front.
    RunUntil([] { return false; }, 1.5);
    EXPECT_EQ(road::ActiveWindow(), singleWindow) << "the pack's editor took the keyboard back";
    EXPECT_TRUE(single->m_Frame->IsActive());
    EXPECT_FALSE(editor->m_Frame->IsActive());
    const std::vector<unsigned long> stacking = Stacking();
    const auto at = [&stacking](unsigned long id) {
        return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
    };
    ASSERT_LT(at(singleWindow), static_cast<long>(stacking.size()));
    EXPECT_GT(at(singleWindow), at(packWindow)) << "the new editor opened behind the pack's";
}

// The pixels of the hover colour in the columns from `from` up to `to` of a
// grid's line, as the screen shows the grid.
static int HoverPixels(CGrid* grid, int line, int from, int to)
{
    const wxImage shown = ScreenImage(grid, false);
    int n = 0;
    for (int y = line * grid->m_RowHeight + 1; y < (line + 1) * grid->m_RowHeight && y < shown.GetHeight(); ++y)
        for (int x = std::max(0, from); x < std::min(to, shown.GetWidth()); ++x)
            n += shown.GetRed(x, y) == gridcolours::Hover.r && shown.GetGreen(x, y) == gridcolours::Hover.g &&
                 shown.GetBlue(x, y) == gridcolours::Hover.b;
    return n;
}

// In the grid of offers, the pointer lights the part of the line it rests
// on: the movie part under it, and nothing of the movie part (its texts
// and icons neither) while it rests on the video part.
TEST_F(MediaEditorTest, the_offers_grid_lights_only_the_part_under_the_pointer)
{
    PriceChanges = c4_View();
    PriceChanges.SetSize(2);
    for (int offer = 0; offer < 2; ++offer) {
        col::CoverId(PriceChanges[offer]) = 2;
        col::PackRef(PriceChanges[offer]) = 0;
        col::RowId(PriceChanges[offer]) = offer == 0 ? 2 : 1;
        col::MediaType(PriceChanges[offer]) = 1;
        col::PriceCents(PriceChanges[offer]) = 999;
    }
    PriceChangeCount = 2;
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    panel->Search(true);
    CGrid* grid = MovieFilterGrid;
    ASSERT_TRUE(PumpUntil([grid] { return grid->m_PagesDrawn > 0 && grid->IsShownOnScreen() && IsPlaced(grid); }));
    ASSERT_TRUE(grid->m_VideosMode);
    ASSERT_EQ(grid->m_RowCount, 2);
    // The line not selected: its own look, not the selection's.
    const int line = grid->m_Selection == 1 ? 0 : 1;
    const int y = line * grid->m_RowHeight + grid->m_RowHeight / 2;
    const int width = grid->m_ClientWidth - (grid->m_Scrollbar->IsShown() ? 18 : 0);
    const struct {
        const char* where;
        wxPoint at;
        bool movieLit;
    } cases[] = {
        {"the movie part", wxPoint(PriceColumnX + 40, y), true},
        {"the video part", wxPoint(PriceColumnX / 2, y), false},
        {"the movie part again", wxPoint(PriceColumnX + 60, y), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        MovePointer(OnScreen(grid, c.at));
        EXPECT_TRUE(RunUntil([&] { return (HoverPixels(grid, line, PriceColumnX, width) > 100) == c.movieLit; }, 5))
            << HoverPixels(grid, line, PriceColumnX, width) << " lit pixels in the movie part";
        EXPECT_EQ(HoverPixels(grid, line, 0, PriceColumnX - 3), 0) << "the video part is lit";
        EXPECT_EQ(HoverPixels(grid, 1 - line, 0, width), 0) << "the other line is lit";
        const wxImage shown = ScreenImage(grid, false);
        EXPECT_EQ(DifferingPixels(shown, ScreenImage(grid)), 0) << "the screen is not as a fresh paint draws it";
    }
    PriceChanges = c4_View();
    PriceChangeCount = 0;
}

TEST_F(MediaEditorTest, a_click_on_the_video_part_of_an_offer_opens_the_store_videos_editor)
{
    // One offer in stores: Vertigo's store video 2.
    PriceChanges = c4_View();
    PriceChanges.SetSize(1);
    col::CoverId(PriceChanges[0]) = 2;
    col::PackRef(PriceChanges[0]) = 0;
    col::RowId(PriceChanges[0]) = 2;
    col::MediaType(PriceChanges[0]) = 1;
    col::PriceCents(PriceChanges[0]) = 999;
    PriceChangeCount = 1;
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    panel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_PagesDrawn > 0 && MovieFilterGrid->IsShownOnScreen(); }));
    Pump(5);
    ASSERT_TRUE(MovieFilterGrid->m_VideosMode);
    ASSERT_EQ(MovieFilterGrid->m_RowCount, 1);
    ASSERT_TRUE(Editors().empty());
    // The video part lies left of the movie part.
    ClickAt(MovieFilterGrid, PriceColumnX / 2, MovieFilterGrid->m_RowHeight / 2);
    ASSERT_TRUE(PumpUntil([] { return !Editors().empty(); })) << "no editor opened";
    CPanelMedia* editor = Editor();
    EXPECT_EQ(editor->m_Mode, ViewStoreVideo);
    EXPECT_EQ(editor->m_Row, 2);
    EXPECT_EQ(CurrentMovie, 2) << "the page shows the offer's movie";
    editor->m_Frame->Close(true);
    ASSERT_TRUE(PumpUntil([] { return Editors().empty(); }));

    // Pack offers open the store pack's editor, titled with the pack's size
    // ("??" for a size the store does not know) and, three blanks on, its
    // name.
    ExistingPackTable.SetSize(3);
    col::PackSize(ExistingPackTable[1]) = 0;
    col::Text(ExistingPackTable[1]) = "Noir Box";
    col::PackSize(ExistingPackTable[2]) = 3;
    col::Text(ExistingPackTable[2]) = "Trio";
    PriceChanges.SetSize(3);
    for (int offer = 1; offer <= 2; ++offer) {
        col::CoverId(PriceChanges[offer]) = offer;
        col::PackRef(PriceChanges[offer]) = offer;
        col::RowId(PriceChanges[offer]) = offer == 1 ? 3 : 1;
        col::MediaType(PriceChanges[offer]) = 1;
        col::PriceCents(PriceChanges[offer]) = 1999;
    }
    PriceChangeCount = 3;
    panel->m_Filter.InvalidateOffers();
    panel->Search(true);
    ASSERT_TRUE(PumpUntil([] { return MovieFilterGrid->m_RowCount == 3; })) << MovieFilterGrid->m_RowCount;
    Pump(5);
    for (auto [offer, title] : {std::pair<int, const char*>{1, "?\?-pack   Noir Box"}, {2, "3-pack   Trio"}}) {
        SCOPED_TRACE(title);
        int line = -1;
        for (int g = 0; g < MovieFilterGrid->m_RowCount; ++g)
            if (MovieFilterGrid->RowIdAt(g) == offer)
                line = g;
        ASSERT_GE(line, 0);
        ClickAt(MovieFilterGrid, PriceColumnX / 2,
                (line - MovieFilterGrid->m_FirstRow) * MovieFilterGrid->m_RowHeight + MovieFilterGrid->m_RowHeight / 2);
        ASSERT_TRUE(PumpUntil([] { return !Editors().empty(); })) << "no editor opened";
        EXPECT_EQ(Editor()->m_Mode, ViewStorePack);
        EXPECT_EQ(S(Editor()->m_Frame->GetTitle()), title);
        Editor()->m_Frame->Close(true);
        ASSERT_TRUE(PumpUntil([] { return Editors().empty(); }));
        // A click on the offer now selected opens its editor again (a few
        // pixels aside, so that the two clicks make no double click).
        ASSERT_EQ(MovieFilterGrid->m_Selection, line);
        ClickAt(MovieFilterGrid, PriceColumnX / 2 - 12,
                (line - MovieFilterGrid->m_FirstRow) * MovieFilterGrid->m_RowHeight + MovieFilterGrid->m_RowHeight / 2);
        ASSERT_TRUE(PumpUntil([] { return !Editors().empty(); })) << "a click on the selected offer opened nothing";
        EXPECT_EQ(S(Editor()->m_Frame->GetTitle()), title);
        Editor()->m_Frame->Close(true);
        ASSERT_TRUE(PumpUntil([] { return Editors().empty(); }));
    }
    // With the pointer resting on a video part, a key moves the selection
    // and opens nothing: only a click opens an offer.
    ASSERT_TRUE(MovieFilterGrid->m_HoverOverVideo);
    const int from = MovieFilterGrid->m_Selection;
    const int key = from + 1 < MovieFilterGrid->m_RowCount ? WXK_DOWN : WXK_UP;
    PressKey(key);
    ASSERT_TRUE(PumpUntil([from] { return MovieFilterGrid->m_Selection != from && ScrollRequestQueue.IsIdle(); }))
        << "the key moved no selection";
    EXPECT_TRUE(Editors().empty()) << "a key opened the offer under the pointer";
    PriceChanges = c4_View();
    PriceChangeCount = 0;
}

TEST_F(MediaEditorTest, f1_opens_the_help_page_and_f5_waits_for_the_picture_index)
{
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    Pump(5);
    CPanelMedia* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // The help page lies beside the site's own address, whatever slashes
    // the setting ends in.
    const wxString site = WebSiteAddress;
    for (const char* written :
         {"http://127.0.0.1:9/guide", "http://127.0.0.1:9/guide/", "http://127.0.0.1:9/guide//"}) {
        WebSiteAddress = written;
        m_OpenedAddresses.clear();
        editor->OnKeyUp(WXK_F1);
        ASSERT_EQ(m_OpenedAddresses.size(), 1u) << written;
        EXPECT_EQ(m_OpenedAddresses[0], "http://127.0.0.1:9/guide/help2.html") << written;
    }
    WebSiteAddress = site;
    ASSERT_NE(editor->m_Picture, nullptr);
    PictureIndexReady = false;
    const int state = editor->m_Picture->m_State;
    editor->OnKeyUp(WXK_F5);
    EXPECT_EQ(editor->m_Picture->m_State, state) << "F5 before the picture index does nothing";
    PictureIndexReady = true;
    editor->OnKeyUp(WXK_F5);
    EXPECT_TRUE(editor->m_Picture->m_State == CPicture::Downloading || editor->m_Picture->m_State == CPicture::NoPicture)
        << "F5 asks for the missing picture: state " << editor->m_Picture->m_State;
    // The picture come meanwhile, of another shape than the box: F5 shows
    // it, the box taking its shape at the box's height, the poster whole.
    CPicture* picture = editor->m_Picture;
    PictureQueue.Clear();
    const std::string path =
        std::string(GetPictureFileName(picture->m_IdText, picture->m_Kind, PictureSmall, wxString()).fn_str());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteFile(path, QuarteredJpeg(100, 150));
    const int height = picture->GetSize().GetHeight();
    ASSERT_GT(height, 20);
    editor->OnKeyUp(WXK_F5);
    EXPECT_EQ(picture->m_State, CPicture::SmallShown);
    EXPECT_EQ(picture->GetSize().GetWidth(), 100 * height / 150);
    EXPECT_EQ(picture->GetSize().GetHeight(), height);
    auto off = [picture] {
        const wxSize size = picture->GetSize();
        return QuartersOff(ScreenImage(picture, false), wxRect(1, 1, size.GetWidth() - 2, size.GetHeight() - 2));
    };
    EXPECT_TRUE(RunUntil([&off] { return off().empty(); }, 5)) << "F5 left the screen showing:" << off();
    std::filesystem::remove(path);
    PictureIndexReady = false;
    PictureQueue.Clear();
    editor->OnChar('x');
    EXPECT_EQ(editor->m_Mode, ViewStoreVideo) << "any other key does nothing";
}

} // namespace
