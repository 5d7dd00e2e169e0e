// CPanelMessage: every message, confirmation and short explanation of the
// program, shown in a modal frame of FrameKind 2.
#pragma once

#include "app/shell_layout.h"
#include "ui/panel.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class CButton;
class wxPaintEvent;
class wxCommandEvent;

// The caller's two lines of a MessageKind 0 message; an empty second line
// makes a one-line message. Either may hold a longer text with line breaks:
// the message then shows it whole, wrapped, in a frame of its size.
extern wxString MessageLine1;
extern wxString MessageLine2;

// The panel of a message frame. Its MessageKind alone chooses the lines, the
// size, the buttons and what they do (see GetMessageLayout). It sizes and
// centres its frame on the work area; the caller shows the frame.
class CPanelMessage : public CPanel {
public:
    CPanelMessage(CFrame* frame, int kind);

    // Tab moves the highlight, Enter presses the highlighted button, Escape
    // closes the frame.
    void OnChar(int keyCode) override;

    // Paints the message on any device context (the paint handler and the
    // tests use it).
    void Draw(wxDC& dc);

    // Button 10 and the third button of kind 5; each closes the frame.
    void OnYes();
    void OnNo();
    void Cancel();

    int HighlightedButton() const;

    CButton* m_Button10 = nullptr;
    CButton* m_Button11 = nullptr;
    CButton* m_Button12 = nullptr;
    int m_Kind = 0;
    wxString m_Lines[4];
    MessageLayout m_Layout;
    // A kind 0 message's whole text in the lines it is drawn in, wrapped to
    // the panel's width, kMessageLineHeight apart from kMessageTextTop.
    std::vector<wxString> m_TextLines;

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void SetHighlight(int id);
    void CloseFrame();

    wxDECLARE_EVENT_TABLE();
};

// Where a kind 0 message draws its lines, and the room left for its
// button below them.
constexpr int kMessageTextTop = 10;
constexpr int kMessageLineHeight = 15;
constexpr int kMessageTextMargin = 12;
constexpr int kMessageWidestText = 600;

// The width a message frame needs for its title to show whole in the
// window manager's title bar, within the work area.
int MessageTitleRoom(const wxString& title, int workAreaWidth);

// Opens a message frame of that kind with the title (parent: the main
// window when there is one) and shows it.
CFrame* ShowMessage(const wxString& title, int kind);
// The same for a kind 0 message with its lines.
CFrame* ShowMessageLines(const wxString& title, const wxString& line1, const wxString& line2 = wxString());

// The picture drawn by the kind 12 message, 336 x 43.
const wxBitmap& MessageIllustration();

// The answers that reach the pages above the window framework: Yes to the
// MessageKinds 2 to 6 (the loan's end, the video editor's saves and
// removals) and No (the element the video editor keeps as a video of its
// own). The pages fill it (ConnectMessageLinks, pages/message_answers.h)
// when the main window is made; empty, the answer only closes the frame.
struct MessageLinks {
    std::function<void(int kind)> m_Yes;
    std::function<void()> m_No;
};
extern MessageLinks TheMessageLinks;
