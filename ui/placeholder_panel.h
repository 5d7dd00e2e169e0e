// CPlaceholderPanel: the panel that a dialog frame hosts while its own panel
// has not been built yet: a background, one line saying what the window is
// for, and a close button (also Escape and Enter).
#pragma once

#include "ui/panel.h"

class CButton;
class wxPaintEvent;
class wxCommandEvent;

class CPlaceholderPanel : public CPanel {
public:
    // Sizes the frame to width x height and centres it on the work area.
    CPlaceholderPanel(CFrame* frame, const wxString& text, int width, int height);

    void OnChar(int keyCode) override;
    void Draw(wxDC& dc);

    wxString m_Text;
    CButton* m_Close = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
