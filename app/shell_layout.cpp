// The computable half of the main window shell.
#include "app/shell_layout.h"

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
        int d = windowWidth - clientWidth;
        l.clientWidth = windowWidth;
        l.clientHeight = clientHeight + d;
        l.windowWidth += d;
        l.windowHeight += d;
    }
    l.panelWidth = (l.clientWidth - 30) / 2;
    l.panelHeight = l.clientHeight - 36;
    l.rightX = l.clientWidth - l.panelWidth - 10;
    int h = (2 * l.windowHeight - 1100) / 5 + 140;
    if (h > 202)
        h = 202;
    l.pagePictureHeight = h;
    l.pagePictureWidth = h * 3 / 4;
    return l;
}

const std::vector<TabInfo>& MainTabs()
{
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
    default: return HostedPanel::PrintResults;
    }
}

bool IsModalFrameKind(int frameKind) { return frameKind != 1; }

EditorListChoice ChooseEditorList(int mode, int row, int pack, int currentMovie)
{
    if (mode >= 7)
        return {4, currentMovie};
    // Only modes 0 to 3 reach here; anything else would index past the lists.
    int list = mode < 0 ? 0 : (mode > 3 ? 3 : mode);
    return {list, pack > 0 ? pack : row};
}

MessageLayout GetMessageLayout(int kind, const wxString& line1, const wxString& line2)
{
    static const std::vector<MessageButton> removeButtons = {{10, "Yes, remove"}, {11, "Cancel"}};
    MessageLayout s;
    s.kind = kind;
    switch (kind) {
    case 0:
        s.lines[0] = line1;
        s.lines[1] = line2;
        s.width = 293;
        s.height = line2.empty() ? 72 : 82;
        s.buttons = {{10, "OK"}};
        break;
    case 2:
        s.lines[0] = "Not loaned anymore ?";
        s.width = 192;
        s.height = 67;
        s.buttons = {{10, "OK"}, {11, "Cancel"}};
        break;
    case 3:
        s.lines[0] = "Are you sure you want";
        s.lines[1] = "to remove this item";
        s.lines[2] = "from your reelkeeping ?";
        s.width = 192;
        s.height = 97;
        s.buttons = removeButtons;
        break;
    case 5:
        s.lines[0] = "You have the choice to either";
        s.lines[1] = "1/ extract this item from this pack (stays in your reelkeeping)";
        s.lines[2] = "2/ remove it from your reelkeeping altogether";
        s.width = 392;
        s.height = 97;
        s.buttons = {{10, "Remove completely"}, {11, "Cancel"}, {12, "Extract from this pack"}};
        break;
    case 6:
        s.lines[0] = "Are you sure you want";
        s.lines[1] = "to remove this item";
        s.lines[2] = "from this pack ?";
        s.width = 242;
        s.height = 97;
        s.buttons = removeButtons;
        break;
    case 8:
        s.lines[0] = "Are you certain you want to contribute a CHARACTER picture ?";
        s.width = 400;
        s.height = 120;
        s.buttons = {{10, "YES"}, {11, "Cancel"}};
        break;
    case 9:
        s.lines[0] = "A reelkeeping file is a .reel file that contains all you data.";
        s.lines[1] = "It's easy to exchange reelkeeping files between friends.";
        s.lines[2] = "The default reelkeeping file is named \"MyReelkeeping.reel\"";
        s.width = 500;
        s.height = 97;
        s.buttons = {{10, "Go to default reelkeeping"}};
        break;
    case 10:
        s.lines[0] = "A backup is automatically made";
        s.lines[1] = "when you close Reelkeeper";
        s.lines[2] = "after having made some changes";
        s.width = 392;
        s.height = 97;
        s.buttons = {{10, "Go to backups"}};
        break;
    case 11:
        s.lines[0] = "WARNING: your changes could not be saved !";
        s.lines[1] = "Another user has made changes before you.";
        s.lines[2] = "The program will close and load those changes.";
        s.width = 400;
        s.height = 97;
        s.buttons = {{10, "OK"}};
        s.playsDing = true;
        break;
    case 12:
        s.lines[0] = "1) go to the corresponding movie or series";
        s.lines[1] = "2) use the ADD button fom the \"Owned Videos\" box";
        s.lines[2] = "( you can add your video either from scratch or from an existing video )";
        s.width = 450;
        s.height = 170;
        s.buttons = {{10, "OK"}};
        s.illustration = true;
        break;
    default: // 4 and every kind not listed
        s.kind = 4;
        s.lines[0] = "Are you sure you want";
        s.lines[1] = "to remove this pack";
        s.lines[2] = "from your reelkeeping ?";
        s.width = 192;
        s.height = 97;
        s.buttons = removeButtons;
        break;
    }
    return s;
}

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
        xs[2] = x12;
        xs[0] = x12 + widths[2] + 10;
        xs[1] = xs[0] + widths[0] + 10;
    }
    return xs;
}

std::vector<int> MessageLineYs(const MessageLayout& s)
{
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
    return MessageAction::No;
}
