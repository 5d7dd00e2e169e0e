// CPanelMedia, the video editor hosted by a frame of FrameKind 1. For now it
// is an empty editor window; the fields, pack elements and their removal
// steps come with the video pages.
#pragma once

#include "ui/panel.h"

class CGrid;
class wxPaintEvent;

class CPanelMedia : public CPanel {
public:
    // host: the plain window of the frame that parents the editor.
    CPanelMedia(wxWindow* host, CFrame* frame, int mode, int row, int pack);
    ~CPanelMedia() override;

    void OnChar(int keyCode) override;
    void OnKeyUp(int keyCode) override {}

    // The removal steps the message panel runs on the active editor.
    void UpdateOwnedRecord() {}
    void UpdateAllElements() {}
    void UpdateElementRecord(int extract) {}
    void RemoveElementFromPack(int step) {}

    int m_Mode;
    int m_Row;
    int m_Pack;
    bool m_ShowsPackElements = false;
    CGrid* m_ElementGrid = nullptr;
    int m_ElementMovieRow = 0; // the movie of the current pack element

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
