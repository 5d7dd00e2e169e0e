// The pop-up menu's actions: what choosing a row does, kind by kind, reaching
// the pages and the searches (the menu in ui/ knows them as TheMenuActions).
#pragma once

class CContextMenu;

// Fills TheMenuActions; the main window's constructor calls it.
void ConnectMenuActions();

// Runs row `row` of the menu kind (the rows are those the menu shows).
void RunMenuRow(CContextMenu& menu, int kind, int row);
// "add from an existing video": the existing videos of the movie page to
// pick a model from (MenuKind 13) at the pointer; a box whose one entry is
// a single video takes it at once, without a menu. False, and nothing
// shown, when the box lists no video.
bool OpenAddFromExistingMenu(CContextMenu& menu);
