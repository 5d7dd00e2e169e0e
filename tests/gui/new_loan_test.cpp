// The "Loan to" dialog on the real windows: Escape typed into it closes it,
// a borrower typed beyond Latin-1 is lent and kept whole, and a quick click
// on the loan icon leaves no tooltip for the toolkit to put over the page
// behind the dialog.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/reference_picture.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/movie_flags.h"
#include "app/records.h"
#include "pages/icon.h"
#include "pages/panel_item.h"
#include "pages/panel_new_loan.h"
#include "tests/gui/x_window.h"
#include "tests/support/collection_state.h"
#include "tests/support/test_support.h"
#include "shell/collection_links.h"
#include "ui/combo.h"
#include "pages/page_globals.h"

#include <wx/log.h>
#include <wx/uiaction.h>

#include <string>

using namespace guitest;

namespace {

class NewLoanTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_EQ(OpenNewCollectionIn(m_Dir.path()), CollectionOpenResult::Created);
        // Vertigo is owned, so it may be lent.
        CEditedRecord owned = testsupport::NewVideoRecord(2, "DVD R1");
        ASSERT_TRUE(SaveVideoRecord(owned));
        CurrentMovie = 2;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        DisconnectCollectionSeams();
        WorkingCopy = c4_Storage();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        SetLoanStore(wxString(), 0);
        wxLog::SetLogLevel(wxLOG_Max);
    }

    // The main window on Vertigo's page and the dialog opened over it as
    // the loan icon opens it; the dialog raised with the pointer on it, as
    // a window manager would give it the keyboard.
    CPanelNewLoan* OpenDialog()
    {
        CFrameMain* main = MakeMain(1000, 760);
        ConnectCollectionSeams();
        ItemPanel->ShowMovie(2);
        Pump(3);
        (new CFrame(main, "Loan to", FrameNewLoan, 0, 0, 0))->Show();
        if (!PumpUntil([] { return Dialog() && Dialog()->IsShownOnScreen(); }))
            return nullptr;
        CPanelNewLoan* panel = Dialog();
        panel->m_Frame->Raise();
        guitest::MovePointer(guitest::OnScreen(panel, wxPoint(CPanelNewLoan::kWidth / 2, 60)));
        return panel;
    }
    static CPanelNewLoan* Dialog()
    {
        std::vector<CFrame*> frames = FramesTitled("Loan to");
        return frames.size() == 1 ? dynamic_cast<CPanelNewLoan*>(frames[0]->m_Panel) : nullptr;
    }
    static std::string StoredBorrower()
    {
        const int record = col::RowId(MovieRecordIndex[2]);
        const char* stored = col::LoanBorrower(MovieRecord(record));
        return stored ? stored : "";
    }
    static void Type(CPanelNewLoan* panel, const wxString& text)
    {
        for (wxUniChar c : text)
            panel->OnChar(static_cast<int>(c.GetValue()));
    }

    testsupport::TempDir m_Dir;
    wxUIActionSimulator m_Sim;
};

TEST_F(NewLoanTest, escape_typed_into_the_dialog_closes_it_and_lends_nothing)
{
    CPanelNewLoan* panel = OpenDialog();
    ASSERT_NE(panel, nullptr);
    m_Sim.Char('a');
    ASSERT_TRUE(PumpUntil([panel] { return panel->m_BorrowerBox->m_Text == "a"; }))
        << "the keys reach the dialog: " << panel->m_BorrowerBox->m_Text;
    m_Sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([] { return FramesTitled("Loan to").empty(); })) << "Escape closes the dialog";
    EXPECT_EQ(LoanedMovieCount, 0);
    EXPECT_FALSE(FlagIsLoaned(MovieFlagWord(2)));
    EXPECT_TRUE(MainFrame.load()->IsEnabled()) << "the other windows are free again";
}

TEST_F(NewLoanTest, the_dialog_with_a_typed_borrower_is_drawn_as_its_reference_picture)
{
    CPanelNewLoan* panel = OpenDialog();
    ASSERT_NE(panel, nullptr);
    Type(panel, "Anna");
    Pump(5);
    // The caret blinks: its bar is left out of the comparison.
    CCombo* box = panel->m_BorrowerBox;
    wxRect caret = box->CaretRect();
    caret.Offset(box->GetScreenPosition() - panel->m_Frame->GetScreenPosition());
    ExpectReferencePicture(WindowPicture(panel->m_Frame), "loan_window", {caret});
    ExpectTahomaBaselines(panel, {{"Borrower:", wxRect(CPanelNewLoan::kBoxX, 3, 100, CPanelNewLoan::kBoxY - 4), 7, 8}});
}

TEST_F(NewLoanTest, a_borrower_beyond_latin1_typed_on_the_keyboard_is_lent_and_kept_whole)
{
    CPanelNewLoan* panel = OpenDialog();
    ASSERT_NE(panel, nullptr);
    // "Łukasz": L with stroke has no Latin-1 form. Typed as real keys: the
    // toolkit gives such a character no key code, only its character.
    ASSERT_TRUE(TypeTextWithSpareKeys("\xC5\x81ukasz", [panel] { return panel->m_BorrowerBox->m_Text.length() == 6; }))
        << "the typed letters never reached the box: " << panel->m_BorrowerBox->m_Text;
    EXPECT_EQ(std::string(panel->m_BorrowerBox->m_Text.utf8_str()), "\xC5\x81ukasz") << "the box shows it all";
    panel->OnChar(13);
    ASSERT_TRUE(PumpUntil([] { return FramesTitled("Loan to").empty(); }));
    EXPECT_TRUE(FramesTitled(UnstorableTextTitle).empty()) << "nothing is refused";
    EXPECT_EQ(LoanedMovieCount, 1);
    EXPECT_TRUE(FlagIsLoaned(MovieFlagWord(2)));
    EXPECT_EQ(StoredBorrower(), "\x1AU+0141\x1Aukasz") << "stored as its escape";
    LoadLoanStore(col::RowId(MovieRecordIndex[2]));
    EXPECT_EQ(std::string(LoanBorrowerText.utf8_str()), "\xC5\x81ukasz") << "and read back whole";
}

// The toolkit waits a moment before it shows the tooltip of the window under
// a resting pointer. A click as quick as a hand's (the pointer arrives, the
// button at once) opens the dialog before that: the icon then has no tooltip
// left to show over the page the dialog disables, and none after the dialog
// under the pointer that still rests there. Once the pointer has left the
// icon and come back, its tooltip shows.
TEST_F(NewLoanTest, a_quick_click_on_the_loan_icon_leaves_no_tooltip_over_the_page_behind_the_dialog)
{
    MakeMain(1000, 760);
    ConnectCollectionSeams();
    ItemPanel->ShowMovie(2);
    Pump(3);
    CIcon* loan = ItemPanel->Icon(IconKindLoan);
    ASSERT_NE(loan, nullptr);
    ASSERT_TRUE(RunUntil([loan] { return IsPlaced(loan); }));
    ASSERT_EQ(loan->m_Value, IconNone);
    ASSERT_EQ(loan->GetToolTipText(), "click to loan");
    const wxPoint middle(loan->GetSize().x / 2, loan->GetSize().y / 2);
    MovePointer(OnScreen(loan, middle));
    Click();
    ASSERT_TRUE(PumpUntil([] { return Dialog() && Dialog()->IsShownOnScreen(); })) << "the click opened no dialog";
    // The toolkit shows the tooltip of the window under the pointer or of
    // the nearest window around it that has one (an empty text is none).
    const auto noTooltipAbove = [loan] {
        for (wxWindow* w = loan; w; w = w->GetParent())
            if (w->GetToolTip() && !w->GetToolTipText().empty())
                return false;
        return true;
    };
    EXPECT_TRUE(noTooltipAbove()) << "the icon keeps \"" << loan->GetToolTipText() << "\" for the toolkit to show";
    Dialog()->m_Frame->Close(false);
    ASSERT_TRUE(PumpUntil([] { return FramesTitled("Loan to").empty(); }));
    EXPECT_TRUE(noTooltipAbove()) << "a tooltip comes back under the resting pointer";

    MovePointer(OnScreen(loan, wxPoint(middle.x, -15)));
    MovePointer(OnScreen(loan, middle));
    EXPECT_TRUE(PumpUntil([] { return xwindow::TooltipShown(); })) << "the icon lost its tooltip";
    EXPECT_EQ(loan->GetToolTipText(), "click to loan");
    MovePointer(OnScreen(loan, wxPoint(middle.x, -15)));
}

} // namespace
