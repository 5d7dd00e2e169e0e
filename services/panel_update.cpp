// CPanelUpdate, the update window.
#include "services/panel_update.h"

#include "ui/frame.h"

CPanelUpdate* UpdatePanel = nullptr;

CPanelUpdate::CPanelUpdate(CFrame* frame)
    : CPlaceholderPanel(frame, "Checking for updates", 300, 90), m_Timer(this)
{
    UpdatePanel = this;
    Bind(wxEVT_TIMER, &CPanelUpdate::OnTimer, this);
    m_Timer.StartOnce(1000);
}

CPanelUpdate::~CPanelUpdate()
{
    m_Timer.Stop();
    if (UpdatePanel == this)
        UpdatePanel = nullptr;
}

void CPanelUpdate::OnTimer(wxTimerEvent&)
{
    if (m_Frame->IsShown())
        m_Frame->Close(false);
    else
        m_Timer.StartOnce(1000);
}
