// The movie filter search without its window: from the values of the filter
// combos it builds the list of movies (or, for the statuses "existing video is
// available in stores", of offers) that the movie filter grid shows, in the
// order of the grid's sort box. It reads the open movie database, price
// database and working copy on the GUI thread.
//
// Three stages: a candidate list chosen by the status, or by the first
// movie-level filter that is set, kept between searches while its choice is
// unchanged; the other movie-level filters; the video-level filters, tested
// against the movie's owned videos and packs (status "owned"), the ones known
// in stores (any other status), or the offer's own video or pack.
#pragma once

#include <wx/string.h>

#include <vector>

// The value of each filter combo: 0 is "any", 1 the first choice after it.
struct MovieFilterValues {
    int m_Status = 0;        // 1 owned, 2 loaned, 3 wished, 4 ordered, 5 in stores, 6 wished and in stores
    int m_Rating = 0;        // 1 not rated, 2 rated, 3 positively, 4 negatively, 5 to 11 one rating word
    int m_Genre = 0;         // GenreTable row
    int m_Genre2 = 0;
    int m_Year = 0;          // 1 the current year, counting down to 1894
    int m_Country = 0;       // CountryTable row
    int m_Mpaa = 0;          // Mpaa code + 1
    int m_MovieOrSeries = 0; // 1 movies, 2 series
    int m_BwOrColor = 0;     // 1 black & white, 2 color
    int m_SilentOrTalkie = 0;// 1 silent, 2 talkie
    int m_MediaType = 0;     // media-type vocabulary row
    bool m_VideoFile = false;// the media-type combo shows "{ video file }"
    int m_Packed = 0;        // 1 packed, 2 to 5 n-packed, 6 6 to 10, 7 11 to 20, 8 21 to 40, 9 more than 40
    int m_Edition = 0;       // vocabulary rows
    int m_Image = 0;
    int m_Studio = 0;
    int m_ReleaseDate = 0;   // 1 the current year, counting down to 1990, then "before 1990"
    int m_RunningTime = 0;   // 1 to 16 steps of 15 minutes, 17 "> 4 h"
    int m_Sound = 0;         // vocabulary rows
    int m_Language = 0;
    int m_Subtitle = 0;
    int m_Detail = 0;
    wxString m_Location;     // the location combo's text; empty for any
    int m_SortOrder = 0;     // the grid's sort box: 0 title, 8 popularity, 9 rating
    int m_CurrentYear = 2026;
};

// Candidate lists (MovieFilterSearch::m_ListCode).
enum MovieListCode {
    kListNone = -1,
    kListLoaned = 10,
    kListRated = 11,
    kListWished = 12,
    kListOrdered = 13,
    kListOwned = 14,
    kListYear = 20,
    kListGenre = 21,
    kListGenre2 = 22,
    kListCountry = 23,
    kListMpaa = 24,
    kListMovieOrSeries = 25,
    kListBwOrColor = 26,
    kListSilentOrTalkie = 27,
    kListOffers = 30,
    kListStoreMediaType = 40,
    kListOwnedMediaType = 41,
    kListStorePacked = 42,
    kListOwnedPacked = 43,
    kListWhole = 50,
};

class MovieFilterSearch {
public:
    // Runs the three stages. Afterwards m_Found holds the result, or, when
    // m_FoundIsWholeList, the result is the whole ordered list of the sort
    // order (the grid binds that list itself, which the list pass may still
    // be filling).
    void Run(const MovieFilterValues& values);

    // The next search builds its candidate list again.
    void InvalidateCandidates() { m_ListCode = kListNone; }
    // The next search in videos mode builds the offers again.
    void InvalidateOffers() { m_OfferGroupCount = -1; }

    // Whether the result lists offers (the statuses 5 and 6).
    bool VideosMode() const { return m_VideosMode; }

    int m_ListCode = kListNone;
    int m_ListValue = -1;
    std::vector<int> m_Candidates;
    std::vector<int> m_Found;
    bool m_FoundIsWholeList = false;
    std::vector<int> m_Offers;     // PriceChanges rows, group by group
    int m_OfferGroupCount = -1;    // -1 while m_Offers is not built
    int m_ShownVideoCount = 0;     // offer groups in the result
    bool m_CandidatesRebuilt = false; // the last run built its candidate list

private:
    void ChooseList(const MovieFilterValues& v, int& code, int& value) const;
    void BuildCandidates(const MovieFilterValues& v, int code, int value);
    void BuildOffers();
    void MovieLevelFilters(const MovieFilterValues& v);
    void VideoLevelFilters(const MovieFilterValues& v);
    void CountShownGroups();

    bool m_VideosMode = false;
    int m_ListOrder = -1; // the sort order the candidate list was built in
};

// The pack sizes a "packed" choice accepts: low < size < high.
void PackRange(int choice, int& low, int& high);

// The year a year-filter choice stands for, 0 outside the list.
int FilterYear(int choice, int currentYear);

// A release-date choice (k = choice - 1 from the current year down to 1990,
// then "before 1990") against a stored ReleaseMonth (year x 13 + month, 0
// unknown).
bool ReleaseDateMatches(int choice, int releaseMonth, int currentYear);

// A running-time choice against a running time in minutes (0 unknown).
bool RunningTimeMatches(int choice, int minutes);
