// CPanelPersonFilteredSearch, the person filter panel of the right slot;
// its filters and grid come with the result lists.
#pragma once

#include "search/search_panel_base.h"

class CPanelPersonFilteredSearch : public CSearchPanelBase {
public:
    CPanelPersonFilteredSearch(CFrame* frame, int x, int y, int width, int height);

    // Shows the panel in the right slot in place of the panel shown there.
    // (Named Activate like its twin: the toolkit's Refresh means a repaint.)
    void Activate();
    void Layout(bool full);
    void Search(bool force);
};
