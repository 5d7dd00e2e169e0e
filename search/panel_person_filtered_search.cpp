// CPanelPersonFilteredSearch, the person filter panel.
#include "search/panel_person_filtered_search.h"

#include "app/schema.h"
#include "app/textkeys.h"
#include "app/settings.h"
#include "search/page_links.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_person_string_search.h"
#include "search/panel_print_results.h"
#include "search/result_sentence.h"
#include "ui/button.h"
#include "ui/combo_popdown.h"
#include "ui/globals.h"
#include "search/search_globals.h"
#include "ui/mouse_capture.h"

#include <wx/cursor.h>
#include <wx/datetime.h>

namespace {

// Where the grid starts, below the four filters and the button.
constexpr int kPersonGridTop = 180;

void LocalToday(int& year, int& month, int& day)
{
    const wxDateTime now = wxDateTime::Now();
    year = now.GetYear();
    // wxDateTime numbers months from 0, so March arrives as 2 and leaves as 3.
    month = static_cast<int>(now.GetMonth()) + 1;
    day = now.GetDay();
}

CCombo* MakeFilter(CPanel* panel, int kind)
{
    CCombo* combo = new CCombo(panel, kind);
    combo->m_Light = true;
    return combo;
}

} // namespace

// Starts as the real clock. FilterValues calls through this pointer on every search, so a
// replacement takes effect at the next one.
void (*CPanelPersonFilteredSearch::ms_Today)(int& year, int& month, int& day) = LocalToday;

wxBEGIN_EVENT_TABLE(CPanelPersonFilteredSearch, CSearchPanelBase)
    EVT_BUTTON(ButtonConfirm, CPanelPersonFilteredSearch::OnButton)
wxEND_EVENT_TABLE()

CPanelPersonFilteredSearch::CPanelPersonFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, false)
{
    // Activate and Search reach the grid through this global while Layout and BuildPrintText use
    // m_Grid, so both must name the same grid.
    PersonFilterGrid = m_Grid;
    m_Heading = "Person Search";
    MakeResults(ControlsPersonSearch, false, false);
    m_RatingCombo = MakeFilter(this, 4);
    m_AgeCombo = MakeFilter(this, 1);
    m_ProfessionCombo = MakeFilter(this, ComboProfession);
    m_DetailCombo = MakeFilter(this, ComboProfessionDetail);
    // Starts hidden, which makes FilterValues, SentenceFilters and FilterBoxes leave it out.
    m_DetailCombo->Hide();
    // These widths are provisional; Layout places all four combos again from the panel's width.
    m_RatingCombo->Place(10, 32, 100);
    m_ProfessionCombo->Place(10, 64, 100);
    m_PrintList = new CButton(this, ButtonConfirm, "Print List", false);
    m_PrintList->m_OverPopDown = true;
}

// ---- Layout and activation ---------------------------------------------------------

void CPanelPersonFilteredSearch::Layout(bool clearSelection)
{
    const int w = m_Width;
    // Two columns with 10 pixels at each edge and between them. For w = 430, lw is 200: the left
    // combo covers 10 to 210 and the right one 220 to 420. For w = 431, lw stays 200 and the right
    // combo takes the odd pixel, since its width is what remains.
    const int lw = (w - 30) / 2;
    if (clearSelection)
        m_Grid->m_Selection = -1;
    m_RatingCombo->Place(10, 32, lw);
    m_AgeCombo->Place(lw + 20, 32, w - lw - 30);
    m_ProfessionCombo->Place(10, 64, lw);
    m_DetailCombo->Place(lw + 20, 64, w - lw - 30);
    m_PrintList->Move((w - m_PrintList->m_Width) / 2, 116);
    LayoutResults(kPersonGridTop);
    Refresh(false);
}

void CPanelPersonFilteredSearch::Activate()
{
    // The slot holds the name search or, whenever that is not shown, the
    // movie page (see CPanelItemFilteredSearch::Activate).
    CPanel* shown = nullptr;
    if (PersonStringSearchPanel && PersonStringSearchPanel->IsShown())
        shown = PersonStringSearchPanel;
    else
        shown = ItemPage();
    // The name search is about to leave the slot, so its caret must not go on blinking.
    if (shown && shown == PersonStringSearchPanel)
        PersonStringSearchPanel->StopCaretTimer();
    TakePlaceOf(shown);
    // Covering the movie page takes one of two ways. The first time, the flag is set, the
    // filmography grid loses its highlight and selection, and the person page is repainted. If the
    // flag was already set, the restore hook runs instead, provided one is installed.
    if (shown && shown == ItemPage()) {
        if (PageCoveredBySearch) {
            if (ThePageLinks.m_RestorePersonPanel)
                ThePageLinks.m_RestorePersonPanel();
        } else {
            PageCoveredBySearch = true;
            FilmographyGrid->m_Highlight = false;
            FilmographyGrid->SelectItem(-1);
            if (CPanel* page = PersonPage())
                page->Refresh();
        }
    }
    MakeKeyboardList(PersonFilterGrid);
    PersonFilterGrid->m_SelectedItem = CurrentPerson;
    ActiveResultSentence = m_Sentence;
    // This panel has combos but no text box, so no search input may stay registered from the panel
    // before it.
    ActiveSearchInput = nullptr;
    // Placing the children before Show keeps them from appearing at their old positions.
    Layout(true);
    Show();
}

// ---- The search -------------------------------------------------------------------

PersonFilterValues CPanelPersonFilteredSearch::FilterValues() const
{
    PersonFilterValues v;
    v.m_Rating = m_RatingCombo->Value();
    v.m_Age = m_AgeCombo->Value();
    v.m_Profession = m_ProfessionCombo->Value();
    // A hidden detail filter is "any", whatever it last held.
    v.m_Detail = v.m_Profession > 0 && m_DetailCombo->IsShown() ? m_DetailCombo->Value() : 0;
    ms_Today(v.m_Year, v.m_Month, v.m_Day);
    return v;
}

// Reads the combos, runs m_Filter, binds its result to the grid and then brings the panel, grid,
// controls and sentence into line with the row count. Freeze and Thaw must stay paired, so an
// early return between them would leave the panel frozen.
void CPanelPersonFilteredSearch::Search(bool force)
{
    Freeze();
    LastPersonSearch = 1;
    CGrid* grid = PersonFilterGrid;
    // Asked before Run, so that it tells whether an earlier search had already left a list.
    const bool again = !force && m_Filter.m_ListCode != kPersonListNone;
    m_Filter.Run(FilterValues(), force);

    grid->TakeSettings(GridSettings[GridSettingsSet::PersonFiltered]);
    grid->m_FirstRow = 0;
    // The whole list is bound as its pass fills it, on every search: a
    // repeat must not freeze it at the count it had when it was first shown.
    if (m_Filter.m_FoundIsWholeList) {
        grid->ShowAll();
    } else {
        // The row view is rebuilt only for a new result. On a repeat, or when the narrowing was
        // reused, m_FoundRows still holds the right rows and is simply bound again.
        if (!again && !m_Filter.m_NarrowingReused) {
            const std::vector<int>& found = m_Filter.m_Found;
            // Starts from an empty view, then makes one row per hit: found ids 7 and 12 give row 0
            // holding 7 and row 1 holding 12. An empty result gives a view of no rows.
            m_FoundRows = c4_View();
            m_FoundRows.SetSize(static_cast<int>(found.size()));
            for (size_t i = 0; i < found.size(); ++i)
                col::RowId(m_FoundRows[static_cast<int>(i)]) = found[i];
        }
        grid->BindRows(m_FoundRows, m_FoundRows.GetSize());
    }

    // Activate lays the panel out and clears the selection itself, so only a panel already on show
    // needs that done here, and only when it has rows.
    if (!IsShown()) {
        Activate();
    } else if (grid->m_RowCount > 0) {
        grid->m_Selection = -1;
        grid->UpdateLayout(true);
    }
    const bool rows = grid->m_RowCount > 0;
    grid->Show(rows);
    if (m_Controls)
        m_Controls->Show(rows);
    // The grid has just been hidden, so it must not keep the mouse, a special cursor or a hover
    // cell belonging to rows that are gone.
    if (!rows) {
        GiveMouseBack(grid);
        grid->SetCursor(wxCursor(wxCURSOR_ARROW));
        grid->m_HoverCell = -999;
    }
    if (m_Sentence)
        m_Sentence->Update();
    Refresh(false);
    Thaw();
}

// Which combo changed does not matter, because Search reads all four again.
void CPanelPersonFilteredSearch::ComboChanged(CCombo&)
{
    Search(true);
}

void CPanelPersonFilteredSearch::SetFilter(int comboKind, int value, const wxString& text)
{
    // A kind that matches none of the four filters leaves everything unchanged.
    CCombo* combo = comboKind == 4                     ? m_RatingCombo
                    : comboKind == 1                   ? m_AgeCombo
                    : comboKind == ComboProfession     ? m_ProfessionCombo
                    : comboKind == ComboProfessionDetail ? m_DetailCombo
                                                       : nullptr;
    if (!combo)
        return;
    if (value == 0)
        combo->ResetToDefault();
    else
        combo->SetChoice(value, text, true);
    // Clearing the detail filter also takes it out of the Tab cycle and the sentence, which both
    // go by whether it is shown.
    if (combo == m_DetailCombo && value == 0)
        m_DetailCombo->Hide();
}

bool CPanelPersonFilteredSearch::PersonRatingChanged()
{
    // A rating edit can alter the result only if the last person search was this one, as Search
    // records with 1, and it filtered by rating.
    if (LastPersonSearch != 1 || m_RatingCombo->Value() <= 0)
        return false;
    // Done even while the panel is hidden, so that a later search does not work from candidates
    // chosen by the old rating.
    m_Filter.InvalidateCandidates();
    if (IsShown())
        Search(true);
    return true;
}

void CPanelPersonFilteredSearch::SentenceFilters(std::map<int, SentenceFilter>& filters) const
{
    // Adds to the caller's map without clearing it, replacing an entry of the same kind. Combos at
    // 0 are left out, as is a hidden detail filter even if it still holds a value.
    for (CCombo* combo : {m_AgeCombo, m_ProfessionCombo, m_DetailCombo, m_RatingCombo}) {
        if (combo == m_DetailCombo && !combo->IsShown())
            continue;
        SentenceFilter f;
        f.m_Value = combo->Value();
        if (f.m_Value == 0)
            continue;
        f.m_Text = f.m_Entry = combo->m_Text;
        filters[combo->m_Kind] = f;
    }
}

std::vector<CCombo*> CPanelPersonFilteredSearch::FilterBoxes() const
{
    std::vector<CCombo*> boxes{m_RatingCombo, m_AgeCombo, m_ProfessionCombo};
    if (m_DetailCombo->IsShown())
        boxes.push_back(m_DetailCombo);
    return boxes;
}

// ---- The list as text ----------------------------------------------------------------

void CPanelPersonFilteredSearch::BuildPrintText(wxString& out) const
{
    const CGrid* grid = m_Grid;
    // Only the rows the grid may read now: the whole list may still fill.
    const int count = grid->AvailableRows();
    // Rating headings are wanted only for a rated list whose value is below 4: a value of 3 groups
    // the names, 4 leaves them as one list.
    const bool byRating = m_Filter.m_ListCode == kPersonListRated && m_Filter.m_ListValue < 4;
    out = BuildPersonListText(
        m_Sentence ? m_Sentence->m_Sentence : wxString(), count,
        [grid](int i) {
            // Ids of 0 or less, or past the table's end, give an empty name instead of reading
            // outside PersonTable.
            const int p = grid->RowIdAt(i);
            return p > 0 && p < PersonTable.GetSize() ? latin1::ToWx(col::Text(PersonTable[p])) : wxString();
        },
        [grid](int i) { return PersonRating(grid->RowIdAt(i)); }, byRating);
}

// Only opens the export frame. The list text is fetched through BuildPrintText later, when the
// user confirms there.
void CPanelPersonFilteredSearch::OnPrintList() { OpenPrintResults(PrintPersonList); }

void CPanelPersonFilteredSearch::OnButton(wxCommandEvent&) { OnPrintList(); }
