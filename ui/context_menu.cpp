// CContextMenu: popping up, drawing the rows into the back buffer, painting,
// the pointer, the buttons, the timer and the keys.
#include "ui/context_menu.h"

#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/format.h"
#include "app/textkeys.h"
#include "app/settings.h"
#include "app/startup.h"
#include "ui/button.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/menu_layout.h"
#include "ui/panel.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "ui/scrollbar.h"
#include "ui/mouse_capture.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Rows are repainted by filling this colour over the old text, so the ground laid in DrawRows and
// the fills in DrawRow and DrawVideoRow have to use the same value, or each highlight change would
// leave a visible patch.
const wxColour MenuBackground(193, 215, 240);
const wxColour SelectedText(0, 35, 255);
const wxColour GreyText(128, 128, 128);

wxFont BadgeFont()
{
    return AtLayoutSize(wxFont(wxFontInfo(5).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
}

void DottedLine(wxDC& dc, int x1, int y1, int x2, int y2)
{
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.DrawLine(x1, y1, x2, y2);
}

// Leaves a transparent pen and its own brush selected in the dc, so code that draws lines
// afterwards sets its pen first, as DottedLine and DrawFrame do.
void Fill(wxDC& dc, int x, int y, int w, int h, const wxColour& c)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(x, y, w, h);
}

// Measures texts in the menu's font for the row builders.
class CTextMeasure {
public:
    // A memory dc needs a bitmap selected before it can measure text; its size does not matter for
    // that, so one pixel is enough.
    explicit CTextMeasure(int points)
        : m_Bitmap(1, 1), m_Dc(m_Bitmap), m_Normal(ProgramFont(points)), m_Bold(ProgramFont(points, true))
    {
    }
    int operator()(const wxString& text, bool bold)
    {
        m_Dc.SetFont(bold ? m_Bold : m_Normal);
        return m_Dc.GetTextExtent(text).GetWidth();
    }

private:
    // Declared before the dc because members are built in this order and destroyed in reverse: the
    // bitmap exists when the dc selects it and outlives the dc.
    wxBitmap m_Bitmap;
    wxMemoryDC m_Dc;
    wxFont m_Normal, m_Bold;
};

} // namespace

// Both buttons share the press and release handlers. The second press of a quick pair arrives as a
// double click, so it is routed to OnMouseDown too; otherwise that press would be lost.
wxBEGIN_EVENT_TABLE(CContextMenu, wxWindow)
    EVT_ERASE_BACKGROUND(CContextMenu::OnEraseBackground)
    EVT_PAINT(CContextMenu::OnPaint)
    EVT_MOTION(CContextMenu::OnMotion)
    EVT_LEFT_DOWN(CContextMenu::OnMouseDown)
    EVT_RIGHT_DOWN(CContextMenu::OnMouseDown)
    EVT_LEFT_DCLICK(CContextMenu::OnMouseDown)
    EVT_LEFT_UP(CContextMenu::OnMouseUp)
    EVT_RIGHT_UP(CContextMenu::OnMouseUp)
    EVT_TIMER(wxID_ANY, CContextMenu::OnTimer)
    EVT_MOUSE_CAPTURE_LOST(CContextMenu::OnMouseCaptureLost)
    EVT_SHOW(CContextMenu::OnShowEvent)
wxEND_EVENT_TABLE()

CContextMenu::CContextMenu(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Timer(this)
{
    // OnPaint covers the whole client area, starting with DrawFrame's fill, so no separate erasing
    // of the background is needed, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Hide();
    // A child window, deleted by wxWidgets together with the menu; the destructor therefore does
    // not delete it.
    m_Scrollbar = new CScrollbar(this);
    m_Scrollbar->m_LineHeight = 1;
    m_Scrollbar->Hide();
    // The offset is added to the y at which the back buffer is drawn, so it is zero at the top and
    // negative further down. It is stored before FollowPointer runs, because the hit test there
    // reads m_ScrollOffset.
    m_Scrollbar->m_MoveContent = [this](int offset) {
        m_ScrollOffset = offset;
        FollowPointer();
        Refresh(false);
    };
    m_BackBuffer = wxBitmap(1, 1);
    m_ThumbWidth = 19;
    // The wheel and the picture queue reach the menu of the main window.
    MenuWheelHook = [](int notches) {
        // The hooks capture nothing and look up ContextMenu at each call, so they do nothing while
        // it is null. The wheel also needs the menu to be open with a scroll bar.
        if (ContextMenu && ContextMenu->IsShown() && ContextMenu->m_HasScrollbar)
            ContextMenu->m_Scrollbar->MenuWheel(notches);
    };
    ThePictureLinks.m_MenuShowsVideos = [] { return ContextMenu && ContextMenu->IsShown() && ContextMenu->m_Kind > 11; };
    ThePictureLinks.m_MenuDrawPending = [] {
        if (ContextMenu)
            ContextMenu->DrawPendingMarks();
    };
    ThePictureLinks.m_MenuDownloaded = [](const wxString& request) {
        if (ContextMenu)
            ContextMenu->OnPictureDownloaded(request);
    };
    ThePictureLinks.m_MenuFailed = [](const wxString& request) {
        if (ContextMenu)
            ContextMenu->OnPictureFailed(request);
    };
}

CContextMenu::~CContextMenu()
{
    // No tick may reach a window that is going away, and a window must not be destroyed while it
    // still holds the mouse.
    m_Timer.Stop();
    GiveMouseBack(this);
}

// ---- Popping up ----------------------------------------------------------------

void CContextMenu::Popup(int x, int y, bool runWithoutShowing)
{
    // The caller gives screen coordinates and has set m_Kind beforehand. PlaceMenu and SetSize
    // work in the parent's client coordinates, since the menu is a child window.
    const wxPoint at = GetParent()->ScreenToClient(wxPoint(x, y));
    EndActiveComboEdit();
    // Hiding a menu that is still open from an earlier call runs OnShowEvent, which stops the
    // timer and gives the mouse back before the rows are replaced.
    Hide();
    m_Pressed = false;
    m_SortBoxAtRest = false;
    m_ScrollOffset = 0;
    m_Items.clear();
    SetFont(ProgramFont(MenuFontPoints(m_Kind)));
    // Supplies the rows and the unplaced size, and may clamp m_Kind to a video kind; the lines
    // below depend on all of these.
    FillRows();
    m_RowCount = static_cast<int>(m_Items.size());
    m_Selection = InitialMenuSelection(m_Kind, m_RowCount);
    // One character per row, at the same index as in m_Items. Rows start as '?', and DrawFrame
    // puts the download mark on those that are 'd'.
    m_PictureStates = wxString('?', static_cast<size_t>(m_RowCount));
    m_BufferWidth = m_Width - 4;
    // Sized from the height FillRows gave, before PlaceMenu replaces m_Height with the height
    // shown. The buffer holds the rows at full length and scrolling merely slides it. The 4 pixels
    // left out are the two border lines and the two shadow lines.
    m_BackBuffer = wxBitmap(std::max(m_BufferWidth, 1), std::max(m_Height - 4, 1));
    // Centres a line of 16 pixels in the row: a row height of 36 gives 10.
    m_TextOffset = (m_RowHeight - 16) / 2;
    DrawRows();

    int clientWidth, clientHeight;
    if (auto* main = dynamic_cast<CFrameMainBase*>(GetParent())) {
        clientWidth = main->m_ClientWidth;
        clientHeight = main->m_ClientHeight;
    } else {
        GetParent()->GetClientSize(&clientWidth, &clientHeight);
    }
    // DrawRows has already painted this row as the highlighted one; it is remembered because
    // PlaceMenu may return another selection.
    const int drawnSelection = m_Selection;
    const MenuPlacement p = PlaceMenu(m_Kind, at.x, at.y, m_Width, m_Height, m_RowHeight, m_RowCount, m_Selection,
                                      clientWidth, clientHeight);
    m_X = p.m_X;
    m_Y = p.m_Y;
    m_Width = p.m_Width;
    m_Height = p.m_Height;
    m_HasScrollbar = p.m_HasScrollbar;
    m_ShadowWidth = p.m_ShadowWidth;
    m_Selection = p.m_Selection;
    if (m_Selection != drawnSelection) {
        // The placement moved the selection: the highlight follows it.
        wxMemoryDC dc(m_BackBuffer);
        if (drawnSelection >= 0 && IsItem(drawnSelection))
            DrawRow(dc, drawnSelection, false, true);
        if (m_Selection >= 0 && IsItem(m_Selection))
            DrawRow(dc, m_Selection, true, true);
    }
    PlaceScrollbar();
    SetSize(m_X, m_Y, m_Width, m_Height);
    // The menu stays hidden and does not take the mouse, but its rows are complete and it counts
    // as pressed, so that the selected row can be run as if it had been clicked.
    if (runWithoutShowing) {
        m_Pressed = true;
        return;
    }
    Show();
    Raise();
    Refresh(false);
    // Comes after Show because the X server refuses to grab the pointer for a window that is not
    // viewable.
    TakeMouse(this);
}

// Turns m_Kind into rows through the matching builder, then copies the builder's measurements into
// the members used by drawing, placement and hit testing. Builders that depend on text widths get
// a function measuring in the menu's own font.
void CContextMenu::FillRows()
{
    MenuRows rows;
    CTextMeasure measure(MenuFontPoints(m_Kind));
    const MenuTextWidth width = [&measure](const wxString& text, bool bold) { return measure(text, bold); };
    m_PictureColumnOffset = 0;
    switch (m_Kind) {
    case MenuCastOrder:
    case MenuFilmographyOrder:
    case MenuResultsOrder: {
        int code = 0;
        wxString text;
        CurrentSortOrder(m_Kind, code, text);
        rows = SortMenuRows(m_Kind, code, text);
        break;
    }
    case MenuMovieSearch: rows = MovieSearchRows(CollectionMenuCounts()); break;
    case MenuPersonSearch: rows = PersonSearchRows(CollectionMenuCounts()); break;
    case MenuTools: rows = ToolRows(); break;
    case MenuHelp: rows = HelpRows(); break;
    case MenuMoreFilters: rows = FilterRows(OptionalFilterLabels(false)); break;
    case MenuLessFilters: rows = FilterRows(OptionalFilterLabels(true)); break;
    case MenuAddVideo: rows = AddVideoRows(); break;
    case MenuVideoFiles: rows = VideoFileRows(CurrentMovieRecord, width); break;
    default: {
        VideoMenuSource source;
        // Any kind not handled above ends here and is forced into the range of video menus. The
        // result is written back to m_Kind so that drawing and the pointer code treat the rows as
        // the same kind the builder used.
        source.m_Kind = std::clamp(m_Kind, static_cast<int>(MenuOwnedVideos), static_cast<int>(MenuAddFromExisting));
        m_Kind = source.m_Kind;
        source.m_MovieRow = CurrentMovie;
        source.m_MovieRecord = CurrentMovieRecord;
        source.m_Series = CurrentSeriesId != 0;
        source.m_MediaFilter = PriceMediaFilter;
        if (TheMenuLinks.m_PictureColumnOffset)
            source.m_PictureColumnOffset = TheMenuLinks.m_PictureColumnOffset(m_Kind);
        rows = VideoRows(source, width);
        // Without the link, the column offset follows from the rows themselves, so they are built
        // first and then searched. One HD-DVD among them moves the column by 11 and widens the
        // menu: a content width of 140 gives max(151, 160) + 100 = 260, one of 170 gives 281.
        if (!TheMenuLinks.m_PictureColumnOffset) {
            const bool hdDvd = std::any_of(rows.m_Items.begin(), rows.m_Items.end(),
                                           [](const MenuItem& i) { return MediaNameIs(i.m_MediaText, "HD-DVD"); });
            if (hdDvd) {
                source.m_PictureColumnOffset = 11;
                rows.m_Width = std::max(rows.m_ContentWidth + 11, 160) + 100;
            }
        }
        m_PictureColumnOffset = source.m_PictureColumnOffset;
        break;
    }
    }
    m_Items = std::move(rows.m_Items);
    m_RowHeight = rows.m_RowHeight;
    m_Width = rows.m_Width;
    m_Height = rows.m_Height;
    m_FirstPackRow = rows.m_FirstPackRow;
}

// Called after the placement is known. The bar starts right of the dividing line that DrawFrame
// draws at width - 21, and spans the same height as the clipped rows. Its position 0 matches the
// m_ScrollOffset of 0 that Popup sets.
void CContextMenu::PlaceScrollbar()
{
    if (!m_HasScrollbar) {
        m_Scrollbar->Hide();
        return;
    }
    const MenuBarExtent e = MenuScrollExtent(m_Height, m_RowHeight, m_RowCount);
    m_Scrollbar->m_LineHeight = 1;
    // Ends an action still running from an earlier opening before the bar gets its new range.
    m_Scrollbar->Stop();
    m_Scrollbar->SetSize(m_Width - 20, 1, ScrollbarMaths::Width, m_Height - 4);
    m_Scrollbar->SetBarHeight(m_Height - 4);
    m_Scrollbar->SetScrollbar(0, e.m_Visible, e.m_Total);
    m_Scrollbar->Show();
}

// ---- Drawing the rows ------------------------------------------------------------

bool CContextMenu::IsItem(int row) const
{
    // The range is tested first, so a selection that stands for a place outside the rows gives
    // false instead of indexing m_Items. This relies on m_RowCount being the size of m_Items.
    return row >= 0 && row < m_RowCount && m_Items[row].m_State != MenuItemHeading;
}

// Paints every row into the back buffer once per opening. Later changes of the highlight repaint
// single rows through DrawRow, and scrolling repaints none.
void CContextMenu::DrawRows()
{
    wxMemoryDC dc(m_BackBuffer);
    Fill(dc, 0, 0, m_BackBuffer.GetWidth(), m_BackBuffer.GetHeight(), MenuBackground);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (int i = 0; i < m_RowCount; ++i) {
        if (m_Kind == MenuHelp && HelpRowHasSeparator(i))
            DottedLine(dc, 1, i * m_RowHeight, m_BufferWidth, i * m_RowHeight);
        DrawRow(dc, i, i == m_Selection, false);
    }
    if (m_Kind == MenuVideoFiles)
        DottedLine(dc, 0, m_RowHeight, m_BufferWidth, m_RowHeight);
}

// With background false the row is drawn on fresh ground; with true it replaces an earlier
// drawing, whose text must be erased first or the edges of its old colour would show around the
// new letters.
void CContextMenu::DrawRow(wxDC& dc, int row, bool highlighted, bool background)
{
    if (row < 0 || row >= m_RowCount)
        return;
    // The video kinds are the last ones in the order of the menu kinds, so one comparison
    // separates them; a new kind has to be placed with this in mind.
    if (m_Kind >= MenuOwnedVideos) {
        DrawVideoRow(dc, row, highlighted, background);
        return;
    }
    const MenuItem& item = m_Items[row];
    const int top = row * m_RowHeight;
    // Stops short of the row's edges so that the dotted lines survive: in a row of 20 pixels it
    // covers 2 to 17, while the separators lie at 0 and at the next row's 0.
    if (background)
        Fill(dc, 5, top + 2, m_BufferWidth - 10, m_RowHeight - 4, MenuBackground);
    dc.SetFont(ProgramFont(MenuFontPoints(m_Kind)));
    dc.SetTextForeground(highlighted ? SelectedText : *wxBLACK);
    if (m_Kind == MenuVideoFiles) {
        dc.DrawText(item.m_Text, 10, top + 3 + TextTopShift(dc));
        return;
    }
    // The rows keep the baseline Tahoma gave them (see TextTopShift).
    const int y = top + m_TextOffset + TextTopShift(dc);
    // The sort menus centre their text in 90 pixels, so a text 50 wide starts at 20; the other
    // menus start at 10.
    const int x = m_Kind <= MenuResultsOrder ? (90 - dc.GetTextExtent(item.m_Text).GetWidth()) / 2 : 10;
    dc.DrawText(item.m_Text, x, y);
    if (item.m_State == MenuItemCounted) {
        const wxString count = wxString::Format("(%d)", item.m_Code);
        // The start moves 4 pixels to the left per character, without measuring: "(7)" starts at
        // 78 and "(125)" at 70.
        dc.DrawText(count, 90 - 4 * static_cast<int>(count.length()), y);
    }
}

// The first drawing paints everything in the row. A repaint for the highlight touches just the
// text and the barcode, because the price, picture and badge look the same either way and keep
// their pixels.
void CContextMenu::DrawVideoRow(wxDC& dc, int row, bool highlighted, bool background)
{
    const MenuItem& item = m_Items[row];
    const int top = row * m_RowHeight;
    if (item.m_State == MenuItemHeading) {
        // A heading has no highlighted look, so there is nothing to repaint.
        if (background)
            return;
        dc.SetFont(ProgramFont(10, true));
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(item.m_Text, 5, top + m_TextOffset + 3);
        // Sets the heading off from the rows above it; the first row, with top 0, gets no line.
        if (top >= 2)
            DottedLine(dc, 0, top + 1, m_BufferWidth, top + 1);
        return;
    }
    dc.SetFont(ProgramFont(8));
    const int x = m_PictureColumnOffset + 87;
    const wxSize text = dc.GetTextExtent(item.m_Text);
    // The texts keep the baseline Tahoma gave them (see TextTopShift), the
    // grounds behind them with them.
    const int shift = TextTopShift(dc);
    // With a barcode the row has two lines, the barcode 5 above the usual place and the text 6
    // below it. For an m_TextOffset of 10 they start at 5 and 16 before the shift.
    const int textY = (item.m_Barcode.empty() ? top + m_TextOffset : top + m_TextOffset + 6) + shift;
    if (background)
        Fill(dc, x - 1, textY, text.GetWidth() + 2, text.GetHeight(), MenuBackground);
    // The grounds of both lines are filled before either text is drawn. The lines start 11 pixels
    // apart, so a taller ground reaches into the other line and would cut off letters drawn
    // earlier.
    if (!item.m_Barcode.empty()) {
        const wxString barcode = "# " + item.m_Barcode;
        if (background) {
            const wxSize b = dc.GetTextExtent(barcode);
            Fill(dc, x - 1, top + m_TextOffset - 5 + shift, std::max(100, b.GetWidth() + 2), b.GetHeight(),
                 MenuBackground);
        }
        dc.SetTextForeground(highlighted ? SelectedText : *wxBLACK);
        dc.DrawText(barcode, x, top + m_TextOffset - 5 + shift);
    }
    dc.SetTextForeground(highlighted ? SelectedText : GreyText);
    dc.DrawText(item.m_Text, x, textY);
    if (background)
        return;
    // A price of 0 means none and leaves the place empty. Otherwise it is aligned to the right,
    // ending 21 pixels before the buffer's edge: 35 wide in a buffer of 256, it starts at 200.
    if (item.m_Price != 0) {
        dc.SetFont(ProgramFont(8, true));
        dc.SetTextForeground(wxColour(0, 128, 0));
        const wxString price = FormatCents(item.m_Price);
        dc.DrawText(price, m_BufferWidth - dc.GetTextExtent(price).GetWidth() - 21,
                    top + m_TextOffset + TextTopShift(dc));
    }
    if (m_Kind >= MenuExistingVideos)
        DrawRowPicture(dc, row);
    DrawBadge(dc, item, top);
    dc.SetFont(GetFont());
}

// Picks the badge from the media name. What follows the prefix and one separating character is the
// region, so "VHS NTSC" gives "NTSC", set as "NT" over "SC"; a bare "DVD" gives an empty region. A
// name without a badge is written out as text.
void CContextMenu::DrawBadge(wxDC& dc, const MenuItem& item, int top)
{
    const int o = m_PictureColumnOffset;
    const wxString& media = item.m_MediaText;
    auto region = [&dc](const wxString& text, int x, int y) {
        dc.SetFont(BadgeFont());
        dc.SetTextForeground(wxColour(52, 63, 139));
        dc.DrawText(text, x, y);
    };
    // A region starts in the column after its badge: this system's face has
    // no blank column before its first letter to keep them apart.
    if (MediaNameHasPrefix(media, "DVD")) {
        dc.DrawBitmap(DvdBadgeBitmap, o + 36, top + 6, true);
        region(media.Mid(4), o + 72, top + 16);
    } else if (MediaNameHasPrefix(media, "VHS")) {
        dc.DrawBitmap(VhsBadgeBitmap, o + 36, top + 6, true);
        const wxString rest = media.Mid(4);
        if (rest == "NTSC") {
            region("NT", o + 71, top + 9);
            region("SC", o + 71, top + 16);
        } else if (rest == "SECAM") {
            region("SE", o + 71, top + 9);
            region("CAM", o + 71, top + 16);
        } else {
            region(rest, 65, top + 16);
        }
    } else if (MediaNameIs(media, "HD-DVD")) {
        dc.DrawBitmap(HdDvdBadgeBitmap, 31, top + 6, true);
    } else if (MediaNameIs(media, "BLU-RAY")) {
        dc.DrawBitmap(BluRayBadgeBitmap, o + 31, top + 6, true);
    } else if (MediaNameIs(media, "UMD")) {
        dc.DrawBitmap(UmdBadgeBitmap, o + 32, top + 6, true);
    } else {
        dc.SetFont(ProgramFont(8));
        dc.SetTextForeground(*wxBLACK);
        // Centred in the space before the row's text: with no column offset, a name 27 wide starts
        // at 30.
        dc.DrawText(media, (o + 87 - dc.GetTextExtent(media).GetWidth()) / 2, top + 7 + TextTopShift(dc));
    }
}

// ---- Painting --------------------------------------------------------------------

void CContextMenu::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawFrame(dc);
}

// Composes the menu from the finished back buffer without drawing any row anew. For a width of
// 200, the border lies at 0 and 197, the rows between them at 1 to 196, and the shadow at 198 and
// 199; the height is divided in the same way.
void CContextMenu::DrawFrame(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int w = size.GetWidth(), h = size.GetHeight();
    // What the border and shadow leave is the shell's grey.
    Fill(dc, 0, 0, w, h, wxColour(240, 240, 240));
    if (m_HasScrollbar) {
        dc.SetPen(wxPen(wxColour(167, 167, 167)));
        dc.DrawLine(w - 21, 0, w - 21, h - 3);
        dc.SetClippingRegion(1, 1, std::max(w - 22, 0), std::max(h - 4, 0));
        // Sliding the buffer scrolls the rows: with rows of 20 pixels, an offset of -40 brings the
        // third row to the top. The clipping keeps the rest off the border, the shadow and the
        // bar.
        dc.DrawBitmap(m_BackBuffer, 1, m_ScrollOffset + 1, false);
        dc.DestroyClippingRegion();
    } else {
        dc.SetClippingRegion(1, 1, std::max(w - 4, 0), std::max(h - 4, 0));
        dc.DrawBitmap(m_BackBuffer, 1, 1, false);
        dc.DestroyClippingRegion();
    }
    dc.SetPen(wxPen(wxColour(102, 102, 126)));
    dc.DrawLine(0, 0, w - 3, 0);
    dc.DrawLine(0, h - 3, w - 3, h - 3);
    dc.DrawLine(0, 0, 0, h - 3);
    dc.DrawLine(w - 3, 0, w - 3, h - 3);
    if (m_ShadowWidth > 0) {
        dc.SetPen(wxPen(wxColour(148, 148, 148)));
        dc.DrawLine(w - 2, 2, w - 2, h - 1);
        dc.DrawLine(2, h - 2, w - 1, h - 2);
        dc.SetPen(wxPen(wxColour(165, 173, 189)));
        dc.DrawLine(w - 1, 2, w - 1, h);
        dc.DrawLine(2, h - 1, w - 1, h - 1);
    }
    // The marks go on the window and not into the back buffer, so each phase of the animation is
    // drawn on clean rows and leaves no trace of the one before.
    if (QueueTimerRunning && m_Kind >= MenuExistingVideos && !(PictureZoom && PictureZoom->IsShown())) {
        const wxBitmap& mark = DownloadMarkFrames[std::clamp(DownloadMarkPhase, 0, 7)];
        if (mark.IsOk())
            for (int i = 0; i < m_RowCount && i < static_cast<int>(m_PictureStates.length()); ++i)
                if (m_PictureStates[i] == 'd')
                    dc.DrawBitmap(mark, 9, m_ScrollOffset + i * m_RowHeight + 9, true);
    }
}

// ---- Pointer -----------------------------------------------------------------------

void CContextMenu::OnMotion(wxMouseEvent&)
{
    // Where the pointer is, asked of the X server, not the event's position:
    // a quick click's release is queued before the menu that its press pops
    // up grabs the pointer, and it then reaches the menu with the position
    // it had in the main window. Read as the menu's own, that position lies
    // outside the menu, away from its opener, and the menu would close at
    // once: the first click on a tab or a sort box would seem lost.
    const wxPoint screen = wxGetMousePosition();
    const wxPoint at = ScreenToClient(screen);
    // The rows start one pixel below the window's top, under the border, hence the y less 1.
    int selection = MenuHitTest(at.x, at.y - 1, m_Width, m_Height, m_ShadowWidth, m_HasScrollbar, m_ScrollOffset,
                                m_RowHeight, false);
    // Resting on the button that opened the menu is told apart from being elsewhere outside, so
    // that the two can be answered differently.
    if (selection == MenuOutside && MenuOpener &&
        wxFindWindowAtPoint(screen) == static_cast<wxWindow*>(MenuOpener))
        selection = MenuOverOpener;
    // The last argument is true for a heading. IsItem alone would not do, since it is also false
    // for a selection outside the rows.
    selection = MenuAnsweringRow(m_Kind, selection, m_FirstPackRow, m_RowCount,
                                 selection >= 0 && selection < m_RowCount && !IsItem(selection));
    if (selection != m_Selection)
        SelectAt(selection);
    // Runs after SelectAt, which has set m_Selection and m_HoverPictureState for the new row; a
    // command given here overrides the one SelectAt applied.
    if (m_Kind >= MenuExistingVideos && m_Selection >= 0) {
        const bool zoomShown = PictureZoom && PictureZoom->IsShown();
        const bool shrinking = zoomShown && !PictureZoom->Growing();
        ApplyTimer(static_cast<int>(TimerOnRowMotion(m_Kind, m_Selection, m_HoverPictureState, zoomShown, shrinking)));
    }
}

void CContextMenu::FollowPointer()
{
    // The rows moved under a pointer that stayed: the highlight follows it,
    // so that the row under the pointer is the one a release runs.
    if (!IsShown() || m_Selection == MenuOverScrollbar)
        return;
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    int selection = MenuHitTest(p.x, p.y - 1, m_Width, m_Height, m_ShadowWidth, m_HasScrollbar, m_ScrollOffset,
                                m_RowHeight, false);
    selection = MenuAnsweringRow(m_Kind, selection, m_FirstPackRow, m_RowCount,
                                 selection >= 0 && selection < m_RowCount && !IsItem(selection));
    // Unlike OnMotion, this takes over rows and nothing else: a scroll that leaves the pointer
    // outside them keeps the old selection.
    if (selection >= 0 && selection != m_Selection)
        SelectAt(selection);
}

// One timer serves both delays. Starting it while it runs begins the wait anew, so a later command
// replaces the earlier one.
void CContextMenu::ApplyTimer(int command)
{
    switch (static_cast<MenuTimerCommand>(command)) {
    case MenuTimerCommand::Keep: break;
    case MenuTimerCommand::Stop: m_Timer.Stop(); break;
    case MenuTimerCommand::StartClosing: m_Timer.Start(MenuClosingDelay); break;
    case MenuTimerCommand::StartHover: m_Timer.Start(MenuHoverDelay); break;
    }
}

// Moves the highlight: the old row is repainted plain, then the new one highlighted, both in the
// back buffer, and the window is refreshed. Headings get the arrow cursor and no highlight.
// Callers compare with m_Selection first, which spares the repaint and keeps the zoomed picture
// open.
void CContextMenu::SelectAt(int selection)
{
    HidePictureZoom();
    const int old = m_Selection;
    ApplyTimer(static_cast<int>(TimerOnSelectionChange(old, selection)));
    wxMemoryDC dc(m_BackBuffer);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (IsItem(old))
        DrawRow(dc, old, false, true);
    m_Selection = selection;
    if (selection == MenuOverScrollbar) {
        if (m_HandCursor) {
            SetCursor(wxCursor(wxCURSOR_ARROW));
            m_HandCursor = false;
        }
        // While the menu holds the mouse, the bar would get no pointer events, so the mouse is
        // handed over to it, released here first.
        GiveMouseBack(this);
        TakeMouse(m_Scrollbar);
    } else if (selection >= 0) {
        // The length is checked because RunRowAtOnce changes m_RowCount without resizing
        // m_PictureStates.
        m_HoverPictureState = selection < static_cast<int>(m_PictureStates.length())
                                  ? static_cast<char>(m_PictureStates[selection].GetValue())
                                  : '?';
        if (!IsItem(selection)) {
            SetCursor(wxCursor(wxCURSOR_ARROW));
            m_HandCursor = false;
        } else {
            SetCursor(wxCursor(wxCURSOR_HAND));
            m_HandCursor = true;
            DrawRow(dc, selection, true, true);
        }
    }
    // Frees the back buffer from this dc, since a bitmap should not be drawn from while it is
    // selected into another dc.
    dc.SelectObject(wxNullBitmap);
    if (!(PictureZoom && PictureZoom->IsShown()))
        Refresh(false);
}

void CContextMenu::OnMouseDown(wxMouseEvent& event)
{
    // Brings m_Selection up to date first, so that the press is judged by where the pointer is now
    // and not by the last motion event.
    OnMotion(event);
    switch (PressAt(m_Selection)) {
    case MenuPress::Close:
        GiveMouseBack(this);
        MenuOpener = nullptr;
        Hide();
        break;
    // Remembered until the next Popup clears it; both decisions taken on a release ask whether a
    // press was made in this menu.
    case MenuPress::PressRow: m_Pressed = true; break;
    case MenuPress::Nothing: break;
    }
}

void CContextMenu::OnMouseUp(wxMouseEvent& event)
{
    OnMotion(event);
    // Here the release closes the menu without running a row, leaving the order as it is.
    // m_SortBoxAtRest records this until the next Popup.
    if (ReleaseKeepsOrder(m_Kind, m_Selection, m_RowCount, m_Pressed)) {
        CloseMenu();
        m_SortBoxAtRest = true;
        return;
    }
    RunSelectedRow();
}

void CContextMenu::RunSelectedRow()
{
    // Copied because the action may pop the menu up again, which sets a new m_Selection.
    const int row = m_Selection;
    if (!ReleaseRunsRow(m_Kind, row, m_RowCount, m_Pressed, row >= 0 && row < m_RowCount && !IsItem(row)))
        return;
    // Hidden before the action runs, so that the IsShown test at the end can tell whether the
    // action opened the menu again.
    Hide();
    if (CButton* opener = MenuOpener) {
        MenuOpener = nullptr;
        opener->SetState(ButtonNormal);
    }
    HidePictureZoom();
    PlayStartSound();
    if (TheMenuActions.m_RunRow)
        TheMenuActions.m_RunRow(*this, m_Kind, row);
    // A row that pops the menu up again (the add-video menu) leaves it shown
    // with the mouse.
    if (!IsShown())
        GiveMouseBack(this);
}

// Runs a row of a menu that was not opened. Blank items stand in for the rows so that the range
// tests pass: row 2 makes 3 items, or 7 for MenuMovieSearch. Sizes and back buffer are not
// prepared; Popup rebuilds them before the menu is shown.
void CContextMenu::RunRowAtOnce(int kind, int row)
{
    m_Kind = kind;
    m_Items.assign(static_cast<size_t>(std::max(row + 1, kind == MenuMovieSearch ? 7 : 0)), MenuItem());
    m_RowCount = static_cast<int>(m_Items.size());
    m_Selection = row;
    m_Pressed = true;
    RunSelectedRow();
}

// Closes without running anything. MenuOpener is cleared before its button is reset, so whatever
// SetState sets off already finds no opener.
void CContextMenu::CloseMenu()
{
    GiveMouseBack(this);
    Hide();
    if (CButton* opener = MenuOpener) {
        MenuOpener = nullptr;
        opener->SetState(ButtonNormal);
    }
}

void CContextMenu::OnTimer(wxTimerEvent&)
{
    // A started wxTimer repeats; stopping it here makes each delay fire once. The selection then
    // decides which of the two waits has ended.
    m_Timer.Stop();
    if (TimerTickCloses(m_Selection))
        CloseMenu();
    else
        ShowHoverPicture();
}

// wxWidgets requires a window that captures the mouse to handle its loss. Hiding is enough, as
// OnShowEvent does the rest.
void CContextMenu::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { Hide(); }

void CContextMenu::OnShowEvent(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown())
        return;
    // Hidden by whatever means: nothing of the menu may wait or hold the mouse.
    m_Timer.Stop();
    // Either window may hold the mouse, because SelectAt passes it to the bar.
    GiveMouseBack(m_Scrollbar);
    GiveMouseBack(this);
}

// ---- Keys --------------------------------------------------------------------------

void CContextMenu::MovePointerTo(int y)
{
    // Works in the parent's client coordinates, like m_Y and the pointer position given to
    // KeyMove; the pointer keeps its x.
    wxWindow* main = GetParent();
    const wxPoint pointer = main->ScreenToClient(wxGetMousePosition());
    main->WarpPointer(pointer.x, y);
}

// Drives the bar as a line action of its own would: a negative step goes up, any other down.
void CContextMenu::ScrollStep(int step)
{
    m_Scrollbar->m_Step = step;
    m_Scrollbar->m_Action = step < 0 ? ScrollLineUp : ScrollLineDown;
    m_Scrollbar->StartAction();
}

bool CContextMenu::OnNavigationKey(int keyCode)
{
    if (!IsShown())
        return false;
    // The key codes, or the scroll codes the key handling turns them into.
    const bool down = keyCode == WXK_DOWN || keyCode == WXK_NUMPAD_DOWN || keyCode == ScrollLineDown;
    const bool up = keyCode == WXK_UP || keyCode == WXK_NUMPAD_UP || keyCode == ScrollLineUp;
    // True means the key is used up: while the menu is open, other keys are swallowed here, as are
    // arrows that can move no further.
    if (!down && !up)
        return true;
    MenuKeyState s;
    s.m_Kind = m_Kind;
    s.m_Selection = m_Selection;
    s.m_RowCount = m_RowCount;
    s.m_RowHeight = m_RowHeight;
    s.m_MenuY = m_Y;
    s.m_ScrollOffset = m_ScrollOffset;
    s.m_HasScrollbar = m_HasScrollbar;
    s.m_BarPosition = m_Scrollbar->ThumbPosition();
    s.m_BarMax = m_Scrollbar->MaxPosition();
    s.m_PointerY = GetParent()->ScreenToClient(wxGetMousePosition()).y;
    const MenuKeyMove move = KeyMove(s, down);
    if (!move.m_Moves)
        return true;
    // Scrolls before the pointer is placed, so that it is put where the row comes to lie.
    if (move.m_ScrollStep != 0)
        ScrollStep(move.m_ScrollStep);
    MovePointerTo(move.m_PointerY);
    // The pointer's motion selects the row too; the highlight follows at once.
    if (move.m_Row != m_Selection)
        SelectAt(move.m_Row);
    return true;
}

bool CContextMenu::OnMediaKey(int keyCode)
{
    if (!IsShown() || m_Kind != MenuVideoFiles)
        return false;
    const int row = m_Selection;
    // A copy, so the text and media type passed on stay valid whatever closing or playing does to
    // m_Items.
    const MenuItem item = row >= 0 && row < m_RowCount ? m_Items[row] : MenuItem();
    CloseMenu();
    // Row 0 does not play. The other cases, including another key, have still closed the menu
    // above and count as handled.
    if (keyCode == WXK_MEDIA_PLAY_PAUSE && row >= 1 && row < m_RowCount && TheMenuLinks.m_PlayVideo)
        TheMenuLinks.m_PlayVideo(item.m_Text, item.m_MediaType);
    return true;
}

bool CContextMenu::OnEnterKey()
{
    if (!IsShown() || m_Kind != MenuVideoFiles)
        return false;
    // Stands in for the button press that the test in RunSelectedRow asks about.
    m_Pressed = true;
    RunSelectedRow();
    // RunSelectedRow returns with the menu still open when the selection is no row to run; Enter
    // closes it all the same.
    if (IsShown())
        CloseMenu();
    return true;
}

bool CContextMenu::OnEscapeKey()
{
    if (!IsShown())
        return false;
    // CloseMenu does not hide the zoomed picture itself.
    HidePictureZoom();
    CloseMenu();
    return true;
}

// ---- What the menu reads of the windows above it --------------------------

MenuLinks TheMenuLinks;
// These slots may be empty, as may those of TheMenuLinks; each use in the menu tests the slot
// before calling it.
MenuActions TheMenuActions;

// Asks the sources in turn: the link if set, then the sort box if it reports an order, and last
// the final entry of the kind's choices.
void CurrentSortOrder(int kind, int& code, wxString& text)
{
    if (TheMenuLinks.m_CurrentOrder) {
        TheMenuLinks.m_CurrentOrder(kind, code, text);
        return;
    }
    if (TheMenuActions.m_SortBoxOrder && TheMenuActions.m_SortBoxOrder(kind, code, text))
        return;
    const std::vector<SortChoice> choices = SortChoices(kind);
    // Needs a kind with at least one choice, since back() on an empty vector is undefined;
    // FillRows calls this for the three sort menus.
    code = choices.back().m_Code;
    text = choices.back().m_Text;
}

// Without the link the list is empty, and the filter menus are built from no labels.
std::vector<wxString> OptionalFilterLabels(bool shown)
{
    return TheMenuLinks.m_OptionalFilters ? TheMenuLinks.m_OptionalFilters(shown) : std::vector<wxString>();
}
