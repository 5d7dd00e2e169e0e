// The picture contribution's window part: the real browser, clipboard and
// main window behind the contribution's effects.
#include "ui/picture_contribution.h"

#include "platform/platform.h"
#include "ui/frame.h"
#include "ui/message_panel.h"
#include "ui/picture.h"
#include "app/utf8.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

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

namespace {

// Iconizes the window once every one of the messages has closed: a message
// shown over a window that goes to the task bar goes with it, and would be
// found only when the window comes back.
void IconizeAfterMessages(wxTopLevelWindow& window, const std::vector<CFrame*>& messages)
{
    auto left = std::make_shared<size_t>(messages.size());
    const wxWeakRef<wxTopLevelWindow> target(&window);
    for (CFrame* message : messages)
        message->Bind(wxEVT_DESTROY, [message, left, target](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != message || --*left > 0)
                return;
            // After the closing message has given the window its keyboard back.
            if (wxTheApp)
                wxTheApp->CallAfter([target] {
                    if (target)
                        target->Iconize(true);
                });
        });
}

} // namespace

ContributionOutcome SearchPicturesOnWeb(wxTopLevelWindow& window, wxString& lastCharacterSearch)
{
    // The list is read, and a refused "contrib.txt" known, before the
    // window goes.
    const ContributionList list = ReadContributionList(ContributionListFolders());
    ContributionEffects effects;
    effects.m_OpenAddress = [](const wxString& address) { return Platform().OpenAddress(address); };
    effects.m_SetClipboardText = PutTextOnClipboard;
    bool iconize = false;
    effects.m_Iconize = [&iconize] { iconize = true; };
    ContributionOutcome outcome = ContributePicture(PictureContributionName, lastCharacterSearch, list, effects);
    // The picture clicked holds the mouse while the pointer is over it; a
    // message or the iconizing takes the pointer away without the motion
    // that would let it go.
    if (wxWindow* captured = wxWindow::GetCapture())
        if (wxGetTopLevelParent(captured) == &window)
            captured->ReleaseMouse();
    // What failed is shown over the window, which goes to the task bar once
    // the user has read it.
    std::vector<CFrame*> messages;
    auto tell = [&messages](CFrame* frame) {
        if (frame)
            messages.push_back(frame);
    };
    if (!list.m_Problem.empty())
        tell(ShowMessageLines("The picture searches could not be read", list.m_Path,
                              list.m_Problem + ": the built-in searches were opened"));
    if (outcome.m_BrowserFailed)
        tell(ShowMessageLines("The browser could not be started", "for the picture searches"));
    if (outcome.m_ClipboardFailed)
        tell(ShowMessageLines("The clipboard could not be opened", outcome.m_ClipboardText));
    if (iconize) {
        if (messages.empty())
            window.Iconize(true);
        else
            IconizeAfterMessages(window, messages);
    }
    return outcome;
}
