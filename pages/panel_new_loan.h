// CPanelNewLoan, the panel of the "Loan to" frame (FrameKind 3): the
// borrower box (a free-text combo, 901) and the buttons "Loan" and "Cancel".
// Confirming a borrower records the loan of the movie on the movie page with
// today's date.
#pragma once

#include "ui/panel.h"

class CButton;
class CCombo;
class wxCommandEvent;
class wxPaintEvent;

class CPanelNewLoan : public CPanel {
public:
    // Sizes the frame to 292 x 107 and centres it on the work area.
    explicit CPanelNewLoan(CFrame* frame);

    // Tab moves the highlight, Enter presses the highlighted button, Escape
    // closes; any other key goes to the borrower box, which takes it by the
    // combos' rules (lower case, no control character).
    void OnChar(int keyCode) override;
    // Records the loan and closes the frame; a blank borrower does nothing,
    // and one with a letter the collection cannot store (outside Latin-1) is
    // refused with a message while the frame stays.
    void OnLoan(wxCommandEvent& event);
    void Draw(wxDC& dc);

    int HighlightedButton() const;

    CCombo* m_BorrowerBox = nullptr;
    CButton* m_LoanButton = nullptr;
    CButton* m_CancelButton = nullptr;

    static constexpr int kWidth = 292;
    static constexpr int kHeight = 107;
    static constexpr int kBoxX = 10, kBoxY = 25;

private:
    void OnPaint(wxPaintEvent& event);
    void OnCancel(wxCommandEvent& event);
    void CloseFrame();

    wxDECLARE_EVENT_TABLE();
};
