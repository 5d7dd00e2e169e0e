// How a key reads in each group of the desktop's keymap. A keymap such as
// "us,ru" holds several groups, one of which is active; in a group of
// another script (Russian, Greek, Hebrew) the P key reads as a letter that
// no shortcut names. Shortcuts are matched by the key as the first Latin
// group reads it, as the toolkit's own accelerators match them (and as
// Windows' virtual keys stay Latin whatever the layout).
#pragma once

#include <vector>

// One reading of a hardware key: its keysym in a group at a shift level.
struct KeyReading {
    int m_Group = 0;
    int m_Level = 0;
    unsigned m_Keysym = 0;
};

// The key code of a shortcut from the readings of its key: the unshifted
// Latin character (a printable ASCII keysym) of the lowest group that has
// one, letters in upper case as the toolkit gives their key codes ('P');
// 0 when no group reads the key so.
int LatinShortcutKey(const std::vector<KeyReading>& readings);

// The readings of a hardware key code (wxKeyEvent::GetRawKeyFlags under
// GTK) in the keymap of the toolkit's display; empty when no display is
// open. The toolkit's functions are looked up in the process, which has
// them loaded when it shows windows, so that this layer builds and links
// without the toolkit's GUI.
std::vector<KeyReading> ReadingsOfHardwareKey(unsigned keycode);
