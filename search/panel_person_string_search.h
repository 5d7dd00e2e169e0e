// CPanelPersonStringSearch, the person name-search panel of the right slot:
// a search box with its suggestions above the grid of the persons whose
// names hold the chosen words.
#pragma once

#include "search/string_search_panel.h"

class CPanelPersonStringSearch : public CStringSearchPanel {
public:
    CPanelPersonStringSearch(CFrame* frame, int x, int y, int width, int height);
};
