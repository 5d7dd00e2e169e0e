// CPanelItem, the movie page.
#include "pages/panel_item.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "pages/cast_order_logic.h"
#include "pages/header.h"
#include "pages/icon.h"
#include "pages/item_description.h"
#include "pages/item_medias.h"
#include "pages/video_files.h"
#include "pages/page_switch.h"
#include "pages/page_globals.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "search/search_globals.h"
#include "ui/mouse_capture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <vector>


namespace {

// Fills and lays out the movie page for one database row. ShowMovie drives it: it settles the row,
// builds the texts, gives both video boxes their summaries, copies the credit chain into
// m_CastRows and has OrderCast sort that into m_CastView, the view the grid is bound to. Layout
// comes last, because it depends on the boxes' lines and the cast count. LayoutPicture and
// LayoutMedias work from these stored results, so they can run again alone when the size changes.
// CurrentMovieRecord links the movie to the collection, 0 meaning no record.
constexpr int kSeriesTagWidth = 46;

wxString Text(const c4_StringRef& ref) { return latin1::ToWx(static_cast<const char*>(ref)); }

// The person's rating bits from the collection, 0 when not rated.
int PersonRatingBits(int person)
{
    if (person < 0 || person >= PersonRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(PersonRecordIndex[person]);
    // Record 0 means the person has none, so it reads as not rated, like a person past the end of
    // the index.
    if (record <= 0 || record >= CollectionPersonCount)
        return 0;
    // The rating sits in the low three bits: a flag word of 13 gives 13 % 8 = 5.
    return col::FlagWord(PersonRecord(record)) % 8;
}

} // namespace

wxBEGIN_EVENT_TABLE(CPanelItem, CPanel)
    EVT_PAINT(CPanelItem::OnPaint)
wxEND_EVENT_TABLE()

CPanelItem::CPanelItem(CFrame* frame, int x, int y, int width, int height)
    : CPanel(frame, x, y, width, height)
{
    // A long two-line tooltip set once makes the toolkit's tooltips wide
    // enough for the icons' texts.
    SetToolTip("a very very very very very very very very very very very very long line (it's important that "
               "it's long enough)\r\nwith a break in it");
    SetToolTip("");
    m_Header = new CHeader(this, false);
    m_Poster = new CPicture(this, PictureTableMovies);
    // The poster's width follows its picture's proportions and moves the header, so the poster
    // needs a way to ask for a new layout.
    m_Poster->m_Relayout = [this] { LayoutPicture(); };
    MoviePagePicture = m_Poster;
    m_OwnedBox = new CItemMedias(this, true);
    m_ExistingBox = new CItemMedias(this, false);
    m_OwnedBox->m_Other = m_ExistingBox;
    m_ExistingBox->m_Other = m_OwnedBox;
    m_Description = new CItemDescription(this);
    CastGrid = new CGrid(this, false, false, false, false);
    CastGrid->Hide(); // laid out with the page's cast
    CastGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
    CastGrid->m_Highlight = false;
    m_CastControls = new CGridControls(this, CastGrid, ControlsCast, std::max(1, m_Width - 17), true, false);
    CastGrid->m_Controls = m_CastControls;
    // The person pointed at in the cast is read ahead for their page.
    CastGrid->Bind(wxEVT_MOTION, [](wxMouseEvent& event) {
        // Without Skip the event would stop here and the grid's own motion handling would not run.
        event.Skip();
        if (PersonPanel)
            PersonPanel->CastPointed();
    });
    m_CastControls->Hide();
    // Both views get the same properties, so that OrderCast can copy whole rows from one to the
    // other.
    for (c4_View* v : {&m_CastRows, &m_CastView}) {
        v->AddProperty(col::RowId);
        v->AddProperty(col::Profession);
        v->AddProperty(col::ProfessionDetail);
    }
}

CPanelItem::~CPanelItem()
{
    if (CurrentList == CastGrid)
        CurrentList = nullptr;
    if (MoviePagePicture == m_Poster)
        MoviePagePicture = nullptr;
    // Deleted here, while m_CastView still exists: the base class would destroy its child windows
    // after this class's members, and the grid is bound to that view.
    delete CastGrid;
    CastGrid = nullptr;
}

bool CPanelItem::HeaderIconsDimmed() const { return m_Header->IconsDimmed(); }
CIcon* CPanelItem::Icon(int kind) const { return m_Header->Icon(kind); }
void CPanelItem::LightHeaderIcons() { m_Header->PointerEntered(); }

void CPanelItem::ShowMovie(int row)
{
    // Each way out needs its own Thaw, the early return for an empty database included.
    Freeze();
    row = MovieRowToShow(row, MovieTable.GetSize());
    CurrentMovie = row;
    m_Poster->SetPicture(false, false);
    if (!InRange(row, MovieTable.GetSize())) {
        // An empty database: nothing to show.
        m_TitleLine.clear();
        CurrentSeriesId = 0;
        m_Header->m_TitleText.clear();
        m_Header->m_AttributeText.clear();
        m_Header->m_SeriesTagWidth = 0;
        m_CastRows.SetSize(0);
        m_CastCount = 0;
        // With no credits this empties m_CastView, so the grid is not bound to the rows of the
        // movie shown before.
        OrderCast();
        CastGrid->BindRows(m_CastView, 0);
        CastGrid->Hide();
        m_CastControls->Hide();
        m_Description->m_Text.clear();
        m_OwnedBox->SetItem(std::string(), std::string());
        m_ExistingBox->SetItem(std::string(), std::string());
        LayoutPicture();
        LayoutMedias();
        Thaw();
        return;
    }
    c4_RowRef movie = MovieTable[row];

    // Title line.
    CurrentSeriesId = col::SeriesId(movie);
    // Any id but 0 makes a series for the title's years and the tag, while the episode guide icon
    // below asks for an id above 0.
    const bool series = CurrentSeriesId != 0;
    m_TitleLine = MovieTitleLine(Text(col::Title(movie)), Text(col::SecondTitle(movie)), series, col::Year(movie),
                                 col::EndYear(movie));
    m_Header->m_TitleText = m_TitleLine;
    m_Header->m_SeriesTagWidth = series ? kSeriesTagWidth : 0;

    // IMDb.
    m_ImdbRating = col::Rating(movie);
    // Without a rating the votes and popularity are shown as 0, whatever the row stores.
    m_Votes = m_ImdbRating != 0 ? static_cast<int>(col::Votes(movie)) : 0;
    m_Popularity = m_ImdbRating != 0 ? PopularityPercent(m_Votes) : 0;
    m_ImdbTexts = MakeImdbTexts(m_ImdbRating, m_Votes, m_Popularity);
    CIcon* imdb = Icon(IconKindImdb);
    imdb->SetToolTip(m_ImdbTexts.m_ToolTip);
    imdb->m_ShowsScores = true;
    imdb->m_ImdbRating = m_ImdbRating;
    imdb->m_Popularity = m_Popularity;
    imdb->Refresh(false);

    // Best price.
    CIcon* price = Icon(IconKindBestPrice);
    price->m_PriceText.clear();
    price->m_PricePackText.clear();
    if (ShowPriceOnMoviePage && PriceChangeCount > 0)
        price->m_PriceText = FormatPrice(row, price->m_PricePackText);
    if (!price->m_PriceText.empty()) {
        // Seven pixels a character and 4 more: a price of 6 characters makes the icon 7 * 6 + 4 =
        // 46 wide. A pack price raises the height from 20 to 30.
        price->Resize(7 * static_cast<int>(price->m_PriceText.length()) + 4,
                      price->m_PricePackText.empty() ? 20 : 30);
        price->Show();
    } else {
        price->Hide();
    }

    // Store videos, then the collection's record.
    Icon(IconKindVideoFile)->m_Value = IconNone;
    m_ExistingBox->SetItem(std::string(static_cast<const char*>(col::VideoMediaCounts(movie))),
                           std::string(static_cast<const char*>(col::PackMediaCounts(movie))));
    ShowCollectionRecord(row);
    for (int kind : {IconKindMovieRating, IconKindMark, IconKindLoan, IconKindVideoFile}) {
        Icon(kind)->UpdateToolTip();
        Icon(kind)->Refresh(false);
    }

    m_SilentBw = col::SilentBw(movie);
    m_Mpaa = col::Mpaa(movie);
    m_Header->m_AttributeText = MovieAttributeLine(row);
    m_Description->m_Text = DescriptionWithAwards(Text(col::Description(movie)), Text(col::Awards(movie)));

    // Cast, in the database's credit order.
    m_CastRows.SetSize(0);
    // One index reads both tables, so the shorter one sets the bound.
    const int credits = std::min(CreditTable.GetSize(), CreditChains.GetSize());
    int c = col::FirstCredit(movie);
    // The chain ends at the first index outside the tables. The step count ends it too if the
    // links run in a circle, which would otherwise never stop.
    for (int steps = 0; InRange(c, credits) && steps < credits; ++steps) {
        c4_RowRef credit = CreditTable[c];
        const int n = m_CastRows.GetSize();
        m_CastRows.SetSize(n + 1);
        col::RowId(m_CastRows[n]) = static_cast<int>(col::PersonRef(credit));
        col::Profession(m_CastRows[n]) = static_cast<int>(col::Profession(credit));
        col::ProfessionDetail(m_CastRows[n]) = static_cast<int>(col::ProfessionDetail(credit));
        c = col::NextCreditOfMovie(CreditChains[c]);
    }
    m_CastCount = m_CastRows.GetSize();
    OrderCast();

    // Scroll position and selection belong to the previous cast and are reset before the new rows
    // are bound.
    CastGrid->m_FirstRow = 0;
    CastGrid->m_PixelOffset = 0;
    CastGrid->m_Selection = -1;
    CastGrid->m_SelectedItem = -1;
    CastGrid->BindRows(m_CastView, m_CastCount);
    if (m_CastCount > 0) {
        CastGrid->Show();
        m_CastControls->Show();
    } else {
        CastGrid->Hide();
        m_CastControls->Hide();
        // The pointer may be on the grid as it disappears, so the mouse, the cursor and the
        // hovered row are all given up with it.
        GiveMouseBack(CastGrid);
        CastGrid->SetCursor(wxNullCursor);
        CastGrid->m_HoverRow = -999;
    }

    LayoutPicture();
    LayoutMedias();
    Icon(IconKindEpisodeGuide)->Show(CurrentSeriesId > 0);
    Thaw();
    Refresh(false);
}

void CPanelItem::ShowCollectionRecord(int movieRow)
{
    CIcon* rating = Icon(IconKindMovieRating);
    CIcon* mark = Icon(IconKindMark);
    CIcon* loan = Icon(IconKindLoan);
    // The caller has already checked the row against MovieTable; the index can be shorter than
    // that table, and a movie past its end has no record.
    CurrentMovieRecord = movieRow < MovieRecordIndex.GetSize() ? static_cast<int>(col::RowId(MovieRecordIndex[movieRow]))
                                                               : 0;
    if (CurrentMovieRecord <= 0 || CurrentMovieRecord >= CollectionMovieCount) {
        CurrentMovieRecord = 0;
        m_Header->m_Owned = false;
        m_OwnedBox->SetItem(std::string(), std::string());
        rating->m_Value = mark->m_Value = IconNone;
        loan->m_Value = IconLoanImpossible;
        SetLoanStore(wxString(), 0);
        return;
    }
    c4_RowRef record = MovieRecord(CurrentMovieRecord);
    // Copies, taken before SetItem can rewrite the record's summaries; the linked-file test at the
    // end still uses these earlier values.
    const std::string videos = static_cast<const char*>(col::VideoMediaCounts(record));
    const std::string packs = static_cast<const char*>(col::PackMediaCounts(record));
    const int w = col::FlagWord(record);
    // The owned box may correct and store the summaries.
    m_OwnedBox->SetItem(videos, packs);
    mark->m_Value = MarkIconValue(w);
    rating->m_Value = RatingIconValue(w);
    // Owned: the summaries as the box left them (corrected when they no
    // longer matched the videos and packs).
    c4_RowRef checked = MovieRecord(CurrentMovieRecord);
    // Either summary is enough: a movie with packs but no single videos is owned too. A record
    // with neither can still carry a mark and a rating, which is why those were set above.
    const bool owned = !std::string(static_cast<const char*>(col::VideoMediaCounts(checked))).empty() ||
                       !std::string(static_cast<const char*>(col::PackMediaCounts(checked))).empty();
    LoadLoanStore(CurrentMovieRecord);
    if (!owned) {
        m_Header->m_Owned = false;
        loan->m_Value = IconLoanImpossible;
        return;
    }
    m_Header->m_Owned = true;
    loan->m_Value = FlagIsLoaned(w) ? IconValueLoaned : IconNone;
    // Needs both a video summary and at least one linked file; otherwise the IconNone set by
    // ShowMovie stands.
    if (!videos.empty() && !LinkedVideoFiles(CurrentMovieRecord, 1).empty())
        Icon(IconKindVideoFile)->m_Value = IconValueFileLinked;
}

void CPanelItem::OrderCast()
{
    CastGrid->m_PictureState.clear();
    // Just the view is rebuilt. m_CastRows keeps the database's order, so each new sort starts
    // from the same credits and not from the last result.
    m_CastView.SetSize(0);
    const int n = m_CastRows.GetSize();
    if (n == 0)
        return;
    // Without a sort box the cast is ordered by profession.
    const int order = m_CastControls && m_CastControls->m_OrderBox ? m_CastControls->m_OrderBox->m_SortOrder
                                                                   : static_cast<int>(SortProfession);
    std::vector<int> persons(n);
    for (int e = 0; e < n; ++e)
        persons[e] = col::RowId(m_CastRows[e]);
    CastOrderSource source;
    source.m_Name = [](int person) {
        // A credit may point outside the person table; it then sorts under an empty name.
        return InRange(person, PersonTable.GetSize()) ? Text(col::Text(PersonTable[person])) : wxString();
    };
    source.m_Rating = PersonRatingBits;
    // The sort gives positions in m_CastRows, not persons: {2, 0, 1} puts credit 2 first. Whole
    // rows are then copied, so a person credited twice keeps the right profession with each
    // credit.
    const std::vector<int> positions = OrderCastCredits(persons, order, source);
    m_CastView.SetSize(n);
    for (int i = 0; i < n; ++i)
        m_CastView.SetAt(i, m_CastRows[positions[i]]);
}

void CPanelItem::LayoutPicture()
{
    const int state = m_Poster->m_State;
    const bool loaded = state == CPicture::SmallShown || state == CPicture::BigShown || state == CPicture::Refreshing;
    // The height test guards the division. A picture of 200 by 300 gets two thirds of the inner
    // height, rounded down, plus 2. The cap leaves the header 300 - 13 = 287 pixels on a wide
    // picture.
    if (loaded && m_Poster->m_NaturalHeight > 0)
        m_PosterWidth = std::min((PagePictureHeight - 2) * m_Poster->m_NaturalWidth / m_Poster->m_NaturalHeight + 2,
                                 m_Width - 300);
    else
        m_PosterWidth = PagePictureWidth;
    m_Poster->SetPictureSize(10, 10, m_PosterWidth, PagePictureHeight);
    // Depends on the poster width just computed; the lower bound of 1 keeps the header's width
    // positive on a narrow page.
    m_Header->Place(m_PosterWidth + 10, 3, std::max(1, m_Width - m_PosterWidth - 13), PagePictureHeight + 14);
    m_Header->SetItem();
}

void CPanelItem::LayoutMedias()
{
    const int W = m_Width, H = m_Height;
    // One height serves both boxes and is worked out from both line counts, so they stay level
    // even when one is empty.
    m_BoxHeight = MediaBoxHeight(static_cast<int>(m_OwnedBox->m_Lines.size()),
                                 static_cast<int>(m_ExistingBox->m_Lines.size()));
    // For W = 826 each box is 400 wide: the left one covers 10 to 410, the right one starts at 826
    // - 400 - 10 = 416, leaving a gap of 6.
    m_BoxWidth = (W - 26) / 2;
    int y = PagePictureHeight + 20;
    for (CItemMedias* box : {m_OwnedBox, m_ExistingBox}) {
        box->m_BoxWidth = m_BoxWidth;
        box->m_BoxHeight = m_BoxHeight;
    }
    m_OwnedBox->SetSize(10, y, m_BoxWidth, m_BoxHeight);
    m_ExistingBox->SetSize(W - m_BoxWidth - 10, y, m_BoxWidth, m_BoxHeight);
    m_OwnedBox->Refresh(false);
    m_ExistingBox->Refresh(false);
    y += m_BoxHeight + 10;
    // Remembered because y moves on to the grid's top before the description is placed.
    const int descriptionY = y;
    // The box height is taken off a second time, as the page always did.
    const int room = H - y - m_BoxHeight - 30;
    if (m_CastCount == 0) {
        m_DescriptionHeight = m_Description->SetText(W - 20, room);
    } else {
        // The width has to be set before ComputeLayout, whose column count and row height feed the
        // sums below.
        CastGrid->m_ClientWidth = W - 20;
        m_CastControls->Layout(std::max(1, W - 17));
        CastGrid->ComputeLayout();
        const int columns = std::max(1, CastGrid->m_Columns);
        // Rounds up to whole rows: 10 credits in 3 columns need (10 - 1) / 3 + 1 = 4 rows.
        const int need = ((m_CastCount - 1) / columns + 1) * CastGrid->m_RowHeight + 2;
        // The cast's need comes first, with 60 kept for the description. With room 500, a need of
        // 200 leaves it 290; a need of 430 leaves exactly 60, and any larger need still gives 60.
        const int most = need > room - 70 ? 60 : room - need - 10;
        m_DescriptionHeight = m_Description->SetText(W - 20, most);
        // SetText returns the height really used, so a short text lets the grid start higher, and
        // an empty result adds no gap.
        if (m_DescriptionHeight > 0)
            y += m_DescriptionHeight + 10;
        m_GridTop = y;
        CastGrid->Move(10, y);
        CastGrid->m_MaxHeight = std::max(1, H - y - 32);
        CastGrid->UpdateLayout(false);
        // Comes after UpdateLayout, since the bar sits directly under the grid's final height.
        m_CastControls->Move(10, y + CastGrid->m_ClientHeight);
    }
    if (m_DescriptionHeight > 0)
        m_Description->SetSize(10, descriptionY, W - 20, m_DescriptionHeight);
}

void CPanelItem::SetHeaderItem() { m_Header->SetItem(); }

void CPanelItem::Draw(wxDC& dc)
{
    DrawBackground(dc, PanelBackground, {CastGrid, m_Header, m_CastControls});
    // The border marks the keyboard's side: it is drawn while the current list is one of persons,
    // as the cast is, and not while it lists movies.
    if (CurrentList && !CurrentList->m_ListsMovies)
        DrawBorder(dc);
}

void CPanelItem::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void CPanelItem::OnMouseDown(wxMouseEvent& event)
{
    CPanel::OnMouseDown(event);
    // A click during a pending scroll request leaves the keyboard's list where it is.
    if (CurrentScrollRequest != -1)
        return;
    // FocusItemPanel toggles the highlight, so calling it with the cast already lit would put it
    // out.
    if (this == ItemPanel && CastGrid && !CastGrid->m_Highlight)
        FocusItemPanel();
}
