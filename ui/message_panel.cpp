// CPanelMessage: the message frames' panel.
#include "ui/message_panel.h"

#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/format.h"
#include "app/message_text.h"
#include "app/paths.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "platform/platform.h"
#include "ui/button.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/settings.h>

#include <algorithm>

MessageLinks TheMessageLinks;

wxString MessageLine1;
wxString MessageLine2;

wxBEGIN_EVENT_TABLE(CPanelMessage, CPanel)
    EVT_PAINT(CPanelMessage::OnPaint)
    EVT_BUTTON(wxID_ANY, CPanelMessage::OnButton)
wxEND_EVENT_TABLE()

CPanelMessage::CPanelMessage(CFrame* frame, int kind)
    : CPanel(frame, 0, 0, 0, 0), m_Kind(kind)
{
    m_Layout = GetMessageLayout(kind, MessageLine1, MessageLine2);
    for (int i = 0; i < 4; ++i)
        m_Lines[i] = m_Layout.lines[i];
    m_Width = m_Layout.width;
    m_Height = m_Layout.height;
    if (m_Layout.kind == 0) {
        // The caller's text whole, wrapped: a file name and the reason of a
        // failure must be readable, however long. Two short lines keep the
        // message's own size.
        wxClientDC dc(this);
        dc.SetFont(ProgramFont(10));
        const int widest = WorkAreaWidth > 0 ? std::min(kMessageWidestText, WorkAreaWidth - 40) : kMessageWidestText;
        CMessageText text([&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); }, m_Layout.width,
                          widest, kMessageTextMargin);
        text.Lay(MessageLine2.empty() ? MessageLine1 : MessageLine1 + "\n" + MessageLine2);
        m_TextLines = text.Lines();
        if (m_TextLines.size() > 2 || text.Width() > m_Width) {
            m_Width = text.Width();
            m_Height = text.Height(kMessageTextTop, kMessageLineHeight, 42);
        }
        for (int i = 0; i < 4; ++i)
            m_Lines[i] = i < (int)m_TextLines.size() ? m_TextLines[i] : wxString();
        // The window manager writes the title in the frame's title bar
        // beside its buttons: a frame narrower than that cuts the title.
        if (frame)
            m_Width = std::max(m_Width, MessageTitleRoom(frame->GetTitle(), WorkAreaWidth));
    }
    for (const MessageButton& b : m_Layout.buttons) {
        CButton* button = new CButton(this, b.id, b.caption, b.id == 10);
        if (b.id == 10)
            m_Button10 = button;
        else if (b.id == 11)
            m_Button11 = button;
        else
            m_Button12 = button;
    }
    if (m_Layout.playsDing)
        PlayDingSound();

    FitFrameCentred();

    std::vector<CButton*> buttons;
    std::vector<int> widths;
    for (CButton* b : {m_Button10, m_Button11, m_Button12})
        if (b) {
            buttons.push_back(b);
            widths.push_back(b->m_Width);
        }
    std::vector<int> xs = LayoutMessageButtons(m_Width, widths);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->Move(xs[i], MessageButtonY(m_Height));
}

int CPanelMessage::HighlightedButton() const
{
    if (m_Button11 && m_Button11->m_Bold)
        return 11;
    if (m_Button12 && m_Button12->m_Bold)
        return 12;
    return 10;
}

void CPanelMessage::SetHighlight(int id)
{
    for (CButton* b : {m_Button10, m_Button11, m_Button12}) {
        if (!b)
            continue;
        bool bold = b->m_Id == id;
        if (b->m_Bold != bold) {
            b->m_Bold = bold;
            b->Redraw();
        }
    }
}

void CPanelMessage::OnChar(int keyCode)
{
    switch (keyCode) {
    case 9:
        SetHighlight(NextMessageHighlight(m_Layout, HighlightedButton()));
        break;
    case 13:
        switch (EnterAction(HighlightedButton())) {
        case MessageAction::Yes: OnYes(); break;
        case MessageAction::Cancel: Cancel(); break;
        case MessageAction::No: OnNo(); break;
        }
        break;
    case 27:
        Cancel();
        break;
    default:
        break;
    }
}

void CPanelMessage::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case 10: OnYes(); break;
    case 11: Cancel(); break;
    case 12: OnNo(); break;
    default: break;
    }
}

void CPanelMessage::CloseFrame()
{
    if (m_Frame)
        m_Frame->Close(false);
}

void CPanelMessage::Cancel() { CloseFrame(); }

void CPanelMessage::OnYes()
{
    switch (m_Layout.kind) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        if (TheMessageLinks.m_Yes)
            TheMessageLinks.m_Yes(m_Layout.kind);
        break;
    case 8:
        if (CFrameMainBase* main = MainFrame.load())
            main->SearchPicturesOnWeb();
        break;
    case 9:
        Platform().OpenPath(ProgramPaths::GetUserData());
        break;
    case 10:
        Platform().OpenPath(GetDir(FolderKind::Backups));
        break;
    case 11:
        if (CFrameMainBase* main = MainFrame.load())
            main->m_RestartOnExit = true;
        break;
    default: // 0, 12
        break;
    }
    CloseFrame();
}

void CPanelMessage::OnNo()
{
    // The message closes first: the window its answer opens must reach the
    // window manager after the message has gone, or the manager hands the
    // keyboard back to the window the message stood over (and raises it).
    // The panel itself lives on until the frame is deleted at idle time.
    CloseFrame();
    if (TheMessageLinks.m_No)
        TheMessageLinks.m_No();
}

void CPanelMessage::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    wxFont font = ProgramFont(10);
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The lines keep the baseline Tahoma gave them (see TextTopShift).
    const int shift = TextTopShift(dc);
    auto centred = [&](const wxString& text, int y) {
        wxSize size = dc.GetTextExtent(text);
        dc.DrawText(text, (m_Width - size.GetWidth()) / 2, y + shift);
    };
    if (m_Layout.kind == 0) {
        for (size_t i = 0; i < m_TextLines.size(); ++i)
            centred(m_TextLines[i], kMessageTextTop + kMessageLineHeight * (int)i);
        return;
    }
    std::vector<int> ys = MessageLineYs(m_Layout);
    if (m_Layout.illustration && ys[1] >= 0 && ys[2] >= 0)
        dc.DrawBitmap(MessageIllustration(), 57, 50, true);
    for (int i = 0; i < 4; ++i)
        if (ys[i] >= 0)
            centred(m_Lines[i], ys[i]);
    if (m_Layout.kind == 8) {
        dc.SetTextForeground(wxColour(100, 100, 100));
        centred("if you just wanted to contribute a photo of this PERSON", 40);
        centred("you should have clicked the person's picture on the left panel", 55);
    }
}

void CPanelMessage::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

int MessageTitleRoom(const wxString& title, int workAreaWidth)
{
    // Title bars write in a bold face, often larger than the desktop's
    // text (11 points is common); the icon and the buttons beside the title
    // take some 150 pixels.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    if (font.GetPointSize() < 11)
        font.SetPointSize(11);
    wxScreenDC dc;
    dc.SetFont(font);
    const int room = dc.GetTextExtent(title).GetWidth() + 150;
    return workAreaWidth > 0 ? std::min(room, workAreaWidth - 40) : room;
}

CFrame* ShowMessage(const wxString& title, int kind)
{
    CFrame* frame = new CFrame(MainFrame.load(), title, FrameMessage, kind, 0, 0);
    frame->Show();
    return frame;
}

CFrame* ShowMessageLines(const wxString& title, const wxString& line1, const wxString& line2)
{
    MessageLine1 = line1;
    MessageLine2 = line2;
    return ShowMessage(title, 0);
}

const wxBitmap& MessageIllustration()
{
    // The "Owned Videos" box with its ADD button, as the user finds it on the
    // movie page: a framed strip with a title and a small plus button.
    static wxBitmap picture;
    if (picture.IsOk())
        return picture;
    picture.Create(336, 43, 24);
    wxMemoryDC dc(picture);
    dc.SetBackground(wxBrush(wxColour(236, 241, 250)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(179, 200, 236)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, 336, 43);
    dc.SetFont(ProgramFont(8, true));
    dc.SetTextForeground(wxColour(56, 104, 156));
    dc.DrawText("Owned Videos", 10, 6 + TextTopShift(dc));
    dc.SetFont(ProgramFont(8));
    dc.SetTextForeground(wxColour(90, 90, 90));
    dc.DrawText("no video in your reelkeeping yet", 10, 23 + TextTopShift(dc));
    dc.SetPen(wxPen(wxColour(0, 60, 116)));
    dc.SetBrush(wxBrush(wxColour(250, 250, 255)));
    dc.DrawRoundedRectangle(270, 11, 56, 21, 3);
    dc.SetTextForeground(wxColour(0, 0, 0));
    dc.DrawText("+ ADD", 281, 14 + TextTopShift(dc));
    dc.SelectObject(wxNullBitmap);
    return picture;
}
