// The process-wide window pointers and window state of the window framework:
// the pop-up menu, the zoom, the slot backgrounds and the program's font.
// The main window is MainFrame (ui/frame_main_base.h); the searches' and the
// pages' pointers are in search/search_globals.h and pages/page_globals.h.
// All of them belong to the GUI thread.
#pragma once

#include "ui/panel_background.h"

class wxBitmap;
class wxDC;
class wxFont;
class wxString;
class CContextMenu;
class CPictureZoom;

// The owner-drawn pop-up menu, the hover zoom and the zoom animation's
// second pop-up.
extern CContextMenu* ContextMenu;
extern CPictureZoom* PictureZoom;
extern CPictureZoom* PictureZoomSecond;

// The size of the movie and person pages' picture, and the two slot-sized
// backgrounds tiled from "BGD" (pages) and "BGD2" (searches); the main
// window's layout sizes them.
extern int PagePictureWidth;
extern int PagePictureHeight;
extern CPanelBackground PanelBackground;
extern CPanelBackground SearchPanelBackground;

// False while the main window holds a size only for a moment: from its
// construction until its maximized size comes, or the size it was opened
// at when it opens unmaximized. The
// grids' layouts made meanwhile decide nothing that is stored (see
// CGrid::ComputeLayout). True when no main window waits so.
extern bool MainLayoutSettled;

// The scroll request being served by the scroll queue, -1 when idle.
extern int CurrentScrollRequest;

// Ends the editing of the combo box being edited, if any.
void EndActiveComboEdit();
// Repaints the three list tabs of the main window (their look follows
// MovieListMode) in the paint pass after the handler that changed it,
// with the rest that handler changed (a page switch has the whole window
// painted): a tab painted at once painted all that waited, once per tab.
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

// The program's own texts keep the pixel size their fixed layouts were made
// for, 96 dots an inch, whatever text scale the desktop sets (Xft.dpi,
// GDK_DPI_SCALE, a "Large Text" setting): the toolkit draws a font's points
// at the display's text resolution, and the layouts are in pixels, so a
// larger text alone would be cut and run into its neighbours. A whole-window
// scale (GDK_SCALE) doubles layout, pictures and text together and is not
// one of these. The system's own dialogs follow the desktop.
//
// The display's text resolution in dots an inch (96 when none is known).
double DisplayTextDpi();
// The points a font is given for it to be drawn as `points` at 96 dots an
// inch on this display.
double LayoutPoints(double points);
// The font at its layout size: its points made LayoutPoints of them.
wxFont AtLayoutSize(wxFont font);
// Changes each time the display's text resolution is found changed (a
// font kept by a window or a cache is made again when it differs).
int TextResolutionGeneration();
// How many pixels below a text's given place the device context's font must
// draw it for its baseline to stand where Tahoma's stood on the system the
// places were made for: there a face's ascent is its size in pixels at 96
// dots an inch (11 for 8 points, 13 for 10), here the font's own ascent
// may be smaller, and a text placed for Tahoma near a control's top would
// have the tops of its letters cut.
int TextTopShift(wxDC& dc);
