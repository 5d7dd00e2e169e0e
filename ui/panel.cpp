// CPanel and the page switching of the main window's slots.
#include "ui/panel.h"

#include "app/bitmaps.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "ui/button.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/globals.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/pen.h>

wxBEGIN_EVENT_TABLE(CPanel, wxPanel)
    EVT_ERASE_BACKGROUND(CPanel::OnEraseEvent)
    EVT_LEFT_DOWN(CPanel::OnMouseDownEvent)
    EVT_RIGHT_DOWN(CPanel::OnMouseDownEvent)
wxEND_EVENT_TABLE()

CPanel::CPanel(CFrame* frame, int x, int y, int width, int height)
    : wxPanel(frame, wxID_ANY, wxPoint(x, y), wxSize(width, height), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Frame(frame), m_Width(width), m_Height(height)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CPanel::CPanel(wxWindow* parent, CFrame* frame, int id)
    : wxPanel(parent, id, wxPoint(-5000, -5000), wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Frame(frame), m_Parent(parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CPanel::OnMouseDown(wxMouseEvent& event)
{
    event.Skip();
    EndActiveComboEdit();
    if (CurrentScrollRequest != -1)
        return;
    if (this == ItemPanel && CastGrid && !CastGrid->m_Highlight)
        FocusItemPanel();
    else if (this == PersonPanel && FilmographyGrid && !FilmographyGrid->m_Highlight)
        FocusPersonPanel();
}

void CPanel::DrawBorder(wxDC& dc)
{
    const int w = m_Width;
    const int h = m_Height;
    dc.SetPen(wxPen(wxColour(255, 121, 121), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, w, 0);
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.DrawLine(0, 0, 0, h);
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.SetPen(wxPen(wxColour(255, 85, 85), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(1, 1, w - 2, 1);
    dc.DrawLine(1, h - 2, w - 1, h - 2);
    dc.DrawLine(1, 1, 1, h - 1);
    dc.DrawLine(w - 2, 1, w - 2, h - 1);
    dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(2, 2, w - 2, 2);
    dc.DrawLine(2, h - 3, w - 2, h - 3);
    dc.DrawLine(2, 2, 2, h - 2);
    dc.DrawLine(w - 3, 2, w - 3, h - 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void TileBackground(wxDC& dc, const wxBitmap& tile, int width, int height)
{
    if (!tile.IsOk() || BackgroundTileWidth <= 0 || BackgroundTileHeight <= 0)
        return;
    for (int x = 0; x < width; x += BackgroundTileWidth)
        for (int y = 0; y < height; y += BackgroundTileHeight)
            dc.DrawBitmap(tile, x, y, false);
}

bool TakeSlotSize(CPanel* page, const CPanel* replaced)
{
    // The slot may have moved (the right one follows the window's width)
    // while the page was hidden.
    page->Move(replaced->GetPosition());
    if (page->m_Width == replaced->m_Width && page->m_Height == replaced->m_Height)
        return false;
    page->m_Width = replaced->m_Width;
    page->m_Height = replaced->m_Height;
    page->SetSize(page->m_Width, page->m_Height);
    return true;
}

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

void RestorePersonPanel()
{
    ActiveSearchInput = nullptr;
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
    if (!PersonPanel->HasTitle())
        PersonPanel->ShowPerson(CurrentPerson);
    else
        FilmographyGrid->SelectItem(CurrentMovie);
    PersonPanel->Show();
}

namespace {
void ClearHighlight(CGrid* grid, wxWindow* page)
{
    if (!grid->m_Highlight)
        return;
    grid->ToggleAndRefresh();
    page->Refresh();
}
} // namespace

void FocusItemPanel()
{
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
        PersonPanel->Refresh();
    }
    CastGrid->ToggleAndRefresh();
    CastGrid->SelectItem(CurrentPerson);
    ItemPanel->Refresh();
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
        ItemPanel->Refresh();
    }
    FilmographyGrid->ToggleAndRefresh();
    FilmographyGrid->SelectItem(CurrentMovie);
    PersonPanel->Refresh();
}

void HideContextMenu()
{
    if (!ContextMenu || !ContextMenu->IsShown())
        return;
    HidePictureZoom();
    if (ContextMenu->HasCapture())
        ContextMenu->ReleaseMouse();
    ContextMenu->Hide();
    if (wxTheApp && wxTheApp->Pending())
        wxTheApp->Yield(true);
}

void RefreshPageHeaders()
{
    if (ItemPanel)
        ItemPanel->SetHeaderItem();
    if (PersonPanel && PersonPanel->HasTitle())
        PersonPanel->SetHeaderItem();
}
