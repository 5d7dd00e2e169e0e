// CButton, the program's only push button: the main window's tabs, the
// dialog panels' buttons, the shop buttons and the small plus and minus
// picture buttons, all drawn by the program itself.
#pragma once

#include "app/settings.h"

#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class wxMouseEvent;
class wxPaintEvent;
class wxDC;

// Window ids of the buttons (ButtonId): 0 to 2 list tabs, 3 to 6 menu tabs
// (the menu-tab look holds up to 9), 10 to 99 face buttons (10 confirm,
// 11 cancel, 12, 13), 100 to 199 plus buttons, 200 and above minus buttons.
enum ButtonId {
    ButtonTabEncyclopedia = 0,
    ButtonTabOwned = 1,
    ButtonTabExisting = 2,
    ButtonTabMovieSearch = 3,
    ButtonTabPersonSearch = 4,
    ButtonTabTools = 5,
    ButtonTabHelp = 6,
    ButtonConfirm = 10,
    ButtonCancel = 11,
    ButtonThird = 12,
    ButtonFourth = 13,
    ButtonFirstPlus = 100,
    ButtonFirstMinus = 200,
};

enum ButtonState {
    ButtonNormal = 0,
    ButtonPressed = 1,
    ButtonHover = 2,
    ButtonDisabled = 3,
};

// The look a button id selects.
enum class ButtonLook { ListTab, MenuTab, Face, Plus, Minus };
ButtonLook LookOfButton(int id);

// Layout and state rules, kept apart from painting so that tests reach them
// without a window.
namespace buttonrules {
constexpr int Height = 20;
constexpr int ShopWidth = 199;
constexpr int PictureSize = 16;
// Width of a text button from its caption's measured width.
int Width(int id, int captionWidth, bool hasSecondCaption);
// Point size of a text button's font: 10 for the list tabs, else 8.
int FontPoints(int id);
// x positions of the face tiles across a face button of width w.
std::vector<int> FaceTileXs(int width);
// Whether a list tab's caption is red (else blue).
bool ListTabIsRed(int id, int state, int movieListMode, int hoveredListTab);
} // namespace buttonrules

// A push button drawn on built-in bitmaps. It never takes the focus and never
// disables its toolkit window: a disabled button (state 3) still gets mouse
// events and ignores them. A click goes to the parent, synchronously, as a
// wxEVT_BUTTON command event whose id is m_Id; the tabs act on button down
// instead (list tabs preset the movie filter panel, menu tabs pop up the menu).
class CButton : public wxWindow {
public:
    // Text form: default position, height 20, width from the caption; a
    // non-empty second caption gives the 199-pixel shop layout.
    CButton(wxWindow* parent, int id, const wxString& caption, bool bold,
            const wxString& secondCaption = wxString());
    // Picture form (plus or minus by id) at (x, y), 16 x 16.
    CButton(wxWindow* parent, int id, int x, int y);
    // A menu tab that goes while its menu is open is no longer the menu's
    // opener: the menu would put a deleted window back to normal.
    ~CButton() override;

    // Enabling a disabled button makes it normal, disabling makes it state 3;
    // either change repaints. The toolkit window stays enabled. Returns true.
    bool Enable(bool enable = true) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Sets the state and repaints at once (refresh and update): the menu
    // uses it to put its opener back to normal.
    void SetState(int state);
    // Repaints at once.
    void Redraw();
    // Draws the button's face on any device context; the paint handler and
    // the tests call it.
    void Draw(wxDC& dc);

    int m_Id;
    wxString m_Caption;
    wxString m_SecondCaption;
    int m_TextWidth = 0;
    int m_TextHeight = 0;
    int m_Width = 0;
    int m_State = ButtonNormal;
    bool m_Bold = false;
    bool m_OverPopDown = false;  // set by the filter panels for their buttons

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void RedrawPopDownOver();

    wxDECLARE_EVENT_TABLE();
};

// The list tab (0 to 2) under the pointer while it is not the current list
// tab; -1 otherwise.
extern int HoveredListTab;
// MovieListMode (app/settings.h) names the current list tab: the tab whose
// id equals it draws as current; -1 when none is.
// The tab whose menu is open, or null; the menu clears it when it closes.
extern CButton* MenuOpener;

// What the buttons ask of windows built elsewhere (the pop-up menu, the
// combo boxes, the movie filter panel, the sounds). Each owner sets its
// entries when it is created and clears them when it goes; an empty entry
// does nothing (or answers false).
struct ButtonLinks {
    // Pops the menu of the given kind up at a screen position (the menu
    // tab's lower-left corner, 19 pixels below the tab's top).
    std::function<void(int kind, int screenX, int screenY)> m_PopupMenu;
    std::function<bool()> m_IsMenuShown;
    // Ends the editing of the active combo box, if any.
    std::function<void()> m_EndComboEdit;
    // Repaints the active combo box's pop-down list when it is shown.
    std::function<void()> m_RedrawComboPopDown;
    // Resets the movie filter panel for list tab 0, 1 or 2 and searches.
    std::function<void(int tab)> m_PresetMovieList;
    std::function<void()> m_PlayStartSound;
};
extern ButtonLinks TheButtonLinks;

// Built-in pictures of the buttons (made on first use).
const wxBitmap& ButtonFaceBitmap();         // 13 x 18 raised face
const wxBitmap& ButtonFacePressedBitmap();  // 13 x 18 sunken face
const wxBitmap& PlusBitmap();               // 16 x 16
const wxBitmap& PlusDisabledBitmap();
const wxBitmap& MinusBitmap();
const wxBitmap& MinusDisabledBitmap();
