// CIcon: painting, hover, tool tips and the clicks of the page icons.
#include "pages/icon.h"

#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "app/movie_flags.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "pages/video_files.h"
#include "pages/web_links_logic.h"
#include "platform/platform.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/glyph_text.h"
#include "pages/page_globals.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/tooltip.h>

wxBEGIN_EVENT_TABLE(CIcon, wxWindow)
    EVT_ERASE_BACKGROUND(CIcon::OnEraseBackground)
    EVT_PAINT(CIcon::OnPaint)
    EVT_ENTER_WINDOW(CIcon::OnEnter)
    EVT_LEAVE_WINDOW(CIcon::OnLeave)
    EVT_MOTION(CIcon::OnMotion)
    EVT_LEFT_DOWN(CIcon::OnMouseDown)
    EVT_RIGHT_DOWN(CIcon::OnMouseDown)
    EVT_LEFT_UP(CIcon::OnLeftUp)
    EVT_RIGHT_UP(CIcon::OnLeftUp)
wxEND_EVENT_TABLE()

CIcon::CIcon(wxWindow* parent, int kind, int width, int height)
    : wxWindow(parent, kind, wxDefaultPosition, wxSize(width, height), wxBORDER_NONE, "panel"),
      m_Owner(parent), m_Width(width), m_Height(height), m_Kind(kind)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_HAND));
    const wxString tip = IconFixedToolTip(kind);
    if (!tip.empty())
        SetToolTip(tip);
}

IconState CIcon::State() const
{
    IconState s;
    s.m_Kind = m_Kind;
    s.m_Value = m_Value;
    s.m_Hover = m_Hover;
    s.m_Dimmed = m_Dimmed;
    s.m_Pressed = m_Pressed;
    return s;
}

void CIcon::Place(int x, int y, int dx, int dy)
{
    m_x = x + dx;
    m_y = y + dy;
    Move(x, y);
    Refresh(false);
}

void CIcon::Resize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    SetSize(width, height);
    Refresh(false);
}

void CIcon::HoldToolTip()
{
    UnsetToolTip();
    m_ToolTipHeld = true;
}

void CIcon::UpdateToolTip()
{
    if (m_ToolTipHeld)
        return;
    switch (m_Kind) {
    case IconKindMovieRating:
    case IconKindPersonRating:
    case IconKindMark:
    case IconKindLoan:
    case IconKindVideoFile: {
        const wxString tip = IconToolTip(State(), LoanBorrowerText, LoanDateText);
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(tip);
        break;
    }
    default: break;
    }
}

namespace {

const wxBitmap* PictureOf(const IconDraw& d)
{
    const int i = d.m_Picture;
    if (i < 0 || i >= IconCount)
        return nullptr;
    switch (d.m_Form) {
    case IconForm::Big: return &IconBitmaps[i];
    case IconForm::Pressed: return &DarkIconBitmaps[i];
    case IconForm::Small:
        // The plain small forms of the pictures beyond the marks are not
        // kept; their lit form stands in.
        return i < MarkCount ? &MarkBitmaps[i] : &DarkSmallIconBitmaps[i];
    case IconForm::Muted: return &DarkSmallIconBitmaps[i];
    case IconForm::Faint: return i < FaintIconCount ? &FaintSmallIconBitmaps[i] : &DarkSmallIconBitmaps[i];
    }
    return nullptr;
}

// The popularity's place above the icon's top cut only Tahoma's empty
// leading: with a face of a smaller ascent it would cut the digits, so it
// keeps Tahoma's baseline (topShift). The rating, low in the icon, keeps
// its place: lower, its slash would leave the icon at the bottom.
void DrawOutlined(wxDC& dc, const IconScoreText& t, int topShift)
{
    const int y = t.m_Y + topShift;
    DrawOutlinedText(dc, t.m_Text, t.m_X, y, wxColour(t.m_Outline[0], t.m_Outline[1], t.m_Outline[2]),
                     wxColour(t.m_Colour[0], t.m_Colour[1], t.m_Colour[2]));
}

} // namespace

void CIcon::Draw(wxDC& dc)
{
    // The background: the part of the page's (or search panel's) bitmap that
    // lies under the icon. Whatever lies outside the bitmap (a main window
    // still too small) is left in the icon's own colour.
    const CPanelBackground& background = m_Kind >= IconKindWallMovies ? SearchPanelBackground : PanelBackground;
    if (background.IsOk()) {
        const IconBackgroundCopy c =
            ClipIconBackground(m_x, m_y, m_Width, m_Height, background.GetWidth(), background.GetHeight());
        if (c.m_Width < m_Width || c.m_Height < m_Height) {
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(0, 0, m_Width, m_Height);
        }
        if (c.m_Width > 0 && c.m_Height > 0) {
            background.Paint(dc, wxRect(c.m_DestX, c.m_DestY, c.m_Width, c.m_Height),
                             wxPoint(c.m_DestX - c.m_SourceX, c.m_DestY - c.m_SourceY));
        }
    }

    for (const IconDraw& d : IconPaintPlan(State())) {
        const wxBitmap* bitmap = PictureOf(d);
        if (bitmap && bitmap->IsOk())
            dc.DrawBitmap(*bitmap, d.m_X, d.m_Y, false);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (m_Kind == IconKindBestPrice) {
        const std::vector<IconPriceLine> lines =
            BestPriceLines(m_Width, m_Hover != IconNone, m_PriceText, m_PricePackText);
        for (size_t i = 0; i < lines.size(); ++i) {
            const IconPriceLine& l = lines[i];
            wxFontInfo info(l.m_Points);
            info.FaceName("Arial");
            if (l.m_Bold)
                info.Bold();
            dc.SetFont(AtLayoutSize(wxFont(info)));
            dc.SetTextForeground(wxColour(l.m_Colour[0], l.m_Colour[1], l.m_Colour[2]));
            dc.DrawText(i == 0 ? m_PriceText : m_PricePackText, l.m_X, l.m_Y);
        }
    } else if (m_Kind == IconKindImdb && m_ShowsScores) {
        dc.SetFont(ProgramFont(8, true));
        DrawOutlined(dc, PopularityText(m_Popularity), TextTopShift(dc));
        DrawOutlined(dc, ImdbRatingText(m_ImdbRating), 0);
    }
}

void CIcon::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

bool CIcon::HoverAt(int x)
{
    const int part = IconHoverPart(m_Kind, x);
    if (part == m_Hover)
        return false;
    m_Hover = part;
    UpdateToolTip();
    Refresh(false);
    return true;
}

void CIcon::OnMotion(wxMouseEvent& event) { HoverAt(event.GetX()); }

void CIcon::OnMouseDown(wxMouseEvent&)
{
    m_Pressed = true;
    Refresh(false);
}

void CIcon::OnEnter(wxMouseEvent&)
{
    if (CIconOwner* owner = dynamic_cast<CIconOwner*>(m_Owner))
        owner->OnIconEnter(*this);
}

void CIcon::OnLeave(wxMouseEvent&)
{
    m_Pressed = false;
    if (m_ToolTipHeld) {
        m_ToolTipHeld = false;
        UpdateToolTip();
    }
    if (m_Hover != IconNone) {
        m_Hover = IconNone;
        Refresh(false);
    }
    if (CIconOwner* owner = dynamic_cast<CIconOwner*>(m_Owner))
        owner->OnIconLeave(*this);
}

void CIcon::OnLeftUp(wxMouseEvent& event) { Click(event.GetX(), event.GetY()); }

namespace {

bool IsInside(const wxWindow* window, const wxWindow* ancestor)
{
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

void OpenWebPage(const wxString& address)
{
    // Only http and https addresses reach the browser.
    if (IsWebAddress(address))
        Platform().OpenAddress(address);
}

wxWindow* MainWindow() { return MainFrame.load(); }

} // namespace

void CIcon::Click(int x, int y)
{
    m_Pressed = false;
    Refresh(false);
    const bool onMoviePage = ItemPanel && IsInside(this, ItemPanel);
    switch (m_Kind) {
    case IconKindMovieRating:
    case IconKindPersonRating:
    case IconKindMark: {
        PlayStartSound();
        if (m_Hover == IconNone)
            m_Hover = IconHoverPart(m_Kind, x);
        m_Value = m_Hover == m_Value ? IconNone : m_Hover;
        UpdateToolTip();
        if (m_Kind == IconKindPersonRating) {
            if (PersonPanel)
                PersonPanel->UpdatePersonRating();
        } else if (ItemPanel) {
            ItemPanel->UpdateUserFlags(m_Kind);
        }
        break;
    }
    case IconKindBestPrice:
        PlayStartSound();
        if (ContextMenu) {
            ContextMenu->m_Kind = 12;
            const wxPoint at = GetParent()->ClientToScreen(GetPosition());
            ContextMenu->Popup(at.x, at.y, false);
        }
        break;
    case IconKindLoan:
        if (m_Value == IconLoanImpossible) {
            PlayDingSound();
            break;
        }
        PlayStartSound();
        // The tooltip goes before the dialog opens and comes back once the
        // pointer has left the icon: the toolkit's wait for the tooltip,
        // begun as the pointer came, would end with the dialog open and put
        // the tooltip over the page the dialog disables.
        HoldToolTip();
        if (m_Value == IconNone) {
            m_Hover = IconNone;
            (new CFrame(MainWindow(), "Loan to", FrameNewLoan, 0, 0, 0))->Show();
        } else {
            (new CFrame(MainWindow(), "Returned Loan", FrameMessage, 2, 0, 0))->Show();
        }
        break;
    case IconKindVideoFile:
        if (m_Value == IconNone) {
            // The tooltip goes before the file chooser opens and comes back
            // once the pointer has left the icon: the toolkit would show it
            // again when the chooser closes under the resting pointer, and
            // leave it up over the editor that opens.
            HoldToolTip();
            AssociateVideoFile();
        } else if (ContextMenu) {
            ContextMenu->m_Kind = 10;
            const wxPoint at = ClientToScreen(wxPoint(x, y));
            ContextMenu->Popup(at.x, at.y, false);
        }
        break;
    case IconKindEpisodeGuide:
        PlayStartSound();
        OpenWebPage(EpisodeGuideAddress(EpisodeGuideSite(), CurrentSeriesId));
        break;
    case IconKindImdb:
        PlayStartSound();
        if (onMoviePage) {
            if (InRange(CurrentMovie, MovieTable.GetSize()))
                OpenWebPage(ImdbTitleAddress(ImdbSite(), col::ImdbNumber(MovieTable[CurrentMovie])));
        } else if (InRange(CurrentPerson, PersonTable.GetSize())) {
            OpenWebPage(ImdbPersonAddress(ImdbSite(), col::ImdbNumber(PersonTable[CurrentPerson])));
        }
        break;
    case IconKindTrailers:
        if (ItemPanel)
            OpenWebPage(VideoSearchAddress(VideoSearchSite(), VideoSearchQuery(ItemPanel->TitleLine(), true)));
        break;
    case IconKindInterviews:
        if (PersonPanel)
            OpenWebPage(VideoSearchAddress(VideoSearchSite(), VideoSearchQuery(PersonPanel->m_TitleLine, false)));
        break;
    default: break; // the picture walls export their grid (elsewhere)
    }
}

CIcon* FindIcon(wxWindow* root, int kind)
{
    if (!root)
        return nullptr;
    for (wxWindow* child : root->GetChildren()) {
        if (CIcon* icon = dynamic_cast<CIcon*>(child); icon && icon->m_Kind == kind)
            return icon;
        if (CIcon* inner = FindIcon(child, kind))
            return inner;
    }
    return nullptr;
}
