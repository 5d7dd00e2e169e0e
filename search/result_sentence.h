// The result-count sentence above each search grid, built without a window:
// «The encyclopedia has 1,234 movies and series», «3 movies contain the
// string», «You own videos of 12 comedy movies from 1999 with French
// language». The window (CNbResults) gathers the filters and draws the
// lines; this builds the words and fits them into one or two lines.
#pragma once

#include <wx/string.h>

#include <functional>
#include <map>

// The seven rating words of the rating filters, best first.
extern const char* const RatingWords[7];

// A count as the sentences write it, every three digits grouped by a comma:
// 999, 1,000, 1,234,567.
wxString FormatResultCount(int n);

// One filter combo box as the sentence reads it: its value (0: not set),
// its shown text and the text of the chosen entry of its list.
struct SentenceFilter {
    int m_Value = 0;
    wxString m_Text;
    wxString m_Entry;
};

struct SentenceInput {
    bool m_TextSearch = false;     // a title or name search panel is shown
    bool m_ChosenWords = false;    // its search box holds chosen words
    bool m_ListsMovies = true;
    bool m_VideosMode = false;
    int m_RowCount = 0;
    int m_VideoCount = 0;          // videos mode: the videos among the offers
    // By ComboKind: the movie filter panel's (5 to 14, 51 to 62) and the
    // person filter panel's (1 to 4).
    std::map<int, SentenceFilter> m_MovieFilters;
    std::map<int, SentenceFilter> m_PersonFilters;
    // Whether any movie record of the collection has a video or a pack.
    std::function<bool()> m_CollectionOwnsAnything;
};

struct ResultSentence {
    int m_Count = 0;              // -1 for "You don't own any video at all"
    wxString m_Noun;
    wxString m_Sentence;
    bool m_NothingOwned = false;  // the "How to add an owned video" case
};
ResultSentence BuildResultSentence(const SentenceInput& in);

// The sentence fitted into the width: one line at 10 points, else one at 8
// points, else two at 8 points split at the last space that lets the first
// line fit. When no space does, the sentence stays one line at 8 points.
struct SentenceLines {
    int m_Points = 10;
    wxString m_Line1, m_Line2;
};
SentenceLines FitSentence(const wxString& sentence, int width, const std::function<int(const wxString&)>& measure10,
                          const std::function<int(const wxString&)>& measure8);
