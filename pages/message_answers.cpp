// The message frames' answers on the movie page and in the active video
// editor.
#include "pages/message_answers.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/textkeys.h"
#include "pages/media_frames.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "ui/frame.h"
#include "search/grid.h"
#include "ui/frame.h"
#include "ui/message_panel.h"

namespace {

void OnYes(int kind)
{
    CPanelMedia* editor = ActiveMediaEditor;
    switch (kind) {
    case 2:
        if (ItemPanel)
            ItemPanel->EndLoan();
        break;
    case 3:
        if (editor) {
            editor->UpdateOwnedRecord();
            editor->m_Frame->Close(false);
            SaveCollection();
        }
        break;
    case 4:
        if (editor) {
            editor->UpdateAllElements();
            editor->m_Frame->Close(false);
            SaveCollection();
        }
        break;
    case 5:
        if (editor) {
            // The editor lets go of the element only when the pack did.
            if (editor->UpdateElementRecord(0))
                editor->RemoveElementFromPack(5);
            SaveCollection();
        }
        break;
    case 6:
        if (editor)
            editor->RemoveElementFromPack(6);
        break;
    default:
        break;
    }
}

void OnNo()
{
    CPanelMedia* editor = ActiveMediaEditor;
    if (!editor)
        return;
    // Extract from the pack: the element becomes a single owned video, which
    // gets an editor of its own.
    if (!editor->UpdateElementRecord(1))
        return;
    SaveCollection();
    wxString title;
    const int movie = editor->m_ElementMovieRow;
    if (InRange(movie, MovieTable.GetSize())) {
        title = DisplayTitle(latin1::ToWx(col::Title(MovieTable[movie]))) + " (" +
                FormatNumberOrUnknown(col::Year(MovieTable[movie])) + ")";
    }
    const int video = editor->m_ExtractedVideoRow;
    editor->RemoveElementFromPack(7);
    if (video <= 0)
        return;
    // The message is gone by now (it closes before it answers): the new
    // editor is the window the user meets, in front and with the keyboard,
    // not behind the pack's editor that the message stood over.
    if (CFrame* frame = OpenMediaFrame(title, 2, video, 0)) {
        frame->Raise();
        frame->SetFocus();
    }
}

} // namespace

void ConnectMessageLinks()
{
    TheMessageLinks.m_Yes = OnYes;
    TheMessageLinks.m_No = OnNo;
    ConnectMediaEditorLinks();
}
