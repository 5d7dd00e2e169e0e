// The panel of each frame kind: the one place that names every hosted panel,
// from the message panel of the window framework to the video editor.
#include "shell/frame_panels.h"
#include "shell/price_displays.h"

#include "app/shell_layout.h"
#include "pages/media_frames.h"
#include "pages/panel_media.h"
#include "pages/panel_new_loan.h"
#include "search/panel_print_results.h"
#include "services/panel_scan_hdd.h"
#include "services/panel_settings.h"
#include "services/panel_update.h"
#include "ui/frame.h"
#include "ui/message_panel.h"

namespace {

CPanel* MakeFramePanel(CFrame& frame, HostedPanel hosted, int first, int second, int third)
{
    switch (hosted) {
    case HostedPanel::MediaEditor: return new CPanelMedia(frame.m_HostWindow, &frame, first, second, third);
    case HostedPanel::Message: return new CPanelMessage(&frame, first);
    case HostedPanel::NewLoan: return new CPanelNewLoan(&frame);
    case HostedPanel::Settings: return new CPanelSettings(&frame);
    case HostedPanel::ScanHDD: return new CPanelScanHDD(&frame);
    case HostedPanel::Update: return new CPanelUpdate(&frame);
    default: return new CPanelPrintResults(&frame, first);
    }
}

} // namespace

void ConnectFrameLinks()
{
    TheFrameLinks.m_MakePanel = MakeFramePanel;
    TheFrameLinks.m_EditorActivated = MediaEditorActivated;
    ConnectPriceDisplays();
}
