// The computable half of the main window shell.
#include "app/shell_layout.h"

// Works out sizes, positions and choices for the main window and its message frames from the
// values passed in, without touching a window itself. A size event is first judged for whether its
// size can be trusted yet, and the layout is then computed from window and client sizes. For
// messages, GetMessageLayout builds the content that MessageLineYs and NextMessageHighlight work
// from. Button ids 10, 11 and 12 tie the message functions together: they set the placing order,
// the highlight cycle and the action Enter gives.
const char* const MessageFrameTitleUpdate = "Checking for updates";

MainLayout ComputeMainLayout(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                             bool firstMaximized)
{
    MainLayout l;
    l.windowWidth = windowWidth;
    l.windowHeight = windowHeight;
    l.clientWidth = clientWidth;
    l.clientHeight = clientHeight;
    if (firstMaximized) {
        // The width difference between window and client is added to both, so the panels below are
        // computed from the enlarged size. A 1000x700 window with a 984x661 client gives d = 16, a
        // 1000x677 client and a 1016x716 window.
        int d = windowWidth - clientWidth;
        l.clientWidth = windowWidth;
        l.clientHeight = clientHeight + d;
        l.windowWidth += d;
        l.windowHeight += d;
    }
    // Two equal panels and three gaps of 10: a client width of 1000 gives panels of 485 and rightX
    // 505. An odd width leaves its spare pixel in the middle gap.
    l.panelWidth = (l.clientWidth - 30) / 2;
    l.panelHeight = l.clientHeight - 36;
    l.rightX = l.clientWidth - l.panelWidth - 10;
    // Grows by 2 for each 5 of window height: 550 gives 140, and the cap of 202 is reached at 705.
    // There is no lower bound here.
    int h = (2 * l.windowHeight - 1100) / 5 + 140;
    if (h > 202)
        h = 202;
    l.pagePictureHeight = h;
    l.pagePictureWidth = h * 3 / 4;
    return l;
}

// The tests run in order: too small is ignored before any waiting is considered, and LayOut is
// reached only when no awaited change is still pending.
MainSizeStep JudgeMainSize(int windowWidth, int windowHeight, bool maximized, bool awaitingMaximize,
                           int clientWidth, int clientHeight, int restoredWidth, int restoredHeight,
                           bool awaitingSize)
{
    if (windowWidth < MainWindowMinWidth || windowHeight < MainWindowMinHeight)
        return MainSizeStep::Ignore;
    // Either the window or the client size may match the restored size, but width and height must
    // match together. A maximized window skips this wait.
    if (awaitingSize && !maximized && !(windowWidth == restoredWidth && windowHeight == restoredHeight) &&
        !(clientWidth == restoredWidth && clientHeight == restoredHeight))
        return MainSizeStep::Wait;
    if (awaitingMaximize && !maximized)
        return MainSizeStep::Wait;
    // Maximized in name only: the client area has not grown past the size
    // the window had before (a Wayland window's own size also holds the
    // shadows it draws around itself, so the client area is what tells).
    if (awaitingMaximize && clientWidth > 0 && clientHeight > 0 && clientWidth <= restoredWidth &&
        clientHeight <= restoredHeight)
        return MainSizeStep::Wait;
    return MainSizeStep::LayOut;
}

const std::vector<TabInfo>& MainTabs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TabInfo> tabs = {
        {0, "Movie Encyclopedia", 5, 1}, {1, "Owned Videos", 161, 1}, {2, "Existing Videos", 281, 1},
        {3, "Movie Search", 420, 2},     {4, "Person Search", 532, 2}, {5, "Tools", 652, 2},
        {6, "Help", 722, 2},
    };
    return tabs;
}

HostedPanel HostedPanelFor(int frameKind)
{
    switch (frameKind) {
    case 1: return HostedPanel::MediaEditor;
    case 2: return HostedPanel::Message;
    case 3: return HostedPanel::NewLoan;
    case 4: return HostedPanel::Settings;
    case 5: return HostedPanel::ScanHDD;
    case 7: return HostedPanel::Update;
    // Kinds without a case, 0 and 6 among them, get the print results panel.
    default: return HostedPanel::PrintResults;
    }
}

bool IsModalFrameKind(int frameKind) { return frameKind != 1; }

EditorListChoice ChooseEditorList(int mode, int row, int pack, int currentMovie)
{
    // Here row and pack are ignored and the current movie is the selection.
    if (mode >= 7)
        return {4, currentMovie};
    // Only modes 0 to 3 reach here; anything else would index past the lists.
    int list = mode < 0 ? 0 : (mode > 3 ? 3 : mode);
    // A positive pack takes precedence over the row: mode 5, row 12, pack 0 gives list 3 and entry
    // 12.
    return {list, pack > 0 ? pack : row};
}

namespace {

// One fixed message kind: its lines, panel size and buttons.
struct FixedMessage {
    int kind;
    // Entries left out are null, which GetMessageLayout tests before copying.
    const char* lines[3];
    int width, height;
    std::vector<MessageButton> buttons;
    bool playsDing;
    bool illustration;
};

// Must stay above kFixedMessages, which copies it during start-up; objects in one source file are
// initialized in the order they are defined.
const std::vector<MessageButton> kRemoveButtons = {{10, "Yes, remove"}, {11, "Cancel"}};

// Kind 4 comes first: every kind not listed is built as it.
const FixedMessage kFixedMessages[] = {
    {4, {"Are you sure you want", "to remove this pack", "from your reelkeeping ?"}, 192, 97, kRemoveButtons,
     false, false},
    {2, {"Not loaned anymore ?"}, 192, 67, {{10, "OK"}, {11, "Cancel"}}, false, false},
    {3, {"Are you sure you want", "to remove this item", "from your reelkeeping ?"}, 192, 97, kRemoveButtons,
     false, false},
    {5,
     {"You have the choice to either", "1/ extract this item from this pack (stays in your reelkeeping)",
      "2/ remove it from your reelkeeping altogether"},
     392, 97, {{10, "Remove completely"}, {11, "Cancel"}, {12, "Extract from this pack"}}, false, false},
    {6, {"Are you sure you want", "to remove this item", "from this pack ?"}, 242, 97, kRemoveButtons, false,
     false},
    {8, {"Are you certain you want to contribute a CHARACTER picture ?"}, 400, 120, {{10, "YES"}, {11, "Cancel"}},
     false, false},
    {9,
     {"A reelkeeping file is a .reel file that contains all your data.",
      "It's easy to exchange reelkeeping files between friends.",
      "The default reelkeeping file is named \"MyReelkeeping.reel\""},
     500, 97, {{10, "Go to default reelkeeping"}}, false, false},
    {10, {"A backup is automatically made", "when you close Reelkeeper", "after having made some changes"}, 392, 97,
     {{10, "Go to backups"}}, false, false},
    {11,
     {"WARNING: your changes could not be saved !", "Another user has made changes before you.",
      "The program will close and load those changes."},
     400, 97, {{10, "OK"}}, true, false},
    {12,
     {"1) go to the corresponding movie or series", "2) use the ADD button from the \"Owned Videos\" box",
      "( you can add your video either from scratch or from an existing video )"},
     450, 170, {{10, "OK"}}, false, true},
};

} // namespace

MessageLayout GetMessageLayout(int kind, const wxString& line1, const wxString& line2)
{
    MessageLayout s;
    // Kind 0 is the only one that uses the caller's lines; it has no entry in the table.
    if (kind == 0) {
        s.lines[0] = line1;
        s.lines[1] = line2;
        s.width = 293;
        s.height = line2.empty() ? 72 : 82;
        s.buttons = {{10, "OK"}};
        return s;
    }
    const FixedMessage* m = &kFixedMessages[0];
    for (const FixedMessage& candidate : kFixedMessages)
        if (candidate.kind == kind)
            m = &candidate;
    // Takes the kind of the entry found, not the one asked for: an unlisted kind such as 7 reports
    // 4.
    s.kind = m->kind;
    for (int i = 0; i < 3; ++i)
        if (m->lines[i])
            s.lines[i] = m->lines[i];
    s.width = m->width;
    s.height = m->height;
    s.buttons = m->buttons;
    s.playsDing = m->playsDing;
    s.illustration = m->illustration;
    return s;
}

// Returns left edges in the order of the widths given, with the row centred and gaps of 10. Counts
// other than 1 to 3 leave all positions at 0.
std::vector<int> LayoutMessageButtons(int w, const std::vector<int>& widths)
{
    std::vector<int> xs(widths.size(), 0);
    if (widths.size() == 1) {
        xs[0] = (w - widths[0]) / 2;
    } else if (widths.size() == 2) {
        xs[0] = (w - widths[0] - widths[1] - 10) / 2;
        xs[1] = xs[0] + widths[0] + 10;
    } else if (widths.size() == 3) {
        // Creation order is 10, 11, 12; they stand as 12, 10, 11.
        int x12 = (w - widths[2] - widths[0] - widths[1] - 20) / 2;
        // With w = 392 and widths 110, 60, 130, x12 is 36, button 10 stands at 176 and button 11
        // at 296, leaving 36 on the right.
        xs[2] = x12;
        xs[0] = x12 + widths[2] + 10;
        xs[1] = xs[0] + widths[0] + 10;
    }
    return xs;
}

std::vector<int> MessageLineYs(const MessageLayout& s)
{
    // -1 marks a line without a position. The first empty line ends the search, so text after a
    // gap gets none.
    std::vector<int> ys(4, -1);
    if (s.lines[0].empty())
        return ys;
    ys[0] = 10;
    if (s.lines[1].empty())
        return ys;
    ys[1] = 25;
    if (s.lines[2].empty())
        return ys;
    ys[2] = s.illustration ? 104 : 40;
    if (!s.lines[3].empty())
        ys[3] = 55;
    return ys;
}

int NextMessageHighlight(const MessageLayout& s, int highlighted)
{
    // With fewer than two buttons there is nothing to move to. Otherwise the cycle is 10, 11, then
    // 12 if there are three, and back to 10.
    if (s.kind == 0 || s.buttons.size() < 2)
        return highlighted;
    if (highlighted == 10)
        return 11;
    if (highlighted == 11)
        return s.buttons.size() == 3 ? 12 : 10;
    return 10;
}

MessageAction EnterAction(int highlighted)
{
    if (highlighted == 10)
        return MessageAction::Yes;
    if (highlighted == 11)
        return MessageAction::Cancel;
    // Button 12 ends here, and so does any other value that is not 10 or 11.
    return MessageAction::No;
}
