// CButton: layout rules, states, clicks and painting of the program's push
// button.
#include "ui/button.h"

#include "ui/globals.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcbuffer.h>
#include <wx/event.h>
#include <wx/pen.h>

namespace {
#include "art/generated/button_pictures.inc"

const wxColour TabFace(240, 240, 240);
const wxColour TabHoverFace(193, 215, 240);
const wxColour TabLine(102, 102, 126);
const wxColour ListTabRed(207, 48, 48);
const wxColour ListTabBlue(56, 104, 156);
const wxColour ShopGreen(0, 128, 0);

// Pixel-exact drawing. A toolkit line on GTK is stroked by cairo, which
// includes the end point and blurs its ends; the border and the tab triangle
// are pixel patterns, so they are filled as one-pixel-high or -wide runs.
// A run covers the pixels from (x1, y1) up to, not including, (x2, y2).
void Run(wxDC& dc, const wxColour& colour, int x1, int y1, int x2, int y2)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    if (y1 == y2 && x2 > x1)
        dc.DrawRectangle(x1, y1, x2 - x1, 1);
    else if (x1 == x2 && y2 > y1)
        dc.DrawRectangle(x1, y1, 1, y2 - y1);
}

void Dot(wxDC& dc, const wxColour& colour, int x, int y)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, 1, 1);
}

// A filled rectangle with an optional one-pixel outline on its edge pixels.
void Box(wxDC& dc, const wxColour& fill, const wxColour* outline, int w, int h)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(0, 0, w, h);
    if (outline) {
        Run(dc, *outline, 0, 0, w, 0);
        Run(dc, *outline, 0, h - 1, w, h - 1);
        Run(dc, *outline, 0, 0, 0, h);
        Run(dc, *outline, w - 1, 0, w - 1, h);
    }
}

const wxCursor& HandCursor()
{
    static const wxCursor cursor(wxCURSOR_HAND);
    return cursor;
}

const wxCursor& ArrowCursor()
{
    static const wxCursor cursor(wxCURSOR_ARROW);
    return cursor;
}
} // namespace

int HoveredListTab = -1;
CButton* MenuOpener = nullptr;
ButtonLinks TheButtonLinks;

const wxBitmap& ButtonFaceBitmap()
{
    static const wxBitmap bitmap(button_face_xpm);
    return bitmap;
}
const wxBitmap& ButtonFacePressedBitmap()
{
    static const wxBitmap bitmap(button_face_pressed_xpm);
    return bitmap;
}
const wxBitmap& PlusBitmap()
{
    static const wxBitmap bitmap(button_plus_xpm);
    return bitmap;
}
const wxBitmap& PlusDisabledBitmap()
{
    static const wxBitmap bitmap(button_plus_disabled_xpm);
    return bitmap;
}
const wxBitmap& MinusBitmap()
{
    static const wxBitmap bitmap(button_minus_xpm);
    return bitmap;
}
const wxBitmap& MinusDisabledBitmap()
{
    static const wxBitmap bitmap(button_minus_disabled_xpm);
    return bitmap;
}

ButtonLook LookOfButton(int id)
{
    if (id >= 200)
        return ButtonLook::Minus;
    if (id >= 100)
        return ButtonLook::Plus;
    if (id >= 10)
        return ButtonLook::Face;
    if (id >= 3)
        return ButtonLook::MenuTab;
    return ButtonLook::ListTab;
}

namespace buttonrules {

int Width(int id, int captionWidth, bool hasSecondCaption)
{
    if (hasSecondCaption)
        return ShopWidth;
    if (id >= 3 && id <= 9)
        return captionWidth + 22;
    return captionWidth >= 60 ? captionWidth + 8 : 68;
}

int FontPoints(int id)
{
    return id >= 0 && id <= 2 ? 10 : 8;
}

std::vector<int> FaceTileXs(int width)
{
    std::vector<int> xs;
    for (int x = 2; x < width - 15; x += 13)
        xs.push_back(x);
    xs.push_back(width - 15);
    return xs;
}

bool ListTabIsRed(int id, int state, int movieListMode, int hoveredListTab)
{
    return state == ButtonHover || (id == movieListMode && hoveredListTab == -1);
}

} // namespace buttonrules

wxBEGIN_EVENT_TABLE(CButton, wxWindow)
    EVT_ERASE_BACKGROUND(CButton::OnEraseBackground)
    EVT_PAINT(CButton::OnPaint)
    EVT_ENTER_WINDOW(CButton::OnMouseEnter)
    EVT_LEAVE_WINDOW(CButton::OnMouseLeave)
    EVT_LEFT_DOWN(CButton::OnMouseDown)
    EVT_RIGHT_DOWN(CButton::OnMouseDown)
    EVT_LEFT_UP(CButton::OnMouseUp)
    EVT_RIGHT_UP(CButton::OnMouseUp)
wxEND_EVENT_TABLE()

CButton::CButton(wxWindow* parent, int id, const wxString& caption, bool bold, const wxString& secondCaption)
    : m_Id(id), m_Caption(caption), m_SecondCaption(secondCaption), m_Bold(bold)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel");
    SetCursor(HandCursor());
    SetFont(ProgramFont(buttonrules::FontPoints(id), true));
    // Measured through the parent's text context, in the button's font: the
    // same screen and resolution, without making a text context for every
    // new button.
    const wxFont font = GetFont();
    parent->GetTextExtent(m_Caption, &m_TextWidth, &m_TextHeight, nullptr, nullptr, &font);
    m_Width = buttonrules::Width(id, m_TextWidth, !m_SecondCaption.empty());
    SetSize(m_Width, buttonrules::Height);
}

CButton::CButton(wxWindow* parent, int id, int x, int y)
    : m_Id(id), m_Width(buttonrules::PictureSize)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxPoint(x, y), wxSize(buttonrules::PictureSize, buttonrules::PictureSize), 0, "panel");
    SetCursor(HandCursor());
}

CButton::~CButton()
{
    if (MenuOpener == this)
        MenuOpener = nullptr;
}

bool CButton::Enable(bool enable)
{
    // The toolkit window stays enabled, so that a disabled button keeps
    // getting (and ignoring) the pointer.
    if (enable && m_State == ButtonDisabled) {
        m_State = ButtonNormal;
        SetCursor(HandCursor());
        Redraw();
    } else if (!enable && m_State != ButtonDisabled) {
        m_State = ButtonDisabled;
        SetCursor(ArrowCursor());
        Redraw();
    }
    return true;
}

void CButton::SetState(int state)
{
    m_State = state;
    Redraw();
}

void CButton::Redraw()
{
    // Painting happens only in the paint handler on GTK 3: ask for it and
    // have it done now.
    Refresh();
    Update();
}

void CButton::OnEraseBackground(wxEraseEvent&) {}

void CButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CButton::Draw(wxDC& dc)
{
    const int w = m_Width;
    const ButtonLook look = LookOfButton(m_Id);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    if (look == ButtonLook::Minus || look == ButtonLook::Plus) {
        const bool off = m_State == ButtonDisabled;
        const wxBitmap& picture = look == ButtonLook::Minus ? (off ? MinusDisabledBitmap() : MinusBitmap())
                                                            : (off ? PlusDisabledBitmap() : PlusBitmap());
        dc.DrawBitmap(picture, 0, 0, false);
        dc.SetPen(*wxTRANSPARENT_PEN);
        return;
    }

    if (look == ButtonLook::ListTab || look == ButtonLook::MenuTab) {
        const bool hoverLook = m_State == ButtonHover && m_Id >= 3;
        Box(dc, hoverLook ? TabHoverFace : TabFace, hoverLook ? &TabLine : nullptr, w, buttonrules::Height);
        dc.SetFont(GetFont());
        dc.GetTextExtent(m_Caption, &m_TextWidth, &m_TextHeight);
        // Captions keep the baseline Tahoma gave them (see TextTopShift).
        const int captionY = 3 + TextTopShift(dc);
        if (look == ButtonLook::MenuTab) {
            Run(dc, TabLine, w - 11, 9, w - 4, 9);
            Run(dc, TabLine, w - 10, 10, w - 5, 10);
            Run(dc, TabLine, w - 9, 11, w - 6, 11);
            Run(dc, TabLine, w - 8, 12, w - 7, 12);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(m_Caption, 7, captionY);
        } else {
            const bool red = buttonrules::ListTabIsRed(m_Id, m_State, MovieListMode, HoveredListTab);
            dc.SetTextForeground(red ? ListTabRed : ListTabBlue);
            dc.DrawText(m_Caption, (w - m_TextWidth) / 2, captionY);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        return;
    }

    // Face buttons.
    const bool sunken = m_State == ButtonPressed || m_State == ButtonDisabled;
    const wxBitmap& face = sunken ? ButtonFacePressedBitmap() : ButtonFaceBitmap();
    for (int x : buttonrules::FaceTileXs(w))
        dc.DrawBitmap(face, x, 2, false);

    wxColour ink = *wxBLACK;
    if (m_State == ButtonPressed || m_State == ButtonHover)
        ink = wxColour(0, 0, 255);
    else if (m_State == ButtonDisabled)
        ink = wxColour(128, 128, 128);
    dc.SetTextForeground(ink);
    // Only the device context's font changes: setting the window's font
    // from inside its paint handler would make GTK ask for another paint.
    wxFont font = GetFont();
    font.SetWeight(m_Bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    dc.SetFont(font);

    const int captionY = 3 + TextTopShift(dc);
    if (m_SecondCaption.empty()) {
        dc.GetTextExtent(m_Caption, &m_TextWidth, &m_TextHeight);
        dc.DrawText(m_Caption, (w - m_TextWidth) / 2, captionY);
    } else {
        dc.DrawText("buy from", 58, captionY);
        dc.DrawText(".com", m_Caption == "Amazon" ? 150 : 168, captionY);
        wxFont bold = font;
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(bold);
        dc.DrawText(m_Caption, 105, 3 + TextTopShift(dc));
        bold.SetFractionalPointSize(LayoutPoints(9));
        dc.SetFont(bold);
        dc.SetTextForeground(ShopGreen);
        dc.DrawText(m_SecondCaption, 4, 2 + TextTopShift(dc));
        bold.SetFractionalPointSize(LayoutPoints(8));
        dc.SetFont(bold);
    }

    const wxColour frame(0, 60, 116);
    Run(dc, frame, 2, 0, w - 2, 0);
    Run(dc, frame, 2, 19, w - 2, 19);
    Run(dc, frame, 0, 2, 0, 18);
    Run(dc, frame, w - 1, 2, w - 1, 18);
    Run(dc, *wxWHITE, 1, 1, w - 1, 1);
    Run(dc, *wxWHITE, w - 2, 2, w - 2, 19);
    Run(dc, *wxWHITE, 1, 2, 1, 18);
    Run(dc, wxColour(198, 197, 215), 1, 18, w - 2, 18);
    const wxColour outer(130, 166, 221), edge(107, 139, 165), inner(85, 125, 162), soft(192, 207, 221);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, 19}, {w - 1, 19}})
        Dot(dc, outer, x, y);
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {w - 2, 0}, {w - 1, 1}, {0, 18}, {1, 19}, {w - 1, 18}, {w - 2, 19}})
        Dot(dc, edge, x, y);
    for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, 18}, {w - 2, 18}})
        Dot(dc, inner, x, y);
    for (auto [x, y] : {std::pair{2, 1}, {1, 2}, {w - 3, 1}, {w - 2, 2}, {2, 18}, {1, 17}, {w - 3, 18}, {w - 2, 17}})
        Dot(dc, soft, x, y);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

namespace {
// The list tab that is current (its id equals MovieListMode) among the
// button's siblings, or null.
CButton* CurrentListTab(wxWindow* parent)
{
    if (!parent || MovieListMode < 0 || MovieListMode > 2)
        return nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        CButton* b = dynamic_cast<CButton*>(child);
        if (b && b->m_Id == MovieListMode)
            return b;
    }
    return nullptr;
}
} // namespace

void CButton::RedrawPopDownOver()
{
    // A pop-down list lying over this button must stay drawn on top of it.
    if (m_OverPopDown && TheButtonLinks.m_RedrawComboPopDown)
        TheButtonLinks.m_RedrawComboPopDown();
}

void CButton::OnMouseEnter(wxMouseEvent&)
{
    if (m_State == ButtonDisabled)
        return;
    if (LookOfButton(m_Id) == ButtonLook::ListTab) {
        if (m_Id == MovieListMode) {
            SetCursor(ArrowCursor());
        } else {
            SetCursor(HandCursor());
            if (MovieListMode != -1) {
                HoveredListTab = m_Id;
                if (CButton* current = CurrentListTab(GetParent()))
                    current->Redraw();
            }
        }
    }
    m_State = ButtonHover;
    Redraw();
    RedrawPopDownOver();
}

void CButton::OnMouseLeave(wxMouseEvent&)
{
    if (m_State == ButtonDisabled)
        return;
    if (LookOfButton(m_Id) == ButtonLook::ListTab && HoveredListTab != -1 && MovieListMode != -1) {
        HoveredListTab = -1;
        if (CButton* current = CurrentListTab(GetParent()))
            current->Redraw();
    }
    // The tab that opened the menu keeps its hover look until the menu closes.
    const bool menuShown = TheButtonLinks.m_IsMenuShown && TheButtonLinks.m_IsMenuShown();
    if (m_State == ButtonHover && !menuShown) {
        m_State = ButtonNormal;
        Redraw();
    }
    RedrawPopDownOver();
}

void CButton::OnMouseDown(wxMouseEvent&)
{
    if (m_Id > 6) {
        if (m_State != ButtonDisabled) {
            m_State = ButtonPressed;
            Redraw();
        }
        return;
    }
    if (m_Id >= 3) {
        MenuOpener = this;
        const wxPoint at = ClientToScreen(wxPoint(0, 0));
        if (TheButtonLinks.m_PopupMenu)
            TheButtonLinks.m_PopupMenu(m_Id, at.x, at.y + 19);
        if (TheButtonLinks.m_EndComboEdit)
            TheButtonLinks.m_EndComboEdit();
        return;
    }
    if (TheButtonLinks.m_EndComboEdit)
        TheButtonLinks.m_EndComboEdit();
    if (TheButtonLinks.m_PresetMovieList)
        TheButtonLinks.m_PresetMovieList(m_Id);
}

void CButton::OnMouseUp(wxMouseEvent& event)
{
    if (m_State != ButtonPressed)
        return;
    // GTK keeps sending the pointer to the window that was pressed until the
    // button is released (an implicit grab), so a release outside arrives
    // here too; it must not click.
    const wxSize size = GetClientSize();
    const wxPoint p = event.GetPosition();
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y)
        return;
    if (TheButtonLinks.m_PlayStartSound)
        TheButtonLinks.m_PlayStartSound();
    m_State = ButtonHover;
    Redraw();
    wxCommandEvent click(wxEVT_BUTTON, m_Id);
    // The handler may close the window that owns this button: nothing may
    // touch the button after the event is processed.
    GetParent()->GetEventHandler()->ProcessEvent(click);
}
