// The video editors' frames.
#include "pages/media_frames.h"

#include "app/schema.h"
#include "app/settings.h"
#include "app/shell_layout.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/grid.h"
#include "ui/frame.h"

#include <wx/toplevel.h>
#include <wx/window.h>

// Keeps one editor window per entry of the open-editor lists and ties the grids to those windows.
// ChooseEditorList turns a request into a list and a key: a row with that key leads to the
// existing window, otherwise a new frame is shown and listed. The activation handler sets
// ActiveMediaEditor, and ConnectMediaEditorLinks hands grids the functions they call.
CFrame* OpenMediaFrame(const wxString& title, int mode, int row, int pack)
{
    EditorListChoice choice = ChooseEditorList(mode, row, pack, CurrentMovie);
    c4_View& list = OpenEditorLists[choice.list];
    for (int r = 0; r < list.GetSize(); ++r) {
        if (col::RowId(list[r]) != choice.key)
            continue;
        if (wxWindow* editor = wxWindow::FindWindowById(col::WindowId(list[r]))) {
            if (wxWindow* top = wxGetTopLevelParent(editor)) {
                top->Raise();
                top->SetFocus();
                return dynamic_cast<CFrame*>(top);
            }
        }
        // The key is listed but its window was not found: no second editor is opened, so callers
        // must accept a null frame.
        return nullptr;
    }
    CFrame* frame = new CFrame(nullptr, title, FrameMediaEditor, mode, row, pack);
    frame->Show();
    c4_Row entry;
    // The panel's id is stored, not the frame's, which is why the search above climbs to the
    // top-level parent.
    col::WindowId(entry) = frame->m_Panel->GetId();
    col::RowId(entry) = choice.key;
    list.Add(entry);
    return frame;
}

void OpenItemVideo()
{
    wxString title = ItemPanel ? ItemPanel->TitleLine() : wxString();
    OpenMediaFrame(title, 7, 0, CurrentSeriesId != 0 ? -1 : 0);
}

// Deactivation leaves ActiveMediaEditor set, so a message's answer can still reach the editor
// after the focus has moved.
void MediaEditorActivated(CFrame& frame, bool active)
{
    auto* editor = dynamic_cast<CPanelMedia*>(frame.m_Panel);
    if (active) {
        ActiveMediaEditor = editor;
    } else if (ActiveMediaEditor && ActiveMediaEditor->m_ShowsPackElements && ActiveMediaEditor->m_ElementGrid) {
        ActiveMediaEditor->m_ElementGrid->m_HoverCell = -999;
    }
    // The pack band's separator follows the frame's activation.
    if (editor && editor->m_ShowsPackElements)
        editor->Refresh(false);
}

void ConnectMediaEditorLinks()
{
    TheGridEditorLinks.m_OpenMediaFrame = [](const wxString& title, int mode, int row, int pack) {
        OpenMediaFrame(title, mode, row, pack);
    };
    TheGridEditorLinks.m_TitleLine = [] { return ItemPanel ? ItemPanel->TitleLine() : wxString(); };
    TheGridEditorLinks.m_RefuseElementMove = [](CGrid& grid) {
        auto* editor = dynamic_cast<CPanelMedia*>(grid.m_Owner);
        // CheckLanguages runs only for an editor in an editing mode.
        return editor && ModeIsEditing(editor->m_Mode) && editor->CheckLanguages();
    };
    TheGridEditorLinks.m_ElementChosen = [](CGrid& grid, int s) {
        auto* editor = dynamic_cast<CPanelMedia*>(grid.m_Owner);
        return editor && editor->ElementChosen(s);
    };
}
