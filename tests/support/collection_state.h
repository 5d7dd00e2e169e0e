// Dropping the collection a test opened, for the test programs that link the
// application core: tests of one process share its process-wide collection,
// so that each fixture ends, and may start, with none.
#pragma once

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"

namespace testsupport {

// Closes the working copy and the collection file, unbinds every collection
// view (a bound view keeps its storage's rows alive), forgets the editors'
// row lists, and resets the counts, indexes, paths and save flags to their
// state before any collection is opened.
inline void ReleaseCollection()
{
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        CollectionView(i) = c4_View();
    for (c4_View& list : OpenEditorLists)
        list = c4_View();
    WorkingCopy = c4_Storage();
    CollectionFile = c4_Storage();
    ResetCollectionState();
    CollectionPath.clear();
    WorkingCopyPath.clear();
    CollectionChanged = false;
    CollectionSaveFailed = false;
}

// The edited record of a new movie record with one single video of one
// disc holding the movie, as the editor makes it; ready to save.
inline CEditedRecord NewVideoRecord(int movieRow, const char* mediaType, const char* location = "")
{
    CEditedRecord e;
    e.m_StoreMode = kStoreNewVideo;
    e.m_MediaTypeText = mediaType;
    e.m_Location = location;
    e.m_DiscCount = 1;
    CEditedElement el;
    el.m_Ref = movieRow;
    e.m_Elements.push_back(el);
    e.m_OpeningElements.push_back(el);
    return e;
}

} // namespace testsupport
