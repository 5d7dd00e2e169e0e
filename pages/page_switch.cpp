// The page switches of the main window's two slots, and the searches' seam
// to the pages.
#include "pages/page_switch.h"

#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/page_links.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "ui/globals.h"
#include "ui/panel.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

// Swaps pages and searches in the two slots and moves the keyboard's list between the cast and the
// filmography. A restore gives the page its slot's size, hides the search that covered it and
// shows the page. A focus call points CurrentList at its own grid, then deals with the opposite
// page: restored when PageCoveredBySearch is set, its highlight toggled off when not. So focusing
// one page is what brings the other back. CurrentMovie and CurrentPerson carry the selections
// across.
void RestoreItemPanel()
{
    ActiveSearchInput = nullptr;
    CPanel* replaced = PersonStringSearchPanel->IsShown() ? static_cast<CPanel*>(PersonStringSearchPanel)
                                                           : static_cast<CPanel*>(PersonFilteredSearchPanel);
    if (TakeSlotSize(ItemPanel, replaced)) {
        ItemPanel->LayoutPicture();
        ItemPanel->LayoutMedias();
    }
    if (replaced == PersonStringSearchPanel)
        PersonStringSearchPanel->StopCaretTimer();
    replaced->Hide();
    CastGrid->SelectItem(CurrentPerson);
    ItemPanel->Show();
}

bool FitCoveredPersonPage()
{
    if (!PersonPanel || PersonPanel->IsShown())
        return false;
    // A search that is not shown gives no size to copy, so with neither movie search up the result
    // is false and the page keeps its size.
    const CPanel* cover = nullptr;
    if (ItemStringSearchPanel && ItemStringSearchPanel->IsShown())
        cover = ItemStringSearchPanel;
    else if (ItemFilteredSearchPanel && ItemFilteredSearchPanel->IsShown())
        cover = ItemFilteredSearchPanel;
    return cover && TakeSlotSize(PersonPanel, cover);
}

void RestorePersonPanel()
{
    ActiveSearchInput = nullptr;
    // Kept in a local because Hide below makes IsShown false, and the choice is needed again
    // afterwards for the list mode.
    bool stringSearch = ItemStringSearchPanel->IsShown();
    CPanel* replaced = stringSearch ? static_cast<CPanel*>(ItemStringSearchPanel)
                                    : static_cast<CPanel*>(ItemFilteredSearchPanel);
    if (TakeSlotSize(PersonPanel, replaced)) {
        PersonPanel->UpdateLayout();
        PersonPanel->LayoutGrid();
    }
    if (stringSearch)
        ItemStringSearchPanel->StopCaretTimer();
    replaced->Hide();
    if (!stringSearch && MovieListMode != -1) {
        // The list tabs lose their look of the current list.
        MovieListMode = -1;
        RedrawListTabs();
    }
    // A page without a title has not been filled yet and needs the whole person; a filled one just
    // moves its selection to the current movie.
    if (!PersonPanel->HasTitle())
        PersonPanel->ShowPerson(CurrentPerson);
    else
        FilmographyGrid->SelectItem(CurrentMovie);
    PersonPanel->Show();
}

namespace {
void ClearHighlight(CGrid* grid, wxWindow* page)
{
    // The grid's call flips the highlight, so without this test an unlit grid would light up.
    if (!grid->m_Highlight)
        return;
    grid->ToggleAndRefresh();
    page->Refresh();
}
} // namespace

void FocusItemPanel()
{
    // Expects the cast to be unlit on entry: the toggle at the end lights it, and a second call in
    // a row would put it out again.
    CurrentList = CastGrid;
    if (PageCoveredBySearch) {
        RestorePersonPanel();
        PageCoveredBySearch = false;
        // The search cleared only the grid beside it: the restored page's
        // grid still shows the highlight it had when the search covered it,
        // and two highlighted page grids would stop clicks from moving the
        // keyboard's list.
        ClearHighlight(FilmographyGrid, PersonPanel);
    } else {
        FilmographyGrid->ToggleAndRefresh();
        PersonPanel->RefreshBorder();
    }
    CastGrid->ToggleAndRefresh();
    CastGrid->SelectItem(CurrentPerson);
    ItemPanel->RefreshBorder();
}

void FocusPersonPanel()
{
    CurrentList = FilmographyGrid;
    if (PageCoveredBySearch) {
        RestoreItemPanel();
        PageCoveredBySearch = false;
        ClearHighlight(CastGrid, ItemPanel);
    } else {
        CastGrid->ToggleAndRefresh();
        ItemPanel->RefreshBorder();
    }
    // Mirror of the cast's case: this toggle lights the filmography, after the cast's highlight
    // was put out in either branch.
    FilmographyGrid->ToggleAndRefresh();
    FilmographyGrid->SelectItem(CurrentMovie);
    PersonPanel->RefreshBorder();
}

void RefreshPageHeaders()
{
    if (ItemPanel)
        ItemPanel->SetHeaderItem();
    if (PersonPanel && PersonPanel->HasTitle())
        PersonPanel->SetHeaderItem();
}

void ConnectSearchPageLinks()
{
    PageLinks& l = ThePageLinks;
    l.m_ItemPage = []() -> CPanel* { return ItemPanel; };
    l.m_PersonPage = []() -> CPanel* { return PersonPanel; };
    l.m_ShowMovie = [](int movieRow) {
        if (ItemPanel)
            ItemPanel->ShowMovie(movieRow);
        else
            CurrentMovie = movieRow;
    };
    l.m_ShowPerson = [](int personRow) {
        if (PersonPanel) {
            // A covered page is shown next, most often: it lays out once.
            FitCoveredPersonPage();
            PersonPanel->ShowPerson(personRow);
        } else {
            CurrentPerson = personRow;
        }
    };
    l.m_RestoreItemPanel = RestoreItemPanel;
    l.m_RestorePersonPanel = RestorePersonPanel;
    l.m_FocusItemPanel = FocusItemPanel;
    l.m_FocusPersonPanel = FocusPersonPanel;
    l.m_LayoutMedias = [] {
        if (ItemPanel)
            ItemPanel->LayoutMedias();
    };
    l.m_TitleLine = [] { return ItemPanel ? ItemPanel->TitleLine() : wxString(); };
}
