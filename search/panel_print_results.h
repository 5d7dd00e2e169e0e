// CPanelPrintResults, the export panel of a result list (FrameKind 8 and
// every kind not listed); for now a placeholder until the export is built.
#pragma once

#include "ui/placeholder_panel.h"

class CPanelPrintResults : public CPlaceholderPanel {
public:
    CPanelPrintResults(CFrame* frame, int first)
        : CPlaceholderPanel(frame, "Choose file name and type", 300, 90) {}
};
