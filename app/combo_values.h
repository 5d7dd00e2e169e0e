// The values behind the program's combo boxes: for every ComboKind its default
// text, the entries of its pop-down list in display order with the value each
// entry stands for, the grey hints drawn after some entries, and the rules for
// the keys typed into it. Plain code over the open views, so that the combo
// windows only draw and forward events.
#pragma once

#include "storage/mk4.h"

#include <wx/string.h>

#include <string>
#include <vector>

// The earliest years of the year lists and of a typed release year; the
// latest is the current year.
constexpr int kFirstFilterYear = 1894;     // kind 7
constexpr int kFirstReleaseListYear = 1990; // kind 14, then "before 1990"
constexpr int kFirstTypedYear = 1900;      // kind 806

// The year of the clock, for the typed release year.
int CurrentYear();

// The year the year lists (7 and 14) count back from, and the one the search
// turns their entries back into years with: the clock's year at the first
// call, then the same for the whole session. An entry is its position in the
// list, so a list built in one year and converted with the next would mean
// the year after the one it shows.
int YearListBase(int (*clock)() = CurrentYear);
// Forgets the stored year: the next call reads the clock again.
void ForgetYearListBase();

// What a list depends on besides the views.
struct ComboContext {
    int m_StatusValue = 0;     // the movie filter's status (1 owned, 2 loaned: the user's own values)
    int m_ProfessionValue = 0; // the person filter's profession (1 or more) for its detail list
    int m_YearListBase = 2026; // YearListBase()
};

// The entries of one pop-down list. An entry's value is always its source
// row: the row of the list's own texts (m_Built) for built lists, the
// vocabulary row for vocabulary lists (m_Vocabulary, the view itself). Entry
// 0 is the default entry (value 0) unless the list has none.
struct ComboValueList {
    std::vector<wxString> m_Built; // built lists: texts by source row, row 0 a placeholder
    c4_View m_Vocabulary;          // vocabulary lists: the (Text, Next) view
    std::vector<int> m_Rows;       // source rows in display order
    std::string m_Mask;            // 'y' or 'n' per vocabulary row; empty: every row
    bool m_HasDefault = true;

    int EntryCount() const { return static_cast<int>(m_Rows.size()); }
    int EntryValue(int entry) const { return m_Rows[entry]; }
    // The text of a source row; the default entry's text is the combo's own.
    wxString SourceText(int row) const;
    wxString EntryText(int entry) const { return SourceText(m_Rows[entry]); }
    // The position of the entry of that value; 0 (the default entry, or the
    // first entry) when no entry has it.
    int EntryOfValue(int value) const;
};

// The list of a kind, built from the views as they are now. Kinds without a
// list (above 800) give the default entry alone.
ComboValueList BuildComboValues(int kind, const ComboContext& context);

// Fixed lists are built at the first opening and kept; the others are built
// anew at every opening.
bool ComboListIsFixed(int kind);

// The default text of a kind ("- any year -" ...), empty for kinds without.
wxString ComboDefaultText(int kind);

// The year an entry of the year list (7) or of the release-date list (14)
// built from that base year stands for; 0 for the default entry and for
// "before 1990".
int YearOfComboEntry(int kind, int value, int baseYear);

// A grey hint after an entry: the text, and where it goes: at m_X after the
// entry's text width when m_AfterText, else at x m_X.
struct ComboHint {
    wxString m_Text;
    int m_X = 0;
    bool m_AfterText = false;
};
// The hint of the entry with that source row and text; an empty text for none.
ComboHint ComboEntryHint(int kind, int sourceRow, const wxString& text);

// The key codes the windows hand on: an ISO 8859-1 character or a control
// key as its own code, the toolkit's special keys (arrows, function keys:
// 300 and above) as the toolkit numbers them, and a typed character beyond
// ISO 8859-1, whose code would meet those numbers, as kWideCharacterKey plus
// its code.
inline constexpr int kWideCharacterKey = 0x200000;
// The key code of a typed character (as the toolkit reports it: 0 for none).
inline int TypedCharacterKey(unsigned character)
{
    return character < 256 ? static_cast<int>(character) : kWideCharacterKey + static_cast<int>(character);
}
// The character of a key code, 0 for a special key.
inline unsigned KeyCharacter(int key)
{
    if (key >= 0 && key < 256)
        return static_cast<unsigned>(key);
    if (key > kWideCharacterKey && key - kWideCharacterKey <= 0x10FFFF)
        return static_cast<unsigned>(key - kWideCharacterKey);
    return 0;
}

// What a typed key does to a combo of that kind, holding `text` (selected:
// the whole text is selected and the key replaces it).
enum class ComboKeyVerdict {
    Ignore,  // no effect, no sound
    EndEdit, // Enter or Escape
    Refuse,  // the ding sound, text unchanged
    Accept,
};
ComboKeyVerdict ComboKeyRule(int kind, const wxString& text, bool selected, int key, int currentYear);
