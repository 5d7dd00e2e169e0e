// CGrid: binding, layout, page and cell drawing, pointer and request serving.
#include "search/grid.h"

#include "ui/bitmaps.h"
#include "app/collection.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "search/page_links.h"
#include "search/cell_texts.h"
#include "search/grid_controls.h"
#include "search/grid_moves.h"
#include "services/thread.h"
#include "ui/button.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/glyph_text.h"
#include "ui/message_panel.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "ui/scrollbar.h"
#include "search/search_globals.h"
#include "ui/mouse_capture.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <map>
#include <set>
#include <unordered_map>

GridEditorLinks TheGridEditorLinks;

CGrid* CastGrid = nullptr;
CGrid* FilmographyGrid = nullptr;
CGrid* MovieFilterGrid = nullptr;
CGrid* TitleSearchGrid = nullptr;
CGrid* PersonFilterGrid = nullptr;
CGrid* PersonNameGrid = nullptr;

int LastMovieSearch = -1;
int LastPersonSearch = -1;
int PriceColumnX = 0;

wxBEGIN_EVENT_TABLE(CGrid, CScrolledWindow)
    EVT_PAINT(CGrid::OnPaint)
    EVT_MOTION(CGrid::OnMotion)
    EVT_LEFT_DOWN(CGrid::OnLeftDown)
    EVT_LEAVE_WINDOW(CGrid::OnLeave)
    EVT_ENTER_WINDOW(CGrid::OnEnter)
    EVT_MOUSE_CAPTURE_LOST(CGrid::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace {

// How often a page drawn without its rows asks whether they have come.
constexpr int kRowsLookMs = 10;

wxColour Colour(const GridRgb& c) { return wxColour(c.r, c.g, c.b); }

wxFont GridFont(bool bold = false, bool underlined = false)
{
    wxFontInfo info(8);
    info.Family(wxFONTFAMILY_SWISS).FaceName("Tahoma");
    if (bold)
        info.Bold();
    if (underlined)
        info.Underlined();
    return AtLayoutSize(wxFont(info));
}

// The grid's three fonts, made again when the display's text resolution
// changed.
const wxFont& GridFontKept(int which)
{
    static wxFont fonts[3];
    static int made = 0;
    if (made != TextResolutionGeneration()) {
        made = TextResolutionGeneration();
        fonts[0] = GridFont();
        fonts[1] = GridFont(true);
        fonts[2] = GridFont(true, true);
    }
    return fonts[which];
}
const wxFont& NormalFont() { return GridFontKept(0); }
const wxFont& BoldFont() { return GridFontKept(1); }
const wxFont& OwnedFont() { return GridFontKept(2); }

// How far below its place a text of the grid is drawn for its baseline to
// stand where Tahoma's stood (see TextTopShift): the three fonts are of
// one size and one ascent.
int GridTextShift()
{
    static const int shift = [] {
        wxBitmap bitmap(1, 1);
        wxMemoryDC dc(bitmap);
        dc.SetFont(BoldFont());
        return TextTopShift(dc);
    }();
    return shift;
}

const int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Text drawn over eight outline copies around it, each drawn anew.
void DrawOutlinedByText(wxDC& dc, const wxString& text, int x, int y, const GridRgb& outline, const GridRgb& colour)
{
    dc.SetTextForeground(Colour(outline));
    for (const auto& d : kAround)
        DrawRowText(dc, text, x + d[0], y + d[1]);
    dc.SetTextForeground(Colour(colour));
    DrawRowText(dc, text, x, y);
}

// A line of text of a cell in one of the grid's fonts (0 normal, 1 bold, 2
// owned) and a colour, with its shadow one pixel down and right when asked,
// drawn once on a transparent ground and then copied: a DrawText lays the
// text out and renders its glyphs anew each time, which made up most of a
// page's time, while a copy costs a microsecond. Titles, names, years and
// professions come back with every page that shows them again, and with
// every hover and selection change.
struct TextStamp {
    wxBitmap m_Bitmap;
    int m_Width = 0; // of the text itself
    PixelCopy m_Pixels; // what the bitmap holds, for the copies into a page
};

// The grid's three fonts as the stamps number them.
const wxFont& StampFont(int font)
{
    return font == 2 ? OwnedFont() : font == 1 ? BoldFont() : NormalFont();
}

// The extents of texts in the grid's three fonts. Wrapping a title measures
// its candidate lines, and the stamps of the lines it keeps need the same
// extents again; measuring lays the text out, so each is measured once.
class TextExtents {
public:
    wxSize Get(wxDC& dc, int font, const wxString& text)
    {
        Generations& g = m_Fonts[font == 2 ? 2 : font == 1 ? 1 : 0];
        auto it = g.m_New.find(text);
        if (it != g.m_New.end())
            return it->second;
        wxSize extent;
        auto old = g.m_Old.find(text);
        if (old != g.m_Old.end()) {
            extent = old->second;
        } else {
            // From the advances kept, once the font has learnt the common
            // pairs (LearnGridTexts), where they suit: the toolkit lays the
            // text out for it.
            const wxFont& f = StampFont(font);
            GlyphText& glyphs = TheGlyphText();
            extent = glyphs.Learnt(f) ? glyphs.Extent(dc, f, text) : wxSize(-1, -1);
            if (extent.GetWidth() < 0) {
                if (!dc.GetFont().IsSameAs(f))
                    dc.SetFont(f);
                extent = dc.GetTextExtent(text);
            }
        }
        // Two generations: an extent not asked for while the newer one filled up goes.
        if (g.m_New.size() >= Generation) {
            g.m_Old.clear();
            g.m_Old.swap(g.m_New);
        }
        g.m_New.emplace(text, extent);
        return extent;
    }

    void Clear()
    {
        for (Generations& g : m_Fonts)
            g = Generations();
    }

private:
    struct Generations {
        std::unordered_map<wxString, wxSize> m_New, m_Old;
    };
    static constexpr size_t Generation = 6000; // the wrap candidates of a few pages
    Generations m_Fonts[3];
};

TextExtents TheExtents;

// A stamp into a page straight as pixels, where the DC allows it: a page of
// new cells copies several stamps a cell.
void DrawStamp(wxDC& dc, const TextStamp& stamp, int x, int y)
{
    if (!BlitPixels(dc, stamp.m_Pixels, x, y))
        dc.DrawBitmap(stamp.m_Bitmap, x, y, true);
}

// The text in the font (as TextStamps numbers them) rendered once in each
// colour and copied into place, measured from the extents kept: a copy
// lands on the ground as the text drawn there would (the tests compare the
// two), and nine text drawings made up most of the cost of a page's first
// drawing.
void DrawOutlined(wxDC& dc, const wxString& text, int x, int y, int font, const GridRgb& outline, const GridRgb& colour)
{
    if (text.empty())
        return;
    const wxFont& f = StampFont(font);
    DrawOutlinedText(dc, f, TheExtents.Get(dc, font, text), text, x, y, Colour(outline), Colour(colour));
}

// The same in the normal font on a flat background, drawn once into a small
// bitmap and then copied: popularity and rating repeat over every page, and
// nine text drawings a number would make up most of a page's time.
void DrawOutlinedOn(wxDC& dc, const wxString& text, int x, int y, const OutlinedColours& c, const GridRgb& background)
{
    struct Outlined {
        wxBitmap m_Bitmap;
        PixelCopy m_Pixels;
    };
    static std::map<std::string, Outlined> cache;
    std::string key = text.utf8_string();
    for (const GridRgb* rgb : {&c.m_Outline, &c.m_Text, &background})
        key += {'|', static_cast<char>(rgb->r), static_cast<char>(rgb->g), static_cast<char>(rgb->b)};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 4000)
            cache.clear();
        const wxSize extent = TheExtents.Get(dc, 0, text);
        Outlined entry{wxBitmap(extent.GetWidth() + 2, extent.GetHeight() + 2), {}};
        {
            wxMemoryDC m(entry.m_Bitmap);
            m.SetBackground(wxBrush(Colour(background)));
            m.Clear();
            DrawOutlined(m, text, 1, 1, 0, c.m_Outline, c.m_Text);
            CopyPixels(m, entry.m_Pixels);
        }
        it = cache.emplace(key, std::move(entry)).first;
    }
    if (!BlitPixels(dc, it->second.m_Pixels, x - 1, y - 1))
        dc.DrawBitmap(it->second.m_Bitmap, x - 1, y - 1, false);
}

class TextStamps {
public:
    // The looks of a stamp: plain, with the title shadow, or with the white
    // outline of the "series" label (the stamp then starts one pixel up and
    // left of the text).
    enum Look { Plain = 0, Shadowed = 1, Outlined = 2 };

    const TextStamp& Get(wxDC& dc, const wxString& text, int font, const GridRgb& colour, int look)
    {
        std::string key = text.utf8_string();
        key += {'|', static_cast<char>('0' + font), static_cast<char>('0' + look),
                static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
        auto it = m_New.find(key);
        if (it != m_New.end())
            return it->second;
        auto old = m_Old.find(key);
        if (old != m_Old.end())
            return Keep(key, std::move(old->second));
        const wxFont& f = StampFont(font);
        const wxSize extent = TheExtents.Get(dc, font, text);
        TextStamp stamp;
        stamp.m_Width = extent.GetWidth();
        const int margin = look == Shadowed ? 1 : look == Outlined ? 2 : 0;
        stamp.m_Bitmap = wxBitmap(std::max(1, extent.GetWidth() + margin), std::max(1, extent.GetHeight() + margin), 32);
        stamp.m_Bitmap.UseAlpha();
        {
            wxMemoryDC m(stamp.m_Bitmap);
            // From the glyphs kept, as the extent, where they suit: a stamp
            // made the toolkit's way lays its text out once for each
            // colour, which made up most of the cost of the first show of a
            // page's texts (a movie's cast).
            GlyphText& glyphs = TheGlyphText();
            const bool byGlyphs = look != Outlined && glyphs.Learnt(f);
            const bool shadowDrawn =
                byGlyphs && (look == Plain || glyphs.Draw(m, f, text, Colour(gridcolours::TitleShadow), 1, 1));
            if (!shadowDrawn || !glyphs.Draw(m, f, text, Colour(colour), 0, 0)) {
                // The first colour before the font: each of the two makes
                // the context's font anew.
                m.SetTextForeground(Colour(look == Shadowed && !shadowDrawn ? gridcolours::TitleShadow : colour));
                m.SetFont(f);
                m.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                if (look == Outlined) {
                    DrawOutlined(m, text, 1, 1, font, gridcolours::SeriesOutline, colour);
                } else {
                    if (look == Shadowed && !shadowDrawn)
                        DrawRowText(m, text, 1, 1);
                    m.SetTextForeground(Colour(colour));
                    DrawRowText(m, text, 0, 0);
                }
            }
            CopyPixels(m, stamp.m_Pixels);
        }
        return Keep(key, std::move(stamp));
    }

    void Clear()
    {
        m_New.clear();
        m_Old.clear();
    }

private:
    // Two generations: a stamp not used while the newer one filled up goes.
    const TextStamp& Keep(const std::string& key, TextStamp stamp)
    {
        if (m_New.size() >= Generation) {
            m_Old.clear();
            m_Old.swap(m_New);
        }
        return m_New[key] = std::move(stamp);
    }
    static constexpr size_t Generation = 1200; // a few pages of the largest grid
    std::unordered_map<std::string, TextStamp> m_New, m_Old;
};

TextStamps TheStamps;

// A title or name line drawn where its stamp would go, straight onto the
// page: in the passing frames of a long scroll every line is new and shown
// for one frame, and its stamp would cost a bitmap, a drawing context and a
// copy more than the text itself. Blended onto the ground at once rather
// than through a clear stamp, a pixel where shadow and text meet may come
// out one step apart; the frame a scroll ends on is drawn from stamps.
void DrawLineOnPage(wxDC& dc, const wxString& text, int font, const GridRgb& colour, bool shadowed, int x, int y)
{
    const wxFont& f = StampFont(font);
    // From the glyphs kept once, where they suit: a layout a line made up
    // most of a passing frame's time.
    GlyphText& glyphs = TheGlyphText();
    const bool shadowDrawn = !shadowed || glyphs.Draw(dc, f, text, Colour(gridcolours::TitleShadow), x + 1, y + 1);
    if (shadowDrawn && glyphs.Draw(dc, f, text, Colour(colour), x, y))
        return;
    if (shadowed && !shadowDrawn) {
        dc.SetTextForeground(Colour(gridcolours::TitleShadow));
        if (!dc.GetFont().IsSameAs(f))
            dc.SetFont(f);
        DrawRowText(dc, text, x + 1, y + 1);
    } else if (!dc.GetFont().IsSameAs(f)) {
        dc.SetFont(f);
    }
    dc.SetTextForeground(Colour(colour));
    DrawRowText(dc, text, x, y);
}

// A filled rectangle with no pen. A page's cells go straight into the
// buffer's pixels, which is what the fill gives there (a page of new cells
// makes a hundred of them); a cell redrawn on its own goes through the DC,
// which holds its clip.
void FillRect(wxDC& dc, int x, int y, int w, int h, const wxColour& colour, bool inPage)
{
    if (inPage && FillPixels(dc, x, y, w, h, colour))
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}

} // namespace

void LearnGridTexts()
{
    wxBitmap probe(1, 1, 32);
    wxMemoryDC dc(probe);
    TheGlyphText().Learn(dc, NormalFont());
    TheGlyphText().Learn(dc, BoldFont());
}

void ForgetGridTexts()
{
    TheGlyphText().Forget();
    TheStamps.Clear();
    TheExtents.Clear();
}

bool GridTextsLearnt() { return TheGlyphText().Learnt(NormalFont()) && TheGlyphText().Learnt(BoldFont()); }

wxBitmap OutlinedTextForTest(const wxString& text, bool bold, const GridRgb& outline, const GridRgb& colour,
                             const GridRgb* background, bool byCopies)
{
    const wxFont& font = bold ? BoldFont() : NormalFont();
    wxSize extent;
    {
        wxBitmap probe(1, 1);
        wxMemoryDC m(probe);
        m.SetFont(font);
        extent = m.GetTextExtent(text);
    }
    wxBitmap bitmap(extent.GetWidth() + 2, extent.GetHeight() + 2, 32);
    if (!background)
        bitmap.UseAlpha();
    {
        wxMemoryDC m(bitmap);
        if (background) {
            m.SetBackground(wxBrush(Colour(*background)));
            m.Clear();
        }
        m.SetFont(font);
        m.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (byCopies)
            DrawOutlined(m, text, 1, 1, bold ? 1 : 0, outline, colour);
        else
            DrawOutlinedByText(m, text, 1, 1, outline, colour);
    }
    return bitmap;
}

namespace {

int MovieRecordOf(int movie)
{
    if (movie <= 0 || movie >= MovieRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(MovieRecordIndex[movie]);
    return record > 0 && record < CollectionMovieCount ? record : 0;
}

int PersonRecordOf(int person)
{
    if (person <= 0 || person >= PersonRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(PersonRecordIndex[person]);
    return record > 0 && record < CollectionPersonCount ? record : 0;
}

// Whether one of the movie's owned single videos is a linked file (an
// absolute path, Windows or Linux form, in its Location).
bool HasLinkedFile(c4_RowRef record)
{
    const int videos = OwnedVideoTable.GetSize();
    int v = col::FirstVideo(record);
    for (int steps = 0; InRange(v, videos) && steps < videos; ++steps) {
        const char* location = col::Location(OwnedVideoTable[v]);
        if (location && *location && IsAbsolutePath(latin1::ToWx(location)))
            return true;
        v = col::Next(OwnedVideoTable[v]);
    }
    return false;
}

wxString ProfessionText(int profession, int detail)
{
    if (!InRange(profession, ProfessionTable.GetSize()) && profession != 0)
        return wxString();
    if (profession >= ProfessionTable.GetSize())
        return wxString();
    wxString text = latin1::ToWx(col::Text(ProfessionTable[profession]));
    if (detail != 0 && profession < ProfessionDetailTable.GetSize()) {
        c4_View details = col::Block(ProfessionDetailTable[profession]);
        if (InRange(detail, details.GetSize()))
            text += " (" + latin1::ToWx(col::Text(details[detail])) + ")";
    }
    return text;
}

GridRgb ProfessionColour(int profession)
{
    return profession == 0 ? gridcolours::ChangeRed
                           : profession == 1 ? gridcolours::Profession1 : gridcolours::OtherProfession;
}

} // namespace

CGrid::CGrid(wxWindow* parent, bool listsMovies, bool searchGrid, bool videosMode, bool mini)
    : CScrolledWindow(parent), m_Owner(parent), m_ListsMovies(listsMovies), m_Mini(mini),
      m_SearchGrid(searchGrid), m_VideosMode(videosMode)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (mini) {
        m_ThumbHeight = 25;
        m_Columns = 1;
        m_Style = 0;
    } else if (videosMode) {
        m_ThumbHeight = GridSettings.m_PriceSize;
        m_Columns = 1;
        m_Style = 1;
    } else {
        const GridSettingsSet set = listsMovies ? (searchGrid ? GridSettingsSet::ItemFiltered : GridSettingsSet::Item)
                                                : (searchGrid ? GridSettingsSet::PersonFiltered : GridSettingsSet::Person);
        const GridSettingsEntry& e = GridSettings[set];
        m_ThumbHeight = e.m_Size;
        m_Columns = std::max(1, e.m_Columns);
        m_Style = ClampGridStyle(e.m_Style);
    }
    m_ThumbWidth = m_ThumbHeight * 20 / 25;
    m_FirstRow = 0;
    SetFont(NormalFont());
    {
        wxClientDC dc(this);
        dc.SetFont(BoldFont());
        m_EllipsisWidth = dc.GetTextExtent("...").GetWidth();
    }
    m_HoverTimer.SetOwner(this, wxWindow::NewControlId());
    m_WaitTimer.SetOwner(this, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, &CGrid::OnTimer, this, m_HoverTimer.GetId());
    Bind(wxEVT_TIMER, &CGrid::OnWaitTimer, this, m_WaitTimer.GetId());
    // The frames hand the wheel to the scrolled window under the pointer.
    if (!WheelScrollHook)
        WheelScrollHook = ScrollWheelAt;
    SetUpPictures();
}

CGrid::~CGrid()
{
    m_HoverTimer.Stop();
    m_WaitTimer.Stop();
    if (CurrentList == this)
        CurrentList = nullptr;
}

// ---- Rows --------------------------------------------------------------------

int CGrid::AvailableRows() const
{
    if (m_BoundList)
        return m_BoundList->Count();
    return m_Rows.GetSize();
}

int CGrid::RowIdAt(int g) const
{
    if (g < 0)
        return -1;
    if (m_BoundList)
        return g < m_BoundList->Count() ? m_BoundList->At(g) : -1;
    return g < m_Rows.GetSize() ? static_cast<int>(col::RowId(m_Rows[g])) : -1;
}

int CGrid::ItemAt(int g) const
{
    const int id = RowIdAt(g);
    if (id < 0 || !m_VideosMode)
        return id;
    return InRange(id, PriceChanges.GetSize()) || id == 0 ? static_cast<int>(col::RowId(PriceChanges[id])) : -1;
}

void CGrid::TakeSettings(const GridSettingsEntry& set)
{
    m_ThumbHeight = set.m_Size;
    m_Columns = std::max(1, set.m_Columns);
    m_Style = ClampGridStyle(set.m_Style);
    m_ShownColumns = -1; // the settings' columns are the choice
}

void CGrid::BindRows(const c4_View& rows, int rowCount)
{
    m_BoundList = nullptr;
    m_Rows = rows;
    m_RowCount = rowCount;
}

// ---- Layout ------------------------------------------------------------------

void CGrid::ComputeLayout()
{
    // The columns shown are the ones chosen (by the control bar, the
    // settings or the automatic layout), cut to what the width holds: a
    // narrower width shows fewer while it lasts and leaves the choice, which
    // a wider one shows again. Columns changed since the last layout (a
    // button, the settings taken anew) are a new choice.
    if (m_Columns != m_ShownColumns)
        m_ChosenColumns = std::max(1, m_Columns);
    const int shownBefore = std::max(1, m_Columns);
    const HeldShape now{m_Style, m_ChosenColumns, m_ThumbHeight};
    const bool unchangedSincePassing = m_ShapeHeld && now == m_PassingShape;
    if (unchangedSincePassing) {
        m_Style = m_HeldShape.m_Style;
        m_ChosenColumns = m_HeldShape.m_Columns;
        m_ThumbHeight = m_HeldShape.m_Size;
    }
    const bool passing = !m_Mini && !MainLayoutSettled;
    if (passing && !unchangedSincePassing)
        m_HeldShape = {m_Style, m_ChosenColumns, m_ThumbHeight};
    m_ShapeHeld = passing;
    const bool automatic = m_Style == GridStyleAuto;
    m_Columns = m_ChosenColumns;
    const int startColumns = m_Columns;
    GridShape s;
    s.m_ListsMovies = m_ListsMovies;
    s.m_SearchGrid = m_SearchGrid;
    s.m_VideosMode = m_VideosMode;
    s.m_Mini = m_Mini;
    s.m_ClientWidth = m_ClientWidth;
    s.m_Style = m_Style;
    s.m_Columns = m_Columns;
    s.m_ThumbHeight = m_ThumbHeight;
    s.m_FirstRow = m_FirstRow;
    ComputeGridShape(s);
    m_Style = s.m_Style;
    if (automatic || m_Mini || m_VideosMode)
        m_ChosenColumns = s.m_Columns;
    m_Columns = m_ShownColumns = s.m_Columns;
    m_ThumbHeight = s.m_ThumbHeight;
    m_ThumbWidth = s.m_ThumbWidth;
    // The first cell in view stays in view, also when the layout started
    // from more columns than were shown.
    m_FirstRow = startColumns == shownBefore ? s.m_FirstRow : m_FirstRow * shownBefore / m_Columns;
    m_RowHeight = s.m_RowHeight;
    if (passing)
        m_PassingShape = {m_Style, m_ChosenColumns, m_ThumbHeight};
    if (m_VideosMode)
        PriceColumnX = s.m_PriceColumnX;
    if (m_Mini)
        return;
    if (m_Controls) {
        for (int id : {GridButtonBigger, GridButtonSmaller, GridButtonMoreColumns, GridButtonFewerColumns,
                       GridButtonNextStyle, GridButtonPreviousStyle})
            if (CButton* b = m_Controls->Button(id))
                b->Enable(s.ButtonEnabled(id));
    }
    const HeldShape kept = m_ShapeHeld ? m_HeldShape : HeldShape{m_Style, m_ChosenColumns, m_ThumbHeight};
    if (m_VideosMode) {
        GridSettings.m_PriceSize = kept.m_Size;
        return;
    }
    GridSettingsSet set;
    if (m_ListsMovies)
        set = !m_SearchGrid ? GridSettingsSet::Item
                            : LastMovieSearch == 1 ? GridSettingsSet::ItemFiltered : GridSettingsSet::ItemString;
    else
        set = !m_SearchGrid ? GridSettingsSet::Person
                            : LastPersonSearch == 1 ? GridSettingsSet::PersonFiltered : GridSettingsSet::PersonString;
    GridSettings[set].m_Size = kept.m_Size;
    GridSettings[set].m_Columns = kept.m_Columns;
    GridSettings[set].m_Style = kept.m_Style;
}

void CGrid::UpdateLayout(bool recompute)
{
    if (recompute)
        ComputeLayout();
    GiveMouseBack(this);
    SetCursor(wxNullCursor);
    m_HoverRow = m_PreviousHover = -999;
    m_WrapCache.clear();
    m_RowHeight = std::max(1, m_RowHeight);
    const GridPage page =
        ComputeGridPage(m_RowCount, m_Columns, m_RowHeight, m_MaxHeight, m_ClientWidth, m_Selection, m_FirstRow);
    m_RowsPerPage = page.m_RowsPerPage;
    m_ClientHeight = page.m_ClientHeight;
    m_ContentWidth = std::max(1, page.m_ContentWidth);
    m_FirstRow = page.m_FirstRow;
    m_DrawnFirstRow = m_DrawnBase = -999;
    m_BackDC.reset();
    m_SpareDC.reset();
    // A buffer of the same size is cleared as a new one comes (the cells do
    // not cover every pixel of it): a new one each layout cost a page show a
    // megabyte of new memory.
    const int bufferHeight = std::max(1, (m_RowsPerPage + 2) * m_RowHeight);
    const bool reused = m_BackBuffer.IsOk() && m_BackBuffer.GetWidth() == m_ContentWidth &&
                        m_BackBuffer.GetHeight() == bufferHeight &&
                        ClearPixels(BufferDC(m_BackDC, m_BackBuffer), m_BufferUsedHeight);
    // Left as a new buffer is: read outside a drawing context, should no
    // page be drawn on it now.
    m_BackDC.reset();
    if (!reused)
        m_BackBuffer = wxBitmap(m_ContentWidth, bufferHeight);
    m_BufferUsedHeight = 0;
    m_Scrollbar->m_LineHeight = m_RowHeight;
    if (page.m_ScrollbarShown) {
        const int barHeight = std::max(0, m_MaxHeight - 2);
        m_Scrollbar->SetSize(m_ClientWidth - 18, 1, 17, barHeight);
        m_Scrollbar->SetBarHeight(barHeight);
        m_Scrollbar->Show();
        m_PixelOffset = 0;
        m_Scrollbar->SetScrollbar(page.m_Position, page.m_Visible, page.m_Total);
        if (m_DrawnBase == -999)
            Draw(); // the bar draws only when its position moved the first line
    } else {
        m_Scrollbar->Hide();
        m_PixelOffset = 0;
        Draw();
    }
    SetSize(m_ClientWidth, m_ClientHeight);
    if (m_SearchGrid && m_Controls)
        m_Controls->Move(10, GetPosition().y + m_ClientHeight);
    Refresh(false);
}

void CGrid::ShowAll()
{
    m_PictureState.clear();
    if (m_ListsMovies) {
        m_RowCount = std::max(0, MovieTable.GetSize() - 1);
        int order = SortTitle;
        if (m_Controls && m_Controls->m_OrderBox)
            order = m_Controls->m_OrderBox->m_SortOrder;
        m_BoundList = &MovieListFor(LastMovieSearch, order);
    } else {
        m_RowCount = std::max(0, PersonTable.GetSize() - 1);
        m_BoundList = &PersonsByName;
    }
    m_Rows = c4_View();
    // Its pass starts only while the list is untouched: one pass per list.
    if (m_BoundList->Count() == 0 && !m_BoundList->IsFilling())
        StartListPass(*m_BoundList);
}

// ---- Selection and redraws ---------------------------------------------------

void CGrid::SelectItem(int id)
{
    // A grid not bound yet remembers the item, so that its first page
    // frames it (the pages bind their grids after the panel switch).
    if (m_RowCount <= 0) {
        m_SelectedItem = id;
        return;
    }
    const int old = m_Selection;
    m_SelectedItem = id;
    RedrawRun(old, m_Style != 2);
    m_Selection = -1;
    if (m_DrawnBase == -999)
        return;
    const int cells = m_BufferRows * m_Columns;
    for (int i = 0; i < cells; ++i) {
        const int g = m_DrawnBase * m_Columns + i;
        if (g >= m_RowCount)
            break;
        if (ItemAt(g) == id)
            DrawCell(i, nullptr, false, false);
    }
}

void CGrid::RedrawItem(int id)
{
    if (m_DrawnBase == -999)
        return;
    const int cells = m_BufferRows * m_Columns;
    for (int i = 0; i < cells; ++i) {
        const int g = m_DrawnBase * m_Columns + i;
        if (g < m_RowCount && ItemAt(g) == id)
            DrawCell(i, nullptr, false, true);
    }
}

void CGrid::RedrawAll()
{
    if (m_DrawnBase == -999)
        return;
    const int cells = m_BufferRows * m_Columns;
    for (int i = 0; i < cells; ++i)
        DrawCell(i, nullptr, false, true);
}

void CGrid::RedrawRun(int g, bool reset)
{
    if (g < 0 || g >= m_RowCount || m_DrawnBase == -999)
        return;
    const int base = m_DrawnBase * m_Columns;
    const int p = g - base;
    if (p < 0 || p >= m_BufferRows * m_Columns)
        return;
    const GridRun run = ItemRun(g, base, std::min(m_RowCount, AvailableRows()),
                                [this](int cell) { return ItemAt(cell); });
    for (int cell = run.m_First; cell <= run.m_Last; ++cell) {
        const int i = cell - base;
        if (i < 0 || i >= m_BufferRows * m_Columns)
            continue;
        if (reset && i < static_cast<int>(m_PictureState.size()))
            m_PictureState[i] = '?';
        DrawCell(i, nullptr, reset, reset);
    }
}

void CGrid::ToggleAndRefresh()
{
    m_Highlight = !m_Highlight;
    RedrawRun(m_Selection, false);
    // Of the owner, only the frame of the keyboard's list shows the change.
    if (CPanel* panel = dynamic_cast<CPanel*>(m_Owner))
        panel->RefreshBorder();
    else if (m_Owner)
        m_Owner->Refresh(false);
}

int CGrid::CellRect(int i)
{
    const GridCellRect r = ComputeCellRect(i, m_ContentWidth, m_Columns, m_RowHeight);
    m_CellX = r.x;
    m_CellY = r.y;
    m_CellWidth = r.width;
    return r.line;
}

bool CGrid::IsGroupStart(int line) const
{
    const int g = line + m_DrawnBase;
    if (g <= 0)
        return true;
    return m_OfferGroups.StartsGroup(RowIdAt(g - 1), RowIdAt(g));
}

bool CGrid::IsGroupEnd(int line) const
{
    const int g = line + m_DrawnBase;
    if (g >= m_RowCount - 1)
        return true;
    return m_OfferGroups.StartsGroup(RowIdAt(g), RowIdAt(g + 1));
}

// ---- Drawing -----------------------------------------------------------------

void CGrid::OnPaint(wxPaintEvent&)
{
    ++m_Paints;
    wxAutoBufferedPaintDC dc(this);
    const int w = m_ClientWidth;
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Colour(gridcolours::Border)));
    if (m_RowsPerPage != 0 && m_BackBuffer.IsOk()) {
        const int top = m_PixelOffset + 1, bw = m_BackBuffer.GetWidth(), bh = m_BackBuffer.GetHeight();
        // Drawn straight from the bitmap: a blit would first copy it whole.
        dc.DrawBitmap(m_BackBuffer, 1, top);
        // Only what the buffer leaves uncovered takes the border colour.
        dc.DrawRectangle(0, 0, 1, client.GetHeight());
        dc.DrawRectangle(1 + bw, 0, client.GetWidth() - 1 - bw, client.GetHeight());
        if (top > 0)
            dc.DrawRectangle(0, 0, client.GetWidth(), top);
        if (top + bh < client.GetHeight())
            dc.DrawRectangle(0, top + bh, client.GetWidth(), client.GetHeight() - top - bh);
    } else {
        dc.DrawRectangle(0, 0, client.GetWidth(), client.GetHeight());
    }
    dc.SetPen(wxPen(Colour(gridcolours::Border), 1));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, m_ClientHeight - 1, w, m_ClientHeight - 1);
    dc.DrawLine(0, 0, 0, m_ClientHeight);
    dc.DrawLine(w - 1, 0, w - 1, m_ClientHeight);
    if (m_Scrollbar->IsShown())
        dc.DrawLine(m_ContentWidth + 1, 0, m_ContentWidth + 1, m_ClientHeight);
    if (QueueTimerRunning)
        DrawDownloadMarks(&dc);
}

void CGrid::Draw()
{
    if (m_RowsPerPage <= 0 || !m_BackBuffer.IsOk())
        return;
    const int C = m_Columns, H = m_RowHeight, n = m_RowCount;
    const bool wholeList = !m_Scrollbar->IsShown();
    // Lines drawn straight onto the page in passing frames are not kept
    // into a page that stays: it is drawn anew, from stamps.
    if (m_DirectLinesInBuffer && !m_PassingFrame)
        m_DrawnBase = m_DrawnFirstRow = -999;
    if (wholeList) {
        m_FirstRow = 0;
        m_PixelOffset = 0;
    } else if (m_DrawnFirstRow == m_FirstRow && m_DrawnBase != -999) {
        Refresh(false);
        return;
    }
    if (m_VideosMode && m_OfferGroups.Rows() != PriceChanges.GetSize())
        m_OfferGroups.Build(PriceChanges.GetSize(), [](int r) { return static_cast<int>(col::CoverId(PriceChanges[r])); });
    const GridPagePlan plan =
        PlanGridPage(wholeList, m_FirstRow, m_RowsPerPage, C, n, m_DrawnBase, m_DrawnFirstRow, m_BufferRows);
    ShiftGridStates(m_PictureState, plan, C, '?');
    ShiftGridStates(m_RolePictureState, plan, C, 'n');
    if (m_VideosMode) {
        ShiftGridStates(m_SecondPictureState, plan, 1, '?');
        ShiftGridStates(m_GroupShade, plan, 1, '?');
        if (plan.m_Reset && !m_GroupShade.empty())
            m_GroupShade[0] = (wholeList || plan.m_First % 2 == 0) ? 'y' : 'n';
    }
    if (!plan.m_Reset && plan.m_Keep > 0) {
        // The kept lines move by one copy into the other buffer of the pair,
        // which then becomes the back buffer.
        if (!m_SpareBuffer.IsOk() || m_SpareBuffer.GetSize() != m_BackBuffer.GetSize()) {
            m_SpareDC.reset();
            m_SpareBuffer = wxBitmap(m_BackBuffer.GetWidth(), m_BackBuffer.GetHeight(), m_BackBuffer.GetDepth());
        }
        {
            wxMemoryDC& target = BufferDC(m_SpareDC, m_SpareBuffer);
            target.SetClippingRegion(0, plan.m_CopyTo * H, m_ContentWidth,
                                     std::min(plan.m_Keep * H, m_BackBuffer.GetHeight() - plan.m_CopyFrom * H));
            target.DrawBitmap(m_BackBuffer, 0, (plan.m_CopyTo - plan.m_CopyFrom) * H);
            target.DestroyClippingRegion();
        }
        std::swap(m_BackBuffer, m_SpareBuffer);
        std::swap(m_BackDC, m_SpareDC);
        // What the other buffer of the pair held is not known here.
        m_BufferUsedHeight = m_BackBuffer.GetHeight();
    }
    wxMemoryDC& dc = BufferDC(m_BackDC, m_BackBuffer);
    m_DrawnFirstRow = m_DrawnBase = plan.m_First;
    m_BufferRows = plan.m_BufferRows;

    // Rows of a list that a pass is still filling: draw what has come, and
    // again as soon as the page's rows have come, or with those that came
    // every 100 ms, until the rest has come or cannot come any more. A pass
    // just started has the first page's rows within milliseconds.
    const long long needed64 = static_cast<long long>(C) * (m_DrawnBase + plan.m_DrawTo);
    const int needed = static_cast<int>(std::min<long long>(needed64, n));
    m_WaitingForRows = m_BoundList && !m_BoundList->Ready(needed);
    m_RowsNeeded = needed;
    if (m_WaitingForRows) {
        m_DrawnWaiting = TimerClockNow();
        if (!m_WaitTimer.IsRunning())
            m_WaitTimer.StartOnce(kRowsLookMs);
    }

    if (m_VideosMode)
        FillGroupShades(m_GroupShade, [this](int line) { return IsGroupStart(line); },
                        [this](int line) { return IsGroupEnd(line); });
    dc.SetFont(NormalFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // A passing frame that keeps nothing of the last one (a long scroll
    // crosses many pages a frame) draws its lines straight onto the page.
    const bool wholePage = plan.m_Reset || plan.m_Keep <= 0;
    m_LinesOnPage = m_PassingFrame && wholePage;
    m_PassingPagesDrawn += m_LinesOnPage;
    if (wholePage)
        m_DirectLinesInBuffer = m_LinesOnPage;
    // A cell may reach a pixel into the line below it (its frame).
    m_BufferUsedHeight = std::min(m_BackBuffer.GetHeight(), std::max(m_BufferUsedHeight, (plan.m_DrawTo + 1) * H));
    for (int line = plan.m_DrawFrom; line < plan.m_DrawTo; ++line)
        for (int c = 0; c < C; ++c)
            DrawCell(line * C + c, &dc, true, true);
    m_LinesOnPage = false;
    ++m_PagesDrawn;
    m_LinesDrawnLast = plan.m_DrawTo - plan.m_DrawFrom;
    // Kept only while a scroll runs: a buffer read outside a drawing
    // context (pictures, tests) must have left it.
    if (CurrentScrollRequest == -1) {
        m_BackDC.reset();
        m_SpareDC.reset();
    }
    Refresh(false);
    if (CurrentScrollRequest == -1)
        m_PicturesWanted = true;
}

wxMemoryDC& CGrid::BufferDC(std::unique_ptr<wxMemoryDC>& dc, wxBitmap& buffer)
{
    if (!dc)
        dc = std::make_unique<wxMemoryDC>(buffer);
    dc->SetFont(NormalFont());
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    return *dc;
}

void CGrid::DrawTitleLine(wxDC& dc, const wxString& text, int font, bool hovered, int x, int y)
{
    y += GridTextShift();
    if (m_LinesOnPage)
        DrawLineOnPage(dc, text, font, gridcolours::TitleBlue, !hovered, x, y);
    else
        DrawStamp(dc, TheStamps.Get(dc, text, font, gridcolours::TitleBlue, hovered ? TextStamps::Plain : TextStamps::Shadowed), x, y);
}

void CGrid::OnWaitTimer(wxTimerEvent&)
{
    if (!m_WaitingForRows)
        return;
    if (m_BoundList && !m_BoundList->Ready(m_RowsNeeded) &&
        TimerClockNow() - m_DrawnWaiting < 100) {
        m_WaitTimer.StartOnce(kRowsLookMs);
        return;
    }
    // Everything on the page is drawn again with the rows that came.
    m_DrawnBase = m_DrawnFirstRow = -999;
    Draw();
}

void CGrid::DrawCell(int i, wxDC* given, bool inPage, bool background)
{
    if (m_DrawnBase == -999 || i < 0 || !m_BackBuffer.IsOk())
        return;
    const int C = m_Columns, H = m_RowHeight, W = m_ThumbWidth, T = m_ThumbHeight;
    const int g = m_DrawnBase * C + i;
    int item = -2;
    if (g < m_RowCount) {
        item = ItemAt(g);
        if (item < 0)
            item = -2; // its row has not come (or never will): drawn empty
    }
    // A DC of its own only when none is given: a page's cells share one.
    const bool kept = m_BackDC != nullptr;
    wxDC& dc = given ? *given : BufferDC(m_BackDC, m_BackBuffer);
    const int line = CellRect(i);
    const int x = m_CellX, y = m_CellY, w = m_CellWidth;
    const bool hovered = i == m_HoverRow && item != -2;
    bool shaded;
    if (m_VideosMode)
        shaded = line < static_cast<int>(m_GroupShade.size()) && m_GroupShade[line] == 'y';
    else if (m_Style == 2)
        shaded = false;
    else
        shaded = (g / C) % 2 != (g % C) % 2;
    const GridRgb plainOrShade = shaded ? gridcolours::Shaded : gridcolours::Plain;

    // Picture rectangle
    int px = x + 1, py = y + 1;
    if (m_VideosMode) {
        px = m_ContentWidth - W - 1;
    } else if (m_Style == 1) {
        px = x + w - W - 1;
    } else if (m_Style == 2) {
        px = x + (w - W) / 2;
        py = y + 6;
    }

    const bool selected = item != -2 && item == m_SelectedItem;
    const bool framedByFill =
        background && !m_VideosMode && !selected &&
        (m_Style == 2 || (m_CellPen.IsOk() && m_CellPen.GetWidth() <= 1 && m_CellPen.GetStyle() == wxPENSTYLE_SOLID));
    if (background) {
        if (!inPage) {
            wxRegion region(x, y, m_VideosMode ? m_ContentWidth : w, H);
            region.Subtract(wxRect(px, py, W, T));
            if (m_VideosMode && IsGroupStart(line))
                region.Subtract(wxRect(PriceColumnX - W - 3, y + 1, W, T));
            dc.SetDeviceClippingRegion(region);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        if (framedByFill) {
            // The frame comes with the background, as fills: a stroked
            // rectangle costs several times a filled one.
            const GridRgb cellBackground = hovered ? gridcolours::Hover : plainOrShade;
            if (m_Style != 2) {
                // The four sides, not the whole cell under the background:
                // a fill costs by its area, and a page of new cells filled
                // each cell twice.
                const wxColour frame = m_CellPen.GetColour();
                FillRect(dc, x, y, w, 1, frame, inPage);
                FillRect(dc, x, y + H - 1, w, 1, frame, inPage);
                FillRect(dc, x, y + 1, 1, H - 2, frame, inPage);
                FillRect(dc, x + w - 1, y + 1, 1, H - 2, frame, inPage);
                FillRect(dc, x + 1, y + 1, w - 2, H - 2, Colour(cellBackground), inPage);
            } else {
                // Both frames of style 2 take the background's colour.
                FillRect(dc, x, y, w, H, Colour(cellBackground), inPage);
            }
        } else if (m_VideosMode) {
            dc.SetBrush(wxBrush(Colour(plainOrShade)));
            dc.DrawRectangle(x + 1, y + 1, PriceColumnX - 4, H - 2);
            dc.SetBrush(wxBrush(Colour(hovered && !m_HoverOverVideo ? gridcolours::Hover : plainOrShade)));
            dc.DrawRectangle(PriceColumnX + x - 1, y + 1, m_ContentWidth - W - PriceColumnX, H - 2);
        } else {
            FillRect(dc, x + 1, y + 1, w - 2, H - 2, Colour(hovered ? gridcolours::Hover : plainOrShade), inPage);
        }
        if (item != -2) {
            if (m_VideosMode && IsGroupStart(line))
                DrawOffer(dc, g);
            // The pointer on an offer's video part lights nothing of the
            // movie part: its texts and icons keep the part's own ground.
            const bool movieLit = hovered && !(m_VideosMode && m_HoverOverVideo);
            DrawTexts(dc, g, item, movieLit, movieLit ? gridcolours::Hover : plainOrShade);
        }
        if (!inPage)
            dc.DestroyClippingRegion();
    }
    if (inPage && item != -2)
        DrawCellPictures(dc, i, px, py, m_VideosMode && IsGroupStart(line));
    if (m_VideosMode) {
        // the video part's frame: one frame around all offers of a group
        const bool start = IsGroupStart(line), end = IsGroupEnd(line);
        dc.SetPen(m_CellPen);
        dc.DrawLine(0, y, 0, y + H);
        dc.DrawLine(PriceColumnX - 3, y, PriceColumnX - 3, y + H);
        dc.SetPen(start ? m_CellPen : wxPen(Colour(plainOrShade)));
        dc.DrawLine(1, y, PriceColumnX - 3, y);
        dc.SetPen(end ? m_CellPen : wxPen(Colour(plainOrShade)));
        dc.DrawLine(1, y + H - 1, PriceColumnX - 3, y + H - 1);
    }
    // Border and selection
    int fx = x, fw = w;
    if (m_VideosMode) {
        fx = PriceColumnX + x - 2;
        fw = m_ContentWidth - PriceColumnX + 2;
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (framedByFill) {
        // drawn with the background
    } else if (selected) {
        if (m_Selection == -1)
            m_Selection = g;
        dc.SetPen(wxPen(Colour(m_Highlight ? gridcolours::SelectedOuter : gridcolours::SelectedOuterDim), 1));
        dc.DrawRectangle(fx, y, fw, H);
        dc.SetPen(wxPen(Colour(m_Highlight ? gridcolours::SelectedInner : gridcolours::SelectedInnerDim), 1));
        dc.DrawRectangle(fx + 1, y + 1, fw - 2, H - 2);
    } else if (m_Style == 2 && !m_VideosMode) {
        const GridRgb frame = hovered ? gridcolours::Hover : gridcolours::Plain;
        dc.SetPen(wxPen(Colour(frame), 1));
        dc.DrawRectangle(fx, y, fw, H);
        dc.DrawRectangle(fx + 1, y + 1, fw - 2, H - 2);
    } else {
        dc.SetPen(m_CellPen);
        dc.DrawRectangle(fx, y, fw, H);
    }
    if (!given) {
        if (!kept)
            m_BackDC.reset();
        // A line of videos mode holds the cover and the offer left of its
        // framed movie part: the whole line goes to the screen, or a cover
        // that arrives stays hidden behind the pixels of its download mark.
        if (m_VideosMode)
            RefreshRect(wxRect(x, y + m_PixelOffset, m_ContentWidth + 2, H + 2), false);
        else
            RefreshRect(wxRect(fx, y + m_PixelOffset, fw + 2, H + 2), false);
    }
}

void CGrid::DrawOffer(wxDC& dc, int g)
{
    const int offer = RowIdAt(g);
    if (!InRange(offer, PriceChanges.GetSize()) && offer != 0)
        return;
    if (offer >= PriceChanges.GetSize())
        return;
    c4_RowRef row = PriceChanges[offer];
    const int x = m_CellX, y = m_CellY, W = m_ThumbWidth;
    dc.SetFont(NormalFont());
    const wxString price = OfferPriceText(col::PriceCents(row));
    dc.SetTextForeground(Colour(gridcolours::PriceGreen));
    const int pack = col::PackRef(row);
    const int ty = y + GridTextShift(); // the texts' place; the badges stay
    if (pack != 0) {
        DrawRowText(dc, price, x + 2, ty);
        if (InRange(pack, ExistingPackTable.GetSize())) {
            dc.SetTextForeground(Colour(gridcolours::PackBlue));
            DrawRowText(dc, PackSizeText(col::PackSize(ExistingPackTable[pack])), x + 6, ty + 12);
            wxString first, second;
            SplitPackName(latin1::ToWx(col::Text(ExistingPackTable[pack])), first, second);
            DrawRowText(dc, first, x + 6, ty + 24);
            if (!second.empty())
                DrawRowText(dc, second, x + 6, ty + 36);
        }
    } else {
        DrawRowText(dc, price, x + 2, ty + 5);
    }
    const wxString change = PriceChangeText(col::PriceChange(row), PriceChangeDays);
    if (!change.empty()) {
        dc.SetTextForeground(Colour(gridcolours::ChangeRed));
        DrawRowText(dc, change, (PriceColumnX - W - 55) / 2, ty + 5);
    }
    const int media = col::MediaType(row);
    if (InRange(media, MediaTypeTable.GetSize())) {
        const MediaBadgeText badge = MediaBadgeFor(latin1::ToWx(col::Text(MediaTypeTable[media])));
        const int b = PriceColumnX - W - 50;
        const wxFont badgeFont =
            AtLayoutSize(wxFont(wxFontInfo(5).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
        auto badgeText = [&](const wxString& text, int bx, int by) {
            dc.SetFont(badgeFont);
            dc.SetTextForeground(Colour(gridcolours::BadgeText));
            DrawRowText(dc, text, bx, by);
            dc.SetFont(NormalFont());
        };
        switch (badge.m_Badge) {
        case MediaBadge::Dvd:
            // The region starts in the column after its badge.
            dc.DrawBitmap(DvdBadgeBitmap, b, y + 5, true);
            badgeText(badge.m_First, b + 36, y + 15);
            break;
        case MediaBadge::Vhs:
            dc.DrawBitmap(VhsBadgeBitmap, b, y + 5, true);
            if (!badge.m_First.empty()) {
                badgeText(badge.m_First, b + 35, y + 8);
                badgeText(badge.m_Second, b + 35, y + 15);
            }
            break;
        case MediaBadge::HdDvd: dc.DrawBitmap(HdDvdBadgeBitmap, b - 16, y + 5, true); break;
        case MediaBadge::BluRay: dc.DrawBitmap(BluRayBadgeBitmap, b - 5, y + 3, true); break;
        case MediaBadge::Umd: dc.DrawBitmap(UmdBadgeBitmap, b - 4, y + 6, true); break;
        case MediaBadge::None:
            dc.SetTextForeground(Colour(gridcolours::PackBlue));
            DrawRowText(dc, badge.m_First, b - 11, ty + 5);
            break;
        }
    }
}

const WrappedTitle& CGrid::CachedWrap(int item, const wxString& text, int available, int lines, int reserve,
                                      const TextMeasure& measure)
{
    // The width depends on the cell (the first columns are a pixel wider)
    // and the marks, so it is part of the key.
    const int key = item * 4 + (m_CellX % 4);
    auto it = m_WrapCache.find(key);
    if (it != m_WrapCache.end() && it->second.m_Available == available)
        return it->second;
    if (m_WrapCache.size() > 20000)
        m_WrapCache.clear();
    WrappedTitle wrapped = WrapTitle(text, available, lines, reserve, m_EllipsisWidth, measure);
    wrapped.m_Available = available;
    return m_WrapCache[key] = std::move(wrapped);
}

void CGrid::DrawTexts(wxDC& dc, int g, int item, bool hovered, const GridRgb& background)
{
    const int x = m_CellX, y = m_CellY, w = m_CellWidth, H = m_RowHeight, W = m_ThumbWidth, T = m_ThumbHeight;
    CellTextContext ctx;
    ctx.m_ListsMovies = m_ListsMovies;
    ctx.m_SearchGrid = m_SearchGrid;
    ctx.m_Mini = m_Mini;
    ctx.m_VideosMode = m_VideosMode;
    ctx.m_Style = m_Style;
    ctx.m_RowHeight = H;
    ctx.m_ThumbWidth = W;
    ctx.m_CellWidth = w;
    ctx.m_ContentWidth = m_ContentWidth;
    ctx.m_PriceColumnX = PriceColumnX;
    const int L = MaxTitleLines(ctx);
    // The wrapping measures in the bold font, set once for all its candidates;
    // a passing frame measures from the glyphs kept, where they suit, and
    // keeps its wraps to itself, so that a page that stays is wrapped as
    // the toolkit measures.
    const bool passing = m_LinesOnPage;
    auto measureBold = [&dc, passing](const wxString& text) {
        if (passing) {
            const int width = TheGlyphText().Width(dc, BoldFont(), text);
            if (width >= 0)
                return width;
        }
        return TheExtents.Get(dc, 1, text).GetWidth();
    };
    WrappedTitle passingWrap;
    auto wrap = [&](int item, const wxString& text, int available, int lines, int reserve) -> const WrappedTitle& {
        if (!passing)
            return CachedWrap(item, text, available, lines, reserve, measureBold);
        passingWrap = WrapTitle(text, available, lines, reserve, m_EllipsisWidth, measureBold);
        return passingWrap;
    };
    // The profession line of the cast and filmography rows.
    auto professionLine = [&](int ty, bool usedAllLines, bool movies, int namesX) {
        if (m_Rows.GetSize() <= g || m_BoundList)
            return;
        c4_RowRef row = m_Rows[g];
        const int profession = col::Profession(row);
        const wxString text = ProfessionText(profession, col::ProfessionDetail(row));
        if (text.empty())
            return;
        const TextStamp& stamp = TheStamps.Get(dc, text, 0, ProfessionColour(profession), TextStamps::Plain);
        const int tw = stamp.m_Width;
        int lx, ly;
        if (H == 27) {
            lx = m_Style == 0 ? x + w - 100 : x + 4;
            ly = y - 5;
        } else {
            lx = m_Style == 0 ? (movies ? x + W + 4 : namesX)
                              : m_Style == 1 ? x + w - W - tw - (movies ? 4 : 3) : x + (w - tw) / 2;
            ly = usedAllLines ? ty - 5 : ty;
        }
        DrawStamp(dc, stamp, lx, ly + 12 + GridTextShift());
    };

    if (m_ListsMovies) {
        if (!InRange(item, MovieTable.GetSize()))
            return;
        c4_RowRef movie = MovieTable[item];
        const bool series = col::SeriesId(movie) != 0;
        const int R = series ? 45 : 0;
        const int record = MovieRecordOf(item);
        std::vector<int> marks;
        bool owned = false;
        if (record) {
            c4_RowRef rec = MovieRecord(record);
            marks = MovieMarks(HasLinkedFile(rec), col::FlagWord(rec));
            owned = col::FirstVideo(rec) != 0 || col::FirstPackLink(rec) != 0;
        }
        wxString title = latin1::ToWx(col::Title(movie));
        // Only an ASCII letter changes case, whatever the user's locale.
        if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
            title[0] = wxUniChar(static_cast<unsigned>(title[0].GetValue()) - ('a' - 'A'));
        const wxString second = latin1::ToWx(col::SecondTitle(movie));
        if (!second.empty())
            title += " <" + second + ">";
        const int A = WidthAfterMarks(TitleAvailableWidth(ctx), static_cast<int>(marks.size()));
        dc.SetFont(BoldFont());
        const WrappedTitle& wrapped = wrap(item, title, A, L, R);
        const int lines = static_cast<int>(wrapped.m_Lines.size());
        const int widest = wrapped.m_Widths.empty() ? 0 : wrapped.m_Widths[wrapped.m_Widest];
        const bool filmography = !m_SearchGrid && !m_Mini;
        const int height = 12 * lines + 32 + (filmography ? 12 : 0);
        int ty = H == 27 ? y : m_Style == 2 ? y + T + 5 : y + (H - height) / 2;
        int rx = m_VideosMode ? x + (m_ContentWidth + PriceColumnX - W - 108) / 2
                 : m_Style == 0 ? x + W + 4
                 : m_Style == 1 ? x + w - W - 117
                                : x + (w - 110) / 2;
        dc.SetFont(NormalFont());
        const int p = PopularityPercent(col::Votes(movie));
        const OutlinedColours pc = PopularityColours(p);
        const int shift = GridTextShift();
        DrawOutlinedOn(dc, wxString(std::to_string(p) + "%"), rx + 1, ty + 6 + shift, pc, background);
        rx += 45;
        const int r = col::Rating(movie);
        const OutlinedColours rc = RatingColours(r);
        DrawOutlinedOn(dc, RatingText(r), rx + 3, ty + 6 + shift, rc, background);
        if (m_ShowPriceSignal && PriceChangeCount > 0) {
            wxString packText;
            const wxString price = FormatPrice(item, packText);
            rx = rx - 6 * static_cast<int>(price.length()) + 70;
            if (!price.empty()) {
                dc.SetTextForeground(Colour(gridcolours::PriceGreen));
                if (packText.empty()) {
                    DrawRowText(dc, price, rx, ty + 6 + shift);
                } else {
                    DrawRowText(dc, price, rx, ty + shift);
                    dc.SetTextForeground(Colour(gridcolours::PackBlue));
                    const int extra = static_cast<int>(packText.length()) - static_cast<int>(price.length());
                    DrawRowText(dc, packText, extra == 0 || extra == 1 ? rx : rx - 6, ty + 12 + shift);
                }
            }
        }
        const int nm = static_cast<int>(marks.size());
        int tx;
        if (H == 27) {
            tx = x + 150;
            ty = y;
        } else {
            tx = m_VideosMode ? x + (PriceColumnX + m_ContentWidth - 19 * nm - widest - W - 30) / 2
                 : m_Style == 0 ? x + W + 4
                 : m_Style == 1 ? x + w - widest - W - 35
                                : x + (w - widest - 19 * nm - 30) / 2;
            ty += 20;
        }
        auto year = [&](const wxString& text, int yx, int yy) {
            DrawStamp(dc, TheStamps.Get(dc, text, 0, gridcolours::TitleBlue, TextStamps::Plain), yx, yy + shift);
        };
        if (series) {
            year(FormatNumberOrUnknown(col::Year(movie)), tx, ty + 2);
            const wxString end = FormatNumberOrUnknown(col::EndYear(movie));
            year(end, end.StartsWith("?") ? tx + 2 : tx, ty + 13);
        } else {
            year(FormatNumberOrUnknown(col::Year(movie)), tx, ty + 6);
        }
        tx += 30;
        for (int k = 0; k < nm; ++k) {
            const int code = marks[k];
            if (code < 0 || code >= MarkCount || !MarkBitmaps[code].IsOk())
                continue;
            const int mx = m_Style == 1 ? tx - 19 * k - 50 : tx + widest + 19 * k + 7;
            dc.DrawBitmap(MarkBitmaps[code], mx, ty + 5, false);
        }
        if (H == 27 && lines == 2)
            ty -= 6;
        int lastTy = ty;
        for (const wxString& text : wrapped.m_Lines) {
            DrawTitleLine(dc, text, owned ? 2 : 1, hovered, tx, ty + 6);
            lastTy = ty;
            ty += 12;
        }
        if (series && !wrapped.m_Widths.empty()) {
            const int sx = tx + (wrapped.m_Widths.back() - R) + 10;
            DrawStamp(dc, TheStamps.Get(dc, "series", 1, gridcolours::SeriesRed, TextStamps::Outlined), sx - 1,
                      lastTy + 5 + shift);
        }
        if (filmography)
            professionLine(ty, lines >= L, true, 0);
        return;
    }

    // Persons
    if (!InRange(item, PersonTable.GetSize()))
        return;
    const wxString name = latin1::ToWx(col::Text(PersonTable[item]));
    std::vector<int> marks;
    if (const int record = PersonRecordOf(item))
        marks = PersonMarks(col::FlagWord(PersonRecord(record)));
    const int A = WidthAfterMarks(TitleAvailableWidth(ctx), static_cast<int>(marks.size()));
    dc.SetFont(BoldFont());
    const WrappedTitle& wrapped = wrap(item, name, A, L, 0);
    const int lines = static_cast<int>(wrapped.m_Lines.size());
    const int widest = wrapped.m_Widths.empty() ? 0 : wrapped.m_Widths[wrapped.m_Widest];
    const int nm = static_cast<int>(marks.size());
    const int height = 12 * lines + 16 + (m_SearchGrid ? 0 : 12);
    int ty = H == 27 ? y : m_Style == 2 ? y + T : y + (H - height) / 2;
    if (nm > 0 && marks[0] >= 0 && marks[0] < MarkCount && MarkBitmaps[marks[0]].IsOk()) {
        const int mx = m_Style == 0 ? x + W + widest + 11
                       : m_Style == 1 ? x + w - widest - W - 25
                                      : x + (w + widest - 19 * nm) / 2 + 4;
        dc.DrawBitmap(MarkBitmaps[marks[0]], mx, ty + 5, false);
    }
    if (H == 27 && lines == 2)
        ty -= 6;
    for (size_t k = 0; k < wrapped.m_Lines.size(); ++k) {
        const int lw = measureBold(wrapped.m_Lines[k]); // the stamp's width
        const int lx = m_Style == 0 ? x + W + 4 : m_Style == 1 ? x + w - W - lw - 3 : x + (w - 19 * nm - lw) / 2;
        DrawTitleLine(dc, wrapped.m_Lines[k], 1, hovered, lx, ty + 6);
        ty += 12;
    }
    if (!m_SearchGrid)
        professionLine(ty, lines >= L, false, x + W + 4);
}

// ---- Pointer -----------------------------------------------------------------

void CGrid::OnMotion(wxMouseEvent& event)
{
    NotePointer(event);
    if (m_PictureState.empty())
        return;
    HandleMotion(event.GetX(), event.GetY());
}

void CGrid::HandleMotion(int x, int y)
{
    m_OverPicture = false;
    if (m_FirstRow != m_MotionFirstRow) {
        const int shift = (m_FirstRow - m_MotionFirstRow) * m_Columns;
        if (m_HoverRow != -999) {
            m_HoverRow -= shift;
            if (m_HoverRow < 0)
                m_HoverRow = -999;
        }
        if (m_PreviousHover != -999) {
            m_PreviousHover -= shift;
            if (m_PreviousHover < 0)
                m_PreviousHover = -999;
        }
        m_MotionFirstRow = m_FirstRow;
    }
    int candidate = -999;
    bool overVideo = false;
    if (x >= 0 && y >= 0 && x <= m_ContentWidth - 2 && y <= m_ClientHeight - 2) {
        if (m_VideosMode) {
            int line = (y - m_PixelOffset - 2) / std::max(1, m_RowHeight);
            if (x < PriceColumnX + 1) {
                overVideo = true;
                while (line > 0 && line < static_cast<int>(m_GroupShade.size()) &&
                       m_GroupShade[line - 1] == m_GroupShade[line])
                    --line;
                m_OverPicture = x > PriceColumnX - m_ThumbWidth - 4 && IsGroupStart(line);
            } else {
                m_OverPicture = x > m_ContentWidth - m_ThumbWidth - 1;
            }
            candidate = line;
        } else {
            const GridHit hit = GridHitTest(x, y, m_ContentWidth, m_ClientHeight, m_Columns, m_RowHeight,
                                            m_PixelOffset, m_Style, m_ThumbWidth, m_ThumbHeight);
            candidate = hit.cell;
            m_OverPicture = hit.overPicture;
        }
    }
    if (candidate != m_HoverRow || overVideo != m_HoverOverVideo)
        SetHover(candidate, overVideo);
    // The zoom waits for the pointer to rest 200 ms over a cached picture.
    const char letter = HoveredPictureLetter();
    if (m_OverPicture && (letter == 's' || letter == 'b')) {
        if (!PictureZoom || !PictureZoom->IsShown() || !PictureZoom->Growing())
            m_HoverTimer.Start(200);
    } else {
        HidePictureZoom();
        m_HoverTimer.Stop();
    }
}

void CGrid::SetHover(int candidate, bool overVideo)
{
    m_ZoomBlocked = false;
    HidePictureZoom();
    m_PreviousHover = m_HoverRow;
    m_HoverRow = candidate;
    m_HoverOverVideoBefore = m_HoverOverVideo;
    m_HoverOverVideo = overVideo;
    const int base = m_DrawnBase == -999 ? 0 : m_DrawnBase * m_Columns;
    if (candidate == -999 || candidate + base >= m_RowCount) {
        SetCursor(wxNullCursor);
    } else {
        if (m_PreviousHover == -999 || m_PreviousHover + base >= m_RowCount)
            SetCursor(wxCursor(wxCURSOR_HAND));
        DrawCell(candidate, nullptr, false, true);
    }
    if (m_PreviousHover != -999 && m_PreviousHover + base < m_RowCount)
        DrawCell(m_PreviousHover, nullptr, false, true);
}

void CGrid::NotePointer(const wxMouseEvent& event)
{
    m_PointerInGrid = true;
    m_PointerAt = event.GetPosition();
    m_PointerMoved = true;
}

void CGrid::OnEnter(wxMouseEvent& event)
{
    NotePointer(event);
    event.Skip();
}

void CGrid::OnLeave(wxMouseEvent& event)
{
    // Leaving the grid clears the hover (the pointer is not captured for it:
    // on GTK a grab would keep the clicks of the windows around). The zoom
    // pop-up growing under the pointer is no leaving: it hands its pointer
    // events back to the grid.
    if (CPictureZoom::ShownAt(wxGetMousePosition())) {
        event.Skip();
        return;
    }
    m_PointerInGrid = false;
    if (m_HoverRow != -999)
        SetHover(-999, m_HoverOverVideo);
    m_HoverTimer.Stop();
    event.Skip();
}

void CGrid::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    HidePictureZoom();
    if (m_HoverRow != -999)
        SetHover(-999, m_HoverOverVideo);
}

void CGrid::OnLeftDown(wxMouseEvent& event)
{
    if (!m_PictureState.empty())
        HandleMotion(event.GetX(), event.GetY());
    const int base = m_DrawnBase == -999 ? 0 : m_DrawnBase * m_Columns;
    if (m_HoverRow == -999 || m_HoverRow + base >= m_RowCount)
        return;
    if (event.ControlDown()) {
        const int g = m_HoverRow + base;
        if (this == CastGrid && !m_BoundList && g < m_Rows.GetSize() && col::Profession(m_Rows[g]) % 10 == 1)
            ContributeRolePicture(g);
        else
            wxBell();
        return;
    }
    if (CurrentScrollRequest != -1)
        return;
    RequestCellScroll(this, m_FirstRow * m_Columns + m_HoverRow);
}

// ---- Serving scroll requests -------------------------------------------------

void CGrid::SmoothScroll()
{
    ScrollRequest* request = ScrollRequestQueue.CurrentRequest();
    if (!request || request->window != this) {
        EndServing();
        return;
    }
    m_ServeCode = request->code;
    m_ServeByPointer = request->byPointer;
    m_PointerMoved = false;
    m_Phase = Phase::Plan;
    m_Repeating = false;
    RunServing([this] { return ServeStep(); });
}

int CGrid::ServeStep()
{
    ScrollRequest* request = ScrollRequestQueue.CurrentRequest();
    if (!request || request->window != this)
        return SmoothScrollServing::Ended;
    const int C = m_Columns;
    switch (m_Phase) {
    case Phase::Idle:
        return SmoothScrollServing::Ended;
    case Phase::Plan: {
        if (m_Repeating && !request->repeat && request->wheelNotches == 0) {
            // The key came up during the pause before its next move.
            FinishServing();
            return SmoothScrollServing::Ended;
        }
        GridMoveInput in;
        in.m_Code = m_ServeCode;
        in.m_ByPointer = m_ServeByPointer;
        in.m_Columns = C;
        in.m_RowCount = std::min(m_RowCount, AvailableRows());
        in.m_FirstRow = m_FirstRow;
        in.m_RowsPerPage = m_RowsPerPage;
        in.m_Selection = m_Selection;
        in.m_ScrollPosition = m_Scrollbar->IsShown() ? m_Scrollbar->ThumbPosition() : 0;
        in.m_ScrollMaximum = m_Scrollbar->IsShown() ? m_Scrollbar->MaxPosition() : 0;
        m_PreviousSelection = m_Selection;
        const GridMove move = PlanGridMove(in);
        if (m_VideosMode && m_ServeCode >= 0 && m_HoverOverVideo && !move.m_SelectionMoved &&
            m_ServeCode < in.m_RowCount) {
            // A click on the video part of the offer already selected opens
            // its editor all the same.
            OpenOfferEditor(m_ServeCode);
        }
        if (move.m_Done) {
            FinishServing();
            return SmoothScrollServing::Ended;
        }
        m_PlannedHasTarget = move.m_HasTarget;
        m_PlannedTarget = move.m_TargetLine;
        m_PlannedMoved = move.m_SelectionMoved;
        if (m_ServeCode == GridWheel) {
            const int notches = request->wheelNotches;
            request->wheelNotches = 0;
            const int position = ScrollPosition();
            const int maximum = m_Scrollbar->IsShown() ? m_Scrollbar->MaxPosition() : 0;
            m_AnimStart = position;
            m_AnimDelta = std::clamp(position - WheelNotchPixels * notches, 0, maximum) - position;
            return BeginFrames();
        }
        if (move.m_SelectionMoved) {
            int s = move.m_Selection;
            HidePictureZoom();
            m_ZoomBlocked = true;
            // Key moves skip the further rows of the item just left.
            if (m_ServeCode < 0) {
                const int oldItem = ItemAt(m_PreviousSelection);
                s = SkipSameItem(s, m_PreviousSelection, in.m_RowCount, oldItem,
                                 [this](int cell) { return ItemAt(cell); });
                if (s < 0) {
                    FinishServing();
                    return SmoothScrollServing::Ended;
                }
                if (!move.m_PageMove)
                    m_PlannedTarget = CentringFirstLine(s, C, m_RowsPerPage);
            }
            if (m_Mini && TheGridEditorLinks.m_RefuseElementMove && TheGridEditorLinks.m_RefuseElementMove(*this)) {
                // The edited values cannot be kept: the element stays.
                m_Selection = m_PreviousSelection;
                FinishServing();
                return SmoothScrollServing::Ended;
            }
            m_EditorRebuilds = false;
            OpenItem(s);
            if (m_Mini && m_EditorRebuilds) {
                // The editor rebuilds itself around the new element.
                FinishServing();
                return SmoothScrollServing::Ended;
            }
        } else if (m_ServeCode < 0 && m_ServeCode != GridWheel && !m_ServeByPointer && m_Selection >= 0) {
            // The key left the selection where it was (End on the last
            // cell): nothing is skipped; its item is opened again only when
            // the page shows another one meanwhile.
            const int item = ItemAt(m_Selection);
            if (item >= 0 && item != (m_ListsMovies ? CurrentMovie : CurrentPerson)) {
                OpenItem(m_Selection);
                m_PlannedMoved = true;
            }
        }
        // A held arrow in a grid of several columns waits before each
        // further move (below); the press itself moves at once.
        m_Phase = Phase::Paused;
        return 0;
    }
    case Phase::Paused: {
        if (!m_PlannedHasTarget) {
            m_Phase = Phase::AfterAnimation;
            return 0;
        }
        const int maximum = m_Scrollbar->IsShown() ? m_Scrollbar->MaxPosition() : 0;
        const int position = ScrollPosition();
        const long long target = static_cast<long long>(std::max(0, m_PlannedTarget)) * m_RowHeight;
        m_AnimStart = position;
        m_AnimDelta = static_cast<int>(std::min<long long>(target - m_FirstRow * static_cast<long long>(m_RowHeight) +
                                                               m_PixelOffset,
                                                           maximum - position));
        if (position + m_AnimDelta < 0)
            m_AnimDelta = -position;
        if ((m_AnimDelta == 0 || !m_Scrollbar->IsShown()) && !m_PlannedMoved && m_ServeCode < 0 &&
            !m_ServeByPointer) {
            // A key that moved nothing (End on the last cell, Home on the
            // first, with the cell in view) ends at once, also while held.
            FinishServing();
            return SmoothScrollServing::Ended;
        }
        return BeginFrames();
    }
    case Phase::Animate: {
        if (m_AnimDelta == 0 || !m_Scrollbar->IsShown() || m_Frames.IsDone()) {
            m_Phase = Phase::AfterAnimation;
            return 0;
        }
        // One frame: the position of this moment, painted at once; the
        // next frame comes when it is due (never sooner than the display
        // shows one), the event loop running in between.
        const int64_t now = ServingClock();
        const int position = m_Frames.FrameAt(now);
        if (position != m_Scrollbar->ThumbPosition()) {
            // A frame the scroll passes through, not the one it ends on.
            m_PassingFrame = !m_Frames.IsDone();
            m_Scrollbar->SetThumbPosition(position);
            m_PassingFrame = false;
            Update();
            ++m_ScrollFramesShown;
            // The hover follows the content moving under a still pointer.
            // Where the pointer is comes from the grid's own pointer events
            // (one that moved has run the motion handler itself): asking the
            // X server cost two round trips a frame. A pointer outside the
            // grid has nothing to hover, and leaving cleared the hover.
            if (m_PointerInGrid && !m_PointerMoved && !m_PictureState.empty())
                HandleMotion(m_PointerAt.x, m_PointerAt.y);
            m_PointerMoved = false;
        }
        if (m_Frames.IsDone()) {
            if (m_DirectLinesInBuffer) {
                // Ended without a frame of its own to draw: the page stays.
                Draw();
                Update();
            }
            m_Phase = Phase::AfterAnimation;
            return 0;
        }
        return m_Frames.PauseAfter(ServingClock());
    }
    case Phase::AfterAnimation:
        if (request->repeat || request->wheelNotches != 0) {
            m_Phase = Phase::Plan;
            m_Repeating = true;
            if (request->repeat && HeldMovePauses(m_ServeCode, m_ServeByPointer, C, m_Selection))
                return HeldMovePause;
            return 0;
        }
        FinishServing();
        return SmoothScrollServing::Ended;
    }
    return SmoothScrollServing::Ended;
}

int64_t CGrid::ServingClock() { return TimerClockNow(); }

int CGrid::BeginFrames()
{
    if (m_AnimDelta == 0 || !m_Scrollbar->IsShown()) {
        m_Phase = Phase::AfterAnimation;
        return 0;
    }
    const int64_t now = ServingClock();
    m_Frames.Begin(m_AnimStart, m_AnimStart + m_AnimDelta, m_RowHeight, now);
    m_Phase = Phase::Animate;
    return m_Frames.PauseAfter(now);
}

void CGrid::FinishServing()
{
    m_Phase = Phase::Idle;
    m_PicturesWanted = true;
    if (m_ServeByPointer)
        return;
    // A key or click moved the page: the page it opened shows its picture
    // when it has none yet, and the list beside it asks for its own, once
    // the request is over.
    CallAfter([this] {
        CPicture* page = m_ListsMovies ? MoviePagePicture : PersonPagePicture;
        if (page && page->m_State == CPicture::Undecided && CurrentScrollRequest == -1) {
            page->SetPicture(true, false);
            // The page was painted a moment ago, and the toolkit would hold
            // a second paint for a whole frame: the picture's mark is drawn
            // now.
            page->Update();
        }
        CGrid* other = m_ListsMovies ? CastGrid : FilmographyGrid;
        if (other && other != this && other->m_RowCount > 0)
            other->m_PicturesWanted = true;
    });
}

void CGrid::OpenItem(int s)
{
    const bool click = m_ServeCode >= 0;
    // A click on an offer's video part opens that video: its group's
    // first line is selected.
    const bool videoPart = m_VideosMode && click && m_HoverOverVideo;
    if (videoPart) {
        while (s > 0 && !m_OfferGroups.StartsGroup(RowIdAt(s - 1), RowIdAt(s)))
            --s;
    }
    const int item = ItemAt(s);
    if (item < 0)
        return;
    m_Selection = s;
    m_SelectedItem = item;
    if (m_ListsMovies) {
        if (ThePageLinks.m_ShowMovie)
            ThePageLinks.m_ShowMovie(item);
        else
            CurrentMovie = item;
        if (click && !m_Highlight && ThePageLinks.m_FocusPersonPanel)
            ThePageLinks.m_FocusPersonPanel();
    } else {
        if (ThePageLinks.m_ShowPerson)
            ThePageLinks.m_ShowPerson(item);
        else
            CurrentPerson = item;
        if (click && !m_Highlight && ThePageLinks.m_FocusItemPanel)
            ThePageLinks.m_FocusItemPanel();
    }
    RedrawRun(m_PreviousSelection, m_Style != 2);
    RedrawRun(s, false);
    if (m_Mini) {
        if (FilmographyGrid && FilmographyGrid != this)
            FilmographyGrid->SelectItem(item);
        if (MovieFilterGrid && MovieFilterGrid != this)
            MovieFilterGrid->SelectItem(item);
        if (!m_NoEditorFollow && TheGridEditorLinks.m_ElementChosen)
            m_EditorRebuilds = TheGridEditorLinks.m_ElementChosen(*this, s);
    }
    if (videoPart)
        OpenOfferEditor(s);
}

void CGrid::OpenOfferEditor(int s)
{
    const int offer = RowIdAt(s);
    // Offer rows start at 0.
    if (offer < 0 || offer >= PriceChanges.GetSize() || !TheGridEditorLinks.m_OpenMediaFrame)
        return;
    const int first = m_OfferGroups.GroupFirstRow(offer);
    const int cover = m_OfferGroups.GroupCover(offer);
    const int pack =
        first >= 0 && first < PriceChanges.GetSize() ? static_cast<int>(col::PackRef(PriceChanges[first])) : 0;
    if (pack == 0) {
        const wxString title = TheGridEditorLinks.m_TitleLine ? TheGridEditorLinks.m_TitleLine() : wxString();
        TheGridEditorLinks.m_OpenMediaFrame(title, 0, cover, 0);
        SetHover(-999, false);
        SetCursor(wxNullCursor);
        return;
    }
    wxString title;
    if (InRange(pack, ExistingPackTable.GetSize())) {
        title = PackSizeText(col::PackSize(ExistingPackTable[pack]));
        const wxString name = latin1::ToWx(static_cast<const char*>(col::Text(ExistingPackTable[pack])));
        if (!name.empty())
            title += "   " + name;
    }
    TheGridEditorLinks.m_OpenMediaFrame(title, 1, cover, pack);
}

namespace {
std::set<int> HeldNavigationKeys;
} // namespace

bool ListScrollKeyDown(int keyCode)
{
    const int code = ScrollCodeForKey(keyCode, true);
    if (code == 0)
        return false;
    if (!HeldNavigationKeys.insert(code).second)
        return true; // auto-repeat of a held key
    HideContextMenu();
    if (CurrentList && CurrentList->m_RowCount > 0 && CurrentList->IsShownOnScreen())
        RequestKeyScroll(CurrentList, code);
    return true;
}

bool ListScrollKeyUp(int keyCode)
{
    const int code = ScrollCodeForKey(keyCode, true);
    if (code == 0)
        return false;
    HeldNavigationKeys.erase(code);
    ReleaseKeyScroll(code);
    return true;
}

void CGrid::ThumbDragEnded()
{
    m_PicturesWanted = true;
}

void ResetGrid(CGrid* grid)
{
    if (!grid)
        return;
    grid->m_FirstRow = 0;
    grid->m_PixelOffset = 0;
    grid->m_Selection = -1;
    grid->m_DrawnFirstRow = -999;
    grid->UpdateLayout(true);
}
