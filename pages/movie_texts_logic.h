// The texts the movie page builds for the movie it shows: the header's title
// line, the IMDb icon's tooltip with its rating, vote and popularity pieces,
// the attribute line (silent and black-and-white marks, MPAA rating, genres,
// countries) and the description with the awards before it. Plain functions
// over values, with one reader each of the movie database's row.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// The title in its display form, " <second title>" when there is one, then
// " (year)" for a film or " (year-end year)" for a series; "????" stands for
// a year not given.
wxString MovieTitleLine(const wxString& storedTitle, const wxString& secondTitle, bool series, int year, int endYear);

// "awful" below 30 (a rating times ten), "very bad" below 40, "bad" below 50,
// "neutral" below 60, "good" below 70, "very good" below 80, else "excellent".
const char* ImdbRatingWord(int rating);
// "obscure" below 15, "little known" below 30, "fairly popular" below 55,
// "very popular" below 70, else "blockbuster".
const char* PopularityWord(int popularity);

// The three pieces of the IMDb icon's tooltip and the tooltip itself.
struct ImdbTexts {
    wxString m_Rating;     // "7.3 / 10 (good"
    wxString m_Votes;      // "12,345"
    wxString m_Popularity; // "64% popular (very popular"
    wxString m_ToolTip;
};
// rating 0: no IMDb rating, the plain tooltip and empty pieces.
ImdbTexts MakeImdbTexts(int rating, int votes, int popularity);
extern const char* const PlainImdbToolTip;

// The attribute line: up to four pieces joined by " | ". genreText gives the
// text of a GenreTable row, countries are the texts of the movie's countries
// in their stored order.
wxString AttributeLine(int silentBw, int mpaa, int genreBits, const std::function<wxString(int row)>& genreText,
                       const std::vector<wxString>& countries);
// The same for a MovieTable row, read from the open movie database.
wxString MovieAttributeLine(int movieRow);

// The description box's text: the awards first (under "- AWARDS -"), then a
// separator line and the description.
wxString DescriptionWithAwards(const wxString& description, const wxString& awards);

// A movie row as the page shows it: a row beyond the database gives the
// fixed fallback row 17191, and a row that still lies outside the database
// (a negative row, a small database) the first real row, as start-up does.
int MovieRowToShow(int row, int movieCount);
constexpr int kFallbackMovieRow = 17191;
