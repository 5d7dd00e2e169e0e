// The warm-up of the movie database: the columns the first pages read,
// decoded on a thread of its own while the main window is being made.
#pragma once

// The storage library decodes a column when it is first read, all of it at
// once (a pass over every row). The main window's first movie list, movie
// page and person page read the movie table's titles, texts and media counts
// and the person table's names; BeginDatabaseWarmUp reads one value of each
// of those columns on a thread of its own, so that the GUI thread finds them
// decoded (or waits in the library for the one being decoded). The database
// is never changed after start-up, so the storage library lets both threads
// read it at once.
//
// The thread keeps its own handles of the two tables. FinishDatabaseWarmUp
// waits for it; start-up calls it before it returns, however it ended, and
// before the database could be closed. Calling Begin again while a warm-up
// runs does nothing.
void BeginDatabaseWarmUp();
void FinishDatabaseWarmUp();
