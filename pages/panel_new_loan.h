// CPanelNewLoan, the panel of the "Loan to" frame (FrameKind 3); for now a
// placeholder until the loans are built.
#pragma once

#include "ui/placeholder_panel.h"

class CPanelNewLoan : public CPlaceholderPanel {
public:
    explicit CPanelNewLoan(CFrame* frame) : CPlaceholderPanel(frame, "Loan to", 300, 90) {}
};
