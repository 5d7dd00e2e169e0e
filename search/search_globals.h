// The searches' process-wide pointers and state (GUI thread only).
#pragma once

class CPanelItemFilteredSearch;
class CPanelItemStringSearch;
class CPanelPersonFilteredSearch;
class CPanelPersonStringSearch;
class CGrid;
class CInput;
class CInputPopdown;
class CNbResults;

// The four search panels, made by the main window and kept for its whole
// life. Left slot: the person page or one of the two movie searches; right
// slot: the movie page or one of the two person searches.
extern CPanelItemFilteredSearch* ItemFilteredSearchPanel;
extern CPanelItemStringSearch* ItemStringSearchPanel;
extern CPanelPersonFilteredSearch* PersonFilteredSearchPanel;
extern CPanelPersonStringSearch* PersonStringSearchPanel;

// The grid that the navigation keys drive and whose kind decides where
// type-ahead goes.
extern CGrid* CurrentList;
// A search panel covers a page that has not been given back yet.
extern bool PageCoveredBySearch;
// The word-search state: the shown search box, its suggestion list and the
// result sentence in view (null when none).
extern CInput* ActiveSearchInput;
extern CInputPopdown* ActiveSearchPopdown;
extern CNbResults* ActiveResultSentence;
