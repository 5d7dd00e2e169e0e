// The scan window's plain rules: its size, where its buttons and lines go,
// what each of its states shows and what its keys do. The window
// (services/panel_scan_hdd.h) paints and acts on them.
#pragma once

#include <wx/string.h>

#include <vector>

struct ScanCounts;

constexpr int kScanPanelWidth = 520;
constexpr int kScanPanelHeight = 190;
// The y of the two choice buttons, and of the single "Abort" / "Finished" one.
constexpr int kScanChoiceButtonY = kScanPanelHeight - 85;
constexpr int kScanSingleButtonY = kScanPanelHeight - 30;
// The subfolder box (12 x 12) and its text.
constexpr int kScanBoxY = kScanPanelHeight - 38;
constexpr int kScanBoxTextY = kScanPanelHeight - 40;
constexpr int kScanBoxSize = 12;

enum class ScanPanelState {
    Choosing, // the advice, the box, "Scan preview" and "Real scan"
    Scanning, // the counters and "Abort"
    Finished, // the final counters and "Finished"
};

// The x of the two choice buttons of widths w1 and w2 (10 pixels apart,
// centred together).
int ScanFirstChoiceX(int w1, int w2);
int ScanSecondChoiceX(int w1, int w2);
// The x of a text or button of that width centred across the panel.
int ScanCentredX(int width);
// The x of the box and of its text ("include subfolders", textWidth wide):
// together they stand centred.
int ScanBoxX(int textWidth);
int ScanBoxTextX(int textWidth);

extern const char* const ScanBoxText;      // "include subfolders"
extern const char* const ScanWindowTitle;  // the title while choosing

// One centred line of the panel.
struct ScanTextLine {
    wxString m_Text;
    int m_Y = 0;
};

// The two advice lines shown while choosing (the box's text is apart).
std::vector<ScanTextLine> ScanChoosingLines();
// While choosing, the folder that the scan will walk, named between the
// advice and the buttons so that a wrong folder is seen before anything is
// recorded: kScanFolderPrefix, then the path, centred at kScanFolderLineY and
// no wider than kScanFolderLineWidth (the painter shortens a longer path in
// its middle).
extern const char* const ScanFolderPrefix; // "Folder:  "
constexpr int kScanFolderLineY = 82;
constexpr int kScanFolderLineWidth = kScanPanelWidth - 20;
// The lines during and after the scan: the chosen folder, "( and its
// subfolders )" when they are included, and the three counters.
std::vector<ScanTextLine> ScanProgressLines(const wxString& chosenFolder, bool includeSubfolders,
                                            const ScanCounts& counts);

// The frame's title once the scan has started.
wxString ScanTitleFor(bool preview);

// What a key does in a state (Escape does nothing).
enum class ScanKeyAction { None, MoveHighlight, PressHighlighted };
ScanKeyAction ScanKeyFor(int keyCode, ScanPanelState state);
