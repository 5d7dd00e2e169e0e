// The toolkit's folder dialog, answered with the folder the person meant.
//
// In GTK's folder chooser a path typed into its location field is completed
// as it is typed: a folder's name gets its "/" (shown selected), and Enter
// then completes the text to the folder's only subfolder and answers with
// that one, so that a folder holding a single subfolder could not be chosen
// by its typed name. When Enter in the field answers the dialog, the folder
// typed there (without the completion) is the answer.
#pragma once

#include <wx/string.h>

class wxWindow;

// Shows the dialog, modal, centred on the parent, starting in `start`: the
// chosen folder, "" when it was cancelled.
wxString ChooseFolder(wxWindow* parent, const wxString& message, const wxString& start);

// The folder that a location field's text names, with the folder it is
// typed in (its base) and the home folder: an absolute path as it is, "~"
// and "~/..." in the home folder, anything else below the base; "." and ".."
// taken out and no "/" at the end but the root's. "" when the text is empty.
wxString FolderOfLocationText(const wxString& text, const wxString& base, const wxString& home);
