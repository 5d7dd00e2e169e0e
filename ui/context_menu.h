// CContextMenu, the program's one owner-drawn pop-up menu. Until the menu's
// rows are built it is a hidden pop-up window that the tabs and keys can
// already show and hide.
#pragma once

#include <wx/popupwin.h>

class CContextMenu : public wxPopupWindow {
public:
    explicit CContextMenu(wxWindow* owner) : wxPopupWindow(owner) {}

    // Fills the menu for m_Kind and shows it at the screen position.
    void Popup(int screenX, int screenY, bool runWithoutShowing = false) {}

    int m_Kind = 0; // MenuKind
};
