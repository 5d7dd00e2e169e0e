// CGridControls and COrderedBy: the grid control bar and its sort box.
#include "search/grid_controls.h"

#include "app/settings.h"
#include "search/page_links.h"
#include "search/grid.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "ui/panel.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/font.h>

#include <algorithm>

namespace {

// Draws a grid's control bar and its sort box and turns their mouse and button events into changes
// of the grid. The bar measures its label texts once, on construction; Layout and OnPaint both
// feed those widths to ComputeGridControlsLayout, so child windows and painted labels agree on
// their places. A button click copies the grid's settings, lets ApplyGridButton change the copy,
// writes it back and has the grid laid out again. The sort box loads and stores its order through
// the settings and opens the shared ContextMenu on hovering.
const int kButtonIds[6] = {GridButtonSmaller, GridButtonBigger, GridButtonFewerColumns, GridButtonMoreColumns,
                           GridButtonPreviousStyle, GridButtonNextStyle};

wxFont BarFont(bool bold)
{
    wxFontInfo info(8);
    info.Family(wxFONTFAMILY_SWISS).FaceName("Tahoma");
    if (bold)
        info.Bold();
    return AtLayoutSize(wxFont(info));
}

// Kinds other than cast and filmography share "order3", so a sort box on another bar would read
// and overwrite the same stored order.
const char* OrderKey(int kind)
{
    return kind == ControlsCast ? "order1" : kind == ControlsFilmography ? "order2" : "order3";
}

int OrderDefault(int kind)
{
    return kind == ControlsCast ? SortProfession : kind == ControlsFilmography ? SortYear : SortPopularity;
}

// Draws the part (0, 0, w, h) of a background bitmap; what the bitmap does
// not cover is filled plainly (a window wider than the slot's background
// must not bring up a message on every repaint).
void DrawBackgroundPart(wxDC& dc, const CPanelBackground& background, int w, int h)
{
    // The grey goes down first, so a missing background still leaves the whole bar painted; the
    // empty erase handler leaves that to the paint code.
    dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
    dc.Clear();
    if (!background.IsOk())
        return;
    const int bw = std::min(w, background.GetWidth()), bh = std::min(h, background.GetHeight());
    if (bw > 0 && bh > 0)
        background.Paint(dc, wxRect(0, 0, bw, bh));
}

} // namespace

wxString SortOrderLabel(int order)
{
    switch (order) {
    case SortTitle: return "Title";
    case SortYear: return "Year";
    case SortName: return "Name";
    case SortProfession: return "Profession";
    case SortPopularity: return "IMDb Popularity";
    case SortImdbRating: return "IMDb Rating";
    case SortPersonalRating: return "Personal Rating";
    default: return wxString();
    }
}

GridBarIconLinks TheGridBarIconLinks;

// ---- COrderedBy -----------------------------------------------------------

wxBEGIN_EVENT_TABLE(COrderedBy, wxWindow)
    EVT_ERASE_BACKGROUND(COrderedBy::OnEraseBackground)
    EVT_PAINT(COrderedBy::OnPaint)
    EVT_MOTION(COrderedBy::OnMotion)
    EVT_LEAVE_WINDOW(COrderedBy::OnLeave)
wxEND_EVENT_TABLE()

COrderedBy::COrderedBy(CGridControls* bar, int kind)
    : wxWindow(bar, kind, wxDefaultPosition, wxSize(90, 17), 0, "panel"), m_Kind(kind)
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style on the window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(BarFont(false));
    m_SortOrder = ReadIntSetting(OrderKey(kind), OrderDefault(kind));
    UpdateLabel();
}

void COrderedBy::UpdateLabel()
{
    // A code such as 3 has no label. It stays in m_SortOrder all the same, while the box goes on
    // showing the text of the order before it, or nothing if there was none.
    const wxString label = SortOrderLabel(m_SortOrder);
    if (!label.empty())
        m_Label = label;
}

void COrderedBy::SetOrder(int order)
{
    m_SortOrder = order;
    UpdateLabel();
    Refresh(false);
    WriteIntSetting(OrderKey(m_Kind), order);
}

void COrderedBy::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // The bar's background under the box first: the frame's rounded corners
    // blend with what lies under them, and a box repainted alone would
    // otherwise blend them over its own last paint, a shade darker each time.
    const auto* bar = dynamic_cast<const CGridControls*>(GetParent());
    const CPanelBackground& background = bar && bar->m_OnSearchPanel ? SearchPanelBackground : PanelBackground;
    const wxPoint at = GetPosition();
    // The whole 90 x 17 box must lie on the bitmap, or plain grey is used instead. A box at (60,
    // 6) needs a background at least 150 wide and 23 high.
    if (background.IsOk() && at.x + 90 <= background.GetWidth() && at.y + 17 <= background.GetHeight()) {
        background.Paint(dc, wxRect(0, 0, 90, 17), -at);
    } else {
        dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
        dc.Clear();
    }
    dc.SetPen(wxPen(wxColour(102, 102, 126)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, 90, 17);
    dc.SetFont(BarFont(false));
    dc.SetTextForeground(wxColour(48, 48, 58));
    // The label centred, one pixel right of the exact middle, on the
    // baseline Tahoma gave it: the menu's current row lies over it.
    dc.DrawText(m_Label, (90 - dc.GetTextExtent(m_Label).GetWidth()) / 2 + 1, 1 + TextTopShift(dc));
}

void COrderedBy::OnMotion(wxMouseEvent&)
{
    // While m_SortBoxAtRest is set, moving over the box opens nothing. OnLeave clears it, so the
    // pointer has to leave the box and come back before the menu opens again.
    if (!ContextMenu || ContextMenu->IsShown() || ContextMenu->m_SortBoxAtRest)
        return;
    // Kind 10 becomes 0, 11 becomes 1 and the rest 2, the same three-way split as in OrderKey; a
    // new kind of sort box needs both changed.
    ContextMenu->m_Kind = m_Kind == ControlsCast ? 0 : m_Kind == ControlsFilmography ? 1 : 2;
    const wxPoint p = ClientToScreen(wxPoint(0, 0));
    ContextMenu->Popup(p.x, p.y);
}

void COrderedBy::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    // A leave while the menu is shown does not count: the menu pops up at the box's own corner and
    // can itself take the pointer off the box.
    if (ContextMenu && !ContextMenu->IsShown())
        ContextMenu->m_SortBoxAtRest = false;
}

// ---- CGridControls --------------------------------------------------------

wxBEGIN_EVENT_TABLE(CGridControls, wxWindow)
    EVT_ERASE_BACKGROUND(CGridControls::OnEraseBackground)
    EVT_PAINT(CGridControls::OnPaint)
    EVT_BUTTON(wxID_ANY, CGridControls::OnCommand)
    EVT_LEFT_DOWN(CGridControls::OnMouseDown)
    EVT_RIGHT_DOWN(CGridControls::OnMouseDown)
wxEND_EVENT_TABLE()

CGridControls::CGridControls(CPanel* owner, CGrid* grid, int kind, int width, bool withOrderBox,
                             bool onSearchPanel)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Grid(grid), m_Kind(kind)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(BarFont(true));
    {
        wxClientDC dc(this);
        // This must be the bold font OnPaint draws with; widths measured in another font would let
        // labels run into the sort box and the buttons.
        dc.SetFont(BarFont(true));
        auto w = [&dc](const char* text) { return dc.GetTextExtent(text).GetWidth(); };
        m_LabelWidths.m_OrderedBy = w("Ordered by:");
        m_LabelWidths.m_Order = w("Order:");
        m_LabelWidths.m_ThumbSize = w("Thumb size:");
        m_LabelWidths.m_Size = w("Size:");
        m_LabelWidths.m_NbColumns = w("Nb columns:");
        m_LabelWidths.m_Nb = w("Nb:");
        m_LabelWidths.m_Style = w("Style:");
    }
    if (withOrderBox)
        m_OrderBox = new COrderedBy(this, kind);
    m_OnSearchPanel = onSearchPanel;
    // The index ties kButtonIds, m_Buttons and the layout's m_ButtonX together: smaller, bigger,
    // fewer, more, previous, next. Reordering one of them alone would put a button in another
    // one's place.
    for (int i = 0; i < 6; ++i)
        m_Buttons[i] = new CButton(this, kButtonIds[i], 0, 6);
    if (TheGridBarIconLinks.m_MakeWallIcon)
        m_WallIcon = TheGridBarIconLinks.m_MakeWallIcon(this, kind);
    if (m_WallIcon) {
        // Heard before the icon's own handler, which then ends its pressed look.
        m_WallIcon->Bind(wxEVT_LEFT_UP, &CGridControls::OnWallIconUp, this);
        m_WallIcon->Bind(wxEVT_RIGHT_UP, &CGridControls::OnWallIconUp, this);
    }
    // This comes last because Layout moves all six buttons without a null test, and because
    // OrderSuffix tells by m_OrderBox whether the first label needs a suffix.
    Layout(width);
}

wxString CGridControls::OrderSuffix() const
{
    // A bar without a grid counts as one that lists no movies, so without a sort box it reads "
    // Name".
    return GridOrderSuffix(m_OrderBox != nullptr, m_Grid && m_Grid->m_ListsMovies, m_Grid && m_Grid->m_VideosMode);
}

// Finds the button by its id's position in kButtonIds; an id outside the table gives nullptr,
// which callers have to expect.
CButton* CGridControls::Button(int id) const
{
    for (int i = 0; i < 6; ++i)
        if (kButtonIds[i] == id)
            return m_Buttons[i];
    return nullptr;
}

void CGridControls::Layout(int width)
{
    // Kept because OnPaint computes the labels again from this width, not from the window's size.
    m_Width = width;
    m_Layout = ComputeGridControlsLayout(width, m_LabelWidths, OrderSuffix());
    m_Gap = m_Layout.m_Gap;
    m_Compaction = m_Layout.m_Compaction;
    if (m_OrderBox)
        m_OrderBox->Move(m_Layout.m_OrderBoxX, 6);
    for (int i = 0; i < 6; ++i)
        m_Buttons[i]->Move(m_Layout.m_ButtonX[i], 6);
    // The icon is 23 wide, so it ends flush with the bar's right edge: on a bar of 600 it starts
    // at 577.
    if (m_WallIcon && TheGridBarIconLinks.m_PlaceWallIcon)
        TheGridBarIconLinks.m_PlaceWallIcon(m_WallIcon, width - 23, 3);
    SetSize(width, 29);
    Refresh(false);
}

void CGridControls::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawBackgroundPart(dc, m_OnSearchPanel ? SearchPanelBackground : PanelBackground, m_Width, 29);
    // The order label follows the grid's videos mode, which changes without
    // a layout of the bar.
    const GridControlsLayout l = ComputeGridControlsLayout(m_Width, m_LabelWidths, OrderSuffix());
    dc.SetFont(BarFont(true));
    dc.SetTextForeground(wxColour(48, 48, 58));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const bool orderShown = GridOrderLabelShown(m_OrderBox != nullptr, m_Grid && m_Grid->m_VideosMode);
    const int y = 7 + TextTopShift(dc); // on Tahoma's baseline (see TextTopShift)
    // Without the first label the other three keep their places, as the layout reserves its room
    // in videos mode too.
    for (int i = orderShown ? 0 : 1; i < 4; ++i)
        dc.DrawText(l.m_Labels[i], l.m_LabelX[i], y);
}

void CGridControls::OnCommand(wxCommandEvent& event)
{
    CGrid* grid = m_Grid;
    if (!grid)
        return;
    GridSettingsChange s;
    s.m_ThumbHeight = grid->m_ThumbHeight;
    s.m_Columns = grid->m_Columns;
    s.m_Style = grid->m_Style;
    s.m_FirstRow = grid->m_FirstRow;
    // The handler takes button events of any id. One that ApplyGridButton does not know leaves the
    // copy unchanged, but the layout below still runs.
    ApplyGridButton(event.GetId(), s);
    grid->m_ThumbHeight = s.m_ThumbHeight;
    grid->m_Columns = s.m_Columns;
    grid->m_Style = s.m_Style;
    grid->m_FirstRow = s.m_FirstRow;
    // On the item page the cast grid is arranged through m_LayoutMedias instead, and the bar is
    // not moved here.
    if (grid == CastGrid && ItemPage()) {
        if (ThePageLinks.m_LayoutMedias)
            ThePageLinks.m_LayoutMedias();
        return;
    }
    // Read before UpdateLayout changes it. A grid growing from 300 to 354 moves the bar down by
    // 54, so the distance between them stays the same.
    const int before = grid->m_ClientHeight;
    grid->UpdateLayout(true);
    // A search grid's layout has put the bar below it already.
    if (!grid->m_SearchGrid && grid->m_ClientHeight != before)
        Move(10, GetPosition().y + grid->m_ClientHeight - before);
}

void CGridControls::OnWallIconUp(wxMouseEvent& event)
{
    // Without Skip the event would end here and the icon's own handler would not see the button
    // released.
    event.Skip();
    ExportPictureWall();
}

void CGridControls::OnMouseDown(wxMouseEvent&)
{
    if (CurrentScrollRequest != -1 || !m_Grid)
        return;
    // A press on the bar brings the focus to the panel of its grid, unless that grid is
    // highlighted already. This concerns the cast and filmography bars; on others the press does
    // nothing.
    if (m_Grid == CastGrid && !m_Grid->m_Highlight && ThePageLinks.m_FocusItemPanel)
        ThePageLinks.m_FocusItemPanel();
    else if (m_Grid == FilmographyGrid && !m_Grid->m_Highlight && ThePageLinks.m_FocusPersonPanel)
        ThePageLinks.m_FocusPersonPanel();
}
