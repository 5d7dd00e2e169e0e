// CGrid, the result grid: every list of movies, persons or videos on sale
// that the user browses. It shows a bound list of row ids as cells in lines
// of one or more columns, in one of three cell styles, draws into a back
// buffer and paints only that buffer, and serves the scroll requests of
// keys, wheel, scroll bar and clicks by moving its selection, opening the
// item on its page and scrolling smoothly. The geometry, the page plan,
// the moves and the texts are plain classes (grid_layout.h, grid_moves.h,
// cell_texts.h); this window reads the views, forwards events and paints.
//
// Threads: the bound list may be an ordered list that a list pass still
// appends to. Every read of its size or of a row is made under DataLock,
// for that one access; drawing never reads past the rows the pass has
// published, and a page whose rows are still missing is drawn again every
// 100 ms until they have come or no pass fills the list any more.
#pragma once

#include "app/row_list.h"
#include "app/settings.h"
#include "search/cell_texts.h"
#include "search/grid_layout.h"
#include "search/grid_pictures.h"
#include "ui/scrolled_window.h"
#include "ui/timer.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class CGridControls;
class wxDC;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxTimerEvent;
class wxIdleEvent;

class CGrid : public CScrolledWindow {
public:
    // The four GridMode flags; the size, columns and style come from the
    // grid kind's settings set (mini: 25, one column, style 0).
    CGrid(wxWindow* parent, bool listsMovies, bool searchGrid, bool videosMode, bool mini);
    ~CGrid() override;

    // The automatic layout, the size limits and the control bar's buttons;
    // writes the settings back.
    void ComputeLayout();
    // The page, scroll bar and back buffer for the present width, height
    // allowed, settings and content (recompute: ComputeLayout first).
    void UpdateLayout(bool recompute);
    // Binds the whole ordered movie or person list (starting the pass that
    // fills it when it is empty and none is filling it).
    void ShowAll();
    // Makes the item the selected one and redraws its cells.
    void SelectItem(int itemId);
    // Redraws the cells of the drawn page that show the item.
    void RedrawItem(int itemId);
    void RedrawAll();
    // Redraws the run of cells around the global cell that hold its item.
    void RedrawRun(int globalCell, bool resetPicture);
    void ToggleAndRefresh();
    // The page cell's rectangle into m_CellX, m_CellY, m_CellWidth; returns
    // its line on the page.
    int CellRect(int pageCell);
    // Videos mode: whether the page line starts or ends an offer group.
    bool IsGroupStart(int pageLine) const;
    bool IsGroupEnd(int pageLine) const;

    void Draw() override;
    void SmoothScroll() override;
    void ThumbDragEnded() override;

    // Draws one page cell into the back buffer (dc null: on a DC of its own,
    // then repaints).
    void DrawCell(int pageCell, wxDC* dc, bool inPage, bool background);

    // ---- Pictures (grid_picture_window.cpp) ----
    // The idle step's picture pass: with the picture index loaded, the
    // page's undecided pictures are asked for; otherwise the picture-server
    // probe is started unless it runs.
    void RequestPicturesWhenReady();
    void RequestMissingPictures();
    // The download marks over the cells whose picture (items) or cover
    // (covers) downloads: drawn on `dc` (the paint handler), or with none
    // their areas are repainted (the queue timer's tick).
    void DrawDownloadMarks(wxDC* dc, bool items = true, bool covers = true);
    bool PicturesDownloading() const;
    bool CoversDownloading() const;
    // A finished or failed request for a picture this grid may show.
    void OnPictureDownloaded(const wxString& request);
    void OnPictureFailed(const wxString& request);
    // Loads the hovered cell's picture into the zoom pop-up and starts it.
    void ShowHoverZoom();
    // The hit test and hover for a pointer at a client point.
    void HandleMotion(int x, int y);
    // The state resolution of a page cell's pictures (as its drawing in page
    // makes it), the cover's into `cover` in videos mode.
    GridCellPicture ResolvePictures(int pageCell, GridCellPicture* cover = nullptr);
    GridPictureKind PictureKind() const;
    GridPictureCell PictureCellAt(int pageCell) const;
    wxRect DownloadMarkRect(int pageCell, bool cover);

    // The bound row id at a global cell (-1 when not yet there), and the
    // item it shows (the offer's movie in videos mode).
    int RowIdAt(int globalCell) const;
    int ItemAt(int globalCell) const;
    // Takes the size, columns and style of a settings set (the searches
    // copy their set into the grid before binding).
    void TakeSettings(const GridSettingsEntry& set);
    // Rows that may be read now.
    int AvailableRows() const;
    // Binds a list of rows (RowId column; the cast and filmography rows also
    // carry Profession and ProfessionDetail) with that many cells.
    void BindRows(const c4_View& rows, int rowCount);
    // A layout made while the main window holds a size only for a moment
    // (MainLayoutSettled false) shows that size, but keeps the style,
    // columns and size from before it: those are what the settings get, and
    // the next layout starts from them again unless something changed the
    // grid's shape in between. So a passing size never decides the columns
    // that are stored, nor cuts those of a later, real size.
    struct HeldShape {
        int m_Style = -1, m_Columns = 5, m_Size = 52;
        bool operator==(const HeldShape& o) const
        {
            return m_Style == o.m_Style && m_Columns == o.m_Columns && m_Size == o.m_Size;
        }
    };
    // The columns chosen, which m_Columns shows cut to the width, and the
    // columns the last layout showed.
    int m_ChosenColumns = 5;
    int m_ShownColumns = -1;
    bool m_ShapeHeld = false;
    HeldShape m_HeldShape;    // the shape before the passing layouts
    HeldShape m_PassingShape; // what the last passing layout left
    // The ordered list bound by ShowAll, or null when m_Rows is bound.
    RowList* m_BoundList = nullptr;
    // Whether the page drawn last waits for rows of a running list pass.
    bool WaitingForRows() const { return m_WaitingForRows; }

    wxWindow* m_Owner;
    CGridControls* m_Controls = nullptr;
    wxBitmap m_PictureBitmap;
    wxPen m_CellPen;
    int m_ZoomWidth = 0, m_ZoomHeight = 0;
    CTimer m_HoverTimer;
    int m_Columns = 5;
    int m_Style = -1;
    int m_Selection = -1;
    int m_PreviousSelection = -1;
    int m_MotionFirstRow = 0;
    int m_DrawnBase = -999;
    int m_ThumbWidth = 41;
    int m_ThumbHeight = 52;
    int m_MaxHeight = 0;
    bool m_NoEditorFollow = false;
    // The editor that this pack-element grid steers rebuilds itself around
    // the element the request being served opened.
    bool m_EditorRebuilds = false;
    bool m_Highlight = true;
    bool m_ShowPriceSignal = false;
    bool m_ZoomBlocked = false;
    int m_SelectedItem = -1;
    int m_EllipsisWidth = 0;
    int m_PreviousHover = -999;
    bool m_HoverOverVideo = false, m_HoverOverVideoBefore = false;
    bool m_OverPicture = false;
    bool m_PicturesWanted = false;
    bool m_ListsMovies, m_Mini, m_SearchGrid, m_VideosMode;
    std::string m_PictureState;
    std::string m_SecondPictureState;
    std::string m_RolePictureState;
    std::string m_GroupShade;
    // The name the main window and the frames used for the hovered cell.
    int& m_HoverCell = m_HoverRow;

    // Work values of the cell being drawn.
    int m_CellX = 0, m_CellY = 0, m_CellWidth = 0;
    // Counters the tests read: pages drawn and lines drawn by the last page.
    int m_PagesDrawn = 0;
    int m_LinesDrawnLast = 0;
    // Frames the smooth scrolls have shown, and paints of the window.
    int m_ScrollFramesShown = 0;
    // Set while a scroll draws a frame it only passes through; its title and
    // name lines then go straight onto the page when the whole page is new
    // (m_LinesOnPage), and the buffer holds such lines until a page is drawn
    // whole again (m_DirectLinesInBuffer).
    bool m_PassingFrame = false;
    bool m_LinesOnPage = false;
    bool m_DirectLinesInBuffer = false;
    int m_PassingPagesDrawn = 0;
    int m_Paints = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnWaitTimer(wxTimerEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    // The pointer's place in the grid, as its enter and motion events leave it.
    void NotePointer(const wxMouseEvent& event);

    void SetHover(int cell, bool overVideo);
    void DrawTexts(wxDC& dc, int g, int item, bool hovered, const GridRgb& background);
    void DrawOffer(wxDC& dc, int g);
    void SetUpPictures();
    void OnIdle(wxIdleEvent& event);
    GridPictureStates PictureStates();
    // The state resolution of a cell drawn in page and its pictures, the
    // cover first in videos mode.
    void DrawCellPictures(wxDC& dc, int pageCell, int px, int py, bool withCover);
    void DrawCellPicture(wxDC& dc, int pageCell, const GridCellPicture& picture, bool cover, int px, int py);
    char HoveredPictureLetter() const;
    void ContributeRolePicture(int globalCell);
    int ServeStep();
    void FinishServing();
    void OpenItem(int s);
    // Videos mode: the editor of the offer group at s (a video or a pack).
    void OpenOfferEditor(int s);

    // The serving of the current scroll request, as timed steps.
    enum class Phase { Idle, Plan, Paused, Animate, AfterAnimation };
    Phase m_Phase = Phase::Idle;
    int m_ServeCode = 0;
    bool m_ServeByPointer = false;
    int m_AnimStart = 0, m_AnimDelta = 0;
    ScrollFrames m_Frames;
    int m_PlannedTarget = 0;
    bool m_PlannedHasTarget = false;
    bool m_PlannedMoved = false;
    bool m_Repeating = false; // the request is served again for a held key
    // Starts the frames of a scroll by m_AnimDelta from m_AnimStart.
    int BeginFrames();
    static int64_t ServingClock();
    // The pointer as the grid's own events tell it: inside the grid (the
    // zoom pop-up growing under it counts as inside), its client position,
    // and whether it moved since the last frame of a scroll looked.
    bool m_PointerInGrid = false;
    bool m_PointerMoved = false;
    wxPoint m_PointerAt;

    // The wrapped titles of the items drawn since the last layout (a page
    // that scrolls back draws them again); emptied by every layout.
    const WrappedTitle& CachedWrap(int item, const wxString& text, int available, int lines, int reserve,
                                   const TextMeasure& measure);
    std::unordered_map<int, WrappedTitle> m_WrapCache;

    CTimer m_WaitTimer;
    bool m_WaitingForRows = false;
    // The rows the page waits for, and when it was drawn without them.
    int m_RowsNeeded = 0;
    int64_t m_DrawnWaiting = 0; // on the timers' clock, in ms
    wxBitmap m_SpareBuffer;
    // How far down the back buffer has been drawn on since it was made: a
    // layout clears that much of it, and no page it never wrote.
    int m_BufferUsedHeight = 0;
    // A title or name line where its stamp goes: stamped, or in a passing
    // frame straight onto the page.
    void DrawTitleLine(wxDC& dc, const wxString& text, int font, bool hovered, int x, int y);
    // A drawing context kept on each buffer of the pair while its size
    // holds: making one sets up a context over the whole buffer, which cost
    // as much as a frame's new cells during a long scroll.
    wxMemoryDC& BufferDC(std::unique_ptr<wxMemoryDC>& dc, wxBitmap& buffer);
    std::unique_ptr<wxMemoryDC> m_BackDC, m_SpareDC;
    OfferGroups m_OfferGroups;

    wxDECLARE_EVENT_TABLE();
};

// What the grids ask of the video editor (the pages fill it; empty entries
// do nothing).
struct GridEditorLinks {
    // Opens or raises the video editor (title, mode, row, pack): a click on
    // an offer's video part in videos mode.
    std::function<void(const wxString& title, int mode, int row, int pack)> m_OpenMediaFrame;
    // The movie page's title line for that editor.
    std::function<wxString()> m_TitleLine;
    // A pack-element grid (mini) is about to move its selection: true when
    // its editor refuses (the edited languages mix silent and talkie
    // tracks); the move then ends with the selection where it was.
    std::function<bool(CGrid& grid)> m_RefuseElementMove;
    // A pack-element grid that steers its editor selected row s: the editor
    // makes that element current; true when it rebuilds itself around it
    // (from the event loop, with a new grid), which ends the grid's request.
    // A store pack's editor only follows: a held key walks on.
    std::function<bool(CGrid& grid, int s)> m_ElementChosen;
};
extern GridEditorLinks TheGridEditorLinks;

// The six grids of the main panels (made by their panels).
extern CGrid* CastGrid;
extern CGrid* FilmographyGrid;
extern CGrid* MovieFilterGrid;
extern CGrid* TitleSearchGrid;
extern CGrid* PersonFilterGrid;
extern CGrid* PersonNameGrid;

// -1 until a search of that kind ran, 1 after a filtered search, 0 after a
// title or name search.
extern int LastMovieSearch;
extern int LastPersonSearch;

// Videos mode: the x at which a row's movie part begins.
extern int PriceColumnX;

// A number or label of a cell drawn over its outline of eight copies, as the
// grid draws it (byCopies: the text rendered once in each colour and copied)
// or with every copy drawn as text; on a ground of that colour, else clear.
// The tests hold the two to the same pixels.
wxBitmap OutlinedTextForTest(const wxString& text, bool bold, const GridRgb& outline, const GridRgb& colour,
                             const GridRgb* background, bool byCopies);

// The grids draw and measure their texts from glyphs kept once (see
// GlyphText) in the fonts that have learnt the pairs of characters most
// texts are made of, which takes a few layouts of long lines a font (some
// milliseconds); until then they lay each text out. LearnGridTexts has
// their fonts learn them (the start's warm-up calls it); GridTextsLearnt
// tells whether the normal and the bold font have (the owned one,
// underlined, is always laid out). ForgetGridTexts drops what was learnt
// and every text kept drawn or measured, as a new process has none.
void LearnGridTexts();
bool GridTextsLearnt();
void ForgetGridTexts();

// The main window's navigation keys (arrows, Home, End, Page Up, Page
// Down) on the current list: a key down makes one repeating keyboard
// request (the toolkit's auto-repeat adds none while the key is held), its
// key up ends it. True when the key is a navigation key.
bool ListScrollKeyDown(int keyCode);
bool ListScrollKeyUp(int keyCode);

// After a re-sort (the sort menus, a mark that changes a page's order): the
// grid back at its top with nothing selected, drawn and laid out again.
void ResetGrid(CGrid* grid);
