// The picture contribution on the desktop: the browser, the clipboard and
// the main window for the rules of ui/picture_contribution_logic.h.
#pragma once

#include "ui/picture_contribution_logic.h"

class wxTopLevelWindow;

// The whole step for PictureContributionName: opens its picture searches in
// the browser, puts its cleaned file name on the clipboard and iconizes the
// window; what failed (an unreadable "contrib.txt", a browser that did not
// start, a clipboard that would not open) is shown in a message over the
// window, which is iconized once the message has closed.
// `lastCharacterSearch` is the window's memory of the last character.
ContributionOutcome SearchPicturesOnWeb(wxTopLevelWindow& window, wxString& lastCharacterSearch);

// Replaces the clipboard's content by the text; false when the clipboard
// could not be opened.
bool PutTextOnClipboard(const wxString& text);
