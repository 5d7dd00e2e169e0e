// Fills and clears the collection's hooks into the windows.
#pragma once

#include <wx/string.h>

#include <vector>

// Called by start-up once the collection is open; the main window's
// destructor clears them again.
void ConnectCollectionSeams();
void DisconnectCollectionSeams();

// The seam MoviesChanged: the movie page, when it shows one of the movies, is
// shown again from the collection, and the movie grids and the movie
// filter's list show the movies as the collection now holds them.
void ShowChangedMovies(const std::vector<int>& movies);

// The start-up question of a working copy that holds more than the
// collection file (the seam ContinueWithWorkingCopy), shown on the GUI
// thread: true to go on with the working copy. With the program's messages
// on stderr it is printed there and answered no, which keeps both files.
bool AskContinueWithWorkingCopy(const wxString& text);
