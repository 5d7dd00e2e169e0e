// The plain half of the main window's keyboard: which action a key down
// asks for, how a typed character folds to a search letter, which keys are
// held, and the texts of the two location shortcuts. CFrameMain's key
// handlers (shell/frame_main_keys.cpp) read these and act.
#pragma once

#include "storage/mk4.h"

#include <wx/string.h>

#include <functional>
#include <set>
#include <string>

// What a key down asks of the main window, in the order the keys are tested.
enum class KeyDownAction {
    MediaKeys,      // stop or play/pause
    FilterCycle,    // Tab, previous track, next track
    ControlDown,    // Control alone: the contribute look
    LocationEdit,   // Ctrl+L
    LocationList,   // Ctrl+P
    Help,           // F1
    ReloadPictures, // F5
    AddVideo,       // '+', 223, the keypad's +
    Navigation,     // arrows, Home, End, Page Up, Page Down, the volume keys
    TextEdit,       // Backspace, Delete, Escape
    Other,          // everything else: its character follows
};

struct KeyDownDecision {
    KeyDownAction m_Action = KeyDownAction::Other;
    int m_Key = 0;          // the key as counted from then on (volume keys as pages, Delete as Backspace)
    int m_ScrollCode = 0;   // Navigation
    bool m_Backward = false; // FilterCycle: previous track, or Shift+Tab
    bool m_Play = false;    // MediaKeys: play/pause (else stop)
    bool m_Escape = false;  // TextEdit
    bool m_Tracked = true;  // held keys are tracked (all but Backspace and Escape)
};
KeyDownDecision ClassifyKeyDown(int keyCode, bool control, bool shift);

// Whether a key down with Control or Alt wants its Latin reading: the
// active keyboard group reads it as no Latin key (Ctrl with the P key in a
// Russian group comes as no key code).
bool WantsLatinReading(int keyCode, bool control, bool alt);
// ClassifyKeyDown for a key down that may be a shortcut typed in a group of
// another script: such a key is matched as `latinKey` gives it, the key as
// the first Latin group of the keymap reads it ('P'; 0 none), which is asked
// only then. A key that makes no shortcut so keeps its own reading.
KeyDownDecision ClassifyShortcutKeyDown(int keyCode, bool control, bool alt, bool shift,
                                        const std::function<int()>& latinKey);

// The volume keys count as Page Up and Page Down.
int CountedKey(int keyCode);

// The search letter of a typed character ('0'-'9', 'a'-'z'), accents and
// case folded; 0 when it is none. Characters are Unicode code points; the
// five letters that Windows-1252 keeps at 138 to 159 (Š Œ š œ Ÿ) fold as
// there, and so do their Windows codes. Beyond Latin-1, the Latin letters
// whose plain form is obvious fold to it ('İ' and 'ı' to 'i', 'ł' to 'l',
// 'ş' to 's', 'ő' to 'o', Vietnamese's and Pinyin's letters, the full-width
// letters and digits).
int FoldSearchLetter(int ch);
// Whether a typed character is a letter that has no search letter (of
// Cyrillic, Greek, Hebrew, Arabic, an East Asian script): the search cannot
// take it, and refuses it with the ding. Signs and punctuation are none.
bool IsRefusedLetter(int ch);

// The key a held key is known by, from its key code and its hardware key
// (wxKeyEvent::GetRawKeyFlags under GTK): the key code, but for a key that
// the toolkit gives no key code (a letter of another script, a Latin letter
// with a mark: all come as WXK_NONE) its hardware key, so that two such
// keys held at once, as a quick hand types them, are two keys and the
// second is no repeat of the first.
int HeldKeyOf(int keyCode, unsigned hardwareKey);

// The keys held down, between their first key down and their key up.
class HeldKeys {
public:
    // A key went down: true when it was already held (an automatic repeat).
    bool Press(int key) { return !m_Keys.insert(key).second; }
    void Release(int key) { m_Keys.erase(key); }
    // The window lost the keyboard: a key up may never come.
    void Clear() { m_Keys.clear(); }
    bool IsHeld(int key) const { return m_Keys.count(key) != 0; }
    bool Empty() const { return m_Keys.empty(); }

private:
    std::set<int> m_Keys;
};

// Ctrl+L: replaces every occurrence of `from` in the Location of the owned
// videos (rows 1 to count - 1) by `to`, case-sensitively; returns the rows
// changed. An empty `from` changes nothing.
int ReplaceInLocations(c4_View videos, int count, const wxString& from, const wxString& to);
// "1 location was modified", "%d locations were modified".
wxString LocationsModifiedText(int count);
// Ctrl+P: the locations of the owned videos (rows 1 to count - 1), then
// those of the owned packs (rows 1 to packCount - 1), one a line in row
// order, the white space at the end trimmed; UTF-8.
std::string LocationListText(c4_View videos, int count, c4_View packs, int packCount);
