// CPanelSettings, the price-display settings (FrameKind 4); for now a
// placeholder until the settings panel is built.
#pragma once

#include "ui/placeholder_panel.h"

class CPanelSettings : public CPlaceholderPanel {
public:
    explicit CPanelSettings(CFrame* frame) : CPlaceholderPanel(frame, "Settings", 300, 90) {}
};
