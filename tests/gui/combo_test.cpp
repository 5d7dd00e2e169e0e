// The combo boxes and their pop-down lists on real windows over the sample
// database and a new collection: every form opened by a click, chosen from
// by a click and by keys, typed into with real keystrokes, with the side
// effects of each kind on the other combos of its panel, the owner's
// notification, the caret on screen and the pixels of an open list.
#include "gui_fixture.h"
#include "list_marks.h"
#include "test_clock.h"
#include "tests/support/test_support.h"

#include "app/collection.h"
#include "app/combo_values.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/valuelists.h"
#include "app/textkeys.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/panel.h"
#include "ui/scrollbar.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace guitest;

int FixedYear() { return 2026; }
int Dings = 0;
void CountDing() { ++Dings; }

// A panel that hosts combos as the filter panels and the editors do: it
// records what its combos tell it and hands the typed keys of its frame to
// the combo it edits.
class TestPanel : public CPanel, public CComboOwner {
public:
    explicit TestPanel(wxWindow* parent) : CPanel(parent, nullptr, wxID_ANY)
    {
        SetSize(0, 0, 640, 440);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(wxColour(200, 200, 200)));
            dc.Clear();
        });
    }
    void ComboChanged(CCombo& combo) override { m_Changes.push_back(combo.m_Kind); }
    bool MovieIsInPack(int packRow) const override { return packRow == m_PackWithMovie; }

    std::vector<int> m_Changes;
    int m_PackWithMovie = -1;
    CCombo* m_Typed = nullptr; // the combo the panel's keys go to
};

// The frame hands its keys on as the main window's router and the editors
// do: navigation and Enter to the edited combo's list, characters to the
// typed combo of the panel.
class TestFrame : public wxFrame {
public:
    TestFrame() : wxFrame(nullptr, wxID_ANY, "combos", wxPoint(20, 20), wxSize(640, 440))
    {
        m_Panel = new TestPanel(this);
        // The keys reach whichever of the two has the focus.
        for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_Panel)}) {
            w->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
                if (!ActiveComboKeyDown(e.GetKeyCode()))
                    e.Skip();
            });
            w->Bind(wxEVT_KEY_UP, [](wxKeyEvent& e) { ActiveComboKeyUp(e.GetKeyCode()); });
            w->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
                if (m_Panel->m_Typed)
                    m_Panel->m_Typed->OnChar(static_cast<unsigned>(e.GetKeyCode()));
                else if (e.GetKeyCode() == WXK_RETURN)
                    ActiveComboEnter();
            });
        }
    }
    TestPanel* m_Panel;
};

class ComboTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        BindSampleDatabase();
        ASSERT_GT(LanguageTable.GetSize(), 5) << "the sample database is missing: " << SampleDatabasePath();
        m_Dir = std::make_unique<testsupport::TempDir>();
        WorkingCopy = c4_Storage(m_Dir->file("working.reel").c_str(), 1);
        BindCollectionViews(WorkingCopy);
        wxString message;
        PrepareBoundCollection("test.reel", &message);
        // The user's languages, as the video editor adds them.
        for (const char* language : {"english", "french", "german", "danish", "dutch", "finnish", "frisian",
                                     "italian", "japanese", "spanish", "swedish"})
            FindOrAddName(UserLanguageTable, language, kReservedLanguages);
        ASSERT_GT(UserLanguageTable.GetSize(), 10) << message;
        CCombo::ms_CurrentYear = FixedYear;
        ForgetYearListBase();
        CCombo::ms_Ding = CountDing;
        Dings = 0;
        ActiveCombo = nullptr;
        m_Frame = new TestFrame();
        m_Panel = m_Frame->m_Panel;
        m_Frame->Show();
        ASSERT_TRUE(PumpUntil([this] { return m_Frame->IsShownOnScreen(); }));
        m_Frame->Raise();
        m_Frame->SetFocus();
        Pump(5);
    }
    void TearDown() override
    {
        if (ActiveCombo)
            ActiveCombo->EndEdit();
        if (m_Frame)
            m_Frame->Destroy();
        Pump(3);
        ActiveCombo = nullptr;
        CCombo::ms_CurrentYear = CurrentYear;
        ForgetYearListBase();
        CCombo::ms_Ding = PlayDingSound;
        ShellTest::TearDown();
        WorkingCopy = c4_Storage();
        m_Dir.reset();
    }

    // A filter combo placed as a filter panel's layout would.
    CCombo* Filter(int kind, int x, int y, int width = 160)
    {
        CCombo* combo = new CCombo(m_Panel, kind);
        combo->Place(x, y, width);
        return combo;
    }

    static wxPoint Centre(wxWindow* w) { return guitest::OnScreen(w, wxPoint(w->GetClientSize().x / 2, 10)); }
    // A point of a visible row of the list.
    static wxPoint RowPoint(CComboPopDown* list, int row, int dy = 8)
    {
        return guitest::OnScreen(list, wxPoint(20, row * PopDownRowHeight + dy));
    }

    void ClickAt(const wxPoint& p)
    {
        wxUIActionSimulator sim;
        guitest::MovePointer(p);
        guitest::Click();
    }
    void Click(CCombo* combo) { ClickAt(Centre(combo)); }

    void Type(const std::string& keys)
    {
        wxUIActionSimulator sim;
        for (char k : keys) {
            guitest::PressKey(static_cast<unsigned char>(k));
        }
    }
    void Key(int keyCode)
    {
        wxUIActionSimulator sim;
        guitest::PressKey(keyCode);
        // The list's keyboard requests are served as timed steps.
        PumpUntil([] { return CurrentScrollRequest == -1; });
    }

    static wxColour Pixel(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    std::unique_ptr<testsupport::TempDir> m_Dir;
    TestFrame* m_Frame = nullptr;
    TestPanel* m_Panel = nullptr;
};

TEST_F(ComboTest, a_filter_combo_opens_its_list_and_a_click_chooses_the_row_under_the_pointer)
{
    CCombo* year = Filter(7, 20, 20);
    CCombo* below = Filter(12, 20, 48); // the list opens over it
    EXPECT_EQ(year->m_Text, "- any year -");
    EXPECT_EQ(year->GetId(), 7);

    Click(year);
    CComboPopDown* list = year->m_PopDown;
    ASSERT_TRUE(list->IsShownOnScreen());
    EXPECT_EQ(ActiveCombo, year);
    EXPECT_EQ(list->GetSize(), wxSize(160, 83));
    EXPECT_EQ(list->GetPosition(), wxPoint(20, 42));
    EXPECT_TRUE(list->IsScrollbarShown());
    EXPECT_EQ(list->EntryCount(), 2026 - 1894 + 2);
    EXPECT_EQ(list->m_Highlight, 0);

    // The list lies over the combo below it.
    wxUIActionSimulator sim;
    guitest::MovePointer(RowPoint(list, 1));
    EXPECT_EQ(list->m_HoverRow, 1);
    EXPECT_FALSE(below->m_Hover);

    // The third row is the second year of the list.
    ClickAt(RowPoint(list, 2));
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_EQ(year->m_Text, "2025");
    EXPECT_EQ(year->Value(), 2);
    EXPECT_EQ(YearOfComboEntry(7, year->Value(), 2026), 2025);
    EXPECT_TRUE(year->m_Highlighted);
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, std::vector<int>{7}) << "the owner hears of the change once";

    // Opening again highlights the value as the third visible row; the
    // pinned default row chooses the default entry.
    Click(year);
    EXPECT_EQ(list->m_Highlight, 2);
    ClickAt(RowPoint(list, 0));
    EXPECT_EQ(year->m_Text, "- any year -");
    EXPECT_EQ(year->Value(), 0);
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, (std::vector<int>{7, 7}));

    // Choosing the value already chosen closes the list and tells no one.
    Click(year);
    ClickAt(RowPoint(list, 0));
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes.size(), 2u);
}

TEST_F(ComboTest, a_second_click_closes_and_a_click_on_another_combo_moves_the_edit)
{
    CCombo* status = Filter(6, 20, 20);
    CCombo* rating = Filter(5, 300, 20);
    Click(status);
    EXPECT_TRUE(status->m_PopDown->IsShown());
    Click(status);
    EXPECT_FALSE(status->m_PopDown->IsShown());
    EXPECT_EQ(ActiveCombo, nullptr);

    Click(status);
    Click(rating);
    EXPECT_FALSE(status->m_PopDown->IsShown());
    EXPECT_TRUE(rating->m_PopDown->IsShown());
    EXPECT_EQ(ActiveCombo, rating);
    // A short list has no bar: six rows of rating words and more scroll,
    // the status list of seven rows too.
    EXPECT_TRUE(rating->m_PopDown->IsScrollbarShown());

    // A click on the panel's background ends the edit.
    ClickAt(guitest::OnScreen(m_Panel, wxPoint(600, 400)));
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_FALSE(rating->m_PopDown->IsShown());
    EXPECT_TRUE(m_Panel->m_Changes.empty());
}

TEST_F(ComboTest, the_keys_move_the_highlight_and_enter_chooses_it)
{
    CCombo* status = Filter(6, 20, 20);
    Click(status);
    CComboPopDown* list = status->m_PopDown;
    for (int i = 0; i < 3; ++i)
        Key(WXK_DOWN);
    EXPECT_EQ(list->m_Highlight, 3);
    Key(WXK_UP);
    EXPECT_EQ(list->m_Highlight, 2);
    Key(WXK_END);
    EXPECT_EQ(list->m_Highlight, 6);
    EXPECT_EQ(list->m_FirstRow, 2) << "the last page";
    Key(WXK_DOWN);
    EXPECT_EQ(list->m_Highlight, 6) << "the last entry stays";
    Key(WXK_HOME);
    EXPECT_EQ(list->m_Highlight, 0);
    EXPECT_EQ(list->m_FirstRow, 0);
    Key(WXK_DOWN);
    Key(WXK_DOWN);
    Key(WXK_DOWN);
    Key(WXK_RETURN);
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(status->m_Text, "wished");
    EXPECT_EQ(status->Value(), 3);
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, std::vector<int>{6});
}

TEST_F(ComboTest, tab_moves_the_edit_through_the_filter_boxes)
{
    std::vector<CCombo*> boxes = {Filter(6, 20, 20), Filter(5, 200, 20), Filter(53, 380, 20)};
    CCombo* other = new CCombo(m_Panel, 215, "", 20, 200, 120);
    CycleComboEdit(boxes, false);
    EXPECT_EQ(ActiveCombo, boxes[0]);
    EXPECT_TRUE(boxes[0]->m_Highlighted);
    EXPECT_TRUE(boxes[0]->m_PopDown->IsShown());
    CycleComboEdit(boxes, false);
    EXPECT_EQ(ActiveCombo, boxes[1]);
    EXPECT_FALSE(boxes[0]->m_PopDown->IsShown());
    EXPECT_FALSE(boxes[0]->m_Highlighted) << "a default text left behind is not highlighted";
    CycleComboEdit(boxes, true);
    EXPECT_EQ(ActiveCombo, boxes[0]);
    CycleComboEdit(boxes, true);
    EXPECT_EQ(ActiveCombo, nullptr) << "nothing before the first";
    CycleComboEdit(boxes, true);
    EXPECT_EQ(ActiveCombo, boxes[2]);
    Click(other);
    EXPECT_EQ(ActiveCombo, other);
    CycleComboEdit(boxes, false);
    EXPECT_EQ(ActiveCombo, other) << "another combo's edit is left alone";
}

TEST_F(ComboTest, typing_into_a_language_combo_seeks_and_a_whole_name_becomes_the_value)
{
    CCombo* language = new CCombo(m_Panel, 301, "", 20, 20, 180);
    m_Panel->m_Typed = language;
    EXPECT_EQ(language->m_Text, "- silent -");
    EXPECT_TRUE(language->m_IBeam);
    Click(language);
    CComboPopDown* list = language->m_PopDown;
    ASSERT_TRUE(list->IsShown());
    EXPECT_TRUE(language->m_Selected);

    Type("Fr");
    EXPECT_EQ(language->m_Text, "fr");
    EXPECT_FALSE(language->m_Selected);
    EXPECT_EQ(list->m_Value, -1);
    // The first language starting with "fr" is the third visible row.
    const int frenchAt = list->m_FirstRow + 2;
    EXPECT_TRUE(MakeSortKey(list->EntryText(frenchAt)).StartsWith("fr")) << list->EntryText(frenchAt);
    EXPECT_FALSE(MakeSortKey(list->EntryText(frenchAt - 1)).StartsWith("fr"));

    Type("ench");
    EXPECT_EQ(language->m_Text, "french");
    ASSERT_GT(list->m_Value, 0);
    EXPECT_EQ(latin1::ToWx(col::Text(UserLanguageTable[list->m_Value])).Lower(), "french");
    EXPECT_EQ(list->EntryText(list->m_Highlight).Lower(), "french");

    Type("\r");
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_FALSE(list->IsShown());
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, std::vector<int>{301});

    // A text that no entry starts with stays as typed, with the value -1.
    Click(language);
    Type("qqq\r");
    EXPECT_EQ(language->m_Text, "qqq");
    EXPECT_EQ(language->Value(), -1);
    EXPECT_EQ(Dings, 0);
}

TEST_F(ComboTest, enter_with_nothing_highlighted_chooses_nothing)
{
    CCombo* studio = new CCombo(m_Panel, 215, "", 20, 20, 180);
    Click(studio);
    m_Panel->m_Typed = studio;
    Type("qqq");
    ASSERT_EQ(studio->m_PopDown->m_Highlight, -1);
    m_Panel->m_Typed = nullptr; // Enter now reaches the list as the main window sends it
    Type("\r");
    EXPECT_EQ(ActiveCombo, studio) << "nothing chosen, still editing";
    EXPECT_EQ(studio->m_Text, "qqq");
}

TEST_F(ComboTest, the_text_stands_in_the_middle_of_the_box_clear_of_its_top_edge)
{
    CCombo* studio = new CCombo(m_Panel, 215, "Hgy - any studio -", 20, 20, 180);
    wxBitmap bitmap(180, 22);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(studio->GetFont());
        studio->Paint(dc);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    // The text's ink (its blue, darker than the box's fills), left of the
    // arrow; the fill runs from row 1 to row 20.
    int top = -1, bottom = -1;
    for (int y = 1; y <= 20; ++y)
        for (int x = 2; x < 150; ++x)
            if (drawn.GetRed(x, y) < 100 && drawn.GetGreen(x, y) < 100) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no text drawn";
    const int above = top - 1, below = 20 - bottom;
    EXPECT_GE(above, 3) << "the text's tops stand against the box's top edge";
    EXPECT_LE(std::abs(above - below), 2) << "rows above the text " << above << ", below " << below;
}

TEST_F(ComboTest, refused_keys_ring_and_leave_the_text)
{
    CCombo* seasons = new CCombo(m_Panel, 216, "", 20, 20, 120);
    CCombo* episodes = new CCombo(m_Panel, 217, "1.8", 200, 20, 120);
    EXPECT_TRUE(episodes->m_Highlighted);
    m_Panel->m_Typed = seasons;
    Click(seasons);
    Type("-");
    EXPECT_EQ(Dings, 1);
    Type("3-5-");
    EXPECT_EQ(seasons->m_Text, "3-5");
    EXPECT_EQ(Dings, 2);
    // Seasons and episodes exclude each other.
    EXPECT_EQ(episodes->m_Text, "- unspecified -");
    EXPECT_FALSE(episodes->m_Highlighted);
    Type("\r");
    EXPECT_EQ(seasons->m_Text, "3-5");
}

TEST_F(ComboTest, the_release_date_and_running_time_fields_keep_their_pairs)
{
    CCombo* month = new CCombo(m_Panel, 151, "", 20, 20, 60);
    CCombo* year = new CCombo(m_Panel, 806, "", 90, 20, 60);
    CCombo* hours = new CCombo(m_Panel, 804, "", 20, 60, 40);
    CCombo* minutes = new CCombo(m_Panel, 805, "", 90, 60, 40);
    EXPECT_EQ(month->m_PopDown != nullptr, true);
    EXPECT_EQ(year->m_PopDown, nullptr);
    EXPECT_FALSE(month->m_IBeam);

    // A month asks for a year: the current one.
    Click(month);
    ClickAt(RowPoint(month->m_PopDown, 3));
    EXPECT_EQ(month->m_Text, "MAR");
    EXPECT_EQ(year->m_Text, "2026");
    EXPECT_TRUE(year->m_Highlighted);

    // Two digits of a year fall back to "????" and clear the month.
    m_Panel->m_Typed = year;
    Click(year);
    EXPECT_EQ(ActiveCombo, year);
    Type("20\r");
    EXPECT_EQ(year->m_Text, "????");
    EXPECT_EQ(month->m_Text, "???");
    EXPECT_EQ(month->Value(), 0);
    Click(year);
    Type("1899");
    EXPECT_EQ(year->m_Text, "189");
    EXPECT_EQ(Dings, 1);
    Type("\x1b");

    // Hours with the minutes unknown: the minutes become 0; hours cleared
    // with the minutes 0: both unknown.
    m_Panel->m_Typed = hours;
    Click(hours);
    Type("2\r");
    EXPECT_EQ(hours->m_Text, "2");
    EXPECT_EQ(minutes->m_Text, "0");
    EXPECT_TRUE(minutes->m_Highlighted);
    Click(hours);
    Type("\b\r");
    EXPECT_EQ(hours->m_Text, "??");
    EXPECT_EQ(minutes->m_Text, "??");
    EXPECT_FALSE(minutes->m_Highlighted);
    m_Panel->m_Typed = minutes;
    Click(minutes);
    Type("60");
    EXPECT_EQ(minutes->m_Text, "6");
    EXPECT_EQ(Dings, 2);
}

TEST_F(ComboTest, the_status_filter_resets_the_filters_that_need_owned_videos)
{
    CCombo* status = Filter(6, 20, 20);
    CCombo* media = Filter(56, 200, 20);
    CCombo* location = Filter(62, 380, 20);

    // Owned: the media types offer the video file first.
    Click(status);
    ClickAt(RowPoint(status->m_PopDown, 1));
    ASSERT_EQ(status->m_Text, "owned");
    Click(media);
    EXPECT_EQ(media->m_PopDown->EntryText(1), "{ video file }");
    ClickAt(RowPoint(media->m_PopDown, 1));
    EXPECT_EQ(media->m_Text, "{ video file }");

    // A location drops the video file; the video file drops the location.
    location->SetChoice(1, "shelf", true);
    Click(media);
    ClickAt(RowPoint(media->m_PopDown, 0));
    Click(media);
    ClickAt(RowPoint(media->m_PopDown, 1));
    EXPECT_EQ(location->m_Text, "- any location -");
    EXPECT_EQ(location->Value(), 0);
    EXPECT_FALSE(location->m_Highlighted);

    // Any status but owned drops both.
    location->SetChoice(1, "shelf", true);
    Click(status);
    ClickAt(RowPoint(status->m_PopDown, 3)); // wished
    EXPECT_EQ(status->m_Text, "wished");
    EXPECT_EQ(location->m_Text, "- any location -");
    EXPECT_EQ(media->m_Text, "- any media type -");
    EXPECT_EQ(media->Value(), 0);

    // The database's values come back without the owned status.
    Click(media);
    EXPECT_NE(media->m_PopDown->EntryText(1), "{ video file }");
    EXPECT_EQ(media->m_PopDown->EntryCount(), MediaTypeTable.GetSize());
}

TEST_F(ComboTest, a_new_profession_shows_its_detail_filter_only_when_it_has_details)
{
    // The professions of the sample with and without details.
    int withDetails = 0, withoutDetails = 0;
    for (int p = 0; p < std::min(12, ProfessionDetailTable.GetSize()); ++p) {
        const c4_View block = col::Block(ProfessionDetailTable[p]);
        const int details = block.GetSize();
        if (details > 1 && !withDetails)
            withDetails = p + 1;
        if (details <= 1 && !withoutDetails)
            withoutDetails = p + 1;
    }
    ASSERT_GT(withDetails, 0) << "the sample has a profession with details";
    CCombo* profession = Filter(2, 20, 20);
    CCombo* detail = Filter(3, 20, 160);
    detail->Hide();

    Click(profession);
    for (int i = 0; i < withDetails; ++i)
        Key(WXK_DOWN);
    Key(WXK_RETURN);
    EXPECT_EQ(profession->Value(), withDetails);
    EXPECT_TRUE(detail->IsShown());
    EXPECT_EQ(detail->m_Text, "- any profession detail -");
    // Its list holds that profession's details, lower-cased.
    Click(detail);
    ASSERT_TRUE(detail->m_PopDown->IsShown());
    const c4_View block = col::Block(ProfessionDetailTable[withDetails - 1]);
    EXPECT_EQ(detail->m_PopDown->EntryCount(), block.GetSize());
    EXPECT_EQ(detail->m_PopDown->EntryText(1), latin1::ToWx(col::Text(block[1])).Lower());
    ClickAt(RowPoint(detail->m_PopDown, 1));
    EXPECT_EQ(detail->Value(), 1);

    if (withoutDetails) {
        Click(profession);
        Key(WXK_HOME);
        for (int i = 0; i < withoutDetails; ++i)
            Key(WXK_DOWN);
        Key(WXK_RETURN);
        EXPECT_FALSE(detail->IsShown()) << "a profession without details";
        EXPECT_EQ(detail->Value(), 0);
    }
    // The default profession hides it too.
    Click(profession);
    ClickAt(RowPoint(profession->m_PopDown, 0));
    EXPECT_FALSE(detail->IsShown());
    Pump(3);
    EXPECT_GE(m_Panel->m_Changes.size(), 3u);
}

TEST_F(ComboTest, a_pack_that_already_holds_the_movie_is_refused)
{
    OwnedPackTable.SetSize(3);
    col::Text(OwnedPackTable[1]) = "box a";
    col::Text(OwnedPackTable[2]) = "box b";
    col::Next(OwnedPackTable[0]) = 1;
    col::Next(OwnedPackTable[1]) = 2;
    col::Next(OwnedPackTable[2]) = 0;
    m_Panel->m_PackWithMovie = 2;
    CCombo* pack = new CCombo(m_Panel, 211, "", 20, 20, 180);
    CCombo* studio = new CCombo(m_Panel, 215, "", 20, 120, 180);

    // A new pack chosen by typing: the click that ends the edit on another
    // combo is used up (the editor is laid out anew).
    Click(pack);
    m_Panel->m_Typed = pack;
    Type("box a");
    ASSERT_EQ(pack->m_PopDown->m_Value, 1) << "chosen by typing, not yet committed";
    Click(studio);
    EXPECT_EQ(ActiveCombo, nullptr) << "the studio combo did not open";
    EXPECT_FALSE(studio->m_PopDown->IsShown());
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, std::vector<int>{211});

    // The pack that holds the movie already: refused with a message.
    m_Panel->m_Typed = nullptr;
    Click(pack);
    ClickAt(RowPoint(pack->m_PopDown, 2)); // box b
    EXPECT_EQ(pack->m_Text, "- part of no pack -");
    EXPECT_EQ(pack->Value(), 0);
    wxWindow* message = nullptr;
    PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (w->GetLabel() == "You can't do that")
                message = w;
        return message != nullptr;
    });
    ASSERT_NE(message, nullptr) << "the refusal is shown";
    message->Destroy();
    Pump(3);
    EXPECT_EQ(m_Panel->m_Changes, std::vector<int>{211}) << "the refused pack tells no one";
}

TEST_F(ComboTest, a_click_after_a_thumb_drag_picks_the_row_drawn_under_the_pointer)
{
    CCombo* year = Filter(7, 20, 20, 200);
    Click(year);
    CComboPopDown* list = year->m_PopDown;
    ASSERT_TRUE(list->IsScrollbarShown());
    // Leave the list half a row down, as a drag of its thumb does.
    list->m_Scrollbar->SetThumbPosition(10 * PopDownRowHeight + 8);
    Pump(3);
    ASSERT_EQ(list->m_FirstRow, 10);
    ASSERT_EQ(list->m_PixelOffset, -8);
    // Row 3 of the buffer is drawn from y 40 to 56: y 44 lies in it, though
    // 44 / 16 would name the row above.
    const wxString drawn = list->EntryText(13);
    ClickAt(guitest::OnScreen(list, wxPoint(20, 44)));
    EXPECT_EQ(year->m_Text, drawn);
}

TEST_F(ComboTest, the_days_list_has_no_default_entry_and_stores_the_setting)
{
    const bool portable = PortableMode;
    const wxString settings = SettingsText;
    PortableMode = true;
    SettingsText = "mode = 0\n"; // no "change" line yet: written all the same
    PriceChangeDays = 10;
    CCombo* days = new CCombo(m_Panel, 101, "10 days", 20, 20, 120);
    EXPECT_EQ(days->m_DefaultText, "");
    EXPECT_FALSE(days->m_IBeam);
    Click(days);
    CComboPopDown* list = days->m_PopDown;
    EXPECT_EQ(list->m_Value, 10);
    EXPECT_EQ(list->m_Highlight, 9);
    EXPECT_EQ(list->EntryText(list->m_Highlight), "10 days");
    EXPECT_EQ(list->m_FirstRow, 7) << "the highlight is the third row";
    // The second visible row: 9 days.
    ClickAt(RowPoint(list, 1));
    EXPECT_EQ(days->m_Text, "9 days");
    EXPECT_EQ(PriceChangeDays, 9);
    wxString stored;
    EXPECT_TRUE(FindSettingValue(SettingsText, "change", stored)) << SettingsText;
    EXPECT_EQ(stored, "9");
    PortableMode = portable;
    SettingsText = settings;
}

TEST_F(ComboTest, a_free_text_combo_blinks_its_caret_on_screen_and_is_never_active)
{
    CCombo* name = new CCombo(m_Panel, 901, "", 20, 20, 200);
    CCombo* year = Filter(7, 20, 80);
    m_Panel->m_Typed = name;
    // The blink on the test's clock, from the click that starts the edit.
    ManualTimerClock clock;
    Click(name);
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_TRUE(name->IsEditing());
    Type("Ann");
    EXPECT_EQ(name->m_Text, "ann");
    // The caret follows the text and blinks every 500 ms.
    EXPECT_EQ(name->m_CaretX, name->GetTextExtent("ann").x + 4);
    EXPECT_FALSE(name->m_CaretOn);
    const auto caret = [name] { return name->m_CaretOn; };
    using Trace = std::vector<std::pair<int64_t, bool>>;
    EXPECT_EQ(ClockTrace(clock, caret, [] { return false; }, 500), (Trace{{500, true}}));
    EXPECT_EQ(ClockTrace(clock, caret, [] { return false; }, 1000), (Trace{{500, false}, {1000, true}}));
    EXPECT_EQ(ClockTrace(clock, caret, [] { return false; }, 500), (Trace{{500, false}}));
    // The look, with the timer stopped and its ticks given here, on the
    // screen as each tick left it (no repaint before the shot): the bar of
    // 2 by 14 pixels black at its place while shown, white while hidden,
    // and the columns beside it white throughout.
    ComboCaretTimer().Stop();
    const int caretX = name->m_CaretX;
    auto misdrawn = [name, caretX](bool shown) {
        const wxImage shot = ScreenImage(name, false);
        int wrong = 0;
        for (int y = 4; y < 18; ++y)
            for (int x = caretX - 1; x < caretX + 3; ++x) {
                const bool bar = x >= caretX && x < caretX + 2;
                wrong += !SameColour(Pixel(shot, x, y), bar && shown ? *wxBLACK : *wxWHITE);
            }
        return wrong;
    };
    for (const bool shown : {true, false, true, false}) {
        if (name->m_CaretOn != shown)
            name->CaretTick();
        EXPECT_TRUE(RunUntil([&misdrawn, shown] { return misdrawn(shown) == 0; }, 5))
            << (shown ? "the shown" : "the hidden") << " caret: " << misdrawn(shown) << " pixels misdrawn";
    }
    ComboCaretTimer().Start(500);
    // Opening another combo leaves the free text alone; its panel ends it.
    Click(year);
    EXPECT_EQ(ActiveCombo, year);
    year->EndEdit();
    EXPECT_TRUE(name->IsEditing());
    name->EndEdit();
    EXPECT_FALSE(name->IsEditing());
    EXPECT_TRUE(name->m_Highlighted) << "a free text stays white once hovered";
}

TEST_F(ComboTest, an_open_list_draws_its_rows_the_highlight_and_the_hover_on_screen)
{
    CCombo* picture = Filter(51, 20, 20, 300);
    CCombo* other = Filter(9, 20, 200);
    EXPECT_EQ(other->m_Text, "- b&w or color -");
    Click(picture);
    CComboPopDown* list = picture->m_PopDown;
    // Hover the second row: its outline; the pinned default entry is highlighted.
    wxUIActionSimulator sim;
    guitest::MovePointer(RowPoint(list, 1));
    EXPECT_EQ(list->m_HoverRow, 1);
    EXPECT_TRUE(list->HasCapture());
    const wxImage shot = ScreenImage(list);
    auto countColour = [&](const wxRect& area, const wxColour& c) {
        int n = 0;
        for (int y = area.y; y < area.GetBottom(); ++y)
            for (int x = area.x; x < area.GetRight(); ++x)
                n += SameColour(Pixel(shot, x, y), c);
        return n;
    };
    // The highlight box lies behind row 0's whole text: 2 pixels in, one
    // wider than the text, 14 high.
    wxRect box;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (SameColour(Pixel(shot, x, y), wxColour(216, 208, 200)))
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    const int textWidth = list->GetTextExtent(list->EntryText(0)).GetWidth();
    EXPECT_EQ(box.x, 1 + 2) << "the highlight box of row 0, in the pinned row drawn inside the list's frame";
    EXPECT_EQ(box.width, textWidth + 1) << "the highlight box of row 0";
    EXPECT_EQ(box.height, 14) << "the highlight box of row 0";
    EXPECT_GT(countColour(box, wxColour(216, 208, 200)), box.width * box.height / 3) << "a filled box";
    EXPECT_GT(countColour(wxRect(2, 16, 200, 16), wxColour(193, 181, 168)), 20) << "the hover outline of row 1";
    for (int row = 1; row < 5; ++row) {
        const wxString text = list->EntryText(row);
        const bool hinted = !ComboEntryHint(51, list->EntryValue(row), text).m_Text.empty();
        EXPECT_EQ(countColour(wxRect(40, row * 16, 255, 16), wxColour(140, 140, 140)) > 5, hinted)
            << "the grey hint of " << text;
    }
    EXPECT_TRUE(SameColour(Pixel(shot, 0, 40), wxColour(148, 167, 235))) << "the left border";

    // Onto the combo: the capture goes.
    guitest::MovePointer(Centre(picture));
    EXPECT_FALSE(list->HasCapture());
    EXPECT_EQ(list->m_HoverRow, -999);
}

TEST_F(ComboTest, combos_going_with_their_panel_leave_no_active_combo)
{
    CCombo* year = Filter(7, 20, 20);
    CCombo* name = new CCombo(m_Panel, 215, "", 20, 80, 120);
    Click(name);
    EXPECT_EQ(ActiveCombo, name);
    EXPECT_TRUE(ComboCaretTimer().IsRunning());
    delete name;
    EXPECT_EQ(ActiveCombo, nullptr);
    EXPECT_FALSE(ComboCaretTimer().IsRunning());
    Click(year);
    EXPECT_EQ(ActiveCombo, year);
    delete year->m_PopDown;
    EXPECT_EQ(year->m_PopDown, nullptr);
    year->EndEdit(); // a combo whose list went closes all the same
    EXPECT_EQ(ActiveCombo, nullptr);
}

} // namespace

// Every mark of an open list as the screen shows it: the highlight's box on
// the highlighted entry, the hover's outline on the entry under the pointer
// (the pinned default entry too), each on its own row and nowhere else.
TEST_F(ComboTest, an_open_list_marks_the_highlighted_and_the_hovered_entry_wherever_they_are)
{
    CCombo* status = Filter(6, 20, 20);
    Click(status);
    CComboPopDown* list = status->m_PopDown;
    ASSERT_TRUE(RunUntil([list] { return list->IsShownOnScreen(); }));
    const struct {
        int highlight; // reached by the arrows from the entry before
        int hover;
    } cases[] = {{0, 1}, {2, 0}, {2, 3}, {2, 2}, {1, 0}, {1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "highlight " << c.highlight << ", hover " << c.hover);
        while (list->m_Highlight != c.highlight) {
            const int before = list->m_Highlight;
            Key(before < c.highlight ? WXK_DOWN : WXK_UP);
            ASSERT_NE(list->m_Highlight, before);
        }
        ASSERT_EQ(list->m_Highlight, c.highlight);
        ASSERT_EQ(list->m_FirstRow, 0);
        guitest::MovePointer(RowPoint(list, c.hover));
        ASSERT_TRUE(RunUntil([list, &c] { return list->m_HoverRow == c.hover; }));
        auto marks = [list, &c] { return ListMarksOff(ScreenImage(list, false), 16, 5, c.highlight, c.hover); };
        EXPECT_TRUE(RunUntil([&marks] { return marks().empty(); }, 5)) << marks();
        const wxImage shown = ScreenImage(list, false);
        EXPECT_EQ(DifferingPixels(shown, ScreenImage(list)), 0) << "the screen is not as a fresh paint draws it";
    }
    Key(WXK_ESCAPE);
}
