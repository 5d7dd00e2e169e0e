// The collection's process-wide values and the file-link walk over a movie's
// owned videos and packs.
#include "app/collection_state.h"

#include "app/paths.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/textkeys.h"

// Holds the collection's process-wide counts and finds out whether a movie's videos are files. The
// test locates the movie's record in its block, walks its chain of owned videos and then its chain
// of pack links, and stops at the first location that is an absolute path.
int32_t CurrentChangeStamps[3] = {0, 0, 0};
int CollectionPersonCount = 0;
int CollectionMovieCount = 0;
int PackRecordCount = 0;
int VideoRecordCount = 0;
int PackElementRecordCount = 0;
int PackLinkRecordCount = 0;
int RatedPersonCount = 0;
int OwnedMovieCount = 0;
int FileLinkedMovieCount = 0;
int LoanedMovieCount = 0;
int RatedMovieCount = 0;
int WishedMovieCount = 0;
int OrderedMovieCount = 0;
int CurrentMovieRecord = 0;
int CurrentPersonRecord = 0;
int CurrentSeriesId = 0;

bool LocationIsFile(const c4_StringRef& ref)
{
    const char* s = ref;
    return s && *s && IsAbsolutePath(latin1::ToWx(s));
}

bool MovieRecordIsFileLinked(int record)
{
    if (record <= 0 || record >= CollectionMovieCount || record / kRecordBlockSize >= MovieRecordBlocks.GetSize())
        return false;
    // The quotient picks the block and the remainder the row inside it; the last block may be
    // shorter, hence the second size check.
    c4_View block = col::Block(MovieRecordBlocks[record / kRecordBlockSize]);
    if (record % kRecordBlockSize >= block.GetSize())
        return false;
    c4_RowRef rec = block[record % kRecordBlockSize];
    const int videos = OwnedVideoTable.GetSize();
    int v = col::FirstVideo(rec);
    // A sound chain has at most as many links as the view has rows, so the step count ends a
    // looping one.
    for (int steps = 0; InRange(v, videos) && steps < videos; ++steps) {
        if (LocationIsFile(col::Location(OwnedVideoTable[v])))
            return true;
        v = col::Next(OwnedVideoTable[v]);
    }
    const int links = OwnedPackLinkTable.GetSize();
    const int packs = OwnedPackTable.GetSize();
    int k = col::FirstPackLink(rec);
    for (int steps = 0; InRange(k, links) && steps < links; ++steps) {
        const int p = col::PackRef(OwnedPackLinkTable[k]);
        if (InRange(p, packs) && LocationIsFile(col::Location(OwnedPackTable[p])))
            return true;
        k = col::Next(OwnedPackLinkTable[k]);
    }
    return false;
}
