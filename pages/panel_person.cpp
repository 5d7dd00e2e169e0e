// CPanelPerson, the person page.
#include "pages/panel_person.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "pages/page_common.h"
#include "pages/person_logic.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_person_filtered_search.h"
#include "ui/globals.h"
#include "ui/picture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/utils.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(CPanelPerson, CPanel)
    EVT_PAINT(CPanelPerson::OnPaint)
wxEND_EVENT_TABLE()

int ValidPersonRow(int row, int personRows)
{
    if (row > 0 && row < personRows)
        return row;
    if (kDefaultPersonRow < personRows)
        return kDefaultPersonRow;
    return personRows > 1 ? 1 : 0;
}

CPanelPerson::CPanelPerson(CFrame* frame, int x, int y, int width, int height)
    : CPanel(frame, x, y, width, height)
{
    m_Picture = new CPicture(this, 3);
    m_Picture->m_Relayout = [this] { UpdateLayout(); };
    m_RatingIcon = new CIcon(this, IconKindPersonRating);
    m_ImdbIcon = new CIcon(this, IconKindImdb);
    m_InterviewsIcon = new CIcon(this, IconKindInterviews);

    FilmographyGrid = new CGrid(this, true, false, false, false);
    FilmographyGrid->Hide(); // laid out with the page's filmography
    FilmographyGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
    FilmographyGrid->m_Highlight = false;
    m_Controls = new CGridControls(this, FilmographyGrid, 11, std::max(1, width - 17), true, false);
    FilmographyGrid->m_Controls = m_Controls;
    m_Controls->Hide();

    m_FilmographyView.AddProperty(col::RowId);
    m_FilmographyView.AddProperty(col::Profession);
    m_FilmographyView.AddProperty(col::ProfessionDetail);
}

CPanelPerson::~CPanelPerson()
{
    if (CurrentList == FilmographyGrid)
        CurrentList = nullptr;
    delete FilmographyGrid;
    FilmographyGrid = nullptr;
}

void CPanelPerson::ShowPerson(int row)
{
    Freeze();
    row = ValidPersonRow(row, PersonTable.GetSize());
    CurrentPerson = row;
    // Without the program's folders (tools, tests) there is no picture store.
    if (ProgramPaths::IsInitialized())
        m_Picture->SetPicture(false, false);

    m_TitleLine.clear();
    m_Subtitle.clear();
    int birth = 0, death = 0;
    if (InRange(row, PersonTable.GetSize())) {
        c4_RowRef person = PersonTable[row];
        m_TitleLine = latin1::ToWx((const char*)col::Text(person));
        birth = col::BirthDate(person);
        death = col::DeathDate(person);
    }
    int ty = 0, tm = 0, td = 0;
    Clock().Today(ty, tm, td);
    m_Subtitle = PersonSubtitle(birth, death, ty, tm, td);

    CurrentPersonRecord = InRange(row, PersonRecordIndex.GetSize()) ? (int)col::RowId(PersonRecordIndex[row]) : 0;
    m_RatingIcon->m_Value = PersonRatingValue(row);
    m_RatingIcon->UpdateToolTip();
    m_RatingIcon->Refresh(false);

    m_FilmographyRows = PersonCredits(row);
    m_FilmographyCount = (int)m_FilmographyRows.size();
    Fill();

    FilmographyGrid->m_FirstRow = 0;
    FilmographyGrid->m_Selection = -1;
    FilmographyGrid->BindRows(m_FilmographyView, m_FilmographyCount);
    if (m_FilmographyCount > 0) {
        FilmographyGrid->Show();
        m_Controls->Show();
    } else {
        if (FilmographyGrid->HasCapture())
            FilmographyGrid->ReleaseMouse();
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
    FilmographyGrid->m_PictureState.clear();
    const int order = m_Controls->m_OrderBox ? m_Controls->m_OrderBox->m_SortOrder : SortYear;
    const std::vector<int> ordered =
        FilmographyOrder(m_FilmographyRows, ReadFilmographyKeys(m_FilmographyRows, order), order);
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
    if ((state == CPicture::SmallShown || state == CPicture::BigShown || state == CPicture::Refreshing) &&
        m_Picture->m_NaturalHeight > 0)
        w = (PagePictureHeight - 2) * m_Picture->m_NaturalWidth / m_Picture->m_NaturalHeight + 2;
    m_PictureWidth = w;
    m_Picture->SetPictureSize(10, 10, w, PagePictureHeight);

    // The name, the sentence and the icons stand right of the picture.
    const int x = w + 20;
    m_RatingIcon->Place(x, 58, 0, 0);
    m_ImdbIcon->Place(x + 154, 52, 0, 0);
    m_InterviewsIcon->Place(x + 222, 58, 0, 0);
    Refresh(false);
}

void CPanelPerson::LayoutGrid()
{
    if (m_FilmographyCount <= 0)
        return;
    m_Controls->Layout(std::max(1, m_Width - 17));
    FilmographyGrid->m_ClientWidth = m_Width - 20;
    FilmographyGrid->m_MaxHeight = std::max(40, m_Height - PagePictureHeight - 52);
    FilmographyGrid->Move(10, PagePictureHeight + 20);
    FilmographyGrid->UpdateLayout(true);
    m_Controls->Move(10, PagePictureHeight + 20 + FilmographyGrid->GetSize().GetHeight());
}

void CPanelPerson::SetHeaderItem() { ShowPerson(CurrentPerson); }

bool CPanelPerson::HeaderIconsDimmed() const { return m_RatingIcon->m_Dimmed; }

void CPanelPerson::LightHeaderIcons()
{
    for (CIcon* icon : {m_RatingIcon, m_ImdbIcon, m_InterviewsIcon}) {
        icon->m_Dimmed = false;
        icon->Refresh(false);
    }
}

void CPanelPerson::DimHeaderIcons()
{
    for (CIcon* icon : {m_RatingIcon, m_ImdbIcon, m_InterviewsIcon}) {
        icon->m_Dimmed = true;
        icon->Refresh(false);
    }
}

void CPanelPerson::OnIconEnter(CIcon&)
{
    if (m_RatingIcon->m_Dimmed)
        LightHeaderIcons();
}

void CPanelPerson::OnIconLeave(CIcon&)
{
    // The header's area: right of the picture, as high as the picture.
    const wxRect header(m_PictureWidth + 10, 3, m_Width - m_PictureWidth - 13, PagePictureHeight + 14);
    if (!header.Contains(ScreenToClient(wxGetMousePosition())))
        DimHeaderIcons();
}

void CPanelPerson::UpdatePersonRating()
{
    StorePersonRating(CurrentPerson, m_RatingIcon->m_Value);

    // The movie page's cast shows the person's new mark.
    if (CastGrid && CastGrid->m_RowCount > 0)
        CastGrid->RedrawItem(CurrentPerson);
    // A rated person list is searched again; any other shows the new mark.
    const bool searched = PersonFilteredSearchPanel && PersonFilteredSearchPanel->PersonRatingChanged();
    if (!searched && PersonFilterGrid && PersonFilterGrid->m_RowCount > 0)
        PersonFilterGrid->RedrawItem(CurrentPerson);
    SaveCollection();
}

void CPanelPerson::Draw(wxDC& dc)
{
    if (PanelBitmap.IsOk())
        dc.DrawBitmap(PanelBitmap, 0, 0, false);
    const int x = m_PictureWidth + 20;
    DrawPageTitle(dc, m_TitleLine, x, 10);
    if (!m_Subtitle.empty()) {
        dc.SetFont(ProgramFont(9, true));
        dc.SetTextForeground(wxColour(255, 255, 255));
        dc.DrawText(m_Subtitle, x, 36);
    }
    if (CurrentList && CurrentList->m_ListsMovies)
        DrawBorder(dc);
}

void CPanelPerson::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
