// The title and name search panels' shared half.
#include "search/string_search_panel.h"

#include "app/settings.h"
#include "search/page_links.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_person_filtered_search.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "search/search_globals.h"

#include <algorithm>

// Runs a title or name search panel, with its box, suggestion list and result grid, as one unit.
// StartSearch resets the box and the grid and passes the typed character to the list, then lays
// the panel out or has Activate bring it into view. Activate takes the place of the filter twin or
// of a page and makes this panel's parts the active ones; the destructor withdraws them. The twin,
// the page, the half and the grid settings all follow from m_ListsMovies.
CStringSearchPanel::CStringSearchPanel(CFrame* frame, int x, int y, int width, int height, bool listsMovies)
    : CSearchPanelBase(frame, x, y, width, height, listsMovies), m_ListsMovies(listsMovies)
{
    m_Input = new CInput(this, listsMovies);
    m_Input->Move(10, 32);
    m_Popdown = new CInputPopdown(this, m_Input, listsMovies);
    m_Popdown->Hide();
    (listsMovies ? TitleSearchPopdown : NameSearchPopdown) = m_Popdown;
}

CStringSearchPanel::~CStringSearchPanel()
{
    if (ActiveSearchInput == m_Input)
        ActiveSearchInput = nullptr;
    if (ActiveSearchPopdown == m_Popdown)
        ActiveSearchPopdown = nullptr;
}

// Disabling the box is what stops the caret; Activate enables it again.
void CStringSearchPanel::StopCaretTimer()
{
    if (m_Input)
        m_Input->Enable(false);
}

void CStringSearchPanel::Layout(bool full)
{
    const int w = m_Width;
    if (full)
        m_Grid->m_Selection = -1;
    m_Input->m_Width = w - 20;
    m_Input->SetSize(10, 32, std::max(1, w - 20), 22);
    m_Popdown->m_AvailableWidth = w - 20;
    // A hidden list only takes over the new available width. StartSearch therefore has to show the
    // list before it lays the panel out.
    if (m_Popdown->IsShown())
        m_Popdown->Layout(full);
    // The sentence, the bar and the grid at (10, 157), h - 190 high.
    LayoutResults(157);
    m_Input->Refresh(false);
    Refresh(false);
}

void CStringSearchPanel::Activate()
{
    m_Input->Enable(true);
    CPanel* twin = m_ListsMovies ? static_cast<CPanel*>(ItemFilteredSearchPanel)
                                 : static_cast<CPanel*>(PersonFilteredSearchPanel);
    // The page covered is of the other kind: a movie search takes the left slot, where the person
    // page stands, and a name search the right slot.
    CPanel* page = m_ListsMovies ? PersonPage() : ItemPage();
    if (twin && twin->IsShown()) {
        TakePlaceOf(twin);
    } else if (page) {
        // Whenever the twin is not shown the page stands in this place,
        // even while hidden (the slot's first search at start).
        TakePlaceOf(page);
        if (PageCoveredBySearch) {
            // The other half's search gives its page back.
            const auto& restore = m_ListsMovies ? ThePageLinks.m_RestoreItemPanel : ThePageLinks.m_RestorePersonPanel;
            if (restore)
                restore();
        } else {
            PageCoveredBySearch = true;
            CGrid* beside = m_ListsMovies ? CastGrid : FilmographyGrid;
            CPanel* visible = m_ListsMovies ? ItemPage() : PersonPage();
            if (beside) {
                beside->m_Highlight = false;
                beside->SelectItem(-1);
            }
            if (visible)
                visible->Refresh(false);
        }
    }
    // This has to follow TakePlaceOf, which has just set the position of the replaced panel.
    if (!m_ListsMovies) {
        // The name search keeps to the right half.
        if (CFrameMainBase* main = MainFrame.load())
            Move(main->m_ClientWidth - main->m_PanelWidth - 10, 26);
    }
    ActiveSearchInput = m_Input;
    ActiveSearchPopdown = m_Popdown;
    MakeKeyboardList(m_Grid);
    ActiveResultSentence = m_Sentence;
    m_Grid->m_SelectedItem = m_ListsMovies ? CurrentMovie : CurrentPerson;
    Layout(true);
    Show();
    // The keys keep coming to the main window when the panel that held
    // GTK's focus was hidden for this one.
    wxWindow* focus = FindFocus();
    if (!focus || !focus->IsShownOnScreen())
        SetFocus();
}

void CStringSearchPanel::StartSearch(int c)
{
    // Drawing is held back until Thaw at the end, so the steps between show as one change. A
    // return added in between would leave the panel frozen.
    Freeze();
    (m_ListsMovies ? LastMovieSearch : LastPersonSearch) = 0;
    m_Grid->m_FirstRow = 0;
    m_Input->ClearTexts();
    m_Input->Show();
    m_Grid->TakeSettings(GridSettings[m_ListsMovies ? GridSettingsSet::ItemString : GridSettingsSet::PersonString]);
    m_Grid->m_Selection = -1;
    m_Grid->ShowAll();
    const bool typed = c != '\n';
    if (typed) {
        m_Popdown->StartSearch(wxUniChar(static_cast<unsigned>(c)));
        m_Popdown->Show();
    } else {
        m_Popdown->ClearSuggestions();
    }
    // Activate ends in Layout(true) itself, so either way the panel is laid out in full once.
    if (IsShown())
        Layout(true);
    else
        Activate();
    if (m_Sentence)
        m_Sentence->Update();
    if (typed)
        m_Popdown->ShowSuggestions(wxString(wxUniChar(static_cast<unsigned>(c))));
    m_Input->Redraw();
    Thaw();
}
