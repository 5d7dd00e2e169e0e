// Typing to search, with real key events on the X server and the sample
// database: the typed word, its suggestions, a chosen word narrowing the
// title grid, Backspace and Escape, the eraser, and the shortcuts.
#include "tests/gui/gui_fixture.h"
#include "tests/gui/list_marks.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "pages/item_medias.h"
#include "pages/page_menu_links.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "platform/fake_platform.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/string_search_panel.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "search/result_sentence.h"
#include "services/list_passes.h"
#include "services/thread.h"
#include "tests/search/wx_print.h"
#include "tests/support/test_support.h"
#include "ui/context_menu.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/filename.h>
#include <wx/uiaction.h>

#include <climits>
#include <unistd.h>

extern std::function<wxString(const wxString& message, const wxString& caption)> LocationPrompt;
extern std::function<void(const wxString& text)> LocationReport;

namespace {

using namespace guitest;

std::string SampleMoviesPath()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    return dir.substr(0, dir.rfind('/')) + "/../Databases/english.movies.dat";
}

// The movies whose display title or second title holds the word.
int MoviesWithWord(const std::string& word)
{
    int count = 0;
    for (int m = 1; m < MovieTable.GetSize(); ++m) {
        std::string keys = " " + latin1::MakeSortKey(latin1::DisplayTitle(static_cast<const char*>(col::Title(MovieTable[m])))) + " " +
                           latin1::MakeSortKey(static_cast<const char*>(col::SecondTitle(MovieTable[m]))) + " ";
        if (keys.find(" " + word + " ") != std::string::npos)
            ++count;
    }
    return count;
}

// No ding sound installed, while it lives.
class NoDingSound {
public:
    NoDingSound() : m_Saved(DingSoundPath) { DingSoundPath.clear(); }
    ~NoDingSound() { DingSoundPath = m_Saved; }
    NoDingSound(const NoDingSound&) = delete;
    NoDingSound& operator=(const NoDingSound&) = delete;

private:
    wxString m_Saved;
};

class TypingTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        MovieDatabase = c4_Storage(SampleMoviesPath().c_str(), 0);
        BindMovieDatabase(MovieDatabase);
        ASSERT_GT(MovieTable.GetSize(), 100) << "the sample database is missing: " << SampleMoviesPath();
        for (auto [list, chain] : {std::pair<RowList*, c4_View*>{&MoviesByTitle, &MovieOrderChains},
                                   {&PersonsByName, &PersonOrderChains}}) {
            RowList::Ticket ticket = list->Restart(std::max(0, chain->GetSize() - 1));
            RunChainPass(*chain, col::Next, *list, ticket);
        }
        GridSettings = GridSettingsValues();
        LastMovieSearch = -1;
        LastPersonSearch = -1;
        ProgramPaths::Init(m_Dir.path() + "/", m_Dir.path() + "/");
        auto fake = std::make_unique<CFakePlatform>();
        m_Platform = fake.get();
        m_Previous = SetPlatform(std::move(fake));
    }
    void TearDown() override
    {
        Xdotool("keyup ctrl keyup shift");
        ShellTest::TearDown();
        WaitForWorkers(std::chrono::seconds(5));
        SetPlatform(std::move(m_Previous));
        LocationPrompt = nullptr;
        LocationReport = nullptr;
    }

    // The main window with the encyclopedia in the movie filter grid, and
    // the pointer over it (without a window manager the keyboard follows
    // the pointer).
    CFrameMain* ShowMain()
    {
        CFrameMain* main = MakeMain(1000, 760);
        main->Raise();
        main->SetFocus();
        PointAtMovieFilterGrid(main);
        return main;
    }

    static CInput* Box() { return ItemStringSearchPanel->m_Input; }
    static CInputPopdown* List() { return ItemStringSearchPanel->m_Popdown; }

    // The hardware key of the characters TypeCharacter types (a key no
    // keymap of the tests' displays has).
    static constexpr wxUint32 kTypedHardwareKey = 255;
    // A character as the toolkit hands it to the main window (for the
    // characters xdotool cannot type into GTK without a keyboard map of
    // their own, and for windows GTK gives no focus without a window
    // manager).
    static void TypeCharacter(CFrameMain* main, int unicode)
    {
        AwaitScrollEnd();
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = unicode < 128 ? static_cast<int>(wxToupper(unicode)) : static_cast<int>(WXK_NONE);
        down.m_uniChar = unicode;
        // One hardware key for its down and up, as the toolkit gives them
        // (a key without a key code is held by it).
        down.m_rawCode = static_cast<wxUint32>(unicode);
        down.m_rawFlags = kTypedHardwareKey;
        down.SetEventObject(main);
        EXPECT_FALSE(main->GetEventHandler()->ProcessEvent(down)) << "the character event follows";
        wxKeyEvent ch(wxEVT_CHAR);
        ch.m_keyCode = unicode;
        ch.m_uniChar = unicode;
        ch.m_rawCode = down.m_rawCode;
        ch.m_rawFlags = down.m_rawFlags;
        ch.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(ch);
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = down.m_keyCode;
        up.m_rawCode = down.m_rawCode;
        up.m_rawFlags = down.m_rawFlags;
        up.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(up);
        Pump(3);
    }

    // Characters typed while a list scrolls (the suggestion list moving to
    // a match) are ignored, as the type-ahead ignores them: a test that
    // types its next character waits until the scroll has ended.
    static void AwaitScrollEnd()
    {
        EXPECT_TRUE(PumpUntil([] { return CurrentScrollRequest == -1; })) << "a scroll never ended";
    }

    // Types the letters one at a time after what the box holds, each once
    // no list scrolls, and waits until the box shows it; false when one
    // was not taken.
    static bool TypeLetters(const std::string& letters)
    {
        wxString typed = ActiveSearchInput ? Box()->m_Typed : wxString();
        for (const char c : letters) {
            typed += c;
            AwaitScrollEnd();
            if (!Keys(std::string("type ") + c, [&typed] { return ActiveSearchInput && Box()->m_Typed == typed; })) {
                ADD_FAILURE() << "typed " << typed.utf8_string() << ", the box holds "
                              << (ActiveSearchInput ? Box()->m_Typed.utf8_string() : "no search box");
                return false;
            }
        }
        return true;
    }

    // Sends keys and waits until the condition holds.
    static bool Keys(const std::string& xdotoolArguments, const std::function<bool()>& until)
    {
        Xdotool(xdotoolArguments);
        return PumpUntil(until);
    }

    testsupport::TempDir m_Dir;
    CFakePlatform* m_Platform = nullptr;
    std::unique_ptr<CPlatform> m_Previous;
};

TEST_F(TypingTest, typing_a_title_shows_it_with_suggestions_and_a_chosen_word_narrows_the_grid)
{
    ShowMain();
    ASSERT_TRUE(Keys("type --delay 40 matri", [] { return ActiveSearchInput && Box()->m_Typed == "matri"; }))
        << "typed: " << (ActiveSearchInput ? Box()->m_Typed.utf8_string() : "no search box");
    EXPECT_TRUE(ItemStringSearchPanel->IsShown());
    EXPECT_EQ(ActiveSearchInput, Box());
    EXPECT_EQ(CurrentList, TitleSearchGrid);
    EXPECT_EQ(Box()->m_Completion, "monial") << "the first word that begins so";
    ASSERT_TRUE(Keys("type x", [] { return Box()->m_Typed == "matrix"; }));
    EXPECT_EQ(Box()->m_Completion, "");
    EXPECT_TRUE(List()->IsShown());
    EXPECT_EQ(List()->Search().EntryText(List()->Selected()), "matrix");
    EXPECT_EQ(TitleSearchGrid->m_RowCount, MovieTable.GetSize() - 1) << "level 0 shows the whole list";

    // The blank chooses the selected word.
    const int expected = MoviesWithWord("matrix");
    ASSERT_GT(expected, 2);
    ASSERT_TRUE(Keys("key space", [] { return Box()->m_WordCount == 1; }));
    EXPECT_EQ(Box()->m_Chosen, "matrix");
    EXPECT_EQ(Box()->m_Typed, "");
    EXPECT_EQ(TitleSearchGrid->m_RowCount, expected);
    EXPECT_EQ(ItemStringSearchPanel->m_Sentence->m_Count, expected);
    EXPECT_NE(ItemStringSearchPanel->m_Sentence->m_Sentence.Find(FormatResultCount(expected)), wxNOT_FOUND)
        << ItemStringSearchPanel->m_Sentence->m_Sentence.utf8_string();
    // Every movie of the grid holds the word, and the first is on the page.
    for (int i = 0; i < TitleSearchGrid->m_RowCount; ++i) {
        const int m = TitleSearchGrid->RowIdAt(i);
        EXPECT_NE(latin1::MakeSortKey(latin1::DisplayTitle(static_cast<const char*>(col::Title(MovieTable[m])))).find("matrix"),
                  std::string::npos);
    }
    EXPECT_EQ(CurrentMovie, TitleSearchGrid->RowIdAt(0));

    // A second word: "reloaded" by its first letters.
    ASSERT_TRUE(Keys("type --delay 40 rel", [] { return Box()->m_Typed == "rel"; }));
    EXPECT_EQ(Box()->m_Completion, "oaded");
    ASSERT_TRUE(Keys("key Return", [] { return Box()->m_WordCount == 2; }));
    EXPECT_EQ(Box()->m_Chosen, "matrix reloaded");
    EXPECT_EQ(TitleSearchGrid->m_RowCount, 1);

    // Backspace moves the last word back; Escape drops it with the typed text.
    ASSERT_TRUE(Keys("key BackSpace", [] { return Box()->m_WordCount == 1; }));
    EXPECT_EQ(Box()->m_Chosen, "matrix");
    EXPECT_EQ(Box()->m_Typed, "reloaded");
    EXPECT_EQ(TitleSearchGrid->m_RowCount, expected) << "the kept results of level 1";
    ASSERT_TRUE(Keys("key Escape", [] { return Box()->m_WordCount == 0; }));
    EXPECT_EQ(Box()->m_Chosen, "");
    EXPECT_EQ(Box()->m_Typed, "");
    EXPECT_FALSE(List()->IsShown());
    EXPECT_EQ(TitleSearchGrid->m_RowCount, MovieTable.GetSize() - 1);
}

TEST_F(TypingTest, a_letter_that_no_word_continues_dings_and_is_not_taken)
{
    ShowMain();
    ASSERT_TRUE(Keys("type --delay 40 matr", [] { return ActiveSearchInput && Box()->m_Typed == "matr"; }));
    const int dings = SearchDingCount;
    ASSERT_TRUE(Keys("type q", [dings] { return SearchDingCount == dings + 1; }));
    EXPECT_EQ(Box()->m_Typed, "matr");
    // Backspace takes one letter back, Escape the rest.
    ASSERT_TRUE(Keys("key BackSpace", [] { return Box()->m_Typed == "mat"; }));
    ASSERT_TRUE(Keys("key Escape", [] { return Box()->m_Typed.empty(); }));
    EXPECT_FALSE(List()->IsShown());
    EXPECT_EQ(Box()->m_Completion, "");
}

// Where no ding sound is installed (as in every build so far) the desktop's
// bell rings for each refused letter: a letter no word continues, a letter
// after a word that no word follows, a letter of another script.
TEST_F(TypingTest, a_refused_letter_rings_the_bell_where_no_ding_sound_is_installed)
{
    const NoDingSound silent;
    CFrameMain* main = ShowMain();
    ASSERT_TRUE(TypeLetters("matr"));
    const int bells = m_Platform->m_Bells;
    AwaitScrollEnd();
    EXPECT_TRUE(Keys("type q", [this, bells] { return m_Platform->m_Bells == bells + 1; }))
        << "a letter no word continues is refused without a sign";
    EXPECT_EQ(Box()->m_Typed, "matr");
    TypeCharacter(main, 0x437); // з, Cyrillic
    EXPECT_EQ(m_Platform->m_Bells, bells + 2) << "a Cyrillic letter typed into the search";
    EXPECT_EQ(Box()->m_Typed, "matr");

    // "casablanca" chosen: no word follows it, and a further letter rings.
    ASSERT_TRUE(Keys("key Escape", [] { return Box()->m_Typed.empty(); }));
    ASSERT_TRUE(TypeLetters("casablanca"));
    ASSERT_TRUE(Keys("key Return", [] { return Box()->m_WordCount == 1; }));
    EXPECT_EQ(Box()->m_Chosen, "casablanca");
    AwaitScrollEnd();
    EXPECT_TRUE(Keys("type v", [this, bells] { return m_Platform->m_Bells == bells + 3; }))
        << "a letter after a word that no word follows";
    EXPECT_EQ(Box()->m_Typed, "");
}

TEST_F(TypingTest, a_letter_of_another_script_rings_the_bell_and_opens_the_filter_panel_as_any_sign_does)
{
    const NoDingSound silent;
    CFrameMain* main = ShowMain();
    // Both pages shown, no search over either, the cast list current.
    RestoreItemPanel();
    PersonPanel->ShowPerson(CurrentPerson);
    RestorePersonPanel();
    PageCoveredBySearch = false;
    CurrentList = CastGrid;
    Pump(5);
    const int bells = m_Platform->m_Bells;
    TypeCharacter(main, 0x3B1); // α, Greek
    EXPECT_EQ(m_Platform->m_Bells, bells + 1);
    EXPECT_EQ(ActiveSearchInput, nullptr) << "no search starts";
    EXPECT_TRUE(ItemFilteredSearchPanel->IsShown());
    // A sign is no refused letter: it only opens the panel.
    RestoreItemPanel();
    RestorePersonPanel();
    PageCoveredBySearch = false;
    CurrentList = CastGrid;
    Pump(5);
    TypeCharacter(main, '-');
    EXPECT_EQ(m_Platform->m_Bells, bells + 1);
    EXPECT_TRUE(ItemFilteredSearchPanel->IsShown());
}

// Turkish's dotted capital and dotless small i fold to i: "İstanbul" and
// "ıstanbul" typed keep their first letter (and once went on to "stanley").
TEST_F(TypingTest, a_turkish_i_starts_the_search_with_i)
{
    CFrameMain* main = ShowMain();
    for (const int i : {0x130, 0x131}) {
        SCOPED_TRACE(i);
        TypeCharacter(main, i);
        ASSERT_NE(ActiveSearchInput, nullptr) << "no search started";
        EXPECT_EQ(Box()->m_Typed, "i");
        ASSERT_TRUE(TypeLetters("stanbul"));
        EXPECT_EQ(List()->Search().EntryText(List()->Selected()), "istanbul");
        ASSERT_TRUE(Keys("key Escape", [] { return Box()->m_Typed.empty(); }));
    }
}

TEST_F(TypingTest, spiderman_typed_in_one_go_chooses_spider_and_goes_on_with_m)
{
    ShowMain();
    ASSERT_TRUE(Keys("type --delay 40 spiderm", [] { return ActiveSearchInput && Box()->m_WordCount == 1; }));
    EXPECT_EQ(Box()->m_Chosen, "spider");
    EXPECT_TRUE(PumpUntil([] { return Box()->m_Typed == "m"; }));
    EXPECT_EQ(Box()->m_Completion, "an");
}

TEST_F(TypingTest, texts_that_waited_behind_a_match_are_all_taken_in_order)
{
    ShowMain();
    ASSERT_TRUE(Keys("type m", [] { return ActiveSearchInput && Box()->m_Typed == "m"; }));
    ASSERT_TRUE(RunUntil([] { return !List()->IsWaiting(); }));
    // Two texts waiting, as keys typed while a match waits for the list's
    // pass do; the match's end runs them. (Each once found the other still
    // waiting and queued itself behind it, for ever.)
    List()->Defer([] { List()->ShowSuggestions("ma"); });
    List()->Defer([] { List()->ShowSuggestions("mat"); });
    List()->RunDeferred();
    EXPECT_TRUE(RunUntil([] { return !List()->IsWaiting(); }));
    EXPECT_EQ(Box()->m_Typed, "mat");
}

TEST_F(TypingTest, a_click_on_a_suggestion_chooses_it_and_the_eraser_starts_afresh)
{
    ShowMain();
    ASSERT_TRUE(Keys("type --delay 40 matrix", [] { return ActiveSearchInput && Box()->m_Typed == "matrix"; }));
    ASSERT_TRUE(PumpUntil([] { return List()->IsShownOnScreen(); }));
    Pump(5);
    const wxPoint row = guitest::OnScreen(List(), wxPoint(20, 9 + (List()->Selected() - List()->m_FirstRow) * 18));
    wxUIActionSimulator sim;
    guitest::MovePointer(row.x - 5, row.y);
    sim.MouseMove(row);
    ASSERT_TRUE(PumpUntil([] { return List()->m_HoverRow >= 0; }))
        << "list at " << List()->GetScreenRect().x << "," << List()->GetScreenRect().y << " "
        << List()->GetScreenRect().width << "x" << List()->GetScreenRect().height << ", pointer at " << row.x << ","
        << row.y << ", content " << List()->m_ContentWidth << "x" << List()->m_ClientHeight;
    ASSERT_TRUE(Keys("click 1", [] { return Box()->m_WordCount == 1; }));
    EXPECT_EQ(Box()->m_Chosen, "matrix");

    // The eraser of a box that holds text restarts the search.
    const wxPoint eraser = guitest::OnScreen(Box(), wxPoint(Box()->m_Width - 9, 10));
    Xdotool("mousemove " + std::to_string(eraser.x) + " " + std::to_string(eraser.y));
    Pump(5);
    ASSERT_TRUE(Keys("click 1", [] { return Box()->m_EraserClicks == 1; }));
    EXPECT_EQ(Box()->m_WordCount, 0);
    EXPECT_EQ(Box()->m_Chosen, "");
    EXPECT_FALSE(List()->IsShown());
    EXPECT_EQ(TitleSearchGrid->m_RowCount, MovieTable.GetSize() - 1);
    // A click on the eraser of an empty box does nothing.
    Xdotool("click 1");
    Pump(10);
    EXPECT_EQ(Box()->m_EraserClicks, 1);
}

// The suggestions under the pointer, as the screen shows them: the entry
// the box would take keeps its filled box, the hovered one gets the outline,
// each on its own row and nowhere else.
TEST_F(TypingTest, the_suggestion_under_the_pointer_is_outlined_beside_the_chosen_ones_box)
{
    ShowMain();
    ASSERT_TRUE(Keys("type --delay 40 ma", [] { return ActiveSearchInput && Box()->m_Typed == "ma"; }));
    ASSERT_TRUE(PumpUntil([] { return List()->IsShownOnScreen() && CurrentScrollRequest == -1; }));
    CInputPopdown* list = List();
    const int rows = std::min(list->m_RowsPerPage, list->m_RowCount - list->m_FirstRow);
    ASSERT_GE(rows, 3);
    const int selected = list->Selected() - list->m_FirstRow;
    ASSERT_GE(selected, 0);
    ASSERT_LT(selected, rows);
    const int other = (selected + 1) % rows;
    for (const int hover : {other, (other + 1) % rows, selected, other}) {
        SCOPED_TRACE(::testing::Message() << "selected " << selected << ", hover " << hover);
        MovePointer(OnScreen(list, wxPoint(20, 9 + hover * 18)));
        ASSERT_TRUE(PumpUntil([list, hover] { return list->m_HoverRow == hover; })) << list->m_HoverRow;
        auto marks = [list, rows, selected, hover] {
            return ListMarksOff(ScreenImage(list, false), 18, rows, selected, hover);
        };
        EXPECT_TRUE(RunUntil([&marks] { return marks().empty(); }, 5)) << marks();
        const wxImage shown = ScreenImage(list, false);
        EXPECT_EQ(DifferingPixels(shown, ScreenImage(list)), 0) << "the screen is not as a fresh paint draws it";
    }
}

TEST_F(TypingTest, a_letter_opens_the_search_of_the_current_lists_side_and_a_space_its_filter_panel)
{
    CFrameMain* main = ShowMain();
    struct Case {
        const char* tag;
        CGrid* current;
        bool movies;
    } cases[] = {
        {"the cast list", CastGrid, true},
        {"the filmography", FilmographyGrid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Both pages shown, no search over either.
        RestoreItemPanel();
        PersonPanel->ShowPerson(CurrentPerson);
        RestorePersonPanel();
        PageCoveredBySearch = false;
        CurrentList = c.current;
        Pump(5);
        TypeCharacter(main, 'k');
        CStringSearchPanel* search = c.movies ? static_cast<CStringSearchPanel*>(ItemStringSearchPanel)
                                              : static_cast<CStringSearchPanel*>(PersonStringSearchPanel);
        ASSERT_EQ(ActiveSearchInput, search->m_Input);
        EXPECT_TRUE(search->IsShown());
        EXPECT_EQ(search->m_Input->m_Typed, "k");
        EXPECT_EQ(search->m_Popdown->Search().ListsMovies(), c.movies);
        EXPECT_EQ(CurrentList, c.movies ? TitleSearchGrid : PersonNameGrid);
        EXPECT_FALSE((c.movies ? static_cast<wxWindow*>(PersonPanel) : ItemPanel)->IsShown())
            << "the search covers the page of its side";

        // The space with both pages shown again opens the side's filter panel.
        RestoreItemPanel();
        RestorePersonPanel();
        PageCoveredBySearch = false;
        CurrentList = c.current;
        Pump(5);
        TypeCharacter(main, ' ');
        EXPECT_EQ(ActiveSearchInput, nullptr);
        EXPECT_EQ(ItemFilteredSearchPanel->IsShown(), c.movies);
        EXPECT_EQ(PersonFilteredSearchPanel->IsShown(), !c.movies);
    }
}

TEST_F(TypingTest, signs_that_are_no_letters_start_no_search)
{
    CFrameMain* main = ShowMain();
    TypeCharacter(main, 0xD7); // the multiplication sign
    TypeCharacter(main, 0xF7); // the division sign
    EXPECT_EQ(ActiveSearchInput, nullptr);
    EXPECT_FALSE(ItemStringSearchPanel->IsShown());
    // An accented capital starts a search with its base letter, and the
    // Windows-1252 letters arrive as their Unicode points.
    TypeCharacter(main, 0xC9);
    ASSERT_NE(ActiveSearchInput, nullptr);
    EXPECT_EQ(Box()->m_Typed, "e");
    TypeCharacter(main, 0x161); // š
    EXPECT_EQ(Box()->m_Typed.Left(1), "e");
}

TEST_F(TypingTest, ctrl_p_writes_the_locations_in_the_export_folder_and_opens_the_list)
{
    ShowMain();
    ASSERT_TRUE(Keys("key ctrl+p", [this] { return !m_Platform->m_Opened.empty(); }));
    const wxString expected = (GetDir(FolderKind::Export) / "Locations.txt").GetString();
    EXPECT_EQ(m_Platform->m_Opened.Last(), expected);
    EXPECT_TRUE(wxFileName::FileExists(expected));
    EXPECT_EQ(testsupport::ReadFile(expected.utf8_string()), "") << "no owned video: an empty list";

    // A folder in the list's place: nothing is opened, the failure is shown.
    wxRemoveFile(expected);
    ASSERT_TRUE(wxFileName::Mkdir(expected));
    ASSERT_TRUE(wxFileName::Mkdir(expected + "/inside"));
    const size_t opened = m_Platform->m_Opened.size();
    CFrameMain* main = TheFrameMain();
    EXPECT_FALSE(main->ListLocations());
    EXPECT_EQ(m_Platform->m_Opened.size(), opened);
    CloseAllFrames();
}

TEST_F(TypingTest, ctrl_l_reports_the_count_and_an_empty_answer_changes_nothing)
{
    ShowMain();
    std::vector<wxString> answers{"old", ""};
    wxString report;
    LocationPrompt = [&answers](const wxString&, const wxString& caption) {
        EXPECT_EQ(caption, "Edit the LOCATION field of all your owned videos");
        wxString a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    LocationReport = [&report](const wxString& text) { report = text; };
    ASSERT_TRUE(Keys("key ctrl+l", [&report] { return !report.empty(); }));
    EXPECT_EQ(report, "0 locations were modified");
    EXPECT_TRUE(answers.empty()) << "both prompts were asked";
}

TEST_F(TypingTest, f1_opens_the_help_page)
{
    ShowMain();
    ASSERT_TRUE(Keys("key F1", [this] { return !m_Platform->m_Opened.empty(); }));
    EXPECT_EQ(m_Platform->m_Opened.Last(), WebSiteAddress + "help2.html");
}

TEST_F(TypingTest, a_deactivated_window_forgets_its_held_keys)
{
    CFrameMain* main = ShowMain();
    EXPECT_FALSE(main->m_HeldKeys.Press('a'));
    EXPECT_TRUE(main->m_HeldKeys.IsHeld('a'));
    // Its key up goes to another window: the window is deactivated first.
    wxActivateEvent off(wxEVT_ACTIVATE, false);
    off.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(off);
    EXPECT_TRUE(main->m_HeldKeys.Empty());
    wxActivateEvent on(wxEVT_ACTIVATE, true);
    on.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(on);
    ItemFilteredSearchPanel->SetFocus();
    Pump(5);
    ASSERT_TRUE(Keys("type m", [] { return ActiveSearchInput && Box()->m_Typed == "m"; }))
        << "the next press is typed";
}

TEST_F(TypingTest, the_eraser_is_coloured_for_a_box_with_text_and_grey_for_an_empty_one)
{
    const wxImage coloured = EraserBitmap().ConvertToImage();
    const wxImage idle = EraserIdleBitmap().ConvertToImage();
    ASSERT_EQ(coloured.GetWidth(), 17);
    ASSERT_EQ(coloured.GetHeight(), 20);
    ASSERT_EQ(idle.GetSize(), coloured.GetSize());
    // A dot of the rubber, the outline and the white around it.
    auto rgb = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    EXPECT_EQ(rgb(coloured, 7, 7), wxColour(0xFF, 0x80, 0x40));
    EXPECT_EQ(rgb(idle, 7, 7), wxColour(0xCD, 0xCE, 0xDC));
    EXPECT_EQ(rgb(coloured, 8, 5), wxColour(0, 0, 0));
    EXPECT_EQ(rgb(idle, 8, 5), wxColour(0x3F, 0x3D, 0x3D));
    EXPECT_EQ(rgb(coloured, 0, 0), *wxWHITE);
    EXPECT_EQ(rgb(idle, 16, 19), *wxWHITE);
}

TEST_F(TypingTest, plus_opens_the_video_editor_of_the_shown_movie)
{
    ShowMain();
    const size_t windows = wxTopLevelWindows.size();
    ASSERT_TRUE(Keys("key plus", [windows] { return wxTopLevelWindows.size() > windows; }))
        << "no editor opened";
    EXPECT_EQ(ActiveSearchInput, nullptr) << "'+' starts no search";
    CloseAllFrames();
}

TEST_F(TypingTest, control_held_turns_both_page_pictures_into_contribute_targets)
{
    ShowMain();
    CPicture* poster = MoviePagePicture;
    CPicture* portrait = PersonPagePicture;
    ASSERT_NE(poster, nullptr);
    ASSERT_NE(portrait, nullptr);
    poster->SetNoPicture();
    EXPECT_EQ(portrait->GetToolTipText(), "");
    ASSERT_TRUE(Keys("keydown ctrl", [&] {
        return poster->GetToolTipText() == "Click to contribute a picture for this movie" &&
               portrait->GetToolTipText() == "Click to contribute a picture for this person";
    }));
    ASSERT_TRUE(Keys("keyup ctrl", [&] { return poster->GetToolTipText() == CPicture::NoPictureTip; }))
        << "a picture known to be missing keeps its own help";
    EXPECT_EQ(portrait->GetToolTipText(), "") << "a picture in any other state has no tip";
}

TEST_F(TypingTest, control_plus_offers_the_existing_videos_and_takes_a_single_one_at_once)
{
    // Movies of the sample whose existing-videos box lists several videos,
    // one video, and none.
    ShowMain();
    ConnectPageMenuLinks(); // as start-up connects them
    int several = 0, single = 0, none = 0;
    for (int m = 1; m < MovieTable.GetSize() && (!several || !single || !none); ++m) {
        const std::string videos = static_cast<const char*>(col::VideoMediaCounts(MovieTable[m]));
        const std::string packs = static_cast<const char*>(col::PackMediaCounts(MovieTable[m]));
        const bool looksSingle = packs.empty() && videos.size() == 2 && videos[1] == 1;
        if ((looksSingle && single) || (videos.empty() && packs.empty() && none) ||
            (!looksSingle && !videos.empty() && several))
            continue;
        ItemPanel->ShowMovie(m);
        const CItemMedias* box = ItemPanel->m_ExistingBox;
        int& found = box->m_Lines.empty() ? none : box->m_SingleVideo ? single : several;
        if (!found)
            found = m;
    }
    ASSERT_TRUE(several && single && none) << several << " " << single << " " << none;

    ItemPanel->ShowMovie(several);
    Pump(3);
    const size_t windows = wxTopLevelWindows.size();
    ASSERT_TRUE(Keys("key ctrl+plus", [] { return ContextMenu->IsShown(); })) << "no menu";
    EXPECT_EQ(ContextMenu->m_Kind, 13);
    EXPECT_EQ(wxTopLevelWindows.size(), windows) << "no editor before a choice";
    HideContextMenu();

    // One video: its editor opens at once, without a menu.
    ItemPanel->ShowMovie(single);
    Pump(3);
    ASSERT_TRUE(Keys("key ctrl+plus", [windows] { return wxTopLevelWindows.size() > windows; })) << "no editor";
    EXPECT_FALSE(ContextMenu->IsShown());
    CloseAllFrames();

    // No existing video: the new-video editor, as '+' alone opens it.
    ItemPanel->ShowMovie(none);
    Pump(3);
    ASSERT_TRUE(Keys("key ctrl+plus", [windows] { return wxTopLevelWindows.size() > windows; })) << "no editor";
    EXPECT_FALSE(ContextMenu->IsShown());
    CloseAllFrames();
}

} // namespace
