// The plain rules of the combo boxes and their pop-down lists, apart from any
// window: which kinds type and which open a list, what a typed key does to
// the text and the caret, the defaults and pairs that ending an edit
// applies, what a choice does to the other combos of its panel, and the
// pop-down list's layout, hit test and seeking. CCombo and CComboPopDown
// (combo.h, combo_popdown.h) keep their state in these terms and only draw
// and forward events; the tests call these directly.
#pragma once

#include "app/combo_values.h"

#include <wx/string.h>

#include <functional>
#include <vector>

// ---- Forms ----------------------------------------------------------------
// A pop-down list exists below kind 800; kinds above 210 take typed text.
inline bool ComboHasPopDown(int kind) { return kind < 800; }
inline bool ComboIsTyped(int kind) { return kind > 210; }
// The edit form shows the text cursor, except on the two chosen-only kinds.
inline bool ComboShowsIBeam(int kind) { return kind != 101 && kind != 151; }

// Kinds that the rules below name.
enum ComboKindId : int {
    ComboStatus = 6,
    ComboMediaTypeFilter = 56,
    ComboLocationFilter = 62,
    ComboProfession = 2,
    ComboProfessionDetail = 3,
    ComboPriceDays = 101,
    ComboMonth = 151,
    ComboPack = 211,
    ComboSeasons = 216,
    ComboEpisodes = 217,
    ComboHours = 804,
    ComboMinutes = 805,
    ComboYear = 806,
    ComboFreeText = 901,
};

// The media-type filter's entry for the movies with a linked video file.
extern const char* const VideoFileEntryText;

// ---- Typing ---------------------------------------------------------------
// The typed state of a combo: its text, whether the whole text is selected
// (the next key replaces it), and the x of its caret bar.
struct ComboTyping {
    wxString m_Text;
    bool m_Selected = false;
    int m_CaretX = 4;
};

// What one typed key did.
struct ComboKeyOutcome {
    ComboKeyVerdict m_Verdict = ComboKeyVerdict::Ignore;
    // The key replaced a selected text of the seasons or episodes combo: the
    // other one of the pair is set back to its default when it is highlighted.
    int m_ResetPartner = 0;
};

// Applies a typed key to the state by the kind's rules. The text changes
// only on Accept: Backspace and Delete remove the last character, a selected
// text is replaced, letters A to Z are typed in lower case, and the caret
// goes after the text (textWidth measures a text in the combo's font).
ComboKeyOutcome ApplyComboKey(int kind, ComboTyping& typing, int key, int currentYear,
                              const std::function<int(const wxString&)>& textWidth);

// ---- Ending an edit -------------------------------------------------------
// The text an edit leaves: the default text when it is empty, or when a
// release year has fewer than four digits. A year that falls back sets
// *clearMonth: the month of that date goes back to its default too.
wxString EndEditText(int kind, const wxString& text, const wxString& defaultText, bool* clearMonth);

// The running time's two parts (hours 804, minutes 805) are either both
// "??" or both numbers. Given the texts of the part just edited and of the
// other part, the texts they take.
struct RunningTimePair {
    wxString m_This;
    wxString m_Other;
    bool m_OtherChanged = false;
    bool m_OtherHighlighted = false; // when changed
};
RunningTimePair ResolveRunningTimePair(const wxString& thisText, const wxString& otherText);
// The other part of the pair, or 0 for any other kind.
int RunningTimePartner(int kind);

// ---- Effects on the other combos of the panel -----------------------------
// A combo of the same panel that a choice or a close sets back (text, no
// highlight, value 0) or fills, and the condition under which it does.
struct ComboSiblingEffect {
    enum When { IfHighlighted, IfShowsVideoFile, IfNotHighlighted };
    enum What { Reset, SetCurrentYear };
    int m_Kind = 0;
    When m_When = IfHighlighted;
    What m_What = Reset;
    bool operator==(const ComboSiblingEffect& o) const
    {
        return m_Kind == o.m_Kind && m_When == o.m_When && m_What == o.m_What;
    }
};
// What choosing the entry (its value and text) in a combo of that kind does
// to the others at once: the location and media-type filters need owned
// videos, and "{ video file }" excludes a location.
std::vector<ComboSiblingEffect> ChoiceEffects(int kind, int value, const wxString& text);
// What committing a changed value does when the list closes: a month asks
// for a year, and seasons and episodes exclude each other.
std::vector<ComboSiblingEffect> CloseEffects(int kind, int value);

// The video editor's layout mode after the pack combo changed: no pack
// gives 4 from mode 5, else 7; a pack gives 5 from mode 4, else 8.
int PackChoiceEditorMode(int packValue, int currentMode);

// ---- The filter-box cycle (Tab, the track keys) ----------------------------
// The box that starts editing when the edit moves through `count` boxes:
// `edited` is the position of the box being edited among them, -1 when no
// box is edited, -2 when a box that is not one of them is. The first box
// (forward) or the last (backward) when none is edited; the next or the
// previous one after the edited box; -1 for none (past either end, an empty
// cycle, or another box edited).
int NextCycledBox(int count, int edited, bool backward);

// ---- The pop-down list ----------------------------------------------------
constexpr int PopDownRowHeight = 16;
constexpr int PopDownMaxRows = 5;

// The list's size and first row when it opens with that many rows and that
// entry highlighted, in a window `width` wide.
struct PopDownLayout {
    int m_RowsPerPage = 0;
    int m_ClientHeight = 0;
    int m_ContentWidth = 0;
    int m_FirstRow = 0;
    bool m_Scrollbar = false;
    int m_ScrollbarX = 0; // when shown, at (m_ScrollbarX, 0), 17 x 82
};
PopDownLayout LayoutPopDown(int width, int rowCount, int highlight);

// What the hit test needs of an open list.
struct PopDownGeometry {
    int m_ContentWidth = 0;
    int m_ClientHeight = 0;
    int m_RowsPerPage = 0;
    int m_PixelOffset = 0; // 0 or negative, left by a thumb drag
    int m_FirstRow = 0;
    int m_RowCount = 0;
    bool m_Pinned = false; // the default entry is pinned at the top
};
// The visible row under (x, y) of the list, or -999 for none. The pinned
// row is row 0; the rows beneath it follow the pixel offset, so that a
// click after a thumb drag picks the row drawn under the pointer; the
// three-pixel margin at the bottom counts as the last row.
int PopDownRowAt(const PopDownGeometry& g, int x, int y);
// The position in the list's rows of the entry a visible row shows (0 for
// the pinned row), or -1 for none.
int PopDownEntryAt(const PopDownGeometry& g, int visibleRow);

// Seeking a typed text: the first entry whose sort key starts with the
// text's, ignoring accents, or the place where it would be.
struct PopDownSeek {
    int m_Match = -1;     // the position of the entry equal to the text, or -1
    int m_FirstRow = 0;   // the list's first row afterwards
};
// entryText gives the text of the entry at a position; the default entry
// (position 0 when hasDefault) is never matched.
PopDownSeek SeekPopDown(const std::function<wxString(int)>& entryText, int rowCount, bool hasDefault,
                        const wxString& typed);
