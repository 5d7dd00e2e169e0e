// The lines of the movie page's two video boxes, apart from their windows:
// the media types of the movie's videos and packs merged into one line per
// type, in the order of the types' names, with the hidden media types taken
// out of the store summaries and the true counts of types past 255 videos.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/mk4.h"

// A box shows at most this many lines; with more types its last line says
// how many more there are.
constexpr int kMaxMediaLines = 30;

struct MediaLine {
    wxString m_Name;   // the media type's name ("DVD R2"), or the "more" text
    wxString m_Count;  // "x 3"
    wxString m_Pack;   // "(1 pack)", "(2 packs)", "(pack)", "(all packs)" or empty
    bool m_More = false; // the line that counts the types not shown
};

// (media-type row, count) pairs as the summaries hold them.
using MediaPairs = std::vector<std::pair<int, int>>;

struct MediaLineSource {
    // The type's name.
    std::function<wxString(int key)> m_Name;
    // The count to show for a pair (the stored one by default); the owned box
    // counts a type whose stored count is saturated along the record's chains.
    std::function<int(bool packs, int key, int stored)> m_Count;
};

// The lines of a box from its two summaries. Pairs of the same type merge;
// otherwise the pair whose name sorts first comes first (the order the
// summaries are kept in), so one type never gives two lines.
std::vector<MediaLine> MakeMediaLines(MediaPairs videos, MediaPairs packs, const MediaLineSource& source);

// The summary without the pairs whose type's character occurs in `hidden`
// (the "filter" setting: one character per hidden type, its code the row).
std::string WithoutHiddenTypes(const std::string& pairs, const wxString& hidden);

// The box's summary for the owned box, checked against the record: the
// fresh summary when the stored one is not empty and differs from it, else
// the stored one. `fresh` is only asked for a non-empty stored summary.
bool CheckedSummary(std::string& stored, const std::function<std::string()>& fresh);

// The box height for its line counts: 20 x the larger, at least 1, + 23.
int MediaBoxHeight(int ownedLines, int existingLines);
