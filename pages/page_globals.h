// The pages' process-wide pointers (GUI thread only).
#pragma once

class CPanelItem;
class CPanelPerson;
class CPanelMedia;

// The two pages, made by the main window and kept for its whole life: the
// movie page in the right slot, the person page in the left (see
// search/search_globals.h for the searches that cover them).
extern CPanelItem* ItemPanel;
extern CPanelPerson* PersonPanel;
// The video editor whose frame was activated last (null when none is open).
extern CPanelMedia* ActiveMediaEditor;
