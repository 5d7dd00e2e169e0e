// CPanelItemFilteredSearch, the movie filter panel: its filter combos and
// buttons, the layout, the search with the grid it rebinds, paint, and the
// pop-up menu's links into it.
#include "search/panel_item_filtered_search.h"
#include "search/page_links.h"
#include "search/panel_print_results.h"

#include "app/combo_values.h"
#include "app/schema.h"
#include "app/settings.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/panel_item_string_search.h"
#include "search/print_text.h"
#include "ui/button.h"
#include "ui/combo_popdown.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "search/search_globals.h"
#include "ui/mouse_capture.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include <algorithm>

// Runs the movie filter search from the panel's combos and shows the result in its grid. A changed
// combo leads through ComboChanged to Search, which reads the combos into MovieFilterValues, runs
// m_Filter, binds the found rows and then refreshes layout, sentence and tabs. m_Shown decides
// which optional filters take part in layout, values and sentence. SetFilter, SetStatusFilter and
// ResetFilters do not call Search themselves, so a caller that wants new results has to see that
// one runs.
wxBEGIN_EVENT_TABLE(CPanelItemFilteredSearch, CSearchPanelBase)
    EVT_PAINT(CPanelItemFilteredSearch::OnPaint)
    EVT_BUTTON(ButtonConfirm, CPanelItemFilteredSearch::OnMoreFilters)
    EVT_BUTTON(ButtonCancel, CPanelItemFilteredSearch::OnLessFilters)
    EVT_BUTTON(ButtonThird, CPanelItemFilteredSearch::OnPrintList)
wxEND_EVENT_TABLE()

namespace {

// The value of a combo as the search reads it: 0 for "any" (or a combo the
// panel does not have).
int ValueOf(const CCombo* combo) { return combo ? std::max(0, combo->Value()) : 0; }

// The fixed filters' places in m_FixedCombos.
enum FixedFilter { FixedStatus = 0, FixedRating, FixedGenre, FixedYear, FixedCountry, FixedMediaType };

} // namespace

CPanelItemFilteredSearch::CPanelItemFilteredSearch(CFrame* frame, int x, int y, int width, int height)
    : CSearchPanelBase(frame, x, y, width, height, true)
{
    MovieFilterGrid = m_Grid;
    m_Heading = "Movie Encyclopedia";
    {
        wxClientDC dc(this);
        dc.SetFont(ProgramFont(10, true));
        m_VideosWidth = dc.GetTextExtent("videos").GetWidth();
        m_MoviesWidth = dc.GetTextExtent("movies").GetWidth();
    }
    MakeResults(ControlsMovieSearch, true, false);
    for (int i = 0; i < kFixedFilterCount; ++i) {
        CCombo* combo = new CCombo(this, FixedFilters[static_cast<size_t>(i)].m_Kind);
        combo->m_Light = true;
        m_FixedCombos[static_cast<size_t>(i)] = combo;
    }
    m_MoreFilters = new CButton(this, ButtonConfirm, "More Filters", false);
    m_LessFilters = new CButton(this, ButtonCancel, "Less Filters", false);
    m_PrintList = new CButton(this, ButtonThird, "Print List", false);
    for (CButton* b : {m_MoreFilters, m_LessFilters, m_PrintList})
        b->m_OverPopDown = true;
    m_LessFilters->Hide();
    SyncStatus();
}

// ---- Showing and laying out ----------------------------------------------------

void CPanelItemFilteredSearch::Activate()
{
    // The slot holds the title search or, whenever that is not shown, the
    // person page: at start the page is hidden but still this panel's place,
    // so the search covers it and a click on the cast brings it back.
    CPanel* shown = nullptr;
    if (ItemStringSearchPanel && ItemStringSearchPanel->IsShown())
        shown = ItemStringSearchPanel;
    else
        shown = PersonPage();
    // Both pointers can be null and so compare equal, which is why shown is tested as well.
    if (shown == ItemStringSearchPanel && shown)
        ItemStringSearchPanel->StopCaretTimer();
    TakePlaceOf(shown);
    if (shown == PersonPage() && shown) {
        // If the page is already marked as covered, the page switch runs; otherwise this search
        // becomes the one covering it, and the cast grid loses its highlight and selection.
        if (PageCoveredBySearch) {
            if (ThePageLinks.m_RestoreItemPanel)
                ThePageLinks.m_RestoreItemPanel();
        } else {
            PageCoveredBySearch = true;
            CastGrid->m_Highlight = false;
            CastGrid->SelectItem(-1);
            if (CPanel* page = ItemPage())
                page->Refresh();
        }
    }
    // The shared state turns to this panel before it is laid out and shown. A null
    // ActiveSearchInput keeps the sentence from counting in the words of a text search.
    MakeKeyboardList(MovieFilterGrid);
    MovieFilterGrid->m_SelectedItem = CurrentMovie;
    ActiveResultSentence = m_Sentence;
    ActiveSearchInput = nullptr;
    Layout(true);
    Show();
}

// LayOutFilterPanel needs the button widths and the shown filters to compute the places. A shown
// optional filter gets its combo made here if it has none yet; one never made needs no hiding.
void CPanelItemFilteredSearch::Layout(bool clearSelection)
{
    if (clearSelection)
        m_Grid->m_Selection = -1;
    FilterButtonWidths widths;
    widths.m_More = m_MoreFilters->m_Width;
    widths.m_Less = m_LessFilters->m_Width;
    widths.m_Print = m_PrintList->m_Width;
    m_Places = LayOutFilterPanel(m_Width, m_Height, m_Shown, widths);
    for (size_t i = 0; i < m_FixedCombos.size(); ++i) {
        const wxRect& r = m_Places.m_Fixed[i];
        m_FixedCombos[i]->Place(r.x, r.y, r.width);
    }
    for (size_t i = 0; i < m_OptionalCombos.size(); ++i) {
        if (m_Shown.IsShown(static_cast<int>(i))) {
            CCombo* combo = OptionalCombo(i);
            const wxRect& r = m_Places.m_Optional[i];
            combo->Place(r.x, r.y, r.width);
            combo->Show();
        } else if (m_OptionalCombos[i]) {
            m_OptionalCombos[i]->Hide();
        }
    }
    m_MoreFilters->Show(m_Shown.MoreFiltersShown());
    m_LessFilters->Show(m_Shown.LessFiltersShown());
    m_MoreFilters->Move(m_Places.m_MoreFilters);
    m_LessFilters->Move(m_Places.m_LessFilters);
    m_PrintList->Move(m_Places.m_PrintList);
    LayoutResults(m_Places.m_Grid.y);
    Refresh(false);
}

// ---- The filters ---------------------------------------------------------------

CCombo* CPanelItemFilteredSearch::OptionalCombo(size_t i) const
{
    // The reference lets a const method store the new combo in m_OptionalCombos, so each is made
    // once, on first use. It starts hidden because Layout is what places and shows it. Code that
    // merely reads values uses m_OptionalCombos directly and takes null as "any", which avoids
    // making windows.
    CCombo*& combo = m_OptionalCombos[i];
    if (!combo) {
        combo = new CCombo(const_cast<CPanelItemFilteredSearch*>(this), OptionalFilters[i].m_Kind);
        // The colour filter is the seventh of the light ones.
        combo->m_Light = i == 0;
        combo->Hide();
    }
    return combo;
}

// Asking for an optional kind makes its combo even when that filter is not shown. Null means the
// panel has no filter of that kind.
CCombo* CPanelItemFilteredSearch::FilterCombo(int kind) const
{
    for (CCombo* combo : m_FixedCombos)
        if (combo && combo->m_Kind == kind)
            return combo;
    for (size_t i = 0; i < m_OptionalCombos.size(); ++i)
        if (OptionalFilters[i].m_Kind == kind)
            return OptionalCombo(i);
    return nullptr;
}

// Copies the status combo into the three status fields. Whatever changes that combo must call this
// afterwards, or the fields go on describing the old choice. Value 0 gives an empty text, not the
// combo's caption.
void CPanelItemFilteredSearch::SyncStatus()
{
    const CCombo* status = m_FixedCombos[FixedStatus];
    m_StatusValue = ValueOf(status);
    m_StatusText = m_StatusValue ? status->m_Text : wxString();
    m_StatusHighlighted = status->m_Highlighted;
}

// Returns the combos to their defaults but leaves the optional filters shown.
void CPanelItemFilteredSearch::ResetFilters()
{
    // The active combo may belong to another panel, so the pointers are compared, not just the
    // kinds.
    if (ActiveCombo && FilterCombo(ActiveCombo->m_Kind) == ActiveCombo)
        ActiveCombo->EndEdit();
    for (CCombo* combo : m_FixedCombos)
        combo->ResetToDefault();
    for (CCombo* combo : m_OptionalCombos)
        if (combo) // one not made yet holds its default
            combo->ResetToDefault();
    m_OtherFilterCount = 0;
    SyncStatus();
}

// The "any" status without a text falls back to the combo's default caption; other pairs are taken
// as given.
void CPanelItemFilteredSearch::SetStatusFilter(int value, const wxString& text, bool highlighted)
{
    CCombo* status = m_FixedCombos[FixedStatus];
    if (value == StatusAny && text.empty())
        status->SetChoice(0, status->m_DefaultText, highlighted);
    else
        status->SetChoice(value, text, highlighted);
    SyncStatus();
}

// Value 0 means "any" and ignores the text. A value set on an optional filter that is not shown
// stays in its combo but is left out of FilterValues until the filter is added.
bool CPanelItemFilteredSearch::SetFilter(int kind, int value, const wxString& text)
{
    CCombo* combo = FilterCombo(kind);
    if (!combo)
        return false;
    if (value == 0)
        combo->ResetToDefault();
    else
        combo->SetChoice(value, text, true);
    SyncStatus();
    return true;
}

// False when m_Shown does not take the label. A row still at "any" narrows nothing, so laying out
// is enough.
bool CPanelItemFilteredSearch::AddFilter(const wxString& label)
{
    if (!m_Shown.Add(label))
        return false;
    Layout(false);
    if (MovieListMode == 2)
        Refresh(false); // the headings move with the rows
    return true;
}

// The label must be in the table and currently shown. The edit ends before Layout hides the combo.
// A combo that held a choice is reset and the search run again, as the results were narrowed by
// it; one at "any" leaves them valid.
bool CPanelItemFilteredSearch::RemoveFilter(const wxString& label)
{
    const int i = OptionalFilterIndex(label);
    if (i < 0 || !m_Shown.Remove(label))
        return false;
    CCombo* combo = OptionalCombo(static_cast<size_t>(i));
    if (ActiveCombo == combo)
        combo->EndEdit();
    Layout(false);
    if (ValueOf(combo) != 0) {
        combo->ResetToDefault();
        Search(true);
    }
    if (MovieListMode == 2)
        Refresh(false);
    return true;
}

// Combos not made yet count as 0. The :: reaches the free function, which this method's name would
// otherwise hide.
int CPanelItemFilteredSearch::FilterSummary() const
{
    std::array<int, kFixedFilterCount> fixed{};
    std::array<int, kOptionalFilterCount> optional{};
    for (size_t i = 0; i < fixed.size(); ++i)
        fixed[i] = ValueOf(m_FixedCombos[i]);
    for (size_t i = 0; i < optional.size(); ++i)
        optional[i] = ValueOf(m_OptionalCombos[i]);
    return ::FilterSummary(fixed, optional, m_Shown);
}

// Fields of unset combos keep their default, "any". The years are counted back from the base year:
// with 2026, entry 1 is 2026 and entry 3 is 2024.
MovieFilterValues CPanelItemFilteredSearch::FilterValues() const
{
    MovieFilterValues v;
    // The year entries are read with the year their lists were built from.
    v.m_CurrentYear = CCombo::ListBaseYear();
    v.m_Status = ValueOf(m_FixedCombos[FixedStatus]);
    v.m_Rating = ValueOf(m_FixedCombos[FixedRating]);
    v.m_Genre = ValueOf(m_FixedCombos[FixedGenre]);
    v.m_Year = ValueOf(m_FixedCombos[FixedYear]);
    v.m_Country = ValueOf(m_FixedCombos[FixedCountry]);
    const CCombo* media = m_FixedCombos[FixedMediaType];
    if (ValueOf(media) != 0) {
        // "{ video file }" is known by its caption, not by its value.
        v.m_VideoFile = media->m_Text == VideoFileEntryText;
        v.m_MediaType = ValueOf(media);
    }
    // Going by m_Shown keeps a removed filter from narrowing the search. A combo not made yet
    // gives 0 and is skipped before its kind is read.
    for (int i : m_Shown.Order()) {
        const CCombo* combo = m_OptionalCombos[static_cast<size_t>(i)];
        const int value = ValueOf(combo);
        if (value == 0)
            continue;
        switch (combo->m_Kind) {
        case 8: v.m_MovieOrSeries = value; break;
        case 9: v.m_BwOrColor = value; break;
        case 10: v.m_SilentOrTalkie = value; break;
        case 11: v.m_Packed = value; break;
        case 12: v.m_Mpaa = value; break;
        case 13: v.m_RunningTime = value; break;
        case 14: v.m_ReleaseDate = value; break;
        case 51: v.m_Image = value; break;
        case 52: v.m_Sound = value; break;
        case 54: v.m_Genre2 = value; break;
        case 57: v.m_Language = value; break;
        case 58: v.m_Subtitle = value; break;
        case 59: v.m_Detail = value; break;
        case 60: v.m_Studio = value; break;
        case 61: v.m_Edition = value; break;
        case ComboLocationFilter: v.m_Location = combo->m_Text; break;
        default: break;
        }
    }
    if (m_Grid->m_Controls && m_Grid->m_Controls->m_OrderBox)
        v.m_SortOrder = m_Grid->m_Controls->m_OrderBox->m_SortOrder;
    return v;
}

std::vector<CCombo*> CPanelItemFilteredSearch::CycleBoxes() const
{
    std::vector<CCombo*> boxes(m_FixedCombos.begin(), m_FixedCombos.end());
    for (int i : m_Shown.Order())
        boxes.push_back(OptionalCombo(static_cast<size_t>(i)));
    return boxes;
}

// Holds the set filters, keyed by combo kind. Search uses the map's size as the number of filters
// in force, so two combos of one kind would be counted once.
std::map<int, SentenceFilter> CPanelItemFilteredSearch::SentenceFilters() const
{
    std::map<int, SentenceFilter> filters;
    auto add = [&filters](const CCombo* combo) {
        const int value = ValueOf(combo);
        if (value == 0)
            return;
        SentenceFilter f;
        f.m_Value = value;
        f.m_Text = f.m_Entry = combo->m_Text;
        filters[combo->m_Kind] = f;
    };
    for (const CCombo* combo : m_FixedCombos)
        add(combo);
    for (int i : m_Shown.Order())
        add(m_OptionalCombos[static_cast<size_t>(i)]);
    return filters;
}

bool CPanelItemFilteredSearch::RatingFilterSet() const { return ValueOf(m_FixedCombos[FixedRating]) != 0; }

// The pointer test ignores a combo of the same kind that is not this panel's own; a hidden panel
// does not search.
void CPanelItemFilteredSearch::ComboChanged(CCombo& combo)
{
    if (IsShown() && FilterCombo(combo.m_Kind) == &combo)
        Search(true);
}

// ---- The search ----------------------------------------------------------------

void CPanelItemFilteredSearch::Search(bool force)
{
    // Freeze must be matched by the Thaw at the end, so no return may come in between. Without
    // force, m_Filter may reuse its last candidate list.
    Freeze();
    LastMovieSearch = 1;
    if (m_Controls && m_Controls->m_OrderBox)
        m_Controls->m_OrderBox->UpdateLabel();
    SyncStatus();
    const MovieFilterValues values = FilterValues();
    const int mode = FilterSummary();
    // With status, year and one shown optional filter set, the map holds three, less one for the
    // status: 2. SyncStatus must have run before this.
    m_OtherFilterCount = static_cast<int>(SentenceFilters().size()) - (m_StatusValue != 0 ? 1 : 0);
    static const char* const headings[] = {"Movie Encyclopedia", "Owned Videos", "Existing Videos"};
    m_Heading = mode >= 0 ? headings[mode] : "Movie Search";
    CGrid* grid = MovieFilterGrid;
    // Comes before the run because a result that is the whole list is not bound below; the grid
    // then keeps what ShowAll gave it.
    grid->ShowAll();
    if (force)
        m_Filter.InvalidateCandidates();
    m_Filter.Run(values);
    if (m_Filter.VideosMode()) {
        // Offers: one column of rows with their prices.
        GridSettingsEntry offers;
        offers.m_Size = GridSettings.m_PriceSize;
        offers.m_Columns = 1;
        offers.m_Style = 1;
        grid->TakeSettings(offers);
        grid->m_VideosMode = true;
    } else {
        grid->TakeSettings(GridSettings[GridSettingsSet::ItemFiltered]);
        grid->m_VideosMode = false;
    }
    // Back to the first row.
    grid->m_FirstRow = 0;
    grid->m_PixelOffset = 0;
    grid->m_DrawnFirstRow = -999;
    if (!m_Filter.m_FoundIsWholeList) {
        const std::vector<int>& found = m_Filter.m_Found;
        c4_View rows;
        rows.SetSize(static_cast<int>(found.size()));
        for (size_t i = 0; i < found.size(); ++i)
            col::RowId(rows[static_cast<int>(i)]) = found[i];
        grid->BindRows(rows, rows.GetSize());
    }
    m_VideoCount = m_Filter.VideosMode() ? m_Filter.m_ShownVideoCount : 0;
    // Compares with the mode of the previous search, so MovieListMode must not be updated before
    // this point.
    if (mode != MovieListMode)
        grid->m_Selection = -1;
    // An empty result hides the grid and its bar, and lets go of the mouse.
    const bool rows = grid->m_RowCount > 0;
    if (!rows)
        GiveMouseBack(grid);
    grid->Show(rows);
    if (m_Controls) {
        m_Controls->Show(rows);
        if (m_Controls->m_OrderBox)
            m_Controls->m_OrderBox->Show(!m_Filter.VideosMode());
    }
    // A hidden panel goes through Activate, which also clears the selection; a visible one keeps
    // it.
    if (!IsShown())
        Activate();
    else
        Layout(false);
    // Update reads the grid's row count and m_VideoCount, so it has to follow both.
    if (m_Sentence)
        m_Sentence->Update();
    if (mode != MovieListMode) {
        MovieListMode = mode;
        RedrawListTabs();
    }
    Refresh(false);
    Thaw();
}

// The list as text, as the export panel writes it.
void CPanelItemFilteredSearch::BuildPrintText(wxString& out) const { out = MovieFilterListText(); }

// ---- Paint and buttons ----------------------------------------------------------

void CPanelItemFilteredSearch::OnPaint(wxPaintEvent&)
{
    if (UpdateOnlyUnderChild(*this))
        return;
    wxPaintDC dc(this);
    Draw(dc);
    // The videos mode's headings over the grid's two columns.
    const CCombo* status = m_FixedCombos[FixedStatus];
    // Statuses above StatusOrdered are the ones that list offers; with no rows there are no
    // columns to head.
    if (ValueOf(status) > StatusOrdered && status->IsShown() && m_Grid->m_RowCount > 0) {
        dc.SetFont(ProgramFont(10, true));
        dc.SetTextForeground(wxColour(48, 48, 58));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const int y = m_Places.m_HeadingY + TextTopShift(dc); // on Tahoma's baseline (see TextTopShift)
        // Each word is centred by taking off its own width: with PriceColumnX 300, m_Width 700 and
        // both words 40 wide, they start at 140 and 490.
        dc.DrawText("videos", (PriceColumnX - m_VideosWidth) / 2 + 10, y);
        dc.DrawText("movies", (m_Width + PriceColumnX + 20 - m_MoviesWidth) / 2, y);
    }
}

namespace {

// The menu of the optional filters to add or remove, at the pointer.
void PopUpFilterMenu(int kind)
{
    if (!ContextMenu)
        return;
    const wxPoint p = wxGetMousePosition();
    ContextMenu->m_Kind = kind;
    ContextMenu->Popup(p.x, p.y);
}

} // namespace

void CPanelItemFilteredSearch::OnMoreFilters(wxCommandEvent&) { PopUpFilterMenu(MenuMoreFilters); }

void CPanelItemFilteredSearch::OnLessFilters(wxCommandEvent&)
{
    // A single shown filter leaves nothing to choose, so it goes without a menu. Order() holds
    // OptionalFilters rows, hence the lookup of the label.
    if (m_Shown.Count() == 1)
        RemoveFilter(OptionalFilters[static_cast<size_t>(m_Shown.Order()[0])].m_Label);
    else
        PopUpFilterMenu(MenuLessFilters);
}

void CPanelItemFilteredSearch::OnPrintList(wxCommandEvent&) { OpenPrintResults(PrintMovieList); }

// ---- The pop-up menu's links ------------------------------------------------------

void ConnectMovieFilterMenuLinks()
{
    // The links capture nothing and look up ItemFilteredSearchPanel at each call, so they can be
    // connected before the panel exists; until then they do nothing or return an empty list.
    MenuLinks& links = TheMenuLinks;
    links.m_SetMovieFilter = [](int kind, int value, const wxString& text) {
        if (ItemFilteredSearchPanel)
            ItemFilteredSearchPanel->SetFilter(kind, value, text);
    };
    links.m_AddFilter = [](const wxString& label) {
        if (ItemFilteredSearchPanel)
            ItemFilteredSearchPanel->AddFilter(label);
    };
    links.m_RemoveFilter = [](const wxString& label) {
        if (ItemFilteredSearchPanel)
            ItemFilteredSearchPanel->RemoveFilter(label);
    };
    links.m_OptionalFilters = [](bool shown) {
        if (!ItemFilteredSearchPanel)
            return std::vector<wxString>();
        const ShownFilters& s = ItemFilteredSearchPanel->m_Shown;
        return shown ? s.ShownLabels() : s.HiddenLabels();
    };
}
