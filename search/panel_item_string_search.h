// CPanelItemStringSearch, the movie title-search panel of the left slot: a
// search box with its suggestions above the grid of the movies whose titles
// hold the chosen words.
#pragma once

#include "search/string_search_panel.h"

class CPanelItemStringSearch : public CStringSearchPanel {
public:
    CPanelItemStringSearch(CFrame* frame, int x, int y, int width, int height);
};
