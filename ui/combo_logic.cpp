// The combo boxes' typing, end-of-edit and choice rules, and the pop-down
// list's layout, hit test and seeking.
#include "ui/combo_logic.h"

#include "app/textkeys.h"

#include <algorithm>

// Decides, without touching any window, what typing, ending an edit, choosing and closing do to a
// combo, and where its list's rows lie. No state is kept between calls: ApplyComboKey edits the
// typing state it is given, the others return a result for the caller to apply. LayoutPopDown
// gives the sizes and first row by which PopDownRowAt and PopDownEntryAt later read a click.
const char* const VideoFileEntryText = "{ video file }";

ComboKeyOutcome ApplyComboKey(int kind, ComboTyping& typing, int key, int currentYear,
                              const std::function<int(const wxString&)>& textWidth)
{
    ComboKeyOutcome outcome;
    outcome.m_Verdict = ComboKeyRule(kind, typing.m_Text, typing.m_Selected, key, currentYear);
    if (outcome.m_Verdict != ComboKeyVerdict::Accept)
        return outcome;
    const bool erase = key == 8 || key == 127;
    if (erase && !typing.m_Text.empty())
        typing.m_Text.RemoveLast();
    // A selection covers the whole text, so it goes whatever the key: with "12" selected, 3 leaves
    // "3" and Backspace leaves nothing, not "1".
    if (typing.m_Selected) {
        typing.m_Selected = false;
        typing.m_Text.clear();
        if (kind == ComboSeasons)
            outcome.m_ResetPartner = ComboEpisodes;
        else if (kind == ComboEpisodes)
            outcome.m_ResetPartner = ComboSeasons;
    }
    if (!erase) {
        const unsigned c = KeyCharacter(key);
        typing.m_Text += wxUniChar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    typing.m_CaretX = (textWidth ? textWidth(typing.m_Text) : 0) + 4;
    return outcome;
}

wxString EndEditText(int kind, const wxString& text, const wxString& defaultText, bool* clearMonth)
{
    const bool fallBack = text.empty() || (kind == ComboYear && text.length() < 4);
    // A release date without its year keeps no month either.
    if (clearMonth)
        *clearMonth = fallBack && kind == ComboYear;
    return fallBack ? defaultText : text;
}

RunningTimePair ResolveRunningTimePair(const wxString& thisText, const wxString& otherText)
{
    RunningTimePair pair{thisText, otherText};
    const wxString unknown = "??";
    auto isNumber = [&](const wxString& t) { return t != unknown && !t.empty(); };
    if (isNumber(otherText) && otherText != "0") {
        if (pair.m_This == unknown)
            pair.m_This = "0";
        return pair;
    }
    // The other part is "0" or "??".
    if (pair.m_This == "0")
        pair.m_This = unknown;
    if (pair.m_This == unknown && otherText == "0") {
        pair.m_Other = unknown;
        pair.m_OtherChanged = true;
        pair.m_OtherHighlighted = false;
    } else if (isNumber(pair.m_This) && otherText == unknown) {
        pair.m_Other = "0";
        pair.m_OtherChanged = true;
        pair.m_OtherHighlighted = true;
    }
    return pair;
}

int RunningTimePartner(int kind)
{
    return kind == ComboHours ? ComboMinutes : kind == ComboMinutes ? ComboHours : 0;
}

std::vector<ComboSiblingEffect> ChoiceEffects(int kind, int value, const wxString& text)
{
    using E = ComboSiblingEffect;
    switch (kind) {
    case ComboStatus:
        if (value == 1)
            return {};
        return {{ComboLocationFilter, E::IfHighlighted, E::Reset}, {ComboMediaTypeFilter, E::IfShowsVideoFile, E::Reset}};
    case ComboLocationFilter:
        if (value == 0)
            return {};
        return {{ComboMediaTypeFilter, E::IfShowsVideoFile, E::Reset}};
    case ComboMediaTypeFilter:
        if (text != VideoFileEntryText)
            return {};
        return {{ComboLocationFilter, E::IfHighlighted, E::Reset}};
    default: return {};
    }
}

std::vector<ComboSiblingEffect> CloseEffects(int kind, int value)
{
    using E = ComboSiblingEffect;
    // Going back to the default entry disturbs no other combo; a typed text, -1, does count.
    if (value == 0)
        return {};
    switch (kind) {
    case ComboMonth: return {{ComboYear, E::IfNotHighlighted, E::SetCurrentYear}};
    case ComboSeasons: return {{ComboEpisodes, E::IfHighlighted, E::Reset}};
    case ComboEpisodes: return {{ComboSeasons, E::IfHighlighted, E::Reset}};
    default: return {};
    }
}

int PackChoiceEditorMode(int packValue, int currentMode)
{
    if (packValue <= 0)
        return currentMode == 5 ? 4 : 7;
    return currentMode == 4 ? 5 : 8;
}

int NextCycledBox(int count, int edited, bool backward)
{
    if (count <= 0 || edited == -2 || edited >= count)
        return -1;
    if (edited == -1)
        return backward ? count - 1 : 0;
    // The cycle does not wrap: with three boxes, forward from position 2 gives 3, which becomes
    // -1.
    const int next = edited + (backward ? -1 : 1);
    return next >= 0 && next < count ? next : -1;
}

PopDownLayout LayoutPopDown(int width, int rowCount, int highlight)
{
    PopDownLayout l;
    if (rowCount > PopDownMaxRows) {
        l.m_RowsPerPage = PopDownMaxRows;
        l.m_ClientHeight = PopDownMaxRows * PopDownRowHeight + 3;
        // A border pixel at each side and the 17-pixel scrollbar come off the width: 1 + 17 + 1 =
        // 19.
        l.m_ContentWidth = std::max(width - 19, 0);
        l.m_Scrollbar = true;
        l.m_ScrollbarX = width - 18;
        // Puts the highlighted row third where it can: of 10 rows, entry 6 opens at row 4 and
        // entry 8 at the last full page, row 5. No highlight (-1) opens at the top.
        if (highlight < 3)
            l.m_FirstRow = 0;
        else if (highlight < rowCount - 3)
            l.m_FirstRow = highlight - 2;
        else
            l.m_FirstRow = rowCount - PopDownMaxRows;
    } else {
        l.m_RowsPerPage = std::max(rowCount, 0);
        l.m_ClientHeight = l.m_RowsPerPage * PopDownRowHeight + 3;
        l.m_ContentWidth = std::max(width - 2, 0);
    }
    return l;
}

int PopDownRowAt(const PopDownGeometry& g, int x, int y)
{
    if (x < 0 || y < 0 || x > g.m_ContentWidth + 2 || y > g.m_ClientHeight - 2 || g.m_RowsPerPage <= 0)
        return -999;
    if (g.m_Pinned && y < PopDownRowHeight)
        return 0;
    // Rows beneath the pinned one are drawn m_PixelOffset higher; a list
    // left between two rows shows part of one more row at the bottom.
    int row = (y - g.m_PixelOffset) / PopDownRowHeight;
    // At rest the bottom margin would divide to one row too many: y 81 of five rows gives 5 and is
    // cut back to 4.
    const int lastVisible = g.m_PixelOffset != 0 ? g.m_RowsPerPage : g.m_RowsPerPage - 1;
    row = std::min(row, lastVisible);
    row = std::min(row, g.m_RowCount - 1 - g.m_FirstRow);
    return row >= 0 ? row : -999;
}

int PopDownEntryAt(const PopDownGeometry& g, int visibleRow)
{
    if (visibleRow < 0)
        return -1;
    // The pinned row hides the row scrolled beneath it: with m_FirstRow 4, visible row 0 is still
    // entry 0 and row 1 is entry 5.
    if (visibleRow == 0 && g.m_Pinned)
        return 0;
    const int entry = g.m_FirstRow + visibleRow;
    return entry < g.m_RowCount ? entry : -1;
}

PopDownSeek SeekPopDown(const std::function<wxString(int)>& entryText, int rowCount, bool hasDefault,
                        const wxString& typed)
{
    PopDownSeek seek;
    const wxString key = MakeSortKey(typed);
    const size_t n = key.length();
    int first = 0;
    bool placed = false;
    for (int row = hasDefault ? 1 : 0; row < rowCount; ++row) {
        const wxString k = MakeSortKey(entryText(row));
        // Only as much of the entry as was typed is compared. Stopping at the first entry not
        // before the text needs the entries in sort order.
        const int order = CompareFolded(key, k.Left(n));
        if (order > 0)
            continue;
        placed = true;
        if (order == 0) {
            first = row;
            // Beginning with the text is enough to scroll there, but only a whole equal key is a
            // match: "an" finds "anna" without choosing it.
            if (k == key)
                seek.m_Match = row;
        } else {
            // This is -1 when the text comes before the first entry of a list without a default;
            // the first row still comes out as 0 below.
            first = row - 1;
        }
        break;
    }
    // A text after every entry belongs at the end of the list, not its top.
    if (!placed && rowCount > 0)
        first = rowCount - 1;
    if (rowCount <= PopDownMaxRows)
        seek.m_FirstRow = 0;
    else
        seek.m_FirstRow = std::clamp(first - 2, 0, rowCount - PopDownMaxRows);
    return seek;
}
