// What the four search panels share: the search background with its red
// frame, and the result trio of each: the result-count sentence, the grid
// and the grid's control bar below it.
#pragma once

#include "ui/panel.h"

class CGrid;
class CGridControls;
class CNbResults;
class wxPaintEvent;

class CSearchPanelBase : public CPanel {
public:
    CSearchPanelBase(CFrame* frame, int x, int y, int width, int height, bool listsMovies);
    ~CSearchPanelBase() override;

    // Takes the size of the panel it replaces and hides that panel.
    void TakePlaceOf(CPanel* shown);
    void Draw(wxDC& dc);

    CGrid* m_Grid;
    CGridControls* m_Controls = nullptr;
    CNbResults* m_Sentence = nullptr;
    wxString m_Heading;
    // Paints that drew the panel (the tests read it).
    int m_PanelPaints = 0;

protected:
    // Makes the sentence and the control bar (after the panel's grid
    // pointer is set, which decides the bar's sort box).
    void MakeResults(int controlsKind, bool withOrderBox, bool textSearch);
    // Lays the sentence, the grid from gridTop down and the bar out for the
    // panel's size.
    void LayoutResults(int gridTop);

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
