// The pages' actions on the real windows over the sample database: rating
// clicks on the person and movie pages with the counters and the saved
// collection, a loan through the "Loan to" dialog and its return through the
// "Returned Loan" message, the person page with its filmography in every
// order, and a video file linked and played through a fake desktop program.
#include "tests/gui/gui_fixture.h"
#include "tests/gui/busiest_person.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/textkeys.h"
#include "pages/filmography_logic.h"
#include "pages/icon.h"
#include "pages/panel_item.h"
#include "pages/panel_new_loan.h"
#include "pages/panel_person.h"
#include "pages/video_files.h"
#include "pages/web_links_logic.h"
#include "platform/fake_platform.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "ui/context_menu.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "app/valuelists.h"
#include "search/grid_controls.h"
#include "tests/support/test_support.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/message_panel.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace guitest;

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The pixels an icon paints now.
wxImage Painted(CIcon* icon)
{
    wxBitmap bitmap(icon->m_Width, icon->m_Height);
    {
        wxMemoryDC dc(bitmap);
        icon->Draw(dc);
    }
    return bitmap.ConvertToImage();
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           memcmp(a.GetData(), b.GetData(), (size_t)a.GetWidth() * a.GetHeight() * 3) == 0;
}

class ActionsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        BindSampleDatabase();
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleDatabasePath();
        DatabaseMovieCount = MovieTable.GetSize();
        DatabasePersonCount = PersonTable.GetSize();

        const std::string root = m_Dir.path() + "/";
        ProgramPaths::Init(root, root);
        ProgramFolder = root;
        PortableMode = true;
        SettingsText = "scan = " + root + "\n";
        LastScanFolder = root;
        CollectionPath = root + "MyReelkeeping.reel";
        WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
        ASSERT_EQ(OpenCollection(), CollectionOpenResult::Created);
        ASSERT_EQ(SaveCollection(), SaveResult::Saved);
        m_Movie = FindMovie("Casablanca", 1942);
        ASSERT_GT(m_Movie, 0);
        CurrentMovie = m_Movie;
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        WorkingCopy = c4_Storage();
        PortableMode = false;
        ProgramFolder.clear();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        CollectionChanged = false;
        SetLoanStore(wxString(), 0);
        SetClock(nullptr);
    }

    static int FindMovie(const char* title, int year)
    {
        for (int r = 1; r < MovieTable.GetSize(); ++r)
            if (col::Year(MovieTable[r]) == year && std::string((const char*)col::Title(MovieTable[r])) == title)
                return r;
        return 0;
    }

    // The movie page's icon of that kind; the header places its own, and a
    // page without one gets it here where the header would put it.
    CIcon* MovieIcon(int kind, int x, int y)
    {
        // The page shows the test's movie: its header places the icons.
        ItemPanel->ShowMovie(CurrentMovie);
        Pump(3);
        CIcon* icon = FindIcon(ItemPanel, kind);
        if (!icon) {
            icon = new CIcon(ItemPanel, kind);
            icon->Place(x, y, 0, 0);
            icon->Show();
            icon->Raise();
            Pump(3);
        }
        return icon;
    }

    // Reopens the collection file that the last save wrote, as the next
    // start would, and gives the flag word stored for the movie.
    int ReopenedFlagWord(int movie)
    {
        WorkingCopy = c4_Storage();
        EXPECT_EQ(OpenCollection(), CollectionOpenResult::Opened);
        return MovieFlagWord(movie);
    }

    void ExpectCountersMatchRecount(const char* after)
    {
        EXPECT_TRUE(CurrentCounts() == RecountCollection()) << after;
    }

    static CFrame* TopFrameTitled(const wxString& title)
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<CFrame*>(w); frame && frame->GetTitle() == title && !w->IsBeingDeleted())
                return frame;
        return nullptr;
    }

    testsupport::TempDir m_Dir;
    int m_Movie = 0;
};

TEST_F(ActionsTest, a_rating_click_on_the_movie_page_changes_icon_counters_and_saved_collection)
{
    MakeMain(1000, 760);
    CIcon* rating = MovieIcon(IconKindMovieRating, 200, 60);
    rating->m_Dimmed = false;
    const wxImage before = Painted(rating);

    // The icon's sixth mark is "excellent" (x = 126 to 143).
    ClickAt(rating, 130, 12);
    ASSERT_TRUE(PumpUntil([&] { return rating->m_Value == 6; }));
    EXPECT_FALSE(SameImage(before, Painted(rating))) << "the icon shows the rating";
    EXPECT_EQ(RatedMovieCount, 1);
    EXPECT_EQ(MovieFlagWord(m_Movie), 1);
    ExpectCountersMatchRecount("rated");
    EXPECT_EQ(rating->GetToolTipText(), "\"excellent\" (click to un-rate)");

    // The right button does what the left does: the same mark un-rates.
    wxUIActionSimulator sim;
    guitest::MovePointer(guitest::OnScreen(rating, wxPoint(131, 12)));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return rating->m_Value == IconNone; }));
    EXPECT_EQ(RatedMovieCount, 0);
    EXPECT_EQ(MovieFlagWord(m_Movie), 0);

    // "good" (the fourth mark), then the file is reopened.
    ClickAt(rating, 90, 12);
    ASSERT_TRUE(PumpUntil([&] { return rating->m_Value == 4; }));
    EXPECT_EQ(RatedMovieCount, 1);
    EXPECT_EQ(ReopenedFlagWord(m_Movie), 3);
    EXPECT_EQ(RatedMovieCount, 1) << "counted again at the reopening";
}

TEST_F(ActionsTest, the_wish_mark_goes_wished_ordered_and_off_with_the_counters)
{
    MakeMain(1000, 760);
    CIcon* mark = MovieIcon(IconKindMark, 360, 60);
    ClickAt(mark, 10, 12);
    ASSERT_TRUE(PumpUntil([&] { return mark->m_Value == IconValueWished; }));
    EXPECT_EQ(WishedMovieCount, 1);
    ClickAt(mark, 40, 12);
    ASSERT_TRUE(PumpUntil([&] { return mark->m_Value == IconValueOrdered; }));
    EXPECT_EQ(WishedMovieCount, 0);
    EXPECT_EQ(OrderedMovieCount, 1);
    ExpectCountersMatchRecount("ordered");
    ClickAt(mark, 40, 12);
    ASSERT_TRUE(PumpUntil([&] { return mark->m_Value == IconNone; }));
    EXPECT_EQ(OrderedMovieCount, 0);
    EXPECT_EQ(CollectionMovieCount, 1) << "the emptied record is gone";
    EXPECT_EQ(ReopenedFlagWord(m_Movie), 0);
}

TEST_F(ActionsTest, a_loan_through_the_dialog_and_its_return_through_the_message)
{
    // The movie must be owned to be lent.
    CEditedRecord owned;
    owned.m_StoreMode = kStoreNewVideo;
    owned.m_MediaTypeText = "DVD R1";
    owned.m_DiscCount = 1;
    CEditedElement element;
    element.m_Ref = m_Movie;
    owned.m_Elements = {element};
    owned.m_OpeningElements = {element};
    ASSERT_TRUE(SaveVideoRecord(owned));
    ASSERT_EQ(SaveCollection(), SaveResult::Saved);

    MakeMain(1000, 760);
    CIcon* loan = MovieIcon(IconKindLoan, 420, 60);
    loan->m_Value = IconNone;
    // The loan is dated by the clock: 7 March 2011.
    struct March7 : IClock {
        void Today(int& y, int& m, int& d) const override { y = 2011, m = 3, d = 7; }
    };
    SetClock(std::make_unique<March7>());

    ClickAt(loan, 10, 10);
    CFrame* dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = TopFrameTitled("Loan to")) != nullptr && dialog->IsShown(); }));
    auto* panel = dynamic_cast<CPanelNewLoan*>(dialog->m_Panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog->GetClientSize(), wxSize(292, 107));
    // The borrower box is the free-text combo, editing from the start.
    CCombo* box = panel->m_BorrowerBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_Kind, ComboFreeText);
    EXPECT_EQ(box->GetRect(), wxRect(10, 25, 272, 22));
    EXPECT_TRUE(box->IsEditing());
    EXPECT_EQ(ActiveCombo, nullptr) << "a free-text combo is never the active combo";

    // A blank borrower is refused and the dialog stays.
    for (int key : {' ', ' '})
        panel->OnChar(key);
    ClickAt(panel->m_LoanButton, 10, 10);
    EXPECT_TRUE(TopFrameTitled("Loan to"));
    EXPECT_EQ(LoanedMovieCount, 0);

    for (const char c : std::string("Ann\x01 Lee  "))
        panel->OnChar(c);
    EXPECT_EQ(box->m_Text, "  ann lee  ") << "typed in lower case, the control character refused";
    EXPECT_EQ(box->m_CaretX, box->GetTextExtent(box->m_Text).x + 4) << "the caret follows the text";
    // Tab twice brings the highlight back to "Loan"; Enter lends.
    panel->OnChar(9);
    EXPECT_EQ(panel->HighlightedButton(), 11);
    panel->OnChar(9);
    EXPECT_EQ(panel->HighlightedButton(), 10);
    panel->OnChar(13);
    ASSERT_TRUE(PumpUntil([&] { return TopFrameTitled("Loan to") == nullptr; }));
    EXPECT_FALSE(ComboCaretTimer().IsRunning()) << "the caret stops with the dialog";
    EXPECT_EQ(loan->m_Value, IconValueLoaned);
    EXPECT_EQ(LoanedMovieCount, 1);
    const int record = col::RowId(MovieRecordIndex[m_Movie]);
    EXPECT_EQ(std::string((const char*)col::LoanBorrower(MovieRecord(record))), "ann lee")
        << "trimmed, and lower case as every combo's typed text";
    EXPECT_EQ(col::LoanDate(MovieRecord(record)), 2011 * 372 + 2 * 31 + 7) << "year, month and day of the clock";
    // The click held the icon's tooltip back; once the pointer has left the
    // icon, it tells of the loan. (The toolkit tells of no leave for the
    // pointer that rested on the icon while the dialog held the window: the
    // pointer comes back onto it first, as a hand does.)
    EXPECT_TRUE(loan->m_ToolTipHeld);
    for (const wxPoint& at : {wxPoint(10, -15), wxPoint(10, 10), wxPoint(10, -15)})
        guitest::MovePointer(guitest::OnScreen(loan, at));
    ASSERT_TRUE(PumpUntil([&] { return !loan->m_ToolTipHeld; }));
    EXPECT_TRUE(loan->GetToolTipText().StartsWith("Loaned to ann lee\r\nsince MAR 7, 2011\r\n"))
        << loan->GetToolTipText();
    ExpectCountersMatchRecount("lent");

    // The return: the loan icon opens the message, its confirmation ends the loan.
    ClickAt(loan, 10, 10);
    CFrame* message = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (message = TopFrameTitled("Returned Loan")) != nullptr; }));
    auto* confirm = dynamic_cast<CPanelMessage*>(message->m_Panel);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->m_Button10, nullptr);
    ClickAt(confirm->m_Button10, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return TopFrameTitled("Returned Loan") == nullptr; }));
    EXPECT_EQ(loan->m_Value, IconNone);
    EXPECT_EQ(LoanedMovieCount, 0);
    EXPECT_FALSE(FlagIsLoaned(MovieFlagWord(m_Movie)));
    EXPECT_EQ(std::string((const char*)col::LoanBorrower(MovieRecord(record))), "ann lee")
        << "the last borrower stays in the record";
    ExpectCountersMatchRecount("returned");
    EXPECT_EQ(ReopenedFlagWord(m_Movie), 0);
}

TEST_F(ActionsTest, the_loan_icon_of_a_movie_not_owned_opens_nothing)
{
    MakeMain(1000, 760);
    CIcon* loan = MovieIcon(IconKindLoan, 420, 60);
    loan->m_Value = IconLoanImpossible;
    const size_t frames = wxTopLevelWindows.size();
    ClickAt(loan, 10, 10);
    Pump(10);
    EXPECT_EQ(wxTopLevelWindows.size(), frames);
    EXPECT_EQ(LoanedMovieCount, 0);
}

TEST_F(ActionsTest, the_person_page_shows_the_person_and_stores_the_rating)
{
    // The sample's person with the longest filmography.
    const int person = BusiestPerson();
    const size_t longest = PersonCredits(person).size();
    ASSERT_GT(longest, 10u);
    CurrentPerson = person;
    MakeMain(1000, 760);
    RestorePersonPanel();
    PersonPanel->ShowPerson(person);
    Pump(10);
    EXPECT_EQ(PersonPanel->m_TitleLine, latin1::ToWx((const char*)col::Text(PersonTable[person])));
    EXPECT_EQ(FilmographyGrid->m_RowCount, (int)longest);
    EXPECT_TRUE(FilmographyGrid->IsShown());

    // Every order lists every credit once; Title puts the titles in order.
    for (int order : {SortTitle, SortYear, SortProfession, SortPopularity, SortImdbRating, SortPersonalRating}) {
        PersonPanel->m_Controls->m_OrderBox->SetOrder(order);
        PersonPanel->Fill();
        std::multiset<int> movies, listed;
        for (const FilmographyCredit& c : PersonPanel->m_FilmographyRows)
            movies.insert(c.m_Movie);
        for (int i = 0; i < PersonPanel->m_FilmographyView.GetSize(); ++i)
            listed.insert(col::RowId(PersonPanel->m_FilmographyView[i]));
        EXPECT_EQ(movies, listed) << order;
    }

    // The pointer over an icon lights the icons, leaving the header dims them.
    CIcon* rating = PersonPanel->m_RatingIcon;
    wxUIActionSimulator sim;
    guitest::MovePointer(guitest::OnScreen(PersonPanel, wxPoint(PersonPanel->m_Width / 2, PersonPanel->m_Height - 5)));
    PersonPanel->DimHeaderIcons();
    ASSERT_TRUE(rating->m_Dimmed);
    sim.MouseMove(guitest::OnScreen(rating, wxPoint(50, 12)));
    ASSERT_TRUE(PumpUntil([&] { return !rating->m_Dimmed && rating->m_Hover == 2; }));
    EXPECT_FALSE(PersonPanel->m_ImdbIcon->m_Dimmed);
    EXPECT_EQ(rating->GetToolTipText(), "click to rate \"bad\"");
    sim.MouseMove(guitest::OnScreen(PersonPanel, wxPoint(PersonPanel->m_Width / 2, PersonPanel->m_Height - 5)));
    ASSERT_TRUE(PumpUntil([&] { return rating->m_Dimmed && rating->m_Hover == IconNone; }));

    // A rating click.
    ClickAt(rating, 10, 12);
    ASSERT_TRUE(PumpUntil([&] { return rating->m_Value == 0; }));
    EXPECT_EQ(RatedPersonCount, 1);
    EXPECT_NE(CurrentPersonRecord, 0);
    WorkingCopy = c4_Storage();
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    EXPECT_EQ(PersonRatingValue(person), 0) << "\"awful\" in the saved collection";
    EXPECT_EQ(RatedPersonCount, 1);

    // A row beyond the database shows a person all the same.
    PersonPanel->ShowPerson(PersonTable.GetSize() + 50);
    EXPECT_TRUE(InRange(CurrentPerson, PersonTable.GetSize()));
    PersonPanel->ShowPerson(-4);
    EXPECT_TRUE(InRange(CurrentPerson, PersonTable.GetSize()));
}

TEST_F(ActionsTest, a_persons_new_rating_re_sorts_a_cast_ordered_by_rating_and_redraws_any_other)
{
    MakeMain(1000, 760);
    RestorePersonPanel();
    ItemPanel->ShowMovie(m_Movie);
    Pump(5);
    ASSERT_GT(CastGrid->m_RowCount, 3);
    auto castPerson = [](int row) { return (int)col::RowId(ItemPanel->m_CastView[row]); };
    auto rateShownPerson = [](int value) {
        PersonPanel->m_RatingIcon->m_Value = value;
        PersonPanel->UpdatePersonRating();
        Pump(3);
    };

    // Ordered by profession the cast stays in the database's order.
    CastGrid->m_Controls->m_OrderBox->SetOrder(SortProfession);
    ItemPanel->OrderCast();
    const int third = castPerson(2);
    PersonPanel->ShowPerson(third);
    rateShownPerson(6);
    EXPECT_EQ(castPerson(2), third) << "not re-sorted by profession";

    // Ordered by the personal rating: the rated person comes first, and
    // leaves the top again once not rated.
    CastGrid->m_Controls->m_OrderBox->SetOrder(SortPersonalRating);
    ItemPanel->OrderCast();
    ASSERT_EQ(castPerson(0), third);
    const int fourth = ItemPanel->m_CastRows.GetSize() > 3 ? (int)col::RowId(ItemPanel->m_CastRows[3]) : 0;
    ASSERT_NE(fourth, third);
    CastGrid->m_FirstRow = 1;
    PersonPanel->ShowPerson(fourth);
    ASSERT_EQ(castPerson(3), fourth);
    rateShownPerson(5);
    EXPECT_EQ(castPerson(0), third) << "\"excellent\" before \"very good\"";
    EXPECT_EQ(castPerson(1), fourth);
    EXPECT_EQ(CastGrid->m_FirstRow, 0) << "the re-sorted cast is shown from its top";
    PersonPanel->ShowPerson(third);
    rateShownPerson(IconNone);
    EXPECT_EQ(castPerson(0), fourth);
    EXPECT_NE(castPerson(1), third) << "not rated: among the others";
    EXPECT_EQ(RatedPersonCount, 1);
    WorkingCopy = c4_Storage();
    ASSERT_EQ(OpenCollection(), CollectionOpenResult::Opened);
    EXPECT_EQ(PersonRatingValue(fourth), 5) << "saved";
    EXPECT_EQ(PersonRatingValue(third), IconNone);
}

TEST_F(ActionsTest, play_over_the_playable_list_plays_the_one_linked_file_or_lets_the_user_pick)
{
    CFakePlatformScope fake;
    fake->m_Programs["mkv"] = "/usr/bin/vlc";
    auto ownVideo = [this](const wxString& location) {
        CEditedRecord owned;
        owned.m_StoreMode = kStoreNewVideo;
        owned.m_MediaTypeText = "mkv";
        owned.m_DiscCount = 1;
        owned.m_Location = location;
        CEditedElement element;
        element.m_Ref = m_Movie;
        owned.m_Elements = {element};
        owned.m_OpeningElements = {element};
        ASSERT_TRUE(SaveVideoRecord(owned));
    };
    const wxString first = wxString::FromUTF8(m_Dir.path() + "/films/Casablanca.mkv");
    ownVideo(first);
    ownVideo("shelf 3"); // a place, not a file
    MakeMain(1000, 760);
    ItemPanel->ShowMovie(m_Movie);
    Pump(3);
    CIcon* icon = ItemPanel->Icon(IconKindVideoFile);
    ASSERT_EQ(icon->m_Value, IconValueFileLinked);
    auto mediaKey = [](int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(MainFrame.load());
        // Handled at once; judged at once too: a menu that opens without
        // the pointer over it closes on its own half a second later, which
        // a loaded machine's turns of the loop can let pass.
        MainFrame.load()->GetEventHandler()->ProcessEvent(down);
    };

    // The movie filter panel lists the playable movies.
    ItemFilteredSearchPanel->Show();
    ItemFilteredSearchPanel->m_Sentence->m_Sentence = "1 movie among your video files";
    mediaKey(WXK_MEDIA_STOP);
    EXPECT_TRUE(fake->m_Started.empty()) << "only play acts on the list";
    EXPECT_FALSE(ContextMenu->IsShown());
    mediaKey(WXK_MEDIA_PLAY_PAUSE);
    ASSERT_EQ(fake->m_Started.size(), 1u);
    EXPECT_EQ(fake->m_Started[0].Last(), first) << "the one linked file, by the desktop's player";
    EXPECT_FALSE(ContextMenu->IsShown());

    // Two linked files: the video-file menu opens at the icon, under the pointer.
    ownVideo(wxString::FromUTF8(m_Dir.path() + "/films/Casablanca (colour).mkv"));
    ItemPanel->ShowMovie(m_Movie);
    // The page knows both files, and the pointer goes where the toolkit
    // shows the icon: not before it is in its place.
    ASSERT_TRUE(RunUntil([icon] {
        return icon->m_Value == IconValueFileLinked && LinkedVideoFiles(CurrentMovieRecord, 2).size() == 2 &&
               IsPlaced(icon);
    })) << "linked files: " << LinkedVideoFiles(CurrentMovieRecord, 2).size() << ", icon placed: " << IsPlaced(icon);
    // The panel still says it lists the playable movies (a refresh of its
    // results meanwhile writes its own sentence).
    ASSERT_TRUE(ItemFilteredSearchPanel->IsShown());
    ItemFilteredSearchPanel->m_Sentence->m_Sentence = "1 movie among your video files";
    mediaKey(WXK_MEDIA_PLAY_PAUSE);
    ASSERT_TRUE(ContextMenu->IsShown());
    EXPECT_EQ(ContextMenu->m_Kind, 10);
    EXPECT_EQ(fake->m_Started.size(), 1u) << "nothing more played";
    EXPECT_TRUE(PumpUntil([icon] { return icon->GetScreenRect().Contains(wxGetMousePosition()); }))
        << "the pointer moved onto the icon";
    HideContextMenu();

    // A movie without a linked file plays nothing.
    const int vertigo = FindMovie("Vertigo", 1958);
    ASSERT_GT(vertigo, 0);
    ItemPanel->ShowMovie(vertigo);
    Pump(3);
    ASSERT_NE(ItemPanel->Icon(IconKindVideoFile)->m_Value, IconValueFileLinked);
    mediaKey(WXK_MEDIA_PLAY_PAUSE);
    EXPECT_EQ(fake->m_Started.size(), 1u);
    EXPECT_FALSE(ContextMenu->IsShown());
}

TEST_F(ActionsTest, the_web_icons_open_their_pages_in_the_browser)
{
    testsupport::TempDir bin;
    const std::string log = bin.file("opened");
    const std::string opener = bin.file("xdg-open");
    WriteText(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n");
    chmod(opener.c_str(), 0755);
    const std::string path = bin.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", path.c_str(), 1);
    SettingsText += "imdb = http://127.0.0.1:9/imdb\n";

    MakeMain(1000, 760);
    RestorePersonPanel();
    PersonPanel->ShowPerson(CurrentPerson);
    Pump(5);
    ClickAt(PersonPanel->m_InterviewsIcon, 10, 10);
    ClickAt(PersonPanel->m_ImdbIcon, 20, 15);
    const wxString expectedQuery = VideoSearchQuery(PersonPanel->m_TitleLine, false);
    std::string opened;
    ASSERT_TRUE(PumpUntil([&] {
        opened = testsupport::ReadFile(log);
        return std::count(opened.begin(), opened.end(), '\n') >= 2;
    }));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_NE(opened.find("https://www.youtube.com/results?search_query=%22" + std::string(expectedQuery.utf8_str()) +
                          "%22\n"),
              std::string::npos)
        << opened;
    EXPECT_NE(opened.find(wxString::Format("http://127.0.0.1:9/imdb/name/nm%07d/filmotype\n",
                                           (int)col::ImdbNumber(PersonTable[CurrentPerson]))
                              .ToStdString()),
              std::string::npos)
        << opened;
}

TEST_F(ActionsTest, a_video_file_is_linked_and_played_by_the_desktops_program)
{
    // The chosen file presets the new-video editor and remembers its folder.
    const std::string films = m_Dir.path() + "/films";
    fs::create_directories(films);
    const std::string film = films + "/Casablanca; rm -rf ~.MKV";
    WriteText(film, "not a film");
    MakeMain(1000, 760);
    AssociateChosenVideoFile(film);
    Pump(5);
    EXPECT_EQ(EditLocation, wxString(film));
    EXPECT_EQ(EditMediaType, "mkv");
    EXPECT_EQ(LastScanFolder, wxString(films));
    EXPECT_NE(SettingsText.find(wxString("scan = ") + films + "\n"), wxString::npos) << SettingsText;
    EXPECT_EQ(OpenEditorLists[4].GetSize(), 1) << "the new-video editor is open";

    // The desktop: a MIME type for the extension, its default program's entry,
    // and an xdg-mime that names it, all first on the way the program looks.
    testsupport::TempDir desk;
    fs::create_directories(desk.file("data/mime"));
    fs::create_directories(desk.file("data/applications"));
    fs::create_directories(desk.file("bin"));
    const std::string args = desk.file("player-args");
    const std::string player = desk.file("bin/vlc");
    WriteText(player, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + args + ".part'\nmv '" + args +
                          ".part' '" + args + "'\n");
    chmod(player.c_str(), 0755);
    WriteText(desk.file("bin/xdg-mime"), "#!/bin/sh\necho fakeplayer.desktop\n");
    chmod(desk.file("bin/xdg-mime").c_str(), 0755);
    WriteText(desk.file("data/mime/globs2"), "50:video/x-matroska:*.mkv\n");
    WriteText(desk.file("data/applications/fakeplayer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Player\nExec=" + player + " %f\n");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldHome = std::getenv("XDG_DATA_HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    setenv("PATH", (desk.file("bin") + ":" + oldPath).c_str(), 1);
    setenv("XDG_DATA_HOME", desk.file("data").c_str(), 1);

    const int mkv = FindOrAddName(UserMediaTypeTable, "mkv", kReservedMediaTypes);
    const bool started = PlayVideo(film, mkv - 1);
    std::string recorded;
    const bool ran = PumpUntil([&] { return fs::exists(args); });
    if (ran)
        recorded = testsupport::ReadFile(args);
    setenv("PATH", oldPath.c_str(), 1);
    if (oldHome)
        setenv("XDG_DATA_HOME", keptHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(started);
    ASSERT_TRUE(ran) << "the player did not start";
    EXPECT_EQ(recorded, std::string("-f") + '\0' + film + '\0') << "vlc gets -f and the file as one argument";
}

TEST_F(ActionsTest, a_player_command_that_would_run_the_video_itself_starts_nothing_and_says_why)
{
    CFakePlatformScope fake;
    fake->m_Programs["mkv"] = "env %f";
    MakeMain(1000, 760);
    const int mkv = FindOrAddName(UserMediaTypeTable, "mkv", kReservedMediaTypes);
    EXPECT_FALSE(PlayVideo("/films/Casablanca.mkv", mkv - 1));
    Pump(3);
    EXPECT_TRUE(fake->m_Started.empty()) << "the file is not run";
    EXPECT_TRUE(fake->m_Opened.empty()) << "nor handed to the opener of the same entry";
    CFrame* message = TopFrameTitled("The video could not be played");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(MessageLine2, "The command would run the file itself as a program.");
    message->Close(true);
    Pump(3);

    // The entry's own shell, handed the file as its argument, does start.
    fake->m_Programs["mkv"] = "sh -c \"mpv \\\"$1\\\"\" _ %f";
    EXPECT_TRUE(PlayVideo("/films/Casablanca.mkv", mkv - 1));
    ASSERT_EQ(fake->m_Started.size(), 1u);
    EXPECT_EQ(std::vector<wxString>(fake->m_Started[0].begin(), fake->m_Started[0].end()),
              (std::vector<wxString>{"sh", "-c", "mpv \"$1\"", "_", "/films/Casablanca.mkv"}));
}

} // namespace

namespace {

TEST_F(ActionsTest, an_icon_beyond_the_page_background_paints_its_picture_and_opens_no_message)
{
    MakeMain(1000, 760);
    ASSERT_TRUE(PanelBackground.IsOk());
    CIcon* loan = MovieIcon(IconKindLoan, 420, 60);
    loan->m_Value = IconValueLoaned;
    const size_t windows = wxTopLevelWindows.size();
    // Its place inside the background lies beyond the bitmap's corner.
    loan->m_x = PanelBackground.GetWidth() - 5;
    loan->m_y = PanelBackground.GetHeight() - 5;
    for (int i = 0; i < 3; ++i) {
        loan->Refresh();
        loan->Update();
        Pump(3);
    }
    EXPECT_EQ(wxTopLevelWindows.size(), windows) << "no message from a paint";
    const wxImage painted = Painted(loan);
    // The loan picture is drawn all the same: its big form covers the middle.
    wxImage picture = IconBitmaps[IconLoaned].ConvertToImage();
    ASSERT_TRUE(picture.IsOk());
    int compared = 0, differing = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (picture.HasAlpha() && picture.GetAlpha(x, y) == 255) {
                ++compared;
                differing += painted.GetRed(x, y) != picture.GetRed(x, y) ||
                             painted.GetGreen(x, y) != picture.GetGreen(x, y);
            }
    EXPECT_GT(compared, 20);
    EXPECT_EQ(differing, 0);
}

} // namespace
