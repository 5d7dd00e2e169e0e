// CHeader, the page header.
#include "pages/header.h"

#include "pages/page_common.h"
#include "search/grid.h"
#include "ui/globals.h"
#include "pages/page_switch.h"
#include "ui/panel.h"
#include "ui/scrolled_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include <iterator>

// Shows a page's title, attribute lines and icons over the page's background. Place records the
// size, SetItem measures the texts and stores the layout, and Draw paints from those stored
// results. The texts, the tag width and the size must therefore be set before SetItem runs, and a
// change to them needs another SetItem. Pointer events of the header and of its icons meet in
// PointerEntered and PointerLeft, which light or dim the icons as a group.
wxBEGIN_EVENT_TABLE(CHeader, wxWindow)
    EVT_ERASE_BACKGROUND(CHeader::OnEraseBackground)
    EVT_PAINT(CHeader::OnPaint)
    EVT_ENTER_WINDOW(CHeader::OnEnter)
    EVT_LEAVE_WINDOW(CHeader::OnLeave)
    EVT_LEFT_DOWN(CHeader::OnMouseDown)
    EVT_RIGHT_DOWN(CHeader::OnMouseDown)
wxEND_EVENT_TABLE()

namespace {
// SetItem measures with this font and Draw paints with it; if the two differed, the split lines
// would no longer match their widths.
wxFont AttributeFont() { return ProgramFont(8); }
} // namespace

// The icons are child windows, so wxWidgets destroys them with the header and m_Icons holds plain
// pointers that must not be deleted.
CHeader::CHeader(wxWindow* page, bool personForm)
    : wxWindow(page, wxID_ANY, wxPoint(2, 2), wxDefaultSize, 0, "panel"), m_PersonForm(personForm)
{
    // The buffered paint DC used in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    struct Made {
        int kind, width, height;
        const char* tip;
    };
    static const Made person[] = {
        {IconKindPersonRating, 144, 24, nullptr},
        {IconKindImdb, 58, 35, "click to visit the IMDb"},
        {IconKindInterviews, 50, 24, "click to watch interviews, etc..."},
    };
    static const Made movie[] = {
        {IconKindMovieRating, 144, 24, nullptr},
        {IconKindMark, 50, 24, nullptr},
        {IconKindLoan, 23, 24, nullptr},
        {IconKindVideoFile, 24, 24, nullptr},
        {IconKindBestPrice, 60, 30, "best price (click to see existing videos)"},
        {IconKindEpisodeGuide, 51, 22, "click for episode guide"},
        {IconKindImdb, 58, 35, "click to visit the IMDb"},
        {IconKindTrailers, 50, 24, "click to watch trailers, etc..."},
    };
    const Made* made = personForm ? person : movie;
    const size_t count = personForm ? std::size(person) : std::size(movie);
    for (size_t i = 0; i < count; ++i) {
        const Made& m = made[i];
        CIcon* icon = new CIcon(this, m.kind, m.width, m.height);
        // Without a tip here, the one the icon's own constructor may have set stays in place.
        if (m.tip)
            icon->SetToolTip(m.tip);
        m_Icons.push_back(icon);
    }
    // SetIconsDimmed leaves this icon out on the movie form, so its lit state has to be set here.
    if (!personForm)
        Icon(IconKindImdb)->m_Dimmed = false;
}

CIcon* CHeader::Icon(int kind) const
{
    for (CIcon* icon : m_Icons)
        if (icon->m_Kind == kind)
            return icon;
    return nullptr;
}

void CHeader::Place(int x, int y, int width, int height)
{
    m_PageX = x;
    m_Width = width;
    m_Height = height;
    SetSize(x, y, width, height);
}

void CHeader::SetItem()
{
    const PageTitleStyle style = SkinTitleStyle();
    m_TitleFont = style.m_Font;
    m_TextColour = style.m_Text;
    m_ShadowColour = style.m_Shadow;
    wxClientDC dc(this);
    dc.SetFont(m_TitleFont);
    HeaderInput in;
    in.m_PersonForm = m_PersonForm;
    in.m_Series = !m_PersonForm && m_SeriesTagWidth > 0;
    in.m_SeriesTagWidth = m_SeriesTagWidth;
    in.m_Width = m_Width;
    in.m_Height = m_Height;
    in.m_LineHeight = dc.GetTextExtent("gG").GetHeight();
    in.m_Title = m_TitleText;
    in.m_Attributes = m_AttributeText;
    // The icon's current width is read because it can be resized, and the layout uses it to keep
    // the price inside the right edge.
    if (CIcon* price = Icon(IconKindBestPrice))
        in.m_BestPriceWidth = price->m_Width;
    const wxFont attributeFont = AttributeFont();
    // The first function measures in the title font selected on dc. The second passes its font
    // explicitly, so the selected one stays in force for the first.
    m_Layout = ComputeHeaderLayout(
        in, [&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); },
        [&dc, &attributeFont](const wxString& s) {
            int w = 0, h = 0;
            dc.GetTextExtent(s, &w, &h, nullptr, nullptr, &attributeFont);
            return w;
        });
    // Runs parallel to the title lines and gives Draw its step from line to line. An empty line
    // borrows the height of "gG" so that it still takes up a row.
    m_LineHeights.clear();
    for (const wxString& line : m_Layout.m_TitleLines)
        m_LineHeights.push_back(dc.GetTextExtent(line.empty() ? wxString("gG") : line).GetHeight());
    // The offsets turn header coordinates into page coordinates, from which the icon copies its
    // background: a spot at x 100 in a header at page x 200 gives 300. Icons the layout does not
    // list, such as the episode guide without a series, are not moved.
    for (const HeaderIconSpot& spot : m_Layout.m_Icons)
        if (CIcon* icon = Icon(spot.m_Kind))
            icon->Place(spot.m_X, spot.m_Y, m_PageX, 3);
    Refresh(false);
}

// ---- Pointer ---------------------------------------------------------------

void CHeader::SetIconsDimmed(bool dimmed)
{
    // The best price and the movie page's IMDb icon never dim.
    static const int person[] = {IconKindPersonRating, IconKindInterviews, IconKindImdb};
    static const int movie[] = {IconKindMovieRating, IconKindTrailers, IconKindMark,
                                IconKindLoan, IconKindEpisodeGuide, IconKindVideoFile};
    const int* kinds = m_PersonForm ? person : movie;
    const size_t count = m_PersonForm ? std::size(person) : std::size(movie);
    for (size_t i = 0; i < count; ++i)
        if (CIcon* icon = Icon(kinds[i])) {
            icon->m_Dimmed = dimmed;
            icon->Refresh(false);
        }
    Refresh(false);
}

bool CHeader::IconsDimmed() const
{
    // The rating icon stands for the whole group, because SetIconsDimmed changes them together.
    const CIcon* rating = Icon(m_PersonForm ? IconKindPersonRating : IconKindMovieRating);
    return rating && rating->m_Dimmed;
}

void CHeader::PointerEntered()
{
    if (IconsDimmed())
        SetIconsDimmed(false);
}

void CHeader::PointerLeft()
{
    // Moving onto an icon also raises a leave event for the header, although the pointer is still
    // within its rectangle. Testing the rectangle keeps the icons lit then.
    if (!GetScreenRect().Contains(wxGetMousePosition()))
        SetIconsDimmed(true);
}

void CHeader::OnEnter(wxMouseEvent&) { PointerEntered(); }
void CHeader::OnLeave(wxMouseEvent&) { PointerLeft(); }

void CHeader::OnMouseDown(wxMouseEvent&)
{
    // A press during a thumb drag must not move the focus.
    if (ScrollRequestQueue.InThumbDrag())
        return;
    if (!m_PersonForm) {
        if (CastGrid && !CastGrid->m_Highlight)
            FocusItemPanel();
    } else if (FilmographyGrid && !FilmographyGrid->m_Highlight) {
        FocusPersonPanel();
    }
}

// ---- Painting ----------------------------------------------------------------

void CHeader::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CHeader::Draw(wxDC& dc)
{
    // The bitmap is shifted by the header's place on the page, so the part lying under the header
    // shows: at page x 200, bitmap column 200 lands on header column 0.
    if (PanelBackground.IsOk())
        PanelBackground.Paint(dc, wxRect(-m_PageX, -3, PanelBackground.GetWidth(), PanelBackground.GetHeight()),
                              wxPoint(-m_PageX, -3));
    const int W = m_Width;
    wxFont font = m_TitleFont.IsOk() ? m_TitleFont : ProgramFont(16);
    // Changes only this copy; m_TitleFont stays without the underline for the next measuring.
    font.SetUnderlined(m_Owned);
    dc.SetFont(font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = m_Layout.m_TopY;
    for (size_t i = 0; i < m_Layout.m_TitleLines.size(); ++i) {
        const wxString& line = m_Layout.m_TitleLines[i];
        const int w = dc.GetTextExtent(line).GetWidth();
        // The shadow goes first, one pixel right of and below the text, so that the text covers
        // it.
        dc.SetTextForeground(m_ShadowColour);
        dc.DrawText(line, (W - w) / 2 + 1, y - 1);
        dc.SetTextForeground(m_TextColour);
        dc.DrawText(line, (W - w) / 2, y - 2);
        y += i < m_LineHeights.size() ? m_LineHeights[i] : dc.GetTextExtent("gG").GetHeight();
    }
    if (m_PersonForm)
        y += 2;
    const std::vector<wxString>& attributes = m_Layout.m_AttributeLines;
    if (attributes.empty())
        return;
    const int tag = m_PersonForm ? 0 : m_SeriesTagWidth;
    // The title's lines follow the heights of the face they are drawn in;
    // the attribute lines and the tag below them stand at fixed places made
    // for Tahoma, where they keep Tahoma's baselines (see TextTopShift): the
    // tag's and the first line's are one.
    dc.SetFont(AttributeFont());
    dc.SetTextForeground(*wxBLACK);
    const int shift = TextTopShift(dc);
    int x;
    if (m_AttributeText.empty()) {
        // With no text the tag is centred alone: for width 400 and tag 46, x is 223 and the tag
        // starts at 177.
        x = (W + tag) / 2;
    } else {
        // Centres tag and text as one block. For width 400, tag 46 and text 100, x is 173: the tag
        // starts at 127 and the text ends at 273, leaving 127 on both sides.
        x = (tag + W - dc.GetTextExtent(attributes[0]).GetWidth()) / 2;
        dc.DrawText(attributes[0], x, y + shift);
    }
    if (tag > 0) {
        dc.SetFont(ProgramFont(10, true));
        const int tagY = y - 2 + TextTopShift(dc);
        const wxString series = "series";
        dc.SetTextForeground(*wxWHITE);
        // Eight white copies, each one pixel off, form the outline; the red text must follow to
        // cover their middle.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    dc.DrawText(series, x - tag + dx, tagY + dy);
        dc.SetTextForeground(wxColour(207, 48, 48));
        dc.DrawText(series, x - tag, tagY);
        // The second attribute line below is measured and drawn in this font, and shift was
        // computed for it.
        dc.SetFont(AttributeFont());
        dc.SetTextForeground(*wxBLACK);
    }
    // The step of 12 matches the height ComputeHeaderLayout reserves for each attribute line. This
    // line is centred on the full width, without regard to the tag.
    if (attributes.size() > 1)
        dc.DrawText(attributes[1], (W - dc.GetTextExtent(attributes[1]).GetWidth()) / 2 + 1, y + 12 + shift);
}
