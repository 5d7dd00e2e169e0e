// What the pop-up menu asks of the movie and person pages: their video boxes,
// the cast and filmography orders, and the video files.
#pragma once

// Fills the pop-up menu's page links; the main window calls it once.
void ConnectPageMenuLinks();
// Fills the grid bars' link to their picture-wall icon (a CIcon); the
// program calls it once, before the panels are made.
void ConnectGridBarIcons();
