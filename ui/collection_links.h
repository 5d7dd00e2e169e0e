// Fills and clears the collection's hooks into the windows.
#pragma once

// Called by start-up once the collection is open; the main window's
// destructor clears them again.
void ConnectCollectionSeams();
void DisconnectCollectionSeams();
