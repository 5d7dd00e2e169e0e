// The computable half of the main window shell: the main window's layout and
// tab bar, the secondary frame kinds, the message kinds with their texts,
// sizes and buttons, and the editor-list choice. The windows in ui/ only
// apply what these functions compute.
#pragma once

#include <wx/string.h>

#include <vector>

// ---- Main window -----------------------------------------------------------

// The layout of the main window for one window size. The band of 26 pixels
// at the top holds the tabs; the two slots sit below with 10-pixel margins.
struct MainLayout {
    int windowWidth = 0, windowHeight = 0;  // the frame's outer size
    int clientWidth = 0, clientHeight = 0;
    int panelWidth = 0, panelHeight = 0;    // size of each slot
    int leftX = 10, rightX = 0, slotY = 26; // slot positions
    int pagePictureWidth = 0, pagePictureHeight = 0;
};

// firstMaximized: the first layout of a window that opens maximized, whose
// client area is widened to the window's width and made taller by the same
// difference (the frame border the toolkit reports then is not there).
MainLayout ComputeMainLayout(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                             bool firstMaximized);

// The smallest main window: its size hints, and the least size that a size
// event may report for the window to be laid out for it.
constexpr int MainWindowMinWidth = 795;
constexpr int MainWindowMinHeight = 550;

// What the main window does with one size event. GTK reports passing sizes
// while a window is mapped and maximized (the bare decorations, 4 x 26 under
// a window manager, the unmaximized size just before the maximized one, and,
// after a start-up message or on Wayland, the maximized state with the
// restored size before the maximized size comes); laying out for them would
// cut every grid to the columns of that size, which the grid then keeps and
// saves. clientWidth and clientHeight are the client area reported with the
// state; restoredWidth and restoredHeight the window's size before its
// maximize. A window that opens unmaximized passes through sizes too under
// a window manager (its bare decorations, then its smallest size): while
// awaitingSize, only the size it was opened at (the window's, or on Wayland
// its client area's, as the restored size) is its first real one.
enum class MainSizeStep {
    LayOut, // a real size: lay the window out for it
    Ignore, // smaller than the window can be: a passing size of the mapping
    Wait,   // the window is to open maximized and is not yet: wait a little
            // for the maximized size (without a window manager none comes)
};
MainSizeStep JudgeMainSize(int windowWidth, int windowHeight, bool maximized, bool awaitingMaximize,
                           int clientWidth = 0, int clientHeight = 0, int restoredWidth = 0,
                           int restoredHeight = 0, bool awaitingSize = false);

struct TabInfo {
    int id;
    const char* caption;
    int x, y;
};
// The seven tabs, ids 0 to 6, in creation order.
const std::vector<TabInfo>& MainTabs();

// ---- Frames ----------------------------------------------------------------

// What a secondary frame of a FrameKind hosts.
enum class HostedPanel { MediaEditor, Message, NewLoan, Settings, ScanHDD, Update, PrintResults };
HostedPanel HostedPanelFor(int frameKind); // unknown kinds host the export panel
bool IsModalFrameKind(int frameKind);      // all but the video editor

// The editor list and key that OpenMediaFrame files an editor under:
// modes 7 and above share list 4 under the shown movie; the others use the
// list of their mode, keyed by the pack when there is one, else the row.
struct EditorListChoice {
    int list;
    int key;
};
EditorListChoice ChooseEditorList(int mode, int row, int pack, int currentMovie);

// ---- Message panel ---------------------------------------------------------

struct MessageButton {
    int id;
    const char* caption;
};

struct MessageLayout {
    int kind = 0;        // the kind as built (unknown kinds are built as kind 4)
    wxString lines[4];   // only the first three are ever filled
    int width = 0, height = 0;
    // The buttons in creation order (10, 11, 12); button 10 starts highlighted.
    std::vector<MessageButton> buttons;
    bool illustration = false; // kind 12 draws its picture between lines 2 and 3
    bool playsDing = false;    // kind 11
};

// line1 and line2 are the caller's lines of a kind 0 message.
MessageLayout GetMessageLayout(int kind, const wxString& line1, const wxString& line2);

// The x positions of the buttons, in creation order, for their widths in
// creation order; the buttons stand on the line y = height - 30. Three
// buttons stand as 12, 10, 11 from the left.
std::vector<int> LayoutMessageButtons(int panelWidth, const std::vector<int>& widths);
inline int MessageButtonY(int panelHeight) { return panelHeight - 30; }

// The y of each drawn line of a message (-1: not drawn). A line is drawn only
// when it and every line before it are not empty.
std::vector<int> MessageLineYs(const MessageLayout& layout);

// The button that Tab moves the highlight to from `highlighted`; a
// one-button message keeps its highlight.
int NextMessageHighlight(const MessageLayout& layout, int highlighted);

// What Enter does with the highlighted button.
enum class MessageAction { Yes, Cancel, No };
MessageAction EnterAction(int highlighted);

// Window titles that several callers share.
extern const char* const MessageFrameTitleUpdate;   // "Checking for updates"
