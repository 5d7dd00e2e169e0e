// CFrame, the top-level window of the program: the main window is one, and
// every other window is a secondary frame made from a FrameKind that hosts
// exactly one panel.
//
// Keys: on wxGTK the key events of a frame go to the child that GTK gave the
// focus, never to the frame itself, and a frame none of whose children take
// the focus gets no key events at all. Every CFrame therefore holds a key
// sink: a one-pixel child outside the client area, the frame's first child
// that takes the focus (GTK gives it the focus when the frame first gets the
// keyboard), focused again whenever the frame is activated or enabled, and
// never hidden, so that a
// click on a panel or a panel hidden while it held the focus cannot leave
// the frame without one. CKeyRouter, one application-level event filter,
// hands every key event of a window inside a CFrame (the sink or a panel a
// caller focused) to that frame, which passes the key code to its panel.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class CPanel;
class wxWindowDisabler;
enum class HostedPanel;

// FrameKind: the panel a secondary frame hosts.
enum FrameKind {
    FrameMediaEditor = 1,
    FrameMessage = 2,
    FrameNewLoan = 3,
    FrameSettings = 4,
    FrameScanHDD = 5,
    FrameUpdate = 7,
    FramePrintResults = 8, // and every kind not listed
};

// A top-level window hosting one panel (none for the main window). Every
// kind but the video editor disables all other top-level windows from its
// construction until it closes. The constructor does not show the frame: the
// caller does; the hosted panel sizes and places its frame.
class CFrame : public wxFrame {
public:
    // The main-window form: resizable, with the minimize and maximize boxes.
    CFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size);
    // The secondary form: a fixed-size frame with a close box, hosting the
    // panel of `kind` built from the three values.
    CFrame(wxWindow* parent, const wxString& title, int kind, int first, int second, int third);
    ~CFrame() override;

    // Takes the focus only while shown; GTK's focus goes to the key sink.
    void SetFocus() override;
    // Enabling the frame gives the sink GTK's focus again: GTK drops the
    // focus of a window made insensitive (another frame's disabler), and
    // gives it back to no one when the window is sensitive again.
    bool Enable(bool enable = true) override;
    // The child that holds GTK's focus for the frame's keys.
    wxWindow* KeySink() const { return m_KeySink; }

    virtual void OnChar(wxKeyEvent& event);
    virtual void OnKeyUp(wxKeyEvent& event);
    virtual void OnActivate(wxActivateEvent& event);
    virtual void OnClose(wxCloseEvent& event);

    int m_Kind = 0;
    wxWindow* m_Parent = nullptr;
    CPanel* m_Panel = nullptr;
    wxWindow* m_HostWindow = nullptr;      // kind 1: the plain window that parents the editor
    wxWindowDisabler* m_Disabler = nullptr; // every kind but 1, until closed
    // The window that was active when the dialog opened, or else its
    // parent's: it gets the keyboard back when the dialog closes, rather
    // than whichever window the window manager would pick (an open editor
    // above the main window).
    wxWeakRef<wxTopLevelWindow> m_ActiveBefore;
    int m_WindowWidth = 0;
    int m_WindowHeight = 0;
    bool m_Active = true;

protected:
    // An activated frame gives GTK's focus to its sink, now and once more
    // after the toolkit's own activation handling; a frame that handles its
    // activation itself calls it too.
    void TakeKeyboard();
    // A closing dialog activates the window that was active before it.
    void GiveKeyboardBack();
    // A frame disabled by an open dialog raises the dialog instead (true);
    // the dialog takes the activation, unless it is the update window alone
    // and the activation came with a click on this frame.
    bool PassActivationToDialog();
    // The shown dialogs that hold this frame disabled, and whether they are
    // the update window alone.
    std::vector<CFrame*> DialogsHoldingThis() const;
    static bool UpdateWindowAlone(const std::vector<CFrame*>& dialogs);
    // The main window's close asked by the window manager while a dialog
    // holds it disabled: it closes when that dialog is the update window
    // alone.
    void CloseUnderUpdateWindow();
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnMouseWheel(wxMouseEvent& event);

private:
    void OnCharEvent(wxKeyEvent& event) { OnChar(event); }
    void OnKeyUpEvent(wxKeyEvent& event) { OnKeyUp(event); }
    void OnActivateEvent(wxActivateEvent& event) { OnActivate(event); }
    void MakeKeySink();
    void OnCloseEvent(wxCloseEvent& event) { OnClose(event); }
    void ReleaseDisabler();

    wxWindow* m_KeySink = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Hands the key events (key down, character, key up) of every window inside
// a CFrame to that frame. Installed once by the application (and by the GUI
// tests); a key the frame does not handle goes on to its window as usual.
class CKeyRouter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override;
    static void Install();   // idempotent
    static void Uninstall();
};

// The wheel's target below the pointer, for the scrolled windows and the
// video editor, which come with their own controls: given the window under
// the pointer and the notches (positive away from the user), scrolls it and
// returns true, or returns false to let the wheel go. Empty: the wheel
// scrolls nothing.
extern std::function<bool(wxWindow* underPointer, int notches)> WheelScrollHook;
// The pop-up menu's share of the wheel while the menu is shown.
extern std::function<void(int notches)> MenuWheelHook;

// What a frame needs of the rooms above it: the panel of each hosted kind
// (the shell's frame_panels.cpp) and the video editor's share of its
// frame's activation (the pages). The main window's constructor fills it;
// empty, a secondary frame hosts no panel.
struct FrameLinks {
    // The panel for a frame of the hosted kind, built from the frame's three
    // values; a video editor's parent is the frame's m_HostWindow.
    std::function<CPanel*(CFrame& frame, HostedPanel hosted, int first, int second, int third)> m_MakePanel;
    // The video editor's frame was activated (true) or deactivated.
    std::function<void(CFrame& frame, bool active)> m_EditorActivated;
};
extern FrameLinks TheFrameLinks;
