// The environment variables the program sets for the toolkit's own start.
#pragma once

// Sets, for the toolkit to read while it starts, what the user has not set:
//  - GDK_GL=disable: every window is drawn by the program on plain device
//    contexts, so GTK's OpenGL probe (loading the GL driver, often a software
//    one) buys nothing and costs a large share of the start-up time;
//  - NO_AT_BRIDGE=1 when no session bus can be reached (see
//    SessionBusReachable): the accessibility bridge finds the accessibility
//    bus only through one, and without one the bus library starts
//    dbus-launch, a process that can do nothing there but costs the start.
// Called first in main, before the toolkit starts.
void SetToolkitStartVariables();
// Removes what SetToolkitStartVariables set, once the toolkit has started
// (it reads them only then), so that the programs started from this one see
// the user's own environment.
void RestoreToolkitStartVariables();

// Whether a session bus can be reached: through the address given
// (DBUS_SESSION_BUS_ADDRESS), the user's bus socket "bus" in the runtime
// folder, or by starting one with a dbus-launch found on the search path
// (PATH). Null stands for an unset variable.
bool SessionBusReachable(const char* address, const char* runtimeDir, const char* searchPath);
