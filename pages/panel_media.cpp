// CPanelMedia, the video editor.
#include "pages/panel_media.h"

#include "ui/bitmaps.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "pages/page_globals.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(CPanelMedia, CPanel)
    EVT_PAINT(CPanelMedia::OnPaint)
wxEND_EVENT_TABLE()

CPanelMedia::CPanelMedia(wxWindow* host, CFrame* frame, int mode, int row, int pack)
    : CPanel(host, frame, wxID_ANY), m_Mode(mode), m_Row(row), m_Pack(pack)
{
    m_Width = 640;
    m_Height = 480;
    frame->SetClientSize(m_Width, m_Height);
    host->SetSize(0, 0, m_Width, m_Height);
    SetSize(0, 0, m_Width, m_Height);
}

CPanelMedia::~CPanelMedia()
{
    if (ActiveMediaEditor == this)
        ActiveMediaEditor = nullptr;
}

void CPanelMedia::OnChar(int keyCode)
{
    if (keyCode == 27)
        m_Frame->Close(false);
}

void CPanelMedia::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
}
