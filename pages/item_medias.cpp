// CItemMedias, the video boxes of the movie page.
#include "pages/item_medias.h"

#include "pages/media_frames.h"

#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "ui/glyph_text.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

const char* const CItemMedias::OwnedTitle = "Owned Videos";
const char* const CItemMedias::ExistingTitle = "Existing Videos";

namespace {

const wxColour BoxGround(203, 221, 243);
const wxColour BoxFrame(243, 243, 243);

// The "ADD" button's two pictures: a light and a dark green plus sign on
// the box's ground, 24 x 24, drawn opaque.
wxBitmap AddPicture(bool pressed)
{
    wxBitmap bitmap(24, 24, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(BoxGround));
    dc.Clear();
    const wxColour edge = pressed ? wxColour(0, 90, 0) : wxColour(30, 140, 30);
    const wxColour fill = pressed ? wxColour(20, 130, 20) : wxColour(90, 200, 90);
    dc.SetPen(wxPen(edge));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(9, 3, 6, 18);
    dc.DrawRectangle(3, 9, 18, 6);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(10, 10, 4, 4); // the crossing without the inner edges
    return bitmap;
}

const wxBitmap& AddBitmap(bool pressed)
{
    static const wxBitmap normal = AddPicture(false), down = AddPicture(true);
    return pressed ? down : normal;
}

wxString TypeName(const c4_View& types, int key)
{
    return InRange(key, types.GetSize()) ? latin1::ToWx(col::Text(types[key])) : wxString();
}

} // namespace

int StoreVideoCount(int movieRow, int key, int stored)
{
    if (stored < kCountPairsMaxStored || !InRange(movieRow, MovieTable.GetSize()))
        return stored;
    const int size = std::min(ExistingVideoTable.GetSize(), ExistingVideoChain.GetSize());
    int count = 0;
    int v = col::FirstVideo(MovieTable[movieRow]);
    for (int steps = 0; InRange(v, size) && steps < size; ++steps) {
        if (col::MediaType(ExistingVideoTable[v]) + 1 == key)
            ++count;
        v = col::Next(ExistingVideoChain[v]);
    }
    return std::max(stored, count);
}

wxBEGIN_EVENT_TABLE(CItemMedias, wxWindow)
    EVT_ERASE_BACKGROUND(CItemMedias::OnEraseBackground)
    EVT_PAINT(CItemMedias::OnPaint)
    EVT_ENTER_WINDOW(CItemMedias::OnEnter)
    EVT_LEAVE_WINDOW(CItemMedias::OnLeave)
    EVT_LEFT_DOWN(CItemMedias::OnDown)
    EVT_RIGHT_DOWN(CItemMedias::OnDown)
    EVT_LEFT_UP(CItemMedias::OnUp)
    EVT_RIGHT_UP(CItemMedias::OnUp)
    EVT_MOTION(CItemMedias::OnMotion)
wxEND_EVENT_TABLE()

CItemMedias::CItemMedias(wxWindow* parent, bool ownedForm)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Owned(ownedForm),
      m_Font(ProgramFont(8))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_Title = ownedForm ? OwnedTitle : ExistingTitle;
    m_TitleWidth = ownedForm ? 95 : 105;
}

void CItemMedias::SetItem(std::string videos, std::string packs)
{
    const c4_View& types = m_Owned ? UserMediaTypeTable : MediaTypeTable;
    MediaLineSource source;
    source.m_Name = [&types](int key) { return TypeName(types, key); };
    if (m_Owned) {
        const int record = CurrentMovieRecord;
        bool changed = CheckedSummary(videos, [record] { return OwnedMediaCounts(record, false); });
        changed = CheckedSummary(packs, [record] { return OwnedMediaCounts(record, true); }) || changed;
        if (changed && record > 0) {
            c4_RowRef rec = MovieRecord(record);
            col::VideoMediaCounts(rec) = videos.c_str();
            col::PackMediaCounts(rec) = packs.c_str();
            SaveCollection();
        }
        source.m_Count = [record](bool isPack, int key, int stored) {
            return stored < kCountPairsMaxStored ? stored : DisplayMediaCount(record, isPack, key);
        };
    } else {
        videos = WithoutHiddenTypes(videos, PriceMediaFilter);
        packs = WithoutHiddenTypes(packs, PriceMediaFilter);
        const int movie = CurrentMovie;
        source.m_Count = [movie](bool isPack, int key, int stored) {
            return isPack ? stored : StoreVideoCount(movie, key, stored);
        };
    }
    m_Lines = MakeMediaLines(DecodeCountPairs(videos), DecodeCountPairs(packs), source);
    m_BadgeShift = 0;
    for (const MediaLine& line : m_Lines)
        if (!line.m_More && MediaNameIs(line.m_Name, "HD-DVD"))
            m_BadgeShift = 11;
    m_SingleVideo = m_Lines.size() == 1 && m_Lines[0].m_Count == "x 1";
    Refresh(false);
}

// ---- Mouse -------------------------------------------------------------------

void CItemMedias::PointerEntered()
{
    if (!m_Lines.empty() || m_Owned) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        m_Hovered = true;
        Refresh(false);
    } else {
        SetCursor(wxNullCursor);
    }
}

void CItemMedias::PointerLeft()
{
    if (!m_Hovered)
        return;
    m_Hovered = m_Pressed = false;
    Refresh(false);
}

void CItemMedias::ButtonDown()
{
    m_Pressed = true;
    Refresh(false);
}

void CItemMedias::PointerMoved(int x, int y)
{
    if (!m_Owned)
        return;
    const int W = m_BoxWidth, H = m_BoxHeight;
    const bool over = x > W - 34 && x < W - 10 && y > (H - 40) / 2 && y < (H + 40) / 2;
    if (over != m_OverAdd) {
        m_OverAdd = over;
        if (m_Pressed)
            Refresh(false);
    }
}

int CItemMedias::ButtonUp(int screenX, int screenY)
{
    if (!m_Hovered)
        return 0;
    m_Pressed = false;
    Refresh(false);
    EndActiveComboEdit();
    // "ADD" offers the videos known in stores when there are some; else it,
    // like a box without lines, opens the editor of a new video.
    if (m_Owned && m_OverAdd) {
        if (m_Other && !m_Other->m_Lines.empty()) {
            if (ContextMenu) {
                ContextMenu->m_Kind = 9;
                ContextMenu->Popup(screenX, screenY);
            }
            return 1;
        }
        OpenItemVideo();
        return 2;
    }
    if (m_Lines.empty()) {
        OpenItemVideo();
        return 2;
    }
    // One video opens at once: the menu is built without being shown and
    // its last item runs.
    if (ContextMenu) {
        ContextMenu->m_Kind = m_Owned ? 11 : 12;
        ContextMenu->Popup(screenX, screenY, m_SingleVideo);
        if (m_SingleVideo) {
            ContextMenu->m_Selection = ContextMenu->m_RowCount - 1;
            ContextMenu->RunSelectedRow();
        }
    }
    return m_SingleVideo ? 4 : 3;
}

void CItemMedias::OnEnter(wxMouseEvent&) { PointerEntered(); }
void CItemMedias::OnLeave(wxMouseEvent&) { PointerLeft(); }
void CItemMedias::OnDown(wxMouseEvent& event)
{
    // A press proves the pointer is over the box, also when its entry was
    // never told: the pointer already stood there when the window that
    // covered the box went, or the start put the page under it.
    if (!m_Hovered)
        PointerEntered();
    PointerMoved(event.GetX(), event.GetY());
    ButtonDown();
}
void CItemMedias::OnMotion(wxMouseEvent& event)
{
    // From the poster above, the pointer comes in unannounced: the poster
    // held the mouse until the pointer had left it, and gives it back with
    // the pointer already over the box. (While a press holds the mouse, the
    // motion out of the box comes here too: that is no entry.)
    if (!m_Hovered && wxRect(GetClientSize()).Contains(event.GetPosition()))
        PointerEntered();
    PointerMoved(event.GetX(), event.GetY());
}

void CItemMedias::OnUp(wxMouseEvent& event)
{
    const wxPoint screen = ClientToScreen(event.GetPosition());
    ButtonUp(screen.x, screen.y);
}

// ---- Painting ----------------------------------------------------------------

void CItemMedias::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CItemMedias::Draw(wxDC& dc)
{
    const int W = m_BoxWidth, H = m_BoxHeight;
    dc.SetPen(wxPen(BoxFrame, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(BoxGround));
    dc.DrawRectangle(0, 0, W, H);
    if (m_Hovered) {
        for (int i = 1; i < 3; ++i) {
            dc.DrawLine(0, i, W, i);
            dc.DrawLine(0, H - 1 - i, W, H - 1 - i);
            dc.DrawLine(i, 0, i, H);
            dc.DrawLine(W - 1 - i, 0, W - 1 - i, H);
        }
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxFont bold = m_Font.Bold();
    dc.SetFont(bold);
    // The texts keep the baseline Tahoma gave them (see TextTopShift): the
    // title's outline would otherwise stand on the frame's top line.
    DrawOutlinedText(dc, m_Title, 5, 1 + TextTopShift(dc), wxColour(150, 150, 40), wxColour(255, 255, 200));
    dc.SetFont(m_Font);
    const int shift = TextTopShift(dc);
    dc.SetTextForeground(wxColour(140, 140, 140));
    if (!m_Lines.empty()) {
        if (W > 210)
            dc.DrawText("(click for more info)", m_TitleWidth, 2 + shift);
        else if (W > 180)
            dc.DrawText("(click for details)", m_TitleWidth, 2 + shift);
    } else {
        // Both lines stand whole above the bottom frame: a box as low as the
        // empty one of a narrow page would have the second cut (a Tahoma
        // line is 13 rows, the second starts 11 below the first).
        const int y = std::min(W < 280 ? H / 2 : H / 2 - 7, H - 1 - 11 - 13) + shift;
        const wxString first = m_Owned ? "you don't own any video" : "we don't know any video";
        const wxString second = "of this movie";
        const int room = m_Owned ? W - 35 : W;
        dc.DrawText(first, (room - dc.GetTextExtent(first).GetWidth()) / 2, y);
        dc.DrawText(second, (room - dc.GetTextExtent(second).GetWidth()) / 2, y + 11);
    }
    dc.SetTextForeground(*wxBLACK);
    int y = 20;
    for (const MediaLine& line : m_Lines) {
        DrawLine(dc, line, y);
        y += 20;
    }
    if (m_Owned) {
        dc.DrawBitmap(AddBitmap(m_Pressed && m_OverAdd), W - 34, (H - 36) / 2, false);
        dc.SetFont(m_Font);
        dc.SetTextForeground(wxColour(0, 128, 0));
        dc.DrawText("ADD", W - 32, (H + 14) / 2 + shift);
    }
}

void CItemMedias::DrawLine(wxDC& dc, const MediaLine& line, int y)
{
    const int x0 = m_BadgeShift;
    dc.SetFont(m_Font);
    dc.SetTextForeground(*wxBLACK);
    const int shift = TextTopShift(dc);
    if (line.m_More) {
        dc.DrawText(line.m_Name, x0 + 9, y + 3 + shift);
        return;
    }
    const wxString& name = line.m_Name;
    const wxFont small = AtLayoutSize(wxFont(wxFontInfo(5).FaceName("Verdana").Bold()));
    const wxColour regionColour(52, 63, 139);
    auto badge = [&dc](const wxBitmap& b, int x, int by) {
        if (b.IsOk())
            dc.DrawBitmap(b, x, by, true);
    };
    // A region starts in the column after its badge: this system's face has
    // no blank column before its first letter to keep them apart.
    if (MediaNameHasPrefix(name, "DVD")) {
        badge(DvdBadgeBitmap, x0 + 9, y);
        dc.SetFont(small);
        dc.SetTextForeground(regionColour);
        dc.DrawText(name.Mid(4), x0 + 45, y + 10);
    } else if (MediaNameHasPrefix(name, "VHS")) {
        badge(VhsBadgeBitmap, x0 + 9, y);
        dc.SetFont(small);
        dc.SetTextForeground(regionColour);
        const wxString rest = name.Mid(4);
        if (rest == "NTSC") {
            dc.DrawText("NT", x0 + 44, y + 3);
            dc.DrawText("SC", x0 + 44, y + 10);
        } else if (rest == "SECAM") {
            dc.DrawText("SE", x0 + 44, y + 3);
            dc.DrawText("CAM", x0 + 44, y + 10);
        } else {
            dc.DrawText(rest, 38, y + 10);
        }
    } else if (MediaNameIs(name, "HD-DVD")) {
        badge(HdDvdBadgeBitmap, 4, y);
    } else if (MediaNameIs(name, "BLU-RAY")) {
        badge(BluRayBadgeBitmap, x0 + 4, y);
    } else if (MediaNameIs(name, "UMD")) {
        badge(UmdBadgeBitmap, x0 + 5, y);
    } else {
        dc.DrawText(name, (x0 - dc.GetTextExtent(name).GetWidth() + 60) / 2, y + 3 + shift);
    }
    dc.SetFont(m_Font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(line.m_Count, x0 + 60, y + 3 + shift);
    if (!line.m_Pack.empty())
        dc.DrawText(line.m_Pack, x0 + 92, y + 3 + shift);
}
