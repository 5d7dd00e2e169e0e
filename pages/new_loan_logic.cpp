// The new-loan dialog's keys and borrower.
#include "pages/new_loan_logic.h"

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

bool EditBorrower(wxString& text, int keyCode)
{
    if (keyCode == 8) {
        if (text.empty())
            return false;
        text.RemoveLast();
        return true;
    }
    // The collection stores Latin-1; control characters have no place in a name.
    const bool printable = (keyCode >= 32 && keyCode < 127) || (keyCode >= 160 && keyCode <= 255);
    if (!printable || text.length() >= kBorrowerMaxLength)
        return false;
    text += wxUniChar((unsigned)keyCode);
    return true;
}
