// The video editors' frames: opening or raising an editor, and the editor's
// share of its frame's activation (the seam TheFrameLinks of ui/frame.h).
#pragma once

#include <wx/string.h>

class CFrame;

// Opens or raises the video editor for (mode, row, pack); see ChooseEditorList.
// Its frame, nullptr when a listed editor's window is gone.
CFrame* OpenMediaFrame(const wxString& title, int mode, int row, int pack);
// The "add from scratch" editor of the shown movie.
void OpenItemVideo();

// The editor of an activated frame becomes ActiveMediaEditor; a deactivated
// one forgets the element under the pointer.
void MediaEditorActivated(CFrame& frame, bool active);

// Fills TheGridEditorLinks (search/grid.h): a click on an offer's video part
// opens its editor, and a pack-element grid steers its editor.
void ConnectMediaEditorLinks();
