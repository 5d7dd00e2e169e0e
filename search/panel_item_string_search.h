// CPanelItemStringSearch, the movie title-search panel of the left slot;
// its search box, suggestions and grid come with the result lists.
#pragma once

#include "search/search_panel_base.h"

class CPanelItemStringSearch : public CSearchPanelBase {
public:
    CPanelItemStringSearch(CFrame* frame, int x, int y, int width, int height);

    void Activate();
    void Layout(bool full);
    // Starts a title search afresh with the typed character ('\n': only
    // shows the panel).
    void StartSearch(int c);
    // The search box's caret timer (stopped when the panel is hidden).
    void StopCaretTimer() { m_CaretRunning = false; }

    bool m_CaretRunning = false;
};
