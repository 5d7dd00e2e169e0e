// The collection's calls into the windows, filled in once the main window
// exists: messages, the movie filter panel, the movie page and the editors.
#include "ui/collection_links.h"

#include "app/collection_seams.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/panel_item_filtered_search.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

// Points the collection's hooks at the windows, so that its code can show messages, read or rerun
// the movie filter, repaint the movie page and keep an open editor on its row. The hooks hold no
// window pointers: those for panels and editors look their global up when called, so a missing
// window gives -1 or does nothing.
void ConnectCollectionSeams()
{
    CollectionSeams& s = Seams();
    s.ShowMessageFrame = [](const wxString& title, int kind) { ShowMessage(title, kind); };
    // The first line stays apart and the rest is joined into one: "a\nb\nc\n" gives "a" and "b c".
    // Text without a line break leaves the second part empty.
    s.ShowSaveFailure = [](const wxString& title, const wxString& text) {
        wxString first = text.BeforeFirst('\n');
        wxString rest = text.AfterFirst('\n');
        rest.Replace("\n", " ");
        ShowMessageLines(title, first, rest.Trim().Trim(false));
    };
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
    s.ActiveEditorWindowId = [] { return ActiveMediaEditor ? ActiveMediaEditor->GetId() : -1; };
    s.OwnedVideoRowMoved = [](int from, int to) {
        // An editor open on the moved single video (list 2) follows it.
        c4_View& list = OpenEditorLists[2];
        // No break after a match, so each row with the old id is moved. The cast gives null when
        // the row's window is gone or is no CPanelMedia; the list row is still updated.
        for (int r = 0; r < list.GetSize(); ++r) {
            if (col::RowId(list[r]) != from)
                continue;
            col::RowId(list[r]) = to;
            if (auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(list[r]))))
                editor->m_Row = to;
        }
    };
}

void DisconnectCollectionSeams() { Seams() = CollectionSeams(); }
