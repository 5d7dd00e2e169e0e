// What choosing a row of the pop-up menu does, kind by kind, and what the
// menu reads of the windows above it (the sort boxes, the filter panel).
// This is the one file of the menu that reaches the pages and the searches;
// what they do not offer yet goes through TheMenuLinks.
#include "shell/menu_actions.h"

#include "ui/context_menu.h"

#include "app/collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "ui/frame.h"
#include "ui/folder_dialog.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "pages/media_frames.h"

#include <wx/utils.h>

namespace {

CGrid* SortedGrid(int kind)
{
    return kind == MenuCastOrder ? CastGrid : kind == MenuFilmographyOrder ? FilmographyGrid : MovieFilterGrid;
}

COrderedBy* SortBox(int kind)
{
    CGrid* grid = SortedGrid(kind);
    return grid && grid->m_Controls ? grid->m_Controls->m_OrderBox : nullptr;
}

void RunSortRow(int kind, int code)
{
    if (COrderedBy* box = SortBox(kind))
        box->SetOrder(code);
    if (kind == MenuCastOrder) {
        if (TheMenuLinks.m_OrderCast)
            TheMenuLinks.m_OrderCast();
        ResetGrid(CastGrid);
    } else if (kind == MenuFilmographyOrder) {
        if (TheMenuLinks.m_FillPersonPage)
            TheMenuLinks.m_FillPersonPage();
        ResetGrid(FilmographyGrid);
    } else if (ItemFilteredSearchPanel) {
        ItemFilteredSearchPanel->Search(true);
    }
}

void SetMovieFilter(int comboKind, int value, const wxString& text)
{
    if (TheMenuLinks.m_SetMovieFilter)
        TheMenuLinks.m_SetMovieFilter(comboKind, value, text);
}

// "Rated", "Owned", "Playable", "Loaned", "Wished", "Ordered" (rows 1 to 6).
void RunMovieSearchRow(int row)
{
    if (row == 0) {
        if (ItemStringSearchPanel)
            ItemStringSearchPanel->StartSearch('\n');
        return;
    }
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    if (!panel)
        return;
    // Every filter back to "any" first; then the row's own values.
    panel->ResetFilters();
    if (row == 1)
        SetMovieFilter(5, 2, "rated");
    if (row == 3)
        SetMovieFilter(56, UserMediaTypeTable.GetSize(), "{ video file }");
    switch (row) {
    case 2:
    case 3: panel->SetStatusFilter(StatusOwned, "owned", true); break;
    case 4: panel->SetStatusFilter(StatusLoaned, "loaned", true); break;
    case 5: panel->SetStatusFilter(StatusWished, "wished", true); break;
    case 6: panel->SetStatusFilter(StatusOrdered, "ordered", true); break;
    default: break;
    }
    panel->Search(true);
}

void RunPersonSearchRow(int row)
{
    if (row == 0) {
        if (PersonStringSearchPanel)
            PersonStringSearchPanel->StartSearch('\n');
        return;
    }
    if (TheMenuLinks.m_SetPersonFilter) {
        // "rated" is entry 1 of the person rating list (2 is "positively
        // rated"), unlike the movie list, which starts with "not rated".
        TheMenuLinks.m_SetPersonFilter(4, 1, "rated");
        TheMenuLinks.m_SetPersonFilter(1, 0, wxString());
        TheMenuLinks.m_SetPersonFilter(2, 0, wxString());
        TheMenuLinks.m_SetPersonFilter(3, 0, wxString());
    }
    if (PersonFilteredSearchPanel)
        PersonFilteredSearchPanel->Search(true);
}

void ShowFrame(const wxString& title, int kind)
{
    CFrame* frame = new CFrame(MainFrame.load(), title, kind, 0, 0, 0);
    frame->Show();
}

wxString ChooseScanFolder(const wxString& start)
{
    if (TheMenuLinks.m_ChooseScanFolder)
        return TheMenuLinks.m_ChooseScanFolder(start);
    return ChooseFolder(MainFrame.load(), "Please locate the folder you want to scan.", start);
}

void RunToolRow(int row)
{
    switch (row) {
    case 0: ShowMessage("Here's how to add an owned video", 12); break;
    case 1: {
        ActiveMediaEditor = nullptr;
        const wxString folder = ChooseScanFolder(LastScanFolder);
        if (folder.empty())
            return;
        if (folder != LastScanFolder) {
            // The setting is stored whether or not its line exists yet.
            LastScanFolder = folder;
            wxString message;
            if (!WriteTextSetting("scan", folder, &message) && !message.empty())
                ShowMessageLines("Message", message);
        }
        ShowFrame("Scan preview ? or real scan ?", FrameScanHDD);
        break;
    }
    case 2: ShowFrame("Checking for updates", FrameUpdate); break;
    case 3: ShowFrame("Settings", FrameSettings); break;
    case 4:
        if (CFrameMainBase* main = MainFrame.load())
            main->Close(false);
        break;
    default: break;
    }
}

void OpenWebPage(const wxString& path)
{
    wxString site = WebSiteAddress;
    while (site.EndsWith("/"))
        site.RemoveLast();
    const wxString address = site + path;
    if (TheMenuLinks.m_OpenWebPage)
        TheMenuLinks.m_OpenWebPage(address);
    else
        wxLaunchDefaultBrowser(address, wxBROWSER_NEW_WINDOW);
}

void RunHelpRow(int row)
{
    switch (row) {
    case 1: ShowMessage("Here's how to add an owned video", 12); break;
    case 6: ShowMessage("Reelkeeping Files", 9); break;
    case 7: ShowMessage("Automatic Backups", 10); break;
    default:
        if (*HelpPage(row))
            OpenWebPage(HelpPage(row));
        break;
    }
}

void RunAddVideoRow(CContextMenu& menu, int row)
{
    if (row == 0 || !OpenAddFromExistingMenu(menu))
        OpenItemVideo();
}

void RunVideoRow(const CContextMenu& menu, int kind, int row)
{
    const MenuItem& item = menu.m_Items[row];
    const int extra = CurrentSeriesId != 0 ? -1 : 0;
    const wxString title = ItemPanel ? ItemPanel->TitleLine() : wxString();
    if (row < menu.m_FirstPackRow) {
        const int mode = kind == MenuOwnedVideos ? 2 : kind == MenuExistingVideos ? 0 : 9;
        OpenMediaFrame(title, mode, item.m_RecordId, extra);
        return;
    }
    int heading = row - 1;
    while (heading >= 0 && menu.m_Items[heading].m_State != MenuItemHeading)
        --heading;
    if (heading < 0)
        return;
    const MenuItem& pack = menu.m_Items[heading];
    const int mode = kind == MenuOwnedVideos ? 3 : kind == MenuExistingVideos ? 1 : 10;
    OpenMediaFrame(pack.m_Text, mode, item.m_RecordId, pack.m_RecordId);
}

} // namespace

bool OpenAddFromExistingMenu(CContextMenu& menu)
{
    const int entries = TheMenuLinks.m_ExistingVideoEntries ? TheMenuLinks.m_ExistingVideoEntries() : 0;
    if (entries == 0)
        return false;
    const wxPoint pointer = wxGetMousePosition();
    menu.m_Kind = MenuAddFromExisting;
    if (TheMenuLinks.m_SingleExistingVideo && TheMenuLinks.m_SingleExistingVideo()) {
        // The one existing video is taken without a menu.
        menu.Popup(pointer.x, pointer.y, true);
        menu.m_Selection = menu.m_RowCount - 1;
        menu.RunSelectedRow();
        return true;
    }
    menu.Popup(pointer.x, pointer.y);
    return true;
}

void RunMenuRow(CContextMenu& menu, int kind, int row)
{
    if (row < 0 || row >= static_cast<int>(menu.m_Items.size()))
        return;
    switch (kind) {
    case MenuCastOrder:
    case MenuFilmographyOrder:
    case MenuResultsOrder: RunSortRow(kind, menu.m_Items[row].m_Code); break;
    case MenuMovieSearch: RunMovieSearchRow(row); break;
    case MenuPersonSearch: RunPersonSearchRow(row); break;
    case MenuTools: RunToolRow(row); break;
    case MenuHelp: RunHelpRow(row); break;
    case MenuMoreFilters:
        if (TheMenuLinks.m_AddFilter)
            TheMenuLinks.m_AddFilter(menu.m_Items[row].m_Text);
        break;
    case MenuLessFilters:
        if (TheMenuLinks.m_RemoveFilter)
            TheMenuLinks.m_RemoveFilter(menu.m_Items[row].m_Text);
        break;
    case MenuAddVideo: RunAddVideoRow(menu, row); break;
    case MenuVideoFiles:
        if (row == 0) {
            if (TheMenuLinks.m_AssociateVideoFile)
                TheMenuLinks.m_AssociateVideoFile();
        } else if (TheMenuLinks.m_PlayVideo) {
            TheMenuLinks.m_PlayVideo(menu.m_Items[row].m_Text, menu.m_Items[row].m_MediaType);
        }
        break;
    default: RunVideoRow(menu, kind, row); break;
    }
}

void ConnectMenuActions()
{
    TheMenuActions.m_RunRow = RunMenuRow;
    TheMenuActions.m_SortBoxOrder = [](int kind, int& code, wxString& text) {
        COrderedBy* box = SortBox(kind);
        if (!box)
            return false;
        code = box->m_SortOrder;
        text = box->m_Label;
        return true;
    };
}
