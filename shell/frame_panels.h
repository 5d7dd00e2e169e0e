// The panel of each frame kind, which the shell names for the window
// framework (TheFrameLinks of ui/frame.h).
#pragma once

// Fills TheFrameLinks; the main window's constructor calls it.
void ConnectFrameLinks();
