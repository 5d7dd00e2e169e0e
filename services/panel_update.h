// CPanelUpdate, the update window (FrameKind 7). Until the updater is built
// it finds nothing to install: once shown it closes itself on its timer, so
// that the check at start gives the main window back.
#pragma once

#include "ui/placeholder_panel.h"

#include <wx/timer.h>

class CPanelUpdate;
extern CPanelUpdate* UpdatePanel;

class CPanelUpdate : public CPlaceholderPanel {
public:
    explicit CPanelUpdate(CFrame* frame);
    ~CPanelUpdate() override;

    wxTimer m_Timer;

private:
    void OnTimer(wxTimerEvent& event);
};
