// The new-loan dialog's keys and borrower.
#include "pages/new_loan_logic.h"

// Strips blanks from both ends of the typed borrower, leaving inner ones, and sorts raw key codes
// into the dialog's four actions.
wxString TrimBorrower(const wxString& typed)
{
    wxString text = typed;
    text.Trim(true);
    text.Trim(false);
    return text;
}

LoanKey ClassifyLoanKey(int keyCode)
{
    switch (keyCode) {
    case 9: return LoanKey::MoveHighlight;
    case 13: return LoanKey::Press;
    case 27: return LoanKey::Cancel;
    default: return LoanKey::Edit;
    }
}
