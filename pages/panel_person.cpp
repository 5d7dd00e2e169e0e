// CPanelPerson, the person page.
#include "pages/panel_person.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "pages/header.h"
#include "pages/page_common.h"
#include "pages/panel_item.h"
#include "pages/person_logic.h"
#include "pages/page_switch.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/input.h"
#include "search/panel_person_filtered_search.h"
#include "ui/context_menu.h"
#include "ui/display_warm_up.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "ui/mouse_capture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/timer.h>

#include <algorithm>

// Shows one person: picture, header and filmography, and does slow first-time work ahead.
// ShowPerson drives the page: it settles the row, fills the header, loads the credits, has Fill
// order them into the view the grid is bound to, and then lays everything out. Two one-shot timers
// run beside this, one warming up fonts, pictures and layout after start, the other reading the
// tables for the person under the pointer in the cast. FilmographyGrid, CurrentPerson and
// CurrentPersonRecord are shared with other pages, so the order in which they are set and cleared
// matters.
wxBEGIN_EVENT_TABLE(CPanelPerson, CPanel)
    EVT_PAINT(CPanelPerson::OnPaint)
wxEND_EVENT_TABLE()

int ValidPersonRow(int row, int personRows)
{
    // Row 0 is never accepted as a remembered row. For row 700, a table of 600 rows gives 453, one
    // of 200 rows gives 1, and one of a single row gives 0.
    if (row > 0 && row < personRows)
        return row;
    if (kDefaultPersonRow < personRows)
        return kDefaultPersonRow;
    return personRows > 1 ? 1 : 0;
}

namespace {

// The warm-up waits for the start's own first-paint work.
constexpr int kWarmUpPauseMs = 100;

} // namespace

CPanelPerson::CPanelPerson(CFrame* frame, int x, int y, int width, int height)
    : CPanel(frame, x, y, width, height), m_WarmUpTimer(this), m_ReadAheadTimer(this)
{
    // Both timers send the same event type to this panel, so the id is what keeps the two handlers
    // apart.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { WarmUp(); }, m_WarmUpTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadAheadPointedPerson(); }, m_ReadAheadTimer.GetId());
    m_Header = new CHeader(this, true);
    m_RatingIcon = m_Header->Icon(IconKindPersonRating);
    m_ImdbIcon = m_Header->Icon(IconKindImdb);
    m_InterviewsIcon = m_Header->Icon(IconKindInterviews);
    m_Picture = new CPicture(this, PictureTablePersons);
    m_Picture->m_Relayout = [this] { UpdateLayout(); };
    PersonPagePicture = m_Picture;

    FilmographyGrid = new CGrid(this, true, false, false, false);
    FilmographyGrid->Hide(); // laid out with the page's filmography
    FilmographyGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
    FilmographyGrid->m_Highlight = false;
    // Grid and bar each hold a pointer to the other, so the bar can be made only after the grid
    // and is then handed back to it.
    m_Controls = new CGridControls(this, FilmographyGrid, 11, std::max(1, width - 17), true, false);
    FilmographyGrid->m_Controls = m_Controls;
    m_Controls->Hide();

    m_FilmographyView.AddProperty(col::RowId);
    m_FilmographyView.AddProperty(col::Profession);
    m_FilmographyView.AddProperty(col::ProfessionDetail);
}

CPanelPerson::~CPanelPerson()
{
    // The shared pointers are cleared only while they still point at this page's own windows,
    // since another list or picture may have taken their place. This has to come before the
    // delete, which ends the grid they are compared with.
    if (CurrentList == FilmographyGrid)
        CurrentList = nullptr;
    if (PersonPagePicture == m_Picture)
        PersonPagePicture = nullptr;
    delete FilmographyGrid;
    FilmographyGrid = nullptr;
}

void CPanelPerson::ShowPerson(int row)
{
    // Painting is held until Thaw, so the old person's grid is not seen under the new person's
    // header. The function has no early return, which keeps the two calls paired.
    Freeze();
    row = ValidPersonRow(row, PersonTable.GetSize());
    CurrentPerson = row;
    // Without the program's folders (tools, tests) there is no picture store.
    if (ProgramPaths::IsInitialized())
        m_Picture->SetPicture(false, false);

    m_TitleLine.clear();
    m_Subtitle.clear();
    int birth = 0, death = 0;
    // An empty table still yields row 0 from ValidPersonRow, so the range is checked again before
    // the row is read. The title and both dates then stay empty.
    if (InRange(row, PersonTable.GetSize())) {
        c4_RowRef person = PersonTable[row];
        m_TitleLine = latin1::ToWx((const char*)col::Text(person));
        birth = col::BirthDate(person);
        death = col::DeathDate(person);
    }
    int ty = 0, tm = 0, td = 0;
    Clock().Today(ty, tm, td);
    m_Subtitle = PersonSubtitle(birth, death, ty, tm, td);
    m_Header->m_TitleText = m_TitleLine;
    m_Header->m_AttributeText = m_Subtitle;

    CurrentPersonRecord = InRange(row, PersonRecordIndex.GetSize()) ? (int)col::RowId(PersonRecordIndex[row]) : 0;
    m_RatingIcon->m_Value = PersonRatingValue(row);
    m_RatingIcon->UpdateToolTip();
    m_RatingIcon->Refresh(false);

    // The order from here on is fixed: Fill reads these rows, BindRows takes the view that Fill
    // has written, and LayoutGrid does nothing unless the count is above zero.
    m_FilmographyRows = PersonCredits(row);
    m_FilmographyCount = (int)m_FilmographyRows.size();
    Fill();

    // The scroll position and selection belonged to the previous person's list and could lie
    // beyond the end of a shorter one.
    FilmographyGrid->m_FirstRow = 0;
    FilmographyGrid->m_Selection = -1;
    FilmographyGrid->BindRows(m_FilmographyView, m_FilmographyCount);
    if (m_FilmographyCount > 0) {
        FilmographyGrid->Show();
        m_Controls->Show();
    } else {
        // A grid about to be hidden must not keep the mouse, its cursor or a hovered row; -999
        // stands for no row.
        GiveMouseBack(FilmographyGrid);
        FilmographyGrid->SetCursor(wxNullCursor);
        FilmographyGrid->m_HoverRow = -999;
        FilmographyGrid->Hide();
        m_Controls->Hide();
    }
    UpdateLayout();
    LayoutGrid();
    Thaw();
}

void CPanelPerson::Fill()
{
    // The picture states were kept for the old rows, and a new order puts other credits in their
    // places.
    FilmographyGrid->m_PictureState.clear();
    const int order = m_Controls->m_OrderBox ? m_Controls->m_OrderBox->m_SortOrder : SortYear;
    // The result holds positions in m_FilmographyRows, which itself keeps the database order. For
    // credits A, B, C, an order of 2, 0, 1 fills the grid with C, A, B.
    const std::vector<int> ordered =
        FilmographyOrder(m_FilmographyRows, ReadFilmographyKeys(m_FilmographyRows, order), order);
    // Going through size 0 drops the former rows, so none of their values carry over into the new
    // list.
    m_FilmographyView.SetSize(0);
    m_FilmographyView.SetSize((int)ordered.size());
    for (size_t i = 0; i < ordered.size(); ++i) {
        const FilmographyCredit& c = m_FilmographyRows[ordered[i]];
        c4_RowRef r = m_FilmographyView[(int)i];
        col::RowId(r) = c.m_Movie;
        col::Profession(r) = c.m_Profession;
        col::ProfessionDetail(r) = c.m_Detail;
    }
}

void CPanelPerson::UpdateLayout()
{
    int w = PagePictureWidth;
    const int state = m_Picture->m_State;
    // A picture on show sets its own width, while in other states, or with no natural height to
    // divide by, the page's standard width stays. Multiplying before dividing matters in whole
    // numbers: at a page picture height of 152, a 200 x 300 picture gives 150 * 200 / 300 + 2 =
    // 102, where 200 / 300 first would give 0.
    if ((state == CPicture::SmallShown || state == CPicture::BigShown || state == CPicture::Refreshing) &&
        m_Picture->m_NaturalHeight > 0)
        w = (PagePictureHeight - 2) * m_Picture->m_NaturalWidth / m_Picture->m_NaturalHeight + 2;
    m_PictureWidth = w;
    m_Picture->SetPictureSize(10, 10, w, PagePictureHeight);
    // The header starts 10 to the right of the picture's width and ends 3 short of the panel's
    // edge; the lower bound of 1 keeps its width positive on a narrow panel.
    m_Header->Place(w + 10, 3, std::max(1, m_Width - w - 13), PagePictureHeight + 14);
    m_Header->SetItem();
}

void CPanelPerson::LayoutGrid()
{
    if (m_FilmographyCount <= 0)
        return;
    m_Controls->Layout(std::max(1, m_Width - 17));
    FilmographyGrid->m_ClientWidth = m_Width - 20;
    FilmographyGrid->m_MaxHeight = std::max(40, m_Height - PagePictureHeight - 52);
    FilmographyGrid->Move(10, PagePictureHeight + 20);
    // The grid must settle its own height first, because the bar is placed right below it from
    // GetSize.
    FilmographyGrid->UpdateLayout(true);
    m_Controls->Move(10, PagePictureHeight + 20 + FilmographyGrid->GetSize().GetHeight());
}

void CPanelPerson::BeginWarmUp()
{
    // Repeated calls are harmless: a pause already running is not started over, and a finished
    // warm-up is not repeated.
    if (m_WarmedUp || m_WarmUpTimer.IsRunning())
        return;
    m_WarmUpTimer.StartOnce(kWarmUpPauseMs);
}

void CPanelPerson::WarmUp()
{
    m_WarmedUp = true;
    // The first page shown after start sends its pictures (the cast's grid
    // above all) to the display through memory that is set up here, and the
    // display server makes room for a picture as large as the window.
    if (wxWindow* window = wxGetTopLevelParent(this))
        m_PicturesWarmedUp = WarmUpPictureUploads(window, window->GetClientSize());
    // The grids' texts from then on come from glyphs kept once: the first
    // page of a movie's cast makes a hundred of them.
    LearnGridTexts();
    // The first letter typed opens the title search, whose box would meet
    // its fonts and pictures first.
    m_SearchBoxWarmedUp = WarmUpSearchBox(wxGetTopLevelParent(this));
    // A page that is shown has met it already. A hidden one is laid out at
    // the size its slot has now.
    if (IsShown())
        return;
    if (FitCoveredPersonPage())
        UpdateLayout();
    // Until a person with credits has been shown the count is 0, and this returns at once.
    LayoutGrid();
}

void CPanelPerson::CastPointed()
{
    // A running timer is left alone, so a steady stream of pointer moves cannot keep putting the
    // tick off. Which person is meant is worked out only at the tick.
    if (!m_ReadAheadTimer.IsRunning())
        m_ReadAheadTimer.StartOnce(1);
}

void CPanelPerson::ReadAheadPointedPerson()
{
    if (!CastGrid || CastGrid->m_HoverRow == -999)
        return;
    // The hovered row counts from the first drawn cell, so the rows scrolled past are added as
    // cells. With a base of 3, 2 columns and hovered row 1, the cell is 3 * 2 + 1 = 7.
    const int base = CastGrid->m_DrawnBase == -999 ? 0 : CastGrid->m_DrawnBase * CastGrid->m_Columns;
    const int cell = base + CastGrid->m_HoverRow;
    if (cell < 0 || cell >= CastGrid->m_RowCount)
        return;
    const int row = CastGrid->ItemAt(cell);
    if (row == m_ReadAheadPerson || !InRange(row, PersonTable.GetSize()))
        return;
    m_ReadAheadPerson = row;
    // What the page, its orders and its cells read of the person.
    c4_RowRef person = PersonTable[row];
    // Reading one character is enough to fetch the text's start, and an empty text gives its
    // closing zero.
    int read = static_cast<const char*>(col::Text(person))[0] + col::BirthDate(person) + col::DeathDate(person);
    const int movies = MovieTable.GetSize();
    for (const FilmographyCredit& credit : PersonCredits(row)) {
        // A credit may name a movie row the table does not have; it is passed over and the rest
        // are still read.
        if (!InRange(credit.m_Movie, movies))
            continue;
        c4_RowRef movie = MovieTable[credit.m_Movie];
        read += static_cast<const char*>(col::Title(movie))[0] + static_cast<const char*>(col::SecondTitle(movie))[0] +
                col::Year(movie) + col::SeriesId(movie) + col::Rating(movie) + col::Votes(movie);
    }
    m_ReadAheadSum += read;
}

void CPanelPerson::SetHeaderItem() { m_Header->SetItem(); }

bool CPanelPerson::HeaderIconsDimmed() const { return m_Header->IconsDimmed(); }
void CPanelPerson::LightHeaderIcons() { m_Header->SetIconsDimmed(false); }
void CPanelPerson::DimHeaderIcons() { m_Header->SetIconsDimmed(true); }

void CPanelPerson::UpdatePersonRating()
{
    const bool changed = StorePersonRating(CurrentPerson, m_RatingIcon->m_Value);

    // The movie page's cast: re-sorted when it is ordered by the personal
    // rating, else the person's cells show the new mark.
    if (GridShows(CastGrid, CurrentPerson)) {
        // Sorting again is needed only if the mark really changed and the cast is ordered by it;
        // otherwise no row moves and redrawing one item is enough.
        if (GridOrder(CastGrid) == SortPersonalRating && changed && ItemPanel) {
            ItemPanel->OrderCast();
            ResetGrid(CastGrid);
        } else {
            CastGrid->RedrawItem(CurrentPerson);
        }
    }
    // A rated person list is searched again; any other shows the new mark.
    const bool searched = PersonFilteredSearchPanel && PersonFilteredSearchPanel->PersonRatingChanged();
    // A repeated search has already renewed the list, so the single redraw is for the case where
    // none was made.
    if (!searched && PersonFilterGrid && PersonFilterGrid->m_RowCount > 0)
        PersonFilterGrid->RedrawItem(CurrentPerson);
    SaveCollection();
}

void CPanelPerson::Draw(wxDC& dc)
{
    DrawBackground(dc, PanelBackground, {FilmographyGrid, m_Header, m_Controls});
    if (CurrentList && CurrentList->m_ListsMovies)
        DrawBorder(dc);
}

void CPanelPerson::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void CPanelPerson::OnMouseDown(wxMouseEvent& event)
{
    CPanel::OnMouseDown(event);
    // Tested after the base handler has run: while a scroll request is pending, the click does not
    // move the keyboard to this page.
    if (CurrentScrollRequest != -1)
        return;
    if (this == PersonPanel && FilmographyGrid && !FilmographyGrid->m_Highlight)
        FocusPersonPanel();
}
