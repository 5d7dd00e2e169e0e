// Page switching on the main window's two slots: the pages given back in
// place of the searches that covered them, and the keyboard's list moved
// between the cast and the filmography. The searches reach these through
// ThePageLinks (search/page_links.h), which ConnectSearchPageLinks fills.
#pragma once

void RestoreItemPanel();   // the movie page back in the right slot
void RestorePersonPanel(); // the person page back in the left slot
void FocusItemPanel();     // the cast becomes the keyboard's list
void FocusPersonPanel();   // the filmography becomes the keyboard's list
void RefreshPageHeaders();
// Gives the person page, while a search covers it, the size of its slot,
// so that it lays itself out once, at the size it will be shown at: the
// main window resizes only the panels shown. True when the size changed.
bool FitCoveredPersonPage();

// Fills ThePageLinks with the two pages (ItemPanel, PersonPanel) and the
// switches above; the main window's constructor calls it.
void ConnectSearchPageLinks();
