// The picture contribution's window part: the real browser, clipboard and
// main window behind the contribution's effects.
#include "ui/picture_contribution.h"

#include "platform/platform.h"
#include "ui/message_panel.h"
#include "ui/picture.h"
#include "app/utf8.h"

#include <wx/clipbrd.h>
#include <wx/toplevel.h>

bool PutTextOnClipboard(const wxString& text)
{
    // The clipboard carries UTF-8: text that cannot be encoded would raise
    // the toolkit's assertion instead.
    if (!utf8::IsEncodable(text))
        return false;
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

ContributionOutcome SearchPicturesOnWeb(wxTopLevelWindow& window, wxString& lastCharacterSearch)
{
    const ContributionList list = ReadContributionList(ContributionListFolders());
    ContributionEffects effects;
    effects.m_OpenAddress = [](const wxString& address) { return Platform().OpenAddress(address); };
    effects.m_SetClipboardText = PutTextOnClipboard;
    // The window is iconized after any message has gone up, so that the
    // user finds the message on coming back.
    bool iconize = false;
    effects.m_Iconize = [&iconize] { iconize = true; };
    ContributionOutcome outcome = ContributePicture(PictureContributionName, lastCharacterSearch, list, effects);
    // The picture clicked holds the mouse while the pointer is over it; a
    // message or the iconizing takes the pointer away without the motion
    // that would let it go.
    if (wxWindow* captured = wxWindow::GetCapture())
        if (wxGetTopLevelParent(captured) == &window)
            captured->ReleaseMouse();
    if (!list.m_Problem.empty())
        ShowMessageLines("The picture searches could not be read", list.m_Path,
                         list.m_Problem + ": the built-in searches were opened");
    if (outcome.m_BrowserFailed)
        ShowMessageLines("The browser could not be started", "for the picture searches");
    if (outcome.m_ClipboardFailed)
        ShowMessageLines("The clipboard could not be opened", outcome.m_ClipboardText);
    if (iconize)
        window.Iconize(true);
    return outcome;
}
