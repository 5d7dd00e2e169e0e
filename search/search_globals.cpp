// The searches' process-wide pointers and state.
#include "search/search_globals.h"

// Defines the shared search pointers, which start null; panel destructors reset those that still
// point at their own grid, sentence, box or suggestion list.
CPanelItemFilteredSearch* ItemFilteredSearchPanel = nullptr;
CPanelItemStringSearch* ItemStringSearchPanel = nullptr;
CPanelPersonFilteredSearch* PersonFilteredSearchPanel = nullptr;
CPanelPersonStringSearch* PersonStringSearchPanel = nullptr;
CGrid* CurrentList = nullptr;
bool PageCoveredBySearch = false;
CInput* ActiveSearchInput = nullptr;
CInputPopdown* ActiveSearchPopdown = nullptr;
CNbResults* ActiveResultSentence = nullptr;
