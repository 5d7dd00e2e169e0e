// CPanelScanHDD, the disk scan (FrameKind 5); for now a placeholder until the
// scanner is built.
#pragma once

#include "ui/placeholder_panel.h"

class CPanelScanHDD : public CPlaceholderPanel {
public:
    explicit CPanelScanHDD(CFrame* frame) : CPlaceholderPanel(frame, "Scan preview ? or real scan ?", 300, 90) {}
};
