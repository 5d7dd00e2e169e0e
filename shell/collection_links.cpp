// The collection's calls into the windows, filled in once the main window
// exists: messages, the movie filter panel, the movie page and the editors.
#include "shell/collection_links.h"

#include "app/collection_seams.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

#include "shell/app.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void ShowChangedMovies(const std::vector<int>& movies)
{
    if (movies.empty())
        return;
    // The movie page as after a store of the video editor: its boxes, header
    // and icons built again from the record.
    if (ItemPanel && std::find(movies.begin(), movies.end(), CurrentMovie) != movies.end())
        ItemPanel->ShowMovie(CurrentMovie);
    // The cells of the movie grids, whose marks and underlines are read from
    // the records as they are drawn; those of the open pack editors too.
    for (CGrid* grid : {TitleSearchGrid, FilmographyGrid})
        if (grid && grid->AvailableRows() > 0)
            grid->RedrawAll();
    for (int list : {1, 3}) {
        c4_View& editors = OpenEditorLists[list];
        for (int r = 0; r < editors.GetSize(); ++r) {
            auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(editors[r])));
            if (editor && editor->m_ElementGrid && editor->m_ElementGrid->AvailableRows() > 0)
                editor->m_ElementGrid->RedrawAll();
        }
    }
    // The movie filter's list: what it holds may have changed with the
    // ownership (a status, a media type, the owned list); it is searched
    // again when it shows, else its cells are drawn again.
    if (ItemFilteredSearchPanel) {
        CPanelItemFilteredSearch& panel = *ItemFilteredSearchPanel;
        panel.m_Filter.InvalidateCandidates();
        const bool filtered = panel.m_StatusValue != StatusAny || panel.m_OtherFilterCount > 0 || MovieListMode > 0;
        if (filtered && panel.IsShown()) {
            panel.Search(true);
            return;
        }
    }
    if (MovieFilterGrid && MovieFilterGrid->AvailableRows() > 0)
        MovieFilterGrid->RedrawAll();
}

void ConnectCollectionSeams()
{
    CollectionSeams& s = Seams();
    s.ShowMessageFrame = [](const wxString& title, int kind) { ShowMessage(title, kind); };
    // The whole text, wrapped: the file and the reason are its point.
    s.ShowSaveFailure = [](const wxString& title, const wxString& text) { ShowMessageLines(title, text); };
    s.MovieFilterStatus = [] { return ItemFilteredSearchPanel ? ItemFilteredSearchPanel->m_StatusValue : -1; };
    s.RerunMovieFilter = [] {
        if (ItemFilteredSearchPanel)
            ItemFilteredSearchPanel->Search(true);
    };
    auto refreshMovie = [](int movieRow) {
        if (ItemPanel && movieRow == CurrentMovie)
            ItemPanel->Refresh();
    };
    s.OwnedStateChanged = [refreshMovie](int movieRow, bool) { refreshMovie(movieRow); };
    s.OwnedVideosChanged = refreshMovie;
    s.VideoFileIconChanged = refreshMovie;
    s.MoviesChanged = ShowChangedMovies;
    s.ActiveEditorWindowId = [] { return ActiveMediaEditor ? ActiveMediaEditor->GetId() : -1; };
    s.OwnedVideoRowMoved = [](int from, int to) {
        // An editor open on the moved single video (list 2) follows it; the
        // records have re-pointed its content and the list already.
        c4_View& list = OpenEditorLists[2];
        for (int r = 0; r < list.GetSize(); ++r) {
            if (col::RowId(list[r]) == from)
                col::RowId(list[r]) = to;
            if (col::RowId(list[r]) != to)
                continue;
            if (auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(list[r]))))
                editor->Refresh();
        }
    };
    // The pack editors' contents follow moved rows in the records; their
    // windows are redrawn.
    auto refreshPackEditors = [](int, int) {
        c4_View& list = OpenEditorLists[3];
        for (int r = 0; r < list.GetSize(); ++r)
            if (auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(list[r]))))
                editor->Refresh();
    };
    s.PackElementRowMoved = refreshPackEditors;
    s.PackRowMoved = refreshPackEditors;
    s.ShowCollectionDamage = [](const wxString& title, const wxString& text) { ShowMessageLines(title, text); };
}

void DisconnectCollectionSeams() { Seams() = CollectionSeams(); }

bool AskContinueWithWorkingCopy(const wxString& text)
{
    const char* where = std::getenv("REELKEEPER_MESSAGES");
    if ((where && std::strcmp(where, "stderr") == 0) || !wxTheApp) {
        std::fprintf(stderr, "Message: %s\n(answered: open the reelkeeping, keep the working copy)\n",
                     static_cast<const char*>(text.utf8_str()));
        std::fflush(stderr);
        return false;
    }
    RegisterProgramFonts(); // a message box reads the font configuration
    // The toolkit leaves a message dialog titled with its default caption
    // ("Message") without a title: the question gets one of its own. Enter
    // goes on with the working copy: that puts the change into the
    // collection (after a backup of the file), where the other answer leaves
    // it only in a copy set aside.
    wxMessageDialog dialog(nullptr, text, "Working copy of an earlier session",
                           wxYES_NO | wxYES_DEFAULT | wxCENTRE | wxICON_QUESTION);
    dialog.SetYesNoLabels("Continue with the working copy", "Open the reelkeeping");
    return dialog.ShowModal() == wxID_YES;
}
