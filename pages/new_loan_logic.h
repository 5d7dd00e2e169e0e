// The plain rules of the new-loan dialog: its keys, and the borrower as it
// is stored.
#pragma once

#include <wx/string.h>

// The borrower with the blanks at its end, then at its start, removed.
wxString TrimBorrower(const wxString& typed);

// What a key does in the dialog: Tab moves the highlight between "Loan"
// (10) and "Cancel" (11), Enter presses the highlighted button, Escape
// cancels, any other key edits the borrower.
enum class LoanKey { MoveHighlight, Press, Cancel, Edit };
LoanKey ClassifyLoanKey(int keyCode);
