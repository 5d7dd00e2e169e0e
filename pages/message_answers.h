// What the message frames' answers do on the pages and in the video editor
// (the seam TheMessageLinks of ui/message_panel.h).
#pragma once

// Fills TheMessageLinks, and the grids' links to the video editor
// (ConnectMediaEditorLinks); the main window's constructor calls it.
void ConnectMessageLinks();
