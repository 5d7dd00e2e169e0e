// What the four search panels share until the result lists are built: the
// search background with its red frame and a heading of what the panel lists.
#pragma once

#include "ui/panel.h"

class CGrid;
class wxPaintEvent;

class CSearchPanelBase : public CPanel {
public:
    CSearchPanelBase(CFrame* frame, int x, int y, int width, int height, bool listsMovies);
    ~CSearchPanelBase() override;

    // Takes the size of the panel it replaces and hides that panel.
    void TakePlaceOf(CPanel* shown);
    void Draw(wxDC& dc);

    CGrid* m_Grid;
    wxString m_Heading;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
