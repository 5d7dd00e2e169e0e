// The scan window's plain rules.
#include "services/scan_panel_logic.h"

#include "services/scan_walk.h"

// Computes the scan window's positions, texts and key responses from plain arguments, holding no
// state, so the window's caller does the measuring, drawing and acting.
const char* const ScanBoxText = "include subfolders";
const char* const ScanWindowTitle = "Scan preview ? or real scan ?";
const char* const ScanFolderPrefix = "Folder:  ";

// Centres the two choices as one block with a 10 gap: widths 80 and 60 make a block of 150. Both
// functions need the same widths in the same order.
int ScanFirstChoiceX(int w1, int w2) { return (kScanPanelWidth - w1 - w2 - 10) / 2; }
int ScanSecondChoiceX(int w1, int w2) { return ScanFirstChoiceX(w1, w2) + w1 + 10; }
int ScanCentredX(int width) { return (kScanPanelWidth - width) / 2; }
// Box and text are centred together, the text starting 28 right of the box; change both 28s here
// and in ScanBoxTextX together.
int ScanBoxX(int textWidth) { return (kScanPanelWidth - textWidth - 28) / 2; }
int ScanBoxTextX(int textWidth) { return (kScanPanelWidth - textWidth + 28) / 2; }

std::vector<ScanTextLine> ScanChoosingLines()
{
    return {{"It's recommended to preview how the scan will affect your reelkeeping.", 30},
            {"By choosing \"Scan preview\", your reelkeeping will stay untouched.", 60}};
}

std::vector<ScanTextLine> ScanProgressLines(const wxString& chosenFolder, bool includeSubfolders,
                                            const ScanCounts& counts)
{
    std::vector<ScanTextLine> lines;
    // Joined on, not passed through Format, so a percent sign in a folder name stays literal.
    lines.push_back({"Scanning  " + chosenFolder, 17});
    // Without subfolders, row 37 stays empty and the counts keep their places.
    if (includeSubfolders)
        lines.push_back({"( and its subfolders )", 37});
    lines.push_back({wxString::Format("Added to the database:  %u", counts.m_Added), 67});
    lines.push_back({wxString::Format("Already in the database:  %u", counts.m_Already), 92});
    lines.push_back({wxString::Format("Failed to be added:  %u", counts.m_Failed), 117});
    return lines;
}

wxString ScanTitleFor(bool preview) { return preview ? "Scan preview" : "Real scan"; }

ScanKeyAction ScanKeyFor(int keyCode, ScanPanelState state)
{
    if (keyCode == 9)
        return state == ScanPanelState::Choosing ? ScanKeyAction::MoveHighlight : ScanKeyAction::None;
    // Enter (13) acts in every state, unlike Tab (9).
    if (keyCode == 13)
        return ScanKeyAction::PressHighlighted;
    return ScanKeyAction::None;
}
