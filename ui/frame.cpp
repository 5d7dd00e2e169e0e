// CFrame: top-level windows, their frame kinds and the key router.
#include "ui/frame.h"

#include "ui/bitmaps.h"
#include "ui/close_request.h"
#include "app/combo_values.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/shell_layout.h"
#include "ui/context_menu.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/panel.h"

#include <wx/app.h>
#include <wx/iconbndl.h>
#include <wx/utils.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

std::function<bool(wxWindow*, int)> WheelScrollHook;
std::function<void(int)> MenuWheelHook;
FrameLinks TheFrameLinks;

wxBEGIN_EVENT_TABLE(CFrame, wxFrame)
    EVT_ERASE_BACKGROUND(CFrame::OnEraseBackground)
    EVT_MOUSEWHEEL(CFrame::OnMouseWheel)
    EVT_CHAR(CFrame::OnCharEvent)
    EVT_KEY_UP(CFrame::OnKeyUpEvent)
    EVT_ACTIVATE(CFrame::OnActivateEvent)
    EVT_CLOSE(CFrame::OnCloseEvent)
wxEND_EVENT_TABLE()

CFrame::CFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, pos, size,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER,
              "frame"),
      m_Kind(0), m_Parent(parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetIcons(ProgramIcons());
    MakeKeySink();
    HearCloseWhileDisabled(this, [this] { CloseUnderUpdateWindow(); });
}

CFrame::CFrame(wxWindow* parent, const wxString& title, int kind, int first, int second, int third)
    // A frame with a parent stays above it (the window manager is told it
    // belongs to it): the dialogs disable the main window, and one the window
    // manager stacked below the maximized main window would leave the user
    // before a window that takes no input and no dialog in sight.
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | (parent ? wxFRAME_FLOAT_ON_PARENT : 0),
              "frame"),
      m_Kind(kind), m_Parent(parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetIcons(ProgramIcons());
    MakeKeySink();
    HostedPanel hosted = HostedPanelFor(kind);
    if (hosted == HostedPanel::MediaEditor) {
        m_HostWindow = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxDefaultSize, 0, "panel");
        if (TheFrameLinks.m_MakePanel)
            m_Panel = TheFrameLinks.m_MakePanel(*this, hosted, first, second, third);
        return;
    }
    for (wxWindow* top : wxTopLevelWindows) {
        auto* window = dynamic_cast<wxTopLevelWindow*>(top);
        if (window && window != this && window->IsShown() && window->IsActive()) {
            m_ActiveBefore = window;
            break;
        }
    }
    // A dialog that follows another one closed a moment ago (the scan window
    // after its folder chooser) finds no window active yet: the keyboard
    // then goes back to the window it was opened for.
    if (!m_ActiveBefore && parent)
        m_ActiveBefore = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent));
    // The disabler comes first so that the panel's own windows stay enabled.
    m_Disabler = new wxWindowDisabler(this);
    if (TheFrameLinks.m_MakePanel)
        m_Panel = TheFrameLinks.m_MakePanel(*this, hosted, first, second, third);
}

CFrame::~CFrame()
{
    // A frame destroyed without closing (the program ending) must still give
    // the other windows back.
    ReleaseDisabler();
}

void CFrame::ReleaseDisabler()
{
    delete m_Disabler;
    m_Disabler = nullptr;
}

namespace {

// The frame's key sink: focusable, never drawn (it lies outside the client
// area), and it passes every key on to the router by not handling it.
class CKeySink : public wxWindow {
public:
    explicit CKeySink(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxPoint(-20, -20), wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE, "keysink")
    {
    }
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

} // namespace

void CFrame::MakeKeySink()
{
    m_KeySink = new CKeySink(this);
}

void CFrame::SetFocus()
{
    if (!IsShown())
        return;
    if (m_KeySink)
        m_KeySink->SetFocus();
    else
        wxFrame::SetFocus();
}

std::vector<CFrame*> CFrame::DialogsHoldingThis() const
{
    std::vector<CFrame*> dialogs;
    for (wxWindow* top : wxTopLevelWindows) {
        CFrame* dialog = dynamic_cast<CFrame*>(top);
        if (dialog && dialog != this && dialog->m_Disabler && dialog->IsShown() && !dialog->IsBeingDeleted())
            dialogs.push_back(dialog);
    }
    return dialogs;
}

bool CFrame::PassActivationToDialog()
{
    if (IsEnabled())
        return false;
    const std::vector<CFrame*> dialogs = DialogsHoldingThis();
    if (dialogs.empty())
        return false;
    // Disabled by a dialog that is open: the dialog takes the activation, as
    // the window manager may have put this window over it.
    if (!UpdateWindowAlone(dialogs)) {
        dialogs.front()->Raise();
        return true;
    }
    // The update window alone does not hold the program, which the window
    // manager's close of this window ends (CloseUnderUpdateWindow). When the
    // person activated this window by a click on it, it stays the active one
    // under the update window, so that the close they give it next (Alt+F4)
    // is its own; any other activation (the window manager's at the start,
    // a key of its own) goes on to the update window. The click reaches the
    // program just after the activation: it is looked for once the events
    // that came with it have been handled.
    const unsigned before = LastUserInputTime();
    CallAfter([this, before] {
        if (IsEnabled() || !m_Active)
            return;
        const std::vector<CFrame*> holding = DialogsHoldingThis();
        if (holding.empty())
            return;
        if (UpdateWindowAlone(holding) && LastUserInputTime() != before)
            RaiseWithoutActivating(holding.front());
        else
            holding.front()->Raise();
    });
    return true;
}

bool CFrame::UpdateWindowAlone(const std::vector<CFrame*>& dialogs)
{
    return !dialogs.empty() && std::all_of(dialogs.begin(), dialogs.end(),
                                           [](const CFrame* dialog) { return dialog->m_Kind == FrameUpdate; });
}

void CFrame::TakeKeyboard()
{
    if (PassActivationToDialog())
        return;
    SetFocus();
}

bool CFrame::Enable(bool enable)
{
    const bool changed = wxFrame::Enable(enable);
    if (enable && m_KeySink && IsShown())
        m_KeySink->SetFocus();
    return changed;
}


void CFrame::OnChar(wxKeyEvent& event)
{
    if (!m_Panel)
        return;
    // The toolkit gives a character beyond ISO 8859-1 no key code, only its
    // character: handed on as such, or it would be lost unseen.
    const wxChar character = event.GetUnicodeKey();
    const bool wide = character != WXK_NONE && static_cast<unsigned>(character) >= 256;
    m_Panel->OnChar(wide ? TypedCharacterKey(static_cast<unsigned>(character)) : event.GetKeyCode());
}

void CFrame::OnKeyUp(wxKeyEvent& event)
{
    if (m_Panel)
        m_Panel->OnKeyUp(event.GetKeyCode());
}

void CFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!IsShown())
        return;
    bool active = event.GetActive();
    m_Active = active;
    HideContextMenu();
    HidePictureZoom();
    EndActiveComboEdit();
    if (m_Panel)
        m_Panel->Enable(active);
    if (m_Kind == FrameMediaEditor && TheFrameLinks.m_EditorActivated)
        TheFrameLinks.m_EditorActivated(*this, active);
    if (active)
        TakeKeyboard();
}

void CFrame::OnClose(wxCloseEvent& event)
{
    EndActiveComboEdit();
    if (m_Kind == FrameMediaEditor) {
        if (m_Panel) {
            int id = m_Panel->GetId();
            for (c4_View& list : OpenEditorLists) {
                for (int r = list.GetSize() - 1; r >= 0; --r)
                    if (col::WindowId(list[r]) == id)
                        list.RemoveAt(r, 1);
            }
        }
        // Destroying the host deletes the editor at once, which stops
        // being ActiveMediaEditor.
        if (m_HostWindow) {
            m_HostWindow->Destroy();
            m_HostWindow = nullptr;
            m_Panel = nullptr;
        }
    } else if (m_Kind != 0) {
        ReleaseDisabler();
        GiveKeyboardBack();
    }
    if (m_Kind != 0) {
        CFrameMainBase* main = MainFrame.load();
        if (main && (main->m_InstallOnExit || main->m_RestartOnExit))
            main->Close(false);
    }
    event.Skip(); // the toolkit destroys the frame
}

void CFrame::CloseUnderUpdateWindow()
{
    // The update window stops what it runs as the program ends; any other
    // dialog holds the main window until it has its answer.
    if (UpdateWindowAlone(DialogsHoldingThis()))
        Close(false);
}

void CFrame::GiveKeyboardBack()
{
    wxTopLevelWindow* before = m_ActiveBefore.get();
    m_ActiveBefore = nullptr;
    if (!before || !before->IsShown() || before->IsBeingDeleted() || !before->IsEnabled())
        return;
    // Asked now, before this frame goes: the window manager then has
    // another window active when it unmaps this one, and picks none itself.
    before->Raise();
}

void CFrame::OnMouseWheel(wxMouseEvent& event)
{
    int delta = event.GetWheelDelta() ? event.GetWheelDelta() : 120;
    int notches = event.GetWheelRotation() / delta;
    if (ContextMenu && ContextMenu->IsShown()) {
        if (MenuWheelHook)
            MenuWheelHook(notches);
        return;
    }
    HidePictureZoom();
    wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition());
    if (under && WheelScrollHook)
        WheelScrollHook(under, notches);
}

// ---- Key routing -----------------------------------------------------------

namespace {
CKeyRouter* TheKeyRouter = nullptr;
}

int CKeyRouter::FilterEvent(wxEvent& event)
{
    wxEventType type = event.GetEventType();
    bool key = type == wxEVT_KEY_DOWN || type == wxEVT_CHAR || type == wxEVT_KEY_UP;
    if (!key && type != wxEVT_MOUSEWHEEL)
        return wxEventFilter::Event_Skip;
    wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!target)
        return wxEventFilter::Event_Skip;
    CFrame* frame = dynamic_cast<CFrame*>(wxGetTopLevelParent(target));
    if (!frame || frame == target)
        return wxEventFilter::Event_Skip;
    bool handled;
    if (key) {
        wxKeyEvent copy(static_cast<wxKeyEvent&>(event));
        copy.SetEventObject(frame);
        copy.SetId(frame->GetId());
        handled = frame->GetEventHandler()->ProcessEvent(copy);
    } else {
        wxMouseEvent copy(static_cast<wxMouseEvent&>(event));
        copy.SetEventObject(frame);
        copy.SetId(frame->GetId());
        handled = frame->GetEventHandler()->ProcessEvent(copy);
    }
    return handled ? wxEventFilter::Event_Processed : wxEventFilter::Event_Skip;
}

void CKeyRouter::Install()
{
    if (TheKeyRouter)
        return;
    TheKeyRouter = new CKeyRouter;
    wxEvtHandler::AddFilter(TheKeyRouter);
}

void CKeyRouter::Uninstall()
{
    if (!TheKeyRouter)
        return;
    wxEvtHandler::RemoveFilter(TheKeyRouter);
    delete TheKeyRouter;
    TheKeyRouter = nullptr;
}
