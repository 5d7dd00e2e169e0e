// CPanelPersonStringSearch, the person name-search panel of the right slot;
// its search box, suggestions and grid come with the result lists.
#pragma once

#include "search/search_panel_base.h"

class CPanelPersonStringSearch : public CSearchPanelBase {
public:
    CPanelPersonStringSearch(CFrame* frame, int x, int y, int width, int height);

    void Activate();
    void Layout(bool full);
    void StartSearch(int c);
    void StopCaretTimer() { m_CaretRunning = false; }

    bool m_CaretRunning = false;
};
