// The collection's process-wide values: the record counts and counters that
// OpenCollection fills and the record code keeps, and the walk that both use
// to tell whether a movie's videos are files. Apart from collection.h so that
// the records need not include the opening of the collection.
//
// Everything here is touched by the GUI thread only.
#pragma once

#include <cstdint>

class c4_StringRef;

// The three change stamps this process last wrote into the working copy's
// info rows 2 to 4, or read from them at start-up.
extern int32_t CurrentChangeStamps[3];

// Records of the blocked tables, row 0 included: the next RecordId to use.
extern int CollectionPersonCount;
extern int CollectionMovieCount;
// Rows of the owned tables, placeholder row 0 included.
extern int PackRecordCount;
extern int VideoRecordCount;
extern int PackElementRecordCount;
extern int PackLinkRecordCount;

// Counters shown by the pop-up menu and the pages.
extern int RatedPersonCount;
extern int OwnedMovieCount;      // movies with an owned video or pack link
extern int FileLinkedMovieCount; // movies with a video or pack whose Location is a file
extern int LoanedMovieCount;
extern int RatedMovieCount;
extern int WishedMovieCount;
extern int OrderedMovieCount;

// The RecordId of the movie shown on the movie page and of the person shown on
// the person page, 0 for none (kept by the pages; followed by record moves).
extern int CurrentMovieRecord;
extern int CurrentPersonRecord;
// The SeriesId of the movie shown on the movie page (0 for a film; kept by
// the movie page).
extern int CurrentSeriesId;

// Whether the movie record has an owned video, or a pack, whose Location is
// a file path. Walks are bounded by their views.
bool MovieRecordIsFileLinked(int record);

// Whether a stored Location names a file (an absolute path) rather than a
// place such as a shelf.
bool LocationIsFile(const c4_StringRef& ref);
