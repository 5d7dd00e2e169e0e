// The large vocabulary the combo benchmarks open: 20,000 studio names in a
// movie database of its own, chained in alphabetical order (far more than
// any real database holds; the scale database keeps the standard
// vocabularies of a few dozen rows).
#pragma once

#include "app/combo_values.h"
#include "app/schema.h"
#include "app/storage_rules.h"

#include <wx/string.h>

constexpr int kBenchStudioCount = 20000;

// Binds the database views to that database (made at the first call).
inline void BindLargeStudioDatabase()
{
    static c4_Storage synthetic;
    storage_rules::Install();
    BindMovieDatabase(synthetic);
    if (StudioTable.GetSize() == kBenchStudioCount + 1)
        return;
    StudioTable.SetSize(kBenchStudioCount + 1);
    for (int r = 1; r <= kBenchStudioCount; ++r) {
        col::Text(StudioTable[r]) = wxString::Format("studio %05d", r).c_str().AsChar();
        col::Next(StudioTable[r - 1]) = r;
    }
    col::Next(StudioTable[kBenchStudioCount]) = 0;
}

// The filter kind whose database vocabulary has the most entries, and how
// many (the default entry included).
inline int LargestVocabularyKind(int* entries = nullptr)
{
    int best = 53, bestEntries = -1;
    for (int kind = 51; kind <= 61; ++kind) {
        const int n = BuildComboValues(kind, ComboContext()).EntryCount();
        if (n > bestEntries) {
            best = kind;
            bestEntries = n;
        }
    }
    if (entries)
        *entries = bestEntries;
    return best;
}
