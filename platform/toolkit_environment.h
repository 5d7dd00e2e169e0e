// The environment variables the program sets for the toolkit's own start.
#pragma once

#include <wx/string.h>

// Sets, for the toolkit to read while it starts, what the user has not set:
//  - GDK_GL=disable: every window is drawn by the program on plain device
//    contexts, so GTK's OpenGL probe (loading the GL driver, often a software
//    one) buys nothing and costs a large share of the start-up time;
//  - NO_AT_BRIDGE=1 when no session bus can be reached (see
//    SessionBusReachable): the accessibility bridge finds the accessibility
//    bus only through one, and without one the bus library starts
//    dbus-launch, a process that can do nothing there but costs the start.
//  - G_FILENAME_ENCODING=UTF-8, always: file names are UTF-8 on disk in
//    every locale, the rule GLib follows when the variable is unset (the
//    toolkit would otherwise take a locale's own character set, such as
//    ISO-8859-1, for the names it writes and reads, while the names handed
//    to other programs and the scan's are UTF-8). It stays set, so that the
//    programs started from this one read the names it hands them the same.
// Called first in main, before the toolkit starts.
void SetToolkitStartVariables();
// Removes what SetToolkitStartVariables set, once the toolkit has started
// (it reads them only then), so that the programs started from this one see
// the user's own environment.
void RestoreToolkitStartVariables();

// The user's locale as the environment names it (LC_ALL, else LC_CTYPE, else
// LANG) when its character set is not UTF-8 ("de_DE.ISO-8859-1"); empty for
// a UTF-8 locale and for C or POSIX, which name no character set of file
// names. Said where a file name is refused for not being UTF-8.
wxString NonUtf8LocaleName();

// Sets the C library's locale the program runs in: "C" for what its own
// texts and numbers need (formatting, case changes, sorting), and the
// user's locale from the environment for messages and character handling
// (LC_MESSAGES, LC_CTYPE), so that the toolkit's own dialogs speak the
// user's language. A locale that is not installed leaves its part in C.
void SetProgramLocale();

// Whether a session bus can be reached: through the address given
// (DBUS_SESSION_BUS_ADDRESS), the user's bus socket "bus" in the runtime
// folder, or by starting one with a dbus-launch found on the search path
// (PATH). Null stands for an unset variable.
bool SessionBusReachable(const char* address, const char* runtimeDir, const char* searchPath);
