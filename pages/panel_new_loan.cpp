// CPanelNewLoan: the borrower of a new loan.
#include "pages/panel_new_loan.h"

#include "ui/bitmaps.h"
#include "app/collection_seams.h"
#include "app/movie_flags.h"
#include "app/records.h"
#include "app/startup.h"
#include "pages/icon.h"
#include "pages/new_loan_logic.h"
#include "pages/panel_item.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "pages/page_globals.h"

#include <wx/dcclient.h>
#include <wx/font.h>


// Runs the dialog that takes a borrower's name. A button click arrives as event 10 or 11 and a key
// through OnChar, which moves the highlight, acts for the lit button, closes the frame or hands
// the key to the box. Confirming by either way ends in OnLoan, which stores the loan first, then
// brings the movie page's icon and flags up to date and closes the frame. The highlight lives only
// in the buttons' bold state.
wxBEGIN_EVENT_TABLE(CPanelNewLoan, CPanel)
    EVT_PAINT(CPanelNewLoan::OnPaint)
    EVT_BUTTON(10, CPanelNewLoan::OnLoan)
    EVT_BUTTON(11, CPanelNewLoan::OnCancel)
wxEND_EVENT_TABLE()

CPanelNewLoan::CPanelNewLoan(CFrame* frame) : CPanel(frame, 0, 0, 0, 0)
{
    // The base was built with an empty rectangle, so the size has to stand before FitFrameCentred,
    // which is passed none.
    m_Width = kWidth;
    m_Height = kHeight;
    FitFrameCentred();

    // The borrower box edits from the start: typing goes into it at once.
    m_BorrowerBox = new CCombo(this, ComboFreeText, wxString(), kBoxX, kBoxY, kWidth - 2 * kBoxX);
    m_BorrowerBox->m_Highlighted = true;
    m_BorrowerBox->StartEdit();

    m_LoanButton = new CButton(this, 10, "Loan", true);
    m_CancelButton = new CButton(this, 11, "Cancel", false);
    // With a width of 292, Loan ends at 141 and Cancel starts at 151, both at height 77.
    m_LoanButton->Move(kWidth / 2 - m_LoanButton->m_Width - 5, kHeight - 30);
    m_CancelButton->Move(kWidth / 2 + 5, kHeight - 30);
}

// Only Cancel's flag is read, so whoever changes one button's m_Bold must set the other to the
// opposite.
int CPanelNewLoan::HighlightedButton() const { return m_CancelButton->m_Bold ? 11 : 10; }

void CPanelNewLoan::CloseFrame()
{
    if (m_Frame)
        m_Frame->Close(false);
}

void CPanelNewLoan::OnCancel(wxCommandEvent&) { CloseFrame(); }

void CPanelNewLoan::OnLoan(wxCommandEvent&)
{
    const wxString borrower = TrimBorrower(m_BorrowerBox->m_Text);
    if (borrower.empty())
        return;
    // A text the collection cannot keep whole is refused as the video editor
    // refuses it, and the dialog stays for another spelling.
    if (!TextIsStorable(borrower)) {
        // Without this hook the refusal is silent, but the loan is still not stored.
        if (Seams().ShowSaveFailure)
            Seams().ShowSaveFailure(UnstorableTextTitle, UnstorableTextMessage(borrower));
        return;
    }
    SetLoanStore(borrower, TodayDateValue());
    if (ItemPanel) {
        // The loan is already stored here; a missing page or icon only skips the display.
        if (CIcon* loan = FindIcon(ItemPanel, IconKindLoan)) {
            loan->m_Value = IconValueLoaned;
            loan->UpdateToolTip();
            loan->Refresh(false);
        }
        ItemPanel->UpdateUserFlags(4);
    }
    CloseFrame();
}

void CPanelNewLoan::OnChar(int keyCode)
{
    switch (ClassifyLoanKey(keyCode)) {
    case LoanKey::MoveHighlight: {
        const bool loanLit = HighlightedButton() == 10;
        m_LoanButton->m_Bold = !loanLit;
        m_CancelButton->m_Bold = loanLit;
        m_LoanButton->Redraw();
        m_CancelButton->Redraw();
        break;
    }
    case LoanKey::Press:
        if (HighlightedButton() == 10) {
            // OnLoan reads nothing from its event, so an empty one serves.
            wxCommandEvent event;
            OnLoan(event);
        } else {
            CloseFrame();
        }
        break;
    case LoanKey::Cancel: CloseFrame(); break;
    case LoanKey::Edit:
        // A negative code would turn into a huge unsigned one, so it is dropped.
        if (keyCode >= 0)
            m_BorrowerBox->OnChar(static_cast<unsigned>(keyCode));
        break;
    }
}

void CPanelNewLoan::Draw(wxDC& dc)
{
    if (BackgroundTile.IsOk())
        TileBackground(dc, BackgroundTile, m_Width, m_Height);
    dc.SetFont(ProgramFont(8, true));
    dc.SetTextForeground(wxColour(255, 255, 255));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText("Borrower:", kBoxX, 7 + TextTopShift(dc)); // on Tahoma's baseline (see TextTopShift)
}

void CPanelNewLoan::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
