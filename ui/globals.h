// The process-wide window pointers and window state of the program. Every
// subsystem reaches the main window, its six panels, the pop-up menu and the
// zoom through these, so they are gathered here rather than declared where
// each is set. All of them belong to the GUI thread, except MainFrame, which
// the workers read as the target of their events (an atomic).
#pragma once

#include <atomic>

class wxBitmap;
class wxFont;
class wxString;
class CPanelItem;
class CPanelPerson;
class CPanelItemFilteredSearch;
class CPanelItemStringSearch;
class CPanelPersonFilteredSearch;
class CPanelPersonStringSearch;
class CPanelMedia;
class CContextMenu;
class CPictureZoom;
class CGrid;
class CInput;
class CInputPopdown;
class CNbResults;

// The six main panels, made by the main window and kept for its whole life.
// Left slot: the person page or one of the two movie searches; right slot:
// the movie page or one of the two person searches.
extern CPanelItem* ItemPanel;
extern CPanelPerson* PersonPanel;
extern CPanelItemFilteredSearch* ItemFilteredSearchPanel;
extern CPanelItemStringSearch* ItemStringSearchPanel;
extern CPanelPersonFilteredSearch* PersonFilteredSearchPanel;
extern CPanelPersonStringSearch* PersonStringSearchPanel;

// The owner-drawn pop-up menu, the hover zoom and the zoom animation's
// second pop-up.
extern CContextMenu* ContextMenu;
extern CPictureZoom* PictureZoom;
extern CPictureZoom* PictureZoomSecond;

// The grid that the navigation keys drive and whose kind decides where
// type-ahead goes.
extern CGrid* CurrentList;
// A search panel covers a page that has not been given back yet.
extern bool PageCoveredBySearch;
// The video editor whose frame was activated last (null when none is open).
extern CPanelMedia* ActiveMediaEditor;
// The word-search state: the shown search box, its suggestion list and the
// result sentence in view (null when none).
extern CInput* ActiveSearchInput;
extern CInputPopdown* ActiveSearchPopdown;
extern CNbResults* ActiveResultSentence;

// The size of the movie and person pages' picture, and the two slot-sized
// backgrounds tiled from "BGD" (pages) and "BGD2" (searches); the main
// window's layout rebuilds them.
extern int PagePictureWidth;
extern int PagePictureHeight;
extern wxBitmap PanelBitmap;
extern wxBitmap SearchPanelBitmap;

// The scroll request being served by the scroll queue, -1 when idle.
extern int CurrentScrollRequest;

// Ends the editing of the combo box being edited, if any.
void EndActiveComboEdit();
// Repaints the three list tabs of the main window (their look follows
// MovieListMode).
void RedrawListTabs();
// Hides the hover zoom.
void HidePictureZoom();

// The program's typeface: "Tahoma" (the Wine faces that start-up registers),
// else the fallback "Liberation Sans" when Tahoma is missing. Every text the
// windows draw uses it, so that captions keep the widths their layouts were
// made for. Bold comes from the fallback at the sizes where the face's bold
// would not be drawn thicker than its regular (GUI thread only).
extern const char* const FallbackFontFace;
const wxString& ProgramFontFace();
wxFont ProgramFont(int points, bool bold = false);
