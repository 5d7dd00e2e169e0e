// Dropping the collection a test opened, for the test programs that link the
// application core: tests of one process share its process-wide collection,
// so that each fixture ends, and may start, with none.
#pragma once

#include "app/collection.h"
#include "app/paths.h"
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

} // namespace testsupport
