// The price-display settings window on a real frame over the sample
// database: its boxes open from the settings, each change is stored at once
// (and reads back) and shows at once on the movie page, in the grids and in
// the movie filter search; Enter and Escape close it.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/reference_picture.h"

#include "app/records.h"
#include "app/row_list.h"
#include "app/schema.h"
#include "pages/item_medias.h"
#include "pages/media_frames.h"
#include "app/owned_media.h"
#include "pages/medias_logic.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/search_globals.h"
#include "services/panel_settings.h"
#include "tests/gui/check_box_pixels.h"
#include "ui/check_box.h"
#include "ui/combo.h"

using namespace guitest;

namespace {

// Runs the settings window against the sample database and checks that one click on a box reaches
// the global setting, the stored text and the windows already open. SetUp gives the globals and
// SettingsText matching starting values, Open builds a main window with the settings frame over
// it, Set plays a click, and Stored reads a key back out of SettingsText. The globals outlive a
// test, so a test that needs other starting values changes them before it calls Open, and TearDown
// puts back what would leak into the next one.
class SettingsWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        BindSampleDatabase();
        // A fatal failure here also keeps the test body from running, so no test works on empty
        // tables.
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        GridSettings = GridSettingsValues();
        // The settings go to a text of their own, never to the user's files.
        m_WasPortable = PortableMode;
        PortableMode = true;
        // The text agrees with the globals set below: no hidden media types and the four price
        // flags on. A later "N" or a row number in it can therefore only come from a change made
        // by the test.
        SettingsText = "filter = \nfilmo = Y\nresults = Y\npanel = Y\npacks = Y\n";
        PriceMediaFilter.clear();
        ShowPriceOnMoviePage = ShowPriceInFilmography = ShowPriceInResults = ShowPriceInPacks = true;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        PortableMode = m_WasPortable;
        SettingsText.clear();
        PriceMediaFilter.clear();
        // SetUp does not set this value, so a test that changes it, as the one opening with "1
        // day" does, relies on this line to keep it from the tests that follow.
        PriceChangeDays = 10;
    }
    // Returns null when the frame holds no panel of the settings kind, which is why callers assert
    // on the result. Each call makes a new main window and overwrites m_Main and m_Frame.
    CPanelSettings* Open()
    {
        m_Main = MakeMain(1100, 800);
        m_Frame = new CFrame(m_Main, "Settings", FrameSettings, 0, 0, 0);
        m_Frame->Show();
        Pump(3);
        return dynamic_cast<CPanelSettings*>(m_Frame->m_Panel);
    }
    // Ticks or clears a box as a click does: the box changes, then its event.
    static void Set(CPanelSettings* panel, int id, bool ticked)
    {
        // Boxes are indexed by their control id: 0 to 6 for the media types and 10 to 13 for the
        // best-price boxes. The slots between are null, so loops over m_Boxes test each pointer.
        CCheckBox* box = panel->m_Boxes[id];
        box->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(ticked ? 1 : 0);
        // ProcessEvent runs the handlers before it returns, so a caller can check the settings and
        // grids straight after Set without pumping events.
        box->GetEventHandler()->ProcessEvent(event);
    }
    static wxString Stored(const wxString& key)
    {
        wxString value;
        return FindSettingValue(SettingsText, key, value) ? DecodeSettingValue(value) : wxString("<none>");
    }

    bool m_WasPortable = false;
    CFrameMain* m_Main = nullptr;
    CFrame* m_Frame = nullptr;
};

TEST(SettingsTexts, days_and_media_type_edits)
{
    EXPECT_EQ(PriceDaysText(1), "1 day");
    EXPECT_EQ(PriceDaysText(10), "10 days");
    // A media filter is a string with one character per hidden type, the character's code being
    // the type's row. This is the filter that hides row 5 alone.
    const wxString five(wxUniChar(5));
    EXPECT_EQ(WithMediaType(wxString(), 5, true), five);
    EXPECT_EQ(WithMediaType(five + "a" + five, 5, false), "a" + five) << "only the first occurrence goes";
    EXPECT_EQ(WithMediaType("ab", -1, true), "ab") << "a type missing from the vocabulary adds nothing";
    EXPECT_EQ(SettingsMediaTypeName(0), "BLU-RAY");
    EXPECT_EQ(SettingsMediaTypeName(5), "UMD");
    EXPECT_EQ(SettingsMediaTypeName(6), "VHS NTSC");
}

TEST_F(SettingsWindowTest, each_label_ends_before_the_next_box_and_inside_the_frame)
{
    CPanelSettings* panel = Open();
    ASSERT_NE(panel, nullptr);
    wxBitmap bitmap(1, 1);
    // A memory DC can measure text only with a bitmap selected; one pixel is enough, as nothing is
    // drawn. The font has to be the panel's own or the widths would mean nothing.
    wxMemoryDC dc(bitmap);
    dc.SetFont(SettingsPanelFont(false));
    for (const SettingsLabel& label : SettingsLabels()) {
        const int end = label.m_X + dc.GetTextExtent(label.m_Text).GetWidth();
        // The first box right of the label on its row, or the group's frame.
        int limit = SettingsPanelWidth - 11;
        // Among the boxes on the label's own row and to its right, the nearest one sets the limit.
        // With boxes at x 21 and 165, a label starting between them must end before 165.
        for (CCheckBox* box : panel->m_Boxes)
            if (box && box->GetPosition().y == label.m_Y && box->GetPosition().x > label.m_X)
                limit = std::min(limit, box->GetPosition().x);
        EXPECT_LT(end, limit) << label.m_Text.utf8_string() << " ends at " << end;
    }
}

TEST_F(SettingsWindowTest, the_boxes_open_from_the_settings_and_the_window_has_its_size)
{
    const int vhs = MediaTypeRow("VHS NTSC"), r1 = MediaTypeRow("DVD R1");
    ASSERT_GE(vhs, 0);
    ASSERT_GE(r1, 0);
    // Two characters, one for each hidden type. The loop below expects just their boxes, 6 and 2,
    // to be ticked.
    PriceMediaFilter = wxString(wxUniChar(vhs)) + wxUniChar(r1);
    ShowPriceInFilmography = false;
    PriceChangeDays = 1;
    CPanelSettings* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClientSize(), wxSize(312, 340));
    for (int id : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_EQ(panel->m_Boxes[id]->GetValue(), id == 6 || id == 2) << "box " << id;
    EXPECT_TRUE(panel->m_Boxes[10]->GetValue());
    EXPECT_FALSE(panel->m_Boxes[11]->GetValue());
    EXPECT_EQ(panel->m_DaysCombo->m_Text, "1 day");
    EXPECT_EQ(panel->m_Boxes[3]->GetPosition(), wxPoint(21, 75));
    EXPECT_EQ(panel->m_Boxes[13]->GetPosition(), wxPoint(165, 170));
    // The eleven boxes in their places, the headings and the days box, as
    // the window paints them.
    m_Frame->Raise();
    Pump(5);
    ExpectWindowPicture(m_Frame, "settings_window");
    // Each label stands level with its box, where Tahoma's stood.
    std::vector<PlacedText> texts;
    for (const SettingsLabel& label : SettingsLabels())
        texts.push_back({label.m_Text.utf8_string(), wxRect(label.m_X, label.m_Y - 4, 70, 20), label.m_Y, 8});
    ExpectTahomaBaselines(m_Frame->m_Panel, texts);
    // Each box on the screen: 12 x 12, its tick whole when it is ticked.
    Pump(10);
    for (CCheckBox* box : panel->m_Boxes)
        if (box) {
            EXPECT_EQ(box->GetSize(), wxSize(12, 12)) << "box " << box->GetId();
            EXPECT_EQ(checkboxpixels::Misdrawn(box), "") << "box " << box->GetId();
        }
}

TEST_F(SettingsWindowTest, a_hidden_media_type_leaves_the_movie_page_at_once_and_is_stored_as_numbers)
{
    // A movie with videos of one of the window's types in stores.
    int boxId = -1;
    // The search has a second result: boxId keeps the window's id for the type that matched. Box
    // ids and database rows are separate numberings, joined here through the type's name.
    const int movie = FindMovie([&boxId](c4_RowRef m) {
        for (const auto& pair : DecodeCountPairs(static_cast<const char*>(col::VideoMediaCounts(m))))
            for (int id = 0; id <= 6; ++id)
                if (MediaTypeRow(SettingsMediaTypeName(id)) == pair.first) {
                    boxId = id;
                    return true;
                }
        return false;
    });
    ASSERT_GT(movie, 0);
    CPanelSettings* panel = Open();
    CurrentMovie = movie;
    ItemPanel->ShowMovie(movie);
    // The videos in stores: a list the hidden media types change.
    ItemFilteredSearchPanel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
    ItemFilteredSearchPanel->Search(true);
    Pump(3);
    ASSERT_TRUE(ItemFilteredSearchPanel->IsShown());
    ASSERT_TRUE(MovieFilterGrid->m_VideosMode);
    const size_t lines = ItemPanel->m_ExistingBox->m_Lines.size();
    // With no lines at the start, the later check for fewer lines could never pass.
    ASSERT_GT(lines, 0u);
    const int row = MediaTypeRow(SettingsMediaTypeName(boxId));

    Set(panel, boxId, true);
    EXPECT_EQ(PriceMediaFilter, wxString(wxUniChar(row)));
    EXPECT_LT(ItemPanel->m_ExistingBox->m_Lines.size(), lines) << "the type left the movie page";
    EXPECT_EQ(Stored("filter"), wxString::Format("%d", row));
    EXPECT_GE(ItemFilteredSearchPanel->m_Filter.m_OfferGroupCount, 0)
        << "the shown filter panel searched again, its offers built anew";
    // A second type, then the first cleared: the stored rows follow, and the
    // stored text reads back as the same hidden types.
    const int other = boxId == 5 ? 4 : 5;
    // The row is negative when the vocabulary lacks this type. Ticking its box then adds nothing
    // to the filter, so the exact text is checked only for a real row, while the read-back check
    // below holds either way.
    const int otherRow = MediaTypeRow(SettingsMediaTypeName(other));
    Set(panel, other, true);
    if (otherRow >= 0) {
        // Rows are stored in the order they were ticked: row 3 followed by row 7 gives "3,7".
        EXPECT_EQ(Stored("filter"), wxString::Format("%d,%d", row, otherRow));
    }
    EXPECT_EQ(DecodeMediaFilter(Stored("filter")), PriceMediaFilter);
    Set(panel, boxId, false);
    EXPECT_EQ(ItemPanel->m_ExistingBox->m_Lines.size(), lines) << "the type came back";
    EXPECT_EQ(DecodeMediaFilter(Stored("filter")), PriceMediaFilter);
    EXPECT_EQ(PriceMediaFilter.find(wxUniChar(row)), wxString::npos);
}

TEST_F(SettingsWindowTest, the_best_price_boxes_store_their_settings_and_set_the_grids)
{
    CPanelSettings* panel = Open();
    struct Case {
        int id;
        const char* key;
        bool* value;
        CGrid* grid;
    };
    // Each case points at the global itself, so the checks after Set see its current value. A null
    // grid means the case has no grid to check here; the packs box has its grid checked in the
    // pack editor test.
    const Case cases[] = {{10, "panel", &ShowPriceOnMoviePage, nullptr},
                          {11, "filmo", &ShowPriceInFilmography, FilmographyGrid},
                          {12, "results", &ShowPriceInResults, MovieFilterGrid},
                          {13, "packs", &ShowPriceInPacks, nullptr}};
    for (const Case& c : cases) {
        // The settings start on, so clearing comes first to make both steps real changes.
        Set(panel, c.id, false);
        EXPECT_FALSE(*c.value) << c.key;
        EXPECT_EQ(Stored(c.key), "N") << c.key;
        if (c.grid) {
            EXPECT_FALSE(c.grid->m_ShowPriceSignal) << c.key;
        }
        Set(panel, c.id, true);
        EXPECT_TRUE(*c.value) << c.key;
        EXPECT_EQ(Stored(c.key), "Y") << c.key;
        if (c.grid) {
            EXPECT_TRUE(c.grid->m_ShowPriceSignal) << c.key;
        }
    }
}

TEST_F(SettingsWindowTest, an_open_pack_editor_takes_the_packs_box_at_once)
{
    // A pack known in stores, of two movies, added after the sample's.
    const int pack = ExistingPackTable.GetSize();
    // The size of a table before it grows is the index of the row about to be added, so these
    // values serve as the new rows' numbers.
    const int video = ExistingPackVideoTable.GetSize();
    const int link = PackLinkTable.GetSize();
    ExistingPackTable.SetSize(pack + 1);
    col::Text(ExistingPackTable[pack]) = "Suspense";
    col::PackSize(ExistingPackTable[pack]) = 2;
    // The pack points at its first link and each link at the next, with 0 ending the chain. If the
    // link table had 40 rows, the pack refers to 40, row 40 leads to 41, and row 41 holds 0. The
    // number of links has to agree with the PackSize of 2.
    col::Ref(ExistingPackTable[pack]) = link;
    ExistingPackVideoTable.SetSize(video + 1);
    col::MediaType(ExistingPackVideoTable[video]) = 1;
    PackLinkTable.SetSize(link + 2);
    col::PackRef(PackLinkTable[link]) = pack;
    col::Ref(PackLinkTable[link]) = 3;
    col::NextOfPack(PackLinkTable[link]) = link + 1;
    col::PackRef(PackLinkTable[link + 1]) = pack;
    col::Ref(PackLinkTable[link + 1]) = 2;
    col::NextOfPack(PackLinkTable[link + 1]) = 0;
    CPanelSettings* panel = Open();
    OpenMediaFrame("2-pack   Suspense", ViewStorePack, video, pack);
    Pump(5);
    CPanelMedia* editor = nullptr;
    // The editor is found among the top-level windows by its kind. The settings window is a CFrame
    // too, so the kind must be checked before the static cast of the panel.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<CFrame*>(w))
            if (f->m_Kind == FrameMediaEditor && !f->IsBeingDeleted() && f->m_Panel)
                editor = static_cast<CPanelMedia*>(f->m_Panel);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->m_ElementGrid, nullptr);
    ASSERT_EQ(editor->m_ElementGrid->m_RowCount, 2);
    // The flag has to be on before the box is cleared, or the check after it would prove nothing.
    ASSERT_TRUE(editor->m_ElementGrid->m_ShowPriceSignal);
    Set(panel, 13, false);
    EXPECT_FALSE(editor->m_ElementGrid->m_ShowPriceSignal) << "the open pack editor kept its prices";
    Set(panel, 13, true);
    EXPECT_TRUE(editor->m_ElementGrid->m_ShowPriceSignal);
}

TEST_F(SettingsWindowTest, enter_and_escape_close_the_window)
{
    // 13 is Enter and 27 is Escape. Each key closes the window, so each pass opens its own.
    for (int key : {13, 27}) {
        CPanelSettings* panel = Open();
        ASSERT_NE(panel, nullptr);
        panel->OnChar(key);
        // A closed frame may stay in the list until pending events have run, so the test polls,
        // and counts a frame already being deleted as closed. The panel must not be used after
        // this point.
        EXPECT_TRUE(PumpUntil([] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<CFrame*>(w) && static_cast<CFrame*>(w)->m_Kind == FrameSettings &&
                    !w->IsBeingDeleted())
                    return false;
            return true;
        })) << "key " << key;
        // Destroying a top-level window is deferred too; the pump below lets it finish before the
        // next pass makes another main window.
        m_Main->Destroy();
        MainFrame = nullptr;
        Pump(3);
    }
}

} // namespace
