// The person filter panel on the real main window: a value chosen in a
// filter combo with real clicks runs the search and changes the grid and the
// sentence; the profession shows its details; the "Person Search" menu's
// "Rated" sets the filters; a changed rating searches again. And the export
// frame its "Print List" button opens, driven by real clicks and keys, writing
// into a scratch Export folder with a fake desktop opener.
#include "tests/gui/gui_fixture.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/settings.h"
#include "platform/fake_platform.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_print_results.h"
#include "search/person_menu_links.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/context_menu.h"
#include "search/search_globals.h"

#include <wx/log.h>
#include <wx/uiaction.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace guitest;

namespace {

using Rows = std::vector<int>;

class PersonFilterPanelTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A fourth person; the name order runs Hitchcock (1), Kelly (2),
        // Novak (4), Stewart (3).
        PersonTable.SetSize(5);
        col::Text(PersonTable[4]) = "Novak, Kim";
        DatabasePersonCount = PersonTable.GetSize();
        PersonOrderChains.SetSize(5);
        col::Next(PersonOrderChains[0]) = 1;
        col::Next(PersonOrderChains[1]) = 2;
        col::Next(PersonOrderChains[2]) = 4;
        col::Next(PersonOrderChains[4]) = 3;
        col::Next(PersonOrderChains[3]) = 0;
        FillList(PersonsByName, PersonOrderChains, col::Next);
        // Professions: actors (row 0, no details) and directors (row 1,
        // details "second unit" and "co-director").
        ProfessionTable.SetSize(2);
        col::Text(ProfessionTable[0]) = "Actor";
        col::Text(ProfessionTable[1]) = "Director";
        ProfessionDetailTable.SetSize(2);
        c4_View actorDetails = col::Block(ProfessionDetailTable[0]);
        actorDetails.SetSize(1);
        c4_View details = col::Block(ProfessionDetailTable[1]);
        details.SetSize(3);
        col::Text(details[1]) = "Second Unit";
        col::Text(details[2]) = "Co-Director";
        ProfessionPersonLists.SetSize(2);
        List(0, {2, 4, 3});
        List(1, {1, 4});
        // Credits: Hitchcock directs, Novak co-directs and acts, Kelly and
        // Stewart act.
        CreditTable.SetSize(6);
        CreditChains.SetSize(6);
        Credit(1, 1, 1, 0);
        Credit(2, 4, 1, 2);
        Credit(3, 2, 0, 0);
        Credit(4, 3, 0, 0);
        Credit(5, 4, 0, 0);
        col::FirstCredit(PersonTable[1]) = 1;
        col::FirstCredit(PersonTable[4]) = 2;
        col::NextCreditOfPerson(CreditChains[2]) = 5;
        col::FirstCredit(PersonTable[2]) = 3;
        col::FirstCredit(PersonTable[3]) = 4;

        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        // Ratings: Hitchcock excellent, Kelly good, Novak awful.
        Rate(1, 1);
        Rate(2, 3);
        Rate(4, 7);
        LastPersonSearch = -1;
        TheMenuLinks = MenuLinks();
        ConnectPersonFilterMenuLinks();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        TheMenuLinks = MenuLinks();
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        wxLog::SetLogLevel(wxLOG_Max);
    }

    static void List(int profession, const Rows& persons)
    {
        c4_View block = col::Block(ProfessionPersonLists[profession]);
        block.SetSize(static_cast<int>(persons.size()));
        for (size_t i = 0; i < persons.size(); ++i)
            col::RowId(block[static_cast<int>(i)]) = persons[i];
    }
    static void Credit(int row, int person, int profession, int detail)
    {
        col::PersonRef(CreditTable[row]) = person;
        col::Profession(CreditTable[row]) = profession;
        col::ProfessionDetail(CreditTable[row]) = detail;
    }
    static void Rate(int person, int rating)
    {
        int record = col::RowId(PersonRecordIndex[person]);
        if (record == 0)
            record = AddCollectionPersonRow(person);
        col::FlagWord(PersonRecord(record)) = rating;
    }

    static Rows GridRows()
    {
        Rows rows;
        for (int i = 0; i < PersonFilterGrid->AvailableRows(); ++i)
            rows.push_back(PersonFilterGrid->RowIdAt(i));
        return rows;
    }
    static std::string Sentence() { return std::string(PersonFilteredSearchPanel->m_Sentence->m_Sentence.utf8_str()); }

    void MoveTo(const wxPoint& p)
    {
        guitest::MovePointer(p);
    }
    void ClickAt(const wxPoint& p)
    {
        MoveTo(p);
        guitest::Click();
    }
    // Opens the combo's list with a click and clicks the visible row.
    void Choose(CCombo* combo, int row)
    {
        ClickAt(guitest::OnScreen(combo, wxPoint(combo->GetClientSize().x / 2, 10)));
        ASSERT_TRUE(PumpUntil([combo] { return combo->m_PopDown->IsShownOnScreen(); })) << combo->m_Kind;
        ClickAt(guitest::OnScreen(combo->m_PopDown, wxPoint(20, row * PopDownRowHeight + 8)));
        ASSERT_TRUE(PumpUntil([combo] { return !combo->m_PopDown->IsShown() && ActiveCombo == nullptr; }));
        Pump(5); // the owner hears of the change from the event loop
    }

    CPanelPersonFilteredSearch* ShowPanel()
    {
        CFrameMain* main = MakeMain();
        main->Raise();
        CPanelPersonFilteredSearch* panel = PersonFilteredSearchPanel;
        panel->Search(true);
        Pump(10);
        MoveTo(guitest::OnScreen(panel, wxPoint(panel->GetClientSize().x / 2, 150)));
        return panel;
    }

    testsupport::TempDir m_Dir;
    wxUIActionSimulator m_Sim;
};

TEST_F(PersonFilterPanelTest, a_rating_chosen_in_its_combo_changes_the_grid_and_the_sentence)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    ASSERT_TRUE(panel->IsShownOnScreen());
    EXPECT_EQ(LastPersonSearch, 1);
    EXPECT_EQ(PersonFilterGrid->m_BoundList, &PersonsByName) << "no filter: the whole list, bound as it fills";
    EXPECT_EQ(GridRows(), (Rows{1, 2, 4, 3}));
    EXPECT_EQ(Sentence(), "There are 4 persons");

    // Visible row 1 is "rated": the rated persons, best first.
    Choose(panel->m_RatingCombo, 1);
    EXPECT_EQ(panel->m_RatingCombo->Value(), 1);
    EXPECT_EQ(GridRows(), (Rows{1, 2, 4}));
    EXPECT_EQ(Sentence(), "You've rated 3 persons");
    EXPECT_TRUE(PersonFilterGrid->IsShown());

    // "positively rated" (row 2) keeps "excellent" to "good".
    Choose(panel->m_RatingCombo, 2);
    EXPECT_EQ(GridRows(), (Rows{1, 2}));
    EXPECT_EQ(Sentence(), "You've positively rated 2 persons");

    // "excellent" (row 4): Hitchcock alone.
    Choose(panel->m_RatingCombo, 4);
    EXPECT_EQ(GridRows(), (Rows{1}));
    EXPECT_EQ(Sentence(), "There is 1 excellent person");

    // Nobody has died: the grid and its bar are hidden.
    Choose(panel->m_AgeCombo, 1);
    EXPECT_EQ(PersonFilterGrid->m_RowCount, 0);
    EXPECT_FALSE(PersonFilterGrid->IsShown());
    EXPECT_FALSE(panel->m_Controls->IsShown());
    EXPECT_EQ(Sentence(), "There isn't any excellent deceased person");
    Choose(panel->m_AgeCombo, 0);

    // Back to "- rated or not -" (the pinned row 0): everybody again.
    Choose(panel->m_RatingCombo, 0);
    EXPECT_EQ(PersonFilterGrid->m_BoundList, &PersonsByName);
    EXPECT_TRUE(PersonFilterGrid->IsShown());
    EXPECT_EQ(Sentence(), "There are 4 persons");
}

TEST_F(PersonFilterPanelTest, a_profession_shows_its_details_and_a_detail_narrows_the_list)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    EXPECT_FALSE(panel->m_DetailCombo->IsShown());

    // Actors have no details: the detail filter stays hidden.
    Choose(panel->m_ProfessionCombo, 1);
    EXPECT_EQ(GridRows(), (Rows{2, 4, 3})) << "the profession's stored order";
    EXPECT_FALSE(panel->m_DetailCombo->IsShown());
    EXPECT_EQ(Sentence(), "There are 3 actors");

    Choose(panel->m_ProfessionCombo, 2);
    EXPECT_EQ(GridRows(), (Rows{1, 4}));
    ASSERT_TRUE(panel->m_DetailCombo->IsShown());
    EXPECT_EQ(panel->FilterBoxes().size(), 4u) << "Tab reaches the detail filter once it is shown";

    Choose(panel->m_DetailCombo, 2);
    EXPECT_EQ(GridRows(), (Rows{4})) << "Novak co-directs";
    EXPECT_EQ(Sentence(), "There is 1 co-director");

    // A rating set too: the rated persons, then the profession and detail.
    Choose(panel->m_RatingCombo, 1);
    EXPECT_EQ(GridRows(), (Rows{4}));
    // Another profession sets the detail back and hides it.
    Choose(panel->m_ProfessionCombo, 1);
    EXPECT_FALSE(panel->m_DetailCombo->IsShown());
    EXPECT_EQ(panel->m_DetailCombo->Value(), 0);
    EXPECT_EQ(GridRows(), (Rows{2, 4})) << "rated actors, best first";
}

TEST_F(PersonFilterPanelTest, the_person_search_menus_rated_row_sets_the_filters_and_searches)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    Choose(panel->m_ProfessionCombo, 2);
    Choose(panel->m_DetailCombo, 1);
    Choose(panel->m_AgeCombo, 1);
    ASSERT_TRUE(panel->m_DetailCombo->IsShown());

    CFrameMain* main = TheFrameMain();
    CButton* tab = main->m_TabButtons[ButtonTabPersonSearch];
    MoveTo(guitest::OnScreen(tab, wxPoint(10, 10)));
    guitest::PressButton();
    m_Sim.MouseUp();
    ASSERT_TRUE(PumpUntil([] { return ContextMenu->IsShownOnScreen(); }));
    Pump(5);
    CContextMenu* menu = ContextMenu;
    MoveTo(guitest::OnScreen(menu, wxPoint(40, 1 + menu->m_ScrollOffset + menu->m_RowHeight + menu->m_RowHeight / 2)));
    guitest::PressButton();
    m_Sim.MouseUp();
    ASSERT_TRUE(PumpUntil([] { return !ContextMenu->IsShown(); }));
    Pump(5);

    EXPECT_EQ(panel->m_RatingCombo->Value(), 1);
    EXPECT_EQ(std::string(panel->m_RatingCombo->m_Text.utf8_str()), "rated");
    EXPECT_EQ(panel->m_AgeCombo->Value(), 0);
    EXPECT_EQ(panel->m_ProfessionCombo->Value(), 0);
    EXPECT_EQ(panel->m_DetailCombo->Value(), 0);
    EXPECT_FALSE(panel->m_DetailCombo->IsShown());
    EXPECT_EQ(GridRows(), (Rows{1, 2, 4})) << "every rated person, not only the positively rated";
}

TEST_F(PersonFilterPanelTest, a_changed_rating_searches_a_rated_list_again)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    Choose(panel->m_RatingCombo, 1);
    ASSERT_EQ(GridRows(), (Rows{1, 2, 4}));
    // The person page rates Stewart "very good".
    Rate(3, 2);
    EXPECT_TRUE(panel->PersonRatingChanged());
    EXPECT_EQ(GridRows(), (Rows{1, 3, 2, 4}));
    EXPECT_EQ(Sentence(), "You've rated 4 persons");

    // With no rating filter the page only redraws the person.
    Choose(panel->m_RatingCombo, 0);
    EXPECT_FALSE(panel->PersonRatingChanged());
}

// ---- The export frame ------------------------------------------------------------

class PrintResultsTest : public PersonFilterPanelTest {
protected:
    void SetUp() override
    {
        PersonFilterPanelTest::SetUp();
        // Portable mode: the "print" setting stays in memory.
        m_SavedPortable = PortableMode;
        m_SavedSettings = SettingsText;
        m_SavedName = ExportFileName;
        PortableMode = true;
        SettingsText = "mode = 0\nprint = list\n";
        ExportFileName = "list";
    }
    void TearDown() override
    {
        PersonFilterPanelTest::TearDown();
        PortableMode = m_SavedPortable;
        SettingsText = m_SavedSettings;
        ExportFileName = m_SavedName;
    }

    // The export panel of the one open export frame.
    static CPanelPrintResults* ExportPanel()
    {
        std::vector<CFrame*> frames = FramesTitled("Choose file name and type");
        return frames.size() == 1 ? dynamic_cast<CPanelPrintResults*>(frames[0]->m_Panel) : nullptr;
    }
    // Clicks "Print List" and waits for the frame.
    CPanelPrintResults* ClickPrintList(CPanelPersonFilteredSearch* panel)
    {
        ClickAt(guitest::OnScreen(panel->m_PrintList, wxPoint(10, 10)));
        if (!PumpUntil([] { return ExportPanel() && ExportPanel()->IsShownOnScreen(); }))
            return nullptr;
        CPanelPrintResults* exporter = ExportPanel();
        RaiseAndPoint(exporter);
        return exporter;
    }
    // Without a window manager a new frame is not given the keyboard: the
    // test raises it, as a window manager would, and the keys follow the
    // pointer onto it.
    void RaiseAndPoint(CPanelPrintResults* exporter)
    {
        exporter->m_Frame->Raise();
        MoveTo(guitest::OnScreen(exporter, wxPoint(160, 80)));
        Pump(10);
    }
    void Type(const std::string& keys)
    {
        for (char k : keys) {
            guitest::PressKey(static_cast<unsigned char>(k));
        }
    }
    void Key(int keyCode)
    {
        guitest::PressKey(keyCode);
    }
    void ClickCentre(wxWindow* w) { ClickAt(guitest::OnScreen(w, wxPoint(w->GetSize().x / 2, w->GetSize().y / 2))); }
    bool ExportClosed() { return PumpUntil([] { return ExportPanel() == nullptr; }); }

    std::string ExportPath(const std::string& name) const { return m_Dir.path() + "/Export/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    CFakePlatformScope m_Fake;
    bool m_SavedPortable = false;
    wxString m_SavedSettings, m_SavedName;
};

const char* const kRatedListText = "You've rated 3 persons\n"
                                   "\nexcellent\n   Hitchcock, Alfred\n"
                                   "\ngood\n   Kelly, Grace\n"
                                   "\nawful\n   Novak, Kim";

TEST_F(PrintResultsTest, a_typed_name_and_ok_write_the_list_as_a_text_file_and_open_it)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    Choose(panel->m_RatingCombo, 1);
    CPanelPrintResults* exporter = ClickPrintList(panel);
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->m_ListKind, PrintPersonList);
    // 120 high, and as wide as the folder's name needs: 320 at least, the
    // name box 100 wide with 10 to spare after the name.
    EXPECT_EQ(exporter->GetClientSize(), wxSize(exporter->m_FileNameX + 110, 120));
    EXPECT_GE(exporter->GetClientSize().x, 320);
    EXPECT_EQ(exporter->m_FileName->GetPosition(), wxPoint(exporter->m_FileNameX, 20));
    EXPECT_EQ(std::string(exporter->m_FileName->m_Text.utf8_str()), "list") << "the last name used";
    EXPECT_TRUE(exporter->TextFileChosen());
    EXPECT_TRUE(exporter->OkHighlighted());
    EXPECT_FALSE(MainFrame.load()->IsEnabled()) << "the other windows wait for the frame";

    // The first key replaces the whole name.
    Type("cast");
    EXPECT_EQ(std::string(exporter->m_FileName->m_Text.utf8_str()), "cast");
    ClickCentre(exporter->m_Ok);
    ASSERT_TRUE(ExportClosed());

    EXPECT_EQ(Read(ExportPath("cast.txt")), kRatedListText);
    ASSERT_EQ(m_Fake->m_Opened.size(), 1u);
    EXPECT_EQ(std::string(m_Fake->m_Opened[0].utf8_str()), ExportPath("cast.txt"));
    EXPECT_EQ(std::string(ExportFileName.utf8_str()), "cast");
    EXPECT_NE(SettingsText.Find("\nprint = cast\n"), wxNOT_FOUND) << SettingsText;
    EXPECT_TRUE(MainFrame.load()->IsEnabled());
}

TEST_F(PrintResultsTest, the_notes_box_writes_notes_and_opens_their_folder)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    Choose(panel->m_RatingCombo, 1);
    CPanelPrintResults* exporter = ClickPrintList(panel);
    ASSERT_NE(exporter, nullptr);
    // The boxes are a pair of choices: a click on the ticked one switches.
    ClickCentre(exporter->m_NotesBox);
    EXPECT_FALSE(exporter->TextFileChosen());
    EXPECT_FALSE(exporter->m_TxtBox->GetValue());
    ClickCentre(exporter->m_NotesBox);
    EXPECT_TRUE(exporter->TextFileChosen());
    EXPECT_FALSE(exporter->m_NotesBox->GetValue());
    ClickCentre(exporter->m_TxtBox);
    EXPECT_FALSE(exporter->TextFileChosen());
    EXPECT_TRUE(exporter->m_NotesBox->GetValue());

    MoveTo(guitest::OnScreen(exporter, wxPoint(160, 80)));
    Key(WXK_RETURN); // OK is highlighted
    ASSERT_TRUE(ExportClosed());
    EXPECT_EQ(Read(ExportPath("list000")), kRatedListText) << "a short list is one note without links";
    EXPECT_FALSE(Exists(ExportPath("list001")));
    EXPECT_FALSE(Exists(ExportPath("list.txt")));
    ASSERT_EQ(m_Fake->m_Opened.size(), 1u);
    EXPECT_EQ(std::string(m_Fake->m_Opened[0].utf8_str()), m_Dir.path() + "/Export");
}

TEST_F(PrintResultsTest, tab_then_enter_cancels_and_escape_closes_without_writing)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    CPanelPrintResults* exporter = ClickPrintList(panel);
    ASSERT_NE(exporter, nullptr);
    Type("x");
    Key(WXK_TAB);
    EXPECT_FALSE(exporter->OkHighlighted());
    Key(WXK_RETURN);
    ASSERT_TRUE(ExportClosed());

    exporter = ClickPrintList(panel);
    ASSERT_NE(exporter, nullptr);
    Key(WXK_ESCAPE);
    ASSERT_TRUE(ExportClosed());
    EXPECT_FALSE(Exists(ExportPath("x.txt")));
    EXPECT_FALSE(Exists(ExportPath("list.txt")));
    EXPECT_TRUE(m_Fake->m_Opened.empty());
    EXPECT_EQ(std::string(ExportFileName.utf8_str()), "list") << "a cancelled name is not kept";
}

TEST_F(PrintResultsTest, a_name_that_cannot_be_a_file_is_reported_and_nothing_opens)
{
    CPanelPersonFilteredSearch* panel = ShowPanel();
    CPanelPrintResults* exporter = ClickPrintList(panel);
    ASSERT_NE(exporter, nullptr);
    Type("../cast");
    ClickCentre(exporter->m_Ok);
    ASSERT_TRUE(ExportClosed());
    ASSERT_TRUE(PumpUntil([] { return FramesTitled("The list could not be exported").size() == 1; }));
    EXPECT_TRUE(m_Fake->m_Opened.empty());
    EXPECT_FALSE(Exists(m_Dir.path() + "/cast.txt"));
    EXPECT_EQ(std::string(ExportFileName.utf8_str()), "../cast") << "the typed name is kept even so";
}

TEST_F(PrintResultsTest, the_movie_list_is_written_from_the_movie_filter_panel)
{
    OrderSmallDatabaseMovies();
    ShowPanel();
    // The Birds is wished: the wished list of the movie filter panel.
    const int record = AddCollectionItemRow(3);
    col::FlagWord(MovieRecord(record)) = 8;
    ItemFilteredSearchPanel->SetStatusFilter(StatusWished, "wished", true);
    ItemFilteredSearchPanel->Search(true);
    Pump(5);
    ASSERT_EQ(MovieFilterGrid->AvailableRows(), 1);

    OpenPrintResults(PrintMovieList);
    ASSERT_TRUE(PumpUntil([] { return ExportPanel() && ExportPanel()->IsShownOnScreen(); }));
    RaiseAndPoint(ExportPanel());
    Key(WXK_RETURN);
    ASSERT_TRUE(ExportClosed());
    const std::string sentence(ItemFilteredSearchPanel->m_Sentence->m_Sentence.utf8_str());
    EXPECT_EQ(Read(ExportPath("list.txt")), sentence + "\n\nBirds, (The) (1963)");
}

} // namespace
